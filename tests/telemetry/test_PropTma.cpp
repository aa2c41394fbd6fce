// The definition tables' coded columns and the property frame loading a
// parameter of each type on both engines.

#include "TelemetryFixture.h"

#include "telemetry/PropTma.h"
#include "telemetry/TmaDefs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

// ------------------------------------------------------------ the coded columns

TEST(TmaDefs, CodedColumns)
{
    // The section is the low byte and the connection is the part above it: 5 * 256 + 3 = 1283.
    EXPECT_EQ(SplitNumBus(1283).Section, 3);
    EXPECT_EQ(SplitNumBus(1283).Connection, 5);
    EXPECT_EQ(PackNumBus(3, 5), 1283);

    // An interval is stored as a date counted from 1 January 2000: 3 January 06:30 means 2 days
    // and 06:30. Null, a date before that day and the day itself at midnight all mean that there
    // is no interval.
    const struct {
        QVariant value;
        bool has;
        int days;
        QString time;
    } intervals[] = {
        {QDateTime(QDate(2000, 1, 3), QTime(6, 30)), true, 2, "06:30:00"},
        // Whole days: 2 days 18 hours is not three days.
        {QDateTime(QDate(2000, 1, 3), QTime(18, 0)), true, 2, "18:00:00"},
        {QVariant(), false, 0, ""},
        {QDateTime(QDate(1999, 12, 31), QTime(12, 0)), false, 0, ""},
        {QDateTime(QDate(2000, 1, 1), QTime(0, 0)), false, 0, ""},
    };
    for (const auto &c : intervals) {
        const auto iv = DecodeRealInterval(c.value);
        // ASSERT gives the row's value on failure and stops there; the days and the time are
        // compared only when an interval is expected and present.
        ASSERT_EQ(iv.has_value(), c.has) << c.value.toString().toStdString();
        if (iv) {
            EXPECT_EQ(iv->Days, c.days);
            EXPECT_EQ(iv->Time, c.time);
        }
    }

    const auto s = TitScale(0, 4095, 0, 100, 2048);
    ASSERT_TRUE(s);
    // 2048 of 4095 quanta on a scale from 0 to 100 is 2048 / 4095 * 100, about 50.0122.
    EXPECT_NEAR(s->Value, 50.0122, 5e-5);
    // With equal limits the scale would divide by zero, so the result is empty instead of a
    // number.
    EXPECT_FALSE(TitScale(7, 7, 0, 100, 1)) << "equal quantum limits";

    // The code alone does not settle the type: the same 10000500 is Trans with 500 and TIT with
    // 12.
    EXPECT_EQ(TypeOfTMA("10000500", 500), TTypeTMA::Trans);
    EXPECT_EQ(TypeOfTMA("10000500", 12), TTypeTMA::TIT);
    EXPECT_EQ(TypeOfTMA("x", 12), TTypeTMA::None);
    // Drops the first character and keeps the next 21, so the last three of these 25 are cut off.
    EXPECT_EQ(IndicatorControlText("4123456789012345678901234"), "123456789012345678901");
    // Here only the first character goes; the rest of the address stays as it is.
    EXPECT_EQ(TelecontrolAddressText("3012.001.01"), "012.001.01");
}

TEST(TmaDefs, QualityTexts)
{
    // Bits 31 and 30 carry no text of their own. The 64-bit constant keeps bit 31 from being taken
    // for a sign.
    EXPECT_TRUE(QualityLines(qint64(0x80000000LL)).isEmpty());
    EXPECT_TRUE(QualityLines(qint64(0x40000000LL)).isEmpty());
    // 65537 is 65536 + 1, bits 16 and 0: the heading and each of the two reasons take a line of
    // their own.
    EXPECT_EQ(QualityLines(65537), (QStringList{"Не достоверно:", "Необновление", "Переполнение от КП."}));
    // 1048576 is bit 20 alone; a single reason of this kind stays on the heading's line.
    EXPECT_EQ(QualityLines(1048576), (QStringList{"Не достоверно: Блокировка от КП."}));
    // Bits 0 and 21 (2097152): the second reason joins the first on one line, separated by a
    // space, instead of starting a third.
    EXPECT_EQ(QualityLines(1 | 2097152), (QStringList{"Не достоверно:", "Необновление Ручной ввод от КП."}));
    const QStringList legend = QualityLegend();
    EXPECT_TRUE(legend.contains("IEC 60870-5-101/104"));
    // A legend line gives the bit number and then its value: 2 to the power 9 is 512.
    EXPECT_TRUE(legend.contains(" 9     512 = Знач. пересч. по ручным данным")) << legend.join("\n").toStdString();
}

