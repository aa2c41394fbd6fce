/*
 * Edits the components of a canvas in bulk. The canvas functions gather components by C++ class
 * through childrenOf, test properties such as shape or appointment and set others in place, while
 * small functions without a canvas hold the text and colour rules that those loops apply. Nothing
 * here locks or saves a scheme; that is left to the caller. ConvertTelegas alone frees components
 * and uses properties as temporary marks, so the order of its steps matters.
 */
#include "window/SchemeTransforms.h"

#include "editor/MyScrollBox.h"
#include "elements/kinds/Baccid.h"
#include "elements/kinds/Current.h"
#include "elements/kinds/Figure.h"
#include "elements/kinds/OffOn.h"
#include "elements/kinds/Off_Grnd.h"
#include "elements/kinds/Saccid.h"
#include "elements/kinds/Telega.h"
#include "elements/kinds/Trans_2.h"
#include "elements/kinds/Trans_3.h"
#include "elements/kinds/Trend.h"
#include "elements/kinds/vexText.h"
#include "elements/model/Line.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyPoint.h"
#include "platform/core/IniFile.h"

#include <QFileInfo>

#include <algorithm>

namespace
{

// Returns a separate list in component order, so a caller may free components while walking it
// without upsetting the iteration. The cast also accepts classes derived from T.
template <class T> QList<T *> childrenOf(TMyScrollBox *Canvas)
{
    QList<T *> out;
    for (int i = 0; i < Canvas->ComponentCount(); ++i)
        if (auto *e = dynamic_cast<T *>(Canvas->Components(i)))
            out << e;
    return out;
}

bool isHorizontal(TTelegaType T)
{
    return T == ltTelegaHorizontalRight || T == ltTelegaHorizontalLeft;
}

bool isVertical(TTelegaType T)
{
    return T == ltTelegaVerticalDown || T == ltTelegaVerticalUp;
}

} // namespace

void SetTextVisible(TMyScrollBox *Canvas, bool Visible)
{
    // The kinds are excluded by cast, so classes derived from them are left alone too.
    for (TMyComponent *c : childrenOf<TMyComponent>(Canvas))
        if (!dynamic_cast<TCurrent *>(c) && !dynamic_cast<TLine *>(c) && !dynamic_cast<TMyPoint *>(c) &&
            !dynamic_cast<TTrend *>(c) && !dynamic_cast<TSAccid *>(c) && !dynamic_cast<TBAccid *>(c) &&
            !dynamic_cast<TTrans_2 *>(c))
            c->SetTxtVisible(Visible);
}

void SetStandardBackground(TMyScrollBox *Canvas)
{
    Canvas->SetColor(clBtnFace);
}

void SetCurrentsTransparent(TMyScrollBox *Canvas, bool Transparent)
{
    for (TCurrent *c : childrenOf<TCurrent>(Canvas))
        c->SetTransparent(Transparent);
}

void SetOffOnBorders(TMyScrollBox *Canvas)
{
    for (TOffOn *c : childrenOf<TOffOn>(Canvas))
        c->SetBorder(true);
}

// Works in two passes over one list. The first pairs the trucks and only marks the outcome: Border
// for a single one, Select for the one that stays, not Visible for the one to go. The second frees
// the hidden trucks and gives the marked ones their final look.
void ConvertTelegas(TMyScrollBox *Canvas)
{
    const QList<TTelega *> trucks = childrenOf<TTelega>(Canvas);
    // A truck already marked as single, kept or hidden is not free, so it cannot enter a second
    // pair.
    auto free = [](const TTelega *t) { return t->Visible() && !t->Border() && !t->Select(); };
    for (int i = 0; i < trucks.size(); ++i) {
        TTelega *t = trucks[i];
        if (!free(t))
            continue;
        t->SetOwnValue(1);
        TTelega *partner = nullptr;
        // Only later trucks are searched, as the earlier ones have had their turn. An empty TMA
        // matches nobody, so such a truck is treated as single.
        if (!t->TMA().isEmpty())
            for (int j = i + 1; j < trucks.size() && !partner; ++j)
                if (free(trucks[j]) && trucks[j]->TMA() == t->TMA())
                    partner = trucks[j];
        if (!partner) {
            t->SetBorder(true);
            continue;
        }
        // Both offsets must be below 100: trucks 99 apart across and 0 down can merge, those 100
        // apart cannot. This t is then left without a border, and the partner is looked at again
        // on its own turn.
        if (std::abs(partner->Left() - t->Left()) >= 100 || std::abs(partner->Top() - t->Top()) >= 100)
            continue;
        // The left one of a horizontal pair stays, or the up one of a vertical pair; if t is not
        // that shape, the partner stays. A horizontal truck with a vertical one leaves stays null
        // and both remain.
        TTelega *stays = nullptr;
        if (isHorizontal(t->Shape()) && isHorizontal(partner->Shape()))
            stays = t->Shape() == ltTelegaHorizontalLeft ? t : partner;
        else if (isVertical(t->Shape()) && isVertical(partner->Shape()))
            stays = t->Shape() == ltTelegaVerticalUp ? t : partner;
        if (!stays)
            continue;
        TTelega *gone = stays == t ? partner : t;
        stays->SetSelect(true);
        gone->SetVisible(false);
    }
    for (auto it = trucks.crbegin(); it != trucks.crend(); ++it) {
        TTelega *t = *it;
        if (!t->Visible()) {
            // Frees each truck that is not visible, whether hidden by the pairing or before the
            // call. Its pointer remains in the list but is not used again.
            t->Free();
            continue;
        }
        t->SetOwnValue(1);
        if (!t->TMA().isEmpty())
            t->SetTMA(QStringLiteral("01") + t->TMA().mid(2));
        if (t->Select()) {
            t->SetDoubles(true);
            // Select served as the mark of a merged pair, so it is cleared once the double look is
            // set.
            t->SetSelect(false);
            if (isVertical(t->Shape()))
                t->SetPctHeight(60);
            else
                t->SetPctWidth(60);
        }
    }
}

