// The main window's creation, its components and the file-pair commands.
#include "mainwindow/gui/BrenumMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <chrono>

#include "foundation/Delay.h"
#include "foundation/FCData.h"
#include "foundation/FCDataRows.h"
#include "foundation/PrgDir.h"
#include "foundation/Settings.h"
#include "foundation/gui/ErrorDlg.h"
#include "mainwindow/SettingsApply.h"
#include "mainwindow/SidePicture.h"
#include "mainwindow/gui/DiffBar.h"
#include "mainwindow/gui/PaneWidgets.h"
#include "mainwindow/gui/StatWin.h"

// Set by the first TF_Main constructed and cleared by that window's destructor; later windows
// leave it as it is.
TF_Main* F_Main = nullptr;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// bounded needs a positive bound, so a zero or negative n returns 0 instead; otherwise the result
// lies in [0, n).
int RandomBelow(int n) {
  return n <= 0 ? 0 : static_cast<int>(QRandomGenerator::global()->bounded(n));
}

// The label paints its own background so the header colors show, and its text is indented by 3
// pixels.
QLabel* HeaderLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setAutoFillBackground(true);
  label->setIndent(3);
  return label;
}

}  // namespace

// Order matters here. The retry policy takes the error dialog, the session takes this window and
// the retry policy, and the status protocol takes the status window, so each is created before
// whatever receives it. BuildForm must run before OnCreate, which configures the widgets it makes.
TF_Main::TF_Main(QWidget* parent) : QMainWindow(parent) {
  if (!F_Main) F_Main = this;
  F_ErrorDlg = new TF_ErrorDlg(this);
  Retry_ = std::make_unique<TRetryPolicy>(*F_ErrorDlg, Delay, RandomBelow);
  // The lambda reads Settings on each call, so later setting changes reach the retry policy
  // without rebuilding it.
  Retry_->SetSettingsSource([] { return RetrySettingsOf(Settings); });
  ResetErrorDialog(-1, -1);
  Session_ = std::make_unique<TFilePairSession>(*this, *Retry_);
  Session_->MarkInLine = true;
  Session_->PictureLoader = LoadSidePicture;
  StatusWin = new TStatusWin(this);
  StatusWin->ErrorDialogShown = [this] { return F_ErrorDlg->isVisible(); };
  Status_ = std::make_unique<TStatusProtocol>(*StatusWin,
                                              [] { return std::chrono::steady_clock::now(); });
  BuildForm();
  OnCreate();
}

TF_Main::~TF_Main() {
  // The children go after this body; focus then moves between them, and the
  // application's focus signal must not reach a window that is half gone.
  disconnect(FocusConnection_);
  // The view data outlives the window: it must not call back into it.
  ViewDataHooks = {};
  // Only the window that registered itself as F_Main clears it.
  if (F_Main == this) F_Main = nullptr;
}

// The central widget must exist first, since every pane, bar and panel is parented to it. The
// error memos are children of the image panels, and both the memos and the panels start hidden.
void TF_Main::BuildForm() {
  Client = new QWidget(this);
  setCentralWidget(Client);
  BuildMenus();
  BuildHeader();
  HC1 = new THeaderControl(this, Client);
  P_DiffBar = new TDiffBarPanel(this, Client);
  PaneL = new TPaneView(this, 1, Client);
  PaneR = new TPaneView(this, 2, Client);
  P_MID = new TMidPanel(this, Client);
  vScrollBar = new QScrollBar(Qt::Vertical, Client);
  hScrollBar = new QScrollBar(Qt::Horizontal, Client);
  P_LImage = new TImagePanel(this, 1, Client);
  P_RImage = new TImagePanel(this, 2, Client);
  M_LOpenErr = new QPlainTextEdit(P_LImage);
  M_ROpenErr = new QPlainTextEdit(P_RImage);
  for (QPlainTextEdit* memo : {M_LOpenErr, M_ROpenErr}) {
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->hide();
  }
  P_LImage->hide();
  P_RImage->hide();
  BuildFeet();
  SetupLineEditors();  // after BuildFeet: the editors must exist to be connected
  P_StatusBar = new QLabel(Client);
  P_StatusBar->setAutoFillBackground(true);
  P_StatusBar->setIndent(3);
  connect(vScrollBar, &QScrollBar::valueChanged, this, [this](int v) { OnVScroll(v); });
  connect(hScrollBar, &QScrollBar::valueChanged, this, [this](int v) { OnHScroll(v); });
}

