// What the user sees: the picker on a telesignal and a current value in both
// modes, the tag kinds dialog and the chart, rendered as pictures (kept in
// MNEMO_SCREENSHOT_DIR when it is set).

#include "TelemetryFixture.h"

#include "telemetry/PropTma.h"
#include "telemetry/SignTable.h"
#include "telemetry/Strings2List.h"
#include "telemetry/Tma_sel.h"
#include "telemetry/uChart.h"

#include <QDir>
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
    const QImage img = w->grab().toImage();
    const QString dir = qEnvironmentVariable("MNEMO_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        img.save(QDir(dir).filePath(name + ".png"));
    const QRgb first = img.pixel(0, 0);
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
    for (int i = 0; i < 300; ++i)
        table.AddToSigTableNew(QStringLiteral("%1").arg(i * 37 + 1000000, 8, 10, QLatin1Char('0')), "n", "КП\r\nn", "1");
    TfrChart chart(&table);
    EXPECT_TRUE(shot(&chart, "signal_table_chart"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ScreensTest, DBTEST_ENGINES);
