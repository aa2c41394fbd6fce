#pragma once

// The editor's utility routines: numbers and their texts, time, strings and
// tokenisers, geometry and small drawing routines, files and system queries.
// Decimal numbers are always written with "." whatever the locale.

#include "foundation/VexTypes.h"
#include "platform/core/Colors.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"

#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <initializer_list>
#include <memory>

class QFile;

// ---------------------------------------------------------------- rounding and arithmetic

// Raised by the integer routines where the floating division by zero fails.
VCL_EXCEPTION(EZeroDivide, Exception)
// The class library's input/output error (its ini-file error is EIniFileException).
VCL_EXCEPTION(EInOutError, Exception)

// Nearest integer, halves away from zero: 2.5 -> 3, -2.5 -> -3.
int RoundHalfAway(double X);
// Nearest integer, halves to the even neighbour: 2.5 -> 2, 3.5 -> 4.
int RoundHalfEven(double X);
// Value / Step rounded (halves to even), times Step. EZeroDivide for Step 0.
int RoundToMultiple(int Value, int Step);
// A - B * trunc(A / B): the sign follows A. EZeroDivide for B 0.
int ModTrunc(int A, int B);
// Value * Numerator / Denominator through 64 bits, halves away from zero;
// -1 when Denominator is 0 or the result does not fit.
int MulDivInt(int Value, int Numerator, int Denominator);
// X rounded up; a fractional part of at most 1.965e-8 counts as none.
int CeilEps(double X);
// The earlier of A and B rounded down to a whole multiple of Step minutes.
TDateTime FloorTimeToStep(int Step, TDateTime A, TDateTime B);
// Value with bit N (modulo 32) inverted.
int InvertBit(int Value, int N);
// Mode '<': Low <= V < High; '=': Low <= V <= High; '>': Low < V <= High;
// any other: Low < V < High.
template <class V, class L, class H> bool InRangeEx(V Value, L Low, H High, QChar Mode)
{
    switch (Mode.unicode()) {
    case '<':
        return Low <= Value && Value < High;
    case '=':
        return Low <= Value && Value <= High;
    case '>':
        return Low < Value && Value <= High;
    default:
        return Low < Value && Value < High;
    }
}

// ---------------------------------------------------------------- selection and exchange

inline int IfThenInt(bool Cond, int A, int B)
{
    return Cond ? A : B;
}
inline std::int64_t IfThenInt64(bool Cond, std::int64_t A, std::int64_t B)
{
    return Cond ? A : B;
}
inline double IfThenFloat(bool Cond, double A, double B)
{
    return Cond ? A : B;
}
inline QString IfThenStr(bool Cond, const QString &A, const QString &B)
{
    return Cond ? A : B;
}
inline TPoint IfThenPoint(bool Cond, const TPoint &A, const TPoint &B)
{
    return Cond ? A : B;
}

void SwapInt(int &A, int &B);
void SwapPoints(TPoint &A, TPoint &B);
void SwapPointers(void *&A, void *&B);

