// What the user sees: the picker on a telesignal and a current value in both
// modes, the tag kinds dialog and the chart, rendered as pictures (kept in
// MNEMO_SCREENSHOT_DIR when it is set).

#include "TelemetryFixture.h"

#include "telemetry/FormulaTools.h"
#include "telemetry/Limits.h"
#include "telemetry/PropTma.h"
#include "telemetry/SignTable.h"
#include "telemetry/Strings2List.h"
#include "telemetry/Tma_sel.h"
#include "telemetry/uChart.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QImage>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

namespace
{
// The picture of a widget; saved when asked. True when it is not one colour.
bool shot(QWidget *w, const QString &name)
{
    w->resize(w->size());
    // grab paints the widget into a pixmap without it being shown, so the tests need no visible
    // window.
    const QImage img = w->grab().toImage();
    const QString dir = qEnvironmentVariable("MNEMO_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        img.save(QDir(dir).filePath(name + ".png"));
    const QRgb first = img.pixel(0, 0);
    // Samples every fourth pixel in both directions against the top left one and stops at the
    // first difference. It proves that something was painted, not that the picture is right; a
    // detail falling between the sampled points goes unseen.
    for (int y = 0; y < img.height(); y += 4)
        for (int x = 0; x < img.width(); x += 4)
            if (img.pixel(x, y) != first)
                return true;
    return false;
}
} // namespace

class ScreensTest : public TelemetryDbTest
{
};

TEST_P(ScreensTest, PickerDialogAndChart)
{
    TSelectTMAForm f;
    f.resize(1100, 640);
    f.SetVisKnd("", "00000012");
    EXPECT_TRUE(shot(&f, "picker_enterprises_TS"));
    f.FTMAProp->PageControl1->setCurrentWidget(f.FTMAProp->TSProperty);
    f.RadioButton1->setChecked(true);
    f.SetVisKnd("", "10000001");
    EXPECT_TRUE(shot(&f, "picker_kinds_TIT"));

    TScriptedAnswerer script;
    // Queued before EditTagKinds, which opens the dialog: the handler acts in the user's place
    // while the dialog exists. It receives a plain QDialog, hence the cast, and answers mrCancel
    // so that the picture costs no write.
    script.QueueDialog([](QDialog *d) {
        if (auto *t = qobject_cast<TStrings2ListForm *>(d)) {
            t->resize(640, 420);
            t->sgStrings->setCurrentCell(1, 1);
            EXPECT_TRUE(shot(t, "tag_kinds"));
        }
        return mrCancel;
    });
    EditTagKinds({{"Выключатель", 120}, {"Кнопка", 98}, {"Амперметр", 130}});

    TSignTable table(300);
    // The keys run from "01000000" in steps of 37 to "01011063": eight characters long and
    // distinct, so that each record takes a slot of its own and starts probing from a computed
    // place.
    for (int i = 0; i < 300; ++i)
        table.AddToSigTableNew(QStringLiteral("%1").arg(i * 37 + 1000000, 8, 10, QLatin1Char('0')), "n", "КП\r\nn", "1");
    // The chart is given the table's address, so the table is declared first and destroyed last.
    TfrChart chart(&table);
    EXPECT_TRUE(shot(&chart, "signal_table_chart"));
}

TEST_P(ScreensTest, FormulaLimitsAndLinks)
{
    // The two operands carry the same codes as the references in the formula text below. The rows
    // are written before the frame and the tree view are asked for the parameter.
    run("INSERT INTO BALANS (BAL_CODE, TMA, NUM, SIGN) VALUES ('80000001', '10000001', 0, '^')");
    run("INSERT INTO BALANS (BAL_CODE, TMA, NUM, SIGN) VALUES ('80000001', '60000001', 1, '+')");
    run("INSERT INTO INTEGRAL_TMA (TMA, I_TMA) VALUES ('60000001', '10000001')");
    run("INSERT INTO BAL_FORM (BAL_CODE, FORMULA, COMMENT_, PRIOR_) VALUES ('80000001', "
        "'@10000001 + @60000001 * ABS(2.5)', 'Баланс по фидеру', 0)");
    TTMAProp frame;
    frame.resize(760, 520);
    frame.RefreshCB();
    frame.SMPropertyClick("80000001", 0);
    frame.PageControl1->setCurrentWidget(frame.TSBalans);
    EXPECT_TRUE(shot(&frame, "formula_page"));

    TFViewParts parts;
    parts.LogTMA = "80000001";
    parts.NameTMA = "Баланс";
    parts.Start();
    // expandAll only opens items that exist already, so it follows Start; otherwise the nested
    // operands would be missing from the picture.
    parts.Balans->expandAll();
    EXPECT_TRUE(shot(&parts, "formula_tree"));
    TFZnak palette;
    palette.adjustSize();
    EXPECT_TRUE(shot(&palette, "formula_palette"));
    TSelFunction functions;
    functions.resize(320, 360);
    EXPECT_TRUE(shot(&functions, "formula_functions"));
    TSelDigit digits;
    digits.E_Digit->setText("12.5");
    EXPECT_TRUE(shot(&digits, "formula_number"));

    // Two limit rows under criteria 0 and 1, together with the DYN_LIMIT link to a telesignal,
    // stand ready before SetTMA is called.
    run("INSERT INTO LIMIT_RANGE (TMA, CRITERION, MIN_ALRM, MIN_NOM, MAX_NOM, MAX_ALRM) VALUES ('10000001', 0, 5, "
        "10, 90, 95)");
    run("INSERT INTO LIMIT_RANGE (TMA, CRITERION, MIN_ALRM, MIN_NOM, MAX_NOM, MAX_ALRM) VALUES ('10000001', 1, 0, "
        "5, 80, 100)");
    run("INSERT INTO DYN_LIMIT (TMA, CRIT_TMA) VALUES ('10000001', '00000012')");
    TfmLimits limits;
    limits.SetTMA("10000001");
    limits.resize(560, 300);
    EXPECT_TRUE(shot(&limits, "limits"));

    run("INSERT INTO VALID_STATES (TMA, VAL, LINK_TMA, LINK_VAL, LV_TAG) VALUES ('00000012', 0, '00000112', 0, 0)");
    run("INSERT INTO VALID_STATES (TMA, VAL, LINK_TMA, LINK_VAL, LV_TAG) VALUES ('00000012', 1, '00000007', 1, 0)");
    frame.resize(900, 420);
    // The same frame is reused for a telesignal, so this also moves it from a formula parameter to
    // one with linked states.
    frame.SMPropertyClick("00000012", 0);
    frame.PageControl1->setCurrentWidget(frame.tsValidStates);
    EXPECT_TRUE(shot(&frame, "interlocking_links"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ScreensTest, DBTEST_ENGINES);
