/*
 * Keeps a displayed element's value, timestamp and state set, and turns them into text and corner
 * markers on a canvas. New data enters through NotifyLive, which passes it to the individual
 * setters and then asks for a repaint. FclState links the parts: SetOwnValue writes range flags
 * into it, SetclState ties its clsChanged flag to the shared BlinkTimer, and GetState and
 * PaintState read it. Two further classes add direction handling and an on/off view of the same
 * value. The registration function at the end publishes the properties and decides which of them
 * are stored.
 */
#include "elements/model/MyComp.h"

#include "foundation/vexUtils.h"

#include <cmath>

VCL_IMPLEMENT_CLASS(TMyCompLive)
VCL_IMPLEMENT_CLASS(TMyCompLiveNew)
VCL_IMPLEMENT_CLASS(TGenerator)

TMyCompLive::TMyCompLive(TComponent *AOwner) : TMyComponent(AOwner)
{
    FMyControlStyle.include(mcsTMA_TU);
    // SetclState and the destructor both test this flag, so without it a change of clsChanged
    // would never touch BlinkTimer.
    FMyControlStyle.include(mcsTimer);
    // SetOwnValue and OffOnState both use these bounds, and both count the end points 0 and 1 as
    // inside.
    FMinConstrValue = 0;
    FMaxConstrValue = 1;
    FOwnDT = Now();
}

TMyCompLive::~TMyCompLive()
{
    // The condition mirrors the one under which SetclState adds the object, so a component
    // destroyed while clsChanged is set does not leave its pointer in the timer.
    if (FMyControlStyle.contains(mcsTimer) && FclState.contains(clsChanged) && BlinkTimer)
        BlinkTimer->Remove(this);
}

void TMyCompLive::SetOwnValue(double Value)
{
    if (Value == FOwnValue)
        return;
    FOwnValue = Value;
    // Range flags are worked out only when FTMA starts with '0' and the bounds form a real
    // interval. With the default 0..1, a value of 2 sets clsTSMaxOne, -1 sets clsTSMinZero, and
    // exactly 0 or 1 sets neither.
    if (!FTMA.isEmpty() && FTMA.at(0) == QLatin1Char('0') && FMinConstrValue < FMaxConstrValue) {
        // Works on a copy so that SetclState can compare old and new sets and handle both flags as
        // one change.
        TSetCompLiveState s = FclState;
        s.exclude(clsTSMinZero);
        s.exclude(clsTSMaxOne);
        if (Value < FMinConstrValue)
            s.include(clsTSMinZero);
        else if (Value > FMaxConstrValue)
            s.include(clsTSMaxOne);
        SetclState(s);
    }
    repaintLive();
}

void TMyCompLive::setLineOrBus(bool Bus, const QString &Label)
{
    FKindLabel = Label;
    // The opposite flag is dropped first, so a call never leaves the element marked as line and
    // bus together.
    FMyKindFlags.exclude(Bus ? mkfLine : mkfBus);
    FMyKindFlags.include(Bus ? mkfBus : mkfLine);
}

void TMyCompLive::repaintLive()
{
    if (FMyTag >= 750 && FMyTag <= 799)
        MyInvalidate();
    else
        Invalidate();
}

void TMyCompLive::SetclState(TSetCompLiveState Value)
{
    if (Value == FclState)
        return;
    const TSetCompLiveState old = FclState;
    FclState = Value;
    // Only a real switch of clsChanged reaches the timer, which keeps Add and Remove paired
    // however often other flags change.
    if (FMyControlStyle.contains(mcsTimer) && old.contains(clsChanged) != Value.contains(clsChanged)) {
        if (Value.contains(clsChanged)) {
            if (BlinkTimer)
                BlinkTimer->Add(this);
            return;
        }
        if (BlinkTimer)
            BlinkTimer->Remove(this);
        // Resets the phase once ticking has ended; otherwise a component removed in mid-blink
        // would keep reporting true from IsBlinking.
        SetBlink(false);
    }
    Invalidate();
}

QString TMyCompLive::GetValueLabel(double AValue)
{
    // Rounds before choosing, so 0.4 reads as "Откл." and 0.6 as "Вкл.". ExactValueLabel does not
    // round and gives "Неиспр." for both.
    switch (RoundHalfAway(AValue)) {
    case 0:
        return QStringLiteral("Откл.");
    case 1:
        return QStringLiteral("Вкл.");
    case -1:
        return QStringLiteral("Переход");
    default:
        return QStringLiteral("Неиспр.");
    }
}

QString TMyCompLive::ExactValueLabel(double AValue)
{
    if (AValue == 0)
        return QStringLiteral("Откл.");
    if (AValue == 1)
        return QStringLiteral("Вкл.");
    if (AValue == -1)
        return QStringLiteral("Переход");
    return QStringLiteral("Неиспр.");
}

