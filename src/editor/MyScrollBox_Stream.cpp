// The box as the root of the scheme stream: the elements it writes, in what
// order and where, and its published properties.

#include "editor/MyScrollBox.h"

#include "platform/vcl/Streaming.h"

#include <algorithm>

void TMyScrollBox::ReadState(TReader *Reader)
{
    // However the reading ends, whatever it placed is painted.
    struct TPaintWhole {
        TMyScrollBox *Box;
        ~TPaintWhole() { Box->Invalidate(); }
    } paint{this};
    TScrollingWinControl::ReadState(Reader);
}

namespace
{

// Elements bound to map objects are made again by the map underlay.
bool isMapBound(const TComponent *c)
{
    for (const TMetaClass *m = c->ClassType(); m; m = m->ClassParent())
        if (m->ClassName() == QLatin1String("TGISComp") || m->ClassName() == QLatin1String("TGISCompLive"))
            return true;
    return false;
}

int levelTagKey(const TMyControl *c)
{
    return (c->MyLevel() << 16) | c->MyTag_();
}

} // namespace

bool TMyScrollBox::AcceptsStreamChild(TClass Cls) const
{
    return Cls->InheritsFrom(TMyControl::StaticClass());
}

void TMyScrollBox::GetChildren(const TGetChildProc &Proc, TComponent *Root)
{
    std::vector<TMyControl *> list;
    list.reserve(std::size_t(ComponentCount()));
    for (int i = 0; i < ComponentCount(); ++i) {
        auto *c = dynamic_cast<TMyControl *>(Components(i));
        if (!c || c->Owner() != Root || c->MyControlStyle().contains(mcsTemporary) || isMapBound(c))
            continue;
        list.push_back(c);
    }
    // Equal keys keep their order, so a scheme saved twice is written the same.
    std::stable_sort(list.begin(), list.end(), [](const TMyControl *a, const TMyControl *b) {
        return levelTagKey(a) < levelTagKey(b);
    });
    for (TMyControl *c : list)
        Proc(c);
}

