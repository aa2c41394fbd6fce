#pragma once

// The element property dialogs "Редактор свойств": one class per group of
// element kinds. Each edits a private copy of the element and writes the copy
// back on "Применить", as one step of the editor's undo history.

#include "addressing/SelectTMAHook.h"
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
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class TMSB;
class TTempTmp;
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
    // The canvas's hint of an element bound to a signal, from the window's
    // signal table; false when the table has nothing for it.
    std::function<bool(TMyControl *Element)> AddHint;
    // Opens the program's help at a context.
    std::function<void(int Context)> ShowHelp;
};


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
    // The section of Temp.tmp the whole family keeps its bounds and
    // "Установить по умолчанию" in.
    static QString SharedSection();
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
    QPushButton *bbSave, *bbCancel, *bbHelp;
    QTabWidget *Pages;

protected:
    // Lays the dialog out and restores its saved state (called once the
    // most derived constructor has run, so the class is known).
    void finishLayout();
    // The states the class keeps in its own section of Temp.tmp.
    virtual void loadState(TTempTmp &Own) { (void)Own; }
    // The section of the concrete class; destructors cannot ask the class.
    QString FOwnSection;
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

// A memo's text with the line breaks the element texts keep (CR LF), or
// Original itself while the memo shows it unchanged.
QString MemoText(const QPlainTextEdit *Memo, const QString &Original);
// Colour combo of the program's colour list: swatch and name per item.
void FillColorCombo(QComboBox *Combo, int Index);
// A spin box over Low..High that shows a stored value beyond them too, so an
// unchanged apply writes back what the element holds.
void SetSpinKeeping(QSpinBox *Spin, int Low, int High, int Value);
// Selects the combo item of a stored index; none when the combo has no such
// item (then the stored value is kept).
void SetComboKeeping(QComboBox *Combo, int Index);
// Published property of an element by name (registry), invalid when absent.
QVariant ElementProp(const TMyControl *Element, const char *Name);
bool SetElementProp(TMyControl *Element, const char *Name, const QVariant &Value);
