// The server pictures dialog: comments and deletions stay in its cache until
// OK; deleting uses of a picture asks first, also with no scheme using it.

#include "foundation/db/FoundationDbFixture.h"

#include "editor/SrvImage.h"

#include <QPlainTextEdit>

namespace
{

class SrvImageTest : public FoundationDbTest
{
protected:
    void SetUp() override
    {
        // A skip inside start() would not stop the rest of the set-up.
        DBTEST_SKIP_WITHOUT_SERVER(GetParam());
        start();
        connectAll();
        for (const char *n : {"a.bmp", "b.jpg"})
            exec(base->ADatabase, QStringLiteral("INSERT INTO BMP (NAME, EXPLAIN) VALUES (:N, 'old')"),
                 {{"N", QString::fromLatin1(n)}});
        exec(base->ADatabase,
             QStringLiteral("INSERT INTO MNEMO (IDMNEMO, TAG, F_NAME) VALUES (1, 10, 'A.BMP')"));
        exec(base->ADatabase, QStringLiteral("INSERT INTO MAP (IDMNEMO, MNM_NAME) VALUES (1, 'PS1')"));
    }
    QString explain(const char *name)
    {
        return text(base->ADatabase,
                    QStringLiteral("SELECT EXPLAIN FROM BMP WHERE NAME='%1'").arg(QString::fromLatin1(name)));
    }
};

TEST_P(SrvImageTest, CommentReachesServerOnlyOnOk)
{
    {
        TfmImage f;
        ASSERT_EQ(f.Rows().size(), 2);
        f.SetCurrentRow(0);
        f.dbmBmp->setPlainText(QStringLiteral("насос, длинный комментарий сверх тридцати знаков"));
        EXPECT_EQ(f.Rows()[0].Explain.size(), 30);
        f.btBmpClick();
    }
    EXPECT_EQ(explain("a.bmp"), QStringLiteral("old"));
    {
        TfmImage f;
        f.SetCurrentRow(1);
        f.dbmBmp->setPlainText(QStringLiteral("фото"));
        f.Button1Click();
        EXPECT_EQ(f.result(), int(QDialog::Accepted));
    }
    EXPECT_EQ(explain("b.jpg"), QStringLiteral("фото"));
    EXPECT_EQ(explain("a.bmp"), QStringLiteral("old"));
}

TEST_P(SrvImageTest, EditedRowIsLockedForOtherEditors)
{
    TOracleSession other;
    other.LogonDatabase = mainDb->logon();
    other.LogOn();
    if (GetParam() == TDbEngine::SQLite) {
        // No row locks there: an edit must not hold the write lock of the
        // whole database while the user types, or every other editor stops.
        TfmImage f;
        f.SetCurrentRow(0);
        f.dbmBmp->setPlainText(QStringLiteral("насос"));
        EXPECT_FALSE(base->ADatabase->InTransaction());
        exec(&other, QStringLiteral("UPDATE BMP SET EXPLAIN='x' WHERE NAME='b.jpg'"));
        f.btBmpClick();
        return;
    }
    // Whether another editor could lock the row now.
    auto free = [&](const char *name) {
        TOracleQuery q;
        q.Session = &other;
        q.SetSQLText(QStringLiteral("SELECT NAME FROM BMP WHERE NAME=:N FOR UPDATE NOWAIT"));
        q.SetVariable(QStringLiteral("N"), QString::fromLatin1(name));
        bool locked = true;
        try {
            q.Execute();
        } catch (const EOracleError &) {
            locked = false;
        }
        other.Rollback();
        return locked;
    };
    {
        TfmImage f;
        f.SetCurrentRow(0);
        EXPECT_TRUE(free("a.bmp"));
        f.dbmBmp->setPlainText(QStringLiteral("насос"));
        EXPECT_FALSE(free("a.bmp"));
        EXPECT_TRUE(free("b.jpg"));
        f.btBmpClick();
    }
    EXPECT_TRUE(free("a.bmp"));

    // A row another editor is changing cannot be edited here.
    TOracleQuery hold;
    hold.Session = &other;
    hold.SetSQLText(QStringLiteral("SELECT NAME FROM BMP WHERE NAME='b.jpg' FOR UPDATE"));
    hold.Execute();
    {
        TfmImage f;
        f.SetCurrentRow(1);
        f.dbmBmp->setPlainText(QStringLiteral("фото"));
        EXPECT_EQ(f.Rows()[1].Explain, QStringLiteral("old"));
        EXPECT_FALSE(f.Rows()[1].Changed);
        EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("b.jpg")));
        f.btBmpClick();
    }
    other.Rollback();
}

TEST_P(SrvImageTest, DeleteAsksAndDropsRowOnOk)
{
    TfmImage f;
    f.SetCurrentRow(0);
    answers.Queue(mrCancel);
    f.btDelBmpClick();
    EXPECT_EQ(f.Rows().size(), 2);
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("PS1 - 1")));

    f.SetCurrentRow(1);
    answers.Queue(mrOk); // no scheme uses b.jpg: asked all the same
    f.btDelBmpClick();
    ASSERT_EQ(f.Rows().size(), 1);
    EXPECT_EQ(count(base->ADatabase, QStringLiteral("SELECT COUNT(*) FROM BMP")), 2);
    f.Button1Click();
    EXPECT_EQ(count(base->ADatabase, QStringLiteral("SELECT COUNT(*) FROM BMP")), 1);
    EXPECT_EQ(count(base->ADatabase, QStringLiteral("SELECT COUNT(*) FROM MNEMO")), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, SrvImageTest, DBTEST_ENGINES);

} // namespace
