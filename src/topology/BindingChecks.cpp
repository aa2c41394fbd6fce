/*
 * Checks the equipment codes of scheme elements and compares two schemes. FindDupleTMA selects the
 * elements that share a code and describes each with DupleTMALine; ParseDupleTMALine reads such a
 * line back into a URI and a point, so the two formats must change together. GenSubTMA numbers the
 * elements that share a code, and CompareSchemes pairs off equal elements of two lists.
 * FindDupleTMA and GenSubTMA both clear the selection of every element they are given.
 */
#include "topology/BindingChecks.h"

#include "elements/model/MyComp.h"
#include "elements/model/MyControl.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace
{
const QString kDupleHead = QStringLiteral("Несколько элементов с одинаковым ТМА='");
} // namespace

QString DupleTMALine(const TMyControl *E, int X, int Y)
{
    QString hint = E->MyHint();
    // A line break in the hint would split the message in two.
    hint.replace(QLatin1String("\r\n"), QLatin1String(" "));
    QString line = kDupleHead + E->TMA() + QStringLiteral("'.  Доб.ТМА:") + QString::number(E->SubTMA()) +
                   QStringLiteral("  ") + E->KindLabel() + QStringLiteral(" \"") + hint;
    if (auto *c = dynamic_cast<const TMyComponent *>(E))
        line += QStringLiteral(".  URI:") + QString::number(c->URI()) + QStringLiteral("  Координаты [");
    else
        line += QStringLiteral(".  Координаты [");
    return line + QString::number(X) + QLatin1Char(';') + QString::number(Y) + QStringLiteral("].");
}

bool ParseDupleTMALine(const QString &Line, int &URI, TPoint &Centre)
{
    if (!Line.startsWith(kDupleHead))
        return false;
    // The fields end the line, after the hint: matched from the end, a text
    // inside the hint never takes their place.
    static const QRegularExpression tail(
        QStringLiteral("\\.  (?:URI:(\\d{1,9})  )?Координаты \\[(-?\\d{1,10});(-?\\d{1,10})\\]\\.$"));
    // An ending of ".  URI:12  Координаты [340;-5]." gives URI 12 and the point (340, -5). An
    // element without a URI gives -1. The results are set only when the whole line has been read.
    const QRegularExpressionMatch m = tail.match(Line);
    if (!m.hasMatch())
        return false;
    // Ten digits can exceed an int, as 9999999999 does, so the coordinates are checked. A URI has
    // at most nine digits and always fits.
    bool okX = false, okY = false;
    const int x = m.captured(2).toInt(&okX), y = m.captured(3).toInt(&okY);
    if (!okX || !okY)
        return false;
    URI = m.captured(1).isEmpty() ? -1 : m.captured(1).toInt();
    Centre = TPoint(x, y);
    return true;
}

void FindDupleTMA(const QList<TMyControl *> &Elements, bool Extended, int OffsetX, int OffsetY,
                  QStringList &Lines)
{
    // Lists of element indexes per key, ascending. Once an element takes up
    // its key's list, every later member of it is matched and selected, so
    // each list is walked once and the whole search stays linear.
    const int n = int(Elements.size());
    QHash<QString, QList<int>> byTMA, byExt;
    QStringList ext;
    ext.reserve(n);
    for (int i = 0; i < n; ++i) {
        Elements[i]->SetSelect(false);
        // Added for elements without a code too, so that ext keeps the same indexes as Elements.
        ext << Elements[i]->ExtTMA();
        if (Elements[i]->TMA().isEmpty())
            continue;
        // The extended search compares ExtTMA alone; the plain one accepts an equal TMA or an
        // equal ExtTMA.
        if (!Extended)
            byTMA[Elements[i]->TMA()] << i;
        byExt[ext[i]] << i;
    }
    std::vector<char> selected(std::size_t(n), 0);
    auto line = [&](int i) {
        const TMyControl *e = Elements[i];
        // The point is the element's centre moved by the offset: Left 100 and Width 41 give 120 +
        // OffsetX.
        Lines << DupleTMALine(e, e->Left() + e->Width() / 2 + OffsetX, e->Top() + e->Height() / 2 + OffsetY);
    };
    QList<int> matches;
    for (int i = 0; i < n; ++i) {
        if (selected[std::size_t(i)] || Elements[i]->TMA().isEmpty())
            continue;
        matches.clear();
        auto take = [&](const QList<int> &list) {
            for (int j : list)
                if (j > i && !selected[std::size_t(j)])
                    matches << j;
        };
        if (!Extended)
            take(byTMA.value(Elements[i]->TMA()));
        take(byExt.value(ext[i]));
        if (matches.isEmpty())
            continue;
        // In the plain search one element can come from both lists. Sorting brings the copies
        // together for unique and puts the lines in element order.
        std::sort(matches.begin(), matches.end());
        matches.erase(std::unique(matches.begin(), matches.end()), matches.end());
        selected[std::size_t(i)] = 1;
        line(i);
        for (int j : matches) {
            selected[std::size_t(j)] = 1;
            line(j);
        }
    }
    for (int i = 0; i < n; ++i)
        if (selected[std::size_t(i)])
            Elements[i]->SetSelect(true);
}

