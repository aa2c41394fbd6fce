/*
 * Reads masters from stencil packages and writes drawings as packages of zipped XML parts in
 * Visio's format. TVsdxStencil::Open follows the relationships from the package root to the
 * masters and keeps their XML; TVsdxDrawing::Drop copies a master into the drawing and makes an
 * instance with page IDs; SetCell stores values and formulas on it. Parts then builds the XML and
 * the content type list, and Save zips it. Shapes, their sub-shapes and the copied masters are
 * tied together by the IDs given in Drop. An instance's Width and Height have to be set before
 * cells whose formulas use them.
 */
#include "output/VsdxPackage.h"

#include "foundation/XmlText.h"
#include "foundation/ZipParts.h"
#include "foundation/vexUtils.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>
#include <stdexcept>

namespace
{

const char kMainNs[] = "http://schemas.microsoft.com/office/visio/2012/main";
const char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char kPkgRelNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";
// Ends with a slash because the kind, such as "document" or "masters", is appended to it;
// relOfType looks for the same ending when reading.
const char kRelType[] = "http://schemas.microsoft.com/visio/2010/relationships/";

// The published automation constants for the cells the converter sets.
const TVsdxCellRef kCells[] = {
    {1, 1, 0, "PinX"},           {1, 1, 1, "PinY"},         {1, 1, 2, "Width"},
    {1, 1, 3, "Height"},         {1, 1, 4, "LocPinX"},      {1, 1, 5, "LocPinY"},
    {1, 1, 6, "Angle"},          {1, 2, 0, "LineWeight"},   {1, 2, 1, "LineColor"},
    {1, 2, 2, "LinePattern"},    {1, 3, 0, "FillForegnd"},  {1, 3, 6, "FillForegndTrans"},
    {1, 10, 0, "PageWidth"},     {1, 10, 1, "PageHeight"},  {1, 10, 6, "DrawingSizeType"},
    {1, 12, 0, "TxtPinX"},       {1, 12, 1, "TxtPinY"},     {1, 12, 2, "TxtWidth"},
    {1, 12, 3, "TxtHeight"},     {1, 12, 6, "TxtAngle"},    {3, 0, 7, "Size"},
    {9, 0, 0, "X"},              {9, 0, 1, "Y"},
};

QString esc(const QString &s)
{
    return XmlEscapedText(s);
}

QString num(double v)
{
    // Turns the tiny remainders of subtractions, and minus zero, into a plain 0 instead of text
    // like -1E-17.
    return FloatToStr(std::abs(v) < 1e-12 ? 0.0 : v);
}

// Parses a plain number written by the program ("." decimal point).
bool plainNumber(const QString &text, double &value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}

// "visio/document.xml" gives "visio"; a part at the package root gives an empty string.
QString folderOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

// The relationships of a part lie in a _rels folder beside it: "visio/document.xml" has
// "visio/_rels/document.xml.rels", and "a.xml" at the root has "_rels/a.xml.rels".
QString relsOf(const QString &part)
{
    const QString folder = folderOf(part);
    const QString name = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") + name +
           QStringLiteral(".rels");
}

// A target starting with a slash counts from the package root, others from the folder of fromPart.
// From "visio/pages/page1.xml" the target "../masters/master1.xml" becomes
// "visio/masters/master1.xml". An empty fromPart stands for the package itself.
QString resolve(const QString &fromPart, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    const QString folder = folderOf(fromPart);
    return QDir::cleanPath(folder.isEmpty() ? target : folder + QLatin1Char('/') + target);
}

struct TRel {
    QString Id, Type, Target;
};

// Empty or broken XML raises no error here: the loop ends and the relationships read so far are
// returned.
std::vector<TRel> readRels(const QByteArray &xml)
{
    std::vector<TRel> rels;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("Relationship")) {
            const auto a = r.attributes();
            rels.push_back({a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Type")).toString(),
                            a.value(QLatin1String("Target")).toString()});
        }
    }
    return rels;
}

// Compares only the last segment of the type, so the same relationship under another schema
// address is found as well. The result points into rels, which must outlive it.
const TRel *relOfType(const std::vector<TRel> &rels, const QString &suffix)
{
    for (const TRel &r : rels)
        if (r.Type.endsWith(QLatin1Char('/') + suffix))
            return &r;
    return nullptr;
}

// The parts of a package read on demand, each bounded; a part above the
// bound makes the package unreadable (TooLarge).
class TPartCache
{
public:
    explicit TPartCache(const QString &path) : FPath(path) {}
    bool contains(const QString &name) { return fetch(name); }
    // An absent part gives an empty array, the same as a part without content; contains tells them
    // apart.
    QByteArray value(const QString &name) { return fetch(name) ? FParts.value(name) : QByteArray(); }
    bool TooLarge() const { return !FTooLarge.isEmpty(); }
    QString TooLargePart() const { return FTooLarge; }

private:
    // Each name is read from the file at most once, since failures are remembered too. After a
    // part over the bound no new part is read, while those already cached are still given out.
    bool fetch(const QString &name)
    {
        if (FParts.contains(name))
            return true;
        if (FMissing.contains(name) || TooLarge())
            return false;
        QByteArray data;
        const TZipPartRead r = ReadZipPartBounded(FPath, name, data);
        if (r == TZipPartRead::TooLarge)
            FTooLarge = name;
        if (r != TZipPartRead::Ok) {
            FMissing.insert(name);
            return false;
        }
        FParts.insert(name, data);
        return true;
    }
    QString FPath, FTooLarge;
    QMap<QString, QByteArray> FParts;
    QSet<QString> FMissing;
};

QString relsXml(const std::vector<TRel> &rels)
{
    QString s = QStringLiteral("<?xml version='1.0' encoding='utf-8' ?>\r\n<Relationships xmlns='") +
                QLatin1String(kPkgRelNs) + QStringLiteral("'>");
    // arg with three strings fills all places in one pass, so a "%1" inside a target is not taken
    // for a place.
    for (const TRel &r : rels)
        s += QStringLiteral("<Relationship Id='%1' Type='%2' Target='%3'/>")
                 .arg(esc(r.Id), esc(r.Type), esc(r.Target));
    return s + QStringLiteral("</Relationships>");
}

QString cellXml(const QString &name, const TVsdxCell &c)
{
    // Unit and formula are left out when empty, and a cell with neither is a plain constant.
    QString s = QStringLiteral("<Cell N='") + esc(name) + QStringLiteral("' V='") + esc(c.Value) + QLatin1Char('\'');
    if (!c.Unit.isEmpty())
        s += QStringLiteral(" U='") + esc(c.Unit) + QLatin1Char('\'');
    if (!c.Formula.isEmpty())
        s += QStringLiteral(" F='") + esc(c.Formula) + QLatin1Char('\'');
    return s + QStringLiteral("/>");
}

