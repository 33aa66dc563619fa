/*
 * A modal dialog that shows, and partly edits, the name, times and attributes of one file or
 * folder. Fill reads the item once into the widgets and into the Orig*, Created, Modified and
 * Accessed fields, with Filling_ set so that widget signals are ignored. After that, every edit of
 * the name, a picker or a check box runs cbReadOnlyClick, which marks the dialog changed, enables
 * Cancel and rebuilds NewAttr. Execute fills the dialog, places it on screen and runs it modally.
 * On OK, ApplyChanges packs the shown values into a TPropertiesChange for ApplyProperties. A read
 * error swaps the values for a message and makes ApplyChanges do nothing.
 */
#include "mainwindow/gui/Properties.h"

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
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/FileErrorText.h"
#include "foundation/NumFormat.h"
#include "foundation/PrgDir.h"
#include "foundation/ffLastError.h"
#include "mainwindow/PropertiesApply.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Size texts of the dialog: "1.54 MB (1.612.345 Bytes)".
const TNumFormat kSizeFormat{5, " (", " Bytes)", 0, 0};

QDateTime ToLocal(TFileTime t) {
  // File times count ticks of ten million per second from an epoch ffEpochDelta seconds before the
  // Unix one. Removing that offset and dividing by 10000 gives Unix milliseconds; for example,
  // ffEpochDelta*10000000 + 15000000 becomes 1500 ms.
  const qint64 ms = (t - ffEpochDelta * 10000000) / 10000;
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

TFileTime FromLocal(const QDate& date, const QTime& time, TFileTime original) {
  const QDateTime local(date, time, Qt::LocalTime);
  // The sub-second part the pickers cannot show stays as it was.
  const std::int64_t keep = ((original % 10000000) + 10000000) % 10000000;
  // This turns the pickers' whole seconds back into ticks, the inverse of ToLocal at one-second
  // precision.
  return (local.toSecsSinceEpoch() + ffEpochDelta) * 10000000 + keep;
}

// Whether the pickers show another time than t (seconds compared).
bool Differs(const QDateEdit* d, const QTimeEdit* tm, TFileTime t) {
  const QDateTime shown(d->date(), tm->time(), Qt::LocalTime);
  // Only whole seconds are compared, so the sub-second part that the pickers never show does not
  // count as a change.
  return shown.toSecsSinceEpoch() != ToLocal(t).toSecsSinceEpoch();
}

}  // namespace

TfProperties::TfProperties(QWidget* parent) : QDialog(parent) {
  setWindowTitle(" Properties ");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  eName = new QLineEdit(this);
  eLocation = new QLineEdit(this);
  eLocation->setReadOnly(true);
  form->addRow("Name:", eName);
  form->addRow("Location:", eLocation);
  layout->addLayout(form);
  // Values_ holds every value read from disk, so a read error can hide them all at once while
  // lError takes their place.
  Values_ = new QWidget(this);
  auto* values = new QFormLayout(Values_);
  values->setContentsMargins(0, 0, 0, 0);
  lType = new QLabel(Values_);
  lSize = new QLabel(Values_);
  lContainsTit = new QLabel("Contains:", Values_);
  lContains = new QLabel(Values_);
  values->addRow("Type:", lType);
  values->addRow("Size:", lSize);
  values->addRow(lContainsTit, lContains);
  // Each time row is a date picker plus a time picker with seconds precision. Both report any
  // change through cbReadOnlyClick, just like the boxes and the name edit.
  auto pickers = [&](const char* label, QDateEdit*& d, QTimeEdit*& t) {
    d = new QDateEdit(Values_);
    d->setCalendarPopup(true);
    t = new QTimeEdit(Values_);
    t->setDisplayFormat("HH:mm:ss");
    auto* row = new QHBoxLayout;
    row->addWidget(d);
    row->addWidget(t);
    values->addRow(label, row);
    connect(d, &QDateEdit::dateChanged, this, [this] { cbReadOnlyClick(); });
    connect(t, &QTimeEdit::timeChanged, this, [this] { cbReadOnlyClick(); });
  };
  pickers("Created:", dCreated, tCreated);
  pickers("Modified:", dModified, tModified);
  pickers("Accessed:", dAccessed, tAccessed);
  cbReadOnly = new QCheckBox("Read-only", Values_);
  cbHidden = new QCheckBox("Hidden", Values_);
  cbSystem = new QCheckBox("System", Values_);
  cbArchive = new QCheckBox("Archive", Values_);
  auto* attrs = new QHBoxLayout;
  for (QCheckBox* box : {cbReadOnly, cbHidden, cbSystem, cbArchive}) {
    attrs->addWidget(box);
    // Toggling any box reruns cbReadOnlyClick, which rereads all the boxes into NewAttr.
    connect(box, &QCheckBox::toggled, this, [this] { cbReadOnlyClick(); });
  }
  values->addRow("Attributes:", attrs);
  layout->addWidget(Values_);
  lError = new QLabel(this);
  lError->setWordWrap(true);
  // lError is shown only by ShowReadError, and its visibility is what ApplyChanges checks before
  // doing anything.
  lError->hide();
  layout->addWidget(lError);
  auto* buttons = new QHBoxLayout;
  bOK = new QPushButton("OK", this);
  bCancel = new QPushButton("Cancel", this);
  buttons->addStretch();
  buttons->addWidget(bOK);
  buttons->addWidget(bCancel);
  layout->addLayout(buttons);
  // Cancel is enabled here, but Fill disables it until the first change.
  connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  // textEdited fires only on user typing, not on the setText calls in Fill.
  connect(eName, &QLineEdit::textEdited, this, [this] { cbReadOnlyClick(); });
}

