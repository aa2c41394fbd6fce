/*
 * Runs the database layer on SQLite and PostgreSQL and checks binding, transactions, bulk rows,
 * sequences, structure scripts and log-on failures, with the differences between the engines
 * written into the expectations. SessionTest gives a test its own TestDatabase, a session logged
 * on to it and one query slot that query() refills, while count() works beside that slot. A
 * typical test writes, reads back through the same session, then looks at InTransaction() or a row
 * count. The log-on tests use sessions of their own and change static settings of TOracleSession,
 * the database folder and the busy wait, which they set back at the end. The last tests call the
 * SQL text functions of TOracleQuery with no database at all.
 */
#include "platform/db/DbTestEngines.h"

#include "platform/db/DbHelpers.h"
#include "platform/db/DbSchema.h"
#include "platform/db/OraclePackage.h"
#include "platform/db/OracleQuery.h"
#include "platform/db/OracleScript.h"
#include "support/StatFailure.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using dbtest::TestDatabase;

namespace
{

// The parameter is the engine, so a test reads GetParam() wherever the expected result differs
// between the two.
class SessionTest : public ::testing::TestWithParam<TDbEngine>
{
protected:
    // The order matters: the skip comes before anything touches a server, and the database must
    // exist before its logon name can be given to the session.
    void SetUp() override
    {
        DBTEST_SKIP_WITHOUT_SERVER(GetParam());
        db = std::make_unique<TestDatabase>(GetParam());
        session.LogonDatabase = db->logon();
        session.LogOn();
        // Only PostgreSQL has its scripts applied here; on SQLite the tests find the same tables
        // right after LogOn().
        if (GetParam() == TDbEngine::PostgreSQL)
            ApplyMissingSchemaScripts(session);
    }

    // Puts a new query into the fixture's slot and returns a reference to it. The next call
    // destroys that query, so a reference from an earlier call must not be used afterwards; the
    // tests finish with one before asking for the next.
    TOracleQuery &query(const QString &sql)
    {
        q = std::make_unique<TOracleQuery>();
        q->Session = &session;
        q->SetSQLText(sql);
        return *q;
    }

    // Reads the first field of the first row as an integer. It has a query of its own, so a
    // reference got from query() stays valid across a call.
    int count(const QString &sql)
    {
        TOracleQuery c;
        c.Session = &session;
        c.SetSQLText(sql);
        c.Execute();
        return c.Field(0).AsInteger();
    }

    // Members are destroyed in reverse order: the query first, then the session it points to, then
    // the database. Moving these lines would leave a query with a dead session or a session on a
    // database already gone.
    std::unique_ptr<TestDatabase> db;
    TOracleSession session;
    std::unique_ptr<TOracleQuery> q;
};

TEST_P(SessionTest, EngineChosenByServerName)
{
    EXPECT_EQ(session.Engine(), GetParam());
    EXPECT_TRUE(session.Connected());
    const QString version = session.ServerVersion();
    EXPECT_TRUE(version.startsWith(GetParam() == TDbEngine::SQLite ? "SQLite " : "PostgreSQL "))
        << version.toStdString();
    // The version is the last word: digits and points.
    EXPECT_TRUE(version.section(' ', -1).at(0).isDigit());
}

TEST_P(SessionTest, BindVariablesKeepQuotesAndCyrillic)
{
    // The value holds both kinds of quotes, a comment mark and something that looks like a bind
    // variable. Put into the SQL text instead of being bound, it would end the literal early. The
    // ':NAME is text' in the statement below tests the reverse: a name inside a literal is not a
    // variable.
    const QString name = QStringLiteral("O'Brien \"x\" ' OR '1'='1 -- :NOTAVAR Иванов");
    auto &ins =
        query("INSERT INTO USER_PSW (TABNUM, NAME, ALLNAME) VALUES (:TABNUM, :NAME, ':NAME is text')");
    ins.SetVariable("TABNUM", 7);
    ins.SetVariable("NAME", name);
    ins.Execute();
    session.Commit();
    auto &sel = query("SELECT NAME, ALLNAME FROM USER_PSW WHERE NAME = :NAME");
    sel.SetVariable("NAME", name);
    sel.Execute();
    ASSERT_FALSE(sel.Eof());
    EXPECT_EQ(sel.FieldAsString("NAME"), name);
    // The field is asked for in lower case although the statement names it in upper case, so the
    // lookup must ignore case.
    EXPECT_EQ(sel.FieldAsString("allname"), ":NAME is text");
    // Stepping past the first row must reach the end, which shows that the condition matched
    // exactly one row.
    sel.Next();
    EXPECT_TRUE(sel.Eof());
}

TEST_P(SessionTest, MissingBindVariableIsAnError)
{
    // The variable is named in the text but given no value, and Execute() must throw rather than
    // take it as NULL.
    auto &sel = query("SELECT 1 FROM USER_PSW WHERE NAME = :NAME");
    EXPECT_THROW(sel.Execute(), EOracleError);
}

TEST_P(SessionTest, EmptyTextIsNullAsOnOracle)
{
    // The text is empty but not a null QString, so it is the bound value itself that has to become
    // NULL.
    auto &ins = query("INSERT INTO USER_PSW (TABNUM, NAME) VALUES (1, :NAME)");
    ins.SetVariable("NAME", QString(""));
    ins.Execute();
    EXPECT_EQ(count("SELECT COUNT(*) FROM USER_PSW WHERE NAME IS NULL"), 1);
}

// A NUL in a bound text (old files have them) is dropped by one statement as
// by bulk rows, on both engines; a text of NULs alone is NULL. Found again
// with the same text, and with a BLOB beside it (bound otherwise on PostgreSQL).
TEST_P(SessionTest, NulInABoundTextIsDroppedAsBulkRowsDropIt)
{
    // The NUL is joined on as a QChar, because building a QString from a plain C string would stop
    // at it.
    const QChar nul(0);
    const struct {
        const char *What;
        QString Text;
        const char *Kept; // nullptr: NULL
    } cases[] = {
        {"inside", QStringLiteral("Схема") + nul + QStringLiteral(" 2"), "Схема 2"},
        {"at both ends", nul + QStringLiteral("ТП-1") + nul, "ТП-1"},
        {"alone", QString(2, nul), nullptr},
    };
    // Collects the first column of all rows, writing a NULL as "<null>" so that it can't be
    // mistaken for an empty text. It goes through query() and so ends any reference taken before
    // the call.
    auto kept = [&](const char *sql) {
        auto &sel = query(sql);
        sel.Execute();
        QStringList out;
        for (; !sel.Eof(); sel.Next())
            out << (sel.Field(0).IsNull() ? QStringLiteral("<null>") : sel.Field(0).AsString());
        return out;
    };
    // Counts on through both ways of inserting, so the first case uses 1 and 2, the second 3 and
    // 4, the third 5 and 6.
    int key = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        const QString expected = c.Kept ? QString::fromUtf8(c.Kept) : QStringLiteral("<null>");
        query("DELETE FROM USER_PSW").Execute();
        auto &ins = query("INSERT INTO USER_PSW (TABNUM, NAME) VALUES (:T, :NAME)");
        ins.SetVariable("T", ++key);
        ins.SetVariable("NAME", c.Text);
        ASSERT_NO_THROW(ins.Execute());
        EXPECT_EQ(kept("SELECT NAME FROM USER_PSW"), QStringList{expected});
        // A row whose NAME is NULL can't be found with NAME = :NAME, as a comparison with NULL is
        // not true, so the text of NULs alone is not looked for.
        if (c.Kept) {
            auto &find = query("SELECT TABNUM FROM USER_PSW WHERE NAME = :NAME");
            find.SetVariable("NAME", c.Text);
            ASSERT_NO_THROW(find.Execute());
            EXPECT_FALSE(find.Eof());
        }
        // The same text in bulk rows lands the same.
        query("DELETE FROM USER_PSW").Execute();
        TBulkInsert bulk(session, "USER_PSW", {{"TABNUM", TBulkType::Integer}, {"NAME", TBulkType::Text}});
        bulk.Add({++key, c.Text});
        // The single row may still be held by the bulk object, and rows held are dropped if it
        // goes without Flush().
        bulk.Flush();
        EXPECT_EQ(kept("SELECT NAME FROM USER_PSW"), QStringList{expected});
        // A picture's explanation beside its bytes.
        query("DELETE FROM BMP").Execute();
        auto &pict = query("INSERT INTO BMP (NAME, EXPLAIN, LONGBMP) VALUES ('a.bmp', :E, :B)");
        pict.DeclareVariable("B", otBLOB);
        pict.SetVariable("E", c.Text);
        // The length is given because the bytes contain a NUL: without it the array would end
        // after "BM", two bytes instead of four.
        pict.SetVariable("B", QByteArray("BM\0\1", 4));
        ASSERT_NO_THROW(pict.Execute());
        EXPECT_EQ(kept("SELECT EXPLAIN FROM BMP"), QStringList{expected});
    }
}

