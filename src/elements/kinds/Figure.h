#pragma once

// Static figures: the common base oriented by Direction with an outline
// width, the geometric figure that can also be a substation bus or a
// reactive element, the magnetic starter and the pipe fittings.

#include "elements/kinds/ShownValue.h"
#include "elements/model/MyComp.h"

// Orientation by Direction, outline PenWidth, Negative.
class TMyCompNew : public TMyComponent
{
    VCL_DECLARE_CLASS(TMyCompNew, TMyComponent)
public:
    explicit TMyCompNew(TComponent *AOwner) : TMyComponent(AOwner) {}

    bool Negative() const { return FNegative; }
    void SetNegative(bool Value) { changeShown(this, FNegative, Value); }
    int PenWidth() const { return FPenWidth; }
    void SetPenWidth(int Value);

    int AngleRotate() const override;
    int ShapeValue() const override { return int(Direction()); }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override;
    int GetTypeStr(PArOfStr &Ptr) override;
    using TMyComponent::hvType;
    ThvType hvType(TShapeValue Value) const override;

protected:
    // Pen width, direction and negative of another figure.
    void assignOutline(const TMyCompNew *Source);
    // PenWidth, or an eighth of the smaller picture side when it is 0.
    int outlineWidth() const;

    bool FNegative = false;
    std::uint16_t FPenWidth = 2;
};

enum TFGAppointment { fgaFigure, fgaBus, fgaReactive };

class TFigure : public TMyCompNew
{
    VCL_DECLARE_CLASS(TFigure, TMyCompNew)
public:
    explicit TFigure(TComponent *AOwner);

    // The shape is the kind code 171..177.
    int Shape() const { return FMyTag; }
    void SetShape(int Value);
    TFGAppointment Appointment() const { return FAppointment; }
    void SetAppointment(TFGAppointment Value);
    bool Contour() const { return FContour; }
    void SetContour(bool Value) { changeShown(this, FContour, Value); }
    bool Regul() const { return FRegul; }
    void SetRegul(bool Value) { setShown(this, FRegul, Value); }

    // Whether a shape may take an appointment.
    static bool AppointmentAllowed(int Shape, TFGAppointment Value);
    static QString ShapeName(int Shape);
    static constexpr int FirstShape = 171, LastShape = 177;

    void Assign(const TPersistent *Source) override;
    int MyKind() const override;
    void Paint() override;
    ThvType hvType(TShapeValue Value) const override;
    ThvType hvType(TDirection Value) const override;
    void Dispatch(TMessage &Message) override;

protected:
    void WMSetColors(TMessage &Message) override;
    // Applies an appointment: caption suffix, kind flags, bus colour.
    void applyAppointment(TFGAppointment Value);
    void paintInductance(TVexCanvas *c, const TRect &r);

    TFGAppointment FAppointment = fgaFigure;
    bool FContour = true;
    bool FRegul = false;
};

class TMagneticActuator : public TMyCompNew
{
    VCL_DECLARE_CLASS(TMagneticActuator, TMyCompNew)
public:
    explicit TMagneticActuator(TComponent *AOwner);
    void Assign(const TPersistent *Source) override;
    void Paint() override;
};

enum TArmatureType { atFilter, atFlowmeter, atCondensPot };

class TArmature : public TMyCompNew
{
    VCL_DECLARE_CLASS(TArmature, TMyCompNew)
public:
    explicit TArmature(TComponent *AOwner);

    TArmatureType ArmatureType() const { return FArmatureType; }
    void SetArmatureType(TArmatureType Value);

    void Assign(const TPersistent *Source) override;
    int MyKind() const override { return 191 + int(FArmatureType); }
    void Paint() override;

protected:
    TArmatureType FArmatureType = atFilter;
};

void registerFigure();