// Cells of a shape itself whose formulas may follow the size of the shape
// or of the group it lies in; the size comes first, the rest depend on it.
const char *const kSizedCells[] = {"Width", "Height", "PinX", "PinY", "LocPinX", "LocPinY"};

// Groups deeper than this in a master are not followed: a hostile stencil
// cannot exhaust the stack.
const int kMaxGroupDepth = 32;

// Expects r on the start tag of a Shape and returns with r on its end tag. Each nested call uses
// up its own end tag, so the end tag seen in this loop belongs to this shape.
TVsdxSubShape readShape(QXmlStreamReader &r, int depth = 0)
{
    TVsdxSubShape shape;
    const auto a = r.attributes();
    shape.MasterShape = a.value(QLatin1String("ID")).toInt();
    if (const QString t = a.value(QLatin1String("Type")).toString(); !t.isEmpty())
        shape.Type = t;
    QString section, row, rowType;
    bool geometry = false, inRow = false;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = r.name();
            const auto at = r.attributes();
            if (name == QLatin1String("Shape")) {
                // The skipped element must still be read to its end tag, or that tag would end the
                // current shape too early.
                if (depth < kMaxGroupDepth)
                    shape.Shapes.push_back(readShape(r, depth + 1));
                else
                    r.skipCurrentElement();
            } else if (name == QLatin1String("Section")) {
                section = at.value(QLatin1String("IX")).toString();
                geometry = at.value(QLatin1String("N")) == QLatin1String("Geometry");
            } else if (name == QLatin1String("Row")) {
                inRow = true;
                row = at.value(QLatin1String("IX")).toString();
                rowType = at.value(QLatin1String("T")).toString();
                if (geometry)
                    shape.Geometry.push_back({section, row, rowType, {}});
            } else if (name == QLatin1String("Cell")) {
                TVsdxSubShape::TFormulaCell c{at.value(QLatin1String("N")).toString(),
                                              at.value(QLatin1String("V")).toString(),
                                              at.value(QLatin1String("F")).toString()};
                // A cell inside a geometry row belongs to the row pushed last. One outside
                // sections and rows belongs to the shape. Cells in rows of other sections, such as
                // Character, are passed over.
                if (geometry && inRow)
                    shape.Geometry.back().Cells.push_back(c);
                else if (section.isNull() && !inRow)
                    shape.Cells.push_back(c);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const auto name = r.name();
            if (name == QLatin1String("Shape"))
                break;
            if (name == QLatin1String("Row"))
                inRow = false;
            else if (name == QLatin1String("Section")) {
                // Null, not merely empty, is the mark for being outside a section that the cell
                // test above looks for.
                section = QString();
                geometry = false;
            }
        }
    }
    return shape;
}

// The shape of an instance: the master's shapes under IDs of the page, without
// the master's cells.
TVsdxSubShape instanceOf(const TVsdxSubShape &master)
{
    // IDs are not set here; numberSubShapes gives them once the tree is attached to its shape.
    TVsdxSubShape s;
    s.MasterShape = master.MasterShape;
    s.Type = master.Type;
    for (const TVsdxSubShape &sub : master.Shapes)
        s.Shapes.push_back(instanceOf(sub));
    return s;
}

// Points into shape.Cells, or is null when the master's sheet does not state the cell.
const TVsdxSubShape::TFormulaCell *cellOf(const TVsdxSubShape &shape, const char *name)
{
    for (const auto &c : shape.Cells)
        if (c.Name == QLatin1String(name))
            return &c;
    return nullptr;
}

// Sizes of the instance's sheets so far, by the master's shape IDs.
using TSheetSizes = std::map<int, std::pair<double, double>>;

// The value the drawing program gives a master's cell in the instance; false
// when the formula does not follow sizes the way it can be computed here.
bool sizedValue(const TVsdxSubShape::TFormulaCell &c, const TSheetSizes &sizes, double w, double h, double &value)
{
    // A cell without a formula is a constant that does not change with the size.
    if (c.Formula.isEmpty())
        return false;
    return EvalSizeFormula(c.Formula,
                           [&](int sheet, bool height) {
                               // Sheet 0 stands for a bare Width or Height in the formula, which
                               // means the w and h the caller passed.
                               if (sheet == 0)
                                   return height ? h : w;
                               const auto it = sizes.find(sheet);
                               // Sizes are entered as the sheets are written, so a reference to a
                               // later sheet is not found. The exception ends in EvalSizeFormula
                               // as false, and the cell keeps the master's value.
                               if (it == sizes.end())
                                   throw std::invalid_argument("sheet");
                               return height ? it->second.second : it->second.first;
                           },
                           value);
}

QString inheritedCell(const QString &name, double value)
{
    // The formula "Inh" says that the formula itself is still inherited from the master and only
    // the stored value is new.
    return cellXml(name, {num(value), {}, QStringLiteral("Inh")});
}

