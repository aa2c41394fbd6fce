#pragma once

// "Допуски": the alarm and nominal limits of a measured parameter for each
// value of its criterion parameter (LIMIT_RANGE, DYN_LIMIT). One dialog lives
// for the session, so limits copied on one parameter paste on another.

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QTableWidget;
class QToolBar;

class TfmLimits : public QDialog
{
    Q_OBJECT
public:
    explicit TfmLimits(QWidget *owner = nullptr);
    ~TfmLimits() override;

    void SetTMA(const QString &TMA);

    QToolBar *ToolBar1 = nullptr;
    QAction *tbAdd = nullptr, *tbDel = nullptr, *tbCopyAll = nullptr, *tbPasteAll = nullptr,
            *tbCriterion = nullptr, *tbCancCriterion = nullptr, *tbSave = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QTableWidget *StringGrid1 = nullptr, *SG_Buffer = nullptr;
    QLabel *lbCriterion = nullptr;

    void miAddClick();
    void miDelClick();
    // False (the dialog and its cells kept) when a cell is no number or a
    // statement failed.
    bool miSaveClick();
    void miCopyAllClick();
    void miPasteAllClick();
    void miCriterionClick();
    void miCancCriterionClick();
    // Enter in a cell of the current row fills its partner.
    void EnterPressed();
    // A typed character: false when it is discarded.
    bool AcceptKey(const QString &Text);

    QString Crit_TMA() const { return FCrit_TMA; }
    // Chooses a criterion parameter; replaced by tests.
    std::function<bool(const QString &Tag, const QString &Start, QString &TMA, QString &Name)> PickParameter;

    // Asks to save pending changes; false keeps the dialog open. Then the
    // grid is reduced to one empty row and the bounds are kept.
    bool FormClose();
    void done(int r) override;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void setEnabledTool(QAction *a, bool on);
    void resetGrid();
    QString FTMA, FCrit_TMA, FLastSelTMA, FlbCriterion, FCopiedCrit;
};

// The one dialog, found again by its name "fmLimits".
TfmLimits *fmLimits();
