/*
 * Holds the common part of the property dialogs and the table that picks a dialog class by an
 * element's kind code. CreateEd constructs the dialog and then calls finishLayout, which needs the
 * complete object. The controls are filled from a working copy, and the element takes the edits
 * when saving assigns that copy to it. A save ends in the base step: common fields, template,
 * removal of a highlight, undo record, then the assignment. The destructor removes the frame from
 * the canvas and stores the dialog's position.
 */
#include "properties/EdObjs.h"

#include "editor/MScrBx.h"
#include "editor/TuvakShape.h"
#include "elements/model/MyComp.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexClasses.h"
#include "platform/vcl/Streaming.h"
#include "properties/EditHistory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
constexpr int kHelpContext = 58300;

// Gives the element's stream form as bytes, so that two states can be compared without naming
// properties.
QByteArray streamed(TMyControl *Element)
{
    TMemoryStream s;
    s.WriteComponent(Element);
    return s.Bytes();
}

// Whether writing Copy back changes what the scheme file holds of Element:
// tried on a stand-in read from the element's stream, so that the element
// is still as it was when the step records it. An element the stream
// refuses counts as changed.
bool writeBackChanges(TMyControl *Element, const TMyControl *Copy)
{
    try {
        TMemoryStream s(streamed(Element));
        std::unique_ptr<TComponent> standIn(Element->ClassType()->CreateComponent(nullptr));
        s.ReadComponent(standIn.get());
        auto *e = static_cast<TMyControl *>(standIn.get());
        const QByteArray before = streamed(e);
        e->Assign(Copy);
        return streamed(e) != before;
    } catch (const std::exception &) {
        return true;
    }
}
} // namespace

// Callers convert the result at once, so a property the class lacks reads as 0 or as an empty
// string.
QVariant ElementProp(const TMyControl *Element, const char *Name)
{
    const TPropInfo *p = Element->ClassType()->FindProperty(QString::fromLatin1(Name));
    return p ? GetPropValue(Element, *p) : QVariant();
}

// Returns false and writes nothing when the class lacks the property or the property has no
// setter.
bool SetElementProp(TMyControl *Element, const char *Name, const QVariant &Value)
{
    const TPropInfo *p = Element->ClassType()->FindProperty(QString::fromLatin1(Name));
    if (!p || !p->hasSetter())
        return false;
    SetPropValue(Element, *p, Value);
    return true;
}

