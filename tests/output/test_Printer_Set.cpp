/*
 * Tests the print settings form against a Temp.tmp ini file and a scripted print dialog. The usual
 * path is to write ini values, call FormCreate_ to load them into the spin edits, then read the
 * edits back by object name; BBYesClick goes the other way and writes them out. Other cases run
 * Print_Dialog_ with an answer queued beforehand, because the dialog is answered while that call
 * is running. The printer's border and the driver name come from test hooks instead of a real
 * device.
 */
#include "OutputTestSupport.h"

#include "platform/core/IniFile.h"

#include <QFile>
#include <QLabel>
#include <QSpinBox>

using namespace outputtest;

namespace
{

// A4 at 100 dpi with an unprintable border of 25 mm left and 8 mm bottom.
TPrinterCaps borderedA4()
{
    // The printable area starts at the left offset and ends at the right paper edge, so the right
    // border is zero. At the bottom 1169 - 1138 = 31 pixels stay blank, and 31 * 25.4 / 100 is
    // about 7.9 mm.
    TPrinterCaps c;
    c.PhysicalWidth = 827;
    c.PhysicalHeight = 1169;
    c.PhysicalOffsetX = 98; // 24.9 mm
    c.PhysicalOffsetY = 0;
    c.HorzRes = 827 - 98;
    c.VertRes = 1169 - 31; // 7.9 mm at the bottom
    c.HorzSize = 185;
    c.VertSize = 289;
    c.LogPixelsX = c.LogPixelsY = 100;
    return c;
}

struct PrinterSetTest : PrintFixture {
    TPrinter_Set *ps = Printer_Set();
    void SetUp() override
    {
        PrintFixture::SetUp();
        // The name doubles as the ini section for this program's own settings, so it has to be set
        // before FormCreate_ reads them.
        ps->Name_Program = QStringLiteral("EditMnemo");
    }
    int spin(const char *name) const { return ps->Spin(QLatin1String(name))->value(); }
};

} // namespace

TEST_F(PrinterSetTest, FirstRunTakesTheDefaultMarginsRaisedToTheBorder)
{
    // A leftover file would supply stored values and hide the defaults this test is about.
    ASSERT_FALSE(QFile::exists(QStringLiteral("Temp.tmp")));
    setPrinterCapsForTesting(borderedA4());
    ps->FormCreate_();
    // The default of 20 lies inside the 24.9 mm border, so it is raised to the next whole
    // millimetre. Top and right have no border in these caps and stay at 5.
    EXPECT_EQ(spin("Print_Left"), 25);
    EXPECT_EQ(spin("Print_Right"), 5);
    EXPECT_EQ(spin("Print_Top"), 5);
    EXPECT_EQ(spin("Print_Bottom"), 8);
    EXPECT_EQ(spin("Text_Symbol"), 80); // 10 held to the range
    EXPECT_EQ(spin("Text_List"), 10);
    EXPECT_EQ(spin("Pen_Width3"), 10);
    EXPECT_TRUE(ps->Print_Auto->isChecked());
    EXPECT_FALSE(ps->Print_Color->isChecked());
    EXPECT_EQ(ps->All_Width->text(), QStringLiteral("210"));
}

TEST_F(PrinterSetTest, StoredValuesAreReadUnderTheirKeysAndHeldToRange)
{
    {
        TIniFile ini(QStringLiteral("Temp.tmp"));
        // The shared section spells the bottom margin without an underscore. The 99 under the
        // other spelling is a decoy: reading 12 back shows which key is used.
        ini.WriteString(QStringLiteral("Def_Prn_"), QStringLiteral("PrintBottom"), QStringLiteral("12"));
        ini.WriteString(QStringLiteral("Def_Prn_"), QStringLiteral("Print_Bottom"), QStringLiteral("99"));
        ini.WriteString(QStringLiteral("Def_Prn_"), QStringLiteral("Print_Left"), QStringLiteral("abc"));
        ini.WriteString(QStringLiteral("EditMnemo"), QStringLiteral("Text_List"), QStringLiteral("9000"));
        ini.WriteString(QStringLiteral("EditMnemo"), QStringLiteral("Text_Top"), QStringLiteral("семь"));
        ini.WriteString(QStringLiteral("EditMnemo"), QStringLiteral("Pen_Width2"), QStringLiteral("-4"));
        ini.WriteString(QStringLiteral("EditMnemo"), QStringLiteral("Print_Color"), QStringLiteral("1"));
    }
    ps->FormCreate_();
    EXPECT_EQ(spin("Print_Bottom"), 12);
    // Text that is not a number gives the default (20 here, 10 for Text_Top), while a number out
    // of range is moved to the nearest limit: 9000 becomes 600 and -4 becomes 0.
    EXPECT_EQ(spin("Print_Left"), 20);
    EXPECT_EQ(spin("Text_List"), 600);
    EXPECT_EQ(spin("Text_Top"), 10);
    EXPECT_EQ(spin("Pen_Width2"), 0);
    EXPECT_TRUE(ps->Print_Color->isChecked());
}

