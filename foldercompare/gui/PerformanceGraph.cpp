/*
 * Draws a floating plot of up to GraphSeriesCount sample series with its scroll bar, smoothing
 * slider and per-series minimum, mean and maximum labels. CreateSeries claims the next free slot.
 * AddSample appends a timestamped value, stores its smoothed value in Plotted and updates the
 * running mean, the extremes and their labels. PaintPlot draws only from Plotted, one sample per
 * pixel from First_ on. State is shared between these steps: the margin M_, the plot size, the
 * smoothing window W_ and the first shown sample First_. Changing the smoothing recomputes every
 * series, and any resize through SizeGraph clears all samples.
 */
#include "foldercompare/gui/PerformanceGraph.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "foldercompare/GraphScale.h"
#include "foundation/gui/WindowUtils.h"
#include "foundation/settings/ColorMath.h"
#include "foundation/settings/Settings.h"

namespace {

// Slider position 0 to 4 maps to the number of samples averaged. Position 0 plots raw values, and
// position 2 averages 5 samples.
constexpr int kWindows[5] = {0, 2, 5, 9, 19};
const char* const kSmoothNames[5] = {"Off", "Low", "Mean", "High", "Max"};

QColor FromBgr(std::uint32_t c) {
  c = ResolveColor(c);
  // After ResolveColor, the low byte is red, the next green and the third blue.
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The plot itself; the window paints it.
class PlotBox : public QWidget {
 public:
  explicit PlotBox(PerformanceGraph* graph) : QWidget(graph), Graph_(graph) {}

 protected:
  // Drawing stays in PerformanceGraph, which holds all the series, the scale and scroll state.
  void paintEvent(QPaintEvent*) override { Graph_->PaintPlot(this); }

 private:
  PerformanceGraph* Graph_;
};

}  // namespace

int SmoothWindow(int position) { return kWindows[std::clamp(position, 0, 4)]; }
QString SmoothLabel(int position) {
  return QString("Smooth\r") + kSmoothNames[std::clamp(position, 0, 4)];
}

PerformanceGraph::PerformanceGraph(QWidget* parent) : QWidget(parent, Qt::Tool) {
  CloseOnEscape(this);
  auto* top = new QVBoxLayout(this);
  auto* labels = new QGridLayout;
  MinimumTitle = new QLabel("Min:", this);
  MeanTitle = new QLabel("Mean:", this);
  MaximumTitle = new QLabel("Max:", this);
  // The row titles stay hidden until some series asks for that row in CreateSeries.
  for (QLabel* l : {MinimumTitle, MeanTitle, MaximumTitle}) l->hide();
  labels->addWidget(MinimumTitle, 1, 0);
  labels->addWidget(MeanTitle, 2, 0);
  labels->addWidget(MaximumTitle, 3, 0);
  for (int i = 0; i < GraphSeriesCount; ++i) {
    CB_Show[i] = new QCheckBox(this);
    CB_Show[i]->setChecked(true);
    CB_Show[i]->hide();
    MinimumLabel[i] = new QLabel(this);
    MeanLabel[i] = new QLabel(this);
    MaximumLabel[i] = new QLabel(this);
    for (QLabel* l : {MinimumLabel[i], MeanLabel[i], MaximumLabel[i]}) {
      l->hide();
      l->installEventFilter(this);
    }
    connect(CB_Show[i], &QCheckBox::toggled, this, [this, i](bool on) {
      // Hiding a series only skips it when painting. Its samples and statistics keep being
      // updated.
      S_[static_cast<std::size_t>(i)].Visible = on;
      GraphPlot->update();
    });
  }
  // The label grid must stay the first item of the top layout, because CreateSeries finds it with
  // itemAt(0).
  top->addLayout(labels);
  GraphPlot = new PlotBox(this);
  top->addWidget(GraphPlot);
  auto* row = new QHBoxLayout;
  BBStart = new QPushButton("|<", this);
  SBGraph = new QScrollBar(Qt::Horizontal, this);
  BBEnd = new QPushButton(">|", this);
  ClearButton = new QPushButton("Clear", this);
  SmoothingSlider = new QSlider(Qt::Horizontal, this);
  SmoothingSlider->setRange(0, 4);
  SmoothingLabel = new QLabel(this);
  TimeAxisCheck = new QCheckBox("Time", this);
  IndexAxisCheck = new QCheckBox("Index", this);
  // The scroll bar under the plot, the options in a row of their own: the
  // graph stays narrow enough to stand beside a dialog on a small screen.
  row->addWidget(BBStart);
  row->addWidget(SBGraph, 1);
  row->addWidget(BBEnd);
  top->addLayout(row);
  auto* options = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{ClearButton, SmoothingSlider, SmoothingLabel,
                                                    TimeAxisCheck, IndexAxisCheck})
    options->addWidget(w);
  options->addStretch();
  top->addLayout(options);
  // The stored smoothing is clamped to the slider range. W_ must be set from it before any sample
  // arrives, because PlottedValue reads it.
  SmoothingSlider->setValue(std::clamp(Settings.GraphSmoothing, 0, 4));
  W_ = SmoothWindow(SmoothingSlider->value());
  SmoothingLabel->setText(SmoothLabel(SmoothingSlider->value()));
  // GraphOptions bit 1 turns on the time axis and bit 2 the index axis. closeEvent writes them
  // back the same way.
  TimeAxisCheck->setChecked(Settings.GraphOptions & 1);
  IndexAxisCheck->setChecked(Settings.GraphOptions & 2);
  connect(BBStart, &QPushButton::clicked, this, [this] { SBGraph->setValue(0); });
  connect(BBEnd, &QPushButton::clicked, this, [this] { SBGraph->setValue(SBGraph->maximum()); });
  connect(ClearButton, &QPushButton::clicked, this, [this] { ClearGraph(); });
  connect(SBGraph, &QScrollBar::valueChanged, this, [this](int v) {
    First_ = v;
    GraphPlot->update();
  });
  connect(SmoothingSlider, &QSlider::valueChanged, this, [this](int v) {
    W_ = SmoothWindow(v);
    SmoothingLabel->setText(SmoothLabel(v));
    Recompute();
  });
  for (QCheckBox* cb : {TimeAxisCheck, IndexAxisCheck})
    connect(cb, &QCheckBox::toggled, this, [this] { GraphPlot->update(); });
  // Starts with 500 data pixels and a 200-pixel plot above the 20-pixel strip for the axis labels.
  SizeGraph(500, 200, false);
}

