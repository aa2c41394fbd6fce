/*
 * Moves data between the elements of a scheme and the database rows of their parameters. It builds
 * a column layout of value elements from the rows of one control point, gives new TMA codes with
 * rows in MAIN to selected elements, creates control points from the hints of selected elements,
 * and writes a script of substations. The two methods that write rows do so inside inTransaction,
 * so a failure rolls back the database and restores the elements. Every statement goes through
 * TStatement, which leaves its text in lastSQL for the error report. That text is shared by the
 * whole file.
 */
#include "window/ParameterRows.h"

#include "editor/MScrBx.h"
#include "editor/SelComp.h"
#include "elements/kinds/Current.h"
#include "elements/kinds/Division.h"
#include "foundation/db/DBUtils.h"
#include "foundation/db/OracleBase.h"
#include "foundation/vexUtils.h"
#include "platform/core/AnsiText.h"
#include "platform/core/IniFile.h"
#include "platform/db/DbHelpers.h"
#include "platform/db/OracleQuery.h"
#include "platform/db/OracleSession.h"
#include "telemetry/SelObject.h"
#include "topology/Topology.h"

#include <QFile>

#include <algorithm>
#include <array>

// A variable holding a callable, so another chooser can be put in its place. By default it passes
// the three names on to SelectObjectCode.
TSelectObjectCode PickObjectCode = [](const QString &Table, const QString &CodeField, const QString &NameField) {
    return SelectObjectCode(Table, CodeField, NameField);
};

namespace
{

const QString CRLF = QStringLiteral("\r\n");

// The statement last prepared, for the error report of a failed run.
QString lastSQL;

// A query bound to its session and text on construction. It also notes the text in lastSQL, so
// preparing a second statement before the first has run makes the report name the second.
struct TStatement {
    TOracleQuery Q;
    explicit TStatement(TOracleSession *S, const QString &SQL)
    {
        Q.Session = S;
        Q.SetSQLText(SQL);
        lastSQL = SQL;
    }
};

// A new number from a sequence of the structure; a sequence behind the rows
// already there (a database filled by hand) is moved past them first.
qint64 newId(TOracleSession *S, const QString &Sequence, const QString &Table, const QString &Column)
{
    qint64 id = NextSequenceValue(*S, Sequence);
    TStatement max(S, QStringLiteral("SELECT MAX(%1) M FROM %2").arg(Column, CheckedTableName(Table)));
    max.Q.Execute();
    // MAX over an empty table still gives one row, with a null in it, and the number from the
    // sequence then stands.
    if (!max.Q.Eof() && !max.Q.FieldIsNull(QStringLiteral("M"))) {
        const qint64 top = qint64(max.Q.FieldAsFloat(QStringLiteral("M")));
        // With 5 from the sequence and 40 as the highest number in the table, the sequence
        // restarts at 41 and the second call delivers the id to use. A sequence already ahead is
        // left alone.
        if (id <= top) {
            RestartSequence(*S, Sequence, top + 1);
            id = NextSequenceValue(*S, Sequence);
        }
    }
    return id;
}

// NAME_CP is our view of CIM_NAME_CP; in a dispatch database it is a table.
QString controlPointTable(TOracleSession *S)
{
    return EngineViewExists(*S, QStringLiteral("NAME_CP")) ? QStringLiteral("CIM_NAME_CP")
                                                           : QStringLiteral("NAME_CP");
}

// Returns a list of its own with the selected elements in selection order. Controls of other
// classes are left out, and a canvas without a selection list gives an empty result.
QList<TMyComponent *> selectedComponents(TMSB *Canvas)
{
    QList<TMyComponent *> out;
    if (!Canvas->ListOfSelect)
        return out;
    for (int i = 0; i < Canvas->ListOfSelect->Count(); ++i)
        if (auto *c = dynamic_cast<TMyComponent *>(Canvas->ListOfSelect->GetControl(i)))
            out << c;
    return out;
}

bool hasKindFlag(const TMyControl *C, TMyKindFlag F)
{
    return C->MyKindFlags().contains(F);
}

// The element that carries the power object of C, or null.
TMyComponent *carrierOf(TMyScrollBox *Canvas, TMyComponent *C)
{
    // The nearest owner wins: the element itself if it is a line, a bus or a power transformer,
    // then the line it belongs to, then a bus at its first join, then a joined transformer.
    if (hasKindFlag(C, mkfLine) || hasKindFlag(C, mkfBus) || IsPowerTransformer(C))
        return C;
    const TSchemeTopology *topo = Canvas->Topology();
    TMyComponent *line = nullptr;
    int section = 0;
    if (topo->FindLine(C, line, section, flfAll) && line)
        return line;
    // The count is checked first, so join 0 is asked for only when there is one.
    if (topo->GetJoinCount(C, 0) > 0)
        if (TMyComponent *j = topo->GetJoinResource(C, 0, 0); j && hasKindFlag(j, mkfBus))
            return j;
    return topo->FindJoinTrans(C, true);
}

} // namespace

