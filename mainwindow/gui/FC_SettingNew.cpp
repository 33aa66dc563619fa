/*
 * Builds the settings window as a tree of page names beside a stack of pages, filling each page
 * through a TPageBuilder that files every control by name in Controls; all later code reaches
 * widgets only through those names. LoadControls copies Settings into the controls, FormValues
 * reads them back into a TSettingsForm, and B_OkClick hands that form to ApplySettingsForm, whose
 * refusals come back through a TDialogTarget as warnings. Tree items carry a page number that
 * PageOfNumber_ turns into a stack index, while the saved and restored page position is a
 * top-level tree index. F_SettingsNew names the open window from construction until B_CancelClick
 * or destruction, and OK, Cancel and the window frame's close all end in B_CancelClick, which
 * records position and page, hides the window and deletes it later.
 */
#include "mainwindow/gui/FC_SettingNew.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/NumFormat.h"
#include "foundation/Settings.h"
#include "foundation/VersInfo.h"
#include "foundation/gui/WindowUtils.h"

// The open settings window, or nullptr; set by the constructor and cleared by B_CancelClick and
// the destructor only while it still points at that window.
TF_SettingsNew* F_SettingsNew = nullptr;
// Window position stored by B_CancelClick; -1 until a settings window has been closed once.
int SettingsLastLeft = -1;
int SettingsLastTop = -1;
// A top-level tree index, not a page number, restored by the constructor; 1 is the second node,
// General.
int SettingsLastPageIndex = 1;

namespace {

// Converts from UTF-8, as QString::fromStdString does.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Swallows tool-tip requests while hints are switched off.
class THintFilter : public QObject {
 public:
  using QObject::QObject;
  // Returning true consumes the event. GSShowHints is read on every tool-tip event, so switching
  // hints needs no reinstall; all other events pass through.
  bool eventFilter(QObject*, QEvent* event) override {
    return event->type() == QEvent::ToolTip && !Settings.GSShowHints;
  }
};

// The four file-time formats of the file layer, as date-time patterns.
const char* const kDateFormats[4] = {"dd.MM.yyyy HH:mm:ss", "yyyy.MM.dd HH:mm:ss",
                                     "yyyy-MM-dd HH:mm:ss", "MM/dd/yyyy HH:mm:ss"};

// Minimum width of the title and minimum size of the page stack; a page with wider captions grows
// beyond it.
constexpr int kPageWidth = 480;
constexpr int kPageHeight = 400;

// Adds controls to a page from top to bottom and files them by name.
class TPageBuilder {
 public:
  // Widgets are parented to page and laid out in a new QVBoxLayout set on page, so one builder is
  // meant per page.
  TPageBuilder(QWidget* page, std::map<std::string, QWidget*>& controls)
      : Page_(page), Controls_(controls), Layout_(new QVBoxLayout(page)) {}
  // The final stretch packs every control to the top; it is added when the builder leaves scope,
  // so all of a page's controls must be added inside the builder's block.
  ~TPageBuilder() { Layout_->addStretch(); }

  QCheckBox* Box(const std::string& name, const QString& caption) {
    auto* box = new QCheckBox(caption, Page_);
    Add(name, box);
    return box;
  }
  // The caller's group decides whether the radios exclude each other; the button is filed by name
  // like any other control.
  QRadioButton* Radio(const std::string& name, const QString& caption, QButtonGroup* group) {
    auto* radio = new QRadioButton(caption, Page_);
    group->addButton(radio);
    Add(name, radio);
    return radio;
  }
  // Word wrap lets a long caption break rather than widen the page.
  QLabel* Text(const std::string& name, const QString& caption) {
    auto* label = new QLabel(caption, Page_);
    label->setWordWrap(true);
    Add(name, label);
    return label;
  }
  // A row: label, edit field, optional trailing label.
  QLineEdit* Field(const std::string& label, const QString& caption, const std::string& edit,
                   const std::string& after = {}, const QString& afterCaption = {}) {
    // The edit is capped at 80 pixels and the row ends in a stretch, so label, edit and trailing
    // label sit together on the left. Code that appends to this row takes the page layout's last
    // item, so nothing may be added to the page in between.
    auto* row = new QHBoxLayout;
    auto* l = new QLabel(caption, Page_);
    auto* e = new QLineEdit(Page_);
    e->setMaximumWidth(80);
    Controls_[label] = l;
    Controls_[edit] = e;
    row->addWidget(l);
    row->addWidget(e);
    // An empty name adds no trailing label; a name with an empty caption adds a blank label that
    // LoadControls fills later, as for L_EBCRange.
    if (!after.empty()) {
      auto* a = new QLabel(afterCaption, Page_);
      Controls_[after] = a;
      row->addWidget(a);
    }
    row->addStretch();
    Layout_->addLayout(row);
    return e;
  }
  // A bold heading only: it is not filed in Controls, and spaces around the caption are trimmed.
  void Group(const QString& caption) {
    auto* title = new QLabel(caption.trimmed(), Page_);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    Layout_->addWidget(title);
  }
  QVBoxLayout* Layout() { return Layout_; }
  QWidget* Page() { return Page_; }

 private:
  // operator[] overwrites, so a second control with the same name would hide the first from every
  // lookup.
  void Add(const std::string& name, QWidget* w) {
    Controls_[name] = w;
    Layout_->addWidget(w);
  }
  QWidget* Page_;
  std::map<std::string, QWidget*>& Controls_;
  QVBoxLayout* Layout_;
};

}  // namespace

// Each lookup throws std::out_of_range for an unknown name and yields nullptr when the control has
// another type, so names used anywhere must match BuildPages exactly.
QLineEdit* TF_SettingsNew::Edit(const std::string& name) const {
  return qobject_cast<QLineEdit*>(Controls.at(name));
}
QCheckBox* TF_SettingsNew::Check(const std::string& name) const {
  return qobject_cast<QCheckBox*>(Controls.at(name));
}
QRadioButton* TF_SettingsNew::Radio(const std::string& name) const {
  return qobject_cast<QRadioButton*>(Controls.at(name));
}
QLabel* TF_SettingsNew::Label(const std::string& name) const {
  return qobject_cast<QLabel*>(Controls.at(name));
}

