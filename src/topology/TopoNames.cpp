// Name generation for buses, lines and switching elements.

#include "topology/TopoNames.h"

#include "elements/kinds/Current.h"
#include "elements/kinds/vexText.h"
#include "elements/model/Line.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyPoliLine.h"
#include "foundation/vexUtils.h"
#include "platform/core/AnsiText.h"

#include <QSaveFile>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

namespace
{
const QString CRLF = QStringLiteral("\r\n");
const QString kShield = QStringLiteral("ЩИТ");
const QString kLabels = QStringLiteral("[1С][2С][3С][4С][5С][6С][1СШ][2СШ][3СШ][4СШ][5СШ][6СШ][IСШ][IIСШ][IIIСШ]"
                                       "[IVСШ][VСШ][VIСШ][1Т][2Т][3Т][4Т]");

TRect pictRect(const TMyComponent *E)
{
    const int l = E->Left() + E->PctLeft(), t = E->Top() + E->PctTop();
    return TRect(l, t, l + E->PctWidth(), t + E->PctHeight());
}

TRect inflated(const TRect &R, int dx, int dy)
{
    return TRect(R.Left - dx, R.Top - dy, R.Right + dx, R.Bottom + dy);
}

bool meets(const TRect &A, const TRect &B)
{
    return A.Left <= B.Right && B.Left <= A.Right && A.Top <= B.Bottom && B.Top <= A.Bottom;
}

// "ПС", "ТП" or "РП" missing: a bare name is a transformer substation.
QString objectName(const QString &Text, int Kind)
{
    const QString up = Text.toUpper();
    if (up.contains(QStringLiteral("ПС")) || up.contains(QStringLiteral("ТП")) || up.contains(QStringLiteral("РП")))
        return Text;
    return (Kind == 172 ? QStringLiteral("КТП-") : QStringLiteral("ТП-")) + Text;
}

QString cleanText(const QString &Text)
{
    QString s = Text.trimmed();
    s.remove(u'\r');
    s.remove(u'\n');
    return s;
}

bool isPositiveInt(const QString &S)
{
    bool ok = false;
    const int v = S.toInt(&ok);
    return ok && v > 0;
}

bool writeAnsiLog(const QString &FileName, const QStringList &Lines)
{
    if (FileName.isEmpty())
        return false;
    QSaveFile f(FileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const QString &l : Lines)
        f.write(toAnsi(l + CRLF));
    return f.commit();
}
} // namespace

QString SectionOf(const QString &Text)
{
    if (Text.isEmpty())
        return {};
    const QChar c = Text.at(0);
    if (c >= u'1' && c <= u'9')
        return QString(c);
    if (c == u'I') {
        if (!Text.contains(QStringLiteral("II")) && !Text.contains(QStringLiteral("IV")))
            return QStringLiteral("I");
        if (!Text.startsWith(QStringLiteral("II")))
            return QStringLiteral("IV");
        if (Text.contains(QStringLiteral("III")))
            return QStringLiteral("III");
        return QStringLiteral("II");
    }
    if (c == u'V')
        return Text.contains(QStringLiteral("VI")) ? QStringLiteral("VI") : QStringLiteral("V");
    return {};
}

QString LineTypeName(const TMyComponent *Line)
{
    const QString v = Line->GetVoltageStr();
    TLineStyle style = lsSolid;
    if (auto l = dynamic_cast<const TLine *>(Line))
        style = l->StyleLineExt();
    else if (auto p = dynamic_cast<const TMyPoliLine *>(Line))
        style = p->StyleLineExt();
    QString kind;
    if ((v != QLatin1String("6") && v != QLatin1String("10") && v != QLatin1String("0,4")) || style == lsSolid)
        kind = QStringLiteral("ВЛ ");
    else if (style == lsDash || style == lsDot)
        kind = QStringLiteral("КЛ ");
    else
        kind = QStringLiteral("КВЛ ");
    return kind + v + QStringLiteral("кВ");
}

QString CellOf(const TMyComponent *Point)
{
    return QStringLiteral(" яч.") + ReplaceLineBreaks(Point->Text(), u',');
}

TMyComponent *NearerElement(const TMyComponent *E, TMyComponent *A, TMyComponent *B)
{
    if (!B || !E)
        return A;
    if (!A)
        return B;
    const TRect base = E->BoundsRect();
    const TRect ra = A->BoundsRect(), rb = B->BoundsRect();
    // Beyond any drawing: the first one then.
    for (int d = 0; d < 1 << 16; d += 4) {
        const TRect r = inflated(base, d, d);
        if (meets(r, ra))
            return A;
        if (meets(r, rb))
            return B;
    }
    return A;
}

