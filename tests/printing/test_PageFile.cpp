/*
 * Tests the page file format and its save and load paths. A file is a 22-byte paper header, then a
 * page-list magic, a little-endian 32-bit data size and page count, one offset per page into the
 * data, and the page data. Save and Load run through in-memory buffers, and Crafted builds lists
 * with chosen fields to probe validation. Failures injected through a replaceable system I/O layer
 * and through a device that fills up check that SavePageFileAs leaves an old file intact with no
 * leftovers, and that write errors surface as EPrintPreviewError.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/SystemIo.h"
#include "printing/PageFile.h"
#include "printing/PreviewErrors.h"
#include "support_Pages.h"

namespace {

QByteArray Le32(std::int32_t v) {
  QByteArray b(4, 0);
  // Shifts the unsigned value so a negative number gives its two's-complement bytes, least
  // significant first: -1 becomes four 0xFF bytes.
  for (int i = 0; i < 4; ++i)
    b[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
  return b;
}

QByteArray Save(MetafileList& list, const PaperHeader& h = {}) {
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  SavePageFile(buf, h, list);
  return out;
}

bool Load(const QByteArray& bytes, MetafileList& list, PaperHeader& h) {
  // QBuffer takes a non-const array pointer, so it reads from a local copy.
  QByteArray copy = bytes;
  QBuffer buf(&copy);
  buf.open(QIODevice::ReadOnly);
  return LoadPageFile(buf, h, list);
}

std::vector<int> Ids(MetafileList& list) {
  std::vector<int> ids;
  for (int i = 0; i < list.Count(); ++i) ids.push_back(PageId(list.Metafiles(i)));
  return ids;
}

// A page list of the given counts and offsets over `data`, behind a paper header.
QByteArray Crafted(std::int32_t dataSize, std::int32_t count,
                   const std::vector<std::int32_t>& offsets, const QByteArray& data) {
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  WritePaperHeader(buf, PaperHeader{});
  buf.write(kPageListMagic, 6);
  buf.write(Le32(dataSize));
  buf.write(Le32(count));
  for (auto o : offsets) buf.write(Le32(o));
  buf.write(data);
  return out;
}

}  // namespace

TEST(PageFile, RoundTripKeepsPaperAndPagesWhetherCachedOrInTheFile) {
  // Ten leaves all five pages in memory and two pushes three to the stream, so both save paths are
  // covered.
  for (int cache : {10, 2}) {
    MetafileList list;
    list.SetCacheSize(cache);
    for (int i = 0; i < 5; ++i) list.Add(MakePage(20 + i));
    const PaperHeader paper{poLandscape, pA3, 42000, 29700};
    const QByteArray bytes = Save(list, paper);
    ASSERT_EQ(bytes.left(6), QByteArray("ZVPIP\x05", 6));
    // The page-list magic follows the paper header at offset 22.
    ASSERT_EQ(bytes.mid(22, 6), QByteArray("ZVPLP\x05", 6));

    MetafileList back;
    back.SetCacheSize(cache);
    PaperHeader h;
    ASSERT_TRUE(Load(bytes, back, h)) << cache;
    EXPECT_EQ(h.Orientation, poLandscape);
    EXPECT_EQ(h.PaperType, pA3);
    EXPECT_EQ(h.Width, 42000);
    EXPECT_EQ(h.Height, 29700);
    EXPECT_EQ(back.HasDataStream(), 5 > cache);
    EXPECT_EQ(Ids(back), (std::vector<int>{20, 21, 22, 23, 24}));
    EXPECT_EQ(Save(back, paper), bytes) << "saving again gives the same bytes";
  }
}

TEST(PageFile, CountEqualToCacheSizeStaysInMemoryOneMoreGoesToTheFile) {
  for (int count : {3, 4}) {
    MetafileList list;
    for (int i = 0; i < count; ++i) list.Add(MakePage(5 + i));
    MetafileList back;
    back.SetCacheSize(3);
    PaperHeader h;
    ASSERT_TRUE(Load(Save(list), back, h));
    // Loading follows the target list's cache size: three pages fit, while four go to the stream
    // entirely, leaving none cached.
    EXPECT_EQ(back.CachedCount(), count == 3 ? 3 : 0);
    EXPECT_EQ(back.HasDataStream(), count == 4);
  }
}

TEST(PageFile, EmptyListWritesMagicDataSizeAndCountOnly) {
  MetafileList list;
  const QByteArray bytes = Save(list);
  EXPECT_EQ(bytes.size(), 22 + 6 + 4 + 4);
  // After both magics come a zero data size and a zero count, with no offsets.
  EXPECT_EQ(bytes.mid(28), Le32(0) + Le32(0));
  MetafileList back;
  back.Add(MakePage(3));
  PaperHeader h;
  // Loading replaces the page already in the list.
  EXPECT_TRUE(Load(bytes, back, h));
  EXPECT_EQ(back.Count(), 0);
}

TEST(PageFile, FifthAndVersionBytesOfTheMagicAreNotCompared) {
  MetafileList list;
  list.Add(MakePage(7));
  QByteArray bytes = Save(list);
  // Offsets 4 and 5 of the leading magic and 26 and 27 of the page-list magic change without
  // effect, while a change at offset 2 makes the load fail.
  bytes[4] = 'X';
  bytes[5] = 9;
  bytes[26] = 'Y';
  bytes[27] = 1;
  MetafileList back;
  PaperHeader h;
  EXPECT_TRUE(Load(bytes, back, h));
  bytes[2] = 'Q';
  EXPECT_FALSE(Load(bytes, back, h));
}

TEST(PageFile, MalformedFilesAreRefusedAndLeaveThePagesAlone) {
  MetafileList source;
  source.Add(MakePage(30));
  source.Add(MakePage(31));
  const QByteArray good = Save(source);
  const QByteArray page0 = PictureBytes(MakePage(30));
  // The length of one serialized page, used to place crafted offsets at and past the data's end.
  const std::int32_t n0 = static_cast<std::int32_t>(page0.size());
  QByteArray emfPage(80, 0);
  emfPage[0] = 1;  // an EMF header record
  std::memcpy(emfPage.data() + 40, " EMF", 4);
  QByteArray badHeader = good;
  badHeader.replace(6, 4, Le32(7));  // orientation 7

  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"empty", QByteArray()},
      {"header only", good.left(22)},
      {"truncated in the offsets", good.left(38)},
      {"truncated in the pages", good.left(good.size() - 5)},
      {"bad orientation", badHeader},
      {"huge count", Crafted(0, 0x7FFFFFFF, {}, QByteArray())},
      {"negative count", Crafted(0, -1, {}, QByteArray())},
      {"negative data size", Crafted(-4, 1, {0}, page0)},
      {"data size past the end", Crafted(0x7FFFFFF0, 1, {0}, page0)},
      {"offset past the data", Crafted(n0, 2, {0, n0 + 100}, page0)},
      {"offsets going back", Crafted(2 * n0, 2, {n0, 0}, page0 + page0)},
      {"first offset not 0", Crafted(n0, 1, {4}, page0)},
      {"data without pages", Crafted(n0, 0, {}, page0)},
      {"windows metafile page", Crafted(80, 1, {0}, emfPage)},
      {"garbage page", Crafted(8, 1, {0}, QByteArray("QPICjunk"))},
  };
  for (const Case& c : cases) {
    MetafileList list;
    list.SetCacheSize(1);  // the file path as well as the memory path
    list.Add(MakePage(40));
    PaperHeader h{poLandscape, pCustom, 123, 456};
    // Every refusal must leave both the list and the header as they were, so validation has to
    // finish before anything is replaced.
    EXPECT_FALSE(Load(c.bytes, list, h)) << c.name;
    EXPECT_EQ(Ids(list), std::vector<int>{40}) << c.name;
    EXPECT_EQ(h.Width, 123) << c.name;
  }
}

TEST(PageFile, FailedSaveLeavesTheOldFileAndNoPartialOne) {
  const std::string path = TempDir() + "/pages.ppv";
  MetafileList list;
  list.Add(MakePage(12));
  SavePageFileAs(path, PaperHeader{}, list);
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  f.close();
  // A folder in place of the file's folder: nothing can be created there.
  EXPECT_THROW(SavePageFileAs(path + "/inner.ppv", PaperHeader{}, list), EPrintPreviewError);
  // The existing file, which stands where the folder would have to be, is unchanged.
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
  MetafileList back;
  PaperHeader h;
  EXPECT_TRUE(Load(before, back, h));
  EXPECT_EQ(Ids(back), std::vector<int>{12});
}

namespace {

// A disk that fills up after `room` bytes.
class FullDiskIo : public ISystemIo {
 public:
  explicit FullDiskIo(long long room) : Room_(room) {}
  ssize_t Write(int fd, const void* buf, std::size_t count) override {
    // An exhausted disk fails the way a full disk does, with ENOSPC in errno.
    if (Room_ <= 0) {
      errno = ENOSPC;
      return -1;
    }
    // Passes through to the system I/O with the count capped at the room left, so the last write
    // before the disk fills is short.
    const ssize_t n = ffSystemIo().Write(fd, buf, std::min<std::size_t>(count, Room_));
    if (n > 0) Room_ -= n;
    return n;
  }

 private:
  long long Room_;
};

QByteArray FileBytes(const std::string& path) {
  QFile f(QString::fromStdString(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// A disk that fills up anywhere in the file: the old page file stays byte for
// byte, a new name leaves nothing, and the failure names the file and why.
TEST(PageFile, FullDiskKeepsTheOldFileAndLeavesNoOther) {
  const std::string dir = TempDir() + "/full";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir)));
  MetafileList list;
  list.Add(MakePage(12));
  list.Add(MakePage(13));
  const std::string kept = dir + "/kept.ppv";
  SavePageFileAs(kept, PaperHeader{}, list);
  const QByteArray before = FileBytes(kept);
  // Larger than the old file, so that no room below it is enough.
  MetafileList more;
  for (int id : {40, 41, 42}) more.Add(MakePage(id));
  // Each room value fails the save at a different point, the last one byte before the old file's
  // length.
  for (long long room : {0LL, 5LL, 30LL, static_cast<long long>(before.size()) - 1}) {
    // Overwriting the existing file and creating a new one are both tried.
    for (const std::string& path : {kept, dir + "/new.ppv"}) {
      FullDiskIo io(room);
      // Installs the failing layer for this save only and clears it right after.
      ffSetIo(&io);
      std::string what;
      try {
        SavePageFileAs(path, PaperHeader{}, more);
      } catch (const EPrintPreviewError& e) {
        what = e.what();
      }
      ffSetIo(nullptr);
      // The message names the target path and the system's text for ENOSPC.
      EXPECT_EQ(what, "The pages cannot be saved: " + path + ": " + std::strerror(ENOSPC)) << room;
    }
    EXPECT_EQ(FileBytes(kept), before) << room;
    // Hidden files are listed too, so a leftover temporary file would show up.
    EXPECT_EQ(QDir(QString::fromStdString(dir)).entryList(QDir::Files | QDir::Hidden),
              QStringList{"kept.ppv"})
        << room;
  }
}

namespace {

// Takes `room` bytes, then fails every write.
class FullDevice : public QIODevice {
 public:
  // Opens itself for writing so it can be handed straight to SavePageFile.
  explicit FullDevice(qint64 room) : room_(room) { open(QIODevice::WriteOnly); }
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char*, qint64 n) override {
    // Once full every write returns -1; before that a write may be short.
    if (room_ <= 0) return -1;
    const qint64 w = std::min(n, room_);
    room_ -= w;
    return w;
  }

 private:
  qint64 room_;
};

}  // namespace

TEST(PageFile, WriteFailureIsThrownNotSwallowed) {
  MetafileList list;
  list.Add(MakePage(12));
  list.Add(MakePage(13));
  // Each room cuts the write at a different point, and every one must throw.
  for (qint64 room : {0, 10, 40, 60}) {
    FullDevice dev(room);
    EXPECT_THROW(SavePageFile(dev, PaperHeader{}, list), EPrintPreviewError) << room;
  }
}
