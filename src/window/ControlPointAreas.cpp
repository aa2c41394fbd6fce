/*
 * Queries the database for the bounding box of each control point's elements on one scheme and
 * draws each box as a captioned figure on the canvas. The figures carry no registry of their own:
 * the tag together with the temporary style marks them, and hiding, testing and keeping all find
 * them by scanning the canvas's components for that pair. Keeping clears the style, so kept
 * figures drop out of later scans.
 */
#include "window/ControlPointAreas.h"

#include "editor/MScrBx.h"
#include "elements/kinds/Figure.h"
#include "platform/db/OracleQuery.h"
#include "platform/db/OracleSession.h"

#include <QStringList>

namespace
{

// Returns a separate list, so a caller can free the figures without disturbing the index walk over
// the canvas's components.
QList<TFigure *> areasOf(TMyScrollBox *Box)
{
    QList<TFigure *> out;
    for (int i = 0; i < Box->ComponentCount(); ++i)
        if (auto *f = dynamic_cast<TFigure *>(Box->Components(i));
            f && f->Tag() == ControlPointAreaTag && f->MyControlStyle().contains(mcsTemporary))
            out << f;
    return out;
}

// One result row in stored scheme coordinates; MaxX and MaxY are the far edges, position plus
// size, not the largest origin.
struct TArea {
    int MinX, MinY, MaxX, MaxY, CP;
    QString Name;
};

} // namespace

QList<TFigure *> ShowControlPointAreas(TMSB *Box, TOracleSession *Session, bool WithLines, int DopLine)
{
    QStringList sql{
        QStringLiteral("SELECT MIN_X, MIN_Y, MAX_X, MAX_Y, CP, NAMECP, (MAX_X-MIN_X)*(MAX_Y-MIN_Y) S FROM "
                       "(SELECT MIN(X) MIN_X, MIN(Y) MIN_Y, MAX(X+WIDTH) MAX_X, MAX(Y+HEIGHT) MAX_Y, "
                       "MIN(NAME_CP.CP) CP, MIN(NAME_CP.NAME) NAMECP"),
        QStringLiteral("FROM MNEMO, MAIN, NAME_CP"), QStringLiteral("WHERE IDMNEMO=:ID")};
    if (!WithLines)
        sql << QStringLiteral("AND TAG NOT IN (%1,%2)").arg(20).arg(15);
    sql << QStringLiteral("AND MNEMO.TMA1=MAIN.TMA") << QStringLiteral("AND NAME_CP.CP=MAIN.CP")
        << QStringLiteral("GROUP BY MAIN.CP) AREAS") << QStringLiteral("ORDER BY S DESC");
    TOracleQuery q;
    q.Session = Session;
    q.SetSQLText(sql.join(QStringLiteral("\r\n")));
    q.DeclareVariable(QStringLiteral("ID"), otInteger);
    q.SetVariable(QStringLiteral("ID"), Box->MnemoID());
    q.Execute();
    QList<TArea> areas;
    for (; !q.Eof(); q.Next())
        areas << TArea{q.FieldAsInteger(QStringLiteral("MIN_X")), q.FieldAsInteger(QStringLiteral("MIN_Y")),
                       q.FieldAsInteger(QStringLiteral("MAX_X")), q.FieldAsInteger(QStringLiteral("MAX_Y")),
                       q.FieldAsInteger(QStringLiteral("CP")),    q.FieldAsString(QStringLiteral("NAMECP"))};
    TOracleQuery schemes;
    schemes.Session = Session;
    schemes.SetSQLText(QStringLiteral("SELECT * FROM CP_MNM_LOCAL_V WHERE CP=:vCP ORDER BY IDMNEMO"));
    schemes.DeclareVariable(QStringLiteral("vCP"), otInteger);
    QStringList names;
    // Fills names in step with areas, so names[n] captions areas[n]. An area shown on schemes 12
    // and 15 gets "Name (12, 15)", one with no rows "Name (-)".
    for (const TArea &a : areas) {
        schemes.SetVariable(QStringLiteral("vCP"), a.CP);
        schemes.Execute();
        QStringList ids;
        for (; !schemes.Eof(); schemes.Next())
            ids << schemes.FieldAsString(QStringLiteral("IDMNEMO"));
        names << a.Name + QStringLiteral(" (") +
                     (ids.isEmpty() ? QStringLiteral("-") : ids.join(QStringLiteral(", "))) +
                     QStringLiteral(")");
    }
    // Figures are made only after both queries have finished, so a database error leaves the
    // canvas as it was.
    QList<TFigure *> made;
    for (int n = 0; n < areas.size(); ++n) {
        const TArea &a = areas[n];
        auto *f = new TFigure(Box);
        f->SetShape(172);
        // The margin is 2 * DopLine on each side, hence 4 in the size. With MinX 100, MaxX 180 and
        // DopLine 2 the width is 88, and unscrolled the figure spans 96 to 184.
        const int w = a.MaxX - a.MinX + 4 * DopLine, h = a.MaxY - a.MinY + 4 * DopLine;
        // Subtracting the scroll positions turns scheme coordinates into canvas client
        // coordinates.
        f->SetBounds(a.MinX - Box->PositionHSB() - 2 * DopLine, a.MinY - Box->PositionVSB() - 2 * DopLine, w,
                     h);
        f->SetPictBounds(0, 0, w, h);
        f->SetText(names[n]);
        f->SetHint(names[n]);
        f->SetTxtVisible(true);
        f->SetMyLevel(1);
        f->SetPenWidth(1);
        f->SetParentColor(false);
        // The colour shifts by 16 per area to tell neighbours apart: 0xFFFF00, then 0xFFFEF0, then
        // 0xFFFEE0.
        f->SetColor(TColor(0xFFFF00 - 16 * n));
        f->SetTransparent(false);
        f->SetLockURI(true);
        f->SetURI(0);
        f->SetTag(ControlPointAreaTag);
        TMyControlStyle style = f->MyControlStyle();
        style.include(mcsWithoutMouse);
        style.include(mcsTemporary);
        f->SetMyControlStyle(style);
        f->SetParent(Box);
        f->SendToBack();
        made << f;
    }
    Box->Invalidate();
    return made;
}

void HideControlPointAreas(TMyScrollBox *Box)
{
    // The canvas owns these figures, so pointers returned when they were shown dangle after this.
    for (TFigure *f : areasOf(Box))
        f->Free();
    Box->Invalidate();
}

bool HasControlPointAreas(TMyScrollBox *Box)
{
    return !areasOf(Box).isEmpty();
}

// The tag stays but no longer matches alone: afterwards HasControlPointAreas ignores these figures
// and HideControlPointAreas leaves them in place.
void KeepControlPointAreas(TMyScrollBox *Box)
{
    for (TFigure *f : areasOf(Box)) {
        TMyControlStyle style = f->MyControlStyle();
        style.exclude(mcsTemporary);
        f->SetMyControlStyle(style);
    }
}
