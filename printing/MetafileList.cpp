/*
 * Keeps the preview pages as QPicture entries. At most FCacheSize of them are in memory, and the
 * rest live in a temporary file created on first need. CachedEntries lists the in-memory entries.
 * Items brings a page in, and ShrinkCache evicts the least-touched page after writing it out if
 * its file copy is missing or stale. The States bits tell where an entry's current copy lives.
 * Saving writes a magic, the data size, an offset list and the page bytes; loading builds a
 * separate list and swaps it in only when every page was read.
 */
#include "printing/MetafileList.h"

#include <QBuffer>
#include <algorithm>
#include <cstring>
#include <limits>

#include "printing/IntegerList.h"
#include "printing/PictureCheck.h"
#include "printing/PreviewErrors.h"
#include "printing/StreamIo.h"

QByteArray PictureBytes(const QPicture& page) {
  return QByteArray(page.data(), static_cast<qsizetype>(page.size()));
}

namespace {

// Pages of the cache file are this process's own recordings: no check, so
// whatever a page was drawn with comes back.
bool OwnPictureFromBytes(const QByteArray& bytes, QPicture& page) {
  page = QPicture();
  if (bytes.isEmpty()) return true;
  // QBuffer needs a non-const byte array, hence the copy.
  QByteArray copy = bytes;
  QBuffer buf(&copy);
  buf.open(QIODevice::ReadOnly);
  return page.load(&buf);
}

}  // namespace

bool PictureFromBytes(const QByteArray& bytes, QPicture& page) {
  // Bytes from a file pass IsSafePicture before loading. An empty block skips the check and
  // becomes an empty page.
  if (!bytes.isEmpty() && !IsSafePicture(bytes)) {
    page = QPicture();
    return false;
  }
  return OwnPictureFromBytes(bytes, page);
}

void MetafileEntry::Changed() { Owner->EntryChanged(*this); }

MetafileList::~MetafileList() = default;

void MetafileList::SetCacheSize(int value) {
  // A size of 0 or less becomes 1, so Items always has room for the page it returns.
  FCacheSize = std::max(1, value);
  if (FCacheSize < CachedCount()) ShrinkCache(FCacheSize);
}

TemporaryFileStream& MetafileList::Stream() {
  if (!DataStream) DataStream = std::make_unique<TemporaryFileStream>();
  return *DataStream;
}

MetafileEntry& MetafileList::Items(int index) {
  MetafileEntry& e = *Entries.at(static_cast<std::size_t>(index));
  if (!e.Has(msInMemory)) {
    // The cache shrinks to one below its size first, so it holds at most FCacheSize pages after
    // BringIn.
    if (CachedCount() >= FCacheSize) ShrinkCache(FCacheSize - 1);
    BringIn(e);
  }
  // TouchCount counts the uses since the page came in, and ShrinkCache evicts the lowest count.
  ++e.TouchCount;
  return e;
}

void MetafileList::BringIn(MetafileEntry& e) {
  QFile& f = Stream().Device();
  QByteArray bytes;
  auto page = std::make_unique<QPicture>();
  if (!f.seek(e.Offset) || !ReadBlock(f, e.Size, bytes) || !OwnPictureFromBytes(bytes, *page))
    throw EPrintPreviewError("A page cannot be read back from the page cache file");
  e.Metafile = std::move(page);
  e.States |= msInMemory;
  e.TouchCount = 0;
  CachedEntries.push_back(&e);
}

void MetafileList::ShrinkCache(int n) {
  while (CachedCount() > std::max(0, n)) {
    // The scan runs backwards and switches only on a strictly lower count. For counts [3,1,1] the
    // last entry is evicted.
    std::size_t victim = CachedEntries.size() - 1;
    for (std::size_t i = victim; i-- > 0;)
      if (CachedEntries[i]->TouchCount < CachedEntries[victim]->TouchCount) victim = i;
    MetafileEntry& e = *CachedEntries[victim];
    // A page whose stored copy is current just lets its picture go.
    if (e.Has(msModified) || !e.Has(msStored)) WriteOut(e);
    e.Metafile.reset();
    e.States &= ~msInMemory;
    CachedEntries.erase(CachedEntries.begin() + static_cast<std::ptrdiff_t>(victim));
  }
}

