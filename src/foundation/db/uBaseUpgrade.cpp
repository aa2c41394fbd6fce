/*
 * Finds out which required structure updates the database lacks and lets the user run them one by
 * one. CheckBaseUpdates compares the required numbers with SCRIPT_HISTORY and leaves the result in
 * BaseUpdateFlags; ShowBaseUpgrade opens the dialog if a flag is still false. Each press of
 * bbUpgrade runs the first listed script on the main session, then on the reserve while mirroring
 * is on, and reads the history again. An update counts as done when the history records it, not
 * merely because its script ran without error.
 */
#include "foundation/db/uBaseUpgrade.h"

#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/DBUtils.h"
#include "foundation/db/OracleBase.h"
#include "foundation/db/md5hash.h"
#include "platform/core/IniFile.h"
#include "platform/db/DbSchema.h"
#include "platform/db/OracleScript.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

// Indexed by update number. True means nothing is left to do: the update is recorded or was not
// asked for.
std::array<bool, BaseUpdateCount> BaseUpdateFlags{};
TfmBaseUpgrade *fmBaseUpgrade = nullptr;

namespace
{

const QString CRLF = QStringLiteral("\r\n");

// Asks SCRIPT_HISTORY for one update; false when the query failed.
bool queryUpdate(TTuvakQuery &q, int number, bool &found)
{
    q.SetVariable(QStringLiteral("pSCRIPT_NAME"), UpdateName(number) + QLatin1Char('%'));
    if (!q.TuvakOpen())
        return false;
    found = !q.Eof();
    q.Close();
    return true;
}

void prepareCheck(TTuvakQuery &q)
{
    q.SetSQLText(QStringLiteral("SELECT 1 FROM SCRIPT_HISTORY WHERE SCRIPT_VERSION LIKE :pSCRIPT_NAME"));
    q.DeclareVariable(QStringLiteral("pSCRIPT_NAME"), otString);
}

// Unlike queryUpdate this wants the exact version, and a failed query reads as "not recorded".
bool UpdateRecordedAs(const QString &version)
{
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT 1 FROM SCRIPT_HISTORY WHERE SCRIPT_VERSION=:V"));
    q.SetVariable(QStringLiteral("V"), version);
    return q.TuvakOpen() && !q.Eof();
}

// A database without any table gets the program's structure at once.
bool createStructureOfEmptyDatabase()
{
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT COUNT(*) N FROM USER_TABLES"));
    // A failed count is treated like a database that has tables: nothing is created unless the
    // count is known to be 0.
    if (!q.TuvakOpen() || q.Eof() || q.FieldAsInteger(QStringLiteral("N")) != 0)
        return false;
    try {
        ApplyMissingSchemaScripts(*FOracleBase->ADatabase);
    } catch (const EOracleError &e) {
        ShowErrorDetails(e.Message(), QStringLiteral("UPDATE_00000"));
        return false;
    }
    // The new structure keeps passwords as digests.
    PasswordsHashed = UpdateRecordedAs(QStringLiteral("SHIFRPSWMD5"));
    // The main database is complete by now, so a failure on the reserve ends mirroring but the
    // result stays true.
    if (MirrorToReserve) {
        try {
            ApplyMissingSchemaScripts(*FOracleBase->BDatabase);
        } catch (const EOracleError &e) {
            MirrorToReserve = false;
            ReportReserveFailure(e.Message(), QStringLiteral("UPDATE_00000"));
        }
    }
    return true;
}

} // namespace

// True when the required updates are all recorded, at once or after the dialog has brought them
// in. False when the check failed or the user gave up.
bool CheckBaseUpdates(const QList<int> &Updates)
{
    if (Updates.isEmpty()) {
        BaseUpdateFlags.fill(true);
        return true;
    }
    // A missing history table is accepted only if the database has no tables at all and the
    // structure could be created. Otherwise the state of the structure is unknown, and the check
    // stops.
    if (!TableExists(QStringLiteral("SCRIPT_HISTORY")) && !createStructureOfEmptyDatabase()) {
        BaseUpdateFlags.fill(false);
        MessageDlgAtMouse(QStringLiteral("Нет истории обновлений структуры базы!") + CRLF +
                              QStringLiteral("Обратитесь к разработчику!"),
                          mtError, {mbOK}, 0);
        return false;
    }
    // Everything starts as done, the required numbers are then marked as lacking, and those found
    // in the history are cleared again. With 3 and 5 required and only 3 recorded, just flag 5
    // stays false.
    BaseUpdateFlags.fill(true);
    for (int n : Updates)
        if (n >= 0 && n < BaseUpdateCount)
            BaseUpdateFlags[size_t(n)] = false;
    TTuvakQuery q;
    prepareCheck(q);
    for (int n : Updates) {
        // Numbers outside the array are ignored, as in the loop above; they would index past its
        // end.
        if (n < 0 || n >= BaseUpdateCount)
            continue;
        bool found = false;
        if (!queryUpdate(q, n, found)) {
            MessageDlgAtMouse(QStringLiteral("Не удалось проверить актуальнось базы!"), mtError, {mbOK}, 0);
            return false;
        }
        if (found)
            BaseUpdateFlags[size_t(n)] = true;
    }
    return ShowBaseUpgrade();
}