void PerformanceGraph::closeEvent(QCloseEvent* event) {
  Settings.GraphSmoothing = SmoothingSlider->value();
  Settings.GraphOptions =
      (TimeAxisCheck->isChecked() ? 1 : 0) | (IndexAxisCheck->isChecked() ? 2 : 0);
  QWidget::closeEvent(event);
}

int PerformanceGraph::CreateSeries(std::uint32_t color, const QString& name, int scaleMode,
                                   int options, float gridStep, float scaleMax, float scaleMin) {
  // Slots are handed out once, in order, and are never freed here, so after GraphSeriesCount
  // series it returns -1.
  if (NextSlot_ >= GraphSeriesCount) return -1;
  const int slot = NextSlot_++;
  GraphSeries& s = S_[static_cast<std::size_t>(slot)];
  s = GraphSeries{};
  s.Used = true;
  s.Color = color;
  s.Name = name.left(15);
  s.ScaleMode = scaleMode;
  // Option bits: 1, 2 and 4 show the min, mean and max labels, 8 draws this series' grid and 16
  // shows its visibility check box.
  s.ShowGrid = options & 8;
  s.GridStep = gridStep > 0 ? gridStep : 1;
  s.ScaleMin = scaleMin;
  // A top not above the bottom becomes bottom + 1, so the Factor division never divides by zero or
  // a negative.
  s.ScaleMax = scaleMax > scaleMin ? scaleMax : scaleMin + 1;
  // Factor is in pixels per unit over the plot height less the 20-pixel label strip. For example,
  // a 220-pixel plot with scale 0 to 1.5 gives 200 / 1.5 ≈ 133.3.
  s.Factor = static_cast<float>(PlotH_ - 20) / (s.ScaleMax - s.ScaleMin);
  const QString style = QString("color: %1").arg(FromBgr(color).name());
  MinimumLabel[slot]->setVisible(options & 1);
  MeanLabel[slot]->setVisible(options & 2);
  MaximumLabel[slot]->setVisible(options & 4);
  CB_Show[slot]->setVisible(options & 16);
  if (options & 1) MinimumTitle->show();
  if (options & 2) MeanTitle->show();
  if (options & 4) MaximumTitle->show();
  auto* grid = static_cast<QGridLayout*>(layout()->itemAt(0)->layout());
  // Column 0 holds the row titles, so slot n goes in column n + 1.
  grid->addWidget(CB_Show[slot], 0, slot + 1);
  grid->addWidget(MinimumLabel[slot], 1, slot + 1);
  grid->addWidget(MeanLabel[slot], 2, slot + 1);
  grid->addWidget(MaximumLabel[slot], 3, slot + 1);
  for (QLabel* l : {MinimumLabel[slot], MeanLabel[slot], MaximumLabel[slot]})
    l->setStyleSheet(style);
  WidenMargin(s);
  GraphPlot->update();
  return slot;
}

