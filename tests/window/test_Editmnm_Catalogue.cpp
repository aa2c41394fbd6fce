// The window's local catalogue and its menus when another program (another
// machine on a shared working folder) writes Map.mmn too, and when schemes
// come in by "Импорт схем...".

#include "MenuChoice.h"
#include "WindowTestSupport.h"
#include "editor/MScrBx.h"
#include "editor/MnemoMenus.h"
#include "platform/core/TurnLock.h"

#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <unistd.h>

namespace
{

struct CatalogueTest : WindowFolderTest {
    std::unique_ptr<TEditMnemo> w;
    QString map;
    void SetUp() override
    {
        WindowFolderTest::SetUp();
        map = QDir(LocalDir).filePath(QStringLiteral("Map.mmn"));
        TMapFile start(map);
        for (const char *n : {"A", "B", "C"})
            addScheme(LocalDir, start, QLatin1String(n), QStringLiteral("Схема ") + QLatin1String(n));
        ASSERT_TRUE(start.UpdateFile());
        w = std::make_unique<TEditMnemo>();
    }
    void TearDown() override
    {
        closeWindow(w);
        WindowFolderTest::TearDown();
    }
    // A scheme file in Dir and its record in Map (not yet written).
    static void addScheme(const QString &Dir, TMapFile &Map, const QString &Name, const QString &LongName,
                          const QByteArray &Body = "scheme")
    {
        QFile f(QDir(Dir).filePath(Name + QStringLiteral(".mnm")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Body);
        TMapRecordType rec;
        rec.MnmName = Name;
        rec.LongName = LongName;
        Map.SetMapRec(Name, rec);
    }
    // Another program on the working folder: its own catalogue of the file,
    // changed and written.
    void otherProgram(const std::function<void(TMapFile &)> &Change)
    {
        TMapFile other(map);
        Change(other);
        ASSERT_TRUE(other.UpdateFile());
    }
    static QByteArray readBytesOf(const QString &Path)
    {
        QFile f(Path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList listed() const
    {
        QStringList s;
        TMapFile(map).ReadSections(s);
        return s;
    }
    // The schemes of a local menu in menu order, and their captions.
    static QStringList names(QMenu *Menu)
    {
        QStringList n;
        for (TMnmMenuItem *m = FirstMnmMenuItem(Menu); m; m = NextMnmMenuItem(Menu, m))
            n << m->objectName();
        return n;
    }
    static QStringList captions(QMenu *Menu)
    {
        QStringList n;
        for (TMnmMenuItem *m = FirstMnmMenuItem(Menu); m; m = NextMnmMenuItem(Menu, m))
            n << m->Caption();
        return n;
    }
    TMnmMenuItem *item(QMenu *Menu, const char *Name)
    {
        return qobject_cast<TMnmMenuItem *>(FindMnemoMenuItem(Menu, QLatin1String(Name)));
    }
    bool saveNew()
    {
        answers.Queue(newFileAnswer(QStringLiteral("NEW"), QStringLiteral("Новая")));
        w->mFileNew->trigger();
        return w->VPanelExist() && w->miFSaveNewClick();
    }
};

} // namespace

TEST_F(CatalogueTest, ASaveKeepsTheSchemesAnotherProgramListedAndTheMenusShowTheFile)
{
    const QPointer<TMnmMenuItem> a = item(w->miFOpenLoc, "A");
    otherProgram(
        [&](TMapFile &m) { addScheme(LocalDir, m, QStringLiteral("D"), QStringLiteral("Схема D")); });
    ASSERT_TRUE(saveNew());
    const QStringList all{"A", "B", "C", "D", "NEW"};
    EXPECT_EQ(listed(), all);
    EXPECT_EQ(names(w->miFOpenLoc), all);
    EXPECT_EQ(names(w->mFileDelete), all);
    EXPECT_EQ(captions(w->miFOpenLoc), (QStringList{"Схема A", "Схема B", "Схема C", "Схема D", "Новая"}));
    ASSERT_TRUE(item(w->miFOpenLoc, "D"));
    EXPECT_TRUE(item(w->miFOpenLoc, "D")->isEnabled()) << "its file is there";
    ASSERT_TRUE(w->CurMenuItem());
    EXPECT_EQ(w->CurMenuItem()->objectName(), QStringLiteral("NEW"));
    EXPECT_EQ(a.data(), item(w->miFOpenLoc, "A")) << "an entry that stays keeps its item";
}

TEST_F(CatalogueTest, DeletionsOnEitherSideStayBesideTheOtherSidesNewSchemes)
{
    otherProgram(
        [&](TMapFile &m) { addScheme(LocalDir, m, QStringLiteral("D"), QStringLiteral("Схема D")); });
    answers.Queue(mrOk);     // the entry goes
    answers.Queue(mrCancel); // its file stays
    item(w->mFileDelete, "B")->trigger();
    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_EQ(listed(), (QStringList{"A", "C", "D"}));
    EXPECT_EQ(names(w->miFOpenLoc), listed());
    EXPECT_EQ(names(w->mFileDelete), listed());

    otherProgram([](TMapFile &m) { m.EraseSection(QStringLiteral("C")); });
    ASSERT_TRUE(saveNew());
    EXPECT_EQ(listed(), (QStringList{"A", "D", "NEW"}));
    EXPECT_EQ(names(w->miFOpenLoc), listed());
    EXPECT_EQ(names(w->mFileDelete), listed());
}

TEST_F(CatalogueTest, AnEntryChangedOnBothSidesIsThisProgramsAndTheOthersFollowTheFile)
{
    ASSERT_TRUE(saveNew());
    otherProgram([](TMapFile &m) {
        m.WriteString(QStringLiteral("NEW"), QStringLiteral("LongName"), QStringLiteral("Чужое имя"));
        m.WriteString(QStringLiteral("C"), QStringLiteral("LongName"), QStringLiteral("Другая C"));
        m.WriteString(QStringLiteral("B"), QStringLiteral("MMenu1"), QStringLiteral("Подменю"));
    });
    EXPECT_TRUE(w->miFSaveNewClick());
    TMapFile back(map);
    EXPECT_EQ(back.ReadString(QStringLiteral("NEW"), QStringLiteral("LongName"), {}),
              QStringLiteral("Новая"));
    EXPECT_EQ(back.ReadString(QStringLiteral("C"), QStringLiteral("LongName"), {}),
              QStringLiteral("Другая C"));
    EXPECT_EQ(back.ReadString(QStringLiteral("B"), QStringLiteral("MMenu1"), {}), QStringLiteral("Подменю"));
    EXPECT_EQ(names(w->miFOpenLoc), (QStringList{"A", "B", "C", "NEW"}));
    EXPECT_EQ(captions(w->miFOpenLoc), (QStringList{"Схема A", "Схема B", "Другая C", "Новая"}));
    EXPECT_EQ(captions(w->mFileDelete), captions(w->miFOpenLoc));
    for (QMenu *menu : {w->miFOpenLoc, w->mFileDelete}) {
        TMnmMenuItem *b = item(menu, "B");
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->Menu1Item());
        EXPECT_EQ(b->Menu1Item()->text(), QStringLiteral("Подменю"));
        EXPECT_EQ(b->MnmMenuItemIndex().Menu1Index, 1) << "in the file's place";
    }
}

// A scheme imported onto a name the menus list already keeps its one entry,
// which shows the record the catalogue now holds.
TEST_F(CatalogueTest, AnImportedSchemeOnANameAlreadyListedKeepsOneEntry)
{
    QTemporaryDir other;
    {
        TMapFile there(QDir(other.path()).filePath(QStringLiteral("Map.mmn")));
        addScheme(other.path(), there, QStringLiteral("B"), QStringLiteral("Чужая B"), "foreign");
        ASSERT_TRUE(there.UpdateFile());
    }
    const struct {
        const char *what;
        QString from;
        const char *name;
        QStringList captions;
    } cases[] = {
        {"onto itself", LocalDir, "A", {"Схема A", "Схема B", "Схема C"}},
        {"over a scheme of that name", other.path(), "B", {"Схема A", "Чужая B", "Схема C"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        importSchemes(answers, w.get(), c.from, {QLatin1String(c.name)}, true, [&](TfrExImp *) {
            answers.Queue(mrOk);                            // the file exists: go on
            answers.QueueText(QLatin1String(c.name), mrOk); // keep the name
        });
        EXPECT_EQ(listed(), (QStringList{"A", "B", "C"}));
        EXPECT_EQ(names(w->miFOpenLoc), listed());
        EXPECT_EQ(names(w->mFileDelete), listed());
        EXPECT_EQ(captions(w->miFOpenLoc), c.captions);
    }
}

// The catalogue's names are the menus' whatever their case: an entry that
// another program spells in another case than its scheme file stays the
// same working item in every window, opens its file, is saved into its one
// section and is deleted with it, all through the menus.
TEST_F(CatalogueTest, AnEntrySpeltInAnotherCaseIsFoundSavedAndDeletedThroughTheMenus)
{
    auto w2 = std::make_unique<TEditMnemo>();
    ASSERT_TRUE(saveNew());
    answers.Queue(newFileAnswer(QStringLiteral("X"), QStringLiteral("Другая")));
    answers.Queue(mrNo); // NEW closes unchanged
    chooseMenuItem(w->mFileNew);
    ASSERT_TRUE(w->VPanelExist());
    const QPointer<TMnmMenuItem> mine = item(w->miFOpenLoc, "NEW"), theirs = item(w2->miFOpenLoc, "NEW");
    ASSERT_TRUE(mine && theirs);
    {
        QByteArray bytes = readBytesOf(map);
        ASSERT_TRUE(bytes.contains("[NEW]\r\n"));
        bytes.replace("[NEW]\r\n", "[new]\r\n");
        QFile f(map);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    const auto spelt = [this] {
        QStringList s;
        for (const QString &n : listed())
            if (n.compare(QStringLiteral("NEW"), Qt::CaseInsensitive) == 0)
                s << n;
        return s;
    };
    chooseMenuItem(w->miFSaveNew); // X: the catalogue comes in as the file has it
    ASSERT_EQ(spelt(), QStringList{"new"});
    EXPECT_EQ(item(w->miFOpenLoc, "new"), mine.data());
    EXPECT_EQ(item(w2->miFOpenLoc, "new"), theirs.data());
    for (QMenu *m : {w->miFOpenLoc, w->mFileDelete, w2->miFOpenLoc, w2->mFileDelete})
        EXPECT_EQ(names(m).filter(QStringLiteral("new"), Qt::CaseInsensitive).size(), 1);
    ASSERT_TRUE(mine && theirs);
    EXPECT_TRUE(mine->isEnabled());
    EXPECT_TRUE(theirs->isEnabled());

    chooseMenuItem(theirs);
    ASSERT_TRUE(w2->VPanelExist()) << "the file opens from the other window's menu";
    EXPECT_EQ(w2->VScrollBox()->Name(), QStringLiteral("NEW"));
    answers.Queue(mrNo); // X closes unchanged
    chooseMenuItem(mine);
    ASSERT_TRUE(w->VPanelExist());
    EXPECT_EQ(w->CurMenuItem(), mine.data());
    chooseMenuItem(w->miFSaveNew);
    EXPECT_EQ(spelt().size(), 1) << "saved into its one section";
    EXPECT_EQ(TMapFile(map).ReadString(QStringLiteral("NEW"), QStringLiteral("LongName"), {}),
              QStringLiteral("Новая"));

    answers.Queue(mrOk);             // the entry goes
    answers.Queue(mrNo).Queue(mrNo); // the scheme closes unchanged in both windows
    answers.Queue(mrOk);             // its file goes
    chooseMenuItem(item(w->mFileDelete, "NEW"));
    EXPECT_EQ(answers.Pending(), 0);
    QApplication::processEvents();
    EXPECT_TRUE(spelt().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(LocalDir).filePath(QStringLiteral("NEW.mnm"))));
    for (QMenu *m : {w->miFOpenLoc, w->mFileDelete, w2->miFOpenLoc, w2->mFileDelete})
        EXPECT_TRUE(names(m).filter(QStringLiteral("new"), Qt::CaseInsensitive).isEmpty());
    EXPECT_FALSE(w->VPanelExist());
    EXPECT_FALSE(w2->VPanelExist());
    closeWindow(w2);
}

// The save that "Открыть" asks for before it closes the scheme brings
// another program's entries into the menus; the scheme chosen still opens.
TEST_F(CatalogueTest, ASchemeChosenToOpenOpensWhenTheSaveBeforeItBringsAnotherProgramsEntries)
{
    ASSERT_TRUE(saveNew()); // a scheme file the window can open
    answers.Queue(newFileAnswer(QStringLiteral("X"), QStringLiteral("Другая")));
    answers.Queue(mrNo); // NEW closes unchanged
    w->mFileNew->trigger();
    ASSERT_TRUE(w->CurMenuItem());
    ASSERT_EQ(w->CurMenuItem()->objectName(), QStringLiteral("X"));
    otherProgram(
        [&](TMapFile &m) { addScheme(LocalDir, m, QStringLiteral("D"), QStringLiteral("Схема D")); });
    answers.Queue(mrYes); // X is saved first
    item(w->miFOpenLoc, "NEW")->trigger();
    EXPECT_EQ(answers.Pending(), 0);
    ASSERT_TRUE(w->CurMenuItem());
    EXPECT_EQ(w->CurMenuItem()->objectName(), QStringLiteral("NEW"));
    ASSERT_TRUE(w->VScrollBox());
    EXPECT_EQ(w->VScrollBox()->Name(), QStringLiteral("NEW"));
    EXPECT_EQ(listed(), (QStringList{"A", "B", "C", "NEW", "D", "X"}));
    EXPECT_EQ(names(w->miFOpenLoc), listed());
}

// Map.mmn emptied or cut short outside the program is damage, not another
// program's deletions: the next save writes every entry the window lists,
// with whole entries the file has that it lacks, and says so once.
TEST_F(CatalogueTest, ADamagedCatalogueIsWrittenWholeAndTheDamageSaidOnce)
{
    const QString foreign = QStringLiteral("[X]\r\nMnmName=X\r\nLongName=Чужая X\r\n\r\n");
    const struct {
        const char *what;
        std::function<QByteArray(const QByteArray &)> damage;
        bool keepsX; // a whole entry of another program before the cut
    } cases[] = {
        {"emptied", [](const QByteArray &) { return QByteArray(); }, false},
        {"cut inside a line",
         [&](const QByteArray &whole) { return foreign.toLatin1() + whole.left(whole.size() / 2); }, true},
        {"cut inside a section",
         [&](const QByteArray &whole) {
             return foreign.toLatin1() + whole.left(whole.indexOf("LongName=", whole.size() / 2));
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        closeWindow(w);
        const QString added = QStringLiteral("NEW%1").arg(&c - cases);
        QStringList all;
        {
            TMapFile start(map);
            start.Clear();
            for (int i = 1; i <= 20; ++i) {
                all << QStringLiteral("S%1").arg(i);
                addScheme(LocalDir, start, all.last(), QStringLiteral("Схема %1").arg(i));
            }
            ASSERT_TRUE(start.UpdateFile());
        }
        w = std::make_unique<TEditMnemo>();
        ASSERT_EQ(names(w->miFOpenLoc), all);
        QFile f(map);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray damaged = c.damage(f.readAll());
        f.close();
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
        f.close();

        const qsizetype asked = qsizetype(answers.Asked().size());
        answers.Queue(newFileAnswer(added, QStringLiteral("Новая")));
        answers.Queue(mrOk); // the damage
        w->mFileNew->trigger();
        ASSERT_TRUE(w->VPanelExist());
        EXPECT_TRUE(w->miFSaveNewClick());
        EXPECT_TRUE(w->miFSaveNewClick());
        const std::string expected =
            (all + QStringList{added} + (c.keepsX ? QStringList{"X"} : QStringList()))
                .join(u' ')
                .toStdString();
        EXPECT_EQ(listed().join(u' ').toStdString(), expected);
        EXPECT_EQ(names(w->miFOpenLoc).join(u' ').toStdString(), expected);
        EXPECT_EQ(names(w->mFileDelete).join(u' ').toStdString(), expected);
        QStringList said;
        for (auto i = std::size_t(asked); i < answers.Asked().size(); ++i)
            if (answers.Asked()[i].Text.contains(QStringLiteral("поврежден")))
                said << answers.Asked()[i].Text;
        EXPECT_EQ(said.size(), 1) << said.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(answers.Pending(), 0);
        EXPECT_TRUE(readBytesOf(map).endsWith("\r\n\r\n")) << "the file is whole again";
    }
}

// A save while another program holds the catalogue's turn (a writer on
// another machine) saves the scheme and says the catalogue is not written,
// as any refused write of it, and so does a deletion; the next save, once
// the turn is free, writes both.
TEST_F(CatalogueTest, ASaveWhileAnotherWriterHoldsTheCatalogueSavesTheSchemeAndSaysSo)
{
    setTurnWaitForTests(0);
    const QString lock = turnLockName(map);
    {
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mnemoedit turn\nmachine 0123456789ab\npid 4242\ntime 2030-01-01T00:00:00.000Z\n"
                "host disp-2\ntoken 0123456789abcdef\n");
    }
    const QByteArray before = readBytesOf(map);
    answers.Queue(newFileAnswer(QStringLiteral("NEW"), QStringLiteral("Новая")));
    answers.Queue(mrOk); // the catalogue is not written
    w->mFileNew->trigger();
    ASSERT_TRUE(w->VPanelExist());
    EXPECT_FALSE(w->miFSaveNewClick());
    const TDialogQuestion &said = answers.LastAsked();
    EXPECT_TRUE(said.Text.contains(QStringLiteral("сохранен, но каталог схем не записан")))
        << said.Text.toStdString();
    EXPECT_TRUE(said.Details.contains(QStringLiteral("disp-2"))) << said.Details.toStdString();
    EXPECT_TRUE(QFileInfo(QDir(LocalDir).filePath(QStringLiteral("NEW.mnm"))).isFile());
    EXPECT_EQ(readBytesOf(map), before);
    EXPECT_TRUE(QFileInfo::exists(lock)) << "another writer's turn is not taken";
    // A deleted entry is said not written too.
    answers.Queue(mrOk);     // the entry goes
    answers.Queue(mrCancel); // its file stays
    answers.Queue(mrOk);     // the catalogue is not written
    item(w->mFileDelete, "B")->trigger();
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("каталог схем")))
        << answers.LastAsked().Text.toStdString();
    EXPECT_TRUE(answers.LastAsked().Details.contains(QStringLiteral("disp-2")));
    EXPECT_EQ(readBytesOf(map), before);

    QFile::remove(lock);
    EXPECT_TRUE(w->miFSaveNewClick());
    EXPECT_EQ(listed(), (QStringList{"A", "C", "NEW"}));
    EXPECT_EQ(answers.Pending(), 0);
    setTurnWaitForTests(-1);
}