QString MemoText(const QPlainTextEdit *Memo, const QString &Original)
{
    // CR LF is replaced before the lone CR; the other way round one break would turn into two. An
    // untouched memo over "a\nb" returns "a\nb" as stored, while an edit to "a\nc" returns
    // "a\r\nc".
    QString shown = Original;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString text = Memo->toPlainText();
    if (text == shown)
        return Original;
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void FillColorCombo(QComboBox *Combo, int Index)
{
    Combo->clear();
    // Ten items drop down: a list under the box, not the style's pop-up
    // over it, which shows every item and ignores the count.
    Combo->setMaxVisibleItems(10);
    Combo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    // Without a colour list the combo stays empty and nothing gets selected, so a save that checks
    // for an index of 0 or more leaves the stored colour alone.
    if (ElementColorList)
        for (int i = 0; i < ElementColorList->Count(); ++i) {
            QPixmap swatch(8, 12);
            swatch.fill(toQColor(ColorToRGB(ElementColorList->GetColor(i))));
            Combo->addItem(QIcon(swatch), ElementColorList->Strings(i));
        }
    SetComboKeeping(Combo, Index);
}

// The range is widened first because a spin box clamps values set outside it. With 1..100, a
// stored 150 gives 1..150 and a stored 0 gives 0..100.
void SetSpinKeeping(QSpinBox *Spin, int Low, int High, int Value)
{
    Spin->setRange(std::min(Low, Value), std::max(High, Value));
    Spin->setValue(Value);
}

// With six items, index 5 is selected and index 6 gives -1. Code that saves the combo has to skip
// -1, or the stored value is lost.
void SetComboKeeping(QComboBox *Combo, int Index)
{
    Combo->setCurrentIndex(Index >= 0 && Index < Combo->count() ? Index : -1);
}

QString TEdObjsForm::SharedSection()
{
    // The family shares the section of its root class.
    return TempTmpSectionName(QStringLiteral("TEdObjsForm"));
}

TEdObjsForm::TEdObjsForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context)
    : QDialog(AOwner), FContext(Context), TmpMyControl(AMyControl)
{
    setObjectName(QStringLiteral("EdObjsForm"));
    // Stays null when the parent is not a TMSB; the scroll offsets then count as 0 and no frame is
    // drawn.
    FParent = dynamic_cast<TMSB *>(AMyControl->Parent());
    // The working copy: an element of the same class, filled by Assign.
    TComponent *copy = AMyControl->ClassType()->CreateComponent(nullptr);
    FMyControl.reset(static_cast<TMyControl *>(copy));
    // Derived constructors run after this, so a highlight they put on the element does not get
    // into the copy.
    FMyControl->Assign(AMyControl);

    auto *root = new QVBoxLayout(this);
    auto *top = new QFormLayout;
    cbLayer = new QComboBox(this);
    cbLayer->setObjectName(QStringLiteral("cbLayer"));
    cbLayer->setToolTip(QStringLiteral("Слой "));
    if (FContext.Layers)
        for (int i = 0; i < FContext.Layers->count(); ++i)
            cbLayer->addItem(FContext.Layers->itemText(i));
    top->addRow(QStringLiteral("Слой :"), cbLayer);
    auto *pos = new QHBoxLayout;
    const auto spin = [this, pos](QSpinBox *&s, const char *name, const char *caption) {
        s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        pos->addWidget(new QLabel(QString::fromUtf8(caption), this));
        pos->addWidget(s);
    };
    spin(seX, "seX", "X :");
    spin(seY, "seY", "Y :");
    spin(seW, "seW", "Ширина :");
    spin(seH, "seH", "Высота :");
    top->addRow(pos);
    root->addLayout(top);
    Pages = new QTabWidget(this);
    root->addWidget(Pages);
    // Derived constructors append their own rows to this page's layout.
    FBody = pageLayout(QStringLiteral("Общие"));

    auto *bottom = new QHBoxLayout;
    cbDefault = new QCheckBox(QStringLiteral("Установить по умолчанию"), this);
    cbDefault->setObjectName(QStringLiteral("cbDefault"));
    cbDefault->setToolTip(
        QStringLiteral("Эти параметры будут установлены по умолчанию для данного типа элементов"));
    bbSave = new QPushButton(QStringLiteral("Применить"), this);
    bbSave->setToolTip(QStringLiteral("Применить изменения к элементу"));
    bbSave->setDefault(true);
    bbCancel = new QPushButton(QStringLiteral("Отмена"), this);
    bbCancel->setToolTip(QStringLiteral("Отменить изменения"));
    bbHelp = new QPushButton(QStringLiteral("Помощь"), this);
    // The call is virtual, so a click enters the save of the most derived class. The dialog closes
    // as accepted after the element has been written.
    connect(bbSave, &QPushButton::clicked, this, [this] {
        bbSaveClick();
        accept();
    });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbHelp, &QPushButton::clicked, this, [this] {
        if (FContext.ShowHelp)
            FContext.ShowHelp(kHelpContext);
    });
    bbHelp->setEnabled(bool(FContext.ShowHelp));
    bottom->addWidget(cbDefault);
    bottom->addStretch();
    bottom->addWidget(bbSave);
    bottom->addWidget(bbCancel);
    bottom->addWidget(bbHelp);
    root->addLayout(bottom);
    // A starting value; finishLayout replaces it with the stored one.
    cbDefault->setChecked(true);
    // The dialogs of the family differ in size and share one section: only
    // the position is kept.
    setProperty("BorderStyle", QStringLiteral("bsDialog"));

    // Levels count from 1 and combo items from 0, so level 3 selects item 2. A level outside the
    // list selects nothing, and the save button stays disabled until a layer is picked.
    const int level = FMyControl->MyLevel();
    if (level >= 1 && cbLayer->count() >= level)
        cbLayer->setCurrentIndex(level - 1);
    else
        cbLayer->setCurrentIndex(-1);
    // Called directly because the signal is connected only afterwards; this sets the button for
    // the initial selection.
    layerChosen();
    connect(cbLayer, &QComboBox::currentIndexChanged, this, [this] { layerChosen(); });

    // The frame lies two pixels outside the element on each side: an element at 10, 20 sized 30 by
    // 40 gets 8, 18, 34, 44.
    if (FParent)
        FParent->SetShape(AMyControl->Left() - 2, AMyControl->Top() - 2, AMyControl->Width() + 4,
                          AMyControl->Height() + 4, 3);
    showPosition();
    setWindowTitle(QStringLiteral("Редактор свойств : \"") + AMyControl->KindLabel() + QLatin1Char('"'));
}

