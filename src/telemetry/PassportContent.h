#pragma once

// What a passport document holds, read once for every output (the document
// view, its print, the .docx and .xlsx files): the title lines, the property
// rows cut into blocks around tables, albums and long texts, the comment and
// the appendix album of the equipment's own pictures.

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class QTableWidget;

// Enterprise, control point, equipment, kind and subgroup names.
struct TPassportNames {
    QString DN, CN, MN, KN, SKN;
};

struct TTitleLine {
    QString FontName = QStringLiteral("Times New Roman");
    int FontSize = 12;
    int FontStyle = 0; // 1 bold, 2 italic, 4 underline, 8 strike-out
    int Alignment = 0; // 0 left, 1 right, 2 centre
    QString Text;
};

struct TPassportCell {
    QString Text;
    int Alignment = 0;
};

struct TPassportTable {
    // Heading rows; with two the second is the column-number row.
    int FixedRows = 0;
    // Relative column widths; RowsTable: the position, name and value split.
    QList<int> Widths;
    bool RowsTable = false;
    QList<QList<TPassportCell>> Rows;
    int ColumnCount() const { return int(Widths.size()); }
};

struct TPassportPicture {
    int N = 0;
    QString Caption, Comment;
    QImage Image;          // null when the stored bytes do not decode
    QString Error;         // why, then
    QString Label() const; // "Рис.N  caption"
};

struct TPassportBlock {
    enum TKind { bkRows, bkTable, bkAlbum, bkLongText };
    TKind Kind = bkRows;
    // Position and name (long texts: and the value).
    QString Heading;
    QString Name;
    int PropId = 0;
    TPassportTable Table;
    QList<TPassportPicture> Pictures;
};

struct TPassportContent {
    QString TMA;
    TPassportNames Names;
    QList<TTitleLine> Title;
    QList<TPassportBlock> Blocks;
    // Every row of the grid (position, name, value), the whole list the
    // spreadsheet writes on its first sheet.
    TPassportTable AllRows;
    QString Comment;
    QList<TPassportPicture> Appendix;
};

constexpr int PassportTitleValueKind = 31; // KIND - 31 = the title value's property

// The text of one title field of kind, with its stored text and value.
QString TitleFieldText(int kind, const QString &text, const QString &value, const TPassportNames &names);
// The title lines of an equipment; ok false when the query failed (reported).
QList<TTitleLine> ReadPassportTitle(const QString &tma, const TPassportNames &names, bool *ok = nullptr);
// The pictures of an album, id 0 (or "@") being the equipment's own.
QList<TPassportPicture> ReadPassportAlbum(const QString &tma, int id);
// The names of an equipment with the subgroup of its passport rows; false
// when the equipment has no full name.
bool ReadPassportNames(const QString &tma, TPassportNames &names);

// The document of a loaded passport grid, values in valuesCol; comment null
// reads the stored comment.
TPassportContent ReadPassportContent(const QString &tma, const TPassportNames &names,
                                     const QTableWidget *grid, int valuesCol, const QString *comment);

// Column widths scaled to total: the rows' split rounded, a table's truncated.
QList<int> ScaledWidths(const TPassportTable &table, int total);
