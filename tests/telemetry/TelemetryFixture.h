/*
 * Builds the data that telemetry tests share: SetUp() starts the database and connects through the
 * base class, then fill() writes the rows. Everything goes through run() to base->ADatabase, with
 * addParam() composing the inserts into MAIN. Derived fixtures call this SetUp() first and add
 * rows that rely on the codes used here, so changing a code or value can alter their results too.
 */
#pragma once

// A program folder on a fresh database (both engines) with the session object
// connected and writing on, filled with divisions, control points, signal
// kinds and a parameter of every signal type.

#include "foundation/db/FoundationDbFixture.h"

#include <QDateTime>

class TelemetryDbTest : public FoundationDbTest
{
protected:
    void SetUp() override
    {
        start();
        // start() can skip the test, which does not leave this routine by itself; without the
        // check the connection would be tried with no database.
        if (IsSkipped())
            return;
        connectAll();
        fill();
    }

    void run(const QString &sql, const QVariantMap &vars = {}) { exec(base->ADatabase, sql, vars); }

    // Each key of more becomes both a column and a placeholder: {"QUALITY", 1} adds QUALITY to the
    // columns and :QUALITY to the values. Keys must be real column names and must not repeat the
    // five base columns, or the insert names a column twice. CP and H_CP both take cp.
    void addParam(const QString &tma, const QVariant &name, int cp, int kind, const QVariantMap &more = {})
    {
        QStringList cols{"TMA", "NAME", "CP", "H_CP", "KIND"};
        QStringList binds{":TMA", ":NAME", ":CP", ":CP", ":KIND"};
        QVariantMap vars{{"TMA", tma}, {"NAME", name}, {"CP", cp}, {"KIND", kind}};
        for (auto it = more.cbegin(); it != more.cend(); ++it) {
            cols << it.key();
            binds << ":" + it.key();
            vars.insert(it.key(), it.value());
        }
        run(QStringLiteral("INSERT INTO MAIN (%1) VALUES (%2)").arg(cols.join(','), binds.join(',')), vars);
    }

