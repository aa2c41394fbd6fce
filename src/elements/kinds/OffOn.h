#pragma once

// The switching device: one live class for six kinds of switch. The type
// chooses the caption, the sub-kind code and the drawing (the knife symbol
// of the element canvas, or a line symbol of its own).

#include "elements/kinds/Live.h"

enum TOffOnType { otOffOn, otAutomat, otContact, otSeparator, otSeparator2, otUOff };

class TOffOn : public TMyCompLiveNew
{
    VCL_DECLARE_CLASS(TOffOn, TMyCompLiveNew)
public:
    explicit TOffOn(TComponent *AOwner);

    TOffOnType OnOffType() const { return FOnOffType; }
    void SetOnOffType(TOffOnType Value);
    bool Negative() const { return FNegative; }
    void SetNegative(bool Value);
    bool Regul() const { return FRegul; }
    void SetRegul(bool Value);
    int PenWidth() const { return FPenWidth; }
    void SetPenWidth(int Value);

    void Assign(const TPersistent *Source) override;
    int AngleRotate() const override;
    int MyKind() const override;
    void Paint() override;
    void MirrorLeftRight() override;
    void MirrorTopBottom() override;

    // Caption and sub-kind code of a type.
    static QString TypeCaption(TOffOnType Type);
    static int TypeKind(TOffOnType Type);
    // Whether the type has the line drawing (automatic breaker, contactor).
    static bool IsLineType(TOffOnType Type) { return Type == otAutomat || Type == otContact; }

private:
    void paintLines(TVexCanvas *c, TColor C);

    int FPenWidth = 0;
    bool FNegative = false;
    bool FRegul = false;
    TOffOnType FOnOffType = otOffOn;
};

void registerOffOn();
