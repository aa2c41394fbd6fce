// The map dialogs: kinds edited and written back, file offsets applied to the
// map, and the choice of files to write back.

#include "GISTestSupport.h"

#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"
#include "gis/GISDialogs.h"
#include "platform/core/AnsiText.h"
#include "support/KeyInput.h"
#include "support/MouseInput.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

using namespace gistest;

namespace
{

// Writes a picture of the dialog to the folder named by MNEMO_SCREENS_DIR, for looking at by eye.
// With the variable unset or empty it returns before the widget is shown, and no test checks the
// picture.
void saveScreen(QWidget &w, const char *name)
{
    const QByteArray dir = qgetenv("MNEMO_SCREENS_DIR");
    if (dir.isEmpty())
        return;
    w.show();
    w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
}

// Matches the draw kind as well as the code, since codes are kept per draw kind and a code alone
// does not settle the row. Gives -1 when no row matches. The index holds until the rows are sorted
// again.
int rowOf(const TFGISObjGroups &f, TGISObjDrawKind dk, int code)
{
    for (int r = 0; r < f.RowCount(); ++r)
        if (f.RowKind(r)->DrawKind == dk && f.RowKind(r)->Kind == code)
            return r;
    return -1;
}

} // namespace

// The kinds are loaded anew before each test, because the tests edit them both in memory and in
// GISMap.goi. The scripted answerer stands in for the user.
class GISDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loadKinds();
        // A question with no queued answer gets mrOk, so a test does not stop at a message box.
        answers.SetDefaultAnswer({mrOk, {}, {}, {}});
    }
    TScriptedAnswerer answers;
};

TEST_F(GISDialogs, ObjectGroupsRowsAndTexts)
{
    TFGISObjGroups f;
    f.LoadKindInfo();
    ASSERT_EQ(f.RowCount(), 6);
    // The scale limit is 0 or absent for "Любой", while kind 7 shows its limit as a distance.
    // Polygon kinds have an empty size cell, which is why a size set on one is refused in the next
    // test.
    const struct {
        TGISObjDrawKind Kind;
        int Code;
        const char16_t *Shape, *Size, *Scale;
    } cases[] = {{dkPolygon, 5, u"Полигон", u"", u"Любой"},
                 {dkPolygon, 7, u"Полигон", u"", u"500м"},
                 {dkPolyline, 0x0A, u"Полилиния", u"3", u"Любой"},
                 {dkPoint, 0x2F00, u"Круг", u"12", u"Любой"},
                 {dkPoint, 0x2F10, u"Квадрат", u"8", u"Любой"}};
    for (const auto &c : cases) {
        const int r = rowOf(f, c.Kind, c.Code);
        ASSERT_GE(r, 0);
        EXPECT_EQ(f.CellText(r, TFGISObjGroups::colShape), QString::fromUtf16(c.Shape)) << c.Code;
        EXPECT_EQ(f.CellText(r, TFGISObjGroups::colSize), QString::fromUtf16(c.Size)) << c.Code;
        EXPECT_EQ(f.CellText(r, TFGISObjGroups::colScale), QString::fromUtf16(c.Scale)) << c.Code;
    }
    // The code cell is hexadecimal padded to four digits: 0x0A gives 000A.
    EXPECT_EQ(f.CellText(rowOf(f, dkPolyline, 0x0A), TFGISObjGroups::colCode), QStringLiteral("000A"));
    // The two captions read their number differently. A visible scale is 1 to N, shown as the
    // distance in one centimetre: 1000000 cm is 10 km. The map scale caption takes metres, so 2500
    // gives 2.5 km.
    EXPECT_EQ(GISVisScaleText(1000000), QStringLiteral("10км"));
    EXPECT_EQ(GISMapScaleCaption(2500), QStringLiteral("2.5км"));
    f.SortByColumn(TFGISObjGroups::colName);
    EXPECT_EQ(f.RowKind(0)->Name, QStringLiteral("Block"));
    f.SortByColumn(TFGISObjGroups::colCode);
    // Kind 5 has the least code of the six, so it leads whatever its draw kind.
    EXPECT_EQ(f.RowKind(0)->Kind, 5);
    saveScreen(f, "dialog-groups.png");
}

