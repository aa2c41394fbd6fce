// Small drawing routines of element symbols.

#include "foundation/vexUtils.h"

#include <array>

namespace
{

// The span points into the caller's braced list, which lives until the call has ended, so the
// corners are not copied here.
void polygon(TCanvas *canvas, std::initializer_list<TPoint> points)
{
    canvas->Polygon(std::span<const TPoint>(points.begin(), points.size()));
}

// Halves of a sum as a shift: floor for negative sums, never a huge value.
int half(int a, int b)
{
    // The sum is taken in 64 bits, so two large coordinates cannot overflow before the shift. -3
    // and 0 give -2, where / 2 would give -1.
    return int((std::int64_t(a) + b) >> 1);
}

} // namespace

TFontStyles IntToFontStyles(int Value)
{
    // Higher bits are masked off before the conversion: 0x1A becomes 0x0A, italic and strikeout.
    return TFontStyles::fromInt(std::uint32_t(Value) & 0x0Fu);
}

void DrawRhombus(TCanvas *Canvas, int X1, int Y1, int X2, int Y2)
{
    // X2 and Y2 are exclusive, so the last column and row drawn are one less.
    const int r = X2 - 1;
    const int b = Y2 - 1;
    const int cx = (X1 + r) / 2;
    const int cy = (Y1 + b) / 2;
    // From 0 to 10, r is 9 and cx is 4, so the tip covers columns 4 and 5. From 0 to 9 both are 4.
    // The remainder is compared with 0 because it is -1 for an odd negative size.
    const int cx2 = (X2 - X1) % 2 != 0 ? cx : cx + 1;
    const int cy2 = (Y2 - Y1) % 2 != 0 ? cy : cy + 1;
    // The corners run clockwise from the left tip; for an odd size the two points of a tip
    // coincide.
    polygon(Canvas, {{X1, cy}, {cx, Y1}, {cx2, Y1}, {r, cy}, {r, cy2}, {cx2, b}, {cx, b}, {X1, cy2}});
}

void DrawRhombusRect(TCanvas *Canvas, const TRect &R)
{
    DrawRhombus(Canvas, R.Left, R.Top, R.Right, R.Bottom);
}

void DrawTrapezoid(TCanvas *Canvas, const TRect &R, int Direction, int Indent)
{
    const int l = R.Left, t = R.Top, r = R.Right, b = R.Bottom, i = Indent;
    // Unlike in DrawRhombus, the corners lie on R.Right and R.Bottom themselves. Any other
    // Direction draws nothing.
    switch (Direction) {
    case 0:
        polygon(Canvas, {{l, b}, {l + i, t}, {r - i, t}, {r, b}});
        break;
    case 1:
        polygon(Canvas, {{l, b}, {l, t}, {r, t + i}, {r, b - i}});
        break;
    case 2:
        polygon(Canvas, {{l + i, b}, {l, t}, {r, t}, {r - i, b}});
        break;
    case 3:
        polygon(Canvas, {{l, b - i}, {l, t + i}, {r, t}, {r, b}});
        break;
    default:
        break;
    }
}

void DrawTriangle(TCanvas *Canvas, const TRect &R, int Direction)
{
    const int l = R.Left, t = R.Top, r = R.Right, b = R.Bottom;
    // The apex sits at the middle of its side, a half dropped: 0 and 9 give 4.
    const int c = (l + r) / 2;
    const int m = (t + b) / 2;
    switch (Direction) {
    case 0:
        polygon(Canvas, {{l, b}, {c, t}, {r, b}});
        break;
    case 1:
        polygon(Canvas, {{l, b}, {l, t}, {r, m}});
        break;
    case 2:
        polygon(Canvas, {{l, t}, {r, t}, {c, b}});
        break;
    case 3:
        polygon(Canvas, {{l, m}, {r, t}, {r, b}});
        break;
    default:
        break;
    }
}

