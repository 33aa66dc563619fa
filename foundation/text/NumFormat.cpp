/*
 * Turns integers, byte sizes and floats into display texts and parses short integer texts. Size
 * texts depend on a process-wide unit choice held in an atomic. SetBinaryUnits and SetDecimalUnits
 * write that choice, and Divisor and SizeUnitName read it, so binary divisors can be paired with
 * decimal names. Grouped numbers put "." between thousands, and FloatToStrComma uses "," as the
 * decimal separator. The ini helpers write plain digits without grouping or padding.
 */
#include "foundation/text/NumFormat.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <limits>
#include <system_error>

namespace {

// BinaryDecimalNames divides by powers of 1024 but shows the kB, MB, ... names.
enum class UnitSystem { Binary, BinaryDecimalNames, Decimal };

// Loads are relaxed: the value is a single independent choice that orders no other data.
std::atomic<UnitSystem> g_units{UnitSystem::Binary};

constexpr std::array<const char*, 5> kBinaryNames = {"KiB", "MiB", "GiB", "TiB", "PiB"};
constexpr std::array<const char*, 5> kDecimalNames = {"kB", "MB", "GB", "TB", "PB"};
constexpr std::array<std::uint64_t, 5> kBinaryDivisors = {1ull << 10, 1ull << 20, 1ull << 30,
                                                          1ull << 40, 1ull << 50};
constexpr std::array<std::uint64_t, 5> kDecimalDivisors = {1000ull, 1000000ull, 1000000000ull,
                                                           1000000000000ull, 1000000000000000ull};

constexpr int kMaxIntWidth = 31;
constexpr int kMaxPad = 63;
constexpr int kMaxTextLen = 63;

// unit must lie in 1..5 because it indexes the tables directly; the public callers check the range
// first.
std::uint64_t Divisor(int unit) {
  return g_units.load(std::memory_order_relaxed) == UnitSystem::Decimal ? kDecimalDivisors[unit - 1]
                                                                        : kBinaryDivisors[unit - 1];
}

// "." before every third digit of a run of digits, counted from its right.
std::string GroupDigits(const std::string& digits) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // "1234567" becomes "1.234.567"; runs of three digits or fewer stay as they are.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back('.');
    out.push_back(digits[i]);
  }
  return out;
}

// Digits of value, grouped on request; a minus sign stays outside the groups.
std::string Digits(std::int64_t value, bool groups) {
  std::string s = std::to_string(value);
  if (!groups) return s;
  bool negative = value < 0;
  // The minus sign is stripped before grouping, so -1234 gives "-1.234" and never "-.1.234".
  std::string grouped = GroupDigits(negative ? s.substr(1) : s);
  return negative ? "-" + grouped : grouped;
}

std::string PadFront(std::string s, int width) {
  // Width only lengthens the text; a longer text is never cut.
  if (width > 0 && static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
  return s;
}

std::string PadBack(std::string s, int width) {
  if (width > 0 && static_cast<int>(s.size()) < width) s.append(width - s.size(), ' ');
  return s;
}

std::string SizeText(std::int64_t bytes, int decimals) {
  std::uint64_t v = static_cast<std::uint64_t>(bytes);
  if (v < Divisor(1)) return FixedToStr(static_cast<double>(v), 0) + " Bytes";
  int unit = 5;
  while (unit > 1 && Divisor(unit) > v) --unit;
  double scaled = static_cast<double>(v) / static_cast<double>(Divisor(unit));
  return FixedToStr(scaled, decimals) + " " + SizeUnitName(unit);
}

std::string Padded(const NumFormat& f, std::string s) {
  // Padding widths above 63 are capped, so a bad format cannot request huge strings.
  s = PadFront(std::move(s), std::min(f.PadLeft, kMaxPad));
  return PadBack(std::move(s), std::min(f.PadRight, kMaxPad));
}

}  // namespace

void SetBinaryUnits(bool forceDecimalNames) {
  g_units.store(forceDecimalNames ? UnitSystem::BinaryDecimalNames : UnitSystem::Binary);
}

void SetDecimalUnits() { g_units.store(UnitSystem::Decimal); }

std::string SizeUnitName(int unit) {
  // Bit 7 is dropped before the range check, so 0x82 names the same unit as 2.
  unit &= 0x7F;
  if (unit < 1 || unit > 5) return " B";
  // Only plain Binary uses the KiB names; both other systems show the decimal names.
  return g_units.load(std::memory_order_relaxed) == UnitSystem::Binary ? kBinaryNames[unit - 1]
                                                                       : kDecimalNames[unit - 1];
}

