// The topology check: each error and remark on a small scheme with its
// exact log line, the switches, and the log file itself.

#include "TopoTestSupport.h"

#include "platform/core/AnsiText.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

namespace
{

// Runs the topology check over small drawn schemes and compares the log it writes with the
// expected Russian text. check builds the topology unless told not to, runs CheckTopo into a
// temporary folder and keeps the result and both counts in the fixture; findings does the same and
// returns the lines that start with one prefix. The switches that turn findings off live outside
// the fixture, so they are set to true before and after each test. A test that alters the topology
// by hand has to call check(false), because a rebuild would undo the change.
class TopoCheck : public TopoFixture
{
protected:
    void SetUp() override
    {
        TopoFixture::SetUp();
        std::fill(std::begin(TopoErrSwitches), std::end(TopoErrSwitches), true);
        std::fill(std::begin(TopoWarnSwitches), std::end(TopoWarnSwitches), true);
        box->SetMnmName(QStringLiteral("Подстанция"));
    }
    void TearDown() override
    {
        std::fill(std::begin(TopoErrSwitches), std::end(TopoErrSwitches), true);
        std::fill(std::begin(TopoWarnSwitches), std::end(TopoWarnSwitches), true);
        TopoFixture::TearDown();
    }
    // Runs the check and returns the log's lines.
    QStringList check(bool build = true)
    {
        if (build)
            box->BuildTopo();
        const QString log = dir.filePath(QStringLiteral("topology.log"));
        result = box->Topology()->CheckTopo(log, errors, remarks);
        QFile f(log);
        // No file gives an empty list, which is what the empty-topology test expects.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        QStringList lines = fromAnsi(bytes).split(QStringLiteral("\r\n"));
        // The text ends in a line break, so split leaves an empty last piece: two lines come back
        // as three strings.
        lines.removeLast();
        return lines;
    }
    QStringList findings(const char *prefix)
    {
        QStringList out;
        for (const QString &l : check())
            if (l.startsWith(QString::fromUtf8(prefix)))
                out << l;
        return out;
    }
    QTemporaryDir dir;
    // -1 cannot be a count, so a 0 seen by a test was really written by CheckTopo.
    int errors = -1, remarks = -1;
    bool result = false;
};

TEST_F(TopoCheck, AnEmptyTopologyWritesNoLog)
{
    EXPECT_TRUE(check(false).isEmpty());
    // False although both counts are 0: there is no topology to pass the check, while a drawn
    // scheme with all findings switched off returns true.
    EXPECT_FALSE(result);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(remarks, 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("topology.log"))));
}

TEST_F(TopoCheck, CollinearLinesEndToEndAreOneErrorAndFreeEndsAreRemarks)
{
    // The lines meet at x 100, one ending and the other starting there. The pair is reported once,
    // not once from each side, and the two outer ends at 0 and 200 give the remarks.
    hLine(1, 0, 50, 100);
    hLine(2, 100, 50, 100);
    EXPECT_EQ(
        check(),
        (QStringList{
            QStringLiteral("=== Контроль топологии мнемосхемы Подстанция ==="),
            QStringLiteral("[Ошибка 2]  Соединение сонаправленных линий URI:1 и URI:2 в точке [100;51]."),
            QStringLiteral("[Замеч. 1]    Нет привязки окончания линии URI:1 в точке [0;50]."),
            QStringLiteral("[Замеч. 1]    Нет привязки окончания линии URI:2 в точке [200;50]."),
            QStringLiteral("=== Контроль топологии завершен. Ошибок: 1  Замечаний: 2 ==="),
        }));
    EXPECT_FALSE(result);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(remarks, 2);
}