// The cells and geometry rows of an instance whose values differ from the
// master's because their formulas follow the instance's size: written as
// the drawing program writes them, so readers that take the stored values
// (libvisio) draw the instance at its size.
QString sizedSheet(const TVsdxSubShape &master, double w, double h, TSheetSizes &sizes, bool top = true)
{
    QString xml;
    // Differences up to 1e-9 count as rounding, so such cells are not written and stay inherited.
    auto changed = [](const TVsdxSubShape::TFormulaCell &c, double v) {
        return std::abs(v - c.Value.toDouble()) > 1e-9;
    };
    // The top shape has its size and pin from its own Cells, which Parts writes before calling
    // this.
    if (!top) {
        // The size first, from the group's; the rest from the new size.
        double own[2] = {w, h};
        for (int i = 0; i < 2; ++i)
            if (const auto *c = cellOf(master, kSizedCells[i])) {
                // Starts from the master's value and replaces it when the formula gives another.
                // With Width 0.5, formula "Sheet.5!Width*0.5" and sheet 5 now 2 wide, the result
                // is 1. When the master lacks the cell, the group's size stays in own.
                own[i] = c->Value.toDouble();
                double v = 0;
                if (sizedValue(*c, sizes, own[0], own[1], v) && changed(*c, v)) {
                    own[i] = v;
                    xml += inheritedCell(c->Name, v);
                }
            }
        // From here on a bare Width or Height means the sheet's own new size: LocPinX "Width*0.5"
        // at a width of 1 gives 0.5.
        w = own[0];
        h = own[1];
        for (int i = 2; i < 6; ++i)
            if (const auto *c = cellOf(master, kSizedCells[i])) {
                double v = 0;
                if (sizedValue(*c, sizes, w, h, v) && changed(*c, v))
                    xml += inheritedCell(c->Name, v);
            }
    }
    // Entered before the geometry is worked out, so its rows can refer to this sheet by number,
    // and before the nested shapes, for which subShapesXml reads the size back.
    sizes[master.MasterShape] = {w, h};
    QString section, rows;
    // Writes the collected rows as one section. A section in which no row changed leaves no trace
    // and stays inherited.
    auto closeSection = [&] {
        if (!rows.isEmpty())
            xml += QStringLiteral("<Section N='Geometry' IX='%1'>").arg(esc(section)) + rows + QStringLiteral("</Section>");
        rows.clear();
    };
    for (const auto &row : master.Geometry) {
        // Rows come in document order, so those of one section follow each other and a new index
        // closes the previous section.
        if (row.Section != section) {
            closeSection();
            section = row.Section;
        }
        QString cells;
        for (const auto &c : row.Cells) {
            double v = 0;
            if (sizedValue(c, sizes, w, h, v) && changed(c, v))
                cells += inheritedCell(c.Name, v);
        }
        // Only rows with a changed cell are written, and in them only the changed cells.
        if (!cells.isEmpty())
            rows += QStringLiteral("<Row T='%1' IX='%2'>").arg(esc(row.Type), esc(row.Row)) + cells +
                    QStringLiteral("</Row>");
    }
    closeSection();
    return xml;
}

// The first shape of a master's part with the shapes it groups; an instance
// is dropped as that shape.
TVsdxSubShape masterShape(const QByteArray &contents)
{
    QXmlStreamReader r(contents);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("Shape"))
            return readShape(r);
    // A part without a Shape gives an empty one, with no cells and no sub-shapes.
    return {};
}

// Counts depth first, parent before children, on the counter the caller uses for the page. With
// nextID 8, a group holding one shape and then a second shape get 8, 9 and 10.
void numberSubShapes(std::vector<TVsdxSubShape> &shapes, int &nextID)
{
    for (TVsdxSubShape &s : shapes) {
        s.ID = nextID++;
        numberSubShapes(s.Shapes, nextID);
    }
}

// shapes and masters run in parallel: instanceOf keeps the order, so the same index means the same
// sheet. groupW and groupH are the size of the shape that contains them.
QString subShapesXml(const std::vector<TVsdxSubShape> &shapes, const std::vector<TVsdxSubShape> &masters,
                     TSheetSizes &sizes, double groupW, double groupH)
{
    if (shapes.empty())
        return {};
    QString s = QStringLiteral("<Shapes>");
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const TVsdxSubShape &sub = shapes[i];
        s += QStringLiteral("<Shape ID='%1' Type='%2' MasterShape='%3'>").arg(sub.ID).arg(esc(sub.Type)).arg(sub.MasterShape);
        if (i < masters.size()) {
            // Has to come before the next line, because it enters the sheet's size into sizes.
            s += sizedSheet(masters[i], groupW, groupH, sizes, false);
            // The reference stays valid while the recursion adds entries, since inserting into a
            // std::map does not move its elements.
            const auto &size = sizes[sub.MasterShape];
            s += subShapesXml(sub.Shapes, masters[i].Shapes, sizes, size.first, size.second);
        }
        s += QStringLiteral("</Shape>");
    }
    return s + QStringLiteral("</Shapes>");
}

} // namespace

// Gives an empty name for numbers outside kCells, on which SetCell and SetPageCell throw; a new
// cell needs a line in the table first.
QString VsdxCellName(int Section, int Row, int Cell)
{
    for (const TVsdxCellRef &c : kCells)
        if (c.Section == Section && c.Row == Row && c.Cell == Cell)
            return QLatin1String(c.Name);
    return {};
}

// Understands one form: an optional Width or Height, then an optional minus or double minus, then
// a number. "width-1" at a width of 3 gives 2, and "Height--0.25" at a height of 2 gives 2.25.
double EvalCellFormula(const QString &Formula, double Width, double Height)
{
    QString f = Formula.trimmed();
    double base = 0;
    for (const auto &[name, value] : {std::pair{"width", Width}, std::pair{"height", Height}})
        if (f.startsWith(QLatin1String(name), Qt::CaseInsensitive)) {
            base = value;
            f = f.mid(int(std::strlen(name)));
            break;
        }
    double sign = 1;
    // The double minus must be tested first, as a single one would match it too.
    if (f.startsWith(QLatin1String("--")))
        f = f.mid(2);
    else if (f.startsWith(QLatin1Char('-'))) {
        sign = -1;
        f = f.mid(1);
    }
    double n = 0;
    // Without a readable number the result is the size alone, or 0 when no size was named.
    if (!plainNumber(f, n))
        return base;
    return base + sign * n;
}

