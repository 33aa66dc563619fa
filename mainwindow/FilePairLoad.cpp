// Loading the sides of a file pair into the view data.
#include <algorithm>
#include <cctype>

#include "foundation/files/FileErrorText.h"
#include "foundation/files/FileInfo.h"
#include "foundation/files/FileKind.h"
#include "foundation/files/LastError.h"
#include "foundation/files/LineFile.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/Utf8Cells.h"
#include "foundation/text/Win1252.h"
#include "mainwindow/FilePairSession.h"

namespace {

constexpr int kProgressEvery = 256;  // lines between progress steps

// Cuts the blanks and TABs at the end of a line; true when there were any.
bool StripTrailingBlanks(std::string_view& s) {
  auto end = s.find_last_not_of(" \t");
  const std::size_t size = end == std::string_view::npos ? 0 : end + 1;
  if (size == s.size()) return false;
  s = s.substr(0, size);
  return true;
}

constexpr int kGrowSlots = 65536;

}  // namespace

std::string LowerExtension(const std::string& path) {
  auto slash = path.find_last_of('/');
  auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot, 7);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

FilePairSession::FilePairSession(IFilePairView& view, RetryPolicy& retry)
    : View_(view), Retry_(retry) {}

void FilePairSession::SetSideFile(int side, const std::string& folder, const std::string& name) {
  FileFolder[side] = folder;
  FileName[side] = name;
}

bool FilePairSession::IsImageExtension(const std::string& path) const {
  if (HexMode || ImagesAsBytes || PictureLoader == nullptr) return false;
  const ProgramSettings& s = Settings;
  std::string ext = LowerExtension(path);
  return (ext == ".bmp" && s.ImageCompareBmp) ||
         ((ext == ".jpg" || ext == ".jpeg") && s.ImageCompareJpg) ||
         (ext == ".gif" && s.ImageCompareGif) ||
         ((ext == ".tif" || ext == ".tiff") && s.ImageCompareTif) ||
         (ext == ".png" && s.ImageComparePng) ||
         ((ext == ".wmf" || ext == ".emf") && s.ImageCompareWmf) ||
         (ext == ".ico" && s.ImageCompareIco);
}

bool FilePairSession::AskReadRetry(int side, int op) {
  std::string text = FileErrorText(-ffLastError, static_cast<FileOperation>(op));
  return Retry_.AskRetry(GetSidePathName(side), text, false, dirRead);
}

bool FilePairSession::WaitForFolder(int side) {
  // The folder must exist before its file is opened; a missing one is retried
  // as the retry policy allows.
  while (true) {
    std::string folder = FileFolder[side];
    if (folder.empty() || ffFileExists(folder)) {
      ffLastError = 0;
      return true;
    }
    if (AbortRequested || !AskReadRetry(side, ffoCheckDir)) return false;
  }
}

void FilePairSession::ShowOpenError(int side, const std::string& path, int code) {
  std::string text = FileErrorText(-code, ffoOpenRead) + "\n" + path;
  Result_[side].ErrorCode = code;
  Result_[side].ErrorText = text;
  FileSize[side] = -2;
  View_.ShowOpenError(side, text);
}

int FilePairSession::RefreshSideFileInfo(int side) {
  if (FileName[side].empty()) {
    // No file: its folder's size and time are not the side's.
    FileSize[side] = -1;
    FileTime[side] = 0;
    FileTimeText[side].clear();
    return 2;
  }
  std::string path = GetSidePathName(side);
  while (true) {
    if (WaitForFolder(side) && ffFileExists(path)) break;
    int op = ffLastError == 2 ? ffoFindFile : ffoCheckDir;
    // A side without a file has nothing to try again.
    if ((Settings.PingBeforeAccess && ffLastError == 53) || FileName[side].empty() ||
        !AskReadRetry(side, op)) {
      Retry_.ResetRetries(dirRead);
      return ffLastError;
    }
  }
  std::int64_t size = 0;
  FileTimeStamp time = 0;
  ffGetSizeAndTime(FileFolder[side], FileName[side], size, time);
  if (ffLastError != 0) return ffLastError;
  FileSize[side] = size;
  FileTime[side] = time;
  FileTimeText[side] = FileTimeToStr(time).substr(0, 23);
  return 0;
}

