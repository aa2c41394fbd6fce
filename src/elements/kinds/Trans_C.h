#pragma once

// The current transformer: one to three cores on the line they sit on, as
// circles or as rounded winding outlines, repeated in up to five sections.

#include "elements/model/MyComp.h"

enum TTrans_CType { ltTrans_CVertical, ltTrans_CHorizontal };

class TTrans_C : public TMyComponent
{
    VCL_DECLARE_CLASS(TTrans_C, TMyComponent)
public:
    explicit TTrans_C(TComponent *AOwner);

    TTrans_CType Shape() const { return FTrans_C; }
    void SetShape(TTrans_CType Value);
    int CircleCount() const { return FCircleCount; }
    void SetCircleCount(int Value);
    int SectionCount() const { return FSectionCount; }
    void SetSectionCount(int Value);
    bool VidRound() const { return FVidRound; }
    void SetVidRound(bool Value);

    void Assign(const TPersistent *Source) override;
    int AngleRotate() const override { return FTrans_C == ltTrans_CHorizontal ? 1 : 0; }
    int ShapeValue() const override { return int(FTrans_C); }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override { return hvType(TShapeValue(FTrans_C)); }
    void Paint() override;
    void SetDirection(TDirection Value) override;
    int GetTypeStr(PArOfStr &Ptr) override;
    using TMyComponent::hvType;
    ThvType hvType(TShapeValue Value) const override;

    static constexpr int MaxSections = 5;

protected:
    // One section over the box (X, Y, w, h) in canvas coordinates.
    void paintSection(TVexCanvas *c, int X, int Y, int w, int h);

    TTrans_CType FTrans_C = ltTrans_CVertical;
    int FCircleCount = 3;
    int FSectionCount = 1;
    bool FVidRound = false;
    TColor FColor1 = clBlack;
};

void registerTrans_C();
