// The performance graph: series slots, smoothing, extremes and means, and the
// plot drawn offscreen.
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include "foldercompare/gui/GraphWin.h"
#include "foundation/Settings.h"

namespace {

// Pixels of colour c in row y between the two margins of the plot.
int CountColour(const TF_Graph& g, const QImage& img, int y, QColor c) {
  int n = 0;
  for (int x = g.Margin(); x < g.PlotWidth() - g.Margin(); ++x) n += img.pixelColor(x, y) == c;
  return n;
}

}  // namespace

class TstGraphWin : public QObject {
  Q_OBJECT

 private slots:
  void init() { Settings.PGSmoothVal = 3; }

  void NineSeriesAtMost() {
    TF_Graph g;
    for (int i = 0; i < 9; ++i) QCOMPARE(g.CreateSeries(255, "s", -1, 0, 1, 5, 0), i);
    QCOMPARE(g.CreateSeries(255, "s", -1, 0, 1, 5, 0), -1);
    QCOMPARE(g.Series(0).Name, QString("s"));
    TF_Graph h;
    h.CreateSeries(255, "a name longer than fifteen", -1, 0, 1, 5, 0);
    QCOMPARE(h.Series(0).Name.size(), 15);
  }

  void SmoothingHidesTheFirstSamples() {
    TF_Graph g;
    QCOMPARE(g.TB_Smooth->value(), 3);  // W = 9
    int s = g.CreateSeries(32768, " MiB/s", -1, 15, 1, 5.5f, 0);
    for (int i = 0; i < 10; ++i) g.AddSample(s, 1.0f, true);
    const TGraphSeries& d = g.Series(s);
    QCOMPARE(d.Count, 10);
    for (int i = 0; i < 9; ++i) QCOMPARE(d.Plotted[i], 0.0f);
    QCOMPARE(d.Plotted[9], 1.0f);
    QCOMPARE(d.Samples[9].Mean, 0.1f);
    QCOMPARE(d.MaxIndex, 9);
    QCOMPARE(d.MinIndex, 9);
    QCOMPARE(g.L_MaxValue[s]->text(), QString("1.00"));
    // No smoothing: every value is plotted as it is.
    g.TB_Smooth->setValue(0);
    QCOMPARE(g.Series(s).Plotted[0], 1.0f);
    QCOMPARE(g.Series(s).MaxIndex, 9);
    QCOMPARE(g.Series(s).ScaleMax, 1.5f);  // scale mode -1 returns to 1.5
  }

  void ExtremesAndMeans() {
    TF_Graph g;
    g.TB_Smooth->setValue(0);
    int s = g.CreateSeries(255, "x", -2, 7, 1, 10, 0);
    const float values[] = {3, 1, 4, 1, 5, 9, 2, 6};
    for (float v : values) g.AddSample(s, v, true);
    QCOMPARE(g.Series(s).MaxIndex, 5);
    QCOMPARE(g.Series(s).MinIndex, 1);  // a later equal minimum does not move it
    QCOMPARE(g.Series(s).Samples[7].Mean, 31.0f / 8);
    g.TB_Smooth->setValue(1);               // W = 2
    QCOMPARE(g.Series(s).ScaleMax, 10.0f);  // scale mode -2 keeps its top
    QCOMPARE(g.Series(s).Plotted[2], 2.5f);
  }

  void ClickOnAnExtremeScrollsToIt() {
    TF_Graph g;
    g.TB_Smooth->setValue(0);
    g.SizeGraph(200, 100, false);
    int s = g.CreateSeries(255, "x", -1, 7, 1, 10, 0);
    for (int i = 0; i < 1000; ++i) g.AddSample(s, i == 300 ? 9.0f : 1.0f, true);
    QVERIFY(g.FirstVisible() > 300);  // followed the end
    QTest::mouseClick(g.L_MaxValue[s], Qt::LeftButton);
    QCOMPARE(g.FirstVisible(), 200);
    g.ClearGraph();
    QCOMPARE(g.Series(s).Count, 0);
    QCOMPARE(g.FirstVisible(), 0);
  }

  void PlotsTheLineAndTheGrid() {
    TF_Graph g;
    g.TB_Smooth->setValue(0);
    g.SizeGraph(300, 120, false);
    int s = g.CreateSeries(255, " MiB/s", -1, 15, 1, 5.5f, 0);
    for (int i = 0; i < 150; ++i) g.AddSample(s, 3.0f, true);
    QImage img = g.PB_Graph->grab().toImage();
    const int y = g.RowOf(s, 3.0f);
    QVERIFY(CountColour(g, img, y, QColor(255, 0, 0)) > 100);
    QCOMPARE(CountColour(g, img, g.RowOf(s, 1.0f), QColor(255, 0, 0)), 0);
    // The grid line at 1.0 in the lightened series colour.
    QVERIFY(CountColour(g, img, g.RowOf(s, 1.0f), QColor(255, 200, 200)) > 100);
    // A hidden series is not drawn.
    g.CB_Show[s]->setChecked(false);
    img = g.PB_Graph->grab().toImage();
    QCOMPARE(CountColour(g, img, y, QColor(255, 0, 0)), 0);
  }

  void OptionsAreSavedOnClose() {
    TF_Graph g;
    g.TB_Smooth->setValue(1);
    g.close();
    QCOMPARE(Settings.PGSmoothVal, 1);
  }
};

QTEST_MAIN(TstGraphWin)
#include "tst_GraphWin.moc"
