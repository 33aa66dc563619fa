/*
 * Builds and drives the colour-set window: a grid of label samples, one or two per key, painted
 * from Edited_, and a combo of set names with buttons that leave saving, replacing and deleting to
 * ColorEditModel. A release on a sample reaches SampleClick through an event filter. OK, Apply,
 * Cancel and deletion report the set to use through OnColorSet. A 50 ms timer steps ColorPulse and
 * hands each colour to OnFlash.
 */
#include "foundation/gui/ColorSetEditor.h"

#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/gui/WindowUtils.h"
#include "foundation/settings/ColorMath.h"
#include "foundation/settings/Settings.h"

namespace {

QPointer<ColorSetEditor> Window;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The resolved value carries red in its low byte, then green, then blue: 0x0000FF gives pure red.
QColor ToQColor(std::uint32_t c) {
  const std::uint32_t rgb = ResolveColor(c);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

enum SampleKind { skFont, skBrush, skGradient };

// Name becomes the sample's object name; Hint is its tooltip, the text of a text sample and the
// colour dialog's title.
struct SampleDef {
  const char* Name;
  SampleKind Kind;
  const char* Hint;
};

// Per key (in the set's order): the sample control, its twin (if any) and
// the hint that titles the colour dialog.
struct KeyDef {
  SampleDef First;
  // Object name of a second sample of the same key, placed beside the first and painted the same;
  // null when the key has one sample.
  const char* Twin;
};

// Indexed by key, so positions matter: GroundKey's numbers refer to them, e.g. 29 is lAddTextColor
// with its twin lDelTextColor.
const KeyDef kKeys[ColorSet::kCount] = {
    {{"lTextColorL", skFont, " Equal lines/files left "}, nullptr},
    {{"lTextColorR", skFont, " Equal lines/files right "}, nullptr},
    {{"shTextBG", skBrush, " Background color of window "}, nullptr},
    {{"lModTextColorL", skFont, " Modified lines/files "}, "lModTextColorR"},
    {{"shDiffTextCol", skBrush, " Background color of modified lines "}, nullptr},
    {{"lLineNoL", skFont, " Text color of line numbers "}, "lLineNoR"},
    {{"shLineNoBGL", skBrush, " Background color of line numbers "}, "shLineNoBGR"},
    {{"lSelLNCol", skFont, " Line number of the selected line "}, nullptr},
    {{"shSelLNCol", skBrush, " Background of the selected line number "}, nullptr},
    {{"lHeadlineCol", skFont, " Headline text "}, nullptr},
    {{"shHeadlineCol", skBrush, " Headline background "}, nullptr},
    {{"lStatuslineCol", skFont, " Statusline text "}, nullptr},
    {{"shStatuslineCol", skBrush, " Statusline background "}, nullptr},
    {{"lEditlineCol", skFont, " Editline text "}, nullptr},
    {{"shEditlineCol", skBrush, " Editline background "}, nullptr},
    {{"Image1", skGradient, " Toolbar gradient start color "}, nullptr},
    {{"Image2", skGradient, " Toolbar gradient end color "}, nullptr},
    {{"shSplitter", skBrush, " Splitter "}, nullptr},
    {{"shAddBgCol", skBrush, " Background of added lines/files "}, nullptr},
    {{"shDelBgCol", skBrush, " Background of deleted lines/files "}, nullptr},
    {{"lSelTextColor", skFont, " Selected lines/files "}, nullptr},
    {{"shSelTextBgCol", skBrush, " Background of selected lines/files "}, nullptr},
    {{"lSelFldColor", skFont, " Selected folders "}, nullptr},
    {{"shSelFldBgCol", skBrush, " Background of selected folders "}, nullptr},
    {{"lModFldColorL", skFont, " Folder containing modifications "}, "lModFldColorR"},
    {{"shModFldBgCol", skBrush, " Background of folders containing modifications "}, nullptr},
    {{"shSelMateBgCol", skBrush, " Background of the counterpart of the selected line "}, nullptr},
    {{"shThumbnail", skBrush, " Background of the thumbnail bar "}, nullptr},
    {{"shThumbSlider", skBrush, " Slider of the thumbnail bar "}, nullptr},
    {{"lAddTextColor", skFont, " Inserted and deleted lines/files "}, "lDelTextColor"},
};

// Reports a mouse release on a sample.
class SampleFilter : public QObject {
 public:
  // Parented to the editor, so it is destroyed with it.
  SampleFilter(ColorSetEditor* owner, int key) : QObject(owner), Owner_(owner), Key_(key) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease) Owner_->SampleClick(Key_);
    // False lets the label still handle the event; a release of any mouse button counts.
    return false;
  }

