/*
 * Runs the compare-folders dialog: it builds the form, fills the combo boxes from the history
 * lists in Settings and applies the initial session, then waits in RunDialog while edits restart a
 * pre-scan through a 600 ms single-shot timer. Start moves the state to running, after which
 * CompareFolders runs a TCmpFolderRun, shows its figures and hands the result to the main window
 * through FolderWindowHost. CmpFolderState drives every wait loop, and PreScanArmed gates the
 * change handlers so the dialog's own control updates do not restart the pre-scan. The run calls
 * back into the dialog through Pump, ShowError, AskContinue and WaitWhileRunning, and histories
 * and sessions are written back to Settings when a run starts or ends.
 */
#include "foldercompare/gui/CmpFolderDlg.h"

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

#include "foldercompare/CmpFolderTexts.h"
#include "foldercompare/ContentCompare.h"
#include "foldercompare/FolderPairList.h"
#include "foldercompare/Sessions.h"
#include "foldercompare/gui/BrowseFolder.h"
#include "foldercompare/gui/CompFolderExt.h"
#include "foldercompare/gui/FolderWindowHost.h"
#include "foldercompare/gui/GraphWin.h"
#include "foundation/Delay.h"
#include "foundation/FCData.h"
#include "foundation/FCDataRows.h"
#include "foundation/NumFormat.h"
#include "foundation/Settings.h"
#include "foundation/TarvikUtils.h"
#include "foundation/gui/Dbg.h"
#include "foundation/gui/ErrorDlg.h"
#include "foundation/gui/HelpWnd.h"
#include "foundation/gui/WindowUtils.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Captions use '\r' as their line break; Qt needs '\n'.
QString Multiline(const char* text) { return QString(text).replace('\r', '\n'); }

// NoInsert stops typed text from becoming an item, so history entries are added only by
// ComboAddToHistory; the list holds at most kHistoryCount + 1 items.
QComboBox* EditableCombo(QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setMaxCount(kHistoryCount + 1);
  return c;
}

// Empty history entries are dropped unless keepEmpty is set; the exclude lists keep them, because
// an empty exclude is a valid, remembered choice (PushCombo allows empty text for them).
void FillCombo(QComboBox* c, const THistory& h, bool keepEmpty) {
  c->clear();
  for (const std::string& s : h)
    if (keepEmpty || !s.empty()) c->addItem(Q(s));
}

// Writes the items back by position; slots past the combo's item count become empty strings, so
// the history's size never changes.
void StoreCombo(const QComboBox* c, THistory& h) {
  for (std::size_t i = 0; i < h.size(); ++i)
    h[i] = static_cast<int>(i) < c->count() ? S(c->itemText(static_cast<int>(i))) : std::string();
}

// Trailing empty lines are dropped so that a final newline adds no empty parameter; empty lines in
// between are kept.
std::vector<std::string> MemoLines(const QPlainTextEdit* m) {
  std::vector<std::string> lines;
  for (const QString& l : m->toPlainText().split('\n')) lines.push_back(S(l));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

// Retry_ receives *ErrorDlg_, so ErrorDlg_ must be initialised first; members are initialised in
// declaration order. The random function returns a value in [0, n), or 0 when n is not positive.
TCmpFolder::TCmpFolder(FolderWindowHost* host, TLogChannels& logs, TF_CmpSettingsExt* filters,
                       QWidget* parent)
    : QDialog(parent),
      Host_(host),
      Logs_(logs),
      Filters_(filters),
      ErrorDlg_(std::make_unique<TF_ErrorDlg>(this)),
      Retry_(std::make_unique<TRetryPolicy>(
          *ErrorDlg_, [](int ms) { Delay(ms); },
          [](int n) {
            return n > 0 ? static_cast<int>(QRandomGenerator::global()->bounded(n)) : 0;
          })) {
  // The lambda reads the global Settings at each call, so later changes to Settings reach the
  // retry policy.
  Retry_->SetSettingsSource([] { return RetrySettingsOf(Settings); });
  CmpFolderState = cfsIdle;
  setWindowTitle(" Compare Folders ");
  BuildForm();
  Connect();
  LoadHistories();
  // The session's texts overwrite the first history items that FillCombo left as the combo boxes'
  // current text.
  ApplySession(InitialSessionState(Settings));
  // The browser is a replaceable function; by default it is the shared folder browser, which also
  // remembers its position.
  BrowseFolder = [this](const std::string& caption, std::string& folder) {
    return BrowseForFolder(this, caption, folder);
  };
  // Another program in front: the filter window does not stay on top of it.
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            // The null sender tells FormActivate and FormDeactivate that the change is the
            // application's, giving style modes 4 and 0 instead of the dialog's own 3 and 2.
            if (state == Qt::ApplicationActive)
              FormActivate(nullptr);
            else if (state == Qt::ApplicationInactive)
              FormDeactivate(nullptr);
          });
}

TCmpFolder::~TCmpFolder() {
  UnbindPulse();
  Run_.reset();
  if (CmpFolderState != cfsIdle) CmpFolderState = cfsIdle;
}

void TCmpFolder::BuildForm() {
  auto* top = new QVBoxLayout(this);
  auto* session = new QHBoxLayout;
  session->addWidget(new QLabel(" Session:", this));
  CB_Session = EditableCombo(this);
  session->addWidget(CB_Session, 1);
  top->addLayout(session);
  top->addWidget(BuildFolderLines());
  top->addWidget(BuildOptions());
  top->addWidget(BuildControl());
}