TEdObjsForm::~TEdObjsForm()
{
    if (FParent) {
        FParent->HideShape();
        if (FParent->Shape)
            FParent->Shape->Pen()->SetWidth(1);
    }
    // A state file that cannot be written only loses the settings.
    try {
        TTempTmp t(this);
        t.SetSectionName(SharedSection());
        t.SaveBounds();
        // A cancelled dialog still stores its position but leaves the remembered state of the box
        // unchanged.
        if (FApplied)
            t.WriteBool(QStringLiteral("cbDefault.Checked"), cbDefault->isChecked());
    } catch (...) {
    }
}

int TEdObjsForm::scrollX() const
{
    return FParent ? FParent->PositionHSB() : 0;
}

int TEdObjsForm::scrollY() const
{
    return FParent ? FParent->PositionVSB() : 0;
}

// Fields show scheme coordinates, that is, the element's position plus the scroll offset. For a
// TMyComponent they describe the picture inside it: Left 40, PctLeft 5 and scroll 100 show 145.
// The save must undo exactly this sum.
void TEdObjsForm::showPosition()
{
    TMyControl *c = FMyControl.get();
    int x = c->Left(), y = c->Top(), w = c->Width(), h = c->Height();
    if (auto *mc = dynamic_cast<TMyComponent *>(c)) {
        x += mc->PctLeft();
        y += mc->PctTop();
        w = mc->PctWidth();
        h = mc->PctHeight();
    }
    // The scheme file holds coordinates up to MaxStreamCoord: a position
    // beyond it could not be read back.
    SetSpinKeeping(seX, -scrollX(), MaxStreamCoord, x + scrollX());
    SetSpinKeeping(seY, -scrollY(), MaxStreamCoord, y + scrollY());
    // An element smaller than the fields' lower bound keeps its size.
    SetSpinKeeping(seW, 1, MaxStreamCoord, w);
    SetSpinKeeping(seH, 1, MaxStreamCoord, h);
}

// This blocks typing only. The common save still writes both values, so a derived class may set
// them from code.
void TEdObjsForm::setSizeFieldsEnabled(bool On)
{
    seW->setEnabled(On);
    seH->setEnabled(On);
}

// Looks the tab up by caption, so asking twice for one caption gives the same page. New pages get
// a QVBoxLayout, on which the casts in pageLayout and finishLayout rely.
QWidget *TEdObjsForm::page(const QString &Caption)
{
    for (int i = 0; i < Pages->count(); ++i)
        if (Pages->tabText(i) == Caption)
            return Pages->widget(i);
    auto *w = new QWidget(Pages);
    new QVBoxLayout(w);
    Pages->addTab(w, Caption);
    return w;
}

QVBoxLayout *TEdObjsForm::pageLayout(const QString &Caption)
{
    return static_cast<QVBoxLayout *>(page(Caption)->layout());
}

