#pragma once

// The retrospective values of a parameter set as a time table: one row per
// step (1 minute to 1 hour) over a period, a column per parameter, loaded from
// the server 25 steps at a time, with a quick look at the last 25 minutes.

#include "foundation/VexTypes.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QDateEdit;
class QProgressBar;
class QTableWidget;
class QTimeEdit;
class QToolButton;

class TFrRetro : public QWidget
{
    Q_OBJECT
public:
    explicit TFrRetro(QWidget *parent = nullptr);

    // Controls.
    QTableWidget *SGRetro;
    QToolButton *SBFNDNow, *SBMax, *sb25min;
    QComboBox *CBInterval;
    QDateEdit *DPFrom, *DPTo;
    QTimeEdit *TPFrom, *TPTo;
    QProgressBar *Animate;

    TDateTime DateTMP = 0, DateBegin = 0, DateEnd = 0;
    QString Formstr = QStringLiteral("dd.mm.yy hh:nn");
    int Interval = 60;
    int RowCount_ = 0;
    int OldRowCount = 1;
    int iRow = 1, jRow = 0;
    int FrD = 0;
    TDateTime ServerDate = 0;
    int ID = 0;
    int CBItemIndex = 0;

    void SetId(int I);
    void SetDate(TDateTime D_T);
    void SetParam();
    void sb25MinDown();
    void sb25minClick();
    void SBFNDNowClick();
    void Timer1Timer();
    void UpdateSGPrint(QTableWidget *SG, int I);
    // Minutes of a step list position; -1 for a position outside the list.
    static int StepOfIndex(int Index);
    // The server's clock (GetDBTime); tests replace it.
    static std::function<TDateTime()> &ServerClock();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void prepareTable();
    void labelRows();
    void loadBatch(bool First);
    TDateTime pickerFrom() const;
    TDateTime pickerTo() const;
    void setPickers(QDateEdit *D, QTimeEdit *T, TDateTime V);
};
