/*
 * Fills the generator's grid from two sources, the selected elements and the database.
 * FillRowsFromSelection comes first: it lays down one row per element and stores the element's
 * selection index in column 3, which GenRowElement later uses to get back from a row to its
 * element. The jump and CIM fillers depend on that column, while FillColumnsByTma depends on the
 * addresses in column 1. Addresses are sent in chunks as bind variables, and the records found are
 * matched to rows by address text.
 */
#include "addressing/generator/GenRead.h"

#include "addressing/generator/GenGrid.h"
#include "editor/SelComp.h"
#include "elements/kinds/Division.h"
#include "elements/kinds/vexText.h"
#include "elements/model/MyComp.h"
#include "foundation/db/OracleBase.h"

#include <QHash>

bool GenMainConnected()
{
    // The order of the tests matters: each pointer is checked before the next step goes through
    // it, so this can be asked before a session exists.
    return FOracleBase && FOracleBase->ADatabase && FOracleBase->ADatabase->Connected();
}

QStringList GenTmaValues(const QTableWidget *Grid)
{
    // Trimming serves the blank test alone; the cell's own text goes into the list, spaces
    // included. Duplicates and row order are kept.
    QStringList out;
    for (int r = 1; r <= GenRowCount(Grid); ++r) {
        const QString t = GenCell(Grid, 1, r);
        if (!t.trimmed().isEmpty())
            out << t;
    }
    return out;
}

QString GetTmaList(const QTableWidget *Grid)
{
    // With no addresses the result is just the quoted 0, so an IN list built from it is never
    // empty.
    QString s = QStringLiteral("'0'");
    for (const QString &t : GenTmaValues(Grid))
        s += QStringLiteral(",'") + t + QLatin1Char('\'');
    return s;
}

QList<QStringList> TmaChunks(const QStringList &Values)
{
    QList<QStringList> out;
    QStringList chunk{QStringLiteral("0")};
    // The length counted is that of the quoted list text, although the values themselves are later
    // bound and not quoted.
    int length = 4; // " '0'"
    for (const QString &v : Values) {
        // Tested before an address is added, so a chunk may run past 255 by its last address but
        // never splits one. With 8-character addresses each adds 11: the first chunk goes 4, 15,
        // ... 246, 257 and closes with 23 addresses after its "0".
        if (length >= 255) {
            out << chunk;
            chunk.clear();
            length = 0;
        }
        chunk << v;
        length += int(v.size()) + 3; // ",'v'"
    }
    // The last chunk always has a value: it is cleared just before another one is appended, and
    // with no addresses at all it still holds "0".
    out << chunk;
    return out;
}

int FillColumnsByTma(QTableWidget *Grid, const QString &Sql, int ACol, const QVariantMap &Vars)
{
    if (!GenMainConnected())
        return 0;
    // Keyed by address, so rows sharing an address are all filled from one record. If the
    // statements return several records for an address, the last one read wins.
    QHash<QString, QStringList> records;
    int statements = 0;
    for (const QStringList &chunk : TmaChunks(GenTmaValues(Grid))) {
        QStringList marks;
        TTuvakQuery q;
        for (int i = 0; i < chunk.size(); ++i)
            marks << QStringLiteral(":T%1").arg(i);
        // The copy keeps Sql intact for the next chunk. For the values "0" and "A1", "IN (##)"
        // becomes "IN (:T0,:T1)", and the loop below binds T0 and T1 in the same order.
        q.SetSQLText(QString(Sql).replace(QStringLiteral("##"), marks.join(QLatin1Char(','))));
        for (int i = 0; i < chunk.size(); ++i)
            q.SetVariable(QStringLiteral("T%1").arg(i), chunk.at(i));
        // Vars are bound again for each chunk because each has its own query. Their names must not
        // be of the form T0, T1 and so on, or they would replace an address.
        for (auto it = Vars.cbegin(); it != Vars.cend(); ++it)
            q.SetVariable(it.key(), it.value());
        // Counted before opening, so a statement that fails is part of the result.
        ++statements;
        // A failure stops further chunks, but the records already read are still written to the
        // grid below.
        if (!q.TuvakOpen())
            break;
        for (; !q.Eof(); q.Next()) {
            QStringList values;
            // Field 0 is the key, so values start at field 1. A statement must therefore select
            // the address first and its columns in grid order.
            for (int f = 1; f < q.FieldCount(); ++f)
                values << q.Field(f).AsString();
            records.insert(q.Field(0).AsString(), values);
        }
    }
    if (records.isEmpty())
        return statements;
    for (int r = 1; r <= GenRowCount(Grid); ++r) {
        const auto it = records.constFind(GenCell(Grid, 1, r));
        // A row without a record keeps its present cells, so old values stay unless they were
        // emptied beforehand, for instance with ClearColumnsFrom.
        if (it == records.constEnd())
            continue;
        // Field 1 goes to ACol + 1: with ACol 3 the first value lands in column 4.
        for (int i = 0; i < it->size(); ++i)
            SetGenCell(Grid, ACol + 1 + i, r, it->at(i));
    }
    return statements;
}

void ClearColumnsFrom(QTableWidget *Grid, int ACol)
{
    // The limit is the grid's own column count, not the page's, and cells already empty are not
    // written again.
    for (int r = 1; r <= GenRowCount(Grid); ++r)
        for (int c = ACol; c < Grid->columnCount(); ++c)
            if (!GenCell(Grid, c, r).isEmpty())
                SetGenCell(Grid, c, r, QString());
}

