/*
 * Tests the table of user-made element kinds: its codes, flags, scripts, sorting, files and server
 * copy. The path is the same in most tests: library() fills the program's library, a
 * TfmCustCompList loads it into its grid, and changes stay in the grid until Apply, a file export
 * or ToServer takes them out. To prove a round trip, the library is emptied and a second dialog
 * reads the stored copy. Most dialogs are answered from a script, in the order they come up, and
 * the database tests run once for each engine.
 */
#include "PropertiesTestSupport.h"

#include "foundation/StringList.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/LoginType.h"
#include "platform/db/DbSchema.h"
#include "platform/db/DbTestEngines.h"
#include "platform/db/OracleQuery.h"
#include "properties/CustCompList.h"
#include "properties/FichePrinc.h"
#include "properties/ShapeCanvas.h"
#include "platform/core/IniFile.h"
#include "support/ReadFailure.h"
#include "support/StatFailure.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Packs a number into the pointer that a string list keeps beside each string. It is a number only
// and must not be dereferenced.
void *obj(int v)
{
    return reinterpret_cast<void *>(qintptr(v));
}

// Puts kinds with the given codes into the program's current library.
void library(std::initializer_list<int> codes)
{
    TStringList libs, scripts;
    TCustCompList comps;
    libs.AddObject(QStringLiteral("Котельная"), obj(1));
    for (int c : codes) {
        // Kind N is called "Вид N". Only code 3 is put into library 1, "Котельная"; the others get
        // library 0. Each script is tied to its kind by the code stored beside it.
        comps.AddComp(QStringLiteral("Вид %1").arg(c), c, c == 3 ? 1 : 0, TMyKindFlags{mkfCenterLine});
        scripts.AddObject(QStringLiteral("Rectangle(0;0;10;10)"), obj(c));
    }
    SetCustomComps(&libs, &comps, &scripts);
}

class CustCompListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerForPropertyTests();
        QDir::setCurrent(dir.path());
        TempTmpFileName = dir.filePath(QStringLiteral("Temp.tmp"));
        // ServerModified is static and outlives a dialog, so it has to be cleared for each test.
        TfmCustCompList::ServerModified = false;
        UserIsAdmin = false;
    }
    void TearDown() override
    {
        UserIsAdmin = false;
        finalizeSys_Obj_Utl();
    }
    QTemporaryDir dir;
    TScriptedAnswerer answers;
};

TEST_F(CustCompListTest, NewCodesFollowTheLargestOne)
{
    struct Case {
        std::initializer_list<int> codes;
        int added;
    };
    // The next code is the largest one plus 1 and gaps are not filled: 3 and 7 give 8, an empty
    // library gives 1.
    const Case cases[] = {{{}, 1}, {{3, 7}, 8}};
    for (const Case &c : cases) {
        library(c.codes);
        TfmCustCompList d;
        d.AddKind();
        EXPECT_EQ(d.RowCode(d.CurrRow()), c.added);
        EXPECT_EQ(d.RowScript(d.CurrRow()), QStringLiteral("//"));
        EXPECT_EQ(d.Grid1->item(d.CurrRow(), 2)->text(), QStringLiteral("<Новый элемент %1>").arg(c.added));
        EXPECT_TRUE(d.Modified());
        EXPECT_TRUE(TfmCustCompList::ServerModified);
    }
    // Adding twice without Apply gives 1 and then 2, so rows that exist only in the grid count as
    // well.
    library({});
    TfmCustCompList d;
    d.AddKind();
    d.AddKind();
    EXPECT_EQ(d.RowCode(0), 1);
    EXPECT_EQ(d.RowCode(1), 2);
}

// With 99 taken the next code would be 100, so AddKind only shows the message and the grid keeps
// its one row.
TEST_F(CustCompListTest, CodeLimitShowsTheBox)
{
    library({99});
    TfmCustCompList d;
    answers.Queue(mrOk);
    d.AddKind();
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.LastAsked().Text,
              QStringLiteral("Исчерпан лимит количества видов\r\nпользовательских элементов (99)"));
    EXPECT_EQ(d.Grid1->rowCount(), 1);
}

