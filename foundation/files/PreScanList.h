// The pre-scan list: the left tree (or every left tree of a folder pair list)
// listed flat before a folder compare, which then walks this list instead of
// the disk. The pre-scan thread fills it through the adders; the
// folder-compare dialog makes and drops it.
//
// Usually the compare reads the list only after the pre-scan has ended. The
// batch mode instead compares while the list is still being filled: the
// filler publishes the items it has completed, and the reader waits for the
// item it needs. Items are kept in chunks that never move, so an item that
// was published stays where it is while more are added.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/DirEntry.h"

// Items a list holds at most; the pre-scan stops well before.
inline constexpr std::size_t MaxPreScanItems = 1100019;

// A folder's path, held once for all the items of that folder.
class SharedPath {
 public:
  SharedPath() = default;
  explicit SharedPath(std::shared_ptr<const std::string> path) : P_(std::move(path)) {}
  SharedPath& operator=(const std::string& path) {
    P_ = std::make_shared<const std::string>(path);
    return *this;
  }
  // The path (empty when none was set).
  const std::string& str() const { return P_ ? *P_ : Empty(); }
  operator const std::string&() const { return str(); }
  std::size_t size() const { return str().size(); }
  std::string substr(std::size_t pos, std::size_t n = std::string::npos) const {
    return str().substr(pos, n);
  }
  int compare(std::size_t pos, std::size_t n, const std::string& s) const {
    return str().compare(pos, n, s);
  }
  friend bool operator==(const SharedPath& a, const std::string& b) { return a.str() == b; }

 private:
  static const std::string& Empty();
  std::shared_ptr<const std::string> P_;
};

// One file found, or the header of a folder pair (Flag 1).
struct PreScanItem {
  std::uint32_t Attr = 0;    // file: attributes; header: the error of a folder not read (0: none)
  std::int64_t Time = 0;     // file: last-write FILETIME
  std::int64_t Size = 0;     // file: size in bytes
  std::int32_t RootLen = 0;  // header: length of the root prefix of the pair's folder
  std::uint8_t Flag = 0;     // 0 file (the pre-scan may set 2), 1 folder-pair header
  bool HasDetails = true;    // file: false when Attr, Time and Size were not looked up
  SharedPath Folder;         // file: its folder; header: the pair's left folder
  std::string Name;          // file: its name
  std::string MasksText;     // header from a folder pair list: the pair's masks
  std::string PairText;      // header: the pair's right folder
  // Header of a walk that lists ahead for a compare running alongside: its
  // left folder's names and its right folder's entries (null otherwise).
  std::shared_ptr<const FolderListing> Listing;
};

// The items, in chunks of fixed place (at most MaxPreScanItems).
class PreScanItemStore {
 public:
  static constexpr std::size_t ChunkItems = 4096;

  std::size_t size() const { return Size_; }
  bool empty() const { return Size_ == 0; }
  // (By the chunk's data alone: a reader never looks at the size the
  // filler is changing.)
  PreScanItem& operator[](std::size_t i) { return Chunks_[i / ChunkItems].data()[i % ChunkItems]; }
  const PreScanItem& operator[](std::size_t i) const {
    return Chunks_[i / ChunkItems].data()[i % ChunkItems];
  }
  PreScanItem& back() { return (*this)[Size_ - 1]; }
  const PreScanItem& back() const { return (*this)[Size_ - 1]; }
  // A new default item at the end; the caller checks the capacity first.
  PreScanItem& emplace_back();
  // Grows with default items or drops items from the end (up to the capacity).
  void resize(std::size_t n);
  // Destroys the whole chunks before item n (their items are never read
  // again); the size stays.
  void DropChunksBefore(std::size_t n);

  template <typename Item, typename Items>
  class Iter {
   public:
    Iter(Items& items, std::size_t i) : Items_(&items), I_(i) {}
    Item& operator*() const { return (*Items_)[I_]; }
    Iter& operator++() {
      ++I_;
      return *this;
    }
    bool operator!=(const Iter& o) const { return I_ != o.I_; }