// Two pairs of widgets share grid cells: CB_Folder1 with CB_FolderPairList in (0,1) and CB_Folder2
// with M_FParList in (1,1); SetListMode shows one of each pair.
QWidget* TCmpFolder::BuildFolderLines() {
  auto* box = new QWidget(this);
  auto* g = new QGridLayout(box);
  L_PSFolder1Txt = new QLabel("FolderL:", box);
  L_PSFolder2Txt = new QLabel("FolderR:", box);
  CB_Folder1 = EditableCombo(box);
  CB_Folder2 = EditableCombo(box);
  CB_Folder1->setToolTip(" Left pane folder ");
  CB_Folder2->setToolTip(" Right pane folder ");
  CB_FolderPairList = EditableCombo(box);
  M_FParList = new QPlainTextEdit(box);
  M_FParList->setMaximumHeight(60);
  B_OpenFolder1 = new QToolButton(box);
  B_OpenFolder2 = new QToolButton(box);
  B_OpenFolder1->setText("...");
  B_OpenFolder2->setText("...");
  B_OpenFolder1->setToolTip(" Select left pane folder ... ");
  B_OpenFolder2->setToolTip(" Select right pane folder ... ");
  BB_SWAP = new QToolButton(box);
  BB_SWAP->setText("\u21c5");
  BB_SWAP->setToolTip(" Swap folders ");
  B_EditFPL = new QPushButton("Edit", box);
  B_EditFPL->setToolTip(" Edit the Folder Pair List (with external Editor) ");
  g->addWidget(L_PSFolder1Txt, 0, 0);
  g->addWidget(CB_Folder1, 0, 1);
  g->addWidget(CB_FolderPairList, 0, 1);
  g->addWidget(B_OpenFolder1, 0, 2);
  g->addWidget(B_EditFPL, 0, 3);
  L_Help = new QPushButton("?", box);
  L_Help->setFlat(true);
  L_Help->setToolTip(" Click here to get help for \"Folder Pair Lists (FPL)\" ");
  g->addWidget(L_Help, 1, 3);
  // BB_SWAP spans rows 0–1 of column 3, over B_EditFPL and L_Help; SetListMode shows the swap
  // button only in pair mode and the other two only in list mode.
  g->addWidget(BB_SWAP, 0, 3, 2, 1);
  g->addWidget(L_PSFolder2Txt, 1, 0);
  g->addWidget(CB_Folder2, 1, 1);
  g->addWidget(M_FParList, 1, 1);
  g->addWidget(B_OpenFolder2, 1, 2);
  CB_UseFPL = new QCheckBox("Use a Folder Pair List (FPL)", box);
  g->addWidget(CB_UseFPL, 2, 1);
  g->addWidget(new QLabel("Compare only files that match the following filter  (* = all):", box), 3,
               0, 1, 3);
  CB_IncludePat = EditableCombo(box);
  CB_IncludePat->setToolTip(
      " You can enter up to 10 filter patterns, separated by semicolon (e.g.: *.pas;p1*.ini) ");
  g->addWidget(CB_IncludePat, 4, 0, 1, 3);
  g->addWidget(new QLabel("Exclude all files that match the following filter:", box), 5, 0, 1, 3);
  CB_ExcludePat = EditableCombo(box);
  CB_ExcludePat->setToolTip(
      " You can enter up to 10 filter patterns, separated by semicolon (e.g.: *.bak;test*.~*) ");
  g->addWidget(CB_ExcludePat, 6, 0, 1, 3);
  B_MoreFilters = new QPushButton(Multiline(" More \rFilters"), box);
  g->addWidget(B_MoreFilters, 4, 3, 3, 1);
  return box;
}

QWidget* TCmpFolder::BuildOptions() {
  auto* box = new QWidget(this);
  auto* g = new QGridLayout(box);
  CB_SubFolder = new QCheckBox("Compare subfolders", box);
  CB_ChkDate = new QCheckBox("Compare file timestamp", box);
  CB_Folder1Only = new QCheckBox("Consider only files in left folder", box);
  CB_DisRdCache = new QCheckBox("Disable read cache", box);
  CB_PerfGraph = new QCheckBox("Show Performance Graph", box);
  g->addWidget(CB_SubFolder, 0, 0);
  g->addWidget(CB_ChkDate, 1, 0);
  g->addWidget(CB_Folder1Only, 2, 0);
  g->addWidget(CB_DisRdCache, 3, 0);
  g->addWidget(CB_PerfGraph, 4, 0);
  GB_FileAttributes = new QWidget(box);
  auto* attrs = new QHBoxLayout(GB_FileAttributes);
  attrs->addWidget(new QLabel("   Compare file attributes ", GB_FileAttributes));
  CB_FCAttrReadOnly = new QCheckBox("R", GB_FileAttributes);
  CB_FCAttrHidden = new QCheckBox("H", GB_FileAttributes);
  CB_FCAttrSystem = new QCheckBox("S", GB_FileAttributes);
  CB_FCAttrArchive = new QCheckBox("A", GB_FileAttributes);
  for (QCheckBox* c : {CB_FCAttrReadOnly, CB_FCAttrHidden, CB_FCAttrSystem, CB_FCAttrArchive})
    attrs->addWidget(c);
  g->addWidget(GB_FileAttributes, 0, 1, 1, 2);
  g->addWidget(new QLabel("Compare mode:", box), 1, 1);
  TB_FCC = new QSlider(Qt::Horizontal, box);
  // Compare levels 0..8; level 0 is a compare without file content, for which TB_FCCChange
  // disables the content controls.
  TB_FCC->setRange(0, 8);
  L_ContentCheck = new QLabel(box);
  g->addWidget(TB_FCC, 1, 2);
  g->addWidget(L_ContentCheck, 2, 2);
  g->addWidget(new QLabel("File buffer size:", box), 3, 1);
  TB_MaxBuf = new QSlider(Qt::Horizontal, box);
  // Buffer size index 0..7, shown through BlockSizeLabel; ApplySession and RunDialog clamp stored
  // values into this range.
  TB_MaxBuf->setRange(0, 7);
  L_CurBufSize = new QLabel(box);
  g->addWidget(TB_MaxBuf, 3, 2);
  g->addWidget(L_CurBufSize, 3, 3);
  return box;
}

QWidget* TCmpFolder::BuildControl() {
  auto* box = new QWidget(this);
  auto* v = new QVBoxLayout(box);
  auto* msg = new QHBoxLayout;
  L_ErrorTit = new QLabel(box);
  L_ErrorTxt = new QLabel(box);
  L_ErrorTxt->setWordWrap(true);
  msg->addWidget(L_ErrorTit);
  msg->addWidget(L_ErrorTxt, 1);
  v->addLayout(msg);
  auto* scan = new QHBoxLayout;
  L_FileScan = new QLabel(box);
  L_PreScanTime = new QLabel(box);
  scan->addWidget(L_FileScan, 1);
  scan->addWidget(L_PreScanTime);
  v->addLayout(scan);
  v->addWidget(BuildPreScanInfo(box));
  v->addWidget(BuildRunInfo(box));
  L_Error = new QLabel(box);
  L_Error->setStyleSheet("color: red; font-weight: bold");
  v->addWidget(L_Error);
  auto* buttons = new QHBoxLayout;
  B_Ok = new QPushButton("Start", box);
  B_Pause = new QPushButton("Pause", box);
  B_SkipFile = new QPushButton(Multiline("Skip\rthis file"), box);
  B_ShowLog = new QPushButton(Multiline("View\rLogfile"), box);
  B_Cancel = new QPushButton("Cancel", box);
  for (QPushButton* b : {B_Ok, B_Pause, B_SkipFile, B_ShowLog, B_Cancel}) buttons->addWidget(b);
  v->addLayout(buttons);
  // Enter in the dialog presses Start.
  B_Ok->setDefault(true);
  return box;
}

