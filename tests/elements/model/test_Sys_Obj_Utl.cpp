/*
 * Tests the catalogue of element kinds and the library of user-drawn kinds kept beside it. The
 * built-in rows, optional map kinds and user kinds end up in one ElementKindMap, in that order, so
 * positions are checked relative to ElementKindMapBase(). A library travels as three lists
 * (library names, kinds, scripts) joined by numbers rather than by position, and is written to and
 * read back from a file or database tables. Many cases share the global CustomLibs, CustomComps
 * and CustomScripts, which the fixtures build and finalize around each test. Refused input must
 * leave the loaded library, the file or the tables as they were.
 */
#include "ElementTestSupport.h"

#include "elements/model/Sys_Obj_Utl.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"
#include "platform/core/AnsiText.h"
#include "platform/db/DbSchema.h"
#include "platform/db/DbTestEngines.h"
#include "platform/db/OracleQuery.h"
#include "support/ReadFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Drops the padding that captions carry in the maps, so that an expectation can be written as the
// bare text.
QString trimmedCaption(const TKindMap &map, int code)
{
    return MapCaption(map, code).trimmed();
}

// Works on global lists, so whatever one test loads would be seen by the next one without the
// clearing in SetUp and the finalizing in TearDown. The temporary folder is new for each test,
// which lets tests reuse names such as lib.ccl and bad.lbr.
class LibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildElementMaps();
        CustomLibs->Clear();
        CustomComps->Clear();
        CustomScripts->Clear();
    }
    void TearDown() override { finalizeSys_Obj_Utl(); }

    QString path(const QString &name) const { return dir.filePath(name); }

    // Builds a library of two kinds. The object slots hold plain numbers cast to pointers, never
    // addresses: a library's own number in libs, the tag of the owning kind in scripts. Tag 7
    // belongs to library 3 and finds its script through the 7 in the script's slot; tag 2 has
    // library number 0, for which there is no entry in libs.
    static void fill(TStringList &libs, TCustCompList &comps, TStringList &scripts)
    {
        libs.AddObject(QStringLiteral("Насосная"), reinterpret_cast<void *>(qintptr(3)));
        comps.AddComp(QStringLiteral("Клапан двойной"), 7, 3, TMyKindFlags{mkfLive, mkfCenterLine});
        scripts.AddObject(QStringLiteral("HEIGHT=20|WIDTH=20\r\nELLIPSE(0;0;20;20)"),
                          reinterpret_cast<void *>(qintptr(7)));
        comps.AddComp(QStringLiteral("Бак"), 2, 0, TMyKindFlags{mkfEndLine});
        // The closing mark of a script in the file is a backquote followed by a slash. This script
        // holds that pair inside a line, at the start of a line and with a backslash between, so
        // it survives a round trip only if the writer marks such places and the reader restores
        // them.
        scripts.AddObject(QStringLiteral("TEXTOUT(1;1;\"a`/b\")\r\n`/ at start\r\n`\\/ kept"),
                          reinterpret_cast<void *>(qintptr(2)));
    }

    QTemporaryDir dir;
    // Records the boxes raised during a test. Being a member it starts empty for each test, so
    // Asked().size() counts that test's boxes only.
    TScriptedAnswerer answers;
};

} // namespace

// A row marked etKindOnly is missing from the tag map and one marked etTagOnly from the kind map;
// a row with another mark counts in both. The literal totals 58 and 82 catch a row added or lost
// in the table, which the comparison with the computed counts alone would not show.
TEST(KindMaps, FollowTheTableRows)
{
    BuildElementMaps();
    const auto rows = ElementCodeMap();
    int tags = 0, kinds = 0;
    for (const TCodeMapEntry &r : rows) {
        tags += r.Tag != etKindOnly;
        kinds += r.Tag != etTagOnly;
    }
    EXPECT_EQ(int(ElementTagMap.size()), tags);
    EXPECT_EQ(tags, 58);
    EXPECT_EQ(kinds, 82);
    EXPECT_EQ(ElementKindMapBase(), kinds); // no map kinds installed
    // Captions are kept padded; first match wins.
    EXPECT_EQ(MapCaption(ElementTagMap, 20), PadKindCaption(QStringLiteral("Линия, Шина")));
    // The caption itself has 11 characters and is filled up to 23. The caption of code 203 below
    // is longer, 35 characters, and is kept whole with no padding.
    EXPECT_EQ(MapCaption(ElementTagMap, 20).size(), 23);
    // The two maps number things separately: code 20 is "Линия, Шина" in the tag map but "Линия
    // прямая" in the kind map, so a lookup needs the right map.
    EXPECT_EQ(trimmedCaption(ElementKindMap, 20), QStringLiteral("Линия прямая"));
    EXPECT_EQ(trimmedCaption(ElementKindMap, 21), QStringLiteral("Шина прямая"));
    EXPECT_EQ(trimmedCaption(ElementKindMap, 404), QStringLiteral("Фигура Живая (\"Лыжи\")"));
    EXPECT_EQ(MapCaption(ElementTagMap, 203), QStringLiteral("Переносное заземление(стационарное)"));
    finalizeSys_Obj_Utl();
}

