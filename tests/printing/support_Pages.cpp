/*
 * Test helpers that encode a page's identity as the width of a black rectangle and recover it by
 * rendering, plus one scratch folder per process; a global gtest environment creates the offscreen
 * QGuiApplication that painting needs before any test runs.
 */
#include "support_Pages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>

namespace {

// Painting needs a QGuiApplication; one for the whole test program.
class AppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QGuiApplication keeps referring to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "printing_test";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QGuiApplication>(argc, argv);
  }
  void TearDown() override { app.reset(); }
  std::unique_ptr<QGuiApplication> app;
};

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

}  // namespace

QPicture MakePage(int id) {
  QPicture pic;
  QPainter p(&pic);
  p.fillRect(QRect(0, 0, id, 10), Qt::black);
  p.end();
  return pic;
}

int PageId(const QPicture& page) {
  QImage img(400, 20, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.drawPicture(0, 0, page);
  p.end();
  int w = 0;
  while (w < img.width() && img.pixel(w, 5) == qRgb(0, 0, 0)) ++w;
  return w == 0 ? -1 : w;
}

std::string TempDir() {
  static QTemporaryDir dir(QDir::tempPath() + "/tarvik_printing_XXXXXX");
  return dir.path().toStdString();
}
