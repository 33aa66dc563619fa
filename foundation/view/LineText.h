// The text of a view record: UTF-8 that the record either owns or borrows
// from storage kept alive beside it (the lines a loader put into the side's
// text arena). A loaded line costs no allocation of its own; a text assigned
// later (an edit, a copy, a folder entry's name) is owned. Copies are always
// owned, so a copied record never outlives the storage it came from.
//
// Reads like a constant std::string_view; texts are replaced, never changed
// in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

class LineText {
 public:
  LineText() = default;
  explicit LineText(std::string_view text) { Own(text); }
  // Refers to `text` without copying it: its storage must outlive this text.
  static LineText Borrowed(std::string_view text) {
    LineText t;
    t.data_ = text.data() != nullptr ? text.data() : "";
    t.size_ = text.size();
    return t;
  }
  LineText(const LineText& other) { Own(other.view()); }
  LineText(LineText&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = "";
    other.size_ = 0;
  }
  LineText& operator=(const LineText& other) { return *this = other.view(); }
  LineText& operator=(LineText&& other) noexcept {
    if (this != &other) {
      Release();
      data_ = other.data_;
      size_ = other.size_;
      other.data_ = "";
      other.size_ = 0;
    }
    return *this;
  }
  LineText& operator=(std::string_view text) {
    LineText fresh(text);
    return *this = std::move(fresh);
  }
  LineText& operator=(const std::string& text) { return *this = std::string_view(text); }
  LineText& operator=(const char* text) { return *this = std::string_view(text); }
  ~LineText() { Release(); }

  operator std::string_view() const { return view(); }
  std::string_view view() const { return {data_, size()}; }
  std::string str() const { return std::string(view()); }
  const char* data() const { return data_; }
  std::size_t size() const { return static_cast<std::size_t>(size_ & kSizeMask); }
  std::size_t length() const { return size(); }
  bool empty() const { return size() == 0; }
  // The text holds storage of its own (a borrowed text does not).
  bool owned() const { return (size_ & kOwned) != 0; }
  char operator[](std::size_t i) const { return data_[i]; }
  const char* begin() const { return data_; }
  const char* end() const { return data_ + size(); }
  void clear() { *this = LineText(); }

  friend bool operator==(const LineText& a, const LineText& b) { return a.view() == b.view(); }
  friend bool operator==(const LineText& a, std::string_view b) { return a.view() == b; }

 private:
  // The top bit of size_ tells that data_ is owned: the record stays small.
  static constexpr std::uint64_t kOwned = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kSizeMask = kOwned - 1;

  void Own(std::string_view text);
  // Most texts are borrowed: only an owned one costs a call.
  void Release() noexcept {
    if (owned()) Free();
    data_ = "";
    size_ = 0;
  }
  void Free() noexcept;

  const char* data_ = "";
  std::uint64_t size_ = 0;
};

std::ostream& operator<<(std::ostream& out, const LineText& text);