void PerformanceGraph::WidenMargin(const GraphSeries& s) {
  QFontMetrics m(font());
  // The margin must fit the widest scale text, the top value plus the name, and 14 px of spacing.
  int w = m.horizontalAdvance(ValueText(s.ScaleMax) + s.Name) + 14;
  if (w > M_) {
    M_ = w;
    // The margin only ever grows. The plot widens as needed so that 50 data pixels remain between
    // the two margins.
    PlotW_ = std::max(PlotW_, 2 * M_ + 50);
    GraphPlot->setFixedSize(PlotW_, PlotH_);
  }
}

QString PerformanceGraph::ValueText(float v) const {
  return QString::number(static_cast<double>(v), 'f', Decimals_);
}

int PerformanceGraph::RowOf(int series, float value) const {
  const GraphSeries& s = S_[static_cast<std::size_t>(std::clamp(series, 0, 8))];
  // Value at ScaleMin maps to the row 20 px above the bottom, and larger values move up by Factor
  // pixels per unit.
  return PlotH_ - 20 - static_cast<int>(std::lround((value - s.ScaleMin) * s.Factor));
}

float PerformanceGraph::PlottedValue(const GraphSeries& s, int index) const {
  // Index below W_ has too little history for a full window and plots 0. Painting and
  // UpdateExtremes skip these indices.
  if (W_ <= 0) return s.Samples[static_cast<std::size_t>(index)].Value;
  if (index < W_) return 0;
  double sum = 0;
  // A moving mean over the W_ samples ending at index. For example, with W_ = 5 and index 7, it
  // averages samples 3 to 7.
  for (int i = index - W_ + 1; i <= index; ++i) sum += s.Samples[static_cast<std::size_t>(i)].Value;
  return static_cast<float>(sum / W_);
}

void PerformanceGraph::UpdateExtremes(GraphSeries& s, int index, int slot) {
  if (index < W_) return;
  float v = s.Plotted[static_cast<std::size_t>(index)];
  // Using >= moves the maximum to the latest of equal values, while the strict < keeps the
  // earliest minimum. MaxValue starts at 0, so only values of 0 or more can become the maximum.
  if (v >= s.MaxValue) {
    s.MaxValue = v;
    s.MaxIndex = index;
    MaximumLabel[slot]->setText(QString::number(static_cast<double>(v), 'f', 2));
    Repaint_ = 3;
  }
  if (v < s.MinValue) {
    s.MinValue = v;
    s.MinIndex = index;
    MinimumLabel[slot]->setText(QString::number(static_cast<double>(v), 'f', 2));
    Repaint_ = 3;
  }
}

