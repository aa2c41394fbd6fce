#pragma once

// The drawing surface of the picture editor: paints the shape layers on a
// white canvas with a grid and rulers, creates shapes with the eight tools
// and edits them with the mouse and keys. Coordinates are canvas pixels,
// origin at the top-left corner of the picture (the rulers lie outside it).

#include "platform/core/Colors.h"
#include "properties/ShapeScript.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class TCanvas;

enum TShapeTool { tlNone, tlLine, tlRect, tlEllipse, tlArc, tlChord, tlPie, tlPolygon, tlPolyline };
// Which Shift key is down: Qt's modifiers do not tell them apart.
enum TShiftSide { shNone, shLeft, shRight };

// The labels of the status bar.
struct TShapeStatus {
    QString X, Y, X1, Y1, X2, Y2, Width, Height, Diagonal, Type;
};

// The arc, chord or pie drawn into a box from the radial through C to the
// radial through D; kind 0 arc, 1 chord, 2 pie. One helper for all three.
void DrawRadialFigure(TCanvas *C, TTypeFigure Type, TPoint A, TPoint B, TPoint PC, TPoint PD);

class TShapeCanvas : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RulerSize = 20;

    explicit TShapeCanvas(TShapePicture *Picture, QWidget *parent = nullptr);

    TShapePicture *Picture() const { return FPic; }
    // ---- what the window sets
    int CurLayer = 0;
    int ValueCount = 0;
    bool Snap = true;                     // "Сетка"
    std::vector<bool> LayerShown;         // per layer index; missing entries are shown
    std::array<TColor, 4> SymColors{};    // -1, -2, -3, -5 as chosen in the test panel
    TShapeAttrs Attrs;                    // given to new shapes
    std::function<void()> OnSelectionChanged; // current shape or multi-selection changed
    std::function<void(const TShapeStatus &)> OnStatus;
    std::function<void()> OnToolReleased;

    // ---- editing state
    TShapeTool Tool() const { return FTool; }
    void SetTool(TShapeTool Tool);
    int Current() const { return FCurrent; } // 1-based, 0 none
    const std::vector<int> &MultiSel() const { return FMultiSel; }
    bool Building() const { return FBuilding; }
    void SetShiftSide(TShiftSide Side) { FShift = Side; }
    TShiftSide ShiftSide() const { return FShift; }
    TShapeArray &Shapes();
    // Forgets the current shape (and with All the multi-selection and the
    // polygon being built).
    void ClearSelection(bool All);
    // The attributes of the current shape, or the drawing attributes.
    TShapeAttrs ShownAttrs() const;
    // Writes one attribute into the selection (and the drawing attributes).
    void ApplyAttrs(const TShapeAttrs &NewAttrs);
    void ResizePicture();

    // ---- mouse, in canvas pixels
    void MouseDown(TPoint P, bool Ctrl);
    void MouseMove(TPoint P);
    void MouseUp();

    // ---- commands
    void DeleteSelected();
    void DeleteLine(int LigneInd);
    void ToBack();
    void ToFront();
    void SortBySize();
    void SelectAll();
    void Unselect();
    void CopyObj();
    void Cut();
    void PasteObj(int dx, int dy);
    void Duplicate();
    void PasteAtPointer();
    void ShiftSelection(int dx, int dy);
    // The command of Ctrl+A, C, V, X or Z; false for another key.
    bool CtrlKey(int Key);
    bool HasSelection() const { return FCurrent > 0 || !FMultiSel.empty(); }
    static TShapeArray &Clipboard();

    // ---- painting
    TColor SetColor(int a) const;
    int SetWidth(int a) const;
    // The picture as the canvas shows it (grid, layers, selection).
    QImage Render() const;
    void DrawPicture() { update(); }
    // Off: every layer is painted anew on each repaint (the cache keeps the
    // layers below and above the current one; it gives the same pixels).
    void SetLayerCache(bool On) { FLayerCache = On; }

    // ---- geometry of hit testing
    static bool NearPoint(TPoint P, TPoint Q, int t);
    static bool NearLine(TPoint P, TPoint A, TPoint B, int t);
    static bool InEllipse(TPoint P, TPoint A, TPoint B, double lo = 0, double hi = 1);
    static bool InPolygon(TPoint P, const std::vector<TPoint> &V);
    static TPoint SnapPoint(TPoint P, int Step);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    enum TDrag { dsNone, dsA, dsB, dsC, dsD, dsVertex, dsMove };
    int tolerance(const TLigne &l) const;
    bool bodyHit(const TLigne &l, TPoint P) const;
    void paintLayer(TCanvas *C, const TShapeArray &Shapes, bool BuildingLast) const;
    void paintSelection(TCanvas *C) const;
    void paintShape(TCanvas *C, const TLigne &l, bool Building) const;
    void selectionChanged();
    void status();
    bool layerShown(int iL) const;
    void moveShape(TLigne &l, int dx, int dy, bool Vertices) const;
    // The shown layers in painting order.
    std::vector<int> paintOrder() const;
    void paintGrid(TCanvas *C) const;

    // What a cached image depends on besides its layers' shapes.
    struct TPaintKey {
        int Width = 0, Height = 0, GridStep = 0, Line1 = 0, Line2 = 0, Line3 = 0;
        std::array<TColor, 4> Sym{};
        bool operator==(const TPaintKey &) const = default;
    };
    struct TLayerImage {
        QImage Image; // null: nothing cached
        TPaintKey Key;
        std::vector<int> Layers;
        std::vector<TShapeArray> Shapes; // as they were painted
    };
    TPaintKey paintKey() const;
    bool cacheFits(const TLayerImage &Cache, const std::vector<int> &Layers) const;
    void fillCache(TLayerImage &Cache, const std::vector<int> &Layers, bool Grid) const;

    TShapePicture *FPic;
    TShapeTool FTool = tlNone;
    int FCurrent = 0;
    std::vector<int> FMultiSel;
    TDrag FDrag = dsNone;
    int FDragVertex = -1;
    TPoint FOrigin;
    bool FBuilding = false;
    TPoint FClick;
    bool FClickSnapped = false;
    TPoint FPointer;
    TShiftSide FShift = shNone;
    bool FLayerCache = true;
    // Grid and the layers painted before the current one; the layers after
    // it on a transparent image.
    mutable TLayerImage FUnder, FOver;
};
