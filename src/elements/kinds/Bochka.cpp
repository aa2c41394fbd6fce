/*
 * Turns a value into a count of filled rows and a formatted text, both worked out afresh at each
 * paint. The setters keep Min below Max, except during loading, when Loaded puts the pair in
 * order. A change of the inner font normally ends the following of the parent's font. Code that
 * changes the font for its own reasons therefore raises FFontInQuiet or sets FParentFontIn again
 * afterwards.
 */
#include "elements/kinds/Bochka.h"

#include "foundation/vexUtils.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <stdexcept>

VCL_IMPLEMENT_CLASS(TBochka)

const QString TBochka::DefaultVFormat = QStringLiteral(" 0.##;-0.##");

// ---------------------------------------------------------------- TBochka

TBochka::TBochka(TComponent *AOwner) : TMyCompLive(AOwner), FFontIn(std::make_unique<TFont>())
{
    FMyTag = 430;
    FKindLabel = QStringLiteral("Резервуар");
    Priority = 40;
    // Copied before the handler is attached, so this does not count as a font change.
    FFontIn->Assign(*Font());
    FFontIn->OnChange = [this](TGraphicsObject *) { fontInChanged(); };
    FParentFontIn = true;
    FVFormat = DefaultVFormat;
    FBorderN = 1;
    SetCreationPicture(57, 57);
    FMin = 0;
    FMax = 10;
}

TBochka::~TBochka()
{
    // The handler captures this object, so it is detached before the members go.
    FFontIn->OnChange = nullptr;
}

// Reached through the font's OnChange: a change made while not quiet gives the tank a font of its
// own.
void TBochka::fontInChanged()
{
    if (FFontInQuiet)
        return;
    FParentFontIn = false;
    SetFontOrientation(FFontIn.get(), apHorizontal);
    if (!isLoading())
        Invalidate();
}

void TBochka::SetFontIn(const TFont *Value)
{
    // Copies the contents and keeps the tank's own font object; null and the font itself are
    // ignored.
    if (Value && Value != FFontIn.get())
        FFontIn->Assign(*Value);
}

void TBochka::SetParentFontIn(bool Value)
{
    if (Value == FParentFontIn)
        return;
    FParentFontIn = Value;
    // Fetches the parent's font at once; without a parent only the flag changes.
    if (Value && Parent())
        Perform(WM_PARENTFONTIN);
}

void TBochka::Dispatch(TMessage &Message)
{
    // Handled completely here and not passed to the base. A tank with its own font ignores the
    // message.
    if (Message.Msg == WM_PARENTFONTIN) {
        if (!FParentFontIn)
            return;
        const TFont *f = nullptr;
        if (Message.WParam != 0)
            f = reinterpret_cast<const TFont *>(Message.LParam);
        else if (IMyScrollBox *box = SchemeBox())
            f = box->FontIn();
        if (f)
            FFontIn->Assign(*f);
        // The Assign above cleared the flag through fontInChanged, so it is set again.
        FParentFontIn = true;
        Invalidate();
        return;
    }
    TMyCompLive::Dispatch(Message);
}

void TBochka::SetMin(double Value)
{
    // While a stream is read the pair may arrive in any order: the order is
    // checked once both are in (Loaded).
    if (isLoading()) {
        FMin = Value;
        return;
    }
    // A value that would empty or reverse the range is dropped without notice, and so is NaN.
    if (Value < FMax) {
        FMin = Value;
        Invalidate();
    }
}

void TBochka::SetMax(double Value)
{
    if (isLoading()) {
        FMax = Value;
        return;
    }
    if (Value > FMin) {
        FMax = Value;
        Invalidate();
    }
}

void TBochka::Loaded()
{
    TMyCompLive::Loaded();
    // A range stored upside down keeps both values, the right way round.
    if (FMin > FMax)
        std::swap(FMin, FMax);
}

void TBochka::SetVFormat(const QString &Value)
{
    if (Value == FVFormat)
        return;
    // A format can have separate sections for positive, negative and zero values, so one of each
    // is tried. If any throws, the old format stays.
    try {
        for (double v : {123.456, -123.456, 0.0})
            (void)FormatFloat(Value, v);
    } catch (const std::exception &) {
        return;
    }
    FVFormat = Value;
    if (!isLoading())
        Invalidate();
}

QString TBochka::ValueText() const
{
    try {
        return FormatFloat(FVFormat, OwnValue());
    } catch (const std::exception &) {
        return FormatFloat(DefaultVFormat, OwnValue());
    }
}

// Rounds half to even and keeps the result within 0..h. With Min 0, Max 10, value 2.5 and h = 50,
// n is 12.5 and 12 rows are filled. The test for n >= h comes before the rounding, so a huge value
// never reaches the conversion to int.
int TBochka::LevelRows(int h) const
{
    const double range = FMax - FMin;
    if (!(range > 0)) // an empty range: full above it, empty otherwise
        return OwnValue() > FMin ? h : 0;
    const double n = (OwnValue() - FMin) * h / range;
    if (!(n > 0))
        return 0;
    if (n >= h)
        return h;
    return std::min(h, RoundHalfEven(n));
}

QString TBochka::GetValueLabel(double AValue)
{
    return QString::asprintf("%g", AValue);
}

void TBochka::Assign(const TPersistent *Source)
{
    TMyCompLive::Assign(Source);
    const auto *src = dynamic_cast<const TBochka *>(Source);
    if (!src)
        return;
    // Fields are set directly because the setters check one bound at a time: copying 20..30 onto
    // 0..10 would have Min = 20 refused against the old Max.
    FVFormat = src->FVFormat;
    SetOwnValue(src->OwnValue());
    FMin = src->FMin;
    FMax = src->FMax;
    FFontInQuiet = true;
    FFontIn->Assign(*src->FFontIn);
    FFontInQuiet = false;
    FParentFontIn = src->FParentFontIn;
    Invalidate();
}

