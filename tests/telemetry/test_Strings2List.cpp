// The signal kinds of element tags: the packed list, the dialog and the save.

#include "TelemetryFixture.h"

#include "telemetry/Strings2List.h"

#include <QListWidget>
#include <QTableWidget>

TEST(StringList2, PacksKindsFourBytesEach)
{
    TStringList2 l;
    const struct {
        QString in, out;
        QByteArray packed;
    } cases[] = {
        {"Выключатель=5,12", "Выключатель=5,12", QByteArray::fromHex("050000000c000000")},
        {"Кнопка=300", "Кнопка=300", QByteArray::fromHex("2c010000")},
        {"Пусто=", "Пусто=", QByteArray()},
        {"Буквы=x,7\r\n,8", "Буквы=0,7,8", QByteArray::fromHex("000000000700000008000000")},
    };
    // Each kind takes four bytes, lowest first: 300 is 0x012C and is stored as 2c 01 00 00. A
    // piece that is not a number counts as 0, line breaks around a number are ignored, and an
    // empty list packs to no bytes.
    for (const auto &c : cases) {
        const int i = l.AddObject(c.in, 1);
        EXPECT_EQ(l.Get(i), c.out);
        EXPECT_EQ(l.GetValues(i), c.packed);
        EXPECT_EQ(l.GetName(i), c.in.section('=', 0, 0));
    }
    // Three bytes are not a whole number of kinds: the count becomes -1 and the text shows the
    // name without values.
    l.SetValues(0, QByteArray("\x05\x00\x00", 3));
    EXPECT_EQ(l.GetValuesCount(0), -1);
    EXPECT_EQ(l.Get(0), "Выключатель=");
}

class TagKindsTest : public TelemetryDbTest
{
protected:
    int rows(int tag)
    {
        return count(base->ADatabase, QStringLiteral("SELECT COUNT(*) FROM TAG_KIND WHERE TAG = %1").arg(tag));
    }
};

TEST_P(TagKindsTest, DialogShowsStoredKindsAndSavesExactlyTheChecked)
{
    TScriptedAnswerer script;
    bool shown = false;
    script.QueueDialog([&](QDialog *d) {
        auto *f = qobject_cast<TStrings2ListForm *>(d);
        if (!f)
            return mrCancel;
        // The expectations in the handler run only if the dialog opens; the flag makes a test
        // whose dialog never appeared fail.
        shown = true;
        EXPECT_EQ(f->windowTitle(), "Виды сигналов");
        // Sorted by caption: "Амперметр" (130), "Выключатель" (120), "Кнопка" (98).
        EXPECT_EQ(f->sgStrings->item(1, 1)->text(), "Выключатель");
        // The index counts captions in sorted order from 0, so 1 is "Выключатель", whose stored
        // kinds are 5 and 12.
        f->StringsClick(1);
        QStringList checked;
        for (int i = 0; i < f->clbName->count(); ++i)
            if (f->clbName->item(i)->checkState() == Qt::Checked)
                checked << f->clbName->item(i)->text();
        checked.sort();
        EXPECT_EQ(checked, (QStringList{"Выключатели", "Токи"}));
        // Three kinds for the switch, none left for the alarm.
        for (int i = 0; i < f->clbName->count(); ++i)
            if (f->clbName->item(i)->text() == "Связь с КП")
                f->clbName->item(i)->setCheckState(Qt::Checked);
        // Moving to another tag must keep the ticks made for the previous one until mrOk, when
        // both are written. Selecting all and then inverting leaves "Амперметр" with no kind
        // ticked.
        f->StringsClick(0);
        f->SelectAll();
        f->InvertSelection();
        return mrOk;
    });
    EditTagKinds({{"Выключатель", 120}, {"Кнопка", 98}, {"Амперметр", 130}});
    ASSERT_TRUE(shown);
    EXPECT_EQ(rows(120), 3);
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM TAG_KIND WHERE TAG = 120 AND KIND IN (5, 12, 910)"), 3);
    EXPECT_EQ(rows(130), 0) << "a tag with every kind unchecked loses its rows";
    EXPECT_EQ(rows(121), 2) << "tags not in the list are not touched";
}

TEST_P(TagKindsTest, CancelWritesNothing)
{
    TScriptedAnswerer script;
    script.QueueDialog([](QDialog *d) {
        if (auto *f = qobject_cast<TStrings2ListForm *>(d)) {
            // Ticks everything first, so that a write in spite of the cancel would change the two
            // stored rows.
            f->StringsClick(0);
            f->SelectAll();
        }
        return mrCancel;
    });
    EditTagKinds({{"Выключатель", 120}});
    EXPECT_EQ(rows(120), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, TagKindsTest, DBTEST_ENGINES);