TEST_F(GISDialogs, ObjectGroupsEditApplyAndSave)
{
    const QString goi = QDir::current().filePath(QStringLiteral("GISMap.goi"));
    TFGISObjGroups f;
    f.LoadKindInfo();
    // Both row numbers stay good to the end of the test, as nothing here sorts the rows.
    const int block = rowOf(f, dkPolygon, 5), pipe = rowOf(f, dkPolyline, 0x0A);
    // A change and its undoing leave no mark.
    f.SetValue(block, TFGISObjGroups::colName, QStringLiteral("Квартал"));
    EXPECT_EQ(f.ModiGroups(), 1);
    EXPECT_EQ(f.CellText(block, TFGISObjGroups::colChanged), QStringLiteral("*"));
    f.SetValue(block, TFGISObjGroups::colName, QStringLiteral("Block"));
    EXPECT_EQ(f.ModiGroups(), 0);
    // The colour dialog: the district colour chosen.
    answers.QueueDialog([](QDialog *) { return mrOk; });
    f.MapColorDialog->SetDistrictColor(true);
    // Colour -1 stands for the district colour. In the file it becomes the triple (-1,-1,-1), as
    // the expected text below shows.
    f.SetValue(block, TFGISObjGroups::colColor, -1);
    // A click on a label cell flips it. The pipe has LBL in the file, so one click turns the label
    // off.
    f.CellClicked(pipe, TFGISObjGroups::colLabel);
    EXPECT_EQ(f.Value(pipe, TFGISObjGroups::colLabel).toInt(), 0);
    // The change mask has one bit for each changed column, at the column's own number.
    EXPECT_EQ(f.ChangeMask(pipe), 1 << TFGISObjGroups::colLabel);
    f.SetValue(block, TFGISObjGroups::colSize, 7); // no size for polygon kinds
    // The refused size leaves no bit, and neither does the name that was changed and put back. The
    // colour is the one change left.
    EXPECT_EQ(f.ChangeMask(block), 1 << TFGISObjGroups::colColor);
    f.tbApplyClick();
    EXPECT_EQ(GetPolygonKindInfo(5)->DrawSet.Color, -1);
    EXPECT_FALSE(GetPolylineKindInfo(0x0A)->ShowLabel);
    EXPECT_EQ(f.ModiGroups(), 0);
    // The expected file is the loaded text with two pieces replaced, so the comparison also proves
    // that the lines of untouched kinds are written back byte for byte.
    QByteArray expected = Kinds;
    expected.replace("0x05 (200,200,200; L=1) Block", "0x05 (-1,-1,-1; L=1) Block");
    expected.replace("0x0A (255,0,0; W=3; LBL; N=NUMBER) Main pipe",
                     "0x0A (255,0,0; W=3; N=NUMBER) Main pipe");
    EXPECT_EQ(readFile(goi), expected);
    // The saved file reads back to the same kinds.
    ASSERT_TRUE(LoadGISObjKinds(goi));
    EXPECT_EQ(GetPolygonKindInfo(5)->DrawSet.Color, -1);
}

