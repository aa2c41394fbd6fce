/*
 * Tests the data module's Excel and Word copy menus and the source of its event pictures. The menu
 * test needs no database: it builds a module, sets handlers and a mode, then reads the actions
 * back. The picture test runs once per engine on a logged-on session and calls CreImageList twice,
 * before and after the table exists.
 */
#include "FoundationDbFixture.h"

#include "foundation/db/CommonDM.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QMenu>

namespace
{

TEST(CommonDM, ExcelWordMenuSwitches)
{
    TDMCommon dm;
    EXPECT_EQ(DMCommon, &dm);
    QStringList clicked;
    // The last argument picks what is enabled: 2 turns ParteXLV and AllWDVImgs off, 1 gives
    // ParteXLV back, 0 gives AllWDVImgs back too.
    dm.Set_PMExelWord_Event([&](QAction *a) { clicked << "xl:" + a->objectName(); },
                            [&](QAction *a) { clicked << "wd:" + a->objectName(); }, 2);
    EXPECT_FALSE(dm.ParteXLV->isEnabled());
    EXPECT_FALSE(dm.ParteWDNotVImgs->isEnabled());
    EXPECT_FALSE(dm.AllWDVImgs->isEnabled());
    EXPECT_TRUE(dm.AllXLV->isEnabled());
    dm.AllXLNotV->trigger();
    dm.AllWDV->trigger();
    EXPECT_EQ(clicked, (QStringList{"xl:AllXLNotV", "wd:AllWDV"}));
    dm.Set_PMExelWord_Event(nullptr, nullptr, 1);
    EXPECT_TRUE(dm.ParteXLV->isEnabled());
    EXPECT_FALSE(dm.AllWDVImgs->isEnabled());
    dm.Set_PMExelWord_Event(nullptr, nullptr, 0);
    EXPECT_TRUE(dm.AllWDVImgs->isEnabled());
    EXPECT_EQ(dm.PMXL->text(), "Exel");
    EXPECT_EQ(dm.PMXL->toolTip(), "Копировать в Exel");
    EXPECT_EQ(dm.ImageList.Width, 19);
}

class CommonDMTest : public FoundationDbTest
{
protected:
    void SetUp() override { start(); }
};

TEST_P(CommonDMTest, ServiceSymbolsFallBackWithoutTheirTable)
{
    ASSERT_TRUE(ConnectSession(base->ADatabase, false));
    // A database without the placards' table.
    exec(base->ADatabase, "DROP TABLE NAME_TRANSP");
    TDMCommon dm;
    // One 8x8 picture here and one 4x4 picture in the table later: the sizes tell which source was
    // used.
    dm.ImageList1.Images << QPixmap(8, 8);
    dm.CreImageList();
    EXPECT_EQ(dm.ActionEventsImgs.SharedWith, &dm.ImageList1);
    EXPECT_EQ(dm.ActionEventsImgs.Pictures().size(), 1);
    exec(base->ADatabase, "CREATE TABLE NAME_TRANSP (N_BMP INTEGER, LONGBMP BLOB)");
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::yellow);
    QByteArray bmp;
    {
        QBuffer b(&bmp);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "BMP");
    }
    TOracleQuery q;
    q.Session = base->ADatabase;
    q.SetSQLText("INSERT INTO NAME_TRANSP (N_BMP, LONGBMP) VALUES (1, :B)");
    q.DeclareVariable("B", otBLOB);
    q.SetVariable("B", bmp);
    q.Execute();
    base->ADatabase->Commit();
    dm.CreImageList();
    // A filled table ends the sharing, and width 4 shows the picture came from the BLOB.
    EXPECT_EQ(dm.ActionEventsImgs.SharedWith, nullptr);
    ASSERT_EQ(dm.ActionEventsImgs.Pictures().size(), 1);
    EXPECT_EQ(dm.ActionEventsImgs.Pictures()[0].width(), 4);
}

INSTANTIATE_TEST_SUITE_P(Engines, CommonDMTest, DBTEST_ENGINES);

} // namespace
