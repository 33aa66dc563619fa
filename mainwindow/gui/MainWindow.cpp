// The main window's creation, its components and the file-pair commands.
#include "mainwindow/gui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <chrono>
#include <utility>

#include "foundation/desktop/Delay.h"
#include "foundation/desktop/ProgramDir.h"
#include "foundation/gui/ErrorDialog.h"
#include "foundation/gui/WindowUtils.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/SettingsApply.h"
#include "mainwindow/SidePicture.h"
#include "mainwindow/gui/DiffBar.h"
#include "mainwindow/gui/HoverTextWindow.h"
#include "mainwindow/gui/PageKeys.h"
#include "mainwindow/gui/PaneWidgets.h"
#include "mainwindow/gui/StatusWindow.h"

namespace {

// fromStdString reads the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// This returns a value in [0, n); n of 0 or less yields 0, since bounded needs a positive bound.
// For n = 5 the result is 0 to 4. It serves as the retry policy's random source.
int RandomBelow(int n) {
  return n <= 0 ? 0 : static_cast<int>(QRandomGenerator::global()->bounded(n));
}

QLabel* HeaderLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setAutoFillBackground(true);
  label->setIndent(3);
  return label;
}

}  // namespace

// The order matters. ErrorWindow exists before Retry_, which holds a reference to it. Retry_ comes
// before Session_, and StatusWin before Status_. BuildForm runs before OnCreate, which uses the
// widgets, and NameComponents runs last, once every member it names exists.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  ErrorWindow = new ErrorDialog(this);
  Retry_ = std::make_unique<RetryPolicy>(*ErrorWindow, Delay, RandomBelow);
  // The policy gets a function rather than a value, so each call reads the current Settings.
  Retry_->SetSettingsSource([] { return RetrySettingsOf(Settings); });
  ResetErrorDialog(-1, -1);
  Session_ = std::make_unique<FilePairSession>(*this, *Retry_);
  Session_->MarkInLine = true;
  Session_->PictureLoader = LoadSidePicture;
  StatusWin = new StatusWindow(this);
  // The status window can ask whether the error dialog is showing.
  StatusWin->ErrorDialogShown = [this] { return ErrorWindow->isVisible(); };
  // The clock comes in as a function, and the protocol reads steady time through it.
  Status_ = std::make_unique<StatusWindowProtocol>(*StatusWin,
                                                   [] { return std::chrono::steady_clock::now(); });
  BuildForm();
  OnCreate();
  NameComponents();
  // Keys that PageKeys catches go to HandleKey, the same handler keyPressEvent uses.
  new PageKeys(*this,
               [this](int key, Qt::KeyboardModifiers modifiers) { HandleKey(key, modifiers); });
}

MainWindow::~MainWindow() {
  // The children go after this body; focus then moves between them, and the
  // application's focus signal must not reach a window that is half gone.
  disconnect(FocusConnection_);
  // The view data outlives the window: it must not call back into it.
  ViewDataHooks = {};
}

