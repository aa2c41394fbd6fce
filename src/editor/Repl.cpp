/*
 * Lays out a dialog in code with a search text, a replacement and a choice of where to replace,
 * and hands out one shared instance of it. It does no searching itself: the buttons end the dialog
 * as accepted or rejected, and the inputs are public fields. The texts and the chosen radio button
 * stay as they were between uses, since the instance is kept.
 */
#include "editor/Repl.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFRepl::TFRepl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FRepl"));
    setWindowTitle(QStringLiteral("Найти и заменить текст"));
    auto *outer = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("Заменить"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *g = new QVBoxLayout(GroupBox1);
    LTMA = new QLabel(QStringLiteral("Текст для поиска :"), GroupBox1);
    LTMA->setObjectName(QStringLiteral("LTMA"));
    lbFind = new QLineEdit(GroupBox1);
    lbFind->setObjectName(QStringLiteral("lbFind"));
    // The search text is held to 8 characters; the replacement field keeps Qt's own limit, so it
    // may be longer.
    lbFind->setMaxLength(8);
    Bevel2 = new QFrame(GroupBox1);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->setFrameShape(QFrame::HLine);
    Label3 = new QLabel(QStringLiteral("Заменить на :"), GroupBox1);
    Label3->setObjectName(QStringLiteral("Label3"));
    lbRepl = new QLineEdit(GroupBox1);
    lbRepl->setObjectName(QStringLiteral("lbRepl"));
    rbInHead = new QRadioButton(QStringLiteral("В начале"), GroupBox1);
    rbInHead->setObjectName(QStringLiteral("rbInHead"));
    // Radio buttons under one parent exclude each other, so with one checked from the start a
    // click can move the choice but not empty it.
    rbInHead->setChecked(true);
    rbInTeal = new QRadioButton(QStringLiteral("В конце"), GroupBox1);
    rbInTeal->setObjectName(QStringLiteral("rbInTeal"));
    rbAll = new QRadioButton(QStringLiteral("Везде"), GroupBox1);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    for (QWidget *w :
         {static_cast<QWidget *>(LTMA), static_cast<QWidget *>(lbFind), static_cast<QWidget *>(Bevel2),
          static_cast<QWidget *>(Label3), static_cast<QWidget *>(lbRepl)})
        g->addWidget(w);
    auto *radios = new QHBoxLayout;
    radios->addWidget(rbInHead);
    radios->addWidget(rbInTeal);
    radios->addWidget(rbAll);
    g->addLayout(radios);
    outer->addWidget(GroupBox1);
    auto *buttons = new QHBoxLayout;
    Btnnext = new QPushButton(QStringLiteral("Заменить"), this);
    Btnnext->setObjectName(QStringLiteral("Btnnext"));
    Btnnext->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addStretch();
    buttons->addWidget(Btnnext);
    buttons->addWidget(BtnCancel);
    outer->addLayout(buttons);
    connect(Btnnext, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFRepl::SetActionCaption(const QString &Caption)
{
    GroupBox1->setTitle(Caption);
    Btnnext->setText(Caption);
}

TFRepl *FRepl()
{
    // The pointer turns null once the dialog is destroyed, so a later call builds a new one
    // instead of returning a dead address.
    static QPointer<TFRepl> form;
    if (!form) {
        form = new TFRepl;
        // The dialog has no parent that would free it, so its deletion is requested when the
        // application is about to quit.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
    }
    return form;
}
