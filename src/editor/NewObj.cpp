/*
 * Builds and hands out one reusable dialog with two text fields, whose buttons end it through
 * QDialog's accept and reject.
 */
#include "editor/NewObj.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

TF_NewObj::TF_NewObj(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_NewObj"));
    setWindowTitle(QStringLiteral("Новое присоединение"));
    auto *form = new QFormLayout(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    form->addRow(QStringLiteral("Наименование:"), Edit1);
    form->addRow(QStringLiteral("Код:"), Edit2);
    auto *row = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("Применить"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    row->addWidget(ok);
    row->addWidget(cancel);
    form->addRow(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_NewObj::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The same dialog is shown again and again, so focus would otherwise stay where the last use
    // left it.
    Edit1->setFocus();
}

TF_NewObj *F_NewObj()
{
    // QPointer turns null once the form is deleted, so a later call builds a new one instead of
    // returning a dangling pointer.
    static QPointer<TF_NewObj> form;
    if (!form) {
        form = new TF_NewObj;
        // The form has no parent widget to delete it, hence the tie to the application's end.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
    }
    return form;
}