void PerformanceGraph::AddSample(int series, float value, bool follow) {
  if (series < 0 || series >= GraphSeriesCount) return;
  GraphSeries& s = S_[static_cast<std::size_t>(series)];
  if (!s.Used || s.Count >= GraphMaxSamples) return;
  const int visible = PlotW_ - 2 * M_ - 1;
  // Whether the view follows the end is taken before the new sample. A view scrolled back stays
  // put, and one at the end moves along.
  const bool atEnd = First_ + visible >= s.Count;
  s.Samples.push_back({QDateTime::currentMSecsSinceEpoch() / 1000.0, value, 0});
  const int index = s.Count++;
  s.Plotted.push_back(PlottedValue(s, index));
  // The running sum adds smoothed values, including the zeros before the window fills, divided by
  // all samples.
  s.Sum += s.Plotted.back();
  s.Samples.back().Mean = s.Sum / static_cast<float>(s.Count);
  UpdateExtremes(s, index, series);
  // Like the extremes, the mean is shown for every sample: a copy shorter
  // than 100 samples would otherwise keep the first one's.
  MeanLabel[series]->setText(QString::number(static_cast<double>(s.Samples.back().Mean), 'f', 2));
  if (follow) {
    UpdateScrollRange();
    // With 1,000 samples and 400 visible pixels, the view starts at 600 so the newest sample sits
    // at the right edge.
    if (atEnd) SBGraph->setValue(std::max(0, s.Count - visible));
  }
  GraphPlot->update();
}

void PerformanceGraph::UpdateScrollRange() {
  int longest = 0;
  for (const auto& s : S_) longest = std::max(longest, s.Count);
  // The range comes from the longest series, so scrolling to the end shows its last sample at the
  // right edge.
  SBGraph->setRange(0, std::max(0, longest - (PlotW_ - 2 * M_ - 1)));
}

void PerformanceGraph::ShowSample(int index) {
  int longest = 0;
  for (const auto& s : S_) longest = std::max(longest, s.Count);
  // Puts the sample 100 pixels from the left edge, limited so the view never runs past the end. An
  // index of -1, meaning no extreme, gives 0.
  int first = std::max(0, std::min(index - 100, longest - (PlotW_ - 2 * M_ - 1)));
  UpdateScrollRange();
  SBGraph->setValue(first);
  First_ = first;
  GraphPlot->update();
}

void PerformanceGraph::SetScale(int series, float scaleMax) {
  if (series < 0 || series >= GraphSeriesCount) return;
  GraphSeries& s = S_[static_cast<std::size_t>(series)];
  // A top at or below the bottom is ignored and the old scale stays.
  if (scaleMax <= s.ScaleMin) return;
  s.ScaleMax = scaleMax;
  s.Factor = static_cast<float>(PlotH_ - 20) / (s.ScaleMax - s.ScaleMin);
  WidenMargin(s);
  GraphPlot->update();
}

void PerformanceGraph::SetPenWidth(int series, int width) {
  if (series < 0 || series >= GraphSeriesCount) return;
  S_[static_cast<std::size_t>(series)].PenWidth = std::max(1, width);
  GraphPlot->update();
}

void PerformanceGraph::SetDecimals(int integerDigits, int fractionDigits) {
  IntDigits_ = std::max(1, integerDigits);
  // Decimals_ sets the digits ValueText writes in the grid and margin texts. The min, mean and max
  // labels always use two decimals.
  Decimals_ = std::max(0, fractionDigits);
}

