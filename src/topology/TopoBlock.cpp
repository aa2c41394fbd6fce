// The topology block stored beside a scheme (local .tpg file and MAP.TOPOLOGY):
// "TPG", a version byte, the item count, the items, the trailer 0x0000A5A5.
// All integers 32-bit little-endian. The block comes from outside, so every
// count is checked against the bytes that remain before anything is sized.

#include "topology/Topology.h"

#include "elements/model/MyComp.h"
#include "foundation/VexDialogs.h"
#include "platform/vcl/Controls.h"

#include <QtEndian>

#include <algorithm>

namespace
{
// Blocks are written with this version. On reading, a lower version selects the older section
// layout and the repair steps at the end of ReadTopology, while an equal or higher one is read in
// the present layout.
constexpr std::uint8_t currentVersion = 0x11;
constexpr std::int32_t trailer = 0x0000A5A5;
// Bytes of one stored join: URI 4, section number 4, rectangle 16, signs 1. The reader uses it to
// test a join count against the bytes left, so it must change together with what the writer puts
// out per join.
constexpr qsizetype joinSize = 25;
constexpr int maxCoord = 4 * MaxStreamCoord;

void putInt(QByteArray &out, std::int32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void putRect(QByteArray &out, const TRect &r)
{
    putInt(out, r.Left);
    putInt(out, r.Top);
    putInt(out, r.Right);
    putInt(out, r.Bottom);
}

// Carries the message for the user out of the nested reads. It does not derive from
// std::exception, so ReadTopology needs a catch clause of its own for it.
struct TBlockFail {
    QString Text;
};

// A forward cursor over the block. The length is checked before a byte is touched, and a short
// block throws the text passed by the caller, so the message tells what was being read. The array
// is held by reference and must outlive the reader.
class TBlockReader
{
public:
    TBlockReader(const QByteArray &b, qsizetype pos) : FData(b), FPos(pos) {}
    qsizetype remaining() const { return FData.size() - FPos; }
    qsizetype pos() const { return FPos; }
    // A start position beyond the end makes remaining() negative, which also fails this test.
    bool has(qsizetype n) const { return n >= 0 && remaining() >= n; }
    std::int32_t int32(const QString &failText)
    {
        if (!has(4))
            throw TBlockFail{failText};
        const std::int32_t v = qFromLittleEndian<std::int32_t>(FData.constData() + FPos);
        FPos += 4;
        return v;
    }
    std::uint8_t byte(const QString &failText)
    {
        if (!has(1))
            throw TBlockFail{failText};
        return std::uint8_t(FData[FPos++]);
    }
    // A rectangle of scheme coordinates: a value no scheme can hold (see
    // MaxStreamCoord; the scroll positions add at most as much again) marks
    // a damaged block, and would overflow the geometry that uses it.
    TRect rect(const QString &failText, const QString &rangeText)
    {
        TRect r;
        r.Left = int32(failText);
        r.Top = int32(failText);
        r.Right = int32(failText);
        r.Bottom = int32(failText);
        // The range is tested after the four values are read, so a truncated block reports
        // failText and a complete but absurd rectangle reports rangeText.
        for (int v : {r.Left, r.Top, r.Right, r.Bottom})
            if (v < -maxCoord || v > maxCoord)
                throw TBlockFail{rangeText};
        return r;
    }

private:
    const QByteArray &FData;
    qsizetype FPos;
};

// Also the message for data that ends early or an impossible item count, not just for a wrong
// trailer.
const QString noTrailer = QStringLiteral("Не обнаружен хвостовой маркер файла топологии");
QString noResource(int uri)
{
    return QStringLiteral("Не найден ресурс URI: ") + QString::number(uri);
}
QString badSections(int uri)
{
    return QStringLiteral("Неверное количество топологических секций. URI: ") + QString::number(uri);
}
QString badJoins(int uri)
{
    return QStringLiteral("Неверное количество соединений. URI: ") + QString::number(uri);
}
QString otherSections(int uri)
{
    return QStringLiteral("Количество топологических секций не совпадает со схемой. URI: ") +
           QString::number(uri);
}
QString badArea(int uri)
{
    return QStringLiteral("Неверные координаты топологической секции. URI: ") + QString::number(uri);
}
QString badPlace(int uri)
{
    return QStringLiteral("Неверные координаты соединения. URI: ") + QString::number(uri);
}
QString joinOutside(int uri, int joined)
{
    return QStringLiteral("Соединение с элементом вне топологии. URI: ") + QString::number(uri) +
           QStringLiteral(", URI соединения: ") + QString::number(joined);
}
QString badJoinSection(int uri, int joined)
{
    return QStringLiteral("Неверный номер секции соединения. URI: ") + QString::number(uri) +
           QStringLiteral(", URI соединения: ") + QString::number(joined);
}
} // namespace

// Collects the pieces in a separate array, so Out keeps its former content when saving fails and
// is otherwise appended to, not replaced.
bool TSchemeTopology::SaveTopology(QByteArray &Out) const
{
    QByteArray all;
    if (!SaveTopology([&all](const QByteArray &Piece) { all.append(Piece); }))
        return false;
    Out.append(all);
    return true;
}

// Hands the block to Put in pieces. False can come after some pieces were delivered, also when Put
// itself throws, so the receiver must discard what it got. An empty topology returns false without
// calling Put.
bool TSchemeTopology::SaveTopology(const std::function<void(const QByteArray &)> &Put) const
{
    constexpr qsizetype PieceSize = 64 * 1024;
    if (FTopology.empty())
        return false;
    try {
        QByteArray b;
        b.append("TPG", 3);
        b.append(char(currentVersion));
        putInt(b, std::int32_t(FTopology.size()));
        for (const TTopoItem &it : FTopology) {
            // Tested between items, so an item is not split over two pieces and a piece can exceed
            // 64 KB by up to one item's size. Should Put keep a copy of the array, Qt's implicit
            // sharing detaches it when b is reused.
            if (b.size() >= PieceSize) {
                Put(b);
                b.resize(0);
            }
            // An unusable slot is still written, as a single zero without a section count. The
            // item count in the header includes such slots, so leaving one out would make the
            // reader take the trailer for an item.
            if (!it.Resource || it.Resource->URI() <= 0 || it.SectionCount <= 0) {
                putInt(b, 0);
                continue;
            }
            putInt(b, it.Resource->URI());
            putInt(b, it.SectionCount);
            for (const TTopoSection &s : it.Sections) {
                b.append(char(s.TopoArea.LinePosition));
                // With the line position byte and the rectangle this makes the 20 bytes that the
                // reader expects as areaSize.
                b.append(reinterpret_cast<const char *>(s.TopoArea.Padding), 3);
                putRect(b, s.TopoArea.Rect);
                putInt(b, s.JoinCount);
                for (int j = 0; j < s.JoinCount; ++j) {
                    const TMyComponent *r = s.JoinResources[std::size_t(j)];
                    putInt(b, r ? r->URI() : 0);
                    putInt(b, s.JoinSections[std::size_t(j)]);
                    putRect(b, s.JoinPlaces[std::size_t(j)]);
                    b.append(char(s.JoinTopoSigns[std::size_t(j)].toInt()));
                }
            }
        }
        // The last piece goes out whatever its size, and it carries the trailer.
        putInt(b, trailer);
        Put(b);
        return true;
    } catch (...) {
        return false;
    }
}

// Parses into a local topology and installs it once the whole block has passed its checks. Pos is
// left alone until then. The former topology is dropped first, so a damaged block does not leave
// the old one in use.
bool TSchemeTopology::ReadTopology(const QByteArray &Block, qsizetype &Pos, QString &Error)
{
    TopoColors[TopoColorLast - TopoColorFirst] = TopoBackgroundColor(FHost.TopoBackColor());
    Drop();
    try {
        TBlockReader r(Block, Pos);
        const QString noHeader = QStringLiteral("Не обнаружен маркер начала файла топологии");
        if (!r.has(4) || Block.mid(Pos, 3) != QByteArrayLiteral("TPG"))
            throw TBlockFail{noHeader};
        // Steps over the marker and the version byte together. The value is not needed, and the
        // version is then picked out through Pos, which has not moved.
        r.int32(noHeader);
        const std::uint8_t version = std::uint8_t(Block[Pos + 3]);
        // For example, n = 10 needs at least 44 more bytes. The product is formed in 64 bits so
        // that a huge count cannot wrap round and pass the test.
        const std::int32_t n = r.int32(noTrailer);
        // Every item takes at least 4 bytes and the trailer 4 more.
        if (n < 0 || std::int64_t(n) * 4 + 4 > r.remaining())
            throw TBlockFail{noTrailer};
        const int elements = FHost.ResourceCount();
        // Turns a stored number, counted from 1, into an element of the host, counted from 0.
        // Zero, a negative number, one past the table or an empty place in the table throws, so
        // the callers get a non-null pointer.
        auto element = [&](std::int32_t uri) -> TMyComponent * {
            TMyComponent *e = uri > 0 && uri <= elements ? FHost.GetResource(uri - 1) : nullptr;
            if (!e)
                throw TBlockFail{noResource(uri)};
            return e;
        };
        // A rectangle of 16 bytes plus the line position byte gives 17; the present layout adds 3
        // bytes of padding.
        const qsizetype areaSize = version < currentVersion ? 17 : 20;
        // Slots beyond the element table can only be empty (an item there
        // names no element): none is allocated for them.
        TTopology t(static_cast<std::size_t>(std::min(n, elements)));
        // Runs over the stored count n, not the size of t, because empty slots past the element
        // table still occupy bytes before the trailer.
        for (std::int32_t k = 0; k < n; ++k) {
            const std::int32_t uri = r.int32(noTrailer);
            if (uri <= 0)
                continue;
            if (uri > n)
                throw TBlockFail{noResource(uri)};
            TMyComponent *e = element(uri); // also keeps uri within the slots
            // The slot follows from the URI, not from the place in the block, so items may come in
            // a different order. A repeated URI replaces the earlier item.
            TTopoItem &it = t[std::size_t(uri - 1)];
            it = TTopoItem();
            it.Resource = e;
            const std::int32_t sc = r.int32(badSections(uri));
            // A section takes at least its area and a join count: in the present layout 24 bytes,
            // so 3 sections need 72. This bounds the resize below.
            if (sc <= 0 || std::int64_t(sc) * (areaSize + 4) > r.remaining())
                throw TBlockFail{badSections(uri)};
            // The element in the drawing must have the same number of sections now, otherwise the
            // stored section numbers would point at other parts of it.
            if (sc != TopoSectionCount(it.Resource))
                throw TBlockFail{otherSections(uri)};
            it.SectionCount = sc;
            it.Sections.resize(std::size_t(sc));
            for (TTopoSection &s : it.Sections) {
                if (version < currentVersion) {
                    s.TopoArea.Rect = r.rect(noTrailer, badArea(uri));
                    s.TopoArea.LinePosition = TLinePosition(r.byte(noTrailer));
                } else {
                    s.TopoArea.LinePosition = TLinePosition(r.byte(noTrailer));
                    for (std::uint8_t &p : s.TopoArea.Padding)
                        p = r.byte(noTrailer);
                    s.TopoArea.Rect = r.rect(noTrailer, badArea(uri));
                }
                // The byte may hold a value outside the enumeration, which is reduced to lpUnknown
                // before other code chooses by it.
                if (s.TopoArea.LinePosition > lpDiagonal)
                    s.TopoArea.LinePosition = lpUnknown;
                // Zero joins are valid here, unlike zero sections. Four joins, for example,
                // require 100 remaining bytes.
                const std::int32_t jc = r.int32(badJoins(uri));
                if (jc < 0 || std::int64_t(jc) * joinSize > r.remaining())
                    throw TBlockFail{badJoins(uri)};
                s.JoinCount = jc;
                s.JoinResources.resize(std::size_t(jc));
                s.JoinSections.resize(std::size_t(jc));
                s.JoinPlaces.resize(std::size_t(jc));
                s.JoinTopoSigns.resize(std::size_t(jc));
                // Chain marks are not stored in the block. The array still needs one entry per
                // join, because the tracer indexes it with the same join number as the other four.
                s.JoinInChain.assign(std::size_t(jc), jcNotExamined);
                for (std::int32_t j = 0; j < jc; ++j) {
                    s.JoinResources[std::size_t(j)] = element(r.int32(noTrailer));
                    s.JoinSections[std::size_t(j)] = r.int32(noTrailer);
                    s.JoinPlaces[std::size_t(j)] = r.rect(noTrailer, badPlace(uri));
                    s.JoinTopoSigns[std::size_t(j)] = TTopoSigns::fromInt(r.byte(noTrailer));
                }
            }
        }
        if (r.int32(noTrailer) != trailer)
            throw TBlockFail{noTrailer};
        // A join must lead to a section the block holds.
        for (const TTopoItem &it : t)
            for (const TTopoSection &s : it.Sections)
                for (int j = 0; j < s.JoinCount; ++j) {
                    const TMyComponent *e = s.JoinResources[std::size_t(j)];
                    const int uri = e->URI();
                    const int sec = s.JoinSections[std::size_t(j)];
                    if (uri > n || t[std::size_t(uri - 1)].Resource != e)
                        throw TBlockFail{joinOutside(it.Resource->URI(), uri)};
                    if (sec < 0 || sec >= t[std::size_t(uri - 1)].SectionCount)
                        throw TBlockFail{badJoinSection(it.Resource->URI(), uri)};
                }
        // From here the new topology is in force. The recorded chain marks name slots of the
        // former one, so they are cleared with it.
        FTopology = std::move(t);
        FChainMarks.clear();
        // The position just behind the trailer, so the caller can go on reading data that follows
        // the block.
        Pos = r.pos();
        // These steps work on the member topology, not on t, and therefore come after the move.
        if (version < currentVersion) {
            JoinIsolatedElements();
            SplitLinesAtElements();
            SortJoins();
        }
        return true;
    } catch (const TBlockFail &f) {
        Error = f.Text;
    } catch (const std::exception &e) {
        Error = QString::fromUtf8(e.what());
    }
    Drop();
    return false;
}

// The variant that reports failure in a message box; ReadTopology itself just fills in the text.
// Without Pos, reading starts at byte 0.
bool TSchemeTopology::LoadTopology(const QByteArray &Block, qsizetype *Pos)
{
    qsizetype at = Pos ? *Pos : 0;
    QString error;
    const bool ok = ReadTopology(Block, at, error);
    if (Pos)
        *Pos = at;
    if (!ok)
        MessageDlgAtMouse(error, mtError, mbOKCancel, 0);
    return ok;
}

// Compares the stored section areas with those computed from the drawing now. An empty slot counts
// as matching, and joins are not compared. The rectangles must be equal exactly, so both callers
// run this inside RunAtFullScale.
bool TSchemeTopology::itemMatchesDrawing(const TTopoItem &Item) const
{
    if (!Item.Resource)
        return true;
    // A point deleted or added changes the count the block holds.
    if (Item.SectionCount != TopoSectionCount(Item.Resource))
        return false;
    for (int q = 0; q < Item.SectionCount; ++q) {
        TTopoArea now;
        TLinePoints lp;
        GetTopoArea(Item.Resource, q, now, lp);
        const TTopoArea &was = Item.Sections[std::size_t(q)].TopoArea;
        if (now.LinePosition != was.LinePosition || now.Rect != was.Rect)
            return false;
    }
    return true;
}

// The assignment inside the condition keeps the last result, and the return leaves just the lambda
// at the first mismatch. An empty topology counts as matching.
bool TSchemeTopology::MatchesDrawing() const
{
    bool same = true;
    FHost.RunAtFullScale([&] {
        for (const TTopoItem &it : FTopology)
            if (!(same = itemMatchesDrawing(it)))
                return;
    });
    return same;
}

// Checks the named elements alone. A URI without a slot is passed over: with 10 slots, 0 and 11 do
// not affect the result.
bool TSchemeTopology::MatchesDrawing(const std::vector<int> &URIs) const
{
    bool same = true;
    FHost.RunAtFullScale([&] {
        for (const int uri : URIs)
            if (uri >= 1 && uri <= int(FTopology.size()) &&
                !(same = itemMatchesDrawing(FTopology[std::size_t(uri - 1)])))
                return;
    });
    return same;
}
