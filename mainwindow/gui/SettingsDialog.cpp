/*
 * Builds a settings window with a tree of page names on the left and a stack of pages on the
 * right, loads its controls from the global Settings, and on Apply or OK turns them back into a
 * SettingsForm for ApplySettingsForm. PageBuilder creates each control and files it by string name
 * in Controls. Edit, Check, Radio and Label look controls up again by that name, so every name
 * used in LoadControls, FormValues or KeepDependentsInStep must match one given while building.
 * The last position and page outlive the window in file-level globals, and OpenSettingsDialog
 * points to the live instance. Closing always runs through CancelClicked, which defers deletion
 * while a nested modal wait started by Waiting is still running.
 */
#include "mainwindow/gui/SettingsDialog.h"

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

#include "foundation/desktop/VersionInfo.h"
#include "foundation/gui/WindowUtils.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/NumFormat.h"

// Set by the constructor. The destructor, CancelClicked and closeEvent check that it still points
// to this instance before clearing it or acting on it, so an older dialog never unregisters a
// newer one.
SettingsDialog* OpenSettingsDialog = nullptr;
// CancelClicked records the window's x() and y() here. Both stay -1 until the first close.
int SettingsLastLeft = -1;
int SettingsLastTop = -1;
// This is a top-level index in the page tree, not a page number. Items are appended in build
// order, so 1 is "General", but "Display & Printer" (number 11) sits at index 2.
int SettingsLastPageIndex = 1;

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Swallows tool-tip requests while hints are switched off.
class HintFilter : public QObject {
 public:
  using QObject::QObject;
  // Returning true swallows the event. Settings.ShowToolTips is read on every event, so a later
  // change to that flag takes effect without reinstalling the filter. Every other event type
  // passes through.
  bool eventFilter(QObject*, QEvent* event) override {
    return event->type() == QEvent::ToolTip && !Settings.ShowToolTips;
  }
};

// The four file-time formats of the file layer, as date-time patterns.
const char* const kDateFormats[4] = {"dd.MM.yyyy HH:mm:ss", "yyyy.MM.dd HH:mm:ss",
                                     "yyyy-MM-dd HH:mm:ss", "MM/dd/yyyy HH:mm:ss"};

// Used both as the stack's minimum width and the title label's minimum width, so the title never
// sits narrower than a page.
constexpr int kPageWidth = 480;
constexpr int kPageHeight = 400;

// Adds controls to a page from top to bottom and files them by name.
class PageBuilder {
 public:
  // Creating the QVBoxLayout with the page as parent installs it as that page's layout. Controls_
  // is a reference, so the map passed in must outlive the builder.
  PageBuilder(QWidget* page, std::map<std::string, QWidget*>& controls)
      : Page_(page), Controls_(controls), Layout_(new QVBoxLayout(page)) {}
  // The trailing stretch packs the page's controls to the top. It is added when the builder leaves
  // scope, which is why BuildPages gives each page its own brace block.
  ~PageBuilder() { Layout_->addStretch(); }

  QCheckBox* Box(const std::string& name, const QString& caption) {
    auto* box = new QCheckBox(caption, Page_);
    Add(name, box);
    return box;
  }
  // Joining the button to the group makes the group, not only the parent widget, govern which
  // radios belong together.
  QRadioButton* Radio(const std::string& name, const QString& caption, QButtonGroup* group) {
    auto* radio = new QRadioButton(caption, Page_);
    group->addButton(radio);
    Add(name, radio);
    return radio;
  }
  // Word wrap lets long notes break instead of widening the page.
  QLabel* Text(const std::string& name, const QString& caption) {
    auto* label = new QLabel(caption, Page_);
    label->setWordWrap(true);
    Add(name, label);
    return label;
  }
  // A row: label, edit field, optional trailing label.
  QLineEdit* Field(const std::string& label, const QString& caption, const std::string& edit,
                   const std::string& after = {}, const QString& afterCaption = {}) {
    // The row is built as label, edit, optional label, then stretch. The stretch keeps the row
    // left-aligned. The edit is capped at 80 px; callers that need a wider field lift the cap
    // afterwards.
    auto* row = new QHBoxLayout;
    auto* l = new QLabel(caption, Page_);
    auto* e = new QLineEdit(Page_);
    e->setMaximumWidth(80);
    Controls_[label] = l;
    Controls_[edit] = e;
    row->addWidget(l);
    row->addWidget(e);
    // The trailing label is created only when it has a name. A name with an empty caption still
    // creates an empty label whose text is filled in later, as LoadControls does for the EBC range
    // labels.
    if (!after.empty()) {
      auto* a = new QLabel(afterCaption, Page_);
      Controls_[after] = a;
      row->addWidget(a);
    }
    row->addStretch();
    Layout_->addLayout(row);
    return e;
  }
  // Captions are written with padding spaces, which trimmed() strips. The bold title is not filed
  // in Controls and cannot be looked up by name.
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
  void Add(const std::string& name, QWidget* w) {
    Controls_[name] = w;
    Layout_->addWidget(w);
  }
  QWidget* Page_;
  std::map<std::string, QWidget*>& Controls_;
  QVBoxLayout* Layout_;
};

}  // namespace