// ---------------------------------------------------------------- table frame

QList<TMyComponent *> GenerateTableFrame(TMyScrollBox *Canvas, TOracleSession *Session, int CP, int Height,
                                         const std::function<void(TMyComponent *)> &Place)
{
    // Works in two passes. The first creates an element for each row and collects the largest
    // sizes, the second gives all of them those sizes and sets them out in columns. An unknown CP
    // returns an empty list before anything is created.
    QList<TMyComponent *> made;
    TStatement name(Session, QStringLiteral("SELECT NAME FROM NAME_CP WHERE CP=:CP"));
    name.Q.SetVariable(QStringLiteral("CP"), CP);
    name.Q.Execute();
    if (name.Q.Eof())
        return made;
    const QString object = name.Q.FieldAsString(QStringLiteral("NAME"));
    TStatement rows(Session,
                    QStringLiteral("SELECT TMA, MAIN.NAME NAME, MAIN.KIND KIND, NAME_KND.NAME KIND_NAME, "
                                   "SOFT_VAL\r\nFROM MAIN, NAME_KND\r\n"
                                   "WHERE SUBSTR(TMA,1,1) IN ('0','1','8','9')\r\n"
                                   "AND MAIN.KIND=NAME_KND.KIND\r\nAND CP=:CP\r\n"
                                   "ORDER BY SUBSTR(TMA,1,1), MAIN.KIND, MAIN.NAME"));
    rows.Q.SetVariable(QStringLiteral("CP"), CP);
    rows.Q.Execute();
    int H = 0, pctW = 0, pctH = 0;
    QList<TCurrent *> elements;
    for (; !rows.Q.Eof(); rows.Q.Next()) {
        auto *e = new TCurrent(Canvas);
        const QString tma = rows.Q.FieldAsString(QStringLiteral("TMA"));
        const QString param = rows.Q.FieldAsString(QStringLiteral("NAME"));
        e->SetTMA(tma);
        e->SetMyHint(object + CRLF + param);
        e->SetText(param);
        e->SetAlignText(atLeft);
        e->SetTxtVisible(true);
        e->SetOwnValue(rows.Q.FieldAsFloat(QStringLiteral("SOFT_VAL")));
        e->SetBVShape(bsFrame);
        // Only codes beginning with 0 or 9 get the on and off words. Those with 1 or 8 keep the
        // element's own number format.
        if (tma.startsWith(QLatin1Char('0')) || tma.startsWith(QLatin1Char('9')))
            e->SetVFormat(QStringLiteral("Вкл;;Откл"));
        // The common sizes are known only after the last row, which is why nothing is positioned
        // in this loop.
        H = std::max(H, e->Height());
        pctW = std::max(pctW, e->PctWidth());
        pctH = std::max(pctH, e->PctHeight());
        elements << e;
        made << e;
    }
    int x = 8, y = 8, columnWidth = 0;
    QList<TCurrent *> column;
    // Aligns a finished column to the right edge x, which the caller has already moved on. Only
    // here do the elements get their parent and reach Place, when their position and size are
    // settled.
    auto placeColumn = [&] {
        for (TCurrent *e : column) {
            e->SetLeft(x - e->Width());
            e->SetParent(Canvas);
            if (Place)
                Place(e);
        }
        column.clear();
    };
    for (TCurrent *e : elements) {
        e->SetTop(y);
        e->SetAutoSize(false);
        e->SetPctWidth(pctW);
        e->SetPctHeight(pctH);
        columnWidth = std::max(columnWidth, e->Width());
        column << e;
        y += H + 4;
        // The test asks whether one more element still fits. With H = 20 and Height = 100 the tops
        // are 8, 32, 56 and 80, then y = 104 exceeds 80 and closes the column. As it comes after
        // the placing, even a very low frame gets one element per column.
        if (y > Height - H) {
            // With elements 60 wide, x goes from 8 to 80 and they stand at 20. The next column has
            // its right edge at 152 and its left at 92, which leaves a gap of 12.
            x += columnWidth + 12;
            placeColumn();
            y = 8;
            columnWidth = 0;
        }
    }
    // The last column is usually not full and is placed here. If the loop has just closed one,
    // column is empty and the call does nothing.
    x += columnWidth + 12;
    placeColumn();
    return made;
}

