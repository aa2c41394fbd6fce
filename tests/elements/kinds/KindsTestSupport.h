#pragma once

// Start-up registrations, colours, a scheme box on screen, renders and the
// stream round trip for the element kind tests.

#include "editor/MScrBx.h"
#include "elements/kinds/ElementKinds.h"
#include "elements/kinds/Baccid.h"
#include "elements/kinds/Bus_On_Grnd.h"
#include "elements/kinds/Current.h"
#include "elements/kinds/Ground.h"
#include "elements/kinds/Ksn_Earth.h"
#include "elements/kinds/Live.h"
#include "elements/kinds/LongOff.h"
#include "elements/kinds/MultiSwitch.h"
#include "elements/kinds/OffOn.h"
#include "elements/kinds/Off_Grnd.h"
#include "elements/kinds/Off_knf.h"
#include "elements/kinds/GISOn_Auto.h"
#include "elements/kinds/On_knife.h"
#include "elements/kinds/Prez.h"
#include "elements/kinds/Saccid.h"
#include "elements/kinds/ShOff_Grnd.h"
#include "elements/kinds/Telega.h"
#include "elements/kinds/Trans_2.h"
#include "elements/kinds/Trans_3.h"
// Transformers, generators, station symbols, figures, valves and tank.
#include "elements/kinds/Activat.h"
#include "elements/kinds/Bochka.h"
#include "elements/kinds/Bsk.h"
#include "elements/kinds/Cabel.h"
#include "elements/kinds/Dgk.h"
#include "elements/kinds/Figure.h"
#include "elements/kinds/Gate.h"
#include "elements/kinds/Gen1.h"
#include "elements/kinds/Gen2.h"
#include "elements/kinds/Ksn.h"
#include "elements/kinds/Motor.h"
#include "elements/kinds/Rvs.h"
#include "elements/kinds/Trans_C.h"
#include "elements/kinds/Trans_LR.h"
#include "elements/model/MyControl_Stream.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "foundation/VexTypes.h"
#include "foundation/vexClasses.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

// A scheme root that writes the elements it owns, in creation order (the
// scheme box itself does not list its children for the writer yet).
class TKindsScheme : public TMSB
{
    VCL_DECLARE_CLASS(TKindsScheme, TMSB)
public:
    // Out of design state, as a scheme is shown for viewing; the tests that
    // need the editor's state switch it on per element.
    explicit TKindsScheme(TComponent *owner) : TMSB(owner) { SetDesigning(false, false); }
    void GetChildren(const TGetChildProc &Proc, TComponent *Root) override
    {
        for (int i = 0; i < ComponentCount(); ++i)
            if (Components(i)->Owner() == Root)
                Proc(Components(i));
    }
};
inline VCL_IMPLEMENT_CLASS(TKindsScheme)

    // Colour indexes of the test colour list.
    enum {
        ciOn = 0,
        ciOff = 1,
        ciNotNorm = 2,
        ciBlink = 3,
        ciBlue = 4,
        ciYellow = 5
    };
constexpr TColor TestOn = 0x0000C8;      // red 200
constexpr TColor TestOff = 0x007800;     // green 120
constexpr TColor TestNotNorm = 0xC800C8; // magenta
constexpr TColor TestBlink = 0x00C8C8;   // olive
constexpr TColor TestBlue = 0xC80000;
constexpr TColor TestYellow = 0x00FFFF;

inline void registerKindsForTests()
{
    registerClassesUnit();
    registerGraphics();
    registerControls();
    registerMyControl();
    registerMyComp();
    registerMyScrollBox();
    registerMScrBx();
    RegisterClass(TKindsScheme::StaticClass());
    registerElementKinds();
    ElementColorList->Clear();
    ElementColorList->AddColor(QStringLiteral("10 кВ"), TestOn);
    ElementColorList->AddColor(QStringLiteral("Отключено"), TestOff);
    ElementColorList->AddColor(QStringLiteral("Ненорм"), TestNotNorm);
    ElementColorList->AddColor(QStringLiteral("Мигание"), TestBlink);
    ElementColorList->AddColor(QStringLiteral("110 кВ"), TestBlue);
    ElementColorList->AddColor(QStringLiteral("35 кВ"), TestYellow);
}

