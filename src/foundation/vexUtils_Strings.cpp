// Strings and tokenisers.

#include "foundation/StringList.h"
#include "foundation/VexDialogs.h" // EConvertError
#include "foundation/vexUtils.h"

#include <QComboBox>

namespace
{

// Cuts, matches and converts short texts, and looks up entries and their attached objects in
// string lists and combo boxes. The functions keep no state between calls: results come back by
// value or through reference parameters, and the position of a token scan stays with the caller.
// SplitOnceTrim and ReplaceLineBreaks trim through TrimControls, which takes any character up to
// U+0020 as blank. Matching runs in two steps, preparing and comparing, so one prepared pattern
// can be tested against many texts.
bool isControlOrBlank(QChar c)
{
    return c.unicode() <= ' ';
}

// An integer as the class library's conversion reads it: blanks before, a
// sign, decimal digits or "$"/"0x" hexadecimal; nothing after.
bool parseInt(const QString &s, int &value)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+'))) {
        negative = s.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < s.size() && s.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s.at(i) == QLatin1Char('0') &&
               (s.at(i + 1) == QLatin1Char('x') || s.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i >= s.size())
        return false;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        // The check against 128 keeps out digits of other scripts, which digitValue would
        // otherwise accept.
        const int d = s.at(i).unicode() < 128 ? QChar(s.at(i)).digitValue() : -1;
        int digit = d;
        if (base == 16 && d < 0) {
            const char16_t c = s.at(i).toLower().unicode();
            digit = c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        }
        if (digit < 0 || digit >= base)
            return false;
        v = v * base + digit;
        // Checked after each digit, so the 64-bit accumulator cannot overflow however long the
        // text is.
        if (v > std::int64_t(0xFFFFFFFF))
            return false;
    }
    if (base == 16) {
        // Hexadecimal texts name the 32 bits.
        value = int(std::uint32_t(v));
        if (negative)
            value = -value;
        return true;
    }
    if (negative)
        v = -v;
    if (v < INT_MIN || v > INT_MAX)
        return false;
    value = int(v);
    return true;
}

} // namespace

// Cuts at the first separator: "a=b=c" with "=" gives "a" and "b=c". An empty separator counts as
// not found, which leaves the whole text in Before. Text must not be the same object as Before,
// because it is read again after Before is written.
bool SplitOnce(const QString &Text, const QString &Sep, QString &Before, QString &After)
{
    const qsizetype p = Sep.isEmpty() ? -1 : Text.indexOf(Sep);
    if (p < 0) {
        Before = Text;
        After.clear();
        return false;
    }
    Before = Text.left(p);
    After = Text.mid(p + Sep.size());
    return true;
}

bool SplitOnceTrim(const QString &Text, const QString &Sep, QString &Before, QString &After)
{
    const bool found = SplitOnce(Text, Sep, Before, After);
    Before = TrimControls(Before);
    After = TrimControls(After);
    return found;
}

// Without a CR LF the text is taken as the second part and First gets its default. Later breaks
// stay in Rest: "A\r\nB\r\nC" gives "A" and "B\r\nC".
void SplitTwoLines(const QString &Text, QString &First, QString &Rest, const QString &DefaultFirst,
                   const QString &DefaultRest)
{
    if (Text.isEmpty()) {
        First = DefaultFirst;
        Rest = DefaultRest;
        return;
    }
    const qsizetype p = Text.indexOf(QLatin1String("\r\n"));
    if (p < 0) {
        First = DefaultFirst;
        Rest = Text;
        return;
    }
    First = Text.left(p);
    Rest = Text.mid(p + 2);
}

// Pos is 1-based and becomes 0 after the last token. For "a;b" the calls from Pos 1 return "a"
// with Pos 3, then "b" with Pos 0.
QString ExtractToken(const QString &Text, QChar Delimiter, int &Pos)
{
    // A trailing delimiter leads here: "a;" leaves Pos at 3, past its two characters, so the next
    // call yields one empty token and ends the scan.
    if (Pos < 1 || Pos > Text.size()) {
        Pos = 0;
        return {};
    }
    const qsizetype d = Text.indexOf(Delimiter, Pos - 1);
    if (d < 0) {
        const QString token = Text.mid(Pos - 1);
        Pos = 0;
        return token;
    }
    const QString token = Text.mid(Pos - 1, d - (Pos - 1));
    Pos = int(d) + 2;
    return token;
}

