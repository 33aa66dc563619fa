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

#include "foldercompare/gui/FolderWindowHost.h"
#include "foundation/ColorSets.h"
#include "foundation/RetryPolicy.h"
#include "foundation/gui/PaneColors.h"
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
class TF_ErrorDlg;
class TF_HoverText;
class TF_Print;
class TGradientToolBar;
class TFindDialog;
class TfGotoLine;
class TfColors;
class THeaderControl;
class TImagePanel;
class TMidPanel;
class TPaneView;
class TPrintPreview;
class TStatusWin;

class TF_Main : public QMainWindow,
                public IFilePairView,
                public IPaneHost,
                public FolderWindowHost,
                public TPaneLayout {
  Q_OBJECT

 public:
  explicit TF_Main(QWidget* parent = nullptr);
  ~TF_Main() override;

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
  DisplayMode PrevDisplayMode = DisplayMode::Empty;

  // ---- Commands ----
  // Takes a file for a side and compares the pair from scratch.
  void OpenSideFile(int side, const std::string& path);
  void N1OpenFileClick(int side);
  void CompareFilePair(bool rebuildRowMap);
  void CancelCompare();
  void GotoFirstDifference();
  void ScrollIntoView(int row);
  void ScrollTopTo(int top);
  // Applies a row filter (0..4) to the current text, hex or folder view.
  void ApplyFilter(int filter);
  // The line editors show the current row of the view, or nothing.
  void RefreshLineEditors();
  // Selects the first block of differences without scrolling to it.
  void SelectFirstDifferenceInPlace();
  void AnchorAtFirstSelected();
  // The view toggle: tree or list in the folder view, the left file alone or
  // the compare in the file views.
  void BB_VIEWMODEClick();
  void ApplyFileViewMode();
  void UpdateViewModeAction();

  // ---- View state ----
  void ResetView();
  void RefreshAll();
  void DisableUI(bool delayed);
  void EnableUI();
  int GetActiveSide() const;
  void UpdateScrollRange();
  void UpdateWindowCaption();
  int TopRow() const;
  void SetTopRow(int top);

  // ---- Layout ----
  void ApplyPaneFont();
  void LayoutPanes(DisplayMode mode);
  // The layout's view fields (mode, columns shown, number width in `font`).
  TLayoutInput ViewLayoutInput(const QFontMetrics& font, DisplayMode mode) const;
  void LayoutVertical(DisplayMode mode);
  void CheckHorzScroll();
  void PlaceImagePanels(bool force);
  void Relayout();
  void Center1Click();

  // ---- Status bar, headers, colours ----
  void UpdateStatusBar();
  void UpdatePaneHeaders();
  // The information line's font: the header's, smaller where the line would not fit.
  void FitInfoFont(QLabel* info) const;
  // The folder header's columns and the folder list's information column
  // follow the settings.
  void ApplyHeaderColumns();
  void ApplyColors();
  const TColorSet& ActiveColors() const;

  // ---- Images ----
  void PlaceImage(int side);
  void FitZoom();
  void SetZoom(int percent);

  // ---- IPaneHost: what the pane widgets paint (BrenumMainPaint.cpp) ----
  PaneScene PaneSceneNow() const override;
  bool RowsReadyToPaint() override;
  bool MidStripArrowsShown() const override;
  PictureScene PictureSceneNow() const override;

  // ---- Printing (BrenumMainPrint.cpp) ----
  // Paints one page of the current view into PageRect of the canvas, in the
  // canvas's font, from row FirstLine on; the next row to print, or
  // kPrintNothingLeft after an image page.
  int PrintPage(QPainter& Canvas, const QRect& PageRect, int FirstLine);
  void LayoutPrintColumns(QPainter& Canvas, const QRect& PageRect);
  // Opens a new print window with the pages of the current view.
  void mPrintClick();
  // Stands in for the modal run of the print window when set (tests): the
  // window is shown, handed over once its pages are made, then closed.
  std::function<void(TF_Print& window)> PrintWindowHook;
  QAction* mPrint = nullptr;

  // ---- Mouse ----
  void WheelOnPanes(QWheelEvent* event) override;
  void BorderDragStart() override;
  void BorderDragTo(int formX) override;
  void BorderDragEnd() override;

  // ---- Navigation, find, go to line (BrenumMainNav.cpp) ----
  // Next difference; fromUser passes the rows of the current block first.
  void BB_DIFNEXTClick(bool fromUser);
  // Makes row (a found difference, a line gone to) the current row and
  // refreshes what shows it.
  void ShowCurrentRow(int row);
  void BB_DIFPREVClick();
  void Find1Click();
  void FindDialog1Find();
  void FindNext1Click();
  void SearchFromSelection();
  void SearchText();
  void GotoLine1Click();
  // Goes to a line number of a side (the folder view: a row number).
  void GotoLineNumber(int side, int number);
  // Opens every folder and selects the first row below the deepest folders.
  void ExpandToDeepest();
  // The next (down) or previous file pair of the folder result is compared.
  void NextPrevFile(bool down);
  // The current file pair becomes the pair of a folder row.
  void SetPairFromRow(int row);
  // Handles a key of the form; false when it is not one of the form's keys.
  bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  int CurrentRow() const;
  void SetCurrentRow(int row);

  // ---- Mouse, selection, context menus (BrenumMainMouse.cpp) ----
  // Positions are in the coordinates the panes paint in (the client area).
  void FormMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x,
                     int y) override;
  void FormMouseMove(Qt::KeyboardModifiers modifiers, int x, int y) override;
  void FormMouseUp() override;
  void FormDblClick() override;
  void HoverMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                      const QPoint& global);
  void HoverMouseMove(Qt::KeyboardModifiers modifiers, const QPoint& global);
  void T_WHEELTimer();
  // Selection by the commands: kind 0 all, 1 all but folders, 2 newer
  // files, 3 different rows, 4 orphans, 5 invert.
  void SelectRowsCmd(int side, int kind);
  void RefreshSelection(bool repaintMiddle);
  void ShowRowInEditors(int row);
  void ShowRowPopup(Qt::KeyboardModifiers modifiers);
  void ShowHoverText(int x, int y);
  void HideHoverText() override;
  void P_DiffBarMouseDown(int y) override;
  void P_DiffBarMouseMove(int y) override;
  void P_DiffBarMouseUp() override;
  // The difference bar as drawn for the current view (rebuilt when stale).
  const QImage& DiffBarImage() override;
  std::uint32_t DiffBarColor(int row) const;

  // ---- Pane commands (BrenumMainCommands.cpp) ----
  void Copy1Click();
  void TB_FILTERClick(int filter);
  void BB_HEXClick();
  void TB_DELETEClick();
  void BB_COPYTOClick();
  void CopyLinesToOtherPane();
  void UpdateAfterDelete(int row, int side);
  // A row the copy tool has copied from sourceSide: the target entry now
  // matches the source (row -1 only repaints).
  void UpdateAfterCopy(int row, int sourceSide);
  void Font1Click();
  void FontDialog1Apply(const QFont& font);
  void PrinterFont1Click();
  void UpdateUIState();
  void RestoreFocus();
  void LeaveLineEditor();

  // ---- Image mouse (BrenumMainImage.cpp) ----
  void ImageMouseDown(int side, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                      const QPoint& global) override;
  void ImageMouseMove(const QPoint& global) override;
  // Shows the other picture drawn onto the target side's with XOR: equal
  // pixels turn black.
  void ImageXor(int target);
  QImage XorImage(int side) const override;
  void TB_1to1Click();
  QPoint ImageOffset;  // the common drag offset of both pictures
  QPoint ImageDragStart;
  int ImageXorSide = 0;  // the side showing the XOR picture, 0 none

  // Exchanges the two sides (folders, files with their lines, or images).
  void SwapFiles1Click();
  QAction* SwapFiles1 = nullptr;

  // ---- Tool bar (BrenumMainToolBar.cpp) ----
  // The buttons share the actions of their menu items; UpdateToolBarState
  // gives them the pictures, hints and states of the current view.
  void BuildToolBar();
  void UpdateToolBarState();
  // The hint of TB_PREVFILE (TB_NEXTFILE) names the nearest file before
  // (after) the current folder row; false when there is none.
  bool PrevFileHint();
  bool NextFileHint();
  TGradientToolBar* ToolBar1 = nullptr;
  QAction* TB_OPENFOLDER = nullptr;  // the action of CompFolder1
  QAction* TB_SETINGS = nullptr;     // of Settings1
  QAction* TB_DIFNEXT = nullptr;     // of NextDifference1
  QAction* TB_DIFPREV = nullptr;     // of PrevDifference1
  QAction* TB_COLLAPSE = nullptr;    // of pmCloseAllFolders1
  QAction* Settings1 = nullptr;

  // ---- Line editors (BrenumMainEdit.cpp) ----
  void E_LineEnter();
  // The user changed the text of a side's editor: it becomes the line of
  // the current row.
  void E_LineChange(int side, const QString& text);
  bool LineEditorReadOnly(int side) const;
  void UpdateLineEditors();
  void ClearLineEditors();

  // ---- Dialogs (BrenumMainDialogs.cpp) ----
  void BB_SETINGSClick();
  void Colors1Click();
  void AboutTarvik1Click();
  // manual: the user asked; otherwise only when the configured interval passed.
  void CheckforUpdates1Click(bool manual);
  // The properties of a row's item on a side (the loaded file in the file views).
  void ShowProperties(int side, int row);
  void PropertiesAttrChanged(int side, int row, int attr);
  void PropertiesRenamed(int side, int row, const std::string& newName);
  void PropertiesTimeChanged(int side, int row, std::int64_t modified);
  int FolderCompareDiffCount() const;
  void StoreFolderDiffCount(int count);
  // Makes colour set index the active one and repaints.
  void SetColorSet(int index);
  // Compares the loaded lines again without reading the files.
  void RecompareLoadedLines();
  // Part of the close: the settings dialog is cancelled, the editors hidden.
  void CloseDialogs();
  QMenu* Help1 = nullptr;
  TfColors* fColors = nullptr;

  // ---- Recent pairs, saving a side, close protocol (BrenumMainClose.cpp) ----
  void ScheduleHistoryStore();
  void StoreFilePairHistory();
  void T_HISTTimer();
  void BuildRecentFilesMenu();
  void BuildRecentFoldersMenu();
  // A recent pair by its history index; fromItem: chosen in the menu (the
  // start-up action re-opens index 0 without asking anything).
  void FPClick1(int index, bool fromItem);
  void FPClick2(int index, bool fromItem);
  void UpdateSaveItems();
  void N1SaveFileClick(int side);
  bool AskSaveModified();
  bool SaveSide(int side);
  // Where a dialog opens: at (left, top), or near the left file name header
  // when top is negative (never placed).
  QPoint GetDialogPosition(int left, int top) const;
  // The same for a window that keeps its own place once it was moved.
  QPoint GetDialogPosition(const QWidget& form) const;
  // A fresh start for the error dialog at (top, left), with the retry
  // options as the settings have them now.
  void ResetErrorDialog(int top, int left);
  // One close request; false refuses it.
  bool FormCloseQuery();
  void DeferClose();
  void FormClose();
  void StartupAction();
  // Stands in for the message boxes of this part when set (tests): gets the
  // text and the buttons, returns the button pressed.
  std::function<int(const std::string& text, int buttons)> MessageHook;
  int MessageBox(const std::string& text, int buttons, int icon);
  QMenu* Lastusedfiles1 = nullptr;
  QMenu* Lastusedfolders1 = nullptr;
  QAction* N1SaveFile = nullptr;
  QAction* N2SaveFile = nullptr;
  QAction* RecentFilesEmptyItem = nullptr;
  QTimer T_HIST;
  bool HistoryPending = false;
  int ResizeTimerTag = 1;  // the next resizeTimer tick: 1 start-up, 2 deferred close, 3 reset

  // ---- Folder-view and file commands (BrenumMainFiles.cpp) ----
  void pmCompareFilesClick();
  // action 0 start, 1 finish, 2 cancel.
  void SetCompareToMode(int action);
  void pmOpeninexternalEditorClick(bool folderRow);
  // kind 0 the folder row, 1 the file row, 2 the file of the file views.
  bool pmExploreClick(int kind);
  void pmOpenAllFoldersClick();
  void pmOpenAllSubFoldersClick();
  void pmCloseAllFoldersClick();
  void pmCloseAllSubFoldersClick();
  void Selectallfilesinthisfolder1Click();
  void pmSelectAllInFolderAndSubfolders1Click();
  void UpdateFolderTreeItems();
  // "Treat file as": code is the file kind (0 detect .. 6 UTF-16).
  void pmAnsifile1Click(int code);
  // Shows a folder in the file manager (tests set it); null: the desktop's.
  std::function<bool(const std::string& folder)> OpenInFileManager;
  int CompareToOffset = -1;
  int CompareToSide = 1;
  Qt::CursorShape SavedCursor = Qt::ArrowCursor;
  QMenu* pmFolder = nullptr;
  QMenu* pmTreatAs = nullptr;
  QAction* pmOpenAllFolders1 = nullptr;
  QAction* pmCloseAllFolders1 = nullptr;

  // ---- Folder compare and its windows (BrenumMainFolders.cpp) ----
  // The folder-compare windows attach themselves here; without them the
  // commands that need them do nothing (the delete command then uses the
  // trash).
  QWidget& HostWidget() override;
  void UseFolderWindows(TFolderWindows* windows) override;
  void ClearFolderView() override;
  void ShowFolderView(int diffCount) override;
  void FinishFolderView(bool selectFirstDifference) override;
  void RestoreCaption() override;
  void RowDeleted(int row, int side) override;
  void RowCopied(int row, int sourceSide) override;
  // A folder compare fills the view data: the panes paint nothing meanwhile.
  bool FolderCompareRunning() const;
  TFolderWindows* FolderWindows_ = nullptr;
  IDeleteList* DeleteList = nullptr;
  ICopyList* CopyList = nullptr;
  // "Copy ... to" in the folder view: the selected files of the active side
  // go to the advanced copy.
  void CopySelectedFiles();
  // Once the windows are attached: runs the folder-compare dialog (mode 1:
  // opened by the user) with the interface disabled, then rebuilds the
  // recent-folders menu.
  void RunFolderCompare(int mode, int recentIndex);
  QAction* CompFolder1 = nullptr;
  QAction* ViewlastFCLog = nullptr;
  QAction* ViewlastCopyLog = nullptr;

  // ---- State (names shared with every part of the window) ----
  bool AbortRequested = false;
  bool Busy = false;
  bool CommandBusy = false;
  bool Opening = false;
  bool ShowProgressBar = false;
  bool HexMode = false;
  bool CompareRunning = false;
  bool DiffBarDirty = false;
  bool CompareToMode = false;
  bool ImagePair = false;
  bool StartupDone = false;
  bool Printing = false;
  bool HScrollNeeded = false;
  bool MaxZoomReached = false;
  int PageRows = 0;
  int TopRowFile = 1;
  int TopRowFolder = 1;
  int CurrentRowFile = -1;
  int CurrentRowFolder = -1;
  int CurrentDiff = -1;
  // The row the line editors show (-1 none): an edit goes into this row and
  // no other, however the selection moved since.
  int EditorRow = -1;
  int WheelLines = 3;
  int PrevDiffCount = 0;
  int FindRow = -1;
  int CloseCountdown = 5;
  int ActiveSideFile = 1;
  int ActiveSideFolder = 1;
  int HScrollPos = 1;  // 1-based scroll column; in the image view the zoom in percent
  int DiffCount = 0;
  std::string FindText;
  bool FindDialogOpen = false;
  bool FirstPrintPage = true;
  // Mouse state of the panes.
  int MouseX = 0;
  int MouseY = 0;
  int ClickedRow = -1;
  int SelectStartRow = -1;
  Qt::KeyboardModifiers DragShift;
  bool DragSelecting = false;
  bool MiddlePanning = false;
  int PanAnchorY = 0;
  bool DblClickGuard = false;
  bool DiffBarDrag = false;
  int DiffBarRows = -1;
  int DiffBarDiffs = -1;
  TNBar DiffBar;
  int WheelTag = 0;  // rows per T_WHEEL tick: positive scrolls up, negative down

  // ---- Components ----
  QWidget* Client = nullptr;
  QWidget* P_Head = nullptr;
  QLabel* P_FN1 = nullptr;
  QLabel* P_FN2 = nullptr;
  QLabel* P_AI1 = nullptr;
  QLabel* P_AI2 = nullptr;
  QToolButton* B_OpenFolderL = nullptr;
  QToolButton* B_OpenFolderR = nullptr;
  // Header buttons and the title picture (BrenumMainHead.cpp).
  QToolButton* B_LSelAll = nullptr;
  QToolButton* B_RSelAll = nullptr;
  QToolButton* B_LSelNew = nullptr;
  QToolButton* B_RSelNew = nullptr;
  QToolButton* BB_SWAP = nullptr;
  QWidget* imgTitle = nullptr;
  void UpdateHeadButtons();
  void rePosImgTitle();
  THeaderControl* HC1 = nullptr;
  QWidget* P_DiffBar = nullptr;
  TPaneView* PaneL = nullptr;
  TPaneView* PaneR = nullptr;
  TMidPanel* P_MID = nullptr;
  QScrollBar* vScrollBar = nullptr;
  QScrollBar* hScrollBar = nullptr;
  TImagePanel* P_LImage = nullptr;
  TImagePanel* P_RImage = nullptr;
  QPlainTextEdit* M_LOpenErr = nullptr;
  QPlainTextEdit* M_ROpenErr = nullptr;
  QWidget* P_Feet = nullptr;
  QLabel* P_ETit1 = nullptr;
  QLabel* P_ETit2 = nullptr;
  QLineEdit* E_Line1 = nullptr;
  QMetaObject::Connection FocusConnection_;  // the line editors' focus watch
  QLineEdit* E_Line2 = nullptr;
  QLabel* P_StatusBar = nullptr;
  QMenu* File1 = nullptr;
  QMenu* View1 = nullptr;
  QMenu* pmDiffView = nullptr;
  QAction* N1OpenFile = nullptr;
  QAction* N2OpenFile = nullptr;
  QAction* Exit1 = nullptr;
  QAction* Center1 = nullptr;
  QAction* TB_VIEWMODE = nullptr;
  QMenu* Edit1 = nullptr;
  QMenu* SelectDiff1 = nullptr;     // newer files / different lines
  QMenu* SelectOrphans1 = nullptr;  // orphaned files / additional lines
  QMenu* Navigation1 = nullptr;
  QMenu* Options1 = nullptr;
  QMenu* pmLine = nullptr;
  QMenu* pmFile = nullptr;
  QAction* Copy1 = nullptr;
  QAction* Find1 = nullptr;
  QAction* FindNext1 = nullptr;
  QAction* InvertSelection = nullptr;
  QAction* NextDifference1 = nullptr;
  QAction* PrevDifference1 = nullptr;
  QAction* GotoLine1 = nullptr;
  QAction* Font1 = nullptr;
  QAction* PrinterFont1 = nullptr;
  QAction* TB_FILTER = nullptr;
  QAction* TB_HEX = nullptr;
  QAction* TB_DELETE = nullptr;
  QAction* TB_COPYTO = nullptr;
  QAction* TB_NEXTFILE = nullptr;
  QAction* TB_XOR_L = nullptr;
  QAction* TB_XOR_R = nullptr;
  QAction* TB_1to1 = nullptr;
  QAction* TB_PREVFILE = nullptr;
  QAction* pmCopyLines = nullptr;
  QAction* pmCopy = nullptr;
  QAction* pmDelete = nullptr;
  QAction* pmDeleteLines = nullptr;
  QTimer T_WHEEL;
  TF_HoverText* F_HoverText = nullptr;
  TfGotoLine* fGotoLine = nullptr;
  TFindDialog* FindDialog1 = nullptr;
  int FilterOnButton = 0;  // the filter a click on TB_FILTER switches to
  QTimer resizeTimer;
  QTimer paintTimer;
  QTimer timDelayDisable;
  QTimer timStatDisp;  // looks whether the status window is due
  TStatusWin* StatusWin = nullptr;
  TF_ErrorDlg* F_ErrorDlg = nullptr;

  TFilePairSession& Session() { return *Session_; }
  TStatusProtocol& StatusProtocol() { return *Status_; }
  // Whether every printable ASCII character of the pane font has the same width.
  bool FontIsFixedPitch() const { return Cells_.FixedPitch; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildForm();
  void BuildMenus();
  void BuildHeader();
  void BuildFeet();
  void OnCreate();
  void resizeTimerTimer();
  void paintTimerTimer();
  void OnVScroll(int value);
  void OnHScroll(int value);
  void RepaintPanes();
  void SetCommandsEnabled(bool on);
  void PlaceHeader();
  void BuildHeadButtons();
  void PlaceHeadButtons();
  void PlaceFeetAndStatus();
  void SyncSessionState();
  void SyncFromSession();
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

  // Where a side's row texts start (BrenumMainPaint.cpp).
  int TextX(int side) const;

  // Printing helpers (BrenumMainPrint.cpp).
  void BuildPrintMenu();
  void SetPrintMetrics(QPainter& canvas, const QRect& pageRect);
  void PrintImages(QPainter& canvas, const QRect& pageRect);
  void EndPrinting();
  // What a print job changes of the screen painting, kept until it ends.
  struct TScreenPaint {
    TPaneLayout Layout;
    TCellMetrics Cells;
  };
  TScreenPaint ScreenPaint_;
  int PrintSizeChars_ = 0;  // cells of the size column on this job's pages
  int WidestSizeCells() const;
  QPointer<TPrintPreview> PrintPreview_;  // the preview of the running print job
  int IconSize_ = 16;                     // tree icons: screen pixels or page units

  void BuildDialogMenus();
  void BuildFileMenus();
  void BuildFolderMenus();
  void BuildFolderCompareMenus();
  void DeleteWithList();
  QAction* SepFiles_ = nullptr;   // tool bar separators of the groups the
  QAction* SepImages_ = nullptr;  // file views and the image view add
  std::unique_ptr<ISettingsTarget> SettingsTarget_;
  std::unique_ptr<TRetryPolicy> Retry_;
  std::unique_ptr<TFilePairSession> Session_;
  std::unique_ptr<TStatusProtocol> Status_;
  QFont PaneFont_;
  TCellMetrics Cells_;  // the grid the panes are painted on: screen or page
  int LastHeight_ = -1;
  int DragX_ = -1;
};

// The main window of the program (null when none exists).
extern TF_Main* F_Main;
