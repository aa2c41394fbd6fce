// "Свойства параметра": shown from the property frame, its value pages, graph
// and print, and the hand-input save with the rights granted, on both engines.

#include "TelemetryFixture.h"

#include "../output/OutputTestSupport.h"
#include "foundation/GridRoutines.h"
#include "foundation/db/LoginType.h"
#include "foundation/vexUtils.h"
#include "output/JvGridPrinter.h"
#include "output/Mygraph.h"
#include "output/ReportForm.h"
#include "platform/db/OraclePackage.h"
#include "telemetry/BaseZul.h"
#include "telemetry/PropTMAHand.h"
#include "telemetry/PropTma.h"
#include "telemetry/TmaProcedures.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>

namespace
{

// A moment in December 2026 as a TDateTime, that is, a count of days with the time of day as the
// fraction.
TDateTime at(int d, int h, int m = 0, int s = 0)
{
    return DateTimeFromQt(QDateTime(QDate(2026, 12, d), QTime(h, m, s)));
}

// Unlike a check, this only saves the picture, and does nothing when the variable is not set. The
// name is passed with its extension.
void shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("MNEMO_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QDir(dir).filePath(name));
}

} // namespace

TEST(HandInputRules, StartOfAHandInputInThePast)
{
    // TDateTime counts in days, so a step of one hour is 1/24. The tolerance of 1e-9 day used
    // below is less than a tenth of a millisecond.
    const double hour = 1.0 / 24;
    // The next full hour after 23:30 would be midnight of the following day, so the start is held
    // at the last second of the same day.
    EXPECT_NEAR(HandInputStart(at(14, 23, 30), hour), at(14, 23, 59, 59), 1e-9);
    // A moment inside an hour moves up to the next full hour, 10:20 to 11:00, while a moment
    // exactly on the hour, as in the next line, stays where it is.
    EXPECT_NEAR(HandInputStart(at(14, 10, 20), hour), at(14, 11), 1e-9);
    EXPECT_NEAR(HandInputStart(at(14, 10, 0), hour), at(14, 10), 1e-9);
}

TEST(HandInputRules, RightsByParameterType)
{
    // The rights are global flags, and the first character of the code decides which of them
    // apply. The mode right alone is enough to save for codes beginning with 1.
    HandModeRightTM = true;
    EXPECT_TRUE(HandSaveAllowed("10000001"));
    EXPECT_TRUE(HandModeRight("80000001"));
    EXPECT_FALSE(HandSaveAllowed("30000001")) << "telecontrol never";
    EXPECT_FALSE(HandSaveAllowed("00000012")) << "discrete rights are apart";
    HandModeRightTM = false;
    // The value right alone also allows the save, here for a code beginning with 9, but it does
    // not give the right to change the mode.
    HandValueRightTS = true;
    EXPECT_TRUE(HandSaveAllowed("90000001"));
    EXPECT_FALSE(HandModeRight("90000001"));
    // Cleared because the flag is global and would otherwise carry over into later tests.
    HandValueRightTS = false;
    EXPECT_FALSE(HandSaveAllowed(""));
}

