#pragma once

// The polyline: a line or bus drawn through a list of points, optionally
// closed and filled, with an outline, a dash style and a text repeated along
// it; also the frame of a drawing sheet. Its points and their tags are stored
// in the custom stream property "Points".

#include "elements/model/Line.h"
#include "foundation/VexTypes.h"

#include <array>
#include <vector>

// A point of the line, or a point of the hop drawn where it crosses another.
enum TPointTag { ptOrdinar, ptCrossArc };
using TAPointTag = std::vector<TPointTag>;
enum TPLAppointment { plaLine, plaBus };
// Paper formats: f0, then per series A, B, C and number 0..5 the portrait
// ("b") and the landscape ("a") format.
enum TFormatABC {
    f0,
    fA0b,
    fA0a,
    fA1b,
    fA1a,
    fA2b,
    fA2a,
    fA3b,
    fA3a,
    fA4b,
    fA4a,
    fA5b,
    fA5a,
    fB0b,
    fB0a,
    fB1b,
    fB1a,
    fB2b,
    fB2a,
    fB3b,
    fB3a,
    fB4b,
    fB4a,
    fB5b,
    fB5a,
    fC0b,
    fC0a,
    fC1b,
    fC1a,
    fC2b,
    fC2a,
    fC3b,
    fC3a,
    fC4b,
    fC4a,
    fC5b,
    fC5a
};
// Width and height in millimetres, indexed by TFormatABC.
extern const std::array<TPoint, fC5a + 1> PaperFormatSizes;

// The point of a hit segment nearer the mouse and where along it the mouse is.
struct TFindPointRec {
    int PointNo = -1;
    int Percent = 0;
};
enum TSectOrient { soMissing, soPoint, soHorz, soVert, soDiagonal };

// Draw the end and inner points of every polyline (the editor's switch).
extern bool ShowPoliPoints;

// What the "Points" text can hold.
constexpr int MaxStoredPoints = 9999;
constexpr int MaxStoredCoord = 999999;

class TMyPoliLine : public TMyCompLive
{
    VCL_DECLARE_CLASS(TMyPoliLine, TMyCompLive)
public:
    explicit TMyPoliLine(TComponent *AOwner);
    ~TMyPoliLine() override;

    // ---- published
    TPLAppointment Appointment() const { return FAppointment; }
    void SetAppointment(TPLAppointment Value);
    int BorderSize() const { return FBorderSize; }
    void SetBorderSize(int Value);
    TCommunState CommunState() const;
    void SetCommunState(TCommunState Value);
    int DopLine() const { return FDopLine; }
    void SetDopLine(int Value);
    int Size() const { return FSize; }
    void SetSize(int Value);
    int Size05() const { return FSize05; }
    bool Polygon_() const { return FPolygon_; }
    void SetPolygon_(bool Value);
    TPenStyle StyleLine() const { return TPenStyle(FStyle); }
    void SetStyleLine(TPenStyle Value) { SetStyleLineExt(TLineStyle(Value)); }
    TLineStyle StyleLineExt() const { return FStyle; }
    void SetStyleLineExt(TLineStyle Value);
    const QString &Litera() const { return FLitera; }
    void SetLitera(const QString &Value);
    bool Zerkalo() const { return FZerkalo; }
    void SetZerkalo(bool Value);
    TFormatABC FormatABC() const { return FFormatABC; }
    void SetFormatABC(TFormatABC Value);

    // ---- public
    int Count() const { return FCount; }
    const TAPoint &Points() const { return FAPoint; }
    // The points at 100 %, as the last SaveInitValues kept them.
    const TAPoint &InitPoints() const { return FAPointInit; }
    const TAPointTag &PointTags() const { return FAPointTag; }
    int CrossArcCount() const { return FCrossArc; }
    int LineNo() const { return FLineNo; }
    // Set on the temporary polyline laid over the canvas while a line is drawn.
    bool CreateFlag = false;
    // Kept for other code; used by nothing here.
    int My_Size = 0;
    TAPoint My_APoint;

