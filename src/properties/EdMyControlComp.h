#pragma once

// The telemetry-address panel: address, signal name, hint; alone for trends,
// the base of the dialogs of coloured elements.

#include "platform/vcl/Graphics.h"
#include "properties/EdObjs.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;

class TEdMyControlCompForm : public TEdObjsForm
{
    Q_OBJECT
public:
    TEdMyControlCompForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context);
    ~TEdMyControlCompForm() override;
    void bbSaveClick() override;

    // "Выбрать" and "Сбросить".
    void SelectClick();
    void ResetClick();

    QLineEdit *lbTMA;
    QLabel *lbNameTMA;
    QPushButton *bbSelect, *bbReset;
    QPlainTextEdit *lbHint;
    QCheckBox *cbHint;
    // "Текст" of the kinds with a caption: the caption follows a chosen signal.
    QCheckBox *cbText = nullptr;

    // Page "Текст" of the kinds with a caption.
    QPlainTextEdit *mText = nullptr;
    QButtonGroup *rgAlignText, *rgAlignment, *rgAlignPosition;
    QCheckBox *cbHide, *cbParentFont;
    QPushButton *bbFont;

protected:
    void buildCaptionPage(bool WithInside, bool FigureCaptions = false);
    // Text, placement, visibility and font into the copy.
    void applyCaptionPage();
    QGroupBox *radioGroup(QVBoxLayout *Page, const QString &Caption, const QStringList &Items,
                          QButtonGroup *&Group);
    void fontChosen();
    // The caption memo in the font (and its colour) the element would get.
    void showCaptionFont();
    TFont FMemoFont;
    // Adds "Текст" to the panel (kinds with a caption).
    void addTextBox();
    // The caption memo the "Текст" box writes into.
    virtual void setCaptionFromSignal(const QString &Text);
    bool FApplyHint = false;

private:
    QString FOldTMA;
    void loadState(TTempTmp &Own) override;
};

// The short part of a hint: up to the first "|".
QString ShortHint(const QString &Hint);

// A font dialog on Font; true and Font changed on OK.
bool ChooseFont(QWidget *Parent, TFont &Font);
