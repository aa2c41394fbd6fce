#pragma once

// "Найти и заменить текст": the find-and-replace dialog the editor window and
// the address generator share; each caller re-captions it for its use.

#include <QDialog>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFRepl : public QDialog
{
    Q_OBJECT
public:
    explicit TFRepl(QWidget *parent = nullptr);
    // The group and the OK button carry one caption.
    void SetActionCaption(const QString &Caption);

    QGroupBox *GroupBox1;
    QLabel *LTMA, *Label3;
    QLineEdit *lbFind, *lbRepl;
    QFrame *Bevel2;
    QRadioButton *rbInHead, *rbInTeal, *rbAll;
    QPushButton *Btnnext, *BtnCancel;
};

// The program's one dialog, made on first use.
TFRepl *FRepl();
