#include "editor/MapFile.h"
#include "editor/MnemoMenus.h"
#include "foundation/VexDialogs.h"
#include "platform/core/AnsiText.h"
#include "platform/core/TurnLock.h"
#include "support/DeviceFailure.h"
#include "support/FolderCalls.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{

using testsupport::readBytes;
using testsupport::writeBytes;

struct MapFileTest : ::testing::Test {
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("Map.mmn")); }
};

} // namespace

TEST_F(MapFileTest, ReadsByIniRulesAndWritesBackOnlySections)
{
    writeBytes(file(),
               toAnsi(QStringLiteral(
                   "stray=1\r\n; comment\r\n[Schema1]\r\nMnmName=ПС Южная\r\n\r\n"
                   "LongName=a=b =c\r\nColor=0x10\r\n[EMPTY]\r\n[schema1]\r\nMnmName=second\r\n\r\n")));
    TMapFile m(file());
    QStringList sections;
    m.ReadSections(sections);
    EXPECT_EQ(sections,
              (QStringList{QStringLiteral("Schema1"), QStringLiteral("EMPTY"), QStringLiteral("schema1")}));
    // The first of two equal sections wins; the value is the whole rest after "=".
    EXPECT_EQ(m.ReadString(QStringLiteral("SCHEMA1"), QStringLiteral("mnmname"), {}),
              QStringLiteral("ПС Южная"));
    EXPECT_EQ(m.ReadString(QStringLiteral("Schema1"), QStringLiteral("LongName"), {}),
              QStringLiteral("a=b =c"));

    TMapRecordType r;
    m.GetMapRec(QStringLiteral("Schema1"), r);
    EXPECT_EQ(r.Color, TColor(16));
    EXPECT_EQ(r.DBFName, QStringLiteral("Schema1"));

    // A section without keys gives the defaults.
    TMapRecordType e;
    m.GetMapRec(QStringLiteral("EMPTY"), e);
    EXPECT_EQ(e.MnmName, QStringLiteral("<Без имени>"));
    EXPECT_EQ(e.LongName, QStringLiteral("<Без имени>"));
    EXPECT_EQ(e.Color, TColor(0));
    EXPECT_EQ(e.Scale, 100);
    EXPECT_EQ(e.Width, 200);
    EXPECT_EQ(e.Height, 200);
    EXPECT_TRUE(e.F_Show);
    EXPECT_GT(e.DateTime, 40000.0); // now

    ASSERT_TRUE(m.UpdateFile());
    EXPECT_EQ(readBytes(file()),
              toAnsi(QStringLiteral("[Schema1]\r\nMnmName=ПС Южная\r\nLongName=a=b =c\r\nColor=0x10\r\n\r\n"
                                    "[EMPTY]\r\n\r\n[schema1]\r\nMnmName=second\r\n\r\n")));
}

