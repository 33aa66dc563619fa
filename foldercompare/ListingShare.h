// Folders read ahead of a walk by a second thread. The walk goes through the
// tree in its own order and owns every decision (order, filters, counts,
// limits); the other thread, while it has nothing else to do, reads folders
// the walk has not reached yet and leaves each reading in the folder's node,
// where the walk takes it instead of reading the folder itself.
//
// The nodes form the tree of the folders entered: each node's kids are the
// folders below it that its reader found to enter, named and sorted as the
// listings are. A folder is claimed by the first thread to come to it; a
// walk that comes to a folder the helper is reading just then does not wait
// for it: it reads the folder itself, and the helper's reading is dropped.
//
// Threads: a node's state is the only hand-over (its reading and kids are
// published before the state or kid pointer that tells of them).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/files/DirEntry.h"

// What reading one folder gives (its handles stay with the reader).
struct FolderReading {
  int Err = 0;  // the folder could not be listed (Entries empty)
  dev_t Dev = 0;
  ino_t Ino = 0;
  std::vector<DirEntry> Entries;
  // A walk listing ahead: the right counterpart's side (null otherwise).
  std::shared_ptr<FolderListing> Listing;
};

struct ShareKids;

struct ShareNode {
  ShareNode() = default;
  ~ShareNode();
  ShareNode(const ShareNode&) = delete;
  ShareNode& operator=(const ShareNode&) = delete;

  std::string Name;  // set before the node is published
  std::atomic<std::uint8_t> State{0};
  std::unique_ptr<FolderReading> Reading;  // the helper's, while the state says so
  std::atomic<ShareKids*> Kids{nullptr};
  std::unique_ptr<ShareKids> OwnKids;  // what Kids points to
};

struct ShareKids {
  std::vector<ShareNode> Nodes;  // sorted as listings are
};

class ListingShare {
 public:
  ShareNode& Root() { return Root_; }

  // The walk comes to node: true when the helper read it (its reading moves
  // into out), else the walk reads the folder itself.
  bool WalkEnters(ShareNode& node, FolderReading& out);
  // The walk has been through node and all below it.
  static void WalkLeaves(ShareNode& node);

  enum class HelperClaim {
    Taken,    // the helper reads it and hands the reading over with Put
    WalkIn,   // the walk is below it: only what it has not reached is left
    WalkDone  // the walk has been through it
  };
  static HelperClaim HelperTakes(ShareNode& node);
  // Hands the reading of a node taken over to the walk; the reading stays
  // with the caller when the walk came to the folder meanwhile.
  void Put(ShareNode& node, FolderReading& reading);

  // The kids of node: those published, else the folders of entries that
  // enters() takes, published now.
  template <typename Enters>
  static ShareKids& KidsOf(ShareNode& node, const std::vector<DirEntry>& entries, Enters&& enters) {
    if (ShareKids* k = node.Kids.load(std::memory_order_acquire)) return *k;
    std::size_t n = 0;
    for (const DirEntry& e : entries) n += enters(e) ? 1 : 0;
    auto kids = std::make_unique<ShareKids>();
    kids->Nodes = std::vector<ShareNode>(n);
    std::size_t i = 0;
    for (const DirEntry& e : entries)
      if (enters(e)) kids->Nodes[i++].Name = e.Name;
    return Publish(node, std::move(kids));
  }

  // Entries read ahead and not taken by the walk yet.
  std::size_t Waiting() const { return Waiting_.load(std::memory_order_relaxed); }

  // The walk hands back the emptied entries of a reading, so that the
  // helper reads into them again: the memory stays with the thread that
  // made it, and a folder read needs no new.
  void ReturnEntries(std::vector<DirEntry> entries);
  // The helper: a list to read into (empty; possibly with room).
  std::vector<DirEntry> SpareEntries();

 private:
  static ShareKids& Publish(ShareNode& node, std::unique_ptr<ShareKids> kids);

  ShareNode Root_;
  std::atomic<std::size_t> Waiting_{0};
  std::mutex SpareM_;
  std::vector<std::vector<DirEntry>> Spare_;
};
