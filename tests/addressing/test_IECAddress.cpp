/*
 * Drives the IEC address dialog as a user would: load a stored address, change fields, pick
 * devices, type or paste, then compare the rebuilt result text and the state of the Save button.
 * SetOldValue spreads an address over the fields, GenerateAddress and field edits put it together
 * again, and GetHardAddress gives the saved form. A telecontrol address is shown with a leading 3
 * that the stored form does not have. Messages are counted through answers, so a silent refusal
 * and a reported one can be told apart.
 */
#include "AddressingFixture.h"

#include "addressing/DeviceTree.h"
#include "addressing/IECAddress.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

#include "addressing/AddrControls.h"

namespace
{

using IECAddress = AddressingDb;

const QString kBadLength = QStringLiteral("Неверное количество байт в адресе!");

// An empty address gives the default without a message, while a wrong length gives the same
// default with one. An ordinary address must have exactly 19 digits; for telecontrol 20 and 39
// appear among the accepted lengths here, 19 and 40 among the refused.
TEST_P(IECAddress, StoredAddressesOfAWrongLengthAreRefusedForTheDefault)
{
    TfIECAddress dlg;
    struct Case {
        QString Stored;
        bool Tu;
        bool Refused;
        QString Shown;
    } cases[] = {
        {"", false, false, "0000000000000000000"},
        {"", true, false, "300000000000000000000"},
        {QString(18, u'1'), false, true, "0000000000000000000"},
        {QString(20, u'1'), false, true, "0000000000000000000"},
        {QString(19, u'1'), true, true, "300000000000000000000"},
        {QString(40, u'1'), true, true, "300000000000000000000"},
        {QString(19, u'1'), false, false, QString(19, u'1')},
        {QString(39, u'1'), true, false, "3" + QString(39, u'1')},
        // Not hexadecimal: such parts count as 0 and the dialog still opens.
        {"0ZZZZZZ2D0001000001", false, false, "0ZZZZZZ2D0001000001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Stored.toStdString() + (c.Tu ? " tu" : ""));
        const std::size_t asked = answers.Asked().size();
        dlg.SetOldValue(c.Stored, c.Tu, QString());
        EXPECT_EQ(answers.Asked().size(), asked + (c.Refused ? 1 : 0));
        // The text is looked at only after a refusal, as otherwise the last message would belong
        // to an earlier case.
        if (c.Refused) {
            EXPECT_EQ(answers.LastAsked().Text, kBadLength);
        }
        EXPECT_EQ(dlg.eResAddress->text(), c.Shown);
        // 40 is the longest stored telecontrol address, 39 digits, plus the leading 3.
        EXPECT_EQ(dlg.eResAddress->maxLength(), c.Tu ? 40 : 19);
        EXPECT_FALSE(dlg.bbSave->isEnabled()) << "disabled until the first change";
    }
    dlg.SetOldValue("0ZZZZZZ2D0001000001", false, QString());
    // The parts are read independently: the digits 0001 for the ASDU still count although the
    // service and device digits before them are unreadable.
    EXPECT_EQ(dlg.eAddressASDU->text(), QStringLiteral("1"));
    EXPECT_EQ(dlg.tvPoints->currentItem(), nullptr) << "device ZZZZZ counts as 0: none";
    // The dialog is never shown here, so isVisible would be false for any child; isVisibleTo asks
    // whether the page would appear together with the dialog.
    EXPECT_FALSE(dlg.PCProtocol->isVisibleTo(&dlg));
}

// The stored text splits into service A (10), device BBBBB, type 2D (45), ASDU 0001, object
// address 00000A (10) and a last byte 80. Loading, rebuilding and saving must give back the same
// digits.
TEST_P(IECAddress, ATelecontrolAddressMakesTheRoundTrip)
{
    TfIECAddress dlg;
    dlg.SetOldValue("ABBBBB2D000100000A80", true, QString());
    EXPECT_EQ(dlg.eResAddress->text(), QStringLiteral("3ABBBBB2D000100000A80"));
    EXPECT_EQ(dlg.seSrvTelm->value(), 10);
    ASSERT_TRUE(dlg.tvPoints->currentItem());
    EXPECT_EQ(DeviceNodeData(dlg.tvPoints->currentItem())->DeviceID, 0xBBBBB);
    EXPECT_EQ(dlg.PCProtocol->currentWidget(), dlg.tsIEC);
    EXPECT_EQ(TfIECAddress::ItemCode(dlg.cbComName->currentText()), 45);
    EXPECT_EQ(dlg.eAddressIOA->text(), QStringLiteral("10"));
    EXPECT_EQ(dlg.eIOA->text(), QStringLiteral("A"));
    for (int i = 0; i < dlg.cbComName->count(); ++i)
        EXPECT_TRUE(TfIECAddress::IsCommandCode(TfIECAddress::ItemCode(dlg.cbComName->itemText(i))))
            << "a telecontrol address lists only the commands";
    // Rebuilds the text from the fields alone, so an equal result means that no part was lost
    // while loading. It also counts as the change that enables Save.
    dlg.GenerateAddress();
    EXPECT_EQ(dlg.eResAddress->text(), QStringLiteral("3ABBBBB2D000100000A80"));
    ASSERT_TRUE(dlg.bbSave->isEnabled());
    dlg.bbSave->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The leading 3 belongs to the display and is taken off again.
    EXPECT_EQ(dlg.GetHardAddress(), QStringLiteral("ABBBBB2D000100000A80"));
}

// The four six-digit addresses 00000A, 00000B, 00000C and 00000D are the object, the select and
// the two execute ones. With service, device, type, ASDU and the last byte that makes 1 + 5 + 2 +
// 4 + 24 + 2 = 38 digits. The last byte 84 carries both radio groups: 80 for rgSE at index 1 and
// 04 for rgQU at index 1.
TEST_P(IECAddress, SelectAndExecutePartsLoadAndUncheckingDropsThem)
{
    TfIECAddress dlg;
    const QString stored = QStringLiteral("ABBBBB2D000100000A00000B00000C00000D84");
    ASSERT_EQ(stored.size(), 38);
    dlg.SetOldValue(stored, true, QString());
    EXPECT_TRUE(dlg.chbSelect0->isChecked());
    EXPECT_TRUE(dlg.chbExecute->isChecked());
    EXPECT_EQ(dlg.eIOAS0_10->text(), QStringLiteral("11"));
    EXPECT_EQ(dlg.eIOAE1_10->text(), QStringLiteral("12"));
    EXPECT_EQ(dlg.eIOAE0_10->text(), QStringLiteral("13"));
    EXPECT_EQ(dlg.rgQU->ItemIndex(), 1);
    EXPECT_EQ(dlg.rgSE->ItemIndex(), 1);
    dlg.GenerateAddress();
    EXPECT_EQ(dlg.eResAddress->text(), QLatin1Char('3') + stored);
    // Execute depends on select, so one click clears both boxes and removes three addresses: 38 -
    // 18 = 20 digits.
    dlg.chbSelect0->click();
    EXPECT_FALSE(dlg.chbExecute->isChecked());
    dlg.bbSave->click();
    EXPECT_EQ(dlg.GetHardAddress(), QStringLiteral("ABBBBB2D000100000A84"));

    // "Исполнение" hides the execute group and drops its addresses.
    dlg.SetOldValue(stored, true, QString());
    // Index 0 takes the 80 out of the last byte, 84 becoming 04. The select address 00000B stays;
    // only 00000C and 00000D go.
    dlg.rgSE->SetItemIndex(0);
    dlg.GenerateAddress();
    EXPECT_TRUE(dlg.gbExecute->isHidden());
    EXPECT_EQ(dlg.eResAddress->text(), QStringLiteral("3ABBBBB2D000100000A00000B04"));
}

// seppC is the number of intermediate points, and each point adds two digits at the end. With 2
// the address ends in 03 and 04 and has 24 digits; with 0 the digit holding the count turns from 2
// to 0, the pairs vanish and 20 digits remain.
TEST_P(IECAddress, PeliksExchangeGrowsAndShrinksWithTheIntermediatePoints)
{
    TfIECAddress dlg;
    const QString stored = QStringLiteral("003001C00000210001020304");
    dlg.SetOldValue(stored, true, QString());
    EXPECT_EQ(dlg.PCProtocol->currentWidget(), dlg.tsPeliks);
    EXPECT_FALSE(dlg.gbExchange->isHidden());
    EXPECT_EQ(dlg.seppC->value(), 2);
    EXPECT_EQ(dlg.sekpN->value(), 1);
    EXPECT_EQ(dlg.sekpKP->value(), 2);
    EXPECT_EQ(dlg.sepp2->value(), 4);
    EXPECT_EQ(dlg.cbPeliks->currentIndex(), 3) << "telecontrol whatever the TMA says";
    dlg.GenerateAddress();
    EXPECT_EQ(dlg.eResAddress->text(), QLatin1Char('3') + stored);
    // The fields of the points must hide as soon as the number changes, without a call to
    // GenerateAddress.
    dlg.seppC->setValue(0);
    EXPECT_TRUE(dlg.sepp1->isHidden());
    EXPECT_TRUE(dlg.lpp2->isHidden());
    dlg.bbSave->click();
    EXPECT_EQ(dlg.GetHardAddress(), QStringLiteral("003001C0000001000102"));
}

TEST_P(IECAddress, ProtocolPagesBuildTheirParts)
{
    TfIECAddress dlg;
    // Private types of the remote unit go to positions 8-9.
    dlg.SetOldValue("00BBBBB000000000000", false, QString());
    for (int a = 0xA1; a <= 0xA7; ++a) {
        // The item is searched by its code, so the test does not depend on the order of the list.
        int index = -1;
        for (int i = 0; i < dlg.cbComName->count(); ++i)
            if (TfIECAddress::ItemCode(dlg.cbComName->itemText(i)) == a)
                index = i;
        // Stops the test if a type is missing; index -1 would merely clear the selection.
        ASSERT_GE(index, 0);
        dlg.cbComName->setCurrentIndex(index);
        // Positions 8-9 counted from one are index 7 for mid().
        EXPECT_EQ(dlg.eResAddress->text().mid(7, 2), QString::number(a, 16).toUpper());
    }
    for (int i = 0; i < dlg.cbComName->count(); ++i)
        EXPECT_FALSE(TfIECAddress::IsCommandCode(TfIECAddress::ItemCode(dlg.cbComName->itemText(i))));
    EXPECT_EQ(dlg.cbComName->count(), 37) << "the 47 items but the 10 commands";

    // MODBUS: register, offsets and lengths.
    dlg.SetOldValue("0002001000000000000", false, QString());
    EXPECT_EQ(dlg.PCProtocol->currentWidget(), dlg.tsModbus);
    // Each value has a decimal and a hexadecimal twin, and writing one updates the other: 1F4 is
    // 256 + 240 + 4 = 500.
    dlg.eRegister16->setText("1F4");
    EXPECT_EQ(dlg.eRegister10->text(), QStringLiteral("500"));
    dlg.eDate10->setText("2");
    dlg.eData10->setText("255");
    dlg.eDateB10->setText("4");
    dlg.eDataB16->setText("f");
    EXPECT_EQ(dlg.eDataB16->text(), QStringLiteral("F")) << "hexadecimal digits in upper case";
    // After service, device and an empty type (000200100) come register 01F4, then 02, FF, 4 and
    // F, in the order the fields were filled. Each part is padded to its own width, which keeps
    // the total at 19.
    EXPECT_EQ(dlg.eResAddress->text(), QStringLiteral("00020010001F402FF4F"));
    EXPECT_TRUE(dlg.bbSave->isEnabled());

    // A twin field that is not a number becomes "0".
    dlg.eData10->setText("12x");
    EXPECT_EQ(dlg.eData10->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg.eData16->text(), QStringLiteral("0"));

    // A device of an unknown protocol shows no page and keeps the address.
    dlg.SetOldValue("0004001000000000000", false, QString());
    // With no protocol page there are no fields to build from, so the call must leave both the
    // text and the disabled Save button alone.
    dlg.GenerateAddress();
    EXPECT_FALSE(dlg.bbSave->isEnabled());
    EXPECT_EQ(dlg.eResAddress->text(), QStringLiteral("0004001000000000000"));
}

TEST_P(IECAddress, EditsRebuildTheAddressAndOutOfRangeValuesAreRefused)
{
    TfIECAddress dlg;
    const QString plain = QStringLiteral("0ABBBBB0D0001000001");
    dlg.SetOldValue(plain, false, QString());
    ASSERT_EQ(dlg.PCProtocol->currentWidget(), dlg.tsIEC);
    // Emptying the service number rebuilds the address with service 0.
    dlg.seSrvTelm->findChild<QLineEdit *>()->setText(QString());
    // Only the service digit changes, A to 0; device, type and addresses are rebuilt as they were.
    EXPECT_EQ(dlg.eResAddress->text(), QStringLiteral("00BBBBB0D0001000001"));
    EXPECT_FALSE(dlg.bbSave->isEnabled()) << "an empty service number is incomplete";

    // The address gives the ASDU four hexadecimal digits and the object address six. So 65536
    // (10000) and 16777216 (1000000) are the first values that no longer fit, and 99999 is the
    // largest that five decimal digits can express.
    struct Case {
        QLineEdit *Field;
        const char *Text;
    } refused[] = {
        {dlg.eAddressASDU, "99999"},
        {dlg.eAddressASDU, "65536"},
        {dlg.eAddressIOA, "16777216"},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.Text);
        dlg.SetOldValue(plain, false, QString());
        // The table has only these two fields, so a two-way choice finds the twin.
        QLineEdit *twin = c.Field == dlg.eAddressASDU ? dlg.eASDU : dlg.eIOA;
        const QString before = c.Field->text(), twinBefore = twin->text();
        const std::size_t asked = answers.Asked().size();
        c.Field->setText(QLatin1String(c.Text));
        // A refused value must leave no trace: the field, its twin and the result all go back to
        // what they were.
        ASSERT_EQ(answers.Asked().size(), asked + 1) << "refused with a message";
        EXPECT_EQ(c.Field->text(), before);
        EXPECT_EQ(twin->text(), twinBefore);
        EXPECT_EQ(dlg.eResAddress->text(), plain);
    }
    // The largest value that fits is taken.
    dlg.eAddressASDU->setText("65535");
    // 65535 is FFFF and fills the four digits completely; one more would be refused.
    EXPECT_EQ(dlg.eASDU->text(), QStringLiteral("FFFF"));
    EXPECT_EQ(dlg.eResAddress->text().mid(9, 4), QStringLiteral("FFFF"));
}

// Keys as a user presses them.
void typeInto(QLineEdit *e, const QString &text)
{
    // The characters go in one event at a time, because setText would skip the per-key filter and
    // width check that the tests are after. The field takes the character from the event's text,
    // so the key code can stay 0.
    for (const QChar c : text) {
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &k);
    }
}

