#pragma once

// "Управление слоями": the editor's layer names, and for every layer whether
// its elements show and take the mouse, in all open windows at once. The
// names go to and come from the server table LAYERS.

#include "elements/model/LayersGrid.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <vector>

class QAction;
class QToolBar;
class TMyScrollBox;

// One open editor window as the manager sees it: its canvas (null without a
// scheme) and the way its layer box takes a new list (keeping its choice).
struct TLayerWindow {
    TMyScrollBox *Canvas = nullptr;
    std::function<void(const TLayersList &)> SetLayers;
    // Told how many elements an apply hid because their layer left the list.
    std::function<void(int Hidden)> ReportHidden;
};

class TfrLayers : public QDialog
{
    Q_OBJECT
public:
    TfrLayers(QWidget *AOwner, TMyScrollBox *AMyScrollBox, const TLayersList &ALayers);
    ~TfrLayers() override;

    // The open manager, null when none.
    static TfrLayers *Instance();
    // Visibility and sensitivity of the elements of every listed layer from
    // the list's flags; elements of other layers stay as they are.
    static void SetVisSens(TMyScrollBox *AMyScrollBox, const TStringList &AStrings);

    QPointer<TMyScrollBox> MyScrollBox;
    // The windows as they are now; asked at every use, since schemes open and
    // close while the manager stays open. Without it, FMnemos.
    std::function<std::vector<TLayerWindow>()> GetMnemos;
    std::vector<TLayerWindow> FMnemos;
    // The server buttons follow the main session.
    void SessionChanged(bool Connected);

    TLayersGrid *LayersGrid1;
    QToolBar *ToolBar1;
    QAction *tbAdd, *tbDelete, *tbImport, *tbExport, *tbGroup, *tbApply, *tbOk, *ToolButton3;
    bool IsModify() const { return FIsModify; }

    void tbAddClick();
    void tbDeleteClick();
    void tbApplyClick();
    void tbOkClick();
    void btCancelClick();
    void tbImportClick();
    void tbExportClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void layerClick(int Layer, bool Value, bool Sensitivity);
    void gridList(TLayersList &List);
    std::vector<TLayerWindow> mnemos() const { return GetMnemos ? GetMnemos() : FMnemos; }

    TLayersList FOldLevels;
    int FLevelCount = 0; // layers of the opening window's box before the last apply
    bool FIsModify = false;
};

// The highest layer number the server table may bring.
constexpr int MaxLayerCode = 999;

TfrLayers *CreateLayersForm(QWidget *AOwner, TMyScrollBox *AMyScrollBox, const TLayersList &ALayers);
