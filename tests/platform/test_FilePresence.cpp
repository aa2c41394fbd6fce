// Whether a file is there: only the system's answer that there is no such
// name makes it absent, a look that fails otherwise leaves it there; a file
// that cannot be looked at is set aside and removed like any other; and no
// code of the program asks whether a file exists another way, but the few
// places listed here.

#include "platform/core/FileAside.h"
#include "platform/core/FilePresence.h"
#include "support/SourceCode.h"
#include "support/StatFailure.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <unistd.h>
#include <vector>

namespace
{

using testsupport::readBytes;

// Gives true only when the file opened and each byte was accepted. WriteOnly creates the file or
// empties an old one, and the QFile closes as it leaves scope, so the content is on disk under its
// name once put returns.
bool put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// Each row is asked through filePresence, mayBeThere and mayBeAFile, so the three must agree on
// it. A folder, for one, is there but is no file, while a name whose look failed counts as both.
TEST(FilePresence, OnlyNoSuchNameIsAbsentAndAFailedLookMayBeThere)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Схема.mnm"));
    ASSERT_TRUE(put(file, "scheme"));
    const QString loop = dir.filePath(QStringLiteral("loop.tpg"));
    // The link's target is its own name, taken relative to the temporary folder, so following it
    // ends in a loop error and not in "no such name". That is a real failed look, made without
    // StatFailure.
    ASSERT_EQ(::symlink("loop.tpg", QFile::encodeName(loop).constData()), 0);
    const QString nowhere = dir.filePath(QStringLiteral("nowhere.tpg"));
    // gone.tpg is never created. The link itself exists, but a look that follows it finds no such
    // name, hence Absent in the table.
    ASSERT_EQ(::symlink("gone.tpg", QFile::encodeName(nowhere).constData()), 0);
    const struct {
        const char *what;
        QString name;
        // Makes the look at this row's name fail through StatFailure. The first and the last row
        // use the same file, so only this flag turns File into Unknown.
        bool lookFails;
        TPresence presence;
    } cases[] = {
        {"a file", file, false, TPresence::File},
        {"a folder", dir.path(), false, TPresence::Folder},
        {"no such name", dir.filePath(QStringLiteral("none.mnm")), false, TPresence::Absent},
        {"a name below a file", file + QStringLiteral("/inner"), false, TPresence::Absent},
        {"a link that leads nowhere", nowhere, false, TPresence::Absent},
        {"a link loop", loop, false, TPresence::Unknown},
        {"a file whose look fails", file, true, TPresence::Unknown},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Built only for a row that asks for it, and kept to the end of the loop body so that it
        // covers each of the calls below. It ends before the next row starts, which must see the
        // system's own answers.
        std::optional<testsupport::StatFailure> look;
        if (c.lookFails)
            look.emplace(c.name);
        QString why;
        EXPECT_EQ(filePresence(c.name, &why), c.presence);
        EXPECT_EQ(mayBeThere(c.name), c.presence != TPresence::Absent);
        // Unknown counts as a file here, since a failed look cannot rule one out; Folder and
        // Absent do not.
        EXPECT_EQ(mayBeAFile(c.name), c.presence == TPresence::File || c.presence == TPresence::Unknown);
        // The reason is filled in for Unknown and stays empty otherwise. Absent gives none,
        // because it is an answer and not a failure.
        EXPECT_EQ(why.isEmpty(), c.presence != TPresence::Unknown) << why.toStdString();
    }
}