TF_SettingsNew::TF_SettingsNew(QWidget* parent, ISettingsTarget& target)
    : QWidget(parent, Qt::Window), Target_(target) {
  F_SettingsNew = this;
  setWindowTitle("Settings");
  auto* outer = new QVBoxLayout(this);
  auto* middle = new QHBoxLayout;
  TV_Select = new QTreeWidget(this);
  TV_Select->setHeaderHidden(true);
  // The tree keeps a fixed width; only the page side grows with its captions.
  TV_Select->setFixedWidth(156);
  auto* right = new QVBoxLayout;
  P_Title = new QLabel(this);
  P_Title->setTextFormat(Qt::PlainText);
  P_Title->setMinimumWidth(kPageWidth);
  QFont titleFont = P_Title->font();
  titleFont.setBold(true);
  P_Title->setFont(titleFont);
  Pages_ = new QStackedWidget(this);
  // At least the classic page size; the largest page's captions widen it.
  Pages_->setMinimumSize(kPageWidth, kPageHeight);
  right->addWidget(P_Title);
  right->addWidget(Pages_);
  middle->addWidget(TV_Select);
  middle->addLayout(right);
  outer->addLayout(middle);
  auto* buttons = new QHBoxLayout;
  auto* name = new QLabel("Tarvik", this);
  L_Version = new QLabel(this);
  B_Apply = new QPushButton("Apply", this);
  B_Ok = new QPushButton(" OK", this);
  B_Cancel = new QPushButton("Cancel", this);
  buttons->addWidget(name);
  buttons->addWidget(L_Version);
  buttons->addStretch();
  buttons->addWidget(B_Apply);
  buttons->addSpacing(25);
  buttons->addWidget(B_Ok);
  buttons->addWidget(B_Cancel);
  outer->addLayout(buttons);
  // Every named control must exist before LoadControls and SelectPage look controls up through
  // Controls.at.
  BuildPages();
  connect(TV_Select, &QTreeWidget::itemSelectionChanged, this, &TF_SettingsNew::TV_SelectClick);
  // Apply and OK share B_OkClick; only OK closes the window, and only after the values were
  // accepted.
  connect(B_Apply, &QPushButton::clicked, this, [this] { B_OkClick(false); });
  connect(B_Ok, &QPushButton::clicked, this, [this] { B_OkClick(true); });
  connect(B_Cancel, &QPushButton::clicked, this, &TF_SettingsNew::B_CancelClick);
  L_Version->setText(Q("Version " + GetFileVersionString()));
  // LoadControls ends with KeepDependentsInStep, so dependent controls match the loaded values
  // before the window shows.
  LoadControls();
  // Restores the tree index saved by the last B_CancelClick; an index with no node falls back to
  // General.
  SelectPage(SettingsLastPageIndex);
  // Once a second the date-format captions are rewritten with the current time; the direct call
  // below fills them at once rather than after the first tick.
  timDateTime.setInterval(1000);
  connect(&timDateTime, &QTimer::timeout, this, &TF_SettingsNew::timDateTimeTimer);
  timDateTime.start();
  timDateTimeTimer();
  // Sized last, once every caption, including the date samples, has its text.
  SizeToContents(this);
}

TF_SettingsNew::~TF_SettingsNew() {
  // Clears the global only if it still names this window, so a newer window stays registered.
  if (F_SettingsNew == this) F_SettingsNew = nullptr;
}

// Page numbers are independent of tree position: PageOfNumber_ maps number to stack index and the
// tree item keeps the number in Qt::UserRole. For example "Display & Printer" is number 11 but the
// third node, top-level index 2.
QWidget* TF_SettingsNew::NewPage(const char* node, int number) {
  auto* page = new QWidget(Pages_);
  PageOfNumber_[number] = Pages_->addWidget(page);
  auto* item = new QTreeWidgetItem(TV_Select, QStringList(node));
  item->setData(0, Qt::UserRole, number);
  return page;
}

