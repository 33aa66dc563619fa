/*
 * A modal dialog for the name, times and attributes of one file, link or folder. Fill reads the
 * item once into the widgets and into the Orig*, Created, Modified and Accessed fields, and sizes
 * the name and location boxes to their texts. Filling_ stays set during this so widget signals are
 * ignored. After that, any user edit goes to ReadOnlyToggled, which marks Changed, enables Cancel
 * and rebuilds NewAttr from the boxes. Execute fills the dialog, places it on screen and shows it
 * modally. OK leads to ApplyChanges, which hands a PropertiesChange to ApplyProperties with
 * callbacks that add the row. After a read error, ApplyChanges does nothing.
 */
#include "mainwindow/gui/PropertiesDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/desktop/ProgramDir.h"
#include "foundation/files/FileErrorText.h"
#include "foundation/files/LastError.h"
#include "foundation/text/NumFormat.h"
#include "mainwindow/PropertiesApply.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Size texts of the dialog: "1.54 MB (1.612.345 Bytes)".
const NumFormat kSizeFormat{5, " (", " Bytes)", 0, 0};

QDateTime ToLocal(FileTimeStamp t) {
  // Ticks run at ten million per second from an epoch ffEpochDelta seconds before the Unix one.
  // Subtracting the offset and dividing by 10000 gives Unix milliseconds; for example,
  // ffEpochDelta*10000000 + 25000000 becomes 2500 ms.
  const qint64 ms = (t - ffEpochDelta * 10000000) / 10000;
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

FileTimeStamp FromLocal(const QDate& date, const QTime& time, FileTimeStamp original) {
  const QDateTime local(date, time, Qt::LocalTime);
  // The sub-second part the pickers cannot show stays as it was.
  const std::int64_t keep = ((original % 10000000) + 10000000) % 10000000;
  // The pickers' local time in whole seconds is converted back to ticks, with the kept fraction
  // added so an unedited time returns unchanged.
  return (local.toSecsSinceEpoch() + ffEpochDelta) * 10000000 + keep;
}

// Whether the pickers show another time than t (seconds compared).
bool Differs(const QDateEdit* d, const QTimeEdit* tm, FileTimeStamp t) {
  const QDateTime shown(d->date(), tm->time(), Qt::LocalTime);
  // Whole seconds are compared on both sides, matching the precision the time pickers display.
  return shown.toSecsSinceEpoch() != ToLocal(t).toSecsSinceEpoch();
}

}  // namespace

