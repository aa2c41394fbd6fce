/*
 * Lets the user pick a subgroup for a kind of equipment and rebuilds the equipment's property rows
 * from that subgroup's template. SelectSubKind runs the dialog: myShow loads the subgroups as
 * radio buttons, and ShowTemplate lists the properties of the chosen one. ChangeSubkind then
 * deletes the old rows, calls InsertNew for the new ones and lets the caller write values, all in
 * one transaction. InsertNew neither commits nor rolls back, so its caller must do that. Codes,
 * Names and the button ids share one index, and ItemIndex points into it.
 */
#include "telemetry/uSetSubkind.h"

#include "foundation/ErrorOra.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "telemetry/Passport.h"
#include "telemetry/TmaLock.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace
{

// Runs one writing statement with its variables. A write that was skipped is turned into an
// exception, so that ChangeSubkind rolls back and does not report a change that was not stored.
void execWrite(TTuvakQuery &q, const QString &sql, const QVariantMap &vars)
{
    q.SetSQLText(sql);
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
        q.SetVariable(it.key(), it.value());
    q.Execute();
    if (q.WriteSkipped())
        throw EOracleError(0, QStringLiteral("Запись в базу данных выключена"));
}

} // namespace

TfmSubKind::TfmSubKind(QWidget *parent) : TMForm(parent)
{
    setObjectName(QStringLiteral("fmSubKind"));
    setWindowTitle(QStringLiteral("Выбор подгруппы"));
    // These flags ask for a title bar without a close button, which leaves the two buttons as the
    // visible ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    bbOk = new QPushButton(QStringLiteral("Сохранить и закрыть"), this);
    bbOk->setObjectName(QStringLiteral("bbOk"));
    bbCancel = new QPushButton(QStringLiteral("Закрыть без изменений"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    top->addWidget(bbOk);
    top->addWidget(bbCancel);
    top->addStretch();
    root->addLayout(top);
    auto *split = new QSplitter(this);
    rgKind = new QWidget(split);
    rgKind->setObjectName(QStringLiteral("rgKind"));
    FKindLayout = new QVBoxLayout(rgKind);
    // The stretch stays last in the layout: myShow inserts the buttons by index in front of it,
    // which keeps them together at the top.
    FKindLayout->addStretch();
    Group = new QButtonGroup(this);
    sgGrid1 = new QTableWidget(0, 1, split);
    sgGrid1->setObjectName(QStringLiteral("sgGrid1"));
    sgGrid1->setHorizontalHeaderLabels({QStringLiteral("Параметры подгруппы")});
    sgGrid1->horizontalHeader()->setStretchLastSection(true);
    sgGrid1->verticalHeader()->setVisible(false);
    sgGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    split->addWidget(rgKind);
    split->addWidget(sgGrid1);
    root->addWidget(split, 1);
    connect(bbOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    // idClicked comes from a user's click and not from setChecked, so ShowTemplate can check a
    // button without being called again.
    connect(Group, &QButtonGroup::idClicked, this, [this](int id) { ShowTemplate(id); });
    resize(560, 360);
    TTempTmp(this).LoadBounds();
    AfterConstruction();
}

TfmSubKind::~TfmSubKind()
{
    TTempTmp::SaveBoundsOnDestroy(this);
}

// Starts by dropping the buttons and lists of an earlier call, so the form can be shown again for
// another kind. Returns false when the query fails or finds no subgroup, and ItemIndex is then -1.
bool TfmSubKind::myShow(int kind)
{
    // buttons() returns a list by value, so removing buttons from the group does not disturb the
    // loop.
    for (QAbstractButton *b : Group->buttons()) {
        Group->removeButton(b);
        delete b;
    }
    Names.clear();
    Codes.clear();
    ItemIndex = -1;
    TTuvakQuery q;
    // The inner query keeps out subgroups that have no template rows, as there would be nothing to
    // insert for them.
    q.SetSQLText(QStringLiteral(
        "SELECT DISTINCT SUB_KIND, NAME_PSK FROM PRIBOR_SUB_KIND WHERE GR_KIND = :K "
        "AND SUB_KIND IN (SELECT DISTINCT GR_KIND FROM PROP_IN_PRIBOR_DEF) ORDER BY SUB_KIND"));
    q.SetVariable(QStringLiteral("K"), QString::number(kind));
    if (!q.TuvakOpen())
        return false;
    for (; !q.Eof(); q.Next()) {
        Codes << q.FieldAsString(QStringLiteral("SUB_KIND"));
        Names << q.FieldAsString(QStringLiteral("NAME_PSK"));
        auto *rb = new QRadioButton(Names.last(), rgKind);
        // The code has just been appended, so size minus one is its index: the first button gets
        // id 0 and layout position 0.
        Group->addButton(rb, int(Codes.size()) - 1);
        FKindLayout->insertWidget(int(Codes.size()) - 1, rb);
        rb->setMinimumHeight(35);
    }
    if (Codes.isEmpty())
        return false;
    // Preselects the current subgroup if this kind has it, otherwise the first one, so a choice
    // exists before the user clicks.
    const int cur = Codes.indexOf(CurrentSubKind);
    ShowTemplate(cur >= 0 ? cur : 0);
    return true;
}

// Makes a subgroup the current choice and lists its properties. An index outside Codes is ignored.
void TfmSubKind::ShowTemplate(int index)
{
    if (index < 0 || index >= Codes.size())
        return;
    // Set before the query, so the choice stands even if the list of properties cannot be read.
    ItemIndex = index;
    if (QAbstractButton *b = Group->button(index))
        b->setChecked(true);
    sgGrid1->setRowCount(0);
    TTuvakQuery q;
    q.SetSQLText(
        QStringLiteral("SELECT R.NAME_PROP, D.N_PP, R.GR_KIND FROM PRIBOR_PROPERTY R, PROP_IN_PRIBOR_DEF D "
                       "WHERE D.GR_KIND = :CODE AND D.ID_PRIB_PROP = R.ID_PRIB_PROP ORDER BY D.N_PP"));
    q.SetVariable(QStringLiteral("CODE"), Codes[index]);
    if (!q.TuvakOpen())
        return;
    QStringList names;
    // A property is listed if its own GR_KIND text contains this code, and a repeated name is
    // shown once, at its first place in the N_PP order.
    for (; !q.Eof(); q.Next())
        if (GrKindHasCode(q.FieldAsString(QStringLiteral("GR_KIND")), Codes[index]) &&
            !names.contains(q.FieldAsString(QStringLiteral("NAME_PROP"))))
            names << q.FieldAsString(QStringLiteral("NAME_PROP"));
    sgGrid1->setRowCount(int(names.size()));
    for (int i = 0; i < names.size(); ++i)
        sgGrid1->setItem(i, 0, new QTableWidgetItem(names[i]));
}

// Returns the chosen code, or an empty string when there was nothing to choose from or the dialog
// was cancelled.
QString TfmSubKind::SelectSubKind(int kind)
{
    if (!myShow(kind))
        return {};
    if (ExecModal(this) == mrCancel || ItemIndex < 0)
        return {};
    return Codes.value(ItemIndex);
}

// Copies the template rows of a subgroup into the passport of tma and returns their number, 0 for
// an empty code. The template is read and checked in full before the first insert, so a default
// that is too wide raises its error before this method has written anything. With fillFromPattern
// false the rows are created without a value.
int TfmSubKind::InsertNew(const QString &tma, const QString &subKind, bool fillFromPattern)
{
    if (subKind.isEmpty())
        return 0;
    TTuvakQuery q;
    // The left join keeps template rows whose property is not in the dictionary; just their name
    // comes back empty.
    q.SetSQLText(QStringLiteral("SELECT D.ID_PRIB_PROP, D.PROP_DEF_VALUE, D.N_PP, R.NAME_PROP "
                                "FROM PROP_IN_PRIBOR_DEF D LEFT JOIN PRIBOR_PROPERTY R "
                                "ON R.ID_PRIB_PROP = D.ID_PRIB_PROP WHERE D.GR_KIND = :CODE ORDER BY D.N_PP"));
    q.SetVariable(QStringLiteral("CODE"), subKind);
    q.Execute();
    struct Row {
        int Id, NPP;
        QString Def;
    };
    QList<Row> rows;
    for (; !q.Eof(); q.Next()) {
        rows << Row{q.FieldAsInteger(QStringLiteral("ID_PRIB_PROP")),
                    q.FieldAsInteger(QStringLiteral("N_PP")),
                    q.FieldAsString(QStringLiteral("PROP_DEF_VALUE"))};
        // A template another program wrote may be wider than the passport's column.
        if (fillFromPattern)
            if (const QString why = PassportWidthText(q.FieldAsString(QStringLiteral("NAME_PROP")), rows.last().Def);
                !why.isEmpty())
                throw std::runtime_error(why.toStdString());
    }
    TTuvakQuery w;
    for (const Row &r : rows) {
        QVariantMap v{{QStringLiteral("pID_PRIB_PROP"), r.Id},
                      {QStringLiteral("pTMA"), tma},
                      {QStringLiteral("pGR_KIND"), subKind},
                      {QStringLiteral("pN_PP"), r.NPP}};
        if (fillFromPattern) {
            // Added in this branch alone, because the other statement has no such variable to
            // bind.
            v.insert(QStringLiteral("pPROP_VALUE"), r.Def);
            execWrite(
                w,
                QStringLiteral("INSERT INTO PROP_IN_PRIBOR (ID_PRIBOR_PROP, PROP_VALUE, TMA, GR_KIND, N_PP) "
                               "VALUES (:pID_PRIB_PROP, :pPROP_VALUE, :pTMA, :pGR_KIND, :pN_PP)"),
                v);
        } else {
            execWrite(w,
                      QStringLiteral("INSERT INTO PROP_IN_PRIBOR (ID_PRIBOR_PROP, TMA, GR_KIND, N_PP) "
                                     "VALUES (:pID_PRIB_PROP, :pTMA, :pGR_KIND, :pN_PP)"),
                      v);
        }
    }
    return int(rows.size());
}

// Asks for a subgroup and a confirmation, then makes the change. False means that the user backed
// out or the change was rolled back. Both callbacks may be empty: writeValues runs inside the
// transaction, so an exception from it undoes the whole change, while showPassp runs after the
// commit.
bool TfmSubKind::ChangeSubkind(int kind, const QString &tma, const std::function<void()> &writeValues,
                               const std::function<void()> &showPassp, QWidget *parent)
{
    TfmSubKind f(parent);
    const QString code = f.SelectSubKind(kind);
    if (code.isEmpty())
        return false;
    if (MessageDlgAtMouse(QStringLiteral("Вы действительно хотите изменить подгруппу?"), mtConfirmation,
                          {mbYes, mbNo}, 0) != mrYes)
        return false;
    TTuvakQuery q;
    try {
        LockParameterRow(tma);
        // Properties of the new template: their albums and tables stay.
        QSet<int> kept;
        q.SetSQLText(QStringLiteral("SELECT ID_PRIB_PROP FROM PROP_IN_PRIBOR_DEF WHERE GR_KIND = :CODE"));
        q.SetVariable(QStringLiteral("CODE"), code);
        q.Execute();
        for (; !q.Eof(); q.Next())
            kept << q.Field(0).AsInteger();
        // Types are read before the delete below, because the query finds the properties through
        // the very rows that are about to go.
        QList<QPair<int, int>> old; // property, type
        q.SetSQLText(
            QStringLiteral("SELECT P.ID_PRIBOR_PROP, R.TYPE_PROP FROM PROP_IN_PRIBOR P, PRIBOR_PROPERTY R "
                           "WHERE P.TMA = :TMA AND P.ID_PRIBOR_PROP = R.ID_PRIB_PROP"));
        q.SetVariable(QStringLiteral("TMA"), tma);
        q.Execute();
        for (; !q.Eof(); q.Next())
            old << qMakePair(q.Field(0).AsInteger(), q.Field(1).AsInteger());
        execWrite(q, QStringLiteral("DELETE FROM PROP_IN_PRIBOR WHERE TMA = :TMA"),
                  {{QStringLiteral("TMA"), tma}});
        // Removes the albums and tables of properties the new template lacks. With old properties
        // 5 and 9 as albums and 7 as a table, and 5 in the new template, the data of 7 and 9 is
        // deleted and the album of 5 stays.
        for (const auto &p : old) {
            if (kept.contains(p.first))
                continue;
            if (p.second == ptAlbum)
                execWrite(q, QStringLiteral("DELETE FROM PRIBOR_BMP WHERE TMA = :TMA AND ID_PROP = :P"),
                          {{QStringLiteral("TMA"), tma}, {QStringLiteral("P"), p.first}});
            else if (p.second == ptTable)
                execWrite(q, QStringLiteral("DELETE FROM TABLE_IN_PRIBOR WHERE ID_TABLE = :pID_TABLE"),
                          {{QStringLiteral("pID_TABLE"), tma + QLatin1Char('.') + QString::number(p.first)}});
        }
        // Must follow the delete, which would otherwise remove the new rows as well, and precede
        // writeValues, so that the new rows are there when it runs.
        InsertNew(tma, code, false);
        if (writeValues)
            writeValues();
        FOracleBase->Commit_();
    } catch (const std::exception &e) {
        FOracleBase->Rollback_();
        ShowErrorDetails(QStringLiteral("Подгруппа не изменена!"),
                         ExceptionText(e) + QStringLiteral("\r\n") + q.SQLText());
        return false;
    }
    // Changed after the commit, so a failed attempt leaves the former subgroup as the current one.
    CurrentSubKind = code;
    if (showPassp)
        showPassp();
    return true;
}
