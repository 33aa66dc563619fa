// A folder-result row whose file was changed from the properties dialog
// (renamed, new time, new attributes) may turn equal or different; only a
// difference of the kind that was changed is taken back.
#pragma once

#include <cstdint>
#include <string>

// Marks of a row whose two files differ by that alone, as the folder compare
// and such a change write them.
inline constexpr std::uint8_t kMarkAttr = 1;
inline constexpr std::uint8_t kMarkTime = 3;
inline constexpr std::uint8_t kMarkName = 4;

// Row becomes different (when it differs, counts, and was equal) with the
// mark, or equal again (when it no longer differs and differed by exactly
// this mark). Returns the difference count after the change.
int UpdateEntryDiffState(std::uint8_t mark, int row, bool differs, bool countIt, int count);

// The tests of the three changes: names without regard to the case of A..Z,
// the low three attribute bits (read-only, hidden, system), times exactly.
bool EntryNamesDiffer(const std::string& left, const std::string& right);
bool EntryAttrsDiffer(std::uint32_t left, std::uint32_t right);

// What the file views last said about the pair they show.
enum class PairVerdict { Unknown, Same, Different };

// A side of the pair shown in the file views was saved. When folder row `row`
// holds that pair, the row's entry on that side takes the file's size and
// time on disk, and the row the file views' verdict (Unknown keeps the
// row's own). Returns the difference count after the change.
int ShowSavedSideInRow(int row, int side, std::int64_t size, std::int64_t time, PairVerdict verdict,
                       int count);
