/*
 * Adds an instruction number field to the text dialog and, on saving, stores it in lower case
 * before the text dialog's own save runs.
 */
#include "properties/EdVexInstr.h"

#include "elements/model/MyControl.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

TEdVexInstrForm::TEdVexInstrForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context)
    : TEdVexTextForm(AOwner, AMyControl, Context)
{
    // The hidden box also keeps the base save from touching the transparency.
    cbTransparent->hide();
    edInstr = new QLineEdit(FMyControl->KadrInstr(), this);
    edInstr->setObjectName(QStringLiteral("edInstr"));
    edInstr->setToolTip(QStringLiteral("Служебная Информация"));
    edInstr->setMaxLength(12);
    auto *f = new QFormLayout;
    f->addRow(QStringLiteral("№ инструкции :"), edInstr);
    FBody->addLayout(f);
}

void TEdVexInstrForm::bbSaveClick()
{
    FMyControl->SetKadrInstr(edInstr->text().toLower());
    TEdVexTextForm::bbSaveClick();
}
