/*
 * Lists the control points from NAME_CP by name and hands the chosen one's code to the commands
 * the opener has set. FillList loads the list when the dialog is built, ChosenCP cuts the code out
 * of the current item, and each button passes it to SelectCP or SelectAllCP.
 */
#include "telemetry/SelCp.h"

#include "foundation/ErrorOra.h"
#include "foundation/db/OracleBase.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFSelCp::TFSelCp(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FSelCp"));
    setWindowTitle(QStringLiteral("Работа с КП"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setProperty("HelpContext", 62100);
    auto *lay = new QVBoxLayout(this);
    CB1 = new QComboBox;
    CB1->setObjectName(QStringLiteral("CB1"));
    lay->addWidget(CB1);
    auto *row = new QHBoxLayout;
    BRemove = new QPushButton(QStringLiteral("Убрать"));
    BKeep = new QPushButton(QStringLiteral("Оставить"));
    BAll = new QPushButton(QStringLiteral("Выбрать все"));
    BRemove->setObjectName(QStringLiteral("BRemove"));
    BKeep->setObjectName(QStringLiteral("BKeep"));
    BAll->setObjectName(QStringLiteral("BAll"));
    for (QPushButton *b : {BRemove, BKeep, BAll})
        row->addWidget(b);
    lay->addLayout(row);
    // The command is read at the moment of the click, so the opener can replace it while the
    // dialog lives; with none set the button does nothing.
    connect(BRemove, &QPushButton::clicked, this, [this] {
        if (SelectCP)
            SelectCP(ChosenCP(), false);
    });
    connect(BKeep, &QPushButton::clicked, this, [this] {
        if (SelectCP)
            SelectCP(ChosenCP(), true);
    });
    connect(BAll, &QPushButton::clicked, this, [this] {
        if (SelectAllCP)
            SelectAllCP(ChosenCP());
    });
    FillList();
}

void TFSelCp::FillList()
{
    CB1->clear();
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT CP, NAME FROM NAME_CP ORDER BY NAME"));
    try {
        for (q.Execute(); !q.Eof(); q.Next())
            // The list shows the name; the item keeps "CP=NAME".
            CB1->addItem(q.FieldAsString(QStringLiteral("NAME")),
                         q.FieldAsString(QStringLiteral("CP")) + QLatin1Char('=') +
                             q.FieldAsString(QStringLiteral("NAME")));
    } catch (const std::exception &e) {
        // Rows read before the error stay in the list.
        ShowErrorDetails(ExceptionText(e), q.SQLText());
    }
}

QString TFSelCp::ChosenCP() const
{
    const QString item = CB1->currentData().toString();
    // Cuts at the first equals sign, so a name may contain one too: 12=A=B gives 12. With no item
    // the text is empty and so is the code.
    return item.left(item.indexOf(QLatin1Char('='))).trimmed();
}

void TFSelCp::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    CB1->setFixedWidth(contentsRect().width() - layout()->contentsMargins().left() -
                       layout()->contentsMargins().right());
}