void TF_Main::BuildMenus() {
  File1 = menuBar()->addMenu("&File");
  N1OpenFile = File1->addAction("Load file into left pane ...");
  N2OpenFile = File1->addAction("Load file into right pane ...");
  File1->addSeparator();
  Exit1 = File1->addAction("Exit");
  connect(N1OpenFile, &QAction::triggered, this, [this] { N1OpenFileClick(1); });
  connect(N2OpenFile, &QAction::triggered, this, [this] { N1OpenFileClick(2); });
  connect(Exit1, &QAction::triggered, this, &QWidget::close);

  View1 = menuBar()->addMenu("&View");
  pmDiffView = View1->addMenu("Filter");
  // Five filter items with tags 0 to 4 and empty text; their captions depend on the current view
  // and are filled in just before the menu opens.
  for (int tag = 0; tag <= 4; ++tag) {
    QAction* item = pmDiffView->addAction(QString());
    item->setData(tag);
    connect(item, &QAction::triggered, this, [this, tag] { TB_FILTERClick(tag); });
  }
  connect(pmDiffView, &QMenu::aboutToShow, this, [this] { SetFilterMenuCaptions(); });
  TB_VIEWMODE = View1->addAction("Switch to file view mode");
  connect(TB_VIEWMODE, &QAction::triggered, this, [this] { BB_VIEWMODEClick(); });
  Center1 = View1->addAction("Center Splitter");
  Center1->setShortcut(Qt::Key_F2);
  connect(Center1, &QAction::triggered, this, [this] { Center1Click(); });
  BuildFileMenus();
  BuildInteractionMenus();
  BuildDialogMenus();
  BuildFolderCompareMenus();
  BuildPrintMenu();
  BuildToolBar();
  // The menu builders above append their items: Exit goes back to the end.
  File1->removeAction(Exit1);
  File1->addSeparator();
  File1->addAction(Exit1);
}

void TF_Main::BuildHeader() {
  P_Head = new QWidget(Client);
  P_FN1 = HeaderLabel(P_Head);
  P_FN2 = HeaderLabel(P_Head);
  P_AI1 = HeaderLabel(P_Head);
  P_AI2 = HeaderLabel(P_Head);
  B_OpenFolderL = new QToolButton(P_Head);
  B_OpenFolderR = new QToolButton(P_Head);
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  B_OpenFolderL->setIcon(open);
  B_OpenFolderR->setIcon(open);
  B_OpenFolderL->setToolTip("Load file into left pane ...");
  B_OpenFolderR->setToolTip("Load file into right pane ...");
  connect(B_OpenFolderL, &QToolButton::clicked, this, [this] { N1OpenFileClick(1); });
  connect(B_OpenFolderR, &QToolButton::clicked, this, [this] { N1OpenFileClick(2); });
  BuildHeadButtons();
}

// A footer with one read-only line editor per side, labelled for the left and right file.
void TF_Main::BuildFeet() {
  P_Feet = new QWidget(Client);
  P_Feet->setAutoFillBackground(true);
  P_ETit1 = new QLabel("L-File:", P_Feet);
  P_ETit2 = new QLabel("R-File:", P_Feet);
  E_Line1 = new QLineEdit(P_Feet);
  E_Line2 = new QLineEdit(P_Feet);
  // Editing a line is not offered here; the editors show the current row.
  E_Line1->setReadOnly(true);
  E_Line2->setReadOnly(true);
}

