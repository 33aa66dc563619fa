#include "foldercompare/ListingShare.h"

#include <utility>

namespace {

enum State : std::uint8_t { kFree, kWalkIn, kWalkDone, kHelperReading, kHelperRead };

}  // namespace

ShareNode::~ShareNode() = default;

bool ListingShare::WalkEnters(ShareNode& node, FolderReading& out) {
  // The folder is the walk's from here on, whatever it was; only a reading
  // the helper finished is taken (one it is still making is dropped).
  std::uint8_t s = node.State.load(std::memory_order_acquire);
  while (!node.State.compare_exchange_weak(s, kWalkIn, std::memory_order_acq_rel)) {
  }
  if (s != kHelperRead) return false;
  out = std::move(*node.Reading);
  node.Reading.reset();
  Waiting_.fetch_sub(out.Entries.size(), std::memory_order_relaxed);
  return true;
}

void ListingShare::WalkLeaves(ShareNode& node) {
  node.State.store(kWalkDone, std::memory_order_release);
}

ListingShare::HelperClaim ListingShare::HelperTakes(ShareNode& node) {
  std::uint8_t s = kFree;
  if (node.State.compare_exchange_strong(s, kHelperReading, std::memory_order_acq_rel))
    return HelperClaim::Taken;
  return s == kWalkIn ? HelperClaim::WalkIn : HelperClaim::WalkDone;
}

void ListingShare::Put(ShareNode& node, FolderReading& reading) {
  // The walk does not touch the reading unless the state says it is there.
  const std::size_t entries = reading.Entries.size();
  Waiting_.fetch_add(entries, std::memory_order_relaxed);
  node.Reading = std::make_unique<FolderReading>(std::move(reading));
  std::uint8_t s = kHelperReading;
  if (!node.State.compare_exchange_strong(s, kHelperRead, std::memory_order_acq_rel)) {
    reading = std::move(*node.Reading);  // the walk read it itself
    node.Reading.reset();
    Waiting_.fetch_sub(entries, std::memory_order_relaxed);
  }
}

ShareKids& ListingShare::Publish(ShareNode& node, std::unique_ptr<ShareKids> kids) {
  ShareKids* expected = nullptr;
  if (node.Kids.compare_exchange_strong(expected, kids.get(), std::memory_order_acq_rel)) {
    // Only the thread that published them owns them; nobody else reads this.
    node.OwnKids = std::move(kids);
    return *node.OwnKids;
  }
  return *expected;  // the other thread's, published first
}

void ListingShare::ReturnEntries(std::vector<DirEntry> entries) {
  // A few are enough to read into; the rest go.
  constexpr std::size_t kKept = 16;
  entries.clear();
  std::lock_guard lock(SpareM_);
  if (Spare_.size() < kKept && entries.capacity() > 0) Spare_.push_back(std::move(entries));
}

std::vector<DirEntry> ListingShare::SpareEntries() {
  std::lock_guard lock(SpareM_);
  if (Spare_.empty()) return {};
  std::vector<DirEntry> entries = std::move(Spare_.back());
  Spare_.pop_back();
  return entries;
}