// Opens no dialog when nothing is lacking. Otherwise the answer is true only if bbUpgradeClick
// closed the form with mrOk, which it does once no flag is false.
bool ShowBaseUpgrade()
{
    if (std::all_of(BaseUpdateFlags.begin(), BaseUpdateFlags.end(), [](bool f) { return f; }))
        return true;
    TfmBaseUpgrade form;
    form.RefreshScriptList();
    return ExecModal(&form) == mrOk;
}

TfmBaseUpgrade::TfmBaseUpgrade(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmBaseUpgrade"));
    setWindowTitle(QStringLiteral("Обновление структуры БД"));
    Panel1 = new QWidget(this);
    Label1 = new QLabel(Panel1);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setAutoFillBackground(true);
    auto *l1 = new QVBoxLayout(Panel1);
    l1->addWidget(Label1);
    setLabel(QStringLiteral("Необходимо обновить структуру базы данных!"), QString());

    Panel2 = new QWidget(this);
    auto *splitter = new QSplitter(Qt::Horizontal, Panel2);
    ScriptList = new QTreeWidget(splitter);
    ScriptList->setObjectName(QStringLiteral("ScriptList"));
    ScriptList->setColumnCount(1);
    ScriptList->setHeaderLabels({QStringLiteral("Необходимые файлы обновления")});
    ScriptList->setColumnWidth(0, 190);
    ScriptList->setRootIsDecorated(false);
    ScriptList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Memo1 = new QPlainTextEdit(splitter);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *l2 = new QVBoxLayout(Panel2);
    l2->addWidget(splitter);

    Panel3 = new QWidget(this);
    bbUpgrade = new QPushButton(QStringLiteral("Обновить"), Panel3);
    bbUpgrade->setDefault(true);
    bbCancel = new QPushButton(QStringLiteral("Отменить"), Panel3);
    auto *l3 = new QHBoxLayout(Panel3);
    l3->addStretch();
    l3->addWidget(bbUpgrade);
    l3->addWidget(bbCancel);

    auto *main = new QVBoxLayout(this);
    main->addWidget(Panel1);
    main->addWidget(Panel2, 1);
    main->addWidget(Panel3);

    OracleScript1 = new TOracleScript(this);
    OracleScript1->ExitOnError = true;
    // The handler sets FError, which is how runScript learns that a script failed.
    OracleScript1->OnError = [this](TOracleScript *, const QString &) { OracleScript1Error(); };
    OracleScript1->Session = FOracleBase ? FOracleBase->ADatabase : nullptr;

    connect(bbUpgrade, &QPushButton::clicked, this, [this] { bbUpgradeClick(); });
    connect(bbCancel, &QPushButton::clicked, this, [this] { reject(); });
    fmBaseUpgrade = this;
}

TfmBaseUpgrade::~TfmBaseUpgrade()
{
    if (fmBaseUpgrade == this)
        fmBaseUpgrade = nullptr;
}

// An empty color gives the palette's tooltip background. The color shows because the label fills
// its own background.
void TfmBaseUpgrade::setLabel(const QString &text, const QString &color)
{
    Label1->setText(text);
    QPalette p = Label1->palette();
    p.setColor(QPalette::Window, color.isEmpty() ? p.color(QPalette::ToolTipBase) : QColor(color));
    Label1->setPalette(p);
}

// Lists the lacking updates in ascending order, so the top entry, the one bbUpgradeClick runs, has
// the lowest number.
void TfmBaseUpgrade::RefreshScriptList()
{
    ScriptList->clear();
    for (int n = 0; n < BaseUpdateCount; ++n)
        if (!BaseUpdateFlags[size_t(n)])
            new QTreeWidgetItem(ScriptList, {UpdateFileName(n)});
}

// Rolls back the session the script is running on, main or reserve, as runScript set it. Oracle
// commits around structure statements by itself, so only data changes since the last commit are
// undone.
void TfmBaseUpgrade::OracleScript1Error()
{
    if (OracleScript1->Session)
        OracleScript1->Session->Rollback();
    FError = true;
}