// Holds a dialog bound to the record rec without showing it. A test changes rec or the tables,
// calls activate() to load them into the form, sets the controls, saves, and then reads the result
// from the database and from rec.
class PropTMAHandTest : public TelemetryDbTest
{
protected:
    void SetUp() override
    {
        TelemetryDbTest::SetUp();
        // A skip raised in the base SetUp() returns only from that function, so it has to be
        // checked here before the database is used.
        if (IsSkipped())
            return;
        // The current directory becomes the test's own, so files named by a relative path land
        // there. The old one is kept for TearDown().
        savedCwd = QDir::currentPath();
        QDir::setCurrent(dir.path());
        RegisterTelemetryProcedures();
        run("INSERT INTO USER_PSW (TABNUM, NAME, ALLNAME) VALUES (5, 'ivanov', 'Иванов И.И.')");
        // Gives the parameters beginning with 1 one known starting point: value 42.5 and no hand
        // mode.
        run("UPDATE MAIN SET SOFT_VAL = 42.5, F_HAND = 0, QUALITY = 0, F_ALTER = 'F' WHERE TMA LIKE '1%'");
        run("INSERT INTO CAT_HAND_GRAPH (ID, NAME) VALUES (3, 'Зимний график')");
        // 20000001 is offered as a replacement to both 10000001 and 10000002, with different
        // signs. The test of a shared source relies on this pair.
        run("INSERT INTO HAND_ALTER_LIST (TMA, TMA_LIST, SIGNAL) VALUES ('10000001', '20000001', '-')");
        run("INSERT INTO HAND_ALTER_LIST (TMA, TMA_LIST, SIGNAL) VALUES ('10000002', '20000001', '+')");
        // The operator number matches the USER_PSW row above and the rows that hourRow() writes,
        // so the forms can show a name for it.
        OperatorTabNum = 5;
        rec.TMA = "10000001";
        dlg = std::make_unique<TFPropTMA>();
        // The dialog keeps a pointer to rec, not a copy: a test sets the parameter through rec,
        // and a save writes the new mode back into it.
        dlg->SelLVData = &rec;
    }
    void TearDown() override
    {
        // The dialog goes first, while the database it works with is still there.
        dlg.reset();
        // The rights are globals, and what grantRights() gave must not reach the next test.
        HandModeRightTM = HandValueRightTM = HandModeRightTS = HandValueRightTS = false;
        // Puts the standard procedures back: a test may have replaced one with a lambda that
        // refers to its local variables, which are gone by now.
        RegisterTelemetryProcedures();
        // Empty when SetUp() stopped at a skip before storing the directory; there is nothing to
        // go back to then.
        if (!savedCwd.isEmpty())
            QDir::setCurrent(savedCwd);
        TelemetryDbTest::TearDown();
    }
    void activate() { dlg->FormActivate(); }
    // Adds an hour sheet row for 10000001 only, with quality 0, no hand mark and operator 5.
    void hourRow(const QDateTime &t, double v)
    {
        run("INSERT INTO HOUR_REP (TMA, PAR_DATE_TIME, PAR_VALUE, QUALITY, F_HAND, OPERATOR_TABNUM) "
            "VALUES ('10000001', :T, :V, 0, 0, 5)",
            {{"T", t}, {"V", v}});
    }
    void period(const QDateTime &from, const QDateTime &to)
    {
        dlg->DPBegin->setDate(from.date());
        dlg->TPBegin->setTime(from.time());
        dlg->DPEnd->setDate(to.date());
        dlg->TPEnd->setTime(to.time());
    }
    // Numbers come back as text too, which is why counts are compared with "0" and "1" in the
    // tests.
    QString value(const QString &sql) { return text(base->ADatabase, sql); }
    void grantRights() { HandModeRightTM = HandValueRightTM = true; }
    QString savedCwd;
    TLVRec rec;
    std::unique_ptr<TFPropTMA> dlg;
};

TEST_P(PropTMAHandTest, OpenedByTheFrameShowsValueAndGivesTheModeBack)
{
    // The parameter is already held at a constant before the dialog opens, so the form must come
    // up with that mode chosen and its value filled in.
    run("UPDATE MAIN SET F_HAND = 1, SOFT_VAL = 12.5 WHERE TMA = '10000001'");
    // The journal row with action -10 and colour 1 is the kind a constant's save writes. The
    // dialog takes the person and the time it shows from this row.
    run("INSERT INTO ACTION (TMA, PAR_VALUE, PAR_ACTION, PAR_COLOR, TABNUM, PAR_DATE_TIME) "
        "VALUES ('10000001', 1, -10, 1, 5, :T)",
        {{"T", QDateTime(QDate(2026, 12, 13), QTime(9, 0))}});
    TTMAProp frame;
    frame.RefreshCB();
    frame.SMPropertyClick("10000001", 0);
    EXPECT_FALSE(frame.sbHandInput->isHidden());
    // The expectations in the handler count only if it runs with the right dialog; this flag,
    // checked after the click, proves that it did.
    bool seen = false;
    answers.QueueDialog([&](QDialog *d) {
        auto *f = dynamic_cast<TFPropTMA *>(d);
        if (!f)
            return mrCancel;
        f->show();
        seen = true;
        EXPECT_EQ(f->PCProp->currentWidget(), f->TSChange);
        EXPECT_EQ(f->EName->text(), QStringLiteral("Ток фазы А"));
        EXPECT_EQ(f->ESoftVal->text(), QStringLiteral("12.5"));
        EXPECT_EQ(f->ELHand->text(), QStringLiteral("По константе"));
        EXPECT_EQ(f->EHandName->text(), QStringLiteral("12.5"));
        EXPECT_EQ(f->EExecutor->text(), QStringLiteral("Иванов И.И."));
        EXPECT_EQ(f->EExecDate->text(), QStringLiteral("13.12.2026 09:00:00"));
        EXPECT_TRUE(f->RBConst->isChecked());
        // The replacement list offers its source, but shows none while none is set.
        EXPECT_EQ(f->CBAlter->count(), 1);
        EXPECT_FALSE(f->CBAlter->isEnabled());
        // Having an item to offer is not the same as having one chosen: index -1 keeps the box
        // blank, so the form does not claim a replacement that is not set.
        EXPECT_EQ(f->CBAlter->currentIndex(), -1);
        EXPECT_EQ(f->CBAlter->currentText(), QString());
        EXPECT_FALSE(f->BBSave->isEnabled()) << "no rights are granted here";
        for (QRadioButton *r : {f->RBNone, f->RBConst, f->RBGraph, f->RBAlter})
            EXPECT_FALSE(r->isEnabled());
        f->SelLVData->F_Hand = 2; // as a save would
        return mrCancel;
    });
    frame.sbHandInput->click();
    EXPECT_TRUE(seen);
    // The dialog was closed with mrCancel, yet the frame takes over mode 2: the mode travels back
    // through the shared record and not through the dialog's result.
    EXPECT_EQ(frame.F_HandVal, 2);
    EXPECT_EQ(frame.F_HAND->text(), QStringLiteral("По графику"));
}

