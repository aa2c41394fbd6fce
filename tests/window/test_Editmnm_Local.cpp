// Local schemes that must not be lost: a save that fails half-way, schemes
// named in Russian, names that differ only in case, catalogue entries
// deleted while their scheme is open.

#include "CanvasKeys.h"
#include "MenuChoice.h"
#include "WindowTestSupport.h"
#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "editor/MapFile.h"
#include "editor/SelComp.h"
#include "elements/model/Line.h"
#include "elements/model/MyPoliLine.h"
#include "foundation/BaseOfEd.h"
#include "foundation/GuardedApplication.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexClasses.h"
#include "platform/core/FileAside.h"
#include "platform/core/IniFile.h"
#include "platform/core/TurnLock.h"
#include "support/DeviceFailure.h"
#include "support/OwnTempFiles.h"
#include "support/ReadFailure.h"
#include "support/ShareFolder.h"
#include "support/StatFailure.h"
#include "support/TestSupport.h"
#include "window/Editmnm.h"
#include "window/UNewFile.h"
#include "window/UnitInit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>

#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The details of a file the disk took only part of.
const QRegularExpression kCutFile(QStringLiteral("записано \\d+ байт из \\d+\\.$"));

// Moves Element one step right through its property dialog, as a user
// does: a right click on it opens the dialog, the arrow key takes "X :" one
// further, and "Применить" is clicked.
::testing::AssertionResult nudgeRightByItsDialog(TScriptedAnswerer &Answers, TEditMnemo &W, TControl *Element)
{
    TMSB *box = W.VScrollBox();
    const int left = Element->Left();
    bool shown = false;
    Answers.QueueDialog([&shown](QDialog *d) {
        auto *x = d->findChild<QSpinBox *>(QStringLiteral("seX"));
        QPushButton *apply = nullptr;
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("Применить"))
                apply = b;
        if (!x || !apply)
            return mrCancel;
        shown = true;
        d->show();
        if (!QTest::qWaitForWindowExposed(d))
            return mrCancel;
        QTest::keyClick(x, Qt::Key_Up);
        QTest::mouseClick(apply, Qt::LeftButton);
        return d->result() == QDialog::Accepted ? mrOk : mrCancel;
    });
    W.activateWindow();
    if (!QTest::qWaitForWindowActive(&W))
        return ::testing::AssertionFailure() << "the window is not active";
    QTest::mouseClick(box->viewport(), Qt::RightButton, Qt::NoModifier,
                      QPoint(Element->Left() + 100, Element->Top() + 4));
    if (!shown)
        return ::testing::AssertionFailure() << "no property dialog";
    if (Element->Left() != left + 1)
        return ::testing::AssertionFailure() << "moved from " << left << " to " << Element->Left();
    return ::testing::AssertionSuccess();
}

struct LocalTest : ::testing::Test {
    QTemporaryDir dir;
    TScriptedAnswerer answers;
    static void SetUpTestSuite() { initializeUnits(); }
    void SetUp() override { LocalDir = QFileInfo(dir.path()).canonicalFilePath(); }
    QString path(const QString &name) const { return QDir(LocalDir).filePath(name); }
    // No set-aside copy of a topology stays in Folder.
    static bool noSetAsideIn(const QString &Folder)
    {
        return QDir(Folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tpg.")).isEmpty();
    }
    // Closes the scheme without saving and empties the folder for the next case.
    void closeAndClear(TEditMnemo &w)
    {
        answers.Queue(mrNo);
        EXPECT_TRUE(w.CloseMnemo(true));
        for (const QString &name : QDir(LocalDir).entryList(QDir::Files))
            QFile::remove(path(name));
    }

    void newScheme(TEditMnemo &w, const QString &file, const QString &shortName)
    {
        answers.Queue(newFileAnswer(file, shortName));
        w.mFileNew->trigger();
        ASSERT_TRUE(w.VPanelExist());
        ASSERT_EQ(w.VScrollBox()->Name(), file);
    }
    static void addLine(TMSB *box, int x)
    {
        auto *l = new TLine(box);
        l->SetParent(box);
        l->SetBounds(x, 40, 200, 9);
    }
    // A numbered line, so that a topology can be built over it.
    static void addTopoLine(TMSB *box, int uri, int y)
    {
        auto *l = new TLine(box);
        l->SetParent(box);
        l->SetBounds(40, y, 200, 9);
        l->SetPictBounds(3, 3, 194, 3);
        l->SetURI(uri);
    }
    // Two joined lines and their topology: the drawing a save keeps a block of.
    static void drawWithTopology(TMSB *box)
    {
        addTopoLine(box, 1, 40);
        addTopoLine(box, 2, 120);
        box->BuildTopo();
    }
    // A third line and the topology built again: a new drawing with a block of its own.
    static void redrawWithTopology(TMSB *box)
    {
        addTopoLine(box, 3, 200);
        box->BuildTopo();
    }
    static QByteArray topologyOf(TMSB *box)
    {
        QByteArray block;
        return box->IsTopology(true) && box->SaveTopology(block) ? block : QByteArray();
    }
    static TMnmMenuItem *item(QMenu *menu, const QString &name)
    {
        return qobject_cast<TMnmMenuItem *>(FindMnemoMenuItem(menu, name));
    }
    QStringList sections() const
    {
        QStringList s;
        TMapFile(path(QStringLiteral("Map.mmn"))).ReadSections(s);
        return s;
    }
    // The headline of a save whose scheme file was written but whose
    // catalogue was not.
    static QString catalogueNotWritten(const QString &scheme)
    {
        return QStringLiteral("Файл схемы \"") + QDir::toNativeSeparators(scheme) +
               QStringLiteral("\" сохранен, но каталог схем не записан.");
    }
    int errorsAsked() const
    {
        int n = 0;
        for (const TDialogQuestion &q : answers.Asked())
            n += q.DlgType == mtError;
        return n;
    }
};

} // namespace

TEST_F(LocalTest, AFailedSaveKeepsTheSchemeFileAndTheSchemeOpen)
{
    struct Case {
        const char *what;
        std::function<void(TMSB *)> spoil; // changes the canvas before the save
        long long sizeLimit;               // largest file the disk takes, 0 no limit
    };
    const Case cases[] = {
        {"the writer refuses a polyline",
         [](TMSB *box) {
             auto *p = new TMyPoliLine(box);
             p->SetParent(box);
             p->Add(TPoint{50, 300});
             p->Add(TPoint{MaxStoredCoord + 10, 300});
             p->SetRect();
         },
         0},
        {"the disk is full",
         [](TMSB *box) {
             for (int i = 0; i < 40; ++i)
                 addLine(box, 10 + i);
         },
         64},
        {"the disk fills half-way",
         [](TMSB *box) {
             for (int i = 0; i < 1500; ++i)
                 addLine(box, 10 + i % 500);
         },
         100000},
    };
    for (const bool text : {false, true})
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(text ? "text form" : "binary file");
            auto failing = [&c](const std::function<bool()> &run) {
                std::optional<testsupport::FileSizeLimit> full;
                if (c.sizeLimit)
                    full.emplace(c.sizeLimit);
                return run();
            };
            TEditMnemo w;
            newScheme(w, QStringLiteral("Keep"), QStringLiteral("Хранимая"));
            w.miTextFormat->setChecked(text);
            addLine(w.VScrollBox(), 20);
            ASSERT_TRUE(w.miFSaveNew->isEnabled());
            ASSERT_TRUE(w.miFSaveNewClick());
            const QByteArray good = readBytes(path(QStringLiteral("Keep.mnm")));
            const QByteArray catalogue = readBytes(path(QStringLiteral("Map.mmn")));
            ASSERT_FALSE(good.isEmpty());

            c.spoil(w.VScrollBox());
            const int errors = errorsAsked();
            EXPECT_FALSE(failing([&w] { return w.miFSaveNewClick(); }));
            EXPECT_EQ(errorsAsked(), errors + 1); // it says so, naming the file
            EXPECT_TRUE(answers.LastAsked().Details.startsWith(
                QDir::toNativeSeparators(path(QStringLiteral("Keep.mnm"))) + QStringLiteral("\r\n")))
                << answers.LastAsked().Details.toStdString();
            if (c.sizeLimit) { // and why, in the user's words
                EXPECT_TRUE(answers.LastAsked().Details.contains(kCutFile))
                    << answers.LastAsked().Details.toStdString();
            }
            EXPECT_EQ(readBytes(path(QStringLiteral("Keep.mnm"))), good);
            EXPECT_EQ(readBytes(path(QStringLiteral("Map.mmn"))), catalogue);
            EXPECT_EQ(QDir(LocalDir).entryList(QDir::Files).filter(QStringLiteral("Keep")),
                      (QStringList{QStringLiteral("Keep.mnm")}))
                << "no backup taken, no temporary file left";

            // "Yes, save" at close while the save still fails: the scheme stays open.
            answers.Queue(mrYes);
            EXPECT_FALSE(failing([&w] { return w.CloseMnemo(true); }));
            EXPECT_TRUE(w.VPanelExist());
            EXPECT_EQ(readBytes(path(QStringLiteral("Keep.mnm"))), good);
            answers.Queue(mrNo);
            EXPECT_TRUE(w.CloseMnemo(true));
            QFile::remove(path(QStringLiteral("Keep.mnm")));
            QFile::remove(path(QStringLiteral("Keep.~mn")));
            QFile::remove(path(QStringLiteral("Map.mmn")));
        }
}