// A point kind drawn as a valve has a shape its list does not offer: a visit
// to its shape cell that chooses nothing keeps it, while a shape chosen from
// the list is written.
TEST_F(GISDialogs, AShapeTheListLacksSurvivesAVisitToItsCell)
{
    using namespace testsupport;
    // Starts from the common kinds and gives 0x2F01 the bow tie. The same variable later serves as
    // the expected file, so the valve's line must come back unchanged.
    QByteArray kinds = Kinds;
    kinds.replace("0x2F01 (0,0,255; N=NUM", "0x2F01 (0,0,255; F=BOW_TIE; N=NUM");
    const QString goi = writeFile(QDir::current().filePath(QStringLiteral("GISMap.goi")), kinds);
    // The fixture has already loaded the plain kinds. The changed file must be loaded over them
    // before LoadKindInfo fills the rows.
    ASSERT_TRUE(LoadGISObjKinds(goi));
    TFGISObjGroups f;
    f.LoadKindInfo();
    f.show();
    QTableWidget *grid = f.Grid();
    const int valve = rowOf(f, dkPoint, 0x2F01), camera = rowOf(f, dkPoint, 0x2F10);
    // The cell is scrolled into view first: visualItemRect answers in viewport coordinates, and a
    // click at a place outside the viewport would miss the cell.
    const auto click = [grid](int Row, int Col) {
        grid->scrollToItem(grid->item(Row, Col));
        ClickAt(grid->viewport(), grid->visualItemRect(grid->item(Row, Col)).center());
    };
    // Finds the cell editor by its visibility, as a hidden combo box may still be a child of the
    // viewport. Gives nullptr when no editor is open.
    const auto shown = [grid]() -> QComboBox * {
        for (QComboBox *c : grid->viewport()->findChildren<QComboBox *>())
            if (c->isVisible())
                return c;
        return nullptr;
    };
    click(valve, TFGISObjGroups::colShape);
    QComboBox *combo = shown();
    ASSERT_TRUE(combo);
    // A shape missing from the list leaves the combo box without a current item. Its name is then
    // carried by the placeholder, so either text is accepted.
    EXPECT_EQ(combo->currentIndex() < 0 ? combo->placeholderText() : combo->currentText(), QStringLiteral("Вентиль"));
    click(camera, TFGISObjGroups::colName); // leaves it
    EXPECT_FALSE(combo->isVisible());
    EXPECT_EQ(f.CellText(valve, TFGISObjGroups::colShape), QStringLiteral("Вентиль"));
    EXPECT_EQ(f.ModiGroups(), 0);

    click(camera, TFGISObjGroups::colShape);
    ASSERT_TRUE(shown());
    // One step down from the square lands on the circle, and the cell takes the choice at once,
    // before the editor is left.
    TypeKey(shown(), Qt::Key_Down);
    EXPECT_EQ(f.CellText(camera, TFGISObjGroups::colShape), QStringLiteral("Круг"));
    QToolButton *apply = nullptr;
    // The button is looked up by its tooltip, so a change of that text makes the assertion below
    // fail.
    for (QToolButton *b : f.findChildren<QToolButton *>())
        if (b->toolTip() == QStringLiteral("Применить"))
            apply = b;
    ASSERT_TRUE(apply);
    ClickAt(apply, apply->rect().center());
    // The camera's line had no F= entry while it was a square, and choosing the circle adds one.
    // The valve keeps its F=BOW_TIE.
    kinds.replace("0x2F10 (0,255,0) Camera", "0x2F10 (0,255,0; F=CIRCLE) Camera");
    EXPECT_EQ(readFile(goi), kinds);
    EXPECT_EQ(GetPointKindInfo(0x2F01)->DrawSet.Shape, gsBowTie);
}

TEST_F(GISDialogs, AFailedWriteKeepsTheChangesForTheRetry)
{
    const QString goi = QDir::current().filePath(QStringLiteral("GISMap.goi"));
    const QString away = goi + QStringLiteral(".away");
    TFGISObjGroups f;
    f.LoadKindInfo();
    const int block = rowOf(f, dkPolygon, 5);
    f.SetValue(block, TFGISObjGroups::colName, QStringLiteral("Квартал"));
    // With GISMap.goi renamed away the save fails, and the dialog must report the file by name and
    // leave the row marked.
    ASSERT_TRUE(QFile::rename(goi, away));
    f.tbApplyClick();
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("GISMap.goi"))) << answers.LastAsked().Text.toStdString();
    EXPECT_EQ(f.ModiGroups(), 1);
    EXPECT_EQ(f.CellText(block, TFGISObjGroups::colChanged), QStringLiteral("*"));
    // "Сохранить на сервер" stops at the failed write as well and keeps the marks.
    f.tbToServerClick();
    EXPECT_EQ(f.ModiGroups(), 1);
    ASSERT_TRUE(QFile::rename(away, goi));
    // With the file back in place the same button writes the pending name without a new edit, and
    // the mark goes.
    f.tbToServerClick();
    EXPECT_EQ(f.ModiGroups(), 0);
    EXPECT_TRUE(readFile(goi).contains(toAnsi(QStringLiteral("0x05 (200,200,200; L=1) Квартал"))))
        << readFile(goi).toStdString();
}

