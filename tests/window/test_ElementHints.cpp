#include "editor/MScrBx.h"
#include "elements/kinds/Live.h"
#include "foundation/BaseOfEd.h"
#include "foundation/db/OracleBase.h"
#include "telemetry/SignTable.h"
#include "window/ElementHints.h"
#include "window/UnitInit.h"

#include <gtest/gtest.h>

TEST(ElementHints, HintsAndControlPointsFromTheSignalTable)
{
    initializeUnits();
    EmptyCPCode = QStringLiteral("000");
    TSignTable table(16);
    table.Add(TSignRec{0, QStringLiteral("00000001"), QStringLiteral("Выключатель Т-1"),
                       QStringLiteral("ПС Южная"), QStringLiteral("12")});
    table.Add(TSignRec{0, QStringLiteral("00000002"), QStringLiteral("Секция 2"), QStringLiteral("000"),
                       QStringLiteral("x7")});
    table.Add(TSignRec{0, QStringLiteral("00000003"), QStringLiteral("Ввод"), QStringLiteral("000"),
                       QStringLiteral("5")});
    TMSB box(nullptr);
    auto make = [&box](const char *tma, const QString &hint = {}) {
        auto *b = new TLive(&box);
        b->SetParent(&box);
        b->SetTMA(QString::fromLatin1(tma));
        b->SetMyHint(hint);
        return b;
    };
    TLive *a = make("00000001"), *bad = make("00000002"), *c = make("00000003"),
          *own = make("00000003", QStringLiteral("Своя")), *none = make("00000009");
    AddHints(&box, &table, false);
    EXPECT_EQ(a->MyHint(), QStringLiteral("ПС Южная\r\nВыключатель Т-1"));
    // The two lines split where the element model splits them.
    EXPECT_EQ(a->GetFirstHint(), QStringLiteral("ПС Южная"));
    EXPECT_EQ(a->GetSecondHint(), QStringLiteral("Выключатель Т-1"));
    EXPECT_EQ(a->CIMPart(6), 12);
    // A control-point number that is no integer skips that number only.
    EXPECT_EQ(bad->MyHint(), QStringLiteral("Секция 2"));
    EXPECT_EQ(bad->CIMPart(6), 0);
    EXPECT_EQ(c->CIMPart(6), 5);
    // An element with its own hint keeps it and still takes its number.
    EXPECT_EQ(own->Hint(), QStringLiteral("Своя"));
    EXPECT_EQ(own->CIMPart(6), 5);
    EXPECT_TRUE(none->MyHint().isEmpty());
    // With T set every bound element takes the table's hint; inside a timing
    // period each lookup is counted.
    S_First();
    AddHints(&box, &table, true);
    S_Quit();
    EXPECT_EQ(own->MyHint(), QStringLiteral("Ввод"));
    ASSERT_FALSE(StatReportLines().isEmpty());
    EXPECT_TRUE(StatReportLines()[0].startsWith(QStringLiteral("    Add_Hint                   | 00005 | ")));
}