TEST_F(LocalTest, ACatalogueTheDiskCannotTakeSaysWhyInRussian)
{
    // A long catalogue and a small scheme: the disk takes the scheme only.
    {
        const auto map = SharedMapFile(path(QStringLiteral("Map.mmn")));
        for (int i = 0; i < 300; ++i) {
            TMapRecordType rec;
            rec.LongName = QStringLiteral("Схема номер %1").arg(i);
            map->SetMapRec(QStringLiteral("S%1").arg(i), rec);
        }
        ASSERT_TRUE(map->UpdateFile());
    }
    const QByteArray catalogue = readBytes(path(QStringLiteral("Map.mmn")));
    ASSERT_GT(catalogue.size(), 30000);
    TEditMnemo w;
    newScheme(w, QStringLiteral("Small"), QStringLiteral("Малая"));
    const int errors = errorsAsked();
    {
        testsupport::FileSizeLimit full(20000);
        EXPECT_FALSE(w.miFSaveNewClick());
    }
    ASSERT_EQ(errorsAsked(), errors + 1);
    EXPECT_EQ(answers.LastAsked().Text, catalogueNotWritten(path(QStringLiteral("Small.mnm"))));
    const QString details = answers.LastAsked().Details;
    EXPECT_TRUE(details.startsWith(path(QStringLiteral("Map.mmn")) + QStringLiteral("\r\n")))
        << details.toStdString();
    EXPECT_TRUE(details.contains(QStringLiteral("записано 20000 байт из "))) << details.toStdString();
    EXPECT_TRUE(details.contains(kCutFile)) << details.toStdString();
    EXPECT_EQ(readBytes(path(QStringLiteral("Map.mmn"))), catalogue);
    answers.Queue(mrNo);
    EXPECT_TRUE(w.CloseMnemo(true));
}

TEST_F(LocalTest, TheSchemeNameAlwaysNamesAWholeFileWhileItIsSaved)
{
    TEditMnemo w;
    newScheme(w, QStringLiteral("Watch"), QStringLiteral("Наблюдаемая"));
    ASSERT_TRUE(w.miFSaveNewClick());
    // Every change of a name in the folder is seen: the scheme's name may
    // only ever be given a new file, never be taken away from the old one.
    const int fd = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_GE(inotify_add_watch(fd, QFile::encodeName(LocalDir).constData(),
                                IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE | IN_CREATE),
              0);
    QStringList gone;
    const auto drain = [&] {
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            for (char *at = buffer; at < buffer + n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(at);
                const QString name = e->len ? QFile::decodeName(e->name) : QString();
                if ((e->mask & (IN_MOVED_FROM | IN_DELETE)) && name == QStringLiteral("Watch.mnm"))
                    gone << name;
                at += sizeof(inotify_event) + e->len;
            }
    };
    for (const bool text : {false, true}) {
        w.miTextFormat->setChecked(text);
        for (int i = 0; i < 10; ++i) {
            const QByteArray before = readBytes(path(QStringLiteral("Watch.mnm")));
            addLine(w.VScrollBox(), 10 + i);
            ASSERT_TRUE(w.miFSaveNewClick());
            drain();
            EXPECT_EQ(readBytes(path(QStringLiteral("Watch.~mn"))), before);
            EXPECT_NE(readBytes(path(QStringLiteral("Watch.mnm"))), before);
        }
    }
    ::close(fd);
    EXPECT_TRUE(gone.isEmpty()) << "the scheme's name was taken from its file " << gone.size() << " times";
    answers.Queue(mrNo);
    EXPECT_TRUE(w.CloseMnemo(true));
}

TEST_F(LocalTest, ASchemeKeptAsALinkIsSavedThroughTheLinkAndStaysListed)
{
    QTemporaryDir shared;
    const QString target = QDir(shared.path()).filePath(QStringLiteral("Linked.mnm"));
    {
        TEditMnemo w;
        newScheme(w, QStringLiteral("Linked"), QStringLiteral("Общая папка"));
        addLine(w.VScrollBox(), 20);
        ASSERT_TRUE(w.miFSaveNewClick());
        answers.Queue(mrNo);
        ASSERT_TRUE(w.CloseWindowMnemo(true));
    }
    // The scheme lives in a shared folder linked into the working one.
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("Linked.mnm")), target));
    ASSERT_TRUE(QFile::link(target, path(QStringLiteral("Linked.mnm"))));
    const QByteArray first = readBytes(target);

    TEditMnemo w;
    TMnmMenuItem *open = item(w.miFOpenLoc, QStringLiteral("Linked"));
    ASSERT_NE(open, nullptr);
    open->trigger();
    ASSERT_TRUE(w.VPanelExist());
    addLine(w.VScrollBox(), 60);
    ASSERT_TRUE(w.miFSaveNewClick());
    const QFileInfo link(path(QStringLiteral("Linked.mnm")));
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(link.symLinkTarget(), QFileInfo(target).absoluteFilePath());
    const QByteArray second = readBytes(target);
    EXPECT_NE(second, first);
    EXPECT_EQ(readBytes(path(QStringLiteral("Linked.~mn"))), first);
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::Files), QStringList{QStringLiteral("Linked.mnm")});

    // Closed and opened again: the entry is there, the scheme the saved one.
    answers.Queue(mrNo);
    ASSERT_TRUE(w.CloseMnemo(true));
    EXPECT_EQ(sections(), QStringList{QStringLiteral("Linked")});
    open = item(w.miFOpenLoc, QStringLiteral("Linked"));
    ASSERT_NE(open, nullptr);
    open->trigger();
    ASSERT_TRUE(w.VPanelExist());
    answers.Queue(mrNo);
    EXPECT_TRUE(w.CloseMnemo(true));
    EXPECT_EQ(readBytes(target), second);
}

TEST_F(LocalTest, ASchemeWhoseLinkLeadsNowhereKeepsItsEntry)
{
    // The scheme lives on a share linked into the working folder.
    QTemporaryDir mounts;
    const QString share = QDir(mounts.path()).filePath(QStringLiteral("share"));
    const QString away = QDir(mounts.path()).filePath(QStringLiteral("unmounted"));
    ASSERT_TRUE(QDir().mkpath(share));
    {
        TEditMnemo w;
        newScheme(w, QStringLiteral("Away"), QStringLiteral("На общем диске"));
        addLine(w.VScrollBox(), 20);
        ASSERT_TRUE(w.miFSaveNewClick());
        answers.Queue(mrNo);
        ASSERT_TRUE(w.CloseWindowMnemo(true));
    }
    const QString target = QDir(share).filePath(QStringLiteral("Away.mnm"));
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("Away.mnm")), target));
    ASSERT_TRUE(QFile::link(target, path(QStringLiteral("Away.mnm"))));
    const QByteArray bytes = readBytes(target);
    const QByteArray catalogue = readBytes(path(QStringLiteral("Map.mmn")));

    TEditMnemo w;
    item(w.miFOpenLoc, QStringLiteral("Away"))->trigger();
    ASSERT_TRUE(w.VPanelExist());
    // The share goes away while the scheme is open.
    ASSERT_TRUE(QDir().rename(share, away));
    answers.SetDefaultAnswer({mrOk, {}, {}, {}});
    EXPECT_FALSE(w.miFSaveNewClick());
    answers.SetDefaultAnswer({mrCancel, {}, {}, {}});
    const std::size_t asked = answers.Asked().size();
    answers.Queue(mrNo); // save in the local folder?
    ASSERT_TRUE(w.CloseWindowMnemo(true));
    EXPECT_EQ(answers.Asked().size(), asked + 1) << answers.LastAsked().Text.toStdString();
    EXPECT_EQ(sections(), QStringList{QStringLiteral("Away")});
    EXPECT_EQ(readBytes(path(QStringLiteral("Map.mmn"))), catalogue);
    TMnmMenuItem *open = item(w.miFOpenLoc, QStringLiteral("Away"));
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isEnabled());

    // A window started while the share is away lists the scheme as well.
    {
        TEditMnemo other;
        TMnmMenuItem *listed = item(other.miFOpenLoc, QStringLiteral("Away"));
        ASSERT_NE(listed, nullptr);
        EXPECT_TRUE(listed->isEnabled());
    }

    // The share is back: the scheme opens from its entry as it was.
    ASSERT_TRUE(QDir().rename(away, share));
    EXPECT_EQ(readBytes(target), bytes);
    open->trigger();
    ASSERT_TRUE(w.VPanelExist());
    answers.Queue(mrNo);
    EXPECT_TRUE(w.CloseMnemo(true));
    EXPECT_EQ(sections(), QStringList{QStringLiteral("Away")});
}