// Sends Ctrl+V. The caller sets the clipboard first and selects what is to be replaced.
void pasteInto(QLineEdit *e)
{
    QKeyEvent k(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(e, &k);
}

// A paste may be longer than the field. Leading zeros are dropped if that makes it fit, so 0000123
// becomes 123 with twin 7B, while 00042 has just five characters and stays as written. A number
// above the limit is refused with a message that quotes it in full, even at thirty digits. Text
// with a foreign character is refused silently.
TEST_P(IECAddress, APastedNumberIsCheckedLikeATypedOne)
{
    TfIECAddress dlg;
    const QString plain = QStringLiteral("0ABBBBB0D0001000001");
    struct Case {
        QLineEdit *Field, *Twin;
        const char *Pasted;
        const char *Message; // empty: taken
        const char *Text, *TwinText;
    } cases[] = {
        {dlg.eAddressASDU, dlg.eASDU, "100000",
         "Значение 100000 вне допустимых пределов: от 0 до 65535 ($FFFF).\r\nВ поле остаётся 1.", "1", "1"},
        {dlg.eASDU, dlg.eAddressASDU, "10000",
         "Значение 10000 вне допустимых пределов: от 0 до 65535 ($FFFF).\r\nВ поле остаётся 1.", "1", "1"},
        {dlg.eAddressIOA, dlg.eIOA, "123456789012345678901234567890",
         "Значение 123456789012345678901234567890 вне допустимых пределов: от 0 до 16777215 ($FFFFFF).\r\n"
         "В поле остаётся 1.",
         "1", "1"},
        {dlg.eAddressASDU, dlg.eASDU, "0000123", "", "123", "7B"},
        {dlg.eASDU, dlg.eAddressASDU, "00fffe", "", "FFFE", "65534"},
        {dlg.eAddressASDU, dlg.eASDU, "12x456", "", "1", "1"},     // the digit filter refuses it
        {dlg.eAddressASDU, dlg.eASDU, "00042", "", "00042", "2A"}, // fits as written
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Pasted);
        // Starts every case from 1 in both twins, the value that the messages quote as staying in
        // the field.
        dlg.SetOldValue(plain, false, QString());
        QApplication::clipboard()->setText(QLatin1String(c.Pasted));
        const std::size_t asked = answers.Asked().size();
        // The paste has to replace the old text; otherwise the number checked would be a mix of
        // both.
        c.Field->selectAll();
        pasteInto(c.Field);
        // An empty expected message means that the paste must cause no message.
        if (*c.Message) {
            ASSERT_EQ(answers.Asked().size(), asked + 1);
            EXPECT_EQ(answers.LastAsked().Text, QString::fromUtf8(c.Message));
            EXPECT_EQ(dlg.eResAddress->text(), plain);
        } else {
            EXPECT_EQ(answers.Asked().size(), asked);
        }
        EXPECT_EQ(c.Field->text(), QLatin1String(c.Text));
        EXPECT_EQ(c.Twin->text(), QLatin1String(c.TwinText));
    }
}