void TCmpFolder::Connect() {
  connect(B_Ok, &QPushButton::clicked, this, [this] { B_OkClick(); });
  connect(B_Cancel, &QPushButton::clicked, this, [this] { B_CancelClick(); });
  connect(B_Pause, &QPushButton::clicked, this, [this] { B_PauseClick(); });
  connect(B_SkipFile, &QPushButton::clicked, this, [this] { B_SkipFileClick(); });
  connect(B_ShowLog, &QPushButton::clicked, this, [this] {
    if (OnShowLog) OnShowLog();
  });
  connect(BB_SWAP, &QToolButton::clicked, this, [this] { BB_SWAPClick(); });
  connect(B_MoreFilters, &QPushButton::clicked, this, [this] { B_MoreFiltersClick(); });
  connect(B_OpenFolder1, &QToolButton::clicked, this, [this] { OpenFolderClick(1); });
  connect(B_OpenFolder2, &QToolButton::clicked, this, [this] { OpenFolderClick(2); });
  connect(CB_UseFPL, &QCheckBox::clicked, this, [this] { CB_UseFPLClick(); });
  connect(CB_PerfGraph, &QCheckBox::toggled, this, [this] { CB_PerfGraphClick(); });
  connect(CB_Session, &QComboBox::activated, this, [this](int i) { CB_SessionSelect(i); });
  connect(CB_FolderPairList, &QComboBox::editTextChanged, this,
          [this] { CB_FolderPairListChange(); });
  connect(B_EditFPL, &QPushButton::clicked, this, [this] { B_EditFPLClick(); });
  connect(L_Help, &QPushButton::clicked, this, [this] { L_HelpClick(); });
  connect(TB_FCC, &QSlider::valueChanged, this, [this] { TB_FCCChange(); });
  // The value goes both to the global Settings and to the run's own copy, so a pre-scan or run
  // already under way sees it as well.
  connect(TB_MaxBuf, &QSlider::valueChanged, this, [this](int v) {
    Settings.FCBufSize = v;
    if (Run_) Run_->Settings().FCBufSize = v;
    L_CurBufSize->setText(Q(BlockSizeLabel(v)));
  });
  // The date and attribute boxes change the compare-mode hint, which TB_FCCChange builds.
  for (QCheckBox* c :
       {CB_ChkDate, CB_FCAttrReadOnly, CB_FCAttrHidden, CB_FCAttrSystem, CB_FCAttrArchive})
    connect(c, &QCheckBox::toggled, this, [this] { TB_FCCChange(); });
  // Every edit that changes what is compared goes through FolderChanged, which acts only while
  // PreScanArmed is set.
  for (QComboBox* c : {CB_Folder1, CB_Folder2, CB_IncludePat, CB_ExcludePat})
    connect(c, &QComboBox::editTextChanged, this, [this] { FolderChanged(); });
  connect(CB_Folder2, &QComboBox::editTextChanged, this, [this] { CB_Folder2Change(); });
  connect(CB_SubFolder, &QCheckBox::toggled, this, [this] { FolderChanged(); });
  connect(M_FParList, &QPlainTextEdit::textChanged, this, [this] { FolderChanged(); });
  // Each edit restarts the single-shot timer, so a pre-scan begins 600 ms after the last change:
  // three keys typed 200 ms apart give one pre-scan, 600 ms after the third. Start is enabled
  // again afterwards unless an error is shown.
  timDelayedPreScan.setSingleShot(true);
  timDelayedPreScan.setInterval(600);
  connect(&timDelayedPreScan, &QTimer::timeout, this, [this] {
    StopPreScan();
    B_Ok->setEnabled(!ErrorShown);
  });
  connect(&timDispUpd, &QTimer::timeout, this, [this] { timDispUpdTimer(&timDispUpd); });
  // A change in the filter window recolours the More Filters button and restarts the pre-scan.
  if (Filters_)
    Filters_->OnFiltersChanged = [this] {
      UpdateFilterSummary();
      FolderChanged();
    };
}

void TCmpFolder::LoadHistories() {
  FillCombo(CB_Folder1, Settings.FCFoldersL, false);
  FillCombo(CB_Folder2, Settings.FCFoldersR, false);
  FillCombo(CB_FolderPairList, Settings.FCFPLNames, false);
  FillCombo(CB_IncludePat, Settings.FCIncMasks, false);
  FillCombo(CB_Session, Settings.FCSessions, false);
  FillCombo(CB_ExcludePat, Settings.FCExcMasks, true);
  if (Filters_) FillCombo(Filters_->CB_FCExclFolders, Settings.FCExcFldMasks, true);
  // With no stored sessions the session name falls back to "Default".
  CB_Session->setEditText(CB_Session->count() > 0 ? CB_Session->itemText(0) : "Default");
}