TEST_F(LocalTest, ACyrillicSchemeIsCreatedSavedClosedAndOpenedAgain)
{
    EXPECT_TRUE(TFNewFile::ValidFileName(QStringLiteral("Схема1")));
    EXPECT_TRUE(TFNewFile::ValidFileName(QStringLiteral("_ПС")));
    EXPECT_FALSE(TFNewFile::ValidFileName(QStringLiteral("1Схема")));
    EXPECT_FALSE(TFNewFile::ValidFileName(QStringLiteral("Схема 1")));
    {
        TEditMnemo w;
        newScheme(w, QStringLiteral("Схема1"), QStringLiteral("Подстанция"));
        addLine(w.VScrollBox(), 30);
        ASSERT_TRUE(w.miFSaveNewClick());
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("Схема1.mnm"))));
        answers.Queue(mrNo);
        ASSERT_TRUE(w.CloseWindowMnemo(true));
    }
    EXPECT_EQ(sections(), QStringList{QStringLiteral("Схема1")});
    TEditMnemo w;
    TMnmMenuItem *open = item(w.miFOpenLoc, QStringLiteral("Схема1"));
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->isEnabled());
    open->trigger();
    ASSERT_TRUE(w.VPanelExist());
    EXPECT_EQ(w.VScrollBox()->Name(), QStringLiteral("Схема1"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Подстанция"));
    int lines = 0;
    for (int i = 0; i < w.VScrollBox()->ComponentCount(); ++i)
        lines += dynamic_cast<TLine *>(w.VScrollBox()->Components(i)) != nullptr;
    EXPECT_EQ(lines, 1);
    // The opening is timed under its own counter, the period closed.
    EXPECT_EQ(S_Work, 0);
    ASSERT_TRUE(FBase && FBase->lbStat->count() > 0);
    EXPECT_TRUE(FBase->lbStat->item(0)->text().startsWith(
        QStringLiteral("miFOpenLoc                     | 00001 | ")));
    answers.Queue(mrNo);
    EXPECT_TRUE(w.CloseMnemo(true));
}

TEST_F(LocalTest, AnExceptionFromAHandlerIsShownAndTheProgramGoesOn)
{
    const int before = errorsAsked();
    EXPECT_FALSE(
        DeliverGuarded([]() -> bool { throw EComponentError(QStringLiteral("'x y' is not a valid name")); }));
    ASSERT_EQ(errorsAsked(), before + 1);
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("'x y' is not a valid name"));
    EXPECT_FALSE(DeliverGuarded([]() -> bool { throw std::runtime_error("boom"); }));
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("boom"));
    EXPECT_TRUE(DeliverGuarded([] { return true; }));
    EXPECT_EQ(errorsAsked(), before + 2);
}

TEST_F(LocalTest, ANameTakenInAnotherCaseIsRefused)
{
    TEditMnemo w;
    newScheme(w, QStringLiteral("test1"), QStringLiteral("Первая"));
    ASSERT_TRUE(w.miFSaveNewClick());
    answers.Queue(mrNo);
    ASSERT_TRUE(w.CloseWindowMnemo(true));
    // A catalogue entry without a file is taken as well.
    TMapRecordType rec;
    rec.LongName = QStringLiteral("Без файла");
    SharedMapFile(path(QStringLiteral("Map.mmn")))->UpdateMapRec(QStringLiteral("Pending"), rec);

    for (const char *name : {"TEST1", "Test1", "test1", "PENDING"}) {
        EXPECT_TRUE(SchemeNameTaken(LocalDir, QString::fromLatin1(name))) << name;
        answers.Queue(newFileAnswer(QString::fromLatin1(name), QStringLiteral("Вторая")));
        w.mFileNew->trigger();
        EXPECT_FALSE(w.VPanelExist()) << name; // OK stayed disabled
    }
    EXPECT_FALSE(SchemeNameTaken(LocalDir, QStringLiteral("test2")));
    EXPECT_EQ(sections(), (QStringList{QStringLiteral("test1"), QStringLiteral("Pending")}));
}

TEST_F(LocalTest, DeletingAnEntryClosesItsSchemeEverywhereOrNothing)
{
    TEditMnemo w1, w2;
    newScheme(w1, QStringLiteral("Both"), QStringLiteral("Общая"));
    ASSERT_TRUE(w1.miFSaveNewClick());
    item(w2.miFOpenLoc, QStringLiteral("Both"))->trigger();
    ASSERT_TRUE(w2.VPanelExist());

    // The other window refuses to close: the entry, the file and both schemes stay.
    answers.Queue(mrOk).Queue(mrNo).Queue(mrCancel);
    w1.FileDelete(item(w1.mFileDelete, QStringLiteral("Both")));
    EXPECT_FALSE(w1.VPanelExist());
    EXPECT_TRUE(w2.VPanelExist());
    EXPECT_NE(w2.CurMenuItem(), nullptr);
    EXPECT_EQ(sections(), QStringList{QStringLiteral("Both")});
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Both.mnm"))));

    // The own window's close cancelled: nothing changes.
    answers.Queue(mrOk).Queue(mrCancel);
    w2.FileDelete(item(w2.mFileDelete, QStringLiteral("Both")));
    EXPECT_TRUE(w2.VPanelExist());
    EXPECT_NE(w2.CurMenuItem(), nullptr);
    EXPECT_EQ(sections(), QStringList{QStringLiteral("Both")});

    // Closed there: the entry goes from every window; the file is kept on request.
    answers.Queue(mrOk).Queue(mrNo).Queue(mrCancel);
    w1.FileDelete(item(w1.mFileDelete, QStringLiteral("Both")));
    EXPECT_FALSE(w2.VPanelExist());
    EXPECT_TRUE(sections().isEmpty());
    EXPECT_EQ(item(w2.miFOpenLoc, QStringLiteral("Both")), nullptr);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Both.mnm"))));
}

