/*
 * Splits a map text file into records of key/value lines and turns such records back into text.
 * ReadMPRecord takes lines from nextLine, which has readMore refill Data when no line end is in
 * hand. Values are noted as offsets into Data, so the state shared through TMPFile has to move
 * together whenever the buffer does. WriteMPRecord appends the record held in the same TMPFile to
 * Out, in memory only, so Out must be taken before CloseMPFile drops it.
 */
#include "gis/MPFile.h"

#include "platform/core/AnsiText.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace
{

// Several spellings may share a kind: a record read under [RNG40] is written back under
// [POLYLINE], since headerOf knows only the kind.
struct Header {
    const char *Text;
    TFMP_PartKind Kind;
};
// Texts must be in capitals, because startsUpper folds the file's bytes but not these.
constexpr Header ReadHeaders[] = {
    {"[IMG ID]", mpkIMG_ID},     {"[COUNTRIES]", mpkCountries}, {"[REGIONS]", mpkRegions},
    {"[CITIES]", mpkCities},     {"[POLYGON]", mpkPolygon},     {"[RNG80]", mpkPolygon},
    {"[POLYLINE]", mpkPolyline}, {"[RNG40]", mpkPolyline},      {"[POI]", mpkPoint},
    {"[RNG10]", mpkPoint},       {"[RNG20]", mpkPoint},         {"[DISTRICT]", mpkDistrict},
};

// Both pointers come back null for a kind without a header; WriteMPRecord then puts out the lines
// alone.
void headerOf(TFMP_PartKind k, const char *&head, const char *&end)
{
    switch (k) {
    case mpkIMG_ID:
        head = "[IMG ID]", end = "[END-IMG ID]";
        return;
    case mpkCountries:
        head = "[COUNTRIES]", end = "[END-COUNTRIES]";
        return;
    case mpkRegions:
        head = "[REGIONS]", end = "[END-REGIONS]";
        return;
    case mpkCities:
        head = "[CITIES]", end = "[END-CITIES]";
        return;
    case mpkPolygon:
        head = "[POLYGON]", end = "[END]";
        return;
    case mpkPolyline:
        head = "[POLYLINE]", end = "[END]";
        return;
    case mpkPoint:
        head = "[POI]", end = "[END]";
        return;
    case mpkDistrict:
        head = "[DISTRICT]", end = "[END-DISTRICT]";
        return;
    default:
        head = end = nullptr;
        return;
    }
}

constexpr qsizetype FirstPiece = 4096, LargestPiece = 1 << 20;

// Reads the next piece of the file after the bytes in hand, first dropping
// those before the record being read. False at the end of the file.
bool readMore(TMPFile &F)
{
    if (!F.In || F.In->atEnd())
        return false;
    // Pos, Keep and the value offsets count from the start of Data, so all drop by Keep while Base
    // rises by it. With Keep 3000 and Pos 4000, Pos becomes 1000 and Base + Pos is unchanged.
    if (F.Keep > 0) {
        const qsizetype kept = F.Data.size() - F.Keep;
        std::memmove(F.Data.data(), F.Data.constData() + F.Keep, std::size_t(kept));
        F.Data.resize(kept);
        F.Base += F.Keep;
        F.Pos -= F.Keep;
        for (TMPFile::Line &l : F.Lines)
            l.ValuePos -= F.Keep;
        F.Keep = 0;
    }
    const qsizetype have = F.Data.size();
    // A ReadSize of 0 gives 4096 bytes, then 8192 and so on, up to 1 MiB.
    const qsizetype piece = std::clamp(F.ReadSize, FirstPiece, LargestPiece);
    F.ReadSize = piece * 2;
    if (F.Data.capacity() < have + piece) // a long line grows its room by doubling
        F.Data.reserve(std::max(F.Data.capacity() * 2, have + piece));
    F.Data.resize(have + piece);
    const qint64 got = F.In->read(F.Data.data() + have, piece);
    // A failed read gives -1; counting it as 0 cuts the unfilled tail off, and the caller sees the
    // end of the file.
    F.Data.resize(have + std::max<qint64>(got, 0));
    return got > 0;
}

// The next line [Start, End) without its end.
bool nextLine(TMPFile &F, qsizetype &Start, qsizetype &End)
{
    const void *nl = nullptr;
    qsizetype searched = F.Pos;
    for (;;) {
        const qsizetype size = F.Data.size();
        if (searched < size)
            nl = std::memchr(F.Data.constData() + searched, '\n', std::size_t(size - searched));
        if (nl)
            break;
        const qsizetype before = F.Pos;
        // Bytes already searched are not searched again, so a line spanning many pieces is scanned
        // once.
        searched = size;
        if (!readMore(F))
            break;
        searched -= before - F.Pos; // the bytes in hand moved down
    }
    const qsizetype size = F.Data.size();
    if (F.Pos >= size)
        return false;
    const char *d = F.Data.constData();
    Start = F.Pos;
    // A last line without a line end still counts as a line, while a file ending in one yields no
    // extra empty line.
    End = nl ? static_cast<const char *>(nl) - d : size;
    F.Pos = nl ? End + 1 : size;
    if (End > Start && d[End - 1] == '\r')
        --End;
    ++F.LineNo;
    return true;
}

// Whether the bytes upper-cased begin with Upper (ASCII capitals): the code
// page has no letter outside ASCII whose capital is an ASCII one.
bool startsUpper(QByteArrayView Bytes, QByteArrayView Upper)
{
    if (Bytes.size() < Upper.size())
        return false;
    for (qsizetype i = 0; i < Upper.size(); ++i) {
        char c = Bytes[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != Upper[i])
            return false;
    }
    return true;
}

// The cache compares raw bytes, so "Label" and "LABEL" take two entries with equal text. Past 64
// entries, new keys are converted each time.
QString keyText(TMPFile &F, QByteArrayView Raw)
{
    if (Raw.isEmpty())
        return QString();
    for (const auto &[bytes, text] : F.KeyTexts)
        if (bytes == Raw)
            return text;
    QString k = fromAnsi(Raw.data(), Raw.size()).toUpper();
    if (F.KeyTexts.size() < 64) // a file of ever new keys gets no longer search
        F.KeyTexts.emplace_back(Raw.toByteArray(), k);
    return k;
}

// Value must be a view into Data. Its offset is stored, not its address, because readMore may move
// or reallocate the bytes before the record is complete.
void addValue(TMPFile &F, QByteArrayView Value)
{
    F.Lines.push_back({F.LinesCounted ? F.LineNo : 0, Value.data() - F.Data.constData(), Value.size()});
    if (F.OutOpen)
        F.Values << fromAnsi(Value.data(), Value.size());
    ++F.LineCount;
}

void addKeyValue(TMPFile &F, qsizetype Start, qsizetype End)
{
    const char *d = F.Data.constData();
    const QByteArrayView line(d + Start, End - Start);
    // Only the first "=" splits: "LABEL=A=B" gives key LABEL and value "A=B".
    const qsizetype eq = line.indexOf('=');
    if (eq >= 0) {
        F.Keys << keyText(F, trimmedAnsi(line.first(eq)));
        addValue(F, trimmedAnsi(line.sliced(eq + 1)));
    } else {
        // The empty key keeps Keys in step with Lines, and makes WriteMPRecord put out the value
        // without "=".
        F.Keys << QString();
        addValue(F, trimmedAnsi(line));
    }
}

void putLine(TMPFile &F, const QString &s)
{
    F.Out += toAnsi(s);
    F.Out += "\r\n";
}

} // namespace