    // ---- point list (indexes from 0)
    void Add(const TPoint &APoint, TPointTag PointTag = ptOrdinar);
    void Insert(int Index, const TPoint &Point, TPointTag PointTag = ptOrdinar);
    void Delete(int Index);
    void Clear();
    TPoint GetAPoint(int Index) const;
    void SetAPoint(int Index, const TPoint &Value);
    TPointTag GetAPointTag(int Index) const;
    void SetAPointTag(int Index, TPointTag Value);
    TPoint GetOrdinarPoint(int Index) const;
    int SectionCount() const;
    TRect GetSectBoundsRect(int Index) const;
    TSectOrient GetSectOrient(int Index) const;
    int EqualsCount(int PointNo) const;
    int NextEqual(int PointNo) const;
    // Hit test of the segments (element coordinates); sets LineNo.
    void IsMyLine(const TPoint &Point);
    // Where on the segment of the last IsMyLine the mouse is.
    TFindPointRec FindPoint(int X, int Y) const;
    // Joins a polyline whose end touches an end of this one; the other one
    // stays unchanged.
    bool MergeWith(const TMyPoliLine *APolyline);

    // ---- geometry
    // Lays the picture and the bounds out around the points.
    void SetRect();
    void ReCalc(const TPoint &BPoint);

    // ---- the "Points" text
    // Throws EWriteError when the points do not fit the text (more than
    // MaxStoredPoints points, a coordinate outside 0..MaxStoredCoord).
    static QString PointsToString(const TAPoint &ArrPoints, const TAPointTag *ArrPointsTag);
    QString PointsToStringSelf() const { return PointsToString(FAPoint, &FAPointTag); }
    // Replaces the points by those of a "Points" text; never fails.
    void StringToPoints(const QString &Str);
    // Parses a "Points" text (any of the three layouts).
    static void ParsePointsString(const QString &Str, TAPoint &ArrPoints, TAPointTag &ArrPointsTag);
    static QString APointsToString(const TAPoint &ArrPoints);
    QString APointsToStringSelf() const { return APointsToString(FAPoint); }

    // ---- overrides
    void DefineProperties(TFiler *Filer) override;
    void CopyStreamData(const TMyControl *From) override;
    void Assign(const TPersistent *Source) override;
    int MyKind() const override { return FAppointment == plaBus ? 16 : 15; }
    void GetStatusHint(QString &S) override;
    void Paint() override;
    void SetDirection(TDirection Value) override { (void)Value; }
    void SetSelectTMA(bool Value) override;
    void RestoreInitValues(TPoint Offs) override;
    void SaveInitValues(TPoint Offs) override;
    void MirrorLeftRight() override;
    void MirrorTopBottom() override;
    using TMyCompLive::hvType;
    ThvType hvType(TDirection Value) const override
    {
        (void)Value;
        return hvNo;
    }
    TRect GetPictRectBord() override;
    void UpdatePictBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    QString GetValueLabel(double AValue) override;
    void ChangeScale(int M, int D) override;
    bool AdjustBounds() override;
    void Loaded() override;

protected:
    void CMHitTest(TMessage &Message) override;

private:
    void SetCount(int N);
    void AppendPoint(const TPoint &P, TPointTag Tag);
    void InsertPoint(int Index, const TPoint &P, TPointTag Tag);
    void FitPoint(const TPoint &P);
    int clampIndex(int Index) const;
    void PaintLitera(TVexCanvas *C, const TAPoint &Pts, TColor StateColor);
    void setSearchFramePen(TPen *Pen);

    int FSize05 = 2;
    TAPoint FAPoint;
    TAPointTag FAPointTag;
    TAPoint FAPointInit;
    int FCount = 0;
    int FCrossArc = 0;
    int FLineNo = -1;
    int FSize = 5;
    int FSizeInit = 5;
    int FBorderSize = 1;
    int FDopLine = 0;
    bool FZerkalo = false;
    TFormatABC FFormatABC = f0;
    bool FPolygon_ = false;
    TLineStyle FStyle = lsSolid;
    TPLAppointment FAppointment = plaLine;
    QString FLitera;
};

// The edge of a closed polygon nearest P when P lies inside it, -1 otherwise.
int PolygonHitEdge(const TPoint &P, const TAPoint &Points);

// Names the enumerations of the unit and registers TMyPoliLine with its
// published properties; call after registerLine().
void registerMyPoliLine();
