// A printed scheme shows each symbol as the screen draws it, only larger:
// no edge, slot or text of an element may go missing on paper.

#include "OutputTestSupport.h"

#include "editor/SchemeClasses.h"
#include "elements/kinds/Current.h"
#include "elements/kinds/Live.h"
#include "elements/kinds/Off_knf.h"
#include "elements/kinds/Trans_2.h"
#include "elements/kinds/vexText.h"
#include "elements/model/Line.h"
#include "output/SchemePrint.h"


#include <cmath>
#include <cstdlib>

using namespace outputtest;

namespace
{

// 508 dots per inch are 20 per millimetre: a scheme pixel at a quarter
// millimetre is five printer pixels, so each screen pixel has a 5 x 5 block.
constexpr int Dpi = 508;
constexpr int Factor = 5;

struct TElementInk {
    int Ink = 0;     // pixels of the element that differ from the background
    int Changed = 0; // of those, pixels whose printed block shows another colour
    int Extra = 0;   // background pixels that print as ink
    QRect Box;       // where its ink lies, in screen pixels
};

int channelGap(QRgb a, QRgb b)
{
    return std::max(
        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The mean colour of the printed block under one screen pixel.
QRgb blockMean(const QImage &Print, int X, int Y)
{
    int r = 0, g = 0, b = 0;
    for (int dy = 0; dy < Factor; ++dy)
        for (int dx = 0; dx < Factor; ++dx) {
            const QRgb p = Print.pixel(X * Factor + dx, Y * Factor + dy);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
        }
    const int n = Factor * Factor;
    return qRgb(r / n, g / n, b / n);
}

// Whether a colour is found in the 3 x 3 neighbourhood of (X, Y) of an
// image, Pick reading one pixel: a smooth printed curve or an unhinted glyph
// may put an edge one screen pixel aside.
template <class Pick> bool nearby(const QRect &Area, int X, int Y, QRgb Colour, Pick pick)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (Area.contains(X + dx, Y + dy) && channelGap(pick(X + dx, Y + dy), Colour) <= 100)
                return true;
    return false;
}

// Whether the screen has ink at (X, Y) or next to it.
bool inkNear(const QImage &Screen, const QRect &Area, int X, int Y, QRgb Background)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (Area.contains(X + dx, Y + dy) && channelGap(Screen.pixel(X + dx, Y + dy), Background) > 40)
                return true;
    return false;
}

// Compares one element's rectangle of the screen with the printed page.
TElementInk compare(const QImage &Screen, const QImage &Print, const QRect &Area, QRgb Background,
                    QRect *PrintBox)
{
    TElementInk ink;
    QRect printed;
    const auto printAt = [&Print](int x, int y) { return blockMean(Print, x, y); };
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x) {
            const QRgb s = Screen.pixel(x, y);
            const QRgb p = blockMean(Print, x, y);
            if (channelGap(s, Background) > 40) {
                ++ink.Ink;
                ink.Box |= QRect(x, y, 1, 1);
                if (!nearby(Area, x, y, s, printAt))
                    ++ink.Changed;
            } else if (channelGap(p, Background) > 100 && !inkNear(Screen, Area, x, y, Background)) {
                ++ink.Extra;
            }
            if (channelGap(p, Background) > 40)
                printed |= QRect(x, y, 1, 1);
        }
    *PrintBox = printed;
    return ink;
}

struct PrintedSymbols : PrintFixture {
    struct TPlaced {
        const char *Name;
        TMyControl *Element;
        double Tolerance; // the share of its ink that may change: text is laid out unhinted on paper
    };
    std::vector<TPlaced> placed;

