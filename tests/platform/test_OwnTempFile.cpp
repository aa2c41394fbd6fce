// The program's own temporary files: a clean-up removes only those whose
// maker on this machine holds them no more, never a user's file of a like
// name nor one of another machine; and nothing locks them, so a share that
// makes a lock mandatory never refuses the program's own reads and writes.

#include "platform/core/OwnTempFile.h"
#include "support/OwnTempFiles.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using testsupport::lockOn;
using testsupport::ownLeftoverName;

namespace
{

void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

bool there(const QString &path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

} // namespace

TEST(OwnTempFile, ANameIsHiddenAndNamesItsMachineAndProcess)
{
    QTemporaryDir dir;
    const QString name = ownTempName(dir.filePath(QStringLiteral("SCH.tpg")));
    EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_TRUE(ownMachineMark().contains(QRegularExpression(QStringLiteral("^[0-9a-f]{12}$"))))
        << ownMachineMark().toStdString();
    EXPECT_TRUE(QFileInfo(name).fileName().startsWith(
        QStringLiteral(".SCH.tpg.~mnemoedit.%1.%2.").arg(ownMachineMark()).arg(::getpid())));
    EXPECT_NE(name, ownTempName(dir.filePath(QStringLiteral("SCH.tpg"))));
}

// A held file is written and read through handles of its own, as the print
// engine does (it opens the spool again), with no lock that a share (SMB
// since Linux 5.5 emulates flock by mandatory byte-range locks) would hold
// against them.
TEST(OwnTempFile, AHeldFileCarriesNoLock)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("out.pdf"));
    TOwnTempHold created;
    ASSERT_TRUE(created.Create(file));
    EXPECT_TRUE(lockOn(created.Name()).isEmpty()) << lockOn(created.Name()).toStdString();
    {
        QFile second(created.Name());
        ASSERT_TRUE(second.open(QIODevice::ReadWrite));
        ASSERT_EQ(second.write("%PDF-1.4\n"), 9);
        ASSERT_TRUE(second.seek(0));
        EXPECT_EQ(second.readAll(), QByteArray("%PDF-1.4\n"));
    }

    // Set aside: a file, and a link (a lock would be on its target).
    touch(file);
    const QString link = QDir(dir.path()).filePath(QStringLiteral("link.pdf"));
    ASSERT_TRUE(QFile::link(file, link));
    for (const QString &moved : {file, link}) {
        SCOPED_TRACE(moved.toStdString());
        TOwnTempHold aside;
        const QString name = ownTempName(moved);
        aside.Hold(name);
        ASSERT_EQ(::rename(QFile::encodeName(moved).constData(), QFile::encodeName(name).constData()), 0);
        EXPECT_TRUE(lockOn(name).isEmpty()) << lockOn(name).toStdString();
        ASSERT_EQ(::rename(QFile::encodeName(name).constData(), QFile::encodeName(moved).constData()), 0);
    }
}

