/*
 * Draws elements whose picture is a text script of drawing statements. Both a library kind's
 * number and a script of the element's own lead to ParsePaintText, which reads the header, splits
 * the body into parts and keeps the parsed statements in FParsed. Paint and PaintToBitmap set the
 * target rectangle, and RunParts then executes the first part, the part for the current value and
 * the last part. HEIGHT and WIDTH set the scale for the statements after them, so statement order
 * matters. FCustomTag is 0 while the script belongs to the element alone.
 */
#include "elements/model/Any.h"

#include "elements/model/MyControl_Stream.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"
#include "platform/vcl/Graphics.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

VCL_IMPLEMENT_CLASS(TAny)

namespace
{

// A word's position is its keyword number, so the order must match the kw constants. The assertion
// below checks only the count and would not notice two words exchanged.
const char *const Keywords[] = {
    "HEIGHT",    "WIDTH",     "LINE1",    "LINE2",     "LINE3",   "BRUSH.COLOR", "BRUSH.STYLE",
    "PEN.COLOR", "PEN.STYLE", "PEN.MODE", "PEN.WIDTH", "ELLIPSE", "ARC",         "CHORD",
    "RECTANGLE", "PIE",       "MOVETO",   "LINETO",    "POLYGON", "POLYLINE",    "TEXTOUT"};
static_assert(std::size(Keywords) == kwPaintKeywordCount);

// The comparison is case-sensitive; ParsePaintStatement converts the name to upper case first.
int keywordIndex(const QString &Name)
{
    for (int i = 0; i < int(std::size(Keywords)); ++i)
        if (Name == QLatin1String(Keywords[i]))
            return i;
    return -1;
}

// Points a shape statement needs at least.
int pointsNeeded(int Keyword)
{
    switch (Keyword) {
    case kwEllipse:
    case kwRectangle:
        return 2;
    // Two corners of the enclosing box and two points that fix the ends of the curve.
    case kwArc:
    case kwChord:
    case kwPie:
        return 4;
    case kwMoveTo:
    case kwLineTo:
    case kwTextOut:
    case kwPolygon:
    case kwPolyline:
        return 1;
    default:
        return 0;
    }
}

bool isValueKeyword(int Keyword)
{
    // Relies on every value keyword being numbered no higher than kwPenWidth.
    return Keyword <= kwPenWidth;
}

// An integer of the script header; none when the text is no integer.
std::optional<int> headerInt(const QString &S)
{
    // Blanks around the number are accepted, but "1.5" or an empty text gives none.
    bool ok = false;
    const int v = S.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// The line a scheme's read report gives for a script with errors.
const QString BadScriptMessage = QStringLiteral(
    "Ошибка!!! Описание рисунка пользовательского элемента содержит ошибки: неверное не рисуется.");

// Texts whose bad statements have been shown: a scheme with many elements of
// one kind reports once.
QSet<QString> &reportedScripts()
{
    static QSet<QString> s;
    return s;
}

// Limits how many parts a very wide value range in a header can allocate.
constexpr int MaxParts = 1000;

} // namespace

int PaintKeywordIndex(const QString &Name)
{
    return keywordIndex(Name);
}

double TAny::StrToFloat_(const QString &S)
{
    // Only a truly empty text counts as 0. Blanks alone reach the conversion below and throw, so
    // "MOVETO(10; )" is a bad statement.
    if (S.isEmpty())
        return 0;
    QString t = S.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // A dollar sign marks a hexadecimal number: "$FF" gives 255. Unreadable digits give 0 here,
    // whereas a bad decimal number throws.
    if (t.startsWith(QLatin1Char('$'))) {
        bool ok = false;
        const qlonglong v = t.mid(1).toLongLong(&ok, 16);
        return ok ? double(v) : 0;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(t));
    return v;
}

TPaintScriptHeader ReadPaintScriptHeader(const QString &Text)
{
    TPaintScriptHeader h;
    // The header ends at "##" or, failing that, at "@@". A separator at the very start has no
    // header before it and does not count.
    int sep = Text.indexOf(QStringLiteral("##"));
    if (sep < 1)
        sep = Text.indexOf(QStringLiteral("@@"));
    if (sep < 1)
        return h;
    h.Present = true;
    h.BodyStart = sep + 2;
    for (const QString &item : Text.left(sep).split(QLatin1Char(';'))) {
        const int eq = item.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = item.left(eq).trimmed();
        const QString value = item.mid(eq + 1).trimmed();
        // The first and last characters are dropped as brackets without being checked:
        // "ConstrValRange=(0,5)" gives Min 0 and Max 5. Without a comma Max stays empty, which
        // makes the header unreadable.
        if (key == QLatin1String("ConstrValRange")) {
            const QString inner = value.mid(1, value.size() - 2);
            const int comma = inner.indexOf(QLatin1Char(','));
            h.Min = headerInt(comma >= 0 ? inner.left(comma) : inner);
            h.Max = headerInt(comma >= 0 ? inner.mid(comma + 1) : QString());
            h.Readable = h.Readable && h.Min && h.Max;
        } else if (key == QLatin1String("Grid")) {
            h.Grid = headerInt(value);
            // Once false, Readable stays false, so a later good item cannot hide an earlier bad
            // one.
            h.Readable = h.Readable && h.Grid;
        }
    }
    return h;
}

bool ParsePaintStatement(const QString &Statement, TPaintStatement &Out, bool &Bad)
{
    // There are three outcomes: true for a usable statement, false with Bad set for a known
    // keyword with faulty contents, and false alone for text that is no statement of the language,
    // which the caller skips without counting it.
    Bad = false;
    Out = TPaintStatement();
    try {
        const int eq = Statement.indexOf(QLatin1Char('='));
        const int br = Statement.indexOf(QLatin1Char('('));
        if (eq >= 0) {
            Out.Keyword = keywordIndex(Statement.left(eq).trimmed().toUpper());
            if (Out.Keyword < 0)
                return false;
            Out.ValueForm = true;
            const QString v = Statement.mid(eq + 1);
            // A quoted value goes to Text and leaves Value at its default.
            if (v.contains(QLatin1Char('"')))
                Out.Text = QString(v).remove(QLatin1Char('"'));
            else
                Out.Value = RoundHalfEven(TAny::StrToFloat_(v));
        } else if (br >= 0) {
            Out.Keyword = keywordIndex(Statement.left(br).trimmed().toUpper());
            if (Out.Keyword < 0)
                return false;
            QString rest = Statement.mid(br + 1);
            // Nothing follows the bracket, so there is no last character to overwrite below.
            if (rest.isEmpty()) {
                Bad = true;
                return false;
            }
            // The last character is taken to be the closing bracket and blanked:
            // "ELLIPSE(0;0;10;20)" leaves four numbers, which become the points (0, 0) and (10,
            // 20).
            rest[rest.size() - 1] = QLatin1Char(' ');
            const QStringList args = rest.split(QLatin1Char(';'));
            if (args.size() > 101) {
                Bad = true;
                return false;
            }
            std::vector<int> nums;
            for (const QString &a : args) {
                // A quoted argument may stand anywhere and takes no part in the pairing of
                // coordinates; if there are several, the last one wins.
                if (a.contains(QLatin1Char('"')))
                    Out.Text = QString(a).remove(QLatin1Char('"'));
                else
                    nums.push_back(RoundHalfEven(TAny::StrToFloat_(a)));
            }
            // An odd number left over gets 0 as its second coordinate: 1;2;3 gives (1, 2) and (3,
            // 0).
            for (std::size_t i = 0; i < nums.size(); i += 2)
                Out.Pnt.push_back(TPoint(nums[i], i + 1 < nums.size() ? nums[i + 1] : 0));
        } else {
            return false;
        }
    } catch (const Exception &) {
        // A number that cannot be read spoils only this statement; the caller goes on with the
        // next.
        Bad = true;
        return false;
    }
    // Forms the language does not define are refused here, not while painting.
    const bool valueKw = isValueKeyword(Out.Keyword);
    // Refuses a value keyword written with brackets, as in "HEIGHT(5)", and a shape written with
    // an equals sign, as in "ELLIPSE=5".
    if (Out.ValueForm != valueKw) {
        Bad = true;
        return false;
    }
    switch (Out.Keyword) {
    case kwHeight:
    case kwWidth:
        // ExecPaintStatement divides by this value, so zero must not get through.
        Bad = Out.Value == 0 || !Out.Text.isEmpty();
        break;
    case kwBrushStyle:
        // The style and mode numbers are cast to enumerations when painting, so their ranges are
        // checked here.
        Bad = Out.Value < bsSolid || Out.Value > bsDiagCross;
        break;
    case kwPenStyle:
        Bad = Out.Value < psSolid || Out.Value > psInsideFrame;
        break;
    case kwPenMode:
        Bad = Out.Value < pmBlack || Out.Value > pmNotXor;
        break;
    case kwTextOut:
        Bad = int(Out.Pnt.size()) < 1 || Out.Text.isNull();
        break;
    default:
        // ExecPaintStatement reads its points without checking the count, so too few must be
        // refused here. Value keywords need none and pass.
        Bad = int(Out.Pnt.size()) < pointsNeeded(Out.Keyword);
    }
    return !Bad;
}

TAny::TAny(TComponent *AOwner) : TMyCompLiveNew(AOwner)
{
    FMyTag = 500;
    FKindLabel = QStringLiteral("Прочее");
    Priority = 240;
    FNColor2 = FNColor3 = 0;
    FColor2 = Get_Color(0);
    FColor3 = Get_Color(0);
    SetCreationPicture(25, 25);
    // These empty parts stay until the first script that is not empty, because ParsePaintText
    // returns at once for a text equal to the current one.
    FPaint_.resize(4);
    FParsed.resize(4);
}

TAny::~TAny() = default;

int TAny::AngleRotate() const
{
    // Counts quarter turns in the opposite sense to Direction, so 90 degrees gives 3 and 270 gives
    // 1.
    switch (Direction()) {
    case pp0:
        return 0;
    case pp90:
        return 3;
    case pp180:
        return 2;
    case pp270:
        return 1;
    }
    return 0;
}

void TAny::SetCustomTag(int Value)
{
    // A value of 0 is ignored too: an element goes back to a script of its own through
    // SetPaintText, not through here.
    if (Value <= 0 || Value == FCustomTag)
        return;
    const TMyKindFlags own = FMyKindFlags;
    // The live and resource flags belong to the element and survive a change of kind; all the
    // other flags come from the kind.
    auto keepOwn = [&](TMyKindFlags f) {
        f.exclude(mkfLive);
        f.exclude(mkfResource);
        if (own.contains(mkfLive))
            f.include(mkfLive);
        if (own.contains(mkfResource))
            f.include(mkfResource);
        return f;
    };
    QString name, script;
    TCustCompData data;
    if (GetCustomComp(Value, name, script, data)) {
        FCustomTag = Value;
        FKindLabel = name;
        FMyKindFlags = keepOwn(data.KindFlags);
        ParsePaintText(script);
    } else if (FCustomTag > 0 || FPaintText.isEmpty()) {
        // An unknown number replaces another library kind or fills an element without a script. An
        // element that has its own script keeps it, and the number is dropped.
        FCustomTag = Value;
        FKindLabel = QStringLiteral("<Неизвестный элемент>");
        FMyKindFlags = keepOwn(TMyKindFlags{mkfCenterLine});
        ParsePaintText(QString());
    }
}

void TAny::SetPaintText(const QString &Value)
{
    if (Value == FPaintText)
        return;
    if (FCustomTag > 0) {
        // A scheme carries the script of a kind that the library here may
        // lack or hold with another picture: the text it carries wins.
        if (!FReader)
            return;
        FCustomTag = 0;
    }
    // A script the library already holds makes the element one of that kind. FCustomTag is 0 by
    // now, so SetCustomTag cannot return early over an equal number.
    const int tag = CustomTagOfScript(Value);
    if (tag > 0) {
        SetCustomTag(tag);
        return;
    }
    FCustomTag = 0;
    FKindLabel = QStringLiteral("Прочее");
    // Parsed before registering: a script with errors stays the element's own
    // and never becomes a library kind.
    ParsePaintText(Value);
    if (!FScriptReadable || FBadStatements > 0)
        return;
    // The live and resource flags describe this element and must not become part of the library
    // kind.
    TMyKindFlags f = FMyKindFlags;
    f.exclude(mkfLive);
    f.exclude(mkfResource);
    // A refusal by the library is collected only while a scheme is being read, where it goes into
    // the stream messages.
    const bool collect = FReader && IsSchemeFiler(FReader);
    QString refusal;
    const int added = AddCustomComp(0, QStringLiteral("<Новый элемент %1>").arg(MaxCustomTag() + 1), Value, f,
                                    collect ? &refusal : nullptr);
    // If the kind was not added, the element keeps the script as its own, with FCustomTag at 0.
    if (added > 0)
        SetCustomTag(added);
    else if (!refusal.isEmpty())
        AddStreamMessage(FReader, refusal);
}

void TAny::ReadState(TReader *Reader)
{
    // SetPaintText and reportScript look at FReader to tell reading from editing. The outer reader
    // is put back even after an exception, so nested reads do not disturb each other.
    TReader *const outer = FReader;
    FReader = Reader;
    try {
        TMyCompLiveNew::ReadState(Reader);
    } catch (...) {
        FReader = outer;
        throw;
    }
    FReader = outer;
}

void TAny::reportScript(const QString &Text, const QString &Message)
{
    // Read from a stream (also when loaded at its end): once for the read.
    if (FReader || TReadReport::IsOpen()) {
        AddStreamMessage(FReader, Message);
        return;
    }
    // Outside reading, each script text brings up the message box once per run of the program.
    if (reportedScripts().contains(Text))
        return;
    reportedScripts().insert(Text);
    MessageDlgAtMouse(QStringLiteral("Ошибка!!!"), mtError, {mbOK}, 0);
}

void TAny::SetNegative(bool Value)
{
    FNegative = Value;
    Invalidate();
}

void TAny::Assign(const TPersistent *Source)
{
    TMyCompLiveNew::Assign(Source);
    const auto *src = dynamic_cast<const TAny *>(Source);
    if (!src)
        return;
    SetCustomTag(src->CustomTag());
    // The script is parsed directly, so copying an element neither looks the script up in the
    // library nor adds it there.
    if (FCustomTag == 0)
        ParsePaintText(src->PaintText());
    SetNColor2(src->NColor2());
    SetNColor3(src->NColor3());
    SetDirection(src->Direction());
    SetNegative(src->Negative());
}

void TAny::RefrCustomTag()
{
    if (FCustomTag == 0)
        return;
    const int t = FCustomTag;
    // The number and the text are cleared because SetCustomTag and ParsePaintText both return
    // early on equal values; this way the library's present definition is read. If the kind is
    // gone, the element turns into the unknown one.
    FCustomTag = 0;
    FPaintText.clear();
    SetCustomTag(t);
}

QString TAny::GetPaintPart(int Index) const
{
    return Index >= 0 && Index < int(FPaint_.size()) ? FPaint_[std::size_t(Index)] : QString();
}

void TAny::TestPaintText(const QString &Value)
{
    // Tries a script out without touching FCustomTag or the library.
    ParsePaintText(Value);
}

void TAny::ParsePaintText(const QString &Text)
{
    if (Text == FPaintText)
        return;
    FPaint_.clear();
    FParsed.clear();
    FPaintText = Text;
    FBadStatements = 0;

    const TPaintScriptHeader h = ReadPaintScriptHeader(Text);
    FScriptReadable = h.Readable;
    // With an unreadable header the body is not parsed at all: one empty part remains, so nothing
    // is drawn, and the script counts as having one bad statement.
    if (!FScriptReadable) {
        FPaint_.resize(1);
        FParsed.resize(1);
        FBadStatements = 1;
        reportScript(Text, BadScriptMessage);
        Invalidate();
        return;
    }
    const QString body = h.Present ? Text.mid(h.BodyStart) : Text;
    if (h.Present) {
        // Max is present whenever Min is, since a range lacking either would have made the header
        // unreadable.
        if (h.Min) {
            FMinConstrValue = *h.Min;
            FMaxConstrValue = *h.Max;
        }
        if (h.Grid)
            FGrid = *h.Grid;
    } else {
        // Without a header, "~~" in the text means the two values 0 and 1, unless six tildes stand
        // together. Otherwise the range is empty (0 to -1) and there is a single part.
        FMinConstrValue = 0;
        FMaxConstrValue =
            Text.contains(QStringLiteral("~~")) && !Text.contains(QStringLiteral("~~~~~~")) ? 1 : -1;
    }
    // One part per value, plus a first and a last part drawn for every value: a range of 0 to 5
    // gives 5 - 0 + 3 = 8. The 64-bit arithmetic keeps a range across the whole int span from
    // overflowing.
    const qint64 count = FMinConstrValue < FMaxConstrValue
                             ? std::min<qint64>(qint64(FMaxConstrValue) - FMinConstrValue + 3, MaxParts)
                             : 1;
    FPaint_.resize(std::size_t(count));
    FParsed.resize(std::size_t(count));
    const QStringList pieces = body.split(QStringLiteral("~~"));
    // Surplus pieces are dropped, and parts without a piece stay empty.
    for (int i = 0; i < pieces.size() && i < count; ++i)
        FPaint_[std::size_t(i)] = pieces[i].trimmed();

    for (std::size_t i = 0; i < FPaint_.size(); ++i) {
        QString part = FPaint_[i];
        // Both CR LF and a bar separate statements within a part.
        part.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
        for (const QString &piece : part.trimmed().split(QLatin1Char('|'))) {
            const QString st = piece.trimmed();
            if (st.isEmpty())
                continue;
            TPaintStatement s;
            bool bad = false;
            // Good statements are kept even if others in the script are bad; the bad ones are
            // counted and reported together after the loop.
            if (ParsePaintStatement(st, s, bad))
                FParsed[i].push_back(std::move(s));
            else if (bad)
                ++FBadStatements;
        }
    }
    if (FBadStatements > 0)
        reportScript(Text, BadScriptMessage);
    Invalidate();
}

TColor TAny::ScriptColor(int c) const
{
    // Codes ending in 7 name the same colours as their short forms (-17 as -1, -87 as -8), but
    // give way to FColorNotNorm when this condition holds.
    const bool notNorm = FclState.contains(clsNotNorm) && FNColor7 > 0;
    TColor r;
    switch (c) {
    case -1:
        r = FColor_ON;
        break;
    case -2:
        r = FColor2;
        break;
    case -3:
        r = FColor3;
        break;
    case -4:
        // Returns at once, so this is the one code that a blinking element does not replace with
        // FBlinkColor; -47 starts from the same colour but does blink.
        return Color();
    case -5:
        r = FColor_Off;
        break;
    case -8:
        r = FColor_MID;
        break;
    case -17:
        r = notNorm ? FColorNotNorm : FColor_ON;
        break;
    case -27:
        r = notNorm ? FColorNotNorm : FColor2;
        break;
    case -37:
        r = notNorm ? FColorNotNorm : FColor3;
        break;
    case -47:
        r = notNorm ? FColorNotNorm : Color();
        break;
    case -57:
        r = notNorm ? FColorNotNorm : FColor_Off;
        break;
    case -87:
        r = notNorm ? FColorNotNorm : FColor_MID;
        break;
    default:
        // Zero and positive numbers are the colour itself, and other negative ones lose their
        // sign: -200 gives 200. Widening first keeps the negation of the smallest int from
        // overflowing.
        r = TColor(c < 0 ? -qint64(c) : c);
    }
    return IsBlinking() ? FBlinkColor : r;
}

TPoint TAny::DesignToPixel(TPoint P, bool Clamp) const
{
    const int Wd = Width_, Hd = Height_;
    const bool upright = Direction() == pp0 || Direction() == pp180;
    // Coordinates are taken from the centre of the design, so that mirroring and turning become
    // plain sign changes and swaps. With a design of 100 by 50 at pp90, the corner (100, 0)
    // becomes (50, -25), turns to (25, 50) and ends at (50, 100), the lower right of the turned
    // picture.
    int x = P.X - Wd / 2, y = P.Y - Hd / 2;
    // The mirroring comes before the turn, along the design's own horizontal axis; the two Mirror
    // methods depend on this order.
    if (FNegative)
        x = -x;
    int tx = x, ty = y;
    switch (Direction()) {
    case pp0:
        break;
    case pp90:
        tx = -y;
        ty = x;
        break;
    case pp180:
        tx = -x;
        ty = -y;
        break;
    case pp270:
        tx = y;
        ty = -x;
        break;
    }
    if (upright) {
        tx += Wd / 2;
        ty += Hd / 2;
    } else {
        tx += Hd / 2;
        ty += Wd / 2;
    }
    // A quarter turn lays the design's height along the horizontal, so the two factors change
    // places.
    const double kx = upright ? K_W_ : K_H_, ky = upright ? K_H_ : K_W_;
    int X = RoundHalfEven(Left__ + tx * kx), Y = RoundHalfEven(Top__ + ty * ky);
    if (Clamp) {
        // Right__ and Bottom__ lie just outside the picture, so a point on the far edge is pulled
        // back to the last pixel.
        X = std::min(X, Right__ - 1);
        Y = std::min(Y, Bottom__ - 1);
    }
    return TPoint(X, Y);
}

void TAny::ExecPaintStatement(TCanvas *C, const TPaintStatement &S)
{
    const bool upright = Direction() == pp0 || Direction() == pp180;
    const int v = S.Value;
    auto pt = [&](int i, bool clamp = false) { return DesignToPixel(S.Pnt[std::size_t(i)], clamp); };
    switch (S.Keyword) {
    case kwHeight:
        Height_ = v;
        // The design height is matched to the picture's width when the element is turned a
        // quarter. A picture 50 high with HEIGHT=25 gives a factor of 2 for the statements that
        // follow.
        K_H_ = double(upright ? Height__ : Width__) / v;
        break;
    case kwWidth:
        Width_ = v;
        K_W_ = double(upright ? Width__ : Height__) / v;
        break;
    case kwLine1:
        Line1_ = v;
        break;
    case kwLine2:
        Line2_ = v;
        break;
    case kwLine3:
        Line3_ = v;
        break;
    case kwBrushColor:
        C->Brush()->SetColor(ScriptColor(v));
        break;
    case kwBrushStyle:
        C->Brush()->SetStyle(TBrushStyle(v));
        break;
    case kwPenColor:
        C->Pen()->SetColor(ScriptColor(v));
        break;
    case kwPenStyle:
        C->Pen()->SetStyle(TPenStyle(v));
        break;
    case kwPenMode:
        C->Pen()->SetMode(TPenMode(v));
        break;
    case kwPenWidth: {
        int w = v;
        // Zero and negative widths refer to the script's line widths: -3 to LINE3, -2 to LINE2 and
        // the rest to LINE1, scaled by the smaller factor. With LINE2=2 and factors of 1.5 and 3
        // the pen is 3 wide. Positive widths are pixels and are not scaled.
        if (w <= 0) {
            const int line = v == -3 ? Line3_ : v == -2 ? Line2_ : Line1_;
            w = RoundHalfEven(line * std::min(K_H_, K_W_));
        }
        C->Pen()->SetWidth(w == 0 ? 1 : w);
        break;
    }
    case kwEllipse:
    case kwRectangle: {
        // After a turn or a mirroring, the first point need not be the upper left corner any more.
        const TPoint a = pt(0), b = pt(1);
        if (S.Keyword == kwEllipse)
            C->Ellipse(a.X, a.Y, b.X, b.Y);
        else
            C->Rectangle(a.X, a.Y, b.X, b.Y);
        break;
    }
    case kwArc:
    case kwChord:
    case kwPie: {
        const TPoint a = pt(0), b = pt(1);
        TPoint c = pt(2), d = pt(3);
        // Mirroring reverses the sense in which the curve runs from start to end. Exchanging the
        // ends keeps the intended piece instead of the rest of the ellipse.
        if (FNegative)
            std::swap(c, d);
        if (S.Keyword == kwArc)
            C->Arc(a.X, a.Y, b.X, b.Y, c.X, c.Y, d.X, d.Y);
        else if (S.Keyword == kwChord)
            C->Chord(a.X, a.Y, b.X, b.Y, c.X, c.Y, d.X, d.Y);
        else
            C->Pie(a.X, a.Y, b.X, b.Y, c.X, c.Y, d.X, d.Y);
        break;
    }
    case kwMoveTo: {
        const TPoint a = pt(0);
        C->MoveTo(a.X, a.Y);
        break;
    }
    case kwLineTo: {
        const TPoint a = pt(0);
        C->LineTo(a.X, a.Y);
        break;
    }
    case kwPolygon:
    case kwPolyline: {
        std::vector<TPoint> pts;
        pts.reserve(S.Pnt.size());
        // Only the open line is clamped to the last pixel; a polygon may reach the outer edge.
        for (int i = 0; i < int(S.Pnt.size()); ++i)
            pts.push_back(pt(i, S.Keyword == kwPolyline));
        if (S.Keyword == kwPolygon)
            C->Polygon(pts);
        else
            C->Polyline(pts);
        break;
    }
    case kwTextOut: {
        // Only the starting point follows the turn and the mirroring; the font is left as it is.
        const TPoint a = pt(0, true);
        C->TextOut(a.X, a.Y, S.Text);
        break;
    }
    default:
        break;
    }
}

void TAny::RunPart(TCanvas *C, const TPaintPart &Part)
{
    // Pen, brush, position and scale carry over from one part to the next, so the first part can
    // set them up for the others.
    for (const TPaintStatement &s : Part)
        ExecPaintStatement(C, s);
}

void TAny::RunParts(TCanvas *C, double Value)
{
    if (FParsed.empty())
        return;
    RunPart(C, FParsed.front());
    if (FParsed.size() > 1) {
        const double r = std::nearbyint(Value);
        // The range is tested while the value is still a double, so one too large for an integer,
        // or not a number, never reaches the conversion. In a range of 0 to 5 the value 2.4 rounds
        // to 2 and picks part 3.
        if (r >= FMinConstrValue && r <= FMaxConstrValue) {
            const qint64 idx = qint64(r) - FMinConstrValue + 1;
            // The last index is kept for the closing part. When MaxParts has cut the list short,
            // the highest values have no part of their own.
            if (idx < qint64(FParsed.size()) - 1)
                RunPart(C, FParsed[std::size_t(idx)]);
        }
        RunPart(C, FParsed.back());
    }
}

void TAny::setPictureRect(int L, int T, int W, int H)
{
    Left__ = L;
    Top__ = T;
    Width__ = W;
    Height__ = H;
    // The right and bottom edges are exclusive. HEIGHT and WIDTH take their factors from this
    // rectangle, so it must be set before RunParts.
    Right__ = L + W;
    Bottom__ = T + H;
}

void TAny::Paint()
{
    TMyComponent::Paint();
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    const TRect R0 = GetPictRect();
    TRect R = R0;
    OffsetRect(R, GetDrawLeft(), GetDrawTop());
    setPictureRect(R.Left, R.Top, R.Width(), R.Height());
    // The picture goes first, so that state, caption, selection and anchor points lie on top of
    // it.
    RunParts(c, OwnValue());
    PaintState(TRect(R0.Left, R0.Top, R0.Width(), R0.Height()));
    PaintCaption();
    PaintSelection();
    PaintAnchorPoints();
}

void TAny::PaintToBitmap(TBitmap *Bitmap, double AOwnValue)
{
    if (!Bitmap || Bitmap->Empty())
        return;
    // The bitmap borrows the element's picture rectangle, which is put back afterwards. Direction
    // and mirroring apply here too, but the value comes from the caller.
    const int l = Left__, t = Top__, w = Width__, h = Height__;
    setPictureRect(0, 0, Bitmap->Width(), Bitmap->Height());
    RunParts(Bitmap->Canvas(), AOwnValue);
    setPictureRect(l, t, w, h);
}

void TAny::MirrorLeftRight()
{
    FNegative = !FNegative;
    // FNegative mirrors before the turn, so on an element turned a quarter it flips top and bottom
    // on screen; the extra half turn makes that left and right. A centred point (10, 5) at pp90
    // shows at (-5, 10) and afterwards at (5, 10).
    if (Direction() == pp90)
        SetDirection(pp270);
    else if (Direction() == pp270)
        SetDirection(pp90);
    Invalidate();
}

void TAny::MirrorTopBottom()
{
    FNegative = !FNegative;
    // The counterpart for upright elements: mirroring plus a half turn takes a centred point from
    // (10, 5) to (10, -5). Elements turned a quarter need only the change of FNegative.
    if (Direction() == pp0)
        SetDirection(pp180);
    else if (Direction() == pp180)
        SetDirection(pp0);
    Invalidate();
}

void TAny::WMSetColors(TMessage &Message)
{
    // The old colours are noted before the inherited handler runs, so that a repaint is requested
    // only if one of the six differs afterwards.
    const TColor on = FColor_ON, mid = FColor_MID, off = FColor_Off, nn = FColorNotNorm, c2 = FColor2,
                 c3 = FColor3;
    TMyCompLiveNew::WMSetColors(Message);
    FColor2 = Get_Color(FNColor2);
    FColor3 = Get_Color(FNColor3);
    if (on != FColor_ON || mid != FColor_MID || off != FColor_Off || nn != FColorNotNorm || c2 != FColor2 ||
        c3 != FColor3)
        Invalidate();
}

void registerAny()
{
    publishProperties<TAny>([](TPublisher<TAny> &p) {
        // An element with its own script has the number 0, which SetCustomTag would ignore anyway,
        // so it is restored through PaintText alone.
        p.integer("CustomTag", &TAny::CustomTag, &TAny::SetCustomTag).defaultValue(0);
        // A scheme keeps every script the stored library lacks, so it reads
        // back with its drawing anywhere.
        p.string("PaintText", &TAny::PaintText, &TAny::SetPaintText).storedIf<TAny>([](const TAny *a) {
            return a->CustomTag() == 0 ||
                   (!a->PaintText().isEmpty() && !CustomKindPersisted(a->CustomTag(), a->PaintText()));
        });
        p.integer("NColor2", &TAny::NColor2, &TAny::SetNColor2).noDefault();
        p.integer("NColor3", &TAny::NColor3, &TAny::SetNColor3).noDefault();
        p.boolean("Negative", &TAny::Negative, &TAny::SetNegative).noDefault();
        p.event("OnClick", &TAny::OnClickName, &TAny::SetOnClickName);
    });
    RegisterClass(TAny::StaticClass());
}