// Each component carries its member's name, so that style sheets, the
// accessibility tree and the window tests find it without reaching into the
// class. The tool bar's compare-folders, settings and difference buttons are
// their menu items' actions and answer to those names.
void MainWindow::NameComponents() {
  const std::pair<QObject*, const char*> components[] = {
      {PrintAction, "PrintAction"},
      {CollapseFoldersTool, "CollapseFoldersTool"},
      {SettingsAction, "SettingsAction"},
      {RecentFilesMenu, "RecentFilesMenu"},
      {RecentFoldersMenu, "RecentFoldersMenu"},
      {SaveLeftAction, "SaveLeftAction"},
      {SaveRightAction, "SaveRightAction"},
      {TreatAsMenu, "TreatAsMenu"},
      {CompareFoldersAction, "CompareFoldersAction"},
      {LeftFileNameLabel, "LeftFileNameLabel"},
      {RightFileNameLabel, "RightFileNameLabel"},
      {LeftInfoLabel, "LeftInfoLabel"},
      {RightInfoLabel, "RightInfoLabel"},
      {OpenLeftFolderButton, "OpenLeftFolderButton"},
      {OpenRightFolderButton, "OpenRightFolderButton"},
      {SelectAllLeftButton, "SelectAllLeftButton"},
      {SelectAllRightButton, "SelectAllRightButton"},
      {SelectNewerLeftButton, "SelectNewerLeftButton"},
      {SelectNewerRightButton, "SelectNewerRightButton"},
      {SwapButton, "SwapButton"},
      {TitlePicture, "TitlePicture"},
      {ColumnHeader, "ColumnHeader"},
      {DiffBarWidget, "DiffBarWidget"},
      {LeftPane, "LeftPane"},
      {RightPane, "RightPane"},
      {MiddleStrip, "MiddleStrip"},
      {VerticalScrollBar, "VerticalScrollBar"},
      {HorizontalScrollBar, "HorizontalScrollBar"},
      {LeftImagePanel, "LeftImagePanel"},
      {RightImagePanel, "RightImagePanel"},
      {LeftOpenError, "LeftOpenError"},
      {RightOpenError, "RightOpenError"},
      {LeftLineEditor, "LeftLineEditor"},
      {RightLineEditor, "RightLineEditor"},
      {StatusBarLabel, "StatusBarLabel"},
      {FileMenu, "FileMenu"},
      {ViewMenu, "ViewMenu"},
      {DiffViewMenu, "DiffViewMenu"},
      {ExitAction, "ExitAction"},
      {ViewModeTool, "ViewModeTool"},
      {SelectDifferentMenu, "SelectDifferentMenu"},
      {SelectOrphansMenu, "SelectOrphansMenu"},
      {NavigationMenu, "NavigationMenu"},
      {OptionsMenu, "OptionsMenu"},
      {LineMenu, "LineMenu"},
      {FileContextMenu, "FileContextMenu"},
      {FindNextAction, "FindNextAction"},
      {NextDifferenceAction, "NextDifferenceAction"},
      {PreviousDifferenceAction, "PreviousDifferenceAction"},
      {FilterTool, "FilterTool"},
      {HexTool, "HexTool"},
      {DeleteTool, "DeleteTool"},
      {CopyToTool, "CopyToTool"},
      {NextFileTool, "NextFileTool"},
      {XorLeftTool, "XorLeftTool"},
      {XorRightTool, "XorRightTool"},
      {OneToOneTool, "OneToOneTool"},
      {PreviousFileTool, "PreviousFileTool"},
      {CopyLinesAction, "CopyLinesAction"},
      {CopyFilesAction, "CopyFilesAction"},
      {DeleteLinesAction, "DeleteLinesAction"},
      {HoverWindow, "HoverWindow"},
      {StatusWin, "StatusWin"},
      {ErrorWindow, "ErrorWindow"},
  };
  // Members still null are skipped, so a component that was not built gets no name.
  for (const auto& [component, name] : components)
    if (component) component->setObjectName(name);
  // The timers the user waits for are parts of the window too.
  HistoryTimer.setParent(this);
  HistoryTimer.setObjectName("HistoryTimer");
  WheelTimer.setParent(this);
  WheelTimer.setObjectName("WheelTimer");
}

