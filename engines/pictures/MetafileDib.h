// Device-independent bitmaps as metafiles carry them: a BITMAPINFO (core or
// info header, colour table, bit-field masks) and the pixel rows, bottom-up
// unless the height is negative.
#pragma once

#include <QImage>
#include <cstdint>

#include "engines/pictures/MetafileBytes.h"

enum class DibStatus : std::uint8_t {
  Ok,
  Unsupported,  // valid but not drawn (run-length coding, palette indices)
  Malformed,    // sizes that do not fit the data: the whole file is bad
};

struct DibResult {
  QImage Image;  // Format_RGB32, top row first
  DibStatus Status = DibStatus::Malformed;
  bool BottomUp = false;  // the file stores the last row first (source y counts from the bottom)
};

// Decodes a DIB whose header and colour table are info and whose rows are
// bits. maxImageBytes bounds the decoded picture.
DibResult DecodeDib(MfBytes info, MfBytes bits, std::uint64_t maxImageBytes);

// Decodes a packed DIB (header, colour table and rows in one block), as a WMF
// record holds it.
DibResult DecodePackedDib(MfBytes packed, std::uint64_t maxImageBytes);
