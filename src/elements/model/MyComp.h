#pragma once

// Coloured elements (colour indexes into the program-wide colour list,
// resolved on WM_SETCOLORS), the shared blink timer, elements with a picture,
// a caption and a unique number, and live elements that show a telemetry
// value with its state signs.

#include "elements/model/MyControl.h"

#include <QTimer>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

class TColorList;
class TMyComponent;
class TMyCompLive;

// ---------------------------------------------------------------- messages

constexpr unsigned WM_SETCOLORS = WM_USER + 104;
// To the owner (the scheme box): WParam the element, LParam its previous number.
constexpr unsigned WM_URICHANGE = WM_USER + 107;
// To the owner: WParam the number given up, LParam the element giving it up
// (the box clears its table entry only when that element still holds it).
constexpr unsigned WM_URIFREE = WM_USER + 108;
// To the owner: WParam the element, LParam its previous number.
constexpr unsigned WM_URITAKE = WM_USER + 109;

// ---------------------------------------------------------------- globals of the unit

// Width of the frame around a telemetry-searched element and of the picture's
// border; DopLine of section Mode of tumo.ini replaces it at start-up.
extern int ElementBorderWidth;
// The element colours (name and colour per entry); elements store indexes.
extern TColorList *ElementColorList;
// Topology colours by code 32769..32773 (index = code - 32769).
constexpr int TopoColorFirst = 32769;
constexpr int TopoColorLast = 32773;
extern TColor TopoColors[TopoColorLast - TopoColorFirst + 1];
// Print in black: list colours resolve to black while set.
extern bool PrintColorMode;

// CIM codes and station names come from the signal-addressing subsystem,
// which installs these services at start-up; without them codes are empty.
struct TCIMServices {
    // The dotted CIM designation; empty when the five parts are all 0.
    std::function<QString(int CP, int BaseVoltage, int FGroupType, int FGroupNum, int EquipKind,
                          int EquipNum)>
        ComposeCIMCode;
    // Voltage in volts of a base-voltage dictionary entry, -1 when none.
    std::function<int(int ID)> GetCIMBaseVoltage;
    // Name of a station from the station dictionary, empty when unknown.
    std::function<QString(int CP)> StationName;
};
TCIMServices &CIMServices();

// ---------------------------------------------------------------- blink timer

// Makes every live element that awaits acknowledgement blink in step.
class TVexTimer
{
public:
    TVexTimer();
    ~TVexTimer();
    TVexTimer(const TVexTimer &) = delete;
    TVexTimer &operator=(const TVexTimer &) = delete;

    // Appends the element (no look-up first); the first client starts the timer.
    int Add(TMyCompLive *CompLive);
    // Removes the first occurrence; the last one leaving stops the timer and
    // resets the phase to off. -1 when absent.
    int Remove(TMyCompLive *CompLive);
    // One blink step: the phase flips and every client receives it.
    void Tick();

    bool Enabled() const { return FTimer.isActive(); }
    bool Blink() const { return FBlink; }
    int Interval() const { return FTimer.interval(); }
    int Count() const { return int(FClients.size()); }
    const std::vector<TMyCompLive *> &Clients() const { return FClients; }

private:
    QTimer FTimer;
    bool FBlink = false;
    std::vector<TMyCompLive *> FClients;
};

extern TVexTimer *BlinkTimer;

// ---------------------------------------------------------------- TMyControlComp

class TMyControlComp : public TMyControl
{
    VCL_DECLARE_CLASS(TMyControlComp, TMyControl)
public:
    explicit TMyControlComp(TComponent *AOwner);

    static TColor Get_Color(int Value);
    static void Set_Color(int Index, TColor Value);
    static QString GetColorName(int Index);
    static void SetColorName(int Index, const QString &Value);
    static int VoltageByColor(int ColorIndex);
    static int GetVoltage(int AVoltage, int ColorIndex);
    // The blink colour derived from an ON colour.
    static TColor DeriveBlinkColor(TColor ColorOn);

    int NColor1() const { return FNColor1; }
    void SetNColor1(int Value);
    int NColor2() const { return FNColor2; }
    void SetNColor2(int Value);
    int NColor3() const { return FNColor3; }
    void SetNColor3(int Value);
    int NColor5() const { return FNColor5; }
    void SetNColor5(int Value);
    int NColorB() const { return FNColorB; }
    void SetNColorB(int Value);
    int NColor7() const { return FNColor7; }
    void SetNColor7(int Value);
    int NColorMid() const { return FNColorMID; }
    void SetNColorMid(int Value);
    int Voltage() const { return FVoltage; }
    void SetVoltage(int Value) { FVoltage = Value; }
    // Voltages of the second and third windings (volts, 0 unknown).
    int Voltage2() const { return FVoltage2; }
    int Voltage3() const { return FVoltage3; }
    int NTopoColor() const { return FNTopoColor; }
    void SetNTopoColor(int Value);