void TMyCompLive::SetBlink(bool Value)
{
    if (Value == FBlink)
        return;
    FBlink = Value;
    MyInvalidate();
}

void TMyCompLive::NotifyLive(double value, double DT, TSetCompLiveState cls)
{
    // A notification that repeats time, value and state exactly skips the setters; a new timestamp
    // alone is enough to go on.
    if (DT == FOwnDT && value == FOwnValue && cls == FclState) {
        if (FMyTag == 440)
            RefreshState(true);
        return;
    }
    FDelayInvalidate = true;
    try {
        // State goes in before the value because SetOwnValue derives the range flags from FclState
        // when the value changes. In the opposite order the incoming set would overwrite the flags
        // just computed.
        if (cls != FclState)
            SetclState(cls);
        SetOwnDT(DT);
        SetOwnValue(value);
    } catch (...) {
        // The flag must also come down when a setter throws, or it would stay raised after the
        // failed update.
        FDelayInvalidate = false;
        throw;
    }
    FDelayInvalidate = false;
    if (FMyTag == 440 && !RepaintsByInvalidate())
        MyInvalidate();
    else
        Invalidate();
}

TOffOnState TMyCompLive::OffOnState()
{
    const double v = FOwnValue;
    // -2 is the answer for anything out of bounds. The fixed -2..2 limit applies even when the
    // configured bounds are wider: with bounds -1..3, a value of 2.5 still returns -2.
    if (v < FMinConstrValue || v > FMaxConstrValue || v < -2 || v > 2)
        return -2;
    return RoundHalfAway(v);
}

void TMyCompLive::SetTMA(const QString &Value)
{
    // Accepts an empty string or exactly 8 characters and ignores other lengths without changing
    // anything. Clearing sets mkfLive again; otherwise the first character decides, and '5'
    // removes the flag.
    if (Value.isEmpty()) {
        TMyControl::SetTMA(Value);
        FMyKindFlags.include(mkfLive);
        return;
    }
    if (Value.size() != 8 || Value == FTMA)
        return;
    TMyControl::SetTMA(Value);
    if (Value.at(0) == QLatin1Char('5'))
        FMyKindFlags.exclude(mkfLive);
    else
        FMyKindFlags.include(mkfLive);
}

void TMyCompLive::Assign(const TPersistent *Source)
{
    TMyComponent::Assign(Source);
    // A source of another type still gets the base class copy; only border and value need a
    // TMyCompLive.
    const auto *src = dynamic_cast<const TMyCompLive *>(Source);
    if (!src)
        return;
    SetBorder(src->Border());
    SetOwnValue(src->OwnValue());
}

void TMyCompLive::WebPaint()
{
    if (FTMA.size() == 8 && FTMA.at(0) != QLatin1Char('5'))
        PaintCaption();
    else
        Paint();
}

void TMyCompLive::Click()
{
    if (!FclState.contains(clsVisible))
        return;
    TMyComponent::Click();
}

QString TMyCompLive::GetState()
{
    // Builds the value label and appends a suffix per condition. Within an else-if chain only the
    // first match is shown, so clsHandHard hides the other manual modes and clsHiHiAlarm the other
    // alarms. Value 1 with clsChanged and clsHand gives "Вкл. НКвт. Ручн.".
    QString s = GetValueLabel(FOwnValue);
    const TSetCompLiveState c = FclState;
    if (c.contains(clsChanged))
        s += QStringLiteral(" НКвт.");
    if (c.contains(clsHandHard))
        s += QStringLiteral(" Ручн.Аппар.");
    else if (c.contains(clsHand))
        s += QStringLiteral(" Ручн.");
    else if (c.contains(clsHandGraph))
        s += QStringLiteral(" Ручн.Граф.");
    else if (c.contains(clsHandAlt))
        s += QStringLiteral(" Ручн.Альт.");
    if (c.contains(clsNotReal))
        s += QStringLiteral(" НДос.");
    if (c.contains(clsHiHiAlarm))
        s += QStringLiteral(" ВДоп.");
    else if (c.contains(clsLoLoAlarm))
        s += QStringLiteral(" НДоп.");
    else if (c.contains(clsHiAlarm))
        s += QStringLiteral(" ПВДп.");
    else if (c.contains(clsLoAlarm))
        s += QStringLiteral(" ПНДп.");
    if (c.contains(clsTSMinZero))
        s += QStringLiteral(" < Доп.Знач.");
    else if (c.contains(clsTSMaxOne))
        s += QStringLiteral(" > Доп.Знач.");
    if (c.contains(clsRegl))
        s += QStringLiteral(" Регл.");
    if (c.contains(clsMSwitchLock))
        s += QStringLiteral(" РучБлкПркл");
    if (c.contains(clsSSwitchLock))
        s += QStringLiteral(" СитБлкПркл");
    return s;
}