// Nodes appear in the tree in the order built here; the indexes used by SelectPage, SelectedPage
// and timDateTimeTimer depend on it, with General at index 1.
void TF_SettingsNew::BuildPages() {
  {
    TPageBuilder b(NewPage("Startup", 0), Controls);
    auto* group = new QButtonGroup(b.Page());
    b.Radio("RB_AutoLoadNo", "No automatic compare at startup", group);
    b.Radio("RB_AutoLoadFiles", "Compare the last two compared files at startup", group);
    b.Radio("RB_AutoLoadFolders", "Execute the last Folder Compare Session at startup", group);
    group->setExclusive(false);  // a value outside 0..2 leaves none checked
    b.Text("L_CheckUpdTit", "Check for updates:");
    auto* combo = new QComboBox(b.Page());
    combo->addItems(
        {"Manually", "At every program start", "Once a day", "Once a week", "Once a month"});
    // Filed by hand, as the builder has no combo helper; LoadControls and FormValues reach it
    // through Controls.at with a qobject_cast.
    Controls["CB_SUAutoUpdate"] = combo;
    b.Layout()->addWidget(combo);
    b.Box("CB_SUBetaVers", "Check for beta versions");
    // A note for support, not for the user's eye.
    b.Text("L_W7", "7")->hide();
  }
  {
    TPageBuilder b(NewPage("General", 1), Controls);
    b.Box("CB_EditLines", "Show edit lines");
    b.Box("CB_StatLine", "Show status line");
    b.Box("CB_ShowLnNr", "Show line numbers");
    b.Box("CB_GSShowDiffBar", "Show thumbnail bar (difference overview bar)");
    b.Field("L_TNBarWidthTxt", "Thumbnail bar width (Range: 10..43):", "E_GSTNBarWidth");
    b.Box("CB_GSShowHints", "Show Hints");
    b.Field("L_ExtEditorTit", "External Texteditor:", "E_ExtEditor");
    // Lifted from the 80-pixel cap set by Field so a full path fits.
    Edit("E_ExtEditor")->setMaximumWidth(QWIDGETSIZE_MAX);
    // Its tool-tip doubles as the title of the file dialog in B_FindEditorClick.
    auto* find = new QPushButton("...", b.Page());
    find->setToolTip(" Select an external Editor ... ");
    Controls["B_FindEditor"] = find;
    // The page layout's last item is the row Field just added, so the button joins the external
    // editor row.
    b.Layout()->itemAt(b.Layout()->count() - 1)->layout()->addWidget(find);
    connect(find, &QPushButton::clicked, this, &TF_SettingsNew::B_FindEditorClick);
    b.Group(" Filesize representation: ");
    auto* units = new QButtonGroup(b.Page());
    b.Radio("RB_BinaryUnits",
            "Use binary representation and units (1 KiB = 1024 Bytes; Units: KiB, MiB, GiB, TiB, "
            "PiB)",
            units);
    b.Radio("RB_MetricUnits",
            "Use metric representation and units (1 kB  = 1000 Bytes; Units: kB, MB, GB, TB, PB)",
            units);
    b.Box("CB_MetricPrefixAlways", "Use the metric units also for binary representations");
    b.Group(" File timestamp format: ");
    auto* formats = new QButtonGroup(b.Page());
    // Captions stay empty here and are filled by timDateTimeTimer with the current time in
    // kDateFormats[tag]; a click stores tag in DateFormatChoice, which FormValues returns instead
    // of reading the radios.
    for (int tag = 0; tag < 4; ++tag) {
      QRadioButton* r = b.Radio("RB_DTF" + std::to_string(tag), QString(), formats);
      connect(r, &QRadioButton::clicked, this, [this, tag] { DateFormatChoice = tag; });
    }
  }
  {
    TPageBuilder b(NewPage("Display & Printer", 11), Controls);
    b.Group(" Display ");
    auto* colors = new QPushButton("Colors ...", b.Page());
    auto* font = new QPushButton("Font ...", b.Page());
    Controls["BB_Colors"] = colors;
    Controls["BB_Font"] = font;
    b.Layout()->addWidget(colors);
    b.Layout()->addWidget(font);
    b.Group(" Printer ");
    auto* prnFont = new QPushButton("Font ...", b.Page());
    Controls["BB_PrnFont"] = prnFont;
    b.Layout()->addWidget(prnFont);
    // Each button calls its hook only when set; without one a click does nothing.
    connect(colors, &QPushButton::clicked, this, [this] {
      if (OnColors) OnColors();
    });
    connect(font, &QPushButton::clicked, this, [this] {
      if (OnFont) OnFont();
    });
    connect(prnFont, &QPushButton::clicked, this, [this] {
      if (OnPrinterFont) OnPrinterFont();
    });
    b.Group(" Default page orientation ");
    auto* orientation = new QButtonGroup(b.Page());
    b.Radio("RB_Portrait", "Portrait", orientation);
    b.Radio("RB_Landscape", "Landscape", orientation);
    b.Group(" Default page margins (mm) ");
    // FormValues sends each margin's tool-tip along with its value, as the other range fields send
    // their label captions.
    const char* hints[4] = {
        " Left page margin: (Range: 4..50) ", " Top page margin: (Range: 12..50) ",
        " Right page margin: (Range: 5..50) ", " Bottom page margin: (Range: 4..50) "};
    const char* names[4] = {"Left", "Top", "Right", "Bottom"};
    // Builds L_Left/E_Left through L_Bottom/E_Bottom, the names LoadControls and FormValues use.
    for (int i = 0; i < 4; ++i) {
      QLineEdit* e = b.Field(std::string("L_") + names[i], QString(names[i]) + ":",
                             std::string("E_") + names[i]);
      e->setToolTip(hints[i]);
    }
  }
  {
    TPageBuilder b(NewPage("Folder Compare", 2), Controls);
    b.Box("CB_DifFileOnly", "Show only differences (as default)");
    b.Box("CB_CompPerfGraph", "Show Compare Performance Graph");
    b.Group(" Tree view options: ");
    b.Box("CB_FCAutoExpand", "Expand all diff folders after new compare ");
    b.Box("CB_FCHLFldDif", "Highlight different folder data");
    b.Box("CB_FCFldFirst", "Show folders first");
    b.Box("CB_FCHScroll", "Show horizontal scrollbar");
    b.Box("CB_FCSelFirstDif", "Select first difference after new compare");
    b.Box("CB_FCHoverText", "Enable hover text");
    b.Group(" Show following file detail columns: ");
    b.Box("CB_ShowFileSize", "Size");
    b.Box("CB_ShowFileTime", "Timestamp");
    b.Box("CB_ShowFileAttr", "Attributes");
    b.Field("L_TimeDif", "Ignore time differences less than:", "E_TimeDif", "L_Sec", "sec");
    b.Box("CB_CompAutoClose", "Close the \"Folder Compare\" dialog after successful completion");
    b.Box("CB_GenCompLog", "Generate a Compare Logfile");
    b.Box("CB_FlashBG", "Show flashing background during pre-scanning folders");
  }
  {
    TPageBuilder b(NewPage("Text Compare", 3), Controls);
    b.Box("CB_TCDifLineOnly", "Show only differences (as default)");
    b.Box("CB_TCSelFirstDif", "Select first difference after new compare");
    b.Box("CB_TCHoverText", "Enable hover text");
    b.Group(" Level of difference detection: ");
    auto* detect = new QButtonGroup(b.Page());
    b.Radio("RB_TCLinesOnly", "Lines only", detect);
    b.Radio("RB_TCLinesAndWords", "Lines and words", detect);
    b.Radio("RB_TCLinesAndChars", "Lines and characters", detect);
    // Left non-exclusive too, so an out-of-range TCDiffDetect can leave all three unchecked.
    detect->setExclusive(false);
    b.Box("CB_IgnTrailBl", "Ignore all trailing white spaces in lines");
    b.Box("CB_IgnAllBl", "Ignore all white spaces in lines");
    b.Box("CB_IgnoreCase", "Ignore case");
    b.Box("CB_IgnLeadBl", "Ignore all leading white spaces in lines");
    b.Box("CB_ReadOnly", "Prohibit changing or editing of Text files");
    b.Field("L_TabTxt", "Tab size:", "E_TabSize", "L_TabRange", "(Range: 1..16)");
  }
  {
    TPageBuilder b(NewPage("Binary Compare", 4), Controls);
    b.Box("CB_DetailDifB", "Show detaild differences (char by char)");
    b.Box("CB_BCDifLineOnly", "Show only differences (as default)");
    b.Box("CB_BCSelFirstDif", "Select first difference after new compare");
    b.Group(" Standard Binary Compare (SBC) Settings: ");
    b.Field("L_SyncTxt3", "Synchron after", "E_EqualB", "L_SyncTxt4",
            "equal chars (Range: 10..500)");
    b.Field("L_SearchTxt3", "After maximal", "E_NEqualB", "L_SearchTxt4",
            "lines stop the pattern matching search (Range: 10..999)");
    b.Box("CB_BCHoverText", "Enable hover text");
    b.Field("L_HexTxt", "Number of HEX-Values per line  (Range: 1..48):", "E_HEX");
    b.Box("CB_AutoHEX", "Automatically switch to HEX mode for binary files");
    b.Group(" Enhanced Binary Compare (EBC) settings: ");
    // L_EBCRange and L_MaxEBCSizeRange start blank; LoadControls writes their range text, which
    // for the size depends on the unit setting.
    b.Field("L_EBCTimeoutTit", "EBC timeout:", "E_EBCTimeout", "L_EBCRange");
    Edit("E_EBCTimeout")->setToolTip(" Maximum processing time for the EBC algorithm ");
    b.Box("CB_BCAutoSBC", "Automatically execute a SBC after EBC timeout");
    b.Field("L_MaxEBCSizeTit", "Max. filesize:", "E_MaxEBCFSize", "L_MaxEBCSizeRange");
    Edit("E_MaxEBCFSize")->setToolTip(" 0 = Switch EBC off ");
    b.Group(" Line number display: ");
    auto* numbers = new QButtonGroup(b.Page());
    b.Radio("RB_BCLineNum", "Display simple line numbers", numbers);
    b.Radio("RB_BCOffsetAddr", "Display hexadezimal offset addresses", numbers);
  }
  {
    TPageBuilder b(NewPage("Image Compare", 5), Controls);
    auto* scale = new QButtonGroup(b.Page());
    b.Radio("RB_ScaleToViewer", "Always scale images to fit into the comparison panes", scale)
        ->setToolTip("The maximal Zoom factor is 10 (1000%)!");
    b.Radio("RB_Scale100", "Do not resize images (scale images to 100% after loading)", scale);
    b.Group(" Enable visual image compare for the following image formats: ");
    const std::pair<const char*, const char*> formats[] = {
        {"CB_ShowJPG", "JPEG (Joint Photographic Experts Group)"},
        {"CB_ShowTIF", "TIFF (Tagged Image File Format)"},
        {"CB_ShowGIF", "GIF (Graphics Interchange Format)"},
        {"CB_ShowBMP", "BMP (Windows Bitmap)"},
        {"CB_ShowICO", "ICO (Windows Icons)"},
        {"CB_ShowWMF", "WMF / EMF (Windows Metafile / Enhanced Metafile)"},
        {"CB_ShowPNG", "PNG (Portable Network Graphics)"}};
    // One box per format in table order, all sharing the same tool-tip.
    for (const auto& [n, caption] : formats)
      b.Box(n, caption)
          ->setToolTip(" If disabled, this type of image will be treated as binary file ");
    b.Box("CB_ICLastFrame",
          "Always show the last frame of multiframe icons (usually the largest icon)")
        ->setToolTip(
            " If disabled, the default icon (32 x 32 pixels) of multiframe icons will be "
            "shown ");
    b.Box("CB_ICDownScale", "Only scale down large images (do not scale up small images)");
  }
  {
    TPageBuilder b(NewPage("Copy", 6), Controls);
    b.Field("L_NumOfDBTxt",
            "Number of data buffers used for copy operations (Range: 100..500):", "E_NumOfDB");
    b.Box("CB_CopyAutoClose",
          "Close the \"Copy\" dialog when all files have been copied successfully");
    b.Box("CB_GenCopyLog", "Generate a Copy Logfile");
    b.Box("CB_CopyPerfGraph", "Show Copy Performance Graph");
  }
  {
    TPageBuilder b(NewPage("Error Handling", 7), Controls);
    b.Box("CB_ShowErrBox",
          "Show error messages\n(display a Message Box with detailed error information in "
          "addition to error logging)");
    b.Group(" ICMP echo requests (Ping): ");
    b.Box("CB_ESUsePing",
          "Use of ICMP echo requests (ping) to test the reachability of network shares")
        ->setToolTip(
            " If this option is enabled, the availability of a remote host can be detected very "
            "quickly. \n\n But it can happen that not all network elements support this "
            "feature!\n So, if you get a message that a \"Network path is not reachable\", even "
            "though you \n know well that the remote host is online, then you may disable this "
            "option!");
    b.Field("L_ESMaxPingRetry",
            "Maximum number of retry attempts on failed echo requests  (Range: 0..20):",
            "E_ESMaxPingRetry");
    b.Field("L_PingTimeOutTxt",
            "TimeOut value for the echo reply  (Range: 500..10000):", "E_PingTimeOut", "L_ms3",
            "ms");
    b.Group(" File error handling: ");
    b.Field("L_MaxRetryTxt",
            "Maximum number of retry attempts on failed file operations  (Range: 0..20):",
            "E_MaxRetry");
    b.Field("L_MinRDelayTxt",
            "Minimal random delay for automatic retries  (Range: 0..10000):", "E_MinRDelay",
            "L_ms1", "ms");
    b.Field("L_MaxRDelayTxt",
            "Maximal random delay for automatic retries  (Range: 10..10000):", "E_MaxRDelay",
            "L_ms2", "ms");
  }
  // The Tweaks page exists only when the first argument after the program name is exactly "tweak";
  // later code tests for it through Controls.count("CB_TSShowTimes").
  const QStringList args = QCoreApplication::arguments();
  if (args.size() > 1 && args[1] == "tweak") {
    TPageBuilder b(NewPage("Tweaks", 8), Controls);
    b.Text("L_MaxDepth", "Goto max. folder depth: Ctrl+m");
    b.Box("CB_TS_FIND_FIRST_EX_LARGE_FETCH", "Set FIND_FIRST_EX_LARGE_FETCH");
    b.Box("CB_TSShowTimes", "Show Load/Compare and PreScan times");
  }
  Check("CB_FCFldFirst")
      ->setToolTip(
          " If checked, folders are shown first followed by files\n If not checked, files "
          "and folders are mixed in alphabetical order ");
  // Each of these toggles changes what another control allows or shows, so each reruns
  // KeepDependentsInStep.
  connect(Check("CB_GSShowDiffBar"), &QCheckBox::toggled, this, [this] { KeepDependentsInStep(); });
  connect(Check("CB_IgnAllBl"), &QCheckBox::toggled, this, [this] { KeepDependentsInStep(); });
  connect(Check("CB_ShowICO"), &QCheckBox::toggled, this, [this] { KeepDependentsInStep(); });
  connect(Check("CB_MetricPrefixAlways"), &QCheckBox::toggled, this,
          [this] { KeepDependentsInStep(); });
  // toggled fires in both directions, so choosing metric units, which unchecks this radio, also
  // runs it.
  connect(Radio("RB_BinaryUnits"), &QRadioButton::toggled, this,
          [this] { KeepDependentsInStep(); });
}