namespace
{

// expr := term {(+|-) term}; term := factor {(*|/) factor};
// factor := [-|+] (number | size | GUARD(expr) | (expr)).
class TSizeFormula
{
public:
    TSizeFormula(const QString &text, const std::function<double(int, bool)> &size) : FText(text), FSize(size) {}
    double Value()
    {
        const double v = expr();
        skip();
        // Text left over makes the whole formula invalid, so "0.5 in" or "Width)" is refused and
        // not half read.
        if (FPos != FText.size())
            throw std::invalid_argument("formula");
        return v;
    }

private:
    void skip()
    {
        while (FPos < FText.size() && FText[FPos].isSpace())
            ++FPos;
    }
    // Moves past blanks, then past c only when it is there, so the callers can try one character
    // after another.
    bool take(QChar c)
    {
        skip();
        if (FPos < FText.size() && FText[FPos] == c) {
            ++FPos;
            return true;
        }
        return false;
    }
    // Works from left to right, so 5-2-1 gives 2.
    double expr()
    {
        double v = term();
        for (;;) {
            if (take(u'+'))
                v += term();
            else if (take(u'-'))
                v -= term();
            else
                return v;
        }
    }
    double term()
    {
        double v = factor();
        for (;;) {
            if (take(u'*'))
                v *= factor();
            else if (take(u'/')) {
                const double d = factor();
                // Refused here, so no infinity or NaN arises from a division by zero.
                if (d == 0)
                    throw std::invalid_argument("formula");
                v /= d;
            } else
                return v;
        }
    }
    double factor()
    {
        // Calls itself for the rest, so signs may be stacked: "--0.5" is 0.5.
        if (take(u'-'))
            return -factor();
        if (take(u'+'))
            return factor();
        if (take(u'(')) {
            const double v = expr();
            if (!take(u')'))
                throw std::invalid_argument("formula");
            return v;
        }
        skip();
        const int start = FPos;
        if (FPos < FText.size() && (FText[FPos].isDigit() || FText[FPos] == u'.')) {
            // A sign belongs to the number only straight after an E: "1E-3" is one number, while
            // "1-3" stops at the minus and leaves it to expr. The character before FPos exists,
            // because the first one was a digit or a point.
            while (FPos < FText.size() && (FText[FPos].isDigit() || FText[FPos] == u'.' || FText[FPos] == u'E' ||
                                           FText[FPos] == u'e' ||
                                           ((FText[FPos] == u'-' || FText[FPos] == u'+') &&
                                            (FText[FPos - 1] == u'E' || FText[FPos - 1] == u'e'))))
                ++FPos;
            bool ok = false;
            const double v = FText.mid(start, FPos - start).toDouble(&ok);
            // The loop also gathers text such as "1.2.3"; the conversion turns it down.
            if (!ok)
                throw std::invalid_argument("formula");
            return v;
        }
        // Point and "!" count as letters of a name, so "Sheet.5!Width" is taken in one piece.
        while (FPos < FText.size() && (FText[FPos].isLetterOrNumber() || FText[FPos] == u'.' || FText[FPos] == u'!' ||
                                       FText[FPos] == u'_'))
            ++FPos;
        QString name = FText.mid(start, FPos - start);
        // GUARD protects a formula from being overwritten in Visio and does not alter its value,
        // so the inner expression is the result.
        if (name.compare(QLatin1String("GUARD"), Qt::CaseInsensitive) == 0 && take(u'(')) {
            const double v = expr();
            if (!take(u')'))
                throw std::invalid_argument("formula");
            return v;
        }
        // Stays 0 for a name without an owner, which the size callback takes as the current sheet.
        int sheet = 0;
        if (const int bang = name.indexOf(u'!'); bang >= 0) {
            const QString owner = name.left(bang);
            bool ok = false;
            // Only owners of the form Sheet.N are known: "Sheet.5!Width" gives sheet 5 and the
            // name Width. Another owner makes the formula invalid.
            if (!owner.startsWith(QLatin1String("Sheet."), Qt::CaseInsensitive) || (sheet = owner.mid(6).toInt(&ok), !ok))
                throw std::invalid_argument("formula");
            name = name.mid(bang + 1);
        }
        if (name.compare(QLatin1String("Width"), Qt::CaseInsensitive) == 0)
            return FSize(sheet, false);
        if (name.compare(QLatin1String("Height"), Qt::CaseInsensitive) == 0)
            return FSize(sheet, true);
        // Other cells and functions end here, so a formula using them is not computed and the
        // master's value remains.
        throw std::invalid_argument("formula");
    }

    // Held by reference, not copied: the text and the callback must outlive the object, as they do
    // within the single statement of EvalSizeFormula.
    const QString &FText;
    const std::function<double(int, bool)> &FSize;
    int FPos = 0;
};

} // namespace

bool EvalSizeFormula(const QString &Formula, const std::function<double(int, bool)> &Size, double &Value)
{
    try {
        // When parsing throws, Value is left as it was; when the result is not finite, it is
        // already overwritten. Callers therefore have to look at the returned bool first.
        Value = TSizeFormula(Formula, Size).Value();
        // Overflow raises no exception: "1E308*10" becomes infinity and is reported as false.
        return std::isfinite(Value);
    } catch (const std::invalid_argument &) {
        return false;
    }
}

// Looks through the three cell groups in turn and gives 0 for a cell that was not set, so a
// formula evaluated before Width is stored works with 0.
double TVsdxShape::Num(const QString &Cell) const
{
    for (const auto *m : {&Cells, &Character, &Control}) {
        const auto it = m->find(Cell);
        if (it != m->end())
            return it->second.Value.toDouble();
    }
    return 0;
}

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------

namespace
{

// The masters and content types of a stencil package.
bool openStencil(TPartCache &parts, std::vector<TVsdxMaster> &masters, QMap<QString, QString> &defaults)
{
    const std::vector<TRel> rootRels = readRels(parts.value(QStringLiteral("_rels/.rels")));
    const TRel *docRel = relOfType(rootRels, QStringLiteral("document"));
    if (!docRel)
        return false;
    // The root relationships belong to no part, hence the empty first argument.
    const QString docPart = resolve(QString(), docRel->Target);
    const std::vector<TRel> docRels = readRels(parts.value(relsOf(docPart)));
    const TRel *mastersRel = relOfType(docRels, QStringLiteral("masters"));
    if (!mastersRel)
        return false;
    const QString mastersPart = resolve(docPart, mastersRel->Target);
    if (!parts.contains(mastersPart))
        return false;
    const std::vector<TRel> masterRels = readRels(parts.value(relsOf(mastersPart)));

    // Parsed from the decoded text so that the reader's character offsets can index it; byte
    // positions in UTF-8 would drift after the first Cyrillic name.
    const QString text = QString::fromUtf8(parts.value(mastersPart));
    QXmlStreamReader r(text);
    qint64 before = 0, start = -1;
    TVsdxMaster m;
    QString relId;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement && r.name() == QLatin1String("Master")) {
            // before is the offset at the end of the previous token, which is where this start tag
            // begins.
            start = before;
            m = TVsdxMaster();
            relId.clear();
            const auto a = r.attributes();
            m.ID = a.value(QLatin1String("ID")).toInt();
            m.NameU = a.value(QLatin1String("NameU")).toString();
            m.Name = a.value(QLatin1String("Name")).toString();
            // ItemU searches by NameU alone, so a master that has just a Name must still get one.
            if (m.NameU.isEmpty())
                m.NameU = m.Name;
        } else if (token == QXmlStreamReader::StartElement && r.name() == QLatin1String("Rel") && start >= 0) {
            // Asked for by namespace, so the prefix the stencil uses does not matter.
            relId = r.attributes().value(QLatin1String(kRelNs), QLatin1String("id")).toString();
        } else if (token == QXmlStreamReader::EndElement && r.name() == QLatin1String("Master") && start >= 0) {
            // Keeps the Master element word for word, end tag included, with its page sheet and
            // icon; Parts later changes only the ID, the relationship ID and an empty page sheet.
            m.Element = text.mid(start, r.characterOffset() - start).toUtf8();
            start = -1;
            for (const TRel &rel : masterRels)
                if (rel.Id == relId) {
                    const QString part = resolve(mastersPart, rel.Target);
                    // Without its part the master keeps empty Contents and is left out below.
                    if (!parts.contains(part))
                        break;
                    m.Contents = parts.value(part);
                    const QString rels = relsOf(part);
                    if (parts.contains(rels)) {
                        m.RelsPath = rels;
                        m.Rels = parts.value(rels);
                        // Takes along the parts the master refers to directly, such as pictures,
                        // under their paths in the stencil.
                        for (const TRel &sub : readRels(m.Rels)) {
                            const QString target = resolve(part, sub.Target);
                            if (parts.contains(target))
                                m.Related.emplace_back(target, parts.value(target));
                        }
                    }
                }
            if (!m.Contents.isEmpty())
                masters.push_back(m);
        }
        // Has to run for each token, as the next one may be the start of a master.
        before = r.characterOffset();
    }
    // A syntax error anywhere in the list refuses the stencil, even when masters were read before
    // it.
    if (r.hasError() || masters.empty())
        return false;

    // Only the defaults by extension are taken, in lower case so that "PNG" and "png" share an
    // entry; Parts writes the overrides by part name itself.
    QXmlStreamReader ct(parts.value(QStringLiteral("[Content_Types].xml")));
    while (!ct.atEnd())
        if (ct.readNext() == QXmlStreamReader::StartElement && ct.name() == QLatin1String("Default")) {
            const auto a = ct.attributes();
            defaults.insert(a.value(QLatin1String("Extension")).toString().toLower(),
                             a.value(QLatin1String("ContentType")).toString());
        }
    return true;
}

} // namespace