bool TMyCompLive::IsBlinking() const
{
    return FclState.contains(clsVisible) && FBlink;
}

void TMyCompLive::PaintState(const TRect &B)
{
    const TSetCompLiveState c = FclState;
    if (!c.contains(clsVisible))
        return;
    TVexCanvas *cv = DrawCanvas();
    if (!cv)
        return;
    TPen *pen = cv->Pen();
    // Right and Bottom of B are used as width and height, not as coordinates: {10, 20, 40, 30}
    // covers x from 10 to 50 and y from 20 to 50.
    const int left = B.Left, top = B.Top, width = B.Right, height = B.Bottom;
    // Frames, nested inwards.
    if (c.contains(clsRegl) || c.contains(clsNotNorm) || c.contains(clsLoLoAlarm) || c.contains(clsLoAlarm) ||
        c.contains(clsHiAlarm) || c.contains(clsHiHiAlarm)) {
        pen->SetWidth(3);
        TRect R(left, top, left + width, top + height);
        // R is captured by reference, so each colour continues inside the previous one: black
        // outermost, then white, then red or yellow.
        auto frame = [&](TColor color) {
            cv->FrameRectAndInflateRect(this, color, R);
            cv->FrameRectAndInflateRect(this, color, R);
        };
        if (c.contains(clsRegl))
            frame(clBlack);
        if (c.contains(clsNotNorm))
            frame(clWhite);
        if (c.contains(clsLoLoAlarm) || c.contains(clsHiHiAlarm))
            frame(clRed);
        else if (c.contains(clsLoAlarm) || c.contains(clsHiAlarm))
            frame(clYellow);
    }
    // Markers scale with the shorter side: at 40 by 30, s is 15 and the circle size d below is 7.5
    // rounded to 8.
    const int s = std::min(width, height) / 2;
    const bool handVisible = c.contains(clsHandHardVisible);
    if (c.contains(clsHand) || c.contains(clsHandGraph) || c.contains(clsHandAlt) || c.contains(clsNotReal) ||
        c.contains(clsTSMinZero) || c.contains(clsTSMaxOne)) {
        pen->SetColor(clBlack);
        pen->SetWidth(1);
        if (c.contains(clsHand) || c.contains(clsHandGraph) || c.contains(clsHandAlt) ||
            c.contains(clsTSMinZero) || c.contains(clsTSMaxOne)) {
            TColor fill;
            // Range flags take precedence over manual modes, so an out-of-range value hides the
            // manual colour in this corner.
            if (c.contains(clsTSMinZero))
                fill = clBlack;
            else if (c.contains(clsTSMaxOne))
                fill = clRed;
            else if (c.contains(clsHand))
                fill = clAqua;
            else if (c.contains(clsHandGraph))
                fill = clGreen;
            else
                fill = clFuchsia;
            SetBrushColor(cv, fill);
            // Giving the pen the fill colour removes the black outline.
            if (handVisible)
                pen->SetColor(fill);
            cv->DrawPolygon(this, {{left, top}, {left + s, top}, {left, top + s}});
        }
        if (c.contains(clsNotReal)) {
            SetBrushColor(cv, clYellow);
            if (handVisible)
                pen->SetColor(clYellow);
            cv->DrawPolygon(
                this, {{left, top + height - 1}, {left + s, top + height - 1}, {left, top + height - s - 1}});
        }
    }
    const int d = RoundHalfEven(s / 2.0);
    if (handVisible) {
        if (c.contains(clsTUDisable)) {
            SetBrushColor(cv, clYellow);
            if (c.contains(clsTU))
                pen->SetColor(clYellow);
            cv->DrawPolygon(this, {{left + width, top + height - 1},
                                   {left + width - s, top + height - 1},
                                   {left + width, top + height - s - 1}});
        }
        if (c.contains(clsTU)) {
            // Pen and brush are set again before each circle because earlier branches may have
            // left another colour or the frame width of 3. This circle comes after the triangle so
            // that it lies on top.
            pen->SetColor(clBlack);
            pen->SetWidth(1);
            SetBrushColor(cv, clWhite);
            cv->DrawEllipse(this, left + width - d - 1, top + height - d - 1, left + width - 1,
                            top + height - 1);
        }
        if (!c.contains(clsHandHard)) {
            pen->SetColor(clBlack);
            pen->SetWidth(1);
            SetBrushColor(cv, clWhite);
            cv->DrawEllipse(this, left + 1, top + 1, left + d + 1, top + d + 1);
        }
    }
    // The top-right circle does not depend on clsHandHardVisible; with both locks set, white wins
    // over yellow.
    if (c.contains(clsMSwitchLock) || c.contains(clsSSwitchLock)) {
        pen->SetColor(clBlack);
        pen->SetWidth(1);
        SetBrushColor(cv, c.contains(clsMSwitchLock) ? clWhite : clYellow);
        cv->DrawEllipse(this, left + width - d - 1, top + 1, left + width - 1, top + d + 1);
    }
}

