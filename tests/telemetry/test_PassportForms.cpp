// The passport screens: the album, the table of a table-valued property, the
// passport editor window and the frame's passport page, on both engines.

#include "PassportFixture.h"

#include "foundation/CellEditors.h"
#include "foundation/MySpinEdit.h"
#include "foundation/TempTmp.h"
#include "foundation/vexUtils.h"
#include "platform/db/DbHelpers.h"
#include "support/DeviceFailure.h"
#include "support/KeyInput.h"
#include "support/MouseInput.h"
#include "telemetry/PassportGrid.h"
#include "telemetry/PassportPage.h"
#include "telemetry/PictureBlob.h"
#include "telemetry/PropTma.h"
#include "telemetry/TmaProcedures.h"
#include "telemetry/Tma_sel.h"
#include "telemetry/uBmp.h"
#include "telemetry/uEditPassp.h"
#include "telemetry/uPasspView.h"
#include "telemetry/uPropTable.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QWindow>

namespace
{

// Writes a picture of one colour and returns its path. The format is given apart from the name, so
// the caller keeps the two in step. A failed save is not reported here; it shows when the test
// imports the file.
QString pictureFile(const QString &dir, const char *name, const QSize &size, const char *format)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    const QString f = dir + QLatin1Char('/') + QLatin1String(name);
    img.save(f, format);
    return f;
}

void click(QWidget *w, const QPoint &at)
{
    testsupport::ClickAt(w, at);
}

// Hands a single key press straight to the widget, without text, without a release and without
// regard to focus. That is enough for Escape and shortcuts; typing goes through TypeKey, which
// carries the character.
void key(QWidget *w, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, k, m);
    QApplication::sendEvent(w, &e);
}

// A click through the window system, where a modal window blocks the others.
void clickThrough(QWidget *w)
{
    // The position is mapped to the top window because the event enters there. An event sent to
    // the widget itself would arrive even while a modal window blocks it, and the test could not
    // tell the difference.
    QWidget *top = w->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, w->rect().center()));
}

} // namespace

// Shares the passport fixture with the document tests and runs once per engine. The editor window
// and the chooser of equipment are shared by the whole program, so they have to be put back after
// each test.
class PassportFormsTest : public PassportDbTest
{
protected:
    void SetUp() override
    {
        PassportDbTest::SetUp();
        if (IsSkipped())
            return;
        RegisterTelemetryProcedures();
    }
    void TearDown() override
    {
        // The window goes before the base fixture does. The chooser may hold a function that
        // refers to local variables of a finished test, so it is cleared too.
        TfmEditPassp::DestroyInstance();
        TfPropTable::ChooseEquipment() = {};
        PassportDbTest::TearDown();
    }
};

// ---------------------------------------------------------------- album

TEST(AlbumPure, SummaryAndFitting)
{
    // Up to three captions are shown, each quoted and followed by "; ". Five captions give the
    // first three and then "...", while two keep the trailing "; ".
    struct Case {
        QStringList captions;
        QString summary;
    };
    for (const Case &c : {Case{{"a", "b", "c", "d", "e"}, "'a'; 'b'; 'c'; ..."},
                          Case{{"a", "b"}, "'a'; 'b'; "}, Case{{}, ""}})
        EXPECT_EQ(AlbumSummary(c.captions), c.summary);
    // The smaller of the two ratios decides, so the picture fits both ways and keeps its shape:
    // 300/400 = 0.75 and 300/200 = 1.5 give 0.75, hence 300 x 150 and a scale of 75 percent.
    EXPECT_EQ(TailorSize(QSize(400, 200), QSize(300, 300)), QSize(300, 150));
    EXPECT_EQ(TailorScale(QSize(400, 200), QSize(300, 300)), 75);
    // The tall picture is limited by its height: 300/400 = 0.75 again, and 100 becomes 75.
    EXPECT_EQ(TailorSize(QSize(100, 400), QSize(300, 300)), QSize(75, 300));
}

TEST(AlbumPure, HostileBytesAreRefusedWithAReason)
{
    QImage img;
    QString why;
    // A BMP header claiming 60000 x 60000 pixels.
    QByteArray huge("BM");
    huge += QByteArray::fromHex("36000000000000003600000028000000"
                                "60ea000060ea00000100180000000000000000000000000000000000000000000000");
    struct Case {
        QByteArray bytes;
        QString why;
    };
    for (const Case &c :
         {Case{QByteArray(), "Изображение пусто"}, Case{"not a picture", "Неизвестный формат изображения"},
          Case{huge, "Размер изображения больше 10000 точек"}}) {
        // Each refusal has its own reason, which the screens pass on to the user.
        EXPECT_FALSE(DecodePicture(c.bytes, img, &why));
        EXPECT_EQ(why, c.why);
    }
}

TEST_P(PassportFormsTest, AnAlbumSavesImportsOrderAndCaptionsInOneGo)
{
    TfBMP f;
    // "@" opens the equipment's own album; its rows are stored with ID_PROP = 0, as the count
    // below checks.
    ASSERT_TRUE(f.Load("10000500", "@"));
    EXPECT_FALSE(f.bbSaveBMP->isEnabled());
    for (const char *name : {"a.bmp", "b.jpg", "c.bmp"}) {
        // A picture is first added as an empty row and then filled by the import, so the new row
        // is the last one, at Count() - 1, and its caption stands in column 1.
        f.AddPicture();
        ASSERT_TRUE(f.ImportFile(
            pictureFile(dir.path(), name, QSize(40, 20), QString(name).endsWith("jpg") ? "JPEG" : "BMP")));
        f.BMPList->item(f.Count() - 1, 1)->setText(QString::fromUtf8(name).left(1));
    }
    EXPECT_TRUE(f.bbSaveBMP->isEnabled());
    EXPECT_TRUE(f.bbExpBMP->isEnabled());
    ASSERT_TRUE(f.Save());
    // Exactly three captions fit without the "...", which would start with the fourth.
    EXPECT_EQ(f.Summary(), "'a'; 'b'; 'c'; ");
    EXPECT_EQ(number("SELECT COUNT(*) FROM PRIBOR_BMP WHERE TMA = '10000500' AND ID_PROP = 0"), 3);

    // A second album object reads everything again, so what it shows comes from the database and
    // not from the first one's memory.
    TfBMP g;
    ASSERT_TRUE(g.Load("10000500", "@"));
    EXPECT_EQ(g.Captions(), QStringList({"a", "b", "c"}));
    // Taking row 2 to the top turns a, b, c into c, a, b. The places are stored from 1, so N_PP 1
    // is c and N_PP 3 is b.
    g.MoveRow(2, 0);
    ASSERT_TRUE(g.Save());
    EXPECT_EQ(value("SELECT CAPTION FROM PRIBOR_BMP WHERE N_PP = 1"), "c");
    EXPECT_EQ(value("SELECT CAPTION FROM PRIBOR_BMP WHERE N_PP = 3"), "b");
    // Stored as a whole BMP file.
    QImage img;
    // Picture b was imported from a JPEG file, so finding a BMP header in its bytes proves that
    // imports are converted before they are stored.
    const QByteArray blob = [&] {
        TOracleQuery q;
        q.Session = base->ADatabase;
        q.SetSQLText("SELECT LONGBMP FROM PRIBOR_BMP WHERE CAPTION = 'b'");
        q.Execute();
        return q.FieldAsBLOB("LONGBMP");
    }();
    EXPECT_TRUE(blob.startsWith("BM"));
    ASSERT_TRUE(DecodePicture(blob, img));
    EXPECT_EQ(img.size(), QSize(40, 20));
}