void TrapeziumsToBuses(TMyScrollBox *Canvas)
{
    for (TFigure *f : childrenOf<TFigure>(Canvas))
        if (f->Shape() == 175)
            f->SetAppointment(fgaBus);
}

void RectanglesToBuses(TMyScrollBox *Canvas)
{
    for (TFigure *f : childrenOf<TFigure>(Canvas))
        if (f->Shape() == 172) {
            f->SetColor(clWhite);
            f->SetTransparent(false);
            f->SetAppointment(fgaBus);
        }
}

TColor MeasurementColorByName(const QString &Name)
{
    struct TLetter {
        const char *Mark;
        TColor Color;
    };
    static const TLetter letters[] = {
        {"I)", TColor(0xFF0000)}, {"P)", TColor(0x8000)},   {"U)", clBlack},
        {"Q)", TColor(0x80)},     {"W)", TColor(0xFF00FF)},
    };
    TColor color = TColor(-1);
    // The loop does not stop at a match, so the later table row wins wherever the marks stand in
    // the name: one with both "W)" and "I)" gets the colour of "W)". The comparison is
    // case-sensitive.
    for (const TLetter &l : letters)
        if (Name.contains(QLatin1String(l.Mark)))
            color = l.Color;
    return color;
}

void ColorMeasurements(TMyScrollBox *Canvas, const std::function<QString(const QString &TMA)> &NameOf)
{
    for (TCurrent *c : childrenOf<TCurrent>(Canvas)) {
        const TColor color = MeasurementColorByName(NameOf(c->TMA()));
        // No mark was found, so the label and the font of this measurement stay as they are.
        if (color == TColor(-1))
            continue;
        c->SetTxtVisible(false);
        TFont font;
        font.Assign(*c->FontIn());
        font.SetColor(color);
        c->SetFontIn(&font);
    }
    Canvas->Invalidate();
}

TColor CategoryColor(int Category)
{
    switch (Category) {
    case 1:
        return TColor(0x8080FF);
    case 2:
        return TColor(0xFFCF9F);
    case 3:
        return clBtnFace;
    // Takes in 0 and also the -1 that ColorBusesByCategory passes for a station without a usable
    // code.
    default:
        return clWhite;
    }
}

bool ColorBusesByCategory(TMyScrollBox *Canvas, const QString &IniName)
{
    if (!QFileInfo(IniName).isFile())
        return false;
    TIniFile ini(IniName);
    auto category = [&ini](const QString &Section, const QString &Key) {
        // A value that is not an integer counts as no category.
        bool ok = false;
        // " 2 " gives 2, while "2a" or a missing key gives -1. Callers can therefore test for >= 0
        // to learn whether a code was found.
        const int v = ini.ReadString(Section, Key, QString()).trimmed().toInt(&ok);
        return ok ? v : -1;
    };
    for (TFigure *f : childrenOf<TFigure>(Canvas)) {
        if (f->Appointment() != fgaBus)
            continue;
        // The key is the first hint line without these characters, wherever they stand: "КТП-12 а"
        // becomes "12а". The keys in the ini file have to be written in that shortened form.
        QString key = f->MyHint().section(QStringLiteral("\r\n"), 0, 0);
        for (const QChar c : {u'К', u'Т', u'П', u' ', u'-'})
            key.remove(c);
        TFontStyles style = f->Font()->Style();
        // NetStations is asked first and its stations are underlined; AbonStations is read only
        // when that gives nothing. A code of 0 in NetStations counts as found, so it underlines
        // the text and colours the bus white.
        int value = category(QStringLiteral("NetStations"), key);
        if (value >= 0) {
            style.include(fsUnderline);
        } else {
            style.exclude(fsUnderline);
            value = category(QStringLiteral("AbonStations"), key);
        }
        f->Font()->SetStyle(style);
        f->SetColor(CategoryColor(value));
    }
    Canvas->Invalidate();
    return true;
}

