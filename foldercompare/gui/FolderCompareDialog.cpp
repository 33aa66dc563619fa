/*
 * Runs a folder compare from one dialog. It collects two folders or a folder pair list with
 * parameter lines, masks and attribute and content options, keeps them as history combos and named
 * sessions in Settings, and drives a FolderCompareRun. CompareFolders creates the run; RunDialog
 * then waits while typed changes restart a delayed pre-scan, until Start, Cancel or hiding changes
 * FolderCompareState. During the run the dialog acts as host: it pumps events, shows errors, and
 * waits on pause or the pre-scan. PreScanArmed keeps the dialog's own control updates from
 * starting pre-scans, and WakeWait ends the current wait.
 */
#include "foldercompare/gui/FolderCompareDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "foldercompare/ContentCompare.h"
#include "foldercompare/FolderCompareTexts.h"
#include "foldercompare/FolderPairList.h"
#include "foldercompare/Sessions.h"
#include "foldercompare/gui/BrowseFolder.h"
#include "foldercompare/gui/FolderWindowHost.h"
#include "foldercompare/gui/MoreFiltersWindow.h"
#include "foldercompare/gui/PerformanceGraph.h"
#include "foundation/desktop/Delay.h"
#include "foundation/desktop/Notifier.h"
#include "foundation/gui/DebugWindow.h"
#include "foundation/gui/DialogWait.h"
#include "foundation/gui/ErrorDialog.h"
#include "foundation/gui/HelpTextWindow.h"
#include "foundation/gui/WindowUtils.h"
#include "foundation/settings/Settings.h"
#include "foundation/shared/SharedHelpers.h"
#include "foundation/text/NumFormat.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Captions are written with \r, but Qt breaks label and button text only at \n, so each \r becomes
// \n.
QString Multiline(const char* text) { return QString(text).replace('\r', '\n'); }

QComboBox* EditableCombo(QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setEditable(true);
  // NoInsert keeps typed text out of the item list. Items change only through the history
  // functions, so the list stays in history order.
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setMaxCount(kHistoryCount + 1);
  return c;
}

// Empty history entries are skipped unless keepEmpty is set. The exclude lists set it so that an
// empty exclusion can be picked again.
void FillCombo(QComboBox* c, const History& h, bool keepEmpty) {
  c->clear();
  for (const std::string& s : h)
    if (keepEmpty || !s.empty()) c->addItem(Q(s));
}

// Writes the items back position by position while the history keeps its size. Positions past the
// combo's count become empty strings; for example, three slots and two items leave the third slot
// empty.
void StoreCombo(const QComboBox* c, History& h) {
  for (std::size_t i = 0; i < h.size(); ++i)
    h[i] = static_cast<int>(i) < c->count() ? S(c->itemText(static_cast<int>(i))) : std::string();
}

// Splits the memo into lines and drops only trailing empty ones, so "a\n\nb\n\n" yields "a", ""
// and "b".
std::vector<std::string> MemoLines(const QPlainTextEdit* m) {
  std::vector<std::string> lines;
  for (const QString& l : m->toPlainText().split('\n')) lines.push_back(S(l));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

FolderCompareDialog::FolderCompareDialog(FolderWindowHost* host, LogChannels& logs,
                                         MoreFiltersWindow* filters, QWidget* parent)
    : QDialog(parent),
      Host_(host),
      Logs_(logs),
      Filters_(filters),
      ErrorDlg_(std::make_unique<ErrorDialog>(this)),
      Retry_(std::make_unique<RetryPolicy>(
          *ErrorDlg_, [](int ms) { Delay(ms); },
          [](int n) {
            // QRandomGenerator::bounded needs a positive bound, so a zero or negative range yields
            // 0; otherwise the value lies from 0 to n - 1.
            return n > 0 ? static_cast<int>(QRandomGenerator::global()->bounded(n)) : 0;
          })) {
  // Passed as a function over the global Settings, not as the values Settings holds now.
  Retry_->SetSettingsSource([] { return RetrySettingsOf(Settings); });
  FolderCompareState = cfsIdle;
  setWindowTitle(" Compare Folders ");
  // The window the compare was started from waits for it and stays behind it.
  setWindowModality(Qt::WindowModal);
  BuildForm();
  Connect();
  // Histories come first because the session check below names the session from SessionCombo's
  // text, which LoadHistories sets to the first item or "Default".
  LoadHistories();
  // Told when the dialog first shows: at start-up no window is up to tell it over.
  if (const std::string& newest = Settings.SessionDataHistory[0];
      !newest.empty() && IsSessionDataDamaged(newest))
    SessionNote_ = DamagedSessionMessage(S(SessionCombo->currentText()));
  // Applied after the histories, so the session's own texts replace what the combos show in their
  // edit fields.
  ApplySession(InitialSessionState(Settings));
  // Kept as a replaceable function. OpenFolderClick calls it only when it is set and takes the
  // folder only when it returns true.
  BrowseFolder = [this](const std::string& caption, std::string& folder) {
    return BrowseForFolder(this, caption, folder);
  };
  // Another program in front: the filter window does not stay on top of it.
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            // A null sender tells FormActivate and FormDeactivate that the whole application
            // changed state, as opposed to this dialog's own activation.
            if (state == Qt::ApplicationActive)
              FormActivate(nullptr);
            else if (state == Qt::ApplicationInactive)
              FormDeactivate(nullptr);
          });
}

FolderCompareDialog::~FolderCompareDialog() {
  UnbindPulse();
  Run_.reset();
  // Leaves the shared state idle, so a later compare does not find this dialog's waiting or
  // running state.
  if (FolderCompareState != cfsIdle) FolderCompareState = cfsIdle;
}

void FolderCompareDialog::BuildForm() {
  auto* top = new QVBoxLayout(this);
  auto* session = new QHBoxLayout;
  session->addWidget(new QLabel(" Session:", this));
  SessionCombo = EditableCombo(this);
  session->addWidget(SessionCombo, 1);
  top->addLayout(session);
  top->addWidget(BuildFolderLines());
  top->addWidget(BuildOptions());
  top->addWidget(BuildControl());
}

