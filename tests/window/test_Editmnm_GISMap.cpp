#include "WindowTestSupport.h"

#include "editor/MScrBx.h"
#include "gis/GISInstall.h"
#include "foundation/db/OracleBase.h"
#include "gis/GISMap.h"
#include "platform/core/AnsiText.h"
#include "window/Editmnm_GISMap.h"

#include <QComboBox>
#include <QMenu>

namespace
{

struct GISMapMenuTest : OneWindowTest {
    QTemporaryDir maps;
    QString savedMapDir = MapDir;
    void SetUp() override
    {
        OneWindowTest::SetUp();
        MapDir = QFileInfo(maps.path()).canonicalFilePath();
        QFile f(QDir(MapDir).filePath("город.mp"));
        f.open(QIODevice::WriteOnly);
        f.write(toAnsi(QStringLiteral("[POLYLINE]\r\nType=0x0A\r\nLabel=МАГИСТРАЛЬ\r\nStreetDesc=Мира\r\n"
                                      "Data0=(55.75,37.60),(55.76,37.61)\r\n[END]\r\n")));
    }
    void TearDown() override
    {
        MapDir = savedMapDir;
        OneWindowTest::TearDown();
    }
    QAction *command(const char *name) { return w->FindCommand(QLatin1String(name)); }
    QMenu *menu(const char *name) { return w->findChild<QMenu *>(QLatin1String(name)); }
};

TEST_F(GISMapMenuTest, ScaleItemsComeFromTheOneListOfMapScales)
{
    QMenu *scales = menu("miGISMapScale");
    ASSERT_NE(scales, nullptr);
    const QList<QAction *> items = scales->actions();
    ASSERT_EQ(items.size(), 19);
    const struct {
        int Index;
        const char *Caption;
        int Tag;
        bool Checked;
    } cases[] = {{0, "1м", 100, false},        {8, "100м", 10000, false},    {13, "1км", 100000, false},
                 {15, "2.5км", 250000, false}, {16, "5км", 500000, true},    {18, "10км", 1000000, false}};
    for (const auto &c : cases) {
        QAction *a = items[c.Index];
        EXPECT_EQ(a->objectName(), QStringLiteral("miGISMapScale%1").arg(c.Index));
        EXPECT_EQ(a->text(), QString::fromUtf8(c.Caption));
        EXPECT_EQ(a->property("Tag").toInt(), c.Tag);
        EXPECT_EQ(a->isChecked(), c.Checked) << c.Caption;
    }
    // The scale box of a map scheme offers the same list.
    QComboBox box;
    FillScaleItems(&box, true);
    ASSERT_EQ(box.count(), items.size());
    for (int i = 0; i < box.count(); ++i) {
        EXPECT_EQ(box.itemText(i), items[i]->text());
        EXPECT_EQ(box.itemData(i).toInt(), items[i]->property("Tag").toInt());
    }
}

TEST_F(GISMapMenuTest, MapIsSetShownAndRemovedThroughTheMenu)
{
    EXPECT_FALSE(menu("miGISMap")->menuAction()->isEnabled()) << "no scheme open";
    ASSERT_TRUE(newScheme());
    w->RefreshCommands();
    ASSERT_TRUE(menu("miGISMap")->menuAction()->isEnabled());
    ASSERT_TRUE(command("miUseGISMap")->isEnabled());
    EXPECT_FALSE(command("miSetGMF")->isEnabled());
    command("miUseGISMap")->trigger();
    TMSB *box = w->VScrollBox();
    ASSERT_TRUE(box->UseGISMap());
    EXPECT_EQ(w->cbScale->property("Tag").toInt(), 1) << "the scale box offers map scales";
    w->RefreshCommands();
    EXPECT_FALSE(command("miUseGISMap")->isEnabled());
    EXPECT_TRUE(command("miSetGMF")->isEnabled());
    EXPECT_FALSE(command("miRemoveGMF")->isEnabled()) << "no files yet";
    // Without a server the database items are unavailable.
    EXPECT_FALSE(menu("miGISDB")->menuAction()->isEnabled());
    EXPECT_FALSE(command("miUpdateMAIN")->isEnabled());
    EXPECT_FALSE(command("miAddStreet")->isEnabled());
    EXPECT_FALSE(command("miSaveSubmnemo")->isEnabled());

    // A file outside the map folder is refused, naming the folder.
    answers.QueueFiles({dir.filePath("чужой.mp")});
    answers.Queue(mrOk);
    command("miSetGMF")->trigger();
    ASSERT_FALSE(answers.Asked().empty());
    EXPECT_TRUE(answers.Asked().back().Text.contains(QDir::toNativeSeparators(MapDir)))
        << answers.Asked().back().Text.toStdString();
    EXPECT_TRUE(box->GISMapFileName().isEmpty());

    answers.QueueFiles({QDir(MapDir).filePath("город.mp")});
    command("miSetGMF")->trigger();
    EXPECT_EQ(box->GISMapFileName(), QStringLiteral("город.mp"));
    TGISMap *m = CanvasGISMap(box);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->PolylineCount(), 1);

    // Levels 3 and 4 together.
    command("miGISMapLevel3_4")->trigger();
    EXPECT_EQ(box->GISMapLevels(), (TMapLevels{ml3, ml4}));
    w->RefreshCommands();
    EXPECT_TRUE(command("miGISMapLevel3_4")->isChecked());
    // Scale and labels.
    menu("miGISMapScale")->actions()[13]->trigger();
    EXPECT_EQ(box->GISMapScale(), 100000);
    EXPECT_EQ(m->Scale(), 100000);
    command("miGISAllLabels")->trigger();
    EXPECT_EQ(m->ShowPolylineLabels(), solAll);
    command("miGISDelUnifo")->trigger();
    EXPECT_TRUE(m->GetPolyline(0)->MyLabel.isEmpty());

    if (const QByteArray shots = qgetenv("MNEMO_SCREENS_DIR"); !shots.isEmpty()) {
        w->RefreshCommands();
        for (const char *name : {"miGISMap", "miGISMapView"}) {
            QMenu *mm = menu(name);
            mm->adjustSize();
            mm->grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QLatin1String(name) + ".png"));
        }
    }
    command("miDeleteGISMap")->trigger();
    EXPECT_FALSE(box->UseGISMap());
    EXPECT_EQ(CanvasGISMap(box), nullptr);
    EXPECT_EQ(w->cbScale->property("Tag").toInt(), 0);
}

TEST_F(GISMapMenuTest, WritesSwitchedOffAreReportedNotPassedOver)
{
    const bool saved = DBWriteEnabled;
    DBWriteEnabled = false;
    answers.Queue(mrOk);
    EXPECT_FALSE(GISMapWriteAllowed(QStringLiteral("Таблица MAIN НЕ ОБНОВЛЕНА!")));
    ASSERT_FALSE(answers.Asked().empty());
    EXPECT_TRUE(answers.Asked().back().Text.contains(QStringLiteral("отключена")));
    EXPECT_TRUE(answers.Asked().back().Text.contains(QStringLiteral("Таблица MAIN НЕ ОБНОВЛЕНА!")));
    DBWriteEnabled = saved;
}

} // namespace