TEST_P(SessionTest, UpperAndLowerKnowCyrillic)
{
    // The variable stands twice in the statement and is set once; both places get the value.
    // SQLite's built-in UPPER and LOWER change ASCII letters only and would leave this text as it
    // was.
    auto &sel = query("SELECT UPPER(:A) AS U, LOWER(:A) AS L");
    sel.SetVariable("A", QStringLiteral("Ёжик в тумане"));
    sel.Execute();
    EXPECT_EQ(sel.FieldAsString("U"), QStringLiteral("ЁЖИК В ТУМАНЕ"));
    EXPECT_EQ(sel.FieldAsString("L"), QStringLiteral("ёжик в тумане"));
    auto &ins = query("INSERT INTO BMP (NAME) VALUES (:N)");
    ins.SetVariable("N", QStringLiteral("Схема.bmp"));
    ins.Execute();
    // Both sides are folded, so "Схема.bmp" and "сХЕМА.BMP" meet as "СХЕМА.BMP".
    auto &find = query("SELECT NAME FROM BMP WHERE UPPER(NAME) = UPPER(:N)");
    find.SetVariable("N", QStringLiteral("сХЕМА.BMP"));
    find.Execute();
    EXPECT_FALSE(find.Eof());
}

TEST_P(SessionTest, TranslateMapsOrDropsCharactersAsOnOracle)
{
    // Characters pair up by position, and those without a partner are dropped. In the first call
    // the comma maps to itself while the space and the hyphen have no partner, so "ВЛ-110 Южная,
    // 2" gives "ВЛ110Южная,2". In the second В becomes К and Л stays Л.
    auto &sel = query("SELECT TRANSLATE(:A, ', -', ',') AS T, TRANSLATE(:A, 'ВЛ', 'КЛ') AS K");
    sel.SetVariable("A", QStringLiteral("ВЛ-110 Южная, 2"));
    sel.Execute();
    EXPECT_EQ(sel.FieldAsString("T"), QStringLiteral("ВЛ110Южная,2"));
    EXPECT_EQ(sel.FieldAsString("K"), QStringLiteral("КЛ-110 Южная, 2"));
    auto &null = query("SELECT TRANSLATE(NULL, 'a', 'b') AS T");
    null.Execute();
    EXPECT_TRUE(null.FieldIsNull("T"));
}

TEST_P(SessionTest, LikeIsCaseSensitiveAsOnOracle)
{
    // The stored value is lower case, so only the lower-case pattern may find it. SQLite's LIKE by
    // default ignores the case of ASCII letters and would count 1 for both.
    query("INSERT INTO MAIN (TMA) VALUES ('ab001')").Execute();
    EXPECT_EQ(count("SELECT COUNT(*) FROM MAIN WHERE TMA LIKE 'AB%'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MAIN WHERE TMA LIKE 'ab%'"), 1);
}

TEST_P(SessionTest, TransactionsOpenOnWriteAndEndOnCommitOrRollback)
{
    EXPECT_FALSE(session.InTransaction());
    // Reading must not open a transaction, or a session that only looks would hold one until
    // somebody ended it.
    query("SELECT COUNT(*) FROM MAP").Execute();
    EXPECT_FALSE(session.InTransaction());
    query("INSERT INTO SYS_PARA (NAME_, VALUE_) VALUES ('A', '1')").Execute();
    EXPECT_TRUE(session.InTransaction());
    session.Rollback();
    EXPECT_FALSE(session.InTransaction());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SYS_PARA"), 0);
    query("INSERT INTO SYS_PARA (NAME_, VALUE_) VALUES ('A', '1')").Execute();
    session.Commit();
    EXPECT_EQ(count("SELECT COUNT(*) FROM SYS_PARA"), 1);
}

