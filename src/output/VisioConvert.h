#pragma once

// Conversion of a scheme into a drawing of the office drawing program: each
// element is mapped by its key, through the mapping file zul_visio.ini of
// the converter folder, to a master of the stencil; the master is placed,
// sized, turned, labelled and made transparent as the element is. Kinds
// without a master are listed (and registered in the mapping file); plain
// polylines without one become lines.

#include "elements/model/MyComp.h"
#include "output/VsdxPackage.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TMyControl;
class TMyScrollBox;

// The converter folder beside the program and the mapping file in it.
QString VisioDirOf(const QString &ProgramDir);
QString VisioMappingFile(const QString &VisioDir);
QString VisioDefaultStencil(const QString &VisioDir);
// The file of the scheme NameSh with the extension Ext (".vsdx", ".elm")
// inside VisioDir: slashes of the name become "_", so it never leaves it.
QString VisioSideFile(const QString &VisioDir, const QString &NameSh, const QString &Ext);

// The element's key: its kind code plus the variant offset of transformers
// with circles, valves, points and trucks, from the published properties.
int VisioKeyOf(const TMyControl *Element);

// Place of the text control in the shape's own coordinates, as the two
// formulas of its X and Y cells.
struct TVisioTextPos {
    QString X, Y;
};
TVisioTextPos VisioTextControl(TAlignText Align, int Rotation, double W, double H, double TW, double TH);

// The shape's size and centre in page inches, before the turn.
struct TVisioGeometry {
    double W = 0, H = 0, CX = 0, CY = 0;
};
TVisioGeometry VisioGeometryOf(const TMyControl *Element, int Key, double PpiX, double PpiY, double PageH);

struct TVisioMissing {
    int Key = 0;
    QString Text; // key, " - ", kind caption
};

class TVisioConversion
{
public:
    QString VisioDir, VisioElem;
    QStringList ElemList; // key=master
    double PpiX = 96, PpiY = 96;
    TVsdxDrawing Drawing;
    TVsdxStencil Stencil;
    std::vector<TVisioMissing> Missing;
    // Mapped kinds whose master the stencil lacks in the last conversion.
    QStringList Unfound;
    // Called at every tenth element with the index and the element count.
    std::function<void(int, int)> Progress;

    // The mapping file into VisioElem and ElemList; a missing file gives an
    // empty mapping and the default stencil, keys that are no number are
    // skipped. False (with its message shown) when it cannot be read.
    bool ReadMapping();
    // ElemList back into the mapping file; false (message shown) on failure.
    bool WriteMapping();
    // The page as large as the scheme's scroll ranges.
    void SetPageSize(TMyScrollBox *Box);
    // Page size, mapping, stencil (message when it cannot be opened).
    void PrepareDrawing(TMyScrollBox *Box);
    // Adds the elements of Box to the page and rebuilds the missing list.
    void Convert(TMyScrollBox *Box);
    // The missing list, one item a line, into <NameSh>.elm of VisioDir.
    bool SaveMissingList(const QString &NameSh, QString *Error = nullptr) const;

private:
    void addMissing(int Key, const QString &KindLabel, bool Register);
    void convertElement(TMyControl *Element, int Key, const QString &Master, double PageH);
    bool FMappingFault = false;
};
