// The property frame's immediate commands and its save, on both engines.

#include "TelemetryFixture.h"

#include "foundation/db/LoginType.h"
#include "platform/db/OraclePackage.h"
#include "support/ReadFailure.h"
#include "support/StatFailure.h"
#include "telemetry/MyTransp.h"
#include "telemetry/PropTma.h"
#include "telemetry/SoundPlay.h"
#include "telemetry/TmaProcedures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cerrno>
#include <cstring>
#include <optional>

namespace
{

// Gives a byte array of exactly size bytes that begins like a WAV file: 4 bytes of RIFF, 4 zero
// bytes and 8 bytes of WAVEfmt make 16, and the rest is filler. wav(100) thus has 84 filler bytes.
// The size must be at least 16, as the header is never cut.
QByteArray wav(int size)
{
    QByteArray b("RIFF");
    b += QByteArray(4, '\0') + "WAVEfmt ";
    b.append(QByteArray(size - b.size(), '\x01'));
    return b;
}

} // namespace

// Each test gets a fresh frame on top of the database of TelemetryDbTest. The dialogs and the
// sound player are replaced by functions that the test steers through nextPick and playerWorks, so
// no test waits for a user or a sound device.
class PropTmaSaveTest : public TelemetryDbTest
{
protected:
    void SetUp() override
    {
        TelemetryDbTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be asked about
        // here before the database is touched.
        if (IsSkipped())
            return;
        RegisterTelemetryProcedures();
        // Codes 3 and 7 are the ones the tests pass to tickGroups and later look for in
        // ID_ACCESS_GR. The rows go in before the frame is made and refreshed.
        run("INSERT INTO USER_GROUP (ID, NAME) VALUES (3, 'Диспетчеры')");
        run("INSERT INTO USER_GROUP (ID, NAME) VALUES (7, 'Релейщики')");
        frame = std::make_unique<TTMAProp>();
        frame->RefreshCB();
        // Stands in for the parameter picker: it hands back nextPick, and an empty nextPick counts
        // as a cancelled choice.
        frame->PickParameter = [this](const QString &, const QString &, QString &tma, QString &name) {
            tma = nextPick;
            name = "имя";
            return !tma.isEmpty();
        };
        played.clear();
        // WavPlayer() gives access to a function shared by the whole program, not by this frame.
        // The replacement keeps the bytes it was asked to play and reports success or failure as
        // playerWorks says.
        WavPlayer() = [this](const QByteArray &b) {
            played << b;
            return playerWorks;
        };
    }
    void TearDown() override
    {
        // The shared hooks are emptied first: their lambdas point to this fixture, and those of
        // the address test to local variables that are already gone. The frame then goes before
        // the base class takes down what it set up. After a skipped SetUp the frame is null and
        // the reset does nothing.
        WavPlayer() = {};
        AddressDialogs() = {};
        frame.reset();
        TelemetryDbTest::TearDown();
    }
    // Sets the whole list, not just the given groups: a group missing from ids is unticked, so an
    // empty list clears them all. The code of a group is kept in the item's Qt::UserRole.
    void tickGroups(const QList<int> &ids)
    {
        for (int i = 0; i < frame->clbGroup->count(); ++i)
            frame->clbGroup->item(i)->setCheckState(
                ids.contains(frame->clbGroup->item(i)->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
    // Reads one value as text straight from the database, so a test compares what was stored and
    // not what the frame shows.
    QString value(const QString &sql) { return text(base->ADatabase, sql); }
    std::unique_ptr<TTMAProp> frame;
    QString nextPick;
    QList<QByteArray> played;
    bool playerWorks = true;
};

TEST_P(PropTmaSaveTest, AddressButtonsTakeOnlyAConfirmedAddress)
{
    struct Call {
        QString Caption, Address, TMA;
        bool Telecontrol;
    };
    // The arguments are recorded before the hook changes the address, so Address holds what the
    // frame passed in.
    std::vector<Call> calls;
    bool confirm = false;
    // The address is a reference to the caller's string. It is overwritten on confirmation alone,
    // which lets the cancelled run show that the field keeps its old text.
    AddressDialogs().Hard = [&](const QString &c, QString &a, bool tu, const QString &t) {
        calls.push_back({c, a, t, tu});
        if (confirm)
            a = QStringLiteral("3ABBBBB2D000100000A80");
        return confirm;
    };
    QString kvitTma;
    AddressDialogs().KvitOut = [&](const QString &t, QString &a) {
        kvitTma = t;
        a = QStringLiteral("0120511A");
        return true;
    };
    frame = std::make_unique<TTMAProp>(); // the buttons are wired as the frame is made
    frame->RefreshCB();
    frame->SMPropertyClick("10000001", 0);
    // A button acts on its page, which the user has opened.
    auto click = [this](QToolButton *b) {
        // Looks for the page that contains the button, opens it and lets the frame enable it.
        // QToolButton::click() does nothing on a disabled button, so without this step a click
        // could be lost silently.
        for (int i = 0; i < frame->PageControl1->count(); ++i)
            if (frame->PageControl1->widget(i)->isAncestorOf(b)) {
                frame->PageControl1->setCurrentIndex(i);
                frame->EnabledActivePage();
            }
        b->click();
    };
    const QString before = frame->ETu->text();
    click(frame->sbTUAddress);
    EXPECT_EQ(frame->ETu->text(), before) << "a cancelled dialog changes nothing";
    confirm = true;
    click(frame->sbTUAddress);
    EXPECT_EQ(frame->ETu->text(), QStringLiteral("3ABBBBB2D000100000A80"));
    click(frame->sbHardTMA);
    EXPECT_EQ(frame->EHard->text(), QStringLiteral("3ABBBBB2D000100000A80"));
    click(frame->Retr[4].sbRetr);
    EXPECT_EQ(frame->Retr[4].eRetr->text(), QStringLiteral("3ABBBBB2D000100000A80"));
    click(frame->Retr[5].sbRetr); // groups 6 and 7 have no address to build
    // Four calls: the telecontrol button twice (cancelled, then confirmed), the sbHardTMA button
    // once and Retr[4] once. The click on Retr[5] must not add a fifth.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_TRUE(calls[0].Telecontrol);
    EXPECT_FALSE(calls[2].Telecontrol);
    EXPECT_EQ(calls[0].TMA, QStringLiteral("10000001"));
    // The caption joins kind, control point and parameter name with a full stop and two spaces,
    // and ends in a single full stop.
    EXPECT_EQ(calls[0].Caption, frame->CBKind->currentText() + ".  " + frame->CBCP->currentText() + ".  " +
                                    frame->ENameTMA->text() + ".");
    click(frame->sbKvitOut);
    EXPECT_EQ(kvitTma, QStringLiteral("10000001"));
    EXPECT_EQ(frame->EKvitOut->text(), QStringLiteral("0120511A"));
}

// Fills fields that belong to several tables, saves once and reads each table back. Apostrophes in
// the name and the note check that such text reaches the database unharmed.
TEST_P(PropTmaSaveTest, SaveWritesEveryTableInOneGo)
{
    frame->SMPropertyClick("10000001", 7);
    tickGroups({3, 7});
    frame->ENameTMA->setText("Ток фазы 'А'");
    frame->Memo1->setPlainText("Примечание с 'кавычками'");
    // Both spin boxes share the column NUM_BUS: 2 * 256 + 3 = 515, with seNP in the high byte and
    // seNBus in the low one.
    frame->seNBus->setValue(3);
    frame->seNP->setValue(2);
    // The interval is stored as a moment counted from 01.01.2000 00:00. One day and 00:30:00
    // therefore become 02.01.2000 00:30, which is checked below.
    frame->ME_Day_Interval->setText("01");
    frame->ME_Time_Interval->setText("00:30:00");
    // A decimal comma is accepted and must arrive as the number 1.5.
    frame->EUMin->setText("1,5");
    // The stored text gets a 3 in front: 012.001.02 becomes 3012.001.02 in TMA_TU.
    frame->ETu->setText("012.001.02");
    // One retransmission row is filled and the first is emptied, so the address found in RETR_TMA
    // must be the one typed here.
    frame->Retr[2].eRetr->setText("7.1.3");
    frame->Retr[0].eRetr->clear();
    ASSERT_TRUE(frame->Save()) << askedTexts().join('|').toStdString();
    // The ticked codes are stored in one column, each in its own brackets, in the order 3, 7.
    EXPECT_EQ(value("SELECT ID_ACCESS_GR FROM MAIN WHERE TMA = '10000001'"), "[3][7]");
    EXPECT_EQ(value("SELECT NAME FROM MAIN WHERE TMA = '10000001'"), "Ток фазы 'А'");
    EXPECT_EQ(value("SELECT PASSPORT_ FROM PASSPORT WHERE TMA = '10000001'"), "Примечание с 'кавычками'");
    EXPECT_EQ(value("SELECT NUM_BUS FROM MAIN WHERE TMA = '10000001'"), "515");
    EXPECT_EQ(value("SELECT U_MIN FROM MAIN WHERE TMA = '10000001'").toDouble(), 1.5);
    EXPECT_EQ(value("SELECT TU FROM TMA_TU WHERE TMA = '10000001'"), "3012.001.02");
    EXPECT_EQ(value("SELECT R_TMA FROM RETR_TMA WHERE TMA = '10000001'"), "7.1.3");
    EXPECT_EQ(value("SELECT SOFT_MAX FROM RETR_TMA WHERE TMA = '10000001'").toDouble(), 250);
    // The interval is read as a date value and not through value(), so the check does not depend
    // on how an engine turns a date into text.
    TOracleQuery q;
    q.Session = base->ADatabase;
    q.SetSQLText("SELECT REAL_INTERVAL FROM MAIN WHERE TMA = '10000001'");
    q.Execute();
    EXPECT_EQ(q.Field(0).Value().toDateTime(), QDateTime(QDate(2000, 1, 2), QTime(0, 30)));
    // One save leaves one ACTION row with this code. The failure test counts the same table to see
    // that a refused save leaves none.
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM ACTION WHERE TMA = '10000001' AND PAR_ACTION = -13"), 1);
    EXPECT_FALSE(base->ADatabase->InTransaction());
    EXPECT_EQ(frame->ENameTMA->text(), "Ток фазы 'А'") << "reloaded";
}

// Whether Save stops at a bad number, at a declined question or at a database error halfway
// through, it must return false and leave MAIN and ACTION as they were, with no transaction open.
TEST_P(PropTmaSaveTest, RefusalsAndAFailedStepLeaveNothing)
{
    frame->SMPropertyClick("10000001", 7);
    const QString groupsBefore = value("SELECT ID_ACCESS_GR FROM MAIN WHERE TMA = '10000001'");
    // Each case adds one obstacle to an otherwise good edit. The order matters: the last case
    // drops KVIT_OUT and nothing restores it, so a case placed after it would run without that
    // table.
    const struct {
        const char *what;
        std::function<void()> prepare;
        QString asked;
    } cases[] = {
        {"a word in a number", [&] { frame->EMin->setText("десять"); },
         "Поле \"Физ шкала: минимум\": \"десять\" не является числом!"},
        {"no group ticked, declined", [&] { tickGroups({}); },
         "Не отмечена ни одна группа пользователей:\r\nпараметр увидят все группы. Сохранить?"},
        {"a failing step", [&] { run("DROP TABLE KVIT_OUT"); }, "Параметр не сохранён: Не Изменилась KVIT_OUT"},
    };
    for (const auto &c : cases) {
        // Reloading wipes what the previous case typed, so each refusal comes from its own
        // obstacle.
        frame->SMPropertyClick("10000001", 7);
        tickGroups({3});
        frame->ENameTMA->setText("Новое имя");
        c.prepare();
        // Declines the question asked when no group is ticked.
        answers.Queue(mrNo);
        EXPECT_FALSE(frame->Save()) << c.what;
        // The beginning of the message is compared, so whatever follows it is left open.
        EXPECT_TRUE(askedTexts().last().startsWith(c.asked)) << c.what << ": " << askedTexts().last().toStdString();
        EXPECT_EQ(value("SELECT NAME FROM MAIN WHERE TMA = '10000001'"), "Ток фазы А") << c.what;
        // Group 3 was ticked in two of the cases, so an unchanged column shows that the group list
        // was not written ahead of the rest.
        EXPECT_EQ(value("SELECT ID_ACCESS_GR FROM MAIN WHERE TMA = '10000001'"), groupsBefore) << c.what;
        EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM ACTION"), 0) << c.what;
        EXPECT_FALSE(base->ADatabase->InTransaction()) << c.what;
    }
    EXPECT_EQ(frame->ENameTMA->text(), "Новое имя") << "the frame keeps what was typed";
}

TEST_P(PropTmaSaveTest, ScaleAndComputedParameter)
{
    // Gives the scale round figures: the price of a quantum is (100 - 0) / (1000 - 0) = 0.1 and
    // the offset is 0.
    run("UPDATE MAIN SET HARD_MIN = 0, HARD_MAX = 1000, SOFT_MIN = 0, SOFT_MAX = 100 WHERE TMA = '10000001'");
    frame->SMPropertyClick("10000001", 0);
    frame->ToQuantumExit();
    EXPECT_EQ(frame->EPrice->text(), "0.1");
    EXPECT_EQ(frame->EOffset->text(), "0");
    // Now the other way: from the price and the offset back to the limits, 0.2 * 1000 + 0 = 200.
    // The typed comma comes back as a point.
    frame->EPrice->setText("0,2");
    frame->ToMinMaxExit();
    EXPECT_EQ(frame->EPrice->text(), "0.2");
    EXPECT_EQ(frame->EMax->text(), "200");
    // Both quantum limits are now 0. The price would need a division by their difference, so the
    // frame reports the scale instead of calculating.
    frame->EHardMax->setText("0");
    frame->ToQuantumExit();
    EXPECT_EQ(answers.LastAsked().Text, "В квантовой шкале MIN значение не может равняться MAX.! ");

    // Sets up a cycle: 80000002 is saved with a formula on 80000001, which is fine by itself. The
    // formula of 80000001 then refers back to 80000002, and that save must be refused.
    addParam("80000002", "Расчёт 2", 12, 300);
    frame->SMPropertyClick("80000002", 0);
    tickGroups({3});
    frame->E_Formula->setPlainText("@80000001*2");
    ASSERT_TRUE(frame->Save());
    frame->SMPropertyClick("80000001", 0);
    tickGroups({7});
    frame->E_Formula->setPlainText("@80000002+1");
    EXPECT_FALSE(frame->Save());
    EXPECT_TRUE(askedTexts().contains("Внимание! Расчёт не сохранен!"));
    // Group 7 was ticked before the refused save, so an empty column shows that the MAIN row is
    // left alone together with the formula.
    EXPECT_EQ(value("SELECT ID_ACCESS_GR FROM MAIN WHERE TMA = '80000001'"), "") << "the cycle keeps nothing";
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM BAL_FORM WHERE BAL_CODE = '80000001'"), 0);
}

TEST_P(PropTmaSaveTest, ConnectionsQualityAndSounds)
{
    frame->SMPropertyClick("00000012", 0);
    // QueueText prepares the answer to the name prompt that the button opens, so it has to come
    // before the click. The name contains apostrophes, which are doubled in the SQL literal below.
    answers.QueueText("Линия 'Южная-1'");
    frame->Button9Click();
    EXPECT_EQ(value("SELECT ID_OBJECT FROM NAME_OBJECT WHERE NAME = 'Линия ''Южная-1'''"), "1");
    EXPECT_EQ(frame->CBConnect->currentText(), "Линия 'Южная-1'");
    // The answer No must leave the row in place, so the count stays at 1.
    answers.Queue(mrNo);
    frame->Button10Click();
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM NAME_OBJECT"), 1);
    answers.QueueText("Линия 2");
    frame->Button11Click();
    // Renaming keeps the code: ID_OBJECT is still 1, so parameters that refer to the connection
    // would not lose it.
    EXPECT_EQ(value("SELECT NAME FROM NAME_OBJECT WHERE ID_OBJECT = 1"), "Линия 2");

    // Reset by control point: only the administrator; the control point of CBCP.
    run("UPDATE MAIN SET QUALITY = 5");
    // All rows were just given quality 5, so a 0 can come from the reset alone. The first try is
    // made without administrator rights and must change nothing; the second must change the one
    // row of control point 7.
    TTMAProp::SelectCode(frame->CBCP, 7);
    frame->sbResetQualityClick(true);
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM MAIN WHERE QUALITY = 0"), 0);
    UserIsAdmin = true;
    TTMAProp::SelectCode(frame->CBCP, 7);
    frame->sbResetQualityClick(true);
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM MAIN WHERE QUALITY = 0"), 1);
    EXPECT_EQ(value("SELECT QUALITY FROM MAIN WHERE TMA = '00000007'"), "0");

    QTemporaryDir d;
    const QString sound = d.filePath("s.wav");
    const QString cannotRead = QStringLiteral("Не могу прочитать файл ") + sound + QStringLiteral("\r\n");
    // How the file meets StoreSound: Plain is an ordinary file, LookFails can be read although
    // asking for its details fails, Unreadable refuses to open, and Missing is deleted beforehand.
    enum TFile { Plain, LookFails, Unreadable, Missing };
    // The limit is tried from both sides: MaxSoundBytes is refused and one byte less is stored.
    // The accepted sounds stand last, because the check after the loop expects the content of the
    // last one in ALARM.
    const struct {
        QByteArray bytes;
        TFile file;
        bool stored;
        QString message;
    } sounds[] = {
        {wav(int(MaxSoundBytes)), Plain, false, "Размер звукового файла должен быть меньше 1 мегабайта!!"},
        // Its size is the read's, not a look's that fails.
        {wav(int(MaxSoundBytes)), LookFails, false,
         "Размер звукового файла должен быть меньше 1 мегабайта!!"},
        {wav(100), Unreadable, false, cannotRead + QString::fromLocal8Bit(std::strerror(EACCES))},
        {wav(100), Missing, false, cannotRead + QString::fromLocal8Bit(std::strerror(ENOENT))},
        {QByteArray("MZ\x90\x00 not a sound", 17), Plain, false, "Файл не является звуковым файлом WAV!"},
        {wav(int(MaxSoundBytes) - 1), Plain, true, {}},
        {wav(int(MaxSoundBytes) - 1), LookFails, true, {}},
    };
    for (const auto &s : sounds) {
        SCOPED_TRACE(int(s.file));
        QFile f(sound);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(s.bytes);
        f.close();
        if (s.file == Missing) {
            ASSERT_TRUE(QFile::remove(sound));
        }
        played.clear();
        {
            // The two simulated failures last as long as these objects. The block ends them before
            // the next round, which must be able to write the file again; the optionals stay empty
            // for cases that need no failure.
            std::optional<testsupport::StatFailure> look;
            std::optional<testsupport::ReadFailure> failing;
            if (s.file == LookFails)
                look.emplace(sound);
            if (s.file == Unreadable)
                failing.emplace(sound, testsupport::ReadFailure::Open, EACCES);
            EXPECT_EQ(frame->StoreSound(3, sound), s.stored);
        }
        // An accepted sound brings no message, and LastAsked() would still return the one from an
        // earlier case.
        if (!s.message.isEmpty()) {
            EXPECT_EQ(answers.LastAsked().Text, s.message);
        }
        // A sound is played once on being stored, and a refused one is not played at all.
        EXPECT_EQ(played.size(), s.stored ? 1 : 0);
    }
    TOracleQuery q;
    q.Session = base->ADatabase;
    q.SetSQLText("SELECT MESSEG_ FROM ALARM WHERE CODE_ = 3");
    q.Execute();
    EXPECT_EQ(q.Field(0).Value().toByteArray(), wav(int(MaxSoundBytes) - 1));
    // Code 3 has a sound by now, so the message comes from the player's failure and not from an
    // empty row.
    playerWorks = false;
    frame->My_Play(3);
    EXPECT_EQ(answers.LastAsked().Text, "Не могу проиграть !");
    played.clear();
    frame->My_Play(4);
    EXPECT_TRUE(played.isEmpty()) << "a reaction without a sound plays nothing";
}

// Follows links from VALID_STATES into the two lists and back. VAL chooses the list, 1 for
// OnLinkList and 0 for OffLinkList. For a placard link LV_TAG is -2 and LINK_VAL holds the
// placard's code; for a plain link LV_TAG is 0 and LINK_VAL is 0 or 1.
TEST_P(PropTmaSaveTest, InterlockingLinks)
{
    run("INSERT INTO NAME_TRANSP (ID_TRANSP, NAME) VALUES (4, 'Заземлено')");
    run("INSERT INTO VALID_STATES (TMA, VAL, LINK_TMA, LINK_VAL, LV_TAG) VALUES ('00000012', 1, '00000112', 4, -2)");
    frame->SMPropertyClick("00000012", 0);
    ASSERT_EQ(frame->OnLinkList->topLevelItemCount(), 1);
    EXPECT_EQ(frame->OnLinkList->topLevelItem(0)->text(3), "Без трансп. 'Заземлено'");
    // Index 1 of the button arrays belongs to OnLinkList and index 0 to OffLinkList. Without a
    // selected row there is nothing to delete, so the button is disabled.
    EXPECT_FALSE(frame->tbDel8[1]->isEnabled());

    // The same link may be listed twice, also beside its other state.
    const std::size_t asked = answers.Asked().size();
    for (const char *tma : {"00000007", "00000007", "00000112"}) {
        nextPick = tma;
        frame->AddLink(frame->OffLinkList);
    }
    EXPECT_EQ(answers.Asked().size(), asked) << "added without a word";
    ASSERT_EQ(frame->OffLinkList->topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame->OffLinkList->topLevelItem(i)->text(3), "Отключен");

    frame->OnLinkList->setCurrentItem(frame->OnLinkList->topLevelItem(0));
    EXPECT_TRUE(frame->tbDel8[1]->isEnabled());
    // The first change drops the placard and gives an off link, the second turns off into on. The
    // row read as LINK_VAL 4 and LV_TAG -2 is therefore saved as 1 and 0.
    frame->ChangeLinkState(frame->OnLinkList);
    EXPECT_EQ(frame->OnLinkList->topLevelItem(0)->text(3), "Отключен") << "a placard link becomes an off link";
    frame->ChangeLinkState(frame->OnLinkList);
    EXPECT_EQ(frame->OnLinkList->topLevelItem(0)->text(3), "Включен");
    EXPECT_TRUE(frame->FModifyValidStates);
    // With no group ticked Save would stop to ask about it; one tick keeps that question out of
    // this test.
    tickGroups({3});
    ASSERT_TRUE(frame->Save());
    QStringList rows;
    TOracleQuery q;
    q.Session = base->ADatabase;
    // The sort order makes the result comparable as a list. The two rows that tie are identical,
    // so their mutual order does not matter.
    q.SetSQLText("SELECT VAL, LINK_TMA, LINK_VAL, LV_TAG FROM VALID_STATES WHERE TMA = '00000012' "
                 "ORDER BY VAL, LINK_TMA");
    q.Execute();
    for (; !q.Eof(); q.Next())
        rows << QStringLiteral("%1,%2,%3,%4").arg(q.Field(0).AsString(), q.Field(1).AsString(), q.Field(2).AsString(),
                                                  q.Field(3).AsString());
    EXPECT_EQ(rows, (QStringList{"0,00000007,0,0", "0,00000007,0,0", "0,00000112,0,0", "1,00000112,1,0"}));
}

// Covers removal of the transformer data, which takes effect at once without Save, and the checks
// made on leaving a metrology field.
TEST_P(PropTmaSaveTest, TransformerDataAndMetrology)
{
    frame->SMPropertyClick("10000500", 0);
    ASSERT_TRUE(frame->CBAddInfo->isChecked());
    answers.Queue(mrNo);
    // A click flips the check box before the frame asks, so after a No the frame has to set the
    // tick again and keep the TRANS row.
    frame->CBAddInfo->click();
    EXPECT_TRUE(frame->CBAddInfo->isChecked()) << "declined";
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM TRANS"), 1);
    answers.Queue(mrYes);
    frame->CBAddInfo->click();
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM TRANS"), 0);
    // isHidden() tells whether the panel itself was hidden. isVisible() would be false in any case
    // here, as the frame is never shown in this test.
    EXPECT_TRUE(frame->Panel6->isHidden());

    frame->SMPropertyClick("00000012", 0);
    // The text has the right form but names a day that does not exist.
    frame->ME_Date_Begin->setText("31.02.2020");
    frame->MetrologyExit(frame->ME_Date_Begin);
    EXPECT_EQ(answers.LastAsked().Text, "Неверная Дата Установки Датчика !");
    // Other separators are no date either: said so, not stored as none.
    const std::size_t asked = answers.Asked().size();
    frame->ME_Date_End->setText("12/03/2020");
    frame->MetrologyExit(frame->ME_Date_End);
    ASSERT_EQ(answers.Asked().size(), asked + 1);
    EXPECT_EQ(answers.LastAsked().Text, "Неверная Дата Поверки Датчика !");
    frame->ME_Date_End->setText("01.01.2001");
    frame->MetrologyExit(frame->ME_Date_End);
    EXPECT_TRUE(frame->ME_Date_End->styleSheet().contains("red")) << "verification overdue";
    // 11 operations against a rated 10 is over the limit, so the counter turns red.
    frame->ME_Max_On_Off->setText("10");
    frame->ME_Count_On_Off->setText("11");
    frame->MetrologyExit(frame->ME_Count_On_Off);
    EXPECT_TRUE(frame->ME_Count_On_Off->styleSheet().contains("red"));
}

// A passed verification date and more operations than rated show on loading
// as leaving the fields shows them: a red field with white text.
TEST_P(PropTmaSaveTest, OverdueMarksOnLoadingAreTheOnesLeavingAFieldGives)
{
    // The dates are bound as parameters, so the statement does not rely on an engine's own date
    // format.
    run("UPDATE MAIN SET DATE_BEGIN = :B, DATE_END = :E, MAX_ON_OFF = 10, COUNT_ON_OFF = 11 "
        "WHERE TMA = '00000012'",
        {{"B", QDateTime(QDate(2000, 1, 1), QTime())}, {"E", QDateTime(QDate(2001, 1, 1), QTime())}});
    // The picture taken below needs fields that are really laid out and visible, so the frame gets
    // a size, is shown and has the metrology page opened. processEvents() then lets the pending
    // layout and painting happen.
    frame->resize(600, 500);
    frame->show();
    frame->PageControl1->setCurrentWidget(frame->TSMetrology);
    frame->SMPropertyClick("00000012", 0);
    QApplication::processEvents();
    ASSERT_EQ(frame->ME_Date_End->text(), "01.01.2001");
    ASSERT_EQ(frame->ME_Count_On_Off->text(), "11");
    for (QLineEdit *e : {frame->ME_Date_End, frame->ME_Count_On_Off}) {
        SCOPED_TRACE(e->objectName().toStdString());
        ASSERT_TRUE(e->isVisible());
        // Keeps the style that loading gave, so that the one set by MetrologyExit can be compared
        // with it.
        const QString loaded = e->styleSheet();
        // The fill inside the frame, away from the text.
        const QImage shot = e->grab().toImage();
        EXPECT_EQ(QColor(shot.pixel(shot.width() - 4, shot.height() / 2)), QColor(Qt::red));
        frame->MetrologyExit(e);
        EXPECT_EQ(e->styleSheet(), loaded);
    }
    frame->hide();
}

// Checks two barriers. The first stops bad text as it is entered; the second is Save itself, for
// text that got into a field past the first.
TEST_P(PropTmaSaveTest, NumberFieldsTakeOnlyFiniteNumbers)
{
    frame->SMPropertyClick("10000001", 7);
    // Typed or pasted into a field: refused at once.
    frame->EMin->setReadOnly(false); // as where the page lets the user edit
    for (const char *bad : {"nan", "inf", "-inf", "1e5", "1.2.3", "0x10"}) {
        frame->EMin->clear();
        // insert() goes through the field's validator as typing does, and a rejected insertion is
        // undone. setText(), used further down, bypasses the validator, which is how the bad texts
        // reach Save.
        frame->EMin->insert(QString::fromLatin1(bad));
        EXPECT_NE(frame->EMin->text(), QString::fromLatin1(bad)) << bad;
    }
    frame->EMin->clear();
    frame->EMin->insert("-12,5");
    EXPECT_EQ(frame->EMin->text(), "-12,5");
    // Put there anyhow (a stored text, a program): the save refuses it.
    for (QLineEdit *e : {frame->EMin, frame->EUMax, frame->EDeltaTime}) {
        for (const char *bad : {"nan", "inf", "-inf", "1e400"}) {
            // Loading again clears the bad text left in another field; otherwise that one could
            // cause the refusal. Of the texts, 1e400 looks like a number but exceeds the range of
            // a double, about 1.8e308.
            frame->SMPropertyClick("10000001", 7);
            tickGroups({3});
            e->setText(QString::fromLatin1(bad));
            EXPECT_FALSE(frame->Save()) << bad;
            EXPECT_TRUE(answers.LastAsked().Text.contains("не является числом")) << bad;
        }
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM MAIN WHERE TMA = '10000001' AND SOFT_MIN IS NULL"), "0");
    // A retransmission scale that is no number takes its default.
    frame->SMPropertyClick("10000001", 7);
    tickGroups({3});
    // Unlike the fields above, this one does not stop the save: the limit is replaced by 250, the
    // user is told, and the rest is written.
    frame->Retr[0].EHardMaxRetr->setText("inf");
    ASSERT_TRUE(frame->Save());
    EXPECT_EQ(value("SELECT HARD_MAX FROM RETR_TMA WHERE TMA = '10000001'").toDouble(), 250);
    EXPECT_TRUE(askedTexts().contains("Ошибка в шкале ретрансляции! Заменяю 250"));
}

// A combo box can select just what its list holds. A stored code without a matching entry must
// still survive a save that is about something else, and not turn into null.
TEST_P(PropTmaSaveTest, CodesWithoutLookupRowsAreKept)
{
    run("UPDATE MAIN SET KIND = 777, ACTION_ON = 99, ACTION_OFF = 1, COD_VOLTAGE = 42, H_CP = 555 "
        "WHERE TMA = '10000001'");
    // The formula codes 55, 56 and 57 differ from table to table, so a value written to the wrong
    // table would be noticed.
    run("INSERT INTO HARD_TMA (TMA, H_TMA, IDFORMULA) VALUES ('10000001', '1.2.3', 55)");
    run("INSERT INTO KVIT_IN (TMA, H_TMA, IDFORMULA) VALUES ('10000001', '4.5.6', 56)");
    run("UPDATE RETR_TMA SET ID_FORMULA = 57 WHERE TMA = '10000001'");
    frame->SMPropertyClick("10000001", 7);
    // Nothing is selected, since no entry fits; the code appears as placeholder text instead.
    EXPECT_EQ(frame->CBKind->currentIndex(), -1);
    EXPECT_EQ(frame->CBKind->placeholderText(), "777") << "the stored code is shown";
    tickGroups({3});
    // A changed name proves that the save really wrote the row while the unknown codes stayed.
    frame->ENameTMA->setText("Ток фазы А, новое имя");
    ASSERT_TRUE(frame->Save()) << askedTexts().join('|').toStdString();
    EXPECT_EQ(value("SELECT NAME FROM MAIN WHERE TMA = '10000001'"), "Ток фазы А, новое имя");
    EXPECT_EQ(value("SELECT KIND FROM MAIN WHERE TMA = '10000001'"), "777");
    EXPECT_EQ(value("SELECT ACTION_ON FROM MAIN WHERE TMA = '10000001'"), "99");
    EXPECT_EQ(value("SELECT ACTION_OFF FROM MAIN WHERE TMA = '10000001'"), "1");
    EXPECT_EQ(value("SELECT COD_VOLTAGE FROM MAIN WHERE TMA = '10000001'"), "42");
    EXPECT_EQ(value("SELECT H_CP FROM MAIN WHERE TMA = '10000001'"), "555");
    EXPECT_EQ(value("SELECT IDFORMULA FROM HARD_TMA WHERE TMA = '10000001'"), "55");
    EXPECT_EQ(value("SELECT IDFORMULA FROM KVIT_IN WHERE TMA = '10000001'"), "56");
    EXPECT_EQ(value("SELECT ID_FORMULA FROM RETR_TMA WHERE TMA = '10000001'"), "57");
    // A code the user chooses replaces the stored one; the next parameter
    // brings its own.
    frame->SMPropertyClick("10000001", 7);
    TTMAProp::SelectCode(frame->CBKind, 12);
    tickGroups({3});
    ASSERT_TRUE(frame->Save());
    EXPECT_EQ(value("SELECT KIND FROM MAIN WHERE TMA = '10000001'"), "12");
    // The previous parameter had 99 in ACTION_ON. Left behind in the box, it could be saved into
    // this parameter, so both the placeholder and the code must be empty.
    frame->SMPropertyClick("10000002", 7);
    EXPECT_TRUE(frame->CBOn->placeholderText().isEmpty());
    EXPECT_TRUE(TTMAProp::CodeOf(frame->CBOn).isNull());
}

TEST_P(PropTmaSaveTest, LinkWithoutPlacard)
{
    // The placards get codes 4 and 6, which are also the endings of the button names BMTransp4 and
    // BMTransp6 looked up in the dialog.
    run("INSERT INTO NAME_TRANSP (ID_TRANSP, NAME, N_PP, VISIBLE) VALUES (4, 'Заземлено', 1, 'T')");
    run("INSERT INTO NAME_TRANSP (ID_TRANSP, NAME, N_PP, VISIBLE) VALUES (6, 'Ремонт', 2, 'T')");
    run("INSERT INTO VALID_STATES (TMA, VAL, LINK_TMA, LINK_VAL, LV_TAG) VALUES ('00000012', 0, '00000112', "
        "0, 0)");
    frame->SMPropertyClick("00000012", 0);
    ASSERT_EQ(frame->OffLinkList->topLevelItemCount(), 1);
    EXPECT_FALSE(frame->tbNotTransp8[0]->isEnabled()) << "nothing selected";
    frame->OffLinkList->setCurrentItem(frame->OffLinkList->topLevelItem(0));
    ASSERT_TRUE(frame->tbNotTransp8[0]->isEnabled());

    // Closed without a choice: the link stays as it was.
    answers.QueueDialog([](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), "Служебные символы");
        return mrCancel;
    });
    frame->tbNotTransp8[0]->click();
    EXPECT_EQ(frame->OffLinkList->topLevelItem(0)->text(3), "Отключен");
    EXPECT_FALSE(frame->FModifyValidStates);

    answers.QueueDialog([](QDialog *d) {
        auto *b = d->findChild<QToolButton *>("BMTransp6");
        EXPECT_NE(b, nullptr);
        // EXPECT_NE records a failure but goes on, so a missing button still needs this guard.
        if (b)
            b->click();
        // The result is taken from the dialog after the click, so the test also shows that a
        // placard button closes the dialog as accepted.
        return TModalResult(d->result() == QDialog::Accepted ? mrOk : mrCancel);
    });
    frame->tbNotTransp8[0]->click();
    EXPECT_EQ(frame->OffLinkList->topLevelItem(0)->text(3), "Без трансп. 'Ремонт'");
    EXPECT_TRUE(frame->FModifyValidStates);
    tickGroups({3});
    ASSERT_TRUE(frame->Save());
    // The plain link 0, 0 has become LINK_VAL 6, the placard's code, with LV_TAG -2 as its mark.
    EXPECT_EQ(value("SELECT LINK_VAL FROM VALID_STATES WHERE TMA = '00000012'"), "6");
    EXPECT_EQ(value("SELECT LV_TAG FROM VALID_STATES WHERE TMA = '00000012'"), "-2");
    frame->SMPropertyClick("00000012", 0);
    EXPECT_EQ(frame->OffLinkList->topLevelItem(0)->text(3), "Без трансп. 'Ремонт'") << "read back";

    // The same from the list's context menu.
    frame->OffLinkList->setCurrentItem(frame->OffLinkList->topLevelItem(0));
    answers.QueueDialog([](QDialog *d) {
        if (auto *b = d->findChild<QToolButton *>("BMTransp4"))
            b->click();
        return TModalResult(d->result() == QDialog::Accepted ? mrOk : mrCancel);
    });
    bool enabled = false;
    // The menu holds up the emit below until it closes, so the code that works it is scheduled
    // beforehand and runs from the menu's own event loop.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        EXPECT_NE(menu, nullptr);
        if (!menu)
            return;
        auto *item = menu->findChild<QAction *>("miNotTransp");
        menu->close();
        EXPECT_NE(item, nullptr);
        if (!item)
            return;
        // The state is noted separately, because trigger() on a disabled action does nothing and
        // would not say why. The menu is already closed, so the placard dialog opens without a
        // popup in front.
        enabled = item->isEnabled();
        item->trigger();
    });
    emit frame->OffLinkList->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(frame->OffLinkList->topLevelItem(0)->text(3), "Без трансп. 'Заземлено'");
}

