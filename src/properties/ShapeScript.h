#pragma once

// The picture of a user element kind as the picture editor keeps it: shapes
// in layers, one layer per part of the paint script, and the codec between
// the shapes and the script text. The element itself reads the same language
// (elements/model/Any); the editor writes exactly what it reads back.

#include "platform/core/Geometry.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

enum TTypeFigure : std::uint8_t { Line_, Rect_, Eclipse_, Arc_, Chord_, Pie_, Polygon_, Polyline_ };

// Which pen and brush values of a shape a statement of its part set; the
// others are what the element's canvas holds from before, and are not written.
enum TShapeAttrBits : unsigned {
    saPenColor = 1,
    saPenStyle = 2,
    saPenMode = 4,
    saPenWidth = 8,
    saBrushColor = 16,
    saBrushStyle = 32,
    saAll = 63
};

// One drawn figure. Colours and widths may be symbolic (-1..-5 colours,
// -1..-3 widths), see SymbolicColour.
struct TLigne {
    TPoint PtA, PtB, PtC, PtD;
    std::vector<TPoint> Coordinates; // vertices of a polygon or polyline
    int LineColor = 0;
    std::uint8_t LineStyle = 0;
    std::uint8_t LineMode = 4;
    int LineWidth = -1;
    int LineBrushColor = 0;
    std::uint8_t LineBrushStyle = 0;
    TTypeFigure TypeFigure = Line_;
    unsigned AttrSet = saAll; // TShapeAttrBits; a drawn shape has them all

    int CorLen() const { return int(Coordinates.size()); }
    bool operator==(const TLigne &) const = default;
};
using TShapeArray = std::vector<TLigne>;

// Pen and brush given to new shapes (by the reader and by the drawing tools).
struct TShapeAttrs {
    int PenColor = 0;
    int PenStyle = 0;
    int PenMode = 4;
    int PenWidth = -1;
    int BrushColor = 0;
    int BrushStyle = 0;
    bool operator==(const TShapeAttrs &) const = default;
};

// A statement the shapes cannot hold (a text, a pen or brush change after the
// last shape), kept in its place: written before shape At (At = count: after all).
struct TKeptStatement {
    int At = 0;
    QString Text;
    bool operator==(const TKeptStatement &) const = default;
};

// One part of the script: its shapes and kept statements in drawing order.
struct TShapeLayer {
    TShapeArray Shapes;
    std::vector<TKeptStatement> Kept;
    // A kept statement after all shapes there are.
    void Keep(const QString &Text) { Kept.push_back({int(Shapes.size()), Text}); }
    // Shape Index (0-based) is gone: the statements keep their place.
    void ShapeRemoved(int Index);
};

// The value range of a script: -10..10 each end.
constexpr int MinPartValue = -10;
constexpr int MaxPartValue = 10;
constexpr int MaxValueLayers = MaxPartValue - MinPartValue + 1;
constexpr int LayerBegin = 0;
constexpr int LayerEnd = 1;
constexpr int LayerCount = 2 + MaxValueLayers;

// Value layers of a range: 0 for Max < Min or 0..0.
int ValueCountOf(int Min, int Max);

// The number rule of the reader: "," or "." as decimal point, "$" hex;
// empty text is 0. Raises EConvertError for text that is no number.
double ShapeStrToFloat(const QString &S);
// The parsed statement: command index (-1 unknown), text arguments, numbers
// rounded half away from zero and the points they make; Bad when a number
// does not read (the statement is then unusable).
struct TRazbor {
    int C = -1;
    QStringList PS;
    std::vector<int> P;
    std::vector<TPoint> APoint;
    bool HasText = false;
    bool Bad = false;
    QString BadNumber; // the argument that did not read

};
TRazbor Razbor(const QString &s);
int CodeCommand(const QString &s);

// The statements of one layer's shapes; empty for no shapes.
QString ShapesToText(const TShapeArray &Shapes);
// The statements of a layer: shapes and kept statements in drawing order.
QString LayerToText(const TShapeLayer &Layer);

// The layers, the drawing parameters and the reader's attributes.
class TShapePicture
{
public:
    TShapePicture();

    std::vector<TShapeLayer> Layers;
    int Height = 1000, Width = 1000;
    int Line1 = 10, Line2 = 15, Line3 = 20;
    int GridStep = 20;
    TShapeAttrs Reader;
    // Statements whose numbers did not read since the last ClearBadNumbers.
    QStringList BadStatements;

    TShapeLayer &Layer(int iL) { return Layers.at(std::size_t(iL)); }
    const TShapeLayer &Layer(int iL) const { return Layers.at(std::size_t(iL)); }
    // The reader's attributes as they are when the editor opens.
    void ResetReader() { Reader = TShapeAttrs(); }
    // Empties layers 0 .. ValueCount + 1 (shapes and kept statements).
    void ClearLayers(int ValueCount);

    void PaintStr(int iL, const QString &PS);
    void Painter(int iL, const QString &s);

    // The part text of a layer (shapes and kept statements in their order);
    // the begin layer starts with the size statements.
    QString PartText(int iL) const;
    // Texts [begin, end, value 0, value 1, ...]; values only when ValueCount > 1.
    QStringList TranslateLines(int ValueCount) const;
    // Reads texts laid out as TranslateLines writes them, after resetting
    // the reader and emptying the layers.
    void ReadTexts(const QStringList &Texts, int ValueCount);

private:
    TPoint FPenPos;
    int FLineChain = -1; // index of the line a LineTo extends, -1 none
    unsigned FReaderSet = 0; // what statements of the current part set
    // Pen and brush statements since the last shape, in order, with what they set.
    std::vector<std::pair<unsigned, QString>> FPendingAttrs;
    void keepPendingAttrs(TShapeLayer &Layer);
};

// "ConstrValRange=(Min,Max)##begin~~values...~~end", the window's preview.
QString PreviewScript(int Min, int Max, const QStringList &Texts);
// The script stored with the kind: Texts laid out as TranslateLines writes them.
QString StoredScript(int Min, int Max, int GridStep, const QStringList &Texts);
// Element parts [begin, value 0 .. , end] as the window's texts [begin, end, value 0, ...].
QStringList PartsToTexts(const QStringList &Parts);
