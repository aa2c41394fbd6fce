/*
 * Drives editor windows through their menu actions and checks the results in the files on disk, in
 * the scheme menus and in the layer box. Answers go into a queue before the action that raises the
 * dialogs, and the recorded questions are read back afterwards. A scheme usually travels from
 * newScheme through addElements and a save to CloseMnemo, then comes back through openItem, with
 * describe comparing what was drawn. The window table and count, the topology store, the catalogue
 * Map.mmn and the layer file Layers.ini are shared between windows, so the order in which windows
 * open, save and close matters.
 */
#include "WindowTestSupport.h"
#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "editor/TuvakShape.h"
#include "window/Editmnm.h"
#include "window/Startup.h"
#include "window/UNewFile.h"
#include "window/UnitInit.h"
#include "elements/model/LayersGrid.h"
#include "elements/model/Line.h"
#include "elements/model/MyPoliLine.h"
#include "foundation/VexDialogs.h"
#include "properties/LayersForm.h"
#include "window/Editmnm_TopoCommands.h"
#include "window/TopoLogPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStatusBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// A file that cannot be opened gives the same empty array as an empty file, so checks that a file
// is gone use QFile::exists instead.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A topology store that has a topology for every canvas.
struct FakeTopology : TTopologyStore {
    bool IsTopology(TMyScrollBox *, bool) override { return true; }
    bool SaveTopology(TMyScrollBox *, QByteArray &Block) override
    {
        // The block is filled even when failure is reported, so a caller has to go by the return
        // value and must not write whatever bytes it received.
        Block = "TOPO";
        return !failSave;
    }
    bool LoadTopology(TMyScrollBox *, const QByteArray &Block) override
    {
        loaded = Block;
        return true;
    }
    // Keeps the last block handed over on opening, which shows whether the bytes of the .tpg file
    // reached the store.
    QByteArray loaded;
    bool failSave = false;
};

// Windows write their layer names, dialog state and server files into the
// current folder: every test runs in a folder of its own.
struct EditmnmTest : WindowFolderTest {
    QString path(const QString &name) const { return QDir(LocalDir).filePath(name); }

    // The answer is queued first because the dialog runs inside trigger(). A failed ASSERT here
    // leaves only this helper, not the calling test, which then carries on without a scheme.
    void newScheme(TEditMnemo &w, const QString &file, const QString &shortName, const QString &menu1 = {})
    {
        answers.Queue(newFileAnswer(file, shortName, menu1));
        w.mFileNew->trigger();
        ASSERT_TRUE(w.VPanelExist());
    }
    // Gives null both when the window has no entry for the file and when the action found is of
    // another type. Tests use that null to show that an entry has been dropped.
    static TMnmMenuItem *openItem(TEditMnemo &w, const QString &file)
    {
        return qobject_cast<TMnmMenuItem *>(FindMnemoMenuItem(w.miFOpenLoc, file));
    }
    static void addElements(TMSB *box)
    {
        auto *l = new TLine(box);
        l->SetParent(box);
        l->SetBounds(40, 40, 200, 9);
        auto *b = new TLine(box);
        b->SetParent(box);
        b->SetShape(ltVerticalA);
        b->SetBounds(300, 20, 9, 200);
        auto *p = new TMyPoliLine(box);
        p->SetParent(box);
        p->Add(TPoint{50, 300});
        p->Add(TPoint{200, 300});
        p->Add(TPoint{200, 400});
        p->SetRect();
    }
    // Turns each element into one string of class name and edges, so an element of class C with
    // edges 40,40,240,49 gives "C 40,40,240,49". The cast skips components of the canvas that are
    // not elements.
    static QStringList describe(TMSB *box)
    {
        QStringList out;
        for (int i = 0; i < box->ComponentCount(); ++i)
            if (auto *c = dynamic_cast<TMyControl *>(box->Components(i))) {
                const TRect r = c->BoundsRect();
                out << QStringLiteral("%1 %2,%3,%4,%5")
                           .arg(c->ClassName())
                           .arg(r.Left)
                           .arg(r.Top)
                           .arg(r.Right)
                           .arg(r.Bottom);
            }
        // Sorting makes the result independent of component order, so a scheme read back in
        // another order still compares equal. Equal elements stay as separate strings, so a lost
        // duplicate is noticed.
        out.sort();
        return out;
    }
};

} // namespace

