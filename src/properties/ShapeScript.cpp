/*
 * Converts between the statement text of a picture and its layers of shapes. Reading cuts a text
 * at the bars, has Razbor split each statement into a keyword code, numbers and points, and lets
 * Painter turn that into picture fields, pen and brush state or a new shape. Writing goes the
 * other way through TShapeWriter, which repeats an attribute only when its value changes. Pen and
 * brush state carries from statement to statement and from one text to the next, so the order of
 * reading decides the look of the shapes. The functions at the end join the texts of the layers
 * into whole scripts and put split parts back into text order.
 */
#include "properties/ShapeScript.h"

#include "elements/model/Any.h"
#include "foundation/vexUtils.h"
#include "platform/vcl/Classes.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <limits>

// Both ends count, so 2 to 5 gives 4 and 3 to 3 gives 1. A reversed range and the range 0 to 0
// mean no values at all.
int ValueCountOf(int Min, int Max)
{
    if (Max < Min || (Min == 0 && Max == 0))
        return 0;
    return Max - Min + 1;
}

double ShapeStrToFloat(const QString &S)
{
    // Infinity and NaN raise the same error type as a failed conversion, so callers handle one
    // kind of failure.
    const double v = TAny::StrToFloat_(S);
    if (!std::isfinite(v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(S.trimmed()));
    return v;
}

namespace
{

// A number of a statement rounded half away from zero; raises for text
// that is no number or does not fit a 32-bit integer.
int statementNumber(const QString &S)
{
    const double v = ShapeStrToFloat(S);
    // The range is checked on the rounded value while it is still a double, because an integer
    // conversion that overflows is undefined. -2.5 becomes -3; 2147483647.4 passes, 2147483647.5
    // rounds up to 2147483648 and raises.
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    if (r < double(std::numeric_limits<int>::min()) || r > double(std::numeric_limits<int>::max()))
        throw EConvertError(QStringLiteral("'%1' is out of range").arg(S.trimmed()));
    return RoundHalfAway(v);
}

// Ordinals outside 1 to Max are written as 0: a pen style of 9 with Max 6 comes out as 0.
int ordinalOr0(int Value, int Max)
{
    return Value >= 1 && Value <= Max ? Value : 0;
}

// Put after every statement, the last one too, so that texts can be appended to each other
// directly. PaintStr cuts at the bar and trims the blanks.
const QString Bar = QStringLiteral(" | ");

} // namespace

int CodeCommand(const QString &s)
{
    return PaintKeywordIndex(s.trimmed().toUpper());
}

// Takes one statement, either Name=value or Name(a;b;...). The caller passes it without trailing
// blanks, since the last character is taken for the closing bracket. Number errors do not leave
// this function; they set Bad and BadNumber.
TRazbor Razbor(const QString &s)
{
    TRazbor r;
    const int e = int(s.indexOf(QLatin1Char('=')));
    const int p = int(s.indexOf(QLatin1Char('(')));
    if (e >= 0) {
        r.C = CodeCommand(s.left(e));
        QString value = s.mid(e + 1);
        // A quoted value is text and is not tried as a number, so P stays empty.
        if (value.contains(QLatin1Char('"'))) {
            r.HasText = true;
            r.PS << value.remove(QLatin1Char('"'));
            return r;
        }
        r.PS << value;
        try {
            r.P.push_back(statementNumber(value));
        } catch (const Exception &) {
            r.Bad = true;
            r.BadNumber = value.trimmed();
        }
        return r;
    }
    if (p < 0)
        return r;
    r.C = CodeCommand(s.left(p));
    QString args = s.mid(p + 1);
    // Blanks the closing bracket so that it does not end up in the last number.
    if (!args.isEmpty())
        args[args.size() - 1] = QLatin1Char(' ');
    for (const QString &a : args.split(QLatin1Char(';'))) {
        if (a.contains(QLatin1Char('"'))) {
            r.HasText = true;
            r.PS << QString(a).remove(QLatin1Char('"'));
            continue;
        }
        int n = 0;
        try {
            n = statementNumber(a);
        } catch (const Exception &) {
            // Points read before the bad number remain in the result, so a caller must test Bad
            // before using them.
            r.Bad = true;
            r.BadNumber = a.trimmed();
            return r;
        }
        // P holds the numbers read so far, so an even count starts a point and an odd count
        // completes it. 10;20;30 gives the points (10,20) and (30,0). Quoted arguments are skipped
        // above and do not shift the pairing.
        if (r.P.size() % 2 == 0)
            r.APoint.push_back(TPoint(n, 0));
        else
            r.APoint.back().Y = n;
        r.P.push_back(n);
    }
    return r;
}

namespace
{

// Writes shapes; the values last written carry over between calls.
class TShapeWriter
{
public:
    QString Out;
    void Shape(const TLigne &l)
    {
        // Brought into range before the comparison in attr, so that the remembered value is the
        // one really written.
        const int ps = ordinalOr0(l.LineStyle, 6), pm = ordinalOr0(l.LineMode, 15), bs = ordinalOr0(l.LineBrushStyle, 7);
        // Attributes go out ahead of the figure, because on reading a shape takes the pen and
        // brush in force when its statement comes.
        attr(l, saPenColor, "Pen.Color=", l.LineColor, FPenColor);
        attr(l, saPenStyle, "Pen.Style=", ps, FPenStyle);
        attr(l, saPenMode, "Pen.Mode=", pm, FPenMode);
        attr(l, saPenWidth, "Pen.Width=", l.LineWidth, FPenWidth);
        attr(l, saBrushColor, "Brush.Color=", l.LineBrushColor, FBrushColor);
        attr(l, saBrushStyle, "Brush.Style=", bs, FBrushStyle);
        auto num = [](int v) { return QString::number(v); };
        auto point = [&](TPoint P) { return num(P.X) + QLatin1Char(';') + num(P.Y); };
        switch (l.TypeFigure) {
        case Line_:
            Out += QStringLiteral("MoveTo(") + point(l.PtA) + QStringLiteral(")") + Bar;
            Out += QStringLiteral("LineTo(") + point(l.PtB) + QStringLiteral(")") + Bar;
            break;
        case Rect_:
        case Eclipse_:
            Out += (l.TypeFigure == Rect_ ? QStringLiteral("Rectangle(") : QStringLiteral("Ellipse(")) +
                   point(l.PtA) + QLatin1Char(';') + point(l.PtB) + QStringLiteral(")") + Bar;
            break;
        case Arc_:
        case Chord_:
        case Pie_:
            Out += (l.TypeFigure == Arc_     ? QStringLiteral("Arc(")
                    : l.TypeFigure == Chord_ ? QStringLiteral("Chord(")
                                             : QStringLiteral("Pie(")) +
                   point(l.PtA) + QLatin1Char(';') + point(l.PtB) + QLatin1Char(';') + point(l.PtC) +
                   QLatin1Char(';') + point(l.PtD) + QStringLiteral(")") + Bar;
            break;
        case Polygon_:
        case Polyline_: {
            QString args;
            for (const TPoint &v : l.Coordinates)
                args += point(v) + QLatin1Char(';');
            // Takes off the semicolon after the last vertex: (1,2) and (3,4) give 1;2;3;4.
            args.chop(1);
            Out += (l.TypeFigure == Polygon_ ? QStringLiteral("Polygon(") : QStringLiteral("Polyline(")) + args +
                   QStringLiteral(")") + Bar;
            break;
        }
        }
    }
    // A kept pen or brush statement changes what the canvas holds: that value
    // is written again where a shape sets it.
    void Kept(const QString &Text)
    {
        Out += Text + Bar;
        const int e = int(Text.indexOf(QLatin1Char('=')));
        // A statement without an equals sign, such as a text output, sets no attribute and leaves
        // the remembered values alone.
        switch (e < 0 ? -1 : CodeCommand(Text.left(e))) {
        case kwPenColor:
            FPenColor.reset();
            break;
        case kwPenStyle:
            FPenStyle.reset();
            break;
        case kwPenMode:
            FPenMode.reset();
            break;
        case kwPenWidth:
            FPenWidth.reset();
            break;
        case kwBrushColor:
            FBrushColor.reset();
            break;
        case kwBrushStyle:
            FBrushStyle.reset();
            break;
        default:
            break;
        }
    }

private:
    // Every value a statement may give is a real value (-100 too): nothing
    // written yet is told apart from any of them.
    std::optional<int> FPenColor, FPenStyle, FPenMode, FPenWidth, FBrushColor, FBrushStyle;
    // Writes the attribute only if the shape sets it and it differs from the last one written; an
    // empty optional equals no number, so the first value is always written. Two shapes in a row
    // with pen width 3 give one Pen.Width=3.
    void attr(const TLigne &l, unsigned bit, const char *name, int value, std::optional<int> &last)
    {
        if (!(l.AttrSet & bit) || last == value)
            return;
        last = value;
        Out += QLatin1String(name) + QString::number(value) + Bar;
    }
};

} // namespace

// Starts with a fresh writer, so the text does not lean on attributes written elsewhere. Kept
// statements belong to a layer and are not included.
QString ShapesToText(const TShapeArray &Shapes)
{
    TShapeWriter w;
    for (const TLigne &l : Shapes)
        w.Shape(l);
    return w.Out;
}

QString LayerToText(const TShapeLayer &Layer)
{
    TShapeWriter w;
    // Sorts a copy, since the layer is const; the stable sort leaves statements with the same At
    // in their stored order, which matters when one overrides another.
    std::vector<TKeptStatement> kept = Layer.Kept;
    std::stable_sort(kept.begin(), kept.end(),
                     [](const TKeptStatement &a, const TKeptStatement &b) { return a.At < b.At; });
    std::size_t k = 0;
    // Runs one step past the last shape to write the statements that follow it. At 1 lands between
    // the first and second shape; with two shapes, At 2 and anything larger come out in the final
    // step.
    for (std::size_t i = 0; i <= Layer.Shapes.size(); ++i) {
        for (; k < kept.size() && (kept[k].At <= int(i) || i == Layer.Shapes.size()); ++k)
            w.Kept(kept[k].Text);
        if (i < Layer.Shapes.size())
            w.Shape(Layer.Shapes[i]);
    }
    return w.Out;
}

// Adjusts the positions of the kept statements only; the shape itself is not erased here. After
// shape 1 goes, At 3 becomes 2, while At 1 stays and now precedes the shape that moved up.
void TShapeLayer::ShapeRemoved(int Index)
{
    for (TKeptStatement &k : Kept)
        if (k.At > Index)
            --k.At;
}

TShapePicture::TShapePicture() : Layers(std::size_t(LayerCount)) {}

void TShapePicture::ClearLayers(int ValueCount)
{
    // Value layers start at index 2, after the begin and end layers, so a count of 4 clears
    // indexes 0 to 5. Layers above that keep their content.
    for (int i = 0; i < ValueCount + 2 && i < LayerCount; ++i)
        Layer(i) = TShapeLayer();
}

// Appends the statements of one text to layer iL without clearing it. The line chain, pen position
// and set-attribute bits start anew, but Reader keeps its pen and brush: a shape may take a colour
// from an earlier text without being marked as setting it.
void TShapePicture::PaintStr(int iL, const QString &PS)
{
    FLineChain = -1;
    FPenPos = TPoint();
    FReaderSet = 0;
    FPendingAttrs.clear();
    QString text = PS;
    // A line break separates statements just as a bar does.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    text = text.trimmed();
    while (!text.isEmpty()) {
        const int bar = int(text.indexOf(QLatin1Char('|')));
        const QString st = (bar < 0 ? text : text.left(bar)).trimmed();
        text = bar < 0 ? QString() : text.mid(bar + 1);
        if (!st.isEmpty())
            Painter(iL, st);
    }
    // Pen and brush set after the last shape hold for the parts drawn next.
    keepPendingAttrs(Layer(iL));
}

// Moves attribute statements that no shape has taken up into the kept ones. In Pen.Color=255 |
// TextOut(...) | Rectangle(...) the colour is kept ahead of the text; the rectangle still gets 255
// from Reader but loses the bit, so writing gives the colour once.
void TShapePicture::keepPendingAttrs(TShapeLayer &Layer)
{
    // Written by the kept statements: the shapes after them need not repeat them.
    for (const auto &[bit, st] : FPendingAttrs) {
        Layer.Keep(st);
        FReaderSet &= ~bit;
    }
    FPendingAttrs.clear();
}

void TShapePicture::Painter(int iL, const QString &s)
{
    const TRazbor r = Razbor(s);
    // Tested before Bad, so a statement with an unknown keyword is dropped without being listed in
    // BadStatements.
    if (r.C < 0)
        return;
    if (r.Bad) {
        BadStatements << s.trimmed();
        return;
    }
    TShapeLayer &layer = Layer(iL);
    if (r.C == kwTextOut || r.HasText) {
        // In its place: what is drawn after it stays drawn over it.
        keepPendingAttrs(layer);
        layer.Keep(s.trimmed());
        // A LineTo after the text then starts a new line at FPenPos instead of changing the line
        // drawn before the text.
        FLineChain = -1;
        return;
    }
    const int v = r.P.empty() ? 0 : r.P.front();
    const auto &pts = r.APoint;
    // Adds a shape with the current pen and brush. The pending attributes are dropped because the
    // shape now carries them through AttrSet. The returned reference holds only until the next
    // shape is added, and a caller that opens a line chain must set FLineChain afterwards.
    auto newShape = [&](TTypeFigure type) -> TLigne & {
        TLigne l;
        l.TypeFigure = type;
        l.LineColor = Reader.PenColor;
        l.LineStyle = std::uint8_t(Reader.PenStyle);
        l.LineMode = std::uint8_t(Reader.PenMode);
        l.LineWidth = Reader.PenWidth;
        l.LineBrushColor = Reader.BrushColor;
        l.LineBrushStyle = std::uint8_t(Reader.BrushStyle);
        l.AttrSet = FReaderSet;
        layer.Shapes.push_back(std::move(l));
        FLineChain = -1;
        FPendingAttrs.clear();
        return layer.Shapes.back();
    };
    // Keeps the statement's text as well as its bit, in case no shape follows to carry the
    // attribute.
    auto setAttr = [&](unsigned bit) {
        FReaderSet |= bit;
        FPendingAttrs.emplace_back(bit, s.trimmed());
    };
    switch (r.C) {
    case kwHeight:
        if (v > 0)
            Height = v;
        break;
    case kwWidth:
        if (v > 0)
            Width = v;
        break;
    case kwLine1:
        Line1 = v;
        break;
    case kwLine2:
        Line2 = v;
        break;
    case kwLine3:
        Line3 = v;
        break;
    case kwBrushColor:
        Reader.BrushColor = v;
        setAttr(saBrushColor);
        break;
    case kwBrushStyle:
        // Styles and modes are stored in one byte of the shape, so only the low eight bits count:
        // 257 becomes 1.
        Reader.BrushStyle = v & 0xFF;
        setAttr(saBrushStyle);
        break;
    case kwPenColor:
        Reader.PenColor = v;
        setAttr(saPenColor);
        break;
    case kwPenStyle:
        Reader.PenStyle = v & 0xFF;
        setAttr(saPenStyle);
        break;
    case kwPenMode:
        Reader.PenMode = v & 0xFF;
        setAttr(saPenMode);
        break;
    case kwPenWidth:
        Reader.PenWidth = v;
        setAttr(saPenWidth);
        break;
    case kwEllipse:
    case kwRectangle:
        // With fewer than two points nothing is drawn and the pending attributes wait for the next
        // shape; further points are ignored.
        if (pts.size() >= 2) {
            TLigne &l = newShape(r.C == kwEllipse ? Eclipse_ : Rect_);
            l.PtA = pts[0];
            l.PtB = pts[1];
        }
        break;
    case kwArc:
    case kwChord:
    case kwPie:
        if (pts.size() >= 4) {
            TLigne &l = newShape(r.C == kwArc ? Arc_ : r.C == kwChord ? Chord_ : Pie_);
            l.PtA = pts[0];
            l.PtB = pts[1];
            l.PtC = pts[2];
            l.PtD = pts[3];
        }
        break;
    case kwMoveTo:
        if (!pts.empty()) {
            // A lone MoveTo stays a line of one point; a LineTo ends it.
            TLigne &l = newShape(Line_);
            l.PtA = l.PtB = pts[0];
            FLineChain = int(layer.Shapes.size()) - 1;
            FPenPos = pts[0];
        }
        break;
    case kwLineTo:
        if (!pts.empty()) {
            // The open line can be continued only while it is still the last shape of the layer.
            if (FLineChain < 0 || FLineChain != int(layer.Shapes.size()) - 1) {
                // After another figure the line starts where the pen stands,
                // as the element draws it; the figure before stays.
                TLigne &l = newShape(Line_);
                l.PtA = FPenPos;
                FLineChain = int(layer.Shapes.size()) - 1;
            }
            TLigne &l = layer.Shapes[std::size_t(FLineChain)];
            l.TypeFigure = Line_;
            l.PtB = pts[0];
            // Pen and brush are copied again because they may have changed since the MoveTo: in
            // MoveTo(1;1) | Pen.Width=3 | LineTo(9;1) the line was created with the old width and
            // gets 3 here.
            l.LineColor = Reader.PenColor;
            l.LineStyle = std::uint8_t(Reader.PenStyle);
            l.LineMode = std::uint8_t(Reader.PenMode);
            l.LineWidth = Reader.PenWidth;
            l.LineBrushColor = Reader.BrushColor;
            l.LineBrushStyle = std::uint8_t(Reader.BrushStyle);
            l.AttrSet = FReaderSet;
            FPendingAttrs.clear();
            FPenPos = pts[0];
        }
        break;
    case kwPolygon:
    case kwPolyline:
        if (!pts.empty()) {
            TLigne &l = newShape(r.C == kwPolygon ? Polygon_ : Polyline_);
            l.Coordinates = pts;
        }
        break;
    default:
        break;
    }
}

QString TShapePicture::PartText(int iL) const
{
    QString out;
    // The picture's size and guide values travel only in the begin layer's text, ahead of its
    // shapes.
    if (iL == LayerBegin)
        out = QStringLiteral("Height=%1 | Width=%2 | Line1=%3 | Line2=%4 | Line3=%5 | ")
                  .arg(Height)
                  .arg(Width)
                  .arg(Line1)
                  .arg(Line2)
                  .arg(Line3);
    return out + LayerToText(Layer(iL));
}

QStringList TShapePicture::TranslateLines(int ValueCount) const
{
    // The order is begin, end, then the values, which differs from the drawing order in a script.
    // A single value gets no layer of its own.
    QStringList texts{PartText(LayerBegin), PartText(LayerEnd)};
    if (ValueCount > 1)
        for (int i = 0; i < ValueCount && i < MaxValueLayers; ++i)
            texts << PartText(2 + i);
    return texts;
}

void TShapePicture::ReadTexts(const QStringList &Texts, int ValueCount)
{
    // The reader is reset once for the whole set, not per text, because pen and brush carry over
    // from the begin text to the end text and on to the values. Texts missing from the list read
    // as empty.
    ResetReader();
    ClearLayers(ValueCount);
    PaintStr(LayerBegin, Texts.value(0));
    PaintStr(LayerEnd, Texts.value(1));
    if (ValueCount > 1)
        for (int i = 0; i < ValueCount && i < MaxValueLayers; ++i)
            PaintStr(2 + i, Texts.value(2 + i));
}

// Puts the end text last: for 0 to 2 the parts are texts 0, 2, 3, 4, 1. The texts are appended
// after the arg calls, so a percent sign in them is not taken for a placeholder.
QString PreviewScript(int Min, int Max, const QStringList &Texts)
{
    QString s = QStringLiteral("ConstrValRange=(%1,%2)##").arg(Min).arg(Max) + Texts.value(0) + QStringLiteral("~~");
    const int vc = ValueCountOf(Min, Max);
    if (vc > 1)
        for (int i = 0; i < vc; ++i)
            s += Texts.value(2 + i) + QStringLiteral("~~");
    return s + Texts.value(1);
}

QString StoredScript(int Min, int Max, int GridStep, const QStringList &Texts)
{
    // Without a real range the stored form is (0,-1) and the first text alone; the end text is
    // written only when Min is below Max.
    QString s = Min < Max ? QStringLiteral("ConstrValRange=(%1,%2)").arg(Min).arg(Max)
                          : QStringLiteral("ConstrValRange=(0,-1)");
    s += QStringLiteral("; Grid=%1##").arg(GridStep) + Texts.value(0);
    if (Min < Max) {
        for (int i = 0; i < Max - Min + 1; ++i)
            s += QStringLiteral("~~") + Texts.value(2 + i);
        s += QStringLiteral("~~") + Texts.value(1);
    }
    return s;
}

// Undoes the script order: parts a, b, c, d become a, d, b, c, with the end text at index 1 as
// ReadTexts expects. A single part gives a single text, and an empty list gives one empty text.
QStringList PartsToTexts(const QStringList &Parts)
{
    QStringList texts{Parts.value(0)};
    if (Parts.size() > 1) {
        texts << Parts.back();
        for (int i = 1; i + 1 < Parts.size(); ++i)
            texts << Parts[i];
    }
    return texts;
}
