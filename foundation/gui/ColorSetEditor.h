// The colour-set editor: the ten colour sets, the 30 colours of one set on a
// mock-up of the main window (click a sample to change its colour), saving
// under a name in one of the five user slots, deleting a user set and
// applying a set. The same window drives the pulsing colour that the
// folder-compare dialog shows while it scans.
#pragma once

#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "foundation/settings/ColorEdit.h"
#include "foundation/settings/ColorSets.h"

class QComboBox;
class QLabel;
class QPushButton;

class ColorSetEditor : public QWidget {
  Q_OBJECT

 public:
  explicit ColorSetEditor(QWidget* parent = nullptr);

  void ShowColors(QPoint position, bool allowApply);
  void ShowSetColors();
  void UpdateButtons();
  void InitFlash(std::uint32_t start, std::uint8_t r, std::uint8_t g, std::uint8_t b, int ticks);
  void SetFlashing(bool on);

  void ColorSetSelected(int index);
  void SaveColorSetUnderName();
  void DeleteColorSet();
  void OkClicked();
  void ApplyClicked();
  void CancelClicked();
  // A click on the sample of colour key (0..29): the colour dialog.
  void SampleClick(int key);

  // The colour being edited for each key, as the mock-up shows it.
  const ColorSet& EditedColors() const { return Edited_; }
  const ColorEditModel& Model() const { return Model_; }

  std::function<void(int index)> OnColorSet;
  std::function<void(std::uint32_t colour)> OnFlash;
  // Seams for the dialogs (a colour dialog and message boxes unless set).
  std::function<bool(std::uint32_t& colour, const std::string& title)> PickColor;
  std::function<bool(const std::string& caption, const std::string& text)> AskYesNo;

  QComboBox* ColorSetCombo = nullptr;
  QPushButton* SaveColorSetButton = nullptr;
  QPushButton* DeleteColorSetButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* ApplyButton = nullptr;
  QTimer PulseTimer;
  // The samples of each key (a twin shows the same colour).
  std::vector<std::vector<QLabel*>> Samples;

 private:
  bool SaveSet();
  void PaintSample(int key);
  bool Ask(const std::string& caption, const std::string& text);
  void ColorFlashTick();

  ColorEditModel Model_;
  ColorSet Edited_{};
  ColorPulse Pulse_;
  bool Loading_ = false;
};

// The one colour-set editor, created by the first call as a window owned by
// owner; the folder-compare dialog takes its pulsing colour from it.
ColorSetEditor* ColorsWindow(QWidget* owner);
