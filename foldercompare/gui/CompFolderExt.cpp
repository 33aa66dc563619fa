/*
 * Builds the "More Filters" tool window with size, date, attribute and folder exclude controls,
 * and keeps them in step with the filter settings held in S_. LoadControls fills the widgets from
 * the settings, Controls gathers them back into a TFilterControls, and ApplyControls writes that
 * into the settings. Every user edit goes through NotifyChange to State_, whose OnFiltersChanged
 * hook refreshes the labels and warnings and then calls this window's own OnFiltersChanged.
 * State_.Ready is held false while the window fills its controls, slides in or slides out. SlideIn
 * docks the window beside its owner, SlideOut hides it, and SetFormStyleMode switches it between a
 * plain tool window and one that stays on top.
 */
#include "foldercompare/gui/CompFolderExt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/Settings.h"
#include "foundation/ffFileInfo.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::int64_t NowFileTime() {
  const qint64 ms = QDateTime::currentMSecsSinceEpoch();
  // The milliseconds are split into whole seconds and the remainder times one million: 1234567 ms
  // gives 1234 and 567000000.
  return UnixTimeToFileTime(ms / 1000, (ms % 1000) * 1000000);
}

// The unit combos are filled in this order, so a combo's index is the unit index stored in
// TFilterControls and clamped to MaxSizeUnit on load.
const char* const kUnits[] = {"Bytes", "KiB", "MiB", "GiB", "TiB"};

}  // namespace

TF_CmpSettingsExt::TF_CmpSettingsExt(TSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Tool), S_(settings), State_(settings) {
  setWindowTitle("More Filters");
  BuildForm();
  State_.OnFiltersChanged = [this] {
    UpdateFilterState();
    if (OnFiltersChanged) OnFiltersChanged();
  };
}

void TF_CmpSettingsExt::BuildForm() {
  auto* top = new QVBoxLayout(this);
  auto* title = new QLabel("More Filters", this);
  QFont f = title->font();
  f.setBold(true);
  title->setFont(f);
  top->addWidget(title);
  top->addWidget(BuildSizeGroup());
  top->addWidget(BuildDateGroup());
  top->addWidget(BuildAttrGroup());
  top->addWidget(BuildFolderGroup());
  top->addStretch();
}

// The arrow buttons land in UpDown at arrows and arrows+1: the size rows use 0..3 and the date
// rows 4..7, and UpdateEnabling relies on exactly these indices. The edit reacts only to
// textEdited, which Qt emits for user typing but not for setText, so the normalised text written
// back by PerformChange or Step fires no second change.
void TF_CmpSettingsExt::AddNumberRow(QGridLayout* g, int r, const char* caption, QCheckBox*& cb,
                                     QLineEdit*& edit, int arrows, bool dayCount) {
  QWidget* box = g->parentWidget();
  cb = new QCheckBox(caption, box);
  edit = new QLineEdit("0", box);
  auto* up = new QToolButton(box);
  auto* down = new QToolButton(box);
  up->setArrowType(Qt::UpArrow);
  down->setArrowType(Qt::DownArrow);
  UpDown[arrows] = up;
  UpDown[arrows + 1] = down;
  g->addWidget(cb, r, 0);
  g->addWidget(edit, r, 1);
  g->addWidget(up, r, 2);
  g->addWidget(down, r, 3);
  connect(cb, &QCheckBox::toggled, this, [this] {
    UpdateEnabling();
    NotifyChange();
  });
  QLineEdit* e = edit;
  connect(e, &QLineEdit::textEdited, this, [this, e, dayCount] { PerformChange(e, dayCount); });
  connect(up, &QToolButton::clicked, this, [this, e, dayCount] { Step(e, 1, dayCount); });
  connect(down, &QToolButton::clicked, this, [this, e, dayCount] { Step(e, -1, dayCount); });
}