    TColor Color_ON() const { return FColor_ON; }
    void SetColor_ON(TColor v) { FColor_ON = v; }
    TColor Color_Off() const { return FColor_Off; }
    void SetColor_Off(TColor v) { FColor_Off = v; }
    TColor Color2() const { return FColor2; }
    TColor Color3() const { return FColor3; }
    TColor Color_MID() const { return FColor_MID; }
    TColor BlinkColor() const { return FBlinkColor; }
    TColor ColorNotNorm() const { return FColorNotNorm; }
    TColor TopoColor() const { return FTopoColor; }

    int VoltageByColor() const;
    int GetVoltage() const;
    QString GetVoltageStr() const;

    void SetTMA(const QString &Value) override;
    void Assign(const TPersistent *Source) override;
    void Dispatch(TMessage &Message) override;
    void WndProc(TMessage &Message) override;

protected:
    virtual void WMSetColors(TMessage &Message);
    void sendSetColors() { Perform(WM_SETCOLORS); }

    int FNColor1 = 0, FNColor2 = 0, FNColor3 = 0, FNColor5 = 0, FNColorB = -2, FNColor7 = 0, FNColorMID = 0;
    int FNTopoColor = 0;
    TColor FTopoColor = clNone;
    int FVoltage = 0, FVoltage2 = 0, FVoltage3 = 0;
    TColor FColor_ON = clBlack, FColor2 = clBlack, FColor3 = clBlack, FColor_Off = clBlack;
    TColor FBlinkColor = clWhite, FColorNotNorm = clBlack, FColor_MID = clBlack;
};

// ---------------------------------------------------------------- TMyComponent

enum TAlignText { atTop, atBottom, atLeft, atRight, atInside };
enum TCIM_Visible { cimInvisible, cimFullCode, cimShortCode };
enum TTextCaptionFlag { tcText, tcCaption };

struct TTxtParam {
    QString Text;
    const TFont *Font = nullptr;
    TAlignPosition AlPos = apHorizontal;
    TTextCaptionFlag przTextCaption = tcText;
    int TxtCnt = 0;
    int StringDistance = 0;
};

class TMyComponent : public TMyControlComp
{
    VCL_DECLARE_CLASS(TMyComponent, TMyControlComp)
public:
    explicit TMyComponent(TComponent *AOwner);
    ~TMyComponent() override;