TEST_P(SessionTest, FailingStatementUndoesOnlyItself)
{
    // This row opens the transaction the rest of the test depends on. On PostgreSQL an error
    // normally blocks all further statements until a rollback, so a failed statement has to be
    // undone on its own for 'B' to go in. The final count of 2 is 'A' and 'B'.
    query("INSERT INTO SYS_PARA (NAME_, VALUE_) VALUES ('A', '1')").Execute();
    EXPECT_THROW(query("INSERT INTO SYS_PARA (NAME_, VALUE_) VALUES ('A', '2')").Execute(), EOracleError);
    // A failing read is tried as well as a failing write: neither may end the open transaction or
    // spoil it.
    EXPECT_THROW(query("SELECT NOPE FROM SYS_PARA").Execute(), EOracleError);
    EXPECT_TRUE(session.InTransaction());
    query("INSERT INTO SYS_PARA (NAME_, VALUE_) VALUES ('B', '2')").Execute();
    session.Commit();
    EXPECT_EQ(count("SELECT COUNT(*) FROM SYS_PARA"), 2);
}

TEST_P(SessionTest, BlobAndClobRoundTrip)
{
    // As 7 and 256 have no common factor, i * 7 cut to a byte runs through all 256 values every
    // 256 steps. The data thus includes NUL and bytes that are not valid text.
    QByteArray bytes;
    for (int i = 0; i < 70000; ++i)
        bytes.append(char(i * 7));
    // Holds a semicolon, a line break and quotes, then 5000 Cyrillic letters of two bytes each in
    // UTF-8, so a length counted in characters where bytes are meant would cut it short.
    const QString script = QString("Paint;\n'quoted' ") + QString(5000, QChar(0x0416));
    auto &ins = query("INSERT INTO MAP (IDMNEMO, STREAM) VALUES (1, :S)");
    ins.DeclareVariable("S", otBLOB);
    ins.SetVariable("S", bytes);
    ins.Execute();
    auto &ins2 = query("INSERT INTO CUSTOM_COMP (CUSTOM_TAG, PAINT_SCRIPT) VALUES (1, :P)");
    ins2.DeclareVariable("P", otCLOB);
    ins2.SetVariable("P", script);
    ins2.Execute();
    session.Commit();
    auto &sel = query("SELECT STREAM FROM MAP WHERE IDMNEMO = 1");
    sel.Execute();
    EXPECT_EQ(sel.FieldAsBLOB("STREAM"), bytes);
    auto &sel2 = query("SELECT PAINT_SCRIPT FROM CUSTOM_COMP");
    sel2.Execute();
    EXPECT_EQ(sel2.FieldAsString("PAINT_SCRIPT"), script);
    // An empty BLOB is a value and differs from NULL, unlike an empty text, which is stored as
    // NULL. Hence the two checks below: not null, yet without bytes.
    query("UPDATE MAP SET TOPOLOGY = EMPTY_BLOB() WHERE IDMNEMO = 1").Execute();
    auto &sel3 = query("SELECT TOPOLOGY FROM MAP WHERE IDMNEMO = 1");
    sel3.Execute();
    EXPECT_FALSE(sel3.FieldIsNull("TOPOLOGY"));
    EXPECT_TRUE(sel3.FieldAsBLOB("TOPOLOGY").isEmpty());
}

namespace
{
// The rows as one JSON text as the map server binds them: keys are the
// column names in lower case, a missing value or an empty text is null.
QString jsonRows(const QList<TJsonColumn> &columns, const std::vector<std::vector<QVariant>> &rows)
{
    // Each row must hold at least as many values as there are columns, in the same order, since
    // they are paired by index alone.
    QJsonArray array;
    for (const std::vector<QVariant> &row : rows) {
        QJsonObject object;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const QVariant &v = row[std::size_t(c)];
            // Null is the starting value, so missing values and empty texts simply fall through
            // both branches. Only an Int becomes a JSON number; a value of another type that isn't
            // null goes in as its text.
            QJsonValue value(QJsonValue::Null);
            if (!v.isNull() && v.typeId() == QMetaType::Int)
                value = qint64(v.toInt());
            else if (!v.isNull() && !v.toString().isEmpty())
                value = v.toString();
            object.insert(columns[c].Name.toLower(), value);
        }
        array.append(object);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}
} // namespace

