// The performance graph: series slots, smoothing, extremes and means, and the
// plot drawn offscreen.
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include "foldercompare/gui/PerformanceGraph.h"
#include "foundation/settings/Settings.h"

namespace {

// Pixels of colour c in row y between the two margins of the plot.
int CountColour(const PerformanceGraph& g, const QImage& img, int y, QColor c) {
  int n = 0;
  for (int x = g.Margin(); x < g.PlotWidth() - g.Margin(); ++x) n += img.pixelColor(x, y) == c;
  return n;
}

}  // namespace

class TstPerformanceGraph : public QObject {
  Q_OBJECT

 private slots:
  void init() { Settings.GraphSmoothing = 3; }

  void NineSeriesAtMost() {
    PerformanceGraph g;
    for (int i = 0; i < 9; ++i) QCOMPARE(g.CreateSeries(255, "s", -1, 0, 1, 5, 0), i);
    QCOMPARE(g.CreateSeries(255, "s", -1, 0, 1, 5, 0), -1);
    QCOMPARE(g.Series(0).Name, QString("s"));
    PerformanceGraph h;
    h.CreateSeries(255, "a name longer than fifteen", -1, 0, 1, 5, 0);
    QCOMPARE(h.Series(0).Name.size(), 15);
  }

  void SmoothingHidesTheFirstSamples() {
    PerformanceGraph g;
    QCOMPARE(g.SmoothingSlider->value(), 3);  // W = 9
    int s = g.CreateSeries(32768, " MiB/s", -1, 15, 1, 5.5f, 0);
    for (int i = 0; i < 10; ++i) g.AddSample(s, 1.0f, true);
    const GraphSeries& d = g.Series(s);
    QCOMPARE(d.Count, 10);
    for (int i = 0; i < 9; ++i) QCOMPARE(d.Plotted[i], 0.0f);
    QCOMPARE(d.Plotted[9], 1.0f);
    QCOMPARE(d.Samples[9].Mean, 0.1f);
    QCOMPARE(d.MaxIndex, 9);
    QCOMPARE(d.MinIndex, 9);
    QCOMPARE(g.MaximumLabel[s]->text(), QString("1.00"));
    // No smoothing: every value is plotted as it is.
    g.SmoothingSlider->setValue(0);
    QCOMPARE(g.Series(s).Plotted[0], 1.0f);
    QCOMPARE(g.Series(s).MaxIndex, 9);
    QCOMPARE(g.Series(s).ScaleMax, 1.5f);  // scale mode -1 returns to 1.5
  }

  void ExtremesAndMeans() {
    PerformanceGraph g;
    g.SmoothingSlider->setValue(0);
    int s = g.CreateSeries(255, "x", -2, 7, 1, 10, 0);
    const float values[] = {3, 1, 4, 1, 5, 9, 2, 6};
    // The three labels follow every sample, the mean as well as the extremes.
    const char* const shown[][3] = {{"3.00", "3.00", "3.00"}, {"1.00", "2.00", "3.00"},
                                    {"1.00", "2.67", "4.00"}, {"1.00", "2.25", "4.00"},
                                    {"1.00", "2.80", "5.00"}, {"1.00", "3.83", "9.00"},
                                    {"1.00", "3.57", "9.00"}, {"1.00", "3.88", "9.00"}};
    for (std::size_t i = 0; i < std::size(values); ++i) {
      g.AddSample(s, values[i], true);
      QCOMPARE(QStringList(
                   {g.MinimumLabel[s]->text(), g.MeanLabel[s]->text(), g.MaximumLabel[s]->text()}),
               QStringList({shown[i][0], shown[i][1], shown[i][2]}));
    }
    QCOMPARE(g.Series(s).MaxIndex, 5);
    QCOMPARE(g.Series(s).MinIndex, 1);  // a later equal minimum does not move it
    QCOMPARE(g.Series(s).Samples[7].Mean, 31.0f / 8);
    g.SmoothingSlider->setValue(1);         // W = 2
    QCOMPARE(g.Series(s).ScaleMax, 10.0f);  // scale mode -2 keeps its top
    QCOMPARE(g.Series(s).Plotted[2], 2.5f);
  }

  void ClickOnAnExtremeScrollsToIt() {
    PerformanceGraph g;
    g.SmoothingSlider->setValue(0);
    g.SizeGraph(200, 100, false);
    int s = g.CreateSeries(255, "x", -1, 7, 1, 10, 0);
    for (int i = 0; i < 1000; ++i) g.AddSample(s, i == 300 ? 9.0f : 1.0f, true);
    QVERIFY(g.FirstVisible() > 300);  // followed the end
    QTest::mouseClick(g.MaximumLabel[s], Qt::LeftButton);
    QCOMPARE(g.FirstVisible(), 200);
    g.ClearGraph();
    QCOMPARE(g.Series(s).Count, 0);
    QCOMPARE(g.FirstVisible(), 0);
  }

