/*
 * Builds and runs the floating "More Filters" tool window, whose size, date, attribute and folder
 * filters sit in four group boxes above a fixed-size layout. Every control change goes through
 * NotifyChange, which hands a FilterControls snapshot from Controls() to State_. State_ then calls
 * back into UpdateFilterState and the owner's OnFiltersChanged. LoadControls fills the controls
 * from the settings and ApplyControls writes them back. Both clear State_.Ready while they run.
 * SlideIn loads, docks and shows the window beside its owner, and SlideOut hides it. Widgets that
 * swap or change text keep a reserved size, so the window never changes size.
 */
#include "foldercompare/gui/MoreFiltersWindow.h"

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
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "foundation/files/FileInfo.h"
#include "foundation/gui/WindowUtils.h"
#include "foundation/settings/Settings.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Splits the millisecond clock into whole seconds and the remainder scaled by a million, which is
// nanoseconds. For example, 1234 ms passes 1 and 234000000.
std::int64_t NowFileTime() {
  const qint64 ms = QDateTime::currentMSecsSinceEpoch();
  return UnixTimeToFileTime(ms / 1000, (ms % 1000) * 1000000);
}

// Combo item order is the unit index: 0 is bytes, up to 4 for TiB. LoadControls clamps stored
// indices to this range through MaxSizeUnit.
const char* const kUnits[] = {"Bytes", "KiB", "MiB", "GiB", "TiB"};

// The text with every digit replaced by the font's widest one: the room a
// number of that many digits may need.
QString WithWidestDigits(const QString& text, const QFontMetrics& fm) {
  // The comparison is strict, so on a tie the lower digit wins. For example, if '4' and '8' are
  // equally widest, "1,205" becomes "4,444" with '4'.
  QChar widest = u'0';
  for (char16_t c = u'1'; c <= u'9'; ++c)
    if (fm.horizontalAdvance(QChar(c)) > fm.horizontalAdvance(widest)) widest = QChar(c);
  QString out = text;
  for (QChar& c : out)
    if (c.isDigit()) c = widest;
  return out;
}

// A number edit exactly as wide as the longest number it accepts: never
// squeezed so that the number scrolls out of sight, never wider.
void FitNumberEdit(QLineEdit* edit, bool dayCount) {
  const QFontMetrics fm = edit->fontMetrics();
  int text = 0;
  // Measures every number a filter edit may hold, with its digits widened, and keeps the largest
  // pixel width.
  for (const std::string& n : WidestFilterNumbers(dayCount))
    text = std::max(text, fm.horizontalAdvance(WithWidestDigits(Q(n), fm)));
  // The edit keeps 2 pixels each side of its text and one for the cursor.
  const QMargins m = edit->textMargins();
  // The layout adds 2 px on each side and 2 px for the cursor, plus any text margins. The height
  // is kept from the edit's own size hint.
  const QSize contents(text + 2 * 2 + 2 + m.left() + m.right(), edit->sizeHint().height());
  QStyleOptionFrame opt;
  opt.initFrom(edit);
  // The style needs the frame width and the sunken state to report the full edit size around the
  // contents. Without them sizeFromContents could return a width too narrow for the framed edit.
  opt.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit);
  opt.state |= QStyle::State_Sunken;
  edit->setFixedWidth(
      edit->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, contents, edit).width());
}

// A label that holds the longest of texts: its size stays whatever it shows,
// and so does the window's.
void ReserveLabel(QLabel* label, const std::vector<std::string>& texts) {
  // Each candidate text is set only to measure the size hint. The text shown before is restored
  // afterwards, so only the fixed size remains.
  const QString shown = label->text();
  QSize room;
  for (const std::string& t : texts) {
    label->setText(WithWidestDigits(Q(t), label->fontMetrics()));
    room = room.expandedTo(label->sizeHint());
  }
  label->setText(shown);
  label->setFixedSize(room);
}

// A hidden widget normally gives up its grid cell. Keeping the room lets the date pickers and day
// edits replace each other without the grid shrinking.
void KeepRoomWhenHidden(QWidget* w) {
  QSizePolicy p = w->sizePolicy();
  p.setRetainSizeWhenHidden(true);
  w->setSizePolicy(p);
}

}  // namespace