void MainWindow::BuildForm() {
  Client = new QWidget(this);
  setCentralWidget(Client);
  BuildMenus();
  BuildHeader();
  ColumnHeader = new HeaderControl(this, Client);
  DiffBarWidget = new DiffBarPanel(this, Client);
  // Side numbers are 1 for left and 2 for right, as in every side argument below.
  LeftPane = new PaneView(this, 1, Client);
  RightPane = new PaneView(this, 2, Client);
  MiddleStrip = new MidPanel(this, Client);
  VerticalScrollBar = new QScrollBar(Qt::Vertical, Client);
  HorizontalScrollBar = new QScrollBar(Qt::Horizontal, Client);
  LeftImagePanel = new ImagePanel(this, 1, Client);
  RightImagePanel = new ImagePanel(this, 2, Client);
  // The open-error memos are children of the image panels, so they show only inside a visible
  // panel.
  LeftOpenError = new QPlainTextEdit(LeftImagePanel);
  RightOpenError = new QPlainTextEdit(RightImagePanel);
  for (QPlainTextEdit* memo : {LeftOpenError, RightOpenError}) {
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->hide();
  }
  // The image panels stay hidden until a picture or an open error needs them.
  LeftImagePanel->hide();
  RightImagePanel->hide();
  BuildFeet();
  SetupLineEditors();  // after BuildFeet: the editors must exist to be connected
  StatusBarLabel = new QLabel(Client);
  StatusBarLabel->setAutoFillBackground(true);
  StatusBarLabel->setIndent(3);
  // Value changes from the user and from code alike go through OnVScroll and OnHScroll.
  connect(VerticalScrollBar, &QScrollBar::valueChanged, this, [this](int v) { OnVScroll(v); });
  connect(HorizontalScrollBar, &QScrollBar::valueChanged, this, [this](int v) { OnHScroll(v); });
}

void MainWindow::BuildMenus() {
  FileMenu = menuBar()->addMenu("&File");
  OpenLeftAction = FileMenu->addAction("Load file into left pane ...");
  OpenRightAction = FileMenu->addAction("Load file into right pane ...");
  FileMenu->addSeparator();
  ExitAction = FileMenu->addAction("Exit");
  connect(OpenLeftAction, &QAction::triggered, this, [this] { OpenFile(1); });
  connect(OpenRightAction, &QAction::triggered, this, [this] { OpenFile(2); });
  connect(ExitAction, &QAction::triggered, this, &QWidget::close);

  ViewMenu = menuBar()->addMenu("&View");
  DiffViewMenu = ViewMenu->addMenu("Filter");
  // This adds five filter items with tags 0 to 4. Their captions stay empty until aboutToShow
  // fills them in, and the tag picks the filter in SwitchFilter.
  for (int tag = 0; tag <= 4; ++tag) {
    QAction* item = DiffViewMenu->addAction(QString());
    item->setData(tag);
    connect(item, &QAction::triggered, this, [this, tag] { SwitchFilter(tag); });
  }
  connect(DiffViewMenu, &QMenu::aboutToShow, this, [this] { SetFilterMenuCaptions(); });
  ViewModeTool = ViewMenu->addAction("Switch to file view mode");
  connect(ViewModeTool, &QAction::triggered, this, [this] { ToggleViewMode(); });
  CenterAction = ViewMenu->addAction("Center Splitter");
  CenterAction->setShortcut(Qt::Key_F2);
  connect(CenterAction, &QAction::triggered, this, [this] { CenterDivider(); });
  BuildFileMenus();
  BuildInteractionMenus();
  BuildDialogMenus();
  BuildFolderCompareMenus();
  BuildPrintMenu();
  BuildToolBar();
  // The menu builders above append their items: Exit goes back to the end.
  FileMenu->removeAction(ExitAction);
  FileMenu->addSeparator();
  FileMenu->addAction(ExitAction);
}

void MainWindow::BuildHeader() {
  HeaderPanel = new QWidget(Client);
  LeftFileNameLabel = HeaderLabel(HeaderPanel);
  RightFileNameLabel = HeaderLabel(HeaderPanel);
  LeftInfoLabel = HeaderLabel(HeaderPanel);
  RightInfoLabel = HeaderLabel(HeaderPanel);
  OpenLeftFolderButton = new QToolButton(HeaderPanel);
  OpenRightFolderButton = new QToolButton(HeaderPanel);
  // Both header buttons share the standard open-folder icon.
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  OpenLeftFolderButton->setIcon(open);
  OpenRightFolderButton->setIcon(open);
  OpenLeftFolderButton->setToolTip("Load file into left pane ...");
  OpenRightFolderButton->setToolTip("Load file into right pane ...");
  // The header buttons do the same as the two Load items in the File menu.
  connect(OpenLeftFolderButton, &QToolButton::clicked, this, [this] { OpenFile(1); });
  connect(OpenRightFolderButton, &QToolButton::clicked, this, [this] { OpenFile(2); });
  BuildHeadButtons();
}