bool AddFeederNo(QString &Own, const QString &Voltage, const QString &Cell)
{
    for (const char *t : {" Т1", " Т2", " Т3", " Т4", " Т-", " ТН", " ТСН"})
        if (Own.contains(QString::fromUtf8(t)))
            return false;
    for (const char *t : {"ВМ", "МВ", "ВВ", "ВЭ", "ЭВ", "ШР", "РШ", "ЛР", "РЛ", "ЗН", "ЗР", "ТВ", "ВТ", "ТТ"}) {
        const QString token = QString::fromUtf8(t);
        const qsizetype at = Own.indexOf(token);
        if (at >= 0) {
            Own = Own.left(at + token.size()) + QLatin1Char('-') + Voltage + Cell;
            return true;
        }
    }
    return false;
}

void SplitHint(const QString &Hint, QString &Object, QString &Own)
{
    SplitTwoLines(Hint, Object, Own, kShield, QStringLiteral("  "));
}

void TNameGenerator::changed(TMyComponent *E, std::vector<TMyComponent *> &List)
{
    if (!OnSelect || OnSelect(E))
        List.push_back(E);
}

// ---------------------------------------------------------------- section pairs

bool TNameGenerator::CurrentAsBusHints(int Distance, const QString &LogFileName)
{
    return pairSections(pkCurrent, Distance, LogFileName);
}

bool TNameGenerator::FigureAsBusHints(int Distance, const QString &LogFileName)
{
    return pairSections(pkFigure, Distance, LogFileName);
}

bool TNameGenerator::GenTextInBusHints(int Distance, const QString &LogFileName)
{
    return pairSections(pkTextInside, Distance, LogFileName);
}

bool TNameGenerator::pairSections(TPairKind Kind, int Distance, const QString &LogFileName)
{
    FLog.clear();
    if (FTopo.Empty())
        return false;
    struct TCand {
        TMyComponent *E;
        QString Label;
        TRect R;
    };
    std::vector<TCand> cands;
    for (const TTopoItem &it : FTopo.Items()) {
        TMyComponent *E = it.Resource;
        if (!E || it.Sections.empty())
            continue;
        QString label;
        if (Kind == pkCurrent) {
            if (!IsCurrentBus(E))
                continue;
            label = static_cast<const TCurrent *>(E)->VFormat();
        } else if (Kind == pkFigure) {
            if (!IsFigureBus(E))
                continue;
            label = E->Text();
        } else {
            if (!IsBusKind(E) || E->Text().isEmpty() || E->AlignText() != atInside)
                continue;
            label = E->Text();
        }
        cands.push_back({E, label, it.Sections.front().TopoArea.Rect});
    }
    const QString II = QStringLiteral("II");
    for (const TCand &c : cands) {
        if (c.Label == II)
            continue;
        if (Kind != pkTextInside) {
            if (c.E->MyHint() == c.Label + QStringLiteral(".1"))
                c.E->SetMyHint(c.Label);
        } else if (isPositiveInt(c.Label)) {
            const QString tp = QStringLiteral("ТП-") + c.Label + CRLF;
            if (c.E->MyHint() != tp + QStringLiteral("1С"))
                c.E->SetMyHint(tp + QStringLiteral("С"));
        }
    }
    auto near = [Distance](const TRect &R1, const TRect &R2) {
        auto gap = [Distance](int a1, int b1, int a2, int b2) { // R1 before/after R2 along one axis
            return (a2 + 4 >= b1 && a2 - b1 <= Distance) || (a1 >= b2 - 4 && a1 - b2 <= Distance);
        };
        const bool sideAligned = std::abs(R1.Left - R2.Left) <= 3 || std::abs(R1.Right - R2.Right) <= 3;
        const bool topAligned = std::abs(R1.Top - R2.Top) <= 3 || std::abs(R1.Bottom - R2.Bottom) <= 3;
        return (sideAligned && gap(R1.Top, R1.Bottom, R2.Top, R2.Bottom)) ||
               (topAligned && gap(R1.Left, R1.Right, R2.Left, R2.Right));
    };
    for (const TCand &second : cands) {
        if (second.Label != II)
            continue;
        int counted = 0;
        const TCand *chosen = nullptr;
        for (const TCand &first : cands) {
            if (first.Label == II || !near(first.R, second.R))
                continue;
            ++counted;
            chosen = &first;
            if (FTopo.FindCommonResource(first.E, second.E, -1))
                break;
        }
        const QString n = QString::number(second.E->URI());
        if (!counted)
            FLog << QStringLiteral("Не найдена I-я секция вблизи II-ой секции шин ( URI:") + n +
                        QStringLiteral(" ). Уникальное наименование II-ой секции не установлено.");
        else if (counted > 1)
            FLog << QStringLiteral("Найдено несколько I-х секций вблизи II-ой секции шин ( URI:") + n +
                        QStringLiteral(" ). Возможна неверная установка наименования секции.");
        if (!chosen)
            continue;
        const QString L = chosen->Label;
        if (Kind != pkTextInside) {
            chosen->E->SetMyHint(L + QStringLiteral(".1"));
            second.E->SetMyHint(L + QStringLiteral(".2"));
        } else if (isPositiveInt(L)) {
            chosen->E->SetMyHint(QStringLiteral("ТП-") + L + CRLF + QStringLiteral("1С"));
            second.E->SetMyHint(QStringLiteral("ТП-") + L + CRLF + QStringLiteral("2С"));
        }
    }
    writeAnsiLog(LogFileName, FLog);
    return FLog.isEmpty();
}

