// The main window: both panes of a file-pair compare side by side (text, hex
// or image), the folder result, the headers above the panes and the status
// line below them. The compare itself lives in the file-pair session and the
// view data; the window owns a session, shows what it holds and turns the
// user's commands into calls on it.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "foldercompare/gui/FolderWindowHost.h"
#include "foundation/gui/PaneColors.h"
#include "foundation/settings/ColorSets.h"
#include "foundation/shared/RetryPolicy.h"
#include "mainwindow/FilePairSession.h"
#include "mainwindow/PaneLayout.h"
#include "mainwindow/StatusProgress.h"
#include "mainwindow/ThumbnailBar.h"
#include "mainwindow/gui/CellText.h"
#include "mainwindow/gui/PaneHost.h"

class QAction;
class QFontMetrics;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QPlainTextEdit;
class QScrollBar;
class QToolButton;
class QWheelEvent;
class ICopyList;
class IDeleteList;
class ISettingsTarget;
class ErrorDialog;
class HoverTextWindow;
class PrintWindow;
class GradientToolBar;
class FindDialog;
class NormalPlace;
class GoToLineDialog;
class ColorSetEditor;
class HeaderControl;
class ImagePanel;
class MidPanel;
class PaneView;
class PagePreview;
class StatusWindow;

class MainWindow : public QMainWindow,
                   public IFilePairView,
                   public IPaneHost,
                   public FolderWindowHost {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // ---- IFilePairView ----
  void ShowStatus(const std::string& text) override;
  void ShowStatusPath(const std::string& prefix, const std::string& path) override;
  // Places the error dialog in the middle of the window, 150 pixels below
  // its top, and forgets earlier answers.
  void ResetErrorDialog() override;
  void StartProgress(std::int64_t total) override;
  void StepProgress(std::int64_t position) override;
  void ShowOpenError(int side, const std::string& text) override;
  void HideOpenError(int side) override;
  bool AskSwitchToStandardCompare() override;
  // Switches what the panes show;
  // the mode it left stays in PrevDisplayMode.
  void SetDisplayMode(DisplayMode mode) override;
  void Pump() override;

  DisplayMode GetDisplayMode() const;

  // ---- Commands ----
  // Takes a file for a side and compares the pair from scratch.
  void OpenSideFile(int side, const std::string& path);
  void OpenFile(int side);
  void CompareFilePair(bool rebuildRowMap);
  void ScrollTopTo(int top);
  // Home and End: the top row becomes row (within the view), both selections
  // and the current row are cleared, the view starts at its first column.
  void ScrollToRow(int row);
  // Applies a row filter (0..4) to the current text, hex or folder view.
  void ApplyFilter(int filter);
  // The view toggle: tree or list in the folder view, the left file alone or
  // the compare in the file views.
  void ToggleViewMode();

  // ---- View state ----
  int TopRow() const;

  // ---- Status bar, headers, colours ----
  const ColorSet& ActiveColors() const;

  // ---- Images ----
  void SetZoom(int percent);

  // ---- IPaneHost: what the pane widgets paint (MainWindowPaint.cpp) ----
  PaneScene PaneSceneNow() const override;
  bool RowsReadyToPaint() override;
  bool MidStripArrowsShown() const override;
  PictureScene PictureSceneNow() const override;

  // ---- Printing (MainWindowPrint.cpp) ----
  // Paints one page of the current view into PageRect of the canvas, in the
  // canvas's font, from row FirstLine on; the next row to print, or
  // kPrintNothingLeft after an image page.
  int PrintPage(QPainter& Canvas, const QRect& PageRect, int FirstLine);
  // Opens a new print window with the pages of the current view.
  void PrintView();

  // ---- Mouse ----
  void WheelOnPanes(QWheelEvent* event) override;
  void BorderDragStart() override;
  void BorderDragTo(int formX) override;
  void BorderDragEnd() override;

  // ---- Navigation, find, go to line (MainWindowNavigation.cpp) ----
  void OpenFindDialog();
  void FindNext();
  void OpenGoToLineDialog();
  // Goes to a line number of a side (the folder view: a row number).
  void GotoLineNumber(int side, int number);
  // The next (down) or previous file pair of the folder result is compared.
  void NextPrevFile(bool down);

  // ---- Mouse, selection, context menus (MainWindowMouse.cpp) ----
  // Positions are in the coordinates the panes paint in (the client area).
  void PaneMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x,
                     int y) override;
  void PaneMouseMove(Qt::KeyboardModifiers modifiers, int x, int y) override;
  void PaneMouseUp() override;
  void PaneDoubleClick() override;
  void HoverMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                      const QPoint& global) override;
  void HoverMouseMove(Qt::KeyboardModifiers modifiers, const QPoint& global) override;
  void HideHoverText() override;
  void DiffBarMouseDown(int y) override;
  void DiffBarMouseMove(int y) override;
  void DiffBarMouseUp() override;
  // The difference bar as drawn for the current view (rebuilt when stale).
  const QImage& DiffBarImage() override;

  // ---- Pane commands (MainWindowCommands.cpp) ----
  void CopySelectionToClipboard();
  void SwitchFilter(int filter);
  void ToggleHexView();
  void DeleteFilesOrClosePair();
  void CopyToOtherSide();
  void ChoosePaneFont();
  void ChoosePrinterFont();

  // ---- Image mouse (MainWindowImage.cpp) ----
  void ImageMouseDown(int side, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                      const QPoint& global) override;
  void ImageMouseMove(const QPoint& global) override;
  QImage XorImage(int side) const override;
  void ZoomOneToOne();

  // Exchanges the two sides (folders, files with their lines, or images).
  void SwapPaneSides();

  // ---- Dialogs (MainWindowDialogs.cpp) ----
  void OpenSettings();
  void OpenColorSets();
  // manual: the user asked; otherwise only when the configured interval passed.
  void CheckForUpdates(bool manual);
  void PropertiesAttrChanged(int side, int row, int attr);
  void PropertiesRenamed(int side, int row, const std::string& newName);
  // Makes colour set index the active one and repaints.
  void SetColorSet(int index);

  // ---- Recent pairs, saving a side, close protocol (MainWindowClose.cpp) ----
  // A recent pair by its history index; fromItem: chosen in the menu (the
  // start-up action re-opens index 0 without asking anything).
  void OpenRecentFilePair(int index, bool fromItem);
  void SaveFile(int side);
  bool SaveSide(int side);
  // A saved side of a pair opened from a folder row shows in that row: the
  // file's size and time on disk, and the verdict the file views gave.
  void ShowSavedSideInFolderRow(int side);

  // ---- Folder-view and file commands (MainWindowFiles.cpp) ----
  void CompareRowFiles();
  // action 0 start, 1 finish, 2 cancel.
  void SetCompareToMode(int action);
  // kind 0 the folder row, 1 the file row, 2 the file of the file views.
  bool ShowInFileManager(int kind);
  void OpenAllFolders();
  void CloseAllFolders();
  void SelectAllFilesInFolder();
  // "Treat file as": code is the file kind (0 detect .. 6 UTF-16).
  void TreatFileAs(int code);

  // ---- Folder compare and its windows (MainWindowFolders.cpp) ----
  // The folder-compare windows attach themselves here; without them the
  // commands that need them do nothing (the delete command then uses the
  // trash).
  QWidget& HostWidget() override;
  void UseFolderWindows(FolderWindows* windows) override;
  void ClearFolderView() override;
  void ShowFolderView(int diffCount) override;
  void FinishFolderView(bool selectFirstDifference) override;
  void RestoreCaption() override;
  void RowDeleted(int row, int side) override;
  void RowCopied(int row, int sourceSide, bool contentCopied) override;
  // "Copy ... to" in the folder view: the selected files of the active side
  // go to the advanced copy.
  void CopySelectedFiles();
  // Once the windows are attached: runs the folder-compare dialog (mode 1:
  // opened by the user) with the interface disabled, then rebuilds the
  // recent-folders menu.
  void RunFolderCompare(int mode, int recentIndex);

  // ---- Stand-ins for the window's outside world (tests) ----
  // The message boxes of the close and save questions: gets the text and the
  // buttons, returns the button pressed.
  void SetMessageHook(std::function<int(const std::string& text, int buttons)> hook) {
    MessageHook = std::move(hook);
  }
  // The modal run of the print window: the window is shown, handed over once
  // its pages are made, then closed.
  void SetPrintWindowHook(std::function<void(PrintWindow& window)> hook) {
    PrintWindowHook = std::move(hook);
  }
  // Shows a folder in the file manager; null: the desktop's.
  void SetOpenInFileManager(std::function<bool(const std::string& folder)> open) {
    OpenInFileManager = std::move(open);
  }

  // ---- Read access for the print and close tests ----
  // A print job holds the page's layout until its last page or its window closes.
  bool PrintJobRunning() const { return Printing; }
  // A layout asked for meanwhile (a resize during a print job) is still to come.
  bool RelayoutPending() const { return ResizeTimer.isActive(); }
  // Close requests still waited through before a close stops everything at once.
  int CloseRequestsLeft() const { return CloseCountdown; }

  FilePairSession& Session() { return *Session_; }
  const PaneLayout& Layout() const { return Layout_; }
  // Whether every printable ASCII character of the pane font has the same width.
  bool FontIsFixedPitch() const { return Cells_.FixedPitch; }

  // ---- Read access and stand-ins for the interaction tests ----
  // Whether Esc or a close asked the running work to stop.
  bool IsStopRequested() const { return StopRequested; }
  // The copy the folder view hands its selected files to (null: none).
  void SetCopyList(ICopyList* copy) { CopyList = copy; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Used only by the window's own parts.
  void CancelCompare();
  void UpdateScrollRange();
  void ApplyColors();
  void LayoutPrintColumns(QPainter& Canvas, const QRect& PageRect);
  // Opens every folder and selects the first row below the deepest folders.
  void ExpandToDeepest();
  void ShowHoverText(int x, int y);
  // The buttons share the actions of their menu items; UpdateToolBarState
  // gives them the pictures, hints and states of the current view.
  void BuildToolBar();
  // A fresh start for the error dialog at (top, left), with the retry
  // options as the settings have them now.
  void ResetErrorDialog(int top, int left);
  // One close request; false refuses it.
  bool DecideClose();
  bool Busy = false;
  bool ShowProgressBar = false;
  bool MaxZoomReached = false;
  QWidget* HeaderPanel = nullptr;
  StatusWindowProtocol& StatusProtocol() { return *Status_; }
  DisplayMode PrevDisplayMode = DisplayMode::Empty;
  void GotoFirstDifference();
  void ScrollIntoView(int row);
  // The line editors show the current row of the view, or nothing.
  void RefreshLineEditors();
  // Selects the first block of differences without scrolling to it.
  void SelectFirstDifferenceInPlace();
  void AnchorAtFirstSelected();
  void ApplyFileViewMode();
  void UpdateViewModeAction();
  void ResetView();
  int GetActiveSide() const;
  // The side the commands act on in the current view (folders or files).
  void SetActiveSide(int side);
  void UpdateWindowCaption();
  // The layout's view fields (mode, columns shown, number width in `font`).
  LayoutInput ViewLayoutInput(const QFontMetrics& font, DisplayMode mode) const;
  void PlaceImagePanels(bool force);
  void UpdatePaneHeaders();
  // The information line's font: the header's, smaller where the line would not fit.
  void FitInfoFont(QLabel* info) const;
  void PlaceImage(int side);
  void FitZoom();
  // Next difference; fromUser passes the rows of the current block first.
  void GoToNextDifference(bool fromUser);
  // Makes row (a found difference, a line gone to) the current row and
  // refreshes what shows it.
  void ShowCurrentRow(int row);
  void GoToPreviousDifference();
  void SearchFromSelection();
  int CurrentRow() const;
  void SetCurrentRow(int row);
  // Selection by the commands: kind 0 all, 1 all but folders, 2 newer
  // files, 3 different rows, 4 orphans, 5 invert.
  void SelectRowsCmd(int side, int kind);
  void RefreshSelection(bool repaintMiddle);
  void ShowRowInEditors(int row);
  void ShowRowPopup(Qt::KeyboardModifiers modifiers);
  std::uint32_t DiffBarColor(int row) const;
  void ApplyChosenFont(const QFont& font);
  void RestoreFocus();
  void LeaveLineEditor();
  // Shows the other picture drawn onto the target side's with XOR: equal
  // pixels turn black.
  void ImageXor(int target);
  QPoint ImageDragStart;
  int ImageXorSide = 0;  // the side showing the XOR picture, 0 none
  QAction* SwapSidesAction = nullptr;
  void UpdateToolBarState();
  // The hint of PreviousFileTool (NextFileTool) names the nearest file before
  // (after) the current folder row; false when there is none.
  bool PrevFileHint();
  bool NextFileHint();
  bool LineEditorReadOnly(int side) const;
  void UpdateLineEditors();
  void ClearLineEditors();
  void ShowAbout();
  // The properties of a row's item on a side (the loaded file in the file views).
  void ShowProperties(int side, int row);
  void PropertiesTimeChanged(int side, int row, std::int64_t modified);
  int FolderCompareDiffCount() const;
  void StoreFolderDiffCount(int count);
  // Part of the close: the settings dialog is cancelled, the editors hidden.
  void CloseDialogs();
  // The window a dialog opened now belongs to: the settings dialog while it
  // is open (the main window waits for it), else the main window.
  QWidget* DialogOwner();
  QMenu* HelpMenu = nullptr;
  void ScheduleHistoryStore();
  void StoreFilePairHistory();
  void BuildRecentFilesMenu();
  void BuildRecentFoldersMenu();
  void OpenRecentFolderPair(int index, bool fromItem);
  // Where a dialog opens: at (left, top), or near the left file name header
  // when top is negative (never placed).
  QPoint GetDialogPosition(int left, int top) const;
  // The same for a window that keeps its own place once it was moved.
  QPoint GetDialogPosition(const QWidget& form) const;
  void DeferClose();
  void StartupAction();
  int MessageBox(const std::string& text, int buttons, int icon);
  QAction* SaveLeftAction = nullptr;
  QAction* RecentFilesEmptyItem = nullptr;
  void OpenInExternalEditor(bool folderRow);
  void OpenAllSubfolders();
  void CloseAllSubfolders();
  void SelectAllInFolderAndSubfolders();
  void UpdateFolderTreeItems();
  int CompareToOffset = -1;
  int CompareToSide = 1;
  Qt::CursorShape SavedCursor = Qt::ArrowCursor;
  QMenu* FolderMenu = nullptr;
  QAction* OpenAllFoldersAction = nullptr;
  QAction* CloseAllFoldersAction = nullptr;
  // A folder compare fills the view data: the panes paint nothing meanwhile.
  bool FolderCompareRunning() const;
  FolderWindows* FolderWindows_ = nullptr;
  QAction* ViewFolderCompareLogAction = nullptr;
  QAction* ViewCopyLogAction = nullptr;
  bool CommandBusy = false;
  bool DiffBarDirty = false;
  int TopRowFolder = 1;
  // The row the line editors show (-1 none): an edit goes into this row and
  // no other, however the selection moved since.
  int EditorRow = -1;
  // What the editors were filled from: the row's slot and, per side, its
  // record and text. An edit lands only while the row still holds them.
  struct EditorSource {
    int Slot = -1;
    const ViewEntry* Record[3] = {nullptr, nullptr, nullptr};
    std::string Text[3];
  };
  EditorSource EditorFrom;
  void TakeEditorSource(int row);
  bool EditorSourceHolds(int row) const;
  // Refills the editors when their row no longer holds what they show.
  void SyncLineEditors();
  // The row now showing the line `record` of `side` (-1 when it is gone).
  int RowOfRecord(int side, const ViewEntry* record) const;
  // The rows were numbered anew: the row of `line` (a record of `side`)
  // becomes the current one and fills the editors, or none when it is gone.
  void FollowLineAfterRowsChanged(int side, const ViewEntry* line);
  // The line of the current row: on `side`, or on the other side (which
  // `side` then names) where `side` has a filler; null without one.
  const ViewEntry* CurrentLine(int& side) const;
  // Mouse state of the panes.
  int MouseX = 0;
  int MouseY = 0;
  int ClickedRow = -1;
  int SelectStartRow = -1;
  Qt::KeyboardModifiers DragShift;
  int PanAnchorY = 0;
  bool DoubleClickGuard = false;
  bool DiffBarDrag = false;
  int DiffBarRows = -1;
  int DiffBarDiffs = -1;
  QWidget* Client = nullptr;
  void UpdateHeadButtons();
  void PlaceTitlePicture();
  QPlainTextEdit* RightOpenError = nullptr;
  QWidget* FooterPanel = nullptr;
  QLabel* LeftEditorTitle = nullptr;
  QLabel* RightEditorTitle = nullptr;
  QMetaObject::Connection FocusConnection_;  // the line editors' focus watch
  QAction* OpenLeftAction = nullptr;
  QAction* OpenRightAction = nullptr;
  QAction* CenterAction = nullptr;
  QMenu* EditMenu = nullptr;
  QAction* CopyAction = nullptr;
  QAction* FindAction = nullptr;
  QAction* InvertSelectionAction = nullptr;
  QAction* GoToLineAction = nullptr;
  QAction* FontAction = nullptr;
  QAction* PrinterFontAction = nullptr;
  QAction* DeleteFilesAction = nullptr;
  int FilterOnButton = 0;  // the filter a click on FilterTool switches to
  QTimer PaintTimer;
  QTimer DelayDisableTimer;
  QTimer StatusWindowTimer;  // looks whether the status window is due

  void BuildForm();
  void NameComponents();
  void BuildMenus();
  void BuildHeader();
  void BuildFeet();
  void OnCreate();
  void ResizeTimerTick();
  void PaintTimerTick();
  void OnVScroll(int value);
  void OnHScroll(int value);
  void RepaintPanes();
  void SetCommandsEnabled(bool on);
  void PlaceHeader();
  void BuildHeadButtons();
  void PlaceHeadButtons();
  void PlaceFeetAndStatus();
  int RowCountOfView() const;
  void SetFilterMenuCaptions();
  void BuildInteractionMenus();
  void BuildPopupMenus();
  void SetupLineEditors();
  void RowHit(int x, int y, int& side, int& row) const;
  // The full path of a folder row's entry on a side.
  std::string RowPath(int side, int row) const;
  void DeleteSelectedFiles();
  void ClosePair();
  // A recompare of the loaded lines (a changed side kind, changed compare
  // options) leaves the view where it stands: its top row, its current row
  // and the count the view returns to when the pair closes.
  struct ViewRows {
    int Top = 1;
    int Current = -1;
    int PrevDiffs = 0;
  };
  ViewRows KeepViewRows() const;
  // Compares the loaded lines again. This is new work: a stop asked for
  // earlier (Esc while nothing ran, or during the last compare) must not cut
  // it short.
  void CompareLoadedLinesAgain();
  void RestoreViewRows(const ViewRows& kept);

  // Where a side's row texts start (MainWindowPaint.cpp).
  int TextX(int side) const;

  // Printing helpers (MainWindowPrint.cpp).
  void BuildPrintMenu();
  void SetPrintMetrics(QPainter& canvas, const QRect& pageRect);
  void PrintImages(QPainter& canvas, const QRect& pageRect);
  void EndPrinting();
  // What a print job changes of the screen painting, kept until it ends.
  struct ScreenPaint {
    PaneLayout Layout;
    CellMetrics Cells;
  };
  ScreenPaint ScreenPaint_;
  int PrintSizeChars_ = 0;  // cells of the size column on this job's pages
  int WidestSizeCells() const;
  QPointer<PagePreview> PrintPreview_;  // the preview of the running print job
  int IconSize_ = 16;                   // tree icons: screen pixels or page units

  void BuildDialogMenus();
  void BuildFileMenus();
  void BuildFolderMenus();
  void BuildFolderCompareMenus();
  void DeleteWithList();
  QAction* SepFiles_ = nullptr;   // tool bar separators of the groups the
  QAction* SepImages_ = nullptr;  // file views and the image view add
  // ---- Steps behind the commands ----
  void RefreshAll();
  void DisableUI(bool delayed);
  void EnableUI();
  void LayoutPanes(DisplayMode mode);
  void LayoutVertical(DisplayMode mode);
  void CheckHorzScroll();
  void Relayout();
  void CenterDivider();
  // The folder header's columns and the folder list's information column
  // follow the settings.
  void ApplyHeaderColumns();
  void UpdateStatusBar();
  void UpdateUIState();
  void SetTopRow(int top);
  void WheelTimerTick();
  // Handles a key of the form; false when it is not one of the form's keys.
  bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
  void CommitLineEdit();
  // The user changed the text of a side's editor: it becomes the line of
  // the current row.
  void LineEditChanged(int side, const QString& text);
  void FindFromDialog();
  void SearchText();
  // Compares the loaded lines again without reading the files.
  void RecompareLoadedLines();
  // The current file pair becomes the pair of a folder row.
  void SetPairFromRow(int row);
  // The text views' part of CopyToOtherSide.
  void CopyLinesToOtherPane();
  void UpdateAfterDelete(int row, int side);
  // A row the copy tool has copied from sourceSide: the target entry now
  // matches the source (row -1: the run ended, see ShowChangedRows). After
  // a copy of dates and attributes only (contentCopied false) the target
  // entry shows the target as it stands on disk.
  void UpdateAfterCopy(int row, int sourceSide, bool contentCopied);
  void UpdateAfterAttributeCopy(int row, int targetSide);
  // The byte counts of the headers from the rows, and the panes.
  void ShowChangedRows();
  void HistoryTimerTick();
  void UpdateSaveItems();
  bool AskSaveModified();
  void FinishClose();

  // The pane font from the settings: taken at start-up and from the font dialog.
  void ApplyPaneFont();
  // What applying the settings does to this window (MainWindowDialogs.cpp).
  class MainSettingsTarget;
  std::unique_ptr<ISettingsTarget> SettingsTarget_;
  std::unique_ptr<RetryPolicy> Retry_;
  std::unique_ptr<FilePairSession> Session_;
  // Where the columns, rows and the border between the panes lie now.
  PaneLayout Layout_;
  std::unique_ptr<StatusWindowProtocol> Status_;
  QFont PaneFont_;
  CellMetrics Cells_;  // the grid the panes are painted on: screen or page
  int LastHeight_ = -1;
  int DragX_ = -1;
  std::function<void(PrintWindow& window)> PrintWindowHook;
  std::function<bool(const std::string& folder)> OpenInFileManager;

  // Stands in for the message boxes of this part when set (tests): gets the
  // text and the buttons, returns the button pressed.
  std::function<int(const std::string& text, int buttons)> MessageHook;
  ICopyList* CopyList = nullptr;
  IDeleteList* DeleteList = nullptr;

  // ---- State the window's parts share ----
  // Esc or a close during a compare asked the work to stop. Each compare,
  // each compare of the loaded lines and each save starts without it (and
  // without the session's own stop flag).
  bool StopRequested = false;
  bool Opening = false;
  bool CompareToMode = false;
  // The folder view holds a folder compare's result (cleared when a run
  // starts).
  bool FolderResultShown = false;
  bool StartupDone = false;
  bool Printing = false;
  bool FirstPrintPage = true;
  bool HorizontalScrollNeeded = false;
  bool HistoryPending = false;
  bool FindDialogOpen = false;
  bool DragSelecting = false;
  bool MiddlePanning = false;
  int ResizeTimerTag = 1;  // the next ResizeTimer tick: 1 start-up, 2 deferred close, 3 reset
  int PageRows = 0;
  int CurrentRowFolder = -1;
  int CloseCountdown = 5;
  int SavesUnderWay = 0;  // save questions and saves of a side running now
  int ActiveSideFile = 1;
  int ActiveSideFolder = 1;
  int HorizontalScrollPos = 1;  // 1-based scroll column; in the image view the zoom in percent
  int WheelLines = 3;
  int WheelStep = 0;  // rows per WheelTimer tick: positive scrolls up, negative down
  int FindRow = -1;
  std::string FindText;
  QPoint ImageOffset;  // the common drag offset of both pictures
  ThumbnailBar DiffBar;
  QTimer WheelTimer;
  QTimer ResizeTimer;
  QTimer HistoryTimer;

  // ---- Components (each carries its member's name as object name) ----
  // The tool bar and its actions; the compare-folders, settings and
  // difference tools are the menu items' actions.
  GradientToolBar* MainToolBar = nullptr;
  QAction* CompareFoldersTool = nullptr;      // the action of CompareFoldersAction
  QAction* SettingsTool = nullptr;            // of SettingsAction
  QAction* NextDifferenceTool = nullptr;      // of NextDifferenceAction
  QAction* PreviousDifferenceTool = nullptr;  // of PreviousDifferenceAction
  QAction* CollapseFoldersTool = nullptr;     // of CloseAllFoldersAction
  QAction* ViewModeTool = nullptr;
  QAction* FilterTool = nullptr;
  QAction* HexTool = nullptr;
  QAction* DeleteTool = nullptr;
  QAction* CopyToTool = nullptr;
  QAction* NextFileTool = nullptr;
  QAction* PreviousFileTool = nullptr;
  QAction* XorLeftTool = nullptr;
  QAction* XorRightTool = nullptr;
  QAction* OneToOneTool = nullptr;
  // Menus and their actions.
  QMenu* FileMenu = nullptr;
  QMenu* RecentFilesMenu = nullptr;
  QMenu* RecentFoldersMenu = nullptr;
  QMenu* ViewMenu = nullptr;
  QMenu* DiffViewMenu = nullptr;
  QMenu* SelectDifferentMenu = nullptr;  // newer files / different lines
  QMenu* SelectOrphansMenu = nullptr;    // orphaned files / additional lines
  QMenu* NavigationMenu = nullptr;
  QMenu* OptionsMenu = nullptr;
  QMenu* LineMenu = nullptr;
  QMenu* TreatAsMenu = nullptr;
  QMenu* FileContextMenu = nullptr;
  QAction* CompareFoldersAction = nullptr;
  QAction* SettingsAction = nullptr;
  QAction* SaveRightAction = nullptr;
  QAction* PrintAction = nullptr;
  QAction* ExitAction = nullptr;
  QAction* FindNextAction = nullptr;
  QAction* NextDifferenceAction = nullptr;
  QAction* PreviousDifferenceAction = nullptr;
  QAction* CopyLinesAction = nullptr;
  QAction* CopyFilesAction = nullptr;
  QAction* DeleteLinesAction = nullptr;
  // The header: file names, information lines and buttons (MainWindowHead.cpp).
  QLabel* LeftFileNameLabel = nullptr;
  QLabel* RightFileNameLabel = nullptr;
  QLabel* LeftInfoLabel = nullptr;
  QLabel* RightInfoLabel = nullptr;
  QToolButton* OpenLeftFolderButton = nullptr;
  QToolButton* OpenRightFolderButton = nullptr;
  QToolButton* SelectAllLeftButton = nullptr;
  QToolButton* SelectAllRightButton = nullptr;
  QToolButton* SelectNewerLeftButton = nullptr;
  QToolButton* SelectNewerRightButton = nullptr;
  QToolButton* SwapButton = nullptr;
  QWidget* TitlePicture = nullptr;
  HeaderControl* ColumnHeader = nullptr;
  // The panes and what lies around them.
  QWidget* DiffBarWidget = nullptr;
  PaneView* LeftPane = nullptr;
  PaneView* RightPane = nullptr;
  MidPanel* MiddleStrip = nullptr;
  QScrollBar* VerticalScrollBar = nullptr;
  QScrollBar* HorizontalScrollBar = nullptr;
  ImagePanel* LeftImagePanel = nullptr;
  ImagePanel* RightImagePanel = nullptr;
  QPlainTextEdit* LeftOpenError = nullptr;
  QLineEdit* LeftLineEditor = nullptr;
  QLineEdit* RightLineEditor = nullptr;
  QLabel* StatusBarLabel = nullptr;
  // Windows the window opens.
  HoverTextWindow* HoverWindow = nullptr;
  GoToLineDialog* GoToLineWindow = nullptr;
  FindDialog* FindWindow = nullptr;
  NormalPlace* Place_ = nullptr;  // the window's place in its normal state
  ColorSetEditor* ColorEditor = nullptr;
  StatusWindow* StatusWin = nullptr;
  ErrorDialog* ErrorWindow = nullptr;
};