bool FilePairSession::PackSides() const {
  if (HexMode) return false;
  if (!Settings.BinaryAutoHexView) return true;  // binary files are read as text then
  for (int side = 1; side <= 2; ++side) {
    const FileKind kind = FileType[side] != 0 || FileName[side].empty()
                              ? FileType[side]
                              : DetectFileKind(GetSidePathName(side));
    if (kind == fkBinary) return false;
  }
  return true;
}

void FilePairSession::LoadBothSides() {
  const bool pack = PackSides();
  Packed_ = CompactText && pack;
  // A lone file has no rows to wait for: its records are made as it is read.
  Staged_ = !CompactText && pack && !FileName[1].empty() && !FileName[2].empty();
  LoadSide(1, InfoError_[1]);
  if (!AbortRequested) LoadSide(2, InfoError_[2]);
}

void FilePairSession::LoadSide(int side, int initialError) {
  View_.ResetErrorDialog();
  SideLoadResult& result = Result_[side];
  result = SideLoadResult{};
  std::string path = GetSidePathName(side);
  if (FileName[side].empty()) return;
  View_.HideOpenError(side);
  if (IsImageExtension(path)) {
    ImagePair = true;
    LoadImageSide(side);
    return;
  }
  ImagePair = false;
  View_.ShowStatusPath(side == 1 ? "Loading left file: " : "Loading right file: ", path);
  View_.StartProgress(FileSize[side]);
  if (ImageLoaded[side]) ClearImagePane(side, false);
  MaxLineLen[side] = -1;
  ffLastError = initialError;
  if (ffLastError == 0) {
    WaitForFolder(side);
    Retry_.ResetRetries(dirRead);
  }
  if (FileType[side] == 0) FileType[side] = DetectFileKind(path);
  FileKind kind = HexMode ? 1 : FileType[side];
  if (kind == 1 && !Settings.BinaryAutoHexView) kind = 2;
  HexPair = kind == 1;
  ffSetHexBytesPerLine(Settings.BinaryBytesPerLine);

  int slot = ffNoSlot;
  if (ffLastError == 0) {
    while ((slot = ffOpen(path, 0)) == ffNoSlot) {
      if (!AskReadRetry(side, ffoOpenRead) || AbortRequested) break;
    }
    Retry_.ResetRetries(dirRead);
  }
  int openError = ffLastError;
  if (slot != ffNoSlot) {
    // A detected text kind is only the head's guess: the reading settles it.
    const bool settle = !KindChosen[side] && (kind == fkAnsi || kind == fkUtf8);
    if (settle)
      ffSetSlotAutoText(slot);
    else
      ffSetSlotKind(slot, kind);
    ReadLines(side, slot, HexPair);
    HexRows[side] = HexPair;
    const ReadInfo info = ffReadInfoOf(slot);
    result.ReadChanges = ffReadChanges(slot);
    result.LineEnd = ffReadLineEnd(slot);
    result.FinalLineEnd = info.FinalLineEnd;
    result.BigEndian = info.BigEndian;
    result.HighBytes = info.HighBytes;
    // A binary file read as text (no hex view) keeps its detected kind.
    if (settle && FileType[side] != fkBinary) FileType[side] = info.Kind;
    if (!HexPair) ApplyLineFixes(side, slot, info.Kind);
    ffClose(slot);
    if (ffLastError != 0 && result.ReadError == 0) result.ReadError = ffLastError;
  }
  if (AbortRequested || openError != 0) {
    result.Aborted = AbortRequested && openError == 0;
    ClearPane(side, true);
    Compact_[side].Clear();
    StagedKept_[side].clear();
    if (openError != 0) ShowOpenError(side, path, openError);
  } else {
    DiffSelected = false;
  }
  CurrentDiff = -1;
  View_.ShowStatus("");
}