// Each clean-up, of one file's names and of a whole folder's.
TEST(OwnTempFile, TheCleanUpTakesOnlyThisMachinesNamesNoMakerHolds)
{
    for (const bool wholeFolder : {false, true}) {
        SCOPED_TRACE(wholeFolder ? "the folder's" : "one file's");
        QTemporaryDir dir;
        const QDir d(dir.path());
        const QString file = d.filePath(QStringLiteral("SCH.tpg"));
        const QString other = d.filePath(QStringLiteral("OTHER.tpg"));
        const long long gone = testsupport::endedProcessId();

        QStringList abandoned{ownLeftoverName(file, gone),
                              ownLeftoverName(file, ::getpid(), "00c0ffee")}; // this process's, unclaimed
        const QString linkLeft = ownLeftoverName(file, gone, "1117ed00");
        // The program's own names of other files: of one of them, all.
        const QStringList ofOthers{ownLeftoverName(other, gone),
                                   ownLeftoverName(d.filePath(QStringLiteral("SCH.tp")), gone)};
        // Names a user may give, and those of another machine (whatever its
        // process ids) or of the earlier pattern, which names no machine.
        QStringList stay{d.filePath(QStringLiteral("SCH.tpg.20241231")),
                         d.filePath(QStringLiteral("SCH.tpg.1a2b3c4d")),
                         d.filePath(QStringLiteral(".SCH.tpg.~mnemoedit.x.1a2b3c4d")),
                         ownLeftoverName(file, gone, "1a2b3c4d") + QStringLiteral(".bak"),
                         ownLeftoverName(file, gone, "0badf00d", QStringLiteral("0123456789ab")),
                         ownLeftoverName(other, gone, "0badf00d", QStringLiteral("0123456789ab")),
                         d.filePath(QStringLiteral(".SCH.tpg.~mnemoedit.%1.0badf00d").arg(gone))};
        (wholeFolder ? abandoned : stay) += ofOthers;
        for (const QString &p : abandoned + stay)
            touch(p);
        ASSERT_TRUE(QFile::link(d.filePath(QStringLiteral("SCH.tpg.20241231")), linkLeft));
        abandoned << linkLeft; // the link goes, what it leads to stays

        // Held: by this process, made and set aside; by a live process.
        TOwnTempHold created;
        ASSERT_TRUE(created.Create(file));
        const QString live = ownLeftoverName(file, ::getppid());
        touch(live);
        const QString renamedIn = ownTempName(file);
        touch(file);
        TOwnTempHold aside;
        aside.Hold(renamedIn);
        ASSERT_EQ(::rename(QFile::encodeName(file).constData(), QFile::encodeName(renamedIn).constData()), 0);
        const QStringList held{created.Name(), live, renamedIn};

        const auto cleanUp = [&] { wholeFolder ? removeOwnLeftoversIn(d.path()) : removeOwnLeftovers(file); };
        // Another process of this machine (a second instance) sees this one live.
        const pid_t second = ::fork();
        if (second == 0) {
            cleanUp();
            ::_exit(0);
        }
        ::waitpid(second, nullptr, 0);
        for (const QString &p : held)
            EXPECT_TRUE(there(p)) << "another process took " << p.toStdString();
        cleanUp();

        for (const QString &p : abandoned)
            EXPECT_FALSE(there(p)) << p.toStdString();
        for (const QString &p : stay + held)
            EXPECT_TRUE(there(p)) << p.toStdString();

        // Once let go, what is left is the clean-up's.
        aside.Release();
        created.Release();
        cleanUp();
        EXPECT_FALSE(there(renamedIn));
        EXPECT_FALSE(there(held[0]));
        EXPECT_TRUE(there(live));
        for (const QString &p : stay)
            EXPECT_TRUE(there(p)) << p.toStdString();
    }
}

// A name is held whatever spelling of its folder made, held or looks at it:
// a folder reached through a link is the same folder.
TEST(OwnTempFile, AHeldNameIsHeldUnderEverySpellingOfItsFolder)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    ASSERT_TRUE(d.mkpath(QStringLiteral("real")));
    ASSERT_TRUE(QFile::link(d.filePath(QStringLiteral("real")), d.filePath(QStringLiteral("link"))));
    const QString real = d.filePath(QStringLiteral("real"));
    const QString viaLink = d.filePath(QStringLiteral("link"));
    const QString dotted = d.filePath(QStringLiteral("link/../real"));
    const struct {
        const char *what;
        QString heldIn, cleanedIn;
    } cases[] = {
        {"held through the link, cleaned in the folder", viaLink, real},
        {"held in the folder, cleaned through the link", real, viaLink},
        {"held through a longer way, cleaned through the link", dotted, viaLink},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = QDir(c.heldIn).filePath(QStringLiteral("SCH.tpg"));
        TOwnTempHold created;
        ASSERT_TRUE(created.Create(file));
        TOwnTempHold aside;
        const QString renamedIn = ownTempName(file);
        touch(renamedIn);
        aside.Hold(renamedIn);
        const QStringList held{QFileInfo(created.Name()).fileName(), QFileInfo(renamedIn).fileName()};

        removeOwnLeftovers(QDir(c.cleanedIn).filePath(QStringLiteral("SCH.tpg")));
        removeOwnLeftoversIn(c.cleanedIn);
        for (const QString &name : held)
            EXPECT_TRUE(there(QDir(real).filePath(name))) << name.toStdString();

        created.Release();
        aside.Release();
        removeOwnLeftoversIn(c.cleanedIn);
        for (const QString &name : held)
            EXPECT_FALSE(there(QDir(real).filePath(name))) << "let go: " << name.toStdString();
    }
}