TEST_F(EditmnmTest, NewSchemeGetsADisabledEntryInEveryWindowUntilSaved)
{
    TEditMnemo w1, w2;
    EXPECT_EQ(EditMnemoCount, 2);
    // Window numbers start at 1, and EditMnemoByIndex takes the same number.
    EXPECT_EQ(w1.WindNo(), 1);
    EXPECT_EQ(w2.WindNo(), 2);
    EXPECT_EQ(EditMnemoByIndex(2), &w2);
    EXPECT_FALSE(w1.miFSaveNew->isEnabled());

    newScheme(w1, QStringLiteral("Sch1"), QStringLiteral("Схема 1"), QStringLiteral("Подстанции"));
    EXPECT_EQ(w1.windowTitle(), QStringLiteral("Схема 1"));
    EXPECT_TRUE(w1.miFSaveNew->isEnabled());
    ASSERT_NE(w1.CurMenuItem(), nullptr);
    EXPECT_FALSE(w1.CurMenuItem()->isEnabled());
    EXPECT_EQ(w1.VScrollBox()->Name(), QStringLiteral("Sch1"));
    EXPECT_EQ(w1.VScrollBox()->Grid()->GridMain(), 5);
    // The scheme was created in the first window only, yet the second has to list it too, at the
    // same menu index and just as disabled, in both the open and the delete menu.
    for (TEditMnemo *w : {&w1, &w2}) {
        TMnmMenuItem *item = openItem(*w, QStringLiteral("Sch1"));
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->isEnabled());
        EXPECT_TRUE(MnmMenuItemIndexEqual(item->MnmMenuItemIndex(), MakeMnmMenuItemIndex(0, -1, 0)));
        EXPECT_NE(FindMnemoMenuItem(w->mFileDelete, QStringLiteral("Sch1")), nullptr);
    }

    // A name that starts with a digit, is too long or names an existing file keeps OK disabled.
    QFile(path(QStringLiteral("taken.mnm"))).open(QIODevice::WriteOnly);
    // Nine characters are too many while the seven of "Схема_1" pass, so Cyrillic letters and the
    // underscore are allowed. The last name is a single character and fails because of its script,
    // not its length.
    EXPECT_FALSE(TFNewFile::ValidFileName(QStringLiteral("abcdefghi")));
    EXPECT_TRUE(TFNewFile::ValidFileName(QStringLiteral("Схема_1")));
    EXPECT_FALSE(TFNewFile::ValidFileName(QStringLiteral("图")));
    for (const QString &bad :
         {QStringLiteral("1abc"), QStringLiteral("taken"), QStringLiteral("a-b"), QStringLiteral("../x")}) {
        answers.Queue(newFileAnswer(bad, QStringLiteral("x")));
        w1.mFileNew->trigger();
        // The open scheme is still there after a refused name, so the command may not close it
        // before the dialog has been accepted.
        EXPECT_EQ(w1.VScrollBox()->Name(), QStringLiteral("Sch1")) << bad.toStdString();
    }
    EXPECT_EQ(answers.Unanswered(), 0);

    // Closing without saving drops the entry from the catalogue and every window.
    answers.Queue(mrNo).Queue(mrOk);
    // The first answer declines saving, the second accepts going on although the scheme has no
    // file in the local folder. That second question comes up because Sch1 was never saved.
    w1.miClose->trigger();
    EXPECT_FALSE(w1.VPanelExist());
    EXPECT_EQ(w1.windowTitle(), QStringLiteral("Редактор мнемосхем"));
    // The save question is the last but one, because the warning about the absent file follows it.
    EXPECT_EQ(answers.Asked()[answers.Asked().size() - 2].Text,
              QStringLiteral("Внимание ! Файл \"Sch1\" схемы \"Схема 1\" Сохранить в локальном каталоге?"));
    EXPECT_EQ(
        answers.LastAsked().Text,
        QStringLiteral(
            "Внимание ! Файл \"Sch1\" схемы \"Схема 1\" в локальном каталоге отсутствует. Продолжить?"));
    // Delivers pending events first, so both menus are searched in their settled state.
    QApplication::processEvents();
    EXPECT_EQ(openItem(w1, QStringLiteral("Sch1")), nullptr);
    EXPECT_EQ(openItem(w2, QStringLiteral("Sch1")), nullptr);
}

TEST_F(EditmnmTest, SaveWritesSchemeCatalogueBackupAndTopologyBeside)
{
    FakeTopology topo;
    // The store is a process-wide setting that points to a local object. The object is declared
    // before the window, so it outlives it, and the setting goes back to null before the test
    // ends.
    SetTopologyStore(&topo);
    TEditMnemo w;
    newScheme(w, QStringLiteral("Sch2"), QStringLiteral("Короткое"));
    addElements(w.VScrollBox());
    // An unusual zoom is set before saving so that the check further down can tell a restored
    // scale from a default one.
    w.VScrollBox()->SetScale(150);
    w.miFSaveNew->trigger();

    const QByteArray first = readBytes(path(QStringLiteral("Sch2.mnm")));
    ASSERT_FALSE(first.isEmpty());
    // The cast matters because at() returns char: where char is signed the byte reads as -1, which
    // would not equal the int 255.
    EXPECT_EQ(first.at(0), char(0xFF)); // the resource header of the binary stream
    EXPECT_EQ(readBytes(path(QStringLiteral("Sch2.tpg"))), QByteArray("TOPO"));
    EXPECT_EQ(w.VScrollBox()->Scale(), 150); // back to the zoom it had
    EXPECT_TRUE(w.CurMenuItem()->isEnabled());
    TMapFile cat(path(QStringLiteral("Map.mmn")));
    TMapRecordType r;
    // Only a short name was entered, so the full name in the catalogue record takes the same text.
    cat.GetMapRec(QStringLiteral("Sch2"), r);
    EXPECT_EQ(r.MnmName, QStringLiteral("Короткое"));
    EXPECT_EQ(r.LongName, QStringLiteral("Короткое"));

    // The second save keeps the first file as its backup; the short name stays.
    w.miFSaveNew->trigger();
    EXPECT_EQ(readBytes(path(QStringLiteral("Sch2.~mn"))), first);
    EXPECT_EQ(w.CurMenuItem()->Rec.MnmName, QStringLiteral("Короткое"));

    // A topology that cannot be written after the scheme was: the old
    // topology file does not stay beside the new scheme.
    topo.failSave = true;
    answers.Queue(mrOk);
    // Sch2.tpg from the earlier saves is still present when this save begins, so its absence
    // afterwards shows that the failing save removed it. The single queued answer is for the error
    // box.
    w.miFSaveNew->trigger();
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Ошибка создания файла топологии!"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Sch2.tpg"))));
    topo.failSave = false;
    // A failure leaves nothing behind that blocks the next save: once the store works again the
    // topology file returns.
    w.miFSaveNew->trigger();
    EXPECT_EQ(readBytes(path(QStringLiteral("Sch2.tpg"))), QByteArray("TOPO"));

    // Without a topology a stale topology file goes.
    SetTopologyStore(nullptr);
    w.miFSaveNew->trigger();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Sch2.tpg"))));

    // Closing asks about saving even right after a save, so an answer has to be waiting. No still
    // lets the close succeed, while Cancel would hold the scheme open.
    answers.Queue(mrNo);
    ASSERT_TRUE(w.CloseMnemo(true));
}

