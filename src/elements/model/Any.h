#pragma once

// The user-defined element: a live element drawn by a small paint script of
// the user element library. The script is parsed once when its text is set;
// painting only runs the parsed statements.

#include "elements/model/MyComp.h"

#include <optional>
#include <vector>

class TBitmap;
class TCanvas;

// The words of the paint-script language in their fixed order: the element
// and the picture editor read scripts with the same table.
enum TPaintKeyword {
    kwHeight,
    kwWidth,
    kwLine1,
    kwLine2,
    kwLine3,
    kwBrushColor,
    kwBrushStyle,
    kwPenColor,
    kwPenStyle,
    kwPenMode,
    kwPenWidth,
    kwEllipse,
    kwArc,
    kwChord,
    kwRectangle,
    kwPie,
    kwMoveTo,
    kwLineTo,
    kwPolygon,
    kwPolyline,
    kwTextOut,
    kwPaintKeywordCount
};
// The index of a trimmed, upper-cased word in the table, -1 when it is none.
int PaintKeywordIndex(const QString &Name);

// One parsed statement of a paint script.
struct TPaintStatement {
    int Keyword = -1;        // index in the keyword table
    bool ValueForm = false;  // NAME=value
    int Value = 0;           // the number of NAME=value
    std::vector<TPoint> Pnt; // the points of NAME(args)
    QString Text;            // the text argument
};
using TPaintPart = std::vector<TPaintStatement>;

class TAny : public TMyCompLiveNew
{
    VCL_DECLARE_CLASS(TAny, TMyCompLiveNew)
public:
    explicit TAny(TComponent *AOwner);
    ~TAny() override;

    // ---- published
    int CustomTag() const { return FCustomTag; }
    void SetCustomTag(int Value);
    const QString &PaintText() const { return FPaintText; }
    void SetPaintText(const QString &Value);
    bool Negative() const { return FNegative; }
    void SetNegative(bool Value);
    const QString &OnClickName() const { return FOnClickName; }
    void SetOnClickName(const QString &Value) { FOnClickName = Value; }

    // ---- public
    int Grid() const { return FGrid; }
    int DesignHeight() const { return Height_; }
    int DesignWidth() const { return Width_; }
    int MyKind() const override { return 500 + FCustomTag; }
    int AngleRotate() const override;
    void Assign(const TPersistent *Source) override;
    void Paint() override;
    void MirrorLeftRight() override;
    void MirrorTopBottom() override;

    // The number rule of the language: "," or "." as decimal point, "$" hex.
    static double StrToFloat_(const QString &S);
    // Draws the script for AOwnValue into the whole bitmap (no caption or marks).
    void PaintToBitmap(TBitmap *Bitmap, double AOwnValue);
    // Re-reads the kind from the library.
    void RefrCustomTag();
    QString GetPaintPart(int Index) const;
    int PaintPartCount() const { return int(FPaint_.size()); }
    // Parses Value as the element's own script, without the library.
    void TestPaintText(const QString &Value);
    // Statements of the last parse that were refused (shown once per text).
    int BadStatementCount() const { return FBadStatements; }
    // False when the script's header does not read: the element draws nothing
    // of it but keeps its text.
    bool ScriptReadable() const { return FScriptReadable; }
    void ReadState(TReader *Reader) override;

protected:
    void WMSetColors(TMessage &Message) override;

private:
    // A problem of the script being set: collected into the report of the
    // scheme being read, else shown once per text.
    void reportScript(const QString &Text, const QString &Message);
    void ParsePaintText(const QString &Text);
    void RunParts(TCanvas *C, double Value);
    void RunPart(TCanvas *C, const TPaintPart &Part);
    void ExecPaintStatement(TCanvas *C, const TPaintStatement &S);
    TPoint DesignToPixel(TPoint P, bool Clamp) const;
    TColor ScriptColor(int c) const;
    void setPictureRect(int L, int T, int W, int H);

    int Left__ = 0, Top__ = 0, Right__ = 0, Bottom__ = 0, Width__ = 0, Height__ = 0;
    int Height_ = 0, Width_ = 0;
    int Line1_ = 0, Line2_ = 0, Line3_ = 0;
    double K_H_ = 0, K_W_ = 0;
    std::vector<QString> FPaint_;
    std::vector<TPaintPart> FParsed;
    int FCustomTag = 0;
    QString FPaintText;
    bool FNegative = false;
    int FGrid = 0;
    int FBadStatements = 0;
    bool FScriptReadable = true;
    TReader *FReader = nullptr; // while the element is read from a stream
    QString FOnClickName;
};

// The header of a paint script (the items before "##" or "@@"). A header
// item that is no integer makes the whole script unreadable.
struct TPaintScriptHeader {
    bool Present = false;
    bool Readable = true;
    int BodyStart = 0; // where the parts begin when Present
    std::optional<int> Min, Max, Grid;
};
TPaintScriptHeader ReadPaintScriptHeader(const QString &Text);

// Parses one statement; false for a statement that does nothing or is refused
// (Bad set when refused: a number that does not read, a zero design size).
bool ParsePaintStatement(const QString &Statement, TPaintStatement &Out, bool &Bad);

void registerAny();