 private:
  ColorSetEditor* Owner_;
  int Key_;
};

// The background key of a text colour's sample (twin 0 or 1): the colour its
// text is drawn on in the main window.
int GroundKey(int key, int twin) {
  // Example: key 29 with twin 1, the deleted-lines text, gives 19, the deleted-lines background;
  // key 5 gives 6. PaintSample asks only for text keys, and every one of them is listed here.
  switch (key) {
    case 0:
    case 1:
      return 2;  // equal lines on the window background
    case 29:
      return twin == 0 ? 18 : 19;  // inserted / deleted lines
    case 3:
    case 5:
    case 7:
    case 9:
    case 11:
    case 13:
    case 20:
    case 22:
    case 24:
      return key + 1;  // each text colour is followed by its background
    default:
      return 2;
  }
}

}  // namespace

ColorSetEditor::ColorSetEditor(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(" Colors ");
  CloseOnEscape(this);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // One list per key, so Samples[key] lines up with kKeys[key].
  Samples.resize(ColorSet::kCount);
  for (int key = 0; key < ColorSet::kCount; ++key) {
    const KeyDef& def = kKeys[key];
    // The first name, then the twin; a null twin is skipped.
    for (const char* name : {def.First.Name, def.Twin}) {
      if (!name) continue;
      auto* sample = new QLabel(this);
      sample->setObjectName(name);
      sample->setText(def.First.Kind == skFont ? QString(def.First.Hint).trimmed() : QString());
      sample->setToolTip(def.First.Hint);
      sample->setMinimumSize(60, 18);
      // A text sample's background stays unfilled until PaintSample gives it its ground colour; a
      // colour sample is filled with the colour itself.
      sample->setAutoFillBackground(def.First.Kind != skFont);
      sample->setCursor(Qt::PointingHandCursor);
      // Each sample has its own filter carrying the key, so clicking a twin edits the same key.
      sample->installEventFilter(new SampleFilter(this, key));
      Samples[key].push_back(sample);
    }
    // Two blocks of 15 rows: key 24 goes to row 9, column 3, and its twin to column 4.
    const int row = key % 15;
    const int column = (key / 15) * 3;
    grid->addWidget(Samples[key][0], row, column);
    if (Samples[key].size() > 1) grid->addWidget(Samples[key][1], row, column + 1);
  }
  layout->addLayout(grid);
  auto* line = new QHBoxLayout;
  ColorSetCombo = new QComboBox(this);
  ColorSetCombo->setEditable(true);
  // Typed names are not added as items; SaveSet reads the typed text as the name to save under.
  ColorSetCombo->setInsertPolicy(QComboBox::NoInsert);
  ColorSetCombo->setMinimumWidth(160);
  SaveColorSetButton = new QPushButton("  Save ColorSet", this);
  DeleteColorSetButton = new QPushButton("Delete ColorSet", this);
  CancelButton = new QPushButton(" Cancel", this);
  OkButton = new QPushButton("  OK  ", this);
  ApplyButton = new QPushButton("  Apply  ", this);
  line->addWidget(ColorSetCombo);
  for (QPushButton* b :
       {SaveColorSetButton, DeleteColorSetButton, CancelButton, OkButton, ApplyButton})
    line->addWidget(b);
  layout->addLayout(line);
  // activated fires on a user's choice, not on setCurrentIndex from code.
  connect(ColorSetCombo, QOverload<int>::of(&QComboBox::activated), this,
          &ColorSetEditor::ColorSetSelected);
  // The buttons follow the typed name, except while ShowColors or DeleteColorSet refill the combo.
  connect(ColorSetCombo, &QComboBox::editTextChanged, this, [this] {
    if (!Loading_) UpdateButtons();
  });
  connect(SaveColorSetButton, &QPushButton::clicked, this, &ColorSetEditor::SaveColorSetUnderName);
  connect(DeleteColorSetButton, &QPushButton::clicked, this, &ColorSetEditor::DeleteColorSet);
  connect(OkButton, &QPushButton::clicked, this, &ColorSetEditor::OkClicked);
  connect(ApplyButton, &QPushButton::clicked, this, &ColorSetEditor::ApplyClicked);
  connect(CancelButton, &QPushButton::clicked, this, &ColorSetEditor::CancelClicked);
  PulseTimer.setInterval(50);
  connect(&PulseTimer, &QTimer::timeout, this, &ColorSetEditor::ColorFlashTick);
}

