// The real-state view on SQLite and PostgreSQL: the live elements of the
// scheme take the server's values of their signals and get their own back.

#include "foundation/db/FoundationDbFixture.h"

#include "WindowTestSupport.h"

#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "elements/kinds/Off_knf.h"
#include "window/Editmnm.h"
#include "window/Editmnm_TopoCommands.h"
#include "window/UnitInit.h"

#include <QAction>
#include <QDir>

namespace
{

// Each run builds its own database, Schemes folder and editor window. w and previous stay empty
// until setup gets far enough, and TearDown relies on that to clean up after a skipped run.
class RealStateTest : public FoundationDbTest
{
protected:
    static void SetUpTestSuite() { initializeUnits(); }
    void SetUp() override
    {
        start();
        // A skip raised inside start() ends only that function, so SetUp has to leave by itself
        // before it touches a connection.
        if (IsSkipped())
            return;
        connectAll();
        QDir().mkpath(dir.filePath("Schemes"));
        LocalDir = QFileInfo(dir.filePath("Schemes")).canonicalFilePath();
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override
    {
        // The answer is queued before the close so that a question raised by it finds one waiting.
        // The window goes before the base fixture's TearDown runs.
        if (w && w->VPanelExist()) {
            answers.Queue(mrNo);
            w->CloseMnemo(false);
        }
        w.reset();
        // Empty when SetUp returned early: the current folder was not changed then.
        if (!previous.isEmpty())
            QDir::setCurrent(previous);
        FoundationDbTest::TearDown();
    }
    std::unique_ptr<TEditMnemo> w;
    QString previous;
};

TEST_P(RealStateTest, LiveElementsTakeTheServerValuesAndGetTheirOwnBack)
{
    // The server values 0, 1, 1, 1 are the opposite of the elements' own 1, 0, 0, 0, so a value
    // wrongly taken shows up at whichever element took it.
    struct Row {
        const char *tma;
        double soft;
        int scheme, uri;
    } rows[] = {{"10000001", 0, 42, 1}, {"10000002", 1, 42, 2}, {"50000003", 1, 42, 3}, {"10000004", 1, 43, 4}};
    for (const Row &r : rows) {
        exec(base->ADatabase, "INSERT INTO MAIN (TMA, NAME, CP, SOFT_VAL) VALUES (:T, 'x', 7, :V)",
             {{"T", QString::fromLatin1(r.tma)}, {"V", r.soft}});
        exec(base->ADatabase, "INSERT INTO MNEMO (IDMNEMO, TMA1, URI) VALUES (:I, :T, :U)",
             {{"I", r.scheme}, {"T", QString::fromLatin1(r.tma)}, {"U", r.uri}});
    }
    w = std::make_unique<TEditMnemo>();
    answers.Queue(newFileAnswer(QStringLiteral("SCH"), QStringLiteral("Схема")));
    w->mFileNew->trigger();
    ASSERT_TRUE(w->VPanelExist());
    TMSB *box = w->VScrollBox();
    // The 42 in the name selects the MNEMO rows with IDMNEMO 42; the fourth row, of scheme 43,
    // must not reach its element.
    box->SetNameBase(QStringLiteral("MN42"));
    std::vector<TOff_Knife *> k;
    const double own[] = {1, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        auto *e = new TOff_Knife(box);
        e->SetParent(box);
        e->SetBounds(40 * i, 0, 20, 20);
        // The URI ties an element to its MNEMO row: i = 0 gives URI 1 and so TMA 10000001.
        e->SetURI(i + 1);
        e->SetOwnValue(own[i]);
        k.push_back(e);
    }
    TTopoCommands *tc = w->TopoCommands();
    auto values = [&k] {
        std::vector<double> v;
        for (TOff_Knife *e : k)
            v.push_back(e->OwnValue());
        return v;
    };

    tc->miRealSchemeClick();
    EXPECT_TRUE(tc->miRealScheme->isChecked());
    EXPECT_EQ(values(), (std::vector<double>{0, 1, 0, 0})); // "5..." and the other scheme left alone
    // The server's view joins in: the saved values stay the user's own.
    tc->SetViewReal(viTopo, true);
    // This second click takes back the first view, but the item stays checked because viTopo still
    // holds the real state.
    tc->miRealSchemeClick();
    EXPECT_TRUE(tc->miRealScheme->isChecked());
    // With the last view gone the own values return. Had viTopo saved the values it found on
    // joining, 0, 1, 0, 0 would come back here.
    tc->SetViewReal(viTopo, false);
    EXPECT_FALSE(tc->miRealScheme->isChecked());
    EXPECT_EQ(values(), (std::vector<double>{1, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Engines, RealStateTest, DBTEST_ENGINES);

} // namespace