void MainWindow::BuildFeet() {
  FooterPanel = new QWidget(Client);
  FooterPanel->setAutoFillBackground(true);
  LeftEditorTitle = new QLabel("L-File:", FooterPanel);
  RightEditorTitle = new QLabel("R-File:", FooterPanel);
  LeftLineEditor = new QLineEdit(FooterPanel);
  RightLineEditor = new QLineEdit(FooterPanel);
  // Editing a line is not offered here; the editors show the current row.
  LeftLineEditor->setReadOnly(true);
  RightLineEditor->setReadOnly(true);
}

void MainWindow::OnCreate() {
  QApplication::setApplicationName("Tarvik");
  setWindowTitle(" Velloran ");
  // A wheel setting of 0 or less falls back to 3 lines a notch.
  WheelLines = QApplication::wheelScrollLines() > 0 ? QApplication::wheelScrollLines() : 3;
  Place_ = new NormalPlace(*this, Settings.MainWindowLeft, Settings.MainWindowTop,
                           Settings.MainWindowWidth, Settings.MainWindowHeight);
  if (Settings.MainWindowMaximized) setWindowState(windowState() | Qt::WindowMaximized);
  // Top rows start at 1; current rows and the difference index start at -1, and the difference
  // count at 0.
  Session_->TopRowFile = TopRowFolder = 1;
  Session_->CurrentRowFile = CurrentRowFolder = Session_->CurrentDiff = -1;
  Session_->DiffCount = 0;
  CloseCountdown = 5;
  DiffBarWidget->setFixedWidth(Settings.ThumbnailBarWidth + 1);
  // The hook hides a side's panel only while its error memo is not showing, so an open error stays
  // visible.
  ViewDataHooks.HideImagePanel = [this](int side) {
    ImagePanel* panel = side == 1 ? LeftImagePanel : RightImagePanel;
    QPlainTextEdit* memo = side == 1 ? LeftOpenError : RightOpenError;
    if (!memo->isVisible()) panel->hide();
  };
  ViewDataHooks.ClearEditLines = [this] { ClearLineEditors(); };
  ApplyPaneFont();
  ApplyColors();
  ApplyHeaderColumns();
  RowMapDirty = true;
  SetDisplayMode(DisplayMode::Folder);
  EnableUI();
  // Resize and paint wait 200 ms after the last request, so a burst of calls gives one run;
  // DelayDisableTimer calls DisableUI(false) after 1000 ms.
  ResizeTimer.setSingleShot(true);
  ResizeTimer.setInterval(200);
  PaintTimer.setSingleShot(true);
  PaintTimer.setInterval(200);
  DelayDisableTimer.setSingleShot(true);
  DelayDisableTimer.setInterval(1000);
  connect(&ResizeTimer, &QTimer::timeout, this, [this] { ResizeTimerTick(); });
  connect(&PaintTimer, &QTimer::timeout, this, [this] { PaintTimerTick(); });
  connect(&DelayDisableTimer, &QTimer::timeout, this, [this] { DisableUI(false); });
  // This timer repeats every 100 ms and stops itself once the protocol's own timer no longer runs.
  StatusWindowTimer.setInterval(100);
  connect(&StatusWindowTimer, &QTimer::timeout, this, [this] {
    Status_->TimerTick();
    if (!Status_->TimerRunning()) StatusWindowTimer.stop();
  });
  // The status window's abort goes through CancelCompare, which also sets StopRequested.
  StatusWin->OnAbort = [this] { CancelCompare(); };
  Status_->SetPercentDisplay(true);
  Relayout();
  ResizeTimer.start();  // its first tick ends the start-up
}

void MainWindow::ResizeTimerTick() {
  ResizeTimer.stop();
  // The tag decides the action. 3 only clears it, 2 closes the window, 1 lays out and then runs
  // the start-up action, and 0 only lays out.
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
    // StartupDone is set only after StartupAction, so resizes during start-up still lay out at
    // once.
    StartupDone = true;
  }
}