TEST(KindMaps, MapKindsComeSortedAfterTheBuiltInRows)
{
    // Each map kind gets the code 600 plus its own number: 10 becomes 610 and 1 becomes 601.
    // "Валка" sorts before "Колодец", so 610 comes first although the provider returns it second.
    GISObjKindListProvider = [] {
        return std::vector<TGISObjKind>{{QStringLiteral("Колодец"), 1}, {QStringLiteral("Валка"), 10}};
    };
    BuildElementMaps();
    // Taken out before the first assertion, because a failing ASSERT leaves the test at once and
    // the provider would stay installed for later tests.
    GISObjKindListProvider = nullptr;
    // Map kinds belong to the base: 82 built-in rows plus 2. User kinds would start at index 84.
    ASSERT_EQ(ElementKindMapBase(), 84);
    EXPECT_EQ(ElementKindMap[82].Value, 610);
    EXPECT_EQ(ElementKindMap[82].Name, QStringLiteral("Карта: Валка"));
    EXPECT_EQ(ElementKindMap[83].Value, 601);
    // Code 610 also belongs to a built-in row, which wins the lookup.
    EXPECT_EQ(trimmedCaption(ElementKindMap, 610), QStringLiteral("Графическая авария"));
    finalizeSys_Obj_Utl();
}

// Having a caption does not mean having a class: code 21 is listed in the kind map as "Шина
// прямая", yet GetClassByKind returns nullptr for it. Callers have to expect null for listed codes
// as well as for unknown ones such as 999 or -1.
TEST(KindFactory, CodesWithoutClassGiveNone)
{
    EXPECT_EQ(ClassNameByKind(174), QStringLiteral("TFigure"));
    EXPECT_EQ(ClassNameByKind(171), QStringLiteral("TFigure"));
    EXPECT_EQ(ClassNameByKind(751), QStringLiteral("TGISPipe"));
    for (int code : {245, 233, 0, -1, 999, 21})
        EXPECT_EQ(GetClassByKind(code), nullptr) << code;
}

// Compares by index, so the order of kinds and scripts must survive too, along with the numbers in
// the object slots.
TEST_F(LibraryTest, FileRoundTripKeepsScriptsNamesAndFlags)
{
    TStringList libs, scripts;
    TCustCompList comps;
    fill(libs, comps, scripts);
    WriteCustomCompsToFile(path("lib.ccl"), &libs, &comps, &scripts);

    TStringList libs2, scripts2;
    TCustCompList comps2;
    ReadCustomCompsFromFile(path("lib.ccl"), &libs2, &comps2, &scripts2);
    ASSERT_EQ(libs2.Count(), 1);
    EXPECT_EQ(libs2[0], QStringLiteral("Насосная"));
    EXPECT_EQ(qintptr(libs2.Objects(0)), 3);
    ASSERT_EQ(comps2.Count(), 2);
    ASSERT_EQ(scripts2.Count(), 2);
    for (int i = 0; i < comps.Count(); ++i) {
        EXPECT_EQ(comps2[i], comps[i]);
        EXPECT_EQ(comps2.CustomTag(i), comps.CustomTag(i));
        EXPECT_EQ(comps2.GetCompData(i)->LibID, comps.GetCompData(i)->LibID);
        EXPECT_EQ(KindFlagsToInt(comps2.GetCompData(i)->KindFlags),
                  KindFlagsToInt(comps.GetCompData(i)->KindFlags));
        // Including the lines holding the quote followed by "/".
        EXPECT_EQ(scripts2[i], scripts[i]) << i;
    }
    // The file is ANSI with CR LF, the layout other installations read.
    QFile f(path("lib.ccl"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = fromAnsi(f.readAll());
    // A kind is written as tag{library} = name; then a backquote, the script on its own lines, and
    // the closing mark with a semicolon. The comparison stops just before the flags, which are
    // checked as values in the loop above.
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("[Custom Libraries]\r\n3 = Насосная\r\n\r\n[Custom Components]\r\n7{3} = "
                       "Клапан двойной; `\r\nHEIGHT=20|WIDTH=20\r\nELLIPSE(0;0;20;20)\r\n`/;")));
}

