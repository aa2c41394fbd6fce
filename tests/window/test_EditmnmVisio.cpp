// "Экспорт в MS Visio": enabled with a scheme open when the converter window
// was made at start-up; it shows the window for the current scheme.

#include "WindowTestSupport.h"
#include "editor/MScrBx.h"
#include "output/tuvak_visio.h"

#include <QAction>

namespace
{

struct EditmnmVisioTest : OneWindowTest {
    void TearDown() override
    {
        delete fDCDC;
        OneWindowTest::TearDown();
    }
};

} // namespace

TEST_F(EditmnmVisioTest, ExportNeedsTheConverterAndAScheme)
{
    QAction *exp = w->FindCommand(QStringLiteral("miExpVisio"));
    ASSERT_NE(exp, nullptr);
    EXPECT_EQ(exp->text(), QStringLiteral("Экспорт в MS Visio"));
    struct Case {
        bool Converter, Scheme, Enabled;
    } cases[] = {{false, false, false}, {false, true, false}, {true, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Converter << c.Scheme);
        if (c.Converter && !fDCDC)
            fDCDC = new TfDCDC(cwd.path());
        if (c.Scheme && !w->VPanelExist()) {
            ASSERT_TRUE(newScheme());
        }
        w->RefreshCommands();
        EXPECT_EQ(exp->isEnabled(), c.Enabled);
        exp->trigger(); // does nothing without the converter
        EXPECT_EQ(fDCDC && fDCDC->isVisible(), c.Enabled);
    }
    EXPECT_EQ(fDCDC->NameSh, w->VScrollBox()->MnmName());
    EXPECT_EQ(fDCDC->CSB.data(), w->VScrollBox());
    EXPECT_EQ(fDCDC->windowTitle(), QStringLiteral("Конвертор в MS Visio (") + fDCDC->NameSh + QStringLiteral(" --> ") +
                                        fDCDC->NameSh + QStringLiteral(".vsdx )"));
}