// Recomputes every dependent state from the current checks on each call, so it can run any number
// of times in any order.
void TF_SettingsNew::KeepDependentsInStep() {
  const bool bar = Check("CB_GSShowDiffBar")->isChecked();
  Label("L_TNBarWidthTxt")->setEnabled(bar);
  Edit("E_GSTNBarWidth")->setEnabled(bar);
  // Ignoring all white space covers leading and trailing, so those two boxes are disabled but keep
  // their check state, which FormValues still reads.
  const bool all = Check("CB_IgnAllBl")->isChecked();
  Check("CB_IgnLeadBl")->setEnabled(!all);
  Check("CB_IgnTrailBl")->setEnabled(!all);
  Check("CB_ICLastFrame")->setEnabled(Check("CB_ShowICO")->isChecked());
  // The prefix box applies only to binary units, and its state picks the binary radio's caption,
  // replacing the one set in BuildPages.
  Check("CB_MetricPrefixAlways")->setEnabled(Radio("RB_BinaryUnits")->isChecked());
  Radio("RB_BinaryUnits")
      ->setText(Check("CB_MetricPrefixAlways")->isChecked()
                    ? "Use binary representation and metric units (1 kB = 1024 Byte; Units: KB, "
                      "MB, GB, TB, PB)"
                    : "Use binary representation and units (1 KiB = 1024 Byte; Units: KiB, MiB, "
                      "GiB, TiB, PiB)");
}