// ---------------------------------------------------------------- transformers

void TNameGenerator::GenTransBusHints(std::vector<TMyComponent *> &ListOfSelect)
{
    for (const TTopoItem &it : FTopo.Items()) {
        TMyComponent *E = it.Resource;
        if (!E || !IsTransformerKind(E) || E->Text().isEmpty())
            continue;
        if (E->Voltage() != 400 && E->Voltage2() != 400)
            continue;
        QString first, rest;
        SplitTwoLines(E->Text(), first, rest, QString(), QString());
        if (!E->Text().contains(CRLF)) { // the whole text is the first line
            first = E->Text();
            rest.clear();
        }
        E->SetMyHint(QStringLiteral("ТП-") + first + CRLF + QStringLiteral("Т ") + rest);
        changed(E, ListOfSelect);
    }
}

// ---------------------------------------------------------------- buses

void TNameGenerator::GenBusHints(int MinFont, std::vector<TMyComponent *> &ListOfSelect)
{
    if (FTopo.Empty())
        return; // the line positions come from the topology
    const int N = std::max(1, MinFont);
    static const QStringList bare = {QStringLiteral("I"),  QStringLiteral("1"), QStringLiteral("II"),
                                     QStringLiteral("2"),  QStringLiteral("III"), QStringLiteral("3"),
                                     QStringLiteral("IV"), QStringLiteral("4"), QStringLiteral("V"),
                                     QStringLiteral("5"),  QStringLiteral("VI"), QStringLiteral("6")};
    static const QStringList roman = {QStringLiteral("I"),  QStringLiteral("II"), QStringLiteral("III"),
                                      QStringLiteral("IV"), QStringLiteral("V"),  QStringLiteral("VI")};
    // Visible captions with their rectangles, read once.
    struct TTextAt {
        QString Text;
        TRect R;
        int Size;
    };
    std::vector<TTextAt> texts;
    texts.reserve(Texts.size());
    for (TMyControl *t : Texts) {
        auto *vt = dynamic_cast<TvexTextAll *>(t);
        if (vt && vt->Visible())
            texts.push_back({cleanText(vt->Caption()), vt->BoundsRect(), vt->Font()->Size()});
    }
    // Texts by cells of the drawing, so that a search looks only near the bus.
    constexpr int kCell = 128;
    std::unordered_map<std::int64_t, std::vector<int>> cells;
    auto key = [](int cx, int cy) { return (std::int64_t(cx) << 32) ^ std::uint32_t(cy); };
    auto cellOf = [](int v) { return v >= 0 ? v / kCell : (v + 1) / kCell - 1; };
    for (int i = 0; i < int(texts.size()); ++i) {
        const TRect &r = texts[std::size_t(i)].R;
        for (int cx = cellOf(r.Left); cx <= cellOf(r.Right); ++cx)
            for (int cy = cellOf(r.Top); cy <= cellOf(r.Bottom); ++cy)
                cells[key(cx, cy)].push_back(i);
    }
    // The texts meeting R, in control order.
    std::vector<int> near;
    auto meeting = [&](const TRect &R) -> const std::vector<int> & {
        near.clear();
        for (int cx = cellOf(R.Left); cx <= cellOf(R.Right); ++cx)
            for (int cy = cellOf(R.Top); cy <= cellOf(R.Bottom); ++cy)
                if (auto it = cells.find(key(cx, cy)); it != cells.end())
                    for (int i : it->second)
                        if (meets(R, texts[std::size_t(i)].R))
                            near.push_back(i);
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        return near;
    };
    const QString S = QStringLiteral("С"), SH = QStringLiteral("СШ");
    for (const TTopoItem &it : FTopo.Items()) {
        TMyComponent *E = it.Resource;
        if (!E || it.Sections.empty() || !(IsBusLine(E) || IsFigureBus(E)))
            continue;
        const TRect R = pictRect(E);
        QString obj, own;
        SplitHint(E->MyHint(), obj, own);
        bool hasObj = obj.toUpper() != kShield && !obj.contains(QStringLiteral("Линии "));
        const QString ownT = own.trimmed();
        const bool hasOwn = !ownT.isEmpty() && !bare.contains(ownT) && ownT.toUpper() != S && ownT.toUpper() != SH;
        if (hasObj && hasOwn)
            continue;
        const QString text = E->Text();
        if (!text.isEmpty()) {
            if (E->AlignText() == atInside && !text.contains(u'\r') && !text.contains(u'\n') &&
                text == text.trimmed()) {
                obj = objectName(text, E->MyTag_());
                hasObj = true;
            } else if (!hasOwn)
                own = cleanText(text);
        } else if (ownT.isEmpty())
            own = S;
        own = own.trimmed();
        if (roman.contains(own))
            own += SH;
        else if (own.size() == 1 && own.at(0) >= u'1' && own.at(0) <= u'6')
            own += S;
        const TLinePosition pos = it.Sections.front().TopoArea.LinePosition;
        auto steps = [&](int horzAlong, int horzAcross) {
            if (pos == lpHorz)
                return std::pair<int, int>(horzAlong, horzAcross);
            if (pos == lpVert)
                return std::pair<int, int>(horzAcross, horzAlong);
            return std::pair<int, int>(N, N);
        };
        auto grown = [&R](const TRect &r) { return (r.Right + r.Bottom - R.Right - R.Bottom) / 2; };
        if (own.toUpper() == S || own.toUpper() == SH) {
            const auto [dx, dy] = steps(4, 2);
            bool found = false;
            for (TRect r = R; !found && grown(r) <= 34; r = inflated(r, dx, dy))
                for (int i : meeting(r)) {
                    const TTextAt &t = texts[std::size_t(i)];
                    if (t.Text.toUpper() == QStringLiteral("З"))
                        continue;
                    const QString up = t.Text.toUpper();
                    if (up.isEmpty() || !kLabels.contains(u'[' + up + u']'))
                        continue;
                    own = up.size() == 2 && up.at(1) == u'Т' ? QString(up.at(0)) + S : t.Text;
                    found = true;
                    break;
                }
        }
        QString v = E->GetVoltageStr();
        if (v.isEmpty())
            v = QStringLiteral("6");
        if (!own.contains(v))
            own += u' ' + v;
        if (!hasObj) {
            const auto [dx, dy] = steps(2, 4);
            for (TRect r = R; !hasObj && grown(r) <= 200; r = inflated(r, dx, dy))
                for (int i : meeting(r)) {
                    const TTextAt &t = texts[std::size_t(i)];
                    if (t.Size < N || t.Text.isEmpty())
                        continue;
                    const QString up = t.Text.toUpper();
                    if (up == QStringLiteral("З") || kLabels.contains(u'[' + up + u']'))
                        continue;
                    obj = objectName(t.Text, E->MyTag_());
                    hasObj = true;
                    break;
                }
        }
        if (!hasObj)
            continue;
        E->SetMyHint(CollapseSpaces(obj) + CRLF + own);
        changed(E, ListOfSelect);
    }
}

