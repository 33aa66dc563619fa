// bench_window: the main window with a large compared pair, offscreen. Opens
// two files in the window (load, compare, row map, in-line marks), then paints
// both panes at many scroll positions and scrolls by the wheel, and prints the
// time of the open and the time per painted frame. The batch mode's compare of
// the same pair (no window, no painting), run in the same invocation, is the
// reference for the open.
//
//   bench_window [--frames N] LEFT RIGHT
//   bench_window --open-only LEFT RIGHT
//
// --open-only opens the pair and prints "OPEN LEFT_SECONDS PAIR_SECONDS ROWS"
// and nothing else: no reference, no painting, so the process's peak memory
// is the window's with the pair open (bench/bench_window.sh).
//
// The files come from tool_gentext (999,999 lines, about 40 MB each), e.g.
//   tool_gentext /tmp/a.txt && tool_gentext --edit-percent 1 /tmp/b.txt
//   QT_QPA_PLATFORM=offscreen bench_window /tmp/a.txt /tmp/b.txt
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/gui/PaneColors.h"
#include "foundation/settings/Settings.h"
#include "foundation/shared/RetryPolicy.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/FilePairSession.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

class SilentPrompter final : public IErrorPrompter {
 public:
  ErrorDecision Ask(const ErrorQuestion&) override { return edNo; }
};

// The same compare without a window.
double ReferenceCompare(const std::string& left, const std::string& right) {
  InitViewData();
  SilentPrompter prompt;
  RetryPolicy retry(
      prompt, [](int) {}, [](int) { return 0; });
  IFilePairView view;
  FilePairSession session(view, retry);
  auto split = [](const std::string& p, std::string& folder, std::string& name) {
    const auto slash = p.rfind('/');
    folder = slash == std::string::npos ? "" : p.substr(0, slash + 1);
    name = slash == std::string::npos ? p : p.substr(slash + 1);
  };
  std::string f, n;
  split(left, f, n);
  session.SetSideFile(1, f, n);
  split(right, f, n);
  session.SetSideFile(2, f, n);
  const auto start = Clock::now();
  session.CompareFilePair(true);
  return Seconds(start);
}

std::string Absolute(const char* path) {
  char buffer[4096];
  return realpath(path, buffer) ? std::string(buffer) : std::string(path);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 200;
  bool openOnly = false;
  int arg = 1;
  if (arg + 1 < argc && std::strcmp(argv[arg], "--frames") == 0) {
    frames = std::max(std::atoi(argv[arg + 1]), 1);
    arg += 2;
  } else if (arg < argc && std::strcmp(argv[arg], "--open-only") == 0) {
    openOnly = true;
    ++arg;
  }
  if (argc - arg != 2) {
    std::fprintf(stderr, "usage: bench_window [--frames N | --open-only] LEFT RIGHT\n");
    return 2;
  }
  const std::string left = Absolute(argv[arg]);
  const std::string right = Absolute(argv[arg + 1]);
  QApplication app(argc, argv);
  InstallPaletteColorResolver();
  Settings.PaneFont = FontSpec{"DejaVu Sans Mono", 10, 0};
  Settings.MainWindowWidth = 1280;
  Settings.MainWindowHeight = 900;

  const double reference = openOnly ? 0.0 : ReferenceCompare(left, right);

  InitWindowViewData();
  MainWindow window;
  window.show();
  QApplication::processEvents();
  auto start = Clock::now();
  window.OpenSideFile(1, left);
  const double openLeft = Seconds(start);
  start = Clock::now();
  window.OpenSideFile(2, right);
  const double openPair = Seconds(start);
  const int rows = GetRowCount();
  if (openOnly) {
    std::printf("OPEN %.4f %.4f %d\n", openLeft, openPair, rows);
    return 0;
  }

  // Painting: both panes into images, at positions spread over the rows.
  QWidget* leftPane = window.findChild<QWidget*>("LeftPane");
  QWidget* rightPane = window.findChild<QWidget*>("RightPane");
  auto* scrollBar = window.findChild<QScrollBar*>("VerticalScrollBar");
  if (!leftPane || !rightPane || !scrollBar) {
    std::fprintf(stderr, "the window has no panes or no scroll bar\n");
    return 2;
  }
  QImage image(leftPane->size(), QImage::Format_RGB32);
  start = Clock::now();
  for (int i = 0; i < frames; ++i) {
    scrollBar->setValue(1 + static_cast<int>(static_cast<long long>(rows) * i / frames));
    leftPane->render(&image);
    rightPane->render(&image);
  }
  const double paint = Seconds(start) / frames;

  // Wheel scrolling down from the top, one notch per frame.
  scrollBar->setValue(1);
  start = Clock::now();
  for (int i = 0; i < frames; ++i) {
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    window.WheelOnPanes(&e);
    leftPane->render(&image);
    rightPane->render(&image);
  }
  const double wheel = Seconds(start) / frames;

  std::printf("rows                       %d (differences %d)\n", rows, window.Session().DiffCount);
  std::printf("open left file alone       %.3f s\n", openLeft);
  std::printf("open right file, compare   %.3f s\n", openPair);
  std::printf("batch-mode compare (ref)   %.3f s   ratio %.2f\n", reference,
              reference > 0 ? openPair / reference : 0.0);
  std::printf("paint both panes           %.2f ms per frame (%d frames, %d rows each)\n",
              paint * 1000, frames, window.Layout().RowSlots());
  std::printf("wheel scroll + paint       %.2f ms per frame\n", wheel * 1000);
  return 0;
}