// Range fields take their text preformatted from FormFromSettings; everything else comes straight
// from Settings.
void TF_SettingsNew::LoadControls() {
  const TSettings& s = Settings;
  const TSettingsForm f = FormFromSettings(s);
  Label("L_EBCRange")->setText("sec (Range: 0..300)");
  // Divisor for the size range: 262144 / 1024 shows 256 with binary units, 262144 / 1000 = 262.144
  // shows 262 with metric ones.
  const double kib = s.GSBinaryUnits ? 1024.0 : 1000.0;
  Label("L_MaxEBCSizeRange")
      ->setText(QString("KiB (Range: 0..%1)").arg(QString::asprintf("%.0f", 262144 / kib)));
  // Each edit name paired with the TSettingsForm member whose Text fills it; FormValues builds the
  // same members back from the same edits.
  const std::pair<const char*, const TRangeField TSettingsForm::*> fields[] = {
      {"E_GSTNBarWidth", &TSettingsForm::TNBarWidth},
      {"E_Left", &TSettingsForm::Left},
      {"E_Top", &TSettingsForm::Top},
      {"E_Right", &TSettingsForm::Right},
      {"E_Bottom", &TSettingsForm::Bottom},
      {"E_TimeDif", &TSettingsForm::TimeDif},
      {"E_EBCTimeout", &TSettingsForm::EBCTimeout},
      {"E_MaxEBCFSize", &TSettingsForm::MaxEBCFSize},
      {"E_HEX", &TSettingsForm::HEX},
      {"E_ESMaxPingRetry", &TSettingsForm::MaxPingRetry},
      {"E_PingTimeOut", &TSettingsForm::PingTimeOut},
      {"E_MaxRetry", &TSettingsForm::MaxRetry},
      {"E_MinRDelay", &TSettingsForm::MinRDelay},
      {"E_MaxRDelay", &TSettingsForm::MaxRDelay},
      {"E_NumOfDB", &TSettingsForm::NumOfDB},
      {"E_EqualB", &TSettingsForm::EqualB},
      {"E_NEqualB", &TSettingsForm::NEqualB},
      {"E_TabSize", &TSettingsForm::TabSize}};
  for (const auto& [name, field] : fields) Edit(name)->setText(Q((f.*field).Text));
  Edit("E_ExtEditor")->setText(Q(s.GSExtEditor));
  qobject_cast<QComboBox*>(Controls.at("CB_SUAutoUpdate"))->setCurrentIndex(s.SUAutoUpdate);
  // Each radio is set from its own comparison, so a value outside 0..2 leaves the whole group
  // unchecked, which the non-exclusive group allows.
  Radio("RB_AutoLoadNo")->setChecked(s.SUAutoLoad == 0);
  Radio("RB_AutoLoadFiles")->setChecked(s.SUAutoLoad == 1);
  Radio("RB_AutoLoadFolders")->setChecked(s.SUAutoLoad == 2);
  Radio("RB_TCLinesOnly")->setChecked(s.TCDiffDetect == 0);
  Radio("RB_TCLinesAndWords")->setChecked(s.TCDiffDetect == 1);
  Radio("RB_TCLinesAndChars")->setChecked(s.TCDiffDetect == 2);
  (s.PRLandscape ? Radio("RB_Landscape") : Radio("RB_Portrait"))->setChecked(true);
  (s.BCOffsetAddr ? Radio("RB_BCOffsetAddr") : Radio("RB_BCLineNum"))->setChecked(true);
  (s.ICDoScale ? Radio("RB_ScaleToViewer") : Radio("RB_Scale100"))->setChecked(true);
  (s.GSBinaryUnits ? Radio("RB_BinaryUnits") : Radio("RB_MetricUnits"))->setChecked(true);
  // DateFormatChoice must be 0..3: any other value names no RB_DTF control, and Controls.at
  // throws.
  DateFormatChoice = f.DateFormatChoice;
  Radio("RB_DTF" + std::to_string(DateFormatChoice))->setChecked(true);
  // Boxes that map one to one onto Settings flags; FormValues reads the same boxes back one by
  // one.
  const std::pair<const char*, bool> boxes[] = {{"CB_SUBetaVers", s.SUBetaVers},
                                                {"CB_EditLines", s.GSEditLines},
                                                {"CB_StatLine", s.GSStaDisp},
                                                {"CB_ShowLnNr", s.GSLineNr},
                                                {"CB_GSShowDiffBar", s.GSShowDiffBar},
                                                {"CB_GSShowHints", s.GSShowHints},
                                                {"CB_MetricPrefixAlways", s.GSForceMUnits},
                                                {"CB_DifFileOnly", s.FCDifOnly},
                                                {"CB_CompPerfGraph", s.FCGraph},
                                                {"CB_FCAutoExpand", s.FCAutoExpand},
                                                {"CB_FCHLFldDif", s.FCHLFldDif},
                                                {"CB_FCFldFirst", s.FCFldFirst},
                                                {"CB_FCHScroll", s.FCHScroll},
                                                {"CB_FCSelFirstDif", s.FCSelFirstDif},
                                                {"CB_FCHoverText", s.FCHoverText},
                                                {"CB_ShowFileSize", s.FCShowSize},
                                                {"CB_ShowFileTime", s.FCShowDT},
                                                {"CB_ShowFileAttr", s.FCShowAttr},
                                                {"CB_CompAutoClose", s.FCAutoClose},
                                                {"CB_GenCompLog", s.FCGenLog},
                                                {"CB_FlashBG", s.FCBGFlash},
                                                {"CB_TCDifLineOnly", s.TCDifOnly},
                                                {"CB_TCSelFirstDif", s.TCSelFirstDif},
                                                {"CB_TCHoverText", s.TCHoverText},
                                                {"CB_IgnTrailBl", s.TCIgnTrailBl},
                                                {"CB_IgnAllBl", s.TCIgnAllBl},
                                                {"CB_IgnoreCase", s.TCIgnCase},
                                                {"CB_IgnLeadBl", s.TCIgnLeadBl},
                                                {"CB_ReadOnly", s.TCReadOnly},
                                                {"CB_DetailDifB", s.BCDetailed},
                                                {"CB_BCDifLineOnly", s.BCDifOnly},
                                                {"CB_BCSelFirstDif", s.BCSelFirstDif},
                                                {"CB_BCHoverText", s.BCHoverText},
                                                {"CB_AutoHEX", s.BCAutoHEX},
                                                {"CB_BCAutoSBC", s.BCAutoSBC},
                                                {"CB_ShowJPG", s.ICShowJPG},
                                                {"CB_ShowTIF", s.ICShowTIF},
                                                {"CB_ShowGIF", s.ICShowGIF},
                                                {"CB_ShowBMP", s.ICShowBMP},
                                                {"CB_ShowICO", s.ICShowICO},
                                                {"CB_ShowWMF", s.ICShowWMF},
                                                {"CB_ShowPNG", s.ICShowPNG},
                                                {"CB_ICLastFrame", s.ICLastFrame},
                                                {"CB_ICDownScale", s.ICDownScale},
                                                {"CB_CopyAutoClose", s.CSAutoClose},
                                                {"CB_GenCopyLog", s.CSGenLog},
                                                {"CB_CopyPerfGraph", s.CSGraph},
                                                {"CB_ShowErrBox", s.ESErrorBox},
                                                {"CB_ESUsePing", s.ESUsePing}};
  for (const auto& [name, on] : boxes) Check(name)->setChecked(on);
  // The tweak boxes exist only when the Tweaks page was built.
  if (Controls.count("CB_TSShowTimes")) {
    Check("CB_TS_FIND_FIRST_EX_LARGE_FETCH")->setChecked(s.TSLargeFetch);
    Check("CB_TSShowTimes")->setChecked(s.TSShowTimes);
  }
  // setChecked emits toggled only on a change, so dependents are brought in step here for values
  // that stayed as they were.
  KeepDependentsInStep();
}

