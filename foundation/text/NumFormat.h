// Numbers as the short texts that the panes, the status bar, the properties
// dialog, the logs and the statistics show: integers with "." thousands
// groups, byte counts with size units, durations and floats with a ","
// decimal sign. Independent of the locale: the decimal sign of sizes is ".".
#pragma once

#include <cstdint>
#include <string>

// Size units 1..5 (kilo .. peta). Binary divisors (2^10 ..) with the names
// "KiB" .. "PiB", or with forceDecimalNames the names "kB" .. "PB"; decimal
// divisors (10^3 ..) with the names "kB" .. "PB". Binary is the default. The
// choice is shared by every thread.
void SetBinaryUnits(bool forceDecimalNames);
void SetDecimalUnits();

// The name of unit 1..5 (chosen by the low seven bits), else " B".
std::string SizeUnitName(int unit);
// The divisor of unit 1..5, else 1.
std::int64_t SizeUnitDivisor(int unit);

// Byte counts (taken as unsigned): "1023 Bytes", "1.00 KiB", "1.54 MB".
std::string SizeToStr(std::int64_t bytes);
// The same without decimals: "2 KiB".
std::string SizeToStr0(std::int64_t bytes);

// The decimal digits, with groups "." before every third digit from the
// right; blanks in front up to width (at most 31).
std::string IntToStrEx(std::int32_t value, int width, bool groups);
std::string Int64ToStrEx(int width, bool groups, std::int64_t value);

struct NumFormat {
  std::uint8_t Mode = 0;  // 0..6, see FormatInt64Ex
  std::string Prefix;
  std::string Suffix;
  int PadLeft = 0;   // at most 63
  int PadRight = 0;  // at most 63
};

// Mode 0, 1 and above 6: digits; 2: grouped digits; 3: Prefix + SizeToStr +
// Suffix; 4: grouped + Prefix + SizeToStr + Suffix; 5: SizeToStr alone below
// 1024 bytes, else SizeToStr + Prefix + grouped + Suffix; 6: Prefix +
// SizeToStr0 + Suffix. Then padded with blanks in front to PadLeft and
// behind to PadRight.
std::string FormatInt64Ex(const NumFormat& format, std::int64_t value);
// As FormatInt64Ex, except that mode 5 gives the digits.
std::string FormatIntEx(const NumFormat& format, std::int32_t value);

// Fixed notation with `decimals` (at least 1) decimals and "," as the decimal
// sign; with groups a "." before every third digit of the integer part.
std::string FloatToStrComma(int decimals, bool groups, double value);

// Fixed notation with `decimals` decimals and "." as the decimal sign, in
// every locale.
std::string FixedToStr(double value, int decimals);

// " 01h:02m:05s"; 100 hours or more give ">99h:59m:59s".
std::string SecondsToHMS(std::uint32_t seconds);

// The first 63 characters without blanks as a decimal integer; -1 when that
// is not a number.
std::int32_t ShortStrToIntNoBlanks(const std::string& text);

// Values as the settings file writes them.
std::string BoolToIniStr(bool value);
std::string ByteToIniStr(std::uint8_t value);
std::string IntToIniStr(std::int32_t value);
std::string Int64ToIniStr(std::int64_t value);