bool TVsdxStencil::Open(const QString &Path)
{
    FOpen = false;
    FPath = Path;
    FMasters.clear();
    FDefaults.clear();
    // The general message is set in advance, so the early returns below need not; success clears
    // it.
    FError = QStringLiteral("Ошибка открытия ") + Path + QStringLiteral(" !");
    if (!QFile::exists(Path))
        return false;
    TPartCache parts(Path);
    const bool opened = openStencil(parts, FMasters, FDefaults);
    // Tested before opened, because a part over the bound looks like an absent one to openStencil
    // and would otherwise get the general message or pass unnoticed.
    if (parts.TooLarge()) {
        FMasters.clear();
        FDefaults.clear();
        FError = ZipPartTooLargeText(Path, parts.TooLargePart());
        return false;
    }
    if (!opened)
        return false;
    FOpen = true;
    FError.clear();
    return true;
}


// The comparison is exact, case included. The pointer leads into FMasters and is valid only until
// the next Open.
const TVsdxMaster *TVsdxStencil::ItemU(const QString &NameU) const
{
    for (const TVsdxMaster &m : FMasters)
        if (m.NameU == NameU)
            return &m;
    return nullptr;
}

// ---------------------------------------------------------------------------

void TVsdxDrawing::Clear()
{
    // Removes the shapes only: the copied masters, the page cells and the ID counter stay, so
    // later shapes go on with higher IDs.
    FShapes.clear();
}

void TVsdxDrawing::SetPageCell(int Section, int Row, int Cell, const QString &Value)
{
    const QString name = VsdxCellName(Section, Row, Cell);
    if (name.isEmpty())
        throw std::invalid_argument("no such page cell");
    double v = 0;
    TVsdxCell c;
    // A number is stored as the value, other text as a formula without a value. In the second case
    // v is 0, and so is the page size kept below.
    if (plainNumber(Value, v))
        c.Value = num(v);
    else
        c.Formula = Value;
    FPage[name] = c;
    if (name == QLatin1String("PageWidth"))
        FPageWidth = v;
    else if (name == QLatin1String("PageHeight"))
        FPageHeight = v;
}

QString TVsdxDrawing::PageCell(const QString &Name) const
{
    const auto it = FPage.find(Name);
    return it == FPage.end() ? QString() : it->second.Value;
}

TVsdxShape &TVsdxDrawing::Drop(const TVsdxMaster &Master)
{
    int id = 0;
    // Name and contents must both agree, since two stencils may hold different masters of the same
    // name. A master used again is stored once.
    for (const TVsdxMaster &m : FMasters)
        if (m.NameU == Master.NameU && m.Contents == Master.Contents) {
            id = m.ID;
            break;
        }
    // 0 means not found, as the IDs given here begin at 1.
    if (!id) {
        TVsdxMaster copy = Master;
        // The stencil's own ID is replaced, because IDs from two stencils could collide in one
        // drawing.
        copy.ID = int(FMasters.size()) + 1;
        FMasters.push_back(copy);
        id = copy.ID;
        // The master's shape tree is parsed once and then serves its later instances and Parts.
        FMasterShape[id] = masterShape(Master.Contents);
    }
    TVsdxShape s;
    s.ID = FNextID++;
    s.MasterID = id;
    s.MasterName = Master.NameU;
    const TVsdxSubShape &top = FMasterShape[id];
    s.Type = top.Type;
    for (const TVsdxSubShape &sub : top.Shapes)
        s.SubShapes.push_back(instanceOf(sub));
    // Continues on the page's counter after the top shape has taken its ID, so no two sheets of
    // the page share one.
    numberSubShapes(s.SubShapes, FNextID);
    FShapes.push_back(s);
    return FShapes.back();
}

TVsdxShape &TVsdxDrawing::DrawLine(double X1, double Y1, double X2, double Y2)
{
    TVsdxShape s;
    s.ID = FNextID++;
    s.X1 = X1;
    s.Y1 = Y1;
    s.X2 = X2;
    s.Y2 = Y2;
    // The size is without sign while X1 to Y2 keep the direction. From (3, 1) to (1, 2) the pin is
    // (2, 1.5), the width 2 and the height 1.
    const double w = std::abs(X2 - X1), h = std::abs(Y2 - Y1);
    s.Cells[QStringLiteral("PinX")] = {num((X1 + X2) / 2), {}, {}};
    s.Cells[QStringLiteral("PinY")] = {num((Y1 + Y2) / 2), {}, {}};
    s.Cells[QStringLiteral("Width")] = {num(w), {}, {}};
    s.Cells[QStringLiteral("Height")] = {num(h), {}, {}};
    FShapes.push_back(s);
    return FShapes.back();
}

