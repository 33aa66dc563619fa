// The page store of the print preview: every page is a QPicture recorded in
// page units. At most CacheSize pages stay in memory; the rest live in one
// anonymous temporary file. The page list reads and writes the page part of
// ".ppv" files.
#pragma once

#include <QIODevice>
#include <QPicture>
#include <functional>
#include <memory>
#include <vector>

#include "printing/TemporaryFileStream.h"

enum MetafileEntryState : unsigned { msInMemory = 1, msStored = 2, msModified = 4 };

class MetafileList;

class MetafileEntry {
 public:
  explicit MetafileEntry(MetafileList* owner) : Owner(owner) {}

  MetafileList* Owner;
  std::unique_ptr<QPicture> Metafile;  // empty while the page lives only in the file
  unsigned States = 0;
  qint64 Offset = 0;  // of the stored copy in the temporary file
  qint64 Size = 0;    // of the stored copy; 0 while never stored
  int TouchCount = 0;

  bool Has(unsigned s) const { return (States & s) != 0; }
  // The page was drawn on after it was added.
  void Changed();
};

inline constexpr char kPageListMagic[6] = {'Z', 'V', 'P', 'L', 'P', 5};

class MetafileList {
 public:
  std::function<void(MetafileList& sender, int index)> OnSingleChange;
  std::function<void(MetafileList& sender, int start, int end)> OnMultipleChange;

  MetafileList() = default;
  MetafileList(const MetafileList&) = delete;
  MetafileList& operator=(const MetafileList&) = delete;
  ~MetafileList();

  int Count() const { return static_cast<int>(Entries.size()); }
  // The entry, brought into memory first.
  MetafileEntry& Items(int index);
  QPicture& Metafiles(int index) { return *Items(index).Metafile; }

  int CacheSize() const { return FCacheSize; }
  void SetCacheSize(int value);

  int Add(const QPicture& page);
  void Insert(int index, const QPicture& page);
  void Delete(int index);
  void Move(int curIndex, int newIndex);
  void Clear();

  // False, with the list unchanged, unless the stream holds a whole, sound
  // page list of QPicture pages.
  bool LoadFromStream(QIODevice& stream);
  // Throws EPrintPreviewError when the stream cannot take the pages.
  void SaveToStream(QIODevice& stream);

  // Looked at by tests and the fuzzer; they do not touch the pages.
  const MetafileEntry& Peek(int index) const { return *Entries[static_cast<std::size_t>(index)]; }
  int CachedCount() const { return static_cast<int>(CachedEntries.size()); }
  bool HasDataStream() const { return DataStream != nullptr; }
  qint64 DataStreamSize() const { return DataStream ? DataStream->Size() : 0; }

 private:
  friend class MetafileEntry;
  std::vector<std::unique_ptr<MetafileEntry>> Entries;
  std::vector<MetafileEntry*> CachedEntries;
  std::unique_ptr<TemporaryFileStream> DataStream;
  int FCacheSize = 10;

  void ShrinkCache(int n);
  void WriteOut(MetafileEntry& entry);
  void BringIn(MetafileEntry& entry);
  void DropFromCache(MetafileEntry& entry);
  TemporaryFileStream& Stream();
  void EntryChanged(MetafileEntry& entry);
  void ReportRange(int start, int end);
  QByteArray PageBytes(MetafileEntry& entry);
};

// The bytes of a recorded page, and a page made from such bytes (false when
// they are not a QPicture; an empty block is an empty page).
QByteArray PictureBytes(const QPicture& page);
bool PictureFromBytes(const QByteArray& bytes, QPicture& page);