// Ticking a flag clears the others of its own group only. Bus replaces Line, while Ground, from
// another group, stays. Live has to survive too, although it is set through SetFlags and not by a
// tick.
TEST_F(CustCompListTest, FlagGroupsAreExclusive)
{
    TfmKindFlags f;
    f.SetFlags(TMyKindFlags{mkfLine, mkfGround, mkfLive});
    auto checked = [&](const char *text) {
        return f.List->findItems(QString::fromUtf8(text), Qt::MatchExactly).first()->checkState() == Qt::Checked;
    };
    f.List->findItems(QStringLiteral("Шина"), Qt::MatchExactly).first()->setCheckState(Qt::Checked);
    EXPECT_TRUE(f.Flags().contains(mkfBus));
    EXPECT_FALSE(f.Flags().contains(mkfLine));
    EXPECT_FALSE(checked("Линия"));
    EXPECT_TRUE(f.Flags().contains(mkfGround));
    EXPECT_TRUE(f.Flags().contains(mkfLive)) << "bits 0 and 1 pass through";
    // This flag belongs to neither of the two groups, so both earlier ticks remain.
    f.List->findItems(QStringLiteral("Электроцепи"), Qt::MatchExactly).first()->setCheckState(Qt::Checked);
    EXPECT_TRUE(checked("Шина"));
    EXPECT_TRUE(checked("Земля"));
}

TEST_F(CustCompListTest, DeletingTheOnlyKindLeavesNoCurrentRow)
{
    library({5});
    TfmCustCompList d;
    EXPECT_EQ(d.CurrRow(), 0);
    answers.Queue(mrYes);
    d.DeleteKind();
    EXPECT_EQ(answers.LastAsked().Text,
              QStringLiteral("Удаляется элемент 'Вид 5'!\r\nВы уверены, что его нет на мнемосхемах?"));
    EXPECT_EQ(d.CurrRow(), -1);
    // The grid keeps one blank row when no kinds are left, so its row count does not tell how many
    // there are. CurrRow() of -1 does, and CompListFromGrid gives an empty list.
    EXPECT_EQ(d.Grid1->rowCount(), 1);
    EXPECT_FALSE(d.tbEditPicture->isEnabled());
    TCustCompList comps;
    d.CompListFromGrid(&comps);
    EXPECT_EQ(comps.Count(), 0);
}

TEST_F(CustCompListTest, ApplyWritesTheLibraryAndRedrawsPlacedElements)
{
    library({3});
    TestCanvas canvas;
    auto *any = new TAny(canvas.box.get());
    any->SetParent(canvas.box.get());
    // The tag is the kind code: it ties the placed element to its script in the library, which is
    // why an applied change reaches it.
    any->SetCustomTag(3);
    ASSERT_EQ(any->PaintText(), QStringLiteral("Rectangle(0;0;10;10)"));

    TfmCustCompList d;
    d.Mnemo = canvas.box.get();
    int palettes = 0;
    d.OnApplied = [&] { ++palettes; };
    // Plays the user in the picture editor: an ellipse to (40, 40) is added after the existing
    // rectangle and saved. The function is queued first, because EditPicture opens the editor and
    // waits for it.
    answers.QueueDialog([](QDialog *dlg) {
        auto *w = static_cast<TFichePrinc *>(dlg);
        w->Opening();
        TLigne l;
        l.TypeFigure = Eclipse_;
        l.PtB = {40, 40};
        w->Picture().Layer(0).Shapes.push_back(l);
        w->SaveAndExit();
        return mrOk;
    });
    d.EditPicture();
    const QString script = d.RowScript(0);
    // The script now begins with a header ending in "##", keeps the old rectangle and has the new
    // ellipse last. The figures are separated by " | ".
    EXPECT_TRUE(script.startsWith(QStringLiteral("ConstrValRange=(0,-1); Grid=20##Height=1000 | ")));
    EXPECT_TRUE(script.contains(QStringLiteral("Rectangle(0;0;10;10) | ")));
    EXPECT_TRUE(script.endsWith(QStringLiteral("Ellipse(0;0;40;40) | ")));
    EXPECT_TRUE(d.tbApply->isEnabled());
    // Until this call the new script is only in the grid. Afterwards the placed element, the
    // program's library and the file all have it, and OnApplied has been called once.
    d.Apply();
    EXPECT_EQ(any->PaintText(), script);
    EXPECT_EQ(palettes, 1);
    EXPECT_FALSE(d.Modified());
    QFile f(CustomCompFileName());
    ASSERT_TRUE(f.exists());
    // Reading the file into lists of its own shows what was written, apart from anything held in
    // memory.
    TStringList libs, scripts;
    TCustCompList comps;
    ReadCustomCompsFromFile(CustomCompFileName(), &libs, &comps, &scripts);
    ASSERT_EQ(scripts.Count(), 1);
    EXPECT_EQ(scripts[0], script);
}