TEST_P(PropTMAHandTest, ModeButtonsFollowTheRights)
{
    grantRights();
    activate();
    for (QRadioButton *r : {dlg->RBNone, dlg->RBConst, dlg->RBGraph, dlg->RBAlter})
        EXPECT_TRUE(r->isEnabled());
    EXPECT_TRUE(dlg->BBSave->isEnabled());
    // The rights stay granted and only the code changes, so the leading 3 alone has to shut the
    // buttons when activate() evaluates them again.
    rec.TMA = "30000001"; // telecontrol: never
    activate();
    for (QRadioButton *r : {dlg->RBNone, dlg->RBConst, dlg->RBGraph, dlg->RBAlter})
        EXPECT_FALSE(r->isEnabled());
    EXPECT_FALSE(dlg->BBSave->isEnabled());
}

TEST_P(PropTMAHandTest, TableAndGraphOfTheHourSheet)
{
    activate();
    // 2.5 days from midnight: 21 labels and 84 grid steps.
    for (int h = 0; h <= 60; h += 6)
        hourRow(QDateTime(QDate(2026, 12, 10), QTime(0, 0)).addSecs(h * 3600), 10 + h);
    // The rows run from 10 December 00:00 to 12 December 12:00 in steps of six hours, so all 11 of
    // them fall inside the period.
    period(QDateTime(QDate(2026, 12, 10), QTime(0, 0)), QDateTime(QDate(2026, 12, 13), QTime(0, 0)));
    dlg->PCProp->setCurrentWidget(dlg->TSGraph);
    // Eleven rows and the heading make 12.
    EXPECT_EQ(dlg->sgData->rowCount(), 12);
    EXPECT_EQ(dlg->sgData->columnCount(), 5);
    // Column 4 shows the operator's name, found through the number 5 stored in the row.
    EXPECT_EQ(GridCell(dlg->sgData, 1, 4), QStringLiteral("Иванов И.И."));
    EXPECT_EQ(dlg->G_Graph->NumX(), 21);
    EXPECT_EQ(dlg->G_Graph->NumGridX(), 84);
    EXPECT_TRUE(dlg->G_Graph->Date_);
    // The first curve has one point for each of the 11 hour rows.
    EXPECT_EQ(dlg->G_Graph->XYGrid->DeltaPoints[0], 11);
    // Saving belongs to the change page, so its button is gone while the graph page is open.
    EXPECT_TRUE(dlg->BBSave->isHidden());
    dlg->resize(900, 600);
    shot(dlg.get(), "values-graph.png");
    dlg->PCProp->setCurrentWidget(dlg->TSTable);
    shot(dlg.get(), "values-table.png");
    dlg->PCProp->setCurrentWidget(dlg->TSChange);
    shot(dlg.get(), "values-change.png");

    // One row: the value +- 11.
    run("DELETE FROM HOUR_REP");
    hourRow(QDateTime(QDate(2026, 12, 10), QTime(5, 0)), 30);
    // The rows were replaced behind the form's back, so the data is requested again before the
    // graph page is opened.
    dlg->StartDataClick();
    dlg->PCProp->setCurrentWidget(dlg->TSGraph);
    // A single value spans no range of its own, so the axis is widened around it: 30 - 11 = 19 and
    // 30 + 11 = 41.
    EXPECT_NEAR(dlg->G_Graph->MinY(), 19, 1e-9);
    EXPECT_NEAR(dlg->G_Graph->MaxY(), 41, 1e-9);
}