// ---------------------------------------------------------------- feeders

void TNameGenerator::GenHintsWithFiderNo(std::vector<TMyComponent *> &ListOfSelect)
{
    if (FTopo.Empty())
        return;
    for (const TTopoItem &it : FTopo.Items()) {
        TMyComponent *L = it.Resource;
        if (!L || !IsLineKind(L))
            continue;
        const QString V = L->GetVoltageStr();
        if (V != QLatin1String("35") && V != QLatin1String("10") && V != QLatin1String("6"))
            continue;
        QString obj, own;
        SplitTwoLines(L->MyHint().toUpper(), obj, own, QString(), QString());
        bool transformer = false;
        for (const char *t : {"Т1", "Т2", "Т3", "Т4", "Т-", "ТН", "ТСН"})
            transformer = transformer || own.contains(QString::fromUtf8(t));
        if (transformer)
            continue;
        QString cell;
        for (const TTopoSection &s : it.Sections) {
            for (TMyComponent *J : s.JoinResources)
                if (J && J->MyTag_() == 30 && !J->Text().isEmpty()) {
                    cell = CellOf(J);
                    break;
                }
            if (!cell.isEmpty())
                break;
        }
        if (cell.isEmpty())
            continue;
        L->SetMyHint(obj + CRLF + QStringLiteral("Л-") + V + cell);
        changed(L, ListOfSelect);
        for (const TTopoSection &s : it.Sections)
            for (TMyComponent *J : s.JoinResources) {
                if (!J || IsLineKind(J) || IsBusKind(J))
                    continue;
                QString jo, jw;
                SplitTwoLines(J->MyHint().toUpper(), jo, jw, QString(), QString());
                if (AddFeederNo(jw, V, cell) && J->MyHint() != jo + CRLF + jw) {
                    J->SetMyHint(jo + CRLF + jw);
                    changed(J, ListOfSelect);
                }
            }
    }
}
