/*
 * Runs the indication test of the wall board: the user picks a protocol, then a command from a
 * drop-down list, and its code is written to ON_LINE_SHIT as text. StartPanelTest shows the
 * protocol dialog, creates or reuses the matching window, resends that window's last choice and
 * ticks the menu item. Choosing a row runs CB1Change, which asks stampsFor whether the command
 * also stamps selected elements and then sends the code. Closing a window sends a stop command and
 * only hides it, so the window and its choice stay for the next start.
 */
#include "addressing/PanelTest.h"

#include "addressing/AddrControls.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// Starts at 1 to match the button TFShitProtocol preselects; StartPanelTest overwrites it after
// each dialog.
int protocol = 1;
// The dialog and the windows have no parent and are deleted at quit; a QPointer then reads null
// instead of dangling.
QPointer<TFShitProtocol> protocolForm;
QPointer<TPanelTestWindow> lrgWindow, plainWindow;

// The blanks before "=" trim to an empty code, so choosing the line of dashes sends nothing.
QString separator()
{
    return QStringLiteral("  =") + QString(58, QChar(0x2014));
}

// The UPDATE has no WHERE, so the command replaces RETURN_ in every row, whatever command stood
// there before.
bool sendCommand(const QString &command)
{
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("UPDATE ON_LINE_SHIT SET RETURN_=:R"));
    q.SetVariable(QStringLiteral("R"), command);
    return q.TuvakExecSQL(true);
}

// Builds six rows coded scope * 10 + 1 to scope * 10 + 6, so scope 3 gives 31 to 36. The steady
// and the blinking yellow are passed in because their spelling varies between scopes.
QStringList colourRows(int scope, const QString &what, const QString &yellow, const QString &yellowBlink)
{
    // A two-string arg fills the free markers by number, not by place in the text: %2 takes what
    // and %3 the yellow wording, even though %3 stands first.
    return {QStringLiteral("%1= Включить \"зеленый\" для %2").arg(scope * 10 + 1).arg(what),
            QStringLiteral("%1= Включить \"красный\" для %2").arg(scope * 10 + 2).arg(what),
            QStringLiteral("%1= Включить \"%3\"  для %2").arg(scope * 10 + 3).arg(what, yellow),
            QStringLiteral("%1= Включить \"зеленый мигающий\" для %2").arg(scope * 10 + 4).arg(what),
            QStringLiteral("%1= Включить \"красный мигающий\" для %2").arg(scope * 10 + 5).arg(what),
            QStringLiteral("%1= Включить \"%3\" для %2").arg(scope * 10 + 6).arg(what, yellowBlink)};
}

} // namespace

// The index of the chosen button becomes the protocol, so the order of the two captions decides
// which window opens. The form is reused, so later starts show the previous choice instead of the
// preselected second button.
TFShitProtocol::TFShitProtocol(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FShitProtocol"));
    setWindowTitle(QStringLiteral("Выбор протокола обмена с БУИ щита."));
    auto *l = new QVBoxLayout(this);
    rgShield = new TRadioGroup(QStringLiteral(" Выбор протокола обмена со щитом "),
                               {QStringLiteral("Тест индикации для БУИ щитов от Лоргентех"),
                                QStringLiteral("Тест индикации для БУИ щитов новый ЛРГ и К3500")},
                               this);
    rgShield->setObjectName(QStringLiteral("rgShield"));
    rgShield->SetItemIndex(1);
    l->addWidget(rgShield);
    auto *ok = new QPushButton(QStringLiteral("Применить"), this);
    ok->setObjectName(QStringLiteral("bbApply"));
    l->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// The list shows the text after "=", while the whole row is kept as item data for SelectedCode to
// cut the code from.
TPanelTestWindow::TPanelTestWindow(const QString &name, const QString &caption, const QStringList &rows)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(name);
    setWindowTitle(caption);
    auto *l = new QVBoxLayout(this);
    CB1 = new QComboBox(this);
    CB1->setObjectName(QStringLiteral("CB1"));
    for (const QString &r : rows)
        CB1->addItem(r.mid(r.indexOf(QLatin1Char('=')) + 1), r);
    // Nothing is preselected, so a new window sends no command until the user picks a row.
    CB1->setCurrentIndex(-1);
    // Resizing keeps the list as wide as the window.
    l->addWidget(CB1);
    l->addStretch(1);
    resize(460, 80);
    TTempTmp(this).LoadBounds();
    // activated fires on a user's choice even when the same row is picked again, so a command can
    // be repeated; changing the index from code does not fire it.
    connect(CB1, &QComboBox::activated, this, [this] { CB1Change(); });
}

