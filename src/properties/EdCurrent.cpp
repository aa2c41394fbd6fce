/*
 * Fills the widgets from the element copy in FMyControl and only then connects them, so the first
 * filling runs none of the handlers made here. Frame, automatic size and value font go to the copy
 * at once, and showPictSize reads the resulting size back into the fields. Format, placement and
 * caption wait for bbSaveClick, which ends in the base form's save. Between these steps
 * FMemoFontIn holds the value font, and FPos the index whose orientation the size fields follow.
 */
#include "properties/EdCurrent.h"

#include "editor/MScrBx.h"
#include "elements/kinds/Current.h"
#include "elements/model/MyComp.h"
#include "properties/EdMyComp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{
constexpr int kMaxFormat = 30;
}

TEdCurrentForm::TEdCurrentForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context)
    : TEdMyControlCompForm(AOwner, AMyControl, Context)
{
    addTextBox();
    TMyControl *c = FMyControl.get();
    auto *value = new QGroupBox(QStringLiteral("Значение"), this);
    auto *vl = new QVBoxLayout(value);
    lFormat = new QLabel(QStringLiteral("Формат :"), value);
    mFormat = new QPlainTextEdit(value);
    mFormat->setObjectName(QStringLiteral("mFormat"));
    mFormat->setToolTip(QStringLiteral("Формат"));
    mFormat->setMaximumHeight(40);
    mFormat->setPlainText(ElementProp(c, "VFormat").toString());
    vl->addWidget(lFormat);
    vl->addWidget(mFormat);
    radioGroup(vl, QStringLiteral("Центровка"),
               {QStringLiteral("Слева"), QStringLiteral("Справа"), QStringLiteral("По центру")},
               rgShapeAlignment);
    radioGroup(vl, QStringLiteral("Тип"), {QStringLiteral("Горизонтальный"), QStringLiteral("Вертикальный")},
               rgShapePosition);
    auto *font = new QGroupBox(QStringLiteral("Шрифт"), value);
    auto *fl = new QHBoxLayout(font);
    bbFontIn = new QPushButton(QStringLiteral("Шрифт"), font);
    bbFontIn->setObjectName(QStringLiteral("bbFontIn"));
    cbParentFontIn = new QCheckBox(QStringLiteral("Шрифт подложки"), font);
    cbParentFontIn->setObjectName(QStringLiteral("cbParentFontIn"));
    cbParentFontIn->setChecked(ElementProp(c, "ParentFontIn").toBool());
    fl->addWidget(bbFontIn);
    fl->addWidget(cbParentFontIn);
    vl->addWidget(font);
    if (auto *cur = dynamic_cast<TAllCurrent *>(c))
        FMemoFontIn.Assign(*cur->FontIn());
    mFormat->setFont(FMemoFontIn.qfont());
    cbAutoSize = new QCheckBox(QStringLiteral("Автоматический подбор размеров"), value);
    cbAutoSize->setObjectName(QStringLiteral("cbAutoSize"));
    cbAutoSize->setChecked(ElementProp(c, "AutoSize").toBool());
    vl->addWidget(cbAutoSize);
    FBody->addWidget(value);
    // An id without a button gives null here, so nothing is checked and bbSaveClick later leaves
    // the stored value as it is.
    if (auto *b = rgShapeAlignment->button(ElementProp(c, "ShapeAlignment").toInt()))
        b->setChecked(true);
    FPos = c->ShapeValue();
    if (auto *b = rgShapePosition->button(FPos))
        b->setChecked(true);
    setSizeFieldsEnabled(!cbAutoSize->isChecked());

    buildCaptionPage(false);
    mText->setToolTip(QStringLiteral("Текст у элемента"));

    QVBoxLayout *frame = pageLayout(QStringLiteral("Рамка"));
    auto *ff = new QFormLayout;
    cbBVShape = new QComboBox(this);
    cbBVShape->addItems({QStringLiteral("Прямоугольник"), QStringLiteral("Рамка"),
                         QStringLiteral("Линия вверху"), QStringLiteral("Линия внизу"),
                         QStringLiteral("Линия слева"), QStringLiteral("Линия справа"),
                         QStringLiteral("<Без рамки>")});
    SetComboKeeping(cbBVShape, ElementProp(c, "BVShape").toInt());
    cbBVStyle = new QComboBox(this);
    cbBVStyle->addItems({QStringLiteral("Края углублены"), QStringLiteral("Края приподняты")});
    SetComboKeeping(cbBVStyle, ElementProp(c, "BVStyle").toInt());
    seFrame = new QSpinBox(this);
    SetSpinKeeping(seFrame, 0, 10, ElementProp(c, "FrameSize").toInt());
    ff->addRow(QStringLiteral("Вид :"), cbBVShape);
    ff->addRow(QStringLiteral("Стиль :"), cbBVStyle);
    ff->addRow(QStringLiteral("Отступ :"), seFrame);
    frame->addLayout(ff);

    // Frame and automatic size apply to the copy at once.
    connect(cbBVShape, &QComboBox::currentIndexChanged, this, [this](int i) {
        SetElementProp(FMyControl.get(), "BVShape", i);
        showPictSize();
    });
    connect(seFrame, &QSpinBox::valueChanged, this, [this](int v) {
        SetElementProp(FMyControl.get(), "FrameSize", v);
        showPictSize();
    });
    connect(cbAutoSize, &QCheckBox::toggled, this, [this](bool on) {
        // Unticked, the element keeps the size typed in the fields.
        SetElementProp(FMyControl.get(), "AutoSize", on);
        // The property is set first, because showPictSize takes the size from the copy.
        if (on)
            showPictSize();
        setSizeFieldsEnabled(!on);
    });
    connect(cbParentFontIn, &QCheckBox::toggled, this, [this](bool on) {
        // Unticking changes no font by itself: the memo font stays, and the save writes it as the
        // element's own.
        if (on)
            ParentValueFont();
    });
    connect(bbFontIn, &QPushButton::clicked, this, [this] {
        TFont f(FMemoFontIn);
        if (ChooseFont(this, f))
            ValueFontChosen(f);
    });
    // The format is at most 30 characters (the inscription of an alarm is not).
    connect(mFormat, &QPlainTextEdit::textChanged, this, [this] {
        // The label's text is the switch: under another label the length is free, and bbSaveClick
        // does not write the field to VFormat.
        if (lFormat->text() != QStringLiteral("Формат :"))
            return;
        const QString t = mFormat->toPlainText();
        if (t.size() > kMaxFormat) {
            // Setting the text would raise textChanged again, so the signal is held back.
            // setPlainText also puts the cursor at the start, and moving it to the end lets typing
            // go on. A pasted text of 34 characters keeps its first 30.
            const QSignalBlocker block(mFormat);
            mFormat->setPlainText(t.left(kMaxFormat));
            mFormat->moveCursor(QTextCursor::End);
        }
    });
    connect(rgShapePosition, &QButtonGroup::idClicked, this, [this](int i) {
        // Only width and height are exchanged.
        const ThvType o = FMyControl->hvType(TShapeValue(i));
        // FPos moves only together with a swap, so a second click on the same button does nothing:
        // 80 x 20 becomes 20 x 80 once. With hvNo on either side, or no known start position, the
        // fields stay as they are.
        if (o != hvNo && FMyControl->TypeHV() != hvNo && FPos >= 0 &&
            o != FMyControl->hvType(TShapeValue(FPos))) {
            SwapSizeFields(seX, seY, seW, seH, false);
            FPos = i;
        }
    });
}

