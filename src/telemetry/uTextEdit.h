#pragma once

// The modal editor of long-text passport values (600 characters at most).

#include <QDialog>

class QPlainTextEdit;
class QToolButton;

class TfmTextEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TfmTextEdit(QWidget *parent = nullptr);
    ~TfmTextEdit() override;

    QPlainTextEdit *Memo1 = nullptr;
    QToolButton *tbSave = nullptr, *tbClose = nullptr, *tbToPageWidth = nullptr;

    // Edits text under the caption; true (text changed) when closed with OK.
    static bool EditText(const QString &caption, QString &text, QWidget *parent = nullptr);
    // Cuts a text over the limit, saying so; true when it was cut.
    bool CheckLength();
};