// Installs one application-wide hint filter on the first call while an application object exists;
// the QPointer turns null if the filter is destroyed, and the next call then installs a new one.
// The filter reads GSShowHints itself, so later calls change nothing.
void ApplyHintsSetting() {
  static QPointer<THintFilter> filter;
  if (!filter && qApp) {
    filter = new THintFilter(qApp);
    qApp->installEventFilter(filter);
  }
}

// Reads the controls into a TSettingsForm with no checks here: range fields carry their raw text
// plus a caption taken from labels, tool-tips or fixed text.
TSettingsForm TF_SettingsNew::FormValues() const {
  TSettingsForm f;
  const auto text = [this](const char* name) { return Edit(name)->text().toStdString(); };
  const auto label = [this](const char* name) { return Label(name)->text().toStdString(); };
  const auto hint = [this](const char* name) { return Edit(name)->toolTip().toStdString(); };
  f.TNBarWidth = {text("E_GSTNBarWidth"), label("L_TNBarWidthTxt")};
  f.Left = {text("E_Left"), hint("E_Left")};
  f.Top = {text("E_Top"), hint("E_Top")};
  f.Right = {text("E_Right"), hint("E_Right")};
  f.Bottom = {text("E_Bottom"), hint("E_Bottom")};
  // This caption is fixed text rather than taken from the page.
  f.TimeDif = {text("E_TimeDif"), "Time difference (sec) to ignore:(Range: 0..25920000)"};
  // Multi-part captions join the label pieces, e.g. "EBC timeout: [xx] sec (Range: 0..300)".
  f.EBCTimeout = {text("E_EBCTimeout"), label("L_EBCTimeoutTit") + " [xx] " + label("L_EBCRange")};
  f.MaxEBCFSize = {text("E_MaxEBCFSize"),
                   label("L_MaxEBCSizeTit") + " [xx] " + label("L_MaxEBCSizeRange")};
  f.HEX = {text("E_HEX"), label("L_HexTxt")};
  f.MaxPingRetry = {text("E_ESMaxPingRetry"), label("L_ESMaxPingRetry")};
  f.PingTimeOut = {text("E_PingTimeOut"), label("L_PingTimeOutTxt")};
  f.MaxRetry = {text("E_MaxRetry"), label("L_MaxRetryTxt")};
  f.MinRDelay = {text("E_MinRDelay"), label("L_MinRDelayTxt")};
  f.MaxRDelay = {text("E_MaxRDelay"), label("L_MaxRDelayTxt")};
  f.NumOfDB = {text("E_NumOfDB"), label("L_NumOfDBTxt")};
  f.EqualB = {text("E_EqualB"), label("L_SyncTxt3") + " ... " + label("L_SyncTxt4")};
  f.NEqualB = {text("E_NEqualB"), label("L_SearchTxt3") + " ... " + label("L_SearchTxt4")};
  f.TabSize = {text("E_TabSize"), label("L_TabTxt") + label("L_TabRange")};
  // If several startup radios are checked, Files wins over Folders; none checked gives 0.
  f.AutoLoad = Radio("RB_AutoLoadFiles")->isChecked()     ? 1
               : Radio("RB_AutoLoadFolders")->isChecked() ? 2
                                                          : 0;
  f.AutoUpdate = qobject_cast<QComboBox*>(Controls.at("CB_SUAutoUpdate"))->currentIndex();
  const auto on = [this](const char* name) { return Check(name)->isChecked(); };
  f.BetaVers = on("CB_SUBetaVers");
  f.EditLines = on("CB_EditLines");
  f.StatLine = on("CB_StatLine");
  f.ShowLnNr = on("CB_ShowLnNr");
  f.ShowDiffBar = on("CB_GSShowDiffBar");
  f.ShowHints = on("CB_GSShowHints");
  f.ExtEditor = text("E_ExtEditor");
  f.BinaryUnits = Radio("RB_BinaryUnits")->isChecked();
  f.MetricPrefixAlways = on("CB_MetricPrefixAlways");
  // Taken from the member set by the radio clicks, not from the radios themselves.
  f.DateFormatChoice = DateFormatChoice;
  f.Landscape = Radio("RB_Landscape")->isChecked();
  f.FCDifOnly = on("CB_DifFileOnly");
  f.FCGraph = on("CB_CompPerfGraph");
  f.FCAutoExpand = on("CB_FCAutoExpand");
  f.FCHLFldDif = on("CB_FCHLFldDif");
  f.FCFldFirst = on("CB_FCFldFirst");
  f.FCHScroll = on("CB_FCHScroll");
  f.FCSelFirstDif = on("CB_FCSelFirstDif");
  f.FCHoverText = on("CB_FCHoverText");
  f.FCShowSize = on("CB_ShowFileSize");
  f.FCShowDT = on("CB_ShowFileTime");
  f.FCShowAttr = on("CB_ShowFileAttr");
  f.FCAutoClose = on("CB_CompAutoClose");
  f.FCGenLog = on("CB_GenCompLog");
  f.FCBGFlash = on("CB_FlashBG");
  f.TCDifOnly = on("CB_TCDifLineOnly");
  f.TCSelFirstDif = on("CB_TCSelFirstDif");
  f.TCHoverText = on("CB_TCHoverText");
  // Lines only wins when checked, then Lines and words; with none checked the result is 2.
  f.DiffDetect = Radio("RB_TCLinesOnly")->isChecked()       ? 0
                 : Radio("RB_TCLinesAndWords")->isChecked() ? 1
                                                            : 2;
  f.IgnTrailBl = on("CB_IgnTrailBl");
  f.IgnAllBl = on("CB_IgnAllBl");
  f.IgnCase = on("CB_IgnoreCase");
  f.IgnLeadBl = on("CB_IgnLeadBl");
  f.TCReadOnly = on("CB_ReadOnly");
  f.BCDetailed = on("CB_DetailDifB");
  f.BCDifOnly = on("CB_BCDifLineOnly");
  f.BCSelFirstDif = on("CB_BCSelFirstDif");
  f.BCHoverText = on("CB_BCHoverText");
  f.BCAutoHEX = on("CB_AutoHEX");
  f.BCAutoSBC = on("CB_BCAutoSBC");
  f.BCOffsetAddr = Radio("RB_BCOffsetAddr")->isChecked();
  f.ICDoScale = Radio("RB_ScaleToViewer")->isChecked();
  f.ICShowJPG = on("CB_ShowJPG");
  f.ICShowTIF = on("CB_ShowTIF");
  f.ICShowGIF = on("CB_ShowGIF");
  f.ICShowBMP = on("CB_ShowBMP");
  f.ICShowICO = on("CB_ShowICO");
  f.ICShowWMF = on("CB_ShowWMF");
  f.ICShowPNG = on("CB_ShowPNG");
  f.ICLastFrame = on("CB_ICLastFrame");
  f.ICDownScale = on("CB_ICDownScale");
  f.CSAutoClose = on("CB_CopyAutoClose");
  f.CSGenLog = on("CB_GenCopyLog");
  f.CSGraph = on("CB_CopyPerfGraph");
  f.ESErrorBox = on("CB_ShowErrBox");
  f.ESUsePing = on("CB_ESUsePing");
  // Without the Tweaks page the current Settings values pass through, so applying leaves them
  // unchanged.
  if (Controls.count("CB_TSShowTimes")) {
    f.TSLargeFetch = on("CB_TS_FIND_FIRST_EX_LARGE_FETCH");
    f.TSShowTimes = on("CB_TSShowTimes");
  } else {
    f.TSLargeFetch = Settings.TSLargeFetch;
    f.TSShowTimes = Settings.TSShowTimes;
  }
  return f;
}