void TMyScrollBox::WriteState(TWriter *Writer)
{
    // Children sit in client coordinates and the scroll position is not
    // stored: written scrolled, the scheme would open moved.
    const TPoint pos = ScrollPositions();
    if (pos == TPoint()) {
        TScrollingWinControl::WriteState(Writer);
        return;
    }
    FHorzBar.SetPosition(0);
    FVertBar.SetPosition(0);
    const auto restore = [&] {
        FHorzBar.SetPosition(pos.X);
        FVertBar.SetPosition(pos.Y);
    };
    try {
        TScrollingWinControl::WriteState(Writer);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TMyScrollBox::DefineProperties(TFiler *Filer)
{
    TScrollingWinControl::DefineProperties(Filer);
    // A written range is that of the elements written, whatever was moved
    // since the last update.
    if (FRangeUpdatePending || dynamic_cast<TWriter *>(Filer))
        updateRange();
    auto discard = [](TReader *r) { (void)r->ReadInteger(); };
    Filer->DefineProperty(
        QStringLiteral("HorzRange"), discard, [this](TWriter *w) { w->WriteInteger(FHorzBar.Range()); },
        true);
    Filer->DefineProperty(
        QStringLiteral("VertRange"), discard, [this](TWriter *w) { w->WriteInteger(FVertBar.Range()); },
        true);
}

void registerMyScrollBox()
{
    registerEnum<TMnemoStatus>("TMnemoStatus", {"msBoard", "msStation", "msInfo"});
    registerEnum<TMapLevel>("TMapLevel", {"ml0", "ml1", "ml2", "ml3", "ml4", "ml5", "ml6", "ml7"});
    registerEnum<TGISObjDrawKind>("TGISObjDrawKind", {"dkNone", "dkPolygon", "dkPolyline", "dkPoint"});
    publishProperties<TMnemoGrid>([](TPublisher<TMnemoGrid> &p) {
        p.integer("GridMain", &TMnemoGrid::GridMain, &TMnemoGrid::SetGridMain).defaultValue(5);
        p.integer("GridWidth", &TMnemoGrid::GridWidth, &TMnemoGrid::SetGridWidth).defaultValue(8);
        p.integer("GridHeight", &TMnemoGrid::GridHeight, &TMnemoGrid::SetGridHeight).defaultValue(8);
        p.integer("GridDWidth", &TMnemoGrid::GridDWidth, &TMnemoGrid::SetGridDWidth).defaultValue(0);
        p.integer("GridDHeight", &TMnemoGrid::GridDHeight, &TMnemoGrid::SetGridDHeight).defaultValue(0);
        p.color("GridColorB", &TMnemoGrid::GridColorB, &TMnemoGrid::SetGridColorB).defaultValue(0x707070);
        p.color("GridColorS", &TMnemoGrid::GridColorS, &TMnemoGrid::SetGridColorS).defaultValue(0x101010);
    });
    publishProperties<TScrollBarProps>([](TPublisher<TScrollBarProps> &p) {
        using S = TScrollBarProps;
        p.integer("ButtonSize", &S::ButtonSize, &S::ButtonSize).defaultValue(0);
        p.color("Color", &S::Color, &S::Color).defaultValue(clBtnHighlight);
        p.integer(
             "Increment", [](const S *s) { return s->Bar()->Increment(); },
             [](S *s, int v) { s->Bar()->SetIncrement(v); })
            .defaultValue(8);
        p.integer("Margin", &S::Margin, &S::Margin).defaultValue(0);
        p.boolean("ParentColor", &S::ParentColor, &S::ParentColor).defaultValue(1);
        // The box keeps the range and position itself: read, not written.
        p.integer(
             "Position", [](const S *s) { return s->Bar()->Position(); },
             [](S *s, int v) { s->Bar()->SetPosition(v); })
            .notStored();
        p.integer(
             "Range", [](const S *s) { return s->Bar()->Range(); }, [](S *, int) {})
            .notStored();
        p.boolean("Smooth", &S::Smooth, &S::Smooth).defaultValue(0);
        p.integer("Size", &S::Size, &S::Size).defaultValue(0);
        p.integer("ThumbSize", &S::ThumbSize, &S::ThumbSize).defaultValue(0);
        p.boolean(
             "Tracking", [](const S *s) { return s->Bar()->Tracking(); },
             [](S *s, bool v) { s->Bar()->SetTracking(v); })
            .defaultValue(0);
        p.boolean("Visible", &S::Visible, &S::Visible).defaultValue(1);
    });
    publishProperties<TMyScrollBox>([](TPublisher<TMyScrollBox> &p) {
        using B = TMyScrollBox;
        // The scrolling ancestor's properties come before the scroll box's own.
        p.object("HorzScrollBar", [](const B *b) { return const_cast<B *>(b)->HorzScrollBarProps(); });
        p.object("VertScrollBar", [](const B *b) { return const_cast<B *>(b)->VertScrollBarProps(); });
        p.enumeration("Align", &B::Align, &B::SetAlign).defaultValue(alClient);
        p.enumeration(
             "BorderStyle", [](const B *) { return bsNone; }, [](B *, TBorderStyle) {})
            .defaultValue(bsNone);
        // As the framework streams a scroll box: no default, so every colour
        // of its own (clBtnFace and clWindow too) is written while the
        // background does not follow the window.
        p.color("Color", &B::Color, &B::SetColor).noDefault().storedIf<B>([](const B *b) {
            return !b->ParentColor();
        });
        p.object("Font", [](const B *b) { return b->Font(); }).storedIf<B>([](const B *b) {
            return !b->ParentFont();
        });
        // "Стандартный цвет" of the scheme parameters: the background of the window.
        p.boolean(
             "ParentColor", [](const B *b) { return b->ParentColor(); },
             [](B *b, bool v) { b->SetParentColor(v); })
            .defaultValue(1);
        p.boolean(
             "ParentFont", [](const B *b) { return b->ParentFont(); },
             [](B *b, bool v) { b->SetParentFont(v); })
            .defaultValue(0);
        p.object("FontIn", [](const B *b) { return const_cast<B *>(b)->FontIn(); });
        p.integer(
             "Scale", [](const B *b) { return b->Scale(); }, [](B *b, int v) { b->SetScale(v); })
            .notStored()
            .range(0, 65535); // a zoom in percent is a 16-bit word
        p.object("Grid", [](const B *b) { return b->Grid(); });
        p.integer("HSP", &B::HSP, &B::SetHSP).notStored().range(-MaxStreamCoord, MaxStreamCoord);
        p.integer("VSP", &B::VSP, &B::SetVSP).notStored().range(-MaxStreamCoord, MaxStreamCoord);
        p.string("MnmName", &B::MnmName, &B::SetMnmName);
        p.string("MMenu1", &B::MMenu1, &B::SetMMenu1);
        p.string("MMenu2", &B::MMenu2, &B::SetMMenu2);
        p.boolean("ShowMnm", &B::ShowMnm, &B::SetShowMnm).notStored();
        p.enumeration("Status", &B::Status, &B::SetStatus).defaultValue(msStation);
        p.string("GISMapFileName", &B::GISMapFileName, &B::SetGISMapFileName);
        p.set("GISMapLevels", &B::GISMapLevels, &B::SetGISMapLevels).defaultSet(TMapLevels{ml0});
        p.integer("GISMapScale", &B::GISMapScale, &B::SetGISMapScale).defaultValue(500000);
        p.set("GISMapShow", &B::GISMapShow, &B::SetGISMapShow)
            .defaultSet(TGISObjDrawKinds{dkPolygon, dkPolyline});
        p.boolean("UseGISMap", &B::UseGISMap, &B::SetUseGISMap).defaultValue(0);
        p.boolean("UseNoParent", &B::UseNoParent, &B::SetUseNoParent).defaultValue(0);
    });
    RegisterClass(TMyScrollBox::StaticClass());
}
