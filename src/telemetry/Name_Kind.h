#pragma once

// "Соответствие диспетчерских наименований видам оборудования и сигналов":
// the abbreviations of dispatch names with the signal type and kind they
// stand for (DISPNAME_KIND), edited in a table whose changes are written at once.

#include <QDialog>

class QComboBox;
class QTableWidget;
class QToolButton;

class TF_Name_Kind : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Name_Kind(QWidget *parent = nullptr);

    QTableWidget *DBGrid1;
    QToolButton *BInsert, *BDelete, *BRefresh;

    // Reads the rows (those whose type and kind are known) again.
    void Refresh();
    // The navigator: a new row (the first type and kind), the current row away.
    bool InsertRow();
    bool DeleteRow(int Row);
    // Writes a row's abbreviation, type and kind.
    bool PostRow(int Row);
    // A name chosen in a pick list writes its code.
    void ChooseType(int Row, int Index);
    void ChooseKind(int Row, int Index);
    int RowId(int Row) const;

private:
    void addRow(int Id, const QString &Abbr, const QString &Type, int Kind);
    QComboBox *pickList(bool Types) const;
    QList<QPair<QString, QString>> FTypes; // code, name
    QList<QPair<int, QString>> FKinds;
    bool FLoading = false;
};