TEST_P(PropTMAHandTest, ArchiveSourceGivesThreeColumns)
{
    // An archive is a table of its own, listed in BASES by number and dates: number 3 stands for
    // BASE_03, and its range from 1 December to 1 January covers the period asked for below.
    run("CREATE TABLE BASE_03 (TMA VARCHAR(20), PAR_DATE_TIME TIMESTAMP, PAR_VALUE DOUBLE PRECISION, QUALITY "
        "BIGINT)");
    run("INSERT INTO BASES (BASE_NUMBER, DATE_BEG, DATE_END) VALUES (3, :B, :E)",
        {{"B", QDateTime(QDate(2026, 12, 1), QTime(0, 0))},
         {"E", QDateTime(QDate(2027, 1, 1), QTime(0, 0))}});
    run("INSERT INTO BASE_03 VALUES ('10000001', :T, 5, 0)",
        {{"T", QDateTime(QDate(2026, 12, 10), QTime(1, 2, 3))}});
    activate();
    period(QDateTime(QDate(2026, 12, 10), QTime(0, 0)), QDateTime(QDate(2026, 12, 11), QTime(0, 0)));
    dlg->RBBase->setChecked(true);
    dlg->CBStep->setCurrentIndex(0); // "  Все. "
    dlg->PCProp->setCurrentWidget(dlg->TSTable);
    // The archive source gives three columns where the hour sheet gives five. The two rows are the
    // heading and the one value.
    EXPECT_EQ(dlg->sgData->columnCount(), 3);
    ASSERT_EQ(dlg->sgData->rowCount(), 2);
    // The time keeps its minutes and seconds: with this step the archived moment is shown as
    // stored.
    EXPECT_EQ(GridCell(dlg->sgData, 1, 0), QStringLiteral("10.12.2026 01:02:03"));
}