// nodeIndex is a top-level tree index; one with no item falls back to index 1, General.
void TF_SettingsNew::SelectPage(int nodeIndex) {
  QTreeWidgetItem* item = TV_Select->topLevelItem(nodeIndex);
  if (!item) item = TV_Select->topLevelItem(1);
  TV_Select->setCurrentItem(item);
  // Called directly so title and page follow even when setCurrentItem raises no selection change.
  TV_SelectClick();
}

// Top-level index of the current node, 1 when none is current; B_CancelClick saves it as
// SettingsLastPageIndex.
int TF_SettingsNew::SelectedPage() const {
  QTreeWidgetItem* item = TV_Select->currentItem();
  return item ? TV_Select->indexOfTopLevelItem(item) : 1;
}

// The current item's stored page number is mapped to a stack index; a number missing from
// PageOfNumber_ keeps the previous page shown.
void TF_SettingsNew::TV_SelectClick() {
  QTreeWidgetItem* item = TV_Select->currentItem();
  if (!item) return;
  P_Title->setText("   " + item->text(0));
  const auto page = PageOfNumber_.find(item->data(0, Qt::UserRole).toInt());
  if (page != PageOfNumber_.end()) Pages_->setCurrentIndex(page->second);
  // Refreshes the date samples at once when General is entered, instead of at the next tick.
  timDateTimeTimer();
}