void TCmpFolder::ApplySession(const TSessionState& s) {
  // Setting the controls below fires many change signals; with PreScanArmed cleared they do not
  // each restart the pre-scan timer, and the caller's armed state is restored at the end.
  const bool armed = PreScanArmed;
  PreScanArmed = false;
  CB_Folder1->setEditText(Q(s.FolderL));
  CB_Folder2->setEditText(Q(s.FolderR));
  CB_IncludePat->setEditText(Q(s.IncludeMasks));
  CB_ExcludePat->setEditText(Q(s.ExcludeMasks));
  CB_FolderPairList->setEditText(Q(s.FolderPairList));
  QStringList params;
  for (const std::string& p : s.Params) params << Q(p);
  M_FParList->setPlainText(params.join('\n'));
  CB_ChkDate->setChecked(s.ChkDate);
  // AttrMask bits: 1 read-only, 2 hidden, 4 system, 32 archive; SessionState builds the same bits
  // back.
  CB_FCAttrReadOnly->setChecked(s.AttrMask & 1);
  CB_FCAttrHidden->setChecked(s.AttrMask & 2);
  CB_FCAttrSystem->setChecked(s.AttrMask & 4);
  CB_FCAttrArchive->setChecked(s.AttrMask & 32);
  CB_SubFolder->setChecked(s.SubFolder);
  if (Filters_) Filters_->CB_FCExclFolders->setEditText(Q(s.ExcludedFolders));
  CB_Folder1Only->setChecked(s.Folder1Only);
  CB_UseFPL->setChecked(s.UseFPL);
  CB_DisRdCache->setChecked(s.DisRdCache);
  CB_PerfGraph->setChecked(s.PerfGraph);
  // Clamping keeps stored values inside the slider ranges: a CompareMode of 12 becomes 8, and -1
  // becomes 0.
  TB_FCC->setValue(std::clamp(s.CompareMode, 0, 8));
  TB_MaxBuf->setValue(std::clamp(s.BufSize, 0, 7));
  L_CurBufSize->setText(Q(BlockSizeLabel(TB_MaxBuf->value())));
  SetListMode(s.UseFPL);
  TB_FCCChange();
  PreScanArmed = armed;
}

TSessionState TCmpFolder::SessionState() const {
  TSessionState s;
  s.FolderL = S(CB_Folder1->currentText());
  s.FolderR = S(CB_Folder2->currentText());
  s.IncludeMasks = S(CB_IncludePat->currentText());
  s.ExcludeMasks = S(CB_ExcludePat->currentText());
  s.FolderPairList = S(CB_FolderPairList->currentText());
  s.Params = MemoLines(M_FParList);
  s.ChkDate = CB_ChkDate->isChecked();
  // Example: read-only and archive checked give 1 | 32 = 33.
  s.AttrMask = (CB_FCAttrReadOnly->isChecked() ? 1 : 0) | (CB_FCAttrHidden->isChecked() ? 2 : 0) |
               (CB_FCAttrSystem->isChecked() ? 4 : 0) | (CB_FCAttrArchive->isChecked() ? 32 : 0);
  s.SubFolder = CB_SubFolder->isChecked();
  if (Filters_) s.ExcludedFolders = S(Filters_->CB_FCExclFolders->currentText());
  s.Folder1Only = CB_Folder1Only->isChecked();
  s.UseFPL = CB_UseFPL->isChecked();
  s.DisRdCache = CB_DisRdCache->isChecked();
  s.PerfGraph = CB_PerfGraph->isChecked();
  s.CompareMode = TB_FCC->value();
  s.BufSize = TB_MaxBuf->value();
  // The filters are not in this dialog's controls; they are taken from the global Settings.
  s.Filters = FilterSettingsFrom(Settings);
  return s;
}

void TCmpFolder::TakeOptionsIntoSettings() {
  Settings.FCContent = TB_FCC->value();
  Settings.FCDateTime = CB_ChkDate->isChecked();
  Settings.FCAttr = static_cast<std::uint8_t>(SessionState().AttrMask);
  Settings.FCSubDir = CB_SubFolder->isChecked();
  // The setting is the inverse of the box: checking "only files in left folder" stores FCChkBoth
  // false.
  Settings.FCChkBoth = !CB_Folder1Only->isChecked();
  Settings.FCUseFPL = CB_UseFPL->isChecked();
  Settings.FCBufSize = TB_MaxBuf->value();
}

TCmpFolderOptions TCmpFolder::Options() const {
  TCmpFolderOptions o;
  o.FolderL = S(CB_Folder1->currentText());
  o.FolderR = S(CB_Folder2->currentText());
  o.Include = S(CB_IncludePat->currentText());
  // An empty include filter means all files.
  if (o.Include.empty()) o.Include = "*";
  o.Exclude = S(CB_ExcludePat->currentText());
  if (Filters_) o.FolderExclude = S(Filters_->CB_FCExclFolders->currentText());
  o.ListMode = CB_UseFPL->isChecked();
  o.ListFile = S(CB_FolderPairList->currentText());
  o.ListParams = MemoLines(M_FParList);
  o.NoCache = CB_DisRdCache->isChecked();
  o.Interactive = Interactive;
  return o;
}

void TCmpFolder::PushCombo(QComboBox* combo, bool allowEmpty, int& oldIndex) {
  // oldIndex is reset first, so an early return leaves it 0; empty text is not pushed unless
  // allowEmpty is set.
  oldIndex = 0;
  if (!combo || (combo->currentText().isEmpty() && !allowEmpty)) return;
  ComboAddToHistory(combo, oldIndex, kHistoryCount - 1);
}

void TCmpFolder::PushHistories() {
  // One `old` is shared by all pushes; the value tested below is the one left by the
  // folder-pair-list push, before the next push overwrites it.
  int old = 0;
  const bool armed = PreScanArmed;
  PreScanArmed = false;
  PushCombo(CB_Folder1, false, old);
  PushCombo(CB_Folder2, false, old);
  PushCombo(CB_FolderPairList, false, old);
  if (old > 0 || !CB_FolderPairList->currentText().isEmpty()) {
    // The parameter history moves with the same index as the list names, so FCFPLParam[i] stays
    // paired with FCFPLNames[i], which CB_FolderPairListChange relies on. The parameters stored
    // are capped at 255 characters.
    MoveHistoryEntryToTop(Settings.FCFPLParam, old);
    Settings.FCFPLParam[0] = ToCommaText(MemoLines(M_FParList)).substr(0, 255);
  }
  PushCombo(CB_IncludePat, false, old);
  PushCombo(CB_ExcludePat, true, old);
  if (Filters_) PushCombo(Filters_->CB_FCExclFolders, true, old);
  StoreCombo(CB_Folder1, Settings.FCFoldersL);
  StoreCombo(CB_Folder2, Settings.FCFoldersR);
  StoreCombo(CB_FolderPairList, Settings.FCFPLNames);
  StoreCombo(CB_IncludePat, Settings.FCIncMasks);
  StoreCombo(CB_ExcludePat, Settings.FCExcMasks);
  if (Filters_) StoreCombo(Filters_->CB_FCExclFolders, Settings.FCExcFldMasks);
  PreScanArmed = armed;
}

void TCmpFolder::StoreSessionHistory() {
  const TSessionState state = SessionState();
  // Nothing is stored when SessionStoreError reports a problem with the state or the name.
  if (!SessionStoreError(state, S(CB_Session->currentText())).empty()) return;
  int old = 0;
  PushCombo(CB_Session, false, old);
  // The session data moves with the same index as the session name, keeping both lists paired.
  StoreSessionData(Settings.FCSessData, old, state);
  StoreCombo(CB_Session, Settings.FCSessions);
}