int MaxColorCode(TMyScrollBox *Canvas)
{
    int best = -1;
    for (TMyComponent *c : childrenOf<TMyComponent>(Canvas)) {
        best = std::max({best, c->NColor1(), c->NColor5(), c->NColorB()});
        // Colours 2 and 3 are read only for this class and those derived from it; the other
        // components contribute just the three codes above.
        if (dynamic_cast<TTrans_2 *>(c))
            best = std::max({best, c->NColor2(), c->NColor3()});
    }
    return best;
}

void BusHintsToKTP(TMyScrollBox *Canvas)
{
    for (TFigure *f : childrenOf<TFigure>(Canvas))
        if (f->Appointment() == fgaBus && f->MyHint().startsWith(QStringLiteral("ТП-")))
            f->SetMyHint(QStringLiteral("К") + f->MyHint());
}

QString GroundTextFromHint(const QString &Hint)
{
    QString text = Hint;
    const qsizetype br = text.indexOf(QLatin1String("\r\n"));
    // Without a line break the whole hint is used, and neither the trimming nor the limit of 255
    // characters applies at this point.
    if (br >= 0)
        text = text.mid(br + 2).trimmed().left(255);
    const qsizetype on = text.indexOf(QStringLiteral(" на "));
    // " на " is tried before the dash, so a dash in front of it survives: "ШР-110 на Т1" gives
    // "ШР-110", while plain "ШР-110" gives "ШР".
    if (on >= 0)
        return text.left(on).trimmed();
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    if (dash >= 0)
        return text.left(dash).trimmed();
    return text;
}

void GroundTextsFromHints(TMyScrollBox *Canvas)
{
    for (TOff_Ground *g : childrenOf<TOff_Ground>(Canvas)) {
        g->SetText(GroundTextFromHint(g->MyHint()));
        g->SetAlignment(taCenter);
    }
    Canvas->Invalidate();
}

void TextFontsFromCanvas(TMyScrollBox *Canvas)
{
    const TFont *canvasFont = Canvas->Font();
    for (TvexTextAll *t : childrenOf<TvexTextAll>(Canvas)) {
        t->SetParentColor(true);
        // Only size and style are compared. A text that differs in its other font properties still
        // goes over to the canvas font.
        if (t->Font()->Size() == canvasFont->Size() && t->Font()->Style() == canvasFont->Style()) {
            t->SetParentFont(true);
            continue;
        }
        TFont font;
        font.Assign(*canvasFont);
        font.SetSize(t->Font()->Size());
        font.SetStyle(t->Font()->Style());
        t->Font()->Assign(font);
    }
}

void ShiftConnectionPoints(TMyScrollBox *Canvas)
{
    for (TMyPoint *p : childrenOf<TMyPoint>(Canvas))
        if (p->Shape() == ptHPointA || p->Shape() == ptVPointA) {
            // The shift is relative to the current position, so each further call moves the points
            // by another 1.
            p->SetPctLeft(p->PctLeft() - 1);
            p->SetPctTop(p->PctTop() - 1);
        }
    Canvas->Invalidate();
}

void VoltagesByColor(TMyScrollBox *Canvas)
{
    for (TMyComponent *c : childrenOf<TMyComponent>(Canvas)) {
        if (!c->Select())
            continue;
        // The main voltage follows the component's own colour; the second and third windings are
        // set from their own codes below. The two casts are tested independently, so an object
        // matching both classes gets both.
        c->SetVoltage(c->VoltageByColor());
        if (auto *t2 = dynamic_cast<TTrans_2 *>(c))
            t2->SetVoltage2(TMyComponent::VoltageByColor(t2->NColor2()));
        if (auto *t3 = dynamic_cast<TTrans_3 *>(c))
            t3->SetVoltage3(TMyComponent::VoltageByColor(t3->NColor3()));
    }
}
