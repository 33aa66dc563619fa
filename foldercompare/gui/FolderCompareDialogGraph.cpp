// The folder-compare dialog's performance graph: made anew whenever the
// dialog waits for Start, shown while content is compared and the user
// wants it, fed two speeds on every running tick of the display timer, and
// closed with the dialog.
#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "foldercompare/gui/FolderCompareDialog.h"
#include "foldercompare/gui/MoreFiltersWindow.h"
#include "foldercompare/gui/PerformanceGraph.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/NumFormat.h"

namespace {

constexpr int kSpeedUnit = 2;  // MiB (MB with decimal units)
constexpr float kGridStep = 100;
constexpr float kFirstTop = 550;
constexpr float kTopStep = 500;  // a top that speeds pass grows in these steps
constexpr float kTopMargin = 50;

// Bytes over milliseconds as speed units per second.
float Speed(std::int64_t bytes, std::int64_t ms) {
  return static_cast<float>(static_cast<double>(bytes) * 1000.0 /
                            static_cast<double>(SizeUnitDivisor(kSpeedUnit)) /
                            static_cast<double>(std::max<std::int64_t>(ms, 1)));
}

}  // namespace

void FolderCompareDialog::CreateGraph() {
  CloseGraph();
  Graph_ = std::make_unique<PerformanceGraph>();
  Graph_->setWindowTitle("Compare performance graph");
  Graph_->SetDecimals(4, 0);
  const QString name = " " + QString::fromStdString(SizeUnitName(kSpeedUnit)) + "/s";
  // -2: a new smoothing keeps a top the speeds have raised.
  Graph_->CreateSeries(32768, name, -2, 15, kGridStep, kFirstTop, 0);
  Graph_->CreateSeries(255, name, -2, 15, kGridStep, kFirstTop, 0);
  PlaceGraph();
  ShowGraph();
}

void FolderCompareDialog::PlaceGraph() {
  // Beside the dialog, never over its buttons while the screen has room, and
  // clear of "More Filters" where a side has room.
  Graph_->OpenBeside(this, 500, std::max(300, frameGeometry().height()), false,
                     {OkButton, CancelButton},
                     Filters_ && Filters_->isVisible() ? Filters_->frameGeometry() : QRect());
}

void FolderCompareDialog::ShowGraph() {
  if (Graph_)
    Graph_->setVisible(ContentLevelSlider->value() > 0 && Settings.FolderShowGraph && !Silent);
}

void FolderCompareDialog::TogglePerformanceGraph() {
  Settings.FolderShowGraph = PerformanceGraphCheck->isChecked();
  ShowGraph();
}

void FolderCompareDialog::StartGraphFeed() {
  GraphBytes_ = 0;
  GraphMs_ = 0;
}

void FolderCompareDialog::FeedGraph() {
  if (!Graph_ || !Run_ || ContentLevelSlider->value() == 0) return;
  const FolderCompareCounters& c = Run_->Counters();
  // Compare time leaves pauses and questions out, so they show no slump.
  const std::int64_t now = Run_->CompareTimeMs();
  // The current speed is what was read since the last tick; the average is
  // the dialog's own speed figure: bytes compared over the compare time.
  const float current = Speed(c.BytesRead - GraphBytes_, now - GraphMs_);
  const float average = Speed(c.BytesComparedSoFar(), now);
  GraphBytes_ = c.BytesRead;
  GraphMs_ = now;
  // Both series share a scale that grows with the fastest speed seen.
  const float top = Graph_->Series(0).ScaleMax;
  const float highest = std::max(current, average);
  if (highest > top) {
    const float newTop = std::ceil(highest / kTopStep) * kTopStep + kTopMargin;
    for (int series = 0; series < 2; ++series) Graph_->SetScale(series, newTop);
  }
  Graph_->AddSample(0, current, true);
  Graph_->AddSample(1, average, true);
}

void FolderCompareDialog::CloseGraph() {
  if (!Graph_) return;
  // Closing keeps the graph's own options for the next time.
  Graph_->CloseGraph();
  Graph_.reset();
}
