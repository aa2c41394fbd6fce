#pragma once

// The inspector's editors of CIM designations: the power object of the
// selected components ("Объект ЭС (КП)") and the whole CIM code ("CIM код").

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

class TFCP_Editor : public QDialog
{
    Q_OBJECT
public:
    explicit TFCP_Editor(QWidget *parent = nullptr);
    ~TFCP_Editor() override;
    void SetCP(int ACP);
    // The chosen control point, 0 when none.
    int CP() const;
    QString CPText() const;
    void SetObjectsEnabled(bool On);

    QComboBox *cbObjectKind, *cbObject;
    QCheckBox *cbDefault;

private:
    void fillObjects(int Kind);
};

class TFCIM_CodeEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TFCIM_CodeEditor(QWidget *parent = nullptr);
    ~TFCIM_CodeEditor() override;
    void SetCIMCode(int ACP, int ABaseVoltage, int AFGroupType, int AFGroupNum, int AEquipKind,
                    int AEquipNum);
    // CP, base voltage, group type, group number, equipment, equipment number.
    void GetCIMCode(int Parts[6]) const;
    // Shows the code of several elements (Parts in the order of GetCIMCode);
    // a part they do not share shows nothing. PartChanged then tells the
    // parts the user changed since, which alone are applied.
    void ShowCIMCode(const int Parts[6], const bool Mixed[6]);
    bool PartChanged(int Index) const;
    void SetObjectsEnabled(bool On);
    void bbClearClick();

    QComboBox *cbObjectKind, *cbObject, *cbBaseVoltage, *cbFGroupType, *cbEquipType, *cbEquipKind;
    QSpinBox *seFGroupNum, *seEquipNum;
    QLabel *CodeLabel;
    QCheckBox *cbDefault;

private:
    void fillObjects(int Kind);
    void fillEquipments(int Type);
    void recompute();
    bool FFilling = false;
    int FShown[6] = {0, 0, 0, 0, 0, 0};
    bool FCleared[6] = {false, false, false, false, false, false};
};

// Clears the editors' remembered defaults (a new run).
void ResetCIMEditorDefaults();
