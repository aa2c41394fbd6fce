#pragma once

// "Пользовательские элементы": the user element kinds and their libraries as
// a table that is loaded from the program's current library, the server or a
// library file (*.ccl), written back to either, drawn in the picture editor
// and applied as the program's current library.

#include "elements/model/MyControl_Types.h"

#include <QDialog>
#include <QMap>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTableWidget;
class QToolButton;
class TAny;
class TCustCompList;
class TOracleSession;
class TStringList;
class TWinControl;

// "Флаги элемента": the kind flags 2..15 with their exclusive groups.
class TfmKindFlags : public QDialog
{
    Q_OBJECT
public:
    explicit TfmKindFlags(QWidget *parent = nullptr);
    TMyKindFlags Flags() const { return FFlags; }
    // Checks the entries without running the click action.
    void SetFlags(TMyKindFlags Value);
    // The check action of the entry of a bit.
    void CheckBit(int Bit, bool On);
    QListWidget *List;

private:
    TMyKindFlags FFlags;
    bool FChanging = false;
};

class TfmCustCompList : public QDialog
{
    Q_OBJECT
public:
    // Session: the server to read and write (the main session when null).
    explicit TfmCustCompList(QWidget *parent = nullptr, TOracleSession *Session = nullptr);
    ~TfmCustCompList() override;

    // The canvas whose user elements follow "Применить".
    TWinControl *Mnemo = nullptr;
    // Rebuilds the element palette after "Применить" (set by the editor window).
    std::function<void()> OnApplied;

    int CurrRow() const { return FCurrRow; }
    bool Modified() const { return FModified; }
    // The table may differ from the server's library (program-wide).
    static bool ServerModified;
    // Longest kind name (program-wide).
    static int NameLimit;
    // The name limit from the data dictionary: 0 (no row) means 32.
    static void TakeNameLimit(int ColumnWidth);

    void GetCurrent();
    void GridFromCompList(TCustCompList *CompList);
    void CompListFromGrid(TCustCompList *CompList) const;
    QString RowScript(int Row) const;
    int RowCode(int Row) const;
    int RowLib(int Row) const;
    TMyKindFlags RowFlags(int Row) const;
    TAny *RowPreview(int Row) const;
    TStringList &Libs() { return *FLibs; }

    // ---- commands
    void NewLibrary();
    void RenameLibrary();
    void DeleteEmptyLibraries();
    void AddKind();
    void DeleteKind();
    void EditPicture();
    void FromServer();
    void ToServer();
    void FromFile();
    void ToFile();
    void Apply();
    void Ok();
    void ChooseLibrary(int Row, int LibIndex);
    void EditFlags();
    void SortBy(int Column);
    void SetCurrRow(int Row);
    void UpdateActions();

    QTableWidget *Grid1;
    QComboBox *cbLibList;
    QLineEdit *edFlags;
    QToolButton *btnFlags;
    QAction *tbNewLib, *tbRenameLib, *tbDelLibs, *tbAdd, *tbDelete, *tbEditPicture, *tbImport, *tbExport,
        *tbFromFile, *tbToFile, *tbRestore, *tbApply, *tbOk, *tbExit;
    TfmKindFlags *KindFlags();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setModified();
    void addRow(int Code, const QString &Name, int Lib, TMyKindFlags Flags);
    void refreshPreview(int Row);
    void renumber();
    void setScript(int Code, const QString &Script);
    int maxCode() const;
    QString libName(int Id) const;
    bool connected() const;

    TOracleSession *FSession;
    std::unique_ptr<TStringList> FLibs;
    QMap<int, QString> FScripts; // by code
    std::map<int, std::unique_ptr<TAny>> FPreviews;
    int FCurrRow = -1;
    bool FModified = false;
    bool FFilling = false;
    TfmKindFlags *FKindFlags = nullptr;
};

// The dialog of the program run, made on first use; Connected tells whether
// the editor is connected to the server at that moment.
TfmCustCompList *CustCompList(bool Connected);
