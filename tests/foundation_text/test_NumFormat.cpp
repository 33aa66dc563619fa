/*
 * Checks the number-to-text helpers against exact expected strings: byte sizes in three unit
 * systems, grouped and padded integers, format modes driven by a NumFormat record, comma-decimal
 * floats, fixed-width durations, blank-tolerant parsing and INI value texts. The unit system is
 * global state switched by SetBinaryUnits and SetDecimalUnits, so the fixture sets binary units
 * with binary names again after every test, and tests that switch units rely on that.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <string>

#include "foundation/text/NumFormat.h"

namespace {

// Restores the default unit choice after each test.
class NumFormatTest : public ::testing::Test {
 protected:
  // The expectations in the first column of the size table are what SetBinaryUnits(false)
  // produces, so that is the state each test starts from.
  void TearDown() override { SetBinaryUnits(false); }
};

}  // namespace

TEST_F(NumFormatTest, SizeTextsInEveryUnitSystem) {
  // The three texts are for the three unit modes the loop sets in turn: binary divisors with IEC
  // names, binary divisors with decimal names, and divisors of 1000.
  struct Case {
    std::int64_t bytes;
    const char* binary;
    const char* binaryDecimalNames;
    const char* decimal;
  };
  // Example: 1536 is 1536 / 1024 = 1.50 KiB, but 1536 / 1000 = 1.536, which shows as "1.54 kB". A
  // count of -1 is read as 2^64 bytes, and 2^64 / 2^50 = 16384 PiB.
  const Case cases[] = {
      {0, "0 Bytes", "0 Bytes", "0 Bytes"},
      {999, "999 Bytes", "999 Bytes", "999 Bytes"},
      {1000, "1000 Bytes", "1000 Bytes", "1.00 kB"},
      {1023, "1023 Bytes", "1023 Bytes", "1.02 kB"},
      {1024, "1.00 KiB", "1.00 kB", "1.02 kB"},
      {1536, "1.50 KiB", "1.50 kB", "1.54 kB"},
      {1536000, "1.46 MiB", "1.46 MB", "1.54 MB"},
      {1048575, "1024.00 KiB", "1024.00 kB", "1.05 MB"},
      {1073741824, "1.00 GiB", "1.00 GB", "1.07 GB"},
      {1099511627776, "1.00 TiB", "1.00 TB", "1.10 TB"},
      {3LL << 50, "3.00 PiB", "3.00 PB", "3.38 PB"},
      {std::numeric_limits<std::int64_t>::max(), "8192.00 PiB", "8192.00 PB", "9223.37 PB"},
      {-1, "16384.00 PiB", "16384.00 PB", "18446.74 PB"},  // taken as unsigned
  };
  for (const Case& c : cases) {
    // This call comes first on each pass so that the decimal mode left by the previous pass is
    // undone.
    SetBinaryUnits(false);
    EXPECT_EQ(SizeToStr(c.bytes), c.binary) << c.bytes;
    SetBinaryUnits(true);
    EXPECT_EQ(SizeToStr(c.bytes), c.binaryDecimalNames) << c.bytes;
    SetDecimalUnits();
    EXPECT_EQ(SizeToStr(c.bytes), c.decimal) << c.bytes;
  }
}

TEST_F(NumFormatTest, SizeWithoutDecimalsAndUnitTable) {
  EXPECT_EQ(SizeToStr0(1023), "1023 Bytes");
  // 1536 bytes is 1.5 KiB, which rounds up to "2 KiB".
  EXPECT_EQ(SizeToStr0(2048), "2 KiB");
  EXPECT_EQ(SizeToStr0(1536), "2 KiB");
  EXPECT_EQ(SizeToStr0(5LL << 30), "5 GiB");

  EXPECT_EQ(SizeUnitName(0), " B");
  EXPECT_EQ(SizeUnitName(3), "GiB");
  // Only the low seven bits of the index select the unit: 0x82 reads as 2. An index past the
  // table, such as 6, falls back to " B" with divisor 1.
  EXPECT_EQ(SizeUnitName(0x80 | 2), "MiB");  // low seven bits
  EXPECT_EQ(SizeUnitName(6), " B");
  EXPECT_EQ(SizeUnitDivisor(0), 1);
  EXPECT_EQ(SizeUnitDivisor(2), 1LL << 20);
  EXPECT_EQ(SizeUnitDivisor(6), 1);
  SetDecimalUnits();
  EXPECT_EQ(SizeUnitName(1), "kB");
  EXPECT_EQ(SizeUnitDivisor(5), 1000000000000000LL);
}

TEST_F(NumFormatTest, DecimalSignDoesNotFollowTheLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // setlocale's returned text may be overwritten by the next call, so it is copied before the
  // locale is switched.
  std::string saved = old ? old : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale";
  EXPECT_EQ(SizeToStr(1536), "1.50 KiB");
  EXPECT_EQ(FloatToStrComma(2, true, 1234.5), "1.234,50");
  // EXPECT failures do not return early, so this line still restores the locale when the checks
  // above fail.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// The thousands separator is a dot and the text is right-aligned in the width. A width that is
// zero, negative or too small adds no padding. INT64_MIN is printed in full rather than negated.
TEST(IntTexts, WidthAndGroups) {
  struct Case {
    std::int64_t value;
    int width;
    bool groups;
    const char* text;
  };
  const Case cases[] = {
      {1234, 8, true, "   1.234"},
      {1234, 8, false, "    1234"},
      {1234567, 0, true, "1.234.567"},
      {123, 0, true, "123"},
      {123456, 0, true, "123.456"},
      {-123, 0, true, "-123"},
      {-123456, 0, true, "-123.456"},
      {-1234567, 10, true, "-1.234.567"},
      {0, 3, true, "  0"},
      {5, -4, false, "5"},
      {12345, 2, false, "12345"},
      {std::numeric_limits<std::int64_t>::min(), 0, true, "-9.223.372.036.854.775.808"},
  };
  for (const Case& c : cases) EXPECT_EQ(Int64ToStrEx(c.width, c.groups, c.value), c.text);
  // IntToStrEx takes its arguments in a different order: value, width, groups.
  EXPECT_EQ(IntToStrEx(1234, 8, true), "   1.234");
  // A width of 40 is capped at 31, so the result is 30 blanks and the digit.
  EXPECT_EQ(IntToStrEx(7, 40, false), std::string(30, ' ') + "7");  // width at most 31
  EXPECT_EQ(Int64ToStrEx(40, false, 7).size(), 31u);
}

TEST_F(NumFormatTest, FormatModes) {
  struct Case {
    NumFormat f;
    std::int64_t value;
    std::string text;
  };
  // From the cases below: the first number picks the mode. Modes 0, 1, 7 and 200 give plain digits
  // and ignore the two strings. Mode 2 groups the digits. Mode 3 wraps the size in the two
  // strings. Mode 4 gives grouped digits, then the first string, then the size. Mode 5 gives bytes
  // below 1024; above that it gives the size followed by the grouped count between the strings.
  // Mode 6 gives the first string and a whole-unit size.
  const NumFormat props{5, " (", " Bytes)", 0, 0};
  const Case cases[] = {
      {{0, "<", ">", 0, 0}, 1234567, "1234567"},
      {{1, "", "", 0, 0}, 1234567, "1234567"},
      {{7, "", "", 0, 0}, 1234567, "1234567"},
      {{200, "", "", 0, 0}, -42, "-42"},
      {{2, "", "", 0, 0}, 1234567, "1.234.567"},
      {{3, "[", "]", 0, 0}, 2048, "[2.00 KiB]"},
      {{4, " = ", "", 0, 0}, 2048, "2.048 = 2.00 KiB"},
      {props, 500, "500 Bytes"},
      {props, 1023, "1023 Bytes"},
      {props, -5, "16384.00 PiB"},
      {props, 1536000, "1.46 MiB (1.536.000 Bytes)"},
      {{6, "~", "", 0, 0}, 1536000, "~1 MiB"},
      {{2, "", "", 10, 0}, 1234, "     1.234"},
      {{2, "", "", 0, 8}, 1234, "1.234   "},
      {{2, "", "", 100, 0}, 1, std::string(62, ' ') + "1"},  // at most 63
      {{2, "", "", 3, 3}, 1234, "1.234"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatInt64Ex(c.f, c.value), c.text) << c.text;
  // With a 32-bit value, mode 5 gives plain digits, while mode 3 still gives a size.
  EXPECT_EQ(FormatIntEx(props, 1536000), "1536000");  // no size mode for 32-bit values
  EXPECT_EQ(FormatIntEx({3, "", "", 0, 0}, 1024), "1.00 KiB");
}

TEST(FloatTexts, CommaAndGroups) {
  struct Case {
    int decimals;
    bool groups;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {2, false, 3.14159, "3,14"},      {1, true, 1234567.25, "1.234.567,2"},
      {3, true, 999.9996, "1.000,000"}, {0, false, 2.5, "2,5"},  // at least one decimal
      {2, true, -1234.5, "-1.234,50"},  {2, true, 0.0, "0,00"},
      {1, true, 123.0, "123,0"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStrComma(c.decimals, c.groups, c.value), c.text);
}

// Each text is 12 characters: a blank, or ">" when the value is capped. 3725 s = 1 h 2 min 5 s.
// Anything above 359999 (= 99·3600 + 59·60 + 59) shows as ">99h:59m:59s".
TEST(DurationTexts, HoursMinutesSeconds) {
  struct Case {
    std::uint32_t seconds;
    const char* text;
  };
  const Case cases[] = {
      {0, " 00h:00m:00s"},      {3725, " 01h:02m:05s"},        {359999, " 99h:59m:59s"},
      {360000, ">99h:59m:59s"}, {4294967295u, ">99h:59m:59s"}, {59, " 00h:00m:59s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SecondsToHMS(c.seconds), c.text);
    EXPECT_EQ(SecondsToHMS(c.seconds).size(), 12u);
  }
}

// Spaces are dropped anywhere in the text, but a TAB is not. One sign is allowed, and only decimal
// digits count. Bad text, empty text and values above INT32_MAX all give -1. Only the first 63
// characters are read, so a digit in position 64 is not seen.
TEST(ParseTexts, NumbersWithoutBlanks) {
  struct Case {
    std::string text;
    std::int32_t value;
  };
  const Case cases[] = {
      {"1 234", 1234},
      {"  42  ", 42},
      {"-7", -7},
      {"+7", 7},
      {"abc", -1},
      {"", -1},
      {"   ", -1},
      {"12a", -1},
      {"0x10", -1},
      {"$10", -1},
      {"+-5", -1},
      {"2147483647", 2147483647},
      {"2147483648", -1},
      {"1\t2", -1},
      {std::string(63, ' ') + "5", -1},  // only the first 63 characters count
      {std::string(62, ' ') + "5", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortStrToIntNoBlanks(c.text), c.value) << c.text;
}

TEST(IniTexts, Values) {
  EXPECT_EQ(BoolToIniStr(true), "1");
  EXPECT_EQ(BoolToIniStr(false), "0");
  EXPECT_EQ(ByteToIniStr(255), "255");
  // Written this way because the literal 2147483648 does not fit in int.
  EXPECT_EQ(IntToIniStr(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(Int64ToIniStr(-9000000000LL), "-9000000000");
  // Two results at once stay apart (no shared buffer).
  std::string a = IntToIniStr(1), b = IntToIniStr(2);
  EXPECT_EQ(a + b, "12");
}
