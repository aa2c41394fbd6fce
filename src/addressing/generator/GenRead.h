#pragma once

// Filling the generator's grid: the rows from the canvas selection, and page
// columns from the stored rows of the rows' addresses.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QTableWidget;
class TListOfSelect;
class TMyControl;

// The addresses of the rows whose column 1 is not blank, as they stand.
QStringList GenTmaValues(const QTableWidget *Grid);
// The list text "'0','a',..." of those addresses (the leading '0' keeps it non-empty).
QString GetTmaList(const QTableWidget *Grid);
// The addresses cut as the list text is cut into pieces of about 255
// characters, each ending at the end of an address; "0" leads the first.
QList<QStringList> TmaChunks(const QStringList &Values);
// Runs Sql once per chunk with "##" replaced by bind variables; each record's
// further fields go to the columns after ACol of every row of its address.
// Nothing happens while the main session is not connected. Vars: further
// bind variables. The number of statements run.
int FillColumnsByTma(QTableWidget *Grid, const QString &Sql, int ACol, const QVariantMap &Vars = {});
// Empties columns ACol to the last (hidden ones included) of every data row.
void ClearColumnsFrom(QTableWidget *Grid, int ACol);

// The scroll position a canvas adds to element positions.
struct TGenOrigin {
    int X = 0, Y = 0;
};
// One row per selected element: address, name, index, X, Y, kind label.
// KindInColumn6: column 6 gets the kind label ("Адрес", "Связи на Кадре").
void FillRowsFromSelection(QTableWidget *Grid, const TListOfSelect *Sel, TGenOrigin Origin);
// The name a row shows for an element.
QString GenElementName(const TMyControl *Element);
// "Связи на Кадре": jump coordinates and line URIs into columns 6 to 8.
void FillJumpColumns(QTableWidget *Grid, const TListOfSelect *Sel);
// "Сим модель": the CIM parts of elements with a picture into columns 4 to 9 of
// their rows, and the stored key's kind, name and address into 10 to 12.
void FillCimColumns(QTableWidget *Grid, const TListOfSelect *Sel, bool Connected);
// The element of a row (column 3), nullptr when none.
TMyControl *GenRowElement(const QTableWidget *Grid, const TListOfSelect *Sel, int Row);
bool GenMainConnected();