void DrawWaveHorz(TCanvas *Canvas, const TRect &R)
{
    // The two ellipses fill the left and right halves of R and touch at (c, m). Both arcs start
    // there, which joins them into one curve.
    const int c = half(R.Left, R.Right);
    const int m = half(R.Top, R.Bottom);
    Canvas->Arc(R.Left, R.Top, c, R.Bottom, c, m, R.Left, R.Bottom);
    Canvas->Arc(c, R.Top, R.Right, R.Bottom, c, m, R.Right, R.Top);
}

void DrawWaveVert(TCanvas *Canvas, const TRect &R)
{
    const int c = half(R.Left, R.Right);
    const int m = half(R.Top, R.Bottom);
    // Here the halves lie one below the other, and (c, m) is again the shared start.
    Canvas->Arc(R.Left, m, R.Right, R.Bottom, c, m, R.Right, R.Bottom);
    Canvas->Arc(R.Left, R.Top, R.Right, m, c, m, R.Left, R.Top);
}

void DrawTextRotated(TCanvas *Canvas, int Angle, const QString &Text, const TRect &R, unsigned Format)
{
    // A full copy is kept because the turn is made on the canvas's own font, which later drawing
    // uses too.
    const TFont saved(*Canvas->Font());
    Canvas->Font()->SetOrientation(Angle);
    TRect r = R;
    Canvas->DrawText(Text, r, Format);
    Canvas->Font()->Assign(saved);
}

void DrawCheckBox(TCanvas *Canvas, const TRect &R, bool Checked)
{
    Canvas->Pen()->SetColor(clBlack);
    Canvas->Brush()->SetColor(clWhite);
    Canvas->Rectangle(R);
    if (!Checked)
        return;
    // Three strokes, each one pixel lower, give a thick tick. The offsets are fixed and do not
    // scale with R: they reach 9 pixels right and 8 down.
    for (int k = 4; k <= 6; ++k) {
        Canvas->MoveTo(R.Left + 3, R.Top + k);
        Canvas->LineTo(R.Left + 5, R.Top + k + 2);
        Canvas->LineTo(R.Left + 9, R.Top + k - 2);
    }
}

bool SetBitmapSize(TBitmap *Bitmap, int Width, int Height)
{
    const int oldWidth = Bitmap->Width();
    const int oldHeight = Bitmap->Height();
    if (Width >= 0 && Height >= 0) {
        Bitmap->SetSize(Width, Height);
        // An empty bitmap has no height of its own: either side 0 empties it.
        const bool empty = Width == 0 || Height == 0;
        // Success is judged by reading the size back. A negative size skips this block and ends in
        // the restoring call below.
        if (empty ? Bitmap->Empty() : (Bitmap->Width() == Width && Bitmap->Height() == Height))
            return true;
    }
    Bitmap->SetSize(oldWidth, oldHeight);
    return false;
}

void SetFontAngle(TFont *Font, int Angle)
{
    if (Font->Orientation() != Angle)
        Font->SetOrientationSilently(Angle);
}

void GetFontAttrib(const TFont *Font, TFontAttrib &A)
{
    A.Name = Font->Name();
    A.Size = Font->Size();
    A.Pitch = Font->Pitch();
    A.Color = Font->Color();
    A.Style = Font->Style();
}

void SetFontAttrib(TFont *Font, const TFontAttrib &A)
{
    Font->SetColor(A.Color);
    Font->SetName(A.Name);
    Font->SetPitch(A.Pitch);
    Font->SetSize(A.Size);
    Font->SetStyle(A.Style);
}

void GetBrushAttrib(const TBrush *Brush, TBrushAttrib &A)
{
    // Only the pointer is taken, so A is usable just as long as that bitmap exists.
    A.Bitmap = Brush->Bitmap();
    A.Color = Brush->Color();
    A.Style = Brush->Style();
}

void SetBrushAttrib(TBrush *Brush, const TBrushAttrib &A)
{
    // The style is set last, so it has the final word over the bitmap and colour setters.
    Brush->SetBitmap(A.Bitmap);
    Brush->SetColor(A.Color);
    Brush->SetStyle(A.Style);
}
