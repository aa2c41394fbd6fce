/*
 * Exercises the settings commands of the editor window and the saving of a scheme on an outside
 * server, from menu entries down to database rows. The window tests find commands by object name
 * and trigger them; dialogs are answered through a queue, so an answer has to be queued before the
 * command that asks for it. Several tests touch program-wide state such as the district colours or
 * the print colour flag. The database tests run once per engine: the base database holds the pairs
 * that translate our numbers, the reserve one plays the outside server, and the scheme's stream is
 * compared before and after each save.
 */
#include "WindowTestSupport.h"

#include "ScreenShot.h"
#include "editor/MScrBx.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyControl_Stream.h"
#include "elements/model/ProgramLists.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "foundation/db/FoundationDbFixture.h"
#include "foundation/db/LoginType.h"
#include "gis/GISCompInfo.h"
#include "platform/core/IniFile.h"
#include "properties/CodingColours.h"
#include "properties/Ini_Form.h"
#include "properties/LayersForm.h"
#include "properties/ScKind.h"
#include "properties/uSetCompPaint.h"
#include "window/Editmnm_GISMap.h"
#include "window/RemoteServers.h"
#include "window/SettingsCommands.h"

#include "addressing/RSDB_Relation.h"

#include <QApplication>
#include <QMenu>
#include <QToolBar>

#include <map>

namespace
{

using SettingsCommandsTest = OneWindowTest;

TEST_F(SettingsCommandsTest, TheCommandsHaveTheirPlaces)
{
    for (const char *name : {"miLayers", "mSircuitKinds", "miColors", "miTopoColors", "miCompPaint"}) {
        QAction *a = w->FindCommand(QLatin1String(name));
        ASSERT_TRUE(a) << name;
        EXPECT_TRUE(a->isEnabled()) << name;
    }
    EXPECT_TRUE(w->FindCommand(QStringLiteral("tbLevel")));
    QMenu *project = w->FindMenu(QStringLiteral("N7"));
    ASSERT_TRUE(project);
    // The project menu is built but hidden, and its commands can still be found by name.
    EXPECT_FALSE(project->menuAction()->isVisible());
    EXPECT_TRUE(w->FindCommand(QStringLiteral("miPrCreate")));
    QMenu *debug = w->DebugMenu();
    ASSERT_TRUE(debug);
    EXPECT_TRUE(debug->findChild<QAction *>(QStringLiteral("miCompTransparent")) ||
                w->FindCommand(QStringLiteral("miCompTransparent")));
}

TEST_F(SettingsCommandsTest, ASecondLayerCommandClosesTheManager)
{
    ASSERT_TRUE(newScheme());
    QAction *layers = w->FindCommand(QStringLiteral("miLayers"));
    layers->trigger();
    // A QPointer turns null when the form is destroyed, which is how the closing is noticed below
    // without touching a dead object.
    QPointer<TfrLayers> f = TfrLayers::Instance();
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->isModal()) << "modeless from the menu";
    EXPECT_EQ(f->MyScrollBox, w->VScrollBox());
    ASSERT_TRUE(f->GetMnemos);
    EXPECT_EQ(f->GetMnemos().size(), 1u);
    layers->trigger();
    // A deferred delete normally waits for the event loop, which does not run here, so it is
    // delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f);
    EXPECT_FALSE(TfrLayers::Instance());
    layers->trigger();
    EXPECT_TRUE(TfrLayers::Instance()) << "and the next opens it again";
    TfrLayers::Instance()->close();
}

TEST_F(SettingsCommandsTest, OnlyAnAdministratorMakesEveryServerSchemeTransparent)
{
    UserIsAdmin = false;
    QAction *t = nullptr;
    for (QAction *a : w->DebugMenu()->actions())
        if (a->objectName() == QLatin1String("miCompTransparent"))
            t = a;
    ASSERT_TRUE(t);
    t->trigger();
    // The refusal has to have been shown before its text can be read, hence the fatal check first.
    ASSERT_FALSE(answers.Asked().empty());
    EXPECT_EQ(answers.LastAsked().Text,
              QStringLiteral("Изменять все мнемосхемы может только администратор."));
}