void TfProperties::SetValuesVisible(bool visible) {
  Values_->setVisible(visible);
  // The values and the error message are never visible together.
  lError->setVisible(!visible);
}

void TfProperties::SetValuesEnabled(bool enabled) {
  // With enabled false, as for the root, the editable fields are locked too. The second loop
  // disables the rest whatever the argument.
  for (QWidget* w :
       std::initializer_list<QWidget*>{dModified, tModified, dAccessed, tAccessed, cbReadOnly})
    w->setEnabled(enabled);
  // This system keeps no settable creation time, and hidden means a leading
  // "." in the name; system and archive do not exist.
  for (QWidget* w :
       std::initializer_list<QWidget*>{dCreated, tCreated, cbHidden, cbSystem, cbArchive})
    w->setEnabled(false);
}

void TfProperties::ShowReadError(int code) {
  SetValuesVisible(false);
  // The code is negated for FileErrorText. The values stay hidden, so nothing can be applied.
  lError->setText(Q(FileErrorText(-code, static_cast<TffOperation>(16))));
}

void TfProperties::SetTimes(TFileTime created, TFileTime modified, TFileTime accessed) {
  Created = created;
  Modified = modified;
  Accessed = accessed;
  // Milliseconds are dropped for the pickers, so what they show matches the whole seconds Differs
  // compares.
  const auto put = [](QDateEdit* d, QTimeEdit* t, TFileTime ft) {
    const QDateTime local = ToLocal(ft);
    d->setDate(local.date());
    t->setTime(QTime(local.time().hour(), local.time().minute(), local.time().second()));
  };
  put(dCreated, tCreated, created);
  put(dModified, tModified, modified);
  put(dAccessed, tAccessed, accessed);
}

void TfProperties::SetAttrBoxes(int attr) {
  // Each masked bit becomes a box's checked state. The toggled signals this fires are ignored
  // while Filling_ is set.
  cbArchive->setChecked(attr & ffAttrArchive);
  cbReadOnly->setChecked(attr & ffAttrReadOnly);
  cbHidden->setChecked(attr & ffAttrHidden);
  cbSystem->setChecked(attr & ffAttrSystem);
}

void TfProperties::FillForFile(const std::string& path) {
  IsRoot = false;
  SetValuesEnabled(true);
  lType->setText("File");
  // Only a file's name can be edited; FillForFolder makes the edit read-only.
  eName->setReadOnly(false);
  lContainsTit->hide();
  lContains->hide();
  OrigName = ExtractFileNameA(path);
  eName->setText(Q(OrigName));
  eLocation->setText(Q(ExtractFileDirA(path)));
  std::int64_t size = 0;
  int attr = 0;
  TFileTime created = 0, accessed = 0, modified = 0;
  // Failure is reported through ffLastError rather than a return value, so it is checked right
  // after the call.
  ffGetFileDetails(ExtractFilePathA(path), OrigName, size, attr, created, accessed, modified);
  if (ffLastError != 0) {
    ShowReadError(ffLastError);
    return;
  }
  OrigAttr = attr;
  lSize->setText(Q(FormatInt64Ex(kSizeFormat, size)));
  SetTimes(created, modified, accessed);
  SetAttrBoxes(attr);
}