// Rows bound in bulk, as one JSON text or as bulk statements of bound values,
// land as the same rows bound one by one:
// texts with quotes, backslashes, control characters and Cyrillic, an empty
// text and a missing value as NULL, negative and large integers, a long text.
TEST_P(SessionTest, JsonRowsLandAsRowsBoundOneByOne)
{
    const QList<TJsonColumn> columns{{"IDMNEMO", "INTEGER"},     {"X", "INTEGER"},
                                     {"F_NAME", "VARCHAR(255)"}, {"CAPTION", "VARCHAR(255)"},
                                     {"POINTS", "TEXT"},         {"URI", "INTEGER"}};
    // Mixes real control characters (tab, CR, LF, code 1) with backslashes that are plain text,
    // such as the two characters \n, so that an escape undone once too often or too seldom shows.
    const QString tricky = QStringLiteral("O'Brien \"x\" \\n\\ tab\t line\r\n\x01 end Ёжик :NAME");
    const QVariant nullInt{QMetaType(QMetaType::LongLong)};
    // Each row has a different X (-2147483647, 0, 7), which gives the read-back a fixed order.
    // Between them the rows cover a null text, an empty text, a null integer and texts that look
    // like JSON or like an escape.
    const std::vector<std::vector<QVariant>> rows{
        {1, -2147483647, tricky, QString(), QString(3000, QChar(0x0416)) + "1,2;3,4", nullInt},
        {1, 0, QString(""), QStringLiteral("Выкл"), QVariant(QMetaType(QMetaType::QString)), 2147483647},
        {1, 7, QStringLiteral("{\"a\":[1]}"), QStringLiteral("/\\u0041"), QStringLiteral("x"), 0}};
    // Turns the table into one line per row, with "<null>" for NULL. Sorting by X makes the lines
    // comparable however the rows were inserted; the later steps compare with the lines of the
    // one-by-one insert.
    auto select = [&] {
        auto &sel = query("SELECT X, F_NAME, CAPTION, POINTS, URI FROM MNEMO WHERE IDMNEMO = 1 ORDER BY X");
        sel.Execute();
        QStringList out;
        for (; !sel.Eof(); sel.Next()) {
            QStringList r;
            for (int c = 0; c < 5; ++c)
                r << (sel.Field(c).IsNull() ? QStringLiteral("<null>") : sel.Field(c).AsString());
            out << r.join(QLatin1Char('|'));
        }
        return out;
    };
    for (const auto &row : rows) {
        auto &ins = query("INSERT INTO MNEMO (IDMNEMO, X, F_NAME, CAPTION, POINTS, URI) "
                          "VALUES (:I, :X, :F, :C, :P, :U)");
        ins.DeclareVariable("I", otInteger);
        ins.DeclareVariable("X", otInteger);
        ins.DeclareVariable("P", otCLOB);
        ins.DeclareVariable("U", otInteger);
        // These names follow the order of the values in each row; changing one order without the
        // other binds values to the wrong columns.
        const char *names[] = {"I", "X", "F", "C", "P", "U"};
        for (int c = 0; c < 6; ++c)
            ins.SetVariable(names[c], row[std::size_t(c)]);
        ins.Execute();
    }
    const QStringList oneByOne = select();
    // Without this size check, an insert that stored nothing would let the later comparisons pass
    // with two empty lists.
    ASSERT_EQ(oneByOne.size(), 3);
    query("DELETE FROM MNEMO").Execute();

    // The statement from JsonRowsSql stands as a derived table V whose columns carry the names
    // given in the list, and the whole set of rows travels in the one variable ROWS.
    auto &bulk =
        query("INSERT INTO MNEMO (IDMNEMO, X, F_NAME, CAPTION, POINTS, URI) SELECT IDMNEMO, X, F_NAME, "
              "CAPTION, POINTS, URI FROM (" +
              JsonRowsSql(GetParam(), "ROWS", columns) + ") V");
    bulk.DeclareVariable("ROWS", otCLOB);
    bulk.SetVariable("ROWS", jsonRows(columns, rows));
    bulk.Execute();
    EXPECT_EQ(select(), oneByOne);
    // Two of the three rows count: the first has no CAPTION, the second has neither F_NAME nor
    // POINTS, the third has all three.
    EXPECT_EQ(count("SELECT COUNT(*) FROM MNEMO WHERE CAPTION IS NULL OR F_NAME IS NULL OR POINTS IS NULL"),
              2);

    // The same rows through bulk statements of one row (one statement reused),
    // two (a full chunk and the rest) and many (the rest only).
    const QList<TBulkColumn> bulkColumns{{"IDMNEMO", TBulkType::Integer}, {"X", TBulkType::Integer},
                                         {"F_NAME", TBulkType::Text},     {"CAPTION", TBulkType::Text},
                                         {"POINTS", TBulkType::Text},     {"URI", TBulkType::Integer}};
    for (const int chunk : {1, 2, 1000}) {
        query("DELETE FROM MNEMO").Execute();
        TBulkInsert insert(session, "MNEMO", bulkColumns, chunk);
        for (const auto &row : rows)
            insert.Add(row);
        insert.Flush();
        EXPECT_EQ(select(), oneByOne) << chunk;
    }

    // A chunk that fails is undone alone and reported; the transaction goes on.
    query("DELETE FROM MNEMO").Execute();
    auto failing = rows;
    // With chunks of two, rows 1 and 2 form a full chunk and this third row is left for the next
    // one, so only the second chunk fails.
    failing[2][0] = QVariant(QMetaType(QMetaType::LongLong)); // IDMNEMO is NOT NULL
    TBulkInsert insert(session, "MNEMO", bulkColumns, 2);
    // Both Add() and Flush() stand inside the check, so it holds whichever of them reports the
    // failure.
    EXPECT_THROW(
        {
            for (const auto &row : failing)
                insert.Add(row);
            insert.Flush();
        },
        EOracleError);
    // The first chunk stays: mid(0, 2) is the rows with X -2147483647 and 0, the first two both in
    // order of adding and in order of X.
    EXPECT_EQ(select(), oneByOne.mid(0, 2));

    // Left without Flush (its caller failed), the chunks sent settle and the
    // rows held are dropped; the session goes on.
    query("DELETE FROM MNEMO").Execute();
    {
        // The inner block makes the destructor run before the table is read. Two rows went out as
        // a full chunk; the third was still held and is lost.
        TBulkInsert left(session, "MNEMO", bulkColumns, 2);
        for (const auto &row : rows)
            left.Add(row);
    }
    EXPECT_EQ(select(), oneByOne.mid(0, 2));
    // Nothing in this test commits, so one transaction has been open since the first insert and
    // the rollback below empties the table.
    EXPECT_TRUE(session.InTransaction());
    session.Rollback();
    EXPECT_EQ(count("SELECT COUNT(*) FROM MNEMO"), 0);
}

TEST_P(SessionTest, BlobWritesJoinTheTransactionAndReportTheirFailures)
{
    // Zero bytes throughout: handled as text ended by NUL, the value would come back empty.
    const QByteArray bytes(300000, '\0');
    // Returns a query owned by the caller instead of using the fixture's slot; the local q hides
    // the member of that name. This lets ins outlive the calls of count() and be executed a second
    // time after the rollback, with its bytes still bound.
    auto blobInsert = [&](const char *sql) {
        auto q = std::make_unique<TOracleQuery>();
        q->Session = &session;
        q->SetSQLText(sql);
        q->DeclareVariable("S", otBLOB);
        q->SetVariable("S", bytes);
        return q;
    };
    const auto ins = blobInsert("INSERT INTO MAP (IDMNEMO, STREAM) VALUES (7, :S)");
    ins->Execute();
    EXPECT_EQ(ins->RowsProcessed(), 1);
    EXPECT_TRUE(session.InTransaction());
    session.Rollback();
    EXPECT_EQ(count("SELECT COUNT(*) FROM MAP"), 0);
    EXPECT_THROW(blobInsert("INSERT INTO MAP (IDMNEMO, NOPE) VALUES (1, :S)")->Execute(), EOracleError);
    session.Rollback();
    ins->Execute();
    session.Commit();
    auto &sel = query("SELECT STREAM FROM MAP WHERE IDMNEMO = 7");
    sel.Execute();
    EXPECT_EQ(sel.FieldAsBLOB("STREAM"), bytes);
}