void MetafileList::WriteOut(MetafileEntry& e) {
  const QByteArray bytes = PictureBytes(*e.Metafile);
  TemporaryFileStream& s = Stream();
  QFile& f = s.Device();
  // A stored copy at the end of the file is rewritten in place, and any other copy is appended,
  // leaving the old bytes unused. For example, an entry at 100 of size 50 in a 150-byte file with
  // 30 new bytes is written at 100, and the file is cut to 130.
  const bool last = e.Has(msStored) && e.Offset + e.Size == s.Size();
  const qint64 at = last ? e.Offset : s.Size();
  if (!f.seek(at)) throw EPrintPreviewError("The page cache file cannot be written");
  WriteBlock(f, bytes.constData(), bytes.size());
  if (last && !f.resize(at + bytes.size()))
    throw EPrintPreviewError("The page cache file cannot be cut");
  e.Offset = at;
  e.Size = bytes.size();
  // The file copy is current now, so a later eviction only drops the picture.
  e.States = (e.States | msStored) & ~msModified;
}

void MetafileList::DropFromCache(MetafileEntry& e) {
  auto it = std::find(CachedEntries.begin(), CachedEntries.end(), &e);
  if (it != CachedEntries.end()) CachedEntries.erase(it);
}

void MetafileList::ReportRange(int start, int end) {
  if (OnMultipleChange) OnMultipleChange(*this, start, end);
}

int MetafileList::Add(const QPicture& page) {
  Insert(Count(), page);
  return Count() - 1;
}

void MetafileList::Insert(int index, const QPicture& page) {
  index = std::clamp(index, 0, Count());
  // This makes room for the new page, which enters the cache already in memory.
  ShrinkCache(FCacheSize - 1);
  auto e = std::make_unique<MetafileEntry>(this);
  e->Metafile = std::make_unique<QPicture>(page);
  // Without msStored the only copy is in memory, so eviction writes it out.
  e->States = msInMemory | msModified;
  CachedEntries.push_back(e.get());
  Entries.insert(Entries.begin() + index, std::move(e));
  // Every later index shifts, so the range runs to the end.
  ReportRange(index, Count() - 1);
}

void MetafileList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  // Removing the last page goes through Clear, which also drops the temporary file.
  if (Count() == 1) {
    Clear();
    return;
  }
  MetafileEntry& e = *Entries[static_cast<std::size_t>(index)];
  if (e.Has(msInMemory)) DropFromCache(e);
  // Bytes at the end of the file are cut away, and any others stay as unused space.
  if (e.Has(msStored) && DataStream && e.Offset + e.Size == DataStream->Size())
    DataStream->Device().resize(e.Offset);
  Entries.erase(Entries.begin() + index);
  ReportRange(index, Count() - 1);
}

void MetafileList::Move(int curIndex, int newIndex) {
  if (curIndex < 0 || curIndex >= Count() || newIndex < 0 || newIndex >= Count() ||
      curIndex == newIndex)
    return;
  auto e = std::move(Entries[static_cast<std::size_t>(curIndex)]);
  Entries.erase(Entries.begin() + curIndex);
  Entries.insert(Entries.begin() + newIndex, std::move(e));
  // Every index between the two positions shifts by one.
  ReportRange(std::min(curIndex, newIndex), std::max(curIndex, newIndex));
}

void MetafileList::Clear() {
  if (Entries.empty()) return;
  CachedEntries.clear();
  Entries.clear();
  // Stream() creates a fresh file when one is next needed.
  DataStream.reset();
  ReportRange(0, -1);
}

void MetafileList::EntryChanged(MetafileEntry& e) {
  // An entry with no stored bytes that is not yet marked gets the mark without a notification, and
  // any later change notifies.
  if (e.Size == 0 && !e.Has(msModified)) {
    e.States |= msModified;
    return;
  }
  e.States |= msModified;
  // Entries do not keep their own index, so it is found by a linear search.
  for (std::size_t i = 0; i < Entries.size(); ++i)
    if (Entries[i].get() == &e) {
      if (OnSingleChange) OnSingleChange(*this, static_cast<int>(i));
      return;
    }
}

QByteArray MetafileList::PageBytes(MetafileEntry& e) {
  // An unchanged stored page is copied from the file as it is, without bringing it into memory.
  if (e.Has(msStored) && !e.Has(msModified)) {
    QFile& f = Stream().Device();
    QByteArray bytes;
    if (!f.seek(e.Offset) || !ReadBlock(f, e.Size, bytes))
      throw EPrintPreviewError("A page cannot be read back from the page cache file");
    return bytes;
  }
  return PictureBytes(*e.Metafile);
}

