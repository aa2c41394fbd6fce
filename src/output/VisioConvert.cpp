/*
 * Turns the elements of a scroll box into shapes of a Visio drawing. Convert drives the pass:
 * PrepareDrawing sets the page size, reads the mapping file and opens the stencil, then each
 * element gets a number from VisioKeyOf, and that number picks a master name out of ElemList.
 * convertElement drops the master and fills its cells from the element's published properties.
 * Keys without a mapping become lines or entries of Missing. Pixels become inches through PpiX and
 * PpiY, which have to be set before a size is computed, and Y is turned over because page Y grows
 * upward.
 */
#include "output/VisioConvert.h"

#include "editor/MyScrollBox.h"
#include "elements/model/MyControl.h"
#include "elements/model/MyPoliLine.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"
#include "platform/core/IniFile.h"
#include "platform/vcl/Streaming.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace
{

const QString kFileSection = QStringLiteral("FILE_VSS");
const QString kFileKey = QStringLiteral("ZUL_VSS");
const QString kMapSection = QStringLiteral("ZUL_VISIO");

// A published property of the element, through the property table.
QVariant published(const TMyControl *e, const char *name)
{
    const TPropInfo *info = e->ClassType()->FindProperty(QLatin1String(name));
    // An absent property gives an invalid QVariant, which toInt, toBool and toString turn into 0,
    // false and an empty string, so callers can ask for a property the class may not have.
    return info ? GetPropValue(e, *info) : QVariant();
}

// Tells an absent property from one that is 0 or empty, which the converted result of published
// cannot do.
bool publishes(const TMyControl *e, const char *name)
{
    return e->ClassType()->FindProperty(QLatin1String(name)) != nullptr;
}

// Climbs from the element's own class through its ancestors, so descendants of className match
// too.
bool isOf(const TMyControl *e, const char *className)
{
    for (const TMetaClass *c = e->ClassType(); c; c = c->ClassParent())
        if (c->ClassName() == QLatin1String(className))
            return true;
    return false;
}

int publishedInt(const TMyControl *e, const char *name)
{
    return published(e, name).toInt();
}

QString n(double v)
{
    return FloatToStr(v);
}

void showError(const QString &text)
{
    MessageDlgAtMouse(text, mtError, mbOK, 0);
}

} // namespace

QString VisioDirOf(const QString &ProgramDir)
{
    return QDir(ProgramDir).filePath(QStringLiteral("ZulVisio"));
}

QString VisioMappingFile(const QString &VisioDir)
{
    return QDir(VisioDir).filePath(QStringLiteral("zul_visio.ini"));
}

QString VisioDefaultStencil(const QString &VisioDir)
{
    return QDir(VisioDir).filePath(QStringLiteral("Наши элементы.vss"));
}