// "##" ends the header and "~~" separates the parts. The script has them as b, v0, v1, e, and the
// editor lists them as b, e, v0, v1. Cancelling must leave the stored order alone.
TEST_F(CustCompListTest, EditorOpensWithTheKindsPartsInWindowOrder)
{
    TStringList libs, scripts;
    TCustCompList comps;
    comps.AddComp(QStringLiteral("Задвижка"), 4, 0, {});
    scripts.AddObject(QStringLiteral("ConstrValRange=(0,1); Grid=10##b~~v0~~v1~~e"), obj(4));
    SetCustomComps(&libs, &comps, &scripts);
    TfmCustCompList d;
    QStringList seen;
    // The 9s are not in the script, so they would show up if the editor did not open or did not
    // take the range (0, 1).
    int lo = 9, hi = 9, grid = 0;
    answers.QueueDialog([&](QDialog *dlg) {
        auto *w = static_cast<TFichePrinc *>(dlg);
        seen = w->FPaint_;
        lo = w->seMin->value();
        hi = w->seMax->value();
        grid = w->Picture().GridStep;
        return mrCancel;
    });
    d.EditPicture();
    EXPECT_EQ(seen, (QStringList{"b", "e", "v0", "v1"}));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 1);
    EXPECT_EQ(grid, 10);
    EXPECT_EQ(d.RowScript(0), QStringLiteral("ConstrValRange=(0,1); Grid=10##b~~v0~~v1~~e")) << "cancel keeps it";
}