// ---------------------------------------------------------------- TMAs into MAIN

QString DispatchAbbreviation(const QString &R, const QString &MyHint, bool IsLine, bool IsPowerTransformer)
{
    // The rules run from the most telling to the weakest and the first match wins. A measured
    // quantity in brackets comes before all else, so a text with "(U, кВ)" gives "(U)" for a line
    // as well.
    for (const char *p : {"(U", "(I", "(P", "(Q"})
        if (R.contains(QLatin1String(p)))
            return QLatin1String(p) + QStringLiteral(")");
    for (const QString &p : {QStringLiteral("ЗН "), QStringLiteral("ЗР "), QStringLiteral("ВТ ")})
        if (R.startsWith(p))
            return R.left(2);
    if (IsLine) {
        // Longer prefixes stand first because "КВЛ-" contains "ВЛ-" and "КПЛ-" contains "ПЛ-". In
        // another order a mixed line would be taken for a plain one.
        const std::pair<const char *, const char *> lines[] = {
            {"КВЛ-", "КВЛ"}, {"КПЛ-", "КПЛ"}, {"КЛ-", "КЛ"}, {"ВЛ-", "ВЛ"}, {"ПЛ-", "ПЛ"}};
        for (const auto &[prefix, abbr] : lines)
            if (MyHint.contains(QString::fromUtf8(prefix)))
                return QString::fromUtf8(abbr);
        // A line always gets an answer here, so the rules below are for other elements only.
        return QStringLiteral("Л");
    }
    // The search starts at the second character, so a leading dash does not give an empty
    // abbreviation. "В-110" gives "В".
    if (const qsizetype dash = R.indexOf(QLatin1Char('-'), 1); dash > 0)
        return R.left(dash).trimmed();
    if (IsPowerTransformer)
        return QStringLiteral("Т");
    return {};
}

int IdObjectForName(TOracleSession *Session, const QString &Name, int CP)
{
    // Spaces, dashes and letter case do not count: "Т-1" and "т 1" both become "Т1". The query
    // must normalise NAME in the same way. Its TRANSLATE maps the comma to itself because Oracle
    // returns null for an empty target list, and the space and the dash, having no counterpart,
    // are dropped.
    const QString key = TranslateChars(Name, QStringLiteral(" -"), QString()).toUpper();
    TStatement find(
        Session,
        QStringLiteral("SELECT ID_OBJECT FROM NAME_OBJECT WHERE UPPER(TRANSLATE(NAME,', -',','))=:K"));
    find.Q.SetVariable(QStringLiteral("K"), key);
    find.Q.Execute();
    if (!find.Q.Eof())
        return find.Q.FieldAsInteger(QStringLiteral("ID_OBJECT"));
    // Reached only when no such name exists. CP goes into the new row but takes no part in the
    // lookup above.
    const int id = int(newId(Session, QStringLiteral("S_NAME_OBJECT"), QStringLiteral("NAME_OBJECT"),
                             QStringLiteral("ID_OBJECT")));
    TStatement insert(Session,
                      QStringLiteral("INSERT INTO NAME_OBJECT (ID_OBJECT,NAME,CP) VALUES (:ID,:NAME,:CP)"));
    insert.Q.SetVariable(QStringLiteral("ID"), id);
    insert.Q.SetVariable(QStringLiteral("NAME"), Name);
    insert.Q.SetVariable(QStringLiteral("CP"), CP);
    insert.Q.Execute();
    return id;
}