// A file that cannot be looked at (a share) leaves its name when set aside
// and goes when removed, as any other: it is never taken for one that is not
// there.
TEST(FilePresence, AFileThatCannotBeLookedAtIsSetAsideAndRemovedLikeAnyOther)
{
    const struct {
        const char *what;
        bool aside; // else removed through its name
    } cases[] = {
        {"set aside and dropped", true},
        {"removed", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so the listing at the end can show only what this case left
        // behind.
        QTemporaryDir dir;
        const QString tpg = dir.filePath(QStringLiteral("Схема.tpg"));
        ASSERT_TRUE(put(tpg, "old block"));
        {
            // The braces around this end the failure before the final checks, which then ask about
            // the folder as it really is.
            testsupport::StatFailure look(tpg);
            if (c.aside) {
                TFileAside old(tpg);
                EXPECT_TRUE(old.Ok()) << old.Why().toStdString();
                // The file was written with "old block", so empty bytes mean that its name no
                // longer leads to that content. This is read before Drop, to tell setting aside
                // from removal.
                EXPECT_TRUE(readBytes(tpg).isEmpty()) << "the old block is still under its name";
                old.Drop();
            } else {
                EXPECT_TRUE(removeThroughLink(tpg));
            }
        }
        EXPECT_FALSE(QFileInfo::exists(tpg));
        // Hidden files are listed too, so a set-aside copy under a dot name would be caught. An
        // empty list shows that Drop removed the copy and did not merely leave it under another
        // name.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// Where a file's presence decides a question, a backup or a deletion, the
// program asks filePresence and its kin, which take a failed look for a file
// that may be there. The places below ask the system or the toolkit
// directly, each for the reason given.
namespace
{

const char *const FilePresenceCheck = "a look whether a file exists";

// One look found by presenceChecks. Line counts from 1, as it is printed in messages, while Column
// counts from 0, as it is compared with positions in Code.
struct TPresenceCheck {
    int Line;
    QString Code; // the line as written
    int Column;   // where the look starts in it
    // Whether Part of the line, where it stands, holds this look.
    bool NamedBy(const QString &part) const
    {
        // Tries each occurrence of the part, overlapping ones included, until one spans the look's
        // start. With the part "QFileInfo(IniName).isFile()" the look starts at the dot, 18
        // characters in, and the part is 27 long, so it is named. A second look elsewhere on the
        // same line is not covered, but "old.exists() && !old.isDir()" names both of its looks.
        for (qsizetype at = Code.indexOf(part); at >= 0; at = Code.indexOf(part, at + 1))
            if (at <= Column && Column < at + part.size())
                return true;
        return false;
    }
};

// Every place where a unit asks the system or the toolkit whether a file
// exists or what it is: a stat, an access, the toolkit's exists and its file
// kinds.
std::vector<TPresenceCheck> presenceChecks(const QString &text)
{
    // Looks are searched in codeOf's result, where comments and string literals must not count.
    // Positions found there are used on the raw text below, so codeOf has to keep line breaks and
    // columns where they were.
    const QString code = testsupport::codeOf(text);
    // Member kinds such as isDir must have empty brackets, which leaves out model->isDir(index),
    // while exists may take an argument, as in QDir(d).exists(n). The lookbehind before the system
    // calls refuses a letter, dot, arrow or colon, so fstat( and QIODevice::access( do not match,
    // but ::stat( does. The bracket is required, so "struct stat st" is no look either.
    static const QRegularExpression looks(QStringLiteral(
        R"(\bQ(?:File|FileInfo|Dir)\s*::\s*exists\s*\()"
        R"(|(?:\.|->)\s*exists\s*\()"
        R"(|(?:\.|->)\s*(?:isFile|isDir|isSymLink|isSymbolicLink|isReadable|isWritable|isExecutable|isJunction|)"
        R"(isAlias|isShortcut)\s*\(\s*\))"
        R"(|(?<![\w.>:])(?:::)?(?:l?stat(?:64)?|fstatat(?:64)?|statx|access|faccessat|euidaccess|eaccess)\s*\()"
        R"(|\bstd\s*::\s*filesystem\s*::\s*(?:exists|is_regular_file|is_directory|is_symlink|status|)"
        R"(symlink_status)\s*\()"));
    // Split from the raw text and not from code, so that Code keeps its string literals: some
    // listed parts contain them.
    const QStringList lines = text.split(QLatin1Char('\n'));
    std::vector<TPresenceCheck> found;
    for (auto m = looks.globalMatch(code); m.hasNext();) {
        const qsizetype at = m.next().capturedStart();
        // The line breaks before the match give a line index from 0; a look broken over several
        // lines belongs to the line where it starts.
        const int line = int(code.left(at).count(QLatin1Char('\n')));
        // For "ab\ncd.exists(" the match is at 5 and the line break at 2, so the column is 5 - 2 -
        // 1 = 2. On the first line lastIndexOf gives -1 and the column is the position itself.
        const int column = int(at - code.lastIndexOf(QLatin1Char('\n'), at) - 1);
        found.push_back({line + 1, lines.value(line), column});
    }
    return found;
}

} // namespace

// The check works both ways: a look that no entry names fails the test, and so does an entry that
// names no look. Adding, moving or rewording such a line in the program means changing the list
// with it.
TEST(FilePresence, NoPlaceButTheListedOnesAsksWhetherAFileExistsAnotherWay)
{
    const QString root = testsupport::sourceRoot();
    // Each place is named by its file and a part of its line that tells it.
    const struct {
        // Relative to the source root with forward slashes, and compared whole.
        const char *file;
        // Must stand in the raw line character for character, spaces and quotes included, and must
        // span the start of the look. It cannot reach over a line break, so reformatting the
        // source can make an entry stop matching.
        const char *check;
        const char *why;
    } allowed[] = {
        {"src/platform/core/FilePresence.cpp", "::stat(",
         "the one look: only no such name (ENOENT, ENOTDIR) is absent"},
        {"src/platform/core/WholeFile.cpp", "name.isSymLink()",
         "follows a link to where a write goes; a name it cannot look at is written as named"},
        {"src/platform/core/WholeFile.cpp", "::faccessat(fd, \"\", W_OK, AT_EMPTY_PATH)",
         "refuses to replace a file the user may not write, asked of the file itself through its descriptor"},
        {"src/platform/core/WholeFile.cpp", "::access(QByteArray(\"/proc/self/fd/\"",
         "the same, through the descriptor's own entry where the system cannot ask the descriptor"},
        {"src/platform/core/WholeFile.cpp", "old.exists() && !old.isDir()",
         "chooses which of two failures of a backup's rename is told"},
        {"src/platform/core/WholeFile.cpp", "::stat(QFile::encodeName(a)",
         "whether two names are one file; a name it cannot look at is no other's"},
        {"src/platform/core/WholeFile.cpp", "::stat(QFile::encodeName(b)",
         "whether two names are one file; a name it cannot look at is no other's"},
        {"src/platform/core/OwnTempFile.cpp",
         "if (::lstat(QFile::encodeName(name).constData(), &st) != 0 && (errno",
         "a name of the program's own left by a failed save is swept again unless no such name is left"},
        {"src/platform/core/OwnTempFile.cpp",
         "::lstat(QFile::encodeName(FName).constData(), &named) == 0 && S_ISREG",
         "a temporary whose name cannot be looked at is not taken to reach the file written: nothing is "
         "renamed"},
        {"src/platform/core/TurnLock.cpp", "if (::lstat(path.constData(), &st) != 0) {",
         "a lock name that cannot be looked at is there: no turn is taken over it"},
        {"src/platform/core/OwnTempFile.cpp", "::lstat(name.constData(), &st) != 0 || S_ISDIR",
         "a leftover of the program's own that cannot be looked at is left to a later clean-up"},
        {"src/platform/core/FileAside.cpp", "if (::lstat(path.constData(), &st) == 0)",
         "never removes a folder; a name it cannot look at is removed all the same"},
        {"src/platform/core/FileAside.cpp",
         "::lstat(QFile::encodeName(file).constData(), &st) == 0 && S_ISLNK",
         "takes a link in its target's place only where it sees a link; else the save says why"},
        {"src/platform/core/FileAside.cpp", "::lstat(from.constData(), &st) == 0 ? S_ISDIR",
         "nothing to set aside only where no such name is; a name it cannot look at is set aside"},
        {"src/platform/core/FileAside.cpp", "::lstat(to.constData(), &st) == 0 || !nothingThere",
         "a temporary name that is in use or cannot be looked at is never replaced"},
        {"src/platform/core/IniFile.cpp", "::stat(QFile::encodeName(fileName)",
         "the stamp only tells when to read the file again; a look that fails counts as a change, and the "
         "read decides"},
        {"src/editor/MapFile.cpp", "::lstat(QFile::encodeName(path).constData(), &st) == 0",
         "a scheme file that cannot be looked at counts as present"},
        {"src/foundation/db/TextLog.cpp", "QFile::exists(old)",
         "the logs move on only where an older one is seen; otherwise the log grows"},
        {"src/foundation/db/TextLog.cpp", "QFile::exists(oldOld)",
         "the oldest log goes only where it is seen; otherwise the older one stays"},
        {"src/foundation/vexUtils_Files.cpp", "info.exists()",
         "a file's date; 0 where it cannot be looked at"},
        {"src/gis/GISCompInfo.cpp", "QFileInfo::exists(FileName)",
         "only read: a missing file gives the defaults, and the reader tells a failed read"},
        {"src/gis/GISInstall.cpp", "QFileInfo::exists(goi)",
         "only chooses a message: the local file the map goes on with is missing"},
        {"src/gis/GISInstall.cpp", "QFileInfo::exists(file)",
         "only chooses a message: the local file the map goes on with is missing"},
        {"src/output/JvGridPrinter.cpp", "QFileInfo::exists(o.Logo)", "whether a logo is printed"},
        {"src/output/VsdxPackage.cpp", "QFile::exists(Path)",
         "only chooses the message of a stencil that cannot be opened"},
        {"src/topology/SockClient.cpp", "f.exists()", "only chooses the message of a file that is not sent"},
        {"src/window/Editmnm_Help.cpp", "QFileInfo::exists(file)",
         "only chooses the message of a help file that is not shown"},
        {"src/window/SchemeTransforms.cpp", "QFileInfo(IniName).isFile()",
         "only chooses the message of a colouring that is not done"},
        {"src/window/Startup.cpp", "\"ZulVisio\"))).isDir()", "whether the Visio conversion is offered"},
        {"src/window/Editmnm_Debug.cpp", "QFileInfo(LocalDir).isDir()",
         "a working folder that is not seen is made; making one that is there changes nothing"},
        {"app/demo_seed.cpp", "QDir(local).exists()",
         "the demo is seeded only into a working folder it sees"},
    };
    const QStringList files = testsupport::programSources(root);
    // Stops at once, naming the root, when the source list lacks a known unit from src or from
    // app; the scan below would otherwise run over the wrong set of files.
    for (const char *unit : {"src/platform/core/FilePresence.cpp", "app/main.cpp"})
        ASSERT_TRUE(files.contains(root + QLatin1Char('/') + QLatin1String(unit)))
            << unit << " in " << root.toStdString();

    // Unlisted looks are gathered and reported together, so one run shows all of them.
    QStringList found;
    // Runs parallel to allowed: used[i] is set once entry i has named a look in its file.
    std::vector<bool> used(std::size(allowed), false);
    for (const QString &path : files) {
        const QString file = QDir(root).relativeFilePath(path);
        for (const TPresenceCheck &hit : presenceChecks(QString::fromUtf8(readBytes(path)))) {
            bool named = false;
            // Goes on after a match, so that where two entries name the same look both are marked
            // as used. One entry may also name several looks.
            for (std::size_t i = 0; i < std::size(allowed); ++i)
                if (file == QLatin1String(allowed[i].file) &&
                    hit.NamedBy(QString::fromUtf8(allowed[i].check))) {
                    named = used[i] = true;
                }
            // The source line is put in by the last arg call, together with the label, so a "%1"
            // within that line is not taken for a placeholder.
            if (!named)
                found << QStringLiteral("%1:%2: %3: %4")
                             .arg(file)
                             .arg(hit.Line)
                             .arg(QString::fromUtf8(FilePresenceCheck), hit.Code.trimmed());
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    // A place that asks no more leaves the list.
    for (std::size_t i = 0; i < std::size(allowed); ++i)
        EXPECT_TRUE(used[i]) << allowed[i].file << ": " << allowed[i].check << " is not there any more";
}

// The guard finds every look whether a file exists, and none in code that
// only names one, reads one or looks at something else.
TEST(FilePresence, TheGuardTellsALookWhetherAFileExists)
{
    const struct {
        const char *code;
        // The number of looks, not of lines: fi.exists() && fi.isFile() counts 2 on one line,
        // while the QFileInfo made before it counts none.
        int found;
    } cases[] = {
        {"if (QFileInfo::exists(p))\n    QFile::remove(p);", 1},
        {"if (!QFile::exists(p)) return;", 1},
        {"QFileInfo fi(p);\nif (fi.exists() && fi.isFile())", 2},
        {"if (QDir(d).exists(n))", 1},
        {"if (info->isDir())", 1},
        {"struct stat st;\nif (::stat(name, &st) == 0)", 1},
        {"if (lstat(name, &st) != 0 || access(name, W_OK) != 0)", 2},
        {"if (std::filesystem::exists(p))", 1},
        {"if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))", 0},
        {"model->isDir(index);\nQIODevice::access(mode);", 0},
        {"// QFileInfo::exists(p) was asked here\nconst QString s = \"::stat(\";", 0},
        {"if (filePresence(p) == TPresence::Absent)\n    mayBeThere(p);", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // The snippet is set inside a function body, so codeOf gets it as it would stand in a
        // unit.
        EXPECT_EQ(int(presenceChecks(QStringLiteral("void f()\n{\n") + QString::fromUtf8(c.code) +
                                     QStringLiteral("\n}\n"))
                          .size()),
                  c.found);
    }
}
