/*
 * Turns the colour indexes that elements store into real colours, and runs the one timer that
 * makes live elements blink in step. A setter stores an index and sends WM_SETCOLORS to its own
 * element, whose handler works out the resolved colours again from the indexes; while a topology
 * colour is set, several setters only store. The colour list and the timer are owned here and
 * reached elsewhere through plain global pointers. registerMyComp has to run before either is
 * there to use, and finalizeMyComp takes both away again.
 */
#include "elements/model/MyComp.h"
#include "foundation/vexUtils.h"

#include "foundation/vexClasses.h"

#include <algorithm>
#include <cmath>

VCL_IMPLEMENT_CLASS(TMyControlComp)

int ElementBorderWidth = 4;
TColorList *ElementColorList = nullptr;
// In the chain, chain broken, isolated, earthed; the fifth follows the scheme background.
TColor TopoColors[TopoColorLast - TopoColorFirst + 1] = {0xFF00FF, 0xC080FF, 0x00FFFF, 0x0000FF, clBlack};
bool PrintColorMode = false;
TVexTimer *BlinkTimer = nullptr;

namespace
{
// These two own the objects; ElementColorList and BlinkTimer only point at them, so an owner and
// its pointer must be set and cleared together.
std::unique_ptr<TColorList> gColorList;
std::unique_ptr<TVexTimer> gBlinkTimer;
} // namespace

TCIMServices &CIMServices()
{
    // Built on the first call, so services can be installed from any start-up code whatever the
    // order in which globals are initialised.
    static TCIMServices services;
    return services;
}

// ---------------------------------------------------------------- TVexTimer

TVexTimer::TVexTimer()
{
    // One phase lasts 1000 ms, so a full on-off cycle takes two seconds. The timer stays idle
    // until Add receives the first client.
    FTimer.setInterval(1000);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
}

TVexTimer::~TVexTimer()
{
    FTimer.stop();
}

int TVexTimer::Add(TMyCompLive *CompLive)
{
    // An element added twice is listed twice and needs two Remove calls to leave. The returned
    // index holds only until an earlier client is removed.
    FClients.push_back(CompLive);
    if (FClients.size() == 1)
        FTimer.start();
    return int(FClients.size()) - 1;
}

int TVexTimer::Remove(TMyCompLive *CompLive)
{
    auto it = std::find(FClients.begin(), FClients.end(), CompLive);
    if (it == FClients.end())
        return -1;
    const int index = int(it - FClients.begin());
    FClients.erase(it);
    if (FClients.empty()) {
        FTimer.stop();
        // With the phase back at off, the next run starts by sending "on" at its first tick.
        FBlink = false;
    }
    return index;
}

void TVexTimer::Tick()
{
    FBlink = !FBlink;
    // A client may leave while it repaints: walk a copy.
    const std::vector<TMyCompLive *> clients = FClients;
    // The copy may hold pointers to elements that left, or were destroyed, earlier in this walk,
    // so each one is looked up in the live list before it is called. A client added meanwhile
    // waits for the next tick.
    for (TMyCompLive *c : clients)
        if (std::find(FClients.begin(), FClients.end(), c) != FClients.end())
            c->SetBlink(FBlink);
}

// ---------------------------------------------------------------- TMyControlComp

TMyControlComp::TMyControlComp(TComponent *AOwner) : TMyControl(AOwner)
{
    FMyControlStyle.include(mcsTMA);
    FNColor1 = FNColor2 = FNColor3 = FNColor5 = 0;
    FColor_ON = Get_Color(0);
    FColor_Off = FColor_ON;
    FNColorB = -2;
    FBlinkColor = Get_Color(-2);
}

TColor TMyControlComp::Get_Color(int Value)
{
    // Topology codes are tested first, so they keep their colour even in print mode: 32771 gives
    // TopoColors[2]. Any other value without a list entry gives black, except -2, which gives
    // white.
    if (Value >= TopoColorFirst && Value <= TopoColorLast)
        return TopoColors[Value - TopoColorFirst];
    if (!PrintColorMode && ElementColorList && Value >= 0 && Value < ElementColorList->Count())
        return ElementColorList->GetColor(Value);
    return Value == -2 ? clWhite : clBlack;
}

void TMyControlComp::Set_Color(int Index, TColor Value)
{
    if (ElementColorList && Index >= 0 && Index < ElementColorList->Count())
        ElementColorList->PutColor(Index, Value);
}

