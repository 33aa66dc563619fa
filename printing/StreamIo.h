// Little-endian 32-bit integers and checked byte blocks on a device. Reads
// answer false on a short read; writes throw EPrintPreviewError.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <cstdint>

bool ReadInt32(QIODevice& dev, std::int32_t& value);
void WriteInt32(QIODevice& dev, std::int32_t value);

// Reads exactly n bytes. The buffer grows only with the bytes that arrive, so
// a length taken from a file cannot make it allocate more than the file holds.
bool ReadBlock(QIODevice& dev, qint64 n, QByteArray& out);
void WriteBlock(QIODevice& dev, const char* data, qint64 n);

// Bytes left from the position to the end, or -1 for a sequential device.
qint64 BytesLeft(const QIODevice& dev);