void StrToIntArray(const QString &Text, TAInteger &Values)
{
    Values.clear();
    const QStringList parts = Text.split(QLatin1Char(';'));
    for (const QString &part : parts) {
        // Empty parts are skipped, so "1;;2;" gives 1 and 2. A part made of blanks is not empty
        // and throws.
        if (part.isEmpty())
            continue;
        int v = 0;
        // Values read before a bad part are still in the array when the exception leaves.
        if (!parseInt(part, v))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(part));
        Values.push_back(v);
    }
}

// Quotes protect separators but stay in the token: with "," as separator, a "b,c",d gives two
// strings, a "b,c" and d. An empty text returns before the list is touched, so its old contents
// remain.
int SplitToStrings(const QString &Separators, const QString &WhiteSpace, const QString &Text,
                   TStringList *Strings)
{
    if (Text.isEmpty() || !Strings)
        return 0;
    const QChar nul(u'\0');
    const QString white = WhiteSpace + QLatin1String("\r\n");
    // The null character is among the separators because at() returns it past the end; that is
    // what stops the scan below.
    const QString seps = Separators + QChar(u'\0') + QLatin1String("\r\n\"'");
    const auto at = [&](qsizetype i) { return i < Text.size() ? Text.at(i) : nul; };
    const auto isQuote = [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); };

    int count = 0;
    qsizetype tail = 0;
    QChar quote = nul;
    Strings->BeginUpdate();
    Strings->Clear();
    bool eos = false;
    do {
        // Skipping line breaks here makes CR LF act as one separator and drops blank lines.
        while (at(tail) != nul && white.contains(at(tail)))
            ++tail;
        const qsizetype head = tail;
        for (;;) {
            // Inside quotes separators are passed over, and so is the other kind of quote. An
            // unclosed quote runs to the end of the text.
            while ((quote != nul && at(tail) != nul && at(tail) != quote) || !seps.contains(at(tail)))
                ++tail;
            if (!isQuote(at(tail)))
                break;
            if (quote == at(tail))
                quote = nul;
            else if (quote == nul)
                quote = at(tail);
            ++tail;
        }
        eos = at(tail) == nul;
        // An empty token between two separators is added, but nothing is added after a final one:
        // "a,,b," gives "a", "" and "b".
        if (at(head) != nul) {
            Strings->Add(Text.mid(head, tail - head));
            ++count;
        }
        ++tail;
    } while (!eos);
    Strings->EndUpdate();
    return count;
}

// A final break opens no further line: "a\r\n" counts 1, while "a\r\n\r\nb" counts 3.
int CountTextLines(const QString &Text)
{
    if (Text.isEmpty())
        return 0;
    const auto isBreak = [](QChar c) {
        return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('|');
    };
    int count = 0;
    qsizetype i = 0;
    const qsizetype n = Text.size();
    while (i < n) {
        while (i < n && !isBreak(Text.at(i)))
            ++i;
        ++count;
        // One break may hold CR, LF and "|" once each, in whatever order. A repeated character
        // starts the next break, so "\n\n" is two.
        bool cr = false, lf = false, bar = false;
        while (i < n) {
            bool *seen = Text.at(i) == QLatin1Char('\r')   ? &cr
                         : Text.at(i) == QLatin1Char('\n') ? &lf
                         : Text.at(i) == QLatin1Char('|')  ? &bar
                                                           : nullptr;
            if (!seen || *seen)
                break;
            *seen = true;
            ++i;
        }
    }
    return count;
}