inline QString colorName(TColor c)
{
    return QStringLiteral("$%1").arg(quint32(c), 8, 16, QLatin1Char('0'));
}

inline TColor pixelAt(const QImage &img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return RGBColor(qRed(p), qGreen(p), qBlue(p));
}

// The scheme box, shown offscreen, 400 x 300, white.
inline std::unique_ptr<TKindsScheme> makeBox()
{
    auto box = std::make_unique<TKindsScheme>(nullptr);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->resize(400, 300);
    box->show();
    QApplication::processEvents();
    box->SetColor(clWhite);
    return box;
}

// Places a new element of T at (x, y) on the box with on/off colour indexes.
template <class T> T *place(TMyScrollBox *box, int x, int y, const char *name = nullptr)
{
    auto *e = new T(box);
    if (name)
        e->SetName(QString::fromLatin1(name));
    // As the palette places it: the picture inside the border.
    const int D = ElementBorderWidth;
    e->SetPictBounds(D, D, e->PctWidth(), e->PctHeight());
    e->SetBounds(x, y, e->Width(), e->Height());
    e->SetParent(box);
    e->SetNColor1(ciOn);
    if constexpr (std::is_base_of_v<TMyCompLive, T>)
        e->SetNColor5(ciOff);
    return e;
}

// A colour probe at a point of the element's own coordinates.
inline TColor probe(TMyScrollBox *box, TMyControl *e, int x, int y)
{
    return pixelAt(box->ClientImage(), e->Left() + x, e->Top() + y);
}

inline QByteArray writeScheme(TComponent *root)
{
    TMyMemoryStream s;
    s.MyWriteComponentRes(QStringLiteral("TMSB"), root);
    return s.Bytes();
}

inline std::unique_ptr<TKindsScheme> readScheme(const QByteArray &bytes)
{
    auto root = std::make_unique<TKindsScheme>(nullptr);
    TMyMemoryStream s;
    s.SetBytes(bytes);
    s.MyReadComponentRes(root.get());
    return root;
}

inline QString schemeText(const QByteArray &bytes)
{
    TMemoryStream in, text;
    in.SetBytes(bytes);
    ObjectResourceToText(&in, &text);
    return QString::fromUtf8(text.Bytes());
}

// The construction defaults every kind is checked against.
struct KindDefaults {
    int Tag;
    const char *Caption;
    int PctWidth, PctHeight;
    TMyKindFlags Flags;
    int AnchorCount;
    int Shape;
    TDirection Direction;
    ThvType HV;
};

inline void expectDefaults(TMyComponent *e, const KindDefaults &d)
{
    SCOPED_TRACE(e->ClassName().toStdString());
    EXPECT_EQ(e->MyTag_(), d.Tag);
    EXPECT_EQ(e->MyKind(), d.Tag);
    EXPECT_EQ(e->KindLabel(), QString::fromUtf8(d.Caption));
    EXPECT_EQ(e->PctWidth(), d.PctWidth);
    EXPECT_EQ(e->PctHeight(), d.PctHeight);
    // A new element is just its picture, at (0, 0): placing adds the border.
    EXPECT_EQ(e->PctLeft(), 0);
    EXPECT_EQ(e->PctTop(), 0);
    EXPECT_EQ(e->Width(), d.PctWidth);
    EXPECT_EQ(e->Height(), d.PctHeight);
    EXPECT_EQ(KindFlagsToStr(e->MyKindFlags()), KindFlagsToStr(d.Flags));
    EXPECT_EQ(e->AnchorPointCount(), d.AnchorCount);
    EXPECT_EQ(e->ShapeValue(), d.Shape);
    EXPECT_EQ(e->Direction(), d.Direction);
    EXPECT_EQ(e->TypeHV(), d.HV);
    // Every declared connection point is defined from the start.
    for (int i = 0; i < e->AnchorPointCount(); ++i)
        EXPECT_NE(e->GetAnchorPoint(i), NullPoint) << i;
}

