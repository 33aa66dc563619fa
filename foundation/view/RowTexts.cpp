/*
 * Builds the text a pane draws for each visible row. A row is turned into a line slot or entry
 * index through the current row map, and its record is fetched, with the shared filler standing in
 * for any side, row or index out of range. The number, status, information and size columns are
 * then formatted from the record's fields. GetInfoText reads InfoLayout and InfoColWidth, which
 * UpdateInfoColumnWidth sets. GetLineNumberText pads to LineNumWidth, which CalcLineNumberWidth
 * sets from the current row counts.
 */
#include "foundation/view/RowTexts.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "foundation/files/FileInfo.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/NumFormat.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"

namespace {

// The number text of a filler row: eight spaces.
const std::string kFillerNumber(8, ' ');

bool ValidSide(int side) { return side == 1 || side == 2; }
bool IsRealEntry(const ViewEntry* rec) { return rec->Filler == 0; }

// Any index outside the array, including the -1 that ItemOfRow gives, yields the shared filler, so
// callers can read fields without checking.
ViewEntry* At(const EntryArray& array, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= array.size()) return FillerRec;
  return array[index];
}

ViewEntry* EntryRec(int side, int entry) {
  return ValidSide(side) ? At(Entries[side], entry) : FillerRec;
}

// Which map applies depends on FolderView; a row outside it gives -1.
int ItemOfRow(int row) {
  if (FolderView) return row >= 0 && row < FolderRowCount ? FolderRowMap[row] : -1;
  return row >= 0 && row < LineRowCount ? LineRowMap[row] : -1;
}

ViewEntry* RowRec(int side, int row) {
  if (!ValidSide(side)) return FillerRec;
  return At(FolderView ? Entries[side] : Lines[side], ItemOfRow(row));
}

// A negative value counts as 0, giving one digit. Example: 255 in base 16 passes the loop once
// (255 becomes 15), so it has 2 digits.
int DigitCount(std::int64_t value, unsigned base) {
  int digits = 1;
  for (std::uint64_t v = value < 0 ? 0 : static_cast<std::uint64_t>(value); v >= base; v /= base)
    ++digits;
  return digits;
}

// The larger Number of the two sides in the last line slot; 0 without lines.
std::int64_t LastLineNumber() {
  // A filler in the last slot has Number -1, which the max with 0 drops.
  const int slot = LineCount - 1;
  if (slot < 0) return 0;
  std::int64_t largest = 0;
  for (int side = 1; side <= 2; ++side)
    largest = std::max<std::int64_t>(largest, At(Lines[side], slot)->Number);
  return largest;
}

// A text longer than width is kept whole, not cut.
std::string RightAligned(std::int64_t value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

// Upper-case hex, zero-padded to width: 255 with width 4 gives "00FF".
std::string HexDigits(std::int64_t value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*llX", width, static_cast<unsigned long long>(value));
  return buffer;
}

std::string SizeText(std::int64_t size) { return Int64ToStrEx(14, true, size); }

// InfoLayout bit 1 adds the size, bit 2 the time and bit 4 the attributes, in that order. One
// trailing space is added when none is shown, two otherwise; for example, layout 3 gives size, "
// Bytes", " ", time, "  ".
std::string LayoutText(const ViewEntry& rec) {
  const bool size = InfoLayout & 1;
  const bool time = InfoLayout & 2;
  const bool attr = InfoLayout & 4;
  std::string text;
  if (size) text += SizeText(rec.Size) + " Bytes";
  if (time) text += " " + FileTimeToStr(rec.Time);
  if (attr) text += AttrToStr(static_cast<int>(rec.Attr));
  text += InfoLayout == 0 ? " " : "  ";
  return text;
}

// The last component of an entry name: after the last "/", or when nothing
// follows it, the name up to and including that "/".
std::string LastComponent(const std::string& name) {
  // For example, "a/b" gives "b", while "a/b/" (slash at 3, nothing after it) gives "a/b/".
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return name;
  if (slash + 1 < name.size()) return name.substr(slash + 1);
  return name.substr(0, slash + 1);
}

}  // namespace

// Only in the file views, only for a side holding hex rows, and only while the setting is on.
bool HexOffsetsShown(int side) {
  return !FolderView && ValidSide(side) && HexRows[side] && Settings.BinaryHexOffsets;
}

void UpdateInfoColumnWidth() {
  // InfoLayout indexes this table with size as 1, time as 2 and attributes as 4; size and time
  // together give 3 and width 43.
  static constexpr int kWidths[8] = {2, 23, 23, 43, 8, 28, 28, 48};
  InfoLayout = (Settings.FolderShowSize ? 1 : 0) + (Settings.FolderShowTime ? 2 : 0) +
               (Settings.FolderShowAttributes ? 4 : 0);
  InfoColWidth = kWidths[InfoLayout];
}

