/*
 * Builds and runs the small SQL statements that dialogs need: filling lists, looking up tables and
 * columns, writing journal rows and finding free numbers and codes. Table names pass
 * CheckedTableName before they are joined into a statement, since a name cannot be a bind
 * variable. Failures mostly come back as false, -1 or an empty code, with a message where
 * ShowDBErrors allows it. FillComboFromTable builds on FillStringsFromTable, and NewTmaCode on
 * GetLegalTmaRange.
 */
#include "foundation/db/DBUtils.h"

#include "foundation/ErrorOra.h"
#include "foundation/StringList.h"
#include "foundation/db/OracleBase.h"
#include "platform/db/DbHelpers.h"

#include <QComboBox>
#include <QRegularExpression>
#include <memory>

namespace
{

// A column list such as "NAME" or "CP, TMA2 DESC": identifiers only.
bool isColumnList(const QString &text)
{
    // The pattern is anchored at both ends, so the whole text must be a list of names: "CP, TMA2
    // DESC" passes, "MAX(ID)" does not, because brackets, quotes and operators match nothing. Dots
    // are allowed for names with a table alias.
    static const QRegularExpression re(
        QStringLiteral("^\\s*[A-Za-z_][A-Za-z0-9_$#.]*(\\s+(ASC|DESC))?(\\s*,\\s*[A-Za-z_][A-Za-z0-9_$#.]*("
                       "\\s+(ASC|DESC))?)*\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

void reportRefused(const QString &prefix, const QString &what)
{
    // The text copies the look of an Oracle error although no statement was sent. With
    // ShowDBErrors off nothing is shown and the caller's return value is the only sign.
    if (ShowDBErrors)
        ShowErrorDetails(prefix + QStringLiteral("\r\n") +
                             QStringLiteral("ORA-00942: table or view does not exist (%1)").arg(what),
                         what);
}

} // namespace

bool FillStringsFromTable(TStringList &Strings, TTuvakDataSet *DataSet, const QString &Table,
                          const QString &NameField, const QString &IdField, const QString &Where,
                          const QString &OrderBy, const QString &FirstItem, bool Distinct)
{
    // Cleared before any check, so a refused name leaves an empty list. An error while reading
    // rows, however, leaves the rows read so far in it.
    Strings.Clear();
    QString table;
    try {
        table = CheckedTableName(Table);
    } catch (const EOracleError &) {
        reportRefused(QStringLiteral("TuvakDataSet.TuvakOpen"), Table);
        return false;
    }
    if (!isColumnList(NameField) || !isColumnList(IdField) ||
        (!OrderBy.isEmpty() && !isColumnList(OrderBy))) {
        reportRefused(QStringLiteral("TuvakDataSet.TuvakOpen"), NameField + QLatin1Char(',') + IdField);
        return false;
    }
    // Without a caller's dataset a local one is used and freed on return. A dataset passed in has
    // its SQL replaced and is closed only after a full read.
    std::unique_ptr<TTuvakDataSet> own;
    TTuvakDataSet *ds = DataSet;
    if (!ds) {
        own = std::make_unique<TTuvakDataSet>();
        ds = own.get();
    }
    QStringList sql;
    // Oracle accepts ORDER BY with DISTINCT only for selected columns, so a separate sort column
    // is added as a third one. Sorting NAME, ID by CP selects NAME, ID, CP, and the same name and
    // id may then appear once per CP.
    if (!Distinct)
        sql << QStringLiteral("SELECT ") + NameField + QStringLiteral(", ") + IdField +
                   QStringLiteral(" FROM ") + table;
    else if (!OrderBy.isEmpty() && OrderBy != NameField && OrderBy != IdField)
        sql << QStringLiteral("SELECT DISTINCT ") + NameField + QStringLiteral(", ") + IdField +
                   QStringLiteral(", ") + OrderBy + QStringLiteral(" FROM ") + table;
    else
        sql << QStringLiteral("SELECT DISTINCT ") + NameField + QStringLiteral(", ") + IdField +
                   QStringLiteral(" FROM ") + table;
    // Where is a bare condition; the keyword is added here.
    if (!Where.isEmpty())
        sql << QStringLiteral("WHERE ") + Where;
    if (!OrderBy.isEmpty())
        sql << QStringLiteral("ORDER BY ") + OrderBy;
    ds->SQL = sql;
    if (!ds->TuvakOpen())
        return false;
    // Result columns carry no table alias, so "M.NAME" is read back as "NAME".
    const QString nameField = NameField.section(QLatin1Char('.'), -1);
    const QString idField = IdField.section(QLatin1Char('.'), -1);
    try {
        while (!ds->Eof()) {
            Strings.AddObject(ds->FieldAsString(nameField), IntToObj(ds->Field(idField).AsInteger()));
            if (!ds->TuvakNext())
                return false;
        }
    } catch (const std::exception &e) {
        if (ShowDBErrors)
            ShowErrorDetails(QStringLiteral("TuvakDataSet.TuvakNext\r\n") + QString::fromUtf8(e.what()),
                             ds->SQLText());
        return false;
    }
    ds->Close();
    // Put in after the rows, so it stands first whatever the sort order, and only when the read
    // succeeded. Its null object marks it as an entry without an id.
    if (!FirstItem.isEmpty())
        Strings.InsertObject(0, FirstItem, nullptr);
    return true;
}

bool FillComboFromTable(QComboBox *Combo, TTuvakDataSet *DataSet, const QString &Table,
                        const QString &NameField, const QString &IdField, const QString &Where,
                        const QString &OrderBy, const QString &FirstItem, bool Distinct)
{
    TStringList list;
    const bool ok =
        FillStringsFromTable(list, DataSet, Table, NameField, IdField, Where, OrderBy, FirstItem, Distinct);
    // Without a combo the query still runs and only its result is reported.
    if (!Combo)
        return ok;
    // The old items go even when the query failed; the combo then shows whatever rows were read
    // before the error.
    Combo->clear();
    for (int i = 0; i < list.Count(); ++i) {
        // An item without an object gets no user data, so its currentData() is an invalid QVariant
        // rather than 0.
        if (list.Objects(i))
            Combo->addItem(list.Strings(i), QVariant(qlonglong(ObjToInt(list.Objects(i)))));
        else
            Combo->addItem(list.Strings(i));
    }
    return ok;
}

bool TableExists(const QString &TableName)
{
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT 1 FROM USER_TABLES WHERE TABLE_NAME=:TABLE_NAME"));
    // The name is compared exactly as given, while the dictionary holds unquoted names in upper
    // case: "MAIN" can match, "main" cannot. False also covers a failed query.
    q.SetVariable(QStringLiteral("TABLE_NAME"), TableName);
    return q.TuvakOpen() && !q.Eof();
}

int GetColumnWidth(const QString &TableName, const QString &ColumnName)
{
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT WIDTH FROM COL WHERE TNAME=:TNAME AND CNAME=:CNAME"));
    q.SetVariable(QStringLiteral("TNAME"), TableName.toUpper());
    q.SetVariable(QStringLiteral("CNAME"), ColumnName.toUpper());
    // 0 stands both for an unknown column and for a failed query.
    if (!q.TuvakExecSQL(true) || q.Eof())
        return 0;
    return q.FieldAsInteger(QStringLiteral("WIDTH"));
}

bool InTagList(const QString &Tag, const QString &TagList)
{
    // An empty list admits every tag. The brackets make the match exact: tag 1 is found in
    // "[1][12]" but not in "[12]".
    return TagList.isEmpty() || TagList.contains(QLatin1Char('[') + Tag + QLatin1Char(']'));
}

bool InsertAction(const QString &TMA, double Value, double Action, double Color, double TabNum,
                  const QDateTime &Time, bool C)
{
    TTuvakQuery q;
    q.SQL = QStringList{
        QStringLiteral("INSERT INTO ACTION (TMA,PAR_VALUE,PAR_ACTION,PAR_COLOR,TABNUM,PAR_DATE_TIME)"),
        QStringLiteral("VALUES (:TMA__,:VAL__,:ACT__,:COLOR__,:TABNUM__,:DT__)")};
    q.DeclareVariable(QStringLiteral("TMA__"), otString);
    q.DeclareVariable(QStringLiteral("VAL__"), otFloat);
    // The action, the colour and TABNUM arrive as double but are declared as integers, so whole
    // numbers are expected; only PAR_VALUE is declared as a float.
    q.DeclareVariable(QStringLiteral("ACT__"), otInteger);
    q.DeclareVariable(QStringLiteral("COLOR__"), otInteger);
    q.DeclareVariable(QStringLiteral("TABNUM__"), otInteger);
    q.DeclareVariable(QStringLiteral("DT__"), otDate);
    q.SetVariable(QStringLiteral("TMA__"), TMA);
    q.SetVariable(QStringLiteral("VAL__"), Value);
    q.SetVariable(QStringLiteral("ACT__"), Action);
    q.SetVariable(QStringLiteral("COLOR__"), Color);
    q.SetVariable(QStringLiteral("TABNUM__"), TabNum);
    q.SetVariable(QStringLiteral("DT__"), Time);
    return q.TuvakExecSQL(C);
}

bool InsertActComment(const QString &TMA, const QString &Comment, int Tag, int Value, const QDateTime &Time,
                      bool C)
{
    // Tag comes before Value in the parameters and both are int, so swapping them compiles without
    // a warning. Unlike in InsertAction, the value is stored as an integer.
    TTuvakQuery q;
    q.SQL = QStringList{QStringLiteral("INSERT INTO ACT_CMNT"),
                        QStringLiteral("(TMA,PAR_VALUE,PAR_DATE_TIME,CMNT,CMNT_TAG)"),
                        QStringLiteral("VALUES(:T,:V,:D,:S,:C_T)")};
    q.DeclareVariable(QStringLiteral("T"), otString);
    q.DeclareVariable(QStringLiteral("V"), otInteger);
    q.DeclareVariable(QStringLiteral("D"), otDate);
    q.DeclareVariable(QStringLiteral("S"), otString);
    q.DeclareVariable(QStringLiteral("C_T"), otInteger);
    q.SetVariable(QStringLiteral("T"), TMA);
    q.SetVariable(QStringLiteral("V"), Value);
    q.SetVariable(QStringLiteral("D"), Time);
    q.SetVariable(QStringLiteral("S"), Comment);
    q.SetVariable(QStringLiteral("C_T"), Tag);
    return q.TuvakExecSQL(C);
}

bool TouchTableTime(const QString &TableName)
{
    QString table;
    try {
        table = CheckedTableName(TableName);
    } catch (const EOracleError &) {
        reportRefused(QStringLiteral("TuvakQuery.TuvakExecSQL"), TableName);
        return false;
    }
    TTuvakQuery q;
    // There is no WHERE, so every row of the table gets the stamp. sysdate is the database
    // server's time, which keeps the stamps independent of the client's clock.
    q.SQL = QStringList{QStringLiteral("UPDATE ") + table, QStringLiteral("SET TIME_= sysdate ")};
    return q.TuvakExecSQL(true);
}

bool AddOnLineReturn(const QString &Value, const QString &GateId)
{
    TTuvakQuery q;
    // Oracle joins a NULL as an empty text; COALESCE keeps that on every engine.
    q.SQL = QStringList{QStringLiteral("UPDATE ON_LINE SET RETURN_=COALESCE(RETURN_,'')||',' || :VALUE_")};
    q.SetVariable(QStringLiteral("VALUE_"), Value);
    // With a gate, a row whose text already has 30 characters or more is left alone; the length is
    // measured before the new value is added. An empty GateId updates all rows without that limit.
    if (!GateId.isEmpty()) {
        q.SQL << QStringLiteral("WHERE (GATE_ID=:GATE_ID) and  ((Length(RETURN_)< 30) or RETURN_ is null)");
        q.SetVariable(QStringLiteral("GATE_ID"), GateId);
    }
    return q.TuvakExecSQL(true);
}

int NextIdBySQL(const QString &SQL)
{
    TTuvakQuery q;
    q.SetSQLText(SQL);
    if (!q.TuvakOpen())
        return -1;
    if (q.Eof())
        return 0;
    try {
        // The statement has to name its result column ID. A maximum of 41 gives 42, but nothing
        // reserves that number until a row is inserted.
        return q.Field(QStringLiteral("ID")).AsInteger() + 1;
    } catch (const std::exception &e) {
        if (ShowDBErrors)
            ShowErrorDetails(QStringLiteral("TuvakQuery.TuvakOpen\r\n") + QString::fromUtf8(e.what()),
                             q.SQLText());
        return -1;
    }
}

int InsertNumberedRow(const QString &TableName)
{
    QString table;
    qint64 n = -1;
    try {
        table = CheckedTableName(TableName);
        // A sequence, not MAX+1: two editors adding rows at once get different numbers.
        n = NextSequenceValue(*FOracleBase->ADatabase, QStringLiteral("S_") + table);
    } catch (const std::exception &e) {
        if (ShowDBErrors)
            ShowErrorDetails(QStringLiteral("TuvakQuery.TuvakExecSQL\r\n") + QString::fromUtf8(e.what()),
                             QStringLiteral("S_") + TableName.toUpper());
        return -1;
    }
    TTuvakQuery q;
    // The single variable :ID fills both ID and NUM, so the two start out equal. If the insert
    // fails, the sequence number is spent and leaves a gap.
    q.SetSQLText(QStringLiteral("INSERT INTO ") + table +
                 QStringLiteral(" (ID,NUM,MNM_NAME) VALUES (:ID,:ID,:MNM_NAME)"));
    q.DeclareVariable(QStringLiteral("ID"), otInteger);
    q.SetVariable(QStringLiteral("ID"), n);
    q.SetVariable(QStringLiteral("MNM_NAME"), QStringLiteral("< Новый %1 >").arg(n));
    if (!q.TuvakExecSQL(true))
        return -1;
    return int(n);
}

bool GetLegalTmaRange(int CP, int Type, int &Min, int &Max)
{
    // An empty range, with Min above Max, is what the caller keeps when the query fails.
    Min = 0;
    Max = -1;
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT RANGE_MIN, RANGE_MAX FROM LEGAL_TMA WHERE CP=:CP AND TYPE=:TYPE"));
    q.SetVariable(QStringLiteral("CP"), CP);
    q.SetVariable(QStringLiteral("TYPE"), Type);
    if (!q.TuvakOpen())
        return false;
    // No row means no limits are set: the result is false, yet the range is usable and spans all
    // six-digit or three-digit numbers. Callers tell this case from a failed query by Min <= Max.
    if (q.Eof()) {
        Min = 0;
        Max = CPIsNumber ? 999999 : 999;
        return false;
    }
    Min = q.FieldAsInteger(QStringLiteral("RANGE_MIN"));
    Max = q.FieldAsInteger(QStringLiteral("RANGE_MAX"));
    return true;
}

void NewTmaCode(const QString &Prefix, int CP, const QString &Taken, QString &Code, int Start, bool AfterMax)
{
    // The range type is the first character of the prefix if that is a digit, otherwise 0: "3A"
    // gives 3, "AB" gives 0.
    const int type = !Prefix.isEmpty() && Prefix.at(0).isDigit() ? Prefix.at(0).digitValue() : 0;
    int min = 0, max = -1;
    const bool hasRange = GetLegalTmaRange(CP, type, min, max);
    if (min > max) {
        Code.clear();
        return;
    }
    // For prefix "AB", control point 7 and number 12 the code is "AB007012", or "AB000012" when
    // CPIsNumber is set. The fixed positions used below hold only for a prefix of two characters.
    const QString cpText = QStringLiteral("%1").arg(CP, 3, 10, QLatin1Char('0'));
    const QString base = CPIsNumber ? Prefix : Prefix + cpText;
    // This value remains only if one of the Open calls below throws; the other ways out store a
    // full code or clear it.
    Code = base;
    // The number part: positions 3 to 8, or 6 to 8 after the control point.
    const QString numberExpr = CPIsNumber ? QStringLiteral("CAST(SUBSTR(TMA,3,6) AS INTEGER)")
                                          : QStringLiteral("CAST(SUBSTR(TMA,6,3) AS INTEGER)");
    // Must cut out the same characters as numberExpr: SUBSTR counts from 1 and mid from 0, so
    // SUBSTR(TMA,6,3) matches mid(5, 3).
    auto numberPart = [&](const QString &tma, bool *ok) {
        return (CPIsNumber ? tma.mid(2, 6) : tma.mid(5, 3)).toInt(ok);
    };
    TTuvakDataSet ds;
    ds.SetVariable(QStringLiteral("BASE"), base + QLatin1Char('%'));
    int start = min;
    if (!AfterMax) {
        ds.SQL =
            QStringList{QStringLiteral("SELECT TMA FROM MAIN "), QStringLiteral("WHERE TMA LIKE :BASE ")};
        // The walk below expects the first row at min or above. A row with a smaller number would
        // never equal i, the cursor would stay on it, and used codes would be taken for free ones.
        if (hasRange) {
            ds.SQL << QStringLiteral("AND ") + numberExpr + QStringLiteral(">=:MINV");
            ds.SetVariable(QStringLiteral("MINV"), min);
        }
        // The numbers are padded with zeros to one width, so the text order is also the numeric
        // order that the walk relies on.
        ds.SQL << QStringLiteral("ORDER BY TMA ");
        ds.Open();
    } else if (Start != 0) {
        start = Start;
    } else {
        ds.SQL = QStringList{QStringLiteral("SELECT MAX(TMA) TMA FROM MAIN "),
                             QStringLiteral("WHERE TMA LIKE :BASE ")};
        if (hasRange) {
            ds.SQL << QStringLiteral("AND ") + numberExpr + QStringLiteral(">=:MINV");
            ds.SQL << QStringLiteral("AND ") + numberExpr + QStringLiteral("<=:MAXV");
            ds.SetVariable(QStringLiteral("MINV"), min);
            ds.SetVariable(QStringLiteral("MAXV"), max);
        }
        ds.Open();
        if (!ds.Eof()) {
            const QString top = ds.FieldAsString(QStringLiteral("TMA"));
            if (top.isEmpty()) {
                start = 0;
            } else {
                bool ok = false;
                const int n = numberPart(top, &ok);
                if (!ok) {
                    ShowErrorDetails(QStringLiteral("'%1' is not a valid integer value").arg(top),
                                     ds.SQLText());
                    Code.clear();
                    return;
                }
                // A highest code "AB007012" gives 12, so the search begins at 13 and gaps below it
                // are not filled.
                start = n + 1;
            }
        }
    }
    // In gap mode i and the sorted rows advance together. With min 1 and rows 1, 2, 4, the first
    // two match and move the cursor; at 3 the row still says 4, so 3 is free.
    for (int i = start; i <= max; ++i) {
        if (!AfterMax && !ds.Eof()) {
            bool ok = false;
            const QString tma = ds.FieldAsString(QStringLiteral("TMA"));
            const int n = numberPart(tma, &ok);
            if (!ok) {
                ShowErrorDetails(QStringLiteral("'%1' is not a valid integer value").arg(tma), ds.SQLText());
                Code.clear();
                return;
            }
            if (n == i) {
                ds.Next();
                continue;
            }
        }
        const QString candidate =
            CPIsNumber ? base + QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))
                       : Prefix + cpText + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        // Taken is one text searched for the code as a substring, so its separators do not matter.
        // A code found there is skipped even though MAIN does not hold it.
        if (Taken.contains(candidate))
            continue;
        Code = candidate;
        return;
    }
    Code.clear();
}
