/*
 * Adds a third colour to the form with two. Saving puts it into the copy and then goes through the
 * C2 save, which adds its own values.
 */
#include "properties/EdMyCompC3.h"

#include "elements/model/MyComp.h"
#include <QComboBox>
#include <QFormLayout>

TEdMyCompC3Form::TEdMyCompC3Form(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context)
    : TEdMyCompC2Form(AOwner, AMyControl, Context)
{
    auto *cc = dynamic_cast<TMyControlComp *>(FMyControl.get());
    cbColor3 = new QComboBox(this);
    cbColor3->setObjectName(QStringLiteral("cbColor3"));
    FillColorCombo(cbColor3, cc ? cc->NColor3() : -1);
    auto *f = new QFormLayout;
    f->addRow(QStringLiteral("Цвет 3:"), cbColor3);
    FBody->addLayout(f);
}

void TEdMyCompC3Form::bbSaveClick()
{
    // An index of -1 means no colour is selected, and the stored one stays.
    if (auto *cc = dynamic_cast<TMyControlComp *>(FMyControl.get()); cc && cbColor3->currentIndex() >= 0)
        cc->SetNColor3(cbColor3->currentIndex());
    TEdMyCompC2Form::bbSaveClick();
}
