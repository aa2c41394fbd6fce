#pragma once

// "Формирование и печать отчета": what a table or trend-graph printout is
// made of (title and footer with macros, fonts and alignment, printed
// columns, orientation and margins, graph size, colour and line widths),
// kept per settings number in the database and Temp.tmp, and shown through
// our own report renderer in the page preview.

#include "output/PrintConsts.h"
#include "output/ReportPage.h"

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPointer>

#include <array>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QToolButton;
class QWidget;
class TMyGraph;
class TOracleSession;
class TReportPrintForm;
class TfPrintGraph;
class TfPrintOneTable;
class TjvGridPrinter;

class TReportForm : public QDialog
{
    Q_OBJECT
public:
    explicit TReportForm(QWidget *Parent = nullptr);
    ~TReportForm() override;

    int ID = 0;
    QPointer<QTableWidget> PrnSG;
    QStringList ColList;
    QPointer<QTableWidget> ToolSG;
    bool SelRow = false;
    QString HwoCall;
    // Where the print settings are kept; without a session the defaults serve.
    TOracleSession *Session = nullptr;

    void GraphPrint(TMyGraph *Graph1, const QString &StrTitle, const QString &StrBottom, int NPrintsetup);
    void StringGridPrint(QTableWidget *SG, const QString &StrTitle, const QString &StrBottom, int NPrintSetup);
    void ReportInfoPrint(const QString &lInfoData) { InfoData = lInfoData; }
    void ReportBasePrint(const QString &lStatData) { StatData = lStatData; }
    // Builds the report and shows it in the page preview.
    void PreviewShow();
    // Builds the report and prints it on the program printer without a preview.
    bool PrintReport();

    void LoadPrintSettings();
    // False (with the message shown and the session rolled back) when
    // neither table took the settings.
    bool SavePrintSettings();
    void LoadGraphSettings();
    void SaveGraphSettings();
    void BBSaveClick();
    void BBRefreshClick();
    void N39Click();
    // "Применить": the report's pages and the printer take the orientation,
    // margins and A4 paper of the page settings.
    void SpeedButton2Click();
    // The graph's picture: seWidth by seHeight millimetres at 3.6 pixels per mm.
    QImage MakeGraphBitmap();
    TReportPage PageSetup() const;
    TReportPrintForm *CurForm() const { return FCurForm; }
    TfPrintOneTable *PrintOneTableForm() const { return fPrintOneTable.get(); }
    const QString &SectionName() const { return FSectionName; }
    int frReportSetup() const { return FReportSetup; }
    TjvGridPrinter *GridPrinter() const { return jvGridPrinter1; }

    // Controls.
    QMenuBar *MainMenu;
    QGroupBox *gbTitle, *gbSummary, *gbMasterTable, *gbTable, *gbColumn, *gbGraph, *gbHeightGraph, *gbPageSetup;
    QPlainTextEdit *MemoTitle, *MemoSummary, *MemoMasterTable, *MemoTitleTable, *MemoTable;
    QButtonGroup *RGTitle, *RGSummary, *RGMasterTable, *RGTable;
    QToolButton *SBFontTitle, *SBFontSummary, *SBFontMasterTable, *SBFontTitleTable, *SBFontTable;
    QListWidget *chlbColumn;
    QCheckBox *Print_Color;
    QSpinBox *seWidth, *seHeight;
    QLineEdit *EWidth, *eHeight;
    QRadioButton *RB1, *RB2;
    QPushButton *Button1;
    std::array<QSpinBox *, 10> Pen_Width{};
    QRadioButton *rbPortrait, *rbLandscape;
    QLineEdit *edLeftMargin, *edRightMargin, *edTopMargin, *edBottomMargin;
    QCheckBox *cbOwnPage;
    QPushButton *SpeedButton2;
    QWidget *pButton;
    QPushButton *BBExit, *BitBtn3, *BBSave, *BBRefresh;

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void PrepareReportSetup();
    void FillColumnList(int Count);
    void ShowPageSize();
    void showGroups();
    void applyFontRec(int Index, const TReportFontRec &Rec);
    TReportFontRec &fontRec(int Index);
    QPlainTextEdit *fontMemo(int Index) const;
    QButtonGroup *alignGroup(int Index) const;
    void fontButtonClick(int Index);
    void alignClick(int Index);
    QString readStoredSettings();
    void buildTexts();
    TReportPrintForm *prepareForm();
    void printThroughGridPrinter();

    std::unique_ptr<TfPrintOneTable> fPrintOneTable;
    std::unique_ptr<TfPrintGraph> fPrintGraph;
    TReportPrintForm *FCurForm = nullptr;
    TjvGridPrinter *jvGridPrinter1;
    int PrintSetup = 0;
    int FReportSetup = 1;
    QString TableName, UserName, InfoData, StatData;
    QPointer<TMyGraph> CurGraph;
    QString FSectionName;
    // The grid printer reads the fonts through pointers while it prints.
    std::array<QFont, 5> FGridFonts;
};