TEST_F(SettingsCommandsTest, TheDistrictColoursGoToTheMapsData)
{
    // The list is shared by the whole program, so it is copied here and put back at the end.
    const auto saved = DistrictColorList;
    DistrictColorList = {{QStringLiteral("Северный"), 0x0000FF}};
    ASSERT_TRUE(DistrictColorsCommand);
    // Runs when the command opens its dialog. Any other dialog, or another kind of colours, is
    // cancelled, and the size check after the command then fails because the list still has one
    // entry.
    answers.QueueDialog([](QDialog *d) {
        auto *f = dynamic_cast<TCodingColoursForm *>(d);
        if (!f || f->Kind() != ccDistricts)
            return mrCancel;
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Цвета объектов по районам..."));
        // Adds a row without typing a name and accepts. The one district set above plus this one
        // make two, and the new one carries the placeholder name.
        f->tbAddClick();
        f->tbOkClick();
        return mrOk;
    });
    DistrictColorsCommand(w.get());
    ASSERT_EQ(DistrictColorList.size(), 2u);
    EXPECT_EQ(DistrictColorList[1].Name, QStringLiteral("<Без имени>"));
    // The map keeps its own district data, which must follow the accepted list entry for entry.
    EXPECT_EQ(GISDistrictData.size(), 2u);
    DistrictColorList = saved;
}

TEST_F(SettingsCommandsTest, PrintColourSwitchesAndComesBack)
{
    QMenu *debug = w->DebugMenu();
    QAction *p = debug->findChild<QAction *>(QStringLiteral("miPrintColor"));
    if (!p)
        for (QAction *a : debug->actions())
            if (a->objectName() == QLatin1String("miPrintColor"))
                p = a;
    ASSERT_TRUE(p);
    // The starting value is taken as found, and two triggers return the flag to it, so later tests
    // see no change.
    const bool before = PrintColorMode;
    p->trigger();
    EXPECT_NE(PrintColorMode, before);
    p->trigger();
    EXPECT_EQ(PrintColorMode, before);
}

TEST_F(SettingsCommandsTest, EveryDialogShows)
{
    TMemIniFile ini(QDir::current().filePath("tumo.ini"));
    ini.WriteString("RemoteServer_2", "NAME", "SRV2");
    ini.WriteString("RemoteServer_2", "TITLE", "North");
    ini.UpdateFile();
    // The window whose server menu is examined is built only after the ini file has been written,
    // since its menu shows the server from that file.
    auto other = std::make_unique<TEditMnemo>();
    ASSERT_TRUE(newScheme());
    TLayersList layers;
    w->GetLayerItems(layers);
    // The layer forms need something to show, so a scheme without layers gets three made-up ones.
    if (layers.Count() == 0)
        for (const char *n : {"Шины", "Подписи", "Земля"})
            layers.AddFlags(QString::fromUtf8(n), 3);
    std::vector<std::pair<QWidget *, QString>> shots;
    auto *lf = CreateLayersForm(w.get(), w->VScrollBox(), layers);
    shots.push_back({lf, "LayersForm"});
    auto *kf = new TScKindsForm(w.get(), w->VScrollBox(), QDir::currentPath(), layers);
    kf->setWindowTitle(QStringLiteral("Виды Схем..."));
    shots.push_back({kf, "ScKindsForm"});
    for (auto [kind, name] :
         {std::pair{ccElements, "CodingColours_Elements"}, std::pair{ccTopology, "CodingColours_Topology"}})
        shots.push_back(
            {new TCodingColoursForm(w.get(), kind, {w->VScrollBox()}), QString::fromLatin1(name)});
    shots.push_back({new TfmSetCompPaint(w.get()), "SetCompPaint"});
    shots.push_back({new TIniForm(w.get()), "IniForm"});
    for (auto &[widget, name] : shots) {
        widget->show();
        // Lets the widget lay itself out and paint before its picture is taken.
        QApplication::processEvents();
        EXPECT_TRUE(ScreenShot(widget, name)) << name.toStdString();
        widget->hide();
    }
    QMenu *root = other->FindMenu(QStringLiteral("miRemoteServers"));
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->menuAction()->isEnabled());
    QMenu *connects = root->findChild<QMenu *>(QStringLiteral("miRSDB_Connect"));
    QMenu *exports = root->findChild<QMenu *>(QStringLiteral("miRSDB_Export"));
    ASSERT_TRUE(connects && exports);
    EXPECT_EQ(connects->actions().value(0)->text(), QStringLiteral("SRV2 (North)"));
    // One server gives two entries: its own, disabled as long as there is no connection, and the
    // one that saves everywhere.
    ASSERT_EQ(exports->actions().size(), 2);
    EXPECT_FALSE(exports->actions()[0]->isEnabled()) << "only while connected";
    EXPECT_EQ(exports->actions()[1]->text(), QStringLiteral("Сохранить везде"));
    // popup returns at once, so both menus can be open side by side for a single picture.
    root->popup(QPoint(0, 0));
    connects->popup(QPoint(root->width(), 0));
    QApplication::processEvents();
    EXPECT_TRUE(ScreenShot(root, "RemoteServersMenu"));
    root->hide();
    connects->hide();
    delete lf;
    closeWindow(other);
}