TEST_F(EditmnmTest, TextFormatIsKeptFromOpenToSave)
{
    TEditMnemo w;
    newScheme(w, QStringLiteral("Txt"), QStringLiteral("Текст"));
    addElements(w.VScrollBox());
    // Text form when "Текстовый формат схем" is checked.
    w.miTextFormat->setChecked(true);
    w.miFSaveNew->trigger();
    EXPECT_TRUE(readBytes(path(QStringLiteral("Txt.mnm"))).startsWith("object "));
    answers.Queue(mrNo);
    ASSERT_TRUE(w.CloseMnemo(true));
    // The option is cleared between closing and opening, so finding it checked afterwards proves
    // that opening set it from the format of the file.
    w.miTextFormat->setChecked(false);
    TMnmMenuItem *item = openItem(w, QStringLiteral("Txt"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(w.VPanelExist());
    EXPECT_TRUE(w.miTextFormat->isChecked());
    EXPECT_EQ(describe(w.VScrollBox()).size(), 3);
    answers.Queue(mrNo);
    ASSERT_TRUE(w.CloseMnemo(true));
}

TEST_F(EditmnmTest, OpenReadsTopologyAndReportsBadFiles)
{
    FakeTopology topo;
    SetTopologyStore(&topo);
    {
        // This window saves the scheme and is gone before the next one is built, so the second
        // window can know the scheme only from the files in the folder.
        TEditMnemo w;
        newScheme(w, QStringLiteral("A"), QStringLiteral("Альфа"));
        w.miFSaveNew->trigger();
        answers.Queue(mrNo);
        ASSERT_TRUE(w.CloseMnemo(true));
    }
    SetTopologyStore(nullptr);
    {
        // The store has to be in place before the scheme is opened, since the topology block is
        // handed over during the opening.
        SetTopologyStore(&topo);
        TEditMnemo w;
        openItem(w, QStringLiteral("A"))->trigger();
        ASSERT_TRUE(w.VPanelExist());
        EXPECT_EQ(topo.loaded, QByteArray("TOPO"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Альфа"));
        EXPECT_EQ(w.VScrollBox()->NameBase(), QStringLiteral("A"));
        answers.Queue(mrNo);
        ASSERT_TRUE(w.CloseMnemo(true));
        SetTopologyStore(nullptr);

        // An unreadable file and a broken text after the UTF-8 mark are refused.
        for (const QByteArray &junk : {QByteArray("\x12garbage"), QByteArray("\xEF\xBB\xBFobject")}) {
            // Opening for writing truncates the file, so each round leaves nothing but its own
            // junk in it.
            QFile f(path(QStringLiteral("A.mnm")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(junk);
            // Closing flushes the buffered bytes to disk before the window reads the file by its
            // name.
            f.close();
            openItem(w, QStringLiteral("A"))->trigger();
            EXPECT_FALSE(w.VPanelExist());
            EXPECT_EQ(
                answers.LastAsked().Text,
                QStringLiteral("Не смог открыть схему Альфа(Файл %1)!").arg(path(QStringLiteral("A.mnm"))));
        }
        // A missing file.
        QFile::remove(path(QStringLiteral("A.mnm")));
        // The entry comes from the catalogue, not from a listing of the folder, so it is still in
        // the menu after its file has been removed. The message differs from the one for a file
        // that exists but cannot be read.
        openItem(w, QStringLiteral("A"))->trigger();
        EXPECT_EQ(answers.LastAsked().Text,
                  QStringLiteral("Файл %1 не найден.").arg(path(QStringLiteral("A.mnm"))));
    }
}

TEST_F(EditmnmTest, CatalogueNamesThatLeaveTheFolderAreRefused)
{
    QFile cat(path(QStringLiteral("Map.mmn")));
    ASSERT_TRUE(cat.open(QIODevice::WriteOnly));
    // Each doubled backslash is a single one in the file, so the section name climbs two folders
    // up. The catalogue is written before the window is built because the window fills its menus
    // from it on construction.
    cat.write("[..\\..\\evil]\r\nMnmName=x\r\n\r\n");
    cat.close();
    QFile outside(QFileInfo(LocalDir).dir().filePath(QStringLiteral("evil.mnm")));
    TEditMnemo w;
    TMnmMenuItem *item = qobject_cast<TMnmMenuItem *>(FirstMnmMenuItem(w.miFOpenLoc));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isEnabled());
    // The handler is called directly because a user cannot pick a disabled entry. It has to refuse
    // the name itself and not rely on the state of the menu.
    w.miFOpenLocClick(item);
    EXPECT_FALSE(w.VPanelExist());
    EXPECT_TRUE(answers.LastAsked().Text.startsWith(QStringLiteral("Недопустимое имя файла схемы")));
    TMnmMenuItem *del = FirstMnmMenuItem(w.mFileDelete);
    // Taken before the call so that exactly one more box, the refusal, can be told from a refusal
    // followed by further questions.
    const size_t asked = answers.Asked().size();
    w.FileDelete(del);
    EXPECT_EQ(answers.Asked().size(), asked + 1); // refused before any question about deleting
}

TEST_F(EditmnmTest, SaveAsAndDeleteKeepTheTopologyFile)
{
    FakeTopology topo;
    SetTopologyStore(&topo);
    TEditMnemo w;
    newScheme(w, QStringLiteral("Old"), QStringLiteral("Старая"));
    w.miFSaveNew->trigger();
    answers.Queue(newFileAnswer(QStringLiteral("New"), QStringLiteral("Новая")));
    // Saving under another name uses the same dialog as a new scheme. It leaves the old file and
    // its catalogue entry alone, and the window goes on with the new entry as its current one.
    w.miFSaveAs->trigger();
    SetTopologyStore(nullptr);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("New.mnm"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("New.tpg"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Old.mnm"))));
    EXPECT_EQ(w.CurMenuItem()->objectName(), QStringLiteral("New"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Новая"));
    QStringList sections;
    TMapFile(path(QStringLiteral("Map.mmn"))).ReadSections(sections);
    // The new section comes after the old one, so the catalogue keeps the order in which schemes
    // were first saved.
    EXPECT_EQ(sections, (QStringList{QStringLiteral("Old"), QStringLiteral("New")}));

    // Deleting the entry of another scheme: both questions, the .mnm goes, the .tpg stays.
    answers.Queue(mrOk).Queue(mrOk);
    w.FileDelete(qobject_cast<TMnmMenuItem *>(FindMnemoMenuItem(w.mFileDelete, QStringLiteral("Old"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Old.mnm"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Old.tpg"))));
    // The list still holds both names from the earlier read, and the expected result is one name,
    // so ReadSections replaces the contents of the list and does not append.
    TMapFile(path(QStringLiteral("Map.mmn"))).ReadSections(sections);
    EXPECT_EQ(sections, QStringList{QStringLiteral("New")});

    // Deleting the open scheme's entry closes it first (not saved), then keeps the file.
    answers.Queue(mrOk).Queue(mrNo).Queue(mrCancel);
    // The three answers are used in order: Ok agrees to remove the entry, No declines saving while
    // the scheme closes, Cancel keeps the file. The entry leaves the catalogue although the file
    // stays.
    w.FileDelete(qobject_cast<TMnmMenuItem *>(FindMnemoMenuItem(w.mFileDelete, QStringLiteral("New"))));
    EXPECT_FALSE(w.VPanelExist());
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("New.mnm")))); // the file was kept
    TMapFile(path(QStringLiteral("Map.mmn"))).ReadSections(sections);
    EXPECT_TRUE(sections.isEmpty());
}

TEST_F(EditmnmTest, ClosingWindowsRenumbersAndTheMainWindowAsksFirst)
{
    TEditMnemo main;
    main.miOpenAnotherWindClick();
    main.miOpenAnotherWindClick();
    main.miOpenAnotherWindClick();
    EXPECT_EQ(EditMnemoCount, 4);
    main.miOpenAnotherWindClick(); // four is the most
    EXPECT_EQ(EditMnemoCount, 4);
    // The pointer is taken before any window closes, because closing shifts the table. Slots count
    // from 1, so index 3 is the third window.
    TEditMnemo *third = EditMnemoTable[3];
    // Closing the second of four windows moves the later ones down a slot: the third becomes
    // number 2 and the count goes from 4 to 3.
    EditMnemoTable[2]->close();
    EXPECT_EQ(EditMnemoCount, 3);
    EXPECT_EQ(EditMnemoTable[2], third);
    EXPECT_EQ(third->WindNo(), 2);

    // No to the warning keeps every window.
    answers.Queue(mrNo);
    EXPECT_FALSE(main.close());
    EXPECT_EQ(EditMnemoCount, 3);
    // A secondary window whose save question is cancelled keeps itself and the main window.
    newScheme(*third, QStringLiteral("K"), QStringLiteral("K"));
    // Yes accepts the warning of the main window, and Cancel then answers the save question of the
    // window that holds scheme K.
    answers.Queue(mrYes).Queue(mrCancel);
    EXPECT_FALSE(main.close());
    // The count fell from 3 to 2 while slot 2 kept its window, so slot 3 was closed before the
    // question was cancelled. Secondary windows close from the highest number down, and a cancel
    // does not bring back those already gone.
    EXPECT_EQ(EditMnemoCount, 2);
    EXPECT_EQ(EditMnemoTable[2], third);
    // Yes is for the warning and No for the save question. Ok is for the notice that K has no
    // local file, which comes up because K was never saved.
    answers.Queue(mrYes).Queue(mrNo).Queue(mrOk);
    EXPECT_TRUE(main.close());
    QApplication::processEvents();
    // The main window is a local object of this test. Closing it does not destroy it, so it is
    // still counted.
    EXPECT_EQ(EditMnemoCount, 1);
}

// The program's main road in-process: an empty working folder, a new scheme
// with lines and a polyline, save, quit, start again, open it from the local
// menu and find the same scheme.
TEST_F(EditmnmTest, EndToEndNewSaveQuitStartOpen)
{
    QTemporaryDir run;
    // Symbolic links in the temporary path are resolved, so the folder goes by one spelling
    // through both starts.
    const QString cwd = QFileInfo(run.path()).canonicalFilePath();
    QStringList before;
    QImage picture;
    {
        ASSERT_EQ(PrepareStart(cwd), soRun);
        auto main = CreateFirstForms(cwd);
        newScheme(*main, QStringLiteral("Road"), QStringLiteral("Дорога"));
        addElements(main->VScrollBox());
        main->miFSaveNew->trigger();
        before = describe(main->VScrollBox());
        // The copy owns its pixels, so it survives the closing of the canvas it was taken from.
        picture = main->VScrollBox()->ClientImage().copy();
        answers.Queue(mrNo);
        EXPECT_TRUE(main->close());
        // Each run ends with this call, and the next PrepareStart for the same folder is again
        // expected to return soRun.
        CloseInstanceMapping();
    }
    EXPECT_EQ(EditMnemoCount, 0);
    ASSERT_EQ(PrepareStart(cwd), soRun);
    auto main = CreateFirstForms(cwd);
    TMnmMenuItem *item = openItem(*main, QStringLiteral("Road"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->Caption(), QStringLiteral("Дорога"));
    item->trigger();
    ASSERT_TRUE(main->VPanelExist());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Дорога"));
    // Guards the comparison that follows, since two empty lists would match as well.
    EXPECT_EQ(before.size(), 3);
    EXPECT_EQ(describe(main->VScrollBox()), before);
    EXPECT_EQ(main->VScrollBox()->ClientImage().copy(), picture);
    answers.Queue(mrNo);
    EXPECT_TRUE(main->close());
    CloseInstanceMapping();
}

TEST_F(EditmnmTest, TwoWindowsShareOneCatalogue)
{
    TEditMnemo w1, w2;
    newScheme(w1, QStringLiteral("A1"), QStringLiteral("Первая"));
    newScheme(w2, QStringLiteral("B1"), QStringLiteral("Вторая"));
    w1.miFSaveNew->trigger();
    // This save comes after that of the first window and must leave A1 in the catalogue. A window
    // may not rewrite the file from its own scheme alone.
    w2.miFSaveNew->trigger();
    QStringList sections;
    TMapFile(path(QStringLiteral("Map.mmn"))).ReadSections(sections);
    EXPECT_EQ(sections, (QStringList{QStringLiteral("A1"), QStringLiteral("B1")}));
    // Each window lists both, enabled once saved, whichever window saved it.
    for (TEditMnemo *w : {&w1, &w2})
        for (const QString &n : {QStringLiteral("A1"), QStringLiteral("B1")}) {
            TMnmMenuItem *item = openItem(*w, n);
            ASSERT_NE(item, nullptr);
            EXPECT_TRUE(item->isEnabled());
        }
    // A window rebuilt from the file finds both as well.
    TEditMnemo w3;
    EXPECT_NE(openItem(w3, QStringLiteral("A1")), nullptr);
    EXPECT_NE(openItem(w3, QStringLiteral("B1")), nullptr);
    // Two answers are enough for three windows because the third has no scheme open.
    answers.Queue(mrNo).Queue(mrNo);
    EXPECT_TRUE(w1.CloseMnemo(true));
    EXPECT_TRUE(w2.CloseMnemo(true));
}

TEST_F(EditmnmTest, ParametersDialogNamesAndTheParametersCommand)
{
    TEditMnemo w;
    newScheme(w, QStringLiteral("P"), QStringLiteral("Кратко"));
    {
        // Creating: the full name follows the short name; an empty one becomes the short name.
        auto box = std::make_unique<TMSB>(nullptr);
        // The last argument chooses the mode: false creates a scheme, true edits the parameters of
        // an existing one. The canvas is declared first, so the dialog that points to it is
        // destroyed before it.
        TFNewFile f(nullptr, box.get(), false);
        f.MaskEdit1->setText(QStringLiteral("Q"));
        // The spaces around the short name are dropped when it is carried over into the full name.
        f.Edit1->setText(QStringLiteral(" Имя "));
        EXPECT_EQ(f.EFullName->text(), QStringLiteral("Имя"));
        EXPECT_TRUE(f.EFullName->isEnabled());
        f.EFullName->clear();
        // A click on a disabled button does nothing in Qt, so the names found on the canvas also
        // show that OK was enabled with an empty full name.
        f.OKBtn->click();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Имя"));
        EXPECT_EQ(box->MnmName(), QStringLiteral("Имя"));
        EXPECT_EQ(box->Name(), QStringLiteral("Q"));
    }
    {
        // Parameters: the file name is fixed and may exist; the full name stays.
        w.miFSaveNew->trigger();
        TFNewFile f(nullptr, w.VScrollBox(), true);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Параметры мнемосхемы"));
        EXPECT_FALSE(f.MaskEdit1->isEnabled());
        f.Edit1->setText(QStringLiteral("Другое"));
        EXPECT_EQ(f.EFullName->text(), QStringLiteral("Кратко"));
        EXPECT_TRUE(f.OKBtn->isEnabled());
    }
    TDialogAnswer a;
    // Runs while the dialog of the parameters command is open, filling its fields and pressing OK
    // as a user would. The returned value is the answer that ends the dialog.
    a.OnDialog = [](QDialog *d) {
        auto *f = dynamic_cast<TFNewFile *>(d);
        f->Edit1->setText(QStringLiteral("Новое"));
        f->EFullName->setText(QStringLiteral("Новое полное"));
        f->menu1->setText(QStringLiteral("Раздел"));
        f->OKBtn->click();
        return mrOk;
    };
    answers.Queue(a);
    // The bytes are kept from before the command, to show that new parameters reach the title and
    // the menus at once but not the catalogue file.
    const QByteArray catalogue = readBytes(path(QStringLiteral("Map.mmn")));
    w.miName->trigger();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Новое полное"));
    EXPECT_EQ(w.CurMenuItem()->Caption(), QStringLiteral("Новое полное"));
    EXPECT_EQ(w.CurMenuItem()->Rec.MnmName, QStringLiteral("Новое"));
    EXPECT_EQ(w.CurMenuItem()->Rec.MMenu1, QStringLiteral("Раздел"));
    EXPECT_EQ(FindMnemoMenuItem(w.mFileDelete, QStringLiteral("P"))->text(), QStringLiteral("Новое полное"));
    EXPECT_EQ(readBytes(path(QStringLiteral("Map.mmn"))), catalogue); // written on save only
    w.miFSaveNew->trigger();
    TMapRecordType r;
    TMapFile(path(QStringLiteral("Map.mmn"))).GetMapRec(QStringLiteral("P"), r);
    EXPECT_EQ(r.MnmName, QStringLiteral("Новое"));
    EXPECT_EQ(r.LongName, QStringLiteral("Новое полное"));
    EXPECT_EQ(r.MMenu1, QStringLiteral("Раздел"));
    answers.Queue(mrNo);
    EXPECT_TRUE(w.CloseMnemo(true));
}

namespace
{

// The layer file lives in the current folder.
struct LayersFileTest : EditmnmTest {
    // Gives one "name=flags" string per layer, such as "Подписи=1", so a whole layer list can be
    // compared in one check with its order included.
    static QStringList items(const TEditMnemo &w)
    {
        TLayersList l;
        w.GetLayerItems(l);
        QStringList out;
        for (int i = 0; i < l.Count(); ++i)
            out << QStringLiteral("%1=%2").arg(l.Strings(i)).arg(l.Flags(i));
        return out;
    }
};

} // namespace

TEST_F(LayersFileTest, LayerNamesAreReadByTheMainWindowSharedAndWrittenByTheLastClosed)
{
    THeldFile layersFile(QStringLiteral("Layers.ini"));
    TLayersList file;
    file.AddFlags(QStringLiteral("Основной"), 3);
    file.AddFlags(QStringLiteral("Подписи"), 1);
    ASSERT_TRUE(file.SaveToFile(layersFile));
    {
        TEditMnemo w1;
        EXPECT_EQ(items(w1), (QStringList{QStringLiteral("Основной=3"), QStringLiteral("Подписи=1")}));
        // The first layer becomes current as soon as there is a list. Without a layer file the
        // index stays at -1.
        EXPECT_EQ(w1.cbLrs->currentIndex(), 0);
        EXPECT_EQ(w1.cbLrs->toolTip(), QStringLiteral("Текущий слой"));
        {
            TEditMnemo w2;
            EXPECT_EQ(items(w2), items(w1));
            EXPECT_EQ(w2.cbLrs->currentIndex(), 0);
            TLayersList other;
            other.AddFlags(QStringLiteral("Из окна 2"), 2);
            w2.SetLayerItems(other);
        }
        // The second window is gone here while the first is still open, and the file already holds
        // the single layer of the second. Each window writes its own list as it goes.
        TLayersList written;
        ASSERT_TRUE(written.LoadFromFile(layersFile));
        ASSERT_EQ(written.Count(), 1);
        EXPECT_EQ(written.Strings(0), QStringLiteral("Из окна 2"));
        file.AddFlags(QStringLiteral("Новый"), 0);
        // The list now has its two first layers and a third. It is written when this window is
        // destroyed at the end of the block, so the file may be read only after the brace.
        w1.SetLayerItems(file);
    }
    TLayersList written;
    ASSERT_TRUE(written.LoadFromFile(layersFile));
    // Three layers and not four: the list of the last window replaces the one written before it
    // and is not merged with it.
    ASSERT_EQ(written.Count(), 3);
    EXPECT_EQ(written.Strings(2), QStringLiteral("Новый"));
    EXPECT_EQ(written.Flags(0), 3);
    EXPECT_EQ(written.Flags(2), 0);
}

TEST_F(LayersFileTest, WithoutALayerFileTheBoxStaysAsBuiltAndTheSchemeShowsWhole)
{
    TEditMnemo w;
    EXPECT_EQ(w.cbLrs->count(), 0);
    EXPECT_EQ(w.cbLrs->currentIndex(), -1);
    newScheme(w, QStringLiteral("L"), QStringLiteral("Слои"));
    addElements(w.VScrollBox());
    w.miFSaveNew->trigger();
    answers.Queue(mrNo);
    ASSERT_TRUE(w.CloseMnemo(true));
    openItem(w, QStringLiteral("L"))->trigger();
    ASSERT_TRUE(w.VPanelExist());
    // When there is a layer list, elements on levels beyond it are hidden on opening. With no list
    // at all that rule must not apply, or the whole scheme would vanish.
    int elements = 0;
    for (int i = 0; i < w.VScrollBox()->ComponentCount(); ++i)
        if (auto *e = dynamic_cast<TMyControl *>(w.VScrollBox()->Components(i))) {
            ++elements;
            EXPECT_FALSE(e->Invisible());
        }
    EXPECT_EQ(elements, 3);
    answers.Queue(mrNo);
    ASSERT_TRUE(w.CloseMnemo(true));
}

TEST_F(LayersFileTest, AnOpenedSchemeTakesTheLayerFlagsOfTheLayerBox)
{
    THeldFile layersFile(QStringLiteral("Layers.ini"));
    TLayersList file;
    // The flags add up: 1 makes a layer visible and 2 lets it take the mouse, so 3 is both.
    file.AddFlags(QStringLiteral("Шины"), 3);    // visible, sensitive
    file.AddFlags(QStringLiteral("Подписи"), 1); // visible only
    file.AddFlags(QStringLiteral("Сетка"), 3);
    file.AddFlags(QStringLiteral("Скрытый"), 0); // neither
    ASSERT_TRUE(file.SaveToFile(layersFile));
    TEditMnemo w;
    newScheme(w, QStringLiteral("L"), QStringLiteral("Слои"));
    // Levels count from 1 while the list counts from 0, so levels 1, 2 and 4 take flags 3, 1 and
    // 0. Level 3 is left out, and a lookup off by one would change the outcome for level 2.
    for (int level : {1, 2, 4}) {
        auto *l = new TLine(w.VScrollBox());
        l->SetParent(w.VScrollBox());
        l->SetBounds(10, 10 + 20 * level, 40, 9);
        l->SetMyLevel(level);
    }
    w.miFSaveNew->trigger();
    answers.Queue(mrNo);
    ASSERT_TRUE(w.CloseMnemo(true));
    openItem(w, QStringLiteral("L"))->trigger();
    ASSERT_TRUE(w.VPanelExist());
    QStringList got;
    for (int i = 0; i < w.VScrollBox()->ComponentCount(); ++i)
        if (auto *e = dynamic_cast<TMyControl *>(w.VScrollBox()->Components(i)))
            got << QStringLiteral("%1:%2%3")
                       .arg(e->MyLevel())
                       .arg(e->Invisible() ? QStringLiteral("hidden") : QStringLiteral("shown"))
                       .arg(e->MyControlStyle().contains(mcsWithoutMouse) ? QStringLiteral(",blind")
                                                                          : QString());
    got.sort();
    EXPECT_EQ(got, (QStringList{QStringLiteral("1:shown"), QStringLiteral("2:shown,blind"),
                                QStringLiteral("4:hidden,blind")}));
    // The rubber-band frame lies over the elements read in.
    TMSB *box = w.VScrollBox();
    // The control with the highest index lies on top, so after reading the elements the frame has
    // to be the last one again.
    EXPECT_EQ(box->Controls(box->ControlCount() - 1), static_cast<TControl *>(box->Shape));
    answers.Queue(mrNo);
    ASSERT_TRUE(w.CloseMnemo(true));
}

// Elements beyond the layer list are hidden on opening and counted for the
// user in one line; a layer hidden and shown again gives its elements back
// to the mouse; a layer added in the manager starts visible and sensitive.
TEST_F(LayersFileTest, HiddenBeyondTheListAreCountedAndShownLayersTakeTheMouseAgain)
{
    THeldFile layersFile(QStringLiteral("Layers.ini"));
    TLayersList file;
    file.AddFlags(QStringLiteral("Шины"), 3);
    file.AddFlags(QStringLiteral("Подписи"), 3);
    ASSERT_TRUE(file.SaveToFile(layersFile));
    TEditMnemo w;
    // The mouse events further down go to the viewport, so the window is shown and made large
    // enough for the line at 60,120 and its drag.
    w.resize(900, 700);
    w.show();
    newScheme(w, QStringLiteral("L"), QStringLiteral("Слои"));
    int uri = 0;
    // The list has two layers, so the two lines on level 4 lie beyond it. They are the 2 expected
    // in the status bar and in the log.
    for (int level : {1, 4, 4}) {
        auto *l = new TLine(w.VScrollBox());
        l->SetParent(w.VScrollBox());
        l->SetBounds(60, 60 + 60 * level, 200, 9);
        // The picture leaves a margin of 3 on every side of the element: 3 + 194 + 3 makes the
        // width of 200 and 3 + 3 + 3 the height of 9.
        l->SetPictBounds(3, 3, 194, 3);
        l->SetMyLevel(level);
        l->SetURI(++uri);
    }
    // With its topology: hidden elements must not break reading it.
    w.VScrollBox()->BuildTopo();
    ASSERT_TRUE(w.VScrollBox()->IsTopology(true));
    w.miFSaveNew->trigger();
    answers.Queue(mrNo);
    ASSERT_TRUE(w.CloseMnemo(true));
    // The count is taken after the close question, so an unchanged number proves that opening
    // raised no box at all.
    const std::size_t boxes = answers.Asked().size();
    openItem(w, QStringLiteral("L"))->trigger();
    ASSERT_TRUE(w.VPanelExist());
    EXPECT_EQ(answers.Asked().size(), boxes) << "no box per hidden element, no topology message";
    EXPECT_TRUE(w.VScrollBox()->IsTopology(true)) << "the topology read whole";
    EXPECT_TRUE(w.statusBar()->currentMessage().contains(QStringLiteral(": 2")))
        << w.statusBar()->currentMessage().toStdString();
    ASSERT_TRUE(w.TopoCommands());
    const QStringList log = w.TopoCommands()->pnTopoLog->Lines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral(": 2")));
    TMSB *box = w.VScrollBox();
    // The line is looked up anew because opening created new elements; the pointers from before
    // the close are no longer valid.
    TLine *shown = nullptr;
    for (int i = 0; i < box->ComponentCount(); ++i)
        if (auto *l = dynamic_cast<TLine *>(box->Components(i)); l && l->MyLevel() == 1)
            shown = l;
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->Invisible());

    // Hidden and shown again through the layer manager.
    w.FindCommand(QStringLiteral("miLayers"))->trigger();
    TfrLayers *f = TfrLayers::Instance();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->LayersGrid1->OnVisibleClick);
    // Calls the grid's handler as a click on the check mark would. Row 1 stands for the first
    // layer, which is index 0 in the list and level 1 on the elements.
    f->LayersGrid1->OnVisibleClick(1, false);
    EXPECT_TRUE(shown->Invisible());
    f->LayersGrid1->OnVisibleClick(1, true);
    EXPECT_FALSE(shown->Invisible());

    // The element is dragged again.
    const int left = shown->Left(), top = shown->Top();
    const TRect pict = shown->GetPictBoundsRect();
    // The press lands 60 to the right of the picture's left edge and at half its height, well
    // inside the drawn line and away from its ends.
    const QPoint from(pict.Left + 60, pict.Top + pict.Height() / 2);
    // Builds events by the Qt convention: a move names no button and reports the held one in
    // buttons, while a release names the left button with none held any more.
    const auto mouse = [box](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent ev(type, QPointF(at), box->viewport()->mapToGlobal(QPointF(at)), b, buttons, Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &ev);
        QApplication::processEvents();
    };
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        mouse(QEvent::MouseMove, from + QPoint(10 * i, 8 * i), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, from + QPoint(40, 32), Qt::NoButton);
    // Only a change of position is asked for, not a shift of exactly 40,32.
    EXPECT_NE(QPoint(shown->Left(), shown->Top()), QPoint(left, top)) << "the shown element took no drag";

    // "Добавить слой": a new unnamed layer starts hidden and deaf to the mouse.
    const int rows = f->LayersGrid1->Items()->Count();
    f->tbAddClick();
    ASSERT_EQ(f->LayersGrid1->Items()->Count(), rows + 1);
    EXPECT_EQ(f->LayersGrid1->Items()->Strings(rows), QStringLiteral("<Без имени>"));
    // The flags are kept as a number in the object slot of the list. The new layer is appended, so
    // its index equals the former count.
    EXPECT_EQ(int(ObjToInt(f->LayersGrid1->Items()->Objects(rows))), 0);
    f->tbOkClick();
    answers.Queue(mrNo);
    ASSERT_TRUE(w.CloseMnemo(true));
}

TEST_F(EditmnmTest, AboutBoxNamesTheModuleAndItsVersion)
{
    TEditMnemo w;
    QString form, text;
    // The dialog runs inside trigger(), so the locals captured by reference are alive. The texts
    // are copied out because they are checked after the dialog has ended, and a missing label
    // would leave the text empty and fail the comparison.
    answers.QueueDialog([&](QDialog *d) {
        form = d->objectName();
        if (auto *l = d->findChild<QLabel *>(QStringLiteral("lbAbout")))
            text = l->text();
        return mrOk;
    });
    w.miAbout->trigger();
    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_EQ(form, QStringLiteral("About_Tuvak_o"));
    EXPECT_EQ(text, QStringLiteral("Модуль\n   \"Редактор мнемосхем\"\n      v7.0.3"));
}

TEST_F(EditmnmTest, AMissingTopologyIsOfferedBeforeASaveAndItsBlockGoesBeside)
{
    TEditMnemo w;
    newScheme(w, QStringLiteral("Topo"), QStringLiteral("Топология"));
    addElements(w.VScrollBox());
    const QString &question = MissingTopologyQuestion;
    answers.Queue(mrNo);
    // No declines only the topology, not the save: the scheme file is written and no topology file
    // appears beside it.
    w.miFSaveNew->trigger();
    EXPECT_EQ(answers.LastAsked().Text, question);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Topo.mnm"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Topo.tpg"))));

    // Yes numbers the elements, builds the topology and writes it beside.
    answers.Queue(mrYes);
    w.miFSaveNew->trigger();
    ASSERT_TRUE(w.VScrollBox()->IsTopology(true));
    // One resource for each of the three elements added above.
    EXPECT_EQ(w.VScrollBox()->ResourceCount(), 3);
    const QByteArray block = readBytes(path(QStringLiteral("Topo.tpg")));
    EXPECT_TRUE(block.startsWith(QByteArray("TPG\x11", 4)));

    // With a valid topology nothing is asked.
    size_t asked = answers.Asked().size();
    w.miFSaveNew->trigger();
    EXPECT_EQ(answers.Asked().size(), asked);

    // Opened again, the scheme has its topology back.
    answers.Queue(mrNo);
    ASSERT_TRUE(w.CloseMnemo(true));
    openItem(w, QStringLiteral("Topo"))->trigger();
    ASSERT_TRUE(w.VPanelExist());
    EXPECT_TRUE(w.VScrollBox()->IsTopology(true));
    QByteArray again;
    // Writing out the topology that was read must give the same bytes as the file, so nothing is
    // lost or renumbered on the way.
    ASSERT_TRUE(w.VScrollBox()->SaveTopology(again));
    EXPECT_EQ(again, block);

    // The warning switched off, or an information scheme: no question.
    w.VScrollBox()->DropTopology();
    w.miWarnNotTopo->setChecked(false);
    asked = answers.Asked().size();
    w.miFSaveNew->trigger();
    // The warning is switched on again before the status changes, so the silence of the second
    // save can come only from msInfo.
    w.miWarnNotTopo->setChecked(true);
    w.VScrollBox()->SetStatus(msInfo);
    w.miFSaveNew->trigger();
    EXPECT_EQ(answers.Asked().size(), asked);
    // The topology file of the earlier save is gone, since a scheme saved without a topology keeps
    // no old one beside it.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Topo.tpg"))));
    answers.Queue(mrNo);
    ASSERT_TRUE(w.CloseMnemo(true));
}