TEST_P(PassportFormsTest, DisabledAlbumButtonsStillShowTheirHints)
{
    TfBMP f;
    ASSERT_TRUE(f.Load("10000500", "@"));
    f.show();
    // In an empty album there is nothing to save, export, delete or scale, so these five are off,
    // and their hints are what tells the user about them.
    for (QPushButton *b : {f.bbSaveBMP, f.bbExpBMP, f.bbDelBmp, f.bbRealSize, f.bbTailorSize}) {
        ASSERT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        const QPoint at = b->rect().center();
        // The tooltip request is sent directly to the button, with the local and the global
        // position that hovering would give.
        QHelpEvent help(QEvent::ToolTip, at, b->mapToGlobal(at));
        QApplication::sendEvent(b, &help);
        EXPECT_EQ(QToolTip::text(), b->toolTip()) << b->objectName().toStdString();
        QToolTip::hideText();
    }
}

// The first picture is fitted to the view the album opens with, and again
// whenever the view changes size (the splitter dragged).
TEST_P(PassportFormsTest, TheAlbumFitsItsPictureToTheViewItOpensWith)
{
    // Kept here because the expected size and scale are computed from it again for each view size.
    const QSize picture(600, 400);
    {
        TfBMP f;
        ASSERT_TRUE(f.Load("10000500", "@"));
        f.AddPicture();
        ASSERT_TRUE(f.ImportFile(pictureFile(dir.path(), "big.bmp", picture, "BMP")));
        ASSERT_TRUE(f.Save());
    }
    TfBMP g;
    ASSERT_TRUE(g.Load("10000500", "@"));
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    // The expectation is worked out from the view's size at the moment of the call, so the same
    // check serves before and after the drag. The slider has to agree with the picture.
    const auto expectFitted = [&](const char *when) {
        const QSize view = g.Panel2->viewport()->size();
        EXPECT_EQ(g.Image1->size(), TailorSize(picture, view)) << when;
        EXPECT_EQ(g.trbImageScale->value(), TailorScale(picture, view)) << when;
    };
    expectFitted("opened");
    // Handle 0 of a QSplitter is always hidden; handle 1 lies between the first two panes.
    QSplitterHandle *handle = g.Splitter->handle(1);
    const int before = g.Panel2->width();
    testsupport::DragAt(handle, handle->rect().center(), handle->rect().center() + QPoint(120, 0));
    QApplication::processEvents();
    // If the drag had not changed the pane, the check after it would pass without showing
    // anything.
    ASSERT_NE(g.Panel2->width(), before);
    expectFitted("the splitter dragged");
}

TEST_P(PassportFormsTest, EmptyUnsavedAndUnreadablePictures)
{
    TfBMP f;
    ASSERT_TRUE(f.Load("10000500", "@"));
    f.AddPicture();
    // A picture without an image stops the save. The message names it by the caption that a new
    // row is given, and the album still counts as changed.
    EXPECT_FALSE(f.Save());
    EXPECT_EQ(answers.LastAsked().Text, "Пустое изображение 'Новое изображение' не сохранено!");
    EXPECT_TRUE(f.IsChanged());
    // A new picture deleted in the same opening needs nothing from the server.
    f.DeletePicture(false);
    ASSERT_TRUE(f.Save());
    EXPECT_EQ(number("SELECT COUNT(*) FROM PRIBOR_BMP"), 0);

    // The bytes start like a BMP file but hold no picture, so the album can find out only by
    // decoding them.
    run("INSERT INTO PRIBOR_BMP (ID_BMP, TMA, ID_PROP, N_PP, CAPTION, LONGBMP) VALUES (5, '10000500', 0, 1, "
        "'битая', :B)",
        {{"B", QByteArray("BM garbage")}});
    TfBMP g;
    ASSERT_TRUE(g.Load("10000500", "@"));
    EXPECT_TRUE(answers.LastAsked().Text.startsWith("Изображение 'битая' не читается"));
    // The row of an unreadable picture stays in the list and can still be dealt with; only the
    // export has nothing to write.
    EXPECT_EQ(g.Count(), 1);
    EXPECT_TRUE(g.bbAppBMP->isEnabled());
    EXPECT_FALSE(g.bbExpBMP->isEnabled());
}

TEST_P(PassportFormsTest, AFailedAlbumSaveRollsBackAndStaysOpen)
{
    TfBMP f;
    ASSERT_TRUE(f.Load("10000500", "@"));
    f.AddPicture();
    ASSERT_TRUE(f.ImportFile(pictureFile(dir.path(), "a.bmp", QSize(10, 10), "BMP")));
    // Takes the number that the sequence will hand out next. The album's own insert then meets a
    // row that has the same ID_BMP, and the save fails in the database and not in the form.
    run("INSERT INTO PRIBOR_BMP (ID_BMP, TMA, ID_PROP, N_PP, CAPTION) VALUES (999999, '10000500', 0, 9, "
        "'чужая')");
    RestartSequence(*base->ADatabase, "S_ID_BMP", 999999);
    // Watches the dialog's accepted signal, because a failed save must not close the window.
    bool closed = false;
    QObject::connect(&f, &QDialog::accepted, [&] { closed = true; });
    f.bbSaveBMP->click();
    EXPECT_FALSE(closed);
    EXPECT_EQ(answers.LastAsked().Text, "Изображение 'Новое изображение' не сохранено!");
    // The one row left is the foreign one, so nothing of the failed save remains.
    EXPECT_EQ(number("SELECT COUNT(*) FROM PRIBOR_BMP"), 1);
    EXPECT_TRUE(f.IsChanged());
    // The picture still counts as new, so another attempt will insert it and not update a row that
    // does not exist.
    EXPECT_TRUE(f.Record(0).ChangeFlags & cfNew);
}

