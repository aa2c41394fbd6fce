/*
 * Adds the picture's path, for reading only, and a transparency box to the common dialog; saving
 * puts the box's state into the working copy before the parent's save carries that copy to the
 * element.
 */
#include "properties/EdMyImage.h"

#include "elements/model/MyControl.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>

TEdMyImageForm::TEdMyImageForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context)
    : TEdObjsForm(AOwner, AMyControl, Context)
{
    setSizeFieldsEnabled(false);
    QString name = ElementProp(FMyControl.get(), "PictureName_").toString();
    // A stored name "pump" is shown as "pump.bmp", while "pump.png" stays as it is. The property
    // itself is not written.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".bmp");
    edFile = new QLineEdit(FContext.SchemeDir + QLatin1Char('/') + name, this);
    edFile->setObjectName(QStringLiteral("edFile"));
    edFile->setReadOnly(true);
    cbTransparent = new QCheckBox(QStringLiteral("Прозрачный"), this);
    cbTransparent->setChecked(FMyControl->Transparent());
    auto *f = new QFormLayout;
    f->addRow(QStringLiteral("Файл рисунка:"), edFile);
    f->addRow(cbTransparent);
    FBody->addLayout(f);
}

void TEdMyImageForm::bbSaveClick()
{
    FMyControl->SetTransparent(cbTransparent->isChecked());
    TEdObjsForm::bbSaveClick();
}
