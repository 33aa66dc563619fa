/*
 * Expands a page list into the output sequence for the given copies, collation and reverse order.
 */
#include "printing/JobPageOrder.h"

#include <algorithm>

std::vector<int> JobPageOrder(const std::vector<int>& pages, int copies, bool collate,
                              bool reverse) {
  std::vector<int> set = pages;
  if (reverse) std::reverse(set.begin(), set.end());
  // A copy count of 0 or below still prints one copy.
  const int n = std::max(copies, 1);
  std::vector<int> order;
  order.reserve(set.size() * static_cast<std::size_t>(n));
  if (collate) {
    // For pages {1,2} and two copies, collating gives 1,2,1,2, while the branch below gives
    // 1,1,2,2.
    for (int c = 0; c < n; ++c) order.insert(order.end(), set.begin(), set.end());
  } else {
    for (int page : set) order.insert(order.end(), static_cast<std::size_t>(n), page);
  }
  return order;
}