// ---- Message area ----

void TCmpFolder::ShowMessage(const char* title, const std::string& text, const char* colour,
                             bool error) {
  // A warning never replaces a shown error. An error with empty text clears ErrorShown, which
  // otherwise keeps Start disabled after a delayed pre-scan and stops CB_Folder2Change from
  // reporting.
  if (!error && ErrorShown) return;
  Message_ = text;
  ErrorShown = error && !text.empty();
  L_ErrorTit->setText(text.empty() ? QString() : QString(title));
  L_ErrorTit->setStyleSheet(QString("color: %1; font-weight: bold").arg(colour));
  L_ErrorTxt->setText(Q(text).replace('\r', '\n'));
  L_ErrorTxt->setStyleSheet(QString("color: %1; font-weight: bold").arg(colour));
}

void TCmpFolder::ClearMessage() {
  ErrorShown = false;
  Message_.clear();
  L_ErrorTit->clear();
  L_ErrorTxt->clear();
}

// ---- The run ----

bool TCmpFolder::CompareFolders(int interactive, int historyIndex) {
  Interactive = interactive != 0;
  // historyIndex -2 runs silently: no window is shown and no message boxes appear.
  Silent = historyIndex == -2;
  L_PreScanTime->setVisible(Settings.TSShowTimes);
  Run_ = std::make_unique<TCmpFolderRun>(Settings, *Retry_, Logs_, *this);
  Run_->SetTickSource(Ticks);
  bool result = false;
  // RunDialog returns true only when Start moved the state to running; a cancelled wait stops the
  // pre-scan and goes straight to the teardown below.
  if (!RunDialog(historyIndex)) {
    Run_->StopPreScan();
  } else {
    if (Host_) Host_->ClearFolderView();
    ResetRunDisplay();
    FitHeight();
    // The error dialog is placed level with the middle of this dialog and 50 px in from its left
    // edge.
    ErrorDlg_->Reset(y() + height() / 2 - ErrorDlg_->height() / 2, x() + 50);
    Cancelled_ = false;
    StartGraphFeed();
    SetDisplayTimerMode(1);
    Run_->Run();
    SetDisplayTimerMode(3);  // the final update
    FinishDisplay();
    FitHeight();
    setWindowTitle(Cancelled_ || Run_->MaxEntryHit() ? " Compare Folders canceled "
                                                     : " Compare Folders completed ");
    SetDisplayTimerMode(2);
    ShowResultInMainWindow();
    result = true;
    if (CmpFolderState != cfsIdle) {
      // After the run the dialog waits, polling every 25 ms, until a click or a close sets the
      // state to idle; with no errors and FCAutoClose set, it does not wait.
      if (Run_->Counters().Errors == 0 && Settings.FCAutoClose) CmpFolderState = cfsIdle;
      if (!Silent) activateWindow();
      while (CmpFolderState != cfsIdle) Delay(25);
    }
    SetDisplayTimerMode(3);
    P_CmpInfo2->hide();
  }
  // This teardown runs on both paths, so the session is stored even when no run took place.
  CloseGraph();
  UnbindPulse();
  StoreSessionHistory();
  HideFilters();
  hide();
  return result;
}

void TCmpFolder::HideFilters() {
  if (Filters_) Filters_->SlideOut(true, this);
  FiltersShown_ = false;
  B_MoreFilters->setText(Multiline(" More \rFilters"));
}

bool TCmpFolder::RunDialog(int historyIndex) {
  if (!Silent) BindPulse();
  // The state waits from here on; B_OkClick and B_CancelClick end the wait below by changing it.
  CmpFolderState = cfsWaiting;
  ClearMessage();
  SetRunning(false);
  setWindowTitle(CB_UseFPL->isChecked() ? " Compare Folders using a \"Folder Pair List (FPL)\" "
                                        : " Compare Folders using a single folder pair");
  L_Error->hide();
  P_CmpInfo2->hide();
  // The last run's pre-scan count is not this pre-scan's.
  L_FileScan->clear();
  B_Ok->setText("Start");
  B_Ok->setEnabled(true);
  B_Cancel->setText("Cancel");
  B_Cancel->show();  // the last run's Close stood in its place
  TB_MaxBuf->setValue(std::clamp(Settings.FCBufSize, 0, 7));
  TB_FCCChange();
  UpdateFilterSummary();
  // Without the run's figures the dialog is as high as its controls again.
  FitHeight();
  if (!Silent) {
    show();
    KeepOnScreen(this);
    raise();
    PumpNow();
  }
  // A history index selects that entry for both folders in pair mode; without interaction the
  // session name is reset to "Default".
  if (historyIndex >= 0) {
    if (!Interactive) CB_Session->setEditText("Default");
    CB_UseFPL->setChecked(false);
    SetListMode(false);
    if (historyIndex < CB_Folder1->count()) CB_Folder1->setCurrentIndex(historyIndex);
    if (historyIndex < CB_Folder2->count()) CB_Folder2->setCurrentIndex(historyIndex);
  }
  // StopPreScan starts a fresh pre-scan; it runs only in the waiting state, which was set above.
  StopPreScan();
  PreScanArmed = true;
  CreateGraph();
  // Without interaction the dialog waits for the pre-scan and presses Start itself, but only when
  // the pre-scan found items; otherwise it waits like an interactive run.
  if (!Interactive) {
    Delay(50);
    if (Run_->PreScanRunning()) WaitWhileRunning(Run_->PreScanFlags().Running);
    if (Run_->PreScanItems()) B_OkClick();
  }
  while (CmpFolderState == cfsWaiting) {
    Delay(50);
    // A list file changed on disk (flagged from the watcher's thread) restarts the pre-scan.
    if (ListChanged_.exchange(false)) StopPreScan();
    // The finished pre-scan is shown once per pre-scan; StopPreScan clears PreScanShown_ for the
    // next one.
    if (Run_->PreScanFlags().Done.load() && !PreScanShown_) {
      PreScanShown_ = true;
      timDispUpdTimer(nullptr);
      L_PreScanTime->setText(Q(
          "PreScan: " + SecondsToHMS(static_cast<std::uint32_t>(PreScanClock_.elapsed() / 1000))));
    }
  }
  PreScanArmed = false;
  SetPreScanDisplay(false);
  return CmpFolderState == cfsRunning;
}

