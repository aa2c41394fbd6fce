/*
 * Measures and paints captions of one or more lines. Changes of text, line distance, alignment or
 * font end in AdjustBounds, which takes the size from MeasureCaption and, with automatic sizing
 * on, resizes the control. Paint_ then centres the same number of lines, with the same distance,
 * in the rectangle it is given. Measuring and painting share FPictTextCnt, FInternalLeading and
 * FMyTag, so a change to one calculation usually needs a matching change in the other.
 */
#include "elements/kinds/vexText.h"

#include "foundation/vexUtils.h"
#include "platform/vcl/Streaming.h"

#include <QFontMetrics>
#include <QImage>

#include <algorithm>
#include <cmath>

VCL_IMPLEMENT_CLASS(TvexTextAll)
VCL_IMPLEMENT_CLASS(TvexText)

namespace
{
// The tag that separates the plain label from the other kinds: it loses the font's internal
// leading, while they get a margin made from it.
constexpr int TextKind = 94;

// The internal leading of a font: the cell height less the em height.
int internalLeading(const TFont *Font)
{
    const QFont &f = Font->qfont();
    const QFontMetrics fm(f);
    // A font sized in points has no pixel size, so its em comes from the points at 96 dpi: 12
    // points give 16 pixels. With an ascent of 15 and a descent of 4 the leading is then 3.
    int em = f.pixelSize();
    if (em <= 0)
        em = RoundHalfEven(f.pointSizeF() * 96.0 / 72.0);
    return std::max(0, fm.ascent() + fm.descent() - em);
}
} // namespace

QString CaptionWithCrLf(const QString &Caption)
{
    QString s = Caption;
    // CR LF must go first: replacing CR and LF singly would turn one break into two bars and so
    // into an extra empty line.
    s.replace(QLatin1String("\r\n"), QLatin1String("|"));
    s.replace(QLatin1Char('\r'), QLatin1Char('|'));
    s.replace(QLatin1Char('\n'), QLatin1Char('|'));
    s.replace(QLatin1Char('|'), QLatin1String("\r\n"));
    return s;
}

TvexTextAll::TvexTextAll(TComponent *AOwner) : TMyControl(AOwner)
{
    FAutoSize = true;
    FInternalLeading = 0;
    FUnderlined = 0;
    UpdateBoundsRaw(0, 0, 23, 22);
    SetTransparent(false);
    FCreating = false;
}

void TvexTextAll::SetCaption(const QString &Value)
{
    // While FCreating is set an equal text still passes, so that the line count is worked out for
    // it.
    if (Value == FCaption && !FCreating)
        return;
    FCaption = Value;
    // The count must be current before AdjustBounds, which measures with it. Lines past the 255th
    // are not painted.
    FPictTextCnt = std::min(255, CountTextLines(Value));
    Invalidate();
    AdjustBounds();
}

void TvexTextAll::SetAutoSize(bool Value)
{
    if (Value == FAutoSize)
        return;
    FAutoSize = Value;
    AdjustBounds();
}

void TvexTextAll::SetStringDistance(int Value)
{
    if (Value == FStringDistance)
        return;
    FStringDistance = Value;
    AdjustBounds();
}

void TvexTextAll::SetShapeAlignPosition(TAlignPosition Value)
{
    FShapeAlignPosition = Value;
    AdjustBounds();
}

void TvexTextAll::readFontMetrics(const TFont *Font)
{
    FInternalLeading = internalLeading(Font);
    FUnderlined = Font->Style().contains(fsUnderline) ? 1 : 0;
}

TSize TvexTextAll::MeasureCaption()
{
    // A vertical caption is measured as if it lay flat, so width and height are exchanged here,
    // and AdjustBounds exchanges the result back.
    TRect R = ClientRect();
    if (FShapeAlignPosition == apVertical)
        R = Rect(0, 0, Height(), Width());
    // With a font size of 1 or less no text is measured, and the present client rectangle serves
    // as the base.
    if (Font()->Size() > 1) {
        QString text = GetDrawText();
        readFontMetrics(Font());
        text = CaptionWithCrLf(text);
        // An empty caption keeps the height of one line.
        if (text.isEmpty())
            text = QStringLiteral(" ");
        // No line breaks at blanks: every line measures as one word.
        text.replace(QLatin1Char(' '), QLatin1Char('.'));
        // The one-pixel image only supplies a canvas to measure with: DT_CALCRECT writes the
        // extent into R and draws nothing.
        QImage screen(1, 1, QImage::Format_RGB32);
        TCanvas c(&screen);
        c.Font()->Assign(*Font());
        c.Font()->SetOrientationSilently(0);
        c.DrawText(text, R, DT_CALCRECT | DT_NOPREFIX);
        c.ReleaseHandle();
    }
    // The distance lies between lines only: three lines at a distance of 4 add 8.
    R.Bottom += (FPictTextCnt - 1) * FStringDistance;
    // With a leading of 3, other kinds grow by 12 in width and 6 in height. The label gets 3
    // lower, unless it is underlined.
    if (FMyTag != TextKind) {
        R.Right += 4 * FInternalLeading;
        R.Bottom += 2 * FInternalLeading;
    } else if (!FUnderlined) {
        R.Bottom -= FInternalLeading;
    }
    return {R.Width(), R.Height()};
}