// With the start date fixed, leaving the verification date recalculates the service time, and
// leaving the service time recalculates the verification date. Going back and forth must not move
// either.
TEST_P(PropTmaSaveTest, ServiceTimeAndVerificationDateFollowEachOther)
{
    frame->SMPropertyClick("00000012", 0);
    frame->ME_Date_Begin->setText("01.01.2020");
    frame->MetrologyExit(frame->ME_Date_Begin);
    frame->ME_Date_End->setText("01.01.2025");
    frame->MetrologyExit(frame->ME_Date_End);
    // The span is 1827 days because of the leap years 2020 and 2024. Counted from 01.01.0001 it
    // ends on 02.01.0006, and taking 1 from day, month and year gives 01.00.05.
    EXPECT_EQ(frame->ME_Date_->text(), "01.00.05");
    frame->MetrologyExit(frame->ME_Date_);
    EXPECT_EQ(frame->ME_Date_End->text(), "01.01.2025") << "read back, the time gives the same date";
    frame->ME_Date_->setText("15.02.01");
    frame->MetrologyExit(frame->ME_Date_);
    // 15.02.01 stands for 16.03.0002, which is 439 days after 01.01.0001; 439 days after
    // 01.01.2020 is 15.03.2021.
    EXPECT_EQ(frame->ME_Date_End->text(), "15.03.2021");
    frame->MetrologyExit(frame->ME_Date_End);
    EXPECT_EQ(frame->ME_Date_->text(), "15.02.01") << "the two fields agree both ways";
    frame->ME_Date_->setText("40.13.01"); // no such time: the date stays
    frame->MetrologyExit(frame->ME_Date_);
    EXPECT_EQ(frame->ME_Date_End->text(), "15.03.2021");
    // Puts a valid time back after the impossible one, so that Save starts from two fields that
    // agree.
    frame->ME_Date_->setText("15.02.01");
    tickGroups({3});
    ASSERT_TRUE(frame->Save());
    frame->SMPropertyClick("00000012", 0);
    EXPECT_EQ(frame->ME_Date_->text(), "15.02.01") << "shown again on loading";
}