void TBochka::ChangeScale(int M, int D)
{
    TMyCompLive::ChangeScale(M, D);
    if (M == 100 || FParentFontIn)
        return;
    // Quiet, so that scaling does not count as a font change. M is a percentage: size 8 at 150
    // becomes 12.
    FFontInQuiet = true;
    FFontIn->SetSize(MulDiv(FFontIn->Size(), M, 100));
    FFontInQuiet = false;
}

void TBochka::SaveInitValues(TPoint Offs)
{
    TMyCompLive::SaveInitValues(Offs);
    FInitFontIn.Take(*FFontIn, SchemeBox() ? SchemeBox()->Scale() : 100);
}

void TBochka::RestoreInitValues(TPoint Offs)
{
    // Quiet, so that restoring the size leaves ParentFontIn as it was.
    FFontInQuiet = true;
    FInitFontIn.RestoreTo(*FFontIn);
    FFontInQuiet = false;
    TMyCompLive::RestoreInitValues(Offs);
}

void TBochka::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    const int X0 = FPctLeft + GetDrawLeft(), Y0 = FPctTop + GetDrawTop();
    // Starts as the outer rectangle; each bevel then moves it in by n. A width of 57 with border 1
    // leaves 55, then 53.
    l = X0, t = Y0, r = X0 + FPctWidth, b = Y0 + FPctHeight;
    TPen *pen = c->Pen();
    pen->SetStyle(psSolid);
    pen->SetWidth(1);
    c->Brush()->SetStyle(bsClear);
    const int n = std::max(0, std::min(FBorderN, 16));
    auto bevel = [&](TColor dark, TColor light) {
        for (int i = 1; i <= n; ++i) {
            pen->SetColor(dark);
            // The light rectangle drawn next is one pixel shorter at the right and bottom, so the
            // dark colour stays visible on those two edges.
            c->Rectangle(l + i - 1, t + i - 1, r - i + 1, b - i + 1);
            pen->SetColor(light);
            c->Rectangle(l + i - 1, t + i - 1, r - i, b - i);
        }
        l += n, t += n, r -= n, b -= n;
    };
    bevel(clGray, clWhite);
    bevel(clWhite, clGray);
    const int w = r - l, h = b - t;
    if (w > 0 && h > 0) {
        // The picture: white, the level filled in the ON colour, and the
        // text XORed in so that it reads k over white and ON xor ~k over
        // the fill.
        QImage A(w, h, QImage::Format_RGB32);
        A.fill(Qt::white);
        const int rows = LevelRows(h);
        const TColor on = ColorToRGB(FColor_ON);
        if (rows > 0) {
            QPainter fp(&A);
            fp.fillRect(0, h - rows, w, rows, QColor(GetRValue(on), GetGValue(on), GetBValue(on)));
        }
        const TColor k = ColorToRGB(IsBlinking() ? FBlinkColor : FFontIn->Color());
        QImage T(w, h, QImage::Format_RGB32);
        // Black is zero, so pixels without text leave the picture unchanged in the XOR.
        T.fill(Qt::black);
        {
            TCanvas tc(&T);
            tc.Font()->Assign(*FFontIn);
            // Black text is thus drawn white here: over the white part the XOR gives black, over a
            // red fill cyan.
            tc.Font()->SetColor(TColor(std::uint32_t(k) ^ 0x00FFFFFFu));
            tc.Brush()->SetStyle(bsClear);
            const QString s = ValueText();
            const TSize e = tc.TextExtent(s);
            tc.TextRect(TRect(0, 0, w, h), (w - e.cx + 1) / 2, (h - e.cy + 1) / 2, s);
        }
        // The XOR of two opaque pixels would clear the alpha, so only the colour bits are combined
        // and the alpha is set again.
        for (int y = 0; y < h; ++y) {
            auto *a = reinterpret_cast<QRgb *>(A.scanLine(y));
            const auto *x = reinterpret_cast<const QRgb *>(T.constScanLine(y));
            for (int i = 0; i < w; ++i)
                a[i] = 0xFF000000u | ((a[i] ^ x[i]) & 0x00FFFFFFu);
        }
        c->DrawImage(TRect(l, t, r, b), A, TRect(0, 0, w, h));
    }
    c->Brush()->SetStyle(bsSolid);
    PaintState(TRect(X0, Y0, FPctWidth, FPctHeight));
    PaintCaption();
    PaintSelection();
}

void registerBochka()
{
    publishProperties<TBochka>([](TPublisher<TBochka> &p) {
        p.object("FontIn", &TBochka::FontIn, [](TBochka *c, TFont *f) {
             c->SetFontIn(f);
         }).storedIf<TBochka>([](const TBochka *c) { return !c->ParentFontIn(); });
        p.boolean("ParentFontIn", &TBochka::ParentFontIn, &TBochka::SetParentFontIn).defaultValue(1);
        p.floating("Min", &TBochka::Min, &TBochka::SetMin).storedAlways();
        p.floating("Max", &TBochka::Max, &TBochka::SetMax).storedAlways();
        // Written whenever it differs from the default, even when empty; otherwise a cleared
        // format would come back as the default.
        p.string("VFormat", &TBochka::VFormat, &TBochka::SetVFormat)
            .storedIf<TBochka>([](const TBochka *c) { return c->VFormat() != TBochka::DefaultVFormat; })
            .writeEmpty();
    });
    RegisterClass(TBochka::StaticClass());
}