QString GenElementName(const TMyControl *Element)
{
    QString name;
    if (const auto *c = dynamic_cast<const TMyComponent *>(Element)) {
        // The part after "|" is cut first, so a line break there cannot affect the name. From the
        // rest, the text after the first line break is taken: "A\r\nB|C" gives "B".
        name = c->Hint().section(QLatin1Char('|'), 0, 0);
        const int crlf = name.indexOf(QStringLiteral("\r\n"));
        if (crlf >= 0)
            name = name.mid(crlf + 2);
        if (name.trimmed().isEmpty())
            name = c->Text();
    } else if (const auto *t = dynamic_cast<const TvexTextAll *>(Element)) {
        name = t->Caption();
    } else {
        // A null element also ends here, since both casts then yield null.
        name = QString(15, QLatin1Char('?'));
    }
    name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Each pass halves a run of spaces, so four passes bring a run of up to 16 down to one (16, 8,
    // 4, 2, 1).
    for (int i = 0; i < 4; ++i)
        name.replace(QStringLiteral("  "), QStringLiteral(" "));
    return name.trimmed();
}

void FillRowsFromSelection(QTableWidget *Grid, const TListOfSelect *Sel, TGenOrigin Origin)
{
    // A null selection is treated as an empty one and leaves no data rows.
    const int n = Sel ? Sel->Count() : 0;
    SetGenRowCount(Grid, n);
    for (int i = 0; i < n; ++i) {
        const TMyControl *e = Sel->Element(i);
        const int row = i + 1;
        int x = e ? e->Left() + Origin.X : 0, y = e ? e->Top() + Origin.Y : 0;
        if (const auto *c = dynamic_cast<const TMyComponent *>(e)) {
            SetGenCell(Grid, 1, row, c->TMA());
            SetGenCell(Grid, 6, row, c->KindLabel());
            // Elements with a picture show the position of the picture, which is offset from the
            // element's own corner.
            x += c->PctLeft();
            y += c->PctTop();
        } else {
            SetGenCell(Grid, 1, row, QString());
            if (const auto *t = dynamic_cast<const TvexTextAll *>(e))
                SetGenCell(Grid, 6, row, t->KindLabel());
        }
        SetGenCell(Grid, 2, row, GenElementName(e));
        // The index counts from 0 while rows count from 1. It is stored in the row so that the
        // element is still found after the rows are put in another order.
        SetGenCell(Grid, 3, row, QString::number(i));
        SetGenCell(Grid, 4, row, QString::number(x));
        SetGenCell(Grid, 5, row, QString::number(y));
    }
}

TMyControl *GenRowElement(const QTableWidget *Grid, const TListOfSelect *Sel, int Row)
{
    int index = -1;
    // The cell can hold any text or a number outside the selection, so both are checked before the
    // element is fetched. Callers must expect nullptr.
    if (!Sel || !GenRowIndex(Grid, Row, index) || index < 0 || index >= Sel->Count())
        return nullptr;
    return Sel->Element(index);
}

void FillJumpColumns(QTableWidget *Grid, const TListOfSelect *Sel)
{
    for (int r = 1; r <= GenRowCount(Grid); ++r) {
        TMyControl *e = GenRowElement(Grid, Sel, r);
        // The cast gives null for a missing element too, so e is used below only when it exists.
        // Cells that do not apply are blanked, which also removes the kind label left in column 6
        // by FillRowsFromSelection.
        const bool picture = dynamic_cast<const TMyComponent *>(e) != nullptr;
        SetGenCell(Grid, 6, r, picture ? QString::number(e->KadrX()) : QString());
        SetGenCell(Grid, 7, r, picture ? QString::number(e->KadrY()) : QString());
        const auto *line = dynamic_cast<const TDivision *>(e);
        SetGenCell(Grid, 8, r, line ? QString::number(line->CommonURI()) : QString());
    }
}

void FillCimColumns(QTableWidget *Grid, const TListOfSelect *Sel, bool Connected)
{
    // Replaces the X, Y and kind label put there by FillRowsFromSelection. It also leaves columns
    // 10 to 12 empty for rows whose key is not found below.
    ClearColumnsFrom(Grid, 4);
    for (int r = 1; r <= GenRowCount(Grid); ++r) {
        const auto *c = dynamic_cast<const TMyComponent *>(GenRowElement(Grid, Sel, r));
        if (!c)
            continue;
        // CP_, voltage, group type, group number, equipment kind, number.
        const int parts[6] = {c->CIMPart(6), c->CIMPart(1), c->CIMPart(2),
                              c->CIMPart(3), c->CIMPart(4), c->CIMPart(5)};
        for (int i = 0; i < 6; ++i)
            SetGenCell(Grid, 4 + i, r, QString::number(parts[i]));
        if (!Connected)
            continue;
        TTuvakQuery q;
        q.SetSQLText(QStringLiteral("SELECT KIND, NAME, TMA FROM CIM_CODE_EQUIPMENT WHERE\n"
                                    "(ID_VOLTAGE = :OIDV AND ID_TYPE_FG = :OIDF AND N_FG = :OIDFN\n"
                                    "AND ID_EQUIPMENT = :OIDE AND NUM = :OIDEN AND ID_CP = :OIDCP)"));
        // Same order as the parts above: names[0] belongs to column 4, names[5] to column 9.
        // SavePageSIM uses the same order, so a change here must be made there too.
        const char *names[6] = {"OIDCP", "OIDV", "OIDF", "OIDFN", "OIDE", "OIDEN"};
        for (int i = 0; i < 6; ++i)
            q.SetVariable(QLatin1String(names[i]), GenCellInt(Grid, 4 + i, r));
        // One query per row, and just the first record is shown when several share the key.
        if (q.TuvakOpen() && !q.Eof()) {
            SetGenCell(Grid, 10, r, q.Field(0).AsString());
            SetGenCell(Grid, 11, r, q.Field(1).AsString());
            SetGenCell(Grid, 12, r, q.Field(2).AsString());
        }
    }
}