TEST_P(SessionTest, DatesAndServerTime)
{
    // A leap day two seconds before midnight: a date part lost, a time zone shift or a rounding up
    // would change the day or the time.
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58));
    auto &ins = query("INSERT INTO ACTION (TMA, PAR_DATE_TIME) VALUES ('1', :D)");
    ins.DeclareVariable("D", otDate);
    ins.SetVariable("D", when);
    ins.Execute();
    query("INSERT INTO ACTION (TMA, PAR_DATE_TIME) VALUES ('2', SYSDATE)").Execute();
    // The fixed date lies before the server's present time, so it comes first and the SYSDATE row
    // second.
    auto &sel = query("SELECT TMA, PAR_DATE_TIME FROM ACTION ORDER BY PAR_DATE_TIME");
    sel.Execute();
    EXPECT_EQ(sel.FieldAsDate("PAR_DATE_TIME"), when);
    sel.Next();
    const QDateTime now = sel.FieldAsDate("PAR_DATE_TIME");
    // The 120 seconds allow for a slow run, while a time given in another zone would be off by far
    // more, 3600 seconds for a single hour.
    EXPECT_LT(qAbs(now.secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_LT(qAbs(ServerTime(session).secsTo(QDateTime::currentDateTime())), 120);
}

TEST_P(SessionTest, SequencesGiveIncreasingNumbersAndRestart)
{
    const qint64 a = NextSequenceValue(session, "S_IDMNEMO");
    // The name in lower case must reach the same sequence, which is why this gives 2 and not an
    // error or a new 1.
    const qint64 b = NextSequenceValue(session, "s_idmnemo");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    // Inside a transaction: on PostgreSQL a rollback does not give the number
    // back; SQLite takes it back with the rows that used it, which is safe as
    // only one writer at a time can hold it.
    query("INSERT INTO SYS_PARA (NAME_) VALUES ('X')").Execute();
    EXPECT_EQ(NextSequenceValue(session, "S_IDMNEMO"), 3);
    session.Rollback();
    EXPECT_EQ(NextSequenceValue(session, "S_IDMNEMO"), GetParam() == TDbEngine::PostgreSQL ? 4 : 3);
    // The number given is the next one handed out, not the last one used: restarted at 26, the
    // sequence gives 26.
    RestartSequence(session, "S_IDMNEMO", 26);
    session.Commit();
    EXPECT_EQ(NextSequenceValue(session, "S_IDMNEMO"), 26);
    EXPECT_THROW(NextSequenceValue(session, "S_NONE"), EOracleError);
    // A name with more in it than a name raises the same error as an unknown one.
    EXPECT_THROW(NextSequenceValue(session, "S_IDMNEMO; DROP TABLE MAP"), EOracleError);
}

TEST_P(SessionTest, DictionaryViews)
{
    auto &t = query("SELECT TABLE_NAME FROM USER_TABLES WHERE TABLE_NAME = 'SCRIPT_HISTORY'");
    t.Execute();
    EXPECT_FALSE(t.Eof());
    // The column types are expected under Oracle's names, VARCHAR2 and NUMBER, on both engines,
    // whatever the engine calls them itself.
    auto &c = query("SELECT COLTYPE, WIDTH FROM COL WHERE TNAME = 'USER_PSW' AND CNAME = 'NAME'");
    c.Execute();
    ASSERT_FALSE(c.Eof());
    EXPECT_EQ(c.FieldAsString("COLTYPE"), "VARCHAR2");
    EXPECT_EQ(c.FieldAsInteger("WIDTH"), 60);
    auto &n = query("SELECT COLTYPE FROM COL WHERE TNAME = 'USER_PSW' AND CNAME = 'TABNUM'");
    n.Execute();
    EXPECT_EQ(n.FieldAsString("COLTYPE"), "NUMBER");
    // Table and column names are found in either case, and a missing one gives false rather than
    // an error.
    EXPECT_TRUE(EngineTableExists(session, "map"));
    EXPECT_FALSE(EngineTableExists(session, "NO_SUCH_TABLE"));
    EXPECT_TRUE(ColumnExists(session, "MAP", "lock_user"));
    EXPECT_FALSE(ColumnExists(session, "MAP", "NOPE"));
}

TEST_P(SessionTest, UpsertInsertsThenUpdates)
{
    // The key column is listed apart and stands among the values too. The first call finds no
    // 'SEND_WEB' and inserts "0"; the second finds it, despite the table name in lower case, and
    // changes it to "1", leaving one row.
    Upsert(session, "SYS_PARA", {"NAME_"}, {{"NAME_", "SEND_WEB"}, {"VALUE_", "0"}});
    Upsert(session, "sys_para", {"NAME_"}, {{"NAME_", "SEND_WEB"}, {"VALUE_", "1"}});
    auto &sel = query("SELECT VALUE_ FROM SYS_PARA WHERE NAME_ = 'SEND_WEB'");
    sel.Execute();
    EXPECT_EQ(sel.FieldAsString("VALUE_"), "1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM SYS_PARA"), 1);
    // Table and column names can't be bound as values, so one that isn't a plain name has to be
    // refused with an error.
    EXPECT_THROW(Upsert(session, "SYS_PARA; DROP TABLE MAP", {"NAME_"}, {{"NAME_", "A"}}), EOracleError);
    EXPECT_THROW(Upsert(session, "SYS_PARA", {"NAME_"}, {{"NAME_) VALUES ('x'); --", "A"}}), EOracleError);
}

TEST_P(SessionTest, LimitAndCaseInsensitiveOrder)
{
    for (const char *n : {"бета", "Альфа", "alpha", "Beta"}) {
        auto &ins = query("INSERT INTO CUSTOM_LIBS (LIB_ID, LIB_NAME) VALUES (:I, :N)");
        // count() leaves the slot alone, so ins is still valid here. The ids come out as 1 to 4.
        ins.SetVariable("I", count("SELECT COUNT(*) FROM CUSTOM_LIBS") + 1);
        ins.SetVariable("N", QString::fromUtf8(n));
        ins.Execute();
    }
    // The limit must apply after the sorting. Ignoring case, the order is alpha, Beta, Альфа,
    // бета, and the first three remain. By character code Beta would come before alpha.
    auto &sel = query(
        LimitRowsSql("SELECT LIB_NAME FROM CUSTOM_LIBS ORDER BY " + CaseInsensitiveOrderSql("LIB_NAME"), 3));
    sel.Execute();
    QStringList names;
    for (; !sel.Eof(); sel.Next())
        names << sel.FieldAsString("LIB_NAME");
    EXPECT_EQ(names, (QStringList{"alpha", "Beta", QStringLiteral("Альфа")}));
}

