#include "telemetry/SelObject.h"

#include "foundation/VexDialogs.h"
#include "foundation/db/SelBase.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleHints>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

TF_SelObject::TF_SelObject(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SelObject"));
    setWindowTitle(QStringLiteral("Выберите объект"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    auto *lay = new QVBoxLayout(this);
    SelBase1 = new TSelBase;
    SelBase1->setObjectName(QStringLiteral("SelBase1"));
    SelBase1->SetInsert(false);
    lay->addWidget(SelBase1, 1);
    auto *row = new QHBoxLayout;
    BOK = new QPushButton(QStringLiteral("OK"));
    BCancel = new QPushButton(QStringLiteral("Отмена"));
    BOK->setObjectName(QStringLiteral("BOK"));
    BCancel->setObjectName(QStringLiteral("BCancel"));
    // Not the default: Enter in the lookup's edit only closes its list. Focused, OK takes Enter.
    BOK->setAutoDefault(true);
    row->addStretch();
    row->addWidget(BOK);
    row->addWidget(BCancel);
    lay->addLayout(row);
    connect(BOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click in the list chooses the row, then closes with OK. Its
    // first click chooses the row and folds the list: the second click then
    // arrives on what stands where the list was.
    connect(SelBase1->DBGrid(), &QTableWidget::cellDoubleClicked, this,
            [this] { QTimer::singleShot(0, this, &QDialog::accept); });
    connect(SelBase1->DBGrid(), &QTableWidget::cellClicked, this,
            [this] { FChoicePress = SelBase1->DBGrid()->isVisible() ? 0 : FListPress; });
    SelBase1->DBGrid()->viewport()->installEventFilter(this);
    // The folded list leaves its place to the panel and to its edit and
    // button, whichever stands there now.
    SelBase1->installEventFilter(this);
    for (QWidget *w : SelBase1->findChildren<QWidget *>())
        if (w != SelBase1->DBGrid() && !SelBase1->DBGrid()->isAncestorOf(w))
            w->installEventFilter(this);
    resize(360, 260);
}

bool TF_SelObject::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress && o == SelBase1->DBGrid()->viewport())
        FListPress = static_cast<QMouseEvent *>(e)->timestamp();
    // The double click whose first press chose in the list.
    if (e->type() == QEvent::MouseButtonDblClick && o != SelBase1->DBGrid()->viewport() && FChoicePress &&
        static_cast<QMouseEvent *>(e)->timestamp() - FChoicePress <=
            quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval())) {
        FChoicePress = 0;
        QTimer::singleShot(0, this, &QDialog::accept);
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TF_SelObject::SetLookup(const QString &TableName, const QString &CodeField, const QString &NameField)
{
    SelBase1->SetTable(TableName);
    SelBase1->SetFildID(CodeField);
    SelBase1->SetFildName(NameField);
    SelBase1->SetValID(-1);
}

int TF_SelObject::SelectCode(const QString &TableName, const QString &CodeField, const QString &NameField)
{
    SetLookup(TableName, CodeField, NameField);
    return ExecModal(this) == mrOk ? SelBase1->ValID() : -1;
}

int SelectObjectCode(const QString &TableName, const QString &CodeField, const QString &NameField,
                     QWidget *Parent)
{
    TF_SelObject f(Parent);
    return f.SelectCode(TableName, CodeField, NameField);
}
