/*
 * Edits direction, colour, pen width, mirroring and transparency, with the caption page in its
 * figure wording. Choosing a direction changes only the size fields; the element copy gets the
 * direction and the other values in bbSaveClick. FPos remembers the direction whose orientation
 * the size fields have.
 */
#include "properties/EdMyCompNew.h"

#include "elements/model/MyComp.h"
#include "properties/EdMyComp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QSpinBox>

TEdMyCompNewForm::TEdMyCompNewForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context)
    : TEdMyControlCompForm(AOwner, AMyControl, Context)
{
    addTextBox();
    TMyControl *c = FMyControl.get();
    auto *f = new QFormLayout;
    cbDirection = new QComboBox(this);
    cbDirection->setObjectName(QStringLiteral("cbDirection"));
    PArOfStr names = nullptr;
    const int last = c->GetTypeStr(names);
    if (names)
        for (int i = 0; i <= last && i < names->size(); ++i)
            cbDirection->addItem(names->at(i));
    FPos = int(c->Direction());
    SetComboKeeping(cbDirection, FPos);
    // Shape 0 stands for the whole element here: if it has no orientation, the direction can't be
    // changed. DirectionChanged relies on this and does not test for hvNo itself.
    cbDirection->setEnabled(c->hvType(TShapeValue(0)) != hvNo);
    cbColor = new QComboBox(this);
    auto *cc = dynamic_cast<TMyControlComp *>(c);
    FillColorCombo(cbColor, cc ? cc->NColor1() : -1);
    sePenWidth = new QSpinBox(this);
    sePenWidth->setObjectName(QStringLiteral("sePenWidth"));
    SetSpinKeeping(sePenWidth, 0, 100, ElementProp(c, "PenWidth").toInt());
    cbNegative = new QCheckBox(QStringLiteral("Отразить"), this);
    cbNegative->setChecked(ElementProp(c, "Negative").toBool());
    cbTransparent = new QCheckBox(QStringLiteral("Прозрачная"), this);
    cbTransparent->setChecked(c->Transparent());
    f->addRow(QStringLiteral("Вид :"), cbDirection);
    f->addRow(QStringLiteral("Цвет:"), cbColor);
    f->addRow(QStringLiteral("Толщина :"), sePenWidth);
    f->addRow(cbNegative);
    f->addRow(cbTransparent);
    FBody->addLayout(f);
    buildCaptionPage(true, true);
    // Connected after the combo is filled, so showing the stored direction swaps nothing.
    connect(cbDirection, &QComboBox::currentIndexChanged, this, &TEdMyCompNewForm::DirectionChanged);
}

void TEdMyCompNewForm::DirectionChanged(int Index)
{
    if (Index < 0)
        return;
    // Equal orientations leave the fields alone. Otherwise 60 x 30 becomes 30 x 60 with X and Y
    // kept, and FPos moves along, so going back restores 60 x 30. An unknown start direction
    // (below 0) also swaps.
    if (FPos < 0 || FMyControl->hvType(TDirection(Index)) != FMyControl->hvType(TDirection(FPos))) {
        SwapSizeFields(seX, seY, seW, seH, false);
        FPos = Index;
    }
}

void TEdMyCompNewForm::bbSaveClick()
{
    TMyControl *c = FMyControl.get();
    SetElementProp(c, "PenWidth", sePenWidth->value());
    if (cbDirection->currentIndex() >= 0)
        c->SetDirection(TDirection(cbDirection->currentIndex()));
    SetElementProp(c, "Negative", cbNegative->isChecked());
    c->SetTransparent(cbTransparent->isChecked());
    if (auto *cc = dynamic_cast<TMyControlComp *>(c); cc && cbColor->currentIndex() >= 0)
        cc->SetNColor1(cbColor->currentIndex());
    applyCaptionPage();
    TEdMyControlCompForm::bbSaveClick();
}
