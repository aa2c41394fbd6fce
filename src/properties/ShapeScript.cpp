#include "properties/ShapeScript.h"

#include "elements/model/Any.h"
#include "foundation/vexUtils.h"
#include "platform/vcl/Classes.h"

#include <cmath>
#include <limits>

int ValueCountOf(int Min, int Max)
{
    if (Max < Min || (Min == 0 && Max == 0))
        return 0;
    return Max - Min + 1;
}

double ShapeStrToFloat(const QString &S)
{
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
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    if (r < double(std::numeric_limits<int>::min()) || r > double(std::numeric_limits<int>::max()))
        throw EConvertError(QStringLiteral("'%1' is out of range").arg(S.trimmed()));
    return RoundHalfAway(v);
}

int ordinalOr0(int Value, int Max)
{
    return Value >= 1 && Value <= Max ? Value : 0;
}

const QString Bar = QStringLiteral(" | ");

} // namespace

int CodeCommand(const QString &s)
{
    return PaintKeywordIndex(s.trimmed().toUpper());
}

TRazbor Razbor(const QString &s)
{
    TRazbor r;
    const int e = int(s.indexOf(QLatin1Char('=')));
    const int p = int(s.indexOf(QLatin1Char('(')));
    if (e >= 0) {
        r.C = CodeCommand(s.left(e));
        QString value = s.mid(e + 1);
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
            r.Bad = true;
            r.BadNumber = a.trimmed();
            return r;
        }
        if (r.P.size() % 2 == 0)
            r.APoint.push_back(TPoint(n, 0));
        else
            r.APoint.back().Y = n;
        r.P.push_back(n);
    }
    return r;
}

QString ShapesToText(const TShapeArray &Shapes)
{
    QString out;
    int penColor = -100, penWidth = -100, brushColor = -100, penStyle = 10, brushStyle = 10;
    int penMode = -1;
    auto num = [](int v) { return QString::number(v); };
    auto point = [&](TPoint P) { return num(P.X) + QLatin1Char(';') + num(P.Y); };
    for (const TLigne &l : Shapes) {
        const int ps = ordinalOr0(l.LineStyle, 6), pm = ordinalOr0(l.LineMode, 15), bs = ordinalOr0(l.LineBrushStyle, 7);
        if (l.LineColor != penColor)
            out += QStringLiteral("Pen.Color=") + num(penColor = l.LineColor) + Bar;
        if (ps != penStyle)
            out += QStringLiteral("Pen.Style=") + num(penStyle = ps) + Bar;
        if (pm != penMode)
            out += QStringLiteral("Pen.Mode=") + num(penMode = pm) + Bar;
        if (l.LineWidth != penWidth)
            out += QStringLiteral("Pen.Width=") + num(penWidth = l.LineWidth) + Bar;
        if (l.LineBrushColor != brushColor)
            out += QStringLiteral("Brush.Color=") + num(brushColor = l.LineBrushColor) + Bar;
        if (bs != brushStyle)
            out += QStringLiteral("Brush.Style=") + num(brushStyle = bs) + Bar;
        switch (l.TypeFigure) {
        case Line_:
            out += QStringLiteral("MoveTo(") + point(l.PtA) + QStringLiteral(")") + Bar;
            out += QStringLiteral("LineTo(") + point(l.PtB) + QStringLiteral(")") + Bar;
            break;
        case Rect_:
        case Eclipse_:
            out += (l.TypeFigure == Rect_ ? QStringLiteral("Rectangle(") : QStringLiteral("Ellipse(")) +
                   point(l.PtA) + QLatin1Char(';') + point(l.PtB) + QStringLiteral(")") + Bar;
            break;
        case Arc_:
        case Chord_:
        case Pie_:
            out += (l.TypeFigure == Arc_     ? QStringLiteral("Arc(")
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
            args.chop(1);
            out += (l.TypeFigure == Polygon_ ? QStringLiteral("Polygon(") : QStringLiteral("Polyline(")) + args +
                   QStringLiteral(")") + Bar;
            break;
        }
        }
    }
    return out;
}

