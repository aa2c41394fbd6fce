/*
 * Checks the dialog that binds a parameter to an indicator on the shield, and the panel test that
 * sends commands to the board. The dialog splits an address into controller, indicator, option
 * digit and device, and rebuilds it when a field changes; the parameter's kind decides whether the
 * digit means inversion or a position. The panel test asks for a protocol, then its window writes
 * commands to ON_LINE_SHIT. Protocol and chosen command together decide whether a selected
 * parameter gets a time stamp, and in which column.
 */
#include "AddressingFixture.h"

#include "addressing/AddrControls.h"
#include "addressing/DeviceTree.h"
#include "addressing/PanelTest.h"
#include "addressing/ShieldKvitOut.h"
#include "editor/MouseEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace
{

class Indicators : public AddressingDb
{
protected:
    void SetUp() override
    {
        AddressingDb::SetUp();
        if (IsSkipped())
            return;
        TOracleSession *s = base->ADatabase;
        // The kind's SHIELD_COUNT_IND picks the NAME_SHIELD row with the same SHCLR_IND_MODE: kind
        // 5 leads to 'Двухцветный' (2), kind 6 to 'Цифровой' (13).
        exec(s, "INSERT INTO NAME_KND (KIND, NAME, SHIELD_COUNT_IND) VALUES (5, 'Выключатели', 2)");
        exec(s, "INSERT INTO NAME_KND (KIND, NAME, SHIELD_COUNT_IND) VALUES (6, 'Токи', 13)");
        exec(s, "INSERT INTO NAME_SHIELD (SHCLR_IND_MODE, NAME) VALUES (2, 'Двухцветный')");
        exec(s, "INSERT INTO NAME_SHIELD (SHCLR_IND_MODE, NAME) VALUES (13, 'Цифровой')");
        exec(s, "INSERT INTO MAIN (TMA, NAME, CP, KIND) VALUES ('10000001', 'Q1', 10, 5)");
        exec(s, "INSERT INTO MAIN (TMA, NAME, CP, KIND) VALUES ('20000001', 'Ia', 10, 6)");
    }
    // A column name can't be a bound variable, so it is put into the text. A stamp that is NULL
    // comes back as empty text, which the panel test relies on.
    QString shield(const char *column, const char *tma)
    {
        return text(base->ADatabase, QStringLiteral("SELECT %1 FROM MAIN WHERE TMA='%2'")
                                         .arg(QLatin1String(column), QLatin1String(tma)));
    }
};

TEST(IndicatorAddress, FieldsMakeTheAddress)
{
    // The address is the controller in three decimal digits, the indicator in two, the option in
    // one and the device in hexadecimal with at least two. So 12, 5, 1 and $1A give 012 05 1 1A.
    struct Case {
        int Controller, Indicator, Option, Device;
        const char *Address;
    } cases[] = {
        {12, 5, 1, 0x1A, "0120511A"},
        {254, 64, 5, 0x5, "25464505"},
        {1, 1, 0, 0x1FF, "0010101FF"}, // a device above 255 gives three digits
    };
    for (const Case &c : cases)
        EXPECT_EQ(TFShieldKvitOut::IndicatorAddress(c.Controller, c.Indicator, c.Option, c.Device),
                  QLatin1String(c.Address));
}

TEST_P(Indicators, LoadsTheBindingAndItsIndicatorType)
{
    TFShieldKvitOut dlg;
    EXPECT_EQ(DeviceNodeData(dlg.tvPoints->currentItem())->Level, 0) << "the root is selected";
    ASSERT_TRUE(FindDeviceNode(dlg.tvPoints, 0x1A)) << "the board's devices are in the tree";
    EXPECT_FALSE(FindDeviceNode(dlg.tvPoints, 0xBBBBB)) << "only the board's";
    dlg.SetKvit_out("10000001", "0120511A");
    EXPECT_EQ(dlg.sekontr->value(), 12);
    EXPECT_EQ(dlg.seInd->value(), 5);
    EXPECT_EQ(DeviceNodeData(dlg.tvPoints->currentItem())->DeviceID, 0x1A);
    EXPECT_EQ(dlg.EtypeInd->text(), QStringLiteral("Двухцветный"));
    EXPECT_EQ(dlg.eNameKND->text(), QStringLiteral("Выключатели"));
    EXPECT_TRUE(dlg.cbInvert->isEnabled());
    // For a two-colour indicator the option digit is the inversion flag, here 1; the position
    // field is switched off.
    EXPECT_TRUE(dlg.cbInvert->isChecked());
    EXPECT_FALSE(dlg.seZnak->isEnabled());
    EXPECT_TRUE(dlg.bbSave->isEnabled());
    EXPECT_EQ(dlg.eResAddress->text(), QStringLiteral("0120511A"));

    dlg.SetKvit_out("20000001", "0120531A");
    EXPECT_TRUE(dlg.seZnak->isEnabled());
    EXPECT_FALSE(dlg.cbInvert->isEnabled());
    // For a digital indicator the same digit is the position: 0120531A holds 3, and setting 2
    // turns it into 0120521A.
    EXPECT_EQ(dlg.seZnak->value(), 3);
    EXPECT_EQ(dlg.seType->value(), 13);
    dlg.seZnak->setValue(2);
    EXPECT_EQ(dlg.eResAddress->text(), QStringLiteral("0120521A"));
    dlg.bbSave->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_P(Indicators, OutOfRangeNumbersDisableSettingAndKeepTheAddress)
{
    TFShieldKvitOut dlg;
    struct Case {
        int Controller, Indicator;
    } cases[] = {{0, 5}, {255, 5}, {256, 5}, {12, 0}};
    for (const Case &c : cases) {
        // Loads a good address before each case, so a field changed by the previous case can't
        // decide this one.
        dlg.SetKvit_out("10000001", "0120511A");
        dlg.sekontr->setValue(c.Controller);
        dlg.seInd->setValue(c.Indicator);
        EXPECT_FALSE(dlg.bbSave->isEnabled()) << c.Controller << " " << c.Indicator;
        // The shown address is still the last good one, although the fields already hold the
        // refused numbers.
        EXPECT_EQ(dlg.eResAddress->text(), QStringLiteral("0120511A"));
    }
    // A parameter without an indicator row: the option digit stays 0.
    for (const char *tu : {"", "0120511"}) {
        // An empty address and one of seven characters are both refused as a whole: even the
        // readable controller digits 012 don't reach the field.
        dlg.SetKvit_out("30000009", QLatin1String(tu));
        EXPECT_EQ(dlg.sekontr->value(), 0);
        EXPECT_EQ(dlg.seInd->value(), 0);
        EXPECT_EQ(dlg.tvPoints->currentItem(), nullptr);
        EXPECT_FALSE(dlg.bbSave->isEnabled());
    }
    // A device above 255: the address grows; reading it back takes positions 7-8.
    dlg.tvPoints->setCurrentItem(FindDeviceNode(dlg.tvPoints, 0x1FF));
    dlg.sekontr->setValue(1);
    dlg.seInd->setValue(1);
    // 001, 01, option 0 and 1FF: three device digits make the address nine characters long.
    EXPECT_EQ(dlg.eResAddress->text(), QStringLiteral("0010101FF"));
    // Read back, all its digits name the device: $1FF, not $1F.
    dlg.SetKvit_out("10000001", "0010101FF");
    ASSERT_TRUE(dlg.tvPoints->currentItem());
    EXPECT_EQ(DeviceNodeData(dlg.tvPoints->currentItem())->DeviceID, 0x1FF);
    EXPECT_EQ(dlg.eResAddress->text(), QStringLiteral("0010101FF"));
}

TEST_P(Indicators, BoardDevicesListInDescendingNameOrder)
{
    TFShieldKvitOut dlg;
    QTreeWidgetItem *device = FindDeviceNode(dlg.tvPoints, 0x1A);
    ASSERT_TRUE(device && device->parent());
    QStringList names;
    for (int i = 0; i < device->parent()->childCount(); ++i)
        names << device->parent()->child(i)->text(0);
    // Where one name begins the other, the longer one ranks higher, so descending order puts it
    // first.
    EXPECT_EQ(names, QStringList({"БУИ щита 2", "БУИ щита"}));
}

TEST_P(Indicators, TheAddressFromTheSchemeIsBound)
{
    TFShieldKvitOut dlg;
    // The quotes must stay part of the address; read as SQL, the condition would match parameters
    // and fill in a type. No message may appear either, so the query has to run without an error.
    dlg.SetKvit_out("10000001' OR '1'='1", "0120511A");
    EXPECT_TRUE(dlg.EtypeInd->text().isEmpty()) << "no parameter has that address";
    EXPECT_TRUE(answers.Asked().empty());
}

TEST_P(Indicators, PanelTestSendsCommandsAndStampsTheSelection)
{
    QAction item;
    item.setCheckable(true);
    // Protocol 1 stamps DATE_SHIELD both with no command and with 00. Protocol 0 stamps ACT_TIME
    // after command 51, but not after 01 or without a command.
    struct Case {
        int Protocol;
        const char *Code;
        bool Stamps;
        const char *Column;
    } cases[] = {
        {1, "", true, "DATE_SHIELD"}, {1, "00", true, "DATE_SHIELD"}, {0, "", false, "ACT_TIME"},
        {0, "01", false, "ACT_TIME"}, {0, "51", true, "ACT_TIME"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.Protocol) + " " + c.Code);
        exec(base->ADatabase, "UPDATE MAIN SET DATE_SHIELD=NULL, ACT_TIME=NULL");
        exec(base->ADatabase, "UPDATE ON_LINE_SHIT SET RETURN_=NULL");
        // Queued before StartPanelTest, which opens the protocol dialog and takes its choice from
        // rgShield.
        answers.QueueDialog([&c](QDialog *d) {
            static_cast<TFShitProtocol *>(d)->rgShield->SetItemIndex(c.Protocol);
            return mrOk;
        });
        StartPanelTest(&item);
        EXPECT_TRUE(item.isChecked());
        TPanelTestWindow *w = PanelTestWindow();
        ASSERT_TRUE(w);
        // The windows live for the run: a row chosen before is chosen again.
        w->CB1->setCurrentIndex(-1);
        // Runs the handler with no row chosen, so a command left from the previous case is
        // forgotten.
        w->CB1Change();
        if (*c.Code) {
            // Row data has the form code=text, so a row can be found by its code without repeating
            // the text.
            const int row = w->CB1->findData(QRegularExpression(QLatin1String(c.Code) + "=.*"), Qt::UserRole,
                                             Qt::MatchRegularExpression);
            ASSERT_GE(row, 0);
            w->CB1->setCurrentIndex(row);
            EXPECT_TRUE(w->CB1Change());
            EXPECT_EQ(text(base->ADatabase, "SELECT RETURN_ FROM ON_LINE_SHIT"),
                      QStringLiteral("TEST") + c.Code);
        }
        // The mode is the protocol number while selecting a parameter should stamp it, otherwise
        // -1.
        const int mode = PanelTestStampMode(&item);
        EXPECT_EQ(mode, c.Stamps ? c.Protocol : -1);
        if (mode >= 0) {
            EXPECT_TRUE(StampPanelTest(QStringLiteral("10000001"), mode));
        }
        EXPECT_EQ(!shield(c.Column, "10000001").isEmpty(), c.Stamps);
        // The column of the other protocol must stay empty.
        EXPECT_TRUE(shield(c.Protocol ? "ACT_TIME" : "DATE_SHIELD", "10000001").isEmpty());
        // Closing the window ends the test: it sends TEST_STOP, unchecks the menu item and turns
        // stamping off.
        w->close();
        EXPECT_EQ(text(base->ADatabase, "SELECT RETURN_ FROM ON_LINE_SHIT"), QStringLiteral("TEST_STOP"));
        EXPECT_FALSE(item.isChecked());
        EXPECT_EQ(PanelTestStampMode(&item), -1);
    }
}

TEST_P(Indicators, ASeparatorSendsNothingAndAFailedCommandIsReported)
{
    QAction item;
    answers.QueueDialog([](QDialog *d) {
        static_cast<TFShitProtocol *>(d)->rgShield->SetItemIndex(1);
        return mrOk;
    });
    StartPanelTest(&item);
    TPanelTestWindow *w = PanelTestWindow();
    // A separator row has two blanks where the code would be and 58 dashes as its text.
    const int sep = w->CB1->findData(QStringLiteral("  =") + QString(58, QChar(0x2014)));
    ASSERT_GE(sep, 0);
    w->CB1->setCurrentIndex(sep);
    EXPECT_TRUE(w->CB1->currentText().startsWith(QChar(0x2014))) << "only the text after = shows";
    // A marker value: if choosing the separator wrote anything, X would be gone.
    exec(base->ADatabase, "UPDATE ON_LINE_SHIT SET RETURN_='X'");
    EXPECT_TRUE(w->CB1Change());
    EXPECT_EQ(text(base->ADatabase, "SELECT RETURN_ FROM ON_LINE_SHIT"), QStringLiteral("X"));
    // Without the table the next real command, row 0, can't be written, so the handler must return
    // false and report it.
    exec(base->ADatabase, "DROP TABLE ON_LINE_SHIT");
    w->CB1->setCurrentIndex(0);
    EXPECT_FALSE(w->CB1Change());
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Не смогли отослать комманду."));
    w->close();
}

INSTANTIATE_TEST_SUITE_P(Engines, Indicators, DBTEST_ENGINES);

} // namespace
