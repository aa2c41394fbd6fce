#pragma once

// The electrical topology of one scheme: which section of which numbered
// element touches which section of which other element, where, and how.
// The scheme canvas keeps one TSchemeTopology beside its element table and
// reaches it through the ITopoHost it implements; slot URI - 1 of the
// topology parallels slot URI - 1 of the element table.

#include "elements/model/ProgramLists.h"
#include "platform/core/Colors.h"
#include "platform/core/Geometry.h"
#include "platform/vcl/SetOf.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class TMyComponent;
class TMyControl;

enum TLinePosition : std::uint8_t { lpUnknown, lpHorz, lpVert, lpDiagonal };

enum TTopoSign { tsUponLine, tsChain, tsBreakLine, tsCrossLine, tsUserTag };
using TTopoSigns = TSetOf<TTopoSign>;

enum TJoinChain : std::uint8_t { jcNotExamined, jcElectro, jcTopo, jcBackBlock, jcBusTopo };
enum TTopoSectionTag { tstNone, tstOccuped };
enum TChainPath { chpPowerTo, chpPowerFrom, chpAll };
enum TFindLineFlag { flfUponLine, flfEdgeLine, flfAll };

using TTopoColorCode = int; // 32769 .. 32773
constexpr TTopoColorCode TopoColorChain = 32769;
constexpr TTopoColorCode TopoColorBreak = 32770;

struct TLinePoints {
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    TPoint P1() const { return {X1, Y1}; }
    TPoint P2() const { return {X2, Y2}; }
};

// Where a section lies: a normalised rectangle, or for lpDiagonal the two
// end points of the slanted segment in the same four numbers.
struct TTopoArea {
    TLinePosition LinePosition = lpUnknown;
    std::uint8_t Padding[3] = {0, 0, 0}; // kept as read from a block
    TRect Rect;
    TLinePoints LinePoints() const { return {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom}; }
};

struct TTopoSection {
    TTopoArea TopoArea;
    int JoinCount = 0;
    std::vector<TMyComponent *> JoinResources;
    std::vector<int> JoinSections;
    std::vector<TRect> JoinPlaces;
    std::vector<TTopoSigns> JoinTopoSigns;
    std::vector<TJoinChain> JoinInChain;
    TTopoSectionTag Tag = tstNone;
};

struct TTopoItem {
    TMyComponent *Resource = nullptr;
    int SectionCount = 0;
    std::vector<TTopoSection> Sections;
};

using TTopology = std::vector<TTopoItem>;

struct TShowChainInfo {
    int BaseURI = 0;
    TPoint BasePoint;
    TChainPath ChainPath = chpPowerTo;
    TTopoColorCode ColorCode1 = TopoColorChain;
    TTopoColorCode ColorCode2 = TopoColorBreak;
    bool Actual = true;
};
using TShowChainList = std::vector<TShowChainInfo>;

using TAMyComp = std::vector<TMyComponent *>;
using TAAMyComp = std::vector<TAMyComp>;

// Entries of the bus-trace node table (kind codes 0 .. 434).
constexpr int BusTraceNodeCount = 435;
// Elements: the switching devices, lines and transformers become nodes
// ("Показать все элементы"); otherwise every entry is cleared (buses only).
void SetBusTraceNodes(bool Elements);
// The report file of the bus-to-bus trace in the current folder.
QString BusTopologyFileName();

struct TElectricParams {
    double U = 0, I = 0, P = 0, Q = 0;
    bool Defined_U = false, Defined_I = false, Defined_P = false, Defined_Q = false;
};

// ---------------------------------------------------------------- kind predicates

bool IsResourceComp(const TMyControl *C);
bool IsChainResource(const TMyControl *C);
bool IsLineKind(const TMyControl *C);
bool IsBusKind(const TMyControl *C);
bool IsLineOrBusKind(const TMyControl *C);
bool IsTransformerKind(const TMyControl *C);
bool IsPowerTransformer(const TMyControl *C);
bool IsLowVoltageTransformer(const TMyControl *C);
bool IsBreakerKind(const TMyControl *C);
bool IsGroundKind(const TMyControl *C);
bool IsLineJointKind(const TMyControl *C);
bool IsBusLine(const TMyControl *C);
bool IsCurrentBus(const TMyControl *C);
bool IsCurrentMeter(const TMyControl *C);
bool IsFigureBus(const TMyControl *C);
bool IsBusTraceNode(const TMyControl *C);
// Kind codes the bus-to-bus tracer passes besides buses (index: kind code).
std::vector<bool> &BusTraceNodeKinds();

