#pragma once

// The print preview: one printer page divided into a square grid of numbered
// cells, each cell one printer sheet, with the picture of the whole scheme
// over it. Resizing the picture or dragging the grid lines gives the factor
// by which the print's scale changes (GetScale).

#include <QDialog>
#include <QFrame>
#include <QPicture>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QScrollArea;
class TPrintPreview_form;

enum TMathType { NoGrid, HorGrid, VertGrid };
struct TGridMathType {
    TMathType MathType = NoGrid;
    int X = 0, Y = 0;
};
// One cell of the grid: its right and bottom line, its size and its number.
struct TGridCell {
    int X = 0, Y = 0, W = 0, H = 0;
    int Number = 0;
};

// A panel with a canvas: the grid surface of the preview, and the frame of
// each picture.
class TPanelWithCanvas : public QFrame
{
    Q_OBJECT
public:
    explicit TPanelWithCanvas(QWidget *Parent = nullptr);
    std::function<void(TPanelWithCanvas *, QPainter &)> OnPaint;
    std::function<void(TPanelWithCanvas *)> OnMouseDown;
    std::function<void(TPanelWithCanvas *)> OnResize;
    bool ResizeSuspended = false;

    // The grid (the paint area only).
    std::vector<TGridCell> AArea;
    int pWidth = 0, pHeight = 0;
    int sWidth = 0, sHeight = 0;
    int Matrix = 1;
    TGridMathType StartPoint;
    bool MoveStarting = false;
    bool IsGrid = false;
    // Called after a drag of the grid lines changed the cells.
    std::function<void()> OnGridChanged;
    void PaintGrid(QPainter &p);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    TMathType lineAt(const QPoint &P, int &Coord) const;
};

enum TDragStyle {
    dsMove,
    dsSizeTopLeft,
    dsSizeTopRight,
    dsSizeBottomLeft,
    dsSizeBottomRight,
    dsSizeTop,
    dsSizeLeft,
    dsSizeBottom,
    dsSizeRight
};

// The move-and-resize handle laid over the picture.
class TStretchHandle : public QWidget
{
    Q_OBJECT
public:
    explicit TStretchHandle(QWidget *Parent = nullptr);
    void Attach(QWidget *ChildControl);
    void Detach();
    const std::vector<QPointer<QWidget>> &Attached() const { return FChildList; }
    QColor PrimaryColor = Qt::black;
    QColor SecondaryColor = QColor(0x80, 0x80, 0x80);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

private:
    TDragStyle styleAt(const QPoint &P) const;
    QPoint FDragOffset;
    TDragStyle FDragStyle = dsMove;
    bool FDragging = false;
    QRect FDragRect;
    std::vector<QPointer<QWidget>> FChildList;
};

class Tsingle_page
{
public:
    explicit Tsingle_page(TPrintPreview_form *form_parent) : parent_form(form_parent) {}
    ~Tsingle_page();
    void add_metafile(std::shared_ptr<QPicture> tm, const QRect &tr, const QRect &rr);
    int obj_count() const { return int(FMetafiles.size()); }
    std::vector<std::shared_ptr<QPicture>> FMetafiles;
    std::vector<QPointer<TPanelWithCanvas>> FControls;
    std::vector<QRect> FRects; // printer pixels
    TPrintPreview_form *parent_form;
};

class TPrintout
{
public:
    TPrintout();
    ~TPrintout();
    TPrintout(const TPrintout &) = delete;
    TPrintout &operator=(const TPrintout &) = delete;

    void ClearPrintBuff();
    int NewPage();
    // A picture at offsets in inches on page pagenum (-1 the current page).
    void add_metafile(int pagenum, std::shared_ptr<QPicture> tm, double ox, double oy);
    void AddSplitters(int kx, int ky);
    // The modal result of the form: 1 print, anything else not.
    int Preview();
    double GetScale() const;
    void DisplayPage(int Page);
    void rescale_objects(double scale, int page);
    void PagesRepaint();
    void PrinterSetupChanged();
    int PageCount() const { return int(FPages.size()); }
    Tsingle_page *Page(int Number) const { return FPages.at(std::size_t(Number - 1)).get(); }

    TPrintPreview_form *form() const { return Print_Preview.get(); }
    QPoint InputSize;
    QString Title = QStringLiteral("Предпросмотр печати");

private:
    friend class TPrintPreview_form;
    std::unique_ptr<TPrintPreview_form> Print_Preview;
    std::vector<std::unique_ptr<Tsingle_page>> FPages;
    int FCurrentPage = 0;
    int Flastpage = -1;
    double Flastscale = 0;
    // Device values of the printer and the screen.
    int FLogPixelsX = 0, FLogPixelsY = 0, FHorzRes = 1, FVertRes = 1;
    int FScreenPPI = 96;
};

class TPrintPreview_form : public QDialog
{
    Q_OBJECT
public:
    explicit TPrintPreview_form(TPrintout *Owner);
    ~TPrintPreview_form() override;
    double GetScaleByGrid() const;
    void PrintCommonView();
    void ResetScale();
    void FullButtonClick();
    void WidthButtonClick();

    QScrollArea *sb;
    QWidget *Panel1;
    TPanelWithCanvas *PaintArea;
    TStretchHandle *StretchHandle;
    QPushButton *bbPrint, *bbCommonViewPrint, *bbResetScale, *bbClose;
    int PageDisplaying = 1;
    bool fullmode = true;

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    TPrintout *PrintOut;
};