// How many pixels of a colour lie in a rectangle of the element's own coordinates.
inline int countColor(TMyScrollBox *box, TMyControl *e, const TRect &r, TColor color)
{
    const QImage img = box->ClientImage();
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (pixelAt(img, e->Left() + x, e->Top() + y) == color)
                ++n;
    return n;
}

// Writes the scheme, reads it back and writes it again: the two writes must
// be byte for byte the same, and every element keeps its class, shape,
// picture and connection points. Returns the read scheme.
inline std::unique_ptr<TKindsScheme> expectRoundTrip(TComponent *box)
{
    const QByteArray first = writeScheme(box);
    auto back = readScheme(first);
    EXPECT_EQ(back->ComponentCount(), box->ComponentCount());
    for (int i = 0; i < std::min(back->ComponentCount(), box->ComponentCount()); ++i) {
        auto *a = dynamic_cast<TMyComponent *>(box->Components(i));
        auto *b = dynamic_cast<TMyComponent *>(back->Components(i));
        if (!a || !b) {
            ADD_FAILURE() << "not an element: " << i;
            continue;
        }
        SCOPED_TRACE(a->Name().toStdString());
        EXPECT_EQ(b->ClassName(), a->ClassName());
        EXPECT_EQ(b->MyKind(), a->MyKind());
        EXPECT_EQ(b->ShapeValue(), a->ShapeValue());
        EXPECT_EQ(b->Direction(), a->Direction());
        EXPECT_EQ(b->GetPictRect(), a->GetPictRect());
        EXPECT_EQ(b->KindFlagsStr(), a->KindFlagsStr());
        for (int k = 0; k < a->AnchorPointCount(); ++k)
            EXPECT_EQ(b->GetAnchorPoint(k), a->GetAnchorPoint(k));
    }
    EXPECT_EQ(writeScheme(back.get()), first);
    return back;
}

// Places an element in the editor's design state (shape changes resize).
template <class T> T *placeDesigning(TMyScrollBox *box, int x, int y, const QString &name)
{
    auto *e = new T(box);
    e->SetName(name);
    e->SetDesigning(true);
    e->SetBounds(x, y, e->Width(), e->Height());
    e->SetParent(box);
    e->SetNColor1(ciOn);
    if constexpr (std::is_base_of_v<TMyCompLive, T>)
        e->SetNColor5(ciOff);
    return e;
}

// What an element's paint calls, recorded on its own canvas (an element
// without a parent paints on no device, so only the record is made).
inline TCanvasRecording recordPaint(TMyControl *e)
{
    TCanvasRecording rec;
    TVexCanvas *c = e->DrawCanvas();
    c->SetRecording(&rec);
    e->Paint();
    c->SetRecording(nullptr);
    return rec;
}

inline int countOps(const TCanvasRecording &rec, const char *name)
{
    int n = 0;
    for (const TCanvasOp &op : rec)
        if (op.Name == QLatin1String(name))
            ++n;
    return n;
}

// Pixels of a colour in a square of half-size d around a point given as
// fractions of the element's picture (so one probe serves every zoom).
inline int colorNear(TMyScrollBox *box, TMyComponent *e, double fx, double fy, int d, TColor color)
{
    const TRect p = e->GetPictRect();
    const int x = p.Left + int(fx * p.Width()), y = p.Top + int(fy * p.Height());
    return countColor(box, e, TRect(x - d, y - d, x + d + 1, y + d + 1), color);
}