bool TvexTextAll::AdjustBounds()
{
    // Returns true only when a new size was set. During creation nothing happens; while loading,
    // or with automatic sizing off, the control is just repainted.
    if (FCreating)
        return false;
    Invalidate();
    if (!FAutoSize || isLoading())
        return false;
    TSize s = MeasureCaption();
    if (FShapeAlignPosition == apVertical)
        std::swap(s.cx, s.cy);
    // Records the 100 % values too (outside a zoom change).
    SetBounds(Left(), Top(), s.cx, s.cy);
    return true;
}

void TvexTextAll::FontChanged()
{
    TMyControl::FontChanged();
    AdjustBounds();
}

void TvexTextAll::WMPaint(TMessage &Message)
{
    if (Height() > 2)
        TMyControl::WMPaint(Message);
}

void TvexTextAll::Assign(const TPersistent *Source)
{
    TMyControl::Assign(Source);
    const auto *src = dynamic_cast<const TvexTextAll *>(Source);
    if (!src)
        return;
    // This goes first: if the source has automatic sizing off, the setters below no longer resize
    // the control.
    SetAutoSize(src->AutoSize());
    Font()->Assign(*src->Font());
    SetParentFont(src->ParentFont());
    SetCaption(src->Caption());
    SetShapeAlignPosition(src->ShapeAlignPosition());
    SetStringDistance(src->StringDistance());
}

void TvexTextAll::ChangeScale(int M, int D)
{
    TMyControl::ChangeScale(M, D);
    // A font taken from the parent is left alone. An own font is scaled by M percent: a height of
    // 16 at M = 150 becomes 24.
    if (M == 100 || ParentFont())
        return;
    Font()->SetHeight(MulDiv(Font()->Height(), M, 100));
}

void TvexTextAll::SaveInitValues(TPoint Offs)
{
    TMyControl::SaveInitValues(Offs);
    if (ParentFont())
        return;
    FInitFont.Take(*Font(), SchemeBox() ? SchemeBox()->Scale() : 100);
}

void TvexTextAll::RestoreInitValues(TPoint Offs)
{
    // The font first: its change measures the caption again, and the stored
    // bounds must be what stays.
    if (!ParentFont())
        FInitFont.RestoreTo(*Font());
    TMyControl::RestoreInitValues(Offs);
}