void PerformanceGraph::FitScale(float value) {
  bool fits = true;
  // A scale rescale happens only when some used series' top is below the value. Then every used
  // series lower than the new top is raised to it, and none is lowered.
  for (const GraphSeries& s : S_) fits = fits && (!s.Used || value <= s.ScaleMax);
  if (fits) return;
  const float top = GraphScaleTop(value);
  for (int i = 0; i < GraphSeriesCount; ++i)
    if (S_[static_cast<std::size_t>(i)].Used && S_[static_cast<std::size_t>(i)].ScaleMax < top)
      SetScale(i, top);
}

float PerformanceGraph::ShownGridStep(int series) const {
  const GraphSeries& s = S_[static_cast<std::size_t>(std::clamp(series, 0, 8))];
  // A text line and a half apart: each label stays readable beside its neighbours.
  return GraphGridStep(s.GridStep, s.Factor,
                       1.5f * static_cast<float>(QFontMetrics(font()).height()));
}

void PerformanceGraph::ClearGraph() {
  // The series keep their slot, colour, name and scale. Only the samples and statistics are reset,
  // matching the starting values AddSample expects.
  for (int i = 0; i < GraphSeriesCount; ++i) {
    GraphSeries& s = S_[static_cast<std::size_t>(i)];
    s.Samples.clear();
    s.Plotted.clear();
    s.Count = 0;
    s.Sum = 0;
    s.MinValue = std::numeric_limits<float>::infinity();
    s.MaxValue = 0;
    s.MinIndex = s.MaxIndex = -1;
    MinimumLabel[i]->clear();
    MeanLabel[i]->clear();
    MaximumLabel[i]->clear();
  }
  First_ = 0;
  SBGraph->setRange(0, 0);
  GraphPlot->update();
}

void PerformanceGraph::SizeGraph(int width, int height, bool outer) {
  if (outer) {
    // A first guess leaves 20 px in width and 120 px in height for the controls. The measured
    // difference then corrects it. For example, asking for 600×400 gives a 580×280 plot; if the
    // window comes out 610×420, the plot shrinks to 570×260.
    SetPlotSize(width - 20, height - 120);
    // The controls around the plot take what they take: the plot gives the
    // difference back, so the window gets the size asked for.
    const QSize off = QSize(width, height) - size();
    if (!off.isNull()) SetPlotSize(PlotW_ + off.width(), PlotH_ + off.height());
  } else {
    // Inner size is data pixels and plot height. The two margins, the one-pixel frame and the
    // 20-pixel label strip are added around them.
    SetPlotSize(2 * M_ + width + 1, height + 20);
  }
  // Every resize drops all samples, since the visible width and scroll range no longer match them.
  ClearGraph();
}

void PerformanceGraph::SetPlotSize(int width, int height) {
  PlotW_ = std::max(2 * M_ + 50, width);
  PlotH_ = std::max(60, height);
  GraphPlot->setFixedSize(PlotW_, PlotH_);
  for (auto& s : S_)
    if (s.Used) s.Factor = static_cast<float>(PlotH_ - 20) / (s.ScaleMax - s.ScaleMin);
  adjustSize();
}

void PerformanceGraph::OpenBeside(const QWidget* owner, int width, int height, bool belowFirst,
                                  std::initializer_list<const QWidget*> ownerButtons,
                                  const QRect& avoid) {
  KeepInFrontOf(this, owner);
  // The smallest graph: its controls, and a plot still worth reading.
  SetPlotSize(0, 0);
  PlacementWish wish;
  wish.Gap = 10;
  wish.Least = minimumSizeHint().expandedTo(QSize(0, 240));
  wish.BelowFirst = belowFirst;
  wish.KeepClear = GlobalBounds(ownerButtons);
  wish.Avoid = avoid;
  SizeGraph(width, height, true);
  const QRect frame = FrameBeside(this, owner, wish);
  const QSize client = frame.size() - FrameExtra(this, owner);
  // The placement may give a different size from the one asked for, and the graph is then resized
  // to fill that frame exactly.
  if (client != size()) SizeGraph(client.width(), client.height(), true);
  MoveFrameTo(this, frame.topLeft(), owner);
}