TEST_F(LocalTest, ASaveWithoutACatalogueEntryAddsItAgain)
{
    TEditMnemo w1, w2;
    newScheme(w1, QStringLiteral("Lost"), QStringLiteral("Потерянная"));
    ASSERT_TRUE(w1.miFSaveNewClick());
    // An older catalogue writer dropped the entry under the open scheme.
    w2.MapMnemo->DeleteFromMap(item(w2.miFOpenLoc, QStringLiteral("Lost")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(w1.CurMenuItem(), nullptr);
    EXPECT_TRUE(sections().isEmpty());

    addLine(w1.VScrollBox(), 50);
    EXPECT_TRUE(w1.miFSaveNewClick());
    EXPECT_EQ(sections(), QStringList{QStringLiteral("Lost")});
    ASSERT_NE(w1.CurMenuItem(), nullptr);
    EXPECT_TRUE(w1.CurMenuItem()->isEnabled());
    for (TEditMnemo *w : {&w1, &w2})
        EXPECT_NE(item(w->miFOpenLoc, QStringLiteral("Lost")), nullptr);
    TMapRecordType rec;
    TMapFile(path(QStringLiteral("Map.mmn"))).GetMapRec(QStringLiteral("Lost"), rec);
    EXPECT_EQ(rec.LongName, QStringLiteral("Потерянная"));
    answers.Queue(mrNo);
    EXPECT_TRUE(w1.CloseMnemo(true));
}

TEST_F(LocalTest, TheParametersDialogSetsBothSchemeFontsAndWindowsStartInMillimetres)
{
    TEditMnemo w;
    EXPECT_TRUE(w.miMetricCoord->isChecked());
    EXPECT_FALSE(w.miPixelsCoord->isChecked());
    EXPECT_EQ(w.CoordUnit(), int(cuMetric));
    w.miPixelsCoord->trigger();
    EXPECT_EQ(w.CoordUnit(), int(cuPixels));
    EXPECT_EQ(CurCoordUnit, cuPixels);
    w.miMetricCoord->trigger();
    EXPECT_EQ(CurCoordUnit, cuMetric);

    auto chooseFont = [](const QString &family, int size, bool bold) {
        return [=](QDialog *d) {
            auto *f = dynamic_cast<QFontDialog *>(d);
            if (!f)
                return mrCancel;
            QFont font(family, size);
            font.setBold(bold);
            f->setCurrentFont(font);
            return mrOk;
        };
    };
    answers.QueueDialog([](QDialog *d) {
        auto *f = dynamic_cast<TFNewFile *>(d);
        if (!f)
            return mrCancel;
        f->MaskEdit1->setText(QStringLiteral("Fonts"));
        f->Edit1->setText(QStringLiteral("Шрифты"));
        f->pnTextFont->click();
        f->pnPictFont->click();
        f->OKBtn->click();
        return f->result() == QDialog::Accepted ? mrOk : mrCancel;
    });
    answers.QueueDialog(chooseFont(QStringLiteral("Liberation Serif"), 14, false));
    answers.QueueDialog(chooseFont(QStringLiteral("Liberation Sans"), 10, true));
    w.mFileNew->trigger();
    ASSERT_TRUE(w.VPanelExist());
    TMSB *box = w.VScrollBox();
    EXPECT_EQ(box->Font()->Size(), 14);
    EXPECT_FALSE(box->Font()->Style().contains(fsBold));
    EXPECT_EQ(box->FontIn()->Size(), 10);
    EXPECT_TRUE(box->FontIn()->Style().contains(fsBold));
    // Both fonts are stored with the scheme.
    ASSERT_TRUE(w.miFSaveNewClick());
    answers.Queue(mrNo);
    ASSERT_TRUE(w.CloseWindowMnemo(true));
    item(w.miFOpenLoc, QStringLiteral("Fonts"))->trigger();
    ASSERT_TRUE(w.VPanelExist());
    EXPECT_EQ(w.VScrollBox()->Font()->Size(), 14);
    EXPECT_EQ(w.VScrollBox()->FontIn()->Size(), 10);
    EXPECT_TRUE(w.VScrollBox()->FontIn()->Style().contains(fsBold));
    answers.Queue(mrNo);
    EXPECT_TRUE(w.CloseMnemo(true));
}

TEST_F(LocalTest, ADeviceThatFailsAtTheSyncOrCloseIsAFailedSaveOfEachFileOfTheScheme)
{
    using testsupport::DeviceFailure;
    // A save syncs the scheme, the topology and the catalogue, in that order.
    const struct {
        const char *what;
        bool text;
        DeviceFailure::TCall call;
        int at;
        const char *box;      // the error box's text; none: the catalogue's
        const char *detailed; // the file the details name first, if any
    } cases[] = {
        {"the scheme", false, DeviceFailure::Sync, 1, "Ошибка создания файла.", "Dev.mnm"},
        {"the scheme in text form", true, DeviceFailure::Sync, 1, "Ошибка создания файла.", "Dev.mnm"},
        {"the scheme on a share failing at the close", false, DeviceFailure::Close, 1,
         "Ошибка создания файла.", "Dev.mnm"},
        {"the topology", false, DeviceFailure::Sync, 2, "Ошибка создания файла топологии.", nullptr},
        {"the catalogue", false, DeviceFailure::Sync, 3, nullptr, "Map.mmn"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TEditMnemo w;
        newScheme(w, QStringLiteral("Dev"), QStringLiteral("Устройство"));
        w.miTextFormat->setChecked(c.text);
        drawWithTopology(w.VScrollBox());
        ASSERT_TRUE(w.miFSaveNewClick());
        const QByteArray scheme = readBytes(path(QStringLiteral("Dev.mnm")));
        const QByteArray catalogue = readBytes(path(QStringLiteral("Map.mmn")));
        const QByteArray topology = readBytes(path(QStringLiteral("Dev.tpg")));
        ASSERT_EQ(topology, topologyOf(w.VScrollBox()));

        redrawWithTopology(w.VScrollBox());
        const int errors = errorsAsked();
        bool saved = false;
        {
            DeviceFailure failing(c.call, c.at);
            saved = w.miFSaveNewClick();
        }
        ASSERT_EQ(errorsAsked(), errors + 1) << "the failure is said";
        EXPECT_EQ(answers.LastAsked().Text,
                  c.box ? QString::fromUtf8(c.box) : catalogueNotWritten(path(QStringLiteral("Dev.mnm"))));
        const QString why = deviceErrorText(EIO);
        if (c.detailed)
            EXPECT_EQ(answers.LastAsked().Details,
                      QDir::toNativeSeparators(path(QString::fromUtf8(c.detailed))) + QStringLiteral("\r\n") +
                          why);
        else
            EXPECT_EQ(answers.LastAsked().Details, why);
        if (c.at == 1) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(readBytes(path(QStringLiteral("Dev.mnm"))), scheme);
            EXPECT_EQ(readBytes(path(QStringLiteral("Dev.tpg"))), topology)
                << "the old drawing keeps its topology";
        } else {
            EXPECT_NE(readBytes(path(QStringLiteral("Dev.mnm"))), scheme);
        }
        if (c.at == 2) {
            EXPECT_TRUE(saved) << "the scheme itself is saved";
            EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Dev.tpg"))));
        }
        if (c.at == 3) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(readBytes(path(QStringLiteral("Map.mmn"))), catalogue);
        }
        EXPECT_TRUE(noSetAsideIn(LocalDir));
        closeAndClear(w);
    }
}

// A save stopped (killed) anywhere after the new drawing took the scheme's
// name leaves no topology of the old drawing that the next opening takes.
TEST_F(LocalTest, AStopAfterTheSchemeIsNewNeverLeavesTheOldTopologyBesideIt)
{
    using testsupport::DeviceFailure;
    const struct {
        const char *what;
        bool rebuilt; // the new drawing has its own topology
        int at;       // the sync the process stops at
    } cases[] = {
        {"no topology, stopped at the catalogue", false, 2},
        {"its own topology, stopped at the topology", true, 2},
        {"its own topology, stopped at the catalogue", true, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TEditMnemo w;
        newScheme(w, QStringLiteral("Stop"), QStringLiteral("Остановленная"));
        w.miWarnNotTopo->setChecked(false);
        drawWithTopology(w.VScrollBox());
        ASSERT_TRUE(w.miFSaveNewClick());
        const QByteArray scheme = readBytes(path(QStringLiteral("Stop.mnm")));
        const QByteArray old = readBytes(path(QStringLiteral("Stop.tpg")));
        ASSERT_FALSE(old.isEmpty());

        addTopoLine(w.VScrollBox(), 3, 200);
        if (c.rebuilt)
            w.VScrollBox()->BuildTopo();
        else
            w.VScrollBox()->DropTopology();
        const QByteArray fresh = topologyOf(w.VScrollBox());
        EXPECT_EXIT(
            {
                DeviceFailure stop(DeviceFailure::Sync, c.at, DeviceFailure::Stop);
                w.miFSaveNewClick();
            },
            ::testing::ExitedWithCode(0), "");
        ASSERT_NE(readBytes(path(QStringLiteral("Stop.mnm"))), scheme) << "the new drawing has the name";
        const QString tpg = path(QStringLiteral("Stop.tpg"));
        EXPECT_TRUE(!QFileInfo::exists(tpg) || (c.rebuilt && readBytes(tpg) == fresh));

        answers.Queue(mrNo);
        ASSERT_TRUE(w.CloseMnemo(true));
        item(w.miFOpenLoc, QStringLiteral("Stop"))->trigger();
        ASSERT_TRUE(w.VPanelExist());
        const QByteArray opened = topologyOf(w.VScrollBox());
        EXPECT_NE(opened, old) << "the old drawing's block was taken";
        EXPECT_TRUE(opened.isEmpty() || opened == fresh);
        answers.Queue(mrNo);
        ASSERT_TRUE(w.CloseMnemo(true));
        for (const QString &name : QDir(LocalDir).entryList(QDir::Files))
            QFile::remove(path(name));
    }
}

namespace
{
QString schemeAway;
// Before the scheme takes its name, a folder takes it: the commit fails.
int blockTheSchemeName(int fd)
{
    const QString scheme = schemeAway.left(schemeAway.size() - 5);
    if (QFileInfo(scheme).isFile()) {
        QFile::rename(scheme, schemeAway);
        QDir().mkpath(scheme + QStringLiteral("/inner"));
    }
    return ::fsync(fd);
}
} // namespace

TEST_F(LocalTest, ASchemeThatCannotTakeItsNameLeavesTheOldTopologyInPlace)
{
    TEditMnemo w;
    newScheme(w, QStringLiteral("Back"), QStringLiteral("Возврат"));
    drawWithTopology(w.VScrollBox());
    ASSERT_TRUE(w.miFSaveNewClick());
    const QByteArray old = readBytes(path(QStringLiteral("Back.tpg")));
    ASSERT_FALSE(old.isEmpty());
    redrawWithTopology(w.VScrollBox());
    schemeAway = path(QStringLiteral("Back.mnm.away"));
    setDeviceCallsForTests({&blockTheSchemeName, nullptr});
    const bool saved = w.miFSaveNewClick();
    setDeviceCallsForTests({});
    EXPECT_FALSE(saved);
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Ошибка создания файла."));
    EXPECT_EQ(readBytes(path(QStringLiteral("Back.tpg"))), old);
    EXPECT_TRUE(noSetAsideIn(LocalDir));
    QDir(path(QStringLiteral("Back.mnm"))).removeRecursively();
    ASSERT_TRUE(QFile::rename(schemeAway, path(QStringLiteral("Back.mnm"))));
    answers.Queue(mrNo);
    EXPECT_TRUE(w.CloseMnemo(true));
}

namespace
{
bool failPutBack = false;
int renames = 0;
// The second rename of a file set aside is the one that gives it back.
int renameFailingPutBack(const char *from, const char *to)
{
    if (failPutBack && ++renames == 2) {
        errno = EIO;
        return -1;
    }
    return ::rename(from, to);
}
} // namespace

// The box of a failed save runs the event loop, where an autosave may write
// the scheme and its topology: the old topology is back before it.
TEST_F(LocalTest, AFailedCommitGivesTheOldTopologyBackBeforeItsBox)
{
    for (const bool notBack : {false, true}) {
        SCOPED_TRACE(notBack ? "the old topology cannot be given back" : "the old topology is given back");
        TEditMnemo w;
        newScheme(w, QStringLiteral("Back"), QStringLiteral("Возврат"));
        drawWithTopology(w.VScrollBox());
        ASSERT_TRUE(w.miFSaveNewClick());
        const QString tpg = path(QStringLiteral("Back.tpg"));
        const QByteArray old = readBytes(tpg);
        ASSERT_FALSE(old.isEmpty());
        redrawWithTopology(w.VScrollBox());
        const QByteArray fresh = topologyOf(w.VScrollBox());

        schemeAway = path(QStringLiteral("Back.mnm.away"));
        failPutBack = notBack;
        renames = 0;
        std::optional<QByteArray> shown; // the topology file while the box is up
        bool autosaved = false;
        TDialogAnswer box;
        box.OnDialog = [&](QDialog *) {
            if (QFileInfo(tpg).isFile())
                shown = readBytes(tpg);
            // An autosave answered meanwhile, once the scheme's name is free again.
            setDeviceCallsForTests({});
            QDir(path(QStringLiteral("Back.mnm"))).removeRecursively();
            QFile::rename(schemeAway, path(QStringLiteral("Back.mnm")));
            autosaved = w.miFSaveNewClick();
            return mrOk;
        };
        answers.Queue(box);
        setDeviceCallsForTests({&blockTheSchemeName, nullptr, &renameFailingPutBack});
        const bool saved = w.miFSaveNewClick();
        setDeviceCallsForTests({});
        EXPECT_FALSE(saved);
        EXPECT_EQ(answers.Pending(), 0);
        EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Ошибка создания файла."));
        EXPECT_TRUE(autosaved);
        if (notBack) {
            EXPECT_FALSE(shown.has_value());
            EXPECT_TRUE(answers.LastAsked().Details.endsWith(QDir::toNativeSeparators(tpg) +
                                                             QStringLiteral("\r\n") +
                                                             QString::fromLocal8Bit(std::strerror(EIO))))
                << answers.LastAsked().Details.toStdString();
        } else {
            EXPECT_EQ(shown, std::optional<QByteArray>(old))
                << "the old drawing has its topology under the box";
        }
        EXPECT_EQ(readBytes(tpg), fresh) << "the autosave's topology stays";
        EXPECT_TRUE(noSetAsideIn(LocalDir));
        closeAndClear(w);
    }
}

// An element moved one step by "Сдвиг вправо" leaves the saved topology
// behind the drawing: the save that would drop it asks the missing-topology
// question first, while the topology file is still there; a save with
// nothing moved asks nothing and keeps the file. The step is taken by the
// key, which the canvas notes, and through the element's property dialog,
// which gives the element its copy's place without the canvas noting it:
// the save judges both by the whole drawing.
TEST_F(LocalTest, ASaveThatWouldDropTheTopologyAsksBeforeItsFileGoes)
{
    for (const TMovedSave &c : MovedSaves)
        for (const bool byDialog : {false, true}) {
            if (byDialog && !c.moved)
                continue;
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(byDialog ? "moved through its property dialog" : "moved by the key");
            TEditMnemo w;
            w.resize(900, 700);
            w.show();
            newScheme(w, QStringLiteral("Moved"), QStringLiteral("Сдвинутая"));
            TMSB *box = w.VScrollBox();
            ASSERT_EQ(box->Status(), msStation);
            w.miWarnNotTopo->setChecked(c.warn);
            drawWithTopology(box);
            const std::size_t before = answers.Asked().size();
            ASSERT_TRUE(w.miFSaveNewClick());
            ASSERT_EQ(answers.Asked().size(), before) << "a topology that fits asks nothing";
            const QString tpg = path(QStringLiteral("Moved.tpg"));
            const QByteArray saved = readBytes(tpg);
            ASSERT_FALSE(saved.isEmpty());
            // Opened again, with its topology from the file.
            answers.Queue(mrNo);
            ASSERT_TRUE(w.CloseMnemo(true));
            item(w.miFOpenLoc, QStringLiteral("Moved"))->trigger();
            ASSERT_TRUE(w.VPanelExist());
            box = w.VScrollBox();
            ASSERT_EQ(topologyOf(box), saved);

            auto *line = dynamic_cast<TLine *>(box->GetResource(1));
            ASSERT_NE(line, nullptr);
            const int left = line->Left();
            if (c.moved) {
                ASSERT_TRUE(byDialog ? nudgeRightByItsDialog(answers, w, line) : nudgeRightByTheKey(w, line));
            }
            std::optional<QByteArray> whenAsked; // the topology file as the question found it
            if (c.answer != mrNone)
                answers.QueueDialog([&](QDialog *) {
                    whenAsked = readBytes(tpg);
                    return c.answer;
                });
            const std::size_t asked = answers.Asked().size();
            w.miFSaveNew->trigger();
            EXPECT_EQ(answers.Pending(), 0);
            if (c.answer == mrNone) {
                EXPECT_EQ(answers.Asked().size(), asked);
            } else {
                ASSERT_EQ(answers.Asked().size(), asked + 1);
                EXPECT_EQ(answers.LastAsked().Text, MissingTopologyQuestion);
                EXPECT_EQ(whenAsked, std::optional<QByteArray>(saved)) << "asked before the file goes";
            }
            if (!c.moved) {
                EXPECT_EQ(readBytes(tpg), saved);
            } else if (c.answer != mrYes) {
                EXPECT_FALSE(QFileInfo::exists(tpg)) << "the old drawing's topology is not the moved one's";
            }
            if (c.answer == mrYes) {
                const QByteArray built = topologyOf(box);
                ASSERT_FALSE(built.isEmpty());
                EXPECT_NE(built, saved);
                EXPECT_EQ(readBytes(tpg), built) << "the topology of the moved line is written";
            }
            EXPECT_EQ(line->Left(), left + (c.moved ? 1 : 0));
            closeAndClear(w);
        }
}

// A station scheme saved with its topology and opened while its topology
// file cannot be read (a link loop, a disk that fails the read): the failed
// read is said at the open, and the save, with the warning on or off, asks
// no missing-topology question, keeps the file as it is and says why.
TEST_F(LocalTest, ATopologyFileThatCouldNotBeReadIsSaidAndKeptBySaves)
{
    const struct {
        const char *what;
        bool loop; // else the reads of the file fail
        bool warn; // "Предупреждать об отсутствии топологии"
    } cases[] = {
        {"a link loop, the warning off", true, false},
        {"a link loop, the warning on", true, true},
        {"a failing read, the warning off", false, false},
        {"a failing read, the warning on", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TEditMnemo w;
        w.resize(900, 700);
        w.show();
        newScheme(w, QStringLiteral("Held"), QStringLiteral("Удержанная"));
        ASSERT_EQ(w.VScrollBox()->Status(), msStation);
        w.miWarnNotTopo->setChecked(c.warn);
        drawWithTopology(w.VScrollBox());
        ASSERT_TRUE(w.miFSaveNewClick());
        const QString tpg = path(QStringLiteral("Held.tpg"));
        const QByteArray saved = readBytes(tpg);
        ASSERT_FALSE(saved.isEmpty());
        answers.Queue(mrNo);
        ASSERT_TRUE(w.CloseMnemo(true));
        std::optional<testsupport::ReadFailure> failing;
        if (c.loop) {
            ASSERT_TRUE(QFile::remove(tpg));
            ASSERT_EQ(::symlink("Held.tpg", QFile::encodeName(tpg).constData()), 0);
        } else {
            failing.emplace(tpg, testsupport::ReadFailure::Read);
        }
        const auto saidOf = [&](const char *what) {
            const QString text = answers.LastAsked().Text;
            return text.contains(QDir::toNativeSeparators(tpg)) && text.contains(QString::fromUtf8(what));
        };

        const std::size_t opened = answers.Asked().size();
        item(w.miFOpenLoc, QStringLiteral("Held"))->trigger();
        ASSERT_TRUE(w.VPanelExist());
        ASSERT_EQ(answers.Asked().size(), opened + 1);
        EXPECT_TRUE(saidOf("не удалось прочитать")) << answers.LastAsked().Text.toStdString();
        EXPECT_FALSE(w.VScrollBox()->IsTopology(false));

        const std::size_t saving = answers.Asked().size();
        w.miFSaveNew->trigger();
        ASSERT_EQ(answers.Asked().size(), saving + 1) << "no missing-topology question";
        EXPECT_TRUE(saidOf("не записан")) << answers.LastAsked().Text.toStdString();
        failing.reset();
        if (c.loop) {
            EXPECT_EQ(QFileInfo(tpg).symLinkTarget(), tpg) << "the link stays as it was";
        } else {
            EXPECT_EQ(readBytes(tpg), saved);
        }
        closeAndClear(w);
    }
}

// A scheme file that cannot be looked at (a share) is missing neither to
// its open nor to the deletion of its entry, which asks about the file.
TEST_F(LocalTest, ASchemeFileThatCannotBeLookedAtOpensAndIsAskedAboutAtItsDeletion)
{
    TEditMnemo w;
    w.resize(900, 700);
    w.show();
    newScheme(w, QStringLiteral("Look"), QStringLiteral("Осмотр"));
    addLine(w.VScrollBox(), 10);
    ASSERT_TRUE(w.miFSaveNewClick());
    answers.Queue(mrNo);
    ASSERT_TRUE(w.CloseMnemo(true));
    const QString mnm = path(QStringLiteral("Look.mnm"));
    std::optional<testsupport::StatFailure> look(std::in_place, mnm);

    const std::size_t before = answers.Asked().size();
    item(w.miFOpenLoc, QStringLiteral("Look"))->trigger();
    EXPECT_EQ(answers.Asked().size(), before) << "not missing";
    ASSERT_TRUE(w.VPanelExist());
    EXPECT_EQ(w.VScrollBox()->Name(), QStringLiteral("Look"));

    answers.Queue(mrOk); // the entry goes
    answers.Queue(mrNo); // the open scheme is closed unsaved
    answers.Queue(mrOk); // and the file goes
    item(w.mFileDelete, QStringLiteral("Look"))->trigger();
    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Внимание! Файл \"") + QDir::toNativeSeparators(mnm) +
                                            QStringLiteral("\" будет удален!"));
    look.reset();
    EXPECT_FALSE(QFileInfo::exists(mnm));
}

// A topology kept in another folder through a link: the scheme is saved
// whatever happens there, and no block of the old drawing stays reachable.
TEST_F(LocalTest, ALinkedTopologyNeverFailsTheSaveAndStaysALinkWhereItsTargetCanChange)
{
    using testsupport::DeviceFailure;
    const struct {
        const char *what;
        DeviceFailure::TCall call;
        int at;
        int error;
        bool linkStays;
        bool said; // an error box
    } cases[] = {
        // The scheme's sync comes first, the new block's second.
        {"the new block cannot be written", DeviceFailure::Sync, 2, EIO, true, true},
        // The first rename is the one that takes the target from its name.
        {"the target's folder takes no change", DeviceFailure::Rename, 1, EROFS, false, true},
        {"the target's folder is closed to the user", DeviceFailure::Rename, 1, EACCES, false, true},
        {"the target is a file that takes no change", DeviceFailure::Rename, 1, EPERM, false, true},
        // The target can change: its old block goes through the link.
        {"the device fails at the target's rename", DeviceFailure::Rename, 1, EIO, true, false},
        {"the target's disk is full at its rename", DeviceFailure::Rename, 1, ENOSPC, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir shared;
        const QString target = QDir(shared.path()).filePath(QStringLiteral("Linked.tpg"));
        const QString tpg = path(QStringLiteral("Linked.tpg"));
        TEditMnemo w;
        newScheme(w, QStringLiteral("Linked"), QStringLiteral("Связанная"));
        drawWithTopology(w.VScrollBox());
        ASSERT_TRUE(w.miFSaveNewClick());
        const QByteArray old = readBytes(tpg);
        ASSERT_FALSE(old.isEmpty());
        ASSERT_TRUE(QFile::rename(tpg, target));
        ASSERT_TRUE(QFile::link(target, tpg));
        const QByteArray scheme = readBytes(path(QStringLiteral("Linked.mnm")));

        redrawWithTopology(w.VScrollBox());
        const QByteArray fresh = topologyOf(w.VScrollBox());
        const int errors = errorsAsked();
        bool saved = false;
        {
            DeviceFailure failing(c.call, c.at, DeviceFailure::Fail, c.error);
            saved = w.miFSaveNewClick();
        }
        EXPECT_TRUE(saved) << "the scheme is saved";
        EXPECT_NE(readBytes(path(QStringLiteral("Linked.mnm"))), scheme);
        const int said = c.said ? 1 : 0;
        ASSERT_EQ(errorsAsked(), errors + said);
        if (c.said) {
            EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Ошибка создания файла топологии."));
        }
        if (c.linkStays) {
            EXPECT_TRUE(QFileInfo(tpg).isSymLink());
            if (c.said)
                EXPECT_FALSE(QFileInfo::exists(target)) << "the old block went from the target";
            else
                EXPECT_EQ(readBytes(target), fresh) << "the new block went through the link";
            ASSERT_TRUE(w.miFSaveNewClick());
            EXPECT_EQ(errorsAsked(), errors + said);
            EXPECT_TRUE(QFileInfo(tpg).isSymLink()) << "the next save writes through the link";
            EXPECT_EQ(readBytes(target), fresh);
        } else {
            EXPECT_EQ(answers.LastAsked().Details, QDir::toNativeSeparators(target) + QStringLiteral("\r\n") +
                                                       QString::fromLocal8Bit(std::strerror(c.error)));
            EXPECT_FALSE(QFileInfo(tpg).isSymLink()) << "a target that cannot change takes its link away";
            EXPECT_FALSE(QFileInfo::exists(tpg)) << "no block is written in the link's place";
        }
        EXPECT_TRUE(QDir(LocalDir)
                        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden)
                        .filter(QStringLiteral(".tpg."))
                        .isEmpty());
        EXPECT_TRUE(noSetAsideIn(shared.path()));

        answers.Queue(mrNo);
        ASSERT_TRUE(w.CloseMnemo(true));
        item(w.miFOpenLoc, QStringLiteral("Linked"))->trigger();
        ASSERT_TRUE(w.VPanelExist());
        const QByteArray opened = topologyOf(w.VScrollBox());
        EXPECT_NE(opened, old) << "the old drawing's block was taken";
        answers.Queue(mrNo);
        ASSERT_TRUE(w.CloseMnemo(true));
        for (const QString &name :
             QDir(LocalDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            QFile::remove(path(name));
    }
}

// A stop between setting the old topology aside and dropping it, or a drop
// that failed, left it under a name of the program's own: the next good save
// removes those whose maker is gone, and no name a user may have given.
TEST_F(LocalTest, ASavedSchemeRemovesWhatEarlierSetAsidesOfItsTopologyLeft)
{
    const long long gone = testsupport::endedProcessId();
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "a linked topology" : "a topology in the working folder");
        QTemporaryDir shared;
        TEditMnemo w;
        newScheme(w, QStringLiteral("Left"), QStringLiteral("Оставленная"));
        drawWithTopology(w.VScrollBox());
        ASSERT_TRUE(w.miFSaveNewClick());
        if (linked) {
            const QString target = QDir(shared.path()).filePath(QStringLiteral("Away.tpg"));
            ASSERT_TRUE(QFile::rename(path(QStringLiteral("Left.tpg")), target));
            ASSERT_TRUE(QFile::link(target, path(QStringLiteral("Left.tpg"))));
        }
        // Beside the topology, and beside its link's target.
        QList<std::pair<QDir, QString>> places{{QDir(LocalDir), QStringLiteral("Left.tpg")}};
        if (linked)
            places.append({QDir(shared.path()), QStringLiteral("Away.tpg")});
        QStringList left, kept;
        for (const auto &place : places) {
            const QDir &at = place.first;
            const QString &base = place.second;
            const auto own = [&base](qint64 pid, const char *hex, const QString &of = {},
                                     const QString &machine = ownMachineMark()) {
                return QFileInfo(testsupport::ownLeftoverName(of.isEmpty() ? base : of, pid, hex, machine))
                    .fileName();
            };
            // What stopped writers left of other files in the folder goes too.
            const QStringList leftHere{own(gone, "0123abcd"), own(gone, "89abcdef"),
                                       own(gone, "0123abcd", QStringLiteral("Other.tpg")),
                                       own(gone, "0123abcd", QStringLiteral("Left.tp"))};
            const QStringList keptHere{
                base + QStringLiteral(".0123abcd"),                        // the old pattern: a user's now
                base + QStringLiteral(".20241231"),                        // a user's dated copy
                own(gone, "0123abcd", {}, QStringLiteral("0123456789ab")), // another machine's
                QStringLiteral(".%1.~mnemoedit.%2.0123abcd").arg(base).arg(gone), // no machine
                QStringLiteral("keep")};
            for (const QString &name : keptHere)
                ASSERT_TRUE(writeFileWhole(at.filePath(name), "kept"));
            // Put there as a stopped writer left them: no save of the
            // program's own, which would take them, makes them.
            for (const QString &name : {leftHere[0], leftHere[2], leftHere[3]}) {
                QFile planted(at.filePath(name));
                ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
                ASSERT_EQ(planted.write("old block"), 9);
            }
            // The link itself taken aside: it goes, what it leads to stays.
            ASSERT_TRUE(QFile::link(at.filePath(QStringLiteral("keep")), at.filePath(leftHere[1])));
            for (const QString &name : leftHere)
                left << at.filePath(name);
            for (const QString &name : keptHere)
                kept << at.filePath(name);
        }

        redrawWithTopology(w.VScrollBox());
        ASSERT_TRUE(w.miFSaveNewClick());
        for (const QString &name : left)
            EXPECT_FALSE(QFileInfo(name).exists() || QFileInfo(name).isSymLink()) << name.toStdString();
        for (const QString &name : kept)
            EXPECT_EQ(readBytes(name), QByteArray("kept")) << name.toStdString();
        EXPECT_EQ(readBytes(path(QStringLiteral("Left.tpg"))), topologyOf(w.VScrollBox()));
        answers.Queue(mrNo);
        ASSERT_TRUE(w.CloseMnemo(true));
        for (const QString &name :
             QDir(LocalDir).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
            QFile::remove(path(name));
    }
}

// Two savers of one topology at once (a second instance of the program, or
// a second working folder linked to the same target): the old block one of
// them has set aside survives the other's clean-up, so its put-back finds it.
TEST_F(LocalTest, ASetAsideAnotherSaverWaitsOnSurvivesTheCleanUp)
{
    for (const bool otherProcess : {true, false}) {
        SCOPED_TRACE(otherProcess ? "a saver in another process" : "a saver in this process");
        QTemporaryDir shared;
        QTemporaryDir second;
        TEditMnemo w;
        newScheme(w, QStringLiteral("Two"), QStringLiteral("Двойная"));
        drawWithTopology(w.VScrollBox());
        ASSERT_TRUE(w.miFSaveNewClick());
        const QString target = QDir(shared.path()).filePath(QStringLiteral("Two.tpg"));
        const QString otherLink = QDir(second.path()).filePath(QStringLiteral("Two.tpg"));
        ASSERT_TRUE(QFile::rename(path(QStringLiteral("Two.tpg")), target));
        ASSERT_TRUE(QFile::link(target, path(QStringLiteral("Two.tpg"))));
        ASSERT_TRUE(QFile::link(target, otherLink));
        redrawWithTopology(w.VScrollBox());

        bool putBack = false;
        if (otherProcess) {
            int ready[2], go[2];
            ASSERT_EQ(::pipe(ready), 0);
            ASSERT_EQ(::pipe(go), 0);
            const pid_t saver = ::fork();
            if (saver == 0) {
                // Sets the old block aside, waits for the word, puts it back.
                ::close(ready[0]);
                ::close(go[1]);
                TFileAside pending(otherLink);
                char c = pending.Ok() ? 1 : 0;
                (void)!::write(ready[1], &c, 1);
                (void)!::read(go[0], &c, 1);
                ::_exit(pending.PutBack() ? 0 : 1);
            }
            ::close(ready[1]);
            ::close(go[0]);
            char c = 0;
            const bool aside = ::read(ready[0], &c, 1) == 1 && c == 1;
            const bool saved = aside && w.miFSaveNewClick();
            ::close(go[1]); // the word
            ::close(ready[0]);
            int status = 0;
            ::waitpid(saver, &status, 0);
            EXPECT_TRUE(aside);
            EXPECT_TRUE(saved);
            putBack = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        } else {
            TFileAside pending(otherLink);
            ASSERT_TRUE(pending.Ok());
            EXPECT_TRUE(w.miFSaveNewClick());
            putBack = pending.PutBack();
        }
        EXPECT_TRUE(putBack) << "the other saver's old block was gone";
        EXPECT_TRUE(QFileInfo(target).isFile());
        EXPECT_TRUE(noSetAsideIn(shared.path()));
        answers.Queue(mrNo);
        ASSERT_TRUE(w.CloseMnemo(true));
        for (const QString &name :
             QDir(LocalDir).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
            QFile::remove(path(name));
    }
}

TEST_F(LocalTest, ASchemeFileThatCannotBeCreatedIsNamedInTheDetails)
{
    TEditMnemo w;
    newScheme(w, QStringLiteral("Gone"), QStringLiteral("Недоступная"));
    ASSERT_TRUE(w.miFSaveNewClick());
    // The scheme is kept on a share that is away.
    const QString scheme = path(QStringLiteral("Gone.mnm"));
    ASSERT_TRUE(QFile::remove(scheme));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("away/Gone.mnm")), scheme));
    addLine(w.VScrollBox(), 20);
    EXPECT_FALSE(w.miFSaveNewClick());
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Ошибка создания файла."));
    const QString details = answers.LastAsked().Details;
    EXPECT_TRUE(details.startsWith(QDir::toNativeSeparators(scheme) + QStringLiteral("\r\n")))
        << details.toStdString();
    EXPECT_GT(details.size(), scheme.size() + 2) << "and the reason follows";
    answers.Queue(mrNo);
    EXPECT_TRUE(w.CloseMnemo(true));
}