void TvexTextAll::Paint_(TCanvas *Canvas, TRect txtRect)
{
    const bool vertical = FShapeAlignPosition == apVertical;
    // A vertical caption works with the leading that was read last, normally by MeasureCaption.
    if (!vertical)
        readFontMetrics(Canvas->Font());
    const int half = RoundHalfEven(FInternalLeading / 2.0);
    // The label's rectangle grows at its starting edge, which moves the centred text towards that
    // edge. The other kinds lose half the leading on each side.
    if (FMyTag == TextKind) {
        if (vertical)
            txtRect.Left -= half;
        else
            txtRect.Top -= half;
    } else {
        InflateRect(txtRect, -half, -half);
    }
    const int W = txtRect.Width(), H = txtRect.Height();
    QString text = FCaption;
    text.replace(QLatin1String("\r\n"), QLatin1String("|"));
    // The turn must precede the measuring and writing below, and is undone at the end so that the
    // canvas font is left horizontal.
    if (vertical)
        SetFontOrientation(Canvas->Font(), apVertical);
    const int LH = Canvas->TextHeight(text);
    // Three lines of height 16 at a distance of 4 make a block of 56.
    const int block = LH * FPictTextCnt + FStringDistance * (FPictTextCnt - 1);
    QString rest = text;
    // Cuts the next line off the front of rest; once the text is used up it yields empty lines.
    auto nextLine = [&rest]() {
        const qsizetype p = rest.indexOf(QLatin1Char('|'));
        QString line = p < 0 ? rest : rest.left(p);
        rest = p < 0 ? QString() : rest.mid(p + 1);
        return line;
    };
    if (!vertical) {
        int y = txtRect.Top + (H - block) / 2;
        for (int i = 0; i < FPictTextCnt; ++i) {
            const QString line = nextLine();
            const int TW = Canvas->TextWidth(line);
            // A line wider than the rectangle starts outside it and is clipped at both sides: a
            // width of 120 in 100 starts 10 to the left.
            const int x = txtRect.Left + RoundHalfEven((W - TW) / 2.0);
            Canvas->TextRect(
                TRect(std::max(txtRect.Left, x), y, std::min(txtRect.Right, x + TW), txtRect.Bottom), x, y,
                line);
            y += LH + FStringDistance;
        }
    } else {
        // Lines follow each other from left to right, and each one starts near the bottom and runs
        // upwards.
        int x = txtRect.Left + (W - block) / 2;
        for (int i = 0; i < FPictTextCnt; ++i) {
            const QString line = nextLine();
            const int TW = Canvas->TextWidth(line);
            const int c = RoundHalfEven((H - TW) / 2.0);
            Canvas->TextRect(TRect(x, std::max(txtRect.Top, txtRect.Bottom - c - TW), txtRect.Right,
                                   std::min(txtRect.Bottom - c, txtRect.Bottom)),
                             x, txtRect.Bottom - c, line);
            x += LH + FStringDistance;
        }
        SetFontOrientation(Canvas->Font(), apHorizontal);
    }
}

// ---------------------------------------------------------------- TvexText

TvexText::TvexText(TComponent *AOwner) : TvexTextAll(AOwner)
{
    // The tag must be set before the caption, because measuring the caption depends on it.
    FMyTag = TextKind;
    FKindLabel = QStringLiteral("Текст");
    SetCaption(FKindLabel);
}

void TvexText::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    TRect R = ClientRect();
    OffsetRect(R, GetDrawLeft(), GetDrawTop());
    c->Pen()->SetColor(Color());
    if (!Transparent()) {
        SetBrushColor(c, Color());
        c->FillRect(R);
    }
    // Without this the text would fill its own background, even on a transparent label.
    c->Brush()->SetStyle(bsClear);
    c->Font()->Assign(*Font());
    Paint_(c, R);
    PaintSelection();
}

void registervexText()
{
    publishProperties<TvexTextAll>([](TPublisher<TvexTextAll> &p) {
        // Every text kind is created with its kind caption as the text.
        p.string("Caption", &TvexTextAll::Caption, &TvexTextAll::SetCaption).writeEmpty();
        p.color(
             "Color", [](const TvexTextAll *c) { return c->Color(); },
             [](TvexTextAll *c, TColor v) { c->SetColor(v); })
            .defaultValue(clWindow)
            .storedIf<TvexTextAll>([](const TvexTextAll *c) { return !c->ParentColor(); });
        p.object(
             "Font", [](const TvexTextAll *c) { return c->Font(); },
             [](TvexTextAll *c, TFont *f) { c->Font()->Assign(*f); })
            .storedIf<TvexTextAll>([](const TvexTextAll *c) { return !c->ParentFont(); });
        p.boolean(
             "ParentColor", [](const TvexTextAll *c) { return c->ParentColor(); },
             [](TvexTextAll *c, bool v) { c->SetParentColor(v); })
            .defaultValue(1);
        // The default agrees with the constructor, which switches transparency off.
        p.redeclare("Transparent").defaultValue(0);
        p.integer("StringDistance", &TvexTextAll::StringDistance, &TvexTextAll::SetStringDistance)
            .defaultValue(0);
        p.enumeration("ShapeAlignPosition", &TvexTextAll::ShapeAlignPosition,
                      &TvexTextAll::SetShapeAlignPosition)
            .defaultValue(apHorizontal);
    });
    RegisterClass(TvexTextAll::StaticClass());
    publishProperties<TvexText>([](TPublisher<TvexText> &p) {
        p.boolean("AutoSize", &TvexText::AutoSize, &TvexText::SetAutoSize).defaultValue(1);
    });
    RegisterClass(TvexText::StaticClass());
}
