#include "properties/EdCurrent.h"

#include "elements/model/MyComp.h"
#include "properties/EdMyComp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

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
    cbParentFontIn = new QCheckBox(QStringLiteral("Шрифт подложки"), value);
    cbParentFontIn->setChecked(ElementProp(c, "ParentFontIn").toBool());
    cbAutoSize = new QCheckBox(QStringLiteral("Автоматический подбор размеров"), value);
    cbAutoSize->setChecked(ElementProp(c, "AutoSize").toBool());
    vl->addWidget(cbParentFontIn);
    vl->addWidget(cbAutoSize);
    FBody->addWidget(value);
    if (auto *b = rgShapeAlignment->button(ElementProp(c, "ShapeAlignment").toInt()))
        b->setChecked(true);
    FPos = c->ShapeValue();
    if (auto *b = rgShapePosition->button(FPos))
        b->setChecked(true);
    setSizeFieldsEnabled(!cbAutoSize->isChecked());

    buildCaptionPage(false);

    QVBoxLayout *frame = pageLayout(QStringLiteral("Рамка"));
    auto *ff = new QFormLayout;
    cbBVShape = new QComboBox(this);
    cbBVShape->addItems({QStringLiteral("Прямоугольник"), QStringLiteral("Рамка"),
                         QStringLiteral("Линия вверху"), QStringLiteral("Линия внизу"),
                         QStringLiteral("Линия слева"), QStringLiteral("Линия справа"),
                         QStringLiteral("<Без рамки>")});
    cbBVShape->setCurrentIndex(ElementProp(c, "BVShape").toInt());
    cbBVStyle = new QComboBox(this);
    cbBVStyle->addItems({QStringLiteral("Края углублены"), QStringLiteral("Края приподняты")});
    cbBVStyle->setCurrentIndex(ElementProp(c, "BVStyle").toInt());
    seFrame = new QSpinBox(this);
    seFrame->setRange(0, 10);
    seFrame->setValue(ElementProp(c, "FrameSize").toInt());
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
        if (on) {
            SetElementProp(FMyControl.get(), "AutoSize", true);
            showPictSize();
        }
        setSizeFieldsEnabled(!on);
    });
    connect(cbParentFontIn, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            SetElementProp(FMyControl.get(), "ParentFontIn", true);
            showPictSize();
        }
    });
    connect(rgShapePosition, &QButtonGroup::idClicked, this, [this](int i) {
        // Only width and height are exchanged.
        const ThvType o = FMyControl->hvType(TShapeValue(i));
        if (o != hvNo && FMyControl->TypeHV() != hvNo && FPos >= 0 &&
            o != FMyControl->hvType(TShapeValue(FPos))) {
            SwapSizeFields(seX, seY, seW, seH, false);
            FPos = i;
        }
    });
}

void TEdCurrentForm::showPictSize()
{
    if (auto *mc = dynamic_cast<TMyComponent *>(FMyControl.get())) {
        seW->setValue(mc->PctWidth());
        seH->setValue(mc->PctHeight());
    }
}

void TEdCurrentForm::bbSaveClick()
{
    TMyControl *c = FMyControl.get();
    applyCaptionPage();
    if (rgShapeAlignment->checkedId() >= 0)
        SetElementProp(c, "ShapeAlignment", rgShapeAlignment->checkedId());
    if (rgShapePosition->checkedId() >= 0)
        SetElementProp(c, "ShapeAlignPosition", rgShapePosition->checkedId());
    if (cbParentFontIn->isChecked())
        SetElementProp(c, "ParentFontIn", true);
    if (lFormat->text() == QStringLiteral("Формат :"))
        SetElementProp(c, "VFormat", mFormat->toPlainText());
    SetElementProp(c, "BVShape", cbBVShape->currentIndex());
    SetElementProp(c, "BVStyle", cbBVStyle->currentIndex());
    SetElementProp(c, "FrameSize", seFrame->value());
    TEdMyControlCompForm::bbSaveClick();
}
