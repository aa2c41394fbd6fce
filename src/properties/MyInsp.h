#pragma once

// The tool window "Групповое редактирование": a caption / value grid over the
// selection of the current editor window, with value lists, value editors,
// kind filters and the three working modes.

#include "editor/MScrBx.h"
#include "properties/EdObjs.h"
#include "properties/InspEngine.h"

#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QTableWidget;

// What the editor window gives the inspector.
struct TInspectorHost {
    QPointer<TMSB> Box;
    QStringList Layers;
    IEditHistory *History = nullptr;
    bool Metric = false;
    bool Connected = false;
    std::function<void(int Count)> SelectAction;
    std::function<QString(TMyControl *Element, QStringList &Captions, QStringList &Names)> KadrTargets;
    std::function<void(const QString &TMA, const QString &Name, const QString &NameAll, const QString &CP)>
        AddToSigTable;
};

class TFMyInsp : public QWidget
{
    Q_OBJECT
public:
    explicit TFMyInsp(QWidget *parent = nullptr);
    ~TFMyInsp() override;

    void SetHost(const TInspectorHost &Host);
    // Rows for the host canvas's selection, then the grid.
    void Rebuild();
    void ItemsChanged();
    void SetStatus(const QString &Text);
    // Commits a typed text of a row; false when it was refused (the text reverts).
    bool CommitRow(int Row, const QString &Text);
    // Runs the value editor of a row; true when it changed something.
    bool RunEditor(int Row);
    int RowOfProperty(const QString &Name) const;

    TInspectorEngine Engine;
    QTableWidget *Grid;
    QComboBox *CB1, *CB2;
    QButtonGroup *RG_E_F, *rgSortMode, *rbShowMode;
    QLabel *sb1;
    QString LastProp;
    QString PictFileName;

private:
    void modeChanged();
    void fillRow(int Row);
    bool FFilling = false;
    TInspectorHost FHost;
};

// The program's one inspector, made on first use.
TFMyInsp *MyInsp();
