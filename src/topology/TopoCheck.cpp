// The check of a built topology: eight kinds of error and four kinds of
// remark, one log line each, in the ANSI code page with CR LF line ends.

#include "topology/TopoWait.h"
#include "topology/Topology.h"

#include "elements/model/MyComp.h"
#include "platform/core/IniFile.h"

#include <stdexcept>

namespace
{
QString num(int v)
{
    return QString::number(v);
}
QString at(const TPoint &p)
{
    return QStringLiteral("[") + num(p.X) + QStringLiteral(";") + num(p.Y) + QStringLiteral("]");
}
TPoint centre(const TRect &r)
{
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}
} // namespace

// Walks each section of each element and each of its joins, raising the counters through the two
// lambdas as lines are logged. An empty topology returns false with both counters at zero, Lines
// cleared and no file written, so false alone does not mean that errors were found. Otherwise the
// result is true just when neither an error nor a remark was counted.
bool TSchemeTopology::CheckTopo(const QString &LogFileName, int &ErrCount, int &WarnCount, QStringList *Lines)
{
    ErrCount = 0;
    WarnCount = 0;
    if (Lines)
        Lines->clear();
    if (FTopology.empty())
        return false;
    TTopoWait wait;
    QStringList log;
    auto line = [&log](const QString &s) { log << s; };
    auto error = [&](const QString &s) {
        line(s);
        ++ErrCount;
    };
    auto remark = [&](const QString &s) {
        line(s);
        ++WarnCount;
    };
    // The switches count from zero and the messages from one: E_[4] turns on error 5, W_[0] turns
    // on remark 1. A kind that is switched off is neither logged nor counted.
    const bool *E_ = TopoErrSwitches;
    const bool *W_ = TopoWarnSwitches;
    line(QStringLiteral("=== Контроль топологии мнемосхемы ") + FHost.TopoSchemeName() +
         QStringLiteral(" ==="));

    for (const TTopoItem &it : FTopology) {
        TMyComponent *E = it.Resource;
        if (!E)
            continue;
        const int U = E->URI();
        for (int s = 0; s < int(it.Sections.size()); ++s) {
            const TTopoSection &sec = it.Sections[std::size_t(s)];
            const TTopoArea &area = sec.TopoArea;
            const TRect &ar = area.Rect;
            // Line ends, tracked only where the section has them.
            bool track = W_[0] && IsLineKind(E) && area.LinePosition != lpUnknown;
            TPoint end[2];
            bool bound[2] = {false, false};
            if (track) {
                const TLinePoints p = AreaLinePoints(area);
                end[0] = p.P1();
                end[1] = p.P2();
            }
            // Joins of this one section with tsChain. It starts again at zero for the next section
            // and is compared with the anchor points once the join loop is over.
            int conducting = 0;
            for (int j = 0; j < sec.JoinCount; ++j) {
                TMyComponent *F = sec.JoinResources[std::size_t(j)];
                const int t = sec.JoinSections[std::size_t(j)];
                const TTopoSigns signs = sec.JoinTopoSigns[std::size_t(j)];
                // A join without an element gets number 0, which is what the message of error 1
                // then prints for the neighbour.
                const int V = F ? F->URI() : 0;
                TRect place = sec.JoinPlaces[std::size_t(j)];
                // PtInRect leaves out the right and bottom edges, so the place is widened by one
                // to take in its last point. A place from 10 to 10 would otherwise hold no line
                // end at all.
                ++place.Right;
                ++place.Bottom;
                const TPoint xy = centre(place);
                const bool chain = signs.contains(tsChain);
                if (chain)
                    ++conducting;
                const TTopoSection *fs = SectionOf(F, t);
                // A join is expected on both sides. This is the index of the neighbour's entry
                // that leads back to section s of E, or -1 when the neighbour, its section or the
                // entry is absent. A value of 0 or more therefore also means that fs is not null.
                const int back = fs ? FindJoin(*fs, E, s) : -1;
                if (back < 0 && E_[0])
                    error(QStringLiteral("[Ошибка 1]  Элемент URI:") + num(U) +
                          QStringLiteral(" не найден в списке соседнего элемента URI:") + num(V) +
                          QStringLiteral(". Точка соединения ") + at(xy) + QStringLiteral("."));
                // Without a back join there is nothing to judge the pole by.
                if (E_[4] && back >= 0 && IsBreakerKind(E) && !IsGroundKind(E) && sec.JoinCount == 1 &&
                    !fs->JoinTopoSigns[std::size_t(back)].contains(tsUponLine))
                    error(QStringLiteral("[Ошибка 5]  Нет привязки одного из полюсов элемента URI:") +
                          num(U) + QStringLiteral("  ") + at(centre(ar)) + QStringLiteral("."));
                // This stands before the filter by number below, because a line end must be seen
                // as bound whichever of the two elements has the lower URI. The signs of the join
                // play no part in it.
                if (track)
                    for (int k = 0; k < 2; ++k)
                        if (PtInRect(place, end[k]))
                            bound[k] = true;
                // The checks below judge a pair, and the pair is met from both elements, so it is
                // left to the side with the lower URI. Two sections of one element have V equal to
                // U and pass, hence the tests E != F further down.
                if (V < U || !F)
                    continue;
                const TLinePosition fpos = fs ? fs->TopoArea.LinePosition : lpUnknown;
                // Equal positions are not enough: two unknown or two diagonal areas would match as
                // well without running the same way, so just horizontal and vertical count.
                const bool samePos =
                    area.LinePosition == fpos && (area.LinePosition == lpHorz || area.LinePosition == lpVert);
                const QString pair = QStringLiteral(" URI:") + num(U) + QStringLiteral(" и URI:") + num(V);
                if (E_[1] && E != F && IsLineKind(E) && IsLineKind(F) && chain && samePos)
                    error(QStringLiteral("[Ошибка 2]  Соединение сонаправленных линий") + pair +
                          QStringLiteral(" в точке ") + at(xy) + QStringLiteral("."));
                if (E_[2] && E != F && IsBusKind(E) && IsBusKind(F) && chain && samePos)
                    error(QStringLiteral("[Ошибка 3]  Соединение сонаправленных шин") + pair +
                          QStringLiteral(" в точке ") + at(xy) + QStringLiteral("."));
                // The whole set is compared, not one member. A crossing that carries a further
                // sign, such as tsChain, is not a bare crossing and is passed over here.
                if (signs == TTopoSigns{tsCrossLine} && (E_[3] || W_[1] || W_[2])) {
                    if (E_[3] && IsBusKind(E) && IsBusKind(F))
                        error(QStringLiteral("[Ошибка 4]  Пересечение шин") + pair + QStringLiteral("  ") +
                              at(xy) + QStringLiteral("."));
                    if (W_[1] && IsLineKind(E) && IsLineKind(F))
                        remark(QStringLiteral("[Замеч. 2]    Не указана точка в месте пересечения линий") +
                               pair + QStringLiteral("  ") + at(xy) +
                               QStringLiteral(". Линии считаются не связанными."));
                    // The message names the line first and the bus second, so the two branches
                    // differ in which of U and V goes where.
                    if (W_[2] && IsLineKind(E) && IsBusKind(F))
                        remark(
                            QStringLiteral("[Замеч. 3]    Не указана точка в месте пересечения линии URI:") +
                            num(U) + QStringLiteral(" и шины URI:") + num(V) + QStringLiteral("  ") + at(xy) +
                            QStringLiteral(". Линия и шина считаются не связанными."));
                    else if (W_[2] && IsBusKind(E) && IsLineKind(F))
                        remark(
                            QStringLiteral("[Замеч. 3]    Нет указана точка в месте пересечения линии URI:") +
                            num(V) + QStringLiteral(" и шины URI:") + num(U) + QStringLiteral("  ") + at(xy) +
                            QStringLiteral(". Линия и шина считаются не связанными."));
                }
                // A long and thin common place means two lines lying along each other: 30 by 3 is
                // reported, 30 by 10 is not. Both sizes include the one added to the right and
                // bottom edges above.
                if (E_[5] && IsLineKind(E) && IsLineKind(F)) {
                    const int w = place.Width(), h = place.Height();
                    if ((w > 20 && h <= 4) || (h > 20 && w <= 4))
                        error(QStringLiteral("[Ошибка 6]  Близко лежащие сонаправленные линии (участки)") +
                              pair + QStringLiteral(" в точке ") + at(xy) + QStringLiteral("."));
                }
                if (E_[6] && chain && IsLineOrBusKind(E) && IsLineOrBusKind(F) &&
                    E->GetVoltage() != F->GetVoltage())
                    error(QStringLiteral("[Ошибка 7]  Соединение линий/шин с разным напряжением") + pair +
                          QStringLiteral(" в точке ") + at(xy) + QStringLiteral("."));
                if (W_[3] && chain && ((IsBusLine(E) && IsLineKind(F)) || (IsBusLine(F) && IsLineKind(E)))) {
                    // Decides which URI is printed as the line. When both elements fit both roles,
                    // F is taken as the line and E as the bus.
                    const bool lineIsF = IsLineKind(F) && IsBusLine(E);
                    remark(QStringLiteral("[Замеч. 4]    Не указана точка в месте соединения линии URI:") +
                           num(lineIsF ? V : U) + QStringLiteral(" и шины URI:") + num(lineIsF ? U : V) +
                           QStringLiteral("  ") + at(xy) + QStringLiteral("."));
                }
            }
            if (track) {
                for (int k = 0; k < 2; ++k) {
                    if (bound[k])
                        continue;
                    // The reported point is moved two units from the end into the line: a
                    // horizontal line from 100 to 200 gives 102 for its first end and 198 for its
                    // second. A diagonal one keeps its exact end.
                    TPoint p = end[k];
                    const int d = k == 0 ? 2 : -2;
                    if (area.LinePosition == lpHorz)
                        p.X += d;
                    else if (area.LinePosition == lpVert)
                        p.Y += d;
                    remark(QStringLiteral("[Замеч. 1]    Нет привязки окончания линии URI:") + num(U) +
                           QStringLiteral(" в точке ") + at(p) + QStringLiteral("."));
                }
            }
            // Lines, buses and line joints are exempt from the limit. For the rest, a section with
            // 3 conducting joins on an element with 2 anchor points is an error.
            if (E_[7] && !IsLineOrBusKind(E) && !IsLineJointKind(E) && E->AnchorPointCount() < conducting)
                error(QStringLiteral("[Ошибка 8]  Число связей элемента больше допустимого (") +
                      num(E->AnchorPointCount()) + QStringLiteral("); URI:") + num(U) + QStringLiteral("  ") +
                      at(centre(ar)) + QStringLiteral("."));
        }
    }
    line(QStringLiteral("=== Контроль топологии завершен. Ошибок: ") + num(ErrCount) +
         QStringLiteral("  Замечаний: ") + num(WarnCount) + QStringLiteral(" ==="));
    // Handed over before the file is written, so the caller has the full report and both counters
    // even when the write fails and the exception leaves this method.
    if (Lines)
        *Lines = log;
    QString why;
    if (!writeAnsiLines(LogFileName, log, &why))
        throw std::runtime_error(
            (QStringLiteral("Не удалось записать файл ") + LogFileName + QStringLiteral("\r\n") + why)
                .toStdString());
    return ErrCount == 0 && WarnCount == 0;
}