TLinePosition ElementLinePosition(const TMyControl *C);
// Sections the element has in the topology: a polyline's segments, else 1.
// A polyline of fewer than two points has none and takes no slot.
int TopoSectionCount(const TMyComponent *E);
int MaxWindingVoltage(const TMyControl *C);
int MinWindingVoltage(const TMyControl *C);
// Whether the element is of the named class or derives from it; kinds that
// other units add are recognised by name before their headers exist here.
bool IsOfClass(const TMyControl *C, const char *ClassName);

// ---------------------------------------------------------------- area routines

TLinePoints AreaLinePoints(const TTopoArea &Area);
bool RectsCrossMargin(const TRect &R1, const TRect &R2);
bool RectsCross(const TRect &R1, const TRect &R2);
bool SegmentsCrossInside(const TLinePoints &A, const TLinePoints &B);
// The crossing of the lines through two segments, rounded half away from
// zero; false for parallel lines or a point off either segment (tolerance Tol).
bool SegmentsIntersection(const TLinePoints &A, const TLinePoints &B, int Tol, TPoint &P);

// ---------------------------------------------------------------- the host

// What the topology needs of the scheme canvas that keeps it.
class ITopoHost
{
public:
    virtual ~ITopoHost() = default;
    virtual int ResourceCount() const = 0;
    // The element numbered Index + 1, or null.
    virtual TMyComponent *GetResource(int Index) const = 0;
    // Scheme coordinates of the client origin (the scroll positions).
    virtual TPoint TopoScrollPos() const = 0;
    virtual int TopoScale() const = 0;
    virtual TColor TopoBackColor() const = 0;
    virtual QString TopoSchemeName() const = 0;
    virtual bool CanDropTopo() const = 0;
    virtual void SetCanDropTopo(bool Value) = 0;
    // Runs Work with the elements at 100 % zoom, restoring the zoom after.
    virtual void RunAtFullScale(const std::function<void()> &Work) = 0;
};

// Message switches of the check: errors 1..8 and remarks 1..4 (index 0 first).
// They are the switches the settings file keeps: one set for dialog, file and check.
inline bool (&TopoErrSwitches)[TopoErrMsgCount] = TopoErrMsgs;
inline bool (&TopoWarnSwitches)[TopoWarnMsgCount] = TopoWarnMsgs;

// Whether the editor uses the topology server (SYS_PARA TOPO_SERVER = '1').
bool UseTPLServer();
void SetUseTPLServer(bool Value);
// Called once on the first switch-on (the server console plugs in here).
extern std::function<void()> OnFirstTPLServerUse;

// ---------------------------------------------------------------- the topology of a canvas

class TSchemeTopology
{
public:
    explicit TSchemeTopology(ITopoHost &Host) : FHost(Host) {}
    // The canvas: its numbered elements, with or without a built topology.
    ITopoHost &Host() const { return FHost; }
    TSchemeTopology(const TSchemeTopology &) = delete;
    TSchemeTopology &operator=(const TSchemeTopology &) = delete;

    const TTopology &Items() const { return FTopology; }
    TTopology &Items() { return FTopology; }
    bool Empty() const { return FTopology.empty(); }
    // Hides a shown chain (when Elements, the elements lose their colours)
    // and empties the topology.
    void Drop(bool Elements = true);
    // Every reference to From now names To (an element took over From's number).
    void ReplaceResource(const TMyComponent *From, TMyComponent *To);

    // ---- building
    void BuildTopo();
    void AddTopoJoin(TMyComponent *BaseComp, int BaseSection, TMyComponent *JoinComp, int JoinSection);
    void GetTopoArea(TMyComponent *AResource, int Section, TTopoArea &TopoArea,
                     TLinePoints &LinePoints) const;