// The text form's binary stream waits in a temporary file of the program's
// own: one that a stopped save left goes with the next save of the scheme
// in either form, a user's file of a like name and another machine's stay,
// and the save leaves none of its own behind.
TEST_F(LocalTest, ASaveInEitherFormTakesOnlyTheProgramsOwnLeftOvers)
{
    TEditMnemo w;
    newScheme(w, QStringLiteral("Txt"), QStringLiteral("Текстовая"));
    w.miTextFormat->setChecked(true);
    ASSERT_TRUE(w.miFSaveNewClick());
    const QString scheme = path(QStringLiteral("Txt.mnm"));
    const long long gone = testsupport::endedProcessId();
    const QString elsewhere =
        testsupport::ownLeftoverName(scheme, gone, "0badf00d", QStringLiteral("0123456789ab"));
    const QStringList users{path(QStringLiteral("Txt.mnm.a1B2c3")), path(QStringLiteral(".Txt.mnm.a1B2c3"))};
    for (const QString &name : users + QStringList{elsewhere})
        ASSERT_TRUE(writeFileWhole(name, "kept"));

    for (const bool text : {false, true}) {
        SCOPED_TRACE(text ? "the text form" : "the binary form");
        w.miTextFormat->setChecked(text);
        const QString stopped = testsupport::ownLeftoverName(scheme, gone);
        ASSERT_TRUE(writeFileWhole(stopped, "left"));
        addLine(w.VScrollBox(), 20);
        ASSERT_TRUE(w.miFSaveNewClick());
        EXPECT_EQ(readBytes(scheme).startsWith("object "), text);
        EXPECT_FALSE(QFile::exists(stopped));
        for (const QString &name : users + QStringList{elsewhere})
            EXPECT_EQ(readBytes(name), QByteArray("kept")) << name.toStdString();
        const QStringList own =
            QDir(LocalDir).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("~mnemoedit"));
        EXPECT_EQ(own.join(u' ').toStdString(), QFileInfo(elsewhere).fileName().toStdString());
    }
    answers.Queue(mrNo);
    EXPECT_TRUE(w.CloseMnemo(true));
}