// Covers what the reader tolerates: blanks around a library line, a line without "=" among the
// libraries, a lone backquote inside a script, a kind with no script, and a closing mark with no
// semicolon or flags after it.
TEST_F(LibraryTest, ReadingFollowsTheLineRules)
{
    const QByteArray file = toAnsi(QStringLiteral("[Custom Libraries]\r\n 5 = Первая \r\nмусор\r\n\r\n"
                                                  "[Custom Components]\r\n"
                                                  "1{5} = Один; `\r\nLINE `quote kept\r\n`/;4\r\n"
                                                  "2{0} = Без скрипта;\r\n"
                                                  "3{0} = Три; `\r\n`/\r\n"));
    QFile f(path("a.lbr"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();
    LoadCustomCompsFromFile(path("a.lbr"));
    ASSERT_EQ(CustomCompCount(), 3);
    EXPECT_EQ(MaxCustomTag(), 3);
    EXPECT_EQ(MaxCustomLibID(), 5);
    EXPECT_EQ(CustomLibs->Strings(0), QStringLiteral("Первая"));
    QString name, script;
    TCustCompData data;
    ASSERT_TRUE(GetCustomComp(1, name, script, data));
    EXPECT_EQ(script, QStringLiteral("LINE `quote kept"));
    EXPECT_EQ(KindFlagsToInt(data.KindFlags), 4);
    // A kind without a script is still counted by CustomCompCount() and still listed in the map,
    // but GetCustomComp refuses it. Kind 3 differs: its script is present and empty, so the call
    // succeeds.
    EXPECT_FALSE(GetCustomComp(2, name, script, data)); // a kind without script
    ASSERT_TRUE(GetCustomComp(3, name, script, data));
    EXPECT_TRUE(script.isEmpty());
    EXPECT_EQ(CustomTagOfScript(QStringLiteral("LINE `quote kept")), 1);
    // The script must match exactly; one trailing line break is enough to give -1.
    EXPECT_EQ(CustomTagOfScript(QStringLiteral("LINE `quote kept\r\n")), -1);
    // The user kinds follow the base of the kind map, sorted by name.
    ASSERT_EQ(int(ElementKindMap.size()), ElementKindMapBase() + 3);
    // The map value of a user kind is 500 plus its tag, so tag 2 appears as 502. It leads the
    // three because its name sorts before "Один" and "Три".
    EXPECT_EQ(ElementKindMap[std::size_t(ElementKindMapBase())].Name, QStringLiteral("Без скрипта"));
    EXPECT_EQ(ElementKindMap[std::size_t(ElementKindMapBase())].Value, 502);

    // A library without kinds cuts the map back to the base.
    QFile g(path("empty.lbr"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("[Custom Libraries]\r\n\r\n[Custom Components]\r\n");
    g.close();
    LoadCustomCompsFromFile(path("empty.lbr"));
    EXPECT_EQ(CustomCompCount(), 0);
    EXPECT_EQ(int(ElementKindMap.size()), ElementKindMapBase());
}

// The two failures have different types: a tag that is no number gives EConvertError, a file that
// is not there EInOutError.
TEST_F(LibraryTest, DamagedOrMissingFileLeavesTheLoadedLibrary)
{
    TStringList libs, scripts;
    TCustCompList comps;
    fill(libs, comps, scripts);
    SetCustomComps(&libs, &comps, &scripts);
    const int mapSize = int(ElementKindMap.size());

    QFile f(path("bad.lbr"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The damaged line follows a complete kind, so a reader that filled the global lists while
    // parsing would already have replaced the library when it threw.
    f.write("[Custom Libraries]\r\n1 = A\r\n[Custom Components]\r\n1{1} = X; `\r\nHEIGHT=1\r\n`/;\r\nx{1} = "
            "Y;\r\n");
    f.close();
    EXPECT_THROW(LoadCustomCompsFromFile(path("bad.lbr")), EConvertError);
    EXPECT_THROW(LoadCustomCompsFromFile(path("missing.lbr")), EInOutError);
    EXPECT_EQ(CustomCompCount(), 2);
    EXPECT_EQ(CustomLibs->Count(), 1);
    EXPECT_EQ(int(ElementKindMap.size()), mapSize);
}

// What a failed read of the library left is not written over the file under
// any of its names, even once another reader has read it whole; another file
// takes the library.
TEST_F(LibraryTest, AFailedReadIsNotWrittenOverUnderAnyNameOfTheFile)
{
    const QByteArray kept = "[Custom Libraries]\r\n1 = A\r\n\r\n[Custom Components]\r\n";
    const QString file = path(QStringLiteral("CustomComp.lbr"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kept);
    }
    ASSERT_TRUE(QFile::link(file, path(QStringLiteral("alias.lbr"))));
    {
        // The failure lasts only for this block. The reads and writes below meet an ordinary file
        // again, so the refusal to save comes from the remembered failed load.
        testsupport::ReadFailure failing(file, testsupport::ReadFailure::Open);
        EXPECT_THROW(LoadCustomCompsFromFile(file), EInOutError);
    }
    QByteArray whole;
    ASSERT_EQ(readFileWhole(file, whole), TReadOutcome::Read);
    // The same file by its plain path, through the link and with a "/./" in the path: comparing
    // path strings would miss the last two.
    for (const QString &name : {file, path(QStringLiteral("alias.lbr")), dir.path() + "/./CustomComp.lbr"}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(SaveCustomCompsToFile(name), EInOutError);
        ASSERT_EQ(readFileWhole(file, whole), TReadOutcome::Read);
        EXPECT_EQ(whole, kept);
    }
    EXPECT_NO_THROW(SaveCustomCompsToFile(path(QStringLiteral("other.lbr"))));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("other.lbr"))).isFile());
}

TEST_F(LibraryTest, AddCustomCompTakesTheNextTagUpToTheLimit)
{
    EXPECT_EQ(AddCustomComp(0, QStringLiteral("Я"), QStringLiteral("A"), {}), 1);
    EXPECT_EQ(AddCustomComp(0, QStringLiteral("Б"), QStringLiteral("B"), {}), 2);
    // A name that sorts first becomes the first user entry of the map.
    EXPECT_EQ(ElementKindMap[std::size_t(ElementKindMapBase())].Value, 502);
    // Put straight into the lists to raise the highest tag to 99. The next tag is the highest plus
    // one, so the kind is refused although 3 to 98 are free: gaps are not filled.
    CustomComps->AddComp(QStringLiteral("Последний"), 99, 0, {});
    CustomScripts->AddObject(QStringLiteral("C"), reinterpret_cast<void *>(qintptr(99)));
    EXPECT_EQ(AddCustomComp(0, QStringLiteral("Лишний"), QStringLiteral("D"), {}), -1);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.LastAsked().Text,
              QStringLiteral("Исчерпан лимит количества видов\r\nпользовательских элементов (99)"));
    EXPECT_EQ(CustomCompCount(), 3);
}

// A sorted list ignores a second entry of a name: the first keeps its own
// record, and the refused entry's record is freed, never put in its place.
TEST_F(LibraryTest, SortedListKeepsTheRecordOfTheFirstOfTwoEqualNames)
{
    TCustCompList source;
    source.AddComp(QStringLiteral("A"), 1, 7, TMyKindFlags{mkfLive});
    source.AddComp(QStringLiteral("A"), 2, 0, {});
    ASSERT_EQ(source.Count(), 2);
    TCustCompList sorted;
    sorted.SetSorted(true);
    // The unsorted source keeps both entries named "A"; copying into a sorted list drops the
    // second, leaving tag 1 and library 7.
    sorted.Assign(source);
    ASSERT_EQ(sorted.Count(), 1);
    EXPECT_EQ(sorted.CustomTag(0), 1);
    EXPECT_EQ(sorted.GetCompData(0)->LibID, 7);
    // The refused add returns 0, the index of the existing entry, so the result alone does not
    // tell a caller that nothing was added.
    EXPECT_EQ(sorted.AddComp(QStringLiteral("A"), 3, 9, {}), 0);
    EXPECT_EQ(sorted.GetCompData(0)->LibID, 7);
}

// ---------------------------------------------------------------- server tables

class LibraryDbTest : public ::testing::TestWithParam<TDbEngine>
{
protected:
    void SetUp() override
    {
        // When the server is absent the test is skipped here, before anything is connected.
        // GoogleTest still runs TearDown, hence its check of Connected().
        DBTEST_SKIP_WITHOUT_SERVER(GetParam());
        db = std::make_unique<dbtest::TestDatabase>(GetParam());
        session.LogonDatabase = db->logon();
        session.LogOn();
        ApplyMissingSchemaScripts(session);
        BuildElementMaps();
    }
    void TearDown() override
    {
        if (session.Connected())
            session.LogOff();
        finalizeSys_Obj_Utl();
    }
    // Declared before session, so it is destroyed after it.
    std::unique_ptr<dbtest::TestDatabase> db;
    TOracleSession session;
    TScriptedAnswerer answers;
};

TEST_P(LibraryDbTest, ReplacesTheTablesWholeOrNotAtAll)
{
    TStringList libs, scripts;
    TCustCompList comps;
    libs.AddObject(QStringLiteral("Котельная"), reinterpret_cast<void *>(qintptr(1)));
    comps.AddComp(QStringLiteral("Котёл"), 4, 1, TMyKindFlags{mkfSideLine});
    scripts.AddObject(QStringLiteral("HEIGHT=1\r\nWIDTH=1"), reinterpret_cast<void *>(qintptr(4)));
    ASSERT_TRUE(WriteCustomCompsToDB(&libs, &comps, &scripts, &session));

    TStringList libs2, scripts2;
    TCustCompList comps2;
    ReadCustomCompsFromDB(&libs2, &comps2, &scripts2, &session);
    ASSERT_EQ(comps2.Count(), 1);
    EXPECT_EQ(comps2[0], QStringLiteral("Котёл"));
    EXPECT_EQ(comps2.GetCompData(0)->LibID, 1);
    EXPECT_TRUE(comps2.GetCompData(0)->KindFlags.contains(mkfSideLine));
    EXPECT_EQ(scripts2[0], QStringLiteral("HEIGHT=1\r\nWIDTH=1"));
    EXPECT_EQ(libs2[0], QStringLiteral("Котельная"));

    // Two kinds with one tag: the second insert fails; nothing of the new
    // library stays, the old one is whole.
    TStringList libs3, scripts3;
    TCustCompList comps3;
    libs3.AddObject(QStringLiteral("Новая"), reinterpret_cast<void *>(qintptr(2)));
    comps3.AddComp(QStringLiteral("А"), 5, 2, {});
    comps3.AddComp(QStringLiteral("Б"), 5, 2, {});
    // The failure is reported by the result and one box, not by an exception, and the transaction
    // is already closed when the call returns.
    EXPECT_FALSE(WriteCustomCompsToDB(&libs3, &comps3, &scripts3, &session));
    EXPECT_FALSE(session.InTransaction());
    EXPECT_EQ(answers.Asked().size(), 1u);
    // The lists still hold the first read. Counts of 1 afterwards show that the reader replaces
    // their contents instead of appending.
    ReadCustomCompsFromDB(&libs2, &comps2, &scripts2, &session);
    ASSERT_EQ(libs2.Count(), 1);
    EXPECT_EQ(libs2[0], QStringLiteral("Котельная"));
    ASSERT_EQ(comps2.Count(), 1);
    EXPECT_EQ(comps2.CustomTag(0), 4);
}

TEST_P(LibraryDbTest, NumbersOutsideTheRuleNeitherGoToNorComeFromTheServer)
{
    TStringList libs, scripts;
    TCustCompList comps;
    comps.AddComp(QStringLiteral("Котёл"), 4, 0, {});
    scripts.AddObject(QStringLiteral("HEIGHT=1"), reinterpret_cast<void *>(qintptr(4)));
    ASSERT_TRUE(WriteCustomCompsToDB(&libs, &comps, &scripts, &session));
    // The two values just outside the permitted range of 1 to 99. Each refusal shows one box of
    // its own.
    for (int bad : {0, 100}) {
        TCustCompList comps2;
        comps2.AddComp(QStringLiteral("Плохой"), bad, 0, {});
        const size_t before = answers.Asked().size();
        EXPECT_FALSE(WriteCustomCompsToDB(&libs, &comps2, &scripts, &session)) << bad;
        EXPECT_EQ(answers.Asked().size(), before + 1) << bad;
    }
    // A row another program put there is left out and reported.
    TOracleQuery q;
    q.Session = &session;
    // Inserted by plain SQL to get round the writer's check, which would refuse tag 500.
    q.SetSQLText(
        QStringLiteral("INSERT INTO CUSTOM_COMP (CUSTOM_TAG, LIB_ID, COMP_NAME, PAINT_SCRIPT, KIND_FLAGS) "
                       "VALUES (:T, 0, 'Чужой', 'HEIGHT=2', 0)"));
    q.DeclareVariable(QStringLiteral("T"), otInteger);
    q.SetVariable(QStringLiteral("T"), 500);
    q.Execute();
    session.Commit();
    const size_t before = answers.Asked().size();
    TStringList libs2, scripts2;
    TCustCompList comps2;
    ReadCustomCompsFromDB(&libs2, &comps2, &scripts2, &session);
    ASSERT_EQ(comps2.Count(), 1);
    EXPECT_EQ(comps2.CustomTag(0), 4);
    // The script of the skipped row is left out as well, so no script remains without its kind.
    EXPECT_EQ(scripts2.Count(), 1);
    ASSERT_EQ(answers.Asked().size(), before + 1);
    EXPECT_TRUE(answers.LastAsked().Details.contains(QStringLiteral("Чужой")));
}

INSTANTIATE_TEST_SUITE_P(Engines, LibraryDbTest, DBTEST_ENGINES);

// ---------------------------------------------------------------- one number rule, damaged files

namespace
{
// Replaces any earlier content; the bytes are flushed when f is destroyed on return, so a reader
// may open the file straight after. A failed ASSERT here leaves only this helper, and the calling
// test goes on.
void writeFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST_F(LibraryTest, FilesBreakingTheNumberRuleOrCutInsideAScriptAreRefused)
{
    TStringList libs, scripts;
    TCustCompList comps;
    fill(libs, comps, scripts);
    SetCustomComps(&libs, &comps, &scripts);
    const QByteArray head = "[Custom Libraries]\r\n1 = A\r\n\r\n[Custom Components]\r\n";
    const QByteArray good = "4{1} = Good; `\r\nHEIGHT=1\r\n`/;0\r\n";
    struct Case {
        const char *name;
        QByteArray body;
        int line; // the line the message names
    } cases[] = {
        {"tag 0", good + "0{1} = Zero; `\r\nHEIGHT=1\r\n`/;0\r\n", 8},
        {"tag 100", "100{1} = Hundred;\r\n", 5},
        {"tag below zero", "-3{1} = Minus;\r\n", 5},
        {"largest integer", "2147483647{1} = Top;\r\n", 5},
        {"duplicate", good + "4{1} = Again; `\r\nHEIGHT=2\r\n`/;0\r\n", 8},
        {"cut inside a script", good + "5{1} = Cut; `\r\nHEIGHT=1\r\nWIDTH=1\r\n", 8},
        {"cut right after the kind line", "5{1} = Cut; `\r\n", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("bad.lbr"), head + c.body);
        try {
            // Caught by hand rather than with EXPECT_THROW because the message must also name the
            // file and the line.
            LoadCustomCompsFromFile(path("bad.lbr"));
            ADD_FAILURE() << "read as whole";
        } catch (const EReadError &e) {
            EXPECT_TRUE(e.Message().contains(path("bad.lbr"))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("строка %1").arg(c.line)))
                << e.Message().toStdString();
        }
        // The loaded library stays as it was.
        EXPECT_EQ(CustomCompCount(), 2);
        EXPECT_EQ(MaxCustomTag(), 7);
    }
}

TEST_F(LibraryTest, AddCustomCompNeverGivesANumberOutsideTheRule)
{
    // A list past the limit (set from outside) gets no new kind, no negative one.
    for (int top : {99, 1000, 2147483647}) {
        CustomComps->Clear();
        CustomScripts->Clear();
        CustomComps->AddComp(QStringLiteral("Верхний"), top, 0, {});
        QString refusal;
        // With a string passed for the refusal, the text goes there and no box is raised; the call
        // without it in the earlier limit test shows a box.
        EXPECT_EQ(AddCustomComp(0, QStringLiteral("Новый"), QStringLiteral("X"), {}, &refusal), -1) << top;
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("Исчерпан лимит"))) << top;
        EXPECT_EQ(CustomCompCount(), 1) << top;
    }
    EXPECT_TRUE(answers.Asked().empty()); // handed over, not shown
    struct Case {
        int tag;
        bool allowed;
    } cases[] = {{0, false}, {1, true}, {99, true}, {100, false}, {-1, false}, {5, false} /* taken */};
    CustomComps->Clear();
    CustomComps->AddComp(QStringLiteral("Пятый"), 5, 0, {});
    for (const Case &c : cases)
        EXPECT_EQ(CustomTagAllowed(c.tag, CustomComps), c.allowed) << c.tag;
}