TEST_P(PropTMAHandTest, PrintedTableHoldsTheNameAndRows)
{
    // Directs printed output to a file, so that the text of the page can be read back at the end.
    outputtest::printToPdf(dir.filePath("values.pdf"));
    hourRow(QDateTime(QDate(2026, 12, 10), QTime(3, 0)), 123.25);
    activate();
    period(QDateTime(QDate(2026, 12, 10), QTime(0, 0)), QDateTime(QDate(2026, 12, 11), QTime(0, 0)));
    dlg->PCProp->setCurrentWidget(dlg->TSTable);
    TReportForm *f = dlg->ReportForm();
    EXPECT_EQ(f, dlg->ReportForm()) << "one report form for the program";
    bool previewed = false;
    // Stands in for the user at the preview: it renders the page, notes whether a picture came
    // out, and closes the window without printing. The PDF comes from the PrintReport() call
    // further down.
    answers.QueueDialog([&](QDialog *d) {
        auto *p = dynamic_cast<TjvGridPreviewF *>(d);
        if (!p)
            return mrCancel;
        p->btnshowClick();
        previewed = !p->PrintImage().isNull();
        const QString dir = qEnvironmentVariable("MNEMO_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            p->PrintImage().save(QDir(dir).filePath("values-preview.png"));
        return mrCancel;
    });
    dlg->TBPrintTable->click();
    EXPECT_TRUE(previewed);
    ASSERT_TRUE(f->PrintReport());
    // The PDF text of page 1 has to carry the parameter's name and also the value and time of the
    // row added above.
    const QString page = outputtest::pdfText(dir.filePath("values.pdf"), 1);
    EXPECT_TRUE(page.contains(QStringLiteral("Ток фазы А")));
    EXPECT_TRUE(page.contains(QStringLiteral("123.25")));
    EXPECT_TRUE(page.contains(QStringLiteral("10.12.2026 03:00:00")));
    delete f;
}

// The form's menu items are on its own menu and on both print menus, each
// after the menu's own entries.
TEST_P(PropTMAHandTest, PrintMenusCarryTheFormItems)
{
    // Collects the names of a menu's own actions with this prefix, in menu order, leaving out its
    // other entries.
    auto walls = [](const QMenu *m) {
        QStringList out;
        for (const QAction *a : m->actions())
            if (a->objectName().startsWith(QLatin1String("smMultiScreen")))
                out << a->objectName();
        return out;
    };
    ASSERT_NE(dlg->FormPopup(), nullptr);
    EXPECT_EQ(walls(dlg->FormPopup()), QStringList{"smMultiScreen0"});
    QStringList seen;
    for (QToolButton *b : {dlg->TBPrintTable, dlg->TBPrintGraph}) {
        ASSERT_NE(b->menu(), nullptr);
        const QStringList w = walls(b->menu());
        ASSERT_EQ(w.size(), 1) << b->objectName().toStdString();
        seen << w;
        // The first entry is still the print menu's own, so the form's item was added after it and
        // not in front.
        EXPECT_TRUE(b->menu()->actions().value(0)->text().startsWith(QStringLiteral("Изменить настройки")));
    }
    // Sorted because it does not matter which print menu got which number, only that the two
    // differ.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"smMultiScreen1", "smMultiScreen2"}));
}

TEST_P(PropTMAHandTest, ConstantFromAMomentInThePastInOneTransaction)
{
    grantRights();
    std::vector<QVariantList> toHour;
    // Replaces the registered procedure with one that records its arguments, so the test can see
    // what the save passes on and how often. TearDown() registers the standard one again.
    RegisterStoredProcedure("HAND_INPUT_TO_HOUR", [&](TOracleSession &, const QVariantList &a) {
        toHour.push_back(a);
        return QVariant(0);
    });
    activate();
    dlg->RBConst->click();
    // A decimal comma is accepted: the value arrives in the database as 17.5.
    dlg->EConst->setText("17,5");
    dlg->RBFrom->click();
    dlg->DPStart->setDate(QDate(2026, 12, 14));
    // 10:20 is inside an hour, so the start passed to the procedure is expected at 11:00, by the
    // rule tested in StartOfAHandInputInThePast.
    dlg->TPStart->setTime(QTime(10, 20));
    dlg->BBSaveClick();
    EXPECT_EQ(value("SELECT F_HAND FROM MAIN WHERE TMA = '10000001'"), "1");
    EXPECT_EQ(value("SELECT SOFT_VAL FROM MAIN WHERE TMA = '10000001'").toDouble(), 17.5);
    ASSERT_EQ(toHour.size(), 1u);
    EXPECT_EQ(toHour[0].value(2).toInt(), 1);
    EXPECT_EQ(toHour[0].value(3).toInt(), 512);
    EXPECT_EQ(toHour[0].value(4).toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(11, 0)));
    EXPECT_EQ(
        value("SELECT COUNT(*) FROM ACTION WHERE TMA = '10000001' AND PAR_ACTION = -10 AND PAR_COLOR = 1"),
        "1")
        << askedTexts().join("\n").toStdString();
    // After a successful save the record agrees with the database, so the caller need not read it
    // again.
    EXPECT_EQ(rec.F_Hand, 1);
    EXPECT_DOUBLE_EQ(rec.HandConst, 17.5);

    // A failing hour sheet undoes the whole switch and writes no journal.
    RegisterStoredProcedure("HAND_INPUT_TO_HOUR", [](TOracleSession &, const QVariantList &) -> QVariant {
        throw EOracleError(20002, "ORA-20002: ведомость занята");
    });
    // Lets the error message be answered with OK, so the failed save can run to its end.
    answers.SetDefaultAnswer(TDialogAnswer{mrOk, {}, {}, {}});
    dlg->RBGraph->click();
    dlg->CBGraph->setCurrentIndex(0);
    // The start in the past is still chosen from the first save, so this one also calls the hour
    // sheet procedure and meets the error.
    EXPECT_TRUE(dlg->RBFrom->isChecked());
    dlg->BBSaveClick();
    // Everything stays as the first save left it: mode 1 in MAIN and in the record, no graph
    // assigned and no entry with action -14.
    EXPECT_EQ(value("SELECT F_HAND FROM MAIN WHERE TMA = '10000001'"), "1");
    EXPECT_EQ(value("SELECT COUNT(*) FROM HAND_GRAPH_TMA"), "0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM ACTION WHERE PAR_ACTION = -14"), "0");
    EXPECT_EQ(rec.F_Hand, 1);
    EXPECT_TRUE(askedTexts().join("\n").contains("ведомость занята"));
}