MoreFiltersWindow::MoreFiltersWindow(ProgramSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Tool), S_(settings), State_(settings) {
  setWindowTitle("More Filters");
  CloseOnEscape(this);
  BuildForm();
  // Labels and warnings are refreshed before the owner hears of the change, so the owner sees the
  // window already updated.
  State_.OnFiltersChanged = [this] {
    UpdateFilterState();
    if (OnFiltersChanged) OnFiltersChanged();
  };
}

void MoreFiltersWindow::BuildForm() {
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
  // Every part keeps its room whatever it shows: the window has one size,
  // at every opening.
  const FilterLabelTexts widest = WidestFilterLabels();
  // Reserving runs after every group is built, because the labels only exist then. Both size
  // labels share one size, and so do both day labels, so the two rows line up.
  for (QLabel* l : {SmallerSizeLabel, LargerSizeLabel})
    ReserveLabel(l, {widest.Smaller, widest.Larger});
  for (QLabel* l : {OlderDaysLabel, NewerDaysLabel})
    ReserveLabel(l, {"days ago", widest.OlderDays, widest.NewerDays});
  // The window's size is fixed to its layout's size hint and can't be resized by hand. Together
  // with the reserved labels, this keeps it the same size each time it opens.
  top->setSizeConstraint(QLayout::SetFixedSize);
}

void MoreFiltersWindow::AddNumberRow(QGridLayout* g, int r, const char* caption, QCheckBox*& cb,
                                     QLineEdit*& edit, int arrows, bool dayCount) {
  QWidget* box = g->parentWidget();
  cb = new QCheckBox(caption, box);
  edit = new QLineEdit("0", box);
  FitNumberEdit(edit, dayCount);
  auto* up = new QToolButton(box);
  auto* down = new QToolButton(box);
  up->setArrowType(Qt::UpArrow);
  down->setArrowType(Qt::DownArrow);
  // UpDown holds an up/down pair per number edit. The size rows use slots 0 to 3 and the date rows
  // slots 4 to 7, and UpdateEnabling enables and shows them by these indices.
  UpDown[arrows] = up;
  UpDown[arrows + 1] = down;
  g->addWidget(cb, r, 0);
  g->addWidget(edit, r, 1);
  g->addWidget(up, r, 2);
  g->addWidget(down, r, 3);
  // UpdateEnabling runs before the notification, so the row's edit, units and arrows are enabled
  // or disabled before the new state is reported.
  connect(cb, &QCheckBox::toggled, this, [this] {
    UpdateEnabling();
    NotifyChange();
  });
  QLineEdit* e = edit;
  // textEdited fires only on typing, not on setText. LoadControls and Step can therefore set the
  // text without calling PerformChange.
  connect(e, &QLineEdit::textEdited, this, [this, e, dayCount] { PerformChange(e, dayCount); });
  connect(up, &QToolButton::clicked, this, [this, e, dayCount] { Step(e, 1, dayCount); });
  connect(down, &QToolButton::clicked, this, [this, e, dayCount] { Step(e, -1, dayCount); });
}

QWidget* MoreFiltersWindow::BuildSizeGroup() {
  SizeFilterGroup = new QGroupBox(" Size exclude filter: ", this);
  SizeFilterGroup->setToolTip("");
  auto* g = new QGridLayout(SizeFilterGroup);
  auto row = [&](int r, const char* caption, QCheckBox*& cb, QLineEdit*& edit, QComboBox*& units,
                 QLabel*& label, int arrows) {
    // Size rows use a byte count, not a day count, so they take no day-count normalising while
    // typing.
    AddNumberRow(g, r, caption, cb, edit, arrows, false);
    units = new QComboBox(SizeFilterGroup);
    for (const char* u : kUnits) units->addItem(u);
    label = new QLabel(SizeFilterGroup);
    g->addWidget(units, r, 4);
    // The byte count, up to 19 digits, under its number and unit.
    g->addWidget(label, r + 1, 1, 1, 4);
    connect(units, &QComboBox::currentIndexChanged, this, [this] { NotifyChange(); });
  };
  row(0, "Exclude files smaller than:", ExcludeSmallerCheck, SmallerSizeEdit, SmallerUnitsCombo,
      SmallerSizeLabel, 0);
  row(2, "Exclude files larger than:", ExcludeLargerCheck, LargerSizeEdit, LargerUnitsCombo,
      LargerSizeLabel, 2);
  SizeWarningIcon = new QLabel("\u26a0", SizeFilterGroup);
  SizeWarningIcon->setStyleSheet("color: red; font-weight: bold");
  SizeWarningIcon->hide();
  KeepRoomWhenHidden(SizeWarningIcon);
  // One icon, spanning all four size rows, warns for either size filter.
  g->addWidget(SizeWarningIcon, 0, 5, 4, 1);
  return SizeFilterGroup;
}