bool GenSubTMA(const QList<TMyControl *> &Elements)
{
    QHash<QString, int> count;
    auto numbered = [](const TMyControl *e) {
        const QString &t = e->TMA();
        // Only codes of exactly eight digits 0 to 9 are numbered; other elements keep their
        // SubTMA.
        return t.size() == 8 &&
               std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    for (TMyControl *e : Elements) {
        e->SetSelect(false);
        if (numbered(e))
            ++count[e->TMA()];
    }
    bool changed = false;
    // Going backwards while counting down makes the numbers rise in list order: of three elements
    // with one code the last gets 2, the middle 1 and the first 0. A code used once gets 0.
    for (auto it = Elements.crbegin(); it != Elements.crend(); ++it) {
        TMyControl *e = *it;
        if (!numbered(e))
            continue;
        const int sub = --count[e->TMA()];
        changed |= e->SubTMA() != sub;
        e->SetSubTMA(sub);
    }
    return changed;
}

namespace
{

// Two elements are twins when all these fields agree. A field added here joins the comparison by
// itself but has to be added to qHash and twinKey by hand.
struct TTwinKey {
    int Left, Top, Width, Height, Tag;
    QString Hint;
    bool operator==(const TTwinKey &) const = default;
};

size_t qHash(const TTwinKey &K, size_t Seed = 0)
{
    return qHashMulti(Seed, K.Left, K.Top, K.Width, K.Height, K.Tag, K.Hint);
}

TTwinKey twinKey(const TMyControl *E)
{
    return {E->Left(), E->Top(), E->Width(), E->Height(), E->MyTag_(), E->MyHint()};
}

} // namespace

void CompareSchemes(const QList<TMyControl *> &A, const QList<TMyControl *> &B, QList<bool> &Differs,
                    QList<bool> &Unmatched)
{
    QHash<TTwinKey, QList<int>> twins;
    for (int j = 0; j < B.size(); ++j)
        twins[twinKey(B[j])] << j;
    // Everything counts as different until a pair is found.
    Unmatched = QList<bool>(B.size(), true);
    Differs = QList<bool>(A.size(), true);
    for (int i = 0; i < A.size(); ++i) {
        auto it = twins.find(twinKey(A[i]));
        if (it == twins.end())
            continue;
        auto *ca = dynamic_cast<const TMyComponent *>(A[i]);
        QList<int> &list = it.value();
        for (int k = 0; k < list.size(); ++k) {
            const int j = list[k];
            // Components must also agree in TMA and first colour. Any other element of A is
            // matched by the key alone.
            if (ca) {
                auto *cb = dynamic_cast<const TMyComponent *>(B[j]);
                if (!cb || cb->TMA() != ca->TMA() || cb->NColor1() != ca->NColor1())
                    continue;
            }
            Unmatched[j] = false;
            Differs[i] = false;
            // A used element of B leaves the list, so it pairs only once: two equal elements in A
            // against one in B leave the second marked as different.
            list.removeAt(k);
            break;
        }
    }
}