// Whether Value equals one of Values, compared as the values' own type.
template <class T, class U> bool InConstArray(const T &Value, std::initializer_list<U> Values)
{
    for (const U &v : Values) {
        if (Value == v)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- conversions

// Digits characters '0'/'1', bit Digits - 1 first; empty for Digits <= 0.
QString IntToBin(int Value, int Digits);
// The low byte as font styles (bit 0 bold, 1 italic, 2 underline, 3
// strikeout), as database columns store them.
TFontStyles IntToFontStyles(int Value);
// csClosed 0, csOpened 1, csPowered -1, csUnknown -2.
int CommunStateToValue(TCommunState State);
TCommunState ValueToCommunState(int Value);
// Names of the members present in Set (bit i = member i), in member order,
// joined by "," without blanks.
QString SetToNames(const QStringList &MemberNames, std::uint32_t Set);
// The same with the member names of a registered enumeration (enumInfo<E>()).
QString SetToNames(const TEnumInfo *TypeInfo, std::uint32_t Set);
// The number from the start of the last blank-separated word up to its first
// point ("11.2.0.4.0" gives 11); 0 when that is no number.
int VersionMajor(const QString &Text);

// ---------------------------------------------------------------- texts of numbers and flags

// Value as the format "%" + Spec + "f" writes it ("8.2": width 8, 2 decimals),
// the last decimal rounded half away from zero.
QString FormatFloatSpec(const QString &Spec, double Value);
// Shortest general form with up to 15 significant digits; where that would
// need an exponent, 7 decimals without trailing zeros.
QString FloatToStrNoExp(double Value);
// The number texts of the program's format settings: "." decimal separator,
// no-break space as thousands separator, Russian day and month names.
// Value by a picture format of up to three ";"-separated sections (positive,
// negative, zero): "0" a digit or 0, "#" a digit or nothing, the first "."
// the decimal point, "," thousands separators, "E+00"/"E-00" an exponent,
// quoted text literal, anything else itself. An empty format is FloatToStr.
// Throws EConvertError for a format it cannot use (an unclosed quote).
QString FormatFloat(const QString &Format, double Value);
// General form with up to 15 significant digits; an exponent ("1E20",
// "1.5E-7") beyond 15 integer digits or below 0.00001.
QString FloatToStr(double Value);
// Date-time by a picture format (d dd ddd dddd ddddd dddddd, m mm mmm mmmm,
// yy yyyy, h hh, n nn, s ss, z zzz, t tt, c, am/pm, a/p, ampm, "/" and ":"
// separators, quoted literals); an empty format gives "c": the short date
// and, unless it is midnight, the long time.
QString FormatDateTime(const QString &Format, TDateTime DT);
// The program formats dates and numbers for people in Russian whatever the
// system's locale; start-up makes it the default locale (Qt's own dialogs
// then follow it too).
QLocale ProgramLocale();
void SetProgramLocale();
// At least 8 digits with leading zeros: the written form of a TMA address.
QString IntToStr8(int Value);
// "T" or "F": Boolean columns of the database.
QString BoolToFT(bool Value);
QChar BoolToCharFT(bool Value);
// "%d мс", "%1.1f сек.", "%1.1f мин.", "%1.1f час." or "%1.1f сут.".
QString DurationToStr(std::uint32_t Ms);

// ---------------------------------------------------------------- time

// Milliseconds since system start, modulo 2^32.
std::uint32_t GetTickCount32();
void TickStart();
// Milliseconds since TickStart; one wrap of the counter is harmless.
std::uint32_t TickElapsed();
QString TickElapsedStr();

TDateTime RoundToSecond(TDateTime DT);
TDateTime TruncToSecond(TDateTime DT);

// Local date-time and day count since 1899-12-30.
TDateTime DateTimeFromQt(const QDateTime &DT);
QDateTime DateTimeToQt(TDateTime DT);
// The current local date-time. The offset from UTC is looked up again at
// most once a minute, so the call is cheap enough for every new element.
TDateTime Now();

// ---------------------------------------------------------------- arrays

void ResizeIntArray(TAInteger &A, int Count, int Fill);
void ResizePtrArray(TAPointer &A, int Count, void *Fill);
void CopyPoints(TAPoint &Dest, const TAPoint &Source);

// ---------------------------------------------------------------- strings and tokenisers
// Positions are 1-based. A "set of characters" is given as a string of them.

class TStringList;
class QComboBox;

// At the first Sep: Before and After, true; without Sep: Before = Text,
// After empty, false.
bool SplitOnce(const QString &Text, const QString &Sep, QString &Before, QString &After);
// The same with both parts trimmed of blanks and control characters.
bool SplitOnceTrim(const QString &Text, const QString &Sep, QString &Before, QString &After);
// At the first CR LF; without one First = DefaultFirst and Rest = Text, or
// DefaultRest when Text is empty.
void SplitTwoLines(const QString &Text, QString &First, QString &Rest, const QString &DefaultFirst,
                   const QString &DefaultRest);
// The token from Pos up to the next Delimiter; Pos moves after it, or to 0
// when the text ends. Pos outside Text gives an empty token and Pos 0.
QString ExtractToken(const QString &Text, QChar Delimiter, int &Pos);
// Integers between semicolons, empty parts skipped. A part that is no
// integer raises EConvertError; the parts before it stay in Values.
void StrToIntArray(const QString &Text, TAInteger &Values);
// Items of Text split at Separators after skipping WhiteSpace, quotes ' and "
// keeping separators inside; Strings is cleared first. Returns the count.
int SplitToStrings(const QString &Separators, const QString &WhiteSpace, const QString &Text,
                   TStringList *Strings);
// Lines of a text broken by CR, LF or "|".
int CountTextLines(const QString &Text);

// Characters of FromChars become the character at the same place of ToChars,
// or are removed when ToChars is shorter.
QString TranslateChars(const QString &Text, const QString &FromChars, const QString &ToChars);
// Runs of blanks become one blank.
QString CollapseSpaces(const QString &Text);
// Text trimmed, then each CR LF replaced by Ch.
QString ReplaceLineBreaks(const QString &Text, QChar Ch);
// Blanks and control characters off both ends.
QString TrimControls(const QString &Text);

// The find command's match: optionally case-insensitive and without the
// IgnoreChars; Whole compares the whole texts, else Pattern occurs in Text.
bool MatchText(const QString &Text, const QString &Pattern, bool Whole, bool CaseSensitive,
               const QString &IgnoreChars);
// The same in two steps, so a search over many texts prepares its pattern
// once: MatchText(T, P, ...) = MatchPrepared(T, PrepareMatchText(P, ...), ...).
QString PrepareMatchText(const QString &Text, bool CaseSensitive, const QString &IgnoreChars);
bool MatchPrepared(const QString &Text, const QString &PreparedPattern, bool Whole, bool CaseSensitive,
                   const QString &IgnoreChars);

// Object of the item Name (the list's own look-up), Default when none.
void *StringsObjectOf(const TStringList &Strings, const QString &Name, void *Default);
// Text of the first item whose object is Obj, Default when none.
QString StringsNameOf(const TStringList &Strings, const void *Obj, const QString &Default);
// A combo item's object is its Qt::UserRole data. Selects the first item
// whose object equals Obj; without one nothing is selected and the text cleared.
void ComboSelectObject(QComboBox *Combo, const QVariant &Obj);
// The selected item's object; invalid when nothing is selected.
QVariant ComboSelectedObject(const QComboBox *Combo);
// The selected item's object as a decimal integer; "0" when nothing is selected.
QString ComboSelectedObjectStr(const QComboBox *Combo);

// ---------------------------------------------------------------- files and system queries

// Keeps the content of FileName as its backup (the extension becomes ".~" and
// the first two letters of the old one) before it is replaced; the old backup
// goes. FileName stays as it is: the caller replaces it by a rename
// (writeFileWhole, a save file's commit). Reports a failure itself and
// returns false; true when FileName did not exist.
bool MakeBackupFile(const QString &FileName);
// Name of the backup: "Схема.mnm" -> "Схема.~mn", "name" -> "name.~".
QString BackupFileName(const QString &FileName);
// Last modification time (the link target's for a link): Mode 0 truncated,
// 1 rounded to whole seconds, other as it is; 0 when the file does not exist.
TDateTime GetFileDateTime(const QString &FileName, int Mode);
// Size in bytes; EInOutError when the file cannot be opened.
qint64 GetFileSizeByName(const QString &FileName);

// A text file read line by line (Windows-1251 text; lines end at CR LF, LF
// or CR), whose byte positions can be remembered and returned to.
class TTextFile
{
public:
    TTextFile();
    explicit TTextFile(const QString &FileName);
    TTextFile(const TTextFile &) = delete;
    TTextFile &operator=(const TTextFile &) = delete;
    ~TTextFile();

    void AssignFile(const QString &FileName);
    const QString &FileName() const { return FFileName; }
    // Opens for reading from the start; EInOutError when that fails.
    void Reset();
    void CloseFile();
    bool IsOpen() const;
    bool Eof();
    QString ReadLn();
    QByteArray ReadLnBytes();

    // Byte position of the next character a read delivers.
    qint64 Pos() const { return FBufStart + FBufPos; }
    // Drops the buffer and moves to byte Pos.
    void Seek(qint64 Pos);

private:
    bool fill();
    QString FFileName;
    std::unique_ptr<QFile> FFile;
    QByteArray FBuf;
    qsizetype FBufPos = 0;
    qint64 FBufStart = 0;
};

qint64 TextFilePos(TTextFile &F);
void TextFileSeek(TTextFile &F, qint64 Pos);
// 1-based number of the first line equal to S, read from the file's start;
// 0 when none. EInOutError when the file cannot be opened or read.
int FindTextLine(TTextFile &F, const QString &S);
int FindTextLine(const QString &FileName, const QString &S);

// Writes Value by its type: int as an integer, double as a decimal number,
// QDateTime/QDate as a date-time text, QString/QByteArray as text; any other
// type writes nothing. EIniFileException when the file cannot be written.
void WriteIniVariant(const QString &FileName, const QString &Section, const QString &Ident,
                     const QVariant &Value);

// Folder of the program file, without a trailing separator.
QString GetExeDir();
// The default printer's name, empty when there is none.
QString GetDefaultPrinterName();
// Bytes the process has in use from its memory allocator.
std::size_t GetAllocatedMemory();

// ---------------------------------------------------------------- geometry
// Integer pixels, Y downwards; floating results rounded half away from zero.
// A "bounds" rectangle holds (Left, Top, Width, Height) in TRect's fields.

class TControl;
class QWidget;

inline TPoint PointAdd(const TPoint &A, const TPoint &B)
{
    return {A.X + B.X, A.Y + B.Y};
}
inline TPoint PointSub(const TPoint &A, const TPoint &B)
{
    return {A.X - B.X, A.Y - B.Y};
}
inline TPoint PointOffset(const TPoint &P, int DX, int DY)
{
    return {P.X + DX, P.Y + DY};
}
void OffsetPoint(TPoint &P, int DX, int DY);
void OffsetPoints(TAPoint &Points, int DX, int DY);
double PointDistance(const TPoint &A, const TPoint &B);
// Tol 0: equal; otherwise both coordinates differ by at most Tol.
bool PointsNear(const TPoint &A, const TPoint &B, int Tol);
inline bool IsNullPoint(const TPoint &P)
{
    return P == NullPoint;
}
// Halves truncated toward zero.
TPoint MidPoint(const TPoint &A, const TPoint &B);
TPoint RectCenter(const TRect &R);
// (Right - Left, Bottom - Top).
TPoint RectSize(const TRect &R);
TRect BoundsToRect(const TRect &B);
TRect RectToBounds(const TRect &R);
// All four edges included.
bool PointInRectIncl(const TRect &R, const TPoint &P);
// Inner wholly inside Outer, edges included.
bool RectInRect(const TRect &Inner, const TRect &Outer);
// The control's client origin on the screen with its width and height.
TRect ControlScreenRect(const TControl *Control);
TRect ControlScreenRect(const QWidget *Control);

// Hit tests.
bool PointOnSegment(const TPoint &P, const TPoint &A, const TPoint &B, int Tol);
// Segments (Points[i], Points[i + 1]) for i from 0 to High - 1.
bool PointOnPolyline(const TPoint &P, const TAPoint &Points, int High, int Tol);
// Even-odd rule over the closed polygon Points[0..High].
bool PointInPolygon(const TPoint &P, const TAPoint &Points, int High);
bool SegmentIntersectsRect(const TRect &R, const TPoint &P1, const TPoint &P2);
// The same test; Hit becomes the 4-pixel square around the end inside R, or
// R itself when the segment crosses it; unchanged when false.
bool SegmentHitRect(TRect &Hit, const TRect &R, const TPoint &P1, const TPoint &P2);
// Crossings with the edges top, bottom, left, right: A the first, B the
// second, NullPoint for none. True when there is at least one.
bool SegmentRectCrossings(TPoint &A, TPoint &B, const TRect &R, const TPoint &P1, const TPoint &P2);
// Whether the segment comes nearer than the radius to the centre of the
// circle inscribed in R.
bool SegmentIntersectsCircle(const TRect &R, const TPoint &P1, const TPoint &P2);

// Points along lines.
TPoint PolylinePointAt(const TAPoint &Points, double Fraction);
TPoint PolylineMidPoint(const TAPoint &Points);
// Mean of the points; a last point equal to the first is not counted.
TPoint PolygonCenter(const TAPoint &Points);

// The hop of a line over a crossing: from the segment start S to its end E,
// centred on C.
struct TArcSegment {
    TPoint S;
    TPoint E;
    TPoint C;
};
void BuildArcPoints(const TArcSegment &Seg, int R, int Count, TArcPoints &Points);
// Outline of the valve sign: two triangles meeting in the middle of P1P2.
void BowTiePoints(const TPoint &P1, const TPoint &P2, int Len, double Angle, TAPoint &Points);
void BowTieOutline(const TPoint &A, const TPoint &B, TAPoint &Points, double Angle);

// Colours. A negative colour is a system colour, resolved first.
void ColorToRGBBytes(TColor Color, std::uint8_t &R, std::uint8_t &G, std::uint8_t &B);
TColor MakeRGB(int R, int G, int B);

// ---------------------------------------------------------------- drawing
// On the canvas's current pen and brush.

struct TFontAttrib {
    QString Name;
    int Size = 0; // points
    TFontPitch Pitch = fpDefault;
    TColor Color = clBlack;
    TFontStyles Style;
};

struct TBrushAttrib {
    TBitmap *Bitmap = nullptr; // not owned
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

// An eight-point rhombus in (X1, Y1)-(X2, Y2), right and bottom exclusive;
// an even size gets two-pixel tips so that it is symmetric.
void DrawRhombus(TCanvas *Canvas, int X1, int Y1, int X2, int Y2);
void DrawRhombusRect(TCanvas *Canvas, const TRect &R);
// R narrowed by Indent at both ends of one side: 0 top, 1 right, 2 bottom, 3 left.
void DrawTrapezoid(TCanvas *Canvas, const TRect &R, int Direction, int Indent);
// A triangle filling R pointing 0 up, 1 right, 2 down, 3 left.
void DrawTriangle(TCanvas *Canvas, const TRect &R, int Direction);
// The wave sign: two elliptic arcs.
void DrawWaveHorz(TCanvas *Canvas, const TRect &R);
void DrawWaveVert(TCanvas *Canvas, const TRect &R);
// Formatted text (DT_ flags) with the canvas font turned by Angle tenths of
// a degree counter-clockwise; the canvas font is left as it was.
void DrawTextRotated(TCanvas *Canvas, int Angle, const QString &Text, const TRect &R, unsigned Format);
// A black-edged white box, with a tick when Checked; pen and brush stay black
// and white.
void DrawCheckBox(TCanvas *Canvas, const TRect &R, bool Checked);
// False, with the old size kept, when the new size cannot be had.
bool SetBitmapSize(TBitmap *Bitmap, int Width, int Height);
// Turns the font to Angle tenths of a degree without its change notification.
void SetFontAngle(TFont *Font, int Angle);
void GetFontAttrib(const TFont *Font, TFontAttrib &A);
void SetFontAttrib(TFont *Font, const TFontAttrib &A);
void GetBrushAttrib(const TBrush *Brush, TBrushAttrib &A);
void SetBrushAttrib(TBrush *Brush, const TBrushAttrib &A);