QWidget* FolderCompareDialog::BuildFolderLines() {
  auto* box = new QWidget(this);
  auto* g = new QGridLayout(box);
  LeftPreScanTitle = new QLabel("FolderL:", box);
  RightPreScanTitle = new QLabel("FolderR:", box);
  LeftFolderCombo = EditableCombo(box);
  RightFolderCombo = EditableCombo(box);
  LeftFolderCombo->setToolTip(" Left pane folder ");
  RightFolderCombo->setToolTip(" Right pane folder ");
  PairListCombo = EditableCombo(box);
  PairListText = new QPlainTextEdit(box);
  PairListText->setMaximumHeight(60);
  BrowseLeftButton = new QToolButton(box);
  BrowseRightButton = new QToolButton(box);
  BrowseLeftButton->setText("...");
  BrowseRightButton->setText("...");
  BrowseLeftButton->setToolTip(" Select left pane folder ... ");
  BrowseRightButton->setToolTip(" Select right pane folder ... ");
  SwapButton = new QToolButton(box);
  SwapButton->setText("\u21c5");
  SwapButton->setToolTip(" Swap folders ");
  EditPairListButton = new QPushButton("Edit", box);
  EditPairListButton->setToolTip(" Edit the Folder Pair List (with external Editor) ");
  g->addWidget(LeftPreScanTitle, 0, 0);
  g->addWidget(LeftFolderCombo, 0, 1);
  // The pair list combo shares this cell with the left folder combo, and the memo below shares the
  // right combo's cell. SetListMode shows exactly one of each pair.
  g->addWidget(PairListCombo, 0, 1);
  g->addWidget(BrowseLeftButton, 0, 2);
  g->addWidget(EditPairListButton, 0, 3);
  PairListHelpButton = new QPushButton("?", box);
  PairListHelpButton->setFlat(true);
  PairListHelpButton->setToolTip(" Click here to get help for \"Folder Pair Lists (FPL)\" ");
  g->addWidget(PairListHelpButton, 1, 3);
  // Swap spans both rows of column 3, over the Edit and help buttons. It is visible only in
  // single-pair mode, and they are visible only in list mode.
  g->addWidget(SwapButton, 0, 3, 2, 1);
  g->addWidget(RightPreScanTitle, 1, 0);
  g->addWidget(RightFolderCombo, 1, 1);
  g->addWidget(PairListText, 1, 1);
  g->addWidget(BrowseRightButton, 1, 2);
  UsePairListCheck = new QCheckBox("Use a Folder Pair List (FPL)", box);
  g->addWidget(UsePairListCheck, 2, 1);
  g->addWidget(new QLabel("Compare only files that match the following filter  (* = all):", box), 3,
               0, 1, 3);
  IncludeMasksCombo = EditableCombo(box);
  IncludeMasksCombo->setToolTip(
      " You can enter up to 10 filter patterns, separated by semicolon (e.g.: *.pas;p1*.ini) ");
  g->addWidget(IncludeMasksCombo, 4, 0, 1, 3);
  g->addWidget(new QLabel("Exclude all files that match the following filter:", box), 5, 0, 1, 3);
  ExcludeMasksCombo = EditableCombo(box);
  ExcludeMasksCombo->setToolTip(
      " You can enter up to 10 filter patterns, separated by semicolon (e.g.: *.bak;test*.~*) ");
  g->addWidget(ExcludeMasksCombo, 6, 0, 1, 3);
  MoreFiltersButton = new QPushButton(Multiline(" More \rFilters"), box);
  g->addWidget(MoreFiltersButton, 4, 3, 3, 1);
  return box;
}

QWidget* FolderCompareDialog::BuildOptions() {
  auto* box = new QWidget(this);
  auto* g = new QGridLayout(box);
  SubfoldersCheck = new QCheckBox("Compare subfolders", box);
  CompareDatesCheck = new QCheckBox("Compare file timestamp", box);
  LeftOnlyCheck = new QCheckBox("Consider only files in left folder", box);
  NoReadCacheCheck = new QCheckBox("Disable read cache", box);
  PerformanceGraphCheck = new QCheckBox("Show Performance Graph", box);
  g->addWidget(SubfoldersCheck, 0, 0);
  g->addWidget(CompareDatesCheck, 1, 0);
  g->addWidget(LeftOnlyCheck, 2, 0);
  g->addWidget(NoReadCacheCheck, 3, 0);
  g->addWidget(PerformanceGraphCheck, 4, 0);
  AttributesGroup = new QWidget(box);
  auto* attrs = new QHBoxLayout(AttributesGroup);
  attrs->addWidget(new QLabel("   Compare file attributes ", AttributesGroup));
  ReadOnlyAttributeCheck = new QCheckBox("R", AttributesGroup);
  HiddenAttributeCheck = new QCheckBox("H", AttributesGroup);
  SystemAttributeCheck = new QCheckBox("S", AttributesGroup);
  ArchiveAttributeCheck = new QCheckBox("A", AttributesGroup);
  for (QCheckBox* c :
       {ReadOnlyAttributeCheck, HiddenAttributeCheck, SystemAttributeCheck, ArchiveAttributeCheck})
    attrs->addWidget(c);
  g->addWidget(AttributesGroup, 0, 1, 1, 2);
  g->addWidget(new QLabel("Compare mode:", box), 1, 1);
  ContentLevelSlider = new QSlider(Qt::Horizontal, box);
  // Levels 0 to 8. ApplySession clamps stored values to this range, and at level 0
  // ContentLevelChanged disables the buffer, cache, graph and progress controls.
  ContentLevelSlider->setRange(0, 8);
  ContentLevelLabel = new QLabel(box);
  g->addWidget(ContentLevelSlider, 1, 2);
  g->addWidget(ContentLevelLabel, 2, 2);
  g->addWidget(new QLabel("File buffer size:", box), 3, 1);
  BufferSizeSlider = new QSlider(Qt::Horizontal, box);
  // An index from 0 to 7 whose size BlockSizeLabel names; RunDialog and ApplySession clamp to the
  // same range.
  BufferSizeSlider->setRange(0, 7);
  BufferSizeLabel = new QLabel(box);
  g->addWidget(BufferSizeSlider, 3, 2);
  g->addWidget(BufferSizeLabel, 3, 3);
  return box;
}

QWidget* FolderCompareDialog::BuildControl() {
  auto* box = new QWidget(this);
  auto* v = new QVBoxLayout(box);
  auto* msg = new QHBoxLayout;
  ErrorTitle = new QLabel(box);
  ErrorTextLabel = new QLabel(box);
  ErrorTextLabel->setWordWrap(true);
  // The dialog keeps its width whatever the message.
  ErrorTextLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  msg->addWidget(ErrorTitle);
  msg->addWidget(ErrorTextLabel, 1);
  v->addLayout(msg);
  auto* scan = new QHBoxLayout;
  ScanFileLabel = new QLabel(box);
  PreScanTimeLabel = new QLabel(box);
  scan->addWidget(ScanFileLabel, 1);
  scan->addWidget(PreScanTimeLabel);
  v->addLayout(scan);
  v->addWidget(BuildPreScanInfo(box));
  v->addWidget(BuildRunInfo(box));
  // Receives the run's error count text in FinishDisplay; it is hidden when that text is empty.
  ErrorLabel = new QLabel(box);
  ErrorLabel->setStyleSheet("color: red; font-weight: bold");
  v->addWidget(ErrorLabel);
  auto* buttons = new QHBoxLayout;
  OkButton = new QPushButton("Start", box);
  PauseButton = new QPushButton("Pause", box);
  SkipFileButton = new QPushButton(Multiline("Skip\rthis file"), box);
  ShowLogButton = new QPushButton(Multiline("View\rLogfile"), box);
  CancelButton = new QPushButton("Cancel", box);
  for (QPushButton* b : {OkButton, PauseButton, SkipFileButton, ShowLogButton, CancelButton})
    buttons->addWidget(b);
  v->addLayout(buttons);
  OkButton->setDefault(true);
  return box;
}