TEST_F(PrinterSetTest, ConfirmedSettingsComeBackUnderTheProgramsSection)
{
    ps->FormCreate_();
    ps->Spin(QStringLiteral("Print_Bottom"))->setValue(17);
    ps->Spin(QStringLiteral("Text_Symbol"))->setValue(200);
    ps->BBYesClick();
    const TIniFile ini(QStringLiteral("Temp.tmp"));
    // Confirming writes the bottom margin twice, to the shared section and to the program's own
    // one, under two different key spellings.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Def_Prn_"), QStringLiteral("PrintBottom"), 0), 17);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("EditMnemo"), QStringLiteral("Print_Bottom"), 0), 17);
    // Moves the edit away from the saved value, so that the 200 seen after FormCreate_ can come
    // only from the file.
    ps->Spin(QStringLiteral("Text_Symbol"))->setValue(90);
    ps->FormCreate_();
    EXPECT_EQ(spin("Text_Symbol"), 200);
}

TEST_F(PrinterSetTest, TextOnlyDriverIsKnownByItsExactName)
{
    struct Case {
        QString Driver;
        bool Text;
    };
    const Case cases[] = {
        {QStringLiteral("Generic / Text Only"), true},
        {QStringLiteral("Общий / только текст"), true},
        {QStringLiteral("generic / text only"), false},
        {QStringLiteral("HP LaserJet 4"), false},
    };
    // The lookup is a global hook, so it is put back at the end for the tests that follow.
    const auto saved = PrinterDriverLookup;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Driver.toStdString());
        printToPdf(pdf());
        // The lambda holds a reference to the current case; it is replaced after the loop, before
        // anything could call it with that case gone.
        PrinterDriverLookup = [&c](const QString &) { return c.Driver; };
        answerDialog();
        EXPECT_TRUE(ps->Print_Dialog_());
        EXPECT_EQ(ps->Text_, c.Text);
        const QSizeF paper = ProgramPrinter().pageLayout().pageSize().size(QPageSize::Millimeter);
        // A text-only driver switches the printer to 694 x 420 mm paper. Both orders are accepted
        // because the orientation may swap the sides.
        EXPECT_EQ(paper == QSizeF(694, 420) || paper == QSizeF(420, 694), c.Text);
    }
    // A lookup that throws must not stop the dialog from succeeding; the driver then counts as an
    // ordinary one.
    PrinterDriverLookup = [](const QString &) -> QString { throw Exception(QStringLiteral("no driver")); };
    answerDialog();
    EXPECT_TRUE(ps->Print_Dialog_());
    EXPECT_FALSE(ps->Text_);
    PrinterDriverLookup = saved;
}

TEST_F(PrinterSetTest, DialogKeepsItsChoicesBetweenRuns)
{
    answerDialog([](TExtendedPrintDialog *d) {
        d->rb2->setChecked(true);
        d->chk3->setChecked(true);
    });
    ASSERT_TRUE(ps->Print_Dialog_());
    // The check runs inside the second dialog. If a choice was lost it answers mrCancel, which
    // makes Print_Dialog_ fail and so the test.
    answers.QueueDialog([](QDialog *d) {
        auto *pd = dynamic_cast<TExtendedPrintDialog *>(d);
        return pd && pd->rb2->isChecked() && pd->chk3->isChecked() && !pd->rb1->isChecked() ? mrOk : mrCancel;
    });
    EXPECT_TRUE(ps->Print_Dialog_());
}

TEST_F(PrinterSetTest, StoredValuesReachOnlyTheFormsOwnSpinEdits)
{
    // The platform print dialog's copies box lives inside this form too.
    auto *copies = ps->PrintDialog1->findChild<QSpinBox *>(QStringLiteral("copies"));
    ASSERT_NE(copies, nullptr);
    copies->setValue(1);
    // Two runs are needed, since values kept from the first one could reach the copies box in the
    // second.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        answerDialog();
        ASSERT_TRUE(ps->Print_Dialog_());
        EXPECT_EQ(copies->value(), 1);
    }
    ps->BBYesClick();
    const TIniFile ini(QStringLiteral("Temp.tmp"));
    QStringList keys;
    ini.ReadSection(QStringLiteral("EditMnemo"), keys);
    EXPECT_FALSE(keys.contains(QStringLiteral("copies"), Qt::CaseInsensitive));
    EXPECT_TRUE(keys.contains(QStringLiteral("Pen_Width10")));
    // Pins the number of edits that take part in loading and saving; adding one to the form means
    // changing this count.
    EXPECT_EQ(ps->OwnSpins().size(), 24);
}