void PerformanceGraph::Recompute() {
  float highest = 0;  // of the series whose top returns to 1.5
  for (int i = 0; i < GraphSeriesCount; ++i) {
    GraphSeries& s = S_[static_cast<std::size_t>(i)];
    if (!s.Used) continue;
    s.Sum = 0;
    s.MinValue = std::numeric_limits<float>::infinity();
    s.MaxValue = 0;
    s.MinIndex = s.MaxIndex = -1;
    // Every series whose mode isn't -2 first drops back to a top of 1.5 and is widened again
    // below. Mode -2 keeps its scale.
    if (s.ScaleMode != -2) SetScale(i, 1.5f);
    for (int k = 0; k < s.Count; ++k) {
      s.Plotted[static_cast<std::size_t>(k)] = PlottedValue(s, k);
      s.Sum += s.Plotted[static_cast<std::size_t>(k)];
      s.Samples[static_cast<std::size_t>(k)].Mean = s.Sum / static_cast<float>(k + 1);
      UpdateExtremes(s, k, i);
    }
    if (s.Count > 0)
      MeanLabel[i]->setText(QString::number(static_cast<double>(s.Samples.back().Mean), 'f', 2));
    // MaxIndex is set only once a sample with index at least W_ has been checked, so series with
    // no smoothed samples don't count.
    if (s.ScaleMode != -2 && s.MaxIndex >= 0) highest = std::max(highest, s.MaxValue);
  }
  // A top of 1.5 would leave faster samples off the plot.
  if (highest > 1.5f) {
    const float top = GraphScaleTop(highest);
    for (int i = 0; i < GraphSeriesCount; ++i) {
      const GraphSeries& s = S_[static_cast<std::size_t>(i)];
      if (s.Used && s.ScaleMode != -2 && s.ScaleMax < top) SetScale(i, top);
    }
  }
  GraphPlot->update();
}

bool PerformanceGraph::eventFilter(QObject* watched, QEvent* event) {
  for (int i = 0; i < GraphSeriesCount; ++i) {
    const GraphSeries& s = S_[static_cast<std::size_t>(i)];
    if (!s.Used) continue;
    auto* label = qobject_cast<QLabel*>(watched);
    // The event reaches this filter only from the min, mean and max labels of used series. Every
    // event is still passed on to QWidget.
    if (label != MinimumLabel[i] && label != MeanLabel[i] && label != MaximumLabel[i]) continue;
    const QString style = QString("color: %1").arg(FromBgr(s.Color).name());
    if (event->type() == QEvent::Enter)
      label->setStyleSheet(style + "; background: #FFE0E0; font-weight: bold");
    else if (event->type() == QEvent::Leave)
      label->setStyleSheet(style);
    else if (event->type() == QEvent::MouseButtonPress && label != MeanLabel[i])
      ShowSample(label == MinimumLabel[i] ? s.MinIndex : s.MaxIndex);
  }
  return QWidget::eventFilter(watched, event);
}