// A text sample shows the key's colour over its GroundKey background, twin by twin; a colour
// sample is filled with the key's colour.
void ColorSetEditor::PaintSample(int key) {
  const QColor colour = ToQColor(Edited_[key]);
  for (std::size_t i = 0; i < Samples[key].size(); ++i) {
    QLabel* sample = Samples[key][i];
    QPalette pal = sample->palette();
    if (kKeys[key].First.Kind == skFont) {
      pal.setColor(QPalette::WindowText, colour);
      // On the background it has in the window: light text stays readable.
      pal.setColor(QPalette::Window, ToQColor(Edited_[GroundKey(key, static_cast<int>(i))]));
      sample->setAutoFillBackground(true);
    } else {
      pal.setColor(QPalette::Window, colour);
    }
    sample->setPalette(pal);
  }
  // The texts lying on a background follow it.
  for (int k = 0; k < ColorSet::kCount; ++k)
    if (k != key && kKeys[k].First.Kind == skFont &&
        (GroundKey(k, 0) == key || GroundKey(k, 1) == key))
      for (std::size_t i = 0; i < Samples[k].size(); ++i) {
        // Only the background changes; the text colour already in the palette stays.
        QPalette pal = Samples[k][i]->palette();
        pal.setColor(QPalette::Window, ToQColor(Edited_[GroundKey(k, static_cast<int>(i))]));
        Samples[k][i]->setPalette(pal);
      }
}

void ColorSetEditor::ShowSetColors() {
  // Copies the chosen slot's stored colours into Edited_, dropping unsaved edits, and repaints
  // every key.
  Edited_ = Settings.ColorSets[Model_.EditIdx];
  for (int key = 0; key < ColorSet::kCount; ++key) PaintSample(key);
}

void ColorSetEditor::ShowColors(QPoint position, bool allowApply) {
  // Keeps the combo's text signals during the refill from updating the buttons against a
  // half-loaded state; UpdateButtons runs once at the end.
  Loading_ = true;
  Model_.Load(Settings);
  Model_.AllowApply = allowApply;
  ColorSetCombo->clear();
  for (const std::string& item : Model_.Items) ColorSetCombo->addItem(Q(item));
  ColorSetCombo->setCurrentIndex(Model_.EditIdx);
  ShowSetColors();
  Loading_ = false;
  UpdateButtons();
  // An open window is moved and brought forward as well.
  move(position);
  show();
  raise();
}

void ColorSetEditor::UpdateButtons() {
  // The enabled states come from the model, judged on the name now in the combo's edit field.
  const ColorButtons b = Model_.Buttons(ColorSetCombo->currentText().toStdString());
  OkButton->setEnabled(b.Ok);
  ApplyButton->setEnabled(b.Apply);
  SaveColorSetButton->setEnabled(b.Save);
  DeleteColorSetButton->setEnabled(b.Delete);
}

void ColorSetEditor::ColorSetSelected(int index) {
  // An index outside the slots is ignored.
  if (index < 0 || index >= kColorSetCount) return;
  Model_.EditIdx = index;
  // A free slot keeps the colours shown, so they can be saved under a name.
  if (ColorSetCombo->itemText(index) != kFreeColorSetName) {
    ShowSetColors();
    // Freshly loaded colours carry no edit; on a free slot Dirty is left as it was.
    Model_.Dirty = false;
  }
  UpdateButtons();
}

