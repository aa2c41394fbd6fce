/*
 * Extends the parent dialog with a figure choice and a border box for switch elements. Both are
 * filled from the working copy and written back to it before the parent's save runs.
 */
#include "properties/EdOffOn.h"

#include "elements/model/MyComp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

TEdOffOnForm::TEdOffOnForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context)
    : TEdMyCompNewForm(AOwner, AMyControl, Context)
{
    cbTransparent->setText(QStringLiteral("Прозрачный"));
    cbFigure = new QComboBox(this);
    cbFigure->setObjectName(QStringLiteral("cbFigure"));
    cbFigure->addItems({QStringLiteral("Рубильник"), QStringLiteral("Автомат"), QStringLiteral("Контактор"),
                        QStringLiteral("Отделитель"), QStringLiteral("Короткозамыкатель"),
                        QStringLiteral("Выключатель нагрузки")});
    // The property holds the item's position in this list, so the order of the items must not
    // change. A value outside 0..5 selects nothing.
    SetComboKeeping(cbFigure, ElementProp(FMyControl.get(), "OnOffType").toInt());
    cbBorder = new QCheckBox(QStringLiteral("Объемный"), this);
    if (auto *mc = dynamic_cast<TMyComponent *>(FMyControl.get()))
        cbBorder->setChecked(mc->Border());
    auto *f = new QFormLayout;
    f->addRow(QStringLiteral("Фигура :"), cbFigure);
    f->addRow(cbBorder);
    FBody->addLayout(f);
}

void TEdOffOnForm::bbSaveClick()
{
    // No selection means the stored figure was not in the list; skipping the write keeps it.
    if (cbFigure->currentIndex() >= 0)
        SetElementProp(FMyControl.get(), "OnOffType", cbFigure->currentIndex());
    if (auto *mc = dynamic_cast<TMyComponent *>(FMyControl.get()))
        mc->SetBorder(cbBorder->isChecked());
    TEdMyCompNewForm::bbSaveClick();
}