TEST_P(PassportFormsTest, ExportNamesMustEndInJpgOrBmp)
{
    TfBMP f;
    ASSERT_TRUE(f.Load("10000500", "@"));
    f.AddPicture();
    ASSERT_TRUE(f.ImportFile(pictureFile(dir.path(), "a.bmp", QSize(400, 200), "BMP")));
    // The ending is compared exactly, with regard to case: "x.JPG" and "x.jpeg" are refused along
    // with "x.png".
    struct Case {
        const char *name;
        bool ok;
        QByteArray format;
    };
    for (const Case &c : {Case{"x.JPG", false, {}}, Case{"x.jpeg", false, {}}, Case{"x.png", false, {}},
                          Case{"x.jpg", true, "jpeg"}, Case{"x.bmp", true, "bmp"}}) {
        const QString file = dir.filePath(c.name);
        EXPECT_EQ(f.ExportFile(file), c.ok) << c.name;
        // The reader goes by the file's content. For a refused name no file exists and the format
        // is empty; for the two others it must match the ending.
        EXPECT_EQ(QImageReader(file).format(), c.format) << c.name;
        if (!c.ok) {
            EXPECT_EQ(answers.LastAsked().Text, "Неверный формат файла!");
        }
    }
    // A disk that fails when the picture is synced: not saved, and said so.
    {
        // The failure is in force while this object lives, so the block ends it before the rest of
        // the test.
        testsupport::DeviceFailure failing(testsupport::DeviceFailure::Sync);
        EXPECT_FALSE(f.ExportFile(dir.filePath(QStringLiteral("y.bmp"))));
    }
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Изображение не сохранено в файл\r\n") +
                                            dir.filePath(QStringLiteral("y.bmp")) + u'!');
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("y.bmp"))));
    // The fitted view of a 400 x 200 picture in a 300 x 300 area.
    f.Panel2->viewport()->resize(300, 300);
    f.SetScaleMode(TImageScale::isTailor);
    EXPECT_EQ(f.Image1->size(), QSize(300, 150));
    EXPECT_EQ(f.trbImageScale->value(), 75);
}

TEST_P(PassportFormsTest, AnAlbumCellGetsTheCaptionSummary)
{
    ASSERT_TRUE(load());
    TCellEditors eds(grid.get());
    const auto photo = RowProperty(grid.get(), rowOf(7));
    const QString file = pictureFile(dir.path(), "p.bmp", QSize(8, 8), "BMP");
    // The first call puts the editor over the cell. It is read-only, since the text is a summary
    // made by the program and not something to type.
    QWidget *e = ShowCellEditor("10000500", photo, eds.ForTypes(), QRect(0, 0, 80, 20));
    ASSERT_EQ(e, eds.ee);
    EXPECT_TRUE(eds.ee->isReadOnly());
    // The answer has to be queued before the dialog opens. The function gets the open album, works
    // in it as the user would and returns the result the dialog closes with.
    answers.QueueDialog([&](QDialog *d) {
        auto *b = qobject_cast<TfBMP *>(d);
        for (const char *c : {"вид", "план", "щит", "ввод"}) {
            b->AddPicture();
            b->ImportFile(file);
            b->BMPList->item(b->Count() - 1, 1)->setText(QString::fromUtf8(c));
        }
        return b->Save() ? mrOk : mrCancel;
    });
    // The same call on a cell whose editor is already there opens the album, and on its return the
    // text in the editor is renewed.
    ShowCellEditor("10000500", photo, eds.ForTypes(), QRect(0, 0, 80, 20));
    EXPECT_EQ(eds.ee->text(), "[Альбом изображений: 'вид'; 'план'; 'щит'; ...]");
    EXPECT_EQ(number("SELECT COUNT(*) FROM PRIBOR_BMP WHERE ID_PROP = 7"), 4);
}

// ---------------------------------------------------------------- tables

TEST_P(PassportFormsTest, ATableKeepsTrailingSpacesAndItsTemplateRow)
{
    // Row 0 of a stored table is its template: its values are not shown among the rows but are
    // held by the column headers, where they are read below.
    run("INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) VALUES ('10000500.8', 20, '16', "
        "0)");
    run("INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) VALUES ('10000500.8', 21, 'Ом  "
        "', 1)");
    run("INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) VALUES ('10000500.8', 20, '25', "
        "1)");
    TfPropTable t;
    ASSERT_TRUE(t.OpenTable("10000500.8"));
    // The numbering column and the columns of properties 20 and 21.
    EXPECT_EQ(t.PropTable->columnCount(), 3);
    EXPECT_EQ(t.PropTable->horizontalHeaderItem(1)->text(), "Мощность");
    EXPECT_EQ(t.PropTable->columnWidth(1), 120);
    // Row 0 of the grid holds the column numbers, so the stored row 1 is grid row 1 as well. The
    // two spaces after the text are part of the value and must not be trimmed.
    EXPECT_EQ(t.PropTable->item(1, 2)->text(), "Ом  ");
    EXPECT_EQ(t.PropTable->item(1, 0)->text(), "1");
    EXPECT_EQ(t.Header(1)->CurValue, "16");
    // A new row copies the column properties, not the values.
    t.AddRow();
    EXPECT_EQ(t.Cell(2, 1)->ID, 20);
    EXPECT_EQ(t.Cell(2, 1)->CurValue, "");
    t.PropTable->setCurrentCell(2, 1);
    // Fills the current row from the template, so the "16" stored in row 0 appears in the new row.
    t.RowFromTemplate();
    EXPECT_EQ(t.PropTable->item(2, 1)->text(), "16");
    // Deleting every row leaves a placeholder; the template survives a save.
    t.DeleteRow();
    t.PropTable->setCurrentCell(1, 1);
    t.DeleteRow();
    EXPECT_TRUE(t.TableEmpty());
    // The column-number row and one empty row to type into. The placeholder has no number and
    // cannot be deleted.
    EXPECT_EQ(t.PropTable->rowCount(), 2);
    EXPECT_EQ(t.PropTable->item(1, 0)->text(), "");
    EXPECT_FALSE(t.tbDel->isEnabled());
    ASSERT_TRUE(t.SaveTable());
    EXPECT_EQ(number("SELECT COUNT(*) FROM TABLE_IN_PRIBOR WHERE ID_TABLE = '10000500.8' AND N_ROW > 0"), 0);
    EXPECT_EQ(value("SELECT PROP_VALUE FROM TABLE_IN_PRIBOR WHERE ID_TABLE = '10000500.8' AND N_ROW = 0"),
              "16");
    TfPropTable bad;
    // The key has to have a dot and a number after it. An address alone, or letters after the dot,
    // is refused.
    EXPECT_FALSE(bad.OpenTable("10000500"));
    EXPECT_FALSE(bad.OpenTable("10000500.x"));
}

