// What the user sees of passports: the frame's page, the album, a table, the
// editor window, the subgroup choice and the long-text editor, rendered as
// pictures (kept in MNEMO_SCREENSHOT_DIR when it is set).

#include "PassportFixture.h"

#include "telemetry/PassportPage.h"
#include "telemetry/PropTma.h"
#include "telemetry/uBmp.h"
#include "telemetry/uEditPassp.h"
#include "telemetry/uPropTable.h"
#include "telemetry/uTextEdit.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace
{
// The picture of a widget; saved when asked. True when it is not one colour.
bool shot(QWidget *w, const QString &name)
{
    // grab() renders the widget itself, so a window that was not shown, such as the long-text
    // editor at the end, can be pictured too.
    const QImage img = w->grab().toImage();
    const QString dir = qEnvironmentVariable("MNEMO_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        img.save(QDir(dir).filePath(name + ".png"));
    // The top left pixel is the reference, and every fourth pixel in both directions is compared
    // with it. This keeps the scan short, but a mark narrower than four pixels can slip between
    // the samples.
    const QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); y += 4)
        for (int x = 0; x < img.width(); x += 4)
            if (img.pixel(x, y) != first)
                return true;
    return false;
}
} // namespace

class PassportScreensTest : public PassportDbTest
{
protected:
    void TearDown() override
    {
        // The editor is a shared instance that outlives the test body. It goes before the base
        // class takes its fixture down, and also when an ASSERT ends the test early.
        TfmEditPassp::DestroyInstance();
        PassportDbTest::TearDown();
    }
};

TEST_P(PassportScreensTest, PassportScreens)
{
    run("UPDATE PROP_IN_PRIBOR SET PROP_VALUE = 'ТМЗ' WHERE ID_PRIBOR_PROP = 4");
    run("UPDATE PROP_IN_PRIBOR SET PROP_VALUE = '01.06.2011' WHERE ID_PRIBOR_PROP = 6");
    // Both cells carry N_ROW 1, so they belong to one row of the table '10000500.8', which is
    // opened further down.
    run("INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) VALUES ('10000500.8', 20, '16', "
        "1)");
    run("INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) VALUES ('10000500.8', 21, '0.42 "
        "Ом', 1)");
    TTMAProp frame;
    frame.resize(900, 600);
    frame.RefreshCB();
    frame.SMPropertyClick("10000500", 0);
    frame.PageControl1->setCurrentWidget(frame.tsPasport);
    // Filled in after SMPropertyClick() has loaded the parameter, so that the load cannot replace
    // the text.
    frame.PassportPage->Memo2->setPlainText("Капитальный ремонт в 2021 году");
    frame.show();
    QApplication::processEvents();
    EXPECT_TRUE(shot(&frame, "passport_page"));

    TfBMP album;
    album.resize(900, 560);
    ASSERT_TRUE(album.Load("10000500", "@"));
    QImage img(480, 320, QImage::Format_RGB32);
    img.fill(QColor(70, 110, 160));
    // The light rectangle is centred: (480 - 240) / 2 = 120 and (320 - 160) / 2 = 80. The
    // temporary painter is destroyed at the end of the statement, so painting is finished before
    // the image is saved.
    QPainter(&img).fillRect(120, 80, 240, 160, QColor(220, 220, 200));
    img.save(dir.filePath("p.bmp"), "BMP");
    for (const char *c : {"Общий вид", "Шильдик"}) {
        album.AddPicture();
        album.ImportFile(dir.filePath("p.bmp"));
        // The picture just added is the last one, hence row Count() - 1; its caption goes into
        // column 1.
        album.BMPList->item(album.Count() - 1, 1)->setText(QString::fromUtf8(c));
    }
    album.show();
    album.SetScaleMode(TImageScale::isTailor);
    EXPECT_TRUE(shot(&album, "album"));

    TfPropTable table;
    table.resize(600, 300);
    ASSERT_TRUE(table.OpenTable("10000500.8"));
    table.show();
    QApplication::processEvents();
    EXPECT_TRUE(shot(&table, "table"));

    TfmEditPassp &editor = *TfmEditPassp::Instance();
    editor.resize(900, 600);
    editor.SetTMA("10000500");
    editor.show();
    QApplication::processEvents();
    EXPECT_TRUE(shot(&editor, "editor_window"));

    TfmSubKind sub;
    // The current subgroup is a global, so it is set before myShow() builds the choice.
    CurrentSubKind = "1";
    ASSERT_TRUE(sub.myShow(500));
    EXPECT_TRUE(shot(&sub, "subgroups"));

    TfmTextEdit text;
    text.setWindowTitle("Описание");
    text.Memo1->setPlainText("Трансформатор установлен на открытой части подстанции.");
    EXPECT_TRUE(shot(&text, "long_text_editor"));
}

INSTANTIATE_TEST_SUITE_P(Engines, PassportScreensTest, DBTEST_ENGINES);