QWidget* MoreFiltersWindow::BuildDateGroup() {
  DateFilterGroup = new QGroupBox(" Date exclude filter: ", this);
  auto* g = new QGridLayout(DateFilterGroup);
  auto row = [&](int r, const char* caption, QCheckBox*& cb, QLineEdit*& edit, QLabel*& label,
                 QDateEdit*& d, QTimeEdit*& t, int arrows) {
    AddNumberRow(g, r, caption, cb, edit, arrows, true);
    label = new QLabel("days ago", DateFilterGroup);
    d = new QDateEdit(DateFilterGroup);
    t = new QTimeEdit(DateFilterGroup);
    t->setDisplayFormat("HH:mm:ss");
    g->addWidget(label, r, 4);
    // The date and time pickers stand where the day count and its label
    // are; one pair shows at a time, in the room of both.
    g->addWidget(d, r, 1, 1, 3);
    // The time picker shares column 4 with the "days ago" label, and the date picker spans the
    // edit and arrow columns. Only one set is visible at a time.
    g->addWidget(t, r, 4, Qt::AlignLeft);
    for (QWidget* w :
         std::initializer_list<QWidget*>{edit, label, d, t, UpDown[arrows], UpDown[arrows + 1]})
      KeepRoomWhenHidden(w);
    connect(d, &QDateEdit::dateChanged, this, [this] { NotifyChange(); });
    connect(t, &QTimeEdit::timeChanged, this, [this] { NotifyChange(); });
  };
  row(0, "Exclude files older than:", ExcludeOlderCheck, OlderDaysEdit, OlderDaysLabel,
      OlderDateEdit, OlderTimeEdit, 4);
  row(1, "Exclude files newer than:", ExcludeNewerCheck, NewerDaysEdit, NewerDaysLabel,
      NewerDateEdit, NewerTimeEdit, 6);
  UseDaysAgoCheck = new QCheckBox("Use days ago", DateFilterGroup);
  g->addWidget(UseDaysAgoCheck, 2, 0);
  DaysWarningIcon = new QLabel("\u26a0", DateFilterGroup);
  DaysWarningIcon->setStyleSheet("color: red; font-weight: bold");
  DaysWarningIcon->hide();
  KeepRoomWhenHidden(DaysWarningIcon);
  g->addWidget(DaysWarningIcon, 0, 5, 2, 1);
  // Switching between days-ago and date mode changes the filter only when a date filter is on.
  // With both date checks off, it only swaps which widgets show.
  connect(UseDaysAgoCheck, &QCheckBox::toggled, this, [this] {
    UpdateEnabling();
    if (ExcludeOlderCheck->isChecked() || ExcludeNewerCheck->isChecked()) NotifyChange();
  });
  return DateFilterGroup;
}

QWidget* MoreFiltersWindow::BuildAttrGroup() {
  auto* box = new QGroupBox(" Attribute exclude filter: ", this);
  auto* g = new QGridLayout(box);
  g->addWidget(new QLabel("Ignore:", box), 1, 0);
  g->addWidget(new QLabel("Exclude if set:", box), 2, 0);
  g->addWidget(new QLabel("Exclude if not set:", box), 3, 0);
  g->addWidget(new QLabel("File attributes:", box), 0, 1, 1, 4);
  g->addWidget(new QLabel("Folder attributes:", box), 0, 5, 1, 3);
  struct ControlGroup {
    int Index;
    const char* Caption;
    const char* Hint;
  };
  // Seven radio groups: four file attributes in columns 1 to 4 and three folder attributes in
  // columns 5 to 7, under their headings. Each Index selects the RB row.
  const ControlGroup groups[] = {
      {agFileArchive, " A", " Archive "},   {agFileReadOnly, " R", " Read-only "},
      {agFileHidden, " H", " Hidden "},     {agFileSystem, " S", " System "},
      {agDirReadOnly, " R", " Read-only "}, {agDirHidden, " H", " Hidden "},
      {agDirSystem, " S", " System "}};
  int col = 1;
  for (const ControlGroup& gr : groups) {
    auto* sub = new QGroupBox(gr.Caption, box);
    sub->setToolTip(gr.Hint);
    auto* v = new QVBoxLayout(sub);
    auto* buttons = new QButtonGroup(sub);
    // Button ids 0, 1 and 2 follow the three row captions: ignore, exclude if set, exclude if not
    // set. Controls and LoadControls map the filter values to these same positions.
    for (int k = 0; k < 3; ++k) {
      auto* rb = new QRadioButton(sub);
      RB[static_cast<std::size_t>(gr.Index)][static_cast<std::size_t>(k)] = rb;
      buttons->addButton(rb, k);
      v->addWidget(rb);
      connect(rb, &QRadioButton::clicked, this, [this] { NotifyChange(); });
    }
    // Every group starts at "ignore" until LoadControls sets the stored choice.
    RB[static_cast<std::size_t>(gr.Index)][0]->setChecked(true);
    g->addWidget(sub, 1, col++, 3, 1);
  }
  return box;
}