// The table numbers its rows in its own column 0, 34 pixels wide, with no
// row header beside it, and fits the width it opens with. A press on a
// row's number selects the row without an editor; dragged, it moves the row.
TEST_P(PassportFormsTest, ATableNumbersAndMovesItsRowsInItsOwnColumn)
{
    // Three rows in property 21, which is column 2 of the grid. Their texts carry the starting
    // order, so a move can be read off them.
    for (int n = 1; n <= 3; ++n)
        run("INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) "
            "VALUES ('10000500.8', 21, :V, :N)",
            {{"V", QStringLiteral("Обмотка %1").arg(n)}, {"N", n}});
    TfPropTable t;
    ASSERT_TRUE(t.OpenTable("10000500.8"));
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    QTableWidget *g = t.PropTable;
    // Lists one column from top to bottom. A cell without an item counts as an empty string, so
    // the list has one entry per row.
    const auto texts = [g](int c) {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << (g->item(r, c) ? g->item(r, c)->text() : QString());
        return out;
    };
    EXPECT_FALSE(g->verticalHeader()->isVisible());
    EXPECT_EQ(g->columnWidth(0), 34);
    EXPECT_EQ(g->horizontalHeaderItem(0)->text(), "№ п/п");
    EXPECT_GE(g->horizontalHeader()->height(), 2 * QFontMetrics(g->horizontalHeader()->font()).height())
        << "its caption wraps in the narrow column";
    EXPECT_FALSE(g->horizontalScrollBar()->isVisible());
    EXPECT_LE(g->columnWidth(0) + g->columnWidth(1) + g->columnWidth(2), g->viewport()->width());
    // The first "1" belongs to the column-number row, where column 0 is number 1; after it come
    // the numbers of the three rows. In the same way column 2 starts with "3".
    EXPECT_EQ(texts(0), QStringList({"1", "1", "2", "3"}));

    const auto cell = [g](int r, int c) { return g->visualItemRect(g->item(r, c)).center(); };
    // Starts on another row and column, so that the press on the number has something to change.
    g->setCurrentCell(3, 2);
    click(g->viewport(), cell(1, 0));
    EXPECT_EQ(g->currentRow(), 1);
    // A second click on a selected value would open its editor. Selecting by the number must not
    // count as the first of the two.
    click(g->viewport(), cell(1, 2));
    EXPECT_EQ(t.Editors->Visible(), nullptr) << "a row selected by its number takes a click as its first";
    EXPECT_FALSE(t.tbSave->isEnabled());

    // Row 3 goes up to row 1 and pushes the others down: 1, 2, 3 becomes 3, 1, 2. The numbers in
    // column 0 belong to the places and do not travel, and the selection follows the moved row.
    testsupport::DragAt(g->viewport(), cell(3, 0), cell(1, 0));
    EXPECT_EQ(texts(2), QStringList({"3", "Обмотка 3", "Обмотка 1", "Обмотка 2"}));
    EXPECT_EQ(texts(0), QStringList({"1", "1", "2", "3"}));
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_TRUE(t.tbSave->isEnabled());
    // The column-number row stays where it is.
    testsupport::DragAt(g->viewport(), cell(2, 0), cell(0, 0));
    EXPECT_EQ(texts(2), QStringList({"3", "Обмотка 1", "Обмотка 3", "Обмотка 2"}));
    // The order on screen is what gets stored, as N_ROW from 1.
    ASSERT_TRUE(t.SaveTable());
    EXPECT_EQ(value("SELECT PROP_VALUE FROM TABLE_IN_PRIBOR WHERE ID_TABLE = '10000500.8' AND ID_PROP = 21 "
                    "AND N_ROW = 1"),
              "Обмотка 1");
    EXPECT_EQ(value("SELECT PROP_VALUE FROM TABLE_IN_PRIBOR WHERE ID_TABLE = '10000500.8' AND ID_PROP = 21 "
                    "AND N_ROW = 2"),
              "Обмотка 3");
}

// The column-number row is three quarters of the caption row as the table is
// made, whatever its captions grow to. A value wraps inside its cell and its
// row grows as high as the text needs, loaded or typed, and never shrinks.
TEST_P(PassportFormsTest, ATableSizesItsNumberRowByTheCaptionsAndGrowsRowsToTheirValues)
{
    // Short captions in wide columns, no numbering column: one caption line.
    run("INSERT INTO TABLE_PROPS (ID_TABLE_PROP, ID_PROP, N_COL, COL_WIDTH) VALUES (9, 20, 0, 200)");
    // Makes a second table property, number 9, that uses the same two column properties as table 8
    // but gives each 200 pixels. It serves as the measure for a caption row of one line.
    run("INSERT INTO TABLE_PROPS (ID_TABLE_PROP, ID_PROP, N_COL, COL_WIDTH) VALUES (9, 21, 1, 200)");
    TfPropTable plain;
    ASSERT_TRUE(plain.OpenTable("10000500.9"));
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    const int captions = plain.PropTable->horizontalHeader()->height();
    // Halves are rounded away from zero: a caption row of 30 pixels would give 22.5 and so a
    // number row of 23.
    EXPECT_EQ(plain.PropTable->rowHeight(0), RoundHalfAway(captions * 0.75));

    const QString longText = "Обмотка высшего напряжения с регулированием под нагрузкой";
    // At 90 pixels the long text cannot stand on one line, while the "НН" of the next row can,
    // which gives a tall and a short row to compare.
    run("UPDATE TABLE_PROPS SET COL_WIDTH = 90 WHERE ID_TABLE_PROP = 8 AND ID_PROP = 21");
    run("INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) VALUES ('10000500.8', 21, :V, 1)",
        {{"V", longText}});
    run("INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) VALUES ('10000500.8', 21, 'НН', "
        "2)");
    TfPropTable t;
    ASSERT_TRUE(t.OpenTable("10000500.8"));
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    QTableWidget *g = t.PropTable;
    EXPECT_GT(g->horizontalHeader()->height(), captions) << "the captions wrap in the numbering column";
    // The captions of this table take more height, yet its number row equals that of the plain
    // one. So its height comes from a single caption line and not from the header as it has grown.
    EXPECT_EQ(g->rowHeight(0), plain.PropTable->rowHeight(0));

    // The whole text wrapped in the cell less 2 pixels on every side.
    const auto needs = [g](int row, int col) {
        const QFontMetrics fm(g->item(row, col)->font());
        return fm.boundingRect(QRect(0, 0, g->columnWidth(col) - 4, 10000), Qt::TextWordWrap,
                               g->item(row, col)->text())
                   .height() +
               4;
    };
    EXPECT_GE(g->rowHeight(1), needs(1, 2));
    EXPECT_GT(g->rowHeight(1), g->rowHeight(2));
    // Its last line is drawn: dark text in the lowest quarter of the cell.
    const QRect cell = g->visualItemRect(g->item(1, 2));
    // The strip leaves out 3 pixels at the sides and the bottom, so that the grid lines are not
    // taken for text.
    const QImage shot = g->viewport()->grab(cell.adjusted(3, cell.height() * 3 / 4, -3, -3)).toImage();
    bool inked = false;
    for (int y = 0; y < shot.height() && !inked; ++y)
        for (int x = 0; x < shot.width() && !inked; ++x)
            inked = qGray(shot.pixel(x, y)) < 100;
    EXPECT_TRUE(inked) << "the text goes on below its first line";

    // Typed through the cell's editor: the short row grows.
    const int shortRow = g->rowHeight(2);
    const QPoint at = g->visualItemRect(g->item(2, 2)).center();
    // The first click selects the cell and the second opens its editor.
    click(g->viewport(), at);
    click(g->viewport(), at);
    QWidget *e = t.Editors->Visible();
    ASSERT_NE(e, nullptr);
    // Selects the old "НН", so that the typed text replaces it and is not added to it.
    key(e, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : longText)
        testsupport::TypeKey(e, c == u' ' ? Qt::Key_Space : 0, QString(c));
    testsupport::TypeKey(e, Qt::Key_Return);
    ASSERT_EQ(g->item(2, 2)->text(), longText);
    EXPECT_GT(g->rowHeight(2), shortRow);
    EXPECT_GE(g->rowHeight(2), needs(2, 2));

    // A wider column leaves the rows as high as they are.
    const int tall = g->rowHeight(1);
    QHeaderView *h = g->horizontalHeader();
    // The last pixel of column 2 in the header, where a press takes hold of the boundary and not
    // of the caption.
    const int edge = h->sectionViewportPosition(2) + h->sectionSize(2) - 1;
    testsupport::DragAt(h->viewport(), QPoint(edge, h->height() / 2), QPoint(edge + 200, h->height() / 2));
    // Makes sure that the drag did widen the column. At this width the text needs fewer lines, so
    // an unchanged height means that rows do not shrink.
    ASSERT_GT(g->columnWidth(2), 200);
    EXPECT_EQ(g->rowHeight(1), tall);
}

