// BLOB statements on PostgreSQL run through libpq: the placeholders it numbers.

#include "platform/db/PgBinaryExec.h"

#include <gtest/gtest.h>

TEST(PgBinaryExec, PlaceholdersOutsideQuotesAreNumbered)
{
    struct Case {
        const char *sql, *numbered;
    };
    for (const Case &c : {Case{"INSERT INTO T (A, B) VALUES (?, ?)", "INSERT INTO T (A, B) VALUES ($1, $2)"},
                          Case{"UPDATE T SET A = ? WHERE B = 'why?' AND C = ?",
                               "UPDATE T SET A = $1 WHERE B = 'why?' AND C = $2"},
                          Case{"UPDATE \"T?\" SET A = ?", "UPDATE \"T?\" SET A = $1"},
                          Case{"UPDATE T SET A = 'it''s?' , B = ?", "UPDATE T SET A = 'it''s?' , B = $1"}})
        EXPECT_EQ(PgNumberedPlaceholders(QString::fromUtf8(c.sql)), QString::fromUtf8(c.numbered)) << c.sql;
}