TEST_F(CustCompListTest, BadLibraryFileKeepsTheTable)
{
    library({3});
    TfmCustCompList d;
    const QString bad = dir.filePath(QStringLiteral("чужая.ccl"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first kind is well formed and the second has "x" where its code should be. A reader that
    // filled the grid as it went would already have replaced code 3 with code 1.
    f.write("[Custom Libraries]\r\n1 = A\r\n[Custom Components]\r\n1{1} = X; `\r\nHEIGHT=1\r\n`/;\r\nx{1} = "
            "Y;\r\n");
    f.close();
    // Two dialogs follow one another: the choice of file, then the error message, which names that
    // file.
    answers.QueueText(bad).Queue(mrOk);
    d.FromFile();
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_TRUE(answers.LastAsked().Text.contains(bad));
    EXPECT_EQ(d.RowCode(0), 3);
    EXPECT_FALSE(d.Modified());
}

TEST_F(CustCompListTest, FileRoundTrip)
{
    library({3, 7});
    TfmCustCompList d;
    const QString file = dir.filePath(QStringLiteral("Набор.ccl"));
    answers.QueueText(file);
    d.ToFile();
    // The library is emptied so that the second dialog starts with nothing and its rows can come
    // only from the file.
    library({});
    TfmCustCompList e;
    answers.QueueText(file);
    e.FromFile();
    ASSERT_EQ(e.Grid1->rowCount(), 2);
    EXPECT_EQ(e.RowCode(0), 3);
    EXPECT_EQ(e.Grid1->item(0, 3)->text(), QStringLiteral("Котельная"));
    EXPECT_EQ(e.RowScript(1), QStringLiteral("Rectangle(0;0;10;10)"));
    // Rows taken from a file are a change still to be applied to the program's library.
    EXPECT_TRUE(e.Modified());
}

// An export onto a file that cannot be looked at (a share) asks before it
// writes over it, as over one that is there.
TEST_F(CustCompListTest, AnExportAsksBeforeItWritesOverAFileItCannotLookAt)
{
    library({3});
    TfmCustCompList d;
    const QString file = dir.filePath(QStringLiteral("Набор.ccl"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("theirs");
    }
    answers.QueueText(file).Queue(mrNo);
    {
        // The failure lasts only for this block, so the export meets it and the reading below does
        // not.
        testsupport::StatFailure look(file);
        d.ToFile();
    }
    EXPECT_EQ(answers.Pending(), 0);
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Файл '%1' существует.\r\nПерезаписать ?").arg(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The answer was No, so the contents must be exactly what they were.
    EXPECT_EQ(f.readAll(), QByteArray("theirs"));
}

TEST_F(CustCompListTest, NameLimitOfZeroMeans32)
{
    TfmCustCompList::TakeNameLimit(0);
    EXPECT_EQ(TfmCustCompList::NameLimit, 32);
    TfmCustCompList::TakeNameLimit(40);
    EXPECT_EQ(TfmCustCompList::NameLimit, 40);
    // NameLimit is static, so it is put back to 32 for the tests that follow.
    TfmCustCompList::TakeNameLimit(0);
}

TEST_F(CustCompListTest, SortingKeepsEachRowWithItsPreviewAndScript)
{
    // Code order and name order are opposite here: "Яма" has code 1 and "Бак" code 2. Sorting by
    // column 2 brings "Бак" up with its ellipse, and sorting by column 1 brings code 1 back to the
    // top.
    TStringList libs, scripts;
    TCustCompList comps;
    comps.AddComp(QStringLiteral("Яма"), 1, 0, {});
    scripts.AddObject(QStringLiteral("Rectangle(0;0;1;1)"), obj(1));
    comps.AddComp(QStringLiteral("Бак"), 2, 0, {});
    scripts.AddObject(QStringLiteral("Ellipse(0;0;1;1)"), obj(2));
    SetCustomComps(&libs, &comps, &scripts);
    TfmCustCompList d;
    d.SortBy(2);
    EXPECT_EQ(d.Grid1->item(0, 2)->text(), QStringLiteral("Бак"));
    EXPECT_EQ(d.RowScript(0), QStringLiteral("Ellipse(0;0;1;1)"));
    EXPECT_EQ(d.RowPreview(0)->PaintText(), QStringLiteral("Ellipse(0;0;1;1)"));
    d.SortBy(1);
    EXPECT_EQ(d.RowCode(0), 1);
}

// Clicks the tool button of Action as the user does.
void clickTool(QWidget *Form, QAction *Action)
{
    for (QToolButton *b : Form->findChildren<QToolButton *>())
        if (b->defaultAction() == Action) {
            // A failed assertion here leaves only this helper; the test that called it goes on.
            ASSERT_TRUE(b->isEnabled()) << Action->text().toStdString();
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    FAIL() << "no button for " << Action->text().toStdString();
}

// The flags cell shows its "..." button, and a click on it opens "Флаги элемента".
TEST_F(CustCompListTest, TheFlagsCellHasItsButton)
{
    library({3});
    TfmCustCompList d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QTableWidget *g = d.Grid1;
    // Column 4 holds the flags. Clicking the cell brings up its editor, and the button is looked
    // for inside that editor.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 4)).center());
    ASSERT_TRUE(d.edFlags->isVisible());
    auto *more = d.edFlags->findChild<QToolButton *>(QStringLiteral("btnFlags"));
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(more->isVisible());
    EXPECT_EQ(more->text(), QStringLiteral("..."));
    // A child's geometry is given in its parent's coordinates, so it can be compared directly with
    // the editor's own rectangle.
    EXPECT_TRUE(d.edFlags->rect().contains(more->geometry()));
    EXPECT_GE(more->height(), d.edFlags->height());
    answers.Queue(mrCancel);
    QTest::mouseClick(more, Qt::LeftButton);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.LastAsked().Kind, dkForm);
    EXPECT_TRUE(d.KindFlags()->windowTitle().startsWith(QStringLiteral("Флаги элемента \"Вид 3\"")));
}

// The program's dialog is destroyed at the program's end and leaves its bounds.
TEST_F(CustCompListTest, TheProgramsDialogSavesItsBoundsAtTheEnd)
{
    // QPointer turns null when the dialog is deleted, which is how the test sees that it has gone.
    QPointer<TfmCustCompList> d = CustCompList(false);
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.data()));
    d->resize(640, 380);
    QCoreApplication::processEvents();
    // The size is taken with the window frame and before the deletion, since there is no dialog to
    // ask afterwards.
    const int width = d->frameGeometry().width(), height = d->frameGeometry().height();
    // The application does not really quit in a test, so the signal is sent by hand. The deletion
    // it leads to is deferred, and the next line carries it out at once.
    QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());
    TIniFile ini(TempTmpFileName);
    const QString section = TempTmpSectionName(QStringLiteral("TfmCustCompList"));
    EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("Width"), 0), width);
    EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("Height"), 0), height);
}