TEST_F(GISDialogs, CoordinateOffsetsMoveTheFileOnce)
{
    writeMap(QStringLiteral("a.mp"), "[POI]\r\nType=0x2F00\r\nData0=(55.1,37.1)\r\n[END]\r\n");
    writeMap(QStringLiteral("b.mp"), "[POI]\r\nType=0x2F00\r\nData0=(55.2,37.2)\r\n[END]\r\n");
    // GISMapCorrect is shared by the whole program, so it is cleared before the map is opened and
    // again at the end. An offset left in it would reach other tests.
    GISMapCorrect.Clear();
    auto m = openMap(QStringLiteral("a+b"));
    TFGISCoordOffs f;
    f.SetGISMap(m.get());
    ASSERT_EQ(f.Grid()->rowCount(), 2);
    EXPECT_EQ(f.Grid()->item(0, 1)->text(), m->GetFileName(0));
    const TGeoPoint a0 = m->GetPoint(0)->GeoPoint, b0 = m->GetPoint(1)->GeoPoint;
    // Column 2 holds the latitude offset in degrees. 0.001 degree of latitude is about 111 m,
    // which the distance check below confirms.
    f.EditCell(0, 2, 0.001);
    f.tbApplyClick();
    EXPECT_NEAR(GeoDistance(a0, m->GetPoint(0)->GeoPoint), 110.946, 0.001);
    EXPECT_EQ(m->GetPoint(1)->GeoPoint, b0);
    f.tbApplyClick(); // nothing changed since
    // The offset is a total for the file and is not added on each click: after two clicks the
    // point lies 0.001 degree from its first place, not 0.002.
    EXPECT_NEAR(m->GetPoint(0)->GeoPoint.Lat, a0.Lat + 0.001, 1e-12);
    EXPECT_EQ(GISMapCorrect.GetCorrect(m->GetFileName(0)).Lat, 0.001);
    EXPECT_EQ(GISMapCorrect.GetCorrect(m->GetFileName(1)).Lat, 0);
    saveScreen(f, "dialog-offsets.png");
    GISMapCorrect.Clear();
}

TEST_F(GISDialogs, FileChoice)
{
    TF_CheckFiles f;
    f.AssignFiles({{QStringLiteral("город.mp"), 1}, {QStringLiteral("трубы.mp"), 0}});
    EXPECT_TRUE(f.GetChecked(0));
    EXPECT_FALSE(f.GetChecked(1));
    // Rows outside 0 to FilesCount() - 1 read as unchecked, and setting row 5 of a two-file list
    // does nothing.
    EXPECT_FALSE(f.GetChecked(-1));
    EXPECT_FALSE(f.GetChecked(f.FilesCount()));
    f.SetChecked(5, true);
    f.ToggleRow(1);
    EXPECT_TRUE(f.GetChecked(1));
    saveScreen(f, "dialog-files.png");
    // Both rows are already checked by hand here. The first click still turns the caption to
    // "Сбросить", and it takes the second to clear them.
    f.sbCheckAllClick();
    EXPECT_EQ(f.CheckAllButton()->text(), QStringLiteral("Сбросить"));
    f.sbCheckAllClick();
    EXPECT_EQ(f.CheckAllButton()->text(), QStringLiteral("Выбрать все"));
    EXPECT_FALSE(f.GetChecked(0));
    EXPECT_FALSE(f.GetChecked(1));
}
