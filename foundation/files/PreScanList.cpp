/*
 * Stores pre-scan items in chunks that never move and passes them from the filling thread to a
 * reading thread. The adders append through PreScanItemStore. Publish and Close advance one atomic
 * count that WaitForItem blocks on. DropChunksBefore frees the chunks the reader has passed.
 */
#include "foundation/files/PreScanList.h"

#include <algorithm>
#include <utility>

// The new item's chunk: with 4096 items per chunk, item 4096 opens chunk 1. The chunk's whole room
// is reserved at its first item, so later items never move earlier ones. Size_ must be below
// MaxPreScanItems, since Chunks_ has only ChunkCount slots.
PreScanItem& PreScanItemStore::emplace_back() {
  std::vector<PreScanItem>& chunk = Chunks_[Size_ / ChunkItems];
  if (chunk.capacity() < ChunkItems) chunk.reserve(ChunkItems);
  chunk.emplace_back();
  return (*this)[Size_++];
}

void PreScanItemStore::resize(std::size_t n) {
  if (n > MaxPreScanItems) n = MaxPreScanItems;
  while (Size_ > n) Chunks_[--Size_ / ChunkItems].pop_back();
  while (Size_ < n) emplace_back();
}

void PreScanItemStore::DropChunksBefore(std::size_t n) {
  // Only whole chunks go: an n of 5000 frees chunk 0 alone. Swapping with an empty vector gives
  // the room back, which clear would keep.
  for (std::size_t c = 0; c < std::min(n, Size_) / ChunkItems; ++c)
    std::vector<PreScanItem>().swap(Chunks_[c]);
}

void PreScanList::Publish() {
  // Sequentially consistent, as the reader's announcement below: either the
  // reader sees this count before it sleeps, or this sees it waiting. A wake
  // costs a system call, so it is made only for a reader that waits.
  LastPublished_ = Items.size();
  Published_.store(LastPublished_);
  if (ReaderWaits_.load()) Published_.notify_all();
}

void PreScanList::Close() {
  // Count and closed bit go in one store, so a reader waiting on the old value wakes; the notify
  // is made whether or not a reader waits.
  Published_.store(Items.size() | ClosedBit);
  Published_.notify_all();
}

bool PreScanList::WaitForItem(std::size_t i) const {
  for (;;) {
    const std::uint64_t v = Published_.load();
    if (i < (v & ~ClosedBit)) return true;
    if (v & ClosedBit) return false;
    // The flag is set before the second load, so a Publish that stored its count without seeing
    // the flag is caught by that reload. wait also returns at once if the value already differs
    // from v.
    ReaderWaits_.store(true);
    if (Published_.load() == v) Published_.wait(v);
    ReaderWaits_.store(false);
  }
}

void AllocPreScanList(std::unique_ptr<PreScanList>& list) {
  list = std::make_unique<PreScanList>();
}

const std::string& SharedPath::Empty() {
  static const std::string empty;
  return empty;
}

bool AddPreScanFile(std::uint32_t attr, const std::string& folder, std::string name,
                    PreScanList& list, std::int64_t size, std::int64_t time) {
  return AddPreScanFile(attr, SharedPath(std::make_shared<const std::string>(folder)),
                        std::move(name), list, size, time);
}

bool AddPreScanFile(std::uint32_t attr, const SharedPath& folder, std::string name,
                    PreScanList& list, std::int64_t size, std::int64_t time) {
  if (list.Items.size() >= MaxPreScanItems) return false;
  PreScanItem& item = list.Items.emplace_back();
  item.Attr = attr;
  item.Time = time;
  item.Size = size;
  item.Folder = folder;
  item.Name = std::move(name);
  return true;
}

bool AddPreScanFolderPair(std::int32_t rootLen, const std::string& masksText,
                          const std::string& rightFolder, PreScanList& list,
                          const std::string& folder) {
  if (list.Items.size() >= MaxPreScanItems) return false;
  PreScanItem& item = list.Items.emplace_back();
  item.RootLen = rootLen;
  item.Flag = 1;
  item.Folder = folder;
  item.MasksText = masksText;
  item.PairText = rightFolder;
  return true;
}

void SetPreScanPairText(const std::string& text, PreScanList& list) {
  // Any non-zero Flag matches, so file items marked 2 get the text as well as headers.
  for (PreScanItem& item : list.Items)
    if (item.Flag != 0) item.PairText = text;
}

void FreePreScanList(std::unique_ptr<PreScanList>& list) { list.reset(); }
