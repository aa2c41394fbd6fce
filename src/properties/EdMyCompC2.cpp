/*
 * Adds a second colour and the "Regul" tick below the controls of TEdMyCompForm. The base
 * constructor has to run first, as it fills FBody; on saving, these two values go into the copy
 * before the base save.
 */
#include "properties/EdMyCompC2.h"

#include "elements/model/MyComp.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

TEdMyCompC2Form::TEdMyCompC2Form(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context)
    : TEdMyCompForm(AOwner, AMyControl, Context)
{
    auto *cc = dynamic_cast<TMyControlComp *>(FMyControl.get());
    cbColor2 = new QComboBox(this);
    cbColor2->setObjectName(QStringLiteral("cbColor2"));
    FillColorCombo(cbColor2, cc ? cc->NColor2() : -1);
    cbRegul = new QCheckBox(QStringLiteral("Стрелка"), this);
    cbRegul->setChecked(ElementProp(FMyControl.get(), "Regul").toBool());
    auto *f = new QFormLayout;
    f->addRow(QStringLiteral("Цвет 2:"), cbColor2);
    f->addRow(cbRegul);
    FBody->addLayout(f);
}

void TEdMyCompC2Form::bbSaveClick()
{
    // With no colour selected, or an element that is not a TMyControlComp, the second colour is
    // left as stored.
    if (auto *cc = dynamic_cast<TMyControlComp *>(FMyControl.get()); cc && cbColor2->currentIndex() >= 0)
        cc->SetNColor2(cbColor2->currentIndex());
    SetElementProp(FMyControl.get(), "Regul", cbRegul->isChecked());
    TEdMyCompForm::bbSaveClick();
}