// Characters are paired by position, and those in FromChars without a partner in ToChars are
// deleted: "abc" with "bc" and "x" gives "ax".
QString TranslateChars(const QString &Text, const QString &FromChars, const QString &ToChars)
{
    QString result;
    result.reserve(Text.size());
    for (QChar c : Text) {
        const qsizetype k = FromChars.indexOf(c);
        if (k < 0)
            result.append(c);
        else if (k < ToChars.size())
            result.append(ToChars.at(k));
    }
    return result;
}

// Compares with the end of the result, so a run of blanks shrinks to its first one. Tabs and other
// white space are kept.
QString CollapseSpaces(const QString &Text)
{
    QString result;
    result.reserve(Text.size());
    for (QChar c : Text) {
        if (c == QLatin1Char(' ') && result.endsWith(QLatin1Char(' ')))
            continue;
        result.append(c);
    }
    return result;
}

QString TrimControls(const QString &Text)
{
    qsizetype b = 0;
    qsizetype e = Text.size();
    while (b < e && isControlOrBlank(Text.at(b)))
        ++b;
    while (e > b && isControlOrBlank(Text.at(e - 1)))
        --e;
    return Text.mid(b, e - b);
}

QString ReplaceLineBreaks(const QString &Text, QChar Ch)
{
    // Trimming comes first, so breaks at either end vanish instead of turning into Ch.
    QString s = TrimControls(Text);
    s.replace(QLatin1String("\r\n"), QString(Ch));
    return s;
}

// Case is folded before the ignored characters are removed, so without case sensitivity letters in
// IgnoreChars must be given in upper case.
QString PrepareMatchText(const QString &Text, bool CaseSensitive, const QString &IgnoreChars)
{
    const QString t = CaseSensitive ? Text : Text.toUpper();
    return IgnoreChars.isEmpty() ? t : TranslateChars(t, IgnoreChars, QString());
}

// PreparedPattern must come from PrepareMatchText with the same CaseSensitive and IgnoreChars,
// since only Text is prepared here.
bool MatchPrepared(const QString &Text, const QString &PreparedPattern, bool Whole, bool CaseSensitive,
                   const QString &IgnoreChars)
{
    // An empty text holds, and is, only the empty pattern.
    if (Text.isEmpty())
        return PreparedPattern.isEmpty();
    const QString t = PrepareMatchText(Text, CaseSensitive, IgnoreChars);
    return Whole ? t == PreparedPattern : t.contains(PreparedPattern);
}

bool MatchText(const QString &Text, const QString &Pattern, bool Whole, bool CaseSensitive,
               const QString &IgnoreChars)
{
    return MatchPrepared(Text, PrepareMatchText(Pattern, CaseSensitive, IgnoreChars), Whole, CaseSensitive,
                         IgnoreChars);
}

// Default stands for a missing name; a name found with a null object returns null.
void *StringsObjectOf(const TStringList &Strings, const QString &Name, void *Default)
{
    const int i = Strings.IndexOf(Name);
    return i >= 0 ? Strings.Objects(i) : Default;
}

QString StringsNameOf(const TStringList &Strings, const void *Obj, const QString &Default)
{
    const int i = Strings.IndexOfObject(Obj);
    return i >= 0 ? Strings.Strings(i) : Default;
}

void ComboSelectObject(QComboBox *Combo, const QVariant &Obj)
{
    for (int i = 0; i < Combo->count(); ++i) {
        if (Combo->itemData(i) == Obj) {
            Combo->setCurrentIndex(i);
            return;
        }
    }
    // With no match the selection is dropped, and the edit text too, so a typed text cannot pass
    // for a selected item.
    Combo->setCurrentIndex(-1);
    if (Combo->isEditable())
        Combo->clearEditText();
}

QVariant ComboSelectedObject(const QComboBox *Combo)
{
    const int i = Combo->currentIndex();
    return i >= 0 ? Combo->itemData(i) : QVariant();
}

// "0" comes back both when nothing is selected and when the item's data does not convert to a
// number.
QString ComboSelectedObjectStr(const QComboBox *Combo)
{
    const int i = Combo->currentIndex();
    return i >= 0 ? QString::number(Combo->itemData(i).toLongLong()) : QStringLiteral("0");
}
