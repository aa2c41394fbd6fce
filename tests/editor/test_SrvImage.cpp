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