// Each of sections 2 to 4 breaks one rule: a name that repeats an earlier one in other letter
// case, a name with characters that are not accepted, and a password that cannot be read. Each
// skips only its own section and leaves one message, in the order of the sections.
TEST(RemoteServerNames, BadRepeatedNamesAndPasswordsSkipTheirSections)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("tumo.ini");
    TMemIniFile ini(file);
    ini.WriteString("RemoteServer_1", "NAME", "SRV2");
    ini.WriteString("RemoteServer_1", "TITLE", "North");
    ini.WriteString("RemoteServer_2", "NAME", "srv2");
    ini.WriteString("RemoteServer_3", "NAME", "Юг; DROP");
    ini.WriteString("RemoteServer_4", "NAME", "EAST");
    ini.WriteString("RemoteServer_4", "PASSWORD_", "00ZZsecret");
    // TMemIniFile keeps its values in memory until this call, and the reader opens the file by
    // path.
    ini.UpdateFile();
    QStringList problems;
    const QList<TRemoteServerConfig> list = ReadRemoteServers(file, &problems);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].Caption(), QStringLiteral("SRV2 (North)"));
    ASSERT_EQ(problems.size(), 3);
    EXPECT_TRUE(problems[0].startsWith(QStringLiteral("[RemoteServer_2]")));
    EXPECT_TRUE(problems[1].startsWith(QStringLiteral("[RemoteServer_3]")));
    EXPECT_TRUE(problems[2].startsWith(QStringLiteral("[RemoteServer_4]")));
    EXPECT_FALSE(problems.join(' ').contains(QStringLiteral("secret"))) << "no password in a message";
}

// Three rounds of four requests lead to three lookups. The kind is part of the key, so value 1 is
// asked once as a layer and once as a colour. A failed answer, -1 for 9, is remembered too, and
// the negative value -2 gives -1 without any lookup.
TEST(RemoteRelations, OneLookupPerValueAndKind)
{
    std::map<std::pair<int, int>, int> asked;
    TRelationCache cache([&](int v, TRelationKind k) {
        ++asked[{int(k), v}];
        return v == 9 ? -1 : v + 100;
    });
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cache.CachedRelation(1, rkLayer), 101);
        EXPECT_EQ(cache.CachedRelation(1, rkColour), 101);
        EXPECT_EQ(cache.CachedRelation(9, rkColour), -1);
        EXPECT_EQ(cache.CachedRelation(-2, rkColour), -1);
    }
    EXPECT_EQ(asked.size(), 3u);
    for (auto [key, n] : asked)
        EXPECT_EQ(n, 1);
}

// ---------------------------------------------------------------- saving on an outside server