TEST_P(PassportFormsTest, AFailedTableSaveRollsBackAndSaysSo)
{
    run("INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) VALUES ('10000500.8', 20, '25', "
        "1)");
    TfPropTable t;
    ASSERT_TRUE(t.OpenTable("10000500.8"));
    t.AddRow();
    // Takes away a table that the save needs, after the form has read it, so the failure comes
    // during the save.
    run("DROP TABLE TABLE_PROPS");
    EXPECT_FALSE(t.SaveTable());
    EXPECT_EQ(answers.LastAsked().Text, "Таблица не сохранена!");
    // The stored row is as it was before the save, and the grid still has its three rows: the
    // column numbers, the stored row and the added one. The user's work is not lost with the
    // failed save.
    EXPECT_EQ(number("SELECT COUNT(*) FROM TABLE_IN_PRIBOR WHERE ID_TABLE = '10000500.8'"), 1);
    EXPECT_EQ(t.PropTable->rowCount(), 3);
}

TEST_P(PassportFormsTest, CtrlFOpensThePassportOfTheEquipmentWithThatTitle)
{
    run("INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) VALUES ('10000500.8', 21, "
        "'ТМ-1', 1)");
    // The same text stands in a cell of column property 21 and as the title value of property 21.
    // That match is what Ctrl+F looks for.
    run("INSERT INTO PASSP_TITLE_VAR (TMA, ID_PROP, VALUE) VALUES ('10000500', 21, 'ТМ-1')");
    TfPropTable t;
    ASSERT_TRUE(t.OpenTable("10000500.8"));
    // Column 2 is property 21, so the search starts from "ТМ-1".
    t.PropTable->setCurrentCell(1, 2);
    key(t.PropTable, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(TfmEditPassp::Instance()->isVisible());
    EXPECT_EQ(TfmEditPassp::Instance()->TMA(), "10000500");
    // With one match the passport opens without a question. The window is destroyed so that the
    // next search cannot pass on what this one left.
    TfmEditPassp::DestroyInstance();
    // Several: the user picks one, never a joined list.
    run("INSERT INTO PASSP_TITLE_VAR (TMA, ID_PROP, VALUE) VALUES ('00000012', 21, 'ТМ-1')");
    QStringList offered;
    // Stands in for the user's choice. It keeps the list it was offered and takes the last entry,
    // so the address opened below shows that the choice is followed.
    TfPropTable::ChooseEquipment() = [&](const QStringList &l) {
        offered = l;
        return l.last();
    };
    key(t.PropTable, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(offered, QStringList({"00000012", "10000500"}));
    EXPECT_EQ(TfmEditPassp::Instance()->TMA(), "10000500");
}

// ---------------------------------------------------------------- editor window

TEST_P(PassportFormsTest, TheEditorKeepsItsSplitAndStartsInTheStoredMode)
{
    {
        // The inner block ends the first window, so that the second one has to start from what was
        // stored.
        TfmEditPassp f;
        f.resize(800, 600);
        f.show();
        f.Splitter->setSizes({300, 150});
        // Stored under the first window's own settings; the second window reads it when it is made
        // and so starts on the edit page.
        TTempTmp(&f).WriteBool("EditMode", true);
    }
    TfmEditPassp g;
    TTempTmp t(&g);
    // Only the order of the heights is compared, because the splitter fits the asked 300 and 150
    // to the room it has.
    EXPECT_GT(t.ReadInteger("StringGrid1_fmEditPassp_Height", 0),
              t.ReadInteger("Memo1_fmEditPassp_Height", 0));
    EXPECT_TRUE(g.tbEdit->isChecked());
    EXPECT_EQ(g.PageControl1->currentWidget(), g.tsEditPassp);
    g.SetTMA("10000500");
    g.tbView->click();
    EXPECT_EQ(g.PageControl1->currentWidget(), g.tsViewPassp);
    EXPECT_FALSE(g.tbTitleTMA->isEnabled());
    ASSERT_NE(TfmPasspView::Existing(), nullptr);
    // The editor does not draw the document itself: it borrows the display of the shared view and
    // places it in its own page.
    EXPECT_TRUE(g.PasspBox->isAncestorOf(TfmPasspView::Existing()->rv));
    EXPECT_TRUE(TfmPasspView::Existing()->HasDocument());
    g.tbEdit->click();
    // Going back to editing returns the display to the view's own window and drops the document,
    // so it is built anew at the next visit.
    EXPECT_TRUE(TfmPasspView::Existing()->ViewInForm());
    EXPECT_FALSE(TfmPasspView::Existing()->HasDocument());
}

TEST_P(PassportFormsTest, TheEditorSavesInOneStepAndKeepsEditsOnFailure)
{
    // Takes the shared window and not a local one; TearDown destroys it.
    TfmEditPassp &f = *TfmEditPassp::Instance();
    f.SetTMA("10000500");
    EXPECT_EQ(f.PriborName->text(), "Трансформаторы Трансформатор Т1");
    EXPECT_EQ(f.SubkindLabel->text(), "Силовые");
    // The window starts on the document; editing commands wait for the edit tab.
    EXPECT_TRUE(f.tbView->isChecked());
    EXPECT_EQ(f.PageControl1->currentWidget(), f.tsViewPassp);
    EXPECT_FALSE(f.tbChSubkind->isEnabled());
    f.tbEdit->click();
    EXPECT_EQ(f.PageControl1->currentWidget(), f.tsEditPassp);
    EXPECT_TRUE(f.tbChSubkind->isEnabled());
    EXPECT_TRUE(f.tbTitleTMA->isEnabled());
    EXPECT_FALSE(f.tbSave->isEnabled());
    // The same address does not reload.
    f.StringGrid1->item(3, 2)->setText("не перечитано");
    // The text set just above is a mark that a reload would overwrite. That it stays, and that no
    // question is asked, shows that the call did nothing.
    f.SetTMA("10000500");
    EXPECT_EQ(f.StringGrid1->item(3, 2)->text(), "не перечитано");
    EXPECT_TRUE(answers.Asked().empty());

    // The row gives out the property object that the form itself saves, so a change made here is a
    // change in the form.
    const auto mass = RowProperty(f.StringGrid1, 3);
    ASSERT_EQ(mass->ID, 3);
    mass->CurValue = "70";
    // The value was set past the cell editor, which would have reported the change, so the form is
    // told by hand.
    f.SetModified(true);
    // Makes the comment part of the save fail. The mass must then still be 42 in the database,
    // although it is stored in another table, and 70 in the form.
    run("DROP TABLE PRIBOP_COMMENT_");
    EXPECT_FALSE(f.Save());
    EXPECT_TRUE(f.Modified());
    EXPECT_EQ(mass->CurValue, "70");
    EXPECT_EQ(value("SELECT PROP_VALUE FROM PROP_IN_PRIBOR WHERE TMA = '10000500' AND ID_PRIBOR_PROP = 3"),
              "42");
    // With the table back, the same edit is saved by a second attempt without being typed again.
    run("CREATE TABLE PRIBOP_COMMENT_ (TMA VARCHAR(20) NOT NULL PRIMARY KEY, COMMENTS_ VARCHAR(600))");
    EXPECT_TRUE(f.Save());
    EXPECT_FALSE(f.Modified());
    EXPECT_EQ(value("SELECT PROP_VALUE FROM PROP_IN_PRIBOR WHERE TMA = '10000500' AND ID_PRIBOR_PROP = 3"),
              "70");
}

TEST_P(PassportFormsTest, AMovedHeadingTakesItsMembersAndTheOrderIsWritten)
{
    TfmEditPassp &f = *TfmEditPassp::Instance();
    f.SetTMA("10000500");
    // Rows: Ввод: (0), Ток, Напряжение, Масса, Изготовитель, ...
    f.MoveRow(0, 4);
    // Member names are indented under their heading, so they are trimmed before they are compared.
    QStringList pos, names;
    for (int r = 0; r < 5; ++r) {
        pos << f.StringGrid1->item(r, 0)->text();
        names << f.StringGrid1->item(r, 1)->text().trimmed();
    }
    EXPECT_EQ(names, QStringList({"Масса", "Изготовитель", "Ввод:", "Ток", "Напряжение"}));
    // The heading with its two members was rows 0 to 2 and now follows "Изготовитель". The members
    // take their numbers from the heading's new place: 3.1 and 3.2.
    EXPECT_EQ(pos, QStringList({"1.", "2.", "3.", "3.1", "3.2"}));
    // Pairs of property number and place. Mass and maker move up to 1 and 2 and the members go to
    // 4 and 5, which leaves place 3 to the heading between them.
    for (const auto &[id, npp] : {std::pair{3, 1}, std::pair{4, 2}, std::pair{1, 4}, std::pair{2, 5}}) {
        EXPECT_EQ(number(QStringLiteral(
                             "SELECT N_PP FROM PROP_IN_PRIBOR WHERE TMA = '10000500' AND ID_PRIBOR_PROP = %1")
                             .arg(id)),
                  npp);
        // The order is written to the defaults of kind 1 as well as to this equipment, so a move
        // here also changes what the kind starts from.
        EXPECT_EQ(number(QStringLiteral(
                             "SELECT N_PP FROM PROP_IN_PRIBOR_DEF WHERE GR_KIND = '1' AND ID_PRIB_PROP = %1")
                             .arg(id)),
                  npp);
    }
}

TEST_P(PassportFormsTest, A601CharacterCommentIsReportedOnEveryChange)
{
    TfmEditPassp &f = *TfmEditPassp::Instance();
    f.SetTMA("10000500");
    // One letter over the limit. The message comes from the change itself, before any attempt to
    // save.
    f.Memo1->setPlainText(QString(601, u'ж'));
    ASSERT_FALSE(answers.Asked().empty());
    const QString text = answers.LastAsked().Text;
    EXPECT_EQ(text, "В комментариях можно сохранить\n\rдо 600 символов!\n\rУ вас 601 символов.\n\r"
                    "Надо уменьшить их количество до 600!");
    const size_t asked = answers.Asked().size();
    // appendPlainText starts a new paragraph, so one letter adds two characters: 601 + 2 = 603, as
    // counted below. Nothing is cut; the user has to shorten the text.
    f.Memo1->appendPlainText("ж");
    EXPECT_GT(answers.Asked().size(), asked);
    // Over the limit the save is refused and no comment row is written.
    EXPECT_FALSE(f.Save());
    EXPECT_EQ(f.Memo1->toPlainText().size(), 603);
    EXPECT_EQ(number("SELECT COUNT(*) FROM PRIBOP_COMMENT_"), 0);
}

// ---------------------------------------------------------------- frame page

TEST(PassportColumns, TheValueColumnsSplit47To53UntilTheUserSizesThem)
{
    // The first column gets 47 percent rounded down and the second whatever is left, so the two
    // always fill the width: 1001 gives 470 and 531. A width set by the user replaces the share,
    // and 300 of 1000 leaves 700.
    EXPECT_EQ(PassportColumnSplit(1000), qMakePair(470, 530));
    EXPECT_EQ(PassportColumnSplit(1001), qMakePair(470, 531));
    EXPECT_EQ(PassportColumnSplit(1000, 300), qMakePair(300, 700));
}

TEST_P(PassportFormsTest, TheSecondClickOnAValueOpensItsEditor)
{
    TPassportPage page;
    page.resize(700, 500);
    page.show();
    QApplication::processEvents();
    page.ShowPasport("10000500", 500);
    ASSERT_TRUE(page.Loaded());
    QTableWidget *g = page.StringGrid1;
    // Row 3 is the mass and column 2 its value. The point is kept, because both clicks must fall
    // on the same cell.
    const QPoint at = g->visualItemRect(g->item(3, 2)).center();
    click(g->viewport(), at);
    EXPECT_FALSE(page.Edit->Editors->Visible());
    click(g->viewport(), at);
    ASSERT_EQ(page.Edit->Editors->Visible(), page.Edit->Editors->se);
    // Escape leaves the cell as it was.
    page.Edit->Editors->se->setText("5");
    key(page.Edit->Editors->se, Qt::Key_Escape);
    EXPECT_FALSE(page.Edit->Editors->Visible());
    EXPECT_EQ(g->item(3, 2)->text(), "42");
    EXPECT_TRUE(page.bbChSubkind->isEnabled());
    EXPECT_TRUE(page.bbWord->isEnabled());
}

// A boundary of the header dragged by the user, as the window system
// delivers the drag: the values take the rest of the width at once, and
// keep taking it when the page is resized.
TEST_P(PassportFormsTest, AfterABoundaryIsDraggedTheValuesTakeTheRest)
{
    TPassportPage page;
    page.resize(700, 500);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.ShowPasport("10000500", 500);
    ASSERT_TRUE(page.Loaded());
    // The grid is shown for editing first; a header that is not on screen could not be dragged.
    click(page.sbEdit, page.sbEdit->rect().center());
    QApplication::processEvents();
    QTableWidget *g = page.StringGrid1;
    ASSERT_TRUE(g->isVisible());
    QHeaderView *h = g->horizontalHeader();
    // What column 2 should have: the visible width less column 0, a gap of 4 pixels and column 1.
    // It is worked out afresh at each call, so it also holds after the resize.
    const auto rest = [g] { return g->viewport()->width() - g->columnWidth(0) - 4 - g->columnWidth(1); };
    const int names = g->columnWidth(1);
    QWindow *w = page.windowHandle();
    // The last pixel of column 1 in the header, mapped to the page because the mouse events go to
    // its window.
    const QPoint from = h->viewport()->mapTo(
        &page, QPoint(h->sectionViewportPosition(1) + h->sectionSize(1) - 1, h->height() / 2));
    QTest::mouseMove(w, from);
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    // Four steps of 20 pixels, as a hand would move it, which makes the 80 expected below.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(w, from - QPoint(20 * step, 0));
    QTest::mouseRelease(w, Qt::LeftButton, {}, from - QPoint(80, 0));
    QApplication::processEvents();
    EXPECT_EQ(g->columnWidth(1), names - 80);
    EXPECT_EQ(g->columnWidth(2), rest());
    page.resize(800, 500);
    QApplication::processEvents();
    // The width chosen by the user stays when the page grows, and the values take all of the added
    // room.
    EXPECT_EQ(g->columnWidth(1), names - 80);
    EXPECT_EQ(g->columnWidth(2), rest());
}

TEST_P(PassportFormsTest, TheFrameSavesThePassportWithTheParameter)
{
    TTMAProp frame;
    frame.RefreshCB();
    frame.SMPropertyClick("10000500", 0);
    ASSERT_TRUE(frame.PageControl1->isTabVisible(frame.PageControl1->indexOf(frame.tsPasport)));
    frame.PageControl1->setCurrentWidget(frame.tsPasport);
    ASSERT_TRUE(frame.PassportPage->Loaded());
    // Set in the property object directly; the frame has to notice the change by itself when it
    // saves.
    RowProperty(frame.PassportPage->StringGrid1, 3)->CurValue = "64";
    frame.PassportPage->Memo2->setPlainText("Замечаний нет");
    // Answers Yes to whatever the save may ask, so the test does not depend on how many questions
    // there are.
    answers.SetDefaultAnswer(TDialogAnswer{mrYes, {}, {}, {}});
    ASSERT_TRUE(frame.Save());
    EXPECT_EQ(value("SELECT PROP_VALUE FROM PROP_IN_PRIBOR WHERE TMA = '10000500' AND ID_PRIBOR_PROP = 3"),
              "64");
    EXPECT_EQ(value("SELECT COMMENTS_ FROM PRIBOP_COMMENT_ WHERE TMA = '10000500'"), "Замечаний нет");
    // A kind without subgroups hides the page.
    frame.SMPropertyClick("00000012", 0);
    EXPECT_FALSE(frame.PageControl1->isTabVisible(frame.PageControl1->indexOf(frame.tsPasport)));
}

// In the picker the passport page offers its editors and commands. Nothing
// saves the frame there: the values typed for a parameter stay through a
// visit to another page and are written when the user leaves the parameter
// and says so, or put back.
TEST_P(PassportFormsTest, ThePickerPassportEditsAndAsksBeforeItIsLeft)
{
    TSelectTMAForm f;
    f.show();
    f.SetVisKnd("", "10000500");
    TTMAProp *frame = f.FTMAProp;
    TPassportPage *page = frame->PassportPage;
    QTableWidget *g = page->StringGrid1;
    // Clicks the tab itself, so the page is left and entered as the user does it, with whatever
    // that sets off.
    const auto tab = [&](QWidget *sheet) {
        QTabBar *bar = frame->PageControl1->tabBar();
        click(bar, bar->tabRect(frame->PageControl1->indexOf(sheet)).center());
    };
    // Types a new mass from start to end: the page, its edit mode, two clicks on the cell, Ctrl+A
    // over the old value, the digits and Return. An ASSERT in it leaves this function and not the
    // test.
    const auto typeMass = [&](const QString &v) {
        tab(frame->tsPasport);
        click(page->sbEdit, page->sbEdit->rect().center());
        QApplication::processEvents();
        const QPoint at = g->visualItemRect(g->item(3, 2)).center();
        click(g->viewport(), at);
        click(g->viewport(), at);
        QWidget *e = page->Edit->Editors->Visible();
        ASSERT_EQ(e, page->Edit->Editors->se) << "the value's editor opens";
        key(e, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : v)
            testsupport::TypeKey(e, Qt::Key_0 + c.digitValue(), QString(c));
        testsupport::TypeKey(e, Qt::Key_Return);
        EXPECT_EQ(g->item(3, 2)->text(), v);
    };
    const QString stored =
        "SELECT PROP_VALUE FROM PROP_IN_PRIBOR WHERE TMA = '10000500' AND ID_PRIBOR_PROP = 3";
    const QString asked = "Сохранить изменения в паспорте\r\nТрансформаторы Трансформатор Т1?";
    QTreeWidgetItem *param = f.TreeView1->currentItem();
    // The rest depends on the tree standing on this parameter: its node is left and returned to
    // below.
    ASSERT_EQ(TSelectTMAForm::NodeAdr(param), "10000500");
    typeMass("64");
    EXPECT_TRUE(page->bbPrFromDef->isEnabled());
    tab(frame->TSGeneral);
    tab(frame->tsPasport);
    EXPECT_EQ(g->item(3, 2)->text(), "64");
    EXPECT_TRUE(answers.Asked().empty());

    // Another node: asked; No puts the stored value back.
    answers.Queue(mrNo);
    // Two levels up is a node of another sort, so choosing it leaves the parameter. The answer is
    // queued before the click, because the question comes up during it.
    QTreeWidgetItem *cp = param->parent()->parent();
    click(f.TreeView1->viewport(), f.TreeView1->visualItemRect(cp).center());
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.LastAsked().Text, asked);
    // After No the database still has the old value, so the 64 was never written on the way.
    EXPECT_EQ(value(stored), "42");

    // Closing the picker: asked; Yes writes.
    click(f.TreeView1->viewport(), f.TreeView1->visualItemRect(param).center());
    typeMass("70");
    // Closing the picker counts as leaving the parameter too. The question is the same one, and
    // Yes stores the 70.
    answers.Queue(mrYes);
    click(f.SBParamNot, f.SBParamNot->rect().center());
    EXPECT_FALSE(f.isVisible());
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.LastAsked().Text, asked);
    EXPECT_EQ(value(stored), "70");
    // Written, nothing is asked again.
    f.show();
    click(f.TreeView1->viewport(), f.TreeView1->visualItemRect(cp).center());
    // The count is still two: once saved, the passport no longer counts as changed.
    EXPECT_EQ(answers.Asked().size(), 2u);
}