void TF_Main::OnCreate() {
  QApplication::setApplicationName("Tarvik");
  setWindowTitle(" Velloran ");
  // A zero or negative system wheel setting falls back to 3 lines per wheel step.
  WheelLines = QApplication::wheelScrollLines() > 0 ? QApplication::wheelScrollLines() : 3;
  resize(Settings.AFW, Settings.AFH);
  move(Settings.AFL, Settings.AFT);
  if (Settings.AFZ) setWindowState(windowState() | Qt::WindowMaximized);
  // Row numbers start at 1; -1 marks no current row and no current difference.
  TopRowFile = TopRowFolder = 1;
  CurrentRowFile = CurrentRowFolder = CurrentDiff = -1;
  DiffCount = 0;
  CloseCountdown = 5;
  P_DiffBar->setFixedWidth(Settings.GSTNBarWidth + 1);
  // The view data calls this to hide a side's image panel, but the panel stays while its memo
  // shows an open error.
  ViewDataHooks.HideImagePanel = [this](int side) {
    TImagePanel* panel = side == 1 ? P_LImage : P_RImage;
    QPlainTextEdit* memo = side == 1 ? M_LOpenErr : M_ROpenErr;
    if (!memo->isVisible()) panel->hide();
  };
  ViewDataHooks.ClearEditLines = [this] { ClearLineEditors(); };
  ApplyPaneFont();
  ApplyColors();
  ApplyHeaderColumns();
  RowMapDirty = true;
  SetDisplayMode(DisplayMode::Folder);
  EnableUI();
  resizeTimer.setSingleShot(true);
  resizeTimer.setInterval(200);
  paintTimer.setSingleShot(true);
  paintTimer.setInterval(200);
  timDelayDisable.setSingleShot(true);
  // After one second the delayed disable ends by calling DisableUI(false).
  timDelayDisable.setInterval(1000);
  connect(&resizeTimer, &QTimer::timeout, this, [this] { resizeTimerTimer(); });
  connect(&paintTimer, &QTimer::timeout, this, [this] { paintTimerTimer(); });
  connect(&timDelayDisable, &QTimer::timeout, this, [this] { DisableUI(false); });
  // Ticks the status protocol every 100 ms and stops itself once the protocol's timer has ended;
  // ShowStatus restarts it.
  timStatDisp.setInterval(100);
  connect(&timStatDisp, &QTimer::timeout, this, [this] {
    Status_->TimerTick();
    if (!Status_->TimerRunning()) timStatDisp.stop();
  });
  // The status window's abort button cancels the running compare.
  StatusWin->OnAbort = [this] { CancelCompare(); };
  Status_->SetPercentDisplay(true);
  Relayout();
  resizeTimer.start();  // its first tick ends the start-up
}

void TF_Main::resizeTimerTimer() {
  resizeTimer.stop();
  // ResizeTimerTag selects what the tick does. A value of 3 only clears the tag, and 2 retries
  // closing the window. A value of 1 lays out, then runs the start-up action once and marks
  // start-up done. Any other value just lays out again.
  const int tag = ResizeTimerTag;
  if (tag == 3) {
    ResizeTimerTag = 0;
    return;
  }
  if (tag == 2) {
    // The deferred close: the close protocol runs again on it.
    ResizeTimerTag = 0;
    close();
    return;
  }
  Relayout();
  if (tag == 1) {
    ResizeTimerTag = 0;
    StartupAction();
    StartupDone = true;
  }
}

void TF_Main::paintTimerTimer() {
  paintTimer.stop();
  RepaintPanes();
}

void TF_Main::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Any size change invalidates the difference bar and moves the image titles before the layout is
  // redone.
  DiffBarDirty = true;
  rePosImgTitle();
  // The first layout runs at once so that a shown window is never empty;
  // later ones wait until the user stops resizing.
  if (!StartupDone)
    Relayout();
  else
    resizeTimer.start();
}

void TF_Main::keyPressEvent(QKeyEvent* event) {
  // Keys that FormKeyDown does not handle go on to the normal window handling.
  if (!FormKeyDown(event->key(), event->modifiers())) QMainWindow::keyPressEvent(event);
}