void TfProperties::FillForFolder(const std::string& path) {
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // Trailing slashes have been stripped while a lone "/" is kept, so "/a/b//" becomes "/a/b" and
  // "///" becomes "/", the root.
  IsRoot = folder == "/";
  lType->setText(IsRoot ? "Root" : "Folder");
  // The root's values are shown, but none of them can be changed.
  SetValuesEnabled(!IsRoot);
  eName->setReadOnly(true);
  lContainsTit->show();
  lContains->show();
  // A folder's name is cut to 100 characters.
  OrigName = IsRoot ? folder : ExtractFileNameA(folder).substr(0, 100);
  eName->setText(Q(OrigName));
  eLocation->setText(Q(IsRoot ? std::string() : ExtractFileDirA(folder)));
  std::int64_t files = 0, folders = 0;
  int attr = 0;
  TFileTime created = 0, accessed = 0, modified = 0;
  const std::int64_t total =
      GetFolderTotals(folder, files, folders, attr, created, accessed, modified);
  if (ffLastError != 0) {
    ShowReadError(ffLastError);
    return;
  }
  OrigAttr = attr;
  lSize->setText(Q(FormatInt64Ex(kSizeFormat, total)));
  lContains->setText(
      Q(Int64ToStrEx(0, true, files) + " Files, " + Int64ToStrEx(0, true, folders) + " Folders"));
  SetTimes(created, modified, accessed);
  // Archive is always shown unchecked for folders. cbReadOnlyClick never reads that box for them,
  // so NewAttr keeps OrigAttr's archive bit.
  SetAttrBoxes(attr & ~ffAttrArchive);
}

void TfProperties::Fill(int row, const std::string& path, int isFolder) {
  // Filling_ silences cbReadOnlyClick while the date, time and check setters fire their connected
  // signals.
  Filling_ = true;
  Row = row;
  Path = path;
  IsFolder = isFolder == 1;
  // OrigAttr is reset so that a failed read leaves OrigAttr and NewAttr at 0 instead of the
  // previous item's bits.
  OrigAttr = 0;
  // This clears an error view left by an earlier item.
  SetValuesVisible(true);
  if (IsFolder)
    FillForFolder(path);
  else
    FillForFile(path);
  // NewAttr starts equal to OrigAttr, so an untouched dialog asks for exactly the attributes it
  // found.
  NewAttr = OrigAttr;
  // Cancel stays disabled until the first change; closing the window still rejects.
  bCancel->setEnabled(false);
  Changed = false;
  Filling_ = false;
}

void TfProperties::cbReadOnlyClick() {
  if (Filling_) return;
  Changed = true;
  bCancel->setEnabled(true);
  const auto bit = [this](QCheckBox* box, int mask) {
    // The mask is set or cleared to match the box, leaving all other bits of NewAttr as they were.
    NewAttr = box->isChecked() ? (NewAttr | mask) : (NewAttr & ~mask);
  };
  bit(cbReadOnly, ffAttrReadOnly);
  bit(cbHidden, ffAttrHidden);
  bit(cbSystem, ffAttrSystem);
  if (!IsFolder) bit(cbArchive, ffAttrArchive);
}

void TfProperties::Execute(QPoint position, int row, const std::string& path, int isFolder) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Fill(row, path, isFolder);
  adjustSize();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Only the right and bottom edges are clamped. For example, at x 1900 with a 300-pixel-wide
  // dialog and a screen right edge of 1919, the dialog moves to x 1619.
  move(std::min(position.x(), screen.right() - width()),
       std::min(position.y(), screen.bottom() - height()));
  // The wait cursor covers only the reading and placing; it is restored before exec waits for the
  // user.
  QApplication::restoreOverrideCursor();
  // OK applies what was changed; Cancel (enabled by the first change) and
  // closing the window leave the file as it was.
  if (exec() == QDialog::Accepted) ApplyChanges();
}

void TfProperties::ApplyChanges() {
  if (!lError->isHidden()) return;  // nothing was read, nothing is changed
  TPropertiesChange c;
  c.Path = Path;
  c.IsFolder = IsFolder;
  c.IsRoot = IsRoot;
  c.OrigAttr = OrigAttr;
  c.NewAttr = NewAttr;
  c.Location = eLocation->text().toStdString();
  c.NewName = eName->text().toStdString();
  // These flags are computed from the pickers, so a time counts as changed only when its shown
  // second differs from the stored one.
  c.AccessedChanged = Differs(dAccessed, tAccessed, Accessed);
  c.ModifiedChanged = Differs(dModified, tModified, Modified);
  c.Accessed = FromLocal(dAccessed->date(), tAccessed->time(), Accessed);
  c.Modified = FromLocal(dModified->date(), tModified->time(), Modified);
  const int row = Row;
  TPropertiesCallbacks cb;
  // Only callbacks that are set get wrapped, and each wrapper adds the dialog's row to the call.
  if (OnAttrChanged) cb.OnAttrChanged = [&](int attr) { OnAttrChanged(row, attr); };
  if (OnRenamed) cb.OnRenamed = [&](const std::string& name) { OnRenamed(row, name); };
  if (OnTimeChanged) cb.OnTimeChanged = [&](TFileTime t) { OnTimeChanged(row, t); };
  // Path takes whatever ApplyProperties returns, so a later ApplyChanges works on that path.
  Path = ApplyProperties(c, cb);
}
