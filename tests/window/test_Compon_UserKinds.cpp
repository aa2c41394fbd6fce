// The user element buttons of the palette: one per library number, kinds of
// library 0 under "Прочее", and a kind whose picture does not read left out
// by name.

#include "WindowTestSupport.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "foundation/VexDialogs.h"
#include "window/Compon_.h"

#include <QApplication>
#include <QGridLayout>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{

// Fills the program-wide lists of user libraries, kinds and picture scripts, builds a palette from
// them and checks its buttons, their menus and the order in the grid. A script belongs to a kind
// by the tag and a kind to a library by the number, and the palette's actions and buttons are
// named after these, such as miAny2 in the menu of tbAny5. The lists have to be filled before the
// palette is built, and are emptied again after each test.
struct PaletteUserKindsTest : WindowFolderTest {
    void TearDown() override
    {
        CustomLibs->Clear();
        CustomComps->Clear();
        CustomScripts->Clear();
        // Comes after the clearing, so that it finds none of the test's kinds in the list.
        CustomComps->AppendCustomKinds();
        WindowFolderTest::TearDown();
    }
    static void library(std::initializer_list<std::pair<int, const char *>> libs,
                        std::initializer_list<std::tuple<int, int, const char *, const char *>> kinds)
    {
        TStringList l, s;
        TCustCompList c;
        // The number itself is stored in the object pointer. It points to nothing and must not be
        // dereferenced or deleted.
        for (const auto &[id, name] : libs)
            l.AddObject(QString::fromUtf8(name), reinterpret_cast<void *>(qintptr(id)));
        for (const auto &[tag, lib, name, script] : kinds) {
            c.AddComp(QString::fromUtf8(name), tag, lib, {});
            s.AddObject(QString::fromUtf8(script), reinterpret_cast<void *>(qintptr(tag)));
        }
        SetCustomComps(&l, &c, &s);
    }
    static QStringList items(QMenu *m)
    {
        // A menu that does not exist gives an empty list, so the comparison fails with a message
        // instead of a crash.
        QStringList r;
        if (m)
            for (QAction *a : m->actions())
                r << a->objectName();
        r.sort(); // the library keeps its kinds sorted by name
        return r;
    }
};

// A script that reads, for the kinds whose picture does not matter to the test.
const char *const Circle = "HEIGHT=20|WIDTH=20|ELLIPSE(0;0;20;20)";

} // namespace

TEST_F(PaletteUserKindsTest, OneButtonPerLibraryNumberAndLibraryZeroIsOther)
{
    // Library 5 is listed twice, and library 9 not at all although kind 4 names it. Kinds 1 and 4
    // are therefore expected under tbAny, and only 5 and 7 get a button of their own.
    library({{0, "Нулевая"}, {5, "Пятая"}, {5, "Пятая вторая"}, {7, "Седьмая"}},
            {{1, 0, "Ноль", Circle},
             {2, 5, "Пять", Circle},
             {3, 7, "Семь", Circle},
             {4, 9, "Без библиотеки", Circle}});
    TF_Comp palette(nullptr);
    EXPECT_EQ(palette.Button(QStringLiteral("tbAny0")), nullptr);
    EXPECT_EQ(items(palette.Menu(QStringLiteral("tbAny"))), QStringList({"miAny1", "miAny4"}));
    EXPECT_EQ(items(palette.Menu(QStringLiteral("tbAny5"))), QStringList({"miAny2"}));
    EXPECT_EQ(items(palette.Menu(QStringLiteral("tbAny7"))), QStringList({"miAny3"}));
    // Every library button on the palette is the one its menu serves.
    int buttons = 0;
    for (QToolButton *b : palette.findChildren<QToolButton *>())
        if (b->objectName().startsWith(QLatin1String("tbAny")) && b->objectName() != QLatin1String("tbAny")) {
            ++buttons;
            // Button returns one button for a name, so a second tbAny5 would fail here as well as
            // in the count of 2.
            EXPECT_EQ(palette.Button(b->objectName()), b) << b->objectName().toStdString();
            EXPECT_NE(palette.Menu(b->objectName()), nullptr);
        }
    EXPECT_EQ(buttons, 2);
    if (const QString shot = qEnvironmentVariable("MNEMO_SCREENSHOT"); !shot.isEmpty()) {
        palette.show();
        QApplication::processEvents();
        palette.grab().save(shot);
        palette.Menu(QStringLiteral("tbAny5"))->grab().save(shot + QStringLiteral(".menu.png"));
    }
    // Choosing a kind of library 0 chooses "Прочее".
    QAction *zero = palette.Menu(QStringLiteral("tbAny"))->findChild<QAction *>(QStringLiteral("miAny1"));
    ASSERT_NE(zero, nullptr);
    zero->trigger();
    EXPECT_TRUE(palette.Button(QStringLiteral("tbAny"))->isChecked());
    // The variety is the tag of the chosen kind.
    EXPECT_EQ(palette.Variety(), 1);
    EXPECT_TRUE(answers.Asked().empty());
}

// With library buttons "Прочее" goes last and the buttons after its old place
// close up: no empty cell is left on the palette.
TEST_F(PaletteUserKindsTest, OtherMovesLastWithoutLeavingAGap)
{
    for (bool libraries : {false, true}) {
        if (libraries)
            library({{5, "Пятая"}}, {{1, 0, "Ноль", Circle}, {2, 5, "Пять", Circle}});
        else
            library({}, {{1, 0, "Ноль", Circle}});
        TF_Comp palette(nullptr);
        auto *grid = qobject_cast<QGridLayout *>(
            palette.findChild<QWidget *>(QStringLiteral("tlbControls"))->layout());
        ASSERT_NE(grid, nullptr);
        const int columns = grid->columnCount();
        QMap<int, QString> cells;
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rows = 0, cols = 0;
            grid->getItemPosition(i, &row, &column, &rows, &cols);
            // Cells are numbered in reading order, so row 2, column 1 of a grid with 3 columns is
            // 7, and QMap keeps them sorted. The keys are distinct whole numbers, so a first of 0
            // and a last of size minus 1 leave no room for a gap.
            cells.insert(row * columns + column, grid->itemAt(i)->widget()->objectName());
        }
        EXPECT_EQ(cells.firstKey(), 0);
        EXPECT_EQ(cells.lastKey(), cells.size() - 1) << "libraries: " << libraries;
        const QStringList names = cells.values();
        // Without libraries tbAny stands between these two, hence 2. With them it has moved to the
        // end and the two are neighbours, hence 1.
        EXPECT_EQ(names.indexOf(QStringLiteral("tbOn_Knife")),
                  names.indexOf(QStringLiteral("tbBAccid")) + (libraries ? 1 : 2));
        EXPECT_EQ(names.last(), libraries ? QStringLiteral("tbAny") : QStringLiteral("tbOn_Knife"));
    }
}

TEST_F(PaletteUserKindsTest, AKindWhosePictureDoesNotReadIsLeftOutByName)
{
    library({{2, "Вторая"}}, {{1, 2, "Хороший", Circle}, {2, 2, "Испорченный", "Grid=6x##HEIGHT=20"}});
    for (int build = 0; build < 2; ++build) {
        // The list of questions grows over both rounds, so its size is taken anew: each palette
        // built must report the bad kind once, not just the first.
        const size_t before = answers.Asked().size();
        TF_Comp palette(nullptr);
        EXPECT_EQ(items(palette.Menu(QStringLiteral("tbAny2"))), QStringList({"miAny1"}));
        ASSERT_EQ(answers.Asked().size(), before + 1);
        EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("Испорченный")));
    }
}
