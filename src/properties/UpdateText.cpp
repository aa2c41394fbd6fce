/*
 * Runs a modal editor for one multi-line string: ExecuteUpdateText fills the memo, shows the
 * dialog and copies the text back only when the dialog was accepted.
 */
#include "properties/UpdateText.h"

#include "foundation/VexDialogs.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFUpdateText::TFUpdateText(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FUpdateText"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto *root = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    root->addWidget(Memo1);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("Применить"), this);
    auto *cancel = new QPushButton(QStringLiteral("Отменить"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    resize(360, 220);
    Memo1->setFocus();
}

bool ExecuteUpdateText(const QString &Caption, QString &Text)
{
    static QRect lastBounds;
    TFUpdateText f;
    f.setWindowTitle(QStringLiteral("Редактор свойства '") + Caption + QLatin1Char('\''));
    f.Memo1->setPlainText(Text);
    // On the first call the static rectangle is still null and so not valid; the dialog then opens
    // with the size set in its constructor.
    if (lastBounds.isValid())
        f.setGeometry(lastBounds);
    const bool ok = ExecModal(&f) == mrOk;
    // Taken before the result is used, so a cancelled edit also passes its window position on to
    // the next call.
    lastBounds = f.geometry();
    if (ok)
        Text = f.Memo1->toPlainText();
    return ok;
}
