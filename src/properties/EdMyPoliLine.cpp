/*
 * Edits thickness and colour of a polyline in the working copy while the element itself wears a
 * highlight colour. The base constructor fills the copy before the highlight is set, and the real
 * colour is also kept in two fields. The element gets it back on save, on cancel or at the latest
 * in the destructor.
 */
#include "properties/EdMyPoliLine.h"

#include "elements/model/MyPoliLine.h"

#include <QComboBox>
#include <QFormLayout>
#include <QSpinBox>

TEdMyPoliLineForm::TEdMyPoliLineForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context)
    : TEdMyControlCompForm(AOwner, AMyControl, Context)
{
    setSizeFieldsEnabled(false);
    // The highlight is not the element's colour: the copy keeps the real one.
    FColor = AMyControl->Color();
    FParentColor = AMyControl->ParentColor();
    AMyControl->SetColor(RGBColor(0, 255, 255));
    AMyControl->Invalidate();
    auto *f = new QFormLayout;
    seSize = new QSpinBox(this);
    seSize->setObjectName(QStringLiteral("seSize"));
    seSize->setRange(1, 100);
    if (auto *p = dynamic_cast<TMyPoliLine *>(FMyControl.get()))
        SetSpinKeeping(seSize, 1, 100, p->Size());
    cbColor = new QComboBox(this);
    cbColor->setObjectName(QStringLiteral("cbColor"));
    auto *cc = dynamic_cast<TMyControlComp *>(FMyControl.get());
    FillColorCombo(cbColor, cc ? cc->NColor1() : -1);
    f->addRow(QStringLiteral("Толщина :"), seSize);
    f->addRow(QStringLiteral("Цвет :"), cbColor);
    FBody->addLayout(f);
}

TEdMyPoliLineForm::~TEdMyPoliLineForm()
{
    restoreElement();
}

// Reached from the common save, from done() and from the destructor; the flag lets the first call
// do the work and turns later ones into no-ops.
void TEdMyPoliLineForm::restoreElement()
{
    if (FRestored)
        return;
    FRestored = true;
    TmpMyControl->SetColor(FColor);
    TmpMyControl->SetParentColor(FParentColor);
    TmpMyControl->Invalidate();
}

void TEdMyPoliLineForm::bbSaveClick()
{
    FMyControl->SetColor(FColor);
    FMyControl->SetParentColor(FParentColor);
    if (auto *p = dynamic_cast<TMyPoliLine *>(FMyControl.get()))
        p->SetSize(seSize->value());
    // With no colour selected the copy keeps its stored index.
    if (auto *cc = dynamic_cast<TMyControlComp *>(FMyControl.get()); cc && cbColor->currentIndex() >= 0)
        cc->SetNColor1(cbColor->currentIndex());
    TEdMyControlCompForm::bbSaveClick();
}