QString VisioSideFile(const QString &VisioDir, const QString &NameSh, const QString &Ext)
{
    QString name = NameSh;
    // The colon goes as well as the slashes, since Windows gives it a meaning in paths: "A/1:2"
    // with ".elm" becomes "A_1_2.elm".
    for (const QChar c : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')})
        name.replace(c, QLatin1Char('_'));
    // A blank name would leave a file name of little more than the extension.
    if (name.trimmed().isEmpty())
        name = QStringLiteral("_");
    return SafeSideFilePath(VisioDir, name + Ext);
}

int VisioKeyOf(const TMyControl *Element)
{
    const int kind = Element->MyKind();
    // The first matching class decides and returns. The offsets are added to the kind code, so the
    // key agrees with the numbers on the left side of the mapping file.
    if (isOf(Element, "TTrans_C"))
        return kind + publishedInt(Element, "CircleCount");
    // KindCond takes steps of two and Spark the odd place between them: KindCond 1 with Spark set
    // gives kind + 3.
    if (isOf(Element, "TRvs"))
        return kind + 2 * publishedInt(Element, "KindCond") + (published(Element, "Spark").toBool() ? 1 : 0);
    if (isOf(Element, "TMyPoint"))
        return kind + publishedInt(Element, "Shape") % 2;
    if (isOf(Element, "TTelega"))
        return kind + (published(Element, "Doubles").toBool() ? 1 : 0);
    return kind;
}

TVisioTextPos VisioTextControl(TAlignText Align, int Rotation, double W, double H, double TW, double TH)
{
    // Must leave before the lookup: the table has columns for the four outer alignments only.
    if (Align == atInside)
        return {n(W), n(H)};
    // Each cell: a prefix glued to the number, or none for the bare number.
    enum Q { w2, h2, tw2, th2, wTw2 };
    // The number is glued on as text, so a prefix ending in two minus signs adds: "Height--" with
    // TH 0.5 gives "Height--0.25", which EvalCellFormula reads as Height + 0.25.
    struct Cell {
        const char *Prefix;
        Q Quantity;
    };
    struct Row {
        Cell X, Y;
    };
    static const Row table[4][4] = {
        // atTop, atBottom, atLeft, atRight; rotation 0
        {{{"width-", w2}, {"Height--", th2}},
         {{"Width-", w2}, {"-", th2}},
         {{"-", tw2}, {"Height-", h2}},
         {{"width--", tw2}, {"Height-", h2}}},
        // rotation 1
        {{{"Width--", th2}, {"Height-", h2}},
         {{"-", th2}, {nullptr, h2}},
         {{"Width-", w2}, {"Height--", tw2}},
         {{nullptr, w2}, {"-", tw2}}},
        // rotation 2
        {{{nullptr, w2}, {"-", th2}},
         {{"width-", w2}, {"Height--", th2}},
         {{"Width--", tw2}, {"Height-", h2}},
         {{nullptr, wTw2}, {"Height-", h2}}},
        // rotation 3
        {{{"-", th2}, {"Height-", h2}},
         {{"--", th2}, {nullptr, h2}},
         {{nullptr, w2}, {"-", tw2}},
         {{"Width-", w2}, {"Height--", tw2}}},
    };
    auto value = [&](Q q) {
        switch (q) {
        case w2: return W / 2;
        case h2: return H / 2;
        case tw2: return TW / 2;
        case th2: return TH / 2;
        case wTw2: return W - TW / 2;
        }
        return 0.0;
    };
    auto text = [&](const Cell &c) { return (c.Prefix ? QLatin1String(c.Prefix) : QLatin1String()) + n(value(c.Quantity)); };
    // The remainder keeps the sign in C++, so 4 is added and the remainder taken again: rotation
    // -1 becomes row 3, and 5 becomes row 1.
    const Row &r = table[((Rotation % 4) + 4) % 4][int(Align)];
    return {text(r.X), text(r.Y)};
}

TVisioGeometry VisioGeometryOf(const TMyControl *Element, int Key, double PpiX, double PpiY, double PageH)
{
    TVisioGeometry g;
    const double left = Element->Left(), top = Element->Top();
    if (publishes(Element, "PctWidth")) {
        g.W = publishedInt(Element, "PctWidth") / PpiX;
        g.H = publishedInt(Element, "PctHeight") / PpiY;
        // At 96 pixels per inch, Left 96, PctWidth 48 and PctLeft 24 give 1 + 0.25 + 0.25 = 1.5
        // inches. The vertical centre is measured down from PageH in the same way.
        g.CX = left / PpiX + g.W / 2 + publishedInt(Element, "PctLeft") / PpiX;
        g.CY = PageH - top / PpiY - g.H / 2 - publishedInt(Element, "PctTop") / PpiY;
    } else {
        // Keys other than 94 get ten pixels more width: 86 pixels at 96 per inch make 1 inch. The
        // centre below uses the widened W, so the left edge stays and the right edge moves.
        g.W = (Key == 94 ? Element->Width() : Element->Width() + 10) / PpiX;
        g.H = Element->Height() / PpiY;
        g.CX = left / PpiX + g.W / 2;
        g.CY = PageH - top / PpiY - g.H / 2;
    }
    return g;
}

// ---------------------------------------------------------------------------

bool TVisioConversion::ReadMapping()
{
    const QString file = VisioMappingFile(VisioDir);
    // Both results are reset before the file is touched, so an unreadable file leaves an empty
    // list and the default stencil, not the values of an earlier call.
    ElemList.clear();
    VisioElem = VisioDefaultStencil(VisioDir);
    try {
        // A missing file is an empty mapping; one that cannot be read is said.
        TMemIniFile ini(file);
        if (ini.Unreadable()) {
            showError(QStringLiteral(" Ошибка открытия ") + QDir::toNativeSeparators(file));
            return false;
        }
        VisioElem = normalizePath(ini.ReadString(kFileSection, kFileKey, VisioElem));
        // A relative stencil path counts from the converter folder, not from the current directory
        // of the process.
        if (QFileInfo(VisioElem).isRelative())
            VisioElem = QDir(VisioDir).filePath(VisioElem);
        QStringList keys;
        ini.ReadSection(kMapSection, keys);
        for (const QString &key : keys) {
            bool ok = false;
            key.trimmed().toInt(&ok);
            if (ok)
                ElemList << key.trimmed() + QLatin1Char('=') + ini.ReadString(kMapSection, key, QString());
        }
    } catch (const Exception &) {
        showError(QStringLiteral(" Ошибка открытия ") + QDir::toNativeSeparators(file));
        return false;
    }
    return true;
}

bool TVisioConversion::WriteMapping()
{
    try {
        TMemIniFile ini(VisioMappingFile(VisioDir));
        for (const QString &line : ElemList) {
            const int eq = line.indexOf(QLatin1Char('='));
            // A line without "=" is written as a key with an empty value, because left(-1) returns
            // the whole string.
            ini.WriteString(kMapSection, line.left(eq), eq < 0 ? QString() : line.mid(eq + 1));
        }
        if (ini.UpdateFile())
            return true;
    } catch (const Exception &) {
    }
    // Reached both when UpdateFile reports failure and when an exception was swallowed above.
    showError(QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(VisioMappingFile(VisioDir)));
    return false;
}

void TVisioConversion::SetPageSize(TMyScrollBox *Box)
{
    Drawing.SetPageCell(1, 10, 0, n(Box->HorzScrollBar()->Range() / PpiX));
    Drawing.SetPageCell(1, 10, 1, n(Box->VertScrollBar()->Range() / PpiY));
    Drawing.SetPageCell(1, 10, 6, QStringLiteral("53"));
}

void TVisioConversion::PrepareDrawing(TMyScrollBox *Box)
{
    // The canvas's own resolution: scheme pixels per inch.
    PpiX = PpiY = ScreenPixelsPerInch;
    // Divides by PpiX and PpiY, so it has to follow their assignment.
    SetPageSize(Box);
    // The result can be ignored: VisioElem holds a path even after a failure, and the stencil is
    // tried with it.
    ReadMapping();
    if (!Stencil.Open(VisioElem)) {
        QString text = Stencil.Error();
        if (!VisioElem.endsWith(QLatin1String(".vssx"), Qt::CaseInsensitive))
            text += QStringLiteral("\r\nСохраните библиотеку элементов один раз в формате .vssx и укажите её в ") +
                    QDir::toNativeSeparators(VisioMappingFile(VisioDir));
        showError(text);
    } else {
        // Parts that come along with the masters, such as pictures, need the content types of
        // their extensions in the drawing too.
        Drawing.MergeDefaults(Stencil.Defaults());
    }
}

void TVisioConversion::addMissing(int Key, const QString &KindLabel, bool Register)
{
    // One entry a key, with the caption of the first element that had it.
    for (const TVisioMissing &m : Missing)
        if (m.Key == Key)
            return;
    // After one failed write no more are tried in this conversion, so the message appears once and
    // not for each further kind.
    if (Register && !FMappingFault) {
        try {
            // The next run finds the kind, with the caption as master name.
            TIniFile ini(VisioMappingFile(VisioDir));
            ini.WriteString(kMapSection, QString::number(Key), KindLabel);
        } catch (const Exception &) {
            FMappingFault = true;
            showError(QStringLiteral("Не удалось записать файл ") +
                      QDir::toNativeSeparators(VisioMappingFile(VisioDir)));
        }
    }
    Missing.push_back({Key, QString::number(Key) + QStringLiteral(" - ") + KindLabel});
}

void TVisioConversion::convertElement(TMyControl *e, int key, const QString &masterName, double pageH)
{
    TVisioGeometry g = VisioGeometryOf(e, key, PpiX, PpiY, pageH);
    const TVsdxMaster *master = Stencil.IsOpen() ? Stencil.ItemU(masterName) : nullptr;
    if (!master) {
        if (Stencil.IsOpen() && !Unfound.contains(masterName))
            Unfound << masterName;
        // Caught in Convert, which lists the key as missing and goes on with the next element.
        throw std::runtime_error("no master");
    }
    TVsdxShape &shape = Drawing.Drop(*master);
    shape.Key = key;

    const int ordAngle = publishedInt(e, "AngleRotate");
    const int angle = ordAngle * 90;
    // The measured box is the one already turned, while Width and Height describe the shape before
    // its Angle. A box of 2 by 1 at 90 degrees is stored as 1 by 2; the centre stays.
    if (key != 94 && (ordAngle == 1 || ordAngle == 3))
        std::swap(g.W, g.H);
    if (key == 20)
        g.H /= 8;
    Drawing.SetCell(shape, 1, 1, 6, n(angle) + QStringLiteral("deg"));
    // Width and Height must be stored before the control cells below, whose "width-" and "Height-"
    // formulas SetCell works out from them.
    Drawing.SetCell(shape, 1, 1, 2, n(g.W));
    Drawing.SetCell(shape, 1, 1, 3, n(g.H));
    Drawing.SetCell(shape, 1, 1, 0, n(g.CX));
    Drawing.SetCell(shape, 1, 1, 1, n(g.CY));

    if (publishes(e, "Caption")) {
        const QString caption = published(e, "Caption").toString();
        if (!caption.trimmed().isEmpty()) {
            shape.Text = caption;
            shape.HasText = true;
            Drawing.SetCell(shape, 3, 0, 7, QStringLiteral("8 pt"));
            Drawing.SetCell(shape, 9, 0, 0, QStringLiteral("width-") + n(g.W / 2));
            Drawing.SetCell(shape, 9, 0, 1, QStringLiteral("Height-") + n(g.H / 2));
            if (key == 94)
                Drawing.SetCell(shape, 1, 2, 2, QStringLiteral("48"));
        }
    }
    if (auto *c = dynamic_cast<const TMyComponent *>(e); c && publishes(e, "Text")) {
        QString text = published(e, "Text").toString();
        // The two spaces are added before the blank test, which trims, so an empty text still
        // counts as empty.
        if (!isOf(e, "TMyPoint"))
            text = QStringLiteral("  ") + text;
        if (published(e, "TxtVisible").toBool() && !text.trimmed().isEmpty()) {
            const TPoint wh = c->GetTextWH();
            const double tw = (wh.X + 20) / PpiX, th = wh.Y / PpiY;
            const TVisioTextPos pos =
                VisioTextControl(TAlignText(publishedInt(e, "AlignText")), ordAngle, g.W, g.H, tw, th);
            shape.Text = text;
            shape.HasText = true;
            Drawing.SetCell(shape, 3, 0, 7, QStringLiteral("8 pt"));
            Drawing.SetCell(shape, 9, 0, 0, pos.X);
            Drawing.SetCell(shape, 9, 0, 1, pos.Y);
            // Positive sums are brought down by half a turn: 90 becomes -90, 180 becomes 0 and 270
            // becomes 90, while 0 stays.
            int a = publishedInt(e, "AlignPosition") * 90 + angle;
            if (a > 0)
                a -= 180;
            Drawing.SetCell(shape, 1, 12, 6, n(a) + QStringLiteral("deg"));
        }
    }
    Drawing.SetCell(shape, 1, 3, 6, published(e, "Transparent").toBool() ? QStringLiteral("100%") : QStringLiteral("0%"));
}

void TVisioConversion::Convert(TMyScrollBox *Box)
{
    PrepareDrawing(Box);
    const double pageH = Box->VertScrollBar()->Range() / PpiY;
    // The lists start anew but Drawing is not cleared, so a second call adds its shapes to those
    // already there.
    Missing.clear();
    Unfound.clear();
    FMappingFault = false;
    QHash<int, QString> map;
    for (const QString &line : ElemList) {
        const int eq = line.indexOf(QLatin1Char('='));
        // When a key occurs twice in ElemList, the later line replaces the earlier one.
        map.insert(line.left(eq).toInt(), line.mid(eq + 1));
    }
    const int count = Box->ComponentCount();
    for (int i = 0; i < count; ++i) {
        if (Progress && i % 10 == 0)
            Progress(i, count);
        auto *e = dynamic_cast<TMyControl *>(Box->Components(i));
        if (!e)
            continue;
        const int key = VisioKeyOf(e);
        const auto found = map.constFind(key);
        if (found == map.constEnd()) {
            auto *line = dynamic_cast<TMyPoliLine *>(e);
            if (key == 15 && line) {
                const TAPoint &p = line->Points();
                // Each pair of neighbouring points makes one line, so 4 points give 3. Both the
                // array size and Count bound the loop.
                for (int k = 0; k + 1 < int(p.size()) && k + 1 < line->Count(); ++k)
                    Drawing.DrawLine((p[k].X + e->Left()) / PpiX, pageH - (p[k].Y + e->Top()) / PpiY,
                                     (p[k + 1].X + e->Left()) / PpiX, pageH - (p[k + 1].Y + e->Top()) / PpiY);
            } else {
                addMissing(key, e->KindLabel(), true);
            }
            continue;
        }
        try {
            convertElement(e, key, found.value(), pageH);
        } catch (...) {
            // The key already has a mapping here, so it is not registered: that would overwrite
            // the master name with the caption.
            addMissing(key, e->KindLabel(), false);
        }
    }
    if (!Unfound.isEmpty())
        showError(QStringLiteral("В библиотеке ") + QDir::toNativeSeparators(VisioElem) +
                  QStringLiteral(" нет элементов: ") + Unfound.join(QStringLiteral(", ")));
    SetPageSize(Box);
}

bool TVisioConversion::SaveMissingList(const QString &NameSh, QString *Error) const
{
    const QString file = VisioSideFile(VisioDir, NameSh, QStringLiteral(".elm"));
    QStringList lines;
    for (const TVisioMissing &m : Missing)
        lines << m.Text;
    QString why;
    // The order matters: an empty path stops before the folder is made, and the folder must exist
    // before the file is written.
    if (!file.isEmpty() && QDir().mkpath(VisioDir) && writeAnsiLines(file, lines, &why))
        return true;
    if (Error)
        *Error = QStringLiteral("Не удалось записать файл ") +
                 QDir::toNativeSeparators(file.isEmpty() ? VisioDir : file) +
                 (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why);
    return false;
}