void TCmpFolder::StopPreScan() {
  // Starts a new pre-scan on a fresh copy of the options, and only while waiting with a run
  // object. When called again during one of its own calls (events are served while it works), it
  // restarts the delayed timer instead, so the newest edits get a pre-scan 600 ms later.
  if (!Run_ || CmpFolderState != cfsWaiting) return;
  if (PreScanBusy) {
    timDelayedPreScan.start();
    return;
  }
  PreScanBusy = true;
  ClearMessage();
  PreScanShown_ = false;
  PreScanClock_.start();
  // The pre-scan reads its own copy of the options.
  TSettings& s = Run_->Settings();
  // The whole global Settings is copied, then the three controls that are not yet in Settings are
  // laid over it.
  s = Settings;
  s.FCSubDir = CB_SubFolder->isChecked();
  s.FCContent = TB_FCC->value();
  s.FCChkBoth = !CB_Folder1Only->isChecked();
  SetPreScanDisplay(true);
  Run_->StartPreScan(Options());
  // The missing right folder is reported once the pre-scan has started, unless an error is already
  // shown.
  CB_Folder2Change();
  PreScanBusy = false;
}

void TCmpFolder::CB_Folder2Change() {
  // Only in the waiting state, in pair mode, and while no error is shown.
  if (CmpFolderState != cfsWaiting || CB_UseFPL->isChecked() || ErrorShown) return;
  if (CB_Folder2->currentText().isEmpty()) ShowError("Missing path for FolderR!");
}

void TCmpFolder::FolderChanged() {
  if (!PreScanArmed) return;
  // Start stays disabled until the delayed pre-scan has run.
  B_Ok->setEnabled(false);
  timDelayedPreScan.start();
}

void TCmpFolder::B_OkClick() {
  ClearMessage();
  // In cfsCancel the button only ends the dialog's wait by setting the state to idle.
  if (CmpFolderState == cfsCancel) {
    CmpFolderState = cfsIdle;
    return;
  }
  if (CmpFolderState != cfsWaiting || !Run_) return;
  timDelayedPreScan.stop();
  Run_->Settings().FCChkBoth = !CB_Folder1Only->isChecked();
  if (!Run_->Start()) {
    // A missing right folder without a question: the next Start asks.
    if (ErrorShown) Interactive = true;
    return;
  }
  // After a successful Start the filters, histories and options are taken, and the run's copy of
  // the settings gets the current controls, which may differ from those its pre-scan used.
  if (!Silent && Filters_) Filters_->ApplyControls();
  PushHistories();
  if (!Silent) TakeOptionsIntoSettings();
  TSettings& s = Run_->Settings();
  s.FCContent = TB_FCC->value();
  s.FCDateTime = CB_ChkDate->isChecked();
  s.FCAttr = static_cast<std::uint8_t>(SessionState().AttrMask);
  s.FCBufSize = TB_MaxBuf->value();
  // The filters are taken: the run needs no more of the window.
  if (FiltersShown_) HideFilters();
  // The dialog's wait for Start ends now, not when its pause runs out.
  AbortDelay();
}

void TCmpFolder::B_CancelClick() {
  // While running, Cancel stops the run and marks Cancelled_ for the window title; otherwise it
  // ends the wait with idle, which makes RunDialog return false or ends the wait after a run.
  if (CmpFolderState == cfsRunning && Run_) {
    Cancelled_ = true;
    Run_->Cancel();
  } else
    CmpFolderState = cfsIdle;
  UpdateFilterSummary();
}

void TCmpFolder::B_PauseClick() {
  Paused = !Paused;
  // The run holds still at its next check and tells the display (RunPaused).
  if (Run_) Run_->SetPaused(Paused);
  B_Pause->setText(Paused ? Multiline("Con-\r tinue ") : QString("Pause"));
  const QString title = windowTitle();
  // " : Paused " has 10 characters, which left(size - 10) removes again.
  if (Paused && !title.endsWith(" : Paused "))
    setWindowTitle(title + " : Paused ");
  else if (!Paused && title.endsWith(" : Paused "))
    setWindowTitle(title.left(title.size() - 10));
}

void TCmpFolder::B_SkipFileClick() {
  if (Run_) Run_->SkipFile();
  B_SkipFile->hide();
  // Pumping right away makes the hidden button disappear before the run goes on.
  PumpNow();
}

void TCmpFolder::BB_SWAPClick() {
  const QString l = CB_Folder1->currentText();
  CB_Folder1->setEditText(CB_Folder2->currentText());
  CB_Folder2->setEditText(l);
  // Restarts the pre-scan directly; StopPreScan ignores this outside the waiting state.
  StopPreScan();
}

void TCmpFolder::B_MoreFiltersClick() {
  if (!Filters_) return;
  FiltersShown_ = !FiltersShown_;
  if (FiltersShown_)
    Filters_->SlideIn(this);
  else
    Filters_->SlideOut(false, this);
  B_MoreFilters->setText(Multiline(FiltersShown_ ? " Less \rFilters" : " More \rFilters"));
  UpdateFilterSummary();
}

void TCmpFolder::UpdateFilterSummary() {
  if (!Filters_) return;
  TFilterSummary summary = fsNone;
  // A filter error takes precedence over active filters: red for errors, orange for active
  // filters, the default colour otherwise.
  if (!CheckFilters(FilterSettingsFrom(Settings)).Ok())
    summary = fsErroneous;
  else if (Filters_->AnyFilterActive())
    summary = fsActive;
  B_MoreFilters->setToolTip(Q(MoreFiltersHint(FiltersShown_, summary)));
  B_MoreFilters->setStyleSheet(summary == fsErroneous ? "color: red"
                               : summary == fsActive  ? "color: #c06000"
                                                      : "");
}

void TCmpFolder::CB_UseFPLClick() {
  Settings.FCUseFPL = CB_UseFPL->isChecked();
  SetListMode(CB_UseFPL->isChecked());
  // While armed, switching the mode restarts the pre-scan at once, not after the timer.
  if (PreScanArmed) StopPreScan();
}

