#pragma once

// The commands that join scheme elements and the parameter tables in bulk:
// a table frame of value elements for every signal of a control point, TMAs
// for selected elements with their rows in MAIN, control points and names
// from hints, and the substation script from line-division texts.

#include <QList>
#include <QString>

#include <functional>

class TMyComponent;
class TMyControl;
class TMSB;
class TMyScrollBox;
class TOracleSession;

// The object picker over a lookup table (table, code field, name field): the
// chosen code, -1 when cancelled. "Выберите объект" unless a test puts
// another in its place.
using TSelectObjectCode =
    std::function<int(const QString &Table, const QString &CodeField, const QString &NameField)>;
extern TSelectObjectCode PickObjectCode;

// "Сгенерировать табличный кадр": one value element per signal of types 0, 1,
// 8, 9 of control point CP in right-aligned columns that fit Height; Place
// finishes each placed element (parent, mouse handlers). The elements made;
// none when the control point is unknown. Raises EOracleError.
QList<TMyComponent *> GenerateTableFrame(TMyScrollBox *Canvas, TOracleSession *Session, int CP, int Height,
                                         const std::function<void(TMyComponent *)> &Place);

// The abbreviation of a dispatch name: from the own line R, the whole hint,
// whether the element is a line or a power transformer; empty for none.
QString DispatchAbbreviation(const QString &R, const QString &MyHint, bool IsLine, bool IsPowerTransformer);

// The number of the power object named Name in NAME_OBJECT, inserted for
// control point CP when missing (blanks and "-" ignored, any letter case).
// Raises EOracleError; runs in the caller's transaction.
int IdObjectForName(TOracleSession *Session, const QString &Name, int CP);

// What a parameter-row command did: the elements it changed, or the error
// that stopped it (everything of the run is then undone).
struct TParameterRowsResult {
    int Changed = 0;
    QString Error, SQL;
    bool ok() const { return Error.isEmpty(); }
};

// "Присвоить ТМА выбранным и внести в MAIN": every selected element without a
// TMA whose name gives a known abbreviation gets a new TMA of control point
// CP and its row in MAIN, in one transaction. Learn tells the signal table
// (TMA, name, hint, CP as text).
TParameterRowsResult AssignTMAsToSelected(
    TMSB *Canvas, TOracleSession *Session, int CP,
    const std::function<void(const QString &, const QString &, const QString &, const QString &)> &Learn);

// "Устаноивть в базе КП и имя  в соотв. с хинтом": the control point of each
// selected element's first hint line (created when missing) and its own line
// become CP and NAME of its parameter, in one transaction.
TParameterRowsResult ControlPointsFromHints(TMSB *Canvas, TOracleSession *Session);

// The text of a line-division element as it goes into the directory.
QString SubstationName(const QString &Text);
// "Текст раздела линий ---> в справочник ТП, РП": writes FileName (one
// INSERT per distinct text of the scheme's line divisions, then "COMMIT;").
// Raises EOracleError or EInOutError.
void WriteSubstationScript(TMyScrollBox *Canvas, TOracleSession *Session, const QString &SchemeName,
                           const QString &FileName);
