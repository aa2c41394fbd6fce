#pragma once

// The drawing program's open XML package (.vsdx, and .vssx for stencils): a
// zip of content types, relations, the document, one page and the masters.
// TVsdxDrawing is the in-memory page the converter draws on; Save writes it.
// TVsdxStencil reads the masters of a stencil so that the used ones are
// copied, with the files they relate to, into the drawing.

#include "foundation/ZipParts.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// One cell of a shape sheet: a value in inches (or the unit named) and,
// where the value is given by a formula, the formula.
struct TVsdxCell {
    QString Value;   // V attribute
    QString Unit;    // U attribute, empty for inches/plain numbers
    QString Formula; // F attribute, empty for none
};

// The (section, row, cell) indexes of the automation interface to cell
// names of the package: section 1 the object, 3 characters, 9 controls.
struct TVsdxCellRef {
    int Section, Row, Cell;
    const char *Name;
};
// Name of the cell at the indexes; empty when the table does not have it.
QString VsdxCellName(int Section, int Row, int Cell);

// A master of a stencil: its names and the XML the package holds for it.
struct TVsdxMaster {
    int ID = 0;
    QString NameU, Name;
    QByteArray Element;  // the <Master> element of masters.xml, as it stood
    QByteArray Contents; // the master's own part (MasterContents)
    QString RelsPath;    // the package path of the part's relations, empty when none
    QByteArray Rels;     // the part's relations
    // Package paths and bytes of the files the master's part relates to.
    std::vector<std::pair<QString, QByteArray>> Related;
};

class TVsdxStencil
{
public:
    // Reads the masters of the .vssx at Path; false with Error set when it
    // is no package of masters (a binary .vss, a damaged zip, no masters).
    bool Open(const QString &Path);
    bool IsOpen() const { return FOpen; }
    const QString &Path() const { return FPath; }
    const QString &Error() const { return FError; }
    const std::vector<TVsdxMaster> &Masters() const { return FMasters; }
    // The master of that universal name, null when the stencil lacks it.
    const TVsdxMaster *ItemU(const QString &NameU) const;
    // Default content types of the package by extension ("png" -> "image/png").
    const QMap<QString, QString> &Defaults() const { return FDefaults; }

private:
    bool FOpen = false;
    QString FPath, FError;
    std::vector<TVsdxMaster> FMasters;
    QMap<QString, QString> FDefaults;
};

// A shape of a master and, on the page, its instance: the instance of a
// group master lists every sub-shape with its own ID and the master shape it
// shows, or readers draw the group empty.
struct TVsdxSubShape {
    int ID = 0;
    int MasterShape = 0;
    QString Type = QStringLiteral("Shape");
    std::vector<TVsdxSubShape> Shapes;
    // Of a master's shape only: the cells whose formulas may follow the
    // instance's size, and its geometry rows (section IX, row IX, row type).
    struct TFormulaCell {
        QString Name, Value, Formula;
    };
    struct TGeometryRow {
        QString Section, Row, Type;
        std::vector<TFormulaCell> Cells;
    };
    std::vector<TFormulaCell> Cells;
    std::vector<TGeometryRow> Geometry;
};

// A shape on the page: a dropped master or a drawn line.
struct TVsdxShape {
    int ID = 0;
    int MasterID = 0; // 0: a line drawn on the page
    QString Type = QStringLiteral("Shape"); // "Group" for an instance of a group master
    std::vector<TVsdxSubShape> SubShapes;
    QString MasterName;
    int Key = 0; // the element key it was converted from (0 for lines)
    QString Text;
    bool HasText = false;
    // Cells of the shape's own sections, by name (PinX, Width, TxtAngle...).
    std::map<QString, TVsdxCell> Cells;
    // Character size (row 0) and the text control point (row 0 of the controls).
    std::map<QString, TVsdxCell> Character, Control;
    // A line from (X1, Y1) to (X2, Y2) in page inches.
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;

    double Num(const QString &Cell) const;
};

class TVsdxDrawing
{
public:
    void Clear();
    double PageWidth() const { return FPageWidth; }
    double PageHeight() const { return FPageHeight; }
    // The page sheet cell by its automation indexes (1, 10, n).
    void SetPageCell(int Section, int Row, int Cell, const QString &Value);
    QString PageCell(const QString &Name) const;

    // Drops a copy of the master at the page origin; the new shape.
    TVsdxShape &Drop(const TVsdxMaster &Master);
    TVsdxShape &DrawLine(double X1, double Y1, double X2, double Y2);
    // Sets a cell by its automation indexes; a number or, for a text that
    // is none, a formula. Throws std::invalid_argument for an index the
    // table lacks.
    void SetCell(TVsdxShape &Shape, int Section, int Row, int Cell, const QString &Formula);
    const std::vector<TVsdxShape> &Shapes() const { return FShapes; }
    int ShapeCount() const { return int(FShapes.size()); }
    TVsdxShape *ItemFromID(int ID);
    // Masters copied into the drawing, in the order of their first drop.
    const std::vector<TVsdxMaster> &Masters() const { return FMasters; }
    // Content types by extension of the files the copied masters relate to.
    void MergeDefaults(const QMap<QString, QString> &Defaults);

    // Writes the package to Path through a temporary file beside it; false
    // with Error set when it cannot be written (the old file is kept).
    bool Save(const QString &Path, QString *Error = nullptr) const;
    // The package parts by path, as Save writes them.
    std::vector<std::pair<QString, QByteArray>> Parts() const;

private:
    double FPageWidth = 8.5, FPageHeight = 11;
    std::map<QString, TVsdxCell> FPage;
    std::vector<TVsdxShape> FShapes;
    std::vector<TVsdxMaster> FMasters; // with the drawing's own IDs
    std::map<int, TVsdxSubShape> FMasterShape; // drawing's master ID -> its top shape
    QMap<QString, QString> FDefaults;
    QMap<QString, int> FMasterOf; // stencil path + NameU -> drawing's master ID
    int FNextID = 1;
};

// The value of a text-control formula as the drawing program computes it:
// "width-" / "Width-" / "Height-" / "-" followed by a number ("--" adds).
double EvalCellFormula(const QString &Formula, double Width, double Height);
// The value of a shape-sheet formula of sizes and numbers (+ - * / and
// brackets, Width, Height, Sheet.N!Width, GUARD); false for any other formula.
// Size(N, Height) gives the size of sheet N, or of the shape itself for N 0.
bool EvalSizeFormula(const QString &Formula, const std::function<double(int, bool)> &Size, double &Value);
// Writes a stencil package (.vssx) of masters, each a universal name and
// the XML of its shapes.
bool WriteStencil(const QString &Path, const std::vector<std::pair<QString, QString>> &Masters,
                  QString *Error = nullptr);