// Controls.at throws std::out_of_range for an unknown name. qobject_cast yields nullptr if the
// widget filed under that name is of another type. This applies to all four lookups.
QLineEdit* SettingsDialog::Edit(const std::string& name) const {
  return qobject_cast<QLineEdit*>(Controls.at(name));
}
QCheckBox* SettingsDialog::Check(const std::string& name) const {
  return qobject_cast<QCheckBox*>(Controls.at(name));
}
QRadioButton* SettingsDialog::Radio(const std::string& name) const {
  return qobject_cast<QRadioButton*>(Controls.at(name));
}
QLabel* SettingsDialog::Label(const std::string& name) const {
  return qobject_cast<QLabel*>(Controls.at(name));
}

// The order matters. BuildPages must run before LoadControls, which reads the controls by name.
// SelectPage runs after both so PageSelected and DateTimeTick find filled controls. SizeToContents
// runs last, once every page exists.
SettingsDialog::SettingsDialog(QWidget* parent, ISettingsTarget& target)
    : QWidget(parent, Qt::Window), Target_(target) {
  // Registers this instance as the open one. The file-level statics also let the dialog restore
  // its last page.
  OpenSettingsDialog = this;
  setWindowTitle("Settings");
  CloseOnEscape(this);  // as Cancel
  auto* outer = new QVBoxLayout(this);
  auto* middle = new QHBoxLayout;
  PageTree = new QTreeWidget(this);
  PageTree->setHeaderHidden(true);
  // A fixed width keeps the tree from stealing space from the pages as the window grows.
  PageTree->setFixedWidth(156);
  auto* right = new QVBoxLayout;
  PageTitle = new QLabel(this);
  PageTitle->setTextFormat(Qt::PlainText);
  PageTitle->setMinimumWidth(kPageWidth);
  QFont titleFont = PageTitle->font();
  titleFont.setBold(true);
  PageTitle->setFont(titleFont);
  Pages_ = new QStackedWidget(this);
  // At least the classic page size; the largest page's captions widen it.
  Pages_->setMinimumSize(kPageWidth, kPageHeight);
  right->addWidget(PageTitle);
  right->addWidget(Pages_);
  middle->addWidget(PageTree);
  middle->addLayout(right);
  outer->addLayout(middle);
  auto* buttons = new QHBoxLayout;
  // Static product label next to the version text; neither is filed in Controls.
  auto* name = new QLabel("Tarvik", this);
  VersionLabel = new QLabel(this);
  ApplyButton = new QPushButton("Apply", this);
  OkButton = new QPushButton(" OK", this);
  CancelButton = new QPushButton("Cancel", this);
  buttons->addWidget(name);
  buttons->addWidget(VersionLabel);
  buttons->addStretch();
  buttons->addWidget(ApplyButton);
  buttons->addSpacing(25);
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  outer->addLayout(buttons);
  // Must run before the signal connections below and before LoadControls, because both reach the
  // controls by name.
  BuildPages();
  connect(PageTree, &QTreeWidget::itemSelectionChanged, this, &SettingsDialog::PageSelected);
  // Apply and OK share OkClicked. Only OK passes true, which closes the window after a successful
  // apply.
  connect(ApplyButton, &QPushButton::clicked, this, [this] { OkClicked(false); });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkClicked(true); });
  connect(CancelButton, &QPushButton::clicked, this, &SettingsDialog::CancelClicked);
  VersionLabel->setText(Q("Version " + GetFileVersionString()));
  LoadControls();
  // If the remembered index no longer exists, SelectPage falls back to General. For example, index
  // 9 (Tweaks) from a run started with "tweak" does not exist in a later run without it.
  SelectPage(SettingsLastPageIndex);
  // Ticks once a second so the timestamp-format previews show the running clock.
  DateTimeTimer.setInterval(1000);
  connect(&DateTimeTimer, &QTimer::timeout, this, &SettingsDialog::DateTimeTick);
  DateTimeTimer.start();
  // Called once directly so the previews have captions before the first timeout, one second later.
  DateTimeTick();
  SizeToContents(this);
}

SettingsDialog::~SettingsDialog() {
  if (OpenSettingsDialog == this) OpenSettingsDialog = nullptr;
}

// PageOfNumber_ maps the caller's page number to the stack index. The tree item carries the same
// number in Qt::UserRole, which is how PageSelected finds the page. Numbers follow neither tree
// order nor a contiguous range; for example, 11 sits at tree index 2 and 8 is the optional last
// page.
QWidget* SettingsDialog::NewPage(const char* node, int number) {
  auto* page = new QWidget(Pages_);
  PageOfNumber_[number] = Pages_->addWidget(page);
  auto* item = new QTreeWidgetItem(PageTree, QStringList(node));
  item->setData(0, Qt::UserRole, number);
  return page;
}