QWidget* TF_CmpSettingsExt::BuildSizeGroup() {
  GB_SizeFilter = new QGroupBox(" Size exclude filter: ", this);
  GB_SizeFilter->setToolTip("");
  auto* g = new QGridLayout(GB_SizeFilter);
  auto row = [&](int r, const char* caption, QCheckBox*& cb, QLineEdit*& edit, QComboBox*& units,
                 QLabel*& label, int arrows) {
    AddNumberRow(g, r, caption, cb, edit, arrows, false);
    units = new QComboBox(GB_SizeFilter);
    for (const char* u : kUnits) units->addItem(u);
    label = new QLabel(GB_SizeFilter);
    g->addWidget(units, r, 4);
    g->addWidget(label, r, 5);
    // A new size unit alters the filter without any edit, so it notifies too.
    connect(units, &QComboBox::currentIndexChanged, this, [this] { NotifyChange(); });
  };
  row(0, "Exclude files smaller than:", CB_FCExclSmaller, E_SmallerSize, CB_SmallerUnits,
      L_SmalerSize, 0);
  row(1, "Exclude files larger than:", CB_FCExclLarger, E_LargerSize, CB_LargerUnits, L_LargerSize,
      2);
  I_SizeWarning = new QLabel("\u26a0", GB_SizeFilter);
  I_SizeWarning->setStyleSheet("color: red; font-weight: bold");
  I_SizeWarning->hide();
  g->addWidget(I_SizeWarning, 0, 6, 2, 1);
  return GB_SizeFilter;
}

QWidget* TF_CmpSettingsExt::BuildDateGroup() {
  GB_DateFilter = new QGroupBox(" Date exclude filter: ", this);
  auto* g = new QGridLayout(GB_DateFilter);
  auto row = [&](int r, const char* caption, QCheckBox*& cb, QLineEdit*& edit, QLabel*& label,
                 QDateEdit*& d, QTimeEdit*& t, int arrows) {
    AddNumberRow(g, r, caption, cb, edit, arrows, true);
    label = new QLabel("days ago", GB_DateFilter);
    d = new QDateEdit(GB_DateFilter);
    t = new QTimeEdit(GB_DateFilter);
    t->setDisplayFormat("HH:mm:ss");
    g->addWidget(label, r, 4);
    g->addWidget(d, r, 5);
    g->addWidget(t, r, 6);
    connect(d, &QDateEdit::dateChanged, this, [this] { NotifyChange(); });
    connect(t, &QTimeEdit::timeChanged, this, [this] { NotifyChange(); });
  };
  row(0, "Exclude files older than:", CB_FCExclOlder, E_FCOlderDays, L_ODays, dFCOlderTS,
      tFCOlderTS, 4);
  row(1, "Exclude files newer than:", CB_FCExclNewer, E_FCNewerDays, L_NDays, dFCNewerTS,
      tFCNewerTS, 6);
  CB_FCUseDaysAgo = new QCheckBox("Use days ago", GB_DateFilter);
  g->addWidget(CB_FCUseDaysAgo, 2, 0);
  I_DaysWarning = new QLabel("\u26a0", GB_DateFilter);
  I_DaysWarning->setStyleSheet("color: red; font-weight: bold");
  I_DaysWarning->hide();
  g->addWidget(I_DaysWarning, 0, 7, 2, 1);
  connect(CB_FCUseDaysAgo, &QCheckBox::toggled, this, [this] {
    UpdateEnabling();
    // The switch between days and pickers only matters when an age filter is on, so otherwise no
    // change is reported.
    if (CB_FCExclOlder->isChecked() || CB_FCExclNewer->isChecked()) NotifyChange();
  });
  return GB_DateFilter;
}