TEST_F(MapFileTest, RecordRoundTripKeepsKeyOrderAndReplacesInPlace)
{
    {
        TMapFile m(file());
        TMapRecordType r;
        r.MnmName = QStringLiteral("Кор");
        r.LongName = QStringLiteral("Полное имя");
        r.Color = 0x00FF00;
        r.Scale = 150;
        r.Width = 2000;
        r.Height = 1500;
        r.F_Show = false;
        r.MMenu1 = QStringLiteral("Р1");
        r.MMenu2 = QStringLiteral("Р2");
        ASSERT_TRUE(m.UpdateMapRec(QStringLiteral("S1"), r));
        r.LongName = QStringLiteral("Другое");
        ASSERT_TRUE(m.UpdateMapRec(QStringLiteral("S1"), r));
    }
    QStringList keys;
    TMapFile m(file());
    m.ReadSection(QStringLiteral("S1"), keys);
    EXPECT_EQ(keys, (QStringList{"MnmName", "LongName", "Color", "Scale", "Width", "Height", "DateTime",
                                 "F_Show", "MMenu1", "MMenu2"}));
    TMapRecordType r;
    m.GetMapRec(QStringLiteral("s1"), r);
    EXPECT_EQ(r.MnmName, QStringLiteral("Кор"));
    EXPECT_EQ(r.LongName, QStringLiteral("Другое"));
    EXPECT_EQ(r.Color, TColor(0x00FF00));
    EXPECT_EQ(r.Scale, 150);
    EXPECT_EQ(r.Width, 2000);
    EXPECT_EQ(r.Height, 1500);
    EXPECT_FALSE(r.F_Show);
    EXPECT_EQ(r.MMenu1, QStringLiteral("Р1"));
    EXPECT_EQ(r.MMenu2, QStringLiteral("Р2"));
    EXPECT_EQ(m.ReadString(QStringLiteral("S1"), QStringLiteral("F_Show"), {}), QStringLiteral("0"));
    QString dt = m.ReadString(QStringLiteral("S1"), QStringLiteral("DateTime"), {});
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                    .match(dt)
                    .hasMatch())
        << dt.toStdString();

    // Unreadable values fall back to the defaults; a missing file is an empty catalogue.
    m.WriteString(QStringLiteral("S1"), QStringLiteral("Scale"), QStringLiteral("abc"));
    m.WriteString(QStringLiteral("S1"), QStringLiteral("DateTime"), QStringLiteral("вчера"));
    m.GetMapRec(QStringLiteral("S1"), r);
    EXPECT_EQ(r.Scale, 100);
    EXPECT_GT(r.DateTime, 40000.0);
    ASSERT_TRUE(m.DeleteFromMap(QStringLiteral("S1")));
    EXPECT_TRUE(TMapFile(file()).GetStrings().isEmpty());
    EXPECT_TRUE(TMapFile(dir.filePath(QStringLiteral("none.mmn"))).GetStrings().isEmpty());
}

TEST_F(MapFileTest, OneSharedCatalogueForEverySpellingOfTheFile)
{
    auto a = SharedMapFile(file());
    auto b = SharedMapFile(dir.path() + QStringLiteral("/./Map.mmn"));
    EXPECT_EQ(a.get(), b.get());
    TMapRecordType r;
    a->SetMapRec(QStringLiteral("A"), r);
    b->SetMapRec(QStringLiteral("B"), r);
    ASSERT_TRUE(b->UpdateFile());
    EXPECT_EQ(TMapFile(file()).GetStrings().filter(QStringLiteral("[")).size(), 2);
}

// Two programs on one working folder, each with its catalogue of Map.mmn in
// memory: the other one writes, then this one writes what it changed since
// its own read. What this one added, changed or deleted wins; everything
// else is as the other one left it.
namespace
{

struct TTwoPrograms {
    const char *what;
    std::function<void(TMapFile &)> other; // written before this program's write
    std::function<void(TMapFile &)> own;
    QStringList sections;
    // Section, key, value expected in the file.
    std::vector<std::tuple<const char *, const char *, QString>> values;
};

TMapRecordType record(const QString &longName, const QString &menu1 = {})
{
    TMapRecordType r;
    r.MnmName = longName;
    r.LongName = longName;
    r.MMenu1 = menu1;
    return r;
}

void put(TMapFile &m, const char *section, const QString &longName, const QString &menu1 = {})
{
    TMapRecordType r = record(longName, menu1);
    m.SetMapRec(QLatin1String(section), r);
}

} // namespace