void TEdObjsForm::finishLayout()
{
    // The stretch goes in after the derived constructors have added their rows; added earlier, it
    // would sit above those rows.
    for (int i = 0; i < Pages->count(); ++i)
        static_cast<QVBoxLayout *>(Pages->widget(i)->layout())->addStretch();
    adjustSize();
    TTempTmp shared(this);
    shared.SetSectionName(SharedSection());
    // Never placed yet: the platform places the dialog.
    if (shared.ValueExists(shared.SectionName(), QStringLiteral("Left")))
        shared.LoadBounds();
    cbDefault->setChecked(shared.ReadBool(QStringLiteral("cbDefault.Checked"), true));
    // Two sections are in use: the shared one holds position and the default box, this one the
    // states of the concrete class.
    TTempTmp own(this);
    FOwnSection = own.SectionName();
    loadState(own);
}

void TEdObjsForm::layerChosen()
{
    // A window without layers has none to choose: the element keeps its own.
    bbSave->setEnabled(cbLayer->currentIndex() >= 0 || cbLayer->count() == 0);
}

void TEdObjsForm::bbSaveClick()
{
    TMyControl *c = FMyControl.get();
    bool layerChanged = false;
    // Gives 0 when no layer is selected. If there are layers, the button is disabled in that
    // state, so a save through it compares a level of at least 1.
    const int level = cbLayer->currentIndex() + 1;
    if (cbLayer->count() > 0 && level != c->MyLevel()) {
        c->SetMyLevel(level);
        layerChanged = true;
    }
    // The reverse of showPosition: a shown 145 less scroll 100 is 45, and less Left 40 it gives
    // the picture offset 5 again.
    const int x = seX->value() - scrollX();
    const int y = seY->value() - scrollY();
    if (auto *mc = dynamic_cast<TMyComponent *>(c))
        mc->SetPictBounds(x - mc->Left(), y - mc->Top(), seW->value(), seH->value());
    else
        c->SetBounds(x, y, seW->value(), seH->value());
    // The window's current layer follows the one chosen here, even if the element was already on
    // it.
    if (FContext.Layers && cbLayer->currentIndex() >= 0)
        FContext.Layers->setCurrentIndex(cbLayer->currentIndex());
    if (cbDefault->isChecked() && FContext.TemplateOf)
        if (TMyControl *t = FContext.TemplateOf(c)) {
            // A template takes neither the address nor the hint.
            TMyControlStyle style = t->MyControlStyle();
            // The flag is set just for the Assign and taken off again afterwards. The copy already
            // holds the common fields at this point, so the template receives them too.
            style.include(mcsAssignDef);
            t->SetMyControlStyle(style);
            t->Assign(c);
            style.exclude(mcsAssignDef);
            t->SetMyControlStyle(style);
        }
    // A step of its own: without it, undoing and redoing an earlier step of
    // the element would put back the value that step gave and lose the
    // dialog's. The element's own state (without a dialog's highlight)
    // first: the step records it before the element changes. An apply that
    // changes nothing is no step, or the next undo would seem to do nothing.
    restoreElement();
    // The record must come before the Assign below, while the element still has its old state.
    // Without a history the trial comparison is skipped and the element is written all the same.
    if (FContext.History && writeBackChanges(TmpMyControl, c))
        FContext.History->AddElementsHistItem(windowTitle(), {TmpMyControl});
    TmpMyControl->Assign(c);
    // A new layer can change visibility and sensitivity, so these are applied again and the
    // element goes to position 0 among the parent's children. On the same layer a repaint follows
    // instead.
    if (layerChanged) {
        if (FContext.ApplyLayers)
            FContext.ApplyLayers(TmpMyControl);
        if (FParent)
            FParent->SetChildOrder(TmpMyControl, 0);
    } else
        TmpMyControl->Invalidate();
    // Tells the destructor to store the state of the default box.
    FApplied = true;
}

// Cancelling and closing the window end here as well, and the element loses its highlight then.
// After an accepted save bbSaveClick has already done that.
void TEdObjsForm::done(int r)
{
    if (r != QDialog::Accepted)
        restoreElement();
    QDialog::done(r);
}