bool IsMPFile(const QString &FileName)
{
    return QFileInfo(FileName).suffix().toUpper() == u"MP";
}

// Mode 2 reads the file and collects output too. F is reset first, so its former contents are lost
// even when opening fails.
bool OpenMPFile(TMPFile &F, const QString &FileName, int Mode)
{
    F = TMPFile();
    if (Mode == 1) {
        F.OutOpen = true;
        return true;
    }
    auto f = std::make_unique<QFile>(FileName);
    // Data is already the buffer, so QFile need not keep a second one.
    if (!f->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    F.Size = f->size();
    F.In = std::move(f);
    F.InOpen = true;
    F.OutOpen = Mode == 2;
    return true;
}

// A target within the bytes in hand only moves Pos: with Base 8192, offset 10000 becomes Pos 1808.
// Otherwise Data is emptied, so read a record before asking MPValueBytes again.
void SeekMPFile(TMPFile &F, qsizetype Pos)
{
    F.LinesCounted = false;
    F.Keep = 0;
    if (!F.In || (Pos >= F.Base && Pos <= F.Base + F.Data.size())) {
        F.Pos = std::clamp<qsizetype>(Pos - F.Base, 0, F.Data.size());
        return;
    }
    // A record elsewhere: read from there in small pieces again, as the
    // records of a rewrite are looked up one by one.
    F.Data.clear();
    F.Pos = 0;
    F.ReadSize = FirstPiece;
    F.Base = std::clamp<qsizetype>(Pos, 0, F.Size);
    // In must stand at Base + Data.size(), where readMore continues; after a failed seek Base
    // therefore takes the file's real position.
    if (!F.In->seek(F.Base))
        F.Base = F.In->pos();
}

int MPLineNumber(const TMPFile &F, qsizetype I)
{
    if (I < 0 || I >= qsizetype(F.Lines.size()))
        return 0;
    return F.Lines[std::size_t(I)].Number;
}

qsizetype MPFilePos(const TMPFile &F)
{
    return F.Base + F.Pos;
}

// The view points into Data and lasts only until the next read, seek or close.
QByteArrayView MPValueBytes(const TMPFile &F, qsizetype I)
{
    if (I < 0 || I >= qsizetype(F.Lines.size()))
        return {};
    const TMPFile::Line &l = F.Lines[std::size_t(I)];
    return QByteArrayView(F.Data.constData() + l.ValuePos, l.ValueSize);
}

// Lines are looked at as bytes: only a record's keys, and its values when
// the file is rewritten, become text.
bool ReadMPRecord(TMPFile &F, bool SkipLoose)
{
    if (!F.InOpen)
        return false;
    // This is where reading resumed, ahead of any loose lines, so seeking here reads those again
    // too.
    F.RecordPos = int(std::min<qsizetype>(MPFilePos(F), INT_MAX));
    F.Keys.clear();
    F.Values.clear();
    F.Lines.clear();
    F.Others.clear();
    F.PartKind = mpkUndefined;
    F.LineCount = 0;
    bool known = false;
    qsizetype start = 0, end = 0;
    for (;;) {
        // Bytes before the first line kept are not looked at again.
        if (F.Lines.empty())
            F.Keep = F.Pos;
        if (!nextLine(F, start, end))
            break;
        const QByteArrayView line(F.Data.constData() + start, end - start);
        if (known) {
            // Any line beginning with "[END" closes the record and is not kept, as headerOf
            // supplies it on writing.
            if (startsUpper(line, "[END"))
                return true;
            addKeyValue(F, start, end);
            continue;
        }
        // Headers begin with "[", one-line districts with ".": a comment
        // of a file being read is passed over unread.
        const char first = line.isEmpty() ? '\0' : line.front();
        if (first == '[') {
            bool header = false;
            // Equal length plus the folded prefix makes a whole-line match: "[poi]" fits, "[POI]x"
            // does not.
            for (const Header &h : ReadHeaders)
                if (line.size() == qsizetype(std::strlen(h.Text)) && startsUpper(line, h.Text)) {
                    F.PartKind = h.Kind;
                    known = header = true;
                    break;
                }
            if (header)
                continue;
        } else if (first == '.' && startsUpper(line, ".DISTRICT_")) {
            F.PartKind = mpkDistrict;
            F.Keys << QStringLiteral(".DISTRICT");
            // At most three bytes after the ten of ".DISTRICT_" are taken: ".DISTRICT_0421" gives
            // "042", ".DISTRICT_7" gives "7".
            addValue(F, trimmedAnsi(line.sliced(10, std::min<qsizetype>(3, line.size() - 10))));
            F.LineCount = 1;
            return true;
        }
        if (SkipLoose)
            continue;
        // A bracketed line of no known kind opens a block kept whole, header and "[END" line
        // included. PartKind stays mpkUndefined, so writing adds no second header or end.
        if (F.LineCount > 0 || line.contains('[')) {
            addKeyValue(F, start, end);
            if (startsUpper(line, "[END"))
                return true;
            continue;
        }
        F.Others << fromAnsi(line.data(), line.size());
    }
    // Reached at the end of the file, even inside an unclosed record; loose lines after the last
    // record are then still in Others.
    return false;
}

bool WriteMPRecord(TMPFile &F)
{
    if (!F.OutOpen)
        return false;
    for (const QString &o : std::as_const(F.Others))
        putLine(F, o);
    if (F.PartKind == mpkDistrict && F.LineCount == 1 && F.Keys.value(0) == u".DISTRICT") {
        putLine(F, QStringLiteral(".DISTRICT_") + F.Values.value(0));
        return true;
    }
    const char *head = nullptr, *end = nullptr;
    headerOf(F.PartKind, head, end);
    if (head)
        putLine(F, QLatin1String(head));
    // Keys and Values must be equally long. Keys were upper-cased and both sides trimmed on
    // reading, so "Label = x" comes out as "LABEL=x".
    for (qsizetype i = 0; i < F.Keys.size(); ++i)
        putLine(F, F.Keys[i].isEmpty() ? F.Values[i] : F.Keys[i] + u'=' + F.Values[i]);
    if (end)
        putLine(F, QLatin1String(end));
    return true;
}

void CloseMPFile(TMPFile &F)
{
    F = TMPFile();
}