TEST_F(MapFileTest, AWriteKeepsWhatAnotherProgramWroteSinceAndLaysItsOwnChangesOver)
{
    const TTwoPrograms cases[] = {
        {"another program's new entry stays",
         [](TMapFile &m) { put(m, "D", QStringLiteral("Чужая")); },
         [](TMapFile &m) { put(m, "NEW", QStringLiteral("Новая")); },
         {"A", "B", "C", "D", "NEW"},
         {{"D", "LongName", QStringLiteral("Чужая")}, {"NEW", "LongName", QStringLiteral("Новая")}}},
        {"another program's deletion stays",
         [](TMapFile &m) { m.EraseSection(QStringLiteral("B")); },
         [](TMapFile &m) { put(m, "NEW", QStringLiteral("Новая")); },
         {"A", "C", "NEW"},
         {}},
        {"a deletion here stays beside another program's new entry",
         [](TMapFile &m) { put(m, "D", QStringLiteral("Чужая")); },
         [](TMapFile &m) { m.EraseSection(QStringLiteral("b")); },
         {"A", "C", "D"},
         {}},
        {"an entry changed on both sides is this program's, every key of it",
         [](TMapFile &m) {
             put(m, "A", QStringLiteral("Чужое имя"), QStringLiteral("Их меню"));
             put(m, "C", QStringLiteral("Их C"));
         },
         [](TMapFile &m) { put(m, "A", QStringLiteral("Своё имя")); },
         {"A", "B", "C"},
         {{"A", "LongName", QStringLiteral("Своё имя")},
          {"A", "MMenu1", QString()},
          {"C", "LongName", QStringLiteral("Их C")}}},
        {"a record written again as it was is this program's too",
         [](TMapFile &m) { put(m, "A", QStringLiteral("Чужое имя")); },
         [](TMapFile &m) { put(m, "A", QStringLiteral("A")); },
         {"A", "B", "C"},
         {{"A", "LongName", QStringLiteral("A")}}},
        {"a key this program never had stays as the other one wrote it",
         [](TMapFile &m) {
             m.WriteString(QStringLiteral("A"), QStringLiteral("Extra"), QStringLiteral("1"));
         },
         [](TMapFile &m) { put(m, "A", QStringLiteral("Своё имя")); },
         {"A", "B", "C"},
         {{"A", "LongName", QStringLiteral("Своё имя")}, {"A", "Extra", QStringLiteral("1")}}},
        {"an entry deleted elsewhere and changed here comes back",
         [](TMapFile &m) { m.EraseSection(QStringLiteral("A")); },
         [](TMapFile &m) { put(m, "A", QStringLiteral("Своё имя")); },
         {"B", "C", "A"},
         {{"A", "LongName", QStringLiteral("Своё имя")}}},
        {"an order made here stays, another program's new entry after it",
         [](TMapFile &m) { put(m, "D", QStringLiteral("Чужая")); },
         [](TMapFile &m) {
             QStringList lines = m.GetStrings();
             const qsizetype third = lines.indexOf(QStringLiteral("[C]"));
             m.SetStrings(lines.mid(third) + lines.mid(0, third));
         },
         {"C", "A", "B", "D"},
         {}},
    };
    for (const TTwoPrograms &c : cases) {
        SCOPED_TRACE(c.what);
        {
            TMapFile start(file());
            start.Clear();
            for (const char *n : {"A", "B", "C"})
                put(start, n, QLatin1String(n));
            ASSERT_TRUE(start.UpdateFile());
        }
        TMapFile here(file());
        TMapFile other(file());
        c.other(other);
        ASSERT_TRUE(other.UpdateFile());
        c.own(here);
        ASSERT_TRUE(here.UpdateFile());
        TMapFile back(file());
        QStringList sections;
        back.ReadSections(sections);
        EXPECT_EQ(sections, c.sections);
        for (const auto &[section, key, value] : c.values)
            EXPECT_EQ(back.ReadString(QLatin1String(section), QLatin1String(key), QStringLiteral("-")), value)
                << section << " " << key;
        EXPECT_EQ(here.GetStrings(), back.GetStrings()) << "this program holds what it wrote";
    }
}