// The fields keep their designed widths: a key past the width is ignored
// without a word, and zeros typed in front stay as typed.
TEST_P(IECAddress, TypingStopsAtTheDesignedWidthAndKeepsLeadingZeros)
{
    TfIECAddress dlg;
    const QString plain = QStringLiteral("0ABBBBB0D0001000001");
    // Typed is cut at Width and the twin shows the value of what is left: 000001 in five places
    // becomes 00000, so 0, and 000A1 in four places becomes 000A, so 10. In the one-digit field
    // the f of 7f is ignored.
    const struct {
        QLineEdit *Field, *Twin;
        int Width;
        const char *Typed, *Text, *TwinText;
    } cases[] = {
        {dlg.eAddressASDU, dlg.eASDU, 5, "000001", "00000", "0"},
        {dlg.eAddressASDU, dlg.eASDU, 5, "00012", "00012", "C"},
        {dlg.eASDU, dlg.eAddressASDU, 4, "000A1", "000A", "10"},
        {dlg.eAddressIOA, dlg.eIOA, 8, "0000000077", "00000000", "0"},
        {dlg.eIOA, dlg.eAddressIOA, 6, "00000f", "00000F", "15"},
        {dlg.eRegister10, dlg.eRegister16, 5, "000123", "00012", "C"},
        {dlg.eDataB16, dlg.eDataB10, 1, "7f", "7", "7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Typed);
        dlg.SetOldValue(plain, false, QString());
        EXPECT_EQ(c.Field->maxLength(), c.Width);
        const std::size_t asked = answers.Asked().size();
        c.Field->setFocus();
        c.Field->selectAll();
        typeInto(c.Field, QLatin1String(c.Typed));
        EXPECT_EQ(answers.Asked().size(), asked);
        EXPECT_EQ(c.Field->text(), QLatin1String(c.Text));
        EXPECT_EQ(c.Twin->text(), QLatin1String(c.TwinText));
    }
    // The address takes the value, in its own width.
    dlg.SetOldValue(plain, false, QString());
    dlg.eAddressASDU->selectAll();
    typeInto(dlg.eAddressASDU, QStringLiteral("00012"));
    // The five typed characters 00012 become the number 12, written in the address as four
    // hexadecimal digits.
    EXPECT_EQ(dlg.eResAddress->text().mid(9, 4), QStringLiteral("000C"));
}

// The result field, made editable, takes typing up to its width and says so
// when a pasted address is longer than it, instead of cutting it.
TEST_P(IECAddress, ALongPastedResultAddressIsSaidNotCut)
{
    TfIECAddress dlg;
    const QString plain = QStringLiteral("0ABBBBB0D0001000001");
    dlg.SetOldValue(plain, false, QString());
    // The box makes the result field editable; clearing it further down makes the field read-only
    // again.
    dlg.CheckBox1->setChecked(true);
    ASSERT_FALSE(dlg.eResAddress->isReadOnly());
    const std::size_t asked = answers.Asked().size();
    // Puts the cursor at the end without a selection. A key pressed over selected text would
    // replace it and find room.
    dlg.eResAddress->end(false);
    typeInto(dlg.eResAddress, QStringLiteral("2"));
    EXPECT_EQ(dlg.eResAddress->text(), plain) << "no room for a key";
    EXPECT_EQ(answers.Asked().size(), asked);
    dlg.eResAddress->selectAll();
    // 19 + 2 = 21 digits. Cutting them to 19 would give a valid-looking address that nobody
    // pasted, hence the message.
    QApplication::clipboard()->setText(plain + QStringLiteral("77"));
    pasteInto(dlg.eResAddress);
    ASSERT_EQ(answers.Asked().size(), asked + 1);
    EXPECT_EQ(answers.LastAsked().Text, kBadLength);
    EXPECT_EQ(dlg.eResAddress->text(), plain);
    // An address that fits is taken.
    const QString other = QStringLiteral("0ABBBBB0D0002000003");
    QApplication::clipboard()->setText(other);
    dlg.eResAddress->selectAll();
    pasteInto(dlg.eResAddress);
    // The count stays where it was, so the fitting address was taken without a new message.
    EXPECT_EQ(answers.Asked().size(), asked + 1);
    EXPECT_EQ(dlg.eResAddress->text(), other);
    // A read-only field takes no paste at all.
    dlg.CheckBox1->setChecked(false);
    QApplication::clipboard()->setText(plain + QStringLiteral("77"));
    pasteInto(dlg.eResAddress);
    EXPECT_EQ(answers.Asked().size(), asked + 1);
    EXPECT_EQ(dlg.eResAddress->text(), other);
}

// The field's menu brings a long text to the same check as the keys.
TEST_P(IECAddress, ALongTextFromTheMenuIsCheckedToo)
{
    TfIECAddress dlg;
    const QString plain = QStringLiteral("0ABBBBB0D0001000001");
    // Shown for real, because the context menu opens as a popup over the field and is looked up as
    // the active popup.
    dlg.show();
    QApplication::processEvents();
    // A way of bringing text into a field, with its name for the trace. The loop below runs the
    // same checks for each entry.
    struct Case {
        const char *Way;
        std::function<void(QLineEdit *, const QString &)> Put;
    } ways[] = {
        {"menu",
         [](QLineEdit *e, const QString &text) {
             QApplication::clipboard()->setText(text);
             QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2),
                                         e->mapToGlobal(QPoint(2, 2)));
             QApplication::sendEvent(e, &menuEvent);
             // The menu is created by the field while it handles the event, so it can be reached
             // only as the active popup.
             auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
             // A fatal check inside the lambda leaves only the lambda; the caller carries on with
             // its own checks.
             ASSERT_NE(menu, nullptr);
             QAction *paste = nullptr;
             // Compared by its beginning, since Qt may append the shortcut to the caption, and
             // through QLineEdit's own translation so that the language does not matter.
             for (QAction *a : menu->actions())
                 if (a->text().startsWith(QLineEdit::tr("&Paste")))
                     paste = a;
             ASSERT_NE(paste, nullptr);
             paste->trigger();
             // Triggering the action from code does not close the menu; left open, it would still
             // be the active popup at the next use.
             menu->close();
         }},
    };
    for (const Case &w : ways) {
        SCOPED_TRACE(w.Way);
        dlg.SetOldValue(plain, false, QString());
        const std::size_t asked = answers.Asked().size();
        dlg.eAddressASDU->selectAll();
        // 100000 is both wider than the five places of the field and above 65535, so it must reach
        // the check whole for the message to quote it.
        w.Put(dlg.eAddressASDU, QStringLiteral("100000"));
        ASSERT_EQ(answers.Asked().size(), asked + 1);
        EXPECT_TRUE(answers.LastAsked().Text.startsWith(QStringLiteral("Значение 100000")));
        EXPECT_TRUE(answers.LastAsked().Text.endsWith(QStringLiteral("В поле остаётся 1.")));
        EXPECT_EQ(dlg.eAddressASDU->text(), QStringLiteral("1"));
        // The result field accepts a paste only while this box is checked; it is cleared again at
        // the end of the pass.
        dlg.CheckBox1->setChecked(true);
        dlg.eResAddress->selectAll();
        w.Put(dlg.eResAddress, plain + QStringLiteral("7"));
        ASSERT_EQ(answers.Asked().size(), asked + 2);
        EXPECT_EQ(answers.LastAsked().Text, kBadLength);
        EXPECT_EQ(dlg.eResAddress->text(), plain);
        dlg.CheckBox1->setChecked(false);
    }
    dlg.hide();
}