PropertiesDialog::PropertiesDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(" Properties ");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  NameEdit = new QLineEdit(this);
  LocationEdit = new QLineEdit(this);
  LocationEdit->setReadOnly(true);
  form->addRow("Name:", NameEdit);
  form->addRow("Location:", LocationEdit);
  layout->addLayout(form);
  // Every value read from disk sits in Values_, so SetValuesVisible can trade them all for the
  // error label at once.
  Values_ = new QWidget(this);
  auto* values = new QFormLayout(Values_);
  values->setContentsMargins(0, 0, 0, 0);
  TypeLabel = new QLabel(Values_);
  SizeLabel = new QLabel(Values_);
  ContainsTitle = new QLabel("Contains:", Values_);
  ContainsLabel = new QLabel(Values_);
  values->addRow("Type:", TypeLabel);
  values->addRow("Size:", SizeLabel);
  values->addRow(ContainsTitle, ContainsLabel);
  // Each time row is a calendar date picker plus an HH:mm:ss time picker. Any change in either
  // goes to ReadOnlyToggled.
  auto pickers = [&](const char* label, QDateEdit*& d, QTimeEdit*& t) {
    d = new QDateEdit(Values_);
    d->setCalendarPopup(true);
    t = new QTimeEdit(Values_);
    t->setDisplayFormat("HH:mm:ss");
    auto* row = new QHBoxLayout;
    row->addWidget(d);
    row->addWidget(t);
    values->addRow(label, row);
    connect(d, &QDateEdit::dateChanged, this, [this] { ReadOnlyToggled(); });
    connect(t, &QTimeEdit::timeChanged, this, [this] { ReadOnlyToggled(); });
  };
  pickers("Created:", CreatedDate, CreatedTime);
  pickers("Modified:", ModifiedDate, ModifiedTime);
  pickers("Accessed:", AccessedDate, AccessedTime);
  ReadOnlyCheck = new QCheckBox("Read-only", Values_);
  HiddenCheck = new QCheckBox("Hidden", Values_);
  SystemCheck = new QCheckBox("System", Values_);
  ArchiveCheck = new QCheckBox("Archive", Values_);
  auto* attrs = new QHBoxLayout;
  for (QCheckBox* box : {ReadOnlyCheck, HiddenCheck, SystemCheck, ArchiveCheck}) {
    attrs->addWidget(box);
    // Any box change makes ReadOnlyToggled rebuild NewAttr from all the boxes, not just the one
    // toggled.
    connect(box, &QCheckBox::toggled, this, [this] { ReadOnlyToggled(); });
  }
  values->addRow("Attributes:", attrs);
  layout->addWidget(Values_);
  PropertiesErrorLabel = new QLabel(this);
  PropertiesErrorLabel->setWordWrap(true);
  // The error label is shown only by ShowReadError, and ApplyChanges treats it being visible as
  // "nothing read".
  PropertiesErrorLabel->hide();
  layout->addWidget(PropertiesErrorLabel);
  auto* buttons = new QHBoxLayout;
  PropertiesOkButton = new QPushButton("OK", this);
  PropertiesCancelButton = new QPushButton("Cancel", this);
  buttons->addStretch();
  buttons->addWidget(PropertiesOkButton);
  buttons->addWidget(PropertiesCancelButton);
  layout->addLayout(buttons);
  // Cancel is enabled here, but Fill disables it until the user changes something.
  connect(PropertiesOkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(PropertiesCancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // textEdited is emitted for user typing only, so Fill's setText does not mark the dialog
  // changed.
  connect(NameEdit, &QLineEdit::textEdited, this, [this] { ReadOnlyToggled(); });
}

void PropertiesDialog::SetValuesVisible(bool visible) {
  Values_->setVisible(visible);
  // Exactly one of the values panel and the error label is visible.
  PropertiesErrorLabel->setVisible(!visible);
}

void PropertiesDialog::SetValuesEnabled(bool enabled) {
  // These are the only fields that can become editable, and only when enabled is true; for the
  // root everything stays locked.
  for (QWidget* w : std::initializer_list<QWidget*>{ModifiedDate, ModifiedTime, AccessedDate,
                                                    AccessedTime, ReadOnlyCheck})
    w->setEnabled(enabled);
  // This system keeps no settable creation time, and hidden means a leading
  // "." in the name; system and archive do not exist.
  for (QWidget* w : std::initializer_list<QWidget*>{CreatedDate, CreatedTime, HiddenCheck,
                                                    SystemCheck, ArchiveCheck})
    w->setEnabled(false);
}

void PropertiesDialog::ShowReadError(int code) {
  SetValuesVisible(false);
  // The error code is negated for FileErrorText. The values panel is hidden, which also blocks
  // ApplyChanges.
  PropertiesErrorLabel->setText(Q(FileErrorText(-code, static_cast<FileOperation>(16))));
}

void PropertiesDialog::SetTimes(FileTimeStamp created, FileTimeStamp modified,
                                FileTimeStamp accessed) {
  Created = created;
  Modified = modified;
  Accessed = accessed;
  // The time picker gets hour, minute and second only, so its shown value matches the whole
  // seconds that Differs compares.
  const auto put = [](QDateEdit* d, QTimeEdit* t, FileTimeStamp ft) {
    const QDateTime local = ToLocal(ft);
    d->setDate(local.date());
    t->setTime(QTime(local.time().hour(), local.time().minute(), local.time().second()));
  };
  put(CreatedDate, CreatedTime, created);
  put(ModifiedDate, ModifiedTime, modified);
  put(AccessedDate, AccessedTime, accessed);
}

void PropertiesDialog::SetAttrBoxes(int attr) {
  // Each mask test converts to the box's checked state. The toggled signals this fires are ignored
  // while Filling_ is set.
  ArchiveCheck->setChecked(attr & ffAttrArchive);
  ReadOnlyCheck->setChecked(attr & ffAttrReadOnly);
  HiddenCheck->setChecked(attr & ffAttrHidden);
  SystemCheck->setChecked(attr & ffAttrSystem);
}

void PropertiesDialog::FillForFile(const std::string& path) {
  IsRoot = false;
  SetValuesEnabled(true);
  TypeLabel->setText("File");
  // A file's name can be renamed in place, while folders get a read-only name.
  NameEdit->setReadOnly(false);
  ContainsTitle->hide();
  ContainsLabel->hide();
  OrigName = ExtractFileNameA(path);
  NameEdit->setText(Q(OrigName));
  LocationEdit->setText(Q(ExtractFileDirA(path)));
  std::int64_t size = 0;
  int attr = 0;
  FileTimeStamp created = 0, accessed = 0, modified = 0;
  // A link that leads to no file is shown as itself, so that it can be
  // renamed (a dangling one has nothing else to show).
  if (!ffGetLinkDetails(path, size, attr, accessed, modified))
    ffGetFileDetails(ExtractFilePathA(path), OrigName, size, attr, created, accessed, modified);
  // ffLastError is checked after whichever reader ran. The link path gives no creation time, so
  // created stays 0.
  if (ffLastError != 0) {
    ShowReadError(ffLastError);
    return;
  }
  OrigAttr = attr;
  SizeLabel->setText(Q(FormatInt64Ex(kSizeFormat, size)));
  SetTimes(created, modified, accessed);
  SetAttrBoxes(attr);
}

void PropertiesDialog::FillForFolder(const std::string& path) {
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // Trailing slashes were stripped, keeping a lone "/": "/x/y//" becomes "/x/y" and "//" becomes
  // "/", which marks the root.
  IsRoot = folder == "/";
  TypeLabel->setText(IsRoot ? "Root" : "Folder");
  // For the root, every field is shown but locked.
  SetValuesEnabled(!IsRoot);
  NameEdit->setReadOnly(true);
  ContainsTitle->show();
  ContainsLabel->show();
  // Folder names are shortened to their first 100 characters; the root shows "/" and an empty
  // location.
  OrigName = IsRoot ? folder : ExtractFileNameA(folder).substr(0, 100);
  NameEdit->setText(Q(OrigName));
  LocationEdit->setText(Q(IsRoot ? std::string() : ExtractFileDirA(folder)));
  std::int64_t files = 0, folders = 0;
  int attr = 0;
  FileTimeStamp created = 0, accessed = 0, modified = 0;
  const std::int64_t total =
      GetFolderTotals(folder, files, folders, attr, created, accessed, modified);
  if (ffLastError != 0) {
    ShowReadError(ffLastError);
    return;
  }
  OrigAttr = attr;
  SizeLabel->setText(Q(FormatInt64Ex(kSizeFormat, total)));
  ContainsLabel->setText(
      Q(Int64ToStrEx(0, true, files) + " Files, " + Int64ToStrEx(0, true, folders) + " Folders"));
  SetTimes(created, modified, accessed);
  // The archive box is always cleared for folders. ReadOnlyToggled skips that box for them, so
  // NewAttr keeps OrigAttr's archive bit.
  SetAttrBoxes(attr & ~ffAttrArchive);
}

void PropertiesDialog::Fill(int row, const std::string& path, int isFolder) {
  // Filling_ makes ReadOnlyToggled return at once while the setters below fire dateChanged,
  // timeChanged and toggled.
  Filling_ = true;
  Row = row;
  Path = path;
  IsFolder = isFolder == 1;
  // OrigAttr is reset so a failed read leaves the attributes at 0 rather than those of the
  // previously shown item.
  OrigAttr = 0;
  // Any error view left from a previous item is hidden before reading.
  SetValuesVisible(true);
  if (IsFolder)
    FillForFolder(path);
  else
    FillForFile(path);
  // NewAttr starts from the bits read, so an unchanged dialog asks for the same attributes.
  NewAttr = OrigAttr;
  // Cancel waits for the first change; closing the window still rejects.
  PropertiesCancelButton->setEnabled(false);
  Changed = false;
  // The boxes are sized after their texts are set and while still filling, so adjustSize in
  // Execute can take their widths into account.
  FitTextBoxes();
  Filling_ = false;
}

// Name and Location show their whole texts, as far as the screen allows,
// also when a read error leaves no values to widen the dialog.
void PropertiesDialog::FitTextBoxes() {
  // The cap is three quarters of the primary screen width; for example, 1920 gives 1440. A
  // 300-pixel name with a 1-pixel frame needs 300 + 2 + 8 = 310.
  const int most = QGuiApplication::primaryScreen()->availableGeometry().width() * 3 / 4;
  for (QLineEdit* edit : {NameEdit, LocationEdit}) {
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    const int need = edit->fontMetrics().horizontalAdvance(edit->text()) + 2 * frame + 8;
    // This sets only a minimum, so the box can still grow with the dialog but never gets narrower
    // than its text, up to the cap.
    edit->setMinimumWidth(std::min(need, most));
  }
}

void PropertiesDialog::ReadOnlyToggled() {
  if (Filling_) return;
  Changed = true;
  PropertiesCancelButton->setEnabled(true);
  const auto bit = [this](QCheckBox* box, int mask) {
    // The mask is set when the box is checked and cleared when not; NewAttr's other bits are
    // untouched.
    NewAttr = box->isChecked() ? (NewAttr | mask) : (NewAttr & ~mask);
  };
  bit(ReadOnlyCheck, ffAttrReadOnly);
  bit(HiddenCheck, ffAttrHidden);
  bit(SystemCheck, ffAttrSystem);
  // Folders never take the archive box, so their archive bit stays as read.
  if (!IsFolder) bit(ArchiveCheck, ffAttrArchive);
}

void PropertiesDialog::Execute(QPoint position, int row, const std::string& path, int isFolder) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Fill(row, path, isFolder);
  adjustSize();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Only the right and bottom edges are clamped. For example, y 1000 with a 200-pixel-tall dialog
  // and a screen bottom of 1079 moves the dialog to y 879.
  move(std::min(position.x(), screen.right() - width()),
       std::min(position.y(), screen.bottom() - height()));
  // The wait cursor covers reading and placing only; it is gone before the modal loop starts.
  QApplication::restoreOverrideCursor();
  // OK applies what was changed; Cancel (enabled by the first change) and
  // closing the window leave the file as it was.
  if (exec() == QDialog::Accepted) ApplyChanges();
}