    // ---- the block
    // Appends the block to Out; false (nothing written) without topology.
    bool SaveTopology(QByteArray &Out) const;
    // The same block given to Put in pieces, so a file takes it without a
    // whole copy in memory; false when it cannot be made (or Put throws).
    bool SaveTopology(const std::function<void(const QByteArray &)> &Put) const;
    // Reads a block at Pos (advanced past it); on failure the topology is
    // dropped, the message shown and false returned.
    bool LoadTopology(const QByteArray &Block, qsizetype *Pos = nullptr);
    // As LoadTopology but the message is returned instead of shown.
    bool ReadTopology(const QByteArray &Block, qsizetype &Pos, QString &Error);
    // Whether every section's area is what the drawing gives now: a block
    // read for a scheme whose elements moved or changed kind is stale.
    bool MatchesDrawing() const;
    // The same for the elements numbered URIs only (numbers the topology
    // does not hold are skipped).
    bool MatchesDrawing(const std::vector<int> &URIs) const;

    // ---- the check: true when the log has neither error nor remark. Lines
    // receives the log before it is written, so a log file that cannot be
    // written (which raises) does not hide what the check found.
    bool CheckTopo(const QString &LogFileName, int &ErrCount, int &WarnCount, QStringList *Lines = nullptr);

    // ---- queries
    int GetSectionCount(const TMyComponent *AResource) const;
    bool GetTopoSection(const TMyComponent *AResource, int Section, TTopoSection &TopoSection) const;
    int GetJoinCount(const TMyComponent *AResource, int Section) const;
    TMyComponent *GetJoinResource(const TMyComponent *AResource, int Section, int Index) const;
    void GetJoinBoundsRect(const TMyComponent *AResource, int Section, TRect &Rect, int Index) const;
    int FindJoinResource(const TMyComponent *AResource, int Section, const TMyComponent *FindResource,
                         int FindSection) const;
    TMyComponent *FindCommonResource(const TMyComponent *AResource1, const TMyComponent *AResource2,
                                     int SoughtTag) const;
    bool FindLine(const TMyComponent *AResource, TMyComponent *&Line, int &LineSection,
                  TFindLineFlag Flag) const;
    int FindLines(const TMyComponent *AResource, std::vector<TMyComponent *> &LineList,
                  std::vector<int> &SectionList) const;
    TMyComponent *FindJoinTrans(const TMyComponent *AResource, bool OnlyPowerTrans) const;
    bool FreeLineEnd(TMyComponent *Line, int Section, TPoint &FP) const;
    bool ExistsBusInPoint(const TMyComponent *Line, int Section, const TPoint &P) const;
    void GetRelBus(TMyComponent *ALine, TMyComponent *&Bus1, TMyComponent *&Bus2, TMyComponent *&MyPoint1,
                   TMyComponent *&MyPoint2) const;
    void GetUIPQ(const TMyComponent *AResource, TElectricParams &UIPQ) const;
    void SetUserTopoSign(const TMyComponent *AResource, int Section, int JoinIndex, bool Value);

    // ---- chains
    void ShowChain();
    void ShowChain(TMyComponent *BaseComp, const TPoint &BasePoint, TChainPath ChainPath,
                   TTopoColorCode ColorCode1, TTopoColorCode ColorCode2);
    void ShowChain(const TShowChainList &ChainList);
    void RefreshChain(bool VerifyGenState);
    void HideChain();
    bool ChainShown() const { return FChainShown; }
    const TShowChainList &ShowChainList() const { return FShowChainList; }
    TShowChainList CloneChainList() const { return FShowChainList; }
    const TShowChainInfo *GetChainInfo(const TMyComponent *BaseComp) const;
    void CanceledTopoColors();
    void ResetChainMarks();

    // ---- bus-to-bus ways
    // Ways from BaseBus (BasePoint in its own coordinates) to the other buses,
    // one report line each. Report null: written to a new BusTopologyFileName()
    // when a way was found. The elements of the ways take TopoColorChain.
    // Returns the number of ways.
    int TraceBusToBus(TMyComponent *BaseBus, const TPoint &BasePoint, QStringList *Report);
    // The report of every bus into one new BusTopologyFileName(); false
    // without topology or when the file cannot be written.
    bool AllTraceBus();

