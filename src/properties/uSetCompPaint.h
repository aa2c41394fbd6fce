#pragma once

// "Изображение элементов": whether withdrawable trucks draw their OFF state
// as a cross, for the whole program; kept on the server as the SYS_PARA row
// PC_TELEGAKREST (1 cross, 0 none).

#include <QDialog>

#include <vector>

class QAction;
class QCheckBox;
class QToolBar;
class TMyScrollBox;

class TfmSetCompPaint : public QDialog
{
    Q_OBJECT
public:
    explicit TfmSetCompPaint(QWidget *AOwner);
    ~TfmSetCompPaint() override;
    static TfmSetCompPaint *Instance();

    std::vector<TMyScrollBox *> FMnemos;
    QCheckBox *cbOffTelegaCross;
    QToolBar *ToolBar1;
    QAction *tbImport, *tbExport, *tbApply, *tbSave, *tbOk, *tbExit;

    // Trucks repainted by the last apply.
    int Repainted() const { return FRepainted; }
    void tbApplyClick();
    void tbOkClick();
    void tbImportClick();
    void tbExportClick();

private:
    int FRepainted = 0;
};
