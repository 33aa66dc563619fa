// A small lamp: ten shaded rings, round or square, with an optional frame
// and caption. The copy dialog shows with it whether its writer runs.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

enum LampStyle { lsRound, lsRect };

class Lamp : public QWidget {
  Q_OBJECT

 public:
  explicit Lamp(QWidget* parent = nullptr);

  void SetDrawBorder(bool on);
  int Radius() const { return Radius_; }
  // Height := radius * 2 + 4, width := height.
  void SetRadius(int radius);
  // Colours are 0x00BBGGRR values or system colour references.
  std::uint32_t LedColor() const { return LedColor_; }
  void SetLedColor(std::uint32_t color);
  std::uint32_t FrameColor() const { return FrameColor_; }
  void SetFrameColor(std::uint32_t color);
  void SetFrameStyle(Qt::PenStyle style);  // takes effect at the next paint
  void SetLedStyle(LampStyle style);
  void SetAutoRefresh(bool on);
  void SetIntensify(bool on);
  QString Text() const { return Text_; }
  void SetText(const QString& text);
  QPoint TextPos() const { return TextPos_; }

  // The colour of ring k (0 outside .. 9 centre), 0x00BBGGRR.
  std::uint32_t RingColor(int k) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // A property change that shows: repaints while AutoRefresh is on.
  virtual void Changed();

 private:
  void PlaceText();

  bool DrawBorder_ = false;
  int Radius_ = 11;
  std::uint32_t LedColor_ = 65280;
  std::uint32_t FrameColor_ = 3092271;
  Qt::PenStyle FrameStyle_ = Qt::SolidLine;
  LampStyle LedStyle_ = lsRound;
  bool AutoRefresh_ = true;
  bool Intensify_ = false;
  QString Text_;
  QPoint TextPos_;
};
