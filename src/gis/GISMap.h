#pragma once

// The map control drawn under a scheme: it owns the map objects read from
// Polish-format files (or the binary map stream), projects them at its
// Scale, draws the part of the map visible in its scrolling parent into a
// frame the size of the desktop and finds the object under the pointer.

#include "gis/GISObjInfo.h"
#include "gis/GIS_Utils.h"
#include "platform/vcl/Controls.h"

#include <QImage>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TGISMapStream;
class TCanvas;
class QPainter;

enum TGISObjState { gosVisible, gosMyDrawSet };
using TGISObjStates = TSetOf<TGISObjState>;
enum TControlType { ctNode, ctCommun };
enum TShowObjectLabel { solNone, solSelected, solAll };

struct TGIS_OBJECT {
    virtual ~TGIS_OBJECT() = default;
    int Kind = 0;
    TGISObjDrawKind DrawKind = dkNone;
    int DrawIdx = 0;
    int ObjNum = -1;
    int OwnNum = -1;
    int FileIdx = 0;
    int FilePos = 0;
    QString MyLabel;
    QString StreetDesc;
    int CityIdx = -1;
    int DistrictNum = -1;
    TMapLevels Levels;
    PDrawSet lpDrawSet = nullptr;
    TGISObjStates State;
    TPoint DrawOffset;
    // The set of an object that looks unlike its kind (MakeOwnDrawSet).
    std::unique_ptr<TDrawSet> OwnDrawSet;
};
struct TGIS_POLYGON : TGIS_OBJECT {
    QString HouseNumber;
    TAGeoPoint GeoPoints;
    // Points each DATA line of the file brought (none kept for a single
    // line: it brought them all) and where each later ring was joined into
    // the outline, so a write-back gives every line its own ring again.
    std::vector<int> DataCounts;
    std::vector<TGeoRingJoin> RingJoins;
    TAPoint Points;
    // The bounds of Points, set with them by the projection.
    TRect PointsBox;
    // Degree lengths per vertex, kept from the second projection on.
    TALonScale LonScales;
};
struct TGIS_POLYLINE : TGIS_OBJECT {
    int RoadID = -1;
    TAGeoPoint GeoPoints;
    // Points each DATA line of the file brought (none kept for a single
    // line: it brought them all), so a write-back gives every line its own
    // part again.
    std::vector<int> DataCounts;
    TAPoint Points;
    // The bounds of Points, set with them by the projection.
    TRect PointsBox;
    // Degree lengths per vertex, kept from the second projection on.
    TALonScale LonScales;
};
struct TGIS_POINT : TGIS_OBJECT {
    QString HouseNumber;
    TGeoPoint GeoPoint;
    TPoint Point;
    TLonScale LonScale;
};
using PGIS_OBJECT = TGIS_OBJECT *;
using PGIS_POLYGON = TGIS_POLYGON *;
using PGIS_POLYLINE = TGIS_POLYLINE *;
using PGIS_POINT = TGIS_POINT *;
using TAPGIS_OBJECT = std::vector<PGIS_OBJECT>;

struct TGIS_CONTROL {
    PGIS_OBJECT lpObject = nullptr;
    TControlType ControlType = ctNode;
    PGIS_OBJECT lpParent = nullptr;
    TAPGIS_OBJECT APChilds;
    TAPGIS_OBJECT Joins;
};
using PGIS_CONTROL = TGIS_CONTROL *;

// Place lists: a name at position own index - 1; padding entries have no record.
struct TCountryInfo {
    bool Valid = false;
    int CountryIdx = 0;
    QString Abbr;
    int FileIdx = 0, FilePos = 0;
};
struct TAreaInfo {
    bool Valid = false;
    int Idx = 0, Parent = 0;
    int FileIdx = 0, FilePos = 0;
};
template <class Info> struct TPlaceEntry {
    QString Name;
    Info Rec;
};
struct TDistrictEntry {
    QString Name;
    TColor Color = 0;
};
// The highest place, city or district number a file or stream may name.
inline constexpr int MaxPlaceIndex = 100000;

