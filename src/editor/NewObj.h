#pragma once

#include <QDialog>

class QLineEdit;

// "Новое присоединение": the name (Edit1) and code (Edit2) of a new connection.
class TF_NewObj : public QDialog
{
    Q_OBJECT
public:
    explicit TF_NewObj(QWidget *parent = nullptr);
    QLineEdit *Edit1;
    QLineEdit *Edit2;

protected:
    void showEvent(QShowEvent *event) override;
};

// The generator's one dialog, made on first use.
TF_NewObj *F_NewObj();
