/*
 * Tests the text-compare core: edit distance and line similarity, the equivalence numbers given to
 * lines, and the pairing of changed lines into rows. Fixed cases pin exact values, and seeded
 * random cases check EditDistance, LineSimilarity and the rows against oracle functions. The row
 * tests run the same chain throughout: EquivalenceNumbers turns both sides into integers,
 * MyersDiff diffs those, BuildRows aligns the result, and MatchChangedLines may then move modified
 * lines and insert rows. Every random generator has a fixed seed, so a failing case repeats.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "engines/compare/CompareTextCore.h"
#include "engines/compare/MyersDiff.h"
#include "engines_compare/TextOracle.h"

namespace {

using Texts = std::vector<std::string>;

// Gives the core a LineTextFunc that reads side 0 from l and any other side from r. The lambda
// keeps references and returns views into those strings, so both vectors must outlive every call
// through it.
LineTextFunc TextOf(const Texts& l, const Texts& r) {
  return [&l, &r](int side, int32_t line) -> std::string_view {
    return side == 0 ? l[line] : r[line];
  };
}

TEST(CompareTextCore, EditDistanceAndSimilarityCases) {
  struct Case {
    const char* A;
    const char* B;
    // Dist is the expected edit distance. Prefix is the length of the common start that
    // EditDistance writes into its out parameter.
    int32_t Dist, Prefix;
  };
  // "ab" against "ba" gives 1, so a swap of two neighbouring characters counts as one edit. "abcd"
  // against "abdc" likewise gives 1, with the common start "ab" of length 2.
  const Case cases[] = {{"ab", "ba", 1, 0},          {"abc", "abc", 0, 3},   {"", "abc", 3, 0},
                        {"kitten", "sitting", 3, 0}, {"abcd", "abdc", 1, 2}, {"xyz", "", 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.A) + "|" + c.B);
    // Starts at -1 so the check below fails if EditDistance leaves the prefix unwritten.
    int32_t p = -1;
    EXPECT_EQ(EditDistance(c.A, c.B, p), c.Dist);
    EXPECT_EQ(p, c.Prefix);
  }
  // Blanks are removed before comparing, so both lines become empty and count as fully similar.
  EXPECT_DOUBLE_EQ(LineSimilarity("", "   ", false), 1.0);
  EXPECT_DOUBLE_EQ(LineSimilarity("a b c", "abc", false), 1.0);
  EXPECT_DOUBLE_EQ(LineSimilarity("ABC", "abc", true), 1.0);
  // Similarity is one minus the distance over the longer length: two edits in four characters give
  // 1 - 2/4 = 0.5.
  EXPECT_DOUBLE_EQ(LineSimilarity("abcd", "abxy", false), 0.5);
  // A common prefix of 16 characters scales the result by 1.5.
  EXPECT_DOUBLE_EQ(LineSimilarity("0123456789abcdefXY", "0123456789abcdefZW", false),
                   (1.0 - 2.0 / 18.0) * 1.5);
  // Fifteen shared characters are one short of the bonus, so the plain ratio 1 - 2/17 holds.
  EXPECT_DOUBLE_EQ(LineSimilarity("0123456789abcdeXY", "0123456789abcdeZW", false),
                   1.0 - 2.0 / 17.0);
  // Characters, not bytes: one accented letter against another is one edit.
  EXPECT_DOUBLE_EQ(LineSimilarity("ab\xC3\xA4", "ab\xC3\xB6", false), 1.0 - 1.0 / 3.0);
  // Spaces go, TABs stay: a TAB is a character as any other (ASCII lines and
  // lines with a multi-byte character alike).
  const struct {
    const char* A;
    const char* B;
    double Sim;
  } tabs[] = {
      {"\tx = 1", "x = 1", 1.0 - 1.0 / 4.0},       {"\tx = 1", "    x = 1", 1.0 - 1.0 / 4.0},
      {"a\tb\tc", "a b c", 1.0 - 2.0 / 5.0},       {"\t\t", "", 0.0},
      {"\t\xC3\xA9", "\xC3\xA9", 1.0 - 1.0 / 2.0}, {"\t\xC3\xA9", "\t \xC3\xA9", 1.0}};
  // With blanks dropped, "\tx = 1" becomes "\tx=1" (4 characters) against "x=1" (3): one edit, so
  // 1 - 1/4. Two tabs against nothing are two edits in two characters, so 0.0.
  for (const auto& c : tabs)
    EXPECT_DOUBLE_EQ(LineSimilarity(c.A, c.B, false), c.Sim) << c.A << "|" << c.B;
}

TEST(CompareTextCore, SimilarityAgreesWithTheOracle) {
  std::mt19937 rng(31);
  const std::string alpha = "abcAB  xy";
  for (int i = 0; i < 20000; ++i) {
    std::string a, b;
    // a has 0 to 23 characters from an alphabet with capitals and blanks. b is a with up to five
    // single-character deletions or insertions, so most pairs are close.
    for (int n = rng() % 24; n > 0; --n) a += alpha[rng() % alpha.size()];
    b = a;
    for (int n = rng() % 6; n > 0; --n) {
      if (!b.empty() && rng() % 2)
        b.erase(rng() % b.size(), 1);
      else
        b.insert(b.begin() + (b.empty() ? 0 : rng() % b.size()), alpha[rng() % alpha.size()]);
    }
    // Every third pair gets twenty shared 'a's in front, a common start long enough for the
    // 16-character bonus.
    if (i % 3 == 0) b = std::string(20, 'a') + b, a = std::string(20, 'a') + a;
    const bool ic = rng() & 1;
    ASSERT_DOUBLE_EQ(LineSimilarity(a, b, ic), OracleLineSimilarity(a, b, ic)) << a << "|" << b;
    int32_t p1 = 0, p2 = 0;
    // p1 and p2 both start at 0 and must end equal, so the common-start lengths are checked too.
    ASSERT_EQ(EditDistance(a, b, p1), OracleEditDistance(a, b, p2)) << a << "|" << b;
    ASSERT_EQ(p1, p2);
  }
}

// The similarity looks at characters without spaces (TABs stay), lower-cased
// when asked (ASCII letters only), the first kMaxSimilarityChars of them:
// checked against the oracle on a one-byte stand-in for each character, over
// lines with multi-byte characters, tabs, and lines past the cut (with a
// multi-byte character beyond it or not).
TEST(CompareTextCore, SimilarityPreparesCharactersAlike) {
  // Each piece is appended to the real line as UTF-8. Unless Stand is 0, it is also appended as
  // one byte to the text the oracle sees, so a multi-byte character counts as one character and a
  // blank counts as none.
  struct Piece {
    const char* Utf8;
    char Stand;  // the oracle's byte for it; 0: dropped
  };
  const Piece pieces[] = {{"a", 'a'},      {"A", 'A'},      {"b", 'b'},
                          {"Z", 'Z'},      {" ", 0},        {"\t", '\t'},
                          {"\xC3\xA9", 1}, {"\xC3\x89", 2}, {"\xE2\x82\xAC", 3}};
  // Shapes the oracle's text the way the similarity should see it: cut to kMaxSimilarityChars
  // bytes (one byte per character here), then ASCII capitals lower-cased when ic is set.
  auto stand = [](std::string s, bool ic) {
    if (s.size() > kMaxSimilarityChars) s.resize(kMaxSimilarityChars);
    if (ic)
      for (char& c : s)
        if (c >= 'A' && c <= 'Z') c |= 0x20;
    return s;
  };
  std::mt19937 rng(41);
  for (int i = 0; i < 4000; ++i) {
    std::string a, b, sa, sb;
    auto add = [&](std::string& text, std::string& st, const Piece& p) {
      text += p.Utf8;
      if (p.Stand) st += p.Stand;
    };
    // Every fourth pair shares a long ASCII start, past the cut.
    if (i % 4 == 0)
      for (int k = 0; k < 1100; ++k) add(a, sa, pieces[rng() % 4]), b += a.back(), sb += sa.back();
    for (int n = rng() % 20; n > 0; --n) add(a, sa, pieces[rng() % 9]);
    for (int n = rng() % 20; n > 0; --n) add(b, sb, pieces[rng() % 9]);
    const bool ic = rng() & 1;
    // The oracle gets ic as false because stand has already lower-cased its text.
    ASSERT_DOUBLE_EQ(LineSimilarity(a, b, ic),
                     OracleLineSimilarity(stand(sa, ic), stand(sb, ic), false))
        << a.substr(a.size() > 40 ? a.size() - 40 : 0) << "|"
        << b.substr(b.size() > 40 ? b.size() - 40 : 0) << " ic " << ic;
  }
}

TEST(CompareTextCore, EquivalenceNumbersFollowTheNormalisedText) {
  const Texts l = {"abc", "  abc", "ABC", "a b c", "", "y"};
  const Texts r = {"x", "abc", "", "z"};
  std::vector<uint32_t> a, b;
  // The triple acts here as ignore case, ignore leading blanks, ignore all blanks. With only the
  // second set, "abc" and "  abc" share a number while "ABC" and "a b c" do not.
  EquivalenceNumbers(TextOf(l, r), 6, 4, {false, true, false}, a, b);
  EXPECT_EQ(a[0], a[1]);  // leading blanks
  EXPECT_NE(a[0], a[2]);
  EXPECT_NE(a[0], a[3]);
  EXPECT_EQ(a[0], b[1]);
  // Empty lines on the two sides share a number as well.
  EXPECT_EQ(a[4], b[2]);
  EXPECT_NE(b[0], a[0]);
  EXPECT_NE(a[5], b[3]);
  // Ignoring case and all blanks, "ABC" and "a b c" join "abc" too.
  EquivalenceNumbers(TextOf(l, r), 6, 4, {true, false, true}, a, b);
  EXPECT_EQ(a[0], a[1]);
  EXPECT_EQ(a[0], a[2]);
  EXPECT_EQ(a[0], a[3]);
}

TEST(CompareTextCore, CommonEndsGetNumberZero) {
  const Texts l = {"same", "top", "mid", "end", "end2"};
  const Texts r = {"same", "top", "other", "end", "end2"};
  std::vector<uint32_t> a, b;
  EquivalenceNumbers(TextOf(l, r), 5, 5, {}, a, b);
  // Lines equal at the start ("same", "top") and at the end ("end", "end2") get 0. Only the
  // differing middle pair gets its own nonzero numbers.
  EXPECT_EQ(a, (std::vector<uint32_t>{0, 0, a[2], 0, 0}));
  EXPECT_EQ(b, (std::vector<uint32_t>{0, 0, b[2], 0, 0}));
  EXPECT_NE(a[2], b[2]);
  EXPECT_NE(a[2], 0u);
}

// A random pair of small "files" whose changed lines resemble each other.
void RandomPair(std::mt19937& rng, Texts& l, Texts& r) {
  const char* words[] = {"alpha", "beta", "gamma", "delta", "x", "y", "{", "}", "return 0;"};
  // Each line is one to four words, each followed by a blank, so a line is never empty.
  auto line = [&] {
    std::string s;
    for (int n = 1 + rng() % 4; n > 0; --n) s += std::string(words[rng() % 9]) + " ";
    return s;
  };
  l.clear(), r.clear();
  for (int n = rng() % 30; n > 0; --n) l.push_back(line());
  for (const std::string& s : l) {
    // For each left line, op 0 drops it and op 1 keeps it with one character turned into 'z'. Op 2
    // puts up to four lines before it, either new ones or the line with '!' added. Every other op
    // copies it unchanged.
    const int op = rng() % 10;
    if (op == 0) continue;
    if (op == 1) {
      std::string t = s;
      // t has at least two characters, a word and its trailing blank.
      t[rng() % t.size()] = 'z';
      r.push_back(t);
      continue;
    }
    if (op == 2)
      for (int n = rng() % 5; n > 0; --n) r.push_back(rng() % 2 ? line() : s + "!");
    r.push_back(s);
  }
}

TEST(CompareTextCore, RowsAndMovesMatchTheOracle) {
  std::mt19937 rng(77);
  int moved = 0;
  // Each round passes one random pair through EquivalenceNumbers, MyersDiff, BuildRows and
  // MatchChangedLines. It then compares rows, marks and counts with the oracle built from the same
  // diff.
  for (int i = 0; i < 5000; ++i) {
    SCOPED_TRACE(i);
    Texts l, r;
    RandomPair(rng, l, r);
    std::vector<uint32_t> a, b;
    const bool ic = i % 2;
    EquivalenceNumbers(TextOf(l, r), int32_t(l.size()), int32_t(r.size()), {ic, false, false}, a,
                       b);
    MyersDiff d;
    ASSERT_TRUE(d.DiffInts(a.data(), b.data(), int32_t(a.size()), int32_t(b.size())));
    const OracleRows o = OracleTextRows(d.Results(), l, r, ic);
    AlignedRows rows = BuildRows(d.Results(), int32_t(l.size()), int32_t(r.size()));
    // Row count before matching. MatchChangedLines may insert rows when it moves a modified line,
    // and moved counts those rounds.
    const size_t before = rows.Rows.size();
    const MatchCounts c = MatchChangedLines(rows, TextOf(l, r), ic);
    moved += rows.Rows.size() != before;
    ASSERT_EQ(rows.Rows.size(), o.Line[0].size());
    for (size_t k = 0; k < rows.Rows.size(); ++k) {
      ASSERT_EQ(rows.Rows[k].Line[0], o.Line[0][k]) << "row " << k;
      ASSERT_EQ(rows.Rows[k].Line[1], o.Line[1][k]) << "row " << k;
    }
    for (int s = 0; s < 2; ++s) {
      ASSERT_EQ(rows.Differs[s], o.Differs[s]);
      ASSERT_EQ(rows.Mark[s], o.Mark[s]);
    }
    ASSERT_EQ(c.Added, o.Added);
    ASSERT_EQ(c.Deleted, o.Deleted);
    ASSERT_EQ(c.Modified, o.Modified);
  }
  // Checks the generator: at least one of the 5000 pairs must make the matching insert a row.
  EXPECT_GT(moved, 0) << "the cases never inserted a row";
}

TEST(CompareTextCore, AModifiedLineMovesToTheAddedLineItResembles) {
  // Row 0 pairs "value = 1" with "totally new"; the added "value = 2" below
  // resembles the left line more.
  const Texts l = {"value = 1", "end"};
  const Texts r = {"totally new", "value = 2", "end"};
  std::vector<uint32_t> a, b;
  EquivalenceNumbers(TextOf(l, r), 2, 3, {}, a, b);
  MyersDiff d;
  ASSERT_TRUE(d.DiffInts(a.data(), b.data(), 2, 3));
  // Before matching, the diff pairs the two first lines in row 0 and leaves "value = 2" alone as
  // an added row.
  AlignedRows rows = BuildRows(d.Results(), 2, 3);
  ASSERT_EQ(rows.Rows.size(), 3u);
  ASSERT_EQ(rows.Rows[1].Line[0], kNoLine);  // the added line
  // Matching moves the left line down beside the line it resembles more, leaving "totally new" as
  // an added row.
  const MatchCounts c = MatchChangedLines(rows, TextOf(l, r), false);
  EXPECT_EQ(rows.Rows[0].Line[0], kNoLine);
  EXPECT_EQ(rows.Rows[0].Line[1], 0);
  EXPECT_EQ(rows.Rows[1].Line[0], 0);
  EXPECT_EQ(rows.Rows[1].Line[1], 1);
  EXPECT_EQ(c.Added, 1);
  EXPECT_EQ(c.Modified, 1);
  EXPECT_EQ(c.Deleted, 0);
}

TEST(CompareTextCore, AddedBlockAtTheTopIsNeverMatched) {
  const Texts l = {"abc"};
  const Texts r = {"abd", "abc"};
  std::vector<uint32_t> a, b;
  EquivalenceNumbers(TextOf(l, r), 1, 2, {}, a, b);
  MyersDiff d;
  ASSERT_TRUE(d.DiffInts(a.data(), b.data(), 1, 2));
  AlignedRows rows = BuildRows(d.Results(), 1, 2);
  // "abd" is added above the unchanged "abc". It is counted as added, not paired with the left
  // line as modified.
  const MatchCounts c = MatchChangedLines(rows, TextOf(l, r), false);
  EXPECT_EQ(c.Added, 1);
  EXPECT_EQ(c.Modified, 0);
  EXPECT_EQ(rows.Rows[0].Line[0], kNoLine);
}

TEST(CompareTextCore, LongRunAboveLongBlockStaysBounded) {
  // Many modified rows above many added rows: every line has a better partner
  // in the block, the worst case of the matching. It must finish and keep
  // every line exactly once.
  Texts l, r;
  // Each left line ends in "abc", and its near twin on the right ends in "abd" and comes after
  // 3000 unrelated lines, so matching has to look far down the block.
  const int n = 3000;
  for (int i = 0; i < n; ++i) l.push_back("left line number " + std::to_string(i) + " abc");
  for (int i = 0; i < n; ++i) r.push_back("qqqq " + std::to_string(i * 7));
  for (int i = 0; i < n; ++i) r.push_back("left line number " + std::to_string(i) + " abd");
  std::vector<uint32_t> a, b;
  EquivalenceNumbers(TextOf(l, r), n, 2 * n, {}, a, b);
  MyersDiff d;
  ASSERT_TRUE(d.DiffInts(a.data(), b.data(), n, 2 * n));
  AlignedRows rows = BuildRows(d.Results(), n, 2 * n);
  MatchChangedLines(rows, TextOf(l, r), false);
  // Counts how often each line index shows up per side. Any count other than 1 means a line was
  // lost or doubled.
  std::vector<int> seen[2] = {std::vector<int>(n, 0), std::vector<int>(2 * n, 0)};
  for (const RowPair& p : rows.Rows)
    for (int s = 0; s < 2; ++s)
      if (p.Line[s] != kNoLine) ++seen[s][p.Line[s]];
  for (int s = 0; s < 2; ++s)
    for (int v : seen[s]) ASSERT_EQ(v, 1);
}

}  // namespace

namespace {

TEST(CompareTextCore, NumbersAreEqualExactlyForEqualTexts) {
  // Random sides with repeated lines, copied runs, deleted and inserted
  // blocks; every pair of middle lines must get equal numbers exactly when
  // the texts are equal (the common ends get 0).
  std::mt19937 rng(12);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    Texts l, r;
    // A small vocabulary makes many repeated lines, the case where equal texts must share one
    // number.
    const int vocab = 3 + rng() % 40;
    for (int n = rng() % 5000; n > 0; --n) l.push_back("w" + std::to_string(rng() % vocab));
    for (size_t i = 0; i < l.size(); ++i) {
      const int op = rng() % 50;
      // Skips up to 39 left lines to make a deleted block. The i < l.size() check below covers a
      // jump past the end.
      if (op == 0) i += rng() % 40;  // a deleted block
      if (op == 1)
        for (int k = rng() % 40; k > 0; --k) r.push_back("new" + std::to_string(rng() % 7));
      if (i < l.size()) r.push_back(l[i]);
    }
    std::vector<uint32_t> a, b;
    EquivalenceNumbers(TextOf(l, r), int32_t(l.size()), int32_t(r.size()), {}, a, b);
    std::map<std::string, uint32_t> number;
    std::map<uint32_t, std::string> text;
    // Records text to number and number to text, so equal texts with different numbers fail, and
    // so does one number for different texts. 0, the number of the common ends, is left out.
    auto check = [&](const std::string& s, uint32_t n) {
      if (n == 0) return;
      auto [it, fresh] = number.emplace(s, n);
      ASSERT_EQ(it->second, n) << s;
      auto [jt, fresh2] = text.emplace(n, s);
      ASSERT_EQ(jt->second, s);
    };
    for (size_t i = 0; i < l.size(); ++i) check(l[i], a[i]);
    for (size_t j = 0; j < r.size(); ++j) check(r[j], b[j]);
    // An ASSERT inside the lambda only leaves the lambda, so the round loop stops here after a
    // fatal failure.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