// ------------------------------------------------------------ the frame

class PropTmaTest : public TelemetryDbTest
{
protected:
    void SetUp() override
    {
        TelemetryDbTest::SetUp();
        // The base SetUp() may have skipped the test, and that returns only from the base
        // function; without this check the frame would be filled with no database behind it.
        if (IsSkipped())
            return;
        frame = std::make_unique<TTMAProp>();
        // As the picker has it: a preview without save.
        frame->BBSave->hide();
        frame->Panel10->hide();
        frame->RefreshCB();
    }
    void TearDown() override
    {
        // The frame goes before the base class takes the database down.
        frame.reset();
        TelemetryDbTest::TearDown();
    }
    // Asks for the tab's own flag and not for the widget's visibility, because the frame is not
    // shown in most of these tests. A page that is not in the control counts as not visible.
    bool page(QWidget *p) const { return frame->PageControl1->isTabVisible(frame->PageControl1->indexOf(p)); }
    std::unique_ptr<TTMAProp> frame;
};

TEST_P(PropTmaTest, TelesignalPagesAndColumns)
{
    frame->SMPropertyClick("00000012", 0);
    EXPECT_TRUE(answers.Asked().empty()) << askedTexts().join("|").toStdString();
    EXPECT_EQ(frame->ENameTMA->text(), "Выключатель Q1");
    EXPECT_EQ(frame->CBObject->currentText(), "ПС Южная");
    EXPECT_EQ(frame->CBKind->currentText(), "Выключатели");
    EXPECT_EQ(frame->CBKind->currentData().toInt(), 5) << "the code is the item's data";
    // 3 and 5 are the section and connection that 1283 splits into in the test of the coded
    // columns.
    EXPECT_EQ(frame->seNBus->value(), 3);
    EXPECT_EQ(frame->seNP->value(), 5);
    EXPECT_EQ(frame->cbColor->currentText(), "35 кВ");
    // Days are padded to two digits; 2 days and 06:30 is the interval that 3 January 2000 06:30
    // decodes to.
    EXPECT_EQ(frame->ME_Day_Interval->text(), "02");
    EXPECT_EQ(frame->ME_Time_Interval->text(), "06:30:00");
    EXPECT_EQ(frame->ETu->text(), "012.001.01");
    EXPECT_EQ(frame->EKvitOut->text(), "123456789012345678901") << "characters 2 to 22";
    EXPECT_TRUE(page(frame->tsValidStates));
    EXPECT_TRUE(page(frame->TSProperty));
    EXPECT_FALSE(page(frame->TSAdd));
    // isHidden() is used because the frame itself is not shown here: isVisible() would be false
    // for each of its children, whatever the load did.
    EXPECT_TRUE(!frame->ETimeProtection->isHidden());
    EXPECT_EQ(frame->ETimeProtection->text(), "0.4");
    // Reactions from the fourth on have a sound to play.
    EXPECT_TRUE(!frame->PlayBtn1->isHidden());
    EXPECT_FALSE(!frame->PlayBtn2->isHidden());
    EXPECT_FALSE(!frame->RecordBtn1->isHidden()) << "no save in the picker";
    EXPECT_TRUE(!frame->LQuality->isHidden());
    EXPECT_EQ(frame->LQuality->text(), "Не достоверно:\nНеобновление\nПереполнение от КП.");
    EXPECT_TRUE(frame->sbResetQuality->isEnabled());
}

