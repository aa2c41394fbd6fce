/*
 * Adds passport rows to the telemetry data and gives tests a table widget to load them into.
 * SetUp() writes the dictionary first, then the templates, then copies one template to the
 * transformer as its own values. A test calls load() to fill the grid and then reads it through
 * column() and rowOf(), while value() and number() query the database directly.
 */
#pragma once

// A telemetry database with a passport dictionary: a transformer kind (500)
// with the subgroups "1" and "11" (whose codes contain one another) and "2"
// without a template; the transformer 10000500 has the passport of subgroup 1.

#include "TelemetryFixture.h"

#include "telemetry/Passport.h"
#include "telemetry/uSetSubkind.h"

#include <QTableWidget>

class PassportDbTest : public TelemetryDbTest
{
protected:
    void SetUp() override
    {
        TelemetryDbTest::SetUp();
        // A skip inside the base SetUp() only returns from that routine, so it has to be checked
        // again here before the database is used. In a skipped test grid stays null.
        if (IsSkipped())
            return;
        // load() hands this on to LoadPassportGrid, so each test begins with it empty.
        CurrentSubKind.clear();
        run("INSERT INTO PRIBOR_SUB_KIND (SUB_KIND, NAME_PSK, GR_KIND) VALUES ('1', 'Силовые', '500')");
        run("INSERT INTO PRIBOR_SUB_KIND (SUB_KIND, NAME_PSK, GR_KIND) VALUES ('11', 'Измерительные', "
            "'500')");
        run("INSERT INTO PRIBOR_SUB_KIND (SUB_KIND, NAME_PSK, GR_KIND) VALUES ('2', 'Без шаблона', '500')");
        // Id, name, type, minimum, maximum, list and subgroups. The last is a text list: property
        // 2 belongs to "1, 11", and a plain substring search for "1" would also wrongly find
        // properties 20 and 21, which belong to "11" alone.
        const std::tuple<int, const char *, int, double, double, const char *, const char *> props[] = {
            {1, "Ввод:Ток", 0, 0, 1000, "", "1"},
            {2, "Ввод:Напряжение", 0, 0, 500, "", "1, 11"},
            {3, "Масса", 0, 0, 100000, "", "1"},
            {4, "Изготовитель", 1, 3, 20, "", "1"},
            {5, "Класс", 2, 0, 0, "А,Б", "1"},
            {6, "Дата ввода", 3, 0, 0, "", "1"},
            {7, "Фото", 4, 0, 0, "", "1"},
            {8, "Обмотки", 5, 0, 0, "", "1"},
            {9, "Описание", 6, 0, 0, "", "1"},
            {20, "Мощность", 0, 0, 1000, "", "11"},
            {21, "Сопротивление", 1, 0, 0, "", "11"},
        };
        for (const auto &p : props)
            run("INSERT INTO PRIBOR_PROPERTY (ID_PRIB_PROP, NAME_PROP, TYPE_PROP, MIN_VALUE, MAX_VALUE, "
                "STEP, LIST, "
                "GR_KIND) VALUES (:I, :N, :T, :MI, :MA, 1, :L, :G)",
                {{"I", std::get<0>(p)},
                 {"N", QString::fromUtf8(std::get<1>(p))},
                 {"T", std::get<2>(p)},
                 {"MI", std::get<3>(p)},
                 {"MA", std::get<4>(p)},
                 {"L", QString::fromUtf8(std::get<5>(p))},
                 {"G", QString::fromUtf8(std::get<6>(p))}});
        // The template of subgroup 1 takes properties 1 to 9 in id order. Only property 3 has a
        // default, 42; the others get a null string, unlike the empty text in the rows of subgroup
        // 11.
        for (int id = 1; id <= 9; ++id)
            run("INSERT INTO PROP_IN_PRIBOR_DEF (ID_PRIB_PROP, GR_KIND, PROP_DEF_VALUE, N_PP) VALUES (:I, "
                "'1', :V, :I)",
                {{"I", id}, {"V", id == 3 ? QStringLiteral("42") : QString()}});
        // Property 2 is shared with subgroup 1 but stands first here. Property 21 is in the
        // dictionary for this subgroup yet has no template row.
        run("INSERT INTO PROP_IN_PRIBOR_DEF (ID_PRIB_PROP, GR_KIND, PROP_DEF_VALUE, N_PP) VALUES (2, '11', "
            "'', 1)");
        run("INSERT INTO PROP_IN_PRIBOR_DEF (ID_PRIB_PROP, GR_KIND, PROP_DEF_VALUE, N_PP) VALUES (20, '11', "
            "'', 2)");
        // The table-valued property 8: a numbering column and two columns.
        run("INSERT INTO TABLE_PROPS (ID_TABLE_PROP, ID_PROP, N_COL, COL_WIDTH) VALUES (8, 20, 1, 120)");
        run("INSERT INTO TABLE_PROPS (ID_TABLE_PROP, ID_PROP, N_COL, COL_WIDTH) VALUES (8, 21, 2, 0)");
        // Copies the nine template rows, so it must follow their inserts; the transformer starts
        // with 42 for property 3.
        run("INSERT INTO PROP_IN_PRIBOR (TMA, ID_PRIBOR_PROP, GR_KIND, PROP_VALUE, N_PP) "
            "SELECT '10000500', ID_PRIB_PROP, GR_KIND, PROP_DEF_VALUE, N_PP FROM PROP_IN_PRIBOR_DEF WHERE "
            "GR_KIND = '1'");
        grid = std::make_unique<QTableWidget>();
    }
    void TearDown() override
    {
        grid.reset();
        TelemetryDbTest::TearDown();
    }
    QString value(const QString &sql) { return text(base->ADatabase, sql); }
    int number(const QString &sql) { return count(base->ADatabase, sql); }
    QStringList column(int col) const
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << (grid->item(r, col) ? grid->item(r, col)->text() : QString());
        // A cell without an item counts as empty text, so the list index is still the row number.
        return out;
    }
    // Loads 10000500 into grid.
    bool load(const QString &tma = QStringLiteral("10000500"))
    {
        // The count is required by the call but dropped here. The kind is fixed at 500, whatever
        // parameter is asked for.
        int n = 0;
        return LoadPassportGrid(tma, 500, grid.get(), n, CurrentSubKind, nullptr, nullptr);
    }
    int rowOf(int id) const
    {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (const auto p = RowProperty(grid.get(), r); p && p->ID == id && p->PType != ptHeading)
                return r;
        return -1;
    }
    std::unique_ptr<QTableWidget> grid;
};