    // ---- published
    void SetStreamWidth(int Value);
    void SetStreamHeight(int Value);
    bool Border() const { return FBorder; }
    void SetBorder(bool Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TAlignPosition AlignPosition() const { return FAlignPosition; }
    void SetAlignPosition(TAlignPosition Value);
    TAlignText AlignText() const { return FAlignText; }
    void SetAlignText(TAlignText Value);
    // CIM parts by index: 1 BaseVoltage, 2 FGroupType, 3 FGroupNum, 4 EquipKind, 5 EquipNum, 6 CP_.
    int CIMPart(int Index) const;
    void SetCIMPart(int Index, int Value);
    QString CIM_Code() const;
    QString CIM_ShortCode() const;
    QString CP_Name() const;
    TCIM_Visible CIM_Visible() const { return FCIM_Visible; }
    void SetCIM_Visible(TCIM_Visible Value);
    int PctLeft() const { return FPctLeft; }
    void SetPctLeft(int v) { FPctLeft = v; }
    int PctTop() const { return FPctTop; }
    void SetPctTop(int v) { FPctTop = v; }
    int PctWidth() const { return FPctWidth; }
    void SetPctWidth(int Value);
    int PctHeight() const { return FPctHeight; }
    void SetPctHeight(int Value);
    const QString &Text() const { return FText; }
    void SetText(const QString &Value);
    int TextMargin() const { return FTextMargin; }
    void SetTextMargin(int Value);
    int TxtStringDistance() const { return FTxtStringDistance; }
    void SetTxtStringDistance(int Value);
    bool TxtVisible() const { return FTxtVisible; }
    void SetTxtVisible(bool Value);
    int URI() const { return FURI; }
    void SetURI(int Value);
    bool LockURI() const { return FLockURI; }
    void SetLockURI(bool v) { FLockURI = v; }
    int CommonURI() const { return FCommonURI; }
    void SetCommonURI(int v) { FCommonURI = v; }

    // ---- public
    int AnchorPointCount() const { return FAnchorPointCount; }
    int Kind() const { return FKind; }
    void SetKind(int v) { FKind = v; }
    bool ShowAnchorPoints() const { return FShowAnchorPoints; }
    void SetShowAnchorPoints(bool Value);
    int LegsSize() const { return FLegsSize; }
    void SetLegsSize(int Value);
    int TextCnt = 0;
    TRect FInitPctBounds;

    // ---- virtual operations
    virtual void CalcTextRect(const TTxtParam &Param, TRect &R);
    virtual TPoint GetAnchorPoint(int Index);
    virtual TRect GetPictRectBord();
    virtual void UpdatePictBounds(int ALeft, int ATop, int AWidth, int AHeight);
    bool AdjustBounds() override;
    TRect GetPictBounds() override;
    void ChangeScale(int M, int D) override;
    void Loaded() override;
    void Invalidate() override;
    void Paint() override;
    void SetDirection(TDirection Value) override;
    void RestoreInitValues(TPoint Offs) override;
    void SaveInitValues(TPoint Offs) override;
    void Assign(const TPersistent *Source) override;

    // ---- other operations
    TRect GetPictRect() const;
    TRect GetPictBoundsRect() const;
    void SetPictBounds(int ALeft, int ATop, int AWidth, int AHeight);
    // A new element's picture: at (0, 0), the bounds just the picture, as a
    // file that leaves PctLeft/PctTop out means; placing it adds the border.
    void SetCreationPicture(int AWidth, int AHeight);
    TRect GetTextRect() const;
    TPoint GetTextWH() const { return {FTxtWidth, FTxtHeight}; }
    void LayoutCaption();
    void PlaceTextRect(TRect &Tr, const TRect &P) const;
    void PaintCaption();
    void PaintLegs();
    void PaintAnchorPoints();
    void Paint3D(TCanvas *C);
    void FlushURI();
    void TakeURIFrom(TMyComponent *Source);
    // Takes a number the canvas hands out, announced as TakeURIFrom announces it.
    void TakeURI(int Value);
    // A detached copy (undo, clipboard) keeps the number and its lock as they
    // are, whatever the numbering rules of its kind; Source keeps them too.
    void CopyURIOf(const TMyComponent *Source);
    void GetCorrectionXY(int &X, int &Y) { (void)X, (void)Y; }
    // Caption text and line count as painted (text and CIM line).
    QString CaptionText(int &Lines) const;
    // Whether the element lays itself out on loading (value displays do).
    virtual bool LaysOutItself() const { return false; }
    // While set, Invalidate does nothing (live updates repaint once).
    bool FDelayInvalidate = false;

protected:
    void CMHitTest(TMessage &Message) override;
    int selectTMAFrameWidth() const override;
    void FontChanged() override;
    void CaptionFontChanged();
    void sendToOwner(unsigned Msg, std::intptr_t WParam, std::intptr_t LParam);
    bool isStreamLoading() const { return ComponentState().contains(csLoading); }

    bool FBorder = false;
    bool FLockURI = false;
    bool FShowAnchorPoints = false;
    bool FTxtVisible = false;
    TAlignment FAlignment = taLeftJustify;
    TAlignPosition FAlignPosition = apHorizontal;
    TAlignText FAlignText = atTop;
    int FCIM[6] = {0, 0, 0, 0, 0, 0}; // BaseVoltage, FGroupType, FGroupNum, EquipKind, EquipNum, CP
    TCIM_Visible FCIM_Visible = cimInvisible;
    TFontAt100 FInitTxtFont;
    int FInitLegsSize = 0;
    int FKind = 0;
    int FLegsSize = 0;
    QString FText;
    int FTextMargin = 4;
    int FTxtStringDistance = 0;
    int FURI = 0;
    int FCommonURI = 0;
    int FAnchorPointCount = 2;
    int FPctLeft = 0, FPctTop = 0, FPctHeight = 0, FPctWidth = 0;
    int FTxtTop = 0, FTxtHeight = 0, FTxtLeft = 0, FTxtWidth = 0;
    // The caption rectangle at 100 % (left, top, width, height), beside FInitPctBounds.
    TRect FInitTxtBounds;
    // The outer size a stream gave (kept to open the scheme unchanged); any
    // value a file gives counts, a negative one too.
    static constexpr int NoStreamSize = std::numeric_limits<int>::min();
    int FStreamWidth = NoStreamSize, FStreamHeight = NoStreamSize;
};

// ---------------------------------------------------------------- TMyCompLive

enum TCompLiveState {
    clsVisible,
    clsHandHard,
    clsHand,
    clsHandGraph,
    clsHandAlt,
    clsChanged,
    clsRegl,
    clsNotReal,
    clsNotNorm,
    clsLoLoAlarm,
    clsLoAlarm,
    clsHiAlarm,
    clsHiHiAlarm,
    clsHandHardVisible,
    clsTSMinZero,
    clsTSMaxOne,
    clsMSwitchLock,
    clsSSwitchLock,
    clsTU,
    clsTUDisable,
    clsRealNorm
};
using TSetCompLiveState = TSetOf<TCompLiveState>;
// -2 fault, -1 transition, 0 off, 1 on.
using TOffOnState = int;

class TMyCompLive : public TMyComponent
{
    VCL_DECLARE_CLASS(TMyCompLive, TMyComponent)
public:
    explicit TMyCompLive(TComponent *AOwner);
    ~TMyCompLive() override;