QWidget* TF_CmpSettingsExt::BuildAttrGroup() {
  auto* box = new QGroupBox(" Attribute exclude filter: ", this);
  auto* g = new QGridLayout(box);
  g->addWidget(new QLabel("Ignore:", box), 1, 0);
  g->addWidget(new QLabel("Exclude if set:", box), 2, 0);
  g->addWidget(new QLabel("Exclude if not set:", box), 3, 0);
  g->addWidget(new QLabel("File attributes:", box), 0, 1, 1, 4);
  g->addWidget(new QLabel("Folder attributes:", box), 0, 5, 1, 3);
  struct TGroup {
    int Index;
    const char* Caption;
    const char* Hint;
  };
  // Each group takes one column from 1 upward: the four file groups fill columns 1 to 4 under the
  // heading that spans four columns, and the three folder groups fill 5 to 7 under the one that
  // spans three.
  const TGroup groups[] = {
      {agFileArchive, " A", " Archive "},   {agFileReadOnly, " R", " Read-only "},
      {agFileHidden, " H", " Hidden "},     {agFileSystem, " S", " System "},
      {agDirReadOnly, " R", " Read-only "}, {agDirHidden, " H", " Hidden "},
      {agDirSystem, " S", " System "}};
  int col = 1;
  for (const TGroup& gr : groups) {
    auto* sub = new QGroupBox(gr.Caption, box);
    sub->setToolTip(gr.Hint);
    auto* v = new QVBoxLayout(sub);
    auto* buttons = new QButtonGroup(sub);
    // Button k has id k and sits in row k+1, so 0 is Ignore, 1 Exclude if set and 2 Exclude if not
    // set, the same order Controls and LoadControls use.
    for (int k = 0; k < 3; ++k) {
      auto* rb = new QRadioButton(sub);
      RB[static_cast<std::size_t>(gr.Index)][static_cast<std::size_t>(k)] = rb;
      buttons->addButton(rb, k);
      v->addWidget(rb);
      connect(rb, &QRadioButton::clicked, this, [this] { NotifyChange(); });
    }
    // A new group starts on Ignore.
    RB[static_cast<std::size_t>(gr.Index)][0]->setChecked(true);
    g->addWidget(sub, 1, col++, 3, 1);
  }
  return box;
}

QWidget* TF_CmpSettingsExt::BuildFolderGroup() {
  auto* box = new QGroupBox(" Folder exclude filter: ", this);
  box->setToolTip(
      " You can enter up to 10 filter patterns, seperated by semicolon (e.g.: *.bak;test*.~*) ");
  auto* v = new QVBoxLayout(box);
  v->addWidget(new QLabel("Exclude all folders that match the following filter:", box));
  CB_FCExclFolders = new QComboBox(box);
  CB_FCExclFolders->setEditable(true);
  CB_FCExclFolders->setToolTip(
      " You can enter up to 10 filter patterns, separated by semicolon (e.g.: Temp;test*;dummy*) ");
  v->addWidget(CB_FCExclFolders);
  connect(CB_FCExclFolders, &QComboBox::currentTextChanged, this, [this] { NotifyChange(); });
  return box;
}

void TF_CmpSettingsExt::UpdateEnabling() {
  const bool smaller = CB_FCExclSmaller->isChecked();
  const bool larger = CB_FCExclLarger->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{E_SmallerSize, CB_SmallerUnits, L_SmalerSize,
                                                    UpDown[0], UpDown[1]})
    w->setEnabled(smaller);
  for (QWidget* w : std::initializer_list<QWidget*>{E_LargerSize, CB_LargerUnits, L_LargerSize,
                                                    UpDown[2], UpDown[3]})
    w->setEnabled(larger);
  const bool older = CB_FCExclOlder->isChecked();
  const bool newer = CB_FCExclNewer->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{E_FCOlderDays, L_ODays, dFCOlderTS, tFCOlderTS,
                                                    UpDown[4], UpDown[5]})
    w->setEnabled(older);
  for (QWidget* w : std::initializer_list<QWidget*>{E_FCNewerDays, L_NDays, dFCNewerTS, tFCNewerTS,
                                                    UpDown[6], UpDown[7]})
    w->setEnabled(newer);
  // Days ago shows the day edits, otherwise the date and time pickers.
  const bool days = CB_FCUseDaysAgo->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{dFCOlderTS, tFCOlderTS, dFCNewerTS, tFCNewerTS})
    w->setVisible(!days);
  for (QWidget* w : std::initializer_list<QWidget*>{E_FCOlderDays, E_FCNewerDays, L_ODays, L_NDays,
                                                    UpDown[4], UpDown[5], UpDown[6], UpDown[7]})
    w->setVisible(days);
}