void TCmpFolder::SetListMode(bool on) {
  setWindowTitle(on ? " Compare Folders using a \"Folder Pair List (FPL)\" "
                    : " Compare Folders using a single folder pair");
  L_PSFolder1Txt->setText(on ? "FPList:" : "FolderL:");
  L_PSFolder2Txt->setText(on ? "Params:" : "FolderR:");
  B_OpenFolder1->setToolTip(on ? " Select a Folder Pair List ... "
                               : "  Select left pane folder ... ");
  CB_Folder1->setVisible(!on);
  CB_Folder2->setVisible(!on);
  BB_SWAP->setVisible(!on);
  B_OpenFolder2->setVisible(!on);
  CB_FolderPairList->setVisible(on);
  M_FParList->setVisible(on);
  B_EditFPL->setVisible(on);
  L_Help->setVisible(on);
  // Every list line carries its own "+s".
  CB_SubFolder->setEnabled(!on);
  // The list read for the pre-scan named itself in the main window's title;
  // a single pair does not compare it.
  if (!on && Host_ && Host_->HostWidget().windowTitle().contains("(Folder Pair List: "))
    Host_->RestoreCaption();
}

void TCmpFolder::OpenFolderClick(int which) {
  // In list mode the left button picks an .fpl file instead of a folder.
  if (which == 1 && CB_UseFPL->isChecked()) {
    const QString f = QFileDialog::getOpenFileName(this, " Select a Folder Pair List ",
                                                   CB_FolderPairList->currentText(), "*.fpl");
    if (!f.isEmpty()) CB_FolderPairList->setEditText(f);
    return;
  }
  QComboBox* combo = which == 1 ? CB_Folder1 : CB_Folder2;
  std::string folder = S(combo->currentText());
  const char* caption =
      which == 1 ? " Select left pane folder ... " : " Select right pane folder ... ";
  if (BrowseFolder && BrowseFolder(caption, folder)) combo->setEditText(Q(folder));
}

void TCmpFolder::TB_FCCChange() {
  const int level = TB_FCC->value();
  // The level goes to Settings at once, besides the copies made at Start.
  Settings.FCContent = level;
  L_ContentCheck->setText(Q(ContentLevelName(level)));
  const bool anyAttr = CB_FCAttrReadOnly->isChecked() || CB_FCAttrHidden->isChecked() ||
                       CB_FCAttrSystem->isChecked() || CB_FCAttrArchive->isChecked();
  const QString hint = Q(ContentLevelHint(level, CB_ChkDate->isChecked(), anyAttr));
  L_ContentCheck->setToolTip(hint);
  TB_FCC->setToolTip(hint);
  // Level 0 compares no content, so the cache, graph, buffer and byte-count controls are disabled.
  const bool content = level > 0;
  for (QWidget* w : std::initializer_list<QWidget*>{
           CB_DisRdCache, CB_PerfGraph, L_CurBufSize, TB_MaxBuf, L_PSFSTot, L_PSFSTotTxt,
           L_FileNameTxt, L_Name, PB_File, L_BytesPerSec, L_TotalBytesCmp, L_TotalBytesTitle})
    w->setEnabled(content);
  ShowGraph();
  // A running compare picks up the new level while it runs.
  if (CmpFolderState == cfsRunning && Run_) Run_->SetContentLevel(level);
}

void TCmpFolder::SetRunning(bool running) {
  // The swap button exists only for a single folder pair.
  BB_SWAP->setVisible(!running && !CB_UseFPL->isChecked());
  B_Ok->setVisible(!running);
  GB_FileAttributes->setVisible(!running);
  CB_Folder1Only->setVisible(!running);
  B_Pause->setVisible(running);
  B_Pause->setEnabled(running);
  // Skip appears only once a file takes long (the display's countdown).
  B_SkipFile->setVisible(false);
  B_ShowLog->setVisible(false);
}

void TCmpFolder::FitHeight() {
  // Panels shown or hidden while the dialog was hidden left stale sizes.
  for (QWidget* w : findChildren<QWidget*>()) w->updateGeometry();
  for (QLayout* l : findChildren<QLayout*>()) l->invalidate();
  layout()->activate();
  // Only the height changes; the width the user chose is kept.
  resize(width(), sizeHint().height());
  // Grown by the run's figures, it may reach past the screen's bottom.
  if (isVisible()) KeepOnScreen(this);
}

void TCmpFolder::ResetRunDisplay() {
  SetRunning(true);
  Paused = false;
  B_Pause->setText("Pause");
  ResetStatistics();
  B_Cancel->setText("Cancel");
}

void TCmpFolder::FinishDisplay() {
  const TCmpCounters& c = Run_->Counters();
  B_SkipFile->hide();
  B_Pause->hide();
  B_ShowLog->show();
  // The log button is enabled when a log was written or errors occurred.
  B_ShowLog->setEnabled(Settings.FCGenLog || c.Errors > 0);
  B_Ok->setText("Close");
  B_Ok->show();
  B_Cancel->hide();
  DiffCount = c.Diffs;
  FinishStatistics();
  const std::string errors = ErrorCountText(c.Errors);
  L_Error->setText(Q(errors));
  // The error line is hidden when ErrorCountText gives no text.
  L_Error->setVisible(!errors.empty());
}

void TCmpFolder::ShowResultInMainWindow() {
  if (!Host_) return;
  // RowMapDirty is set before the host shows the view; the first difference is selected only when
  // the view filter shows all rows.
  RowMapDirty = true;
  Host_->ShowFolderView(DiffCount);
  if (Settings.FCTreeView && Settings.FCAutoExpand) ExpandDifferentFolders();
  Host_->FinishFolderView(Settings.FCSelFirstDif && FolderFilter == vfAll);
}

void TCmpFolder::FormActivate(QObject* sender) {
  // Mode 3 for the dialog's own activation, 4 for the application's.
  if (Filters_) Filters_->SetFormStyleMode(sender ? 3 : 4);
}

void TCmpFolder::FormDeactivate(QObject* sender) {
  // Mode 2 for the dialog's own deactivation, 0 for the application's.
  if (Filters_) Filters_->SetFormStyleMode(sender ? 2 : 0);
}

void TCmpFolder::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  if (isActiveWindow())
    FormActivate(this);
  else
    FormDeactivate(this);
}

void TCmpFolder::closeEvent(QCloseEvent* event) {
  // Closing acts as Cancel and is always ignored; CompareFolders hides the dialog at the end of
  // its run.
  B_CancelClick();
  event->ignore();
}

// Escape acts as Cancel too, rather than closing the dialog.
void TCmpFolder::reject() { B_CancelClick(); }