void FolderCompareDialog::Connect() {
  connect(OkButton, &QPushButton::clicked, this, [this] { OkClicked(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelClicked(); });
  connect(PauseButton, &QPushButton::clicked, this, [this] { TogglePause(); });
  connect(SkipFileButton, &QPushButton::clicked, this, [this] { SkipCurrentFile(); });
  connect(ShowLogButton, &QPushButton::clicked, this, [this] {
    if (OnShowLog) OnShowLog();
  });
  connect(SwapButton, &QToolButton::clicked, this, [this] { SwapFolders(); });
  connect(MoreFiltersButton, &QPushButton::clicked, this, [this] { ToggleMoreFilters(); });
  connect(BrowseLeftButton, &QToolButton::clicked, this, [this] { OpenFolderClick(1); });
  connect(BrowseRightButton, &QToolButton::clicked, this, [this] { OpenFolderClick(2); });
  connect(UsePairListCheck, &QCheckBox::clicked, this, [this] { ToggleUsePairList(); });
  connect(PerformanceGraphCheck, &QCheckBox::toggled, this, [this] { TogglePerformanceGraph(); });
  connect(SessionCombo, &QComboBox::activated, this, [this](int i) { SessionSelected(i); });
  connect(PairListCombo, &QComboBox::editTextChanged, this, [this] { PairListChanged(); });
  connect(EditPairListButton, &QPushButton::clicked, this, [this] { EditPairList(); });
  connect(PairListHelpButton, &QPushButton::clicked, this, [this] { ShowPairListHelp(); });
  connect(ContentLevelSlider, &QSlider::valueChanged, this, [this] { ContentLevelChanged(); });
  // The index goes into Settings and, when a run exists, into the run's own settings, so a change
  // made during a run reaches it too.
  connect(BufferSizeSlider, &QSlider::valueChanged, this, [this](int v) {
    Settings.FolderBufferSizeIndex = v;
    if (Run_) Run_->Settings().FolderBufferSizeIndex = v;
    BufferSizeLabel->setText(Q(BlockSizeLabel(v)));
  });
  // These checks feed the content level's hint, so they refresh it through ContentLevelChanged.
  for (QCheckBox* c : {CompareDatesCheck, ReadOnlyAttributeCheck, HiddenAttributeCheck,
                       SystemAttributeCheck, ArchiveAttributeCheck})
    connect(c, &QCheckBox::toggled, this, [this] { ContentLevelChanged(); });
  // Every input that changes what the pre-scan would find goes through FolderChanged.
  // FolderChanged disables Start and restarts the 600 ms single-shot delay, so typing several
  // characters leads to one pre-scan after the last one.
  for (QComboBox* c : {LeftFolderCombo, RightFolderCombo, IncludeMasksCombo, ExcludeMasksCombo})
    connect(c, &QComboBox::editTextChanged, this, [this] { FolderChanged(); });
  // The right folder combo also calls RightFolderChanged, which reports an empty FolderR while the
  // dialog waits.
  connect(RightFolderCombo, &QComboBox::editTextChanged, this, [this] { RightFolderChanged(); });
  connect(SubfoldersCheck, &QCheckBox::toggled, this, [this] { FolderChanged(); });
  connect(PairListText, &QPlainTextEdit::textChanged, this, [this] { FolderChanged(); });
  PreScanDelayTimer.setSingleShot(true);
  PreScanDelayTimer.setInterval(600);
  // When the delay runs out, StopPreScan starts a new pre-scan of the current inputs.
  connect(&PreScanDelayTimer, &QTimer::timeout, this, [this] { StopPreScan(); });
  connect(&DisplayUpdateTimer, &QTimer::timeout, this,
          [this] { DisplayUpdateTick(&DisplayUpdateTimer); });
  // eventFilter watches the filter window's show and hide events to keep the More/Less button in
  // step.
  if (Filters_) Filters_->installEventFilter(this);
  if (Filters_)
    Filters_->OnFiltersChanged = [this] {
      UpdateFilterSummary();
      FolderChanged();
    };
}

void FolderCompareDialog::LoadHistories() {
  FillCombo(LeftFolderCombo, Settings.LeftFolderHistory, false);
  FillCombo(RightFolderCombo, Settings.RightFolderHistory, false);
  FillCombo(PairListCombo, Settings.PairListHistory, false);
  FillCombo(IncludeMasksCombo, Settings.IncludeMaskHistory, false);
  FillCombo(SessionCombo, Settings.SessionNameHistory, false);
  FillCombo(ExcludeMasksCombo, Settings.ExcludeMaskHistory, true);
  if (Filters_) FillCombo(Filters_->ExcludedFoldersCombo, Settings.ExcludeFolderMaskHistory, true);
  // An empty session history starts with the session name "Default".
  SessionCombo->setEditText(SessionCombo->count() > 0 ? SessionCombo->itemText(0) : "Default");
}

void FolderCompareDialog::ApplySession(const FolderSessionState& s) {
  // Disarmed while the controls are set one by one, since each change would otherwise restart the
  // pre-scan delay. The previous value is restored at the end rather than forced on.
  const bool armed = PreScanArmed;
  PreScanArmed = false;
  LeftFolderCombo->setEditText(Q(s.FolderL));
  RightFolderCombo->setEditText(Q(s.FolderR));
  IncludeMasksCombo->setEditText(Q(s.IncludeMasks));
  ExcludeMasksCombo->setEditText(Q(s.ExcludeMasks));
  PairListCombo->setEditText(Q(s.FolderPairList));
  QStringList params;
  for (const std::string& p : s.Params) params << Q(p);
  PairListText->setPlainText(params.join('\n'));
  CompareDatesCheck->setChecked(s.ChkDate);
  // Attribute bits: 1 read-only, 2 hidden, 4 system, 32 archive; SessionState packs the same bits.
  ReadOnlyAttributeCheck->setChecked(s.AttrMask & 1);
  HiddenAttributeCheck->setChecked(s.AttrMask & 2);
  SystemAttributeCheck->setChecked(s.AttrMask & 4);
  ArchiveAttributeCheck->setChecked(s.AttrMask & 32);
  SubfoldersCheck->setChecked(s.SubFolder);
  if (Filters_) Filters_->ExcludedFoldersCombo->setEditText(Q(s.ExcludedFolders));
  LeftOnlyCheck->setChecked(s.Folder1Only);
  UsePairListCheck->setChecked(s.UseFPL);
  NoReadCacheCheck->setChecked(s.DisRdCache);
  PerformanceGraphCheck->setChecked(s.PerfGraph);
  // Stored values outside the sliders' ranges are clamped; for example, a CompareMode of 12 shows
  // as 8.
  ContentLevelSlider->setValue(std::clamp(s.CompareMode, 0, 8));
  BufferSizeSlider->setValue(std::clamp(s.BufSize, 0, 7));
  BufferSizeLabel->setText(Q(BlockSizeLabel(BufferSizeSlider->value())));
  // Called directly because setChecked does not emit clicked, the signal ToggleUsePairList is
  // connected to.
  SetListMode(s.UseFPL);
  ContentLevelChanged();
  PreScanArmed = armed;
}

FolderSessionState FolderCompareDialog::SessionState() const {
  FolderSessionState s;
  s.FolderL = S(LeftFolderCombo->currentText());
  s.FolderR = S(RightFolderCombo->currentText());
  s.IncludeMasks = S(IncludeMasksCombo->currentText());
  s.ExcludeMasks = S(ExcludeMasksCombo->currentText());
  s.FolderPairList = S(PairListCombo->currentText());
  s.Params = MemoLines(PairListText);
  s.ChkDate = CompareDatesCheck->isChecked();
  // For example, read-only and archive checked give 1 | 32 = 33.
  s.AttrMask =
      (ReadOnlyAttributeCheck->isChecked() ? 1 : 0) | (HiddenAttributeCheck->isChecked() ? 2 : 0) |
      (SystemAttributeCheck->isChecked() ? 4 : 0) | (ArchiveAttributeCheck->isChecked() ? 32 : 0);
  s.SubFolder = SubfoldersCheck->isChecked();
  if (Filters_) s.ExcludedFolders = S(Filters_->ExcludedFoldersCombo->currentText());
  s.Folder1Only = LeftOnlyCheck->isChecked();
  s.UseFPL = UsePairListCheck->isChecked();
  s.DisRdCache = NoReadCacheCheck->isChecked();
  s.PerfGraph = PerformanceGraphCheck->isChecked();
  s.CompareMode = ContentLevelSlider->value();
  s.BufSize = BufferSizeSlider->value();
  // Filter settings come from Settings, not from the filter window's controls.
  s.Filters = FilterSettingsFrom(Settings);
  return s;
}

void FolderCompareDialog::TakeOptionsIntoSettings() {
  Settings.FolderContentLevel = ContentLevelSlider->value();
  Settings.FolderCompareTimes = CompareDatesCheck->isChecked();
  Settings.FolderAttributeMask = static_cast<std::uint8_t>(SessionState().AttrMask);
  Settings.FolderIncludeSubfolders = SubfoldersCheck->isChecked();
  // Settings holds the opposite sense: both sides are compared unless only the left folder is
  // considered.
  Settings.FolderCompareBothSides = !LeftOnlyCheck->isChecked();
  Settings.FolderUsePairList = UsePairListCheck->isChecked();
  Settings.FolderBufferSizeIndex = BufferSizeSlider->value();
}

FolderCompareOptions FolderCompareDialog::Options() const {
  FolderCompareOptions o;
  o.FolderL = S(LeftFolderCombo->currentText());
  o.FolderR = S(RightFolderCombo->currentText());
  o.Include = S(IncludeMasksCombo->currentText());
  // An empty include mask means all files.
  if (o.Include.empty()) o.Include = "*";
  o.Exclude = S(ExcludeMasksCombo->currentText());
  if (Filters_) o.FolderExclude = S(Filters_->ExcludedFoldersCombo->currentText());
  o.ListMode = UsePairListCheck->isChecked();
  o.ListFile = S(PairListCombo->currentText());
  o.ListParams = MemoLines(PairListText);
  o.NoCache = NoReadCacheCheck->isChecked();
  o.Interactive = Interactive;
  return o;
}

void FolderCompareDialog::PushCombo(QComboBox* combo, bool allowEmpty, int& oldIndex) {
  // oldIndex is reset first, so a combo that is skipped reports 0.
  oldIndex = 0;
  if (!combo || (combo->currentText().isEmpty() && !allowEmpty)) return;
  ComboAddToHistory(combo, oldIndex, kHistoryCount - 1);
}

void FolderCompareDialog::PushHistories() {
  int old = 0;
  const bool armed = PreScanArmed;
  PreScanArmed = false;
  PushCombo(LeftFolderCombo, false, old);
  PushCombo(RightFolderCombo, false, old);
  PushCombo(PairListCombo, false, old);
  // old still holds the pair list combo's result here, so this step must come straight after that
  // push, because later pushes overwrite it. The parameter history follows the list history's
  // order, and its top entry takes the memo's lines as comma text cut to 255 characters.
  if (old > 0 || !PairListCombo->currentText().isEmpty()) {
    MoveHistoryEntryToTop(Settings.PairListParamHistory, old);
    Settings.PairListParamHistory[0] = ToCommaText(MemoLines(PairListText)).substr(0, 255);
  }
  PushCombo(IncludeMasksCombo, false, old);
  // Empty exclude masks are allowed into the history, to match FillCombo's keepEmpty for these
  // lists.
  PushCombo(ExcludeMasksCombo, true, old);
  if (Filters_) PushCombo(Filters_->ExcludedFoldersCombo, true, old);
  StoreCombo(LeftFolderCombo, Settings.LeftFolderHistory);
  StoreCombo(RightFolderCombo, Settings.RightFolderHistory);
  StoreCombo(PairListCombo, Settings.PairListHistory);
  StoreCombo(IncludeMasksCombo, Settings.IncludeMaskHistory);
  StoreCombo(ExcludeMasksCombo, Settings.ExcludeMaskHistory);
  if (Filters_) StoreCombo(Filters_->ExcludedFoldersCombo, Settings.ExcludeFolderMaskHistory);
  PreScanArmed = armed;
}

void FolderCompareDialog::StoreSessionHistory() {
  const FolderSessionState state = SessionState();
  // A state or name that SessionStoreError objects to is not stored, and its name is not pushed
  // either.
  if (!SessionStoreError(state, S(SessionCombo->currentText())).empty()) return;
  int old = 0;
  PushCombo(SessionCombo, false, old);
  StoreSessionData(Settings.SessionDataHistory, old, state);
  StoreCombo(SessionCombo, Settings.SessionNameHistory);
}

// ---- Message area ----

void FolderCompareDialog::ShowMessage(const char* title, const std::string& text,
                                      const char* colour, bool error) {
  // A warning never replaces an error already shown. An error with empty text clears the error
  // flag and the title.
  if (!error && ErrorShown) return;
  Message_ = text;
  ErrorShown = error && !text.empty();
  ErrorTitle->setText(text.empty() ? QString() : QString(title));
  ErrorTitle->setStyleSheet(QString("color: %1; font-weight: bold").arg(colour));
  ErrorTextLabel->setText(ShownMessage(text));
  ErrorTextLabel->setStyleSheet(QString("color: %1; font-weight: bold").arg(colour));
}

// A message as the message area shows it: each line cut to what the area
// can show, so that a message quoting a huge line neither widens the dialog
// nor takes long to lay out.
QString FolderCompareDialog::ShownMessage(const std::string& text) {
  // Lines split at both \r and \n and rejoin with \n. For example, a 450-character line shows as
  // its first 300 characters followed by " ...".
  constexpr qsizetype kLine = 300;
  QStringList lines = Q(text).replace('\r', '\n').split('\n');
  for (QString& line : lines)
    if (line.size() > kLine) line = line.left(kLine) + " ...";
  return lines.join('\n');
}

void FolderCompareDialog::ClearMessage() {
  ErrorShown = false;
  Message_.clear();
  ErrorTitle->clear();
  ErrorTextLabel->clear();
}

// ---- The run ----

bool FolderCompareDialog::CompareFolders(int interactive, int historyIndex) {
  // A historyIndex of -2 marks a silent run; 0 or more selects that entry of the folder histories
  // in RunDialog.
  Interactive = interactive != 0;
  Silent = historyIndex == -2;
  PreScanTimeLabel->setVisible(Settings.ShowTimings);
  // A fresh run for every compare, given the settings, the retry policy, the logs and this dialog
  // as its host.
  Run_ = std::make_unique<FolderCompareRun>(Settings, *Retry_, Logs_, *this);
  Run_->SetTickSource(Ticks);
  bool result = false;
  // RunDialog returns false when the wait ended without a running state. Only the pre-scan is
  // stopped then, and the cleanup below still runs.
  if (!RunDialog(historyIndex)) {
    Run_->StopPreScan();
  } else {
    if (Host_) Host_->ClearFolderView();
    ResetRunDisplay();
    FitHeight();
    ErrorDlg_->Reset(y() + height() / 2 - ErrorDlg_->height() / 2, x() + 50);
    Cancelled_ = false;
    StartGraphFeed();
    SetDisplayTimerMode(1);
    Run_->Run();
    SetDisplayTimerMode(3);  // the final update
    FinishDisplay();
    FitHeight();
    // The title reports a cancel both after Cancel and after a run that hit its maximum entry
    // count.
    setWindowTitle(Cancelled_ || Run_->MaxEntryHit() ? " Compare Folders canceled "
                                                     : " Compare Folders completed ");
    SetDisplayTimerMode(2);
    ShowResultInMainWindow();
    result = true;
    // After the result is shown, the dialog stays open for Close unless the run had no errors and
    // auto-close is set. It waits until FolderCompareState turns idle, then sets idle itself.
    if (FolderCompareState != cfsIdle) {
      if (Run_->Counters().Errors == 0 && Settings.FolderAutoCloseDialog)
        FolderCompareState = cfsIdle;
      if (!Silent) activateWindow();
      DialogWait(*this, Wait_).Run([] { return FolderCompareState == cfsIdle; });
      FolderCompareState = cfsIdle;
    }
    SetDisplayTimerMode(3);
    CompareInfoPanel->hide();
  }
  // Reached on both paths: the graph, pulse and filter window are closed, the session is stored,
  // and the position is kept only while the dialog is visible.
  CloseGraph();
  UnbindPulse();
  StoreSessionHistory();
  HideFilters();
  if (isVisible()) LastPlace_ = pos();
  hide();
  return result;
}

void FolderCompareDialog::HideFilters() {
  if (Filters_) Filters_->SlideOut(true, this);
  SetFiltersShown(false);
}

void FolderCompareDialog::SetFiltersShown(bool shown) {
  FiltersShown_ = shown;
  MoreFiltersButton->setText(Multiline(shown ? " Less \rFilters" : " More \rFilters"));
  UpdateFilterSummary();
}

QRect FolderCompareDialog::GraphFrame() const {
  return Graph_ && Graph_->isVisible() ? Graph_->frameGeometry() : QRect();
}

bool FolderCompareDialog::RunDialog(int historyIndex) {
  // A silent run binds no pulse and shows no dialog. The state turns to waiting first, because
  // StopPreScan and RightFolderChanged act only in that state.
  if (!Silent) BindPulse();
  FolderCompareState = cfsWaiting;
  ClearMessage();
  SetRunning(false);
  setWindowTitle(UsePairListCheck->isChecked()
                     ? " Compare Folders using a \"Folder Pair List (FPL)\" "
                     : " Compare Folders using a single folder pair");
  ErrorLabel->hide();
  CompareInfoPanel->hide();
  // The last run's pre-scan count is not this pre-scan's.
  ScanFileLabel->clear();
  OkButton->setText("Start");
  CancelButton->setText("Cancel");
  CancelButton->show();  // the last run's Close stood in its place
  // The buffer index comes back from Settings, clamped to the slider's range.
  BufferSizeSlider->setValue(std::clamp(Settings.FolderBufferSizeIndex, 0, 7));
  ContentLevelChanged();
  UpdateFilterSummary();
  // Without the run's figures the dialog is as high as its controls again.
  FitHeight();
  if (!Silent) {
    // Where it stood the last time, as the user left it: shown again, a
    // dialog is otherwise centred anew (the first time without its frame).
    if (LastPlace_) move(*LastPlace_);
    show();
    KeepOnScreen(this);
    raise();
    PumpNow();
    // A silent run keeps it for the next time the dialog shows.
    if (!SessionNote_.empty())
      NotifyMessage(MessageKind::Warning, " Velloran ", std::exchange(SessionNote_, {}));
  }
  // A history index forces single-pair mode and selects that entry in each folder combo that has
  // it. A non-interactive start also resets the session name to "Default".
  if (historyIndex >= 0) {
    if (!Interactive) SessionCombo->setEditText("Default");
    UsePairListCheck->setChecked(false);
    SetListMode(false);
    if (historyIndex < LeftFolderCombo->count()) LeftFolderCombo->setCurrentIndex(historyIndex);
    if (historyIndex < RightFolderCombo->count()) RightFolderCombo->setCurrentIndex(historyIndex);
  }
  // The first pre-scan starts here directly; arming afterwards lets only later edits queue further
  // scans.
  StopPreScan();
  PreScanArmed = true;
  CreateGraph();
  // A non-interactive compare waits for the pre-scan and presses Start itself when it found items;
  // otherwise it waits like an interactive one.
  if (!Interactive) {
    Delay(50);
    if (Run_->PreScanRunning()) WaitWhileRunning(Run_->PreScanFlags().Running);
    if (Run_->PreScanItems()) OkClicked();
  }
  DialogWait wait(*this, Wait_);
  const auto preScanToShow = [this] { return Run_->PreScanFlags().Done.load() && !PreScanShown_; };
  while (FolderCompareState == cfsWaiting) {
    // Woken by a state change, a changed pair list file, or a finished pre-scan not yet shown.
    wait.Run(
        [&] { return FolderCompareState != cfsWaiting || ListChanged_.load() || preScanToShow(); });
    // As a typed change: Start waits for the list's new reading.
    if (ListChanged_.exchange(false)) FolderChanged();
    if (preScanToShow()) {
      PreScanShown_ = true;
      DisplayUpdateTick(nullptr);
      // Elapsed milliseconds are cut to whole seconds; for example, 75400 ms shows as 75 seconds
      // in SecondsToHMS's form.
      PreScanTimeLabel->setText(Q(
          "PreScan: " + SecondsToHMS(static_cast<std::uint32_t>(PreScanClock_.elapsed() / 1000))));
    }
    // Hidden, or its window gone: nobody is left to press Start.
    if (FolderCompareState == cfsWaiting && (!isVisible() || wait.ParentGone()))
      FolderCompareState = cfsIdle;
  }
  PreScanArmed = false;
  SetPreScanDisplay(false);
  // True only when the state is running as the wait ends; Cancel, hiding or a closed parent give
  // false.
  return FolderCompareState == cfsRunning;
}

void FolderCompareDialog::StopPreScan() {
  // Only a waiting dialog with a run pre-scans. A call made while a scan is being started restarts
  // the delay timer instead, so the newest inputs get scanned afterwards.
  if (!Run_ || FolderCompareState != cfsWaiting) return;
  if (PreScanBusy) {
    PreScanDelayTimer.start();
    return;
  }
  PreScanBusy = true;
  ClearMessage();
  PreScanShown_ = false;
  PreScanClock_.start();
  // The pre-scan reads its own copy of the options.
  ProgramSettings& s = Run_->Settings();
  // The run's settings are refreshed from the global ones, then overlaid with the control values
  // that Settings may not hold yet.
  s = Settings;
  s.FolderIncludeSubfolders = SubfoldersCheck->isChecked();
  s.FolderContentLevel = ContentLevelSlider->value();
  s.FolderCompareBothSides = !LeftOnlyCheck->isChecked();
  SetPreScanDisplay(true);
  Run_->StartPreScan(Options());
  // Called after the pre-scan start, which follows ClearMessage, so a missing FolderR is reported
  // again for this scan.
  RightFolderChanged();
  PreScanBusy = false;
  // Start stands for the inputs just scanned: enabled only where they hold
  // no error (a list read again by the watcher may also have mended one).
  OkButton->setEnabled(!ErrorShown);
}

void FolderCompareDialog::RightFolderChanged() {
  if (FolderCompareState != cfsWaiting || UsePairListCheck->isChecked() || ErrorShown) return;
  if (RightFolderCombo->currentText().isEmpty()) ShowError("Missing path for FolderR!");
}

void FolderCompareDialog::FolderChanged() {
  // Ignored while disarmed, that is during the dialog's own control updates. Start stays disabled
  // until the delayed pre-scan has run and shown no error.
  if (!PreScanArmed) return;
  OkButton->setEnabled(false);
  PreScanDelayTimer.start();
}

void FolderCompareDialog::OkClicked() {
  ClearMessage();
  // In the cfsCancel state the button only returns the dialog to idle and wakes the wait.
  if (FolderCompareState == cfsCancel) {
    FolderCompareState = cfsIdle;
    WakeWait();
    return;
  }
  if (FolderCompareState != cfsWaiting || !Run_) return;
  PreScanDelayTimer.stop();
  // The left-only choice is copied into the run's settings before Start is called.
  Run_->Settings().FolderCompareBothSides = !LeftOnlyCheck->isChecked();
  if (!Run_->Start()) {
    // A list that cannot be read, or a left folder that is not there: Start
    // waits for the next pre-scan.
    if (UsePairListCheck->isChecked() || !Run_->LeftFolderOK()) OkButton->setEnabled(false);
    // A missing right folder without a question: the next Start asks.
    if (ErrorShown) Interactive = true;
    return;
  }
  // On success the filter controls are applied, the histories pushed and, unless silent, the
  // options taken into Settings; the run's own settings then receive the controls' current values.
  if (!Silent && Filters_) Filters_->ApplyControls();
  PushHistories();
  if (!Silent) TakeOptionsIntoSettings();
  ProgramSettings& s = Run_->Settings();
  s.FolderContentLevel = ContentLevelSlider->value();
  s.FolderCompareTimes = CompareDatesCheck->isChecked();
  s.FolderAttributeMask = static_cast<std::uint8_t>(SessionState().AttrMask);
  s.FolderBufferSizeIndex = BufferSizeSlider->value();
  // The filters are taken: the run needs no more of the window.
  if (FiltersShown_) HideFilters();
  // The dialog's wait for Start ends now.
  WakeWait();
}

void FolderCompareDialog::CancelClicked() {
  // While running, Cancel asks the run to stop and the dialog stays until the run ends; in any
  // other state it ends the dialog's wait as idle.
  if (FolderCompareState == cfsRunning && Run_) {
    Cancelled_ = true;
    Run_->Cancel();
  } else
    FolderCompareState = cfsIdle;
  WakeWait();
  UpdateFilterSummary();
}

void FolderCompareDialog::TogglePause() {
  Paused = !Paused;
  // The run holds still at its next check and tells the display (RunPaused).
  if (Run_) Run_->SetPaused(Paused);
  PauseButton->setText(Paused ? Multiline("Con-\r tinue ") : QString("Pause"));
  const QString title = windowTitle();
  // " : Paused " is 10 characters, so cutting 10 from the end restores the title. The endsWith
  // checks keep a repeated toggle from adding the suffix twice.
  if (Paused && !title.endsWith(" : Paused "))
    setWindowTitle(title + " : Paused ");
  else if (!Paused && title.endsWith(" : Paused "))
    setWindowTitle(title.left(title.size() - 10));
  WakeWait();
}

void FolderCompareDialog::SkipCurrentFile() {
  if (Run_) Run_->SkipFile();
  // Hidden once pressed; PumpNow paints that at once while the run goes on.
  SkipFileButton->hide();
  PumpNow();
}

void FolderCompareDialog::SwapFolders() {
  const QString l = LeftFolderCombo->currentText();
  LeftFolderCombo->setEditText(RightFolderCombo->currentText());
  RightFolderCombo->setEditText(l);
  // The pre-scan restarts at once rather than after the typing delay.
  StopPreScan();
}

void FolderCompareDialog::ToggleMoreFilters() {
  if (!Filters_) return;
  const bool opening = !FiltersShown_;
  if (opening) {
    // Placed beside this dialog, away from the graph's frame and the area of the Start and Cancel
    // buttons.
    Filters_->SlideIn(this, GraphFrame(), GlobalBounds({OkButton, CancelButton}));
    // Where "More Filters" found no place clear of the graph, the graph
    // (which can shrink) gives way.
    if (GraphFrame().intersects(Filters_->frameGeometry())) PlaceGraph();
  } else
    Filters_->SlideOut(false, this);
  SetFiltersShown(opening);
}

void FolderCompareDialog::UpdateFilterSummary() {
  if (!Filters_) return;
  FilterSummary summary = fsNone;
  // Erroneous filters take precedence: invalid settings colour the button red even when filters
  // are also active.
  if (!CheckFilters(FilterSettingsFrom(Settings)).Ok())
    summary = fsErroneous;
  else if (Filters_->AnyFilterActive())
    summary = fsActive;
  MoreFiltersButton->setToolTip(Q(MoreFiltersHint(FiltersShown_, summary)));
  MoreFiltersButton->setStyleSheet(summary == fsErroneous ? "color: red"
                                   : summary == fsActive  ? "color: #c06000"
                                                          : "");
}

void FolderCompareDialog::ToggleUsePairList() {
  Settings.FolderUsePairList = UsePairListCheck->isChecked();
  SetListMode(UsePairListCheck->isChecked());
  if (PreScanArmed) StopPreScan();
}

void FolderCompareDialog::SetListMode(bool on) {
  setWindowTitle(on ? " Compare Folders using a \"Folder Pair List (FPL)\" "
                    : " Compare Folders using a single folder pair");
  LeftPreScanTitle->setText(on ? "FPList:" : "FolderL:");
  RightPreScanTitle->setText(on ? "Params:" : "FolderR:");
  BrowseLeftButton->setToolTip(on ? " Select a Folder Pair List ... "
                                  : "  Select left pane folder ... ");
  LeftFolderCombo->setVisible(!on);
  RightFolderCombo->setVisible(!on);
  SwapButton->setVisible(!on);
  BrowseRightButton->setVisible(!on);
  PairListCombo->setVisible(on);
  PairListText->setVisible(on);
  EditPairListButton->setVisible(on);
  PairListHelpButton->setVisible(on);
  // Every list line carries its own "+s".
  SubfoldersCheck->setEnabled(!on);
  // The list read for the pre-scan named itself in the main window's title;
  // a single pair does not compare it.
  if (!on && Host_ && Host_->HostWidget().windowTitle().contains("(Folder Pair List: "))
    Host_->RestoreCaption();
}

void FolderCompareDialog::OpenFolderClick(int which) {
  // In list mode the left browse button picks a .fpl file instead of a folder. A cancelled file
  // dialog returns an empty name and changes nothing.
  if (which == 1 && UsePairListCheck->isChecked()) {
    const QString f = QFileDialog::getOpenFileName(this, " Select a Folder Pair List ",
                                                   PairListCombo->currentText(), "*.fpl");
    if (!f.isEmpty()) PairListCombo->setEditText(f);
    return;
  }
  QComboBox* combo = which == 1 ? LeftFolderCombo : RightFolderCombo;
  std::string folder = S(combo->currentText());
  const char* caption =
      which == 1 ? " Select left pane folder ... " : " Select right pane folder ... ";
  // The combo changes only when the browser returns true.
  if (BrowseFolder && BrowseFolder(caption, folder)) combo->setEditText(Q(folder));
}

void FolderCompareDialog::ContentLevelChanged() {
  const int level = ContentLevelSlider->value();
  // Written to Settings at once, not only at Start.
  Settings.FolderContentLevel = level;
  ContentLevelLabel->setText(Q(ContentLevelName(level)));
  const bool anyAttr = ReadOnlyAttributeCheck->isChecked() || HiddenAttributeCheck->isChecked() ||
                       SystemAttributeCheck->isChecked() || ArchiveAttributeCheck->isChecked();
  const QString hint = Q(ContentLevelHint(level, CompareDatesCheck->isChecked(), anyAttr));
  ContentLevelLabel->setToolTip(hint);
  ContentLevelSlider->setToolTip(hint);
  // Level 0 disables the cache, graph, buffer and progress controls together.
  const bool content = level > 0;
  for (QWidget* w : std::initializer_list<QWidget*>{
           NoReadCacheCheck, PerformanceGraphCheck, BufferSizeLabel, BufferSizeSlider,
           PreScanTotalLabel, PreScanTotalTitle, FileNameTitle, FileNameLabel, FileProgressBar,
           BytesPerSecondLabel, TotalBytesLabel, TotalBytesTitle})
    w->setEnabled(content);
  ShowGraph();
  // A running compare receives the level change as well.
  if (FolderCompareState == cfsRunning && Run_) Run_->SetContentLevel(level);
}

void FolderCompareDialog::SetRunning(bool running) {
  // Swap is shown only when not running and in single-pair mode.
  SwapButton->setVisible(!running && !UsePairListCheck->isChecked());
  OkButton->setVisible(!running);
  AttributesGroup->setVisible(!running);
  LeftOnlyCheck->setVisible(!running);
  PauseButton->setVisible(running);
  PauseButton->setEnabled(running);
  // Skip appears only once a file takes long (the display's countdown).
  SkipFileButton->setVisible(false);
  ShowLogButton->setVisible(false);
}

void FolderCompareDialog::FitHeight() {
  // Panels shown or hidden while the dialog was hidden left stale sizes.
  for (QWidget* w : findChildren<QWidget*>()) w->updateGeometry();
  // Layouts are invalidated and the top one activated, so sizeHint below is computed for the
  // panels now shown; the width stays and only the height follows.
  for (QLayout* l : findChildren<QLayout*>()) l->invalidate();
  layout()->activate();
  resize(width(), sizeHint().height());
  // Grown by the run's figures, it may reach past the screen's bottom.
  if (isVisible()) KeepOnScreen(this);
}

void FolderCompareDialog::ResetRunDisplay() {
  SetRunning(true);
  Paused = false;
  PauseButton->setText("Pause");
  ResetStatistics();
  CancelButton->setText("Cancel");
}

void FolderCompareDialog::FinishDisplay() {
  const FolderCompareCounters& c = Run_->Counters();
  SkipFileButton->hide();
  PauseButton->hide();
  ShowLogButton->show();
  // The log can be viewed when logging is on or the run had errors.
  ShowLogButton->setEnabled(Settings.FolderWriteLog || c.Errors > 0);
  OkButton->setText("Close");
  OkButton->show();
  CancelButton->hide();
  DiffCount = c.Diffs;
  FinishStatistics();
  const std::string errors = ErrorCountText(c.Errors);
  ErrorLabel->setText(Q(errors));
  ErrorLabel->setVisible(!errors.empty());
}

void FolderCompareDialog::ShowResultInMainWindow() {
  if (!Host_) return;
  RowMapDirty = true;
  Host_->ShowFolderView(DiffCount);
  if (Settings.FolderTreeView && Settings.FolderAutoExpand) ExpandDifferentFolders();
  // The first difference is selected only when the setting asks for it and the view filter shows
  // all rows.
  Host_->FinishFolderView(Settings.FolderSelectFirstDifference && FolderFilter == vfAll);
}

void FolderCompareDialog::FormActivate(QObject* sender) {
  // A null sender means application-wide activation and this dialog means its own, so the filter
  // window gets a different mode for each case.
  if (Filters_) Filters_->SetFormStyleMode(sender ? 3 : 4);
}

void FolderCompareDialog::FormDeactivate(QObject* sender) {
  if (Filters_) Filters_->SetFormStyleMode(sender ? 2 : 0);
}

void FolderCompareDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  if (isActiveWindow())
    FormActivate(this);
  else
    FormDeactivate(this);
}