void FilePairSession::ReadLines(int side, int slot, bool hex) {
  SideLoadResult& result = Result_[side];
  EntryArray& lines = Lines[side];
  const int bytesPerLine = Settings.BinaryBytesPerLine;
  const bool offsets = hex && Settings.BinaryHexOffsets;
  const bool stripTrailing = !hex && CurrentOptions().IgnoreTrailingBlanks;
  int count = 0;
  std::int64_t done = 0;
  std::size_t widest = 0;  // in cells of the pane: the scroll range counts cells, not bytes
  // A line takes at most this many cells per byte (a TAB), so shorter ones are skipped.
  const std::size_t cellsPerByte = static_cast<std::size_t>(std::max(Settings.TextTabSize, 1));
  const bool packed = (Packed_ || Staged_) && !hex;
  CompactLines& packedLines = Compact_[side];
  packedLines.Restart();  // the room of the lines read before serves again
  StagedKept_[side].clear();
  // A line takes at least one byte (its line end) but the last.
  if (packed && FileSize[side] >= 0)
    packedLines.Reserve(
        static_cast<std::int32_t>(std::min<std::int64_t>(FileSize[side] + 1, MaxTextLines)));
  TextArena& arena = LineTextArena[side];
  auto take = [&](std::string_view text) -> bool {
    std::string_view kept = text;
    if (stripTrailing && StripTrailingBlanks(kept)) result.BlanksStripped = true;
    if (kept.size() * cellsPerByte > widest)
      widest = std::max(widest, Utf8LineCells(kept, Settings.TextTabSize));
    if (packed) {
      packedLines.Add(kept);
    } else {
      ViewEntry* rec = NewViewEntry();
      rec->Number = offsets ? count * bytesPerLine : count + 1;
      // The text goes into the side's arena: no allocation per line.
      rec->Text = LineText::Borrowed(arena.Add(kept));
      // The arrays may start small (the batch mode sets up no slots ahead).
      if (static_cast<std::size_t>(count) + 1 >= lines.size()) GrowLineSlots(count + kGrowSlots);
      lines[count] = rec;
    }
    done += hex ? bytesPerLine : static_cast<std::int64_t>(text.size()) + 2;
    SideLineCount[side] = ++count;
    if (count % kProgressEvery == 0) View_.StepProgress(done);
    return count < MaxTextLines && !AbortRequested;
  };
  while (true) {
    ffReadLines(slot, take);
    int code = ffLastError;
    if (code == 0 && count >= MaxTextLines) {
      result.Truncated = true;  // a line that is not the last one filled the limit
      ffLastError = 0;
      break;
    }
    if (code == 0 || code == 38 || AbortRequested) break;
    result.ReadError = code;
    if (!AskReadRetry(side, ffoRead)) break;
    result.ReadError = 0;
  }
  SideLineCount[side] = count;
  MaxLineLen[side] = static_cast<int>(widest);
}