void MakeOwnDrawSet(TGIS_OBJECT *lpObject);
bool SameGeometry(const TGIS_OBJECT *A, const TGIS_OBJECT *B, double Tol);
bool SimilarObjects(const TGIS_OBJECT *A, const TGIS_OBJECT *B, double Tol);

// A fault of a map file that loading passed over: file, line, text.
struct TGISLoadFault {
    QString FileName;
    int Line = 0;
    QString Text;
};

using TLoadProgressEvent = std::function<void(TPersistent *Sender, std::uint8_t PercentDone)>;
// PartKind, key, value, the object (or null): true when the owner took the key.
enum TFMP_PartKind {
    mpkUndefined,
    mpkIMG_ID,
    mpkCountries,
    mpkRegions,
    mpkCities,
    mpkPolygon,
    mpkPolyline,
    mpkPoint,
    mpkDistrict,
    mpkSpecTypes
};
using TRecMapProc = std::function<bool(TFMP_PartKind, const QString &, const QString &, PGIS_OBJECT)>;

class TGISMap : public TControl
{
    VCL_DECLARE_CLASS(TGISMap, TControl)
public:
    explicit TGISMap(TComponent *AOwner);
    ~TGISMap() override;

    // ---- files
    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &Value);
    const QString &FilePath() const { return FFilePath; }
    void SetFilePath(const QString &Value) { FFilePath = Value; }
    int FilesCount() const { return int(FFiles.size()); }
    // The full name of a source file: ".mp" added without an extension, the
    // map folder in front; empty when the name would lead outside that folder.
    QString GetFileName(int Index) const;
    int GetFileTag(int Index) const;
    void SetFileTag(int Index, int Value);

    // ---- opening
    void Open();
    void Close();
    bool Opened() const { return FOpened; }
    void LoadMapFromFile();
    // Writes the objects of one file back into it; an error text, empty on success.
    QString SaveObjects(int FileIdx);
    void UpdateObjKindInfo();
    bool MakeLog() const { return FMakeLog; }
    void SetMakeLog(bool Value) { FMakeLog = Value; }
    TLoadProgressEvent OnProgress;
    TRecMapProc RecMapProc;
    // Faults passed over by the last load.
    const std::vector<TGISLoadFault> &LoadFaults() const { return FLoadFaults; }

    // ---- binary stream
    void SaveMapToStream(TGISMapStream *MStream);
    // False, with the map left empty, when the stream is not a whole map.
    bool LoadMapFromStream(TGISMapStream *MStream);

    // ---- objects
    int PolygonCount() const { return int(FPolygons.size()); }
    int PolylineCount() const { return int(FPolylines.size()); }
    int PointCount() const { return int(FPoints.size()); }
    int ObjectCount() const { return PolygonCount() + PolylineCount() + PointCount(); }
    PGIS_POLYGON GetPolygon(int Index) const { return FPolygons.at(std::size_t(Index)).get(); }
    PGIS_POLYLINE GetPolyline(int Index) const { return FPolylines.at(std::size_t(Index)).get(); }
    PGIS_POINT GetPoint(int Index) const { return FPoints.at(std::size_t(Index)).get(); }
    PGIS_OBJECT GetObject(int Index) const;
    bool IsEmpty() const { return ObjectCount() == 0; }
    void AddObject(std::unique_ptr<TGIS_OBJECT> lpObject);

    // ---- control objects, keyed by number
    PGIS_CONTROL ControlByNum(int ObjNum) const;
    PGIS_CONTROL GetGISControl(int Index) const { return ControlByNum(Index); }
    PGIS_OBJECT ObjectByNum(int ObjNum) const;
    int MaxControlIdx() const { return FCtrlLength - 1; }
    // The control entries in number order.
    const std::map<int, std::unique_ptr<TGIS_CONTROL>> &Controls() const { return FGISControls; }
    int InitCtrlCount() const { return FInitCtrlCount; }
    void SetInitCtrlCount(int Value) { FInitCtrlCount = std::max(0, Value); }

    // ---- places and districts
    int CountryCount() const { return int(FCountries.size()); }
    int RegionCount() const { return int(FRegions.size()); }
    int CityCount() const { return int(FCities.size()); }
    int DistrictCount() const { return int(FDistricts.size()); }
    QString GetCountry(int Index) const;
    QString GetCountryAbbr(int Index) const;
    QString GetRegion(int Index) const;
    QString GetCity(int Index) const;
    void GetCityLocation(int Index, QString &Country, QString &Region) const;
    QString GetDistrictName(int Index) const;
    TColor GetDistrictColor(int Index) const;
    void SetDistrictName(int Index, const QString &Value);
    void SetDistrictColor(int Index, TColor Value);
    void AssignDistricts(const std::vector<TDistrictEntry> &Source);
    void AssignDistrictsTo(std::vector<TDistrictEntry> &Dest) const { Dest = FDistricts; }
    TColor GetGISColor(const TGIS_OBJECT *lpObject) const;
    PGIS_OBJECT FindSimilarObject(const TGIS_OBJECT *lpObject, TMapLevels Levels) const;

    // ---- bounds and projection
    double MinLat() const { return FBounds.MinLat; }
    double MaxLat() const { return FBounds.MaxLat; }
    double MinLon() const { return FBounds.MinLon; }
    double MaxLon() const { return FBounds.MaxLon; }
    bool HasBounds() const { return FBounds.Valid; }
    double BaseLat() const { return MaxLat(); }
    double BaseLon() const { return MinLon(); }
    int MapWidth() const;
    int MapHeight() const;
    int Scale() const { return FScale; }
    virtual void SetScale(int Value);
    void CorrectCoord(const TAGeoPoint &OffsOnFiles);

    // ---- view
    TMapLevels Levels() const { return FLevels; }
    void SetLevels(TMapLevels Value);
    bool ShowPolygons() const { return FShowPolygons; }
    void SetShowPolygons(bool Value);
    bool ShowPolylines() const { return FShowPolylines; }
    void SetShowPolylines(bool Value);
    bool ShowPoints() const { return FShowPoints; }
    void SetShowPoints(bool Value);
    TShowObjectLabel ShowPolygonLabels() const { return FShowPolygonLabels; }
    void SetShowPolygonLabels(TShowObjectLabel Value);
    TShowObjectLabel ShowPolylineLabels() const { return FShowPolylineLabels; }
    void SetShowPolylineLabels(TShowObjectLabel Value);
    TShowObjectLabel ShowPointLabels() const { return FShowPointLabels; }
    void SetShowPointLabels(TShowObjectLabel Value);
    bool UseDistrColors() const { return FUseDistrColors; }
    void SetUseDistrColors(bool Value);
    bool RedrawOnScale() const { return FRedrawOnScale; }
    void SetRedrawOnScale(bool Value) { FRedrawOnScale = Value; }
    bool RedrawOnScroll() const { return FRedrawOnScroll; }
    void SetRedrawOnScroll(bool Value) { FRedrawOnScroll = Value; }
    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool Value);
    const TRect &FrameRect() const { return FFrameRect; }
    // The frame copied to the screen (the shadow picture, or its copy when
    // double buffered) and the size of the label font in force.
    QImage &Frame() { return FDoubleBuffered ? FFrame : FShadow; }
    const QImage &ShadowBitmap() const { return FShadow; }
    int LabelFontSize() const { return FLabelFont.Size(); }
    // The frame takes the size of the desktop at creation; a changed desktop
    // (a screen added) gives it a new size.
    void ResizeFrame(int W, int H);
    // Bands of the frame painted at once: 0 chooses by the work, 1 paints
    // on the calling thread only.
    void SetFrameBands(int Value) { FFrameBands = std::max(0, Value); }

    void Redraw();
    void RedrawLabels();
    // Paints the objects and labels of Area (map pixels) onto Painter, whose
    // origin stands for Area's top-left, then what lies over them
    // (DoAreaReady); any painter transform applies, so a printer gets the
    // map at its own resolution. The frame stays as it is.
    void PaintArea(QPainter &Painter, const TRect &Area);
    void MyInvalidate();
    void UpdatePolygon(int Index);
    void UpdatePolyline(int Index);
    void UpdatePoint(int Index);
    void ChangeObjColor(PGIS_OBJECT lpObject, TColor AColor);
    void UpdateObjDrawSet(PGIS_OBJECT lpObject, TGISObjShape AShape, TColor AColor, int AWidth);

    // ---- hit tests (control coordinates)
    PGIS_POLYGON FindPolygon(int X, int Y) const;
    PGIS_POLYLINE FindPolyline(int X, int Y) const;
    PGIS_POINT FindGISPoint(int X, int Y) const;
    PGIS_POINT FindGISPoint(const TGeoPoint &GeoPoint) const;
    PGIS_POLYGON ActivePolygon() const { return FActivePolygon; }
    PGIS_POLYLINE ActivePolyline() const { return FActivePolyline; }
    PGIS_POINT ActivePoint() const { return FActivePoint; }
    void SetActivePolygon(PGIS_POLYGON V) { FActivePolygon = V; }
    void SetActivePolyline(PGIS_POLYLINE V) { FActivePolyline = V; }
    void SetActivePoint(PGIS_POINT V) { FActivePoint = V; }
    // The hint text of the objects under the pointer.
    QString ActiveObjectHint() const;
    // The editor's hint at a point of the map; ActiveObjectHint when empty.
    std::function<QString(int X, int Y)> HintProvider;
    bool HintsOn = false;

    void Paint() override;

