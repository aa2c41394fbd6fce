#pragma once

// Equipment passports: the property record, the passport grid every passport
// screen shows, the typed values with their checks and texts, templates,
// names and the search of equipment by a value. The equipment is the TMA of
// its telemetry parameter.

#include <QList>
#include <QMetaType>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QTableWidget;
class QWidget;
class TOracleQuery;

// The property types of PRIBOR_PROPERTY.TYPE_PROP; -1 marks a group heading.
enum TPropType {
    ptHeading = -1,
    ptNumber = 0,
    ptText = 1,
    ptList = 2,
    ptDate = 3,
    ptAlbum = 4,
    ptTable = 5,
    ptLongText = 6
};

struct TPriborProperty {
    int ID = 0;
    int PType = 0;
    QString Name;
    double VMin = 0, VMax = 0, VStep = 0;
    QString VList;
    QString CurValue;
    QString OldValue;
    int Alignment = 0; // 0 left, 1 right, 2 centre
    int Pos = 0;
    int SubPos = 0;
};
using PPriborProperty = std::shared_ptr<TPriborProperty>;
Q_DECLARE_METATYPE(PPriborProperty)

PPriborProperty NewPriborProperty();
// A property from the current row of a PRIBOR_PROPERTY query: its key from
// IdField, then TYPE_PROP, NAME_PROP, MIN_VALUE, MAX_VALUE, STEP and LIST.
PPriborProperty PriborPropertyFromRow(TOracleQuery &q, const QString &IdField);

// Texts the screens share.
extern const char *const AlbumDisplayText; // "[Альбом изображений]"
extern const char *const TableDisplayText; // "[Таблица]"
constexpr int PassportCommentLimit = 600;
// Dates are stored this way whatever the locale.
extern const char *const PassportDateFormat; // "dd.MM.yyyy"

// The value shown for a stored value, and the value stored for a shown one:
// the display texts of albums and tables are never stored.
QString DisplayPropValue(int type, const QString &stored);
QString StoredPropValue(const TPriborProperty &p);

// PRIBOR_PROPERTY.LIST, the allowed values of a list property, is a comma
// text: an item holding a comma, a double quote or a space is enclosed in
// double quotes (a quote inside doubled), as the dispatch system writes it.
QStringList PropListItems(const QString &list);
QString PropListText(const QStringList &items);

// Whether a GR_KIND list of PRIBOR_PROPERTY names a subgroup code (whole codes).
bool GrKindHasCode(const QString &grKind, const QString &code);

// The program-wide subgroup of the passport loaded last.
extern QString CurrentSubKind;

// Property record of a grid row (column 1), or null.
PPriborProperty RowProperty(const QTableWidget *grid, int row, int col = 1);
void SetRowProperty(QTableWidget *grid, int row, int col, const PPriborProperty &p);

// Passport rows of a TMA in N_PP order, grouped (headings inserted). ok false
// when the query failed (reported).
QList<PPriborProperty> ReadPassportRows(const QString &tma, QString &subKind, bool &ok);
void GroupPassportRows(QList<PPriborProperty> &rows);
// Fills grid columns 0..2 from rows; an empty list leaves one empty row.
void FillPassportGrid(QTableWidget *grid, const QList<PPriborProperty> &rows);
// The captions of a passport grid.
void SetupPassportGrid(QTableWidget *grid);

bool LoadPassportGrid(const QString &tma, int kind, QTableWidget *grid, int &subKindCount, QString &subKind,
                      QLabel *subKindLabel, QPlainTextEdit *comment);
// Renumbers positions after rows moved.
void RenumberPassportGrid(QTableWidget *grid);

// Whether a text fits a column of width characters, counted as the server
// counts them (code points).
bool FitsColumnWidth(const QString &text, int width);
// The refusal of a value its passport column cannot hold, naming the property
// and the width; empty when it fits. Every save checks what it writes before
// its first write, whatever brought the value (editor, copy, import), so that
// both engines refuse alike where SQLite alone would keep it.
QString PassportWidthText(const QString &name, const QString &value);
// The same for every value row of a passport grid.
QString PassportGridWidthText(const QTableWidget *grid);

// Writes the grid's values and the comment inside the caller's transaction;
// raises before any write when a value is too wide, and on failure.
void WritePassportValues(const QString &tma, const QTableWidget *grid, const QString &comment);
// The message shown for a comment over the limit; empty when it fits.
QString CommentLimitText(const QString &comment);
// One transaction: the values and the comment. A failure rolls back, says so
// and keeps the grid as it is; success makes the values the stored ones.
bool SavePassportValues(const QString &tma, QTableWidget *grid, const QString &comment);

bool SavePassportAsTemplate(const QString &tma, const QTableWidget *grid);
void LoadPassportFromTemplate(const QString &tma, QTableWidget *grid);

// Typed editing over a cell.
QWidget *ShowCellEditor(const QString &tma, const PPriborProperty &prop,
                        const std::array<QWidget *, 7> &editors, const QRect &cellRect,
                        QWidget *parent = nullptr);
void ShowCellViewer(const QString &tma, const PPriborProperty &prop, QWidget *parent = nullptr);
bool CheckPropValue(QWidget *editor, const PPriborProperty &prop);
bool AcceptPropValue(QWidget *editor, const PPriborProperty &prop);
bool IsGroupMember(const PPriborProperty &prop);

void GetPassportNames(const QString &tma, QString &DN, QString &CN, QString &fullName, QString &KN,
                      QString &MN);

// Sources: 1 passports, 4 titles, 2 tables (searched in this order). The TMAs
// joined by commas, duplicates kept.
QString FindEquipmentByValue(const TPriborProperty &prop, int sources);
// The distinct addresses of such a list, in order.
QStringList DistinctEquipment(const QString &list);