QString TMyControlComp::GetColorName(int Index)
{
    if (ElementColorList && Index >= 0 && Index < ElementColorList->Count())
        return ElementColorList->Strings(Index);
    return QStringLiteral("Без названия");
}

void TMyControlComp::SetColorName(int Index, const QString &Value)
{
    if (ElementColorList && Index >= 0 && Index < ElementColorList->Count())
        ElementColorList->PutStrings(Index, Value);
}

int TMyControlComp::VoltageByColor(int ColorIndex)
{
    if (!ElementColorList || ColorIndex < 0 || ColorIndex >= ElementColorList->Count())
        return 0;
    // The first entry whose text occurs anywhere in the name wins, so the order matters: "110"
    // must stand before "10", or a 110 kV name would be taken for 10 kV.
    static const struct {
        const char *text;
        int volts;
    } table[] = {{"110", 110000}, {"35", 35000},   {"10", 10000},   {"6", 6000},
                 {"0,4", 400},    {"4,3", 4300},   {"27,5", 27500}, {"220", 220000},
                 {"330", 330000}, {"150", 150000}, {"500", 500000}, {"750", 750000}};
    const QString name = ElementColorList->Strings(ColorIndex);
    for (const auto &e : table)
        if (name.contains(QLatin1String(e.text)))
            return e.volts;
    return 0;
}

int TMyControlComp::GetVoltage(int AVoltage, int ColorIndex)
{
    return AVoltage > 0 ? AVoltage : VoltageByColor(ColorIndex);
}

