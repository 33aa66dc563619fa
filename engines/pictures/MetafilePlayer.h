// A player of our own for Windows metafiles: WMF (placeable or standard) and
// EMF files are parsed and their records drawn with QPainter into a white
// picture of the metafile's size. Every size, count and offset is checked
// against its record and the file; a malformed file gives no picture.
#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <string>

struct MetafilePlayResult {
  QImage Image;           // Format_RGB32; null when the file could not be played
  std::string Message;    // why it could not; empty on success
  bool TooLarge = false;  // a valid picture larger than the bound
  bool Ok() const { return !Image.isNull(); }
};

// Plays the metafile held in data. The picture may take at most maxImageBytes
// (4 bytes a pixel); a larger one fails. Text is drawn only when a
// QGuiApplication exists, since fonts need one.
MetafilePlayResult PlayMetafile(const QByteArray& data, std::uint64_t maxImageBytes);

// ---- For the format players --------------------------------------------------

// The picture size of a frame w x h in units of 1/unitsPerInch inch, at 96
// pixels per inch; at least one pixel each way.
QSize MetafilePictureSize(double width, double height, double unitsPerInch);

// A white picture of size, or a failure when it is empty or larger than
// maxImageBytes (TooLarge set).
MetafilePlayResult NewMetafilePicture(QSize size, std::uint64_t maxImageBytes);

MetafilePlayResult MetafileFailure(std::string message);

bool MetafileCanDrawText();

MetafilePlayResult PlayWmf(const QByteArray& data, std::uint64_t maxImageBytes);
MetafilePlayResult PlayEmf(const QByteArray& data, std::uint64_t maxImageBytes);
bool LooksLikeEmf(const QByteArray& data);
