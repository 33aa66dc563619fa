// A list of 32-bit integers that reads and writes itself: the count, then the items.
#pragma once

#include <QIODevice>
#include <cstdint>
#include <vector>

class IntegerList {
 public:
  std::vector<std::int32_t> Items;

  int Count() const { return static_cast<int>(Items.size()); }
  std::int32_t& operator[](int i) { return Items[static_cast<std::size_t>(i)]; }
  std::int32_t operator[](int i) const { return Items[static_cast<std::size_t>(i)]; }
  void Add(std::int32_t v) { Items.push_back(v); }
  void Clear() { Items.clear(); }

  // False (and the list empty) for a negative count or a stream that ends early.
  bool LoadFromStream(QIODevice& stream);
  void SaveToStream(QIODevice& stream) const;
};