TEST_P(IECAddress, ExecuteBoxesFollowTheLoadedAddressOnly)
{
    TfIECAddress dlg;
    // Fills the select and execute fields first, so that the second load has something to clear.
    dlg.SetOldValue(QStringLiteral("ABBBBB2D000100000A00000B00000C00000D84"), true, QString());
    ASSERT_TRUE(dlg.chbExecute->isChecked());
    // The next address has neither part: both boxes clear, no field gets "0".
    dlg.SetOldValue(QStringLiteral("ABBBBB2D000100000A80"), true, QString());
    EXPECT_FALSE(dlg.chbSelect0->isChecked());
    EXPECT_FALSE(dlg.chbExecute->isChecked());
    // A twin field turns text that is not a number into "0", so clearing one must not set off that
    // conversion in its partner.
    for (QLineEdit *e : {dlg.eIOAS0_10, dlg.eIOAE1_10, dlg.eIOAE0_10, dlg.eIOAE1_16, dlg.eIOAE0_16})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    // 11 is B, so only the object address changes. A box left checked would have added six-digit
    // addresses before the last byte.
    dlg.eAddressIOA->setText("11");
    EXPECT_EQ(dlg.eResAddress->text(), QStringLiteral("3ABBBBB2D000100000B80"))
        << "no execute addresses the signal never had";
}