namespace
{

// The kind row of an abbreviation: type digit and kind; false without one.
bool dispatchKind(TOracleSession *S, const QString &Abbr, QString &Type, int &Kind)
{
    TStatement q(S, QStringLiteral("SELECT TYPE_, KIND FROM DISPNAME_KIND WHERE UPPER(ABBR)=:pABBR"));
    q.Q.DeclareVariable(QStringLiteral("pABBR"), otString);
    q.Q.SetVariable(QStringLiteral("pABBR"), Abbr.toUpper());
    q.Q.Execute();
    // Type and Kind are written only on a hit, so a caller can try another abbreviation with the
    // same variables.
    if (q.Q.Eof())
        return false;
    Type = q.Q.FieldAsString(QStringLiteral("TYPE_"));
    Kind = q.Q.FieldAsInteger(QStringLiteral("KIND"));
    return true;
}

// Runs Body in one transaction: on an error everything is rolled back and
// Undo puts the elements back as they were.
TParameterRowsResult inTransaction(TOracleSession *S, const std::function<void(TParameterRowsResult &)> &Body,
                                   const std::function<void()> &Undo)
{
    TParameterRowsResult r;
    try {
        Body(r);
        // The commit is inside the try, so a failing commit is undone like a failing statement.
        S->Commit();
    } catch (const std::exception &e) {
        r.Error = ExceptionText(e);
        // Taken before anything else is run, while lastSQL still names the last statement that
        // Body prepared.
        r.SQL = lastSQL;
        if (S->InTransaction())
            S->Rollback();
        // The database is rolled back first and the elements follow. Changed is then zeroed, since
        // none of the counted changes remain.
        Undo();
        r.Changed = 0;
    }
    return r;
}

} // namespace