class RemoteSave : public FoundationDbTest
{
protected:
    void SetUp() override
    {
        start(true);
        // Skipping does not leave SetUp by itself, and the lines below need running databases.
        if (IsSkipped())
            return;
        initializeUnits();
        connectAll();
        // The name of the session is the server's name: it matches RSDB_NAME in the pairs below
        // and is quoted in the messages.
        remote.setObjectName(QStringLiteral("NORTH"));
        remote.LogonDatabase = reserveDb->logon();
        remote.LogOn();
        exec(&remote, "INSERT INTO MAP (IDMNEMO, LONG_NAME) VALUES (77, 'Подстанция Северная')");
        // Each row is kind, our value, their value. Kind 0 translates the scheme index, 5 to 77;
        // kind 1 layers, 1 to 11 and 2 to 12; kind 4 colours, 0 to 100 and 3 to 103. Layer 3 and
        // scheme 6 have no pair on purpose, for the tests of missing translations.
        for (auto [kind, ours, theirs] :
             {std::tuple{0, 5, 77}, {1, 1, 11}, {1, 2, 12}, {4, 0, 100}, {4, 3, 103}})
            exec(base->ADatabase,
                 "INSERT INTO RSDB_RELATIONS (RSDB_NAME, CODE_PARA, OUR_VALUE, LINK_VALUE) VALUES ('NORTH', "
                 ":K, :O, :T)",
                 {{"K", kind}, {"O", ours}, {"T", theirs}});
        box = std::make_unique<TMSB>(nullptr);
        box->resize(800, 600);
        box->SetNameBase(QStringLiteral("ID5"));
        // Two elements share colour 3 and two share layer 1, so a lookup repeated for each element
        // would be counted twice.
        add(210, 1, 3);
        add(210, 2, 3);
        add(610, 1, 0);
    }
    void TearDown() override
    {
        box.reset();
        // TearDown also runs after a skipped or broken SetUp, when the session may never have been
        // opened.
        if (remote.Connected())
            remote.LogOff();
        FoundationDbTest::TearDown();
    }
    TMyControlComp *add(int kind, int level, int colour)
    {
        auto *e = dynamic_cast<TMyControlComp *>(GetClassByKind(kind)->CreateComponent(box.get()));
        e->SetParent(box.get());
        // The count is taken after the element is created and so includes it, which gives each one
        // its own place and its own address.
        e->SetBounds(20 + 40 * box->ComponentCount(), 20, e->Width(), e->Height());
        e->SetMyLevel(level);
        e->SetNColor1(colour);
        e->SetTMA(QStringLiteral("%1").arg(box->ComponentCount(), 8, 10, QLatin1Char('0')));
        return e;
    }
    // The full saved form of the scheme. Comparing it before and after a save shows whether any
    // translated value stayed behind in the elements.
    QByteArray stream()
    {
        TMyMemoryStream s;
        s.MyWriteComponentRes(QStringLiteral("TMSB"), box.get());
        return s.Bytes();
    }
    // Clears the counters first so that they describe a single save. The callback counts each
    // request under its kind and value, then reads the pair from the base database.
    bool save()
    {
        lookups.clear();
        // The layer names go by position, counted from 1: an element on layer 3 is reported under
        // the third name, "Земля".
        return SaveMnemoOnRemote(box.get(),
                                 {QStringLiteral("Шины"), QStringLiteral("Подписи"), QStringLiteral("Земля")},
                                 &remote, [this](int v, TRelationKind k) {
                                     ++lookups[{int(k), v}];
                                     return GetRSDBLinkValue(QStringLiteral("NORTH"), v, int(k));
                                 });
    }
    TOracleSession remote;
    std::unique_ptr<TMSB> box;
    std::map<std::pair<int, int>, int> lookups;
};

TEST_P(RemoteSave, TranslatesWritesAndGivesTheSchemeBack)
{
    const QByteArray before = stream();
    // Answers the question whether the scheme on the server may be replaced, which comes before
    // anything is written.
    answers.Queue(mrOk);
    ASSERT_TRUE(save()) << askedTexts().join("|").toStdString();
    EXPECT_TRUE(answers.Asked().front().Text.contains(QStringLiteral("\"Подстанция Северная\"")));
    EXPECT_TRUE(answers.Asked().front().Text.contains(QStringLiteral("\"NORTH\"")));
    EXPECT_EQ(stream(), before) << "the scheme is the same afterwards";
    // One row for each of the three elements, with their layers 1 and 2 stored as 11 and 12.
    EXPECT_EQ(text(&remote, "SELECT COUNT(*) FROM MNEMO WHERE IDMNEMO=77"), QStringLiteral("3"));
    EXPECT_EQ(text(&remote, "SELECT MIN(LAYER) FROM MNEMO WHERE IDMNEMO=77"), QStringLiteral("11"));
    EXPECT_EQ(text(&remote, "SELECT MAX(LAYER) FROM MNEMO WHERE IDMNEMO=77"), QStringLiteral("12"));
    for (auto [key, n] : lookups)
        EXPECT_EQ(n, 1) << key.first << "/" << key.second;
    EXPECT_EQ(lookups.count({4, 0}), 0u) << "tag 610 passes its colour 0 without a lookup";
}