TPanelTestWindow::~TPanelTestWindow()
{
    TTempTmp::SaveBoundsOnDestroy(this);
}

// "51= ..." gives "51". With nothing chosen the data is empty, indexOf returns -1 and left(-1)
// hands back the whole, still empty, string.
QString TPanelTestWindow::SelectedCode() const
{
    const QString row = CB1->currentData().toString();
    return row.left(row.indexOf(QLatin1Char('='))).trimmed();
}

// Checked_ is updated before the send and also for an empty code, so stamping follows the chosen
// row even if the send fails. Code 51 goes out as "TEST51"; an empty code counts as success.
bool TPanelTestWindow::CB1Change()
{
    const QString code = SelectedCode();
    Checked_ = stampsFor(code);
    if (code.isEmpty())
        return true;
    if (sendCommand(QStringLiteral("TEST") + code))
        return true;
    reportFailure();
    return false;
}

// Ignoring the event and hiding keeps the window alive for reuse. Unticking the item makes
// PanelTestStampMode return -1, whatever Checked_ still holds.
void TPanelTestWindow::closeEvent(QCloseEvent *event)
{
    sendCommand(QStringLiteral("TEST_STOP"));
    if (MenuItem)
        MenuItem->setChecked(false);
    event->ignore();
    hide();
}

TFTestShit::TFTestShit()
    : TPanelTestWindow(QStringLiteral("FTestShit"), QStringLiteral("Тест индикации на щите"), Commands())
{
}

// Static, so the constructor can call it before the base exists. The tens digit gives the scope: 5
// the selected elements, 0 all, 1 to 4 block, substation, signal kind and indicator type.
QStringList TFTestShit::Commands()
{
    QStringList r = {QStringLiteral("50= Погасить выбираемые"),
                     QStringLiteral("51= Включить \"зеленый\" для выбираемых"),
                     QStringLiteral("52= Включить \"красный\" для выбираемых"),
                     QStringLiteral("53= Включить \"желтый\"  для выбираемых"),
                     QStringLiteral("54= Включить \"зеленый мигающий\" для выбираемых"),
                     QStringLiteral("55= Включить \"красный мигающий\" для выбираемых"),
                     QStringLiteral("56= Включить \"желтый  мигающий\" для выбираемых"),
                     separator(),
                     QStringLiteral("00= Погасить                    для всех"),
                     QStringLiteral("01= Включить \"зеленый\"          для всех"),
                     QStringLiteral("02= Включить \"красный\"          для всех"),
                     QStringLiteral("03= Включить \"жёлтый\"           для всех"),
                     QStringLiteral("04= Включить \"зеленый мигающий\" для всех"),
                     QStringLiteral("05= Включить \"красный мигающий\" для всех"),
                     QStringLiteral("06= Включить \"желтый  мигающий\" для всех"),
                     QStringLiteral("07= Погасить все"),
                     QStringLiteral("08= Включить все"),
                     separator()};
    r << colourRows(1, QStringLiteral("блока"), QStringLiteral("желтый"), QStringLiteral("желтый  мигающий"));
    r << QStringLiteral("17= ТЕСТИРОВАНИЕ для блока") << QStringLiteral("18= КВИТИРОВАНИЕ для блока")
      << QStringLiteral("19= СБРОС        для блока") << separator();
    r << colourRows(2, QStringLiteral("подстанции"), QStringLiteral("желтый"),
                    QStringLiteral("желтый  мигающий"))
      << separator();
    QStringList kind = colourRows(3, QStringLiteral("вида сигнала"), QStringLiteral("желтый"),
                                  QStringLiteral("желтый  мигающий"));
    // Index 2 is the row with code 33; the replacement differs only in the spelling of yellow and
    // must keep the code before "=".
    kind[2] = QStringLiteral("33= Включить \"жёлтый\"  для вида сигнала");
    r << kind << separator();
    r << colourRows(4, QStringLiteral("типа индикатора"), QStringLiteral("жёлтый"),
                    QStringLiteral("жёлтый  мигающий"));
    return r;
}