// ---- IFilePairView ----------------------------------------------------------

void TF_Main::ShowStatus(const std::string& text) {
  // The flag is handed over before the text is shown. An empty text clears it, so the next status
  // starts without a progress bar unless StartProgress sets it again.
  Status_->ShowProgressBar = ShowProgressBar;
  Status_->ShowStatus(text);
  if (text.empty()) ShowProgressBar = false;
  // Whenever events are processed (a pumping wait, a dialog), the timer
  // shows the window once it is due.
  if (Status_->TimerRunning())
    timStatDisp.start();
  else
    timStatDisp.stop();
}

void TF_Main::ShowStatusPath(const std::string& prefix, const std::string& path) {
  QLabel* line = StatusWin->L_TextLine1;
  // The label has its width only once the hidden window's layout has run.
  StatusWin->layout()->activate();
  const QFontMetrics metrics(line->font());
  // The room for the path is the label width minus the prefix width. With a 300-pixel label and an
  // 80-pixel prefix, for example, the path is shortened to fit 220 pixels.
  const int room =
      line->contentsRect().width() - metrics.horizontalAdvance(QString::fromStdString(prefix));
  ShowStatus(prefix + MinimizePath(metrics, path, room));
}

void TF_Main::StartProgress(std::int64_t total) {
  ShowProgressBar = true;
  Status_->StartProgress(total);
}

void TF_Main::StepProgress(std::int64_t position) { Status_->StepProgress(position); }

// The error text is shown in the side's memo inside its image panel, which is placed and raised
// over the panes; the side's header info label is cleared.
void TF_Main::ShowOpenError(int side, const std::string& text) {
  TImagePanel* panel = side == 1 ? P_LImage : P_RImage;
  QPlainTextEdit* memo = side == 1 ? M_LOpenErr : M_ROpenErr;
  memo->setPlainText(Q(text));
  memo->show();
  PlaceImagePanels(true);
  panel->show();
  panel->raise();
  (side == 1 ? P_AI1 : P_AI2)->clear();
}

void TF_Main::HideOpenError(int side) {
  QPlainTextEdit* memo = side == 1 ? M_LOpenErr : M_ROpenErr;
  memo->hide();
  // In picture mode the panel keeps showing the picture, so only the memo goes.
  if (GetDisplayMode() != DisplayMode::Picture) (side == 1 ? P_LImage : P_RImage)->hide();
}