// A write the disk refuses takes nothing into the catalogue: a caller that
// puts its entries back after it (the sort) has not deleted the entries
// another program wrote meanwhile.
TEST_F(MapFileTest, AFailedWriteLeavesTheCatalogueAsItWasSoAnotherProgramsEntriesStay)
{
    TMapFile here(file());
    for (const char *n : {"A", "B", "C"})
        put(here, n, QLatin1String(n));
    ASSERT_TRUE(here.UpdateFile());
    TMapFile other(file());
    put(other, "D", QStringLiteral("D"));
    ASSERT_TRUE(other.UpdateFile());

    const QStringList before = here.GetStrings();
    here.SetStrings(before.mid(before.indexOf(QStringLiteral("[C]"))) +
                    before.mid(0, before.indexOf(QStringLiteral("[C]"))));
    {
        testsupport::DeviceFailure failing(testsupport::DeviceFailure::Sync);
        EXPECT_FALSE(here.UpdateFile());
    }
    EXPECT_EQ(here.GetStrings().filter(QStringLiteral("[")), (QStringList{"[C]", "[A]", "[B]"}));
    here.SetStrings(before);
    ASSERT_TRUE(here.UpdateFile());
    QStringList sections;
    TMapFile(file()).ReadSections(sections);
    EXPECT_EQ(sections, (QStringList{"A", "B", "C", "D"}));
}

// Entries that came from the file are told to whoever shows them, once; a
// write or read that brings nothing new tells nothing.
TEST_F(MapFileTest, TheWatchersHearOfEntriesThatCameFromTheFile)
{
    TMapFile here(file());
    put(here, "A", QStringLiteral("A"));
    ASSERT_TRUE(here.UpdateFile());
    int told = 0;
    const int id = here.Watch([&] { ++told; });
    EXPECT_FALSE(here.Refresh());
    put(here, "B", QStringLiteral("B"));
    ASSERT_TRUE(here.UpdateFile());
    EXPECT_EQ(told, 0);

    TMapFile other(file());
    put(other, "D", QStringLiteral("D"));
    ASSERT_TRUE(other.UpdateFile());
    EXPECT_TRUE(here.Refresh());
    EXPECT_EQ(told, 1);
    QStringList sections;
    here.ReadSections(sections);
    EXPECT_EQ(sections, (QStringList{"A", "B", "D"}));
    EXPECT_FALSE(here.Refresh());

    put(other, "E", QStringLiteral("E"));
    ASSERT_TRUE(other.UpdateFile());
    put(here, "F", QStringLiteral("F"));
    ASSERT_TRUE(here.UpdateFile());
    EXPECT_EQ(told, 2);
    here.Unwatch(id);
    put(other, "G", QStringLiteral("G"));
    ASSERT_TRUE(other.UpdateFile());
    EXPECT_TRUE(here.Refresh());
    EXPECT_EQ(told, 2);
    here.ReadSections(sections);
    EXPECT_EQ(sections, (QStringList{"A", "B", "D", "E", "F", "G"}));
}