TEST_P(RemoteSave, AMissingTranslationWritesNothingAndKeepsTheScheme)
{
    add(210, 3, 3); // layer 3 has no pair
    const QByteArray before = stream();
    answers.Queue(mrOk);
    EXPECT_FALSE(save());
    const QStringList asked = askedTexts();
    // At least three texts are expected: the question, the layer without a pair, and the closing
    // message that nothing was saved.
    ASSERT_GE(asked.size(), 3);
    EXPECT_EQ(asked[1], QStringLiteral("Не определён номер слоя элементов 'Земля' на стороннем сервере!"));
    EXPECT_EQ(asked.last(), QStringLiteral("Мнемосхема на строннем сервере не сохранена!"));
    EXPECT_EQ(stream(), before);
    EXPECT_EQ(text(&remote, "SELECT COUNT(*) FROM MNEMO WHERE IDMNEMO=77"), QStringLiteral("0"));

    answers.Queue(mrCancel);
    EXPECT_FALSE(save()) << "the question's Cancel stops";
    // Index 6 has no pair, so the save stops before the question and no answer is queued for it.
    box->SetNameBase(QStringLiteral("ID6"));
    EXPECT_FALSE(save());
    EXPECT_EQ(answers.LastAsked().Text,
              QStringLiteral("Не определён индекс мнемосхемы на стороннем сервере!"));
    // The base name was changed from ID5 to ID6, so the bytes can no longer be equal; the names
    // have the same length, and so must the streams.
    EXPECT_EQ(stream().size(), before.size());
}

TEST_P(RemoteSave, AFailedWriteRollsBackAndKeepsTheScheme)
{
    // One row of an earlier save, so that a rollback can be told from an empty table: a finished
    // save would leave three rows.
    exec(&remote, "INSERT INTO MNEMO (IDMNEMO, LAYER, TAG) VALUES (77, 1, 210)");
    // Without this column the scheme itself cannot be stored, which makes the write fail on the
    // server and not in the translation.
    exec(&remote, "ALTER TABLE MAP DROP COLUMN STREAM");
    const QByteArray before = stream();
    // Accepts whatever is asked, as the failure brings messages of its own besides the question.
    answers.SetDefaultAnswer(TDialogAnswer{mrOk, {}, {}, {}});
    EXPECT_FALSE(save());
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Мнемосхема на строннем сервере не сохранена!"));
    EXPECT_EQ(stream(), before);
    EXPECT_EQ(text(&remote, "SELECT COUNT(*) FROM MNEMO WHERE IDMNEMO=77"), QStringLiteral("1"))
        << "the rows written before the failure are rolled back";
}

TEST_P(RemoteSave, ASchemeTheServerDoesNotHoldIsRefusedAndNothingIsWritten)
{
    // Only the scheme's row goes. The pair 5 to 77 stays, so the index still translates and the
    // refusal comes from looking on the server.
    exec(&remote, "DELETE FROM MAP WHERE IDMNEMO=77");
    const QByteArray before = stream();
    answers.SetDefaultAnswer(TDialogAnswer{mrOk, {}, {}, {}});
    EXPECT_FALSE(save());
    EXPECT_EQ(answers.LastAsked().Text,
              QStringLiteral(
                  "Мнемосхема не сохранена: на стороннем сервере \"NORTH\" нет мнемосхемы с индексом 77!"));
    for (const TDialogQuestion &a : answers.Asked())
        EXPECT_FALSE(a.Text.startsWith(QStringLiteral("Внимание!"))) << "nothing to replace, nothing asked";
    EXPECT_EQ(stream(), before);
    EXPECT_EQ(text(&remote, "SELECT COUNT(*) FROM MNEMO WHERE IDMNEMO=77"), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Engines, RemoteSave, DBTEST_ENGINES);

class SignalKinds : public FoundationDbTest
{
protected:
    void SetUp() override
    {
        start();
        if (IsSkipped())
            return;
        initializeUnits();
        connectAll();
    }
};

// The 51 kinds are 50 built-in ones, the last at index 49 with tag 752, followed by the user's
// one. Its tag 3 becomes 500 + 3 = 503 and the trailing space of its name is dropped. The bare 500
// must not appear among them.
TEST_P(SignalKinds, BuiltInKindsThenTheUserKindsAboveFiveHundred)
{
    exec(base->ADatabase, "INSERT INTO CUSTOM_COMP (CUSTOM_TAG, COMP_NAME) VALUES (3, 'Насос ')");
    const QList<QPair<QString, int>> kinds = SignalKindTags();
    ASSERT_EQ(kinds.size(), 51);
    EXPECT_EQ(kinds.first().second, 98);
    EXPECT_EQ(kinds[49].second, 752);
    for (const auto &k : kinds)
        EXPECT_NE(k.second, 500);
    EXPECT_EQ(kinds.last(), qMakePair(QStringLiteral("Насос"), 503));
}

INSTANTIATE_TEST_SUITE_P(Engines, SignalKinds, DBTEST_ENGINES);

} // namespace