// Day counts are normalised with a step of 0 and written back. Size texts are passed on as typed.
void TF_CmpSettingsExt::PerformChange(QLineEdit* edit, bool dayCount) {
  // An empty edit: the user is still typing.
  if (edit->text().isEmpty()) return;
  if (dayCount) {
    if (auto n = NormaliseFilterNumber(edit->text().toStdString(), 0, true)) edit->setText(Q(*n));
  }
  NotifyChange();
}

// When NormaliseFilterNumber gives no value, the edit keeps its text and no change is reported.
void TF_CmpSettingsExt::Step(QLineEdit* edit, int delta, bool dayCount) {
  if (auto n = NormaliseFilterNumber(edit->text().toStdString(), delta, dayCount)) {
    edit->setText(Q(*n));
    NotifyChange();
  }
}

void TF_CmpSettingsExt::NotifyChange() { State_.NotifyChange(Controls()); }

// The pickers are read as local time with whole seconds, so the sub-second part is always 0.
std::int64_t TF_CmpSettingsExt::PickerTime(QDateEdit* d, QTimeEdit* t) const {
  const QDateTime local(d->date(), t->time(), Qt::LocalTime);
  return UnixTimeToFileTime(local.toSecsSinceEpoch(), 0);
}

void TF_CmpSettingsExt::SetPicker(QDateEdit* d, QTimeEdit* t, std::int64_t fileTime) {
  const QDateTime local =
      QDateTime::fromSecsSinceEpoch(FileTimeToUnixTime(fileTime), Qt::LocalTime);
  d->setDate(local.date());
  t->setTime(local.time());
}

// In each attribute group, button 1 maps to afExclIfSet, button 2 to afExclIfNotSet, and anything
// else to afIgnore.
TFilterControls TF_CmpSettingsExt::Controls() const {
  TFilterControls c;
  c.ExclSmaller = CB_FCExclSmaller->isChecked();
  c.SmallerText = E_SmallerSize->text().toStdString();
  c.SmallerUnit = CB_SmallerUnits->currentIndex();
  c.ExclLarger = CB_FCExclLarger->isChecked();
  c.LargerText = E_LargerSize->text().toStdString();
  c.LargerUnit = CB_LargerUnits->currentIndex();
  for (std::size_t g = 0; g < RB.size(); ++g)
    c.Attr[g] = RB[g][1]->isChecked()   ? afExclIfSet
                : RB[g][2]->isChecked() ? afExclIfNotSet
                                        : afIgnore;
  c.ExclOlder = CB_FCExclOlder->isChecked();
  c.ExclNewer = CB_FCExclNewer->isChecked();
  c.UseDaysAgo = CB_FCUseDaysAgo->isChecked();
  c.OlderDaysText = E_FCOlderDays->text().toStdString();
  c.NewerDaysText = E_FCNewerDays->text().toStdString();
  c.OlderTS = PickerTime(dFCOlderTS, tFCOlderTS);
  c.NewerTS = PickerTime(dFCNewerTS, tFCNewerTS);
  return c;
}

// Setting the checkboxes here emits toggled, which runs UpdateEnabling and NotifyChange while
// Ready is still false. The final UpdateEnabling covers boxes whose state did not change.
void TF_CmpSettingsExt::LoadControls() {
  State_.Ready = false;
  const TFilterControls c = ::LoadControls(FilterSettingsFrom(S_), NowFileTime());
  CB_FCExclSmaller->setChecked(c.ExclSmaller);
  E_SmallerSize->setText(Q(c.SmallerText));
  CB_SmallerUnits->setCurrentIndex(std::clamp(c.SmallerUnit, 0, MaxSizeUnit));
  CB_FCExclLarger->setChecked(c.ExclLarger);
  E_LargerSize->setText(Q(c.LargerText));
  CB_LargerUnits->setCurrentIndex(std::clamp(c.LargerUnit, 0, MaxSizeUnit));
  for (std::size_t g = 0; g < RB.size(); ++g)
    RB[g][std::min<std::size_t>(c.Attr[g], 2)]->setChecked(true);
  CB_FCExclOlder->setChecked(c.ExclOlder);
  CB_FCExclNewer->setChecked(c.ExclNewer);
  CB_FCUseDaysAgo->setChecked(c.UseDaysAgo);
  E_FCOlderDays->setText(Q(c.OlderDaysText));
  E_FCNewerDays->setText(Q(c.NewerDaysText));
  SetPicker(dFCOlderTS, tFCOlderTS, c.OlderTS);
  SetPicker(dFCNewerTS, tFCNewerTS, c.NewerTS);
  UpdateEnabling();
  State_.Ready = true;
}