TParameterRowsResult AssignTMAsToSelected(
    TMSB *Canvas, TOracleSession *Session, int CP,
    const std::function<void(const QString &, const QString &, const QString &, const QString &)> &Learn)
{
    // Two records of the run: given keeps each element with its former TMA for the undo, and
    // learnt collects what Learn is told after the commit.
    QList<std::pair<TMyComponent *, QString>> given;
    QList<std::array<QString, 4>> learnt;
    auto body = [&](TParameterRowsResult &r) {
        // A quoted list for NewTmaCode, begun with '0' so that it is never empty. Each code given
        // in this run is appended, as in '0','1001', which keeps it from being handed out twice.
        QString taken = QStringLiteral("'0'");
        for (TMyComponent *e : selectedComponents(Canvas)) {
            // Elements that already have a TMA are left alone, so a second run on the same
            // selection adds only what is still missing.
            if (!e->TMA().isEmpty())
                continue;
            QString first, own;
            SplitTwoLines(e->MyHint(), first, own, QString(), QString());
            const bool isLine = hasKindFlag(e, mkfLine);
            const QString abbr = DispatchAbbreviation(own, e->MyHint(), isLine, IsPowerTransformer(e));
            if (abbr.isEmpty())
                continue;
            QString type;
            int kind = 0;
            // A line whose abbreviation has no kind row is entered with the kind of "ВЛ". The
            // comparison avoids asking for "ВЛ" a second time, and other elements without a kind
            // row are skipped.
            if (!dispatchKind(Session, abbr, type, kind) &&
                !(isLine && abbr != QStringLiteral("ВЛ") &&
                  dispatchKind(Session, QStringLiteral("ВЛ"), type, kind)))
                continue;
            const TMyComponent *carrier = carrierOf(Canvas, e);
            // An element without a carrier gets the object number 0. Otherwise the object is found
            // by the carrier's second hint line, or created in this same transaction.
            const int object = carrier ? IdObjectForName(Session, carrier->GetSecondHint(), CP) : 0;
            QString tma;
            NewTmaCode(type + QLatin1Char('0'), CP, taken, tma, 0, false);
            // Running out of codes ends the whole run and not just this element: the exception
            // reaches inTransaction, which takes back the rows already inserted.
            if (tma.isEmpty())
                throw EOracleError(0, QStringLiteral("Нет свободного ТМА с префиксом ") + type +
                                          QStringLiteral("0 для КП ") + QString::number(CP));
            // pCP stands for both CP and H_CP, so setting it once fills the two columns.
            TStatement insert(Session, QStringLiteral("INSERT INTO MAIN (TMA,NAME,CP,H_CP,KIND,ID_OBJECT)\r\n"
                                                      "VALUES(:pTMA,:pNAME,:pCP,:pCP,:pKIND,:pID_OBJECT)"));
            insert.Q.DeclareVariable(QStringLiteral("pTMA"), otString);
            insert.Q.DeclareVariable(QStringLiteral("pNAME"), otString);
            insert.Q.DeclareVariable(QStringLiteral("pCP"), otInteger);
            insert.Q.DeclareVariable(QStringLiteral("pKIND"), otInteger);
            insert.Q.DeclareVariable(QStringLiteral("pID_OBJECT"), otInteger);
            insert.Q.SetVariable(QStringLiteral("pTMA"), tma);
            insert.Q.SetVariable(QStringLiteral("pNAME"), own);
            insert.Q.SetVariable(QStringLiteral("pCP"), CP);
            insert.Q.SetVariable(QStringLiteral("pKIND"), kind);
            insert.Q.SetVariable(QStringLiteral("pID_OBJECT"), object);
            insert.Q.Execute();
            // Noted before SetTMA overwrites the old value, and only after the insert has
            // succeeded.
            given << std::pair{e, e->TMA()};
            e->SetTMA(tma);
            taken += QStringLiteral(",'") + tma + QLatin1Char('\'');
            learnt << std::array<QString, 4>{tma, own, e->Hint(), QString::number(CP)};
            ++r.Changed;
        }
    };
    TParameterRowsResult r = inTransaction(Session, body, [&] {
        for (const auto &[e, old] : given)
            e->SetTMA(old);
        // Emptied so that the loop below reports nothing from a run that was rolled back.
        learnt.clear();
    });
    // Called after the commit, so the outside learns only of codes that are in the database.
    if (Learn)
        for (const auto &l : learnt)
            Learn(l[0], l[1], l[2], l[3]);
    return r;
}

// ---------------------------------------------------------------- control points from hints

TParameterRowsResult ControlPointsFromHints(TMSB *Canvas, TOracleSession *Session)
{
    auto body = [&](TParameterRowsResult &r) {
        const QString table = controlPointTable(Session);
        for (TMyComponent *e : selectedComponents(Canvas)) {
            QString P, R;
            // The first line of the hint names the control point and the second the parameter.
            SplitTwoLines(e->MyHint(), P, R, QString(), QString());
            // Drops the three characters of the prefix and keeps at most 120 after it: "ПС
            // Северная" becomes "Северная".
            if (P.startsWith(QStringLiteral("ПС ")))
                P = P.mid(3, 120).trimmed();
            if (P.isEmpty())
                continue;
            // Also sees the rows inserted earlier in this transaction, so several elements with
            // the same new name share one control point. Reading goes through NAME_CP, while an
            // insert goes to the table behind it if that is a view.
            TStatement find(Session, QStringLiteral("SELECT CP FROM NAME_CP WHERE UPPER(NAME)=:NAME"));
            find.Q.SetVariable(QStringLiteral("NAME"), P.toUpper());
            find.Q.Execute();
            int cp = 0;
            if (!find.Q.Eof()) {
                cp = find.Q.FieldAsInteger(QStringLiteral("CP"));
            } else {
                cp = int(newId(Session, QStringLiteral("S_NAME_CP"), table, QStringLiteral("CP")));
                TStatement insert(Session,
                                  QStringLiteral("INSERT INTO %1 (CP,NAME,DIVISION) VALUES(:CP,:NAME,0)")
                                      .arg(CheckedTableName(table)));
                insert.Q.DeclareVariable(QStringLiteral("CP"), otInteger);
                insert.Q.SetVariable(QStringLiteral("CP"), cp);
                insert.Q.SetVariable(QStringLiteral("NAME"), P);
                insert.Q.Execute();
            }
            // An element without a TMA may still have brought in a control point, but it has no
            // row in MAIN to update and is not counted.
            if (!e->TMA().isEmpty()) {
                TStatement update(Session,
                                  QStringLiteral("UPDATE MAIN SET CP=:CP, NAME=:NAME WHERE TMA=:TMA"));
                update.Q.DeclareVariable(QStringLiteral("CP"), otInteger);
                update.Q.SetVariable(QStringLiteral("CP"), cp);
                update.Q.SetVariable(QStringLiteral("NAME"), R);
                update.Q.SetVariable(QStringLiteral("TMA"), e->TMA());
                update.Q.Execute();
                ++r.Changed;
            }
        }
    };
    // Only the database is changed here, so there is nothing to put back on the elements.
    return inTransaction(Session, body, [] {});
}