void TVsdxDrawing::SetCell(TVsdxShape &Shape, int Section, int Row, int Cell, const QString &Formula)
{
    const QString name = VsdxCellName(Section, Row, Cell);
    if (name.isEmpty())
        throw std::invalid_argument("no such shape cell");
    TVsdxCell c;
    double v = 0;
    // The forms are tried from the plain number to the units; only text that fits none of them is
    // worked out as a size formula.
    if (plainNumber(Formula, v)) {
        c.Value = num(v);
    } else if (Formula.endsWith(QLatin1String("deg")) && plainNumber(Formula.chopped(3), v)) {
        // Angles are stored in radians whatever the unit shown: "90deg" becomes about 1.5708 with
        // unit DEG.
        c.Value = num(v * M_PI / 180);
        c.Unit = QStringLiteral("DEG");
    } else if (Formula.endsWith(QLatin1Char('%')) && plainNumber(Formula.chopped(1), v)) {
        c.Value = num(v / 100);
        c.Unit = QStringLiteral("%");
        c.Formula = Formula;
    } else if (Formula.endsWith(QLatin1String(" pt")) && plainNumber(Formula.chopped(3), v)) {
        // Lengths are stored in inches, 72 points each: "8 pt" becomes about 0.1111.
        c.Value = num(v / 72);
        c.Unit = QStringLiteral("PT");
        c.Formula = Formula;
    } else {
        // Uses the Width and Height the shape has at this moment. Changing them later does not
        // update the value stored here.
        c.Value = num(EvalCellFormula(Formula, Shape.Num(QStringLiteral("Width")), Shape.Num(QStringLiteral("Height"))));
        c.Formula = Formula;
    }
    // Sections 3 and 9 are written as sections of their own in the page, the rest as cells of the
    // shape itself.
    auto &cells = Section == 3 ? Shape.Character : Section == 9 ? Shape.Control : Shape.Cells;
    cells[name] = c;
}

// Searches the shapes placed on the page, not the shapes inside a group, though those have IDs
// from the same counter.
TVsdxShape *TVsdxDrawing::ItemFromID(int ID)
{
    for (TVsdxShape &s : FShapes)
        if (s.ID == ID)
            return &s;
    return nullptr;
}