std::int64_t SizeUnitDivisor(int unit) {
  if (unit < 1 || unit > 5) return 1;
  return static_cast<std::int64_t>(Divisor(unit));
}

std::string SizeToStr(std::int64_t bytes) { return SizeText(bytes, 2); }
std::string SizeToStr0(std::int64_t bytes) { return SizeText(bytes, 0); }

std::string IntToStrEx(std::int32_t value, int width, bool groups) {
  // The 32-bit value is forwarded unchanged, only with the argument order of Int64ToStrEx.
  return Int64ToStrEx(width, groups, value);
}

std::string Int64ToStrEx(int width, bool groups, std::int64_t value) {
  // Widths above 31 are capped.
  return PadFront(Digits(value, groups), std::min(width, kMaxIntWidth));
}

std::string FormatInt64Ex(const NumFormat& f, std::int64_t v) {
  switch (f.Mode) {
    case 2:
      return Padded(f, Digits(v, true));
    case 3:
      return Padded(f, f.Prefix + SizeToStr(v) + f.Suffix);
    case 4:
      // With Prefix " (" and Suffix ")" in binary units, 2048 gives "2.048 (2.00 KiB)".
      return Padded(f, Digits(v, true) + f.Prefix + SizeToStr(v) + f.Suffix);
    case 5:
      // Values below 1024 show only the size text, without a repeated byte count.
      if (v < 1024) return Padded(f, SizeToStr(v));
      return Padded(f, SizeToStr(v) + f.Prefix + Digits(v, true) + f.Suffix);
    case 6:
      return Padded(f, f.Prefix + SizeToStr0(v) + f.Suffix);
    default:
      // Modes 0, 1 and any unknown mode give plain ungrouped digits.
      return Padded(f, Digits(v, false));
  }
}

std::string FormatIntEx(const NumFormat& f, std::int32_t v) {
  // For 32-bit values mode 5 prints plain digits instead of the size text with its byte count.
  if (f.Mode == 5) return Padded(f, Digits(v, false));
  return FormatInt64Ex(f, v);
}

std::string FloatToStrComma(int decimals, bool groups, double value) {
  // At least one decimal keeps a point for the split, so 1234.5 with 2 decimals and groups gives
  // "1.234,50".
  std::string s = FixedToStr(value, std::max(decimals, 1));
  std::size_t dot = s.find('.');
  std::string fraction = dot == std::string::npos ? std::string() : "," + s.substr(dot + 1);
  std::string whole = s.substr(0, dot);
  if (groups) {
    bool negative = !whole.empty() && whole[0] == '-';
    whole = (negative ? "-" : "") + GroupDigits(negative ? whole.substr(1) : whole);
  }
  return whole + fraction;
}

std::string FixedToStr(double value, int decimals) {
  std::array<char, 400> buf;  // room for the largest double in fixed notation
  auto r =
      std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
  // A request whose digits and decimals exceed the buffer fails and yields "0".
  if (r.ec != std::errc()) return "0";
  return std::string(buf.data(), r.ptr);
}

std::string SecondsToHMS(std::uint32_t seconds) {
  // 360000 seconds is 100 hours, more than two hour digits can show. Below that, 3725 gives "
  // 01h:02m:05s" with a leading blank.
  if (seconds >= 360000) return ">99h:59m:59s";
  char buf[16];
  std::snprintf(buf, sizeof buf, " %02uh:%02um:%02us", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return buf;
}

std::int32_t ShortStrToIntNoBlanks(const std::string& text) {
  // Only the first 63 characters count, and blanks anywhere are removed, so "1 234" parses as
  // 1234.
  std::string s = text.substr(0, kMaxTextLen);
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  const char* first = s.data();
  const char* last = s.data() + s.size();
  // A leading "+" is skipped because from_chars does not accept it; "+-5" keeps its plus sign and
  // so fails.
  if (first != last && *first == '+' && first + 1 != last && first[1] != '-') ++first;
  std::int32_t value = 0;
  auto r = std::from_chars(first, last, value);
  // Empty text, trailing non-digits and values outside 32 bits all give -1, the same result as the
  // text "-1".
  if (r.ec != std::errc() || r.ptr != last || first == last) return -1;
  return value;
}

std::string BoolToIniStr(bool value) { return value ? "1" : "0"; }
std::string ByteToIniStr(std::uint8_t value) { return std::to_string(value); }
std::string IntToIniStr(std::int32_t value) { return std::to_string(value); }
std::string Int64ToIniStr(std::int64_t value) { return std::to_string(value); }