// ---------------------------------------------------------------- substation script

QString SubstationName(const QString &Text)
{
    QString t = Text;
    // Hyphenated breaks must go first: "Север-", break, "ная" becomes "Северная". Turning every
    // break into a space beforehand would leave "Север- ная".
    t.remove(QStringLiteral("-") + CRLF);
    t.replace(CRLF, QStringLiteral(" "));
    // Without these marks the labels "Северная к.1" and "Северная к.2" give one name, and the
    // script then holds one row for both.
    for (const char *k : {" к.1", " к.2", " к.3", " к.4"})
        t.remove(QString::fromUtf8(k));
    return CollapseSpaces(t).trimmed();
}

namespace
{
// A text literal of the script: apostrophes doubled.
QString literal(const QString &Value)
{
    QString v = Value;
    return QLatin1Char('\'') + v.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}
} // namespace

// Reads the canvas and at most one database row, and changes neither. The inserts are only written
// to the file, to be run by someone later.
void WriteSubstationScript(TMyScrollBox *Canvas, TOracleSession *Session, const QString &SchemeName,
                           const QString &FileName)
{
    // These values stay in the script when there is no connection or no control point bears the
    // scheme's name exactly.
    QString cp = QStringLiteral("000"), division = QStringLiteral("000");
    if (Session && Session->Connected()) {
        TStatement q(Session, QStringLiteral("SELECT CP, DIVISION FROM NAME_CP WHERE NAME=:NAME"));
        q.Q.SetVariable(QStringLiteral("NAME"), SchemeName);
        q.Q.Execute();
        if (!q.Q.Eof()) {
            cp = q.Q.FieldAsString(QStringLiteral("CP"));
            division = q.Q.FieldAsString(QStringLiteral("DIVISION"));
        }
    }
    QStringList lines;
    for (int i = 0; i < Canvas->ComponentCount(); ++i) {
        auto *d = dynamic_cast<TDivision *>(Canvas->Components(i));
        if (!d)
            continue;
        const QString name = SubstationName(d->Text());
        if (name.isEmpty())
            continue;
        const QString line = QStringLiteral("INSERT INTO E_SUBSTATIONS (NAME, DIVISION, CP) VALUES(") +
                             literal(name) + QLatin1Char(',') + literal(division) + QLatin1Char(',') +
                             literal(cp) + QStringLiteral(");");
        // Several labels can come down to the same name, so a line already present is not added
        // again. The order of first appearance is kept.
        if (!lines.contains(line))
            lines << line;
    }
    lines << QStringLiteral("COMMIT;");
    // The file's bytes are put together in memory and written in one go, so a failure is reported
    // once, with its reason, as an exception.
    QByteArray data;
    for (const QString &l : lines)
        data += toAnsi(l) + "\r\n";
    QString why;
    if (!writeFileWhole(FileName, data, &why))
        throw EInOutError(QStringLiteral("Не записан файл ") + FileName + QStringLiteral("\r\n") + why);
}
