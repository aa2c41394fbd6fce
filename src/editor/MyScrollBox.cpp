#include "editor/MyScrollBox.h"
#include "platform/vcl/ClassCast.h"

#include "editor/TuvakShape.h"
#include "elements/model/MyControl_Canvas.h"

#include <QScrollBar>

VCL_IMPLEMENT_CLASS(TMyScrollBox)
VCL_IMPLEMENT_CLASS(TMnemoGrid)
VCL_IMPLEMENT_CLASS(TScrollBarProps)

// ---------------------------------------------------------------------------
// TMyScrollBox

TMyScrollBox::TMyScrollBox(TComponent *AOwner, QWidget *parent)
    : QAbstractScrollArea(parent), TScrollingWinControl(AOwner)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
    SetAlign(alClient);
    SetColor(clBtnFace);
    SetParentColor(true); // the window's button face until a colour is chosen
    SetParentFont(false);
    TFont *f = Font();
    f->SetName(QStringLiteral("Courier New"));
    f->SetSize(8);
    f->SetStyle({fsBold});
    f->SetCharset(RUSSIAN_CHARSET);
    FFontIn.Assign(*f);
    FFontIn.OnChange = [this](TGraphicsObject *) { NotifyControls(WM_FONTINCHANGED); };
    // The frame is no element: it is kept out of the component list, so the
    // scheme stream and the element walks never meet it.
    FShape = std::make_unique<TTuvakShape>(nullptr);
    Shape = FShape.get();
    Shape->Pen()->SetWidth(4);
    Shape->SetParent(this);
    Shape->Hide();
}

TMyScrollBox::~TMyScrollBox()
{
    flushImmediate();
    // The elements go while the box is whole: they leave its child list and
    // give up their numbers.
    DestroyComponents();
    FResources.clear();
    FTopology.Drop(false);
    FGISMap.reset();
    FMouseControl = nullptr;
    if (FShape)
        FShape->SetParent(nullptr);
    Shape = nullptr;
    FShape.reset();
    Btmp.reset();
    if (FVexCanvas)
        FVexCanvas->ReleaseHandle();
}

TCanvas *TMyScrollBox::Canvas()
{
    return VexCanvas();
}

TVexCanvas *TMyScrollBox::VexCanvas()
{
    if (!FVexCanvas) {
        FVexCanvas = std::make_unique<TVexCanvas>(nullptr);
        static_cast<TControlCanvas &>(*FVexCanvas).SetControl(this);
    }
    return FVexCanvas.get();
}

TPoint TMyScrollBox::ClientOrigin() const
{
    const QPoint p = viewport()->mapToGlobal(QPoint(0, 0));
    return {p.x(), p.y()};
}

bool TMyScrollBox::Showing() const
{
    return isVisible();
}

void TMyScrollBox::ColorChanged()
{
    NotifyControls(WM_SETCOLORS);
}

void TMyScrollBox::FontChanged()
{
    TScrollingWinControl::FontChanged();
}

TMyControl *TMyScrollBox::FindMyComp(const QString &ATMA) const
{
    for (int i = 0; i < ComponentCount(); ++i) {
        auto *e = dynamic_cast<TMyControl *>(Components(i));
        if (e && e->TMA() == ATMA)
            return e;
    }
    return nullptr;
}

// ---- children

void TMyScrollBox::ControlInserted(TControl *AControl)
{
    // The editor keeps the elements of its canvas in design state, also
    // those that a scheme stream creates.
    if (IsDesigning() && !AControl->IsDesigning())
        AControl->SetDesigning(true);
    scheduleRangeUpdate();
}

void TMyScrollBox::ControlRemoving(TControl *AControl)
{
    if (FMouseControl == AControl)
        FMouseControl = nullptr;
    // A control leaving the box must not stay in the table of numbers; one
    // about to die gives its number up itself (WM_URIFREE), as when freed alone.
    if (auto *e = ClassCast<TMyComponent>(AControl); e && !e->IsDestroying()) {
        const int n = e->URI();
        if (n > 0 && n <= ResourceCount() && FResources[std::size_t(n - 1)] == e)
            freeResource(n);
    }
    scheduleRangeUpdate();
}

// ---------------------------------------------------------------------------
// The scheme

int TMyScrollBox::MnemoID() const
{
    bool ok = false;
    const int id = FNameBase.mid(2).toInt(&ok);
    return ok ? id : -1;
}

void TMyScrollBox::SetStatus(TMnemoStatus Value)
{
    if (Value == FStatus)
        return;
    FStatus = Value;
    if (Value == msInfo)
        DropTopology();
}