void TMyCompLive::SaveValue()
{
    FStoredValue = FOwnValue;
    FValueStored = true;
}

void TMyCompLive::RestoreValue()
{
    // Does nothing until SaveValue has run. The stored value is kept, so it can be restored
    // repeatedly, and going through SetOwnValue refreshes range flags and repaints.
    if (FValueStored)
        SetOwnValue(FStoredValue);
}

// ---------------------------------------------------------------- TMyCompLiveNew

void TMyCompLiveNew::SetShapeValue(int Value)
{
    // Numbers outside 0..3 fall back to pp0, so 7 and -1 both give that direction.
    const TDirection d = (Value >= 0 && Value <= 3) ? TDirection(Value) : pp0;
    if (d != Direction())
        SetDirection(d);
}

ThvType TMyCompLiveNew::hvType(TShapeValue Value) const
{
    switch (Value) {
    case 0:
    case 2:
        return hvHorizontal;
    case 1:
    case 3:
        return hvVertical;
    default:
        return hvNo;
    }
}

ThvType TMyCompLiveNew::TypeHV() const
{
    ThvType t = (Direction() == pp0 || Direction() == pp180) ? hvHorizontal : hvVertical;
    // Either vertical flag swaps the orientation, and having both still swaps it once: pp0 with
    // mkfVerticalUp becomes vertical.
    if (FMyKindFlags.contains(mkfVerticalUp) || FMyKindFlags.contains(mkfVerticalDown))
        t = t == hvHorizontal ? hvVertical : hvHorizontal;
    return t;
}

int TMyCompLiveNew::GetTypeStr(PArOfStr &Ptr)
{
    Ptr = &DirectionNames();
    return 3;
}

// ---------------------------------------------------------------- TGenerator

void TGenerator::SetActive(bool Value)
{
    if (Value == Active())
        return;
    SetOwnValue(Value ? 1 : 0);
}

// ---------------------------------------------------------------- registration

void registerMyCompLive()
{
    // The names are passed without numeric values, so their order ties them to the enumerators and
    // must follow the enum.
    registerEnum<TCompLiveState>("TCompLiveState",
                                 {"clsVisible",     "clsHandHard",        "clsHand",      "clsHandGraph",
                                  "clsHandAlt",     "clsChanged",         "clsRegl",      "clsNotReal",
                                  "clsNotNorm",     "clsLoLoAlarm",       "clsLoAlarm",   "clsHiAlarm",
                                  "clsHiHiAlarm",   "clsHandHardVisible", "clsTSMinZero", "clsTSMaxOne",
                                  "clsMSwitchLock", "clsSSwitchLock",     "clsTU",        "clsTUDisable",
                                  "clsRealNorm"});
    publishProperties<TMyCompLive>([](TPublisher<TMyCompLive> &p) {
        p.floating("OwnValue", &TMyCompLive::OwnValue, [](TMyCompLive *c, double v) {
             c->SetOwnValue(v);
         }).storedIf<TMyCompLive>([](const TMyCompLive *c) { return c->OwnValue() != 0; });
        p.floating("OwnDT", &TMyCompLive::OwnDT, [](TMyCompLive *c, double v) {
             c->SetOwnDT(v);
         }).notStored();
        p.set("clState", &TMyCompLive::clState, [](TMyCompLive *c, TSetCompLiveState v) {
             c->SetclState(v);
         }).notStored();
    });
    RegisterClass(TMyCompLive::StaticClass());
    publishProperties<TMyCompLiveNew>([](TPublisher<TMyCompLiveNew> &p) {
        p.enumeration("Direction", &TMyCompLiveNew::Direction,
                      [](TMyCompLiveNew *c, TDirection v) { c->SetDirection(v); });
    });
    RegisterClass(TMyCompLiveNew::StaticClass());
    publishProperties<TGenerator>([](TPublisher<TGenerator> &p) {
        // Only an inactive generator writes this property. OwnValue is redeclared as not stored
        // below, so the same state is not saved twice.
        p.boolean("Active", &TGenerator::Active, &TGenerator::SetActive)
            .defaultValue(1)
            .storedIf<TGenerator>([](const TGenerator *c) { return !c->Active(); });
        p.redeclare("OwnValue").notStored();
    });
    RegisterClass(TGenerator::StaticClass());
}
