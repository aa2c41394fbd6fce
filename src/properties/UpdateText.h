#pragma once

// The multi-line text editor of the inspector's text rows.

#include <QDialog>

class QPlainTextEdit;

class TFUpdateText : public QDialog
{
    Q_OBJECT
public:
    explicit TFUpdateText(QWidget *parent = nullptr);
    QPlainTextEdit *Memo1;
};

// Edits Text under "Редактор свойства '<Caption>'"; true and Text changed on
// "Применить". The window keeps its last bounds for the run.
bool ExecuteUpdateText(const QString &Caption, QString &Text);