void TCmpFolder::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  // A docked filter window follows the dialog.
  if (Filters_ && Filters_->IsDocked()) Filters_->Dock(this);
}

// ---- ICmpFolderHost ----

// The run calls this after every file and block: the window's events are
// served at most every PumpEveryMs, so a run of many small files does not
// spend its time in the event loop.
void TCmpFolder::Pump() {
  // With PumpEveryMs set to 100, for example, calls within 100 ms of the last pump return at once;
  // with PumpEveryMs at 0 or below, or before the first pump, every call pumps.
  if (PumpEveryMs > 0 && PumpClock_.isValid() && !PumpClock_.hasExpired(PumpEveryMs)) return;
  PumpNow();
}

void TCmpFolder::PumpNow() {
  // Events are served for at most 5 ms, and the clock restarts, so Pump's interval counts from
  // here.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  PumpClock_.start();
}

void TCmpFolder::ShowError(const std::string& text) {
  // During a run errors come as a message box (none when silent), with the display timer switched
  // around it; otherwise they go red into the message area and block Start.
  if (CmpFolderState == cfsRunning) {
    SetDisplayTimerMode(5);
    if (!Silent) QMessageBox::warning(this, " Velloran ", Q(text).replace('\r', '\n'));
    SetDisplayTimerMode(6);
    return;
  }
  ShowMessage("Error:", text, "red", true);
}

void TCmpFolder::ShowWarning(const std::string& text) {
  // During a run a warning shows as an error box; otherwise it goes orange into the message area,
  // where it does not replace an error.
  if (CmpFolderState == cfsRunning) {
    ShowError(text);
    return;
  }
  ShowMessage("Warning:", text, "#e86900", false);
}

void TCmpFolder::DebugNote(const std::string& text) {
  if (Dbg) Dbg->Add(text);
}

void TCmpFolder::CaptionFor(const std::string& listName) {
  if (!Host_) return;
  Host_->HostWidget().setWindowTitle(listName.empty()
                                         ? QString("  Velloran  ")
                                         : Q("  Velloran  (Folder Pair List: " + listName + ") "));
}

bool TCmpFolder::AskContinue(const std::string& text) {
  // A plugged-in AskYesNo replaces the box; the box's text has '\r' turned into line breaks and
  // double breaks collapsed.
  if (AskYesNo) return AskYesNo(text);
  if (Filters_) Filters_->SetFormStyleMode(0);
  return QMessageBox::question(this, " Velloran ",
                               Q(text).replace('\r', '\n').replace("\n\n", "\n"),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TCmpFolder::PauseWait() { Delay(50); }

void TCmpFolder::WaitWhileRunning(const std::atomic<bool>& running) {
  // Start came before the pre-scan's end: the run waits for it, and the
  // count it shows meanwhile is not the final one.
  const bool notice = running && CmpFolderState == cfsRunning;
  // The notice is shown only during a run; the dialog's own wait for the pre-scan shows none.
  if (notice) {
    if (Run_)
      L_FileScan->setText(QString::number(Run_->PreScanFlags().FileCount.load()) +
                          " Files (pre-scan still running!)");
    L_FileScan->setStyleSheet("color: #e82900");
  }
  while (running) Delay(20);
  if (notice) L_FileScan->setStyleSheet("");
}

void TCmpFolder::ListFileChanged(const std::string& path) {
  (void)path;
  ListChanged_ = true;  // the watcher's thread: the dialog looks at it in its wait
}

// ---- Sessions and lists ----

void TCmpFolder::CB_SessionSelect(int index) {
  if (index < 0 || index >= CB_Session->count()) return;
  const bool armed = PreScanArmed;
  PreScanArmed = false;
  // The state so far stays with the session it belonged to.
  Settings.FCSessData[0] = BuildSessionData(SessionState());
  const QString name = CB_Session->itemText(index);
  CB_Session->setEditText(name);
  int old = 0;
  // The chosen name moves to the top, and its data moves with the same index, so slot 0 then holds
  // the chosen session's data, which is parsed and applied to Settings and to the controls.
  ComboAddToHistory(CB_Session, old, kHistoryCount - 1);
  MoveHistoryEntryToTop(Settings.FCSessData, old);
  StoreCombo(CB_Session, Settings.FCSessions);
  const TSessionState s = ParseSessionData(Settings.FCSessData[0]);
  ApplySessionSettings(s, Settings);
  ApplySession(s);
  if (Filters_ && Filters_->isVisible()) Filters_->LoadControls();
  UpdateFilterSummary();
  PreScanArmed = armed;
  // One pre-scan restart for the whole switch, after all controls are set.
  if (PreScanArmed) StopPreScan();
}

void TCmpFolder::CB_FolderPairListChange() {
  // Only the user's changes: the dialog's own (sessions, history pushes)
  // come with the change events disarmed and set the memo themselves.
  if (!PreScanArmed) return;
  const bool armed = PreScanArmed;
  // Disarming keeps the memo's own textChanged from restarting the pre-scan; FolderChanged below
  // restarts it once.
  PreScanArmed = false;
  const QString name = CB_FolderPairList->currentText();
  M_FParList->clear();
  for (int i = 0; i < CB_FolderPairList->count() && i < kHistoryCount; ++i) {
    // The list's parameters are found by a case-insensitive name match among the first
    // kHistoryCount items, and index i picks the paired FCFPLParam entry; with no match the memo
    // stays empty.
    if (CB_FolderPairList->itemText(i).compare(name, Qt::CaseInsensitive) != 0) continue;
    QStringList lines;
    for (const std::string& l : FromCommaText(Settings.FCFPLParam[static_cast<std::size_t>(i)]))
      lines << Q(l);
    M_FParList->setPlainText(lines.join('\n'));
    break;
  }
  PreScanArmed = armed;
  FolderChanged();
}

void TCmpFolder::B_EditFPLClick() {
  std::string error;
  // Opens the list file, quoted, in the external program; the error text is shown when that fails.
  if (!StartExternalProgram(QuotedParameter(S(CB_FolderPairList->currentText())), error))
    QMessageBox::warning(this, " Velloran ", Q(error));
}

void TCmpFolder::L_HelpClick() {
  // The help window is created on first use and reused afterwards.
  if (!Help_) Help_ = std::make_unique<TF_Help>();
  Help_->ShowHelp(kFolderPairListHelpTitle, FolderPairListHelpText());
}
