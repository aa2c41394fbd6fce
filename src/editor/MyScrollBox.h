#pragma once

// The scheme box: the scrolling surface one scheme lives on. It owns the
// elements (light TControl children), paints them in z-order into a picture
// of its client area, each clipped to its bounds, repaints only the areas
// that were invalidated, routes the mouse to the topmost visible, enabled
// element under the pointer (or to the one holding the capture), and zooms
// them by its Scale in percent.

#include "elements/model/MyControl.h"
#include "platform/vcl/Controls.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <functional>
#include <memory>

class TVexCanvas;
class TMyScrollBox;

// Scroll bar of the box, over the Qt scroll bar: Range is the scrolled extent
// (scheme size), Position the scheme coordinate at the client's left or top.
class TBoxScrollBar : public TControlScrollBar
{
public:
    TBoxScrollBar(TMyScrollBox *box, Qt::Orientation orientation) : FBox(box), FOrientation(orientation) {}
    int Position() const override;
    void SetPosition(int Value) override;
    int Range() const override { return FRange; }
    void SetRange(int Value) override;
    bool Tracking() const override { return FTracking; }
    void SetTracking(bool Value) override;
    int Increment() const override { return FIncrement; }
    void SetIncrement(int Value) override;
    void updateQtBar();

private:
    TMyScrollBox *FBox;
    Qt::Orientation FOrientation;
    int FRange = 0;
    int FIncrement = 8;
    bool FTracking = true;
};

class TMyScrollBox : public QAbstractScrollArea, public TScrollingWinControl, public IMyScrollBox
{
    Q_OBJECT
    VCL_DECLARE_CLASS(TMyScrollBox, TScrollingWinControl)
public:
    // Own the box either through a Qt parent or through a component owner.
    explicit TMyScrollBox(TComponent *AOwner, QWidget *parent = nullptr);
    ~TMyScrollBox() override;

    // Zoom in percent; setting another value rescales every element.
    int Scale() const override { return FScale; }
    void SetScale(int Value);
    // Inner font of value displays; a change is sent to every child as WM_USER+106.
    TFont *FontIn() { return &FFontIn; }
    void SetFontIn(const TFont *Value) { FFontIn.Assign(*Value); }
    // Sends WM_SETCOLORS (WM_USER+104) to every child.
    void ColorChanged();
    // The 100 % font sizes kept for zooming.
    virtual void SaveInitValues(const TPoint &Offs);
    virtual void RestoreInitValues(const TPoint &Offs);

    TControlScrollBar *HorzScrollBar() override { return &FHorzBar; }
    TControlScrollBar *VertScrollBar() override { return &FVertBar; }
    using TScrollingWinControl::HorzScrollBar;
    using TScrollingWinControl::VertScrollBar;
    // The range follows the elements (their right and bottom edges).
    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool Value);

    // The drawing canvas of the box (client coordinates).
    TCanvas *Canvas() override;
    TVexCanvas *VexCanvas();

    // Painting.
    void InvalidateRect(const TRect &R, bool Erase = true) override;
    void RepaintRect(const TRect &R) override;
    void Invalidate() override;
    QPainter *BeginImmediatePaint(TControl *AControl, TControlCanvas *ACanvas) override;
    void EndImmediatePaint(TControlCanvas *ACanvas) override;
    // Paints what is pending and returns the picture of the client area.
    const QImage &ClientImage();
    // Paints the background and the children in z-order that meet Clip
    // (client coordinates) with a painter at the client origin.
    void PaintControls(QPainter &painter, const QRect &clip);
    // Paints the scheme area (X, Y, W, H) in scheme coordinates with its
    // top-left at the painter's origin (pictures and printing).
    void PaintTo(QPainter &painter, int X, int Y, int W, int H);
    // Area repainted by the last paint pass (tests and diagnostics).
    QRegion LastPaintedRegion() const { return FLastPainted; }

    // Mouse and capture.
    void SetCaptureControl(TControl *AControl) override;
    TControl *MouseControl() const { return FMouseControl; }

    TPoint ClientOrigin() const override;
    bool Showing() const override;

    TNotifyEvent OnScroll;
    // Status part of the hint of what is under the pointer (after "|").
    std::function<void(const QString &)> OnStatusHint;

    // Message numbers of the scheme box.
    static constexpr unsigned WM_SETCOLORS = WM_USER + 104;
    static constexpr unsigned WM_FONTINCHANGED = WM_USER + 106;

protected:
    // Zoom by M / D; only D = 100 (through Scale) does anything.
    void ChangeScale(int M, int D) override;
    // The box's own painting under the elements (the grid of the editor canvas).
    virtual void PaintWindow(QPainter &painter, const QRect &clip);
    void ControlInserted(TControl *AControl) override;
    void ControlRemoving(TControl *AControl) override;
    void FontChanged() override;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    friend class TBoxScrollBar;
    void renderPending();
    void flushImmediate();
    void ensureBackImage();
    void scheduleRangeUpdate();
    void updateRange();
    void routeMouse(unsigned msg, const QPoint &pos, Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);
    void trackMouseControl(TControl *c);
    void reportScroll();

    TBoxScrollBar FHorzBar{this, Qt::Horizontal};
    TBoxScrollBar FVertBar{this, Qt::Vertical};
    std::unique_ptr<TVexCanvas> FVexCanvas;
    TFont FFontIn;
    int FScale = 100;
    int FInitTxtFontSize = 0;
    int FInitPctFontSize = 0;
    bool FAutoScroll = true;
    bool FRangeUpdatePending = false;
    bool FInPaint = false;
    bool FFlushPending = false;
    int FLastHorz = 0;
    int FLastVert = 0;

    QImage FBack;   // the client area as last painted
    QRegion FDirty; // areas of FBack to paint again
    QRegion FLastPainted;
    QPainter FImmediatePainter;
    TControlCanvas *FImmediateCanvas = nullptr;
    QRect FImmediateRect;
    TControl *FMouseControl = nullptr;
};

void registerMyScrollBox();