bool TF_Main::AskSwitchToStandardCompare() {
  // True only when the user confirms with OK; Cancel or closing the box gives false.
  return QMessageBox::warning(this, " Velloran ",
                              "Too many differences!\nEnhanced Binary Compare aborted!\n\n"
                              "Switching to Standard Binary Compare?",
                              QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void TF_Main::Pump() {
  Status_->TimerTick();
  QApplication::processEvents();
  // After the events are processed, a pending abort request is passed to the session again, so a
  // compare in progress sees it.
  if (AbortRequested) Session_->CancelCompare();
}

// ---- File-pair commands --------------------------------------------------------

void TF_Main::N1OpenFileClick(int side) {
  if (Busy || Opening) return;  // a compare runs: its files stay as they are
  // When AskSaveModified returns false, nothing is opened.
  if (!AskSaveModified()) return;
  // The dialog starts in the side's folder, else the other side's.
  QString start = Q(FileFolder[side]);
  if (start.isEmpty()) start = Q(FileFolder[OtherSide(side)]);
  // A start folder that is not an existing directory is dropped, leaving the dialog's default
  // folder.
  if (!start.isEmpty() && !QFileInfo(start).isDir()) start.clear();
  // Opening stays set while the modal dialog runs, so a second open request arriving through its
  // event loop is ignored.
  Opening = true;
  const QString path = QFileDialog::getOpenFileName(
      this, side == 1 ? "Load file into left pane" : "Load file into right pane", start, "*.*");
  Opening = false;
  if (path.isEmpty()) return;
  OpenSideFile(side, path.toStdString());
}

void TF_Main::OpenSideFile(int side, const std::string& path) {
  if (Busy) return;
  // Opening covers the whole compare below, so open requests through N1OpenFileClick are refused
  // meanwhile.
  Opening = true;
  // The path is made absolute before it is split into folder and file name for the session.
  const std::string absolute = QFileInfo(Q(path)).absoluteFilePath().toStdString();
  Session_->SetSideFile(side, ExtractFilePathA(absolute), ExtractFileNameA(absolute));
  // A picture beside a text cannot be compared: the other side is emptied,
  // and the view follows the file just opened.
  const int other = OtherSide(side);
  // Only a picture on one side and a non-picture on the other triggers this; two pictures, or two
  // non-pictures, stay paired.
  if (!FileName[other].empty() &&
      Session_->IsImageExtension(absolute) != Session_->IsImageExtension(GetSidePathName(other))) {
    const std::string folder = FileFolder[other];  // where its open dialog starts
    ClearImagePane(other, true);
    ClearPane(other, true);
    Session_->SetSideFile(other, folder, "");
  }
  // true: the row map is rebuilt for the new pair.
  CompareFilePair(true);
  Opening = false;
  ScheduleHistoryStore();
}

// CompareFilePair brackets the session's compare with this copy of the window's scroll and
// difference state and with SyncFromSession, which copies the results back.
void TF_Main::SyncSessionState() {
  TFilePairSession& s = *Session_;
  s.HexMode = HexMode;
  s.TopRowFile = TopRowFile;
  s.CurrentRowFile = CurrentRowFile;
  s.CurrentDiff = CurrentDiff;
  s.DiffCount = DiffCount;
  s.PrevDiffCount = PrevDiffCount;
}

void TF_Main::SyncFromSession() {
  const TFilePairSession& s = *Session_;
  DiffCount = s.DiffCount;
  PrevDiffCount = s.PrevDiffCount;
  CurrentDiff = s.CurrentDiff;
  CurrentRowFile = s.CurrentRowFile;
  TopRowFile = s.TopRowFile;
  ImagePair = s.ImagePair;
  AbortRequested = s.AbortRequested;
}

void TF_Main::CompareFilePair(bool rebuildRowMap) {
  // Busy refuses a nested compare started from events processed during this one.
  if (Busy) return;
  Busy = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  DisableUI(true);
  AbortRequested = false;
  ShowProgressBar = true;
  SyncSessionState();
  Session_->CompareFilePair(rebuildRowMap);
  SyncFromSession();
  CompareRunning = false;
  // If either side holds a picture, or the pair is a picture pair, the view switches to picture
  // mode and places both image panels; otherwise it shows hex or text rows and jumps to the first
  // difference.
  if (ImageLoaded[1] || ImageLoaded[2] || ImagePair) {
    if (GetDisplayMode() != DisplayMode::Picture) SetDisplayMode(DisplayMode::Picture);
    PlaceImagePanels(false);
    PlaceImage(1);
    PlaceImage(2);
  } else {
    RowMapDirty = false;
    SetDisplayMode(HexPair ? DisplayMode::Hex : DisplayMode::Text);
    GotoFirstDifference();
  }
  Busy = false;
  // Pops the wait cursor pushed at the start of this compare.
  QApplication::restoreOverrideCursor();
  EnableUI();
  RefreshAll();
}

void TF_Main::CancelCompare() {
  AbortRequested = true;
  Session_->CancelCompare();
}

void TF_Main::GotoFirstDifference() {
  TopRowFile = 1;
  // The jump happens only when the matching setting is on, the mode's filter shows all rows and
  // both sides have a file; otherwise the view stays at the top row.
  const bool hexWanted = HexPair && Settings.BCSelFirstDif && HexFilter == vfAll;
  const bool textWanted = !HexPair && Settings.TCSelFirstDif && TextFilter == vfAll;
  if (!(hexWanted || textWanted) || FileName[1].empty() || FileName[2].empty()) return;
  BB_DIFNEXTClick(false);
}
