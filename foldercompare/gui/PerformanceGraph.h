// The performance graph: up to nine series of samples plotted against the
// sample number as a scrolling line chart, with minimum, mean and maximum
// labels per series, moving-average smoothing and a time or sample-number
// axis. The copy feeds it two speed series ten times a second.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QSlider;

inline constexpr int GraphSeriesCount = 9;
inline constexpr int GraphMaxSamples = 1000000;

struct GraphSample {
  double Time = 0;  // seconds since the epoch
  float Value = 0;
  float Mean = 0;  // running mean of the plotted values
};

struct GraphSeries {
  bool Used = false;
  bool Visible = true;
  bool ShowGrid = false;
  int Count = 0;
  int X = 0;
  int LastY = 0;
  int MinIndex = -1;
  int MaxIndex = -1;
  int ScaleMode = 0;
  float ScaleMin = 0;
  float ScaleMax = 1.5f;
  float GridStep = 1;
  float Factor = 1;
  float MinValue = std::numeric_limits<float>::infinity();
  float MaxValue = 0;
  float Sum = 0;
  std::uint32_t Color = 0;  // 0x00BBGGRR
  int PenWidth = 1;
  QString Name;
  std::vector<GraphSample> Samples;  // grows up to GraphMaxSamples
  std::vector<float> Plotted;        // the value drawn for each sample
};

// The smoothing window of a slider position 0..4, and its label.
int SmoothWindow(int position);
QString SmoothLabel(int position);

class PerformanceGraph : public QWidget {
  Q_OBJECT

 public:
  explicit PerformanceGraph(QWidget* parent = nullptr);

  // Options bits: 1 min label, 2 mean label, 4 max label, 8 scale grid,
  // 16 the series' check box. The slot, or -1 when all nine are taken.
  int CreateSeries(std::uint32_t color, const QString& name, int scaleMode, int options,
                   float gridStep, float scaleMax, float scaleMin);
  void AddSample(int series, float value, bool follow);
  void SetScale(int series, float scaleMax);
  void SetPenWidth(int series, int width);
  void SetDecimals(int integerDigits, int fractionDigits);
  // Raises the top of every series whose scale cannot hold value, all to the
  // same top, so that series fed together stay comparable.
  void FitScale(float value);
  // The distance of the grid lines drawn for a series: its grid step, or a
  // multiple that keeps the labels apart at the present scale.
  float ShownGridStep(int series) const;
  void ClearGraph();
  // With outer the window size is given, else the plot size.
  void SizeGraph(int width, int height, bool outer);
  void PlaceGraph(int left, int top) { move(left, top); }
  // Sized to width x height (window size) where the screen has room beside
  // owner, smaller where it has less, and placed there, in front of owner,
  // never over the owner's buttons while the screen has another place, and
  // clear of avoid (another window of the owner) where a side allows.
  void OpenBeside(const QWidget* owner, int width, int height, bool belowFirst,
                  std::initializer_list<const QWidget*> ownerButtons, const QRect& avoid = {});
  void CloseGraph() { close(); }

  const GraphSeries& Series(int i) const { return S_[static_cast<std::size_t>(i)]; }
  int FirstVisible() const { return First_; }
  int PlotWidth() const { return PlotW_; }
  int PlotHeight() const { return PlotH_; }
  int Margin() const { return M_; }
  // Pixel row of a value of a series.
  int RowOf(int series, float value) const;
  // Scrolls so that sample index lies well inside the view.
  void ShowSample(int index);

  QWidget* GraphPlot = nullptr;
  QScrollBar* SBGraph = nullptr;
  QPushButton* BBStart = nullptr;
  QPushButton* BBEnd = nullptr;
  QPushButton* ClearButton = nullptr;
  QSlider* SmoothingSlider = nullptr;
  QLabel* SmoothingLabel = nullptr;
  QCheckBox* TimeAxisCheck = nullptr;
  QCheckBox* IndexAxisCheck = nullptr;
  std::array<QCheckBox*, GraphSeriesCount> CB_Show{};
  std::array<QLabel*, GraphSeriesCount> MinimumLabel{};
  std::array<QLabel*, GraphSeriesCount> MeanLabel{};
  std::array<QLabel*, GraphSeriesCount> MaximumLabel{};
  // The row captions left of the labels.
  QLabel* MinimumTitle = nullptr;
  QLabel* MeanTitle = nullptr;
  QLabel* MaximumTitle = nullptr;

  void PaintPlot(QWidget* target);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetPlotSize(int width, int height);
  void Recompute();
  void UpdateExtremes(GraphSeries& s, int index, int slot);
  float PlottedValue(const GraphSeries& s, int index) const;
  void UpdateScrollRange();
  void WidenMargin(const GraphSeries& s);
  QString ValueText(float v) const;

  std::array<GraphSeries, GraphSeriesCount> S_;
  int NextSlot_ = 0;
  int M_ = 40;
  int PlotW_ = 500;
  int PlotH_ = 200;
  int First_ = 0;
  int W_ = 9;
  int IntDigits_ = 3;
  int Decimals_ = 0;
  int Repaint_ = 0;
};
