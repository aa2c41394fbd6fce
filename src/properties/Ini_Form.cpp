/*
 * Builds the connection form on a three-column grid and keeps one check box in step with the
 * fields it governs. The constructor creates the controls, places them and wires the buttons;
 * cbLocSQLClick then decides which fields can be edited. The parent dialog owns all the controls,
 * so nothing here deletes them.
 */
#include "properties/Ini_Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace
{
// Editable, because the list starts empty and a value can only be typed in.
QComboBox *combo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    return c;
}

QToolButton *dots(QWidget *parent, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    return b;
}
} // namespace

TIniForm::TIniForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("IniForm"));
    setWindowTitle(QStringLiteral("Настройка соединений"));
    auto *grid = new QGridLayout(this);
    cbLocalDir = combo(this, "cbLocalDir");
    cbRemoteDir = combo(this, "cbRemoteDir");
    cbServerName = combo(this, "cbServerName");
    cbUserName = combo(this, "cbUserName");
    sbLocalDir = dots(this, "sbLocalDir");
    sbRemoteDir = dots(this, "sbRemoteDir");
    cbLocSQL = new QCheckBox(QStringLiteral("Локальный сервер"), this);
    cbLocSQL->setObjectName(QStringLiteral("cbLocSQL"));
    grid->addWidget(new QLabel(QStringLiteral("Локальные таблицы"), this), 0, 0);
    grid->addWidget(cbLocalDir, 0, 1);
    grid->addWidget(sbLocalDir, 0, 2);
    grid->addWidget(cbLocSQL, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Локальный сервер БД"), this), 2, 0);
    grid->addWidget(cbRemoteDir, 2, 1);
    grid->addWidget(sbRemoteDir, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Имя сервера БД"), this), 3, 0);
    grid->addWidget(cbServerName, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Имя базы данных"), this), 4, 0);
    grid->addWidget(cbUserName, 4, 1);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("Помощь"), QDialogButtonBox::HelpRole);
    // The button row spans the three columns, so its width does not stretch the label column
    // alone.
    grid->addWidget(buttons, 5, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Called once by hand because toggled is emitted only on a change: without it every field
    // would stay enabled until the first click.
    cbLocSQLClick();
    connect(cbLocSQL, &QCheckBox::toggled, this, &TIniForm::cbLocSQLClick);
}

// The two groups are always opposite. Checked enables the cbRemoteDir field and its button;
// unchecked, the initial state, enables cbServerName and cbUserName instead. Text in a disabled
// field is kept.
void TIniForm::cbLocSQLClick()
{
    const bool local = cbLocSQL->isChecked();
    cbServerName->setEnabled(!local);
    cbUserName->setEnabled(!local);
    cbRemoteDir->setEnabled(local);
    sbRemoteDir->setEnabled(local);
}