    // The topology as text lines, numbered elements in number order.
    QStringList TopologyText() const;

    // ---- switching paths
    void ClearChain();
    void FindBreakers(TMyComponent *ALine, int OffOn, TAMyComp &ASwithers) const;
    // Every distinct way from AElement to Root, each from Root to AElement;
    // the search stops after a fixed amount of work (PathsCut tells).
    void FindAllPathes(TMyComponent *Root, TMyComponent *AElement, TAAMyComp &AMC);
    TAAMyComp GetSwithers(TMyComponent *Root, TMyComponent *AElement, unsigned OffOn);
    TAMyComp FindOffSwithers(TMyComponent *AElement);
    bool PathsCut() const { return FPathsCut; }

    // ---- the builder's steps (also run after reading an older block)
    void JoinIsolatedElements();
    void SplitLinesAtElements();
    void SortJoins();

    // Item of an element with a number in range, or null.
    const TTopoItem *ItemOf(const TMyComponent *AResource) const;
    TTopoItem *ItemOf(const TMyComponent *AResource);
    const TTopoSection *SectionOf(const TMyComponent *AResource, int Section) const;

private:
    bool itemMatchesDrawing(const TTopoItem &Item) const;
    bool startChain(TMyComponent *Comp, const TPoint &Point, TChainPath Path, TTopoColorCode ColorCode1,
                    TTopoColorCode ColorCode2);
    void traceChain(TMyComponent *Comp, int Section, TChainPath Path, TTopoColorCode ColorCode1,
                    TTopoColorCode ColorCode2, const TPoint &Entry);
    void getRelBus(TMyComponent *ALine, const TMyComponent *FromLine, TMyComponent *&Bus1,
                   TMyComponent *&Bus2, TMyComponent *&MyPoint1, TMyComponent *&MyPoint2,
                   std::vector<const TMyComponent *> &Visited, int Depth) const;
    void fillItem(int Slot, TMyComponent *E);
    // Drop without giving back the item table's storage.
    void clearItems(bool Elements);
    TPoint schemePoint(const TMyComponent *Comp, const TPoint &Point) const;
    bool traceBus(TMyComponent *Comp, int Section, TMyComponent *From, const TPoint &Entry, TAMyComp &Way,
                  TAAMyComp &Ways, int Depth);
    bool findPathToRoot(TMyComponent *Root, TAMyComp &Path, TMyComponent *Comp, int Depth);
    void markJoinsTo(const TMyComponent *Comp);
    void enumeratePaths(TMyComponent *Root, TMyComponent *AElement, TAAMyComp &AMC, int &Budget);
    // Every chain mark goes through here, so that a reset need only visit
    // the joins a trace marked (Owner: the element whose Section holds S).
    void setChainMark(const TMyComponent *Owner, int Section, TTopoSection &S, int Join, TJoinChain Value);
    // Back to jcNotExamined: only the recorded joins.
    void resetRecordedMarks();

    struct TChainMark {
        int Slot, Section, Join;
    };

    ITopoHost &FHost;
    TTopology FTopology;
    TShowChainList FShowChainList;
    bool FChainShown = false;
    bool FPathsCut = false;
    // Joins whose mark left jcNotExamined since the last reset.
    std::vector<TChainMark> FChainMarks;
    // While the report of every bus runs: the elements its ways coloured.
    std::vector<TMyComponent *> FWayColoured;
    bool FRecordWayColours = false;
};

// ---------------------------------------------------------------- unit routines

bool CanJoinKinds(const TMyComponent *A, const TMyComponent *B);
bool CanJoinAt(const TMyComponent *A, const TTopoArea &AreaA, const TMyComponent *B, TRect &Place,
               const TTopoArea &AreaB, const TPoint &ScrollPos);
TTopoSigns JoinSigns(const TMyComponent *P, const TMyComponent *D, const TTopoArea &AreaP,
                     const TTopoArea &AreaD);
void AddJoin(TTopoSection &Section, TMyComponent *Element, int ElementSection, TTopoSigns Signs,
             const TRect &Place);
int FindJoin(const TTopoSection &Section, const TMyComponent *Element, int ElementSection);
// The fifth topology colour made from a background colour.
TColor TopoBackgroundColor(TColor Background);