void SettingsDialog::BuildPages() {
  {
    PageBuilder b(NewPage("Startup", 0), Controls);
    auto* group = new QButtonGroup(b.Page());
    b.Radio("RB_AutoLoadNo", "No automatic compare at startup", group);
    b.Radio("RB_AutoLoadFiles", "Compare the last two compared files at startup", group);
    b.Radio("RB_AutoLoadFolders", "Execute the last Folder Compare Session at startup", group);
    group->setExclusive(false);  // a value outside 0..2 leaves none checked
    b.Text("L_CheckUpdTit", "Check for updates:");
    auto* combo = new QComboBox(b.Page());
    combo->addItems(
        {"Manually", "At every program start", "Once a day", "Once a week", "Once a month"});
    // PageBuilder has no combo helper, so the box is filed and laid out by hand. Its row index is
    // the stored update-check interval.
    Controls["CB_SUAutoUpdate"] = combo;
    b.Layout()->addWidget(combo);
    b.Box("CB_SUBetaVers", "Check for beta versions");
    // A note for support, not for the user's eye.
    b.Text("L_W7", "7")->hide();
  }
  {
    PageBuilder b(NewPage("General", 1), Controls);
    b.Box("CB_EditLines", "Show edit lines");
    b.Box("CB_StatLine", "Show status line");
    b.Box("CB_ShowLnNr", "Show line numbers");
    b.Box("CB_GSShowDiffBar", "Show thumbnail bar (difference overview bar)");
    // The caption doubles as the range text that FormValues passes along with the entered value.
    b.Field("L_TNBarWidthTxt", "Thumbnail bar width (Range: 10..43):", "E_GSTNBarWidth");
    b.Box("CB_GSShowHints", "Show Hints");
    b.Field("L_ExtEditorTit", "External Texteditor:", "E_ExtEditor");
    // Lifts the 80 px cap that Field puts on edits, since this field holds a program path.
    Edit("E_ExtEditor")->setMaximumWidth(QWIDGETSIZE_MAX);
    auto* find = new QPushButton("...", b.Page());
    find->setToolTip(" Select an external Editor ... ");
    Controls["B_FindEditor"] = find;
    // The last item of the page layout is the row Field just added, so the button lands beside the
    // editor path. Adding anything to the layout between the two calls would break this.
    b.Layout()->itemAt(b.Layout()->count() - 1)->layout()->addWidget(find);
    connect(find, &QPushButton::clicked, this, &SettingsDialog::FindEditorProgram);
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
    // The four radios start without captions; DateTimeTick fills each one with the current time in
    // its pattern. Each click stores its tag, 0..3, which indexes kDateFormats.
    for (int tag = 0; tag < 4; ++tag) {
      QRadioButton* r = b.Radio("RB_DTF" + std::to_string(tag), QString(), formats);
      connect(r, &QRadioButton::clicked, this, [this, tag] { DateFormatChoice = tag; });
    }
  }
  {
    // Page number 11, yet it is the third item in the tree.
    PageBuilder b(NewPage("Display & Printer", 11), Controls);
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
    // Each of these callbacks is optional; an unset one makes the button do nothing.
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
    // These tooltips are more than hints: FormValues reads them back as the margin fields' range
    // text.
    const char* hints[4] = {
        " Left page margin: (Range: 4..50) ", " Top page margin: (Range: 12..50) ",
        " Right page margin: (Range: 5..50) ", " Bottom page margin: (Range: 4..50) "};
    const char* names[4] = {"Left", "Top", "Right", "Bottom"};
    // Produces the label and edit pairs L_Left/E_Left, L_Top/E_Top, L_Right/E_Right and
    // L_Bottom/E_Bottom.
    for (int i = 0; i < 4; ++i) {
      QLineEdit* e = b.Field(std::string("L_") + names[i], QString(names[i]) + ":",
                             std::string("E_") + names[i]);
      e->setToolTip(hints[i]);
    }
  }
  {
    PageBuilder b(NewPage("Folder Compare", 2), Controls);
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
    // The "sec" label after the edit is filed as L_Sec.
    b.Field("L_TimeDif", "Ignore time differences less than:", "E_TimeDif", "L_Sec", "sec");
    b.Box("CB_CompAutoClose", "Close the \"Folder Compare\" dialog after successful completion");
    b.Box("CB_GenCompLog", "Generate a Compare Logfile");
    b.Box("CB_FlashBG", "Show flashing background during pre-scanning folders");
  }
  {
    PageBuilder b(NewPage("Text Compare", 3), Controls);
    b.Box("CB_TCDifLineOnly", "Show only differences (as default)");
    b.Box("CB_TCSelFirstDif", "Select first difference after new compare");
    b.Box("CB_TCHoverText", "Enable hover text");
    b.Group(" Level of difference detection: ");
    auto* detect = new QButtonGroup(b.Page());
    b.Radio("RB_TCLinesOnly", "Lines only", detect);
    b.Radio("RB_TCLinesAndWords", "Lines and words", detect);
    b.Radio("RB_TCLinesAndChars", "Lines and characters", detect);
    // Non-exclusive like the Startup group, so a stored value outside 0..2 shows no radio checked.
    detect->setExclusive(false);
    b.Box("CB_IgnTrailBl", "Ignore all trailing white spaces in lines");
    b.Box("CB_IgnAllBl", "Ignore all white spaces in lines");
    b.Box("CB_IgnoreCase", "Ignore case");
    b.Box("CB_IgnLeadBl", "Ignore all leading white spaces in lines");
    b.Box("CB_ReadOnly", "Prohibit changing or editing of Text files");
    b.Field("L_TabTxt", "Tab size:", "E_TabSize", "L_TabRange", "(Range: 1..16)");
  }
  {
    PageBuilder b(NewPage("Binary Compare", 4), Controls);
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
    // The trailing range label gets its text from LoadControls, and FormValues joins it into the
    // message for this field.
    b.Field("L_EBCTimeoutTit", "EBC timeout:", "E_EBCTimeout", "L_EBCRange");
    Edit("E_EBCTimeout")->setToolTip(" Maximum processing time for the EBC algorithm ");
    b.Box("CB_BCAutoSBC", "Automatically execute a SBC after EBC timeout");
    // Its range depends on the unit setting, so LoadControls computes it at load time.
    b.Field("L_MaxEBCSizeTit", "Max. filesize:", "E_MaxEBCFSize", "L_MaxEBCSizeRange");
    Edit("E_MaxEBCFSize")->setToolTip(" 0 = Switch EBC off ");
    b.Group(" Line number display: ");
    auto* numbers = new QButtonGroup(b.Page());
    b.Radio("RB_BCLineNum", "Display simple line numbers", numbers);
    b.Radio("RB_BCOffsetAddr", "Display hexadezimal offset addresses", numbers);
  }
  {
    PageBuilder b(NewPage("Image Compare", 5), Controls);
    auto* scale = new QButtonGroup(b.Page());
    // Only the first radio of the pair gets the zoom note as its tooltip.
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
    // Every format box gets the same tooltip about falling back to binary comparison.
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
    PageBuilder b(NewPage("Copy", 6), Controls);
    b.Field("L_NumOfDBTxt",
            "Number of data buffers used for copy operations (Range: 100..500):", "E_NumOfDB");
    b.Box("CB_CopyAutoClose",
          "Close the \"Copy\" dialog when all files have been copied successfully");
    b.Box("CB_GenCopyLog", "Generate a Copy Logfile");
    b.Box("CB_CopyPerfGraph", "Show Copy Performance Graph");
  }
  {
    PageBuilder b(NewPage("Error Handling", 7), Controls);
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
  // The Tweaks page exists only when the first command-line argument is exactly "tweak".
  // LoadControls and FormValues test for CB_TSShowTimes to tell whether it was built.
  const QStringList args = QCoreApplication::arguments();
  if (args.size() > 1 && args[1] == "tweak") {
    PageBuilder b(NewPage("Tweaks", 8), Controls);
    b.Text("L_MaxDepth", "Goto max. folder depth: Ctrl+m");
    b.Box("CB_TS_FIND_FIRST_EX_LARGE_FETCH", "Set FIND_FIRST_EX_LARGE_FETCH");
    b.Box("CB_TSShowTimes", "Show Load/Compare and PreScan times");
  }
  // The tooltip is set after the page is built because the box is reached through the map by name.
  Check("CB_FCFldFirst")
      ->setToolTip(
          " If checked, folders are shown first followed by files\n If not checked, files "
          "and folders are mixed in alphabetical order ");
  // Each toggle reruns the whole KeepDependentsInStep rather than updating a single control.
  connect(Check("CB_GSShowDiffBar"), &QCheckBox::toggled, this, [this] { KeepDependentsInStep(); });
  connect(Check("CB_IgnAllBl"), &QCheckBox::toggled, this, [this] { KeepDependentsInStep(); });
  connect(Check("CB_ShowICO"), &QCheckBox::toggled, this, [this] { KeepDependentsInStep(); });
  connect(Check("CB_MetricPrefixAlways"), &QCheckBox::toggled, this,
          [this] { KeepDependentsInStep(); });
  // toggled fires both when this radio is checked and when it is unchecked, so switching to metric
  // units also updates the dependent box.
  connect(Radio("RB_BinaryUnits"), &QRadioButton::toggled, this,
          [this] { KeepDependentsInStep(); });
}

// Derives enabled states and one caption from other controls, without changing any checked value.
// For example, with "Ignore all white spaces" checked, the leading and trailing boxes are greyed
// out but keep their marks, and FormValues still reads them.
void SettingsDialog::KeepDependentsInStep() {
  const bool bar = Check("CB_GSShowDiffBar")->isChecked();
  Label("L_TNBarWidthTxt")->setEnabled(bar);
  Edit("E_GSTNBarWidth")->setEnabled(bar);
  const bool all = Check("CB_IgnAllBl")->isChecked();
  Check("CB_IgnLeadBl")->setEnabled(!all);
  Check("CB_IgnTrailBl")->setEnabled(!all);
  Check("CB_ICLastFrame")->setEnabled(Check("CB_ShowICO")->isChecked());
  Check("CB_MetricPrefixAlways")->setEnabled(Radio("RB_BinaryUnits")->isChecked());
  // With metric unit names chosen, the binary radio's caption switches to kB/MB units while
  // keeping 1024 bytes per unit.
  Radio("RB_BinaryUnits")
      ->setText(Check("CB_MetricPrefixAlways")->isChecked()
                    ? "Use binary representation and metric units (1 kB = 1024 Byte; Units: KB, "
                      "MB, GB, TB, PB)"
                    : "Use binary representation and units (1 KiB = 1024 Byte; Units: KiB, MiB, "
                      "GiB, TiB, PiB)");
}

// Numeric fields come from FormFromSettings as ready-made text. Booleans, radios and the combo are
// read straight from the global Settings.
void SettingsDialog::LoadControls() {
  const ProgramSettings& s = Settings;
  const SettingsForm f = FormFromSettings(s);
  Label("L_EBCRange")->setText("sec (Range: 0..300)");
  // The size range is 262144 divided by the unit. Binary gives 262144/1024 = 256; metric gives
  // 262144/1000 = 262.144, which "%.0f" prints as 262. The caption says KiB either way.
  const double kib = s.UseBinaryUnits ? 1024.0 : 1000.0;
  Label("L_MaxEBCSizeRange")
      ->setText(QString("KiB (Range: 0..%1)").arg(QString::asprintf("%.0f", 262144 / kib)));
  // Pairs each edit's name with a pointer to a RangeField member of the form, so one loop fills
  // every numeric field from its Text.
  const std::pair<const char*, const RangeField SettingsForm::*> fields[] = {
      {"E_GSTNBarWidth", &SettingsForm::ThumbBarWidth},
      {"E_Left", &SettingsForm::Left},
      {"E_Top", &SettingsForm::Top},
      {"E_Right", &SettingsForm::Right},
      {"E_Bottom", &SettingsForm::Bottom},
      {"E_TimeDif", &SettingsForm::TimeDif},
      {"E_EBCTimeout", &SettingsForm::EBCTimeout},
      {"E_MaxEBCFSize", &SettingsForm::MaxEBCFSize},
      {"E_HEX", &SettingsForm::HEX},
      {"E_ESMaxPingRetry", &SettingsForm::MaxPingRetry},
      {"E_PingTimeOut", &SettingsForm::PingTimeOut},
      {"E_MaxRetry", &SettingsForm::MaxRetry},
      {"E_MinRDelay", &SettingsForm::MinDelayMs},
      {"E_MaxRDelay", &SettingsForm::MaxDelayMs},
      {"E_NumOfDB", &SettingsForm::DataBufferCount},
      {"E_EqualB", &SettingsForm::SyncChars},
      {"E_NEqualB", &SettingsForm::SearchLines},
      {"E_TabSize", &SettingsForm::TabSize}};
  for (const auto& [name, field] : fields) Edit(name)->setText(Q((f.*field).Text));
  Edit("E_ExtEditor")->setText(Q(s.ExternalEditor));
  qobject_cast<QComboBox*>(Controls.at("CB_SUAutoUpdate"))->setCurrentIndex(s.UpdateCheckInterval);
  // Each radio is set by equality, so a value outside 0..2 leaves every radio unchecked rather
  // than defaulting to one.
  Radio("RB_AutoLoadNo")->setChecked(s.StartAction == 0);
  Radio("RB_AutoLoadFiles")->setChecked(s.StartAction == 1);
  Radio("RB_AutoLoadFolders")->setChecked(s.StartAction == 2);
  Radio("RB_TCLinesOnly")->setChecked(s.TextInlineDetail == 0);
  Radio("RB_TCLinesAndWords")->setChecked(s.TextInlineDetail == 1);
  Radio("RB_TCLinesAndChars")->setChecked(s.TextInlineDetail == 2);
  (s.PrintLandscapeDefault ? Radio("RB_Landscape") : Radio("RB_Portrait"))->setChecked(true);
  (s.BinaryHexOffsets ? Radio("RB_BCOffsetAddr") : Radio("RB_BCLineNum"))->setChecked(true);
  (s.ImageScaleToFit ? Radio("RB_ScaleToViewer") : Radio("RB_Scale100"))->setChecked(true);
  (s.UseBinaryUnits ? Radio("RB_BinaryUnits") : Radio("RB_MetricUnits"))->setChecked(true);
  // Must be 0..3, because the radio name RB_DTF<n> is built from it and Controls.at throws for any
  // other name.
  DateFormatChoice = f.DateFormatChoice;
  Radio("RB_DTF" + std::to_string(DateFormatChoice))->setChecked(true);
  const std::pair<const char*, bool> boxes[] = {{"CB_SUBetaVers", s.UpdateIncludesBeta},
                                                {"CB_EditLines", s.ShowLineEditors},
                                                {"CB_StatLine", s.ShowStatusBar},
                                                {"CB_ShowLnNr", s.ShowLineNumbers},
                                                {"CB_GSShowDiffBar", s.ShowThumbnailBar},
                                                {"CB_GSShowHints", s.ShowToolTips},
                                                {"CB_MetricPrefixAlways", s.MetricUnitNames},
                                                {"CB_DifFileOnly", s.FolderDifferencesOnly},
                                                {"CB_CompPerfGraph", s.FolderShowGraph},
                                                {"CB_FCAutoExpand", s.FolderAutoExpand},
                                                {"CB_FCHLFldDif", s.FolderHighlightFolderData},
                                                {"CB_FCFldFirst", s.FolderFoldersFirst},
                                                {"CB_FCHScroll", s.FolderHorizontalScroll},
                                                {"CB_FCSelFirstDif", s.FolderSelectFirstDifference},
                                                {"CB_FCHoverText", s.FolderHoverText},
                                                {"CB_ShowFileSize", s.FolderShowSize},
                                                {"CB_ShowFileTime", s.FolderShowTime},
                                                {"CB_ShowFileAttr", s.FolderShowAttributes},
                                                {"CB_CompAutoClose", s.FolderAutoCloseDialog},
                                                {"CB_GenCompLog", s.FolderWriteLog},
                                                {"CB_FlashBG", s.FolderFlashWhileScanning},
                                                {"CB_TCDifLineOnly", s.TextDifferencesOnly},
                                                {"CB_TCSelFirstDif", s.TextSelectFirstDifference},
                                                {"CB_TCHoverText", s.TextHoverText},
                                                {"CB_IgnTrailBl", s.TextIgnoreTrailingBlanks},
                                                {"CB_IgnAllBl", s.TextIgnoreAllBlanks},
                                                {"CB_IgnoreCase", s.TextIgnoreCase},
                                                {"CB_IgnLeadBl", s.TextIgnoreLeadingBlanks},
                                                {"CB_ReadOnly", s.TextReadOnly},
                                                {"CB_DetailDifB", s.BinaryDetailed},
                                                {"CB_BCDifLineOnly", s.BinaryDifferencesOnly},
                                                {"CB_BCSelFirstDif", s.BinarySelectFirstDifference},
                                                {"CB_BCHoverText", s.BinaryHoverText},
                                                {"CB_AutoHEX", s.BinaryAutoHexView},
                                                {"CB_BCAutoSBC", s.BinaryAutoStandardCompare},
                                                {"CB_ShowJPG", s.ImageCompareJpg},
                                                {"CB_ShowTIF", s.ImageCompareTif},
                                                {"CB_ShowGIF", s.ImageCompareGif},
                                                {"CB_ShowBMP", s.ImageCompareBmp},
                                                {"CB_ShowICO", s.ImageCompareIco},
                                                {"CB_ShowWMF", s.ImageCompareWmf},
                                                {"CB_ShowPNG", s.ImageComparePng},
                                                {"CB_ICLastFrame", s.ImageIconLastFrame},
                                                {"CB_ICDownScale", s.ImageScaleDownOnly},
                                                {"CB_CopyAutoClose", s.CopyAutoClose},
                                                {"CB_GenCopyLog", s.CopyWriteLog},
                                                {"CB_CopyPerfGraph", s.CopyShowGraph},
                                                {"CB_ShowErrBox", s.ShowErrorBox},
                                                {"CB_ESUsePing", s.PingBeforeAccess}};
  for (const auto& [name, on] : boxes) Check(name)->setChecked(on);
  // The Tweaks controls exist only if that page was built.
  if (Controls.count("CB_TSShowTimes")) {
    Check("CB_TS_FIND_FIRST_EX_LARGE_FETCH")->setChecked(s.LargeFetch);
    Check("CB_TSShowTimes")->setChecked(s.ShowTimings);
  }
  // The toggled handlers already ran for boxes whose state changed while loading. This call also
  // covers the case where nothing changed, so no signal fired.
  KeepDependentsInStep();
}

// Installs the tooltip filter on the application once. The static QPointer turns null if the
// filter is destroyed, so a later call installs a new one. Nothing happens before qApp exists.
void ApplyHintsSetting() {
  static QPointer<HintFilter> filter;
  if (!filter && qApp) {
    filter = new HintFilter(qApp);
    qApp->installEventFilter(filter);
  }
}

// Each numeric field is paired with a message string built from the page's own captions or
// tooltips. Validation in ApplySettingsForm can then quote the range the user sees.
SettingsForm SettingsDialog::FormValues() const {
  SettingsForm f;
  const auto text = [this](const char* name) { return Edit(name)->text().toStdString(); };
  const auto label = [this](const char* name) { return Label(name)->text().toStdString(); };
  const auto hint = [this](const char* name) { return Edit(name)->toolTip().toStdString(); };
  f.ThumbBarWidth = {text("E_GSTNBarWidth"), label("L_TNBarWidthTxt")};
  f.Left = {text("E_Left"), hint("E_Left")};
  f.Top = {text("E_Top"), hint("E_Top")};
  f.Right = {text("E_Right"), hint("E_Right")};
  f.Bottom = {text("E_Bottom"), hint("E_Bottom")};
  // Unlike the other fields, this message is a fixed literal with its own range, not the on-screen
  // caption.
  f.TimeDif = {text("E_TimeDif"), "Time difference (sec) to ignore:(Range: 0..25920000)"};
  // Title and range label are joined around " [xx] ", for example "EBC timeout: [xx] sec (Range:
  // 0..300)".
  f.EBCTimeout = {text("E_EBCTimeout"), label("L_EBCTimeoutTit") + " [xx] " + label("L_EBCRange")};
  f.MaxEBCFSize = {text("E_MaxEBCFSize"),
                   label("L_MaxEBCSizeTit") + " [xx] " + label("L_MaxEBCSizeRange")};
  f.HEX = {text("E_HEX"), label("L_HexTxt")};
  f.MaxPingRetry = {text("E_ESMaxPingRetry"), label("L_ESMaxPingRetry")};
  f.PingTimeOut = {text("E_PingTimeOut"), label("L_PingTimeOutTxt")};
  f.MaxRetry = {text("E_MaxRetry"), label("L_MaxRetryTxt")};
  f.MinDelayMs = {text("E_MinRDelay"), label("L_MinRDelayTxt")};
  f.MaxDelayMs = {text("E_MaxRDelay"), label("L_MaxRDelayTxt")};
  f.DataBufferCount = {text("E_NumOfDB"), label("L_NumOfDBTxt")};
  f.SyncChars = {text("E_EqualB"), label("L_SyncTxt3") + " ... " + label("L_SyncTxt4")};
  f.SearchLines = {text("E_NEqualB"), label("L_SearchTxt3") + " ... " + label("L_SearchTxt4")};
  f.TabSize = {text("E_TabSize"), label("L_TabTxt") + label("L_TabRange")};
  // Files wins over folders. If neither is checked, including the case where a non-exclusive group
  // shows none, the result is 0.
  f.AutoLoad = Radio("RB_AutoLoadFiles")->isChecked()     ? 1
               : Radio("RB_AutoLoadFolders")->isChecked() ? 2
                                                          : 0;
  f.AutoUpdate = qobject_cast<QComboBox*>(Controls.at("CB_SUAutoUpdate"))->currentIndex();
  const auto on = [this](const char* name) { return Check(name)->isChecked(); };
  f.BetaVers = on("CB_SUBetaVers");
  f.EditLines = on("CB_EditLines");
  f.StatusLine = on("CB_StatLine");
  f.LineNumbersShown = on("CB_ShowLnNr");
  f.ShowDiffBar = on("CB_GSShowDiffBar");
  f.ShowHints = on("CB_GSShowHints");
  f.ExtEditor = text("E_ExtEditor");
  f.BinaryUnits = Radio("RB_BinaryUnits")->isChecked();
  f.MetricPrefixAlways = on("CB_MetricPrefixAlways");
  f.DateFormatChoice = DateFormatChoice;
  f.Landscape = Radio("RB_Landscape")->isChecked();
  f.FolderDifferencesOnly = on("CB_DifFileOnly");
  f.FolderShowGraph = on("CB_CompPerfGraph");
  f.FolderAutoExpand = on("CB_FCAutoExpand");
  f.FolderHighlightFolderData = on("CB_FCHLFldDif");
  f.FolderFoldersFirst = on("CB_FCFldFirst");
  f.FolderHorizontalScroll = on("CB_FCHScroll");
  f.FolderSelectFirstDifference = on("CB_FCSelFirstDif");
  f.FolderHoverText = on("CB_FCHoverText");
  f.FolderShowSize = on("CB_ShowFileSize");
  f.FolderShowTime = on("CB_ShowFileTime");
  f.FolderShowAttributes = on("CB_ShowFileAttr");
  f.FolderAutoCloseDialog = on("CB_CompAutoClose");
  f.FolderWriteLog = on("CB_GenCompLog");
  f.FolderFlashWhileScanning = on("CB_FlashBG");
  f.TextDifferencesOnly = on("CB_TCDifLineOnly");
  f.TextSelectFirstDifference = on("CB_TCSelFirstDif");
  f.TextHoverText = on("CB_TCHoverText");
  // When none of the three is checked, this yields 2, not 0.
  f.DiffDetect = Radio("RB_TCLinesOnly")->isChecked()       ? 0
                 : Radio("RB_TCLinesAndWords")->isChecked() ? 1
                                                            : 2;
  f.IgnTrailBl = on("CB_IgnTrailBl");
  f.IgnAllBl = on("CB_IgnAllBl");
  f.IgnCase = on("CB_IgnoreCase");
  f.IgnLeadBl = on("CB_IgnLeadBl");
  f.TextReadOnly = on("CB_ReadOnly");
  f.BinaryDetailed = on("CB_DetailDifB");
  f.BinaryDifferencesOnly = on("CB_BCDifLineOnly");
  f.BinarySelectFirstDifference = on("CB_BCSelFirstDif");
  f.BinaryHoverText = on("CB_BCHoverText");
  f.BinaryAutoHexView = on("CB_AutoHEX");
  f.BinaryAutoStandardCompare = on("CB_BCAutoSBC");
  f.BinaryHexOffsets = Radio("RB_BCOffsetAddr")->isChecked();
  f.ImageScaleToFit = Radio("RB_ScaleToViewer")->isChecked();
  f.ImageCompareJpg = on("CB_ShowJPG");
  f.ImageCompareTif = on("CB_ShowTIF");
  f.ImageCompareGif = on("CB_ShowGIF");
  f.ImageCompareBmp = on("CB_ShowBMP");
  f.ImageCompareIco = on("CB_ShowICO");
  f.ImageCompareWmf = on("CB_ShowWMF");
  f.ImageComparePng = on("CB_ShowPNG");
  f.ImageIconLastFrame = on("CB_ICLastFrame");
  f.ImageScaleDownOnly = on("CB_ICDownScale");
  f.CopyAutoClose = on("CB_CopyAutoClose");
  f.CopyWriteLog = on("CB_GenCopyLog");
  f.CopyShowGraph = on("CB_CopyPerfGraph");
  f.ShowErrorBox = on("CB_ShowErrBox");
  f.PingBeforeAccess = on("CB_ESUsePing");
  // Without the Tweaks page, the current Settings values are passed back unchanged, so applying
  // does not reset them.
  if (Controls.count("CB_TSShowTimes")) {
    f.LargeFetch = on("CB_TS_FIND_FIRST_EX_LARGE_FETCH");
    f.ShowTimings = on("CB_TSShowTimes");
  } else {
    f.LargeFetch = Settings.LargeFetch;
    f.ShowTimings = Settings.ShowTimings;
  }
  return f;
}

// topLevelItem returns null for an out-of-range index, and General at index 1 is used then.
// PageSelected is called directly because setCurrentItem emits no selection change when the item
// is already current.
void SettingsDialog::SelectPage(int nodeIndex) {
  QTreeWidgetItem* item = PageTree->topLevelItem(nodeIndex);
  if (!item) item = PageTree->topLevelItem(1);
  PageTree->setCurrentItem(item);
  PageSelected();
}

// Returns the tree index, or 1 when nothing is current, matching SelectPage's fallback.
int SettingsDialog::SelectedPage() const {
  QTreeWidgetItem* item = PageTree->currentItem();
  return item ? PageTree->indexOfTopLevelItem(item) : 1;
}

// Looks up the page number stored on the item in PageOfNumber_. If the number has no entry, the
// stack stays on its current page. The title is indented by three spaces.
void SettingsDialog::PageSelected() {
  QTreeWidgetItem* item = PageTree->currentItem();
  if (!item) return;
  PageTitle->setText("   " + item->text(0));
  const auto page = PageOfNumber_.find(item->data(0, Qt::UserRole).toInt());
  if (page != PageOfNumber_.end()) Pages_->setCurrentIndex(page->second);
  DateTimeTick();
}

// The timer keeps firing on every page; this early return keeps the captions unchanged there.
void SettingsDialog::DateTimeTick() {
  if (SelectedPage() != 1) return;  // the preview shows only on "General"
  // The time is read once, so all four previews show the same instant.
  const QDateTime now = QDateTime::currentDateTime();
  for (int tag = 0; tag < 4; ++tag)
    Radio("RB_DTF" + std::to_string(tag))->setText(" " + now.toString(kDateFormats[tag]));
}

// Counts nested modal waits around wait(). If CancelClicked ran during the wait, it only set
// DeleteWhenDone_, and the outermost return schedules the deletion. deleteLater defers to the
// event loop, so the caller's remaining lines still run on a live object.
template <class Wait>
auto SettingsDialog::Waiting(Wait wait) {
  ++Waits_;
  auto result = wait();
  if (--Waits_ == 0 && DeleteWhenDone_) deleteLater();
  return result;
}

// The file dialog starts in the folder part of the current path, for example "/usr/bin" for
// "/usr/bin/vim". With no '/' in the path, the folder is empty. The button's tooltip serves as the
// dialog title.
void SettingsDialog::FindEditorProgram() {
  const std::string current = Edit("E_ExtEditor")->text().toStdString();
  const std::size_t slash = current.rfind('/');
  const QString folder = slash == std::string::npos ? QString() : Q(current.substr(0, slash));
  const QString chosen = Waiting([&] {
    return QFileDialog::getOpenFileName(this, Controls.at("B_FindEditor")->toolTip(), folder, "*");
  });
  // An empty result means the file dialog was cancelled. DeleteWhenDone_ means this window was
  // closed during the wait; in either case the field is left as it was.
  if (!chosen.isEmpty() && !DeleteWhenDone_) Edit("E_ExtEditor")->setText(chosen);
}

namespace {

// Forwards the refused values to the dialog's warning; everything else to
// the main window's target.
class DialogTarget : public ISettingsTarget {
 public:
  DialogTarget(ISettingsTarget& main,
               std::function<void(const std::string&, const std::string&)> warn)
      : Main_(main), Warn_(std::move(warn)) {}
  // Refused values are reported under a title derived from the tab name through InvalidValueTitle,
  // using the dialog's warning rather than the main window's.
  void ShowInvalidValue(const std::string& tab, const std::string& message) override {
    Warn_(InvalidValueTitle(tab), message);
  }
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

// Warnings go to the ShowWarning callback when one is set. Otherwise they appear in a message box
// inside Waiting, so the window cannot be deleted while the box is up. Carriage returns are turned
// into line breaks for the box.
void SettingsDialog::OkClicked(bool closeAfter) {
  const auto warn = [this](const std::string& title, const std::string& message) {
    if (ShowWarning) {
      ShowWarning(title, message);
      return;
    }
    QString text = Q(message);
    text.replace('\r', '\n');
    Waiting([&] { return QMessageBox::warning(this, Q(title), text); });
  };
  DialogTarget target(Target_, warn);
  // The window is disabled while settings apply, so a second Apply or OK cannot start another pass
  // meanwhile.
  setEnabled(false);
  const ApplyResult r = ApplySettingsForm(FormValues(), Settings, target);
  setEnabled(true);
  // A refused value keeps the window open with the user's entries intact, so they can be
  // corrected.
  if (!r.Ok) return;
  ApplyHintsSetting();
  // OK closes through the same path as Cancel, so position, page and cleanup are handled once.
  if (closeAfter) CancelClicked();
}

// The close is accepted either way. Only a still-registered dialog runs CancelClicked, which is
// what saves the state and schedules deletion.
void SettingsDialog::closeEvent(QCloseEvent* event) {
  event->accept();
  if (OpenSettingsDialog == this) CancelClicked();
}

// Saves the position and the tree index of the current page, stops the preview timer, hides and
// unregisters the window, and tells the owner through OnClosed. The object is deleted at once, or
// after the last pending wait when Waits_ is above zero.
void SettingsDialog::CancelClicked() {
  if (DeleteWhenDone_) return;  // already cancelled, gone when its wait returns
  SettingsLastLeft = x();
  SettingsLastTop = y();
  SettingsLastPageIndex = SelectedPage();
  DateTimeTimer.stop();
  hide();
  if (OpenSettingsDialog == this) OpenSettingsDialog = nullptr;
  if (OnClosed) OnClosed();
  if (Waits_ > 0)
    DeleteWhenDone_ = true;
  else
    deleteLater();
}