void MainWindow::PaintTimerTick() {
  PaintTimer.stop();
  RepaintPanes();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The difference bar and title picture are updated on every resize; only the full layout waits.
  DiffBarDirty = true;
  PlaceTitlePicture();
  // The first layout runs at once so that a shown window is never empty;
  // later ones wait until the user stops resizing.
  if (!StartupDone)
    Relayout();
  else
    ResizeTimer.start();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Keys that HandleKey does not take go on to QMainWindow.
  if (!HandleKey(event->key(), event->modifiers())) QMainWindow::keyPressEvent(event);
}

// ---- IFilePairView ----------------------------------------------------------

void MainWindow::ShowStatus(const std::string& text) {
  // The progress flag is handed over with each text. An empty text clears it, so the next message
  // shows without a bar unless StartProgress runs again.
  Status_->ShowProgressBar = ShowProgressBar;
  Status_->ShowStatus(text);
  if (text.empty()) ShowProgressBar = false;
  // Whenever events are processed (a pumping wait, a dialog), the timer
  // shows the window once it is due.
  if (Status_->TimerRunning())
    StatusWindowTimer.start();
  else
    StatusWindowTimer.stop();
}

void MainWindow::ShowStatusPath(const std::string& prefix, const std::string& path) {
  QLabel* line = StatusWin->FirstLineLabel;
  // The label has its width only once the hidden window's layout has run.
  StatusWin->layout()->activate();
  const QFontMetrics metrics(line->font());
  // The room for the path is the label's content width minus the prefix's width. For a 400-pixel
  // label and a 60-pixel prefix, the path is shortened to 340 pixels.
  const int room =
      line->contentsRect().width() - metrics.horizontalAdvance(QString::fromStdString(prefix));
  ShowStatus(prefix + MinimizePath(metrics, path, room));
}

void MainWindow::StartProgress(std::int64_t total) {
  // The flag is set before the protocol starts, so the next ShowStatus passes it along.
  ShowProgressBar = true;
  Status_->StartProgress(total);
}

void MainWindow::StepProgress(std::int64_t position) { Status_->StepProgress(position); }

void MainWindow::ShowOpenError(int side, const std::string& text) {
  ImagePanel* panel = side == 1 ? LeftImagePanel : RightImagePanel;
  QPlainTextEdit* memo = side == 1 ? LeftOpenError : RightOpenError;
  memo->setPlainText(Q(text));
  // The memo, panel placement, showing and raising come in this order, so the error appears above
  // the panes; the side's info label is then emptied.
  memo->show();
  PlaceImagePanels(true);
  panel->show();
  panel->raise();
  (side == 1 ? LeftInfoLabel : RightInfoLabel)->clear();
}

void MainWindow::HideOpenError(int side) {
  QPlainTextEdit* memo = side == 1 ? LeftOpenError : RightOpenError;
  memo->hide();
  // In picture mode the panel stays, since it still holds that side's picture.
  if (GetDisplayMode() != DisplayMode::Picture)
    (side == 1 ? LeftImagePanel : RightImagePanel)->hide();
}