TEST_P(SessionTest, SchemaSecondRunChangesNothing)
{
    // More than one record must exist already, or the second run would prove nothing: it has to
    // apply 0 scripts and leave this count unchanged.
    const int before = count("SELECT COUNT(*) FROM SCRIPT_HISTORY");
    EXPECT_GT(before, 1);
    EXPECT_EQ(ApplyMissingSchemaScripts(session), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SCRIPT_HISTORY"), before);
    EXPECT_TRUE(UpdateRecorded(session, 66));
    EXPECT_FALSE(UpdateRecorded(session, 199)) << "an update the program does not have";
    EXPECT_EQ(count("SELECT COUNT(*) FROM SCRIPT_HISTORY WHERE SCRIPT_VERSION = 'SHIFRPSWMD5'"), 1);
}

TEST_P(SessionTest, ClassifierUpdateRecordsItselfWhereTheTablesAlreadyStand)
{
    // A dispatch database that holds the classifier tables without the record
    // of their update: the update keeps the tables and their rows.
    query("INSERT INTO CIM_OBJECT (ID, NAME, CIM_CODE, NPP) VALUES (1, 'Подстанция', 'SS', 1)").Execute();
    // Binds the update's name with "%" after it, so every record whose version begins with that
    // name goes.
    query("DELETE FROM SCRIPT_HISTORY WHERE SCRIPT_VERSION LIKE :V")
        .SetVariable("V", UpdateName(CIMTablesUpdate) + "%");
    // The slot still holds the DELETE prepared above; this runs it.
    q->Execute();
    session.Commit();
    ASSERT_FALSE(UpdateRecorded(session, CIMTablesUpdate));
    // Exactly one script runs, the one whose record was removed. The CIM_OBJECT row added above
    // must survive it, which the count of 1 below shows.
    EXPECT_EQ(ApplyMissingSchemaScripts(session), 1);
    EXPECT_TRUE(UpdateRecorded(session, CIMTablesUpdate));
    EXPECT_EQ(count("SELECT COUNT(*) FROM CIM_OBJECT"), 1);
    for (const char *t :
         {"CIM_BASEVOLTAGE", "CIM_EQUIPMENT", "CIM_TYPE_EQUIPMENT", "CIM_TYPE_FG", "CIM_OBJECT"})
        EXPECT_TRUE(IsSchemaTable(QLatin1String(t))) << t;
}

TEST_P(SessionTest, ScriptRunsStatementsAndStopsAtError)
{
    // The script has two ways to end a statement, a semicolon and a line holding only "/", and a
    // semicolon inside quotes ends nothing: 'x;y' must stay whole.
    TOracleScript script;
    script.Session = &session;
    script.Lines = QStringList{"-- comment",
                               "INSERT INTO SYS_PARA (NAME_, VALUE_)",
                               "  VALUES ('A', 'x;y');",
                               "INSERT INTO SYS_PARA (NAME_) VALUES ('B')",
                               "/",
                               "INSERT INTO NOPE VALUES (1);",
                               "INSERT INTO SYS_PARA (NAME_) VALUES ('C');"};
    QString error;
    // The rollback removes 'A' and 'B', which were stored before the failure. The count of 0 then
    // also shows that the script stopped: had it gone on, 'C' would have been inserted after the
    // rollback and the count would be 1.
    script.OnError = [&](TOracleScript *s, const QString &e) {
        error = e;
        s->Session->Rollback();
    };
    EXPECT_FALSE(script.Execute());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SYS_PARA"), 0);
    // A script can commit by itself, with COMMIT as one of its statements.
    script.Lines = QStringList{"INSERT INTO SYS_PARA (NAME_, VALUE_) VALUES ('A', 'x;y');", "COMMIT;"};
    EXPECT_TRUE(script.Execute());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SYS_PARA WHERE VALUE_ = 'x;y'"), 1);
}

TEST_P(SessionTest, StoredProceduresRunOnTheCallingSession)
{
    // The procedure is registered as "TEST_PKG.ADD_PARA" and called as "Test_Pkg" with "Add_Para",
    // so names are matched without regard to case. It gets the caller's session: its insert opens
    // the caller's transaction, and the caller's rollback removes the row.
    RegisterStoredProcedure("TEST_PKG.ADD_PARA", [](TOracleSession &s, const QVariantList &p) -> QVariant {
        TOracleQuery q;
        q.Session = &s;
        q.SetSQLText("INSERT INTO SYS_PARA (NAME_, VALUE_) VALUES (:N, :V)");
        q.SetVariable("N", p.value(0));
        q.SetVariable("V", p.value(1));
        q.Execute();
        return 42;
    });
    TOraclePackage pkg;
    pkg.Session = &session;
    pkg.PackageName = "Test_Pkg";
    EXPECT_EQ(pkg.CallIntegerFunction("Add_Para", {"P", "1"}), 42);
    EXPECT_TRUE(session.InTransaction());
    session.Rollback();
    EXPECT_EQ(count("SELECT COUNT(*) FROM SYS_PARA"), 0);
    EXPECT_THROW(pkg.CallProcedure("NOPE", {}), EOracleError);
    // This package works without being registered in the test, unlike the unknown procedure above,
    // which throws.
    pkg.PackageName = "DBMS_Application_Info";
    EXPECT_NO_THROW(pkg.CallProcedure("Set_Module", {"mnemoedit", "127.0.0.1"}));
}

TEST_P(SessionTest, AlterSessionIsKeptBySession)
{
    // The setting is read back from the session under a name in another case and without its
    // quotes, and it opens no transaction though it isn't a query.
    query("ALTER SESSION SET NLS_SORT = 'BINARY_CI'").Execute();
    EXPECT_EQ(session.SessionParameter("nls_sort"), "BINARY_CI");
    EXPECT_FALSE(session.InTransaction());
}

TEST_P(SessionTest, LogOffRollsBackAndRaisesEvents)
{
    // Counts the changes raised by LogOff() alone, since another handler takes its place before
    // LogOn(). That is why it must still be 1 at the end.
    int changes = 0;
    session.OnChange = [&](TOracleSession *) { ++changes; };
    query("INSERT INTO SYS_PARA (NAME_) VALUES ('A')").Execute();
    session.LogOff();
    EXPECT_FALSE(session.Connected());
    EXPECT_THROW(query("SELECT 1 FROM DUAL").Execute(), EOracleError);
    QStringList order;
    // Both handlers write into one list, which shows their order: AfterLogOn runs first, then
    // OnChange.
    session.AfterLogOn = [&](TOracleSession *) { order << "after"; };
    session.OnChange = [&](TOracleSession *) { order << "change"; };
    session.LogOn();
    EXPECT_EQ(order, (QStringList{"after", "change"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SYS_PARA"), 0);
    EXPECT_EQ(changes, 1);
    // The handlers refer to local variables of this test, while the session lives on in the
    // fixture. Left in place, they could be called at its log-off after those variables are gone.
    session.AfterLogOn = nullptr;
    session.OnChange = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Engines, SessionTest, DBTEST_ENGINES);

// Holds no database or session, as these tests log on to places that must fail.
class LogonFailureTest : public ::testing::TestWithParam<TDbEngine>
{
};

TEST_P(LogonFailureTest, EngineErrorsMapToTheThreeLogonFailures)
{
    DBTEST_SKIP_WITHOUT_SERVER(GetParam());
    TOracleSession s;
    // The SQLite part ends with its own return; what follows it is for PostgreSQL alone.
    if (GetParam() == TDbEngine::SQLite) {
        // A missing folder, or a missing file in an existing folder (a typing
        // slip): an unknown server naming the file looked for, no file made.
        QTemporaryDir folder;
        // The folder is a static setting, so it outlasts the session s and has to be set back
        // before the temporary folder is gone.
        TOracleSession::SetDatabaseFolder(folder.path());
        // Two full paths and one bare name, which is looked for in the folder set above.
        // SqliteFileOf gives the file that each name stands for, and the message must contain it.
        for (const QString &name : {QStringLiteral("/nonexistent-folder-e/base.sqlite"),
                                    folder.filePath("typo.sqlite"), QStringLiteral("SERVER_ZULL")}) {
            s.LogonDatabase = name;
            try {
                s.LogOn();
                ADD_FAILURE() << name.toStdString();
            } catch (const EOracleError &e) {
                EXPECT_EQ(e.ErrorCode(), oeUnknownServer);
                EXPECT_TRUE(e.Message().startsWith("ORA-12154"));
                EXPECT_TRUE(e.Message().contains(TOracleSession::SqliteFileOf(name)))
                    << e.Message().toStdString();
            }
            EXPECT_FALSE(s.Connected());
        }
        // The failed attempts must not have left a file behind; SQLite by default creates a
        // missing file when it opens one.
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
        // Allowed to, a session makes the database with its structure, but
        // not a folder for it.
        s.CreateMissing = true;
        s.LogonDatabase = QStringLiteral("/nonexistent-folder-e/base.sqlite");
        try {
            s.LogOn();
            ADD_FAILURE() << "logged on in a missing folder";
        } catch (const EOracleError &e) {
            EXPECT_EQ(e.ErrorCode(), oeUnknownServer) << e.Message().toStdString();
        }
        // The bare name becomes SERVER_ZUL.sqlite in the folder set above, and the MAP table shows
        // that the structure was made along with the file.
        s.LogonDatabase = "SERVER_ZUL";
        s.LogOn();
        EXPECT_TRUE(QFileInfo::exists(folder.filePath("SERVER_ZUL.sqlite")));
        EXPECT_TRUE(EngineTableExists(s, "MAP"));
        s.LogOff();
        TOracleSession::SetDatabaseFolder(QString());
        return;
    }
    const QUrl url(testsupport::postgresUrl());
    struct Case {
        QString database;
        int code;
    };
    // Each address is the working one with one part spoiled, so the error code can be tied to that
    // part. Names under .invalid are reserved and don't resolve.
    QUrl unknownDb = url;
    unknownDb.setPath("/no_such_db_e");
    QUrl unknownHost = url;
    unknownHost.setHost("no-such-host.invalid");
    QUrl wrongUser = url;
    wrongUser.setUserName("no_such_role_e");
    wrongUser.setPassword("secret-pw-e");
    QUrl closedPort = url;
    closedPort.setPort(1);
    const Case cases[] = {{unknownDb.toString(), oeUnknownServer},
                          {unknownHost.toString(), oeUnknownServer},
                          {wrongUser.toString(), oeWrongLogon},
                          {closedPort.toString(), oeNotReachable}};
    for (const auto &c : cases) {
        s.LogonDatabase = c.database;
        // Every case has a password to give away, and one has it in the address as well; neither
        // the error text nor DisplayDatabase() may show it.
        s.LogonPassword = "secret-pw-e";
        try {
            s.LogOn();
            ADD_FAILURE() << c.database.toStdString();
        } catch (const EOracleError &e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << e.Message().toStdString();
            EXPECT_FALSE(e.Message().contains("secret-pw-e"));
        }
        EXPECT_FALSE(s.Connected());
        EXPECT_FALSE(s.DisplayDatabase().contains("secret-pw-e"));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, LogonFailureTest, DBTEST_ENGINES);

// The default embedded database exists and another program holds its write
// lock past the wait; a look at its file may fail once (a share): the log-on
// fails saying why, and the database keeps every byte.
TEST(EmbeddedDatabase, ALogOnThatFailsOnAnExistingDatabaseSaysWhyAndLeavesIt)
{
    QTemporaryDir folder;
    TOracleSession::SetDatabaseFolder(folder.path());
    const QString file = folder.filePath(QStringLiteral("SERVER_ZUL.sqlite"));
    // Gives an empty array when the file can't be opened, so the content read before has to be
    // checked as not empty for the comparison at the end to mean anything.
    const auto bytesOf = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The first log-on makes the database. The session logs off again before the fork below, as an
    // open SQLite connection must not be carried into a child process.
    TOracleSession s;
    s.LogonDatabase = QStringLiteral("SERVER_ZUL");
    s.CreateMissing = true;
    s.LogOn();
    s.LogOff();
    const QByteArray before = bytesOf();
    ASSERT_FALSE(before.isEmpty());
    // A short wait makes the log-on give up on the lock quickly; the longer one is put back at the
    // end.
    TOracleSession::SetSqliteBusyTimeoutForTests(50);
    const struct {
        const char *what;
        // With 0 no failure is set up at all; otherwise this many looks at the file fail with EIO.
        int failedLooks;
        const char *said; // a part of the reason given, where it is sure
    } cases[] = {
        {"the first look at the file fails", 1, nullptr},
        {"every look works", 0, "database is locked"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Another program takes the write lock and holds it until told.
        int locked[2], done[2];
        // One pipe for each direction: locked brings the child's answer to the parent, done tells
        // the child that it may end.
        ASSERT_EQ(::pipe(locked), 0);
        ASSERT_EQ(::pipe(done), 0);
        const pid_t other = ::fork();
        ASSERT_GE(other, 0);
        // The child leaves through _exit, so it neither goes on with the tests nor runs the
        // parent's clean-up, which would remove the temporary folder.
        if (other == 0) {
            sqlite3 *db = nullptr;
            // BEGIN EXCLUSIVE takes the lock at once, while a plain BEGIN would take none until
            // the first access.
            const bool held = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK &&
                              sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
            char c = held ? 'y' : 'n';
            (void)!::write(locked[1], &c, 1);
            (void)!::read(done[0], &c, 1);
            ::_exit(0);
        }
        char answer = 0;
        // Blocks until the child has answered, so the log-on can't start before the lock is held;
        // an 'n' stops the test here.
        ASSERT_EQ(::read(locked[0], &answer, 1), 1);
        ASSERT_EQ(answer, 'y');
        {
            // The simulated failure lasts only to the end of this block, so reading the file
            // afterwards isn't affected by it.
            std::optional<testsupport::StatFailure> look;
            if (c.failedLooks > 0)
                look.emplace(file, EIO, c.failedLooks);
            try {
                s.LogOn();
                ADD_FAILURE() << "logged on to a locked database";
            } catch (const EOracleError &e) {
                // Said as it is, not as a database that is not there, and
                // naming the file.
                EXPECT_NE(e.ErrorCode(), oeUnknownServer) << e.Message().toStdString();
                EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(file)))
                    << e.Message().toStdString();
                if (c.said) {
                    EXPECT_TRUE(e.Message().contains(QLatin1String(c.said))) << e.Message().toStdString();
                }
            }
            EXPECT_FALSE(s.Connected());
        }
        (void)!::write(done[1], "x", 1);
        // The child is waited for only after the byte on done has been written; the other way
        // round both would wait forever. Once it has ended, its lock is gone and the file can be
        // compared.
        int status = 0;
        ::waitpid(other, &status, 0);
        for (int fd : {locked[0], locked[1], done[0], done[1]})
            ::close(fd);
        // Compared inside EXPECT_TRUE, so a failure prints the message and not the whole database.
        EXPECT_TRUE(bytesOf() == before) << "the database file lost its bytes";
    }
    TOracleSession::SetSqliteBusyTimeoutForTests(10000);
    // The same session logs on once the lock is gone, which shows that the failed attempts harmed
    // neither it nor the database.
    s.LogOn();
    EXPECT_TRUE(EngineTableExists(s, "MAP"));
    s.LogOff();
    TOracleSession::SetDatabaseFolder(QString());
}

TEST(SqlText, ReadingStatementsAreSelectOrWithWithoutChanges)
{
    // A text reads only if it starts as SELECT or WITH and has no changing word outside literals,
    // comments and longer names: 'DELETE FROM MAP' in quotes and UPDATE_TIME don't count. SELECT
    // INTO makes a table and FOR UPDATE locks rows, so neither is a reading statement, and an
    // empty text isn't one either.
    struct Case {
        const char *sql;
        bool reading;
    } cases[] = {
        {"  select * from MAP", true},
        {"\n\t SELECT 1 FROM DUAL", true},
        {"WITH A AS (SELECT 1 X FROM DUAL) SELECT X FROM A", true},
        {"/* c */ SELECT 'DELETE FROM MAP' FROM DUAL", true},
        {"SELECT UPDATE_TIME FROM T", true},
        {"UPDATE MAP SET NUM=1", false},
        {"INSERT INTO RMT_QUERY VALUES (1)", false},
        {"SELECT * INTO NEWTAB FROM MAP", false},
        {"WITH A AS (DELETE FROM MAP RETURNING *) SELECT * FROM A", false},
        {"SELECT * FROM MAP FOR UPDATE", false},
        {"-- SELECT\nDELETE FROM MAP", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TOracleQuery::IsQueryStatement(c.sql), c.reading) << c.sql;
}

TEST(SqlText, BindVariablesBecomePlaceholdersOutsideLiterals)
{
    // Receives one name for each placeholder, in upper case and in order of appearance. A is used
    // twice and so listed twice, because each "?" needs a value of its own. The :A in quotes, the
    // :C in the comment and the :: of the cast are left alone, and the final semicolon is dropped.
    QStringList order;
    const QString sql = TOracleQuery::TranslateSQL(
        "SELECT ':A', \":B\", x::text FROM T WHERE A=:A AND B = :b -- :C\n AND D=:A;", TDbEngine::PostgreSQL,
        &order);
    EXPECT_EQ(order, (QStringList{"A", "B", "A"}));
    EXPECT_EQ(sql, "SELECT ':A', \":B\", x::text FROM T WHERE A=? AND B = ? -- :C\n AND D=?");
    // SQLite has no FOR UPDATE, so the clause is taken off together with the space before it.
    EXPECT_EQ(
        TOracleQuery::TranslateSQL("SELECT STREAM FROM MAP WHERE IDMNEMO=1 FOR UPDATE", TDbEngine::SQLite),
        "SELECT STREAM FROM MAP WHERE IDMNEMO=1");
    // Oracle column types of a structure script picked by hand.
    EXPECT_EQ(
        TOracleQuery::TranslateSQL("CREATE TABLE T (A NUMBER(10), B VARCHAR2(30), C BLOB, D DATE, E CLOB, "
                                   "F VARCHAR2(5) DEFAULT 'BLOB')",
                                   TDbEngine::PostgreSQL),
        "CREATE TABLE T (A NUMERIC(10), B VARCHAR(30), C BYTEA, D TIMESTAMP(0), E TEXT, "
        "F VARCHAR(5) DEFAULT 'BLOB')");
    // Here NUMBER is a column's name, not a type, and must stay as it is.
    EXPECT_EQ(TOracleQuery::TranslateSQL("SELECT NUMBER FROM T", TDbEngine::PostgreSQL),
              "SELECT NUMBER FROM T");
}

} // namespace