// ---------------------------------------------------------------- kinds to dialogs

#include "properties/EdCurrent.h"
#include "properties/EdMyComp.h"
#include "properties/EdMyCompC2.h"
#include "properties/EdMyCompC3.h"
#include "properties/EdMyCompCC.h"
#include "properties/EdMyCompNew.h"
#include "properties/EdMyImage.h"
#include "properties/EdMyPoint.h"
#include "properties/EdMyPoliLine.h"
#include "properties/EdOffOn.h"
#include "properties/EdSAccid.h"
#include "properties/EdVexButton.h"
#include "properties/EdVexInstr.h"
#include "properties/EdVexText.h"

namespace
{
// Wraps the constructor of F in one common signature, so the table can return different dialog
// classes as the same type.
template <class F> TEditorClass editorOf()
{
    return [](QWidget *AOwner, TMyControl *AMyControl,
              const TEditorContext &Context) -> std::unique_ptr<TEdObjsForm> {
        return std::make_unique<F>(AOwner, AMyControl, Context);
    };
}
} // namespace

// The empty function returned for an unlisted code tests as false; CreateEd and EditorTags depend
// on that. A new kind needs a case here to be editable.
TEditorClass TEdObjsForm::TagToEditorClass(int ATag)
{
    switch (ATag) {
    case 10:
        return editorOf<TEdMyImageForm>();
    case 15:
        return editorOf<TEdMyPoliLineForm>();
    case 20:
    case 40:
    case 50:
    case 55:
    case 60:
    case 70:
    case 80:
    case 105:
    case 110:
    case 115:
    case 116:
    case 120:
    case 135:
    case 200:
    case 203:
    case 205:
    case 207:
    case 210:
    case 420:
    case 610:
    case 615:
        return editorOf<TEdMyCompForm>();
    case 30:
        return editorOf<TEdMyPointForm>();
    case 94:
        return editorOf<TEdVexTextForm>();
    case 96:
        return editorOf<TEdVexInstrForm>();
    case 98:
        return editorOf<TEdVexButtonForm>();
    case 150:
        return editorOf<TEdMyCompC2Form>();
    case 155:
        return editorOf<TEdMyCompCCForm>();
    case 160:
        return editorOf<TEdMyCompC3Form>();
    case 170:
    case 171:
    case 172:
    case 173:
    case 174:
        return editorOf<TEdMyCompNewForm>();
    case 232:
        return editorOf<TEdOffOnForm>();
    case 435:
        return editorOf<TEdMyControlCompForm>();
    case 440:
        return editorOf<TEdCurrentForm>();
    case 600:
        return editorOf<TEdSAccidForm>();
    default:
        return {};
    }
}

QList<int> TEdObjsForm::EditorTags()
{
    QList<int> tags;
    // Tries the codes 0 to 999 against the table. A code from 1000 up would open its dialog but be
    // absent from this list.
    for (int t = 0; t < 1000; ++t)
        if (TagToEditorClass(t))
            tags << t;
    return tags;
}

std::unique_ptr<TEdObjsForm> TEdObjsForm::CreateEd(QWidget *AOwner, TMyControl *AMyControl,
                                                   const TEditorContext &Context)
{
    const TEditorClass make = TagToEditorClass(AMyControl->MyTag_());
    if (!make)
        return nullptr;
    std::unique_ptr<TEdObjsForm> f = make(AOwner, AMyControl, Context);
    // Must follow construction: called from the base constructor, loadState would resolve to the
    // base version and the derived rows would not exist yet.
    f->finishLayout();
    return f;
}

// True means that a dialog was shown, not that the user applied it. The dialog is destroyed on
// return, which also stores its position.
bool TEdObjsForm::EditElement(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context)
{
    std::unique_ptr<TEdObjsForm> f = CreateEd(AOwner, AMyControl, Context);
    if (!f)
        return false;
    ExecModal(f.get());
    return true;
}
