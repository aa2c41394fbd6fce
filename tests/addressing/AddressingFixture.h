/*
 * Brings up a database and fills it with fixed rows that address tests can look up by known keys.
 * SetUp starts the database, stops early when the test was skipped, connects, and then inserts
 * from the top down: divisions, control points, metering points, devices and last the links
 * between points and devices. A derived fixture calls this SetUp first and checks for a skip
 * itself; reserveWanted is its hook into the start.
 */
#pragma once

// A connected database with a small metering-device tree: two divisions (one
// without control points), control points with and without metering points,
// and devices of every protocol the address dialog knows.

#include "foundation/db/FoundationDbFixture.h"

class AddressingDb : public FoundationDbTest
{
protected:
    void SetUp() override
    {
        start(reserveWanted());
        // A skip raised in a called function does not leave this one, so without the return the
        // code would go on to connect and insert.
        if (IsSkipped())
            return;
        connectAll();
        TOracleSession *s = base->ADatabase;
        exec(s, "INSERT INTO NAME_DIVISION (DIVISION, NAME) VALUES (1, 'Северные сети')");
        exec(s, "INSERT INTO NAME_DIVISION (DIVISION, NAME) VALUES (2, 'Южные сети')");
        exec(s, "INSERT INTO CIM_NAME_CP (CP, NAME, DIVISION) VALUES (10, 'ПС Берёзовая', 1)");
        exec(s, "INSERT INTO CIM_NAME_CP (CP, NAME, DIVISION) VALUES (11, 'ПС Пустая', 1)");
        exec(s, "INSERT INTO C_POINTS (ID_POINT, CP, NAME) VALUES (100, 10, 'Ввод 1')");
        exec(s, "INSERT INTO C_POINTS (ID_POINT, CP, NAME) VALUES (101, 10, 'Ввод 2')");
        struct Device {
            int Id, Type, Real, PO;
            const char *Name;
        } devices[] = {
            {0xBBBBB, 1, 104, 0, "RTU МЭК-104"}, {0x2001, 1, 3, 0, "Счётчик MODBUS"},
            {0x3001, 1, 7, 1, "ПЕЛИКС с ПО"},    {0x4001, 1, 55, 0, "Неизвестный"},
            {0x1A, 2000, 0, 0, "БУИ щита"},      {0x1FF, 2009, 0, 0, "БУИ щита 2"},
        };
        for (const Device &d : devices) {
            exec(s,
                 "INSERT INTO C_COUNTS (ID_COUNT, ID_COUNT_TYPE, NAME, ID_COUNT_REAL_TYPE, ID_PO) VALUES "
                 "(:I, :T, :N, :R, :P)",
                 {{"I", d.Id}, {"T", d.Type}, {"N", QString::fromUtf8(d.Name)}, {"R", d.Real}, {"P", d.PO}});
            // Devices of type 2000 and above hang on point 101, the others on point 100: 0x1A with
            // type 2000 goes to 101, 0x2001 with type 1 to 100.
            exec(s, "INSERT INTO C_POINTS_COUNTS (ID_POINT, ID_COUNT) VALUES (:P, :I)",
                 {{"P", d.Type >= 2000 ? 101 : 100}, {"I", d.Id}});
        }
    }
    virtual bool reserveWanted() const { return false; }
};
