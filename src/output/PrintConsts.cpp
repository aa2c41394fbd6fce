/*
 * Translates report font records to and from Qt, fills in title and footer macros, and packs the
 * print settings into one "~" separated text. The globals are shared state: the print forms read
 * texts and fonts from them while rendering, so they must be set before Render.
 * ComposePrintSettings and ParsePrintSettings are a pair, and a change to the order or number of
 * fields in one has to be made in the other.
 */
#include "output/PrintConsts.h"

#include "foundation/vexUtils.h"
#include "platform/vcl/FontMap.h"

#include <QPainter>

QString ReportStrTitle;
QString ReportStrBottom;
TReportFontRec TitleFontRec, SummaryFontRec, TableFontRec, TitleTableFontRec, MasterTableFontRec;

QFont FontRecToFont(const TReportFontRec &Rec)
{
    // The clamp matters because Qt refuses point sizes of zero or less, and Size may come
    // unchecked from a stored text. Style is a sum of bits: 3 is italic and bold.
    QFont f(mapFontFamily(Rec.Name.isEmpty() ? QStringLiteral("Arial") : Rec.Name));
    f.setPointSize(std::clamp(Rec.Size, 1, 200));
    f.setItalic(Rec.Style & 1);
    f.setBold(Rec.Style & 2);
    f.setUnderline(Rec.Style & 4);
    return f;
}

TReportFontRec FontToFontRec(const QFont &Font, TColor Color, int Align)
{
    TReportFontRec r;
    r.Name = Font.family().left(ReportFontNameMax);
    // pointSize() is -1 for a font whose size was set in pixels; such a font is recorded as 10
    // points.
    r.Size = Font.pointSize() > 0 ? Font.pointSize() : 10;
    r.Style = (Font.italic() ? 1 : 0) | (Font.bold() ? 2 : 0) | (Font.underline() ? 4 : 0);
    r.Color = int(Color);
    r.Align = Align;
    return r;
}

void FontRecToCanvas(QPainter &P, const TReportFontRec &Rec)
{
    // The painter's state is changed and not restored, so a caller that needs the old font or pen
    // has to save it.
    P.setFont(FontRecToFont(Rec));
    P.setPen(toQColor(TColor(Rec.Color)));
    P.setBrush(Qt::NoBrush);
}

Qt::Alignment FontRecAlignment(const TReportFontRec &Rec)
{
    // Align 10 gives 2, centre, and 9 gives 1, right. The result is horizontal only, so callers
    // add the vertical flag themselves.
    switch (Rec.Align - 8) {
    case 1: return Qt::AlignRight;
    case 2: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

QString ReplaceReportMacros(QString Text, const TReportMacros &M, bool Title)
{
    // The data goes in first, so macros inside it are replaced by the lines below as well. The
    // macro of the other text kind stays in the text as written.
    if (Title)
        Text.replace(QStringLiteral("[InfoData]"), M.InfoData);
    else
        Text.replace(QStringLiteral("[StatData]"), M.StatData);
    const TDateTime now = DateTimeFromQt(M.Now);
    Text.replace(QStringLiteral("[Date]"), FormatDateTime(QStringLiteral("dd.mm.yyyy"), now));
    Text.replace(QStringLiteral("[Time]"), FormatDateTime(QStringLiteral("hh:nn:ss"), now));
    Text.replace(QStringLiteral("[UserName]"), M.UserName);
    Text.replace(QStringLiteral("[Name]"), M.TableName);
    return Text;
}

QString WithoutFieldSeparator(QString Text)
{
    return Text.remove(QLatin1Char('~'));
}

QString ComposePrintSettings(const TPrintSettings &S)
{
    QString out;
    // Each field brings its own "~" in front, so the text starts with one: a font reads
    // "~Arial~10~0~0~8".
    const auto field = [&out](const QString &v) { out += QLatin1Char('~') + v; };
    for (const TReportFontRec &f : S.Fonts) {
        field(WithoutFieldSeparator(f.Name.left(ReportFontNameMax)));
        field(QString::number(f.Size));
        field(QString::number(f.Style));
        field(QString::number(f.Color));
        field(QString::number(f.Align));
    }
    const QString title = WithoutFieldSeparator(S.Title), footer = WithoutFieldSeparator(S.Footer);
    // Title and footer share one field, and the length tells where to cut: "AB" and "CDE" give
    // "~2~ABCDE". It must be counted after the separators are removed.
    field(QString::number(title.size()));
    field(title + footer);
    field(WithoutFieldSeparator(S.Columns));
    for (const QString &m : {S.Left, S.Right, S.Top, S.Bottom})
        field(WithoutFieldSeparator(m));
    field(S.Portrait ? QStringLiteral("1") : QStringLiteral("0"));
    return out;
}

TPrintSettingsRead ParsePrintSettings(const QString &Text, TPrintSettings &Into)
{
    TPrintSettingsRead read;
    QString t = Text;
    const int first = t.indexOf(QLatin1Char('~'));
    if (first < 0)
        return read;
    t.remove(first, 1);
    if (t.isEmpty())
        return read;
    QStringList fields = t.split(QLatin1Char('~'));
    int i = 0;
    // Checks that n more fields exist from i on; it has to precede any fields.at(), which must not
    // be given an index past the end.
    const auto has = [&](int n) { return i + n <= fields.size(); };
    const auto integer = [&](int at, int &v) {
        bool ok = false;
        v = fields.at(at).trimmed().toInt(&ok);
        return ok;
    };
    for (TReportFontRec &f : Into.Fonts) {
        if (!has(5))
            return read;
        // Read into a local record because integer() overwrites its target even on failure; Into
        // gets the font once all five fields are good.
        TReportFontRec r;
        r.Name = fields.at(i).left(ReportFontNameMax);
        if (!integer(i + 1, r.Size) || !integer(i + 2, r.Style) || !integer(i + 3, r.Color) ||
            !integer(i + 4, r.Align))
            return read;
        f = r;
        i += 5;
        ++read.Fonts;
    }
    int titleLength = 0;
    if (!has(2) || !integer(i, titleLength) || titleLength < 0 || titleLength > fields.at(i + 1).size())
        return read;
    Into.Title = fields.at(i + 1).left(titleLength);
    Into.Footer = fields.at(i + 1).mid(titleLength);
    read.Texts = true;
    i += 2;
    if (!has(1))
        return read;
    // An empty column list keeps the default and leaves read.Columns false, but reading goes on
    // with the margins.
    if (!fields.at(i).isEmpty()) {
        Into.Columns = fields.at(i);
        read.Columns = true;
    }
    ++i;
    if (!has(4))
        return read;
    // Same order as in ComposePrintSettings. Each margin is stored as soon as it is checked, so a
    // bad Top ends the reading with Left and Right already taken and read.Margins false.
    for (QString *m : {&Into.Left, &Into.Right, &Into.Top, &Into.Bottom}) {
        bool ok = false;
        fields.at(i).trimmed().toInt(&ok);
        if (!ok) // a margin that is no number keeps its default
            return read;
        *m = fields.at(i).trimmed();
        ++i;
    }
    read.Margins = true;
    if (!has(1))
        return read;
    const QString o = fields.at(i).trimmed();
    if (o == QLatin1String("1") || o == QLatin1String("0")) {
        Into.Portrait = o == QLatin1String("1");
        read.Orientation = true;
    }
    return read;
}