// 1048577 is 100001 in hexadecimal, one digit more than the five the address has for a device.
// Keeping the low twenty bits would leave 00001, a different device, so the choice is refused and
// the address stays.
TEST_P(IECAddress, ADeviceNumberAboveTwentyBitsIsRefused)
{
    exec(base->ADatabase,
         "INSERT INTO C_COUNTS (ID_COUNT, ID_COUNT_TYPE, NAME, ID_COUNT_REAL_TYPE, ID_PO) VALUES "
         "(1048577, 1, 'RTU большой', 104, 0)");
    // Ties the device to metering point 100, which gives it a place in the tree.
    exec(base->ADatabase, "INSERT INTO C_POINTS_COUNTS (ID_POINT, ID_COUNT) VALUES (100, 1048577)");
    TfIECAddress dlg;
    dlg.tbRefreshClick();
    dlg.SetOldValue(QStringLiteral("0ABBBBB0D0001000001"), false, QString());
    QTreeWidgetItem *big = FindDeviceNode(dlg.tvPoints, 0x100001);
    ASSERT_TRUE(big);
    const std::size_t asked = answers.Asked().size();
    dlg.tvPoints->setCurrentItem(big);
    EXPECT_EQ(answers.Asked().size(), asked + 1) << "told, not aliased to device 1";
    EXPECT_EQ(dlg.eResAddress->text(), QStringLiteral("0ABBBBB0D0001000001"));
    EXPECT_FALSE(dlg.bbSave->isEnabled());
}

