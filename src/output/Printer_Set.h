#pragma once

// The print dialog with the scheme's own options tab, and the print-settings
// form "Установки печати" that owns it and keeps the margins, pen widths and
// text-output settings of printed graphs and texts in .\Temp.tmp.

#include "foundation/mForms.h"

#include <QDialog>
#include <QPrintDialog>

class QCheckBox;
class QLabel;
class QPrinter;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TCanvas;

class TExtendedPrintDialog : public QPrintDialog
{
    Q_OBJECT
public:
    explicit TExtendedPrintDialog(QPrinter *Printer, QWidget *Parent = nullptr);
    // The options tab and its controls; their state lives as long as the dialog.
    QWidget *fExtendedPanel;
    QRadioButton *rb1, *rb2, *rb3, *rb4;
    QCheckBox *chk1, *chk2, *chk3, *chk4;
    // Save the scheme as a picture file instead of printing it.
    QCheckBox *chkToFile;
    bool PrintToFile() const;
    void SetPrintToFile(bool Value);
};

class TPrinter_Set : public TMForm
{
    Q_OBJECT
public:
    explicit TPrinter_Set(QWidget *Parent = nullptr);
    ~TPrinter_Set() override;

    bool Activate_ = false;
    // The section of the settings in .\Temp.tmp.
    QString Name_Program;
    int From_Top = 0, From_Left = 0, From_Begin = 0;
    // The printer prints through a text-only driver.
    bool Text_ = false;
    TExtendedPrintDialog *PrintDialog1;

    // Runs the print dialog; false when cancelled or no printer is there.
    bool Print_Dialog_();
    // Reloads the settings of Name_Program.
    void FormCreate_();
    // The margins from "Def_Prn_" when automatic, raised to the unprintable border.
    void Print_AutoClick();
    void BBYesClick();
    void BBCancelClick();
    void BBSetPrintClick();
    // Writes the margins to "Def_Prn_".
    void BitBtn1Click();

    // Text output on a printer canvas.
    void Of_Top_(TCanvas *Canvas_);
    int Y_Top(TCanvas *Canvas_);
    void X_Left(TCanvas *Canvas_);
    void Writeln_(TCanvas *Canvas_, const QString &String_);
    void Write_(TCanvas *Canvas_, const QString &String_);

    QSpinBox *Spin(const QString &Name) const;
    // The spin edits whose values the settings keep.
    QList<QSpinBox *> OwnSpins() const;
    QCheckBox *Print_Color, *Print_Auto;
    QLabel *All_Width, *All_Height;
    QTabWidget *PageControl1;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void detectTextDriver();
    int textHeight(TCanvas *Canvas_);
};

// The program's one print-settings form, made on first use.
TPrinter_Set *Printer_Set();
