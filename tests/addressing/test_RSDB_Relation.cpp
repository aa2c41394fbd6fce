/*
 * Runs the dialog that pairs records of the own database with those of an outside server, using
 * two live test databases, and checks what ends up stored. The dialog tests open it on the remote
 * session, pick items in the paired lists, link them or add the missing one, then read the tables
 * back with SQL. Lists 0 to 4 hold schemes, layers, control points, kinds and colours; the list
 * number is also the CODE_PARA of a saved pair. The fixture seeds both sides with names that
 * nearly match and records the statements sent, so a test can also check how a result was reached.
 */
#include "AddressingFixture.h"

#include "addressing/RSDB_Relation.h"
#include "platform/db/StatementTrace.h"

#include <QAbstractItemDelegate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QValidator>

namespace
{

// The own database and an outside server: the fixture's second database,
// opened as a session of its own as the remote-server menu opens it.
class Relations : public AddressingDb
{
protected:
    // Asks the base fixture for the second database; SetUp takes the logon of the remote session
    // from it.
    bool reserveWanted() const override { return true; }
    void SetUp() override
    {
        AddressingDb::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to stop as
        // well before it touches a session.
        if (IsSkipped())
            return;
        // Keeps the statement text of whichever session sends it, since the session argument is
        // ignored. The lambda holds this fixture's address, so the hook must be cleared before the
        // fixture goes.
        StatementTrace = [this](const TOracleSession *, const QString &sql) { sent << sql; };
        TOracleSession *s = base->ADatabase;
        exec(s, "INSERT INTO MAP (IDMNEMO, MNM_NAME, LONG_NAME) VALUES (1, 's1', 'Схема А')");
        exec(s, "INSERT INTO MAP (IDMNEMO, MNM_NAME, LONG_NAME) VALUES (2, 's2', 'Схема Б')");
        exec(s, "INSERT INTO LAYERS (CODE, NAME, VIS) VALUES (1, 'Основной', 'T')");
        exec(s, "INSERT INTO LAYERS (CODE, NAME, VIS) VALUES (2, 'Текст', 'T')");
        exec(s, "INSERT INTO COLORS (CODE_, NAME_, VALUE_) VALUES (1, 'Красный', 255)");
        // Lower case here and a capital letter on the remote side, so that linking by exact name
        // must leave this colour alone.
        exec(s, "INSERT INTO COLORS (CODE_, NAME_, VALUE_) VALUES (2, 'синий', 0)");
        // Stored as O'Brien: adding this colour to the other server has to cope with a quote
        // inside the name.
        exec(s, "INSERT INTO COLORS (CODE_, NAME_, VALUE_) VALUES (3, 'O''Brien', 0)");
        exec(s, "INSERT INTO NAME_KND (KIND, NAME, ID_TYPE, CURRENT_DESIGN, CURRENT_ACTION) VALUES "
                "(5, 'Выключатели', 1, 'D5', 'A5')");
        exec(s, "INSERT INTO NAME_TYPE (ID_TYPE, NAME) VALUES (1, 'ТС')");
        exec(s, "INSERT INTO NAME_TYPE (ID_TYPE, NAME) VALUES (2, 'ТИ')");
        // A pair that belongs to another server; saving the pairs of RSDB1 must leave it as it is.
        exec(s, "INSERT INTO RSDB_RELATIONS VALUES ('OTHER', 1, 1, 99)");

        // The object name serves as the server's name: the pairs are stored under it and the
        // failure message shows it.
        remote.setObjectName(QStringLiteral("RSDB1"));
        remote.LogonDatabase = reserveDb->logon();
        remote.LogOn();
        TOracleSession *r = &remote;
        exec(r, "INSERT INTO MAP (IDMNEMO, MNM_NAME, LONG_NAME) VALUES (7, 'r7', 'Схема А у них')");
        exec(r, "INSERT INTO LAYERS (CODE, NAME, VIS) VALUES (3, 'Основной', 'T')");
        exec(r, "INSERT INTO LAYERS (CODE, NAME, VIS) VALUES (4, 'текст', 'T')");
        // Code 1000 is the first value the CHECK (LINK_VALUE < 1000) of the failure test refuses.
        exec(r, "INSERT INTO LAYERS (CODE, NAME, VIS) VALUES (1000, 'Большой', 'T')");
        exec(r, "INSERT INTO COLORS (CODE_, NAME_, VALUE_) VALUES (9, 'Синий', 0)");
        // Takes control point code 10, which the own 'ПС Берёзовая' has too, so adding that one
        // here needs another number.
        exec(r, "INSERT INTO CIM_NAME_CP (CP, NAME, DIVISION) VALUES (10, 'ПС Другая', 0)");
        // Kind 5 exists on both sides under different names, which makes the added kind move on to
        // 6.
        exec(r, "INSERT INTO NAME_KND (KIND, NAME) VALUES (5, 'Другие')");
    }
    void TearDown() override
    {
        StatementTrace = nullptr;
        // One test logs off by itself, so the session is closed here only if it is still open, and
        // before the base TearDown runs.
        if (remote.Connected())
            remote.LogOff();
        AddressingDb::TearDown();
    }