// The LRG window keeps the empty base version and so adds no message of its own.
void TFTestShit::reportFailure()
{
    ShowMessageAtMouse(QStringLiteral("Не смогли отослать комманду."));
}

TFTestShitLRG::TFTestShitLRG()
    : TPanelTestWindow(QStringLiteral("FTestShitLRG"), QStringLiteral("Тест индикации на щите ЛРГ"),
                       Commands())
{
}

QStringList TFTestShitLRG::Commands()
{
    QStringList r = {QStringLiteral("51= Включить \"зеленый\" для выбираемых"),
                     QStringLiteral("52= Включить \"красный\" для выбираемых"),
                     QStringLiteral("50= Погасить выбираемые"),
                     separator(),
                     QStringLiteral("00= Погасить все"),
                     QStringLiteral("01= Включить \"зеленый\" для всех"),
                     QStringLiteral("02= Включить \"красный\" для всех"),
                     QStringLiteral("04= Включить \"зеленый мигающий\" для всех"),
                     QStringLiteral("05= Включить \"красный мигающий\" для всех"),
                     QStringLiteral("06= Цикл по командам для всех")};
    const char *const scopes[] = {"блока", "подстанции", "вида сигнала", "индикатора"};
    // Scope 2 gives codes 21, 22, 24, 25 and 26. There is no yellow here, and 6 runs a cycle of
    // commands where TFTestShit has blinking yellow.
    for (int s = 1; s <= 4; ++s) {
        const QString what = QString::fromUtf8(scopes[s - 1]);
        r << separator() << QStringLiteral("%1= Включить \"зеленый\" для %2").arg(s * 10 + 1).arg(what)
          << QStringLiteral("%1= Включить \"красный\" для %2").arg(s * 10 + 2).arg(what)
          << QStringLiteral("%1= Включить \"зеленый мигающий\" для %2").arg(s * 10 + 4).arg(what)
          << QStringLiteral("%1= Включить \"красный мигающий\" для %2").arg(s * 10 + 5).arg(what)
          << QStringLiteral("%1= Цикл по командам для %2").arg(s * 10 + 6).arg(what);
    }
    return r;
}

// These are the rows for selected elements; with another row, or none, selecting elements stamps
// nothing.
bool TFTestShitLRG::stampsFor(const QString &code) const
{
    return code == QLatin1String("50") || code == QLatin1String("51") || code == QLatin1String("52");
}

int PanelTestProtocol()
{
    return protocol;
}

TPanelTestWindow *PanelTestWindow()
{
    return protocol == 0 ? lrgWindow.data() : plainWindow.data();
}

void StartPanelTest(QAction *item)
{
    if (!protocolForm) {
        protocolForm = new TFShitProtocol;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, protocolForm.data(), &QObject::deleteLater);
    }
    // The dialog's result is not looked at, so closing it without the button still starts the
    // test.
    ExecModal(protocolForm);
    // Remembered however the dialog closed.
    protocol = protocolForm->rgShield->ItemIndex();
    QPointer<TPanelTestWindow> &w = protocol == 0 ? lrgWindow : plainWindow;
    if (!w) {
        if (protocol == 0)
            w = new TFTestShitLRG;
        else
            w = new TFTestShit;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, w.data(), &QObject::deleteLater);
    }
    w->MenuItem = item;
    w->show();
    // A reused window resends its last command, since closing it had sent TEST_STOP. A new one
    // sends nothing but still gets its Checked_ set.
    w->CB1Change();
    if (item) {
        item->setCheckable(true);
        item->setChecked(true);
    }
}

// With protocol 0 and the item ticked, code 51 gives 0, while code 01 clears Checked_ and gives
// -1.
int PanelTestStampMode(const QAction *item)
{
    const TPanelTestWindow *w = PanelTestWindow();
    if (!item || !item->isChecked() || !w || !w->Checked_)
        return -1;
    return protocol;
}
