/*
 * Finds elements on a canvas by address, number or name and shows each hit to the user.
 * FindAllComp walks the canvas's components by index and tests them with findMatches, which hands
 * name searches to nameMatches. The name pattern is prepared before the walk, so every comparison
 * works on the same prepared form. The index of the last hit lives on the canvas itself, which
 * lets the next search take the old highlight off first. The address functions at the end stand
 * apart and work on plain strings.
 */
#include "editor/FindComp.h"

#include "editor/MyScrollBox.h"
#include "elements/kinds/vexText.h"
#include "elements/model/MyComp.h"
#include "foundation/vexUtils.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace
{
const char *const kLastFind = "mnemoLastFind";

bool findMatches(const TMyControl *C, const TFindCriteria &F, const QString &Pattern);

// Pattern: the criteria's name as PrepareMatchText gives it.
bool nameMatches(const TMyControl *C, const TFindCriteria &F, const QString &Pattern)
{
    auto match = [&](const QString &Text, bool Whole) {
        return MatchPrepared(Text, Pattern, Whole, F.CaseSensitive, F.IgnoreChars);
    };
    // Text elements are compared by their drawn text alone; their hint is not consulted.
    if (auto *t = dynamic_cast<const TvexTextAll *>(C))
        return match(t->GetDrawText(), F.WholeString);
    auto *m = dynamic_cast<const TMyComponent *>(C);
    if (!m)
        return false;
    if (match(m->Text(), F.WholeString))
        return true;
    const QString hint = C->Hint();
    if (match(ShortHintOf(hint), F.WholeString))
        return true;
    // The short hint has its line breaks turned into blanks, so a whole-string search for one line
    // of it would fail above. With the hint "Pump\r\nNo 3|x" the test above compares "Pump No 3";
    // the tests below also accept "No 3" and "Pump".
    if (!F.WholeString || !hint.contains(u'\r'))
        return false;
    const QString shortPart = hint.section(u'|', 0, 0);
    const QStringList lines = shortPart.split(QStringLiteral("\r\n"));
    // The line break may stand only after the bar, in which case the short part is a single line
    // that was already compared.
    if (lines.size() < 2)
        return false;
    return match(lines.mid(1).join(u' '), true) || match(lines.first(), true);
}
} // namespace

QString FindIgnoreCharSet()
{
    return QStringLiteral(" -+*/=<>%,.;:'\"_?!(){}[]\\|@#$&~^");
}

// Only the pair "\r\n" becomes a blank; a lone "\r" or "\n" stays. "Valve\r\nNo 3|open" gives
// "Valve No 3".
QString ShortHintOf(const QString &Hint)
{
    // Most hints have one part and one line: they are shared, not copied.
    const qsizetype bar = Hint.indexOf(u'|');
    QString s = bar < 0 ? Hint : Hint.left(bar);
    if (s.contains(u'\r'))
        s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return s;
}

bool FindMatches(const TMyControl *C, const TFindCriteria &F)
{
    // Prepares the pattern anew on each call, which suits a single test; FindAllComp prepares it
    // once and calls findMatches directly.
    return findMatches(C, F, F.By == fbName ? PrepareMatchText(F.Name, F.CaseSensitive, F.IgnoreChars) : QString());
}

namespace
{
bool findMatches(const TMyControl *C, const TFindCriteria &F, const QString &Pattern)
{
    // A null or invisible element is never a hit, whatever the criteria.
    if (!C || C->Invisible())
        return false;
    switch (F.By) {
    case fbTMA:
        return C->TMA() == F.TMA;
    case fbURI: {
        auto *m = dynamic_cast<const TMyComponent *>(C);
        return m && m->URI() == F.URI;
    }
    case fbName:
        return nameMatches(C, F, Pattern);
    }
    return false;
}
} // namespace

int LastFindIndex(const TMyScrollBox *Box)
{
    // The index is a dynamic Qt property of the box, so an unset one reads as an invalid variant
    // and gives -1.
    const QVariant v = Box ? Box->property(kLastFind) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

void SetLastFindIndex(TMyScrollBox *Box, int Index)
{
    if (Box)
        Box->setProperty(kLastFind, Index);
}

int FindAllComp(TMyScrollBox *Box, const TFindCriteria &Criteria, int IFind, TFindDirection Direction,
                QString *Message)
{
    if (!Box)
        return -1;
    const int count = Box->ComponentCount();
    const int last = LastFindIndex(Box);
    // The first component is a hit like any other: its highlight goes too.
    if (last >= 0 && last < count)
        if (auto *c = dynamic_cast<TMyControl *>(Box->Components(last)))
            c->SetSelectTMA(false);
    // The name pattern is prepared once for the whole search.
    const QString pattern = Criteria.By == fbName
                                ? PrepareMatchText(Criteria.Name, Criteria.CaseSensitive, Criteria.IgnoreChars)
                                : QString();
    int i = std::clamp(IFind, -1, count);
    const int end = Direction == fdForward ? count : -1;
    // Decides the message of a failed search: true only if the walk began at the first component
    // going forward, or at the last going back.
    const bool fromStart = Direction == fdForward ? i == 0 : i == count - 1;
    const int step = Direction == fdForward ? 1 : -1;
    for (; i != end; i += step) {
        auto *c = dynamic_cast<TMyControl *>(Box->Components(i));
        if (!c || !findMatches(c, Criteria, pattern))
            continue;
        c->SetSelectTMA(true);
        // With both bars at 0 the element's Left and Top are its canvas positions, which the
        // scroll positions below are worked out from.
        Box->HorzScrollBar()->SetPosition(0);
        Box->VertScrollBar()->SetPosition(0);
        if (QGuiApplication::screens().size() > 1) {
            // With several screens the element's top left corner is centred, with one screen its
            // middle. For Left 1000, width 100 and a box 800 wide that is 600 here and 650 below.
            Box->HorzScrollBar()->SetPosition(c->Left() - Box->Width() / 2);
            Box->VertScrollBar()->SetPosition(c->Top() - Box->Height() / 2);
        } else {
            Box->HorzScrollBar()->SetPosition(c->Left() + c->Width() / 2 - Box->Width() / 2);
            Box->VertScrollBar()->SetPosition(c->Top() + c->Height() / 2 - Box->Height() / 2);
        }
        // Left and Top are read again after scrolling, so they now give the place in the view. The
        // pointer is left alone while the view is not shown.
        if (Box->viewport()->isVisible())
            QCursor::setPos(Box->viewport()->mapToGlobal(QPoint(c->Left() + c->Width() / 2, c->Top() + c->Height() / 2)));
        SetLastFindIndex(Box, i);
        return i;
    }
    // Stores the component count after a forward search and -1 after a backward one; neither is a
    // valid index, so the next search finds no highlight to remove.
    SetLastFindIndex(Box, end);
    if (Message)
        *Message = fromStart ? QStringLiteral("Поиск завершен безрезультатно!") : QStringLiteral("Поиск завершен.");
    return -1;
}

// Both sides lose their blanks and go to upper case before comparing: "lenina, 5 a" matches street
// "Lenina" with house "5A", both becoming "LENINA,5A". If only the house is empty, the comma must
// still be typed.
bool GISAddressMatches(const QString &Typed, const QString &StreetDesc, const QString &HouseNumber)
{
    if (StreetDesc.isEmpty() && HouseNumber.isEmpty())
        return false;
    auto bare = [](QString s) { return s.remove(u' ').toUpper(); };
    return bare(Typed) == bare(StreetDesc + u',' + HouseNumber);
}

QString GISAddressText(const QString &Street, const QString &House)
{
    return Street + QStringLiteral(", ") + House;
}
