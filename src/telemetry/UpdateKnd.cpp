/*
 * Offers the signal kinds of NAME_KND in a combo box and writes the text in KodeString to the
 * chosen row's CURRENT_DESIGN. The constructor builds the window and fills the list, so the caller
 * has to set KodeString between construction and the click on the apply button. That click runs
 * Apply, and the dialog is accepted only when Apply returns true; otherwise it stays open with the
 * choice intact.
 */
#include "telemetry/UpdateKnd.h"

#include "foundation/ErrorOra.h"
#include "foundation/db/OracleBase.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TF_UpdateKnd::TF_UpdateKnd(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_UpdateKnd"));
    setWindowTitle(QStringLiteral("Выбор отображения вида сигнала"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setProperty("HelpContext", 62900);
    auto *lay = new QVBoxLayout(this);
    CBKind = new QComboBox;
    CBKind->setObjectName(QStringLiteral("CBKind"));
    CBKind->setToolTip(QStringLiteral("Выберите к какому объекту относится ТМА"));
    CBKind->setMaxVisibleItems(15);
    lay->addWidget(CBKind);
    auto *row = new QHBoxLayout;
    BOK = new QPushButton(QStringLiteral("Применить"));
    BCancel = new QPushButton(QStringLiteral("Отмена"));
    BOK->setObjectName(QStringLiteral("BOK"));
    BCancel->setObjectName(QStringLiteral("BCancel"));
    row->addStretch();
    row->addWidget(BOK);
    row->addWidget(BCancel);
    lay->addLayout(row);
    connect(BOK, &QPushButton::clicked, this, [this] {
        if (Apply())
            accept();
    });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT KIND, NAME FROM NAME_KND ORDER BY NAME"));
    try {
        // Each name carries its KIND as item data, so the order by name has no bearing on which
        // row is updated.
        for (q.Execute(); !q.Eof(); q.Next())
            CBKind->addItem(q.FieldAsString(QStringLiteral("NAME")),
                            q.FieldAsInteger(QStringLiteral("KIND")));
    } catch (...) {
        // The list stays as far as it came.
    }
    resize(360, 90);
}

// The index is -1 for an empty list; the test keeps that case apart from a real kind 0, which
// toInt would also give for missing data.
int TF_UpdateKnd::ChosenKind() const
{
    return CBKind->currentIndex() < 0 ? -1 : CBKind->currentData().toInt();
}

bool TF_UpdateKnd::Apply()
{
    if (ChosenKind() < 0)
        return false;
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("UPDATE NAME_KND SET CURRENT_DESIGN = :DESIGN WHERE KIND = :KIND"));
    q.SetVariable(QStringLiteral("DESIGN"), KodeString);
    q.SetVariable(QStringLiteral("KIND"), ChosenKind());
    return q.TuvakExecSQL(true);
}
