// The "More Filters" window of the folder compare: size, date and attribute
// filters and the excluded folders. It stands docked at the right edge of
// the folder-compare dialog; every change goes into the settings at once and
// is reported to the dialog. The rules live in foldercompare/FilterState.h.
#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "foldercompare/FilterState.h"

class QCheckBox;
class QGridLayout;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimeEdit;
class QToolButton;

class MoreFiltersWindow : public QWidget {
  Q_OBJECT

 public:
  // settings: the record every change goes to (Settings in the program).
  explicit MoreFiltersWindow(ProgramSettings& settings, QWidget* parent = nullptr);

  // avoid: another window of the owner to stand clear of where a side allows;
  // keepClear: the owner's buttons (global), never covered where a place
  // leaves them free.
  void SlideIn(QWidget* owner, const QRect& avoid = {}, const QRect& keepClear = {});
  void SlideOut(bool atOnce, QWidget* owner);
  // 0 normal; 1 stay on top when docked; 2 normal, remembered; 3 stay on top
  // when docked, remembered; 4 the remembered style.
  void SetFormStyleMode(int mode);
  bool IsDocked() const { return State_.Docked; }
  bool AnyFilterActive() const;
  void LoadControls();
  bool ApplyControls();
  // Labels and warnings; true when no warning shows.
  bool UpdateFilterState();
  // Places the window at the owner's right edge (see SlideIn for avoid and
  // keepClear).
  void Dock(QWidget* owner, const QRect& avoid = {}, const QRect& keepClear = {});
  FilterControls Controls() const;
  bool Ready() const { return State_.Ready; }

  // The folder-compare dialog hears of every change here.
  std::function<void()> OnFiltersChanged;

  QCheckBox* ExcludeSmallerCheck = nullptr;
  QLineEdit* SmallerSizeEdit = nullptr;
  QComboBox* SmallerUnitsCombo = nullptr;
  QLabel* SmallerSizeLabel = nullptr;
  QCheckBox* ExcludeLargerCheck = nullptr;
  QLineEdit* LargerSizeEdit = nullptr;
  QComboBox* LargerUnitsCombo = nullptr;
  QLabel* LargerSizeLabel = nullptr;
  QLabel* SizeWarningIcon = nullptr;
  QCheckBox* ExcludeOlderCheck = nullptr;
  QLineEdit* OlderDaysEdit = nullptr;
  QLabel* OlderDaysLabel = nullptr;
  QDateEdit* OlderDateEdit = nullptr;
  QTimeEdit* OlderTimeEdit = nullptr;
  QCheckBox* ExcludeNewerCheck = nullptr;
  QLineEdit* NewerDaysEdit = nullptr;
  QLabel* NewerDaysLabel = nullptr;
  QDateEdit* NewerDateEdit = nullptr;
  QTimeEdit* NewerTimeEdit = nullptr;
  QCheckBox* UseDaysAgoCheck = nullptr;
  QLabel* DaysWarningIcon = nullptr;
  QGroupBox* SizeFilterGroup = nullptr;
  QGroupBox* DateFilterGroup = nullptr;
  // Per attribute group (agFileArchive ..): ignore, exclude if set, if not set.
  std::array<std::array<QRadioButton*, 3>, agCount> RB{};
  QComboBox* ExcludedFoldersCombo = nullptr;
  std::array<QToolButton*, 8> UpDown{};  // up and down of the four number edits

 private:
  void BuildForm();
  // A filter row's check box (column 0) and number edit with its up and down
  // arrows (columns 1 to 3), wired to the change handlers.
  void AddNumberRow(QGridLayout* g, int r, const char* caption, QCheckBox*& cb, QLineEdit*& edit,
                    int arrows, bool dayCount);
  QWidget* BuildSizeGroup();
  QWidget* BuildDateGroup();
  QWidget* BuildAttrGroup();
  QWidget* BuildFolderGroup();
  void NotifyChange();
  void PerformChange(QLineEdit* edit, bool dayCount);
  void Step(QLineEdit* edit, int delta, bool dayCount);
  void UpdateEnabling();
  std::int64_t PickerTime(QDateEdit* d, QTimeEdit* t) const;
  void SetPicker(QDateEdit* d, QTimeEdit* t, std::int64_t fileTime);

  ProgramSettings& S_;
  FilterState State_;
};
