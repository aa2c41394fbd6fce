#pragma once

// Database chores the dialogs share: lists from a table, table and column
// questions, the operator journal, change stamps, gate return lists, numbered
// rows and new telemetry addresses. Everything runs through the query
// wrappers; values go in as bind variables, and table names that must be
// written into a statement are checked against the structure's tables.

#include <QDateTime>
#include <QString>

class QComboBox;
class TStringList;
class TTuvakDataSet;

bool FillStringsFromTable(TStringList &Strings, TTuvakDataSet *DataSet, const QString &Table,
                          const QString &NameField, const QString &IdField, const QString &Where,
                          const QString &OrderBy, const QString &FirstItem, bool Distinct);
// Items with their ids as Qt::UserRole data.
bool FillComboFromTable(QComboBox *Combo, TTuvakDataSet *DataSet, const QString &Table,
                        const QString &NameField, const QString &IdField, const QString &Where,
                        const QString &OrderBy, const QString &FirstItem, bool Distinct);

bool TableExists(const QString &TableName);
int GetColumnWidth(const QString &TableName, const QString &ColumnName);
bool InTagList(const QString &Tag, const QString &TagList);

// Journal rows; C = false leaves them in the caller's transaction. False
// (reported, rolled back) on an error.
bool InsertAction(const QString &TMA, double Value, double Action, double Color, double TabNum,
                  const QDateTime &Time, bool C = true);
bool InsertActComment(const QString &TMA, const QString &Comment, int Tag, int Value, const QDateTime &Time,
                      bool C = true);
bool TouchTableTime(const QString &TableName);
bool AddOnLineReturn(const QString &Value, const QString &GateId);

// ID + 1 of the first row of a "SELECT MAX(ID) ID FROM ..." statement; 1 for an
// empty table, 0 without a row, -1 when it failed.
int NextIdBySQL(const QString &SQL);
// A placeholder row "< Новый n >" with ID and NUM from the table's sequence
// "S_<table>"; the number, or -1 (nothing inserted) on a failure.
int InsertNumberedRow(const QString &TableName);

bool GetLegalTmaRange(int CP, int Type, int &Min, int &Max);
// The next free TMA code for a prefix and a control point (empty when the
// range is used up). Errors of the opening statements raise EOracleError.
void NewTmaCode(const QString &Prefix, int CP, const QString &Taken, QString &Code, int Start, bool AfterMax);