void FilePairSession::ApplyLineFixes(int side, int slot, FileKind kind) {
  const std::vector<LineFix> fixes = ffLineFixes(slot);
  if (fixes.empty()) return;
  const bool strip = CurrentOptions().IgnoreTrailingBlanks;
  const int count = SideLineCount[side];
  // The line as the side shows it, from its text or bytes as the file holds them.
  auto shown = [strip](std::string text) {
    std::string_view kept = text;
    if (strip) StripTrailingBlanks(kept);
    text.resize(kept.size());
    return text;
  };
  if (kind == fkAnsi) {
    // Settled as Windows-1252: the lines that were read as UTF-8 read anew,
    // and the widest line may have grown.
    int& widest = MaxLineLen[side];
    auto reread = [&](const LineFix& fix, std::string_view text) {
      std::string fixed = shown(ffFixedLineText(fix, text));
      widest = std::max(widest, static_cast<int>(Utf8LineCells(fixed, Settings.TextTabSize)));
      return fixed;
    };
    if (Packed_ || Staged_) {
      // Packed lines cannot change in place: the side is packed anew.
      CompactLines& old = Compact_[side];
      CompactLines fresh;
      auto fix = fixes.begin();
      for (std::int32_t i = 0; i < old.Count(); ++i) {
        if (fix != fixes.end() && fix->Line == i)
          fresh.Add(reread(*fix++, old[i]));
        else
          fresh.Add(old[i]);
      }
      old = std::move(fresh);
      return;
    }
    for (const LineFix& fix : fixes) {
      if (fix.Line >= count) break;
      ViewEntry* rec = Lines[side][static_cast<std::size_t>(fix.Line)];
      rec->Text = reread(fix, rec->Text);
    }
    return;
  }
  if (Packed_) return;  // packed sides are never saved
  // A UTF-8 side keeps the bytes of its lines with stray bytes, to write
  // them back as they were.
  if (Staged_) {
    // Kept by line until the lines are records.
    for (const LineFix& fix : fixes) {
      if (fix.Line >= Compact_[side].Count()) break;
      StagedKept_[side].emplace_back(fix.Line,
                                     shown(ffFixedLineBytes(fix, Compact_[side][fix.Line])));
    }
    return;
  }
  KeptLineBytes& kept = Result_[side].KeptBytes;
  for (const LineFix& fix : fixes) {
    if (fix.Line >= count) break;
    ViewEntry* rec = Lines[side][static_cast<std::size_t>(fix.Line)];
    rec->KeptBytes = 1;
    kept[rec] = shown(ffFixedLineBytes(fix, rec->Text));
  }
}

void FilePairSession::LoadImageSide(int side) {
  std::string path = GetSidePathName(side);
  View_.ShowStatusPath(side == 1 ? "Loading left file: " : "Loading right file: ", path);
  View_.Pump();
  ffLastError = InfoError_[side];
  if (ffLastError == 0) {
    WaitForFolder(side);
    Retry_.ResetRetries(dirRead);
    while (ffLastError == 0 && !ffFileExists(path)) {
      if (AbortRequested || !AskReadRetry(side, ffoOpenRead)) break;
      ffLastError = 0;
    }
    Retry_.ResetRetries(dirRead);
  }
  View_.SetDisplayMode(DisplayMode::Picture);
  if (ffLastError == 0) {
    ImageLoaded[side] = true;
    ffLastError = PictureLoader(side, path);
  }
  HexPair = false;
  if (ffLastError != 0) {
    ImageLoaded[side] = false;
    ShowOpenError(side, path, ffLastError);
    FileName[side].clear();
    FileFolder[side].clear();
    SideLineCount[side] = 0;
  }
  View_.ShowStatus("");
}

void FilePairSession::SwapSides() {
  std::swap(Result_[1], Result_[2]);
  std::swap(KindChosen[1], KindChosen[2]);
  std::swap(InfoError_[1], InfoError_[2]);
  TextStats.SwapSides();
  BinaryStats.SwapSides();
}

void FilePairSession::MarkSideSaved(int side) {
  SideLoadResult& r = Result_[side == 2 ? 2 : 1];
  r.ReadChanges = 0;
  r.BlanksStripped = false;
  r.Truncated = false;
  r.ReadError = 0;
  r.Aborted = false;
  // An edited line that held stray bytes went out as UTF-8: the file no
  // longer holds its old bytes.
  for (int slot = 0; slot < LineCount; ++slot) {
    ViewEntry* rec = Lines[side == 2 ? 2 : 1][static_cast<std::size_t>(slot)];
    if (!rec || rec->Filler || !KeptLineEdited(*rec, r.KeptBytes)) continue;
    r.KeptBytes.erase(rec);
    rec->KeptBytes = 0;
  }
}

std::string FilePairSession::GetCompareLine(int side, int row) const {
  if (row < 0 || row >= LineRowCount) return {};
  std::string s(GetLineRowText(side, row));
  if (HexPair) return s;
  const LineOptions st = CurrentOptions().Lines;
  if (st.IgnoreAllBlanks) {
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; }),
            s.end());
  } else if (st.IgnoreLeadingBlanks) {
    s.erase(0, std::min(s.find_first_not_of(" \t"), s.size()));
  }
  if (st.IgnoreCase) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}