TShapePicture::TShapePicture() : Layers(std::size_t(LayerCount)) {}

void TShapePicture::ClearLayers(int ValueCount)
{
    for (int i = 0; i < ValueCount + 2 && i < LayerCount; ++i)
        Layer(i) = TShapeLayer();
}

void TShapePicture::PaintStr(int iL, const QString &PS)
{
    FLineChain = -1;
    FPenPos = TPoint();
    QString text = PS;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    text = text.trimmed();
    while (!text.isEmpty()) {
        const int bar = int(text.indexOf(QLatin1Char('|')));
        const QString st = (bar < 0 ? text : text.left(bar)).trimmed();
        text = bar < 0 ? QString() : text.mid(bar + 1);
        if (!st.isEmpty())
            Painter(iL, st);
    }
}

void TShapePicture::Painter(int iL, const QString &s)
{
    const TRazbor r = Razbor(s);
    if (r.C < 0)
        return;
    if (r.Bad) {
        BadStatements << s.trimmed();
        return;
    }
    TShapeLayer &layer = Layer(iL);
    if (r.C == kwTextOut || r.HasText) {
        layer.Kept << s.trimmed();
        return;
    }
    const int v = r.P.empty() ? 0 : r.P.front();
    const auto &pts = r.APoint;
    auto newShape = [&](TTypeFigure type) -> TLigne & {
        TLigne l;
        l.TypeFigure = type;
        l.LineColor = Reader.PenColor;
        l.LineStyle = std::uint8_t(Reader.PenStyle);
        l.LineMode = std::uint8_t(Reader.PenMode);
        l.LineWidth = Reader.PenWidth;
        l.LineBrushColor = Reader.BrushColor;
        l.LineBrushStyle = std::uint8_t(Reader.BrushStyle);
        layer.Shapes.push_back(std::move(l));
        FLineChain = -1;
        return layer.Shapes.back();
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
        break;
    case kwBrushStyle:
        Reader.BrushStyle = v & 0xFF;
        break;
    case kwPenColor:
        Reader.PenColor = v;
        break;
    case kwPenStyle:
        Reader.PenStyle = v & 0xFF;
        break;
    case kwPenMode:
        Reader.PenMode = v & 0xFF;
        break;
    case kwPenWidth:
        Reader.PenWidth = v;
        break;
    case kwEllipse:
    case kwRectangle:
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
            l.LineColor = Reader.PenColor;
            l.LineStyle = std::uint8_t(Reader.PenStyle);
            l.LineMode = std::uint8_t(Reader.PenMode);
            l.LineWidth = Reader.PenWidth;
            l.LineBrushColor = Reader.BrushColor;
            l.LineBrushStyle = std::uint8_t(Reader.BrushStyle);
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
    if (iL == LayerBegin)
        out = QStringLiteral("Height=%1 | Width=%2 | Line1=%3 | Line2=%4 | Line3=%5 | ")
                  .arg(Height)
                  .arg(Width)
                  .arg(Line1)
                  .arg(Line2)
                  .arg(Line3);
    const TShapeLayer &layer = Layer(iL);
    out += ShapesToText(layer.Shapes);
    for (const QString &k : layer.Kept)
        out += k + Bar;
    return out;
}

QStringList TShapePicture::TranslateLines(int ValueCount) const
{
    QStringList texts{PartText(LayerBegin), PartText(LayerEnd)};
    if (ValueCount > 1)
        for (int i = 0; i < ValueCount && i < MaxValueLayers; ++i)
            texts << PartText(2 + i);
    return texts;
}

void TShapePicture::ReadTexts(const QStringList &Texts, int ValueCount)
{
    ResetReader();
    ClearLayers(ValueCount);
    PaintStr(LayerBegin, Texts.value(0));
    PaintStr(LayerEnd, Texts.value(1));
    if (ValueCount > 1)
        for (int i = 0; i < ValueCount && i < MaxValueLayers; ++i)
            PaintStr(2 + i, Texts.value(2 + i));
}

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