// Two captions are written in two halves, in labels so narrow that each
// reads as one word on two lines.
TEST_P(PropTmaTest, SplitCaptionsWrapIntoTwoLines)
{
    // The labels get their real widths from the layout, so the frame is sized and shown before
    // they are measured.
    frame->resize(900, 700);
    frame->show();
    // The space inside each word marks the place where the line may break. The field stands for
    // its caption, which is found below as the label whose buddy it is.
    const std::pair<QWidget *, const char *> captions[] = {{frame->cbColor, "Напря жение"},
                                                           {frame->EDeltaTime, "Нечувстви- тельность:"}};
    for (const auto &c : captions) {
        const QLabel *label = nullptr;
        for (const QLabel *l : frame->findChildren<QLabel *>())
            if (l->buddy() == c.first)
                label = l;
        ASSERT_NE(label, nullptr) << c.second;
        EXPECT_EQ(label->text(), QString::fromUtf8(c.second));
        EXPECT_TRUE(label->wordWrap());
        const QFontMetrics fm(label->font());
        const QStringList halves = label->text().split(' ');
        for (const QString &h : halves)
            EXPECT_GE(label->contentsRect().width(), fm.horizontalAdvance(h)) << c.second;
        // Each half fits the label but the whole text does not, so the wrap has to fall on the
        // space and cannot split a half.
        EXPECT_LT(label->contentsRect().width(), fm.horizontalAdvance(label->text())) << c.second;
        EXPECT_GE(label->heightForWidth(label->width()), 2 * fm.lineSpacing()) << c.second;
    }
    frame->hide();
}

TEST_P(PropTmaTest, CurrentValueAndOtherTypes)
{
    frame->SMPropertyClick("10000001", 0);
    // The shown value is the scaled one, the same 50.0122 as in the TitScale() check.
    EXPECT_TRUE(frame->EVal->text().startsWith("50.0122")) << frame->EVal->text().toStdString();
    EXPECT_FALSE(!frame->LQuality->isHidden()) << "bits 30 and 31 are ignored";
    EXPECT_FALSE(frame->sbResetQuality->isEnabled());
    EXPECT_EQ(frame->CBOn->currentIndex(), -1) << "a code outside the list selects nothing";
    EXPECT_FALSE(page(frame->tsValidStates));
    EXPECT_FALSE(!frame->ETimeProtection->isHidden());
    // Filled here on purpose: the next load has to empty this group again while "Сохранить для
    // ввода" is off.
    EXPECT_EQ(frame->Retr[0].eRetr->text(), "5.1.1");
    EXPECT_EQ(frame->LHardScale->text(), "Квант шкала :");

    frame->SMPropertyClick("20000001", 0);
    // The same labels serve several types, so a load has to rewrite the captions as well as the
    // values.
    EXPECT_EQ(frame->LHardScale->text(), "Нечувствительность квант :");
    EXPECT_EQ(frame->LSoftScale->text(), "Максимум квант :");
    EXPECT_EQ(frame->LTolerance->text(), "Цена кванта :");
    EXPECT_FALSE(!frame->LPrice->isHidden());
    EXPECT_FALSE(!frame->EPrice->isHidden());
    EXPECT_TRUE(frame->Retr[0].eRetr->text().isEmpty()) << "groups emptied without \"Сохранить для ввода\"";

    // Pointers to members name the pages without needing a frame, so the table can pair a code
    // with one page it must show and one it must hide.
    const struct {
        QString tma;
        QWidget *TTMAProp::*shown;
        QWidget *TTMAProp::*hidden;
    } pages[] = {
        {"10000500", &TTMAProp::TSAdd, &TTMAProp::TSProperty},
        {"80000001", &TTMAProp::TSBalans, &TTMAProp::TSMetrology},
        {"70000001", &TTMAProp::TSProperty, &TTMAProp::TSMetrology},
        {"50000001", &TTMAProp::TSMetrology, &TTMAProp::TSProperty},
        {"90000001", &TTMAProp::TSControllCP, &TTMAProp::tsGenAlarmContent},
        {"00000089", &TTMAProp::tsGenAlarmContent, &TTMAProp::TSControllCP},
    };
    for (const auto &p : pages) {
        // One frame goes through all the codes in turn, so each load also has to undo what the
        // last one left: TSProperty is hidden for 10000500, shown for 70000001 and hidden again
        // for 50000001.
        frame->SMPropertyClick(p.tma, 0);
        // get() is needed because unique_ptr has no ->* operator.
        EXPECT_TRUE(page(frame.get()->*p.shown)) << p.tma.toStdString();
        EXPECT_FALSE(page(frame.get()->*p.hidden)) << p.tma.toStdString();
    }
    frame->SMPropertyClick("10000500", 0);
    EXPECT_TRUE(frame->CBAddInfo->isChecked());
    // The field is looked up by its object name, MODEL, instead of through a member of the frame.
    EXPECT_EQ(frame->findChild<QLineEdit *>("MODEL")->text(), "ТДН-16000/110");
    frame->SMPropertyClick("70000001", 0);
    EXPECT_EQ(frame->EAverage->text(), "10000001");
    // The box holds the code of the averaged parameter, and the tooltip gives that parameter's
    // name.
    EXPECT_EQ(frame->EAverage->toolTip(), "Ток фазы А");
    EXPECT_EQ(frame->seCountAverage->value(), 15);
    frame->SMPropertyClick("00000112", 0);
    EXPECT_EQ(frame->LQuality->text(), "Не достоверно: Блокировка от КП.");
    EXPECT_TRUE(answers.Asked().empty()) << askedTexts().join("|").toStdString();
}