void ColorSetEditor::SampleClick(int key) {
  // The dialog starts from the key's resolved colour.
  std::uint32_t colour = ResolveColor(Edited_[key]);
  const std::string title = kKeys[key].First.Hint;
  bool ok = false;
  if (PickColor) {
    ok = PickColor(colour, title);
  } else {
    const QColor chosen = QColorDialog::getColor(ToQColor(colour), this, Q(title));
    ok = chosen.isValid();
    // Packed as ToQColor unpacks it, red in the low byte. A cancelled dialog gives an invalid
    // colour, and ok stays false.
    colour =
        static_cast<std::uint32_t>(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
  }
  // On cancel or an unchanged colour nothing is repainted and Dirty stays.
  if (!ok || colour == Edited_[key]) return;
  Edited_[key] = colour;
  PaintSample(key);
  Model_.Dirty = true;
  UpdateButtons();
}

bool ColorSetEditor::Ask(const std::string& caption, const std::string& text) {
  if (AskYesNo) return AskYesNo(caption, text);
  QString body = Q(text);
  // Carriage returns in the text become line breaks in the message box.
  body.replace('\r', '\n');
  QMessageBox box(QMessageBox::Warning, Q(caption), body, QMessageBox::Yes | QMessageBox::No, this);
  return box.exec() == QMessageBox::Yes;
}

bool ColorSetEditor::SaveSet() {
  // The name as shown in the combo, cut to 255 characters.
  const std::string name = ColorSetCombo->currentText().left(255).toStdString();
  // A built-in name saves nothing, and OK and Apply still go on.
  if (!IsNotBuiltInName(name)) return true;  // a built-in set is applied as it is
  Model_.ChooseSaveSlot(name);
  const std::string question = Model_.ReplaceQuestion(name);
  // An empty question means nothing is replaced; declining makes OK and Apply stop.
  if (!question.empty() && !Ask("Replace color set?", question)) return false;
  // The combo item is renamed only when the model saved; the buttons are updated either way.
  if (Model_.Save(Settings, name, Edited_)) {
    ColorSetCombo->setItemText(Model_.EditIdx, Q(name));
    ColorSetCombo->setCurrentIndex(Model_.EditIdx);
  }
  UpdateButtons();
  return true;
}

void ColorSetEditor::SaveColorSetUnderName() { SaveSet(); }

void ColorSetEditor::DeleteColorSet() {
  // Copied, so the name stays intact while Delete changes Items.
  const std::string name = Model_.Items[Model_.EditIdx];
  if (!Ask("Delete color set?", "Do you really want to delete the color set \"" + name + "\"?"))
    return;
  // The model removes the set's settings section through DeleteIniSection.
  Model_.Delete(Settings, [](const std::string& section) { return DeleteIniSection(section); });
  Loading_ = true;
  // Every slot name is rewritten from the model, with Loading_ keeping the text signals from
  // updating the buttons midway.
  for (int i = 0; i < kColorSetCount; ++i) ColorSetCombo->setItemText(i, Q(Model_.Items[i]));
  ColorSetCombo->setCurrentIndex(0);
  Loading_ = false;
  // Slot 0 is shown and then applied; ApplyClicked first runs SaveSet on the name in the combo.
  ColorSetSelected(0);
  ApplyClicked();
  UpdateButtons();
}

void ColorSetEditor::OkClicked() {
  // A declined replacement keeps the window open.
  if (!SaveSet()) return;
  hide();
  if (OnColorSet) OnColorSet(Model_.EditIdx);
}

void ColorSetEditor::ApplyClicked() {
  if (!SaveSet()) return;
  if (OnColorSet) OnColorSet(Model_.EditIdx);
}

void ColorSetEditor::CancelClicked() {
  hide();
  // The active set again: a preview of an unsaved edit is undone.
  if (OnColorSet) OnColorSet(Settings.ActiveColorSet);
}

void ColorSetEditor::InitFlash(std::uint32_t start, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                               int ticks) {
  Pulse_.InitFlash(start, r, g, b, ticks);
}

void ColorSetEditor::SetFlashing(bool on) {
  if (!OnFlash) return;
  // Pulse_ gives the colour to show at once; the timer then supplies each next step.
  const std::uint32_t colour = Pulse_.SetFlashing(on);
  OnFlash(colour);
  if (on)
    PulseTimer.start();
  else
    PulseTimer.stop();
}

void ColorSetEditor::ColorFlashTick() {
  // The receiver may be gone while the timer runs; the timer then stops itself.
  if (!OnFlash) {
    PulseTimer.stop();
    return;
  }
  OnFlash(Pulse_.Tick());
}

ColorSetEditor* ColorsWindow(QWidget* owner) {
  // The window is made on the first call, or again after it was destroyed, since the QPointer is
  // then null; the owner passed to later calls is not used.
  if (!Window) Window = new ColorSetEditor(owner);
  return Window;
}