void FolderCompareDialog::closeEvent(QCloseEvent* event) {
  // Closing the window is treated as Cancel. The event is ignored, so the window stays until
  // CompareFolders hides it.
  CancelClicked();
  event->ignore();
}

// Esc reaches reject, which here only cancels, so it does not close the dialog by itself.
void FolderCompareDialog::reject() { CancelClicked(); }

void FolderCompareDialog::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  // A docked filter window moves with the dialog.
  if (Filters_ && Filters_->IsDocked())
    Filters_->Dock(this, GraphFrame(), GlobalBounds({OkButton, CancelButton}));
}

bool FolderCompareDialog::eventFilter(QObject* watched, QEvent* event) {
  // Closed by its close box, or shown again, not by the button.
  const bool shown = event->type() == QEvent::Show;
  // Only show and hide events not marked spontaneous, and only those that disagree with
  // FiltersShown_, update the flag and the button text.
  if (watched == Filters_ && (shown || event->type() == QEvent::Hide) && !event->spontaneous() &&
      shown != FiltersShown_)
    SetFiltersShown(shown);
  return QDialog::eventFilter(watched, event);
}

// ---- IFolderCompareHost ----

// The run calls this after every file and block: the window's events are
// served at most every PumpEveryMs, so a run of many small files does not
// spend its time in the event loop.
void FolderCompareDialog::Pump() {
  // A PumpEveryMs of 0 or less pumps on every call, and a clock never started pumps at once;
  // otherwise calls within PumpEveryMs of the last pump return.
  if (PumpEveryMs > 0 && PumpClock_.isValid() && !PumpClock_.hasExpired(PumpEveryMs)) return;
  PumpNow();
}