void PropertiesDialog::ApplyChanges() {
  if (!PropertiesErrorLabel->isHidden()) return;  // nothing was read, nothing is changed
  PropertiesChange c;
  c.Path = Path;
  c.IsFolder = IsFolder;
  c.IsRoot = IsRoot;
  c.OrigAttr = OrigAttr;
  c.NewAttr = NewAttr;
  c.Location = LocationEdit->text().toStdString();
  c.NewName = NameEdit->text().toStdString();
  // Each time counts as changed only when its shown second differs from the stored time.
  c.AccessedChanged = Differs(AccessedDate, AccessedTime, Accessed);
  c.ModifiedChanged = Differs(ModifiedDate, ModifiedTime, Modified);
  c.Accessed = FromLocal(AccessedDate->date(), AccessedTime->time(), Accessed);
  c.Modified = FromLocal(ModifiedDate->date(), ModifiedTime->time(), Modified);
  const int row = Row;
  PropertiesCallbacks cb;
  // Only callbacks that are set are wrapped, and each wrapper passes along the row this dialog was
  // filled for.
  if (OnAttrChanged) cb.OnAttrChanged = [&](int attr) { OnAttrChanged(row, attr); };
  if (OnRenamed) cb.OnRenamed = [&](const std::string& name) { OnRenamed(row, name); };
  if (OnTimeChanged) cb.OnTimeChanged = [&](FileTimeStamp t) { OnTimeChanged(row, t); };
  // Path takes the path ApplyProperties returns, so a later ApplyChanges uses that path.
  Path = ApplyProperties(c, cb);
}