    // MatchExactly respects letter case, and without the recursive flag findItems looks at column
    // 0 of the top-level items. Returns null when no item has that name.
    static QTreeWidgetItem *item(QTreeWidget *list, const QString &name)
    {
        const auto found = list->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Selects as a user would, the own item first: that selection moves the remote list to the
    // partner or clears it, so a remote item chosen earlier would be lost.
    static void link(TfmRSDB_Relation &dlg, int code, const QString &own, const QString &theirs)
    {
        auto &p = dlg.Pairs(code);
        p.Own->setCurrentItem(item(p.Own, own));
        p.Remote->setCurrentItem(item(p.Remote, theirs));
        dlg.LinkSelected(code);
    }
    // Reads the stored pairs of one server as "code:own=theirs", so "1:1=3" means own layer 1 is
    // linked to remote layer 3. The ORDER BY makes the list comparable as a whole.
    QStringList pairs(const char *server)
    {
        QStringList out;
        TOracleQuery q;
        q.Session = base->ADatabase;
        q.SetSQLText("SELECT CODE_PARA, OUR_VALUE, LINK_VALUE FROM RSDB_RELATIONS WHERE RSDB_NAME=:N "
                     "ORDER BY CODE_PARA, OUR_VALUE");
        q.SetVariable("N", QLatin1String(server));
        q.Execute();
        for (; !q.Eof(); q.Next())
            out << QStringLiteral("%1:%2=%3")
                       .arg(q.Field(0).AsInteger())
                       .arg(q.Field(1).AsInteger())
                       .arg(q.Field(2).AsInteger());
        return out;
    }

    // As a fixture member it outlives the dialogs, which are locals of the test bodies and work on
    // a pointer to it.
    TOracleSession remote;
    QStringList sent;
};

TEST_P(Relations, PairsAreWrittenPerServerAndLinkingAllMatchesExactNames)
{
    TfmRSDB_Relation dlg;
    ASSERT_TRUE(dlg.OpenSession(&remote));
    EXPECT_EQ(dlg.Pairs(0).Remote->topLevelItemCount(), 1);
    // Own layer 'Основной' (1) meets the remote layer of the same name (3). 'Текст' against
    // 'текст' and 'синий' against 'Синий' differ in one letter's case and stay unlinked.
    dlg.LinkAll(1);
    dlg.LinkAll(4);
    // Column 2 of an own item shows the code of its remote partner and is empty without one.
    EXPECT_EQ(item(dlg.Pairs(1).Own, "Основной")->text(2), QStringLiteral("3"));
    EXPECT_TRUE(item(dlg.Pairs(1).Own, "Текст")->text(2).isEmpty()) << "letter case counts";
    EXPECT_TRUE(item(dlg.Pairs(4).Own, "синий")->text(2).isEmpty());
    link(dlg, 0, "Схема А", "Схема А у них");
    ASSERT_TRUE(dlg.SavePairs());
    // Scheme 1 was linked by hand to 7, as the two names differ, and layer 1 to 3 by LinkAll;
    // nothing else may be stored.
    EXPECT_EQ(pairs("RSDB1"), (QStringList{"0:1=7", "1:1=3"}));
    EXPECT_EQ(pairs("OTHER"), QStringList{"1:1=99"});

    // Reopened, the lists show the pairs; selecting an own item finds its partner.
    TfmRSDB_Relation again;
    ASSERT_TRUE(again.OpenSession(&remote));
    auto &layers = again.Pairs(1);
    layers.Own->setCurrentItem(item(layers.Own, "Основной"));
    EXPECT_EQ(layers.Remote->currentItem(), item(layers.Remote, "Основной"));
    EXPECT_TRUE(layers.Unlink->isEnabled());
    EXPECT_FALSE(layers.Add->isEnabled());
    // This layer has no partner, so the remote selection is cleared, and adding it there becomes
    // possible.
    layers.Own->setCurrentItem(item(layers.Own, "Текст"));
    EXPECT_EQ(layers.Remote->currentItem(), nullptr);
    EXPECT_TRUE(layers.Add->isEnabled());

    // With no pairs only this server's rows go.
    for (int code = 0; code < 5; ++code)
        for (int i = 0; i < again.Pairs(code).Own->topLevelItemCount(); ++i) {
            // Unlink works on the current item, so each own item is selected first; items that
            // have no pair go through it too.
            again.Pairs(code).Own->setCurrentItem(again.Pairs(code).Own->topLevelItem(i));
            again.Unlink(code);
        }
    ASSERT_TRUE(again.SavePairs());
    EXPECT_TRUE(pairs("RSDB1").isEmpty());
    EXPECT_EQ(pairs("OTHER"), QStringList{"1:1=99"});
}

TEST_P(Relations, AFailedPairKeepsTheStoredPairsAndNamesIt)
{
    TfmRSDB_Relation first;
    ASSERT_TRUE(first.OpenSession(&remote));
    link(first, 0, "Схема А", "Схема А у них");
    ASSERT_TRUE(first.SavePairs());
    // The own table refuses large numbers half-way through the rewrite.
    exec(base->ADatabase, "DROP TABLE RSDB_RELATIONS");
    // The check admits 7 but not 1000. Of the two pairs the dialog is about to hold, 0:1=7 can be
    // written and 1:1=1000 is refused.
    exec(base->ADatabase, "CREATE TABLE RSDB_RELATIONS (RSDB_NAME VARCHAR(30), CODE_PARA INTEGER, OUR_VALUE "
                          "INTEGER, LINK_VALUE INTEGER CHECK (LINK_VALUE < 1000))");
    // Dropping the table lost the saved pair, so it is put back for the dialog to load.
    exec(base->ADatabase, "INSERT INTO RSDB_RELATIONS VALUES ('RSDB1', 0, 1, 7)");
    TfmRSDB_Relation dlg;
    ASSERT_TRUE(dlg.OpenSession(&remote));
    link(dlg, 1, "Основной", "Большой");
    // Counted beforehand to prove that the failed save asks or reports exactly once.
    const std::size_t asked = answers.Asked().size();
    EXPECT_FALSE(dlg.SavePairs());
    ASSERT_EQ(answers.Asked().size(), asked + 1);
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("Основной")));
    // A save replaces the server's rows, so finding the old pair alone shows that the whole
    // rewrite was undone, including what preceded the refused row.
    EXPECT_EQ(pairs("RSDB1"), QStringList{"0:1=7"});
}