// The protocol page of a device comes up inside the dialog as it is: its
// lists of long names do not widen it, past the screen's edge at worst.
TEST_P(IECAddress, ChoosingADeviceKeepsTheDialogWithinItsWidthAndTheScreen)
{
    const QRect screen(0, 0, 1600, 900);
    // Sets a fixed screen of 1600 by 900, so the limits do not depend on the machine; the empty
    // list at the end of the test lifts it again.
    setScreenLayoutForTesting({screen});
    TfIECAddress dlg;
    dlg.move(screen.topLeft());
    // Taken before the dialog is shown, so that growth on opening is noticed as well.
    const int width = dlg.width();
    ASSERT_LE(width, screen.width());
    dlg.show();
    QApplication::processEvents();
    EXPECT_EQ(dlg.width(), width) << "opens at the width it was given";
    EXPECT_TRUE(screen.contains(dlg.frameGeometry())) << dlg.frameGeometry().width();
    for (const bool tu : {false, true}) {
        dlg.SetOldValue(QString(), tu, QString());
        // The devices lead to the IEC, MODBUS and Peliks pages and to no page at all. The first
        // one comes again at the end, so a page is also entered after others have been open.
        for (const int device : {0xBBBBB, 0x2001, 0x3001, 0x4001, 0xBBBBB}) {
            SCOPED_TRACE(testing::Message() << std::hex << device << (tu ? " telecontrol" : ""));
            QTreeWidgetItem *node = FindDeviceNode(dlg.tvPoints, device);
            ASSERT_TRUE(node);
            dlg.tvPoints->setCurrentItem(node);
            // Layout changes are delivered as posted events; measured earlier, the dialog could
            // still have its old size.
            QApplication::processEvents();
            // A minimum above the current width would force the window to grow, so this catches
            // the cause and the next line the effect.
            EXPECT_LE(dlg.minimumSizeHint().width(), width);
            EXPECT_EQ(dlg.width(), width);
            EXPECT_TRUE(screen.contains(dlg.frameGeometry())) << dlg.frameGeometry().width();
        }
    }
    // The drop-down list still shows whole names.
    dlg.SetOldValue(QString(), false, QString());
    dlg.tvPoints->setCurrentItem(FindDeviceNode(dlg.tvPoints, 0xBBBBB));
    int longest = 0;
    for (int i = 0; i < dlg.cbComName->count(); ++i)
        longest =
            std::max(longest, dlg.cbComName->fontMetrics().horizontalAdvance(dlg.cbComName->itemText(i)));
    // Makes sure that at least one name is wider than the closed box; otherwise the check of the
    // list would prove nothing.
    ASSERT_GT(longest, dlg.cbComName->width());
    dlg.cbComName->showPopup();
    QApplication::processEvents();
    const int room = QGuiApplication::primaryScreen()->availableGeometry().width();
    // The list must be as wide as the longest name, but no wider than the screen is asked for.
    EXPECT_GE(dlg.cbComName->view()->window()->width(), std::min(longest, room));
    dlg.cbComName->hidePopup();
    setScreenLayoutForTesting({});
}

// HexPart counts positions from one: two digits from position 2 of 0ABC are AB. From position 4
// only C is left, and an incomplete part gives 0, not C. HexField writes a fixed number of digits,
// so 1234567 in six places loses its leading 1 and 10 in two places gets a zero in front.
TEST(AddressParts, HexadecimalPartsAndFields)
{
    EXPECT_EQ(HexPart("0ABC", 2, 2), 0xAB);
    EXPECT_EQ(HexPart("0ABC", 4, 2), 0) << "beyond the end";
    EXPECT_EQ(HexPart("0G1", 2, 2), 0) << "not hexadecimal";
    EXPECT_EQ(HexField(0x1234567, 6), QStringLiteral("234567")) << "low bits kept";
    EXPECT_EQ(HexField(10, 2), QStringLiteral("0A"));
}

// Repeats the dialog tests for each engine; the AddressParts test above needs no database and runs
// once.
INSTANTIATE_TEST_SUITE_P(Engines, IECAddress, DBTEST_ENGINES);

} // namespace