// Closing a scheme asks to save it locally, changed or not: the stream does
// not show a topology built after the save, and "Да" writes it.
TEST_F(EditmnmTest, CloseAsksToSaveEvenRightAfterASaveAndYesWritesTheTopology)
{
    TEditMnemo w;
    newScheme(w, QStringLiteral("Sav1"), QStringLiteral("Схема"));
    int uri = 0;
    for (int y : {40, 120}) {
        auto *l = new TLine(w.VScrollBox());
        l->SetParent(w.VScrollBox());
        l->SetBounds(40, y, 200, 9);
        l->SetPictBounds(3, 3, 194, 3);
        l->SetURI(++uri);
    }
    // The handler is called directly because it returns whether the save succeeded, which
    // trigger() cannot report.
    ASSERT_TRUE(w.miFSaveNewClick());
    const QString tpg = path(QStringLiteral("Sav1.tpg"));
    ASSERT_FALSE(QFile::exists(tpg)) << "no topology yet";
    // Built only after the save, so at this moment the topology exists in memory but not on disk.
    w.VScrollBox()->BuildTopo();
    ASSERT_TRUE(w.VScrollBox()->IsTopology(true));

    const std::size_t before = answers.Asked().size();
    answers.Queue(mrYes);
    w.miClose->trigger();
    EXPECT_FALSE(w.VPanelExist());
    // Exactly one more question: the scheme has its file and its topology, so neither of those
    // warnings joins the save question.
    ASSERT_EQ(answers.Asked().size(), before + 1);
    EXPECT_EQ(answers.LastAsked().Text,
              QStringLiteral("Внимание ! Файл \"Sav1\" схемы \"Схема\" Сохранить в локальном каталоге?"));
    EXPECT_FALSE(readBytes(tpg).isEmpty()) << "the topology built after the save is written";

    // Opened again unchanged, the question still comes; "Нет" leaves the files.
    openItem(w, QStringLiteral("Sav1"))->trigger();
    ASSERT_TRUE(w.VPanelExist());
    EXPECT_TRUE(w.VScrollBox()->IsTopology(true));
    const QByteArray scheme = readBytes(path(QStringLiteral("Sav1.mnm")));
    answers.Queue(mrNo);
    w.miClose->trigger();
    EXPECT_FALSE(w.VPanelExist());
    // One question for each of the two closings, so opening the scheme in between asked nothing.
    EXPECT_EQ(answers.Asked().size(), before + 2);
    EXPECT_EQ(readBytes(path(QStringLiteral("Sav1.mnm"))), scheme);
}