// On a share every temporary a save makes has a name, and a kill leaves it
// there: the next save in that folder takes what the stopped one left,
// whichever file it was writing, and nothing a user or another machine named.
TEST_F(LocalTest, WhatASaveStoppedOnAShareLeftGoesWithTheNextSave)
{
    using testsupport::DeviceFailure;
    // On a share the backup is a copy, synced after the scheme.
    const struct {
        const char *what;
        bool text;
        int at; // the sync the process stops at
    } cases[] = {
        {"the scheme is written", false, 1},   {"the scheme is written in text form", true, 1},
        {"the backup is copied", false, 2},    {"the catalogue is written", false, 3},
        {"the topology is written", false, 4},
    };
    const auto names = [this] {
        QStringList all =
            QDir(LocalDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        all.sort();
        return all;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TEditMnemo w;
        newScheme(w, QStringLiteral("Share"), QStringLiteral("На общей папке"));
        w.miWarnNotTopo->setChecked(false);
        w.miTextFormat->setChecked(c.text);
        drawWithTopology(w.VScrollBox());
        ASSERT_TRUE(w.miFSaveNewClick());
        ASSERT_TRUE(w.miFSaveNewClick()); // its backup is there too
        const QString scheme = path(QStringLiteral("Share.mnm"));
        const QStringList users{path(QStringLiteral("Share.mnm.a1B2c3")),
                                path(QStringLiteral("Share.~mn.0badf00d")),
                                testsupport::ownLeftoverName(scheme, testsupport::endedProcessId(),
                                                             "0badf00d", QStringLiteral("0123456789ab"))};
        for (const QString &name : users)
            ASSERT_TRUE(writeFileWhole(name, "kept"));
        const QStringList expected = names();

        testsupport::ShareFolder share;
        redrawWithTopology(w.VScrollBox());
        EXPECT_EXIT(
            {
                DeviceFailure stop(DeviceFailure::Sync, c.at, DeviceFailure::Stop);
                w.miFSaveNewClick();
            },
            ::testing::ExitedWithCode(0), "");
        ASSERT_NE(names(), expected) << "the stop left its temporaries";

        ASSERT_TRUE(w.miFSaveNewClick());
        EXPECT_EQ(names().join(u' ').toStdString(), expected.join(u' ').toStdString());
        for (const QString &name : users)
            EXPECT_EQ(readBytes(name), QByteArray("kept")) << name.toStdString();
        EXPECT_EQ(readBytes(path(QStringLiteral("Share.tpg"))), topologyOf(w.VScrollBox()));
        closeAndClear(w);
    }
}

namespace
{

// A line that lets a test look on while the scheme is written.
class TWatchedLine : public TLine
{
public:
    using TLine::TLine;
    std::function<void()> OnWrite;
    void WriteState(TWriter *Writer) override
    {
        if (OnWrite)
            OnWrite();
        TLine::WriteState(Writer);
    }
};

} // namespace

// The text form's binary file is written and read back through handles of
// its own; a lock on it, which a share with mandatory locks (SMB) holds
// against every other handle, would fail each text-form save there.
TEST_F(LocalTest, TheTextFormsBinaryFileCarriesNoLockWhileTheSchemeIsWritten)
{
    TEditMnemo w;
    newScheme(w, QStringLiteral("Smb"), QStringLiteral("На общей папке"));
    w.miTextFormat->setChecked(true);
    auto *line = new TWatchedLine(w.VScrollBox());
    line->SetParent(w.VScrollBox());
    line->SetBounds(20, 40, 200, 9);
    QStringList held, locked;
    line->OnWrite = [&] {
        for (const QString &name :
             QDir(LocalDir).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("~mnemoedit"))) {
            held << name;
            const QString lock = testsupport::lockOn(path(name));
            if (!lock.isEmpty())
                locked << name + QStringLiteral(": ") + lock;
        }
    };
    ASSERT_TRUE(w.miFSaveNewClick());
    line->OnWrite = nullptr;
    EXPECT_EQ(held.size(), 2) << "the scheme's save file and the binary form are written while the line is: "
                              << held.join(u' ').toStdString();
    EXPECT_TRUE(locked.isEmpty()) << locked.join(u' ').toStdString();
    const QByteArray saved = readBytes(path(QStringLiteral("Smb.mnm")));
    EXPECT_TRUE(saved.startsWith("object ")) << saved.left(40).toStdString();
    EXPECT_TRUE(saved.contains("TLine")) << "the line came back from the binary form";
    answers.Queue(mrNo);
    EXPECT_TRUE(w.CloseMnemo(true));
}