TEST_P(PropTMAHandTest, BadChoicesStopTheSave)
{
    grantRights();
    activate();
    answers.SetDefaultAnswer(TDialogAnswer{mrOk, {}, {}, {}});
    dlg->RBConst->setChecked(true);
    // The text begins with a number but is not one as a whole, so it has to be refused and not cut
    // down to 12.
    dlg->EConst->setText("12;DROP TABLE MAIN");
    dlg->BBSaveClick();
    dlg->RBGraph->setChecked(true);
    dlg->CBGraph->setCurrentIndex(-1);
    dlg->BBSaveClick();
    dlg->RBAlter->setChecked(true);
    dlg->CBAlter->setCurrentIndex(-1);
    dlg->BBSaveClick();
    // The exact list shows that each bad choice gave one message and that the messages came in the
    // order of the saves.
    EXPECT_EQ(askedTexts(),
              (QStringList{"Значение константы введено неправильно в поле справа",
                           "Выберите сначала нужный график !", "Выберите сначала альтернативную замену"}));
    // Still the mode from SetUp(): none of the three saves reached the table.
    EXPECT_EQ(value("SELECT F_HAND FROM MAIN WHERE TMA = '10000001'"), "0");
}

TEST_P(PropTMAHandTest, ReplacementSourceClearedOnlyWhenNoOneElseUsesIt)
{
    grantRights();
    // Both parameters follow 20000001.
    for (const char *t : {"10000001", "10000002"}) {
        // A new record for each parameter, so the mode and source saved for the first do not pass
        // to the second.
        rec = TLVRec();
        rec.TMA = t;
        activate();
        dlg->RBAlter->setChecked(true);
        ASSERT_EQ(dlg->CBAlter->count(), 1);
        dlg->CBAlter->setCurrentIndex(0);
        dlg->BBSaveClick();
        EXPECT_EQ(rec.F_Hand, 4);
        EXPECT_EQ(rec.TMA_From, QStringLiteral("20000001"));
    }
    EXPECT_EQ(value("SELECT F_ALTER FROM MAIN WHERE TMA = '20000001'"), "T");
    // The sign is taken from the replacement list, where SetUp() gave 10000001 a minus.
    EXPECT_EQ(value("SELECT SIGNAL FROM HAND_ALTER WHERE TMA_TO = '10000001'"), "-");
    // The first leaves: the source stays marked for the second.
    rec = TLVRec();
    // Only the code and mode 4 are set and TMA_From stays empty, so the source to release has to
    // come from the database.
    rec.TMA = "10000001";
    rec.F_Hand = 4;
    activate();
    EXPECT_TRUE(dlg->RBAlter->isChecked());
    dlg->RBNone->setChecked(true);
    dlg->BBSaveClick();
    // 10000002 still follows the source. Clearing the mark now would leave its replacement in
    // HAND_ALTER pointing at an unmarked source.
    EXPECT_EQ(value("SELECT F_ALTER FROM MAIN WHERE TMA = '20000001'"), "T");
    EXPECT_EQ(value("SELECT COUNT(*) FROM HAND_ALTER"), "1");
    // Leaving the replacement is journalled as action -15 with colour 0, while setting a constant
    // earlier used colour 1.
    EXPECT_EQ(
        value("SELECT COUNT(*) FROM ACTION WHERE TMA = '10000001' AND PAR_ACTION = -15 AND PAR_COLOR = 0"),
        "1");
    // The second leaves: now it is cleared.
    rec = TLVRec();
    rec.TMA = "10000002";
    rec.F_Hand = 4;
    activate();
    dlg->RBNone->setChecked(true);
    dlg->BBSaveClick();
    // No row in HAND_ALTER names the source any more, so its mark is back at the 'F' of a
    // parameter nobody follows.
    EXPECT_EQ(value("SELECT F_ALTER FROM MAIN WHERE TMA = '20000001'"), "F");
    EXPECT_EQ(value("SELECT COUNT(*) FROM HAND_ALTER"), "0");
}

INSTANTIATE_TEST_SUITE_P(Engines, PropTMAHandTest, DBTEST_ENGINES);