    void fill()
    {
        run("INSERT INTO NAME_DIVISION (DIVISION, NAME) VALUES (1, 'Южные сети')");
        run("INSERT INTO NAME_DIVISION (DIVISION, NAME) VALUES (2, 'Северные сети')");
        run("INSERT INTO CIM_NAME_CP (CP, NAME, DIVISION) VALUES (12, 'ПС Южная', 1)");
        // Code 112 ends in 12, the code of the control point above, so a search that matches only
        // part of a code finds both.
        run("INSERT INTO CIM_NAME_CP (CP, NAME, DIVISION) VALUES (112, 'ПС Дальняя', 1)");
        run("INSERT INTO CIM_NAME_CP (CP, NAME, DIVISION) VALUES (7, 'ПС Северная', 2)");
        // A control point of no known division.
        run("INSERT INTO CIM_NAME_CP (CP, NAME, DIVISION) VALUES (30, 'ПС Без района', 99)");
        for (auto t : {std::pair{0, "ТС"}, std::pair{1, "ТИТ"}, std::pair{5, "Оборудование"}, std::pair{9, "Служебные"}})
            run("INSERT INTO NAME_TYPE (ID_TYPE, NAME) VALUES (:I, :N)", {{"I", t.first}, {"N", QString::fromUtf8(t.second)}});
        // Kind, name and signal type; the type refers to the ids inserted just above.
        const std::tuple<int, const char *, int> kinds[] = {{5, "Выключатели", 0}, {12, "Токи", 1},
                                                           {89, "Обобщённая тревога", 0}, {500, "Трансформаторы", 5},
                                                           {910, "Связь с КП", 9}, {300, "Прочие", 1}};
        for (const auto &k : kinds)
            run("INSERT INTO NAME_KND (KIND, NAME, ID_TYPE) VALUES (:K, :N, :T)",
                {{"K", std::get<0>(k)}, {"N", QString::fromUtf8(std::get<1>(k))}, {"T", std::get<2>(k)}});
        // Codes 0 to 4 only. The ACTION_ON of 77 given to 10000001 below has no row here, which
        // covers an unknown reaction.
        for (int i = 0; i < 5; ++i)
            run("INSERT INTO ALARM (CODE_, NAME_) VALUES (:C, :N)", {{"C", i}, {"N", QStringLiteral("Реакция %1").arg(i)}});
        run("INSERT INTO COLORS (CODE_, VALUE_, NAME_) VALUES (0, 255, '110 кВ')");
        run("INSERT INTO COLORS (CODE_, VALUE_, NAME_) VALUES (1, 65280, '35 кВ')");
        // Tags 120 and 121 hold the same two kinds inserted in opposite order, so a result that
        // depends on row order shows up. Tag 130 has a single kind.
        run("INSERT INTO TAG_KIND (TAG, KIND) VALUES (120, 12)");
        run("INSERT INTO TAG_KIND (TAG, KIND) VALUES (120, 5)");
        run("INSERT INTO TAG_KIND (TAG, KIND) VALUES (121, 5)");
        run("INSERT INTO TAG_KIND (TAG, KIND) VALUES (121, 12)");
        run("INSERT INTO TAG_KIND (TAG, KIND) VALUES (130, 89)");

        const QDateTime interval(QDate(2000, 1, 3), QTime(6, 30));
        // The fullest parameter. QUALITY 65537 is 0x10001, two separate bits, and NUM_BUS 1283 is
        // 5 * 256 + 3, so both bytes are in use.
        addParam("00000012", "Выключатель Q1", 12, 5,
                 {{"QUALITY", 65537}, {"ACTION_ON", 3}, {"ACTION_OFF", 1}, {"NUM_BUS", 1283}, {"COD_VOLTAGE", 1},
                  {"REAL_INTERVAL", interval}, {"SOFT_VAL", 1}, {"TIME_PROTECTION", "0.4"}});
        addParam("00000112", "Выключатель Q2", 112, 5, {{"QUALITY", 1048576}});
        addParam("00000007", "Выключатель Q3", 7, 5);
        // Belongs to control point 30, whose division 99 has no name row; a query that inner joins
        // the divisions loses this parameter.
        addParam("00000099", "Выключатель без района", 30, 5);
        addParam("00000089", "Обобщённая тревога", 12, 89);
        // The raw value 2048 of 0 to 4095 lies just above the middle, about 50.01 on the 0 to 100
        // scale. QUALITY has only bit 31 set, 2147483648, which does not fit a signed 32-bit
        // integer.
        addParam("10000001", "Ток фазы А", 12, 12,
                 {{"HARD_MIN", 0}, {"HARD_MAX", 4095}, {"SOFT_MIN", 0}, {"SOFT_MAX", 100}, {"HARD_VAL", 2048},
                  {"QUALITY", qint64(0x80000000LL)}, {"ACTION_ON", 77}});
        // A parameter whose name is null, not empty text.
        addParam("10000002", QVariant(), 12, 12);
        addParam("20000001", "Энергия", 12, 12, {{"HARD_MIN", 2}, {"HARD_MAX", 900}});
        // This and the next five share kind 300, so only the leading digit of TMA, 3 to 8, tells
        // them apart.
        addParam("30000001", "ТУ Q1", 12, 300);
        addParam("40000001", "Скорость", 12, 300);
        addParam("50000001", "Шкаф", 12, 300);
        addParam("60000001", "Интеграл", 12, 300);
        addParam("70000001", "Среднее", 12, 300);
        addParam("80000001", "Баланс", 12, 300);
        addParam("90000001", "Связь", 12, 910);
        addParam("10000500", "Трансформатор Т1", 12, 500);
        run("INSERT INTO TMA_TU (TMA, TU) VALUES ('00000012', '3012.001.01')");
        // Twenty-five digits, too long for a 64-bit integer, so the value has to stay text.
        run("INSERT INTO KVIT_OUT (TMA, TU) VALUES ('00000012', '4123456789012345678901234')");
        run("INSERT INTO RETR_TMA (TMA, R_TMA, HARD_MIN, HARD_MAX, POWER, ID_FORMULA) "
            "VALUES ('10000001', '5.1.1', 0, 255, 2, 0)");
        run("INSERT INTO TRANS (TMA, MODEL, S_NOM) VALUES ('10000500', 'ТДН-16000/110', 16)");
        // Refers to two parameters added above: 70000001 is tied to 10000001 with a depth of 15.
        run("INSERT INTO AVERAGE_TMA (TMA, A_TMA, DEPTH) VALUES ('70000001', '10000001', 15)");
        run("INSERT INTO SIGNAL_RESPONCE (TMA, H_CP) VALUES ('90000001', 12)");
    }
};
