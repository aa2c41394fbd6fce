/*
 * Offers a choice between two server and schema pairs as a modal question. FormActivate captions
 * the two radio buttons from the A and B sessions of FOracleBase and runs both at construction and
 * on every show, so captions are fresh each time the dialog opens. The caller reads ItemIndex
 * after the dialog has been accepted.
 */
#include "window/UChangeSRV.h"

#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

QString serverText(const TOracleSession *s)
{
    return QStringLiteral(" Сервер ") + s->DisplayDatabase() + QStringLiteral(".") +
           QStringLiteral(" Схема ") + s->LogonUsername;
}

} // namespace

TFChangeSRV::TFChangeSRV(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FChangeSRV"));
    setWindowTitle(QStringLiteral("Смена сервера"));
    rgSRVBox = new QGroupBox(QStringLiteral(" Изменить режим работы "), this);
    rgSRVBox->setObjectName(QStringLiteral("rgSRV"));
    rgSRV = new QButtonGroup(this);
    Item0 = new QRadioButton(rgSRVBox);
    Item1 = new QRadioButton(rgSRVBox);
    rgSRV->addButton(Item0, 0);
    rgSRV->addButton(Item1, 1);
    auto *items = new QVBoxLayout(rgSRVBox);
    items->addWidget(Item0);
    items->addWidget(Item1);
    bbSave = new QPushButton(QStringLiteral("Применить"), this);
    bbSave->setObjectName(QStringLiteral("bbSave"));
    BitBtn1 = new QPushButton(QStringLiteral("Выход"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(bbSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbSave);
    buttons->addWidget(BitBtn1);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(rgSRVBox);
    lay->addLayout(buttons);
    FormActivate();
}

// Returns the id given to addButton, 0 or 1, or -1 while no button is checked, which is the case
// when FOracleBase was null at construction.
int TFChangeSRV::ItemIndex() const
{
    return rgSRV->checkedId();
}

void TFChangeSRV::FormActivate()
{
    if (!FOracleBase)
        return;
    Item0->setText(serverText(FOracleBase->ADatabase));
    Item1->setText(serverText(FOracleBase->BDatabase));
    // Each activation falls back to the first item, so a choice from an earlier showing is not
    // carried over.
    Item0->setChecked(true);
}

void TFChangeSRV::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
    MoveFormToMouse(this);
}