std::vector<std::pair<QString, QByteArray>> TVsdxDrawing::Parts() const
{
    std::vector<std::pair<QString, QByteArray>> parts;
    const QString head = QStringLiteral("<?xml version='1.0' encoding='utf-8' ?>\r\n");
    const QString ns = QStringLiteral(" xmlns='") + QLatin1String(kMainNs) + QStringLiteral("' xmlns:r='") +
                       QLatin1String(kRelNs) + QStringLiteral("' xml:space='preserve'");
    const QString rt = QLatin1String(kRelType);

    // A copy, because the method is const and adds its own entries further down.
    QMap<QString, QString> defaults = FDefaults;
    QString overrides;
    // Each part needs a content type, by name here or by extension in defaults. Parts whose type
    // is not that of plain XML must be passed to this function.
    auto over = [&overrides](const QString &part, const char *type) {
        overrides += QStringLiteral("<Override PartName='/") + part + QStringLiteral("' ContentType='") +
                     QLatin1String(type) + QStringLiteral("'/>");
    };
    over(QStringLiteral("visio/document.xml"), "application/vnd.ms-visio.drawing.main+xml");
    over(QStringLiteral("visio/pages/pages.xml"), "application/vnd.ms-visio.pages+xml");
    over(QStringLiteral("visio/pages/page1.xml"), "application/vnd.ms-visio.page+xml");
    // A drawing of lines alone has no masters part, so its content type, relationship and XML are
    // all left out under the same condition.
    if (!FMasters.empty())
        over(QStringLiteral("visio/masters/masters.xml"), "application/vnd.ms-visio.masters+xml");

    parts.emplace_back(QStringLiteral("_rels/.rels"),
                       relsXml({{QStringLiteral("rId1"), rt + QStringLiteral("document"),
                                 QStringLiteral("visio/document.xml")},
                                {QStringLiteral("rId2"),
                                 QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                                                "custom-properties"),
                                 QStringLiteral("docProps/custom.xml")}})
                           .toUtf8());
    // The drawing program works every formula out again on opening: cells
    // of the masters that follow the size beyond what is written here.
    over(QStringLiteral("docProps/custom.xml"), "application/vnd.openxmlformats-officedocument.custom-properties+xml");
    parts.emplace_back(
        QStringLiteral("docProps/custom.xml"),
        (head + QStringLiteral("<Properties xmlns='http://schemas.openxmlformats.org/officeDocument/2006/custom-properties' "
                               "xmlns:vt='http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes'>"
                               "<property fmtid='{D5CDD505-2E9C-101B-9397-08002B2CF9AE}' pid='2' name='RecalcDocument'>"
                               "<vt:bool>true</vt:bool></property></Properties>"))
            .toUtf8());

    // Styles every shape refers to: 0, the plain one.
    parts.emplace_back(
        QStringLiteral("visio/document.xml"),
        (head + QStringLiteral("<VisioDocument") + ns +
         QStringLiteral("><DocumentSettings/><Colors/><FaceNames/><StyleSheets>"
                        "<StyleSheet ID='0' NameU='No Style' Name='No Style'>"
                        "<Cell N='LineWeight' V='0.01041666666666667'/><Cell N='LineColor' V='0'/>"
                        "<Cell N='LinePattern' V='1'/><Cell N='FillForegnd' V='1'/><Cell N='FillPattern' V='1'/>"
                        "<Cell N='VerticalAlign' V='1'/>"
                        "<Section N='Character'><Row IX='0'><Cell N='Font' V='0'/><Cell N='Color' V='0'/>"
                        "<Cell N='Size' V='0.1666666666666667'/></Row></Section>"
                        "<Section N='Paragraph'><Row IX='0'><Cell N='HorzAlign' V='1'/></Row></Section>"
                        "</StyleSheet></StyleSheets></VisioDocument>"))
            .toUtf8());
    std::vector<TRel> docRels{{QStringLiteral("rId1"), rt + QStringLiteral("pages"), QStringLiteral("pages/pages.xml")}};
    if (!FMasters.empty())
        docRels.push_back({QStringLiteral("rId2"), rt + QStringLiteral("masters"), QStringLiteral("masters/masters.xml")});
    parts.emplace_back(QStringLiteral("visio/_rels/document.xml.rels"), relsXml(docRels).toUtf8());

    QString pageSheet;
    for (const auto &[name, cell] : FPage)
        pageSheet += cellXml(name, cell);
    parts.emplace_back(QStringLiteral("visio/pages/pages.xml"),
                       (head + QStringLiteral("<Pages") + ns +
                        QStringLiteral("><Page ID='0' NameU='Page-1' Name='Страница-1'><PageSheet LineStyle='0' "
                                       "FillStyle='0' TextStyle='0'>") +
                        pageSheet + QStringLiteral("</PageSheet><Rel r:id='rId1'/></Page></Pages>"))
                           .toUtf8());
    parts.emplace_back(QStringLiteral("visio/pages/_rels/pages.xml.rels"),
                       relsXml({{QStringLiteral("rId1"), rt + QStringLiteral("page"), QStringLiteral("page1.xml")}})
                           .toUtf8());

    QString shapes;
    for (const TVsdxShape &s : FShapes) {
        // MasterID 0 marks a line from DrawLine, which has no master to inherit styles from and
        // names style 0 itself.
        if (s.MasterID) {
            shapes += QStringLiteral("<Shape ID='%1' Type='%2' Master='%3'>").arg(s.ID).arg(esc(s.Type)).arg(s.MasterID);
        } else {
            shapes += QStringLiteral("<Shape ID='%1' Type='Shape' LineStyle='0' FillStyle='0' TextStyle='0'>").arg(s.ID);
        }
        for (const auto &[name, cell] : s.Cells)
            shapes += cellXml(name, cell);
        const auto master = FMasterShape.find(s.MasterID);
        const bool dropped = s.MasterID && master != FMasterShape.end();
        double w = s.Num(QStringLiteral("Width")), h = s.Num(QStringLiteral("Height"));
        // An instance that is not sized keeps the master's size.
        for (const auto &[cell, size] : {std::pair{"Width", &w}, std::pair{"Height", &h}})
            if (dropped && !s.Cells.count(QLatin1String(cell)))
                if (const auto *c = cellOf(master->second, cell))
                    *size = c->Value.toDouble();
        // Puts the turning point at the middle, so PinX and PinY mean the centre of the shape and
        // Angle turns it about that centre.
        if (!s.Cells.count(QStringLiteral("LocPinX")))
            shapes += cellXml(QStringLiteral("LocPinX"), {num(w / 2), {}, QStringLiteral("Width*0.5")});
        if (!s.Cells.count(QStringLiteral("LocPinY")))
            shapes += cellXml(QStringLiteral("LocPinY"), {num(h / 2), {}, QStringLiteral("Height*0.5")});
        if (!s.MasterID) {
            // Geometry is counted from the lower left corner of the line's box. From (3, 1) to (1,
            // 2) the corner is (1, 1), so the path runs from (2, 0) to (0, 1).
            const double left = std::min(s.X1, s.X2), bottom = std::min(s.Y1, s.Y2);
            shapes += cellXml(QStringLiteral("BeginX"), {num(s.X1), {}, {}}) +
                      cellXml(QStringLiteral("BeginY"), {num(s.Y1), {}, {}}) +
                      cellXml(QStringLiteral("EndX"), {num(s.X2), {}, {}}) +
                      cellXml(QStringLiteral("EndY"), {num(s.Y2), {}, {}});
            shapes += QStringLiteral("<Section N='Geometry' IX='0'><Cell N='NoFill' V='1'/>"
                                     "<Row T='MoveTo' IX='1'><Cell N='X' V='%1'/><Cell N='Y' V='%2'/></Row>"
                                     "<Row T='LineTo' IX='2'><Cell N='X' V='%3'/><Cell N='Y' V='%4'/></Row></Section>")
                          .arg(num(s.X1 - left), num(s.Y1 - bottom), num(s.X2 - left), num(s.Y2 - bottom));
        }
        // New for each shape, because it is keyed by the master's sheet numbers, which mean other
        // sheets in another master.
        TSheetSizes sizes;
        // Enters the top sheet's size, to which the formulas of the sub-shapes written further
        // down refer.
        if (dropped)
            shapes += sizedSheet(master->second, w, h, sizes);
        if (!s.Character.empty()) {
            shapes += QStringLiteral("<Section N='Character'><Row IX='0'>");
            for (const auto &[name, cell] : s.Character)
                shapes += cellXml(name, cell);
            shapes += QStringLiteral("</Row></Section>");
        }
        if (!s.Control.empty()) {
            shapes += QStringLiteral("<Section N='Control'><Row N='Row_1'>");
            for (const auto &[name, cell] : s.Control)
                shapes += cellXml(name, cell);
            shapes += QStringLiteral("</Row></Section>");
        }
        if (s.HasText)
            shapes += QStringLiteral("<Text>") + esc(s.Text) + QStringLiteral("</Text>");
        if (dropped)
            shapes += subShapesXml(s.SubShapes, master->second.Shapes, sizes, w, h);
        shapes += QStringLiteral("</Shape>");
    }
    parts.emplace_back(QStringLiteral("visio/pages/page1.xml"),
                       (head + QStringLiteral("<PageContents") + ns + QStringLiteral(">") +
                        (shapes.isEmpty() ? QString() : QStringLiteral("<Shapes>") + shapes + QStringLiteral("</Shapes>")) +
                        QStringLiteral("</PageContents>"))
                           .toUtf8());

    std::vector<TRel> pageRels, mastersRels;
    QString masters;
    // The word boundary keeps attributes that merely end in ID, such as UniqueID, out of the
    // match, and the back reference asks for the same quote at both ends.
    static const QRegularExpression idAttr(QStringLiteral("\\bID=(['\"])[^'\"]*\\1"));
    static const QRegularExpression relAttr(QStringLiteral("\\br:id=(['\"])[^'\"]*\\1"));
    // An empty page sheet written as one tag hides the master's Rel from
    // libvisio, which then draws no instance of it.
    static const QRegularExpression emptySheet(QStringLiteral("<PageSheet\\b([^>]*?)\\s*/>"));
    for (const TVsdxMaster &m : FMasters) {
        const QString file = QStringLiteral("master%1.xml").arg(m.ID);
        // The same ID serves in the page's relationships, in those of the master list and in the
        // Master element, so the three must be formed alike.
        const QString rid = QStringLiteral("rId%1").arg(m.ID);
        pageRels.push_back({rid, rt + QStringLiteral("master"), QStringLiteral("../masters/") + file});
        mastersRels.push_back({rid, rt + QStringLiteral("master"), file});
        QString element = QString::fromUtf8(m.Element);
        // The new ID goes into the opening tag only, so ID attributes of elements inside the
        // master stay as they are.
        const int tagEnd = element.indexOf(QLatin1Char('>'));
        QString tag = element.left(tagEnd);
        tag.replace(idAttr, QStringLiteral("ID='%1'").arg(m.ID));
        element = tag + element.mid(tagEnd);
        element.replace(relAttr, QStringLiteral("r:id='%1'").arg(rid));
        element.replace(emptySheet, QStringLiteral("<PageSheet\\1></PageSheet>"));
        masters += element;
        parts.emplace_back(QStringLiteral("visio/masters/") + file, m.Contents);
        over(QStringLiteral("visio/masters/") + file, "application/vnd.ms-visio.master+xml");
        // The relationship part is renamed after the new master file, since it is found by that
        // name; its content is copied unchanged.
        if (!m.RelsPath.isEmpty()) {
            parts.emplace_back(QStringLiteral("visio/masters/_rels/") + file + QStringLiteral(".rels"), m.Rels);
            for (const auto &[path, data] : m.Related) {
                // Two masters may refer to the same picture, and a path may occur only once in the
                // package, so the first copy is kept.
                bool have = false;
                for (const auto &p : parts)
                    have = have || p.first == path;
                if (!have)
                    parts.emplace_back(path, data);
            }
        }
    }
    if (!FMasters.empty()) {
        parts.emplace_back(QStringLiteral("visio/pages/_rels/page1.xml.rels"), relsXml(pageRels).toUtf8());
        parts.emplace_back(QStringLiteral("visio/masters/masters.xml"),
                           (head + QStringLiteral("<Masters") + ns + QStringLiteral(">") + masters +
                            QStringLiteral("</Masters>"))
                               .toUtf8());
        parts.emplace_back(QStringLiteral("visio/masters/_rels/masters.xml.rels"), relsXml(mastersRels).toUtf8());
    }

    // Inserted after the stencil's entries were copied, so these two types win over what a stencil
    // says for the same extensions.
    defaults.insert(QStringLiteral("rels"), QStringLiteral("application/vnd.openxmlformats-package.relationships+xml"));
    defaults.insert(QStringLiteral("xml"), QStringLiteral("application/xml"));
    QString types = head + QStringLiteral("<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>");
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        types += QStringLiteral("<Default Extension='%1' ContentType='%2'/>").arg(esc(it.key()), esc(it.value()));
    types += overrides + QStringLiteral("</Types>");
    // Built last, because the overrides are complete only now, but placed first in the package.
    parts.insert(parts.begin(), {QStringLiteral("[Content_Types].xml"), types.toUtf8()});
    return parts;
}

