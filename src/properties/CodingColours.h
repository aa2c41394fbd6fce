#pragma once

// "Кодирующие цвета": the named colour lists of the editor as a table of
// number, name and colour: the element colour list (elements keep indexes
// into it), the district colours of the map and the four topology colours.
// Applied to every open scheme and exchanged with the server tables COLORS,
// DISTRICT_COLORS and the TOPOCOLOR rows of SYS_PARA.

#include "elements/model/LayersGrid.h"
#include "platform/core/Colors.h"

#include <QDialog>

#include <functional>
#include <vector>

class QAction;
class QToolBar;
class TMyScrollBox;

enum TCodingColours { ccElements, ccDistricts, ccTopology };

// A new entry's colour: none.
constexpr TColor NoCodingColour = 0x1FFFFFFF;
// The topology colours before the server gives its own.
extern const TColor DefaultTopoColours[4];
// The fixed names of the four topology entries.
QString TopoColourName(int Index);

class TCodingColoursForm : public QDialog
{
    Q_OBJECT
public:
    TCodingColoursForm(QWidget *AOwner, TCodingColours Kind, const std::vector<TMyScrollBox *> &Canvases);
    ~TCodingColoursForm() override;

    TCodingColours Kind() const { return FKind; }
    // Called after every apply (the editor hands the district list to the maps).
    std::function<void()> OnApplied;

    std::vector<TMyScrollBox *> MainWnd;
    bool IsApply = false;

    TStringsGrid *StringsGrid1 = nullptr;
    QToolBar *ToolBar1;
    QAction *tbAdd, *tbDelete, *tbImport, *tbExport, *tbApply, *tbSave, *tbOk, *tbExit;

    int CurrRow() const;
    void SetCurrRow(int Value);
    int RowCount() const;
    QString RowName(int Row) const;
    TColor RowColour(int Row) const;
    void SetRowColour(int Row, TColor Value);
    // The text of the number column of a row.
    QString RowNumber(int Row) const;

    void tbAddClick();
    void tbDeleteClick();
    void tbApplyClick();
    void tbOkClick();
    void tbImportClick();
    void tbExportClick();
    // The colour picker on a row's colour.
    void PickColour(int Row);

protected:
    void done(int r) override;

private:
    void loadFromProgram(TStringList &List) const;
    void storeToProgram(const TStringList &List) const;
    void setDeleteEnabled();

    TCodingColours FKind;
    TStringList FOldStrList;
    bool FAsked = false;
};
