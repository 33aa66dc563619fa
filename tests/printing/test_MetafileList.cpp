/*
 * Exercises MetafileList, which keeps at most its cache size of pages in memory and writes the
 * rest to a temporary data stream, reading them back when asked. Reports records the range and
 * single-index change callbacks in call order. Fill adds pages whose ids start at 10. Ids reads
 * every page back through Metafiles, which can itself reload pages and change which ones are
 * cached.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <vector>

#include "printing/MetafileList.h"
#include "printing/PreviewErrors.h"
#include "support_Pages.h"

namespace {

struct Reports {
  std::vector<std::pair<int, int>> ranges;
  std::vector<int> singles;
  void Attach(MetafileList& list) {
    list.OnMultipleChange = [this](MetafileList&, int s, int e) { ranges.emplace_back(s, e); };
    list.OnSingleChange = [this](MetafileList&, int i) { singles.push_back(i); };
  }
};

void Fill(MetafileList& list, int n) {
  for (int i = 0; i < n; ++i) list.Add(MakePage(10 + i));
}

std::vector<int> Ids(MetafileList& list) {
  std::vector<int> ids;
  for (int i = 0; i < list.Count(); ++i) ids.push_back(PageId(list.Metafiles(i)));
  return ids;
}

}  // namespace

TEST(MetafileList, PagesBeyondTheCacheLiveInTheFileAndComeBackIntact) {
  MetafileList list;
  list.SetCacheSize(3);
  Fill(list, 8);
  // Eight pages with room for three: five are written to the stream.
  EXPECT_EQ(list.CachedCount(), 3);
  EXPECT_TRUE(list.HasDataStream());
  EXPECT_EQ(Ids(list), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17}));
  // Reading every page back reloads and evicts pages, yet the cache still never exceeds its size.
  EXPECT_LE(list.CachedCount(), 3);
}

TEST(MetafileList, EqualTouchCountsSendOutTheLatestAddedPage) {
  MetafileList list;
  list.SetCacheSize(3);
  Fill(list, 4);  // adding the fourth makes room by writing out the third
  EXPECT_TRUE(list.Peek(0).Has(msInMemory));
  EXPECT_TRUE(list.Peek(1).Has(msInMemory));
  // Pages 0 to 2 were added with no other access, so the tie goes to page 2, the one added last.
  EXPECT_FALSE(list.Peek(2).Has(msInMemory));
  EXPECT_TRUE(list.Peek(2).Has(msStored));
  EXPECT_TRUE(list.Peek(3).Has(msInMemory));
}

TEST(MetafileList, RewritingTheLastStoredPageReusesItsPlace) {
  MetafileList list;
  list.SetCacheSize(1);
  Fill(list, 3);  // pages 0 and 1 written out in turn
  const qint64 size = list.DataStreamSize();
  const qint64 page1Offset = list.Peek(1).Offset;
  // With one cached page, pages 0 and 1 were written in that order, so page 1's copy ends the
  // stream.
  ASSERT_EQ(page1Offset + list.Peek(1).Size, size);
  list.Items(1).Changed();  // page 2 goes out behind page 1's copy
  list.Items(0);            // page 1's copy is no longer last: appended
  const qint64 appendedAt = list.Peek(1).Offset;
  // The appended copy starts after the old end plus page 2's copy, which was written in between.
  EXPECT_EQ(appendedAt, size + list.Peek(2).Size);
  const qint64 fileSize = list.DataStreamSize();
  list.Items(1).Changed();
  list.Items(0);  // now its copy is last: rewritten in place
  EXPECT_EQ(list.Peek(1).Offset, appendedAt);
  // Rewriting in place leaves the stream length unchanged.
  EXPECT_EQ(list.DataStreamSize(), fileSize);
  EXPECT_EQ(Ids(list), (std::vector<int>{10, 11, 12}));
}

TEST(MetafileList, DrawingOnAPageReportsItsIndex) {
  MetafileList list;
  Reports r;
  r.Attach(list);
  list.SetCacheSize(1);
  Fill(list, 2);
  list.Items(1).Changed();
  list.Items(0).Changed();  // brought back from the file first
  // Each Changed reports only its own index, in call order.
  EXPECT_EQ(r.singles, (std::vector<int>{1, 0}));
  EXPECT_TRUE(list.Peek(1).Has(msStored));  // written out with its change
  EXPECT_FALSE(list.Peek(1).Has(msModified) || list.Peek(1).Has(msInMemory));
}

TEST(MetafileList, InsertDeleteMoveReportTheirRanges) {
  MetafileList list;
  Reports r;
  r.Attach(list);
  Fill(list, 3);
  list.Insert(99, MakePage(50));  // clamped to the end
  list.Move(3, 0);
  list.Delete(1);
  EXPECT_EQ(Ids(list), (std::vector<int>{50, 11, 12}));
  // Each Add reports its own index, the insert at the end reports 3, Move(3, 0) reports every
  // index it shifts from 0 to 3, and Delete(1) reports from 1 to the new last index.
  const std::vector<std::pair<int, int>> want{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {0, 3}, {1, 2}};
  EXPECT_EQ(r.ranges, want);
  // Moving a page onto its own index reports nothing.
  list.Move(1, 1);
  EXPECT_EQ(r.ranges.size(), want.size());
}

TEST(MetafileList, DeletingTheOnlyPageDropsTheFile) {
  MetafileList list;
  Reports r;
  list.SetCacheSize(1);
  Fill(list, 2);
  list.Delete(0);
  ASSERT_TRUE(list.HasDataStream());
  // Attached only now so that just the final delete is recorded; an emptied list reports the range
  // 0 to -1.
  r.Attach(list);
  list.Delete(0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.HasDataStream());
  EXPECT_EQ(r.ranges, (std::vector<std::pair<int, int>>{{0, -1}}));
}

TEST(MetafileList, DeletingTheLastStoredPageCutsTheFile) {
  MetafileList list;
  list.SetCacheSize(1);
  Fill(list, 3);
  // Page 2 stays in memory, so page 1's copy is the stream's last and deleting it truncates the
  // stream to that offset.
  const qint64 offset = list.Peek(1).Offset;
  list.Delete(1);
  EXPECT_EQ(list.DataStreamSize(), offset);
  EXPECT_EQ(Ids(list), (std::vector<int>{10, 12}));
}

TEST(MetafileList, CacheSizeNeverBelowOneAndShrinksAtOnce) {
  MetafileList list;
  Fill(list, 5);
  EXPECT_EQ(list.CachedCount(), 5);
  list.SetCacheSize(0);
  EXPECT_EQ(list.CacheSize(), 1);
  EXPECT_EQ(list.CachedCount(), 1);
}

TEST(MetafileList, NoCacheFileLeavesTheListAsItWas) {
  const QByteArray old = qgetenv("TMPDIR");
  const std::string blocked = TempDir() + "/not-a-folder";
  {
    QFile f(QString::fromStdString(blocked));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // TMPDIR now names a path under a regular file, so the cache stream cannot be created when the
  // second Add must evict page 0.
  qputenv("TMPDIR", QByteArray::fromStdString(blocked + "/sub"));
  MetafileList list;
  list.SetCacheSize(1);
  list.Add(MakePage(10));
  EXPECT_THROW(list.Add(MakePage(11)), EPrintPreviewError);
  qputenv("TMPDIR", old);
  // An empty saved value is taken as originally unset.
  if (old.isEmpty()) qunsetenv("TMPDIR");
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(Ids(list), std::vector<int>{10});
  list.Add(MakePage(11));  // with a usable folder again
  EXPECT_EQ(Ids(list), (std::vector<int>{10, 11}));
}

TEST(MetafileList, PagesOfAnyDrawingComeBackFromTheCacheFile) {
  // A gradient brush is refused in page files, but a page drawn here keeps it.
  QPicture gradient;
  {
    QPainter p(&gradient);
    QLinearGradient g(0, 0, 10, 0);
    g.setColorAt(0, Qt::black);
    g.setColorAt(1, Qt::black);
    p.fillRect(QRect(0, 0, 33, 10), QBrush(g));
  }
  MetafileList list;
  list.SetCacheSize(1);
  list.Add(gradient);
  list.Add(MakePage(12));  // the gradient page goes to the file
  ASSERT_FALSE(list.Peek(0).Has(msInMemory));
  EXPECT_EQ(PageId(list.Metafiles(0)), 33);
}