// The tick is cleared with signals blocked so that no toggle handler runs in between. The size
// comes last, since it is read from the copy after the copy has the new font.
void TEdCurrentForm::ValueFontChosen(const TFont &Font)
{
    FMemoFontIn.Assign(Font);
    {
        const QSignalBlocker block(cbParentFontIn);
        cbParentFontIn->setChecked(false);
    }
    mFormat->setFont(FMemoFontIn.qfont());
    // The copy lays itself out for the new font at once.
    if (auto *cur = dynamic_cast<TAllCurrent *>(FMyControl.get()))
        cur->SetFontIn(&FMemoFontIn);
    showPictSize();
}

void TEdCurrentForm::ParentValueFont()
{
    // Without a canvas the memo font stays as it was, yet the element is still marked as using the
    // parent font.
    if (FParent)
        FMemoFontIn.Assign(*FParent->FontIn());
    mFormat->setFont(FMemoFontIn.qfont());
    if (auto *cur = dynamic_cast<TAllCurrent *>(FMyControl.get())) {
        cur->SetFontIn(&FMemoFontIn);
        // Set after the font, so the flag stands whatever SetFontIn does to it.
        cur->SetParentFontIn(true);
    }
    showPictSize();
}

// Changes the fields, not the element, and must follow the property change whose result it shows.
// The fields are left alone when the element is not a TMyComponent.
void TEdCurrentForm::showPictSize()
{
    if (auto *mc = dynamic_cast<TMyComponent *>(FMyControl.get())) {
        seW->setValue(mc->PctWidth());
        seH->setValue(mc->PctHeight());
    }
}

// Moves into the copy what is still only in the widgets, then hands over to the base save. A
// checkedId or currentIndex of -1 means that nothing is selected, and the stored value is kept.
void TEdCurrentForm::bbSaveClick()
{
    TMyControl *c = FMyControl.get();
    applyCaptionPage();
    if (rgShapeAlignment->checkedId() >= 0)
        SetElementProp(c, "ShapeAlignment", rgShapeAlignment->checkedId());
    if (rgShapePosition->checkedId() >= 0)
        SetElementProp(c, "ShapeAlignPosition", rgShapePosition->checkedId());
    if (auto *cur = dynamic_cast<TAllCurrent *>(c)) {
        // With the tick only the flag is written; a font taken from the canvas while the form was
        // open has already reached the copy through ParentValueFont.
        if (cbParentFontIn->isChecked())
            cur->SetParentFontIn(true);
        else
            cur->SetFontIn(&FMemoFontIn);
    }
    if (lFormat->text() == QStringLiteral("Формат :"))
        SetElementProp(c, "VFormat", MemoText(mFormat, ElementProp(c, "VFormat").toString()));
    if (cbBVShape->currentIndex() >= 0)
        SetElementProp(c, "BVShape", cbBVShape->currentIndex());
    if (cbBVStyle->currentIndex() >= 0)
        SetElementProp(c, "BVStyle", cbBVStyle->currentIndex());
    SetElementProp(c, "FrameSize", seFrame->value());
    TEdMyControlCompForm::bbSaveClick();
}
