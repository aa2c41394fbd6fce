#pragma once

// The banner: a small filled figure with a short text and an embossed edge,
// set beside equipment as a warning sign. Not a live element.

#include "elements/kinds/ShownValue.h"
#include "elements/model/MyControl.h"

class TOn_Auto : public TMyControl
{
    VCL_DECLARE_CLASS(TOn_Auto, TMyControl)
public:
    explicit TOn_Auto(TComponent *AOwner);

    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    TColor Bord1Color() const { return FBord1Color; }
    void SetBord1Color(TColor Value) { setShown(this, FBord1Color, Value); }
    TColor Bord2Color() const { return FBord2Color; }
    void SetBord2Color(TColor Value) { setShown(this, FBord2Color, Value); }
    int VidFig() const { return FVidFig; }
    void SetVidFig(int Value) { setShown(this, FVidFig, Value); }
    int InitFontInSize() const { return FInitFontIn.Size; }
    bool NeedComment() const { return FNeedComment; }
    void SetNeedComment(bool Value) { FNeedComment = Value; }
    int Priority = 110;
    // The placard a style was taken from names the banner's kind.
    void SetKindLabel(const QString &Value) { FKindLabel = Value; }

    void Assign(const TPersistent *Source) override;
    void Paint() override;
    void RestoreInitValues(TPoint Offs) override;
    void SaveInitValues(TPoint Offs) override;
    void ChangeScale(int M, int D) override;

    // The six outline points of a figure in a W x H box.
    static void Outline(int VidFig, int W, int H, TPoint (&P)[6]);
    // Where the text of size (tw, th) starts in a W x H box.
    static TPoint TextPos(int VidFig, int W, int H, int tw, int th);

private:
    TColor FBord1Color = clWhite;
    TColor FBord2Color = clGray;
    TFontAt100 FInitFontIn;
    int FVidFig = 0;
    bool FNeedComment = false;
    QString FCaption;
};

// Publishes the banner's properties; the class streams as TGISOn_Auto.
void registerOn_auto();