// A library that could not be read at start-up refuses "Применить": the
// program's library stays as it was, the table's change stays to apply.
TEST_F(CustCompListTest, ARefusedApplyLeavesTheLibraryAndKeepsTheChange)
{
    const QByteArray bytes = "[Custom Libraries]\r\n1 = Своя\r\n\r\n[Custom Components]\r\n"
                             "4{1} = Задвижка; `\r\nHEIGHT=20|WIDTH=20\r\n`/;0\r\n";
    {
        QFile f(CustomCompFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    {
        // Reading fails only while the library is being loaded. The file can be read again by the
        // time Apply is clicked, and Apply must still refuse because of that failed start.
        testsupport::ReadFailure failing(CustomCompFileName(), testsupport::ReadFailure::Read);
        initializeSys_Obj_Utl();
    }
    // Noted before the dialog changes anything, to compare with the library after the refused
    // Apply.
    const int kinds = CustomCompCount(), libraries = CustomLibs->Count();
    TfmCustCompList d;
    d.show();
    int palettes = 0;
    d.OnApplied = [&] { ++palettes; };
    // The click makes a change, without which there would be nothing to apply.
    clickTool(&d, d.tbAdd);
    answers.Queue(mrOk);
    clickTool(&d, d.tbApply);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_TRUE(answers.LastAsked().Text.contains(CustomCompFileName())) << answers.LastAsked().Text.toStdString();
    EXPECT_EQ(CustomCompCount(), kinds);
    EXPECT_EQ(CustomLibs->Count(), libraries);
    EXPECT_EQ(palettes, 0);
    EXPECT_TRUE(d.Modified());
    EXPECT_TRUE(d.tbApply->isEnabled()) << "the change is still to apply";
    QFile f(CustomCompFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Comparing all the bytes shows that the refused Apply did not write to the file either.
    EXPECT_EQ(f.readAll(), bytes);
}

// "Сохранить в файл" onto a file that is there asks one question, the
// dialog's own, and then writes the library.
TEST_F(CustCompListTest, SavingOverAFileAsksOnce)
{
    library({3});
    TfmCustCompList d;
    const QString file = dir.filePath(QStringLiteral("export.ccl"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\r\n");
    }
    // The real dialogs, as the user meets them: the file typed into the file
    // dialog, every question answered "Yes". Each answer is given after the
    // look (it may bring up the next dialog, which the look must see).
    SetDialogAnswerer(nullptr);
    QStringList questions;
    // Remembers the dialogs already dealt with, since the timer looks every 10 ms and would answer
    // the same one again. An entry turns null when its dialog is deleted, so a later dialog at the
    // same address is not mistaken for it.
    QList<QPointer<QWidget>> met;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget *m = QApplication::activeModalWidget();
        if (!m || met.contains(m))
            return;
        met << m;
        if (auto *fd = qobject_cast<QFileDialog *>(m)) {
            // Held by QPointer because the typing happens after this function has returned, when
            // the dialog might already be closed.
            QPointer<QLineEdit> name = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QTimer::singleShot(0, [name, &file] {
                if (!name)
                    return;
                name->clear();
                QTest::keyClicks(name, file);
                QTest::keyClick(name, Qt::Key_Return);
            });
            return;
        }
        // The question may come as a message box or as a form with a "Message" label and a "Yes"
        // button; both are noted and accepted.
        QPointer<QAbstractButton> yes;
        if (auto *box = qobject_cast<QMessageBox *>(m)) {
            questions << box->text();
            yes = box->button(QMessageBox::Yes);
        } else {
            auto *text = m->findChild<QLabel *>(QStringLiteral("Message"));
            questions << (text ? text->text() : m->windowTitle());
            yes = m->findChild<QPushButton *>(QStringLiteral("Yes"));
        }
        // A dialog without a Yes button gets Escape, so that an unexpected one does not keep
        // ToFile waiting for ever.
        QTimer::singleShot(0, [yes, m = QPointer<QWidget>(m)] {
            if (yes)
                QTest::mouseClick(yes, Qt::LeftButton);
            else if (m)
                QTest::keyClick(m, Qt::Key_Escape);
        });
    });
    // Started before ToFile, which returns only when its dialogs are closed; the timer goes on
    // firing inside their event loops.
    user.start();
    d.ToFile();
    user.stop();
    // Puts the fixture's scripted answers back in place of the real dialogs.
    SetDialogAnswerer(&answers);
    // Two questions would mean that both the file dialog and the program had asked about the same
    // file. The failure text lists what was asked.
    ASSERT_EQ(questions.size(), 1) << questions.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(questions[0].contains(QStringLiteral("существует"))) << questions[0].toStdString();
    TStringList libs, scripts;
    TCustCompList comps;
    ReadCustomCompsFromFile(file, &libs, &comps, &scripts);
    EXPECT_EQ(comps.Count(), 1);
}

// ---------------------------------------------------------------- server

class CustCompListDbTest : public ::testing::TestWithParam<TDbEngine>
{
protected:
    void SetUp() override
    {
        DBTEST_SKIP_WITHOUT_SERVER(GetParam());
        registerForPropertyTests();
        QDir::setCurrent(dir.path());
        TempTmpFileName = dir.filePath(QStringLiteral("Temp.tmp"));
        db = std::make_unique<dbtest::TestDatabase>(GetParam());
        session.LogonDatabase = db->logon();
        session.LogOn();
        // Needs the open session, so it comes after LogOn; the tests then find the tables they
        // use.
        ApplyMissingSchemaScripts(session);
        TfmCustCompList::ServerModified = false;
    }
    void TearDown() override
    {
        UserIsAdmin = false;
        // TearDown also runs after a skipped SetUp, when the session was never opened.
        if (session.Connected())
            session.LogOff();
        finalizeSys_Obj_Utl();
    }
    QTemporaryDir dir;
    // Declared before the session, so the session is destroyed first and the database after it.
    std::unique_ptr<dbtest::TestDatabase> db;
    TOracleSession session;
    TScriptedAnswerer answers;
};

// Export needs both a change to return and the administrator's right. AddKind supplies the change,
// the flag the right, and reading from the server takes the change away again.
TEST_P(CustCompListDbTest, ReturningToTheServerNeedsTheAdministratorsRight)
{
    library({3});
    TfmCustCompList d(nullptr, &session);
    EXPECT_TRUE(d.tbImport->isEnabled());
    d.AddKind();
    EXPECT_FALSE(d.tbExport->isEnabled());
    UserIsAdmin = true;
    // UserIsAdmin is a plain global, so the dialog has to be told to look at it again.
    d.UpdateActions();
    EXPECT_TRUE(d.tbExport->isEnabled());
    d.FromServer();
    EXPECT_FALSE(d.tbExport->isEnabled()) << "nothing to return after taking it";
}

TEST_P(CustCompListDbTest, LibraryGoesToTheServerAndBack)
{
    library({3, 7});
    TfmCustCompList d(nullptr, &session);
    // The name is changed in the grid and not applied, so the server has to receive the rows of
    // the table and not the program's library.
    d.Grid1->item(1, 2)->setText(QStringLiteral("Насос «Гном»"));
    d.ToServer();
    EXPECT_FALSE(TfmCustCompList::ServerModified);
    library({});
    TfmCustCompList e(nullptr, &session);
    EXPECT_EQ(e.CurrRow(), -1);
    e.FromServer();
    ASSERT_EQ(e.Grid1->rowCount(), 2);
    // Rows come back ordered by name: "Вид 3" stands before "Насос «Гном»", so code 7 is in row 1.
    EXPECT_EQ(e.Grid1->item(0, 2)->text(), QStringLiteral("Вид 3")) << "sorted by name";
    EXPECT_EQ(e.Grid1->item(1, 2)->text(), QStringLiteral("Насос «Гном»"));
    EXPECT_EQ(e.RowCode(1), 7);
    EXPECT_EQ(e.Grid1->item(0, 3)->text(), QStringLiteral("Котельная"));
    EXPECT_EQ(e.RowScript(1), QStringLiteral("Rectangle(0;0;10;10)"));
    EXPECT_TRUE(e.RowFlags(0).contains(mkfCenterLine));
}

TEST_P(CustCompListDbTest, FailedServerReadKeepsTheTable)
{
    library({3});
    TfmCustCompList d(nullptr, &session);
    TOracleQuery q;
    q.Session = &session;
    q.SetSQLText(QStringLiteral("DROP TABLE CUSTOM_COMP"));
    q.Execute();
    session.Commit();
    // The number of messages is left open, so every one gets the same answer and only "at least
    // one" is checked.
    answers.SetDefaultAnswer({mrOk, {}, {}, {}});
    d.FromServer();
    EXPECT_GE(answers.Asked().size(), 1u);
    ASSERT_EQ(d.Grid1->rowCount(), 1);
    EXPECT_EQ(d.RowCode(0), 3);
    // The program's library is checked as well as the grid: neither may lose its one kind.
    EXPECT_EQ(CustomCompCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, CustCompListDbTest, DBTEST_ENGINES);

} // namespace