// Leaves OracleScript1 on the given session; bbUpgradeClick puts it back to the main one after a
// reserve run. FError is cleared first, so an earlier failure does not count.
bool TfmBaseUpgrade::runScript(TOracleSession *session, const QStringList &lines)
{
    OracleScript1->Session = session;
    OracleScript1->Lines = lines;
    FError = false;
    OracleScript1->Execute();
    return !FError;
}

void TfmBaseUpgrade::bbUpgradeClick()
{
    if (ScriptList->topLevelItemCount() == 0)
        return;
    const QString first = ScriptList->topLevelItem(0)->text(0);
    // Skips seven characters and reads five digits: a name beginning UPDATE_00012 gives 12.
    const int number = first.mid(7, 5).toInt();
    // The program's own script for this update, or a file an administrator picks.
    QStringList lines;
    const TSchemaScript *own = SchemaScriptFor(number);
    if (own) {
        for (const QString &st : SchemaStatements(*own, *FOracleBase->ADatabase))
            lines << st + QLatin1Char(';');
    } else {
        const QString file = getOpenFileName(this, QStringLiteral("Укажите файл обновления"),
                                             ProgramDir + QLatin1Char('/') + first,
                                             QStringLiteral("Файлы SQL (*.sql);;Все файлы (*.*)"));
        // Cancelling the file choice changes nothing; the same update stays first in the list.
        if (file.isEmpty())
            return;
        lines = readAnsiLines(file);
    }
    setLabel(QStringLiteral("Обновление структуры БД"), QString());
    Memo1->clear();
    OracleScript1->Lines.clear();
    FError = false;
    // The main database comes first. If it fails, the reserve is not touched, the output is kept
    // in ScriptError.txt, and the dialog stays open with the list unchanged.
    if (!runScript(FOracleBase->ADatabase, lines)) {
        setLabel(QStringLiteral("Ошибка обновления структуры БД!"), QStringLiteral("red"));
        Memo1->setPlainText(OracleScript1->Output.join(QLatin1Char('\n')));
        writeAnsiLines(ProgramDir + QLatin1String("/ScriptError.txt"), OracleScript1->Output);
        MessageDlgAtMouse(QStringLiteral("Пожалуйста, отправьте разработчику сообщение об ошибке") + CRLF +
                              QStringLiteral("(файл '") + ProgramDir + QStringLiteral("/ScriptError.txt')"),
                          mtInformation, {mbOK}, 0);
        OracleScript1->Session = FOracleBase->ADatabase;
        return;
    }
    Memo1->setPlainText(OracleScript1->Output.join(QLatin1Char('\n')));
    if (MirrorToReserve) {
        QStringList reserveLines = lines;
        // The program's own statements are built for a particular session, so they are made again
        // for the reserve. A picked file is run there with the same lines.
        if (own) {
            reserveLines.clear();
            for (const QString &st : SchemaStatements(*own, *FOracleBase->BDatabase))
                reserveLines << st + QLatin1Char(';');
        }
        // The main database already has the update, so a failure here only ends mirroring; the
        // check below goes on as usual.
        if (!runScript(FOracleBase->BDatabase, reserveLines)) {
            MirrorToReserve = false;
            MessageDlgAtMouse(QStringLiteral("Ошибка обновления структуры БД на резервном сервере!") + CRLF +
                                  QStringLiteral("Переходим на работу с одним сервером.") + CRLF +
                                  QStringLiteral("После завершения необходимо выровнять базы данных!"),
                              mtError, {mbOK}, 0);
        }
        FError = false;
        OracleScript1->Session = FOracleBase->ADatabase;
    }
    // Looks up every update still lacking, not just the one run, since a script may record several
    // or none. One that is not recorded stays in the list and can be run again.
    bool complete = true;
    TTuvakQuery q;
    prepareCheck(q);
    for (int n = 0; n < BaseUpdateCount; ++n) {
        if (BaseUpdateFlags[size_t(n)])
            continue;
        bool found = false;
        if (!queryUpdate(q, n, found)) {
            // A failed query leaves the remaining flags unknown, so the dialog must not close as
            // finished.
            complete = false;
            break;
        }
        if (found)
            BaseUpdateFlags[size_t(n)] = true;
        else
            complete = false;
    }
    RefreshScriptList();
    if (complete) {
        MessageDlgAtMouse(QStringLiteral("Обновление структуры БД успешно завершено."), mtInformation, {mbOK},
                          0);
        done(mrOk);
        return;
    }
    setLabel(QStringLiteral("Обновление структуры БД не завершено.") + CRLF +
                 QStringLiteral("Укажите следующий файл обновления."),
             QStringLiteral("yellow"));
}