TColor TMyControlComp::DeriveBlinkColor(TColor ColorOn)
{
    const TColor c = ColorToRGB(ColorOn);
    int ch[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    // One channel above 190 makes a colour bright. Bright colours are darkened to two thirds,
    // others are moved halfway to white: (255, 0, 0) blinks as (170, 0, 0), and (100, 100, 100) as
    // (177, 177, 177).
    const bool bright = ch[0] > 190 || ch[1] > 190 || ch[2] > 190;
    for (int &v : ch)
        v = bright ? RoundHalfEven(v / 3.0 * 2) : v + (255 - v) / 2;
    return RGBColor(ch[0], ch[1], ch[2]);
}

void TMyControlComp::SetNColor1(int Value)
{
    if (Value == FNColor1)
        return;
    FNColor1 = Value;
    // While a topology colour is shown the new index is only stored; it takes effect when
    // SetNTopoColor clears that colour and sends WM_SETCOLORS.
    if (FNTopoColor == 0)
        sendSetColors();
}

void TMyControlComp::SetNColor2(int Value)
{
    if (Value == FNColor2)
        return;
    FNColor2 = Value;
    if (FNTopoColor == 0)
        sendSetColors();
}

void TMyControlComp::SetNColor3(int Value)
{
    if (Value == FNColor3)
        return;
    FNColor3 = Value;
    if (FNTopoColor == 0)
        sendSetColors();
}

void TMyControlComp::SetNColor5(int Value)
{
    if (Value == FNColor5)
        return;
    FNColor5 = Value;
    if (FNTopoColor == 0)
        sendSetColors();
}

void TMyControlComp::SetNColorMid(int Value)
{
    if (Value == FNColorMID)
        return;
    FNColorMID = Value;
    if (FNTopoColor == 0)
        sendSetColors();
}

void TMyControlComp::SetNColorB(int Value)
{
    if (Value == FNColorB)
        return;
    FNColorB = Value;
    sendSetColors();
}

void TMyControlComp::SetNColor7(int Value)
{
    if (Value == FNColor7)
        return;
    FNColor7 = Value;
    sendSetColors();
}

void TMyControlComp::SetNTopoColor(int Value)
{
    if (Value == FNTopoColor)
        return;
    // A value outside the topology range counts as "no topology colour": the field becomes 0 and
    // the colours are resolved from the stored indexes again.
    if (Value >= TopoColorFirst && Value <= TopoColorLast) {
        FNTopoColor = Value;
        FTopoColor = Get_Color(Value);
        FColor_ON = FColor2 = FColor3 = FColor_Off = FColor_MID = FTopoColor;
    } else {
        FNTopoColor = 0;
        FTopoColor = clNone;
        sendSetColors();
    }
    Invalidate();
}

int TMyControlComp::VoltageByColor() const
{
    int v = VoltageByColor(FNColor1);
    // Only live elements fall back to the colour of index 5 when the first colour names no
    // voltage.
    if (v == 0 && dynamic_cast<const TMyCompLive *>(this))
        v = VoltageByColor(FNColor5);
    return v;
}

int TMyControlComp::GetVoltage() const
{
    return FVoltage > 0 ? FVoltage : VoltageByColor();
}

QString TMyControlComp::GetVoltageStr() const
{
    const int v = GetVoltage();
    if (v <= 0)
        return {};
    // Volts become kilovolts with a decimal comma: 27500 gives "27,5" and 110000 gives "110".
    QString s = QString::number(v / 1000.0, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

void TMyControlComp::SetTMA(const QString &Value)
{
    // A code is either empty, which clears it, or exactly 8 characters long; anything else is
    // ignored without notice.
    if (Value.isEmpty() || (Value.size() == 8 && Value != FTMA))
        TMyControl::SetTMA(Value);
}

void TMyControlComp::Assign(const TPersistent *Source)
{
    TMyControl::Assign(Source);
    const auto *src = dynamic_cast<const TMyControlComp *>(Source);
    if (!src)
        return;
    FAssign = true;
    SetNColor1(src->FNColor1);
    SetNColor5(src->FNColor5);
    SetNColor7(src->FNColor7);
    SetNColorB(src->FNColorB);
    FVoltage = src->FVoltage;
    FAssign = false;
}

void TMyControlComp::WndProc(TMessage &Message)
{
    // Colours are recomputed even while the element is hidden by its layer,
    // so it shows the right ones when its layer comes back.
    if (Message.Msg == WM_SETCOLORS && Invisible()) {
        // Dispatch is called directly, which passes by TMyControl::WndProc for this one message.
        Dispatch(Message);
        return;
    }
    TMyControl::WndProc(Message);
}

void TMyControlComp::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_SETCOLORS) {
        WMSetColors(Message);
        return;
    }
    TMyControl::Dispatch(Message);
}

void TMyControlComp::WMSetColors(TMessage &Message)
{
    (void)Message;
    // FColor_ON must come first because the others fall back to it. Index 0 means "same as ON" for
    // the middle and off colours, and a blink index of 0 or below means a blink colour derived
    // from ON.
    FColor_ON = Get_Color(FNColor1);
    FColor_MID = FNColorMID != 0 ? Get_Color(FNColorMID) : FColor_ON;
    FColor_Off = FNColor5 != 0 ? Get_Color(FNColor5) : FColor_ON;
    FColorNotNorm = Get_Color(FNColor7);
    FBlinkColor = FNColorB > 0 ? Get_Color(FNColorB) : DeriveBlinkColor(FColor_ON);
}

// ---------------------------------------------------------------- registration

void finalizeMyComp()
{
    // The global pointers are cleared before the objects are freed, so code that tests them for
    // null never sees a dying object.
    BlinkTimer = nullptr;
    gBlinkTimer.reset();
    ElementColorList = nullptr;
    gColorList.reset();
}

void registerMyCompComponent();

void registerMyComp()
{
    // A repeated call keeps the existing list and its colours, since elements refer to entries by
    // index.
    if (!gColorList) {
        gColorList = std::make_unique<TColorList>();
        ElementColorList = gColorList.get();
    }
    if (!gBlinkTimer) {
        gBlinkTimer = std::make_unique<TVexTimer>();
        BlinkTimer = gBlinkTimer.get();
    }
    publishProperties<TMyControlComp>([](TPublisher<TMyControlComp> &p) {
        p.integer("NColor1", &TMyControlComp::NColor1, &TMyControlComp::SetNColor1);
        p.integer("NColor5", &TMyControlComp::NColor5, &TMyControlComp::SetNColor5);
        p.integer("NColorB", &TMyControlComp::NColorB, &TMyControlComp::SetNColorB);
        p.integer("NColor7", &TMyControlComp::NColor7, &TMyControlComp::SetNColor7).defaultValue(0);
        p.integer("Voltage", &TMyControlComp::Voltage, &TMyControlComp::SetVoltage).defaultValue(0);
    });
    RegisterClass(TMyControlComp::StaticClass());
    // Goes on to the derived classes once their base class is published.
    registerMyCompComponent();
}
