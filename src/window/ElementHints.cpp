/*
 * Fills hints and control-point numbers of canvas elements from signal table rows found by the
 * element's TMA. AddHints walks the canvas and picks one path per element: Add_Hint writes hint
 * and number together, Add_CP the number alone. Both rely on lookUp to tell whether a row exists
 * and on takeCP to parse the number.
 */
#include "window/ElementHints.h"

#include "editor/MScrBx.h"
#include "elements/model/MyComp.h"
#include "foundation/BaseOfEd.h"
#include "foundation/db/OracleBase.h"
#include "telemetry/SignTable.h"

namespace
{

bool boundToSignal(const TMyControl *C)
{
    return C->MyControlStyle().contains(mcsTMA) && C->TMA().size() == 8;
}

bool lookUp(const TMyControl *C, TSignTable *Table, TSignRec &Rec)
{
    if (!Table || !boundToSignal(C))
        return false;
    Table->GetValue_(C->TMA(), Rec);
    // Success is read from the record itself, so both callers pass a new one, whose TMA starts
    // empty.
    return !Rec.TMA.isEmpty();
}

// A number that does not read as an integer sets nothing: one bad row of
// the signal table must not stop the hints of the other elements.
void takeCP(TMyComponent *C, const QString &CP)
{
    if (!C || CP.trimmed().isEmpty())
        return;
    bool ok = false;
    const int n = CP.trimmed().toInt(&ok);
    if (ok)
        C->SetCIMPart(6, n);
}

} // namespace

bool Add_Hint(TMyControl *Sender, TSignTable *Table)
{
    TSignRec rec;
    if (!lookUp(Sender, Table, rec))
        return false;
    QString hint = rec.Name;
    if (rec.NameCP != EmptyCPCode)
        hint = rec.NameCP + QStringLiteral("\r\n") + rec.Name;
    Sender->SetMyHint(hint);
    Sender->SetHint(hint);
    takeCP(dynamic_cast<TMyComponent *>(Sender), rec.CP);
    return true;
}

bool Add_CP(TMyComponent *Sender, TSignTable *Table)
{
    TSignRec rec;
    if (!lookUp(Sender, Table, rec))
        return false;
    takeCP(Sender, rec.CP);
    return true;
}

void AddHints(TMSB *Box, TSignTable *Table, bool T)
{
    for (int i = 0; i < Box->ComponentCount(); ++i) {
        auto *e = dynamic_cast<TMyControl *>(Box->Components(i));
        if (!e)
            continue;
        // An element that enters this branch skips the lines below even when the table has no row
        // for it; its hint then stays as it was.
        if ((T || e->MyHint().isEmpty()) && boundToSignal(e)) {
            const int probe = S_Begin(QStringLiteral("    Add_Hint"), -1);
            Add_Hint(e, Table);
            S_End(QString(), probe);
            continue;
        }
        e->SetHint(e->MyHint());
        if (auto *c = dynamic_cast<TMyComponent *>(e))
            Add_CP(c, Table);
    }
}