void FolderCompareDialog::PumpNow() {
  // Events are processed for at most 5 ms, and the clock restarts so Pump waits a full interval
  // after this.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  PumpClock_.start();
}

void FolderCompareDialog::ShowError(const std::string& text) {
  // During a run, errors go to a message box, left out when silent. Before the run they show in
  // the message area, where StopPreScan then keeps Start disabled.
  if (FolderCompareState == cfsRunning) {
    SetDisplayTimerMode(5);
    if (!Silent) QMessageBox::warning(this, " Velloran ", Q(text).replace('\r', '\n'));
    SetDisplayTimerMode(6);
    return;
  }
  ShowMessage("Error:", text, "red", true);
}

void FolderCompareDialog::ShowWarning(const std::string& text) {
  if (FolderCompareState == cfsRunning) {
    // A warning during a run is shown like an error.
    ShowError(text);
    return;
  }
  ShowMessage("Warning:", text, "#e86900", false);
}

void FolderCompareDialog::DebugNote(const std::string& text) {
  if (FirstDebugWindow) FirstDebugWindow->Add(text);
}

void FolderCompareDialog::CaptionFor(const std::string& listName) {
  if (!Host_) return;
  Host_->HostWidget().setWindowTitle(listName.empty()
                                         ? QString("  Velloran  ")
                                         : Q("  Velloran  (Folder Pair List: " + listName + ") "));
}

