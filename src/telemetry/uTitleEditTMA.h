#pragma once

// "Шапка паспорта": the title block of one equipment's passport as it will
// print, where the user enters the equipment's own title values. The layout
// of the lines is common to all passports and is not edited here.

#include "telemetry/Passport.h"
#include "telemetry/PassportContent.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMap>
#include <functional>

class QToolButton;
class QVBoxLayout;
class TCellEditors;

class TTitleRowPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TTitleRowPanel(int row, QWidget *parent = nullptr);
    int FRow = 0;
    bool Selected() const { return FSelected; }
    void SetSelected(bool on);
    std::function<void()> OnClick, OnResize;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    bool FSelected = false;
};

class TTitleLabel : public QLabel
{
    Q_OBJECT
public:
    TTitleLabel(int row, int pos, QWidget *parent);
    int FRow = 0, FPos = 0;
    int Tag = 0; // the title value's property, 0 for other kinds
    int Kind() const { return FKind; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool on);
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    friend class TfmTitleEditTMA;
    int FKind = -1;
    bool FSelected = false;
};

class TfmTitleEditTMA : public QDialog
{
    Q_OBJECT
public:
    explicit TfmTitleEditTMA(QWidget *parent = nullptr);
    ~TfmTitleEditTMA() override;

    void SetInfo(const QString &tma, const TPassportNames &names);
    // Reads the layout and the equipment's values (once).
    void LoadTitle();
    bool ExitCell(bool withCheck);
    // One transaction: the equipment's values replaced; false (said) on a failure.
    bool Save();
    // Opens the value editor of the selected field.
    QWidget *EnterValue();
    void SelectField(TTitleLabel *label);
    void SelectRow(int row);

    struct TLine {
        TTitleRowPanel *Panel = nullptr;
        int Alignment = 0;
        QList<TTitleLabel *> Labels;
    };
    const QList<TLine> &Rows() const { return FRows; }
    TTitleLabel *Field(int row, int pos) const;
    PPriborProperty Property(int id) const { return FPriborProperty.value(id); }

    QToolButton *tbSave = nullptr, *tbClose = nullptr, *tbToPageWidth = nullptr, *tbText = nullptr;
    TCellEditors *Editors = nullptr;

    // Opens the editor modally for an equipment.
    static void Execute(const QString &tma, const TPassportNames &names, QWidget *parent);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void setKind(TTitleLabel *l, int kind);
    TLine &addLine(const QFont &font, int alignment);
    void addField(int row, int pos, int kind, const QString &text);
    void layoutLine(int row);

    QList<TLine> FRows;
    TTitleRowPanel *FSelRowPanel = nullptr;
    TTitleLabel *FSelField = nullptr;
    bool FTitleLoaded = false;
    QString FTMA;
    TPassportNames FNames;
    QMap<int, PPriborProperty> FPriborProperty;
    QWidget *FActiveEditor = nullptr;
    QVBoxLayout *FLines = nullptr;
};