// From the picker's passport the table of a table-valued property opens
// editable from its value and read-only from its name; from a cell of the
// modal table the passport of the equipment with that value in its title
// takes the user's clicks, and from it its title.
TEST_P(PassportFormsTest, ThePickerPassportLeadsToItsTableAndOnToAPassportAndItsTitle)
{
    // The table cell and the title value share the text "ТМ-1", which is the link that Ctrl+F
    // follows further down.
    run("INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) VALUES ('10000500.8', 21, "
        "'ТМ-1', 1)");
    run("INSERT INTO PASSP_TITLE_VAR (TMA, ID_PROP, VALUE) VALUES ('10000500', 21, 'ТМ-1')");
    TSelectTMAForm f;
    f.show();
    f.SetVisKnd("", "10000500");
    TTMAProp *frame = f.FTMAProp;
    QTabBar *bar = frame->PageControl1->tabBar();
    click(bar, bar->tabRect(frame->PageControl1->indexOf(frame->tsPasport)).center());
    TPassportPage *page = frame->PassportPage;
    click(page->sbEdit, page->sbEdit->rect().center());
    QApplication::processEvents();
    QTableWidget *g = page->StringGrid1;
    int row = 0;
    // Looks for the row of property 8 by its number, since its place depends on the order of the
    // rows. A row without a property is passed over.
    while (row < g->rowCount() && !(RowProperty(g, row) && RowProperty(g, row)->ID == 8))
        ++row;
    ASSERT_LT(row, g->rowCount());
    // The row may lie below the visible part, where a click would miss it.
    g->scrollToItem(g->item(row, 2));

    // Its name: the table to look at.
    answers.QueueDialog([](QDialog *d) {
        auto *t = qobject_cast<TfPropTable *>(d);
        // An ASSERT cannot be used in a function that returns a value, so the pointer is checked
        // and then guarded by the condition.
        EXPECT_NE(t, nullptr);
        if (t) {
            EXPECT_EQ(t->windowTitle(), "Обмотки");
            // The dialog is not on screen here; isVisibleTo tells whether the button would show
            // once it is.
            EXPECT_FALSE(t->tbSave->isVisibleTo(t));
            EXPECT_EQ(t->PropTable->item(1, 2)->text(), "ТМ-1");
        }
        return mrCancel;
    });
    testsupport::DoubleClickAt(g->viewport(), g->visualItemRect(g->item(row, 1)).center());
    ASSERT_EQ(answers.Asked().size(), 1u) << "the read-only table opened";

    // Its value: the editor with "···", which opens the table to edit.
    const QPoint at = g->visualItemRect(g->item(row, 2)).center();
    click(g->viewport(), at);
    click(g->viewport(), at);
    TEllipsisEdit *ee = page->Edit->Editors->ee;
    ASSERT_EQ(page->Edit->Editors->Visible(), ee);
    EXPECT_TRUE(ee->isReadOnly());
    // Set from inside the dialog and checked after it has closed. Both keep their starting values
    // if the passport window never opens.
    bool passportTakesClicks = false;
    QString title;
    answers.QueueDialog([&](QDialog *d) {
        auto *t = qobject_cast<TfPropTable *>(d);
        if (!t)
            return mrCancel;
        EXPECT_EQ(t->windowTitle(), "Обмотки");
        EXPECT_TRUE(t->tbSave->isVisibleTo(t));
        // Shown as the program shows it: modal.
        t->setWindowModality(Qt::ApplicationModal);
        t->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(t));
        QTableWidget *cells = t->PropTable;
        // Makes the "ТМ-1" cell current, which is where the search takes its text from.
        click(cells->viewport(), cells->visualItemRect(cells->item(1, 2)).center());
        key(cells, Qt::Key_F, Qt::ControlModifier);
        TfmEditPassp *e = TfmEditPassp::Instance();
        EXPECT_EQ(e->TMA(), "10000500");
        // Clicks are sent only to a window that is really on screen; otherwise the flag stays
        // false and the test fails with its message.
        if (e->isVisible() && QTest::qWaitForWindowExposed(e)) {
            clickThrough(e->tbEdit);
            // The button can be checked only if the click came through while the modal table was
            // open.
            passportTakesClicks = e->tbEdit->isChecked();
            // Queued from within the first dialog, for the title dialog that the next click opens.
            // It notes the title and cancels.
            answers.QueueDialog([&](QDialog *d) {
                title = d->windowTitle();
                return mrCancel;
            });
            clickThrough(e->tbTitleTMA);
        }
        // Both windows are put away before the table's dialog returns, so none is left open behind
        // the picker.
        e->close();
        t->hide();
        return mrCancel;
    });
    // The queued function above runs inside this click; when it returns, the table, the passport
    // and the title have all been visited.
    click(ee->Button(), ee->Button()->rect().center());
    EXPECT_TRUE(passportTakesClicks) << "the passport window is not blocked by the modal table";
    EXPECT_EQ(title, "Шапка паспорта");
    // Three dialogs in all: the table to look at, the table to edit and the title.
    EXPECT_EQ(answers.Asked().size(), 3u);
    f.hide();
}

TEST_P(PassportFormsTest, APageOnADatabaseWithoutThePassportUpdatesSaysSo)
{
    // Takes away the record of the update that the page looks for. The tables themselves are
    // unchanged, so the page judges by the record alone.
    run("DELETE FROM SCRIPT_HISTORY WHERE SCRIPT_VERSION = 'UPDATE_00064'");
    TPassportPage page;
    page.ShowPasport("10000500", 500);
    EXPECT_FALSE(page.Loaded());
    EXPECT_EQ(answers.LastAsked().Text,
              "Структура таблиц паспортизации не обновлена!\r\nВозможны сбои в работе программы!");
    EXPECT_FALSE(page.bbPrFromDef->isEnabled());
    // Said once per page.
    page.ShowPasport("10000500", 500);
    // The second call refuses as well but adds no message, so the count stays at one.
    EXPECT_EQ(answers.Asked().size(), 1u);
}

// Repeats the TEST_P cases on each engine. The album, picture and column-width checks written as
// plain TEST need no database and run once.
INSTANTIATE_TEST_SUITE_P(Engines, PassportFormsTest, DBTEST_ENGINES);