bool FolderCompareDialog::AskContinue(const std::string& text) {
  // AskYesNo, when set, replaces the message box entirely.
  if (AskYesNo) return AskYesNo(text);
  if (Filters_) Filters_->SetFormStyleMode(0);
  // After \r becomes \n, each double line break is collapsed once into a single one.
  return QMessageBox::question(this, " Velloran ",
                               Q(text).replace('\r', '\n').replace("\n\n", "\n"),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void FolderCompareDialog::PauseWait() {
  // Continue, Cancel and the dialog's end wake the wait.
  DialogWait(*this, Wait_).Run([this] { return !Paused || FolderCompareState != cfsRunning; });
  // Hidden, or its window gone: nobody is left to press Continue.
  if (Paused && FolderCompareState == cfsRunning) CancelClicked();
}

void FolderCompareDialog::WakeWait() {
  if (Wait_) Wait_->Wake();
}

void FolderCompareDialog::WaitWhileRunning(const std::atomic<bool>& running) {
  // Start came before the pre-scan's end: the run waits for it, and the
  // count it shows meanwhile is not the final one.
  const bool notice = running && FolderCompareState == cfsRunning;
  if (notice) {
    if (Run_)
      ScanFileLabel->setText(QString::number(Run_->PreScanFlags().FileCount.load()) +
                             " Files (pre-scan still running!)");
    ScanFileLabel->setStyleSheet("color: #e82900");
  }
  // Cancel, Esc and the close box cancel the compare, which stops the walk:
  // its end wakes the wait.
  const bool shown = isVisible();
  DialogWait wait(*this, Wait_);
  wait.Run([&running] { return !running.load(); });
  // Hidden, or its window gone: nobody is left to wait for; the walk stops.
  if (running.load() && (wait.ParentGone() || (shown && !isVisible()))) CancelClicked();
  // After a cancel the walk may still be ending. atomic::wait returns at once when the flag is
  // already false, and otherwise blocks until it changes, so this call returns only once the walk
  // has stopped.
  running.wait(true);
  if (notice) ScanFileLabel->setStyleSheet("");
}

void FolderCompareDialog::ListFileChanged(const std::string& path) {
  (void)path;
  ListChanged_ = true;  // the watcher's thread: the dialog looks at it in its wait
  // The wake is queued, so WakeWait runs on the dialog's own thread, where the wait runs.
  QMetaObject::invokeMethod(
      this, [this] { WakeWait(); }, Qt::QueuedConnection);
}

void FolderCompareDialog::PreScanEnded() {
  // Queued like ListFileChanged's wake; the woken wait then checks whether the pre-scan's result
  // is still to be shown.
  QMetaObject::invokeMethod(
      this, [this] { WakeWait(); }, Qt::QueuedConnection);
}

// ---- Sessions and lists ----

void FolderCompareDialog::SessionSelected(int index) {
  if (index < 0 || index >= SessionCombo->count()) return;
  const bool armed = PreScanArmed;
  PreScanArmed = false;
  // The state so far stays with the session it belonged to.
  Settings.SessionDataHistory[0] = BuildSessionData(SessionState());
  const QString name = SessionCombo->itemText(index);
  SessionCombo->setEditText(name);
  int old = 0;
  ComboAddToHistory(SessionCombo, old, kHistoryCount - 1);
  // The session data moves to the top together with its name, so names and data keep the same
  // index.
  MoveHistoryEntryToTop(Settings.SessionDataHistory, old);
  StoreCombo(SessionCombo, Settings.SessionNameHistory);
  const std::optional<FolderSessionState> read = ReadSessionData(Settings.SessionDataHistory[0]);
  // Data that cannot be read falls back to the default state, and the warning below names the
  // session.
  const FolderSessionState s = read.value_or(DefaultSessionState());
  ApplySessionSettings(s, Settings);
  // The open filter window shows the session's filters before the dialog's
  // controls change: a change it hears of then takes these, not its old ones.
  if (Filters_ && Filters_->isVisible()) Filters_->LoadControls();
  ApplySession(s);
  if (!read) NotifyMessage(MessageKind::Warning, " Velloran ", DamagedSessionMessage(S(name)));
  UpdateFilterSummary();
  PreScanArmed = armed;
  if (PreScanArmed) StopPreScan();
}

void FolderCompareDialog::PairListChanged() {
  // Only the user's changes: the dialog's own (sessions, history pushes)
  // come with the change events disarmed and set the memo themselves.
  if (!PreScanArmed) return;
  const bool armed = PreScanArmed;
  PreScanArmed = false;
  const QString name = PairListCombo->currentText();
  PairListText->clear();
  // Looks up the typed name case-insensitively in the list history. The parameter history has the
  // same order, so index i gives the lines last used with that list; with no match the memo stays
  // empty.
  for (int i = 0; i < PairListCombo->count() && i < kHistoryCount; ++i) {
    if (PairListCombo->itemText(i).compare(name, Qt::CaseInsensitive) != 0) continue;
    QStringList lines;
    for (const std::string& l :
         FromCommaText(Settings.PairListParamHistory[static_cast<std::size_t>(i)]))
      lines << Q(l);
    PairListText->setPlainText(lines.join('\n'));
    break;
  }
  PreScanArmed = armed;
  // The memo change was disarmed above, so the pre-scan is queued once, here.
  FolderChanged();
}

void FolderCompareDialog::EditPairList() {
  std::string error;
  // The list file is passed quoted to StartExternalProgram, and a failure shows its error text.
  if (!StartExternalProgram(QuotedParameter(S(PairListCombo->currentText())), error))
    QMessageBox::warning(this, " Velloran ", Q(error));
}

void FolderCompareDialog::ShowPairListHelp() {
  // The help window is created on first use and reused afterwards.
  if (!Help_) Help_ = std::make_unique<HelpTextWindow>();
  Help_->ShowHelp(kFolderPairListHelpTitle, FolderPairListHelpText(), this);
}
