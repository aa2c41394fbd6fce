// The scheme grid and its tile.

#include "editor/MyScrollBox.h"

void TMnemoGrid::Assign(const TPersistent *Source)
{
    if (auto *g = dynamic_cast<const TMnemoGrid *>(Source)) {
        SetGridMain(g->FGridMain);
        SetGridWidth(g->FGridWidth);
        SetGridHeight(g->FGridHeight);
        SetGridDWidth(g->FGridDWidth);
        SetGridDHeight(g->FGridDHeight);
        SetGridColorB(g->FGridColorB);
        SetGridColorS(g->FGridColorS);
        return;
    }
    TPersistent::Assign(Source);
}

const QImage *TMnemoGrid::CreateBitmap()
{
    // A tile larger than this is no grid anyone can see; refuse it rather
    // than allocate without bound from values read from a file.
    constexpr int maxTile = 4096;
    const qint64 tileW = qint64(FGridWidth) * FGridMain, tileH = qint64(FGridHeight) * FGridMain;
    if (!IsGridStep(FGridWidth) || !IsGridStep(FGridHeight) || FGridMain <= 0 || tileW > maxTile ||
        tileH > maxTile) {
        FBitmap = QImage();
        return nullptr;
    }
    const int offX = (FOwner ? FOwner->HorzScrollBar()->Position() : 0) + FGridDWidth;
    const int offY = (FOwner ? FOwner->VertScrollBar()->Position() : 0) + FGridDHeight;
    const int w = int(tileW), h = int(tileH);
    if (!FBitmap.isNull() && FBitmap.width() == w && FBitmap.height() == h)
        return &FBitmap;
    const int rX = offX % w, rY = offY % h; // truncated toward zero, as the tile was always made
    FBitmap = QImage(w, h, QImage::Format_RGB32);
    const TColor back = FOwner ? ColorToRGB(FOwner->Color()) : ColorToRGB(clBtnFace);
    FBitmap.fill(toQColor(back));
    // Lines are drawn XOR over the background: where two cross they cancel.
    auto xorPixel = [this](int x, int y, QRgb c) {
        auto *line = reinterpret_cast<QRgb *>(FBitmap.scanLine(y));
        line[x] ^= (c & 0x00FFFFFF);
    };
    for (int i = 0; i <= 2 * FGridMain; ++i) {
        const TColor c = ColorToRGB(i == 0 || i == FGridMain ? FGridColorB : FGridColorS);
        const QRgb rgb = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        const int x = i * FGridWidth - rX;
        if (x >= 0 && x < w)
            for (int y = 0; y < h; ++y)
                xorPixel(x, y, rgb);
        const int y = i * FGridHeight - rY;
        if (y >= 0 && y < h)
            for (int xx = 0; xx < w; ++xx)
                xorPixel(xx, y, rgb);
    }
    return &FBitmap;
}
