#pragma once

// The cable termination ("Кабельная воронка"): a triangle on the line.

#include "elements/model/MyComp.h"

enum TCabelType { ltCabelVerticalDown, ltCabelHorizontalRight, ltCabelVerticalUp, ltCabelHorizontalLeft };

class TCabel : public TMyComponent
{
    VCL_DECLARE_CLASS(TCabel, TMyComponent)
public:
    explicit TCabel(TComponent *AOwner);

    TCabelType Shape() const { return FCabel; }
    void SetShape(TCabelType Value);

    void Assign(const TPersistent *Source) override;
    int AngleRotate() const override;
    int ShapeValue() const override { return int(FCabel); }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override { return hvType(TShapeValue(FCabel)); }
    void Paint() override;
    void SetDirection(TDirection Value) override;
    int GetTypeStr(PArOfStr &Ptr) override;
    void MirrorLeftRight() override;
    void MirrorTopBottom() override;
    using TMyComponent::hvType;
    ThvType hvType(TShapeValue Value) const override;

    // The four-way station shape (HorizontalRight, HorizontalLeft,
    // VerticalDown, VerticalUp) of a cable shape and back.
    static int StationShape(TCabelType Shape);
    static TCabelType FromStationShape(int Shape);

protected:
    TCabelType FCabel = ltCabelVerticalDown;
};

void registerCabel();