  void PlotsTheLineAndTheGrid() {
    PerformanceGraph g;
    g.SmoothingSlider->setValue(0);
    g.SizeGraph(300, 200, false);
    int s = g.CreateSeries(255, " MiB/s", -1, 15, 1, 5.5f, 0);
    for (int i = 0; i < 150; ++i) g.AddSample(s, 3.0f, true);
    QImage img = g.GraphPlot->grab().toImage();
    const int y = g.RowOf(s, 3.0f);
    QVERIFY(CountColour(g, img, y, QColor(255, 0, 0)) > 100);
    QCOMPARE(CountColour(g, img, g.RowOf(s, 1.0f), QColor(255, 0, 0)), 0);
    // The grid line at 1.0 in the lightened series colour.
    QVERIFY(CountColour(g, img, g.RowOf(s, 1.0f), QColor(255, 200, 200)) > 100);
    // A hidden series is not drawn.
    g.CB_Show[s]->setChecked(false);
    img = g.GraphPlot->grab().toImage();
    QCOMPARE(CountColour(g, img, y, QColor(255, 0, 0)), 0);
  }

  void ScaleFollowsFastSpeeds() {
    // Two series as the copy makes them: 0 to 5.5 MiB/s to begin with.
    PerformanceGraph g;
    g.SmoothingSlider->setValue(0);
    g.SizeGraph(300, 200, false);
    int cur = g.CreateSeries(32768, " MiB/s", -1, 15, 1, 5.5f, 0);
    int avg = g.CreateSeries(255, " MiB/s", -1, 15, 1, 5.5f, 0);
    g.FitScale(3);  // fits already
    QCOMPARE(g.Series(cur).ScaleMax, 5.5f);
    for (int i = 0; i < 150; ++i) {
      g.FitScale(300);
      g.AddSample(cur, 300, true);
      g.AddSample(avg, 280, true);
    }
    // One top for both, holding the fastest sample: the curve is on the plot.
    QCOMPARE(g.Series(cur).ScaleMax, g.Series(avg).ScaleMax);
    QVERIFY(g.Series(cur).ScaleMax >= 300);
    const int y = g.RowOf(cur, 300);
    QVERIFY(y > 0 && y < g.PlotHeight() - 20);
    QImage img = g.GraphPlot->grab().toImage();
    QVERIFY(CountColour(g, img, y, QColor(0, 128, 0)) > 100);
    // A new smoothing returns the top to 1.5 only as far as the data allows.
    g.SmoothingSlider->setValue(1);
    QVERIFY(g.Series(cur).ScaleMax >= 300);
    QCOMPARE(g.Series(avg).ScaleMax, g.Series(cur).ScaleMax);
  }

  void GridLabelsKeepApart() {
    // The compare graph at 8,500 MiB/s with its base step of 100.
    PerformanceGraph g;
    g.SizeGraph(500, 280, true);
    int s = g.CreateSeries(32768, " MiB/s", -2, 15, 100, 550, 0);
    g.SetScale(s, 8550);
    const float step = g.ShownGridStep(s);
    const float lineHeight = QFontMetrics(g.font()).height();
    QVERIFY(step * g.Series(s).Factor >= lineHeight);
    QVERIFY(step >= 100);
    // In a column of the plot, the grid lines drawn are as few as the step says.
    QImage img = g.GraphPlot->grab().toImage();
    const QColor light(200, 255, 200);
    int lines = 0;
    for (int y = 0; y < g.PlotHeight() - 20; ++y)
      lines += img.pixelColor(g.Margin() + 10, y) == light;
    QVERIFY(lines >= 2);
    QVERIFY(lines <= 1 + (g.PlotHeight() - 20) / lineHeight);
    // A small scale keeps the base step.
    g.SetScale(s, 550);
    QCOMPARE(g.ShownGridStep(s), 100.0f);
  }

  void ExtremeLabelsHaveCaptions() {
    PerformanceGraph g;
    g.SmoothingSlider->setValue(0);
    g.CreateSeries(255, "x", -1, 15, 1, 5, 0);
    g.AddSample(0, 2, true);
    g.show();
    QCoreApplication::processEvents();
    QCOMPARE(g.MinimumTitle->text(), QString("Min:"));
    QCOMPARE(g.MeanTitle->text(), QString("Mean:"));
    QCOMPARE(g.MaximumTitle->text(), QString("Max:"));
    for (QLabel* l : {g.MinimumTitle, g.MeanTitle, g.MaximumTitle}) QVERIFY(l->isVisible());
    // Each caption sits on the row of its values, left of them.
    QCOMPARE(g.MinimumTitle->geometry().center().y(), g.MinimumLabel[0]->geometry().center().y());
    QCOMPARE(g.MaximumTitle->geometry().center().y(), g.MaximumLabel[0]->geometry().center().y());
    QVERIFY(g.MeanTitle->geometry().right() < g.MeanLabel[0]->x());
  }

  void OptionsAreSavedOnClose() {
    PerformanceGraph g;
    g.SmoothingSlider->setValue(1);
    g.close();
    QCOMPARE(Settings.GraphSmoothing, 1);
  }
};

QTEST_MAIN(TstPerformanceGraph)
#include "tst_PerformanceGraph.moc"