void PerformanceGraph::PaintPlot(QWidget* target) {
  QPainter p(target);
  p.fillRect(target->rect(), Qt::white);
  // Data occupies the pixels between the two margins; the bottom 20 px hold the axis labels.
  const int right = PlotW_ - M_;
  const int bottom = PlotH_ - 20;
  const int visible = PlotW_ - 2 * M_ - 1;
  p.setPen(QColor(0xC0, 0xC0, 0xC0));
  p.drawLine(M_, 0, M_, bottom);
  p.drawLine(right, 0, right, bottom);
  p.drawLine(M_, bottom, right, bottom);
  QFontMetrics fm(font());
  for (int i = 0; i < GraphSeriesCount; ++i) {
    const GraphSeries& s = S_[static_cast<std::size_t>(i)];
    if (!s.Used || !s.Visible || !s.ShowGrid) continue;
    QColor light = FromBgr(LightenColor(s.Color, 200));
    const float step = ShownGridStep(i);
    // Grid lines start at the first multiple of the step at or above ScaleMin. The guard caps one
    // series at 1,000 lines, whatever the step.
    float v = std::ceil(s.ScaleMin / step) * step;
    for (int guard = 0; v <= s.ScaleMax && guard < 1000; v += step, ++guard) {
      int y = bottom - static_cast<int>(std::lround((v - s.ScaleMin) * s.Factor));
      if (y < 0 || y > bottom) continue;
      p.setPen(light);
      p.drawLine(M_ - 5, y, right + 5, y);
      p.setPen(FromBgr(s.Color));
      QString text = ValueText(v) + s.Name;
      // Each grid value is written in both margins: right-aligned against the left frame and
      // left-aligned after the right one.
      p.drawText(M_ - 6 - fm.horizontalAdvance(text), y + fm.ascent() / 2, text);
      p.drawText(right + 6, y + fm.ascent() / 2, text);
    }
  }
  // Vertical marks fall on sample indices divisible by 100. The time comes from series 0, so other
  // series only get index labels past its end.
  for (int i = First_ - First_ % 100; i < First_ + visible; i += 100) {
    if (i < First_) continue;
    int x = M_ + (i - First_);
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    p.drawLine(x, 0, x, bottom);
    QString text;
    const GraphSeries& s0 = S_[0];
    if (TimeAxisCheck->isChecked() && i < s0.Count)
      text = QDateTime::fromMSecsSinceEpoch(
                 static_cast<qint64>(s0.Samples[static_cast<std::size_t>(i)].Time * 1000))
                 .toString("hh:mm:ss");
    if (IndexAxisCheck->isChecked()) text += " (" + QString::number(i) + ")";
    p.setPen(Qt::black);
    // Centred under its mark, but between the scale texts at both ends.
    const int w = fm.horizontalAdvance(text);
    const int left = std::max(M_ + 2, std::min(x - w / 2, right - 2 - w));
    p.drawText(left, bottom + fm.ascent() + 2, text);
  }
  // Clipping to inside the frame keeps lines and marks of values beyond the scale out of the
  // margins.
  p.setClipRect(M_ + 1, 0, right - M_ - 1, bottom + 1);
  for (const GraphSeries& s : S_) {
    if (!s.Used || !s.Visible || s.Count == 0) continue;
    QColor c = FromBgr(s.Color);
    p.setPen(QPen(c, s.PenWidth));
    // Drawing starts at W_ at the earliest, so the zero values before the window fills never show.
    const int from = std::max(First_, W_);
    const int to = std::min(s.Count, First_ + visible);
    QPoint prev;
    for (int i = from; i < to; ++i) {
      float v = s.Plotted[static_cast<std::size_t>(i)];
      QPoint pt(M_ + 1 + (i - First_),
                bottom - static_cast<int>(std::lround((v - s.ScaleMin) * s.Factor)));
      // The first visible sample is drawn as a point, so a series with a single visible sample
      // still shows.
      if (i > from)
        p.drawLine(prev, pt);
      else
        p.drawPoint(pt);
      prev = pt;
    }
    p.setPen(QPen(c, 1));
    auto mark = [&](int index, int dy, const char* word) {
      if (index < from || index >= to) return;
      float v = s.Plotted[static_cast<std::size_t>(index)];
      int x = M_ + 1 + (index - First_);
      int y = bottom - static_cast<int>(std::lround((v - s.ScaleMin) * s.Factor));
      // A tick 10 px long, down for the minimum and up for the maximum, with its word at the
      // tick's end.
      p.drawLine(x, y, x, y + dy);
      p.drawText(x + 2, y + dy + (dy > 0 ? fm.ascent() : 0), word);
    };
    mark(s.MinIndex, 10, "min");
    mark(s.MaxIndex, -10, "max");
  }
}