TEST_F(TopoCheck, EachFindingHasItsLine)
{
    // prefix picks out one kind of finding, since a scheme can give others too; the last two cases
    // draw the same scheme and look at different remarks.
    struct Case {
        const char *what;
        std::function<void(TopoCheck *)> draw;
        const char *prefix;
        QStringList lines;
    } cases[] = {
        {"buses end to end",
         [](TopoCheck *t) {
             // The same drawing with two plain lines gives error 2; the bus flag turns it into
             // error 3.
             t->hLine(1, 0, 50, 100, true);
             t->hLine(2, 100, 50, 100, true);
         },
         "[Ошибка 3]",
         {QStringLiteral("[Ошибка 3]  Соединение сонаправленных шин URI:1 и URI:2 в точке [100;51].")}},
        {"buses crossing",
         [](TopoCheck *t) {
             t->hLine(1, 0, 50, 200, true);
             t->vLine(2, 100, 0, 100, true);
         },
         "[Ошибка 4]",
         {QStringLiteral("[Ошибка 4]  Пересечение шин URI:1 и URI:2  [101;51].")}},
        {"breaker at a line end",
         [](TopoCheck *t) {
             t->hLine(1, 0, 50, 100);
             t->place<TOff_Knife>(2, 100, 40, 20, 20)->SetShape(ltOff_KnifeHorizontal);
         },
         "[Ошибка 5]",
         {QStringLiteral("[Ошибка 5]  Нет привязки одного из полюсов элемента URI:2  [110;50].")}},
        {"breaker on a line running through it",
         [](TopoCheck *t) {
             // One line running across both sides of the breaker serves both poles, so no finding
             // is expected.
             t->hLine(1, 0, 50, 200);
             t->place<TOff_Knife>(2, 90, 40, 20, 20)->SetShape(ltOff_KnifeHorizontal);
         },
         "[Ошибка 5]",
         {}},
        {"lines lying along each other",
         [](TopoCheck *t) {
             t->hLine(1, 0, 50, 100);
             t->hLine(2, 0, 52, 100);
         },
         "[Ошибка 6]",
         {QStringLiteral(
             "[Ошибка 6]  Близко лежащие сонаправленные линии (участки) URI:1 и URI:2 в точке [50;52].")}},
        {"different voltages",
         [](TopoCheck *t) {
             t->hLine(1, 0, 50, 200)->SetVoltage(10000);
             t->vLine(2, 100, 51, 100)->SetVoltage(35000);
         },
         "[Ошибка 7]",
         {QStringLiteral(
             "[Ошибка 7]  Соединение линий/шин с разным напряжением URI:1 и URI:2 в точке [101;51].")}},
        {"three lines on a breaker",
         [](TopoCheck *t) {
             // The lines reach 2 units into the picture from the left (102), the right (118) and
             // the top (42), which makes three joins against the 2 allowed.
             t->hLine(1, 50, 50, 52);
             t->place<TOff_Knife>(2, 100, 40, 20, 20)->SetShape(ltOff_KnifeHorizontal);
             t->hLine(3, 118, 50, 50);
             t->vLine(4, 110, 0, 42);
         },
         "[Ошибка 8]",
         {QStringLiteral("[Ошибка 8]  Число связей элемента больше допустимого (2); URI:2  [110;50].")}},
        {"lines crossing",
         [](TopoCheck *t) {
             t->hLine(1, 0, 50, 200);
             t->vLine(2, 100, 0, 100);
         },
         "[Замеч. 2]",
         {QStringLiteral(
             "[Замеч. 2]    Не указана точка в месте пересечения линий URI:1 и URI:2  [101;51]. Линии "
             "считаются не связанными.")}},
        {"line crossing a bus",
         [](TopoCheck *t) {
             // The message names the line first and then the bus, here as in the next case, where
             // the numbers are swapped.
             t->hLine(1, 0, 50, 200);
             t->vLine(2, 100, 0, 100, true);
         },
         "[Замеч. 3]",
         {QStringLiteral(
             "[Замеч. 3]    Не указана точка в месте пересечения линии URI:1 и шины URI:2  [101;51]. "
             "Линия и шина считаются не связанными.")}},
        {"bus crossing a line",
         [](TopoCheck *t) {
             t->hLine(1, 0, 50, 200, true);
             t->vLine(2, 100, 0, 100);
         },
         "[Замеч. 3]",
         {QStringLiteral(
             "[Замеч. 3]    Нет указана точка в месте пересечения линии URI:2 и шины URI:1  [101;51]. "
             "Линия и шина считаются не связанными.")}},
        {"line ending on a bus drawn as a line",
         [](TopoCheck *t) {
             t->hLine(1, 0, 50, 200, true);
             t->vLine(2, 100, 51, 100);
         },
         "[Замеч. 4]",
         {QStringLiteral(
             "[Замеч. 4]    Не указана точка в месте соединения линии URI:2 и шины URI:1  [101;51].")}},
        {"free end of a vertical line",
         [](TopoCheck *t) {
             t->hLine(1, 0, 50, 200, true);
             t->vLine(2, 100, 51, 100);
         },
         "[Замеч. 1]",
         {QStringLiteral("[Замеч. 1]    Нет привязки окончания линии URI:2 в точке [100;151].")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Numbers start again at 1 in each case, so each needs an empty box, which then has to be
        // named again for the log's header.
        box = std::make_unique<TMSB>(nullptr);
        box->SetMnmName(QStringLiteral("Подстанция"));
        c.draw(this);
        // The streamed check() is evaluated only when the comparison fails, and then shows the
        // whole log.
        EXPECT_EQ(findings(c.prefix), c.lines) << check().join(QStringLiteral("\n")).toStdString();
    }
}

TEST_F(TopoCheck, AMissingBackJoinIsErrorOne)
{
    hLine(1, 0, 50, 100);
    TLine *b = hLine(2, 100, 50, 100);
    box->BuildTopo();
    TTopoSection &s = box->Topology()->ItemOf(b)->Sections[0];
    s = TTopoSection{s.TopoArea, 0, {}, {}, {}, {}, {}, tstNone};
    QStringList errs;
    for (const QString &l : check(false))
        if (l.startsWith(QStringLiteral("[Ошибка")))
            errs << l;
    EXPECT_EQ(
        errs,
        (QStringList{
            QStringLiteral("[Ошибка 1]  Элемент URI:1 не найден в списке соседнего элемента URI:2. Точка "
                           "соединения [100;51]."),
            QStringLiteral("[Ошибка 2]  Соединение сонаправленных линий URI:1 и URI:2 в точке [100;51]."),
        }));
}

TEST_F(TopoCheck, SwitchedOffFindingsAreNeitherWrittenNorCounted)
{
    hLine(1, 0, 50, 200, true);
    vLine(2, 100, 0, 100, true);
    hLine(3, 0, 300, 100);
    hLine(4, 100, 300, 100);
    EXPECT_EQ(findings("[Ошибка 4]").size(), 1);
    // The array counts from 0, so index 3 is error 4.
    TopoErrSwitches[3] = false;
    EXPECT_TRUE(findings("[Ошибка 4]").isEmpty());
    EXPECT_EQ(errors, 1); // error 2 of the lines remains
    std::fill(std::begin(TopoErrSwitches), std::end(TopoErrSwitches), false);
    std::fill(std::begin(TopoWarnSwitches), std::end(TopoWarnSwitches), false);
    // The header and the closing line are written even with all findings off.
    EXPECT_EQ(check().size(), 2);
    EXPECT_TRUE(result);
    EXPECT_EQ(errors + remarks, 0);
}

TEST_F(TopoCheck, AnUnwritableLogRaises)
{
    // At least one element is needed, since with an empty topology no log is written at all.
    hLine(1, 0, 50, 100);
    box->BuildTopo();
    int e = 0, w = 0;
    EXPECT_THROW(
        box->Topology()->CheckTopo(dir.filePath(QStringLiteral("no/such/folder/topology.log")), e, w),
        std::exception);
}

TEST_F(TopoCheck, ALogTheDiskCannotTakeWholeRaisesWithTheReason)
{
    hLine(1, 0, 50, 100);
    hLine(2, 100, 50, 100);
    box->BuildTopo();
    const QString log = dir.filePath(QStringLiteral("topology.log"));
    int e = 0, w = 0;
    // 0 stops the write at the first byte, 64 part way through.
    for (const long long limit : {0LL, 64LL}) {
        SCOPED_TRACE(limit);
        QString what;
        {
            // The inner block ends the limit's life before the file is looked at and the next
            // limit is set.
            testsupport::FileSizeLimit full(limit);
            try {
                box->Topology()->CheckTopo(log, e, w);
            } catch (const std::exception &x) {
                what = QString::fromUtf8(x.what());
            }
        }
        EXPECT_TRUE(what.contains(QStringLiteral("записано %1 байт из ").arg(limit))) << what.toStdString();
        // A log cut short is removed, not left behind looking complete.
        EXPECT_FALSE(QFile::exists(log));
    }
}

} // namespace