TEST_P(Relations, AddCreatesTheItemThereAndLinksIt)
{
    TfmRSDB_Relation dlg;
    ASSERT_TRUE(dlg.OpenSession(&remote));
    // Key is the number the new remote row must get. Layer 2 and colour 3 are free there and keep
    // their own number; control point 10 and kind 5 are taken and become 11 and 6.
    struct Case {
        int Code;
        const char *Own;
        const char *Remote; // statement that reads the new row back
        int Key;
    } cases[] = {
        // A cancelled number dialog keeps the proposal: code 10 is taken there.
        {2, "ПС Берёзовая", "SELECT NAME FROM NAME_CP WHERE CP=11", 11},
        {1, "Текст", "SELECT NAME FROM LAYERS WHERE CODE=2", 2},
        {3, "Выключатели", "SELECT CURRENT_DESIGN || NAME FROM NAME_KND WHERE KIND=6", 6},
        {4, "O'Brien", "SELECT NAME_ FROM COLORS WHERE CODE_=3", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Own);
        auto &p = dlg.Pairs(c.Code);
        p.Own->setCurrentItem(item(p.Own, QString::fromUtf8(c.Own)));
        ASSERT_TRUE(dlg.AddSelected(c.Code));
        const QString name = text(&remote, QLatin1String(c.Remote));
        // Compares the end of the text because the statement for kinds puts the design before the
        // name, giving "D5Выключатели".
        EXPECT_TRUE(name.endsWith(QString::fromUtf8(c.Own))) << name.toStdString();
        // LinkRole on column 0 holds the linked remote code, so adding an item must also have
        // linked it.
        EXPECT_EQ(p.Own->currentItem()->data(0, TfmRSDB_Relation::LinkRole).toInt(), c.Key);
    }
    // The new row carries over more than the name: D5 is the design of the own kind 5.
    EXPECT_EQ(text(&remote, "SELECT CURRENT_DESIGN FROM NAME_KND WHERE KIND=6"), QStringLiteral("D5"));
    // A scheme gets its number from the outside server's sequence.
    auto &schemes = dlg.Pairs(0);
    schemes.Own->setCurrentItem(item(schemes.Own, "Схема Б"));
    ASSERT_TRUE(dlg.AddSelected(0));
    // The sequence decides the number, so the test takes it from the link and uses it to look up
    // the long and the short name.
    const int id = schemes.Own->currentItem()->data(0, TfmRSDB_Relation::LinkRole).toInt();
    EXPECT_EQ(GetRemoteSchemeLongName(&remote, id), QStringLiteral("Схема Б"));
    EXPECT_EQ(text(&remote, QStringLiteral("SELECT MNM_NAME FROM MAP WHERE IDMNEMO=%1").arg(id)),
              QStringLiteral("s2"));
}