void TF_SettingsNew::timDateTimeTimer() {
  if (SelectedPage() != 1) return;  // the preview shows only on "General"
  // All four captions use the same instant, so the samples differ only in format.
  const QDateTime now = QDateTime::currentDateTime();
  for (int tag = 0; tag < 4; ++tag)
    Radio("RB_DTF" + std::to_string(tag))->setText(" " + now.toString(kDateFormats[tag]));
}

// Opens the dialog in the folder of the current path: "/usr/bin/vim" opens in "/usr/bin", a path
// without '/' gives no folder.
void TF_SettingsNew::B_FindEditorClick() {
  const std::string current = Edit("E_ExtEditor")->text().toStdString();
  const std::size_t slash = current.rfind('/');
  const QString folder = slash == std::string::npos ? QString() : Q(current.substr(0, slash));
  const QString chosen =
      QFileDialog::getOpenFileName(this, Controls.at("B_FindEditor")->toolTip(), folder, "*");
  // A cancelled dialog returns an empty string and leaves the path as it was.
  if (!chosen.isEmpty()) Edit("E_ExtEditor")->setText(chosen);
}

namespace {

// Forwards the refused values to the dialog's warning; everything else to
// the main window's target.
class TDialogTarget : public ISettingsTarget {
 public:
  // Main_ is a reference, so the wrapper must not outlive the main target; B_OkClick keeps it on
  // the stack for one apply only.
  TDialogTarget(ISettingsTarget& main,
                std::function<void(const std::string&, const std::string&)> warn)
      : Main_(main), Warn_(std::move(warn)) {}
  // The tab name becomes a title through InvalidValueTitle before the dialog's warning shows it.
  void ShowInvalidValue(const std::string& tab, const std::string& message) override {
    Warn_(InvalidValueTitle(tab), message);
  }
  // Every other request goes unchanged to the main window's target.
  void SetDiffBarWidth(int w) override { Main_.SetDiffBarWidth(w); }
  void SetFirstPrintPage() override { Main_.SetFirstPrintPage(); }
  void SetHexScrollMax(int m) override { Main_.SetHexScrollMax(m); }
  void CheckHorzScroll() override { Main_.CheckHorzScroll(); }
  void StartRelayout() override { Main_.StartRelayout(); }
  void UpdateUIState() override { Main_.UpdateUIState(); }
  void ResetHorzScroll() override { Main_.ResetHorzScroll(); }
  void SetViewFilter(int f) override { Main_.SetViewFilter(f); }
  void LayoutAll() override { Main_.LayoutAll(); }
  void ReloadPair() override { Main_.ReloadPair(); }
  void RecomparePair() override { Main_.RecomparePair(); }
  void Invalidate() override { Main_.Invalidate(); }

 private:
  ISettingsTarget& Main_;
  std::function<void(const std::string&, const std::string&)> Warn_;
};

}  // namespace

// Closes for OK only when ApplySettingsForm reports success; after a refusal the window stays open
// with the user's input intact.
void TF_SettingsNew::B_OkClick(bool closeAfter) {
  // A ShowWarning hook replaces the message box entirely; the fallback turns carriage returns into
  // line feeds for QMessageBox.
  const auto warn = [this](const std::string& title, const std::string& message) {
    if (ShowWarning) {
      ShowWarning(title, message);
      return;
    }
    QString text = Q(message);
    text.replace('\r', '\n');
    QMessageBox::warning(this, Q(title), text);
  };
  TDialogTarget target(Target_, warn);
  // The whole window is disabled while applying, so none of its controls take input until
  // ApplySettingsForm returns.
  setEnabled(false);
  const TApplyResult r = ApplySettingsForm(FormValues(), Settings, target);
  setEnabled(true);
  if (!r.Ok) return;
  // Ensures the hint filter exists so a changed GSShowHints takes effect on the next tool-tip.
  ApplyHintsSetting();
  if (closeAfter) B_CancelClick();
}

// The frame's close takes the Cancel path only while this is still the registered window; once
// B_CancelClick has cleared F_SettingsNew it does not run again.
void TF_SettingsNew::closeEvent(QCloseEvent* event) {
  event->accept();
  if (F_SettingsNew == this) B_CancelClick();
}

void TF_SettingsNew::B_CancelClick() {
  // Position and tree index are kept for the next settings window; the constructor passes the
  // index to SelectPage.
  SettingsLastLeft = x();
  SettingsLastTop = y();
  SettingsLastPageIndex = SelectedPage();
  // Stopped before hiding so no further date-caption updates run.
  timDateTime.stop();
  hide();
  if (F_SettingsNew == this) F_SettingsNew = nullptr;
  // OnClosed runs while the object is still alive; deleteLater defers deletion to the event loop
  // so the handler that called this can finish.
  if (OnClosed) OnClosed();
  deleteLater();
}