// Runs the tests declared with TEST_P once for each engine in DBTEST_ENGINES. The plain TEST cases
// below need no database and stand outside the fixture.
INSTANTIATE_TEST_SUITE_P(Engines, PropTmaSaveTest, DBTEST_ENGINES);

// The service time is the span written as a date after 01.01.01 (days, months
// and years each counted from 1), read back by the same rule.
TEST(PropTmaRules, ServiceTimeText)
{
    // 29.02.2020 to 28.02.2021 is 365 days, ending on 01.01.0002, hence 00.00.01. The year has two
    // digits: 30.11.99 is the longest span, and one day more would need year 100 and gives an
    // empty text, as does an end before the beginning.
    const struct {
        QDate begin, end;
        const char *text;
    } cases[] = {
        {{2020, 1, 1}, {2020, 1, 1}, "00.00.00"},  {{2020, 2, 29}, {2021, 2, 28}, "00.00.01"},
        {{2020, 1, 31}, {2020, 3, 1}, "30.00.00"}, {{2020, 1, 1}, {2025, 1, 1}, "01.00.05"},
        {{2023, 3, 1}, {2024, 3, 1}, "01.00.01"},  {{2000, 1, 1}, {2099, 12, 30}, "30.11.99"},
        {{2000, 1, 1}, {2099, 12, 31}, ""},        {{2020, 1, 2}, {2020, 1, 1}, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ServiceTimeText(c.begin, c.end), QString::fromLatin1(c.text)) << c.text;
        // An empty text stands for a span that cannot be written, so there is no end date to read
        // back from it.
        if (*c.text) {
            EXPECT_EQ(ServiceTimeEnd(c.begin, QString::fromLatin1(c.text)), c.end) << c.text;
        }
    }
    // Typed times: the date (dd + 1).(mm + 1).(yy + 1) minus 01.01.01.
    const struct {
        const char *text;
        QDate end;
    } typed[] = {{"00.00.05", {2024, 12, 31}}, {"15.02.01", {2021, 3, 15}}, {"30.01.00", {}},
                 {"28.01.00", {}},             {"40.13.01", {}},            {"1.2.3", {}}};
    for (const auto &t : typed)
        EXPECT_EQ(ServiceTimeEnd(QDate(2020, 1, 1), QString::fromLatin1(t.text)), t.end) << t.text;
}

TEST(SoundPlay, SoundsAreWrittenInTheTemporaryFolder)
{
    // The slash is part of the comparison, so a folder whose name merely begins like the temporary
    // one does not pass. An absolute path keeps the place independent of the current directory.
    EXPECT_TRUE(SoundFileTemplate().startsWith(QDir::tempPath() + '/'));
    EXPECT_TRUE(QDir::isAbsolutePath(SoundFileTemplate()));
}
