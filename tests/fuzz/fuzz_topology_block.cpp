// The topology block (local .tpg file, or MAP.TOPOLOGY from the server) read
// onto a canvas holding the numbered elements it names, then written back,
// checked and used for a chain the way the editor uses it after an open.

#include "SchemeFuzz.h"

#include "elements/kinds/Off_knf.h"
#include "elements/kinds/Trans_2.h"
#include "elements/model/Line.h"
#include "topology/Topology.h"

#include <QDir>

namespace
{

// The elements are created with the canvas as owner, and Elements holds plain pointers in order of
// creation. The bus with URI 1 is therefore at the front, which the fuzz entry relies on.
struct TTopoScheme {
    std::unique_ptr<TMSB> Box = fuzz::newCanvas();
    std::vector<TMyComponent *> Elements;

    // Bounds are set twice. The picture may start at an offset inside the element, so the second
    // call subtracts that offset to bring the picture itself to x, y. With a PctLeft of 3 and x =
    // 90, the element goes to 87 and its picture to 90.
    template <class T> T *place(int uri, int x, int y, int w, int h)
    {
        auto *e = new T(Box.get());
        e->SetParent(Box.get());
        e->SetBounds(x, y, w, h);
        e->SetPictBounds(0, 0, w, h);
        e->SetBounds(x - e->PctLeft(), y - e->PctTop(), e->Width(), e->Height());
        e->SetURI(uri);
        Elements.push_back(e);
        return e;
    }
    // A line is one pixel thick. Its picture bounds and position are set again after the shape, so
    // the offsets used are those read once the shape is in place.
    TLine *line(int uri, int x, int y, int len, bool horz, bool bus = false)
    {
        const int w = horz ? len : 1, h = horz ? 1 : len;
        TLine *l = place<TLine>(uri, x, y, w, h);
        l->SetShape(horz ? (bus ? ltHorizontalB : ltHorizontalA) : (bus ? ltVerticalB : ltVerticalA));
        l->SetPictBounds(0, 0, w, h);
        l->SetBounds(x - l->PctLeft(), y - l->PctTop(), l->Width(), l->Height());
        return l;
    }

    // A bus, a feeder through a breaker, a transformer and a polyline: every
    // kind of section and join the builder makes.
    TTopoScheme()
    {
        line(1, 0, 0, 300, true, true);
        line(2, 100, 1, 100, false);
        auto *k = place<TOff_Knife>(3, 90, 100, 20, 20);
        k->SetOwnValue(1);
        line(4, 100, 120, 60, false);
        auto *t = place<TTrans_2>(5, 90, 180, 20, 40);
        t->SetVoltage(110000);
        line(6, 100, 219, 80, false);
        auto *p = new TMyPoliLine(Box.get());
        p->SetParent(Box.get());
        for (const TPoint &pt : {TPoint(100, 299), TPoint(250, 299), TPoint(250, 0)})
            p->Add(TPoint(pt.X - p->Left(), pt.Y - p->Top()));
        p->SetURI(7);
        Elements.push_back(p);
        line(8, 400, 50, 100, true); // alone
    }
};

void putInt(QByteArray &b, std::int32_t v)
{
    // Lowest byte first, whatever the byte order of the machine. The shift works on the unsigned
    // value, so negative numbers give their two's complement bytes. 0x0000A5A5 becomes A5 A5 00
    // 00.
    for (int i = 0; i < 4; ++i)
        b.append(char(std::uint8_t(std::uint32_t(v) >> (8 * i))));
}

void putRect(QByteArray &b, const TRect &r)
{
    for (int v : {r.Left, r.Top, r.Right, r.Bottom})
        putInt(b, v);
}

// The block of the older version (rectangle before position, no padding);
// the reader rebuilds the joins that version lacks.
QByteArray olderBlock(const TTopology &t)
{
    QByteArray b("TPG\x10", 4);
    putInt(b, std::int32_t(t.size()));
    for (const TTopoItem &it : t) {
        // An item without an element is written as number 0 with nothing after it, so the next
        // item follows at once.
        putInt(b, it.Resource ? it.Resource->URI() : 0);
        if (!it.Resource)
            continue;
        putInt(b, it.SectionCount);
        // The layout holds as long as SectionCount equals the size of Sections, since the count is
        // written from one and the entries from the other.
        for (const TTopoSection &s : it.Sections) {
            putRect(b, s.TopoArea.Rect);
            b.append(char(s.TopoArea.LinePosition));
            putInt(b, s.JoinCount);
            for (int j = 0; j < s.JoinCount; ++j) {
                putInt(b, s.JoinResources[std::size_t(j)]->URI());
                putInt(b, s.JoinSections[std::size_t(j)]);
                putRect(b, s.JoinPlaces[std::size_t(j)]);
                b.append(char(s.JoinTopoSigns[std::size_t(j)].toInt()));
            }
        }
    }
    putInt(b, 0x0000A5A5);
    return b;
}

} // namespace

std::vector<QByteArray> FuzzSeeds()
{
    TTopoScheme s;
    s.Box->BuildTopo();
    std::vector<QByteArray> out;
    QByteArray b;
    // Both seeds describe the same built topology, one in each layout.
    if (s.Box->Topology()->SaveTopology(b)) {
        out.push_back(b);
        out.push_back(olderBlock(s.Box->Topology()->Items()));
    }
    return out;
}

QStringList FuzzDictionary()
{
    // Entries with zero bytes need the explicit length, or the text would end at the first zero.
    // The last three are 1, 8 and 9 in the byte order of putInt. Taken as element numbers, 8 is
    // the highest in the scheme and 9 names nothing.
    return {fuzz::quoted("TPG\x11"),
            fuzz::quoted("TPG\x10"),
            fuzz::quoted(QByteArray("\xa5\xa5\x00\x00", 4)),
            fuzz::quoted(QByteArray("\x01\x00\x00\x00", 4)),
            fuzz::quoted(QByteArray("\x08\x00\x00\x00", 4)),
            fuzz::quoted(QByteArray("\x09\x00\x00\x00", 4))};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QByteArray block(reinterpret_cast<const char *>(Data), qsizetype(Size));
    // A new scheme for each input, so topology and colours left by one block cannot affect the
    // next.
    TTopoScheme s;
    TSchemeTopology &topo = *s.Box->Topology();
    qsizetype pos = 0;
    QString error;
    if (!topo.ReadTopology(block, pos, error))
        return 0;
    QByteArray again;
    topo.SaveTopology(again);
    int errors = 0, remarks = 0;
    topo.CheckTopo(QDir(fuzz::workDir()).filePath(QStringLiteral("topology.log")), errors, remarks);
    for (TMyComponent *e : s.Elements) {
        std::vector<TMyComponent *> lines;
        std::vector<int> sections;
        topo.FindLines(e, lines, sections);
        TMyComponent *b1 = nullptr, *b2 = nullptr, *m1 = nullptr, *m2 = nullptr;
        topo.GetRelBus(e, b1, b2, m1, m2);
        TElectricParams uipq;
        topo.GetUIPQ(e, uipq);
    }
    TMyComponent *feed = s.Elements.front();
    // The chain starts on the bus, five pixels in from its left end. It is refreshed and painted
    // while shown, and hidden after that.
    topo.ShowChain(feed, TPoint(feed->PctLeft() + 5, feed->PctTop()), chpAll, TopoColorChain, TopoColorBreak);
    topo.RefreshChain(false);
    fuzz::paintScheme(s.Box.get());
    topo.HideChain();
    return 0;
}
