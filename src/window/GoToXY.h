#pragma once

// "Найти и перейти на элемент": scrolls the open scheme to a point, or finds
// its elements by address, number or name (or, over a map, the map's objects
// by address or name) and steps to the next or previous hit. One dialog for
// all editor windows; each canvas keeps its own search position.

#include "window/FindGISObj.h"
#include "foundation/mForms.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TMyFloatSpinEdit;
class TMyScrollBox;
class TSelBase;

enum TFindMode { fmMnemoComp, fmGISMapObj };
// The dialog's results besides Accepted (find) and Rejected.
constexpr int GoToResultNext = 100;
constexpr int GoToResultBack = 101;

class TFGoTo : public TMForm
{
    Q_OBJECT
public:
    explicit TFGoTo(QWidget *parent = nullptr);
    ~TFGoTo() override;

    QString IgnoreChars, GISIgnoreChars;
    TFindMode FindMode() const;
    bool UseGISMap() const { return FUseGISMap; }
    void SetUseGISMap(bool Value);
    // The criteria of the elements page.
    TFindCriteria Criteria() const;
    // Searches the elements of Mnemo from IFind; a message box tells of the end.
    int FindAll(TMyScrollBox *Mnemo, int IFind, TFindDirection Direction);
    // The criteria of the map page.
    TGISFindCriteria GISCriteria() const;
    // Searches the objects of Map under Mnemo from IFind; a message box tells
    // of the end or of why the hit cannot be seen.
    int FindAllGIS(TMyScrollBox *Mnemo, TGISMap *Map, int IFind, TFindDirection Direction);
    // rbTMAClick: the enabled controls follow the checked criterion.
    void rbTMAClick();

    QTabWidget *PageControl1;
    QWidget *tsMnemoComp, *tsGISMapObj;
    QPushButton *BtnFind, *BtnCancel, *BtnNext, *BtnPrev;
    QRadioButton *rbCoor, *rbTMA, *rbName, *rbURI, *rbGISCoord, *rbGISAddr, *rbGISName;
    QGroupBox *gbCoor, *gbTMA, *gbName, *gbURI, *gbGISCoord, *gbGISAddr, *gbGISName;
    QSpinBox *seH, *seV, *seURI;
    QLineEdit *lbTMA, *lbName, *edGISAddr, *edHouse, *edGISName;
    QLabel *lbNameTMA;
    QPushButton *sbFindTMA;
    QCheckBox *cbWholeString, *cbCaseSensitive, *cbIgnoreBlank;
    QCheckBox *cbGISWholeString, *cbGISCaseSensitive, *cbGISIgnoreBlank;
    TMyFloatSpinEdit *seLatitude, *seLongitude;
    TSelBase *sbStreet;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sbFindTMAClick();
    void streetChanged();
    bool FUseGISMap = true;
};

// The one dialog of the program, made on first use.
TFGoTo *FGoTo();