    void SetUp() override
    {
        PrintFixture::SetUp();
        registerSchemeClasses();
        ProgramPrinter().setResolution(Dpi);
        box->resize(420, 260);
        const int b = ElementBorderWidth;
        auto put = [&](const char *name, TMyControl *e, int left, int top, double tolerance = 0.02) {
            e->SetParent(box.get());
            e->SetBounds(left, top, e->Width(), e->Height());
            placed.push_back({name, e, tolerance});
            return e;
        };
        auto *bus = new TLine(box.get());
        bus->SetParent(box.get());
        bus->SetBounds(20, 20, 300 + 2 * b, 4 + 2 * b);
        bus->SetPictBounds(b, b, 300, 4);
        placed.push_back({"bus", bus, 0.02});
        auto *on = new TLive(box.get());
        on->SetShape(ltLiveVertical);
        on->SetOwnValue(1);
        put("breaker on", on, 40, 60);
        auto *off = new TLive(box.get());
        off->SetOwnValue(0);
        put("breaker off", off, 100, 60);
        auto *knife = new TOff_Knife(box.get());
        knife->SetOwnValue(1);
        put("disconnector", knife, 160, 60);
        put("transformer", new TTrans_2(box.get()), 220, 60);
        // Not bound to any parameter: it shows its own value.
        auto *value = new TCurrent(box.get());
        value->SetOwnValue(42.7);
        put("unbound value", value, 40, 150, 0.1);
        auto *text = new TvexText(box.get());
        text->Font()->SetSize(9);
        text->SetCaption(QStringLiteral("В-1 110"));
        put("text", text, 160, 150, 0.1);
        text->AdjustBounds();
        QApplication::processEvents();
    }

    // The scheme as the canvas shows it at 100 %.
    QImage screen() { return box->ClientImage().convertToFormat(QImage::Format_RGB32); }

    // The first sheet of the printed scheme, one image pixel per printer pixel.
    QImage printed(const QSize &Scheme)
    {
        answerDialog();
        answers.Queue(mrOk); // the sheet count question
        PrintMnemo(box.get(), QStringLiteral("EditMnemo"), QString());
        QTemporaryDir d;
        const QString base = d.filePath(QStringLiteral("p"));
        runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-f"), QStringLiteral("1"),
                 QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-x"), QStringLiteral("0"),
                 QStringLiteral("-y"), QStringLiteral("0"), QStringLiteral("-W"),
                 QString::number(Scheme.width() * Factor), QStringLiteral("-H"),
                 QString::number(Scheme.height() * Factor), QStringLiteral("-png"),
                 QStringLiteral("-singlefile"), pdf(), base});
        return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    }
};

} // namespace

TEST_F(PrintedSymbols, EverySymbolPrintsAsTheScreenDrawsIt)
{
    const QImage s = screen();
    const QRect scheme(0, 0, 330, 200);
    ASSERT_GE(s.width(), scheme.width());
    ASSERT_GE(s.height(), scheme.height());
    const QImage p = printed(scheme.size());
    ASSERT_EQ(p.size(), scheme.size() * Factor) << "the page was not rendered";
    const QRgb background = qRgb(255, 255, 255);
    for (const TPlaced &e : placed) {
        SCOPED_TRACE(e.Name);
        const TRect r = e.Element->BoundsRect();
        const QRect area = QRect(r.Left - 1, r.Top - 1, r.Width() + 2, r.Height() + 2) & scheme;
        QRect printBox;
        const TElementInk ink = compare(s, p, area, background, &printBox);
        ASSERT_GT(ink.Ink, 20) << "nothing drawn on the screen";
        EXPECT_LE(ink.Changed, ink.Ink * e.Tolerance)
            << ink.Changed << " of " << ink.Ink << " pixels print otherwise";
        EXPECT_LE(ink.Extra, ink.Ink * e.Tolerance) << ink.Extra << " pixels print where the screen has none";
        // The ink covers the same place: nothing cut off at an edge.
        EXPECT_LE(std::abs(printBox.left() - ink.Box.left()), 1);
        EXPECT_LE(std::abs(printBox.top() - ink.Box.top()), 1);
        EXPECT_LE(std::abs(printBox.right() - ink.Box.right()), 1);
        EXPECT_LE(std::abs(printBox.bottom() - ink.Box.bottom()), 1);
    }
    EXPECT_EQ(box->Scale(), 100);
}