// Two programs on one working folder save at one instant, round after round,
// each adding an entry of its own to the catalogue it keeps: every entry of
// both is listed at the end.
TEST_F(MapFileTest, TwoProgramsSavingAtOneInstantLoseNoEntry)
{
    constexpr int rounds = 60;
    const auto add = [](TMapFile &m, const QString &name) {
        TMapRecordType r = record(name);
        m.SetMapRec(name, r);
        return m.UpdateFile();
    };
    int go[2], done[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        ::close(go[1]);
        ::close(done[0]);
        TMapFile own(file());
        char c = 0;
        int round = 0;
        for (; round < rounds && ::read(go[0], &c, 1) == 1; ++round) {
            c = add(own, QStringLiteral("C%1").arg(round)) ? 1 : 0;
            (void)!::write(done[1], &c, 1);
        }
        ::_exit(round == rounds ? 0 : 1);
    }
    ::close(go[0]);
    ::close(done[1]);
    TMapFile own(file());
    int written = 0, writtenThere = 0;
    for (int round = 0; round < rounds; ++round) {
        char c = 1;
        ASSERT_EQ(::write(go[1], &c, 1), 1); // both go
        written += add(own, QStringLiteral("P%1").arg(round)) ? 1 : 0;
        ASSERT_EQ(::read(done[0], &c, 1), 1);
        writtenThere += c;
    }
    ::close(go[1]);
    ::close(done[0]);
    int status = 0;
    ::waitpid(other, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(written, rounds);
    EXPECT_EQ(writtenThere, rounds);
    QStringList sections;
    TMapFile(file()).ReadSections(sections);
    QStringList missing;
    for (int round = 0; round < rounds; ++round)
        for (const QString &name : {QStringLiteral("P%1").arg(round), QStringLiteral("C%1").arg(round)})
            if (!sections.contains(name))
                missing << name;
    EXPECT_EQ(missing.join(u' ').toStdString(), "");
    EXPECT_EQ(sections.size(), 2 * rounds);
}

// A writer killed while it held the turn (in the middle of its write)
// leaves its lock behind: the next write of this machine takes it at once.
// One that lost its turn before its file took the name writes nothing, and
// its change is written by its next write.
TEST_F(MapFileTest, AKilledWritersTurnIsTakenAtOnceAndALostTurnWritesNothing)
{
    setTurnWaitForTests(0);
    {
        TMapFile start(file());
        put(start, "A", QStringLiteral("A"));
        ASSERT_TRUE(start.UpdateFile());
    }
    const pid_t killed = ::fork();
    if (killed == 0) {
        TMapFile there(file());
        put(there, "K", QStringLiteral("K"));
        testsupport::DeviceFailure stop(testsupport::DeviceFailure::Sync, 1,
                                        testsupport::DeviceFailure::Stop);
        there.UpdateFile();
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(killed, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "stopped in its write";
    const QString lock = turnLockName(file());
    ASSERT_TRUE(QFileInfo::exists(lock));

    TMapFile here(file());
    put(here, "B", QStringLiteral("B"));
    EXPECT_TRUE(here.UpdateFile()) << here.WriteFailure().toStdString();
    EXPECT_FALSE(QFileInfo::exists(lock));
    const QByteArray before = readBytes(file());

    // Another writer takes the turn while this one syncs its new file.
    static QString lockName;
    lockName = lock;
    setDeviceCallsForTests({[](int fd) {
        QFile other(lockName);
        if (other.open(QIODevice::WriteOnly))
            other.write("mnemoedit turn\nmachine 0123456789ab\npid 1\ntime x\nhost h\ntoken t\n");
        return ::fsync(fd);
    }});
    put(here, "C", QStringLiteral("C"));
    EXPECT_FALSE(here.UpdateFile());
    setDeviceCallsForTests({});
    EXPECT_TRUE(here.WriteFailure().contains(QStringLiteral("перешла к другой программе")))
        << here.WriteFailure().toStdString();
    EXPECT_EQ(readBytes(file()), before);
    EXPECT_TRUE(QFileInfo::exists(lock)) << "the other writer's lock stays";
    QFile::remove(lock);
    EXPECT_TRUE(here.UpdateFile());
    QStringList sections;
    TMapFile(file()).ReadSections(sections);
    EXPECT_EQ(sections, (QStringList{"A", "B", "C"}));
    setTurnWaitForTests(-1);
}

namespace
{

// Twenty schemes as a catalogue lists them, Cyrillic names and menus.
QString twentySchemes()
{
    QString text;
    for (int i = 1; i <= 20; ++i)
        text += QStringLiteral("[S%1]\r\nMnmName=ПС %1\r\nLongName=Подстанция №%1 «Северная»\r\n"
                               "MMenu1=Район %2\r\n\r\n")
                    .arg(i)
                    .arg(i % 3);
    return text;
}

} // namespace

// A catalogue saved in UTF-8 elsewhere (a text editor), with or without the
// byte order mark, reads as what it is and is written back in its own
// Windows-1251 with CR LF, every entry as it was.
TEST_F(MapFileTest, ACatalogueInUtf8IsReadAsItIsAndWrittenInWindows1251)
{
    const QString text = twentySchemes();
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8 with the byte order mark", "\xEF\xBB\xBF" + text.toUtf8()},
        {"UTF-8 without the mark", text.toUtf8()},
        {"UTF-8 with LF line ends",
         QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8()},
        {"Windows-1251", toAnsi(text)},
    };
    QString changed = text;
    changed.replace(QStringLiteral("LongName=Подстанция №1 «Северная»\r\n"),
                    QStringLiteral("LongName=Подстанция №1 «Южная»\r\n"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(file(), c.bytes);
        TMapFile m(file());
        QStringList sections, names;
        m.ReadSections(sections);
        EXPECT_EQ(sections.size(), 20);
        EXPECT_EQ(sections.value(0), QStringLiteral("S1"));
        m.ReadSectionsString(QStringLiteral("LongName"), {}, names);
        EXPECT_EQ(names.value(19), QStringLiteral("Подстанция №20 «Северная»"));
        m.WriteString(QStringLiteral("S1"), QStringLiteral("LongName"),
                      QStringLiteral("Подстанция №1 «Южная»"));
        ASSERT_TRUE(m.UpdateFile()) << m.WriteFailure().toStdString();
        EXPECT_EQ(readBytes(file()), toAnsi(changed));
    }
}

// Windows-1251 has no byte for some letters a UTF-8 catalogue or a name
// given here may hold: the write is refused and names the entries, and the
// file stays as it was, never written with "?" in their place.
TEST_F(MapFileTest, ANameWindows1251CannotHoldIsRefusedAndNamed)
{
    const QByteArray utf8 =
        (twentySchemes() + QStringLiteral("[S21]\r\nMnmName=Ω\r\nLongName=Узел Ω ☃\r\n\r\n")).toUtf8();
    writeBytes(file(), utf8);
    TMapFile m(file());
    put(m, "NEW", QStringLiteral("Новая 😀"));
    EXPECT_FALSE(m.UpdateFile());
    const QString why = m.WriteFailure();
    EXPECT_TRUE(why.contains(QStringLiteral("Windows-1251"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("\"Узел Ω ☃\" (S21): Ω☃"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("\"Новая 😀\" (NEW): 😀"))) << why.toStdString();
    EXPECT_FALSE(why.contains(QStringLiteral("(S1)"))) << why.toStdString();
    EXPECT_EQ(readBytes(file()), utf8);

    // Once the names are mended the catalogue is written whole.
    put(m, "NEW", QStringLiteral("Новая"));
    m.EraseSection(QStringLiteral("S21"));
    ASSERT_TRUE(m.UpdateFile()) << m.WriteFailure().toStdString();
    QStringList sections;
    TMapFile(file()).ReadSections(sections);
    EXPECT_EQ(sections.size(), 21);
    EXPECT_EQ(sections.last(), QStringLiteral("NEW"));
}

// A catalogue cut short before it is first read is damage as at every later
// read: its whole entries are read, the section the cut went through is no
// entry, the damage is said once, and the cut file's bytes are kept under the
// backup name before the first write over it.
TEST_F(MapFileTest, ACatalogueCutBeforeItsFirstReadIsDamageSaidOnceAndKeptAside)
{
    const QString text = twentySchemes();
    const QString s11 = QStringLiteral("[S11]\r\nMnmName=ПС 11\r\n");
    const qsizetype at11 = text.indexOf(s11);
    const struct {
        const char *what;
        QByteArray damaged;
    } cases[] = {
        {"cut inside a line", toAnsi(text.left(at11 + 13))}, // "[S11]\r\nMnmNam"
        {"cut inside a section", toAnsi(text.left(at11 + s11.size()))},
        // "[S11]\r\nMnmName=" and the first of the two bytes of "П".
        {"UTF-8 cut inside a letter", text.left(at11 + 15).toUtf8() + "\xD0"},
    };
    QString kept = text.left(at11);
    kept.replace(QStringLiteral("LongName=Подстанция №1 «Северная»\r\n"),
                 QStringLiteral("LongName=Подстанция №1 «Южная»\r\n"));
    const QString aside = dir.filePath(QStringLiteral("Map.~mm"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(aside);
        writeBytes(file(), c.damaged);
        TScriptedAnswerer answers;
        TMapFile m(file());
        QStringList sections;
        m.ReadSections(sections);
        EXPECT_EQ(sections.size(), 10);
        EXPECT_EQ(sections.last(), QStringLiteral("S10"));
        EXPECT_FALSE(m.Refresh());
        EXPECT_FALSE(m.Refresh());
        m.WriteString(QStringLiteral("S1"), QStringLiteral("LongName"),
                      QStringLiteral("Подстанция №1 «Южная»"));
        {
            // The bytes go aside inside the write: the folder is still listed once.
            testsupport::FolderListings listings(dir.path());
            ASSERT_TRUE(m.UpdateFile()) << m.WriteFailure().toStdString();
            EXPECT_EQ(listings.Count(), 1);
        }
        EXPECT_EQ(answers.Asked().size(), 1u);
        const QString said = answers.Asked().empty() ? QString() : answers.Asked().front().Text;
        EXPECT_TRUE(said.contains(QStringLiteral("поврежден")) && said.contains(QStringLiteral("Map.~mm")))
            << said.toStdString();
        EXPECT_EQ(readBytes(file()), toAnsi(kept));
        EXPECT_EQ(readBytes(aside), c.damaged);
        // The file is whole again: a later write keeps the backup as it is.
        put(m, "NEW", QStringLiteral("Новая"));
        ASSERT_TRUE(m.UpdateFile());
        EXPECT_EQ(readBytes(aside), c.damaged);
        EXPECT_EQ(answers.Asked().size(), 1u);
    }
}

TEST(SchemeFilePath, NamesStayInsideTheWorkingFolder)
{
    const QString dir = QStringLiteral("/w/local");
    EXPECT_EQ(SchemeFilePath(dir, QStringLiteral("Схема1"), QStringLiteral(".mnm")),
              QStringLiteral("/w/local/Схема1.mnm"));
    EXPECT_EQ(SchemeFilePath(dir + QStringLiteral("/"), QStringLiteral("a_b"), QStringLiteral(".tpg")),
              QStringLiteral("/w/local/a_b.tpg"));
    for (const char *bad : {"", ".", "..", "../x", "..\\x", "a/b", "/etc/passwd", "C:x", "sub\\..\\..\\y"})
        EXPECT_TRUE(SchemeFilePath(dir, QString::fromUtf8(bad), QStringLiteral(".mnm")).isEmpty()) << bad;
}

TEST(MnemoMenus, ItemsGoUnderTheirSubmenusAndAreWalkedDepthFirst)
{
    QMenu root;
    auto rec = [](const char *name, const char *m1, const char *m2) {
        TMapRecordType r;
        r.DBFName = QLatin1String(name);
        r.MnmName = QStringLiteral("m") + QLatin1String(name);
        r.LongName = QStringLiteral("  L") + QLatin1String(name) + QStringLiteral(" ");
        r.MMenu1 = QString::fromUtf8(m1);
        r.MMenu2 = QString::fromUtf8(m2);
        return r;
    };
    int clicked = 0;
    TMnmMenuItem *a = AddMnmMenuItem(rec("A", "", ""), true, &root, [&](TMnmMenuItem *) { ++clicked; });
    TMnmMenuItem *b = AddMnmMenuItem(rec("B", "Подстанции", ""), true, &root, {});
    TMnmMenuItem *c = AddMnmMenuItem(rec("C", "&подстанции", "110"), false, &root, {});
    TMnmMenuItem *d = AddMnmMenuItem(rec("D", "", "ignored"), true, &root, {});
    TMnmMenuItem *e = AddMnmMenuItem(rec("E", "ПОДСТАНЦИИ", ""), true, &root, {});

    EXPECT_EQ(a->Caption(), QStringLiteral("LA"));
    EXPECT_EQ(a->Rec.MnmName, QStringLiteral("mA"));
    a->trigger();
    EXPECT_EQ(clicked, 1);
    EXPECT_FALSE(c->isEnabled());
    // One submenu "Подстанции" (case and "&" ignored), D directly in the menu.
    ASSERT_EQ(root.actions().size(), 3);
    EXPECT_TRUE(MnmMenuItemIndexEqual(a->MnmMenuItemIndex(), MakeMnmMenuItemIndex(-1, -1, 0)));
    EXPECT_TRUE(MnmMenuItemIndexEqual(b->MnmMenuItemIndex(), MakeMnmMenuItemIndex(1, -1, 0)));
    EXPECT_TRUE(MnmMenuItemIndexEqual(c->MnmMenuItemIndex(), MakeMnmMenuItemIndex(1, 1, 0)));
    EXPECT_TRUE(MnmMenuItemIndexEqual(d->MnmMenuItemIndex(), MakeMnmMenuItemIndex(-1, -1, 2)));
    EXPECT_TRUE(MnmMenuItemIndexEqual(e->MnmMenuItemIndex(), MakeMnmMenuItemIndex(1, -1, 2)));
    for (TMnmMenuItem *m : {a, b, c, d, e})
        EXPECT_EQ(MnmMenuItemByIndex(&root, m->MnmMenuItemIndex()), m);

    std::vector<TMnmMenuItem *> walk;
    for (TMnmMenuItem *m = FirstMnmMenuItem(&root); m; m = NextMnmMenuItem(&root, m))
        walk.push_back(m);
    EXPECT_EQ(walk, (std::vector<TMnmMenuItem *>{a, b, c, e, d}));

    EXPECT_EQ(FindMnmMenuItem(&root, QStringLiteral("mC")), c);
    EXPECT_EQ(FindMnmMenuItem(&root, QStringLiteral("mc")), nullptr);
    TMnmMenuItemIndex idx;
    ASSERT_TRUE(FindMnemoMenuIndex(&root, QStringLiteral("c"), idx));
    EXPECT_TRUE(MnmMenuItemIndexEqual(idx, MakeMnmMenuItemIndex(1, 1, 0)));
    EXPECT_EQ(FindMnemoMenuItem(&root, QStringLiteral("e")), e);
    EXPECT_FALSE(FindMnemoMenuIndex(&root, QStringLiteral("zz"), idx));
    EXPECT_EQ(idx.ItemIndex, -1);

    FreeMnmMenuItem(&root, b->MnmMenuItemIndex());
    EXPECT_TRUE(MnmMenuItemIndexEqual(e->MnmMenuItemIndex(), MakeMnmMenuItemIndex(1, -1, 1)));
}

// A lock the write cannot remove makes other writers wait: the write says so,
// with the box after a good write and in its failure after a failed one.
TEST_F(MapFileTest, ALockTheWriteCannotRemoveIsSaid)
{
    const QString lock = turnLockName(file());
    const QString reason = systemErrorText(EBUSY);
    for (const bool writeFails : {false, true}) {
        SCOPED_TRACE(writeFails ? "the write fails" : "the write is done");
        TScriptedAnswerer answers;
        TMapFile m(file());
        // A name the catalogue's code page cannot hold fails the write before anything is made.
        put(m, writeFails ? "FAILS" : "DONE",
            writeFails ? QStringLiteral("Схема Ω") : QStringLiteral("Схема"));
        bool written = false;
        {
            testsupport::RemovalFailure removal(1);
            written = m.UpdateFile();
            EXPECT_EQ(testsupport::RemovalFailure::Failed(), 1);
        }
        EXPECT_EQ(written, !writeFails);
        const QString said = writeFails                    ? m.WriteFailure()
                             : answers.Asked().size() == 1 ? answers.Asked().front().Text
                                                           : QString();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(lock)) && said.contains(reason))
            << said.toStdString();
        EXPECT_EQ(answers.Asked().size(), writeFails ? 0u : 1u);
        ASSERT_TRUE(QFile::remove(lock));
    }
}
