#pragma once

// The element property dialogs "Редактор свойств": one class per group of
// element kinds. Each edits a private copy of the element and writes the copy
// back on "Применить", as one step of the editor's undo history.

#include "platform/core/Colors.h"

#include <QDialog>
#include <QPointer>

#include <QList>

#include <functional>
#include <memory>

class IEditHistory;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class TMSB;
class TMyControl;

// What the editor window gives a dialog beyond the element.
struct TEditorContext {
    // The window's layer combo "Текущий слой" (items: layer names).
    QPointer<QComboBox> Layers;
    // Undo history of the window; null records nothing.
    IEditHistory *History = nullptr;
    // The main database session is connected ("Выбрать", the jump targets).
    bool Connected = false;
    // "Установить по умолчанию": the window's template of the copy's class,
    // made (and kept by the window) when it has none.
    std::function<TMyControl *(TMyControl *Copy)> TemplateOf;
    // The element's visibility and sensitivity from the window's layer list.
    std::function<void(TMyControl *Element)> ApplyLayers;
    // Server schemes for the jump target of a button: captions and names.
    QStringList KadrCaptions, KadrNames;
    // The working folder of schemes (picture files).
    QString SchemeDir;
    // Adds a chosen signal to the window's signal table.
    std::function<void(const QString &TMA, const QString &Name, const QString &NameAll, const QString &CP)>
        AddToSigTable;
};

// The signal chosen in the telemetry parameter picker.
struct TPickedSignal {
    QString SelectedTMA, EditNameSelectedTMA, Name_TMA_, CP_;
};
// The telemetry parameter picker, installed by the telemetry subsystem;
// without it "Выбрать" stays disabled. Kind: the element's kind code as
// text, TMA: where the picker opens. True on OK.
using TSelectTMAHook = std::function<bool(const QString &Kind, const QString &TMA, TPickedSignal &Picked)>;
TSelectTMAHook &SelectTMAHook();

class TEdObjsForm;
using TEditorClass = std::function<std::unique_ptr<TEdObjsForm>(QWidget *AOwner, TMyControl *AMyControl,
                                                                const TEditorContext &Context)>;

class TEdObjsForm : public QDialog
{
    Q_OBJECT
public:
    TEdObjsForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context);
    ~TEdObjsForm() override;

    // The dialog class of a kind code; empty when the kind has none.
    static TEditorClass TagToEditorClass(int ATag);
    // Every kind code that has a dialog.
    static QList<int> EditorTags();
    // The dialog of the element's kind, laid out; null when it has none.
    static std::unique_ptr<TEdObjsForm> CreateEd(QWidget *AOwner, TMyControl *AMyControl,
                                                 const TEditorContext &Context);
    // Creates, shows modally and frees the dialog of the element's kind;
    // false when the kind has none.
    static bool EditElement(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context);

    TMyControl *WorkingCopy() const { return FMyControl.get(); }
    TMyControl *Element() const { return TmpMyControl; }

    // "Применить": each class moves its own controls into the copy, then
    // calls its parent's; the common step runs last.
    virtual void bbSaveClick();

    QComboBox *cbLayer;
    QSpinBox *seX, *seY, *seW, *seH;
    QCheckBox *cbDefault;
    QPushButton *bbSave, *bbCancel;
    QTabWidget *Pages;

protected:
    // Builds the class's controls after the common ones (called once the
    // most derived constructor has run).
    void finishLayout();
    QWidget *page(const QString &Caption);
    QVBoxLayout *pageLayout(const QString &Caption);
    void setSizeFieldsEnabled(bool On);
    int scrollX() const;
    int scrollY() const;
    void showPosition();
    void done(int r) override;
    // Called after the copy is written back (kinds that restore a highlight).
    virtual void restoreElement() {}

    TEditorContext FContext;
    TMyControl *TmpMyControl;
    std::unique_ptr<TMyControl> FMyControl;
    TMSB *FParent = nullptr;
    QVBoxLayout *FBody;
    bool FApplied = false;

private:
    void layerChosen();
};

// Colour combo of the program's colour list: swatch and name per item.
void FillColorCombo(QComboBox *Combo, int Index);
// Published property of an element by name (registry), invalid when absent.
QVariant ElementProp(const TMyControl *Element, const char *Name);
bool SetElementProp(TMyControl *Element, const char *Name, const QVariant &Value);