   private:
    Items* Items_;
    std::size_t I_;
  };
  Iter<PreScanItem, PreScanItemStore> begin() { return {*this, 0}; }
  Iter<PreScanItem, PreScanItemStore> end() { return {*this, Size_}; }
  Iter<const PreScanItem, const PreScanItemStore> begin() const { return {*this, 0}; }
  Iter<const PreScanItem, const PreScanItemStore> end() const { return {*this, Size_}; }

 private:
  static constexpr std::size_t ChunkCount = (MaxPreScanItems + ChunkItems - 1) / ChunkItems;
  // Each chunk's room is taken whole at its first item and never moves;
  // its items are made one by one as they come.
  std::array<std::vector<PreScanItem>, ChunkCount> Chunks_;
  std::size_t Size_ = 0;
};

struct PreScanList {
  PreScanItemStore Items;
  int Count() const { return static_cast<int>(Items.size()); }

  // Filler: every item added so far is complete and may be read.
  void Publish();
  // Filler: publishes once at least PublishBatch items wait, so that the
  // reader is woken a few hundred items at a time, not for every item.
  void PublishBatch() {
    if (Items.size() - LastPublished_ >= PublishBatchItems) Publish();
  }
  static constexpr std::size_t PublishBatchItems = 256;
  // The items published so far (the closed flag left out).
  std::size_t PublishedCount() const { return Published_.load() & ~ClosedBit; }
  // Filler: the walk has ended; all items are published. (The pre-scan of a
  // folder pair list walks its lines one after the other into one list: the
  // next line's walk publishes again, and nothing reads until the last.)
  void Close();
  // Reader on another thread: blocks until item i is published (true) or
  // the list was closed without it (false). Only published items may be
  // read while the filler runs.
  bool WaitForItem(std::size_t i) const;
  // Reader: WaitForItem(i) would return at once.
  bool Ready(std::size_t i) const {
    const std::uint64_t v = Published_.load();
    return i < (v & ~ClosedBit) || (v & ClosedBit) != 0;
  }
  // Reader: the items before n are done with and never read again.
  void Consumed(std::size_t n) { Consumed_.store(n, std::memory_order_release); }
  // Filler, once it adds no more: frees the whole chunks the reader is
  // through with, so that the memory goes back by the thread that made it
  // while the reader still works on the last items.
  void DropConsumed() { Items.DropChunksBefore(Consumed_.load(std::memory_order_acquire)); }

 private:
  // The published count, and the closed flag in the top bit (one value, so
  // that a reader waiting on it wakes for either).
  static constexpr std::uint64_t ClosedBit = std::uint64_t{1} << 63;
  // Each thread's per-item fields sit on cache lines of their own: the
  // filler writes its size and reads LastPublished_ for every item, the
  // reader writes its mark for every item; shared lines would move between
  // the two cores at every item.
  alignas(64) std::atomic<std::uint64_t> Published_{0};
  // The reader is about to wait, or waits, for more items.
  mutable std::atomic<bool> ReaderWaits_{false};
  // Filler only: the item count its last Publish published.
  alignas(64) std::size_t LastPublished_ = 0;
  alignas(64) std::atomic<std::size_t> Consumed_{0};
};

// A new empty list in `list` (a list that was there is dropped).
void AllocPreScanList(std::unique_ptr<PreScanList>& list);
// Appends a file item; false (nothing added) when the list is full.
bool AddPreScanFile(std::uint32_t attr, const std::string& folder, std::string name,
                    PreScanList& list, std::int64_t size, std::int64_t time);
// The same with a folder path that the items of one folder share.
bool AddPreScanFile(std::uint32_t attr, const SharedPath& folder, std::string name,
                    PreScanList& list, std::int64_t size, std::int64_t time);
// Appends a folder-pair header; false (nothing added) when the list is full.
bool AddPreScanFolderPair(std::int32_t rootLen, const std::string& masksText,
                          const std::string& rightFolder, PreScanList& list,
                          const std::string& folder);
// Every item whose Flag is not 0 gets `text` as its PairText.
void SetPreScanPairText(const std::string& text, PreScanList& list);
// Drops the list; `list` becomes null (a null list stays null).
void FreePreScanList(std::unique_ptr<PreScanList>& list);