bool TVsdxDrawing::Save(const QString &Path, QString *Error) const
{
    return WriteZipParts(Path, Parts(), Error);
}

// For an extension already known, the type from the later call replaces the earlier one.
void TVsdxDrawing::MergeDefaults(const QMap<QString, QString> &Defaults)
{
    for (auto it = Defaults.cbegin(); it != Defaults.cend(); ++it)
        FDefaults.insert(it.key(), it.value());
}

// Builds a stencil package that TVsdxStencil::Open can read, from pairs of master name and shape
// XML. An empty list still makes a package, but Open refuses one without masters.
bool WriteStencil(const QString &Path, const std::vector<std::pair<QString, QString>> &Masters, QString *Error)
{
    const QString head = QStringLiteral("<?xml version='1.0' encoding='utf-8' ?>\r\n");
    const QString ns = QStringLiteral(" xmlns='") + QLatin1String(kMainNs) + QStringLiteral("' xmlns:r='") +
                       QLatin1String(kRelNs) + QStringLiteral("' xml:space='preserve'");
    const QString rt = QLatin1String(kRelType);
    std::vector<std::pair<QString, QByteArray>> parts;
    QString types = head + QStringLiteral("<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
                                          "<Default Extension='rels' ContentType='application/vnd.openxmlformats-package.relationships+xml'/>"
                                          "<Default Extension='xml' ContentType='application/xml'/>"
                                          "<Override PartName='/visio/document.xml' ContentType='application/vnd.ms-visio.stencil.main+xml'/>"
                                          "<Override PartName='/visio/masters/masters.xml' ContentType='application/vnd.ms-visio.masters+xml'/>");
    QString masters;
    std::vector<TRel> rels;
    std::vector<std::pair<QString, QByteArray>> contents;
    int id = 0;
    for (const auto &[name, shape] : Masters) {
        ++id;
        const QString file = QStringLiteral("master%1.xml").arg(id);
        types += QStringLiteral("<Override PartName='/visio/masters/%1' ContentType='application/vnd.ms-visio.master+xml'/>").arg(file);
        // The number in rId must be the one used for the relationship on the next line, by which
        // openStencil finds the master's part.
        masters += QStringLiteral("<Master ID='%1' NameU='%2' Name='%2'><PageSheet/><Rel r:id='rId%1'/></Master>").arg(id).arg(esc(name));
        rels.push_back({QStringLiteral("rId%1").arg(id), rt + QStringLiteral("master"), file});
        // The name was escaped but shape goes in as it is, so the caller must pass well-formed
        // Shape elements.
        contents.emplace_back(QStringLiteral("visio/masters/") + file,
                              (head + QStringLiteral("<MasterContents") + ns + QStringLiteral("><Shapes>") + shape +
                               QStringLiteral("</Shapes></MasterContents>"))
                                  .toUtf8());
    }
    // Closed only after the loop, which adds an override for each master.
    parts.emplace_back(QStringLiteral("[Content_Types].xml"), (types + QStringLiteral("</Types>")).toUtf8());
    parts.emplace_back(QStringLiteral("_rels/.rels"),
                       relsXml({{QStringLiteral("rId1"), rt + QStringLiteral("document"), QStringLiteral("visio/document.xml")}}).toUtf8());
    parts.emplace_back(QStringLiteral("visio/document.xml"),
                       (head + QStringLiteral("<VisioDocument") + ns + QStringLiteral("/>")).toUtf8());
    parts.emplace_back(QStringLiteral("visio/_rels/document.xml.rels"),
                       relsXml({{QStringLiteral("rId1"), rt + QStringLiteral("masters"), QStringLiteral("masters/masters.xml")}}).toUtf8());
    parts.emplace_back(QStringLiteral("visio/masters/masters.xml"),
                       (head + QStringLiteral("<Masters") + ns + QStringLiteral(">") + masters + QStringLiteral("</Masters>")).toUtf8());
    parts.emplace_back(QStringLiteral("visio/masters/_rels/masters.xml.rels"), relsXml(rels).toUtf8());
    parts.insert(parts.end(), contents.begin(), contents.end());
    return WriteZipParts(Path, parts, Error);
}
