/*
 * Tests the text pieces of the overwrite prompt: BuildReplaceQuestion takes a kind index, the
 * sizes and the DOS date-times of the existing and incoming files, and ReplaceQuestionFor reads
 * both from disk.
 */
#include <gtest/gtest.h>

#include "FcTempTree.h"
#include "foldercompare/ReplaceQuestion.h"

namespace {
// 2024-05-06 10:20:30 as a DOS date-time.
constexpr std::uint32_t Dos(int sec2) {
  // DOS packing: year minus 1980 from bit 25, month from bit 21, day from bit 16, hour from bit
  // 11, minute from bit 5, and two-second units in the low five bits. Dos(15) and Dos(17) are thus
  // four seconds apart.
  return ((2024u - 1980u) << 25 | 5u << 21 | 6u << 16) | (10u << 11 | 20u << 5 | unsigned(sec2));
}
}  // namespace

TEST(ReplaceQuestion, NewerOlderOrTheSameWithinTwoSeconds) {
  struct Case {
    std::uint32_t existing, incoming;
    const char* text;
    bool older;
  } cases[] = {
      {Dos(15), Dos(15), "with this file:", false},
      {Dos(15), Dos(16), "with this file:", false},  // one DOS step: the same time
      {Dos(16), Dos(15), "with this file:", false},
      {Dos(15), Dos(17), "with this newer file:", false},
      {Dos(17), Dos(15), "with this OLDER file:", true},
  };
  for (const Case& c : cases) {
    ReplaceQuestionText q = BuildReplaceQuestion(0, 1234, c.existing, 5, c.incoming);
    EXPECT_EQ(q.NewAttrText, c.text) << c.existing << " " << c.incoming;
    EXPECT_EQ(q.ExistingNewer, c.older);
    // When the stamps are one unit apart, the shown date texts must match as well.
    if (c.incoming == c.existing + 1 || c.existing == c.incoming + 1) {
      EXPECT_EQ(q.ExistingDate, q.NewDate);
    }
  }
  ReplaceQuestionText q = BuildReplaceQuestion(0, 1234, Dos(1), 5, Dos(1));
  // Sizes use a dot as the thousands separator.
  EXPECT_EQ(q.ExistingSize, "1.234 Byte");
  EXPECT_EQ(q.NewSize, "5 Byte");
  EXPECT_EQ(q.ExistingDate.rfind("last modified:  ", 0), 0u);
  EXPECT_GT(q.ExistingDate.size(), std::string("last modified:  ").size());
}

TEST(ReplaceQuestion, KindTexts) {
  const char* kinds[] = {"", "write protected", "hidden", "system"};
  for (int k = 0; k < 4; ++k) {
    ReplaceQuestionText q = BuildReplaceQuestion(k, 0, 0, 0, 0);
    EXPECT_EQ(q.KindText, kinds[k]);
    // The file word gets a leading space only when a kind word stands before it.
    EXPECT_EQ(q.Txt3, k == 0 ? "file:" : " file:");
    EXPECT_EQ(q.KindMarked, k != 0);
  }
}

TEST(ReplaceQuestion, ReadsBothFiles) {
  FcTempTree t;
  t.File("dst/f.txt", "12345", 1700000000);
  t.File("src/f.txt", "1", 1600000000);
  // dst holds the existing file, which is newer, so the incoming src file is called OLDER.
  ReplaceQuestionText q = ReplaceQuestionFor(0, t.Path("dst"), t.Path("src"), "f.txt");
  EXPECT_EQ(q.ExistingSize, "5 Byte");
  EXPECT_EQ(q.NewSize, "1 Byte");
  EXPECT_TRUE(q.ExistingNewer);
  EXPECT_EQ(q.NewAttrText, "with this OLDER file:");
}
