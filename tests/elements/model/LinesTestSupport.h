#pragma once

// Lines, polylines and points: registrations, a streamable root that holds
// elements, stream round trips and a colour list with distinct state colours.

#include "ElementTestSupport.h"
#include "elements/model/Line.h"
#include "elements/model/MyPoint.h"
#include "elements/model/MyPoliLine.h"
#include "platform/vcl/Streaming.h"

#include <memory>

// A root that writes and reads its owned elements as children.
class TLinesTestRoot : public TWinControl
{
    VCL_DECLARE_CLASS(TLinesTestRoot, TWinControl)
public:
    explicit TLinesTestRoot(TComponent *AOwner) : TWinControl(AOwner) {}
    void GetChildren(const TGetChildProc &Proc, TComponent *Root) override
    {
        (void)Root;
        for (int i = 0; i < ComponentCount(); ++i)
            Proc(Components(i));
    }
    TComponent *GetChildOwner() override { return this; }
};

inline const TMetaClass *TLinesTestRoot::StaticClass()
{
    static TMetaClass *mc = [] {
        static TMetaClass m("TLinesTestRoot", TWinControl::StaticClass());
        m.componentFactory = vcl_detail::componentFactoryFor<TLinesTestRoot>();
        return &m;
    }();
    return mc;
}

inline void registerLinesForTests()
{
    registerElementModel();
    registerLine();
    registerMyPoliLine();
    registerMyPoint();
    RegisterClass(TLinesTestRoot::StaticClass());
}

// Element colours: 0 red (on), 1 green (off), 2 blue (middle).
inline void setStateColors(TMyControlComp *e)
{
    ElementColorList->Clear();
    ElementColorList->AddColor(QStringLiteral("10 кВ"), RGBColor(255, 0, 0));
    ElementColorList->AddColor(QStringLiteral("отключено"), RGBColor(0, 255, 0));
    ElementColorList->AddColor(QStringLiteral("статика"), RGBColor(0, 0, 255));
    e->SetNColor1(0);
    e->SetNColor5(1);
    e->SetNColorMid(2);
    e->Perform(WM_SETCOLORS);
}

// The colour a line shows in each communication state, with setStateColors.
struct StateColourCase {
    TCommunState state;
    TColor color;
};
inline const StateColourCase StateColourCases[] = {{csClosed, RGBColor(0, 255, 0)},
                                                   {csPowered, RGBColor(0, 0, 255)},
                                                   {csOpened, RGBColor(255, 0, 0)},
                                                   {csUnknown, RGBColor(255, 0, 0)}};

inline QByteArray writeRoot(TComponent *root)
{
    TMemoryStream s;
    s.WriteComponent(root);
    return s.Bytes();
}

inline std::unique_ptr<TLinesTestRoot> readRoot(const QByteArray &bytes)
{
    auto root = std::make_unique<TLinesTestRoot>(nullptr);
    TMemoryStream s(bytes);
    s.ReadComponent(root.get());
    return root;
}

inline QString textOf(const QByteArray &bytes)
{
    return QString::fromLatin1(ObjectBinaryToText(bytes));
}