QWidget* MoreFiltersWindow::BuildFolderGroup() {
  auto* box = new QGroupBox(" Folder exclude filter: ", this);
  box->setToolTip(
      " You can enter up to 10 filter patterns, seperated by semicolon (e.g.: *.bak;test*.~*) ");
  auto* v = new QVBoxLayout(box);
  v->addWidget(new QLabel("Exclude all folders that match the following filter:", box));
  ExcludedFoldersCombo = new QComboBox(box);
  ExcludedFoldersCombo->setEditable(true);
  ExcludedFoldersCombo->setToolTip(
      " You can enter up to 10 filter patterns, separated by semicolon (e.g.: Temp;test*;dummy*) ");
  v->addWidget(ExcludedFoldersCombo);
  // currentTextChanged fires on each typed character as well as on picking a list entry, so every
  // edit of the pattern is reported.
  connect(ExcludedFoldersCombo, &QComboBox::currentTextChanged, this, [this] { NotifyChange(); });
  return box;
}

void MoreFiltersWindow::UpdateEnabling() {
  const bool smaller = ExcludeSmallerCheck->isChecked();
  const bool larger = ExcludeLargerCheck->isChecked();
  // A row's edit, units, byte label and arrows follow its check box. A disabled row keeps its
  // values, so ticking it again restores them.
  for (QWidget* w : std::initializer_list<QWidget*>{SmallerSizeEdit, SmallerUnitsCombo,
                                                    SmallerSizeLabel, UpDown[0], UpDown[1]})
    w->setEnabled(smaller);
  for (QWidget* w : std::initializer_list<QWidget*>{LargerSizeEdit, LargerUnitsCombo,
                                                    LargerSizeLabel, UpDown[2], UpDown[3]})
    w->setEnabled(larger);
  const bool older = ExcludeOlderCheck->isChecked();
  const bool newer = ExcludeNewerCheck->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{OlderDaysEdit, OlderDaysLabel, OlderDateEdit,
                                                    OlderTimeEdit, UpDown[4], UpDown[5]})
    w->setEnabled(older);
  for (QWidget* w : std::initializer_list<QWidget*>{NewerDaysEdit, NewerDaysLabel, NewerDateEdit,
                                                    NewerTimeEdit, UpDown[6], UpDown[7]})
    w->setEnabled(newer);
  // Days ago shows the day edits, otherwise the date and time pickers.
  const bool days = UseDaysAgoCheck->isChecked();
  for (QWidget* w :
       std::initializer_list<QWidget*>{OlderDateEdit, OlderTimeEdit, NewerDateEdit, NewerTimeEdit})
    w->setVisible(!days);
  for (QWidget* w :
       std::initializer_list<QWidget*>{OlderDaysEdit, NewerDaysEdit, OlderDaysLabel, NewerDaysLabel,
                                       UpDown[4], UpDown[5], UpDown[6], UpDown[7]})
    w->setVisible(days);
}

void MoreFiltersWindow::PerformChange(QLineEdit* edit, bool dayCount) {
  // An empty edit: the user is still typing.
  if (edit->text().isEmpty()) return;
  if (dayCount) {
    // Day counts are rewritten at once with a step of 0. Size texts stay as typed and are only
    // reported. If the text can't be normalised, it stays as typed and the change is still
    // reported.
    if (auto n = NormaliseFilterNumber(edit->text().toStdString(), 0, true)) edit->setText(Q(*n));
  }
  NotifyChange();
}

