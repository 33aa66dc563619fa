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

class TF_CmpSettingsExt : public QWidget {
  Q_OBJECT

 public:
  // settings: the record every change goes to (Settings in the program).
  explicit TF_CmpSettingsExt(TSettings& settings, QWidget* parent = nullptr);

  void SlideIn(QWidget* owner);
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
  // Places the window at the owner's right edge.
  void Dock(QWidget* owner);
  TFilterControls Controls() const;
  bool Ready() const { return State_.Ready; }

  // The folder-compare dialog hears of every change here.
  std::function<void()> OnFiltersChanged;

  QCheckBox* CB_FCExclSmaller = nullptr;
  QLineEdit* E_SmallerSize = nullptr;
  QComboBox* CB_SmallerUnits = nullptr;
  QLabel* L_SmalerSize = nullptr;
  QCheckBox* CB_FCExclLarger = nullptr;
  QLineEdit* E_LargerSize = nullptr;
  QComboBox* CB_LargerUnits = nullptr;
  QLabel* L_LargerSize = nullptr;
  QLabel* I_SizeWarning = nullptr;
  QCheckBox* CB_FCExclOlder = nullptr;
  QLineEdit* E_FCOlderDays = nullptr;
  QLabel* L_ODays = nullptr;
  QDateEdit* dFCOlderTS = nullptr;
  QTimeEdit* tFCOlderTS = nullptr;
  QCheckBox* CB_FCExclNewer = nullptr;
  QLineEdit* E_FCNewerDays = nullptr;
  QLabel* L_NDays = nullptr;
  QDateEdit* dFCNewerTS = nullptr;
  QTimeEdit* tFCNewerTS = nullptr;
  QCheckBox* CB_FCUseDaysAgo = nullptr;
  QLabel* I_DaysWarning = nullptr;
  QGroupBox* GB_SizeFilter = nullptr;
  QGroupBox* GB_DateFilter = nullptr;
  // Per attribute group (agFileArchive ..): ignore, exclude if set, if not set.
  std::array<std::array<QRadioButton*, 3>, agCount> RB{};
  QComboBox* CB_FCExclFolders = nullptr;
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

  TSettings& S_;
  TFilterState State_;
};
