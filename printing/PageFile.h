// ".ppv" page files: a paper header followed by the page list of the store.
#pragma once

#include <QIODevice>
#include <cstdint>
#include <string>

#include "printing/MetafileList.h"
#include "printing/PaperTable.h"

inline constexpr char kPaperHeaderMagic[6] = {'Z', 'V', 'P', 'I', 'P', 5};

// Paper size in 0.01 mm as the file keeps it.
struct PaperHeader {
  std::int32_t Orientation = poPortrait;
  std::int32_t PaperType = pA4;
  std::int32_t Width = 21000;
  std::int32_t Height = 29700;
};

// The largest paper side a file may name (10 m), so sizes derived from it
// stay far from integer overflow.
inline constexpr std::int32_t kMaxPaperSide = 1000000;

void WritePaperHeader(QIODevice& dev, const PaperHeader& header);
// False unless the magic's first four bytes match and every field is sound.
bool ReadPaperHeader(QIODevice& dev, PaperHeader& header);

// Header and pages; the list is unchanged when false comes back.
bool LoadPageFile(QIODevice& dev, PaperHeader& header, MetafileList& pages);
void SavePageFile(QIODevice& dev, const PaperHeader& header, MetafileList& pages);

// Writes the page file through a temporary file that replaces `path` only
// when everything was written. Throws EPrintPreviewError.
void SavePageFileAs(const std::string& path, const PaperHeader& header, MetafileList& pages);