protected:
    virtual void DoFrameReady() {}
    virtual void DoAfterOpen() {}
    virtual void DoAfterClose() {}
    virtual void DoFrameRebuilt() {}
    virtual void DoBeforeClose() {}
    virtual void DoLabelBrush(TCanvas *Canvas, PGIS_OBJECT lpObject) { (void)Canvas, (void)lpObject; }
    // What lies over the map, painted into an area (PaintArea) while
    // FrameRect is that area.
    virtual void DoAreaReady(QPainter &Painter) { (void)Painter; }
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CMMouseLeave(TMessage &Message) override;
    void FontChanged() override;

private:
    friend class TGISMapLoader;
    friend class TGISMapStreamIO;
    void FreeObjects();
    void ProjectObjects();
    void UpdateLabelFont();
    void UpdateFrameRect();
    void RebuildFrame();
    TPoint scrollPos() const;
    bool parentScrolls() const;
    void log(const QString &Line);
    void flushLog();
    void logFault(const QString &File, int Line, const QString &Text);
    void RegisterControl(PGIS_OBJECT lpObject, TControlType ControlType);
    PGIS_CONTROL ensureControl(int Num);
    void appendObject(std::unique_ptr<TGIS_OBJECT> lpObject);
    void countUnknown(const TGIS_OBJECT *lpObject);
    void WriteStatistics();
    bool LoadMPFile(const QString &FileName, int FileIdx);
    bool visibleKind(const TGIS_OBJECT *lpObject) const;
    TColor objectColor(const TGIS_OBJECT *lpObject, TColor Fallback) const;
    void DrawPolygon(TCanvas &C, int Index);
    void DrawPolyline(TCanvas &C, int Index, const struct TWideLineTarget *Wide);
    void DrawPoint(TCanvas &C, int Index);
    bool preparePolygon(TGIS_POLYGON *p, TRect &Box) const;
    bool preparePolyline(TGIS_POLYLINE *p, TRect &Box) const;
    bool preparePoint(TGIS_POINT *p, TRect &Box) const;
    void paintPolygon(TCanvas &C, const TGIS_POLYGON *p) const;
    // Wide, when given, takes the wide solid lines straight into its pixels.
    void paintPolyline(TCanvas &C, const TGIS_POLYLINE *p, const struct TWideLineTarget *Wide = nullptr) const;
    void paintPoint(TCanvas &C, const TGIS_POINT *p) const;
    void DrawLabels(TCanvas &C);
    TColor districtColorOr(int DistrictNum, TColor Fallback) const;

    QString FFileName;
    QString FFilePath;
    struct FileEntry {
        QString Name;
        int Tag = 0;
    };
    std::vector<FileEntry> FFiles;
    TRect FFrameRect;
    TMapLevels FLevels{ml0};
    TGeoBounds FBounds;
    bool FMakeLog = false;
    bool FOpened = false;
    bool FRedrawOnScale = true;
    bool FRedrawOnScroll = true;
    bool FDoubleBuffered = false;
    int FFrameBands = 0;
    QImage FShadow;
    QImage FFrame;
    TFont FLabelFont;
    PGIS_POLYGON FActivePolygon = nullptr;
    PGIS_POLYLINE FActivePolyline = nullptr;
    PGIS_POINT FActivePoint = nullptr;
    std::vector<TPlaceEntry<TCountryInfo>> FCountries;
    std::vector<TPlaceEntry<TAreaInfo>> FRegions;
    std::vector<TPlaceEntry<TAreaInfo>> FCities;
    std::vector<TDistrictEntry> FDistricts;
    std::map<int, std::unique_ptr<TGIS_CONTROL>> FGISControls;
    int FCtrlLength = 0;
    int FInitCtrlCount = 0;
    int FRealCtrlCount = 0;
    std::vector<std::unique_ptr<TGIS_POLYGON>> FPolygons;
    std::vector<std::unique_ptr<TGIS_POLYLINE>> FPolylines;
    std::vector<std::unique_ptr<TGIS_POINT>> FPoints;
    // Type codes with no kind row: text "0x%.4X (%5d)" and count, per draw kind.
    std::vector<std::pair<QString, int>> FUnknownCodes[3];
    int FScale = 100000;
    bool FShowPolygons = true, FShowPolylines = true, FShowPoints = true;
    TShowObjectLabel FShowPolygonLabels = solSelected, FShowPolylineLabels = solSelected,
                     FShowPointLabels = solSelected;
    bool FUseDistrColors = false;
    QStringList FLog;
    std::vector<TGISLoadFault> FLoadFaults;
};