void MoreFiltersWindow::Step(QLineEdit* edit, int delta, bool dayCount) {
  // The arrows move the number by one in the given direction. Nothing is reported when the text
  // gives no number, so the click does nothing.
  if (auto n = NormaliseFilterNumber(edit->text().toStdString(), delta, dayCount)) {
    edit->setText(Q(*n));
    NotifyChange();
  }
}

void MoreFiltersWindow::NotifyChange() { State_.NotifyChange(Controls()); }

std::int64_t MoreFiltersWindow::PickerTime(QDateEdit* d, QTimeEdit* t) const {
  // The pickers show local time. The value becomes whole seconds since the epoch and then a file
  // time, with no sub-second part.
  const QDateTime local(d->date(), t->time(), Qt::LocalTime);
  return UnixTimeToFileTime(local.toSecsSinceEpoch(), 0);
}

void MoreFiltersWindow::SetPicker(QDateEdit* d, QTimeEdit* t, std::int64_t fileTime) {
  // This is the reverse of PickerTime. Any fraction of a second in the stored time is dropped when
  // shown, so saving again rounds it away.
  const QDateTime local =
      QDateTime::fromSecsSinceEpoch(FileTimeToUnixTime(fileTime), Qt::LocalTime);
  d->setDate(local.date());
  t->setTime(local.time());
}

FilterControls MoreFiltersWindow::Controls() const {
  FilterControls c;
  c.ExclSmaller = ExcludeSmallerCheck->isChecked();
  c.SmallerText = SmallerSizeEdit->text().toStdString();
  c.SmallerUnit = SmallerUnitsCombo->currentIndex();
  c.ExclLarger = ExcludeLargerCheck->isChecked();
  c.LargerText = LargerSizeEdit->text().toStdString();
  c.LargerUnit = LargerUnitsCombo->currentIndex();
  for (std::size_t g = 0; g < RB.size(); ++g)
    c.Attr[g] = RB[g][1]->isChecked()   ? afExclIfSet
                : RB[g][2]->isChecked() ? afExclIfNotSet
                                        : afIgnore;
  c.ExclOlder = ExcludeOlderCheck->isChecked();
  c.ExclNewer = ExcludeNewerCheck->isChecked();
  c.UseDaysAgo = UseDaysAgoCheck->isChecked();
  c.OlderDaysText = OlderDaysEdit->text().toStdString();
  c.NewerDaysText = NewerDaysEdit->text().toStdString();
  // Both picker times are read even in days-ago mode, so the snapshot always carries both forms.
  c.OlderTS = PickerTime(OlderDateEdit, OlderTimeEdit);
  c.NewerTS = PickerTime(NewerDateEdit, NewerTimeEdit);
  return c;
}

void MoreFiltersWindow::LoadControls() {
  State_.Ready = false;
  // The stored settings become control values relative to the current time. The current time lets
  // day counts and picker dates be derived from each other.
  const FilterControls c = ::LoadControls(FilterSettingsFrom(S_), NowFileTime());
  ExcludeSmallerCheck->setChecked(c.ExclSmaller);
  SmallerSizeEdit->setText(Q(c.SmallerText));
  SmallerUnitsCombo->setCurrentIndex(std::clamp(c.SmallerUnit, 0, MaxSizeUnit));
  ExcludeLargerCheck->setChecked(c.ExclLarger);
  LargerSizeEdit->setText(Q(c.LargerText));
  LargerUnitsCombo->setCurrentIndex(std::clamp(c.LargerUnit, 0, MaxSizeUnit));
  for (std::size_t g = 0; g < RB.size(); ++g)
    RB[g][std::min<std::size_t>(c.Attr[g], 2)]->setChecked(true);
  ExcludeOlderCheck->setChecked(c.ExclOlder);
  ExcludeNewerCheck->setChecked(c.ExclNewer);
  UseDaysAgoCheck->setChecked(c.UseDaysAgo);
  OlderDaysEdit->setText(Q(c.OlderDaysText));
  NewerDaysEdit->setText(Q(c.NewerDaysText));
  SetPicker(OlderDateEdit, OlderTimeEdit, c.OlderTS);
  SetPicker(NewerDateEdit, NewerTimeEdit, c.NewerTS);
  // Runs after all check boxes are set, so enabling and visibility match the loaded state and not
  // the order the controls were set in.
  UpdateEnabling();
  State_.Ready = true;
}