void MetafileList::SaveToStream(QIODevice& stream) {
  // Offsets first, so the list is written front to back without seeking.
  IntegerList offsets;
  qint64 total = 0;
  for (auto& e : Entries) {
    offsets.Add(static_cast<std::int32_t>(total));
    // This uses the same rule as PageBytes, so the offsets match the bytes written: pages of 40
    // and 60 bytes give offsets 0 and 40 and a total of 100.
    total += (e->Has(msStored) && !e->Has(msModified)) ? e->Size : e->Metafile->size();
    if (total > std::numeric_limits<std::int32_t>::max())
      throw EPrintPreviewError("The pages are too large for a page file");
  }
  WriteBlock(stream, kPageListMagic, sizeof kPageListMagic);
  WriteInt32(stream, static_cast<std::int32_t>(total));
  offsets.SaveToStream(stream);
  for (auto& e : Entries) {
    const QByteArray bytes = PageBytes(*e);
    WriteBlock(stream, bytes.constData(), bytes.size());
  }
}

namespace {

// The page spans of a list: each page from its offset to the next one (the
// last to DataSize). False unless they start at 0, never go back and stay
// inside the data.
bool PageSpans(const IntegerList& offsets, std::int32_t dataSize, std::vector<qint64>& lengths) {
  // Offsets {0,40} with a data size of 100 give lengths {40,60}, and an empty list is valid only
  // with a data size of 0.
  lengths.clear();
  if (offsets.Count() > 0 && offsets[0] != 0) return false;
  for (int i = 0; i < offsets.Count(); ++i) {
    const qint64 end = i + 1 < offsets.Count() ? offsets[i + 1] : dataSize;
    if (end < offsets[i] || end > dataSize) return false;
    lengths.push_back(end - offsets[i]);
  }
  return offsets.Count() > 0 || dataSize == 0;
}

}  // namespace

bool MetafileList::LoadFromStream(QIODevice& stream) {
  char magic[6];
  // All six bytes are read, but only the first four are compared.
  if (stream.read(magic, 6) != 6 || std::memcmp(magic, kPageListMagic, 4) != 0) return false;
  std::int32_t dataSize = 0;
  IntegerList offsets;
  if (!ReadInt32(stream, dataSize) || dataSize < 0 || !offsets.LoadFromStream(stream)) return false;
  const qint64 left = BytesLeft(stream);
  // A negative BytesLeft skips this check, while a known shorter remainder rejects the list before
  // any page is read.
  if (left >= 0 && dataSize > left) return false;
  std::vector<qint64> lengths;
  if (!PageSpans(offsets, dataSize, lengths)) return false;

  // Read into a list of its own, so a page that fails leaves this one as it was.
  const bool toFile = offsets.Count() > FCacheSize;
  std::unique_ptr<TemporaryFileStream> file =
      toFile ? std::make_unique<TemporaryFileStream>() : nullptr;
  std::vector<std::unique_ptr<MetafileEntry>> entries;
  std::vector<MetafileEntry*> cached;
  for (qint64 len : lengths) {
    QByteArray bytes;
    auto page = std::make_unique<QPicture>();
    if (!ReadBlock(stream, len, bytes) || !PictureFromBytes(bytes, *page)) return false;
    auto e = std::make_unique<MetafileEntry>(this);
    if (toFile) {
      e->Offset = file->Size();
      e->Size = len;
      file->Device().seek(e->Offset);
      WriteBlock(file->Device(), bytes.constData(), len);
      // The parsed picture is discarded here, and Items reads the page back from the file.
      e->States = msStored;
    } else {
      e->Metafile = std::move(page);
      // No stored copy exists yet, so eviction writes this page out.
      e->States = msInMemory | msModified;
      cached.push_back(e.get());
    }
    entries.push_back(std::move(e));
  }
  // Clear reports (0,-1) when the old list had pages, and then the new range is reported.
  Clear();
  Entries = std::move(entries);
  CachedEntries = std::move(cached);
  DataStream = std::move(file);
  if (Count() > 0) ReportRange(0, Count() - 1);
  return true;
}