// Refused cases are those whose text would break the line layout, an overlong library name and a
// tag outside the range. Text beyond the ANSI code page is no reason to refuse: the whole file is
// then written as UTF-8 with a mark, while "№" still fits the code page and needs none.
TEST_F(LibraryTest, WriterRefusesWhatTheFileCannotHoldAndEncodesTheRest)
{
    struct Case {
        const char *name;
        QString lib, comp, script;
        int tag;
        bool written;
        bool utf8 = false; // written as UTF-8 with a byte order mark
    } cases[] = {
        {"name with a semicolon", "Лб", "Клапан; двойной", "HEIGHT=1", 3, false},
        {"name with a line break", "Лб", "Клапан\r\nдвойной", "HEIGHT=1", 3, false},
        {"library name with a line break", "Лб\nвторая", "Клапан", "HEIGHT=1", 3, false},
        {"library name too long", QString(129, QLatin1Char('L')), "Клапан", "HEIGHT=1", 3, false},
        {"script with a bare line feed", "Лб", "Клапан", "HEIGHT=1\nWIDTH=1", 3, false},
        {"tag 100", "Лб", "Клапан", "HEIGHT=1", 100, false},
        {"text outside the code page", "Лб Ω", "Клапан ≥ 10 кВ", "TEXTOUT(1;1;\"µΩ≥\")\r\nHEIGHT=1", 3, true,
         true},
        {"plain Cyrillic", "Лб", "Клапан №2", "TEXTOUT(1;1;\"Ток\")", 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("lib.ccl"));
        QFile::remove(file);
        writeFile(file, "old");
        TStringList libs, scripts;
        TCustCompList comps;
        libs.AddObject(c.lib, reinterpret_cast<void *>(qintptr(1)));
        comps.AddComp(c.comp, c.tag, 1, {});
        scripts.AddObject(c.script, reinterpret_cast<void *>(qintptr(c.tag)));
        if (!c.written) {
            EXPECT_THROW(WriteCustomCompsToFile(file, &libs, &comps, &scripts), EWriteError);
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // The old bytes are intact, so the check has to come before the target is opened for
            // writing, or the new text has to go elsewhere first.
            EXPECT_EQ(f.readAll(), QByteArray("old"));
            continue;
        }
        WriteCustomCompsToFile(file, &libs, &comps, &scripts);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll().startsWith("\xEF\xBB\xBF"), c.utf8);
        }
        TStringList libs2, scripts2;
        TCustCompList comps2;
        // The reader is not told the encoding; both forms must come back as exactly the same text.
        ReadCustomCompsFromFile(file, &libs2, &comps2, &scripts2);
        ASSERT_EQ(comps2.Count(), 1);
        EXPECT_EQ(libs2[0], c.lib);
        EXPECT_EQ(comps2[0], c.comp);
        EXPECT_EQ(scripts2[0], c.script);
    }
}