bool MoreFiltersWindow::ApplyControls() {
  // The result is the one reported by writing the settings, not whether warnings show. The labels
  // are refreshed from the settings just written.
  const bool ok = ::ApplyControls(Controls(), S_);
  UpdateFilterState();
  return ok;
}

bool MoreFiltersWindow::UpdateFilterState() {
  // Labels and warnings come from the saved settings, not from the controls, so they show what the
  // filter will actually use.
  const FilterSettings s = FilterSettingsFrom(S_);
  const FilterCheck c = CheckFilters(s);
  const FilterLabelTexts l = FilterLabels(s);
  SmallerSizeLabel->setText(Q(l.Smaller));
  LargerSizeLabel->setText(Q(l.Larger));
  // The dated text carries its own "days ago".
  OlderDaysLabel->setText(Q(s.FilterOlderOn ? l.OlderDays : "days ago"));
  NewerDaysLabel->setText(Q(s.FilterNewerOn ? l.NewerDays : "days ago"));
  SizeWarningIcon->setVisible(c.SizeWarning);
  SizeFilterGroup->setToolTip(c.SizeWarning ? kSizeWarningHint : "");
  DaysWarningIcon->setVisible(c.DateWarning);
  DateFilterGroup->setToolTip(c.DateWarning ? Q(c.DateHint) : QString());
  return c.Ok();
}

bool MoreFiltersWindow::AnyFilterActive() const {
  // The folder pattern is taken from the combo's current text, so text typed but not yet saved
  // still counts.
  return ::AnyFilterActive(FilterSettingsFrom(S_),
                           ExcludedFoldersCombo->currentText().toStdString());
}

void MoreFiltersWindow::Dock(QWidget* owner, const QRect& avoid, const QRect& keepClear) {
  if (!owner) return;
  // At the owner's right edge (over its last two pixels); where the screen
  // has no room there, beside it elsewhere; in front of it in any case.
  KeepInFrontOf(this, owner);
  PlacementWish wish;
  // A negative gap lets the window overlap the owner's edge by two pixels.
  wish.Gap = -2;
  wish.Avoid = avoid;
  wish.KeepClear = keepClear;
  PlaceBeside(this, owner, wish);
}

void MoreFiltersWindow::SlideIn(QWidget* owner, const QRect& avoid, const QRect& keepClear) {
  State_.Ready = false;
  LoadControls();
  // Placed with the size it shows: the first time, before its layout ran,
  // it is larger and would be placed for that.
  layout()->activate();
  Dock(owner, avoid, keepClear);
  // No slide to watch here: the window comes up in front of its owner at
  // once, also where a small screen makes it cover part of the owner.
  if (owner) owner->raise();
  show();
  raise();
  // Docked is set only after the window is shown. UpdateFilterState then fills the labels and
  // warnings for the loaded settings.
  State_.Docked = true;
  UpdateFilterState();
  State_.Ready = true;
}

void MoreFiltersWindow::SlideOut(bool atOnce, QWidget* owner) {
  (void)atOnce;
  // Ready is cleared even when the window is already hidden. Only the visible case also resets
  // Docked and the style.
  State_.Ready = false;
  if (!isVisible()) return;
  State_.Docked = false;
  SetFormStyleMode(0);
  if (owner) owner->raise();
  hide();
}

void MoreFiltersWindow::SetFormStyleMode(int mode) {
  // State_ decides the style for the mode. No value means nothing changes, and the flag is touched
  // only when it would differ.
  const std::optional<FilterWindowStyle> style = State_.SetFormStyleMode(mode);
  if (!style) return;
  const bool onTop = *style == fwsStayOnTop;
  if (onTop == bool(windowFlags() & Qt::WindowStaysOnTopHint)) return;
  Qt::WindowFlags flags = windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
  // The window keeps its native window and stays where it is: one made anew
  // would be mapped anew, and a window manager that gives a new window the
  // focus would take it from the dialog whose activation changed the style,
  // which would change it back, and so on without end.
  overrideWindowFlags(flags);
  // The native window exists only once the widget has been shown. Before that, the flags stored by
  // overrideWindowFlags apply when it is created.
  if (QWindow* native = windowHandle()) native->setFlags(flags);
}
