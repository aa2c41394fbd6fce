#pragma once

// The small dialogs of the formula page: the function picker, the number
// keypad, the operator palette and the tree of a formula's components.

#include "foundation/mForms.h"

#include <QPointer>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Выбор функции".
class TSelFunction : public TMForm
{
    Q_OBJECT
public:
    explicit TSelFunction(QWidget *owner = nullptr);
    QListWidget *L_Func = nullptr;
    QLabel *L_Function = nullptr, *L_Help = nullptr;
    QPushButton *B_Ok = nullptr, *B_Cancel = nullptr;
    void L_FuncClick();
};

// "Ввод числа": digits and one point from the keys only.
class TSelDigit : public TMForm
{
    Q_OBJECT
public:
    explicit TSelDigit(QWidget *owner = nullptr);
    QLineEdit *E_Digit = nullptr;
    QPushButton *B_Ok = nullptr, *B_Cancel = nullptr, *B_Clear = nullptr, *B_Pointer = nullptr;
    QPushButton *B_[10] = {};
    void B_DigitClick(const QString &Key);
};

// "Выбор знака или скобки": stays on top, writes into the formula memo.
class TFZnak : public TMForm
{
    Q_OBJECT
public:
    explicit TFZnak(QWidget *owner = nullptr);
    void setFormula(QPlainTextEdit *Memo);
    void SelToolBtnClick(const QString &Caption);
    QList<QToolButton *> Buttons;

private:
    QPointer<QPlainTextEdit> FmFormula;
};

// "Составные расчёта": the components of a parameter, read level by level.
class TFViewParts : public TMForm
{
    Q_OBJECT
public:
    explicit TFViewParts(QWidget *owner = nullptr);
    QString LogTMA, NameTMA;
    QTreeWidget *Balans = nullptr;
    // Builds the root and reads its children (FormActivate).
    void Start();
    void ReadChildren(QTreeWidgetItem *Node);
    // The description of the selected node, shown.
    void BalansDblClick();
};

// Closes the operator palette when it is shown.
void CloseFormulaPalette();

// The text a formula-memo hint shows for the word at character position Pos
// of Text (-1: beyond the text); Lookup names a referenced parameter.
QString FormulaHintFor(const QString &Text, int Pos, const std::function<QString(const QString &)> &Lookup);