// The result is that of ::ApplyControls; the warnings from UpdateFilterState only change the
// labels and icons.
bool TF_CmpSettingsExt::ApplyControls() {
  const bool ok = ::ApplyControls(Controls(), S_);
  UpdateFilterState();
  return ok;
}

// The labels and warnings are read from the settings in S_, not from the controls, so they show
// what ApplyControls last stored. The result is whether CheckFilters found no problem.
bool TF_CmpSettingsExt::UpdateFilterState() {
  const TFilterSettings s = FilterSettingsFrom(S_);
  const TFilterCheck c = CheckFilters(s);
  const TFilterLabels l = FilterLabels(s);
  L_SmalerSize->setText(Q(l.Smaller));
  L_LargerSize->setText(Q(l.Larger));
  // The dated text carries its own "days ago".
  L_ODays->setText(Q(s.FCExclOlder ? l.OlderDays : "days ago"));
  L_NDays->setText(Q(s.FCExclNewer ? l.NewerDays : "days ago"));
  I_SizeWarning->setVisible(c.SizeWarning);
  GB_SizeFilter->setToolTip(c.SizeWarning ? kSizeWarningHint : "");
  I_DaysWarning->setVisible(c.DateWarning);
  GB_DateFilter->setToolTip(c.DateWarning ? Q(c.DateHint) : QString());
  return c.Ok();
}

bool TF_CmpSettingsExt::AnyFilterActive() const {
  return ::AnyFilterActive(FilterSettingsFrom(S_), CB_FCExclFolders->currentText().toStdString());
}

void TF_CmpSettingsExt::Dock(QWidget* owner) {
  if (!owner) return;
  const QRect g = owner->frameGeometry();
  // The window's left edge goes one pixel inside the owner's outer right edge, and its top lines
  // up with the top of the owner's client area.
  move(g.right() - 1, owner->geometry().top());
}

// The owner is raised after show so the dialog stays in front. Docked and Ready are set only once
// the controls are loaded and placed.
void TF_CmpSettingsExt::SlideIn(QWidget* owner) {
  State_.Ready = false;
  LoadControls();
  Dock(owner);
  show();
  if (owner) owner->raise();
  State_.Docked = true;
  UpdateFilterState();
  State_.Ready = true;
}

void TF_CmpSettingsExt::SlideOut(bool atOnce, QWidget* owner) {
  (void)atOnce;
  // Ready goes false even when the window is already hidden, and it stays false after hiding.
  State_.Ready = false;
  if (!isVisible()) return;
  State_.Docked = false;
  SetFormStyleMode(0);
  if (owner) owner->raise();
  hide();
}

void TF_CmpSettingsExt::SetFormStyleMode(int mode) {
  const std::optional<TFilterWindowStyle> style = State_.SetFormStyleMode(mode);
  if (!style) return;
  const bool onTop = *style == fwsStayOnTop;
  // Qt hides a shown window when its flags change, so a style it already has is left alone.
  if (onTop == bool(windowFlags() & Qt::WindowStaysOnTopHint)) return;
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  if (!shown) return;
  // Shown again with its new style, it must not take the focus from the
  // dialog whose activation changed the style.
  const bool quiet = testAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  show();
  // The earlier attribute is put back, so later shows activate as before.
  setAttribute(Qt::WA_ShowWithoutActivating, quiet);
}