// "Сохранить" into a working folder: only a folder known not to be there is
// offered to be made. One whose look fails may be there and is written to;
// a file standing at its name fails the save with the reason.
TEST_F(LocalTest, OnlyAWorkingFolderThatIsNotThereIsOfferedToBeMade)
{
    const QString home = LocalDir;
    enum TFolder { Absent, LookFails, AFile };
    const struct {
        const char *what;
        TFolder folder;
        TModalResult answer; // to "... не существует. Создать?", mrNone: not asked
        bool saved;
    } cases[] = {
        {"not there, made", Absent, mrOk, true},
        {"not there, not made", Absent, mrCancel, false},
        {"there, its look fails", LookFails, mrNone, true},
        {"a file at its name", AFile, mrNone, false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LocalDir = QDir(home).filePath(QStringLiteral("work%1").arg(++n));
        if (c.folder == LookFails) {
            ASSERT_TRUE(QDir().mkpath(LocalDir));
        }
        if (c.folder == AFile) {
            QFile f(LocalDir);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        {
            TEditMnemo w;
            newScheme(w, QStringLiteral("Here"), QStringLiteral("Здесь"));
            const std::size_t asked = answers.Asked().size();
            if (c.answer != mrNone)
                answers.Queue(c.answer);
            {
                std::optional<testsupport::StatFailure> look;
                if (c.folder == LookFails)
                    look.emplace(LocalDir);
                chooseMenuItem(w.miFSaveNew);
                if (look) {
                    EXPECT_GT(testsupport::StatFailure::Failed(), 0);
                }
            }
            EXPECT_EQ(answers.Pending(), 0);
            int offered = 0;
            for (std::size_t i = asked; i < answers.Asked().size(); ++i)
                offered += answers.Asked()[i].Text ==
                           QStringLiteral("Каталог ") + LocalDir + QStringLiteral(" не существует. Создать?");
            EXPECT_EQ(offered, c.folder == Absent ? 1 : 0);
            EXPECT_EQ(QFileInfo::exists(path(QStringLiteral("Here.mnm"))), c.saved);
            if (c.saved) {
                EXPECT_EQ(sections(), QStringList{QStringLiteral("Here")});
            }
            if (c.folder == AFile) {
                const TDialogQuestion &said = answers.LastAsked();
                EXPECT_EQ(said.Text, QStringLiteral("Ошибка создания файла."));
                const QStringList details = said.Details.split(QStringLiteral("\r\n"));
                ASSERT_EQ(details.size(), 2) << said.Details.toStdString();
                EXPECT_EQ(details[0], QDir::toNativeSeparators(path(QStringLiteral("Here.mnm"))));
                EXPECT_FALSE(details[1].isEmpty());
            }
            answers.Queue(mrNo);
            EXPECT_TRUE(w.CloseMnemo(false));
        }
    }
    LocalDir = home;
}

// A save whose catalogue waits for another program's turn: the scheme's new
// topology file is there all the while, not only once the turn came.
TEST_F(LocalTest, TheNewTopologyIsThereWhileTheCatalogueWaitsForItsTurn)
{
    TEditMnemo w;
    newScheme(w, QStringLiteral("Waits"), QStringLiteral("Ждущая"));
    TMSB *box = w.VScrollBox();
    drawWithTopology(box);
    ASSERT_TRUE(w.miFSaveNewClick());
    const QString tpg = path(QStringLiteral("Waits.tpg"));
    const QByteArray old = readBytes(tpg);
    ASSERT_FALSE(old.isEmpty());
    redrawWithTopology(box);
    const QByteArray fresh = topologyOf(box);
    ASSERT_FALSE(fresh.isEmpty());
    ASSERT_NE(fresh, old);

    // Another program on the folder holds the catalogue's turn until it has
    // seen the new topology on disk (or for 10 s at most).
    const QString lock = turnLockName(path(QStringLiteral("Map.mmn")));
    {
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mnemoedit turn\nmachine 0123456789ab\npid 4242\ntime 2030-01-01T00:00:00.000Z\n"
                "host disp-2\ntoken 0123456789abcdef\n");
    }
    setTurnWaitForTests(30000);
    std::atomic<bool> seen{false};
    std::thread other([&] {
        QElapsedTimer t;
        t.start();
        while (!seen && t.elapsed() < 10000) {
            if (readBytes(tpg) == fresh)
                seen = true;
            else
                QThread::msleep(2);
        }
        QFile::remove(lock);
    });
    const bool saved = w.miFSaveNewClick();
    other.join();
    setTurnWaitForTests(-1);
    EXPECT_TRUE(seen) << "the new topology came only after the turn";
    EXPECT_TRUE(saved);
    EXPECT_EQ(readBytes(tpg), fresh);
    EXPECT_EQ(sections(), QStringList{QStringLiteral("Waits")});
    EXPECT_TRUE(noSetAsideIn(LocalDir));
    closeAndClear(w);
}
