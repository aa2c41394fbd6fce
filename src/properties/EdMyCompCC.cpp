/*
 * Adds the "CircleCount" field to the ordinary element form and writes it to the copy before the
 * base save runs.
 */
#include "properties/EdMyCompCC.h"

#include "elements/model/MyComp.h"
#include <QFormLayout>
#include <QSpinBox>

TEdMyCompCCForm::TEdMyCompCCForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context)
    : TEdMyCompForm(AOwner, AMyControl, Context)
{
    seCircles = new QSpinBox(this);
    seCircles->setObjectName(QStringLiteral("seCircles"));
    // The field is set up for 1 to 3, and bbSaveClick writes its value back unconditionally.
    SetSpinKeeping(seCircles, 1, 3, ElementProp(FMyControl.get(), "CircleCount").toInt());
    auto *f = new QFormLayout;
    f->addRow(QStringLiteral("Количество обмоток:"), seCircles);
    FBody->addLayout(f);
}

void TEdMyCompCCForm::bbSaveClick()
{
    SetElementProp(FMyControl.get(), "CircleCount", seCircles->value());
    TEdMyCompForm::bbSaveClick();
}