bool MainWindow::AskSwitchToStandardCompare() {
  // Only OK returns true; any other answer gives false.
  return QMessageBox::warning(this, " Velloran ",
                              "Too many differences!\nEnhanced Binary Compare aborted!\n\n"
                              "Switching to Standard Binary Compare?",
                              QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void MainWindow::Pump() {
  Status_->TimerTick();
  // Processing events lets the status window's abort button run. A stop it requested then cancels
  // the session's compare.
  QApplication::processEvents();
  if (StopRequested) Session_->CancelCompare();
}

// ---- File-pair commands --------------------------------------------------------

void MainWindow::OpenFile(int side) {
  if (Busy || Opening) return;  // a compare runs: its files stay as they are
  if (!AskSaveModified()) return;
  // The dialog starts in the side's folder, else the other side's.
  QString start = Q(FileFolder[side]);
  if (start.isEmpty()) start = Q(FileFolder[OtherSide(side)]);
  // A start that is not an existing folder is dropped, and the dialog opens in its default place.
  if (!start.isEmpty() && !QFileInfo(start).isDir()) start.clear();
  // Opening stays set while the modal dialog runs events, so a second OpenFile in that time is
  // refused.
  Opening = true;
  const QString path = QFileDialog::getOpenFileName(
      this, side == 1 ? "Load file into left pane" : "Load file into right pane", start, "*.*");
  Opening = false;
  // An empty path means the dialog was cancelled.
  if (path.isEmpty()) return;
  OpenSideFile(side, path.toStdString());
}

void MainWindow::OpenSideFile(int side, const std::string& path) {
  if (Busy) return;
  Opening = true;
  // The file is made absolute, then split into folder and name for the session.
  const std::string absolute = QFileInfo(Q(path)).absoluteFilePath().toStdString();
  Session_->SetSideFile(side, ExtractFilePathA(absolute), ExtractFileNameA(absolute));
  // A picture beside a text cannot be compared: the other side is emptied,
  // and the view follows the file just opened.
  const int other = OtherSide(side);
  // The other side is emptied only when it holds a file and exactly one of the two is a picture.
  if (!FileName[other].empty() &&
      Session_->IsImageExtension(absolute) != Session_->IsImageExtension(GetSidePathName(other))) {
    const std::string folder = FileFolder[other];  // where its open dialog starts
    ClearImagePane(other, true);
    ClearPane(other, true);
    // The other side keeps its folder but gets an empty name.
    Session_->SetSideFile(other, folder, "");
  }
  // Opening a file always rebuilds the row map.
  CompareFilePair(true);
  Opening = false;
  ScheduleHistoryStore();
}

void MainWindow::CompareFilePair(bool rebuildRowMap) {
  if (Busy) return;
  // Busy blocks OpenFile, OpenSideFile and any nested compare until the end of this method.
  Busy = true;
  // The wait cursor pushed here is popped by restoreOverrideCursor below; the two must stay
  // paired.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  DisableUI(true);
  StopRequested = false;
  ShowProgressBar = true;
  ImageXorSide = 0;  // new pictures show as they are, and the buttons say so
  Session_->CompareFilePair(rebuildRowMap);
  // Picture mode is chosen when either side loaded a picture or the session reports a picture
  // pair; otherwise the view is hex or text.
  if (ImageLoaded[1] || ImageLoaded[2] || Session_->ImagePair) {
    if (GetDisplayMode() != DisplayMode::Picture) SetDisplayMode(DisplayMode::Picture);
    PlaceImagePanels(false);
    PlaceImage(1);
    PlaceImage(2);
  } else {
    RowMapDirty = false;
    SetDisplayMode(HexPair ? DisplayMode::Hex : DisplayMode::Text);
    GotoFirstDifference();
  }
  // Busy is cleared before EnableUI and RefreshAll, so the controls they enable work at once.
  Busy = false;
  QApplication::restoreOverrideCursor();
  EnableUI();
  RefreshAll();
}

void MainWindow::CancelCompare() {
  // Pump also reads the flag while events are processed during the compare.
  StopRequested = true;
  Session_->CancelCompare();
}

void MainWindow::GotoFirstDifference() {
  Session_->TopRowFile = 1;
  // A jump happens only when the setting for the current mode is on and its filter shows
  // everything. For a hex pair with BinarySelectFirstDifference on but HexFilter other than vfAll,
  // the view stays at the top.
  const bool hexWanted = HexPair && Settings.BinarySelectFirstDifference && HexFilter == vfAll;
  const bool textWanted = !HexPair && Settings.TextSelectFirstDifference && TextFilter == vfAll;
  // With either side empty, there is nothing to jump to; the top row is still reset to 1.
  if (!(hexWanted || textWanted) || FileName[1].empty() || FileName[2].empty()) return;
  GoToNextDifference(false);
}