std::string GetStatusText(int side, int entry) {
  const ViewEntry* rec = EntryRec(side, entry);
  // This test comes before the switch: only an OK entry marked not compared reads so. esFolder and
  // esInfo fall to the default.
  if (rec->Status == esOK && rec->Mark == kMarkNotCompared) return " Not compared: ";
  switch (rec->Status) {
    case esDeleted:
      return " Deleted: ";
    case esFileNotFound:
      return " File not found: ";
    case esPathNotFound:
      return " Path not found: ";
    case esReadError:
      return " File read error: ";
    case esOpenError:
      return " File open error: ";
    case esNotRegular:
      return " Not a regular file: ";
    default:
      return " ";
  }
}

std::string GetInfoText(int side, int entry) {
  const ViewEntry* rec = EntryRec(side, entry);
  // Real, compared OK entries show their layout. The filler, problem statuses and not-compared
  // pairs show the status text, padded to one less than InfoColWidth (never below 0) so that the
  // names line up.
  if (rec->Status == esOK && rec->Mark != kMarkNotCompared && IsRealEntry(rec))
    return LayoutText(*rec);
  std::string text = GetStatusText(side, entry);
  const std::size_t width = static_cast<std::size_t>(std::max(InfoColWidth - 1, 0));
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

namespace {

// A name may hold a line break; its row must not. A CR or LF shows as U+FFFD
// and its hex digits, as a lone byte of a text line does.
std::string OnOneLine(std::string text) {
  // Most names hold no line break and are returned untouched.
  if (text.find_first_of("\r\n") == std::string::npos) return text;
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out +=
          "\xEF\xBF\xBD"
          "0A";
    else if (c == '\r')
      out +=
          "\xEF\xBF\xBD"
          "0D";
    else
      out += c;
  }
  return out;
}

}  // namespace

std::string GetRowText(int side, int row) {
  // File views draw the line text as it is.
  if (!FolderView) return RowRec(side, row)->Text.str();
  const int entry = ItemOfRow(row);
  const std::string_view text = EntryRec(side, entry)->Text;
  // A link shows where it points.
  const std::string target = EntryLinkTarget(text);
  // Empty when the entry carries no link target.
  const std::string shown = target.empty() ? std::string() : " -> " + OnOneLine(target);
  // In the tree a name keeps its indentation pairs: they follow the status
  // text, where the painter looks for them to mark the folder icon.
  if (TreeMode)
    return GetStatusText(side, entry) + OnOneLine(LastComponent(EntryNamePart(text))) + shown;
  // The list view puts the information column first, then the name with its indentation pairs
  // removed.
  return GetInfoText(side, entry) + OnOneLine(DecodeEntryName(text)) + shown;
}

// Maps through FolderRowMap whatever FolderView is.
std::string GetEntryName(int side, int row) { return GetEntryNameByIndex(side, RowToEntry(row)); }

std::string GetEntryNameByIndex(int side, int entry) {
  return DecodeEntryName(EntryRec(side, entry)->Text);
}

std::string GetRowName(int side, int row) {
  return FolderView ? GetEntryName(side, row) : RowRec(side, row)->Text.str();
}

int GetRowNumber(int side, int row) {
  const int item = ItemOfRow(row);
  if (item < 0) return 0;
  // With hex offsets, the number is the line slot plus 1 rather than the record's Number.
  if (HexOffsetsShown(side)) return item + 1;
  return RowRec(side, row)->Number;
}

std::string GetLineNumberText(int side, int row) {
  // The folder view numbers rows by position from 1, not by entry.
  if (FolderView) return RightAligned(static_cast<std::int64_t>(row) + 1, LineNumWidth);
  const std::int64_t number = RowRec(side, row)->Number;
  // A filler (Number -1) shows blank; any other Number is shown in hex.
  if (HexOffsetsShown(side)) return number < 0 ? kFillerNumber : HexDigits(number, LineNumWidth);
  return FormatLineNumber(number, LineNumWidth);
}

std::string FormatLineNumber(std::int64_t number, int width) {
  return number <= 0 ? kFillerNumber : RightAligned(number, width);
}

// For example, 12345 rows need 5 digits, while 50 rows need 2, which is raised to 3.
int LineNumberWidthFor(int rowCount) { return std::clamp(DigitCount(rowCount, 10), 3, 8); }

void CalcLineNumberWidth() {
  int width;
  const bool hex1 = HexOffsetsShown(1), hex2 = HexOffsetsShown(2);
  if (FolderView)
    width = DigitCount(FolderRowCount, 10);
  else if (hex1 || hex2)
    // A text side beside a hex one keeps the room of its line numbers.
    width = std::max(
        {DigitCount(LastLineNumber(), 16), 4, hex1 && hex2 ? 0 : LineNumberWidthFor(LineRowCount)});
  else
    return void(LineNumWidth = LineNumberWidthFor(LineRowCount));
  LineNumWidth = std::clamp(width, 3, 8);
}

std::string GetRowSizeText(int side, int row) {
  if (!FolderView) return {};
  const ViewEntry* rec = RowRec(side, row);
  // Only real entries of status OK or esFolder show a size; file views, the filler and problem
  // rows give empty text.
  if (!IsRealEntry(rec) || (rec->Status != esOK && rec->Status != esFolder)) return {};
  return SizeText(GetRowSize(side, row));
}