// The projected bounds of a map object.
TRect GetGISObjectBounds(const TGIS_OBJECT *lpObject);
// Whether a projected point lies where a map can be (far points come only
// from broken files, and sums around them would overflow).
inline bool IsNearMapPixel(const TPoint &P)
{
    constexpr int Far = 1 << 29;
    return P.X > -Far && P.X < Far && P.Y > -Far && P.Y < Far;
}

// Coordinate offsets of map files, stored in the program's MapCorrectList
// (the settings file keeps it); names compared without regard to case.
class TMapCorrect
{
public:
    void AddCorrect(const QString &MapName, const TGeoPoint &Value);
    TGeoPoint GetCorrect(const QString &MapName) const;
    void PutCorrect(const QString &MapName, const TGeoPoint &Value);
    int Count() const;
    void Clear();
};
extern TMapCorrect GISMapCorrect;

// The label routines.
void DrawPolygonLabel(TCanvas *Canvas, const TRect &FrameRect, const TGIS_POLYGON *lpObject);
void DrawPolylineLabel(TCanvas *Canvas, const TRect &FrameRect, const TGIS_POLYLINE *lpObject);
void DrawPointLabel(TCanvas *Canvas, const TRect &FrameRect, const TGIS_POINT *lpObject);
// Where a polyline's label goes: its rectangle (frame-relative) and angle in
// tenths of a degree, for a text of size (W, H).
void PolylineLabelPlace(const TAPoint &Points, const TDrawSet &DrawSet, int W, int H, TRect &R, int &Angle);