TEST_P(Relations, ATakenCodeIsReportedAsSuch)
{
    TfmRSDB_Relation dlg;
    ASSERT_TRUE(dlg.OpenSession(&remote));
    auto &cps = dlg.Pairs(2);
    cps.Own->setCurrentItem(item(cps.Own, "ПС Берёзовая"));
    // Answers the number dialog with 10 instead of the proposed 11; 'ПС Другая' already holds that
    // code.
    answers.QueueText(QStringLiteral("10"));
    EXPECT_FALSE(dlg.AddSelected(2));
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Указанный код КП уже задействован!"));
    EXPECT_EQ(text(&remote, "SELECT NAME FROM NAME_CP WHERE CP=10"), QStringLiteral("ПС Другая"));
    // -1 stands for no link: the refused add leaves the own item unpaired, and the row already
    // there keeps its name.
    EXPECT_EQ(cps.Own->currentItem()->data(0, TfmRSDB_Relation::LinkRole).toInt(), -1);
}

TEST_P(Relations, ComparingNamesJoinsBothSchemesInTheProgram)
{
    TOracleSession *s = base->ADatabase;
    // Together with the remote rows below this covers the cases: 10000001 differs in name,
    // 10000002 is equal, 10000003 is ours alone, 10000004 theirs alone, and 10000005 differs in
    // letter case.
    for (auto [tma, name] : {std::pair{"10000001", "Q1 ввод"},
                             {"10000002", "Q2"},
                             {"10000003", "Только наш"},
                             {"10000005", "Q5"}}) {
        exec(s, "INSERT INTO MAIN (TMA, NAME) VALUES (:T, :N)", {{"T", tma}, {"N", QString::fromUtf8(name)}});
        // Places the parameter on own scheme 1; the remote ones go on scheme 7, so linking 1 to 7
        // brings both sets into one comparison.
        exec(s, "INSERT INTO MNEMO (IDMNEMO, TMA1) VALUES (1, :T)", {{"T", tma}});
    }
    for (auto [tma, name] :
         {std::pair{"10000001", "Q1"}, {"10000002", "Q2"}, {"10000004", "Только их"}, {"10000005", "q5"}}) {
        exec(&remote, "INSERT INTO MAIN (TMA, NAME) VALUES (:T, :N)",
             {{"T", tma}, {"N", QString::fromUtf8(name)}});
        exec(&remote, "INSERT INTO MNEMO (IDMNEMO, TMA1) VALUES (7, :T)", {{"T", tma}});
    }
    TfmRSDB_Relation dlg;
    ASSERT_TRUE(dlg.OpenSession(&remote));
    link(dlg, 0, "Схема А", "Схема А у них");
    // Page 5 lists the linked schemes and compares their parameters, so the pair has to be linked
    // before the page is opened.
    dlg.PageControl->setCurrentIndex(5);
    ASSERT_EQ(dlg.lvCommonMnemo->topLevelItemCount(), 1);
    // The rows the outer join of the two MAIN tables gives after its filters.
    ASSERT_EQ(dlg.sgRelTMA->rowCount(), 2);
    // Columns are own address, own name, remote address, remote name. Equal names and addresses
    // known to one side are left out, while a difference in case counts.
    const QStringList expected[] = {{"10000001", "Q1 ввод", "10000001", "Q1"},
                                    {"10000005", "Q5", "10000005", "q5"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(dlg.sgRelTMA->item(r, c)->text(), expected[r][c]);
    // Equalising works on the current row and copies the own name to the remote server: 'Q1' there
    // becomes 'Q1 ввод'.
    dlg.sgRelTMA->setCurrentCell(0, 0);
    ASSERT_TRUE(dlg.EqualiseSelected());
    EXPECT_EQ(text(&remote, "SELECT NAME FROM MAIN WHERE TMA='10000001'"), QStringLiteral("Q1 ввод"));
    ASSERT_TRUE(dlg.EqualiseAll());
    dlg.CompareTMA();
    // The dialog is never shown, so isVisible() would be false for both widgets; isHidden() tells
    // which one was hidden explicitly.
    EXPECT_TRUE(dlg.sgRelTMA->isHidden());
    EXPECT_FALSE(dlg.lNoDiff->isHidden());
    // Neither a database link nor a synonym may be used to join the servers. The blank after LINK
    // keeps the column name LINK_VALUE from matching.
    for (const QString &sql : sent)
        EXPECT_FALSE(sql.contains(QStringLiteral("LINK "), Qt::CaseInsensitive) ||
                     sql.contains(QStringLiteral("SYNONYM"), Qt::CaseInsensitive))
            << sql.toStdString();
}

TEST_P(Relations, RangesAreStoredOnBothServers)
{
    TfmRSDB_Relation dlg;
    ASSERT_TRUE(dlg.OpenSession(&remote));
    // One row for each of the two NAME_TYPE records of the own database.
    ASSERT_EQ(dlg.sgTMARange->rowCount(), 2);
    EXPECT_EQ(dlg.sgTMARange->item(0, 0)->text(), QStringLiteral("1 - ТС"));
    // A numeric control-point code has six digits, a text one three.
    const int digits = CPIsNumber ? 6 : 3;
    EXPECT_EQ(dlg.sgTMARange->horizontalHeaderItem(1)->text(),
              CPIsNumber ? QStringLiteral("От (6 цифр)") : QStringLiteral("От (3 цифры)"));
    // Range cells take digits only, as many as a bound has.
    std::unique_ptr<QWidget> editor(dlg.sgTMARange->itemDelegate()->createEditor(
        dlg.sgTMARange, QStyleOptionViewItem(), dlg.sgTMARange->model()->index(0, 1)));
    auto *cell = qobject_cast<QLineEdit *>(editor.get());
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->maxLength(), digits);
    // A number shorter than the bound is accepted. A letter or a minus sign is Invalid rather than
    // Intermediate, so it can't even be typed.
    for (auto [typed, state] : {std::pair{"12", QValidator::Acceptable},
                                {"1a", QValidator::Invalid},
                                {"-1", QValidator::Invalid}}) {
        QString t = QLatin1String(typed);
        int pos = 0;
        EXPECT_EQ(cell->validator()->validate(t, pos), state) << typed;
    }
    auto &cps = dlg.Pairs(2);
    cps.Own->setCurrentItem(item(cps.Own, "ПС Берёзовая"));
    cps.Remote->setCurrentItem(item(cps.Remote, "ПС Другая"));
    dlg.LinkSelected(2);
    dlg.PageControl->setCurrentIndex(6);
    ASSERT_EQ(dlg.lvCommonCP->topLevelItemCount(), 1);
    dlg.sgTMARange->item(0, 1)->setText("100");
    dlg.sgTMARange->item(0, 2)->setText("199");
    dlg.sgTMARange->item(1, 1)->setText("5"); // one bound: not stored
    ASSERT_TRUE(dlg.Apply());
    // Gives a range as type:min-max, for example "1:100-199"; the control point code is filled in
    // by arg().
    const char *read = "SELECT TYPE || ':' || RANGE_MIN || '-' || RANGE_MAX FROM LEGAL_TMA WHERE CP=%1";
    EXPECT_EQ(text(base->ADatabase, QString::fromLatin1(read).arg(10)), QStringLiteral("1:100-199"));
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM LEGAL_TMA"), 1);
    EXPECT_EQ(text(&remote, QString::fromLatin1(read).arg(10)), QStringLiteral("1:100-199"))
        << "the linked code there";
    EXPECT_EQ(count(&remote, "SELECT COUNT(*) FROM LEGAL_TMA"), 1);
    // Leaving page 6 and coming back fills the table again, so the cell no longer shows just what
    // was typed.
    dlg.PageControl->setCurrentIndex(0);
    dlg.PageControl->setCurrentIndex(6);
    EXPECT_EQ(dlg.sgTMARange->item(0, 2)->text(), QStringLiteral("199")) << "read back from the own server";
}

TEST_P(Relations, AnUnreachableServerOpensNothing)
{
    TfmRSDB_Relation dlg;
    // Logged off before the dialog gets the session, so opening must fail and the message must
    // name the server.
    remote.LogOff();
    EXPECT_FALSE(dlg.OpenSession(&remote));
    ASSERT_FALSE(answers.Asked().empty());
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("RSDB1")));
}

TEST_P(Relations, LookupsForTheExport)
{
    exec(base->ADatabase, "INSERT INTO RSDB_RELATIONS VALUES ('RSDB1', 0, 1, 7)");
    // Arguments are server, own value and list number: own scheme 1 leads to 7. Without such a
    // row, as for list 1 below, the answer is -1.
    EXPECT_EQ(GetRSDBLinkValue("RSDB1", 1, 0), 7);
    EXPECT_EQ(GetRSDBLinkValue("RSDB1", 1, 1), -1);
    // The quotes are part of the server name and must be compared as text; read as SQL, the
    // condition would find the row and give 7.
    EXPECT_EQ(GetRSDBLinkValue("RSDB1' OR '1'='1", 1, 0), -1);
    EXPECT_EQ(GetRemoteSchemeLongName(&remote, 7).value_or(QString()), QStringLiteral("Схема А у них"));
    // No value at all means there is no scheme 8, which differs from a scheme whose long name is
    // empty.
    EXPECT_FALSE(GetRemoteSchemeLongName(&remote, 8).has_value());
}

INSTANTIATE_TEST_SUITE_P(Engines, Relations, DBTEST_ENGINES);

} // namespace
