#pragma once

// "Генерация адресов и команд": the address and command generator window. It
// lists the selected elements of a scheme canvas, one grid row each, shows
// their stored addresses, commands, values and codes page by page, fills
// columns from masks and lookup lists, and saves a page to the database or
// to the elements.

#include "addressing/generator/GenPages.h"
#include "platform/core/HeldFile.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class QSpinBox;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QToolButton;
class TBtnStringGrid;
class TListOfSelect;
class TMSB;

// A lookup list of the dispatch database shown in a read-only table.
struct TGenLookup {
    QTableView *View = nullptr;
    QStandardItemModel *Model = nullptr;
    QString Sql; // without its order tail
    QStringList Fields, Captions;
    // Reopens with Sql + Tail; false on an error (reported).
    bool Open(const QString &Tail = {}, const QVariantMap &Vars = {});
    // The value of Field in the current row, empty without one.
    QString Current(const QString &Field) const;
    // Moves to the first row whose Field is Value; false when none holds it.
    bool MoveTo(const QString &Field, const QString &Value);
    int Count() const;
};

extern int NormSchemeCode;

class TLGenTmaTu : public QWidget
{
    Q_OBJECT
public:
    explicit TLGenTmaTu(QWidget *parent = nullptr);
    ~TLGenTmaTu() override;

    // The entry: the selection and its canvas, then the rows and the page.
    void EditSetStringGrid(TListOfSelect *SL, TMSB *VSB);
    // The items of the kind filters (the selection's kind labels).
    void SetKindItems(const QStringList &Items);
    void FillRowsFromSelection();
    void PageControl1Change();
    TGenPage CurrentPage() const;
    void SetCurrentPage(TGenPage Page);
    void UpdateSQLs();
    void RefreshObjects();
    // "Сохранить" of the current page; false when nothing was saved.
    bool Save();
    // The grid tools.
    void FillColumn(int Mode);
    void FilterRows(int Mode);
    void SortByColumn(int Col);
    void GenerateTmaCodes();
    void GenerateCurrentRowTma();
    void StringGrid1Click();
    void StringGrid1DblClick();
    void ExportToExcel(const QString &File);
    bool ImportFromExcel(const QString &File);
    void ChangeNames();
    // False (nothing hidden) when a row has no element.
    bool HideRows();
    void KeepRows();
    void RemoveRows();
    void LookupCimKey(int Row);

    // Set by the editor window's command.
    std::function<void(const QString &Kind)> OnSelChanged, OnSelChanged_;
    std::function<void(const QString &TMA, const QString &Name, const QString &NameAll, const QString &CP)>
        AddToSigTable;
    std::function<void()> SelectInvisible, UnSelectInvisible;

    TBtnStringGrid *StringGrid1;
    QTabWidget *PageControl1, *PageControl2;
    QSpinBox *SpinEdit;
    QComboBox *CB1, *CB2;
    QPlainTextEdit *Memo1, *Memo2;
    QMenu *PMWork;
    QButtonGroup *RadioGroup1, *RadioGroup2;
    std::array<TGenLookup, 10> Lookups; // KodIndiVid, KodIndiCP, KodIndiObj, KodHardFormula(2),
                                        // KodHardFormula(3), KodIndiFormula, KodNode, 3 CIM
    std::array<int, 101> ColKind{};
    std::array<int, 101> ColSortDown{};
    int N_TMA = -1;
    QString OrderNode, OrderByVid, OrderByCP, OrderByObj;
    bool Open_Ok = false;

    // The tab of a page in the rows above the pages; its visibility follows the page's.
    QToolButton *pageTab(int Page) const;
    void setPageVisible(int Page, bool Visible);
    QWidget *PageTabs;

    QLineEdit *edit(const char *Name) const;
    QCheckBox *check(const char *Name) const;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildPages();
    QWidget *buildTmaPage();
    QWidget *buildGeneratorPage(TGenPage Page);
    QWidget *buildShemaPage();
    QWidget *buildNodePage();
    QWidget *buildSimPage();
    void buildMenu();
    void activate();
    void fillPage(TGenPage Page);
    void setPageColumns(TGenPage Page);
    void runGenerator(TGenPage Page);
    void convertRange(QCheckBox *Box, QLineEdit *From, QLineEdit *To);
    void elementValues(int Col, bool FromElement);
    void onPowerObjectChanged();
    // A memo line double-clicked: the row's name, or composed with it (Memo2).
    void memoDblClick(const QString &Line, bool Compose);
    void askFind(const QString &Caption, const QString &Action, bool Replace, bool Radios, bool ThreeRadios,
                 bool &Accepted);
    QLineEdit *addEdit(QWidget *Parent, const char *Name, const QString &Text);
    QCheckBox *addCheck(QWidget *Parent, const char *Name, const QString &Text);
    QTableView *addLookup(int Slot, QWidget *Parent, const char *Name, const QString &Sql,
                          const QStringList &Fields, const QStringList &Captions);
    TGenLookup &lookup(const char *Name);

    QPointer<TMSB> VScrollBox_;
    TListOfSelect *SelList = nullptr;
    bool FHasCanvas = false;
    // The selection, none once its canvas is gone.
    TListOfSelect *sel() const;
    bool FDragCopy = false, FDragInc = false;
    int GCol = -1, GRow = -1;
    bool FLookupMoving = false;
    bool FSplitPlaced = false;
    // The name memos, in the working folder of schemes: written back at
    // close to the files they were read from.
    THeldFile FMemo1File, FMemo2File;
};

// The program's one generator, made on first use.
TLGenTmaTu *LGenTmaTu();
bool LGenTmaTuExists();