    double OwnValue() const { return FOwnValue; }
    virtual void SetOwnValue(double Value);
    double OwnDT() const { return FOwnDT; }
    virtual void SetOwnDT(double Value) { FOwnDT = Value; }
    TSetCompLiveState clState() const { return FclState; }
    virtual void SetclState(TSetCompLiveState Value);
    int MinConstrValue() const { return FMinConstrValue; }
    int MaxConstrValue() const { return FMaxConstrValue; }
    bool BlinkPhase() const { return FBlink; }

    virtual QString GetValueLabel(double AValue);
    // The base texts for the exact values 0, 1 and -1 only, "Неиспр." for
    // any other: for kinds that draw closed only at exactly 1.
    static QString ExactValueLabel(double AValue);
    virtual void SetBlink(bool Value);
    virtual void NotifyLive(double value, double DT, TSetCompLiveState cls);
    virtual TOffOnState OffOnState();
    // Refreshes limit flags of value displays; the base does nothing.
    virtual void RefreshState(bool WithInvalidate) { (void)WithInvalidate; }
    // Whether a live update of a value display repaints through Invalidate.
    virtual bool RepaintsByInvalidate() const { return true; }

    void SetTMA(const QString &Value) override;
    void Assign(const TPersistent *Source) override;
    void WebPaint() override;
    QString GetState();
    bool IsBlinking() const;
    void PaintState(const TRect &B);
    void SaveValue();
    void RestoreValue();

    bool F_DETAIL = false;
    int Priority = 0;

protected:
    void Click() override;
    void repaintLive();
    // A line element is either a line or a bus: the kind flag and caption follow.
    void setLineOrBus(bool Bus, const QString &Label);

    bool FBlink = false;
    bool FValueStored = false;
    TSetCompLiveState FclState;
    int FMinConstrValue = 0;
    int FMaxConstrValue = 1;
    double FOwnDT = 0;
    double FOwnValue = 0;
    double FStoredValue = 0;
};

// The shape variant is the direction.
class TMyCompLiveNew : public TMyCompLive
{
    VCL_DECLARE_CLASS(TMyCompLiveNew, TMyCompLive)
public:
    explicit TMyCompLiveNew(TComponent *AOwner) : TMyCompLive(AOwner) {}
    int ShapeValue() const override { return int(Direction()); }
    void SetShapeValue(int Value) override;
    using TMyCompLive::hvType;
    ThvType hvType(TShapeValue Value) const override;
    ThvType TypeHV() const override;
    int GetTypeStr(PArOfStr &Ptr) override;
};

// A generator: a Boolean Active instead of a value.
class TGenerator : public TMyCompLive
{
    VCL_DECLARE_CLASS(TGenerator, TMyCompLive)
public:
    // Active from the start: the stored default.
    explicit TGenerator(TComponent *AOwner) : TMyCompLive(AOwner) { FOwnValue = 1; }
    bool Active() const { return OwnValue() == 1; }
    void SetActive(bool Value);
};

// Creates the colour list and the blink timer (once) and registers the
// classes of the unit with their published properties.
void registerMyComp();
// Frees the colour list and the blink timer (program end).
void finalizeMyComp();