TEST_P(PropTmaTest, SaveForInputKeepsTheRetransmissionGroups)
{
    frame->SMPropertyClick("10000001", 0);
    // Ticked after the first load and before the second: the groups of 10000001 are already in the
    // fields and must survive the load of 20000001, which empties them when the box is off.
    frame->CBSave->setChecked(true);
    frame->SMPropertyClick("20000001", 0);
    EXPECT_EQ(frame->Retr[0].eRetr->text(), "5.1.1");
    EXPECT_EQ(frame->Retr[0].EHardMaxRetr->text(), "255");
}

TEST_P(PropTmaTest, AMissingRowLeavesNothingOfTheLastParameter)
{
    frame->SMPropertyClick("00000012", 0);
    ASSERT_EQ(frame->ENameTMA->text(), "Выключатель Q1");
    // The quotes have to be taken as part of the code, which then matches no row. Pasted into the
    // SQL text, the condition would hold for every row and a signal would be found.
    frame->SMPropertyClick("0' OR '1'='1", 0);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.LastAsked().Text, "Сигнал отсутствует в MAIN!");
    // The first load filled these fields, so each empty one shows that the failed load cleared it
    // and did not merely leave it alone.
    EXPECT_TRUE(frame->ENameTMA->text().isEmpty());
    EXPECT_EQ(frame->CBObject->currentIndex(), -1);
    EXPECT_EQ(frame->seNBus->value(), 0);
    EXPECT_EQ(frame->ME_Day_Interval->text(), "00");
    EXPECT_TRUE(frame->ETu->text().isEmpty());
    EXPECT_FALSE(!frame->LQuality->isHidden());
}

TEST_P(PropTmaTest, AnOlderDatabaseWithoutOptionalColumns)
{
    if (GetParam() == TDbEngine::SQLite) {
        // SQLite refuses to drop a column that an index still uses, so the index goes first.
        run("DROP INDEX IF EXISTS MAIN_I_CP");
    }
    // The columns go after SetUp() has filled the lists and before the load, so it is the load of
    // the parameter that has to cope without them.
    run("ALTER TABLE MAIN DROP COLUMN NUM_BUS");
    run("ALTER TABLE MAIN DROP COLUMN COD_VOLTAGE");
    run("ALTER TABLE TMA_TU DROP COLUMN DISABLE_TU");
    frame->SMPropertyClick("00000012", 0);
    EXPECT_TRUE(answers.Asked().empty()) << askedTexts().join("|").toStdString();
    EXPECT_EQ(frame->ENameTMA->text(), "Выключатель Q1");
    // A missing column reads as no value: the number falls back to 0 and the voltage list selects
    // nothing, while the remaining fields load as usual.
    EXPECT_EQ(frame->seNBus->value(), 0);
    EXPECT_EQ(frame->cbColor->currentIndex(), -1);
    // TMA_TU lost only DISABLE_TU, so the address is still read from it.
    EXPECT_EQ(frame->ETu->text(), "012.001.01");
}

INSTANTIATE_TEST_SUITE_P(Engines, PropTmaTest, DBTEST_ENGINES);
