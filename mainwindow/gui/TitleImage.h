// The program's title picture at the right end of the tool bar; a click on
// it opens the about box.
#pragma once

#include <QWidget>
#include <functional>

class TitleImage : public QWidget {
 public:
  explicit TitleImage(QWidget* parent);

  std::function<void()> OnClick;
  // Places the picture again once the bar has laid its buttons out.
  std::function<void()> OnPlace;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool PlacePending_ = false;
};
