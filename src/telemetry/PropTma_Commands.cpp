// The property frame's commands that act at once: connections, quality
// reset, event sounds, the calculation-task address, allowed kinds and the
// interlocking links.

#include "telemetry/PropTma.h"
#include "telemetry/PropTMAHand.h"

#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/DBUtils.h"
#include "foundation/db/LoginType.h"
#include "foundation/db/OracleBase.h"
#include "platform/core/WholeFile.h"
#include "platform/db/DbHelpers.h"
#include "telemetry/DecimalField.h"
#include "telemetry/FormulaTools.h"
#include "telemetry/MyTransp.h"
#include "telemetry/SoundPlay.h"
#include "telemetry/Strings2List.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <cerrno>

namespace
{

// Separates the lines of the message texts built in this unit.
const QString CRLF = QStringLiteral("\r\n");
// Wording for column 3 of a link row. ChangeLinkState decides from the number under Qt::UserRole
// in column 0 (0 off, 1 on), not from these words.
const QString Off = QStringLiteral("Отключен"), On = QStringLiteral("Включен");

// Runs bound statements and commits; false (reported, rolled back) on an error.
bool execCommitted(const QString &sql, const QVariantMap &vars)
{
    TTuvakQuery q;
    q.SetSQLText(sql);
    // The map keys are the variable names without the colon: "ID" fills :ID. Values are bound, not
    // pasted into the SQL, so a quote inside a typed name can't break the statement.
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
        q.SetVariable(it.key(), it.value());
    return q.TuvakExecSQL(true);
}

// Buttons whose dialogs belong to other parts of the program stay off.
void hook(QWidget *w)
{
    // A disabled button emits no click, so the callers can leave it without a handler.
    w->setEnabled(false);
    w->setProperty("Tag", 65535);
}

} // namespace

// The one shared set of dialog callbacks, created on the first call and returned by reference so
// that start-up code can fill it. buildCommands tests the callbacks once, while it wires the
// buttons; a callback set later doesn't enable buttons of a frame that is already built.
TAddressDialogs &AddressDialogs()
{
    static TAddressDialogs dialogs;
    return dialogs;
}

// Lets the address dialog edit a copy of the field's text and writes it back when the dialog
// returns true; otherwise the field keeps its text. Hard is called without a test, so connect this
// only where Hard is known to be set, as buildCommands does.
void TTMAProp::editHardAddress(QLineEdit *Edit, bool Telecontrol)
{
    // Kind "A", control point "B" and name "C" give the caption "A.  B.  C."
    const QString caption = CBKind->currentText() + QStringLiteral(".  ") + CBCP->currentText() +
                            QStringLiteral(".  ") + ENameTMA->text() + QLatin1Char('.');
    QString address = Edit->text();
    if (AddressDialogs().Hard(caption, address, Telecontrol, FTMA))
        Edit->setText(address);
}

// Opens the property dialog on its TSChange page and passes the hand-input value through a
// temporary record: F_HandVal goes in before the dialog and is read back after it, whatever
// ExecModal returns.
void TTMAProp::sbHandInputClick()
{
    TLVRec rec;
    rec.TMA = FTMA;
    rec.TMAI = EIntegral->text().trimmed();
    rec.F_Hand = F_HandVal;
    TFPropTMA dlg(this);
    // The dialog holds a bare pointer to rec. As rec is declared before dlg it is destroyed after
    // it, so the pointer stays valid for the dialog's whole life; keep that order.
    dlg.SelLVData = &rec;
    dlg.PCProp->setCurrentWidget(dlg.TSChange);
    ExecModal(&dlg);
    F_HandVal = rec.F_Hand;
    ShowHandMode();
}

// Wires the frame's widgets to their handlers. Run it once per frame: a second run would connect
// everything again and each click would act twice. Giving this as the context object ends the
// connections when the frame is destroyed.
void TTMAProp::buildCommands()
{
    connect(Button9, &QPushButton::clicked, this, [this] { Button9Click(); });
    connect(Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
    connect(Button11, &QPushButton::clicked, this, [this] { Button11Click(); });
    // Both reset buttons share one handler; the flag chooses between this parameter and the whole
    // control point.
    connect(sbResetQuality, &QPushButton::clicked, this, [this] { sbResetQualityClick(false); });
    connect(sbResetQualityCP, &QPushButton::clicked, this, [this] { sbResetQualityClick(true); });
    // The alarm code is read at the click, so the button plays the sound selected at that moment
    // and not the one selected while wiring.
    connect(PlayBtn1, &QToolButton::clicked, this, [this] { My_Play(CBOn->currentData().toInt()); });
    connect(PlayBtn2, &QToolButton::clicked, this, [this] { My_Play(CBOff->currentData().toInt()); });
    for (QToolButton *b : {StopBtn1, StopBtn2})
        connect(b, &QToolButton::clicked, this, [] { StopWav(); });
    connect(RecordBtn1, &QToolButton::clicked, this, [this] { RecordSound(CBOn->currentData().toInt()); });
    connect(RecordBtn2, &QToolButton::clicked, this, [this] { RecordSound(CBOff->currentData().toInt()); });
    connect(BBSave, &QPushButton::clicked, this, [this] { BBSaveClick(); });
    connect(BBSaveRefr, &QPushButton::clicked, this, [this] { BBSaveRefrClick(); });
    connect(sbTalbor, &QToolButton::clicked, this, [this] { sbTalborClick(); });
    // The same kind code, -20, is what AddLink passes to PickParameter, so the kinds edited here
    // and the parameters offered for a link go by one code; change both together.
    connect(tbSetKind8, &QToolButton::clicked, this,
            [] { EditTagKinds({{QStringLiteral("Участвуют в блокировках"), -20}}); });
    // The address dialogs when start-up has set them.
    connect(sbHandInput, &QPushButton::clicked, this, [this] { sbHandInputClick(); });
    if (AddressDialogs().Hard) {
        connect(sbHardTMA, &QToolButton::clicked, this, [this] { editHardAddress(EHard, false); });
        connect(sbTUAddress, &QToolButton::clicked, this, [this] { editHardAddress(ETu, true); });
        // Only the first five retransmission groups have an address to build.
        for (size_t i = 0; i < Retr.size(); ++i)
            if (i < 5)
                connect(Retr[i].sbRetr, &QToolButton::clicked, this,
                        [this, i] { editHardAddress(Retr[i].eRetr, false); });
    } else {
        for (QWidget *w : std::initializer_list<QWidget *>{sbHardTMA, sbTUAddress})
            hook(w);
        for (TRetrGroup &g : Retr)
            hook(g.sbRetr);
    }
    // Tested apart from Hard, since either callback may be set without the other.
    if (AddressDialogs().KvitOut)
        connect(sbKvitOut, &QToolButton::clicked, this, [this] {
            QString address = EKvitOut->text();
            if (AddressDialogs().KvitOut(FTMA, address))
                EKvitOut->setText(address);
        });
    else
        hook(sbKvitOut);
    // Index 0 is the "off" list and 1 the "on" list. The tool button arrays tbNotTransp8, tbAdd8,
    // tbDel8 and tbEdit8 follow the same order, and updateLinkTools repeats it.
    const std::array<QTreeWidget *, 2> lists{OffLinkList, OnLinkList};
    for (size_t i = 0; i < 2; ++i) {
        // A local copy of the pointer, so that each lambda captures its own list by value and
        // doesn't refer to the loop variables or the local array after this method has ended.
        QTreeWidget *list = lists[i];
        connect(tbNotTransp8[i], &QToolButton::clicked, this, [this, list] { NotTranspLink(list); });
        connect(tbAdd8[i], &QToolButton::clicked, this, [this, list] { AddLink(list); });
        connect(tbDel8[i], &QToolButton::clicked, this, [this, list] { DelLink(list); });
        connect(tbEdit8[i], &QToolButton::clicked, this, [this, list] { ChangeLinkState(list); });
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { updateLinkTools(); });
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        // The menu is built afresh for each request and lives on the stack; exec blocks until it
        // closes, so the actions exist as long as they are needed. Adding is possible on an empty
        // list, while the other three actions need a current row.
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint &p) {
            QMenu m;
            m.addAction(QStringLiteral("Добавить связь"), this, [this, list] { AddLink(list); })
                ->setObjectName(QStringLiteral("miAddLink"));
            const bool sel = list->currentItem() != nullptr;
            QAction *del = m.addAction(QStringLiteral("Удалить связь"), this, [this, list] { DelLink(list); });
            QAction *ch = m.addAction(QStringLiteral("Изменить состояние"), this, [this, list] { ChangeLinkState(list); });
            QAction *nt =
                m.addAction(QStringLiteral("Без транспаранта"), this, [this, list] { NotTranspLink(list); });
            nt->setObjectName(QStringLiteral("miNotTransp"));
            del->setEnabled(sel);
            ch->setEnabled(sel);
            nt->setEnabled(sel);
            // For a scroll area such as a tree widget Qt reports the position in viewport
            // coordinates. Mapping from the list itself would shift the menu by the height of the
            // header.
            m.exec(list->viewport()->mapToGlobal(p));
        });
    }
    // No selection signal has arrived yet, so the buttons get their first state here.
    updateLinkTools();

    // Number fields take only numbers, typed or pasted.
    for (QLineEdit *e : {EHardMin, EHardMax, EMax, EMin, EPrice, EOffset, EVal, EUMin, EUMax, EDeltaTime,
                         EMinRetr, EMaxRetr})
        SetDecimalField(e);
    for (const TRetrGroup &g : Retr)
        for (QLineEdit *e : {g.EHardMinRetr, g.EHardMaxRetr})
            SetDecimalField(e);
    // Fields prepare the values the save writes as they are left.
    for (QLineEdit *e : {EHardMin, EHardMax, EMax, EMin})
        connect(e, &QLineEdit::editingFinished, this, [this] { ToQuantumExit(); });
    for (QLineEdit *e : {EPrice, EOffset, EVal})
        connect(e, &QLineEdit::editingFinished, this, [this] { ToMinMaxExit(); });
    // The tooltip is read when the field is left, so EditFloatExit gets the text that is current
    // then.
    for (QLineEdit *e : {EUMin, EUMax})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { EditFloatExit(e, e->toolTip()); });
    for (QLineEdit *e : {ME_Day_Interval, ME_Time_Interval})
        connect(e, &QLineEdit::editingFinished, this, [this] { ME_Time_IntervalExit(); });
    for (QLineEdit *e : {ME_Date_Begin, ME_Date_, ME_Date_End, ME_Count_On_Off, ME_Max_On_Off})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { MetrologyExit(e); });
    // This signal also fires when code changes the selection, not just the user, so CBOnOffChange
    // runs while the boxes are being filled too.
    connect(CBOn, &QComboBox::currentIndexChanged, this, [this] { CBOnOffChange(); });
    connect(CBOff, &QComboBox::currentIndexChanged, this, [this] { CBOnOffChange(); });
    // Unlike toggled, clicked stays silent when code sets the check box, so loading a parameter
    // doesn't run CBAddInfoClick.
    connect(CBAddInfo, &QCheckBox::clicked, this, [this](bool on) { CBAddInfoClick(on); });
    // The palette belongs to the formula page; moving to another page closes it.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() != TSBalans)
            CloseFormulaPalette();
    });
}

// ------------------------------------------------------------ connections

void TTMAProp::Button9Click()
{
    // Adds a connection under the selected object. Without a selected object, or when the name
    // prompt is cancelled, nothing is touched.
    QString name;
    if (CBObject->currentIndex() < 0 ||
        !InputQuery(QStringLiteral("Новое присоединение"), QStringLiteral("Название присоединения:"), name))
        return;
    TOracleSession *s = FOracleBase->ADatabase;
    qint64 id = 0;
    try {
        // Numbers come from a sequence; one that fell behind the table catches up.
        id = NextSequenceValue(*s, QStringLiteral("S_NAME_OBJECT"));
        TTuvakQuery m;
        m.SetSQLText(QStringLiteral("SELECT MAX(ID_OBJECT) M FROM NAME_OBJECT"));
        m.Execute();
        // MAX over an empty table is one NULL row, which counts as 0, so a first positive sequence
        // number is accepted.
        const qint64 top = m.Eof() || m.Field(0).IsNull() ? 0 : m.Field(0).AsInteger();
        // Example: the table's largest number is 120 and the sequence gives 118. The sequence is
        // restarted at 121 and asked again, so the insert doesn't collide with an existing row.
        // With 121 or more from the start this step is skipped.
        if (id <= top) {
            RestartSequence(*s, QStringLiteral("S_NAME_OBJECT"), top + 1);
            id = NextSequenceValue(*s, QStringLiteral("S_NAME_OBJECT"));
        }
    } catch (const std::exception &e) {
        // Without a number there is nothing to insert, so the method ends before the INSERT.
        ShowErrorDetails(ExceptionText(e), QStringLiteral("S_NAME_OBJECT"));
        return;
    }
    // ObjConnect takes the new number after a committed insert; on a failed one it keeps its
    // former value. It is set before CBObjectChange runs, the same order as in Button11Click.
    if (execCommitted(QStringLiteral("INSERT INTO NAME_OBJECT (ID_OBJECT, NAME, CP) VALUES (:ID, :NAME, :CP)"),
                      {{QStringLiteral("ID"), id}, {QStringLiteral("NAME"), name},
                       {QStringLiteral("CP"), CBObject->currentData()}}))
        ObjConnect = QString::number(id);
    CBObjectChange();
}

// Deletes the selected connection after a confirmation that shows its number and name.
// CBObjectChange runs whether or not the delete succeeded.
void TTMAProp::Button10Click()
{
    if (CBConnect->currentIndex() < 0)
        return;
    const QString id = CBConnect->currentData().toString();
    if (MessageDlgAtMouse(QStringLiteral("Вы действительно хотите удалить") + CRLF + id + QLatin1Char(' ') +
                              CBConnect->currentText() + QLatin1Char('?'),
                          mtWarning, {mbYes, mbNo}, 0) != mrYes)
        return;
    execCommitted(QStringLiteral("DELETE FROM NAME_OBJECT WHERE ID_OBJECT = :ID"), {{QStringLiteral("ID"), id}});
    CBObjectChange();
}

// Renames the selected connection; the prompt starts with its present name. The row's CP is
// rewritten as well, from the object now selected in CBObject.
void TTMAProp::Button11Click()
{
    if (CBConnect->currentIndex() < 0)
        return;
    QString name = CBConnect->currentText();
    if (!InputQuery(QStringLiteral("Новое присоединение"), QStringLiteral("Название присоединения:"), name))
        return;
    ObjConnect = CBConnect->currentData().toString();
    execCommitted(QStringLiteral("UPDATE NAME_OBJECT SET NAME = :NAME, CP = :CP WHERE ID_OBJECT = :ID"),
                  {{QStringLiteral("NAME"), name}, {QStringLiteral("CP"), CBObject->currentData()},
                   {QStringLiteral("ID"), ObjConnect}});
    CBObjectChange();
}

// ------------------------------------------------------------ quality

void TTMAProp::sbResetQualityClick(bool ByCP)
{
    // Every parameter of a control point at once is the administrator's.
    if (ByCP && !UserIsAdmin) {
        // The check comes before any database work, so a refused user changes nothing.
        MessageDlgAtMouse(QStringLiteral("Сброс недостоверности по КП доступен только администратору!"), mtError,
                          {mbOK}, 0);
        return;
    }
    if (ByCP && CBCP->currentIndex() < 0)
        return;
    // One of the two updates runs and commits by itself: all rows of the selected control point,
    // or the row whose address is in ETMA.
    const bool ok = ByCP ? execCommitted(QStringLiteral("UPDATE MAIN SET QUALITY = 0 WHERE CP = :CP"),
                                         {{QStringLiteral("CP"), CBCP->currentData()}})
                         : execCommitted(QStringLiteral("UPDATE MAIN SET QUALITY = 0 WHERE TMA = :TMA"),
                                         {{QStringLiteral("TMA"), ETMA->text()}});
    // execCommitted has already reported the error and rolled back, so the property isn't reopened
    // and REPL_INI isn't touched for a change that didn't happen.
    if (!ok)
        return;
    // Called with the same address and tab number, so the user stays on the parameter and page
    // being viewed.
    SMPropertyClick(ETMA->text(), Tab_Num);
    TouchTableTime(QStringLiteral("REPL_INI"));
}

// ------------------------------------------------------------ sounds

void TTMAProp::My_Play(int Alarm)
{
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT MESSEG_ FROM ALARM WHERE CODE_ = :CODE"));
    q.SetVariable(QStringLiteral("CODE"), Alarm);
    if (!q.TuvakOpen())
        return;
    if (!q.Eof()) {
        // Playback is stopped before the buffer is replaced, because a sound still playing could
        // be reading msSound. The bytes are kept in a member so that they outlive this call.
        StopWav();
        msSound = q.Field(0).IsNull() ? QByteArray() : q.Field(0).Value().toByteArray();
    }
    // A NULL sound has become an empty array and ends in the same message as data that PlayWav
    // refuses.
    if (msSound.isEmpty() || !PlayWav(msSound))
        ShowMessageAtMouse(QStringLiteral("Не могу проиграть !"));
}

// Puts a WAV file into the ALARM row of the given code. Reading, size and format are checked
// before the database is touched, so a rejected file leaves the stored sound as it was. True means
// stored and committed, even if the playback that follows fails.
bool TTMAProp::StoreSound(int Alarm, const QString &File)
{
    // The size is the read's: a file is never stored cut.
    QByteArray data;
    QString why;
    const TReadOutcome read = readFileWhole(File, data, &why);
    if (read != TReadOutcome::Read) {
        // For a missing file the reason comes from the system's ENOENT text; for other failures it
        // is the one the read put into why.
        ShowMessageAtMouse(QStringLiteral("Не могу прочитать файл ") + File + CRLF +
                           (read == TReadOutcome::Missing ? systemErrorText(ENOENT) : why));
        return false;
    }
    // The limit itself is excluded: a file of exactly MaxSoundBytes is refused.
    if (data.size() >= MaxSoundBytes) {
        ShowMessageAtMouse(QStringLiteral("Размер звукового файла должен быть меньше 1 мегабайта!!"));
        return false;
    }
    if (!IsWavData(data)) {
        ShowMessageAtMouse(QStringLiteral("Файл не является звуковым файлом WAV!"));
        return false;
    }
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("UPDATE ALARM SET MESSEG_ = :MESSEG_ WHERE CODE_ = :CODE"));
    q.SetVariable(QStringLiteral("MESSEG_"), data);
    q.SetVariable(QStringLiteral("CODE"), Alarm);
    // The commit is inside the try, so a failed commit is rolled back and reported just like a
    // failed update.
    try {
        q.Execute();
        FOracleBase->Commit_();
    } catch (const std::exception &e) {
        FOracleBase->Rollback_();
        ShowErrorDetails(QStringLiteral("Звук не сохранён!"), ExceptionText(e) + QStringLiteral("\n\r") + q.SQLText());
        return false;
    }
    // My_Play reads the sound back from the table, so the user hears what was stored and not the
    // file's bytes.
    My_Play(Alarm);
    return true;
}

// Takes the sound from an existing WAV file picked by the user; nothing is recorded from a device.
// An empty name means the choice was cancelled.
void TTMAProp::RecordSound(int Alarm)
{
    const QString file = getOpenFileName(this, QString(), QString(), QStringLiteral("Звуковые файлы (*.wav)"));
    if (!file.isEmpty())
        StoreSound(Alarm, file);
}

// ------------------------------------------------------------ calculation task

void TTMAProp::sbTalborClick()
{
    TTuvakQuery t;
    t.SetSQLText(QStringLiteral("SELECT ID_TYPE FROM NAME_KND WHERE KIND = :KIND"));
    t.SetVariable(QStringLiteral("KIND"), CodeOf(CBKind));
    // -1 stands for a kind that wasn't found or a query that failed. It passes the test below;
    // types 2 and above are refused.
    const int type = t.TuvakOpen() && !t.Eof() ? t.FieldAsInteger(QStringLiteral("ID_TYPE")) : -1;
    if (type >= 2) {
        MessageDlgAtMouse(QStringLiteral("Для выбранного вида сигналов") + CRLF +
                              QStringLiteral("связь с расчетной задачей не возможна!"),
                          mtError, {mbOK}, 0);
        return;
    }
    // Limits a search to addresses whose parameters have the same type, so one H_TMA may be in use
    // once for each type without counting as taken.
    const QString sameType = QStringLiteral(
        "TMA IN (SELECT TMA FROM MAIN WHERE KIND IN (SELECT KIND FROM NAME_KND WHERE ID_TYPE = :TYPE))");
    TTuvakQuery q;
    // Set once for both statements below, as each contains :TYPE through sameType.
    q.SetVariable(QStringLiteral("TYPE"), type);
    // A filled field is checked for a clash; an empty one gets a suggested address further down.
    if (!ETalbor->text().trimmed().isEmpty()) {
        // The parameter's own row is left out, so checking an address it already holds gives no
        // warning.
        q.SetSQLText(QStringLiteral("SELECT COUNT(*) CNT FROM TALBOR_TMA WHERE NOT TMA = :TMA AND H_TMA = :H AND ") +
                     sameType);
        q.SetVariable(QStringLiteral("TMA"), ETMA->text());
        q.SetVariable(QStringLiteral("H"), ETalbor->text().trimmed());
        if (q.TuvakOpen() && !q.Eof() && q.FieldAsInteger(QStringLiteral("CNT")) >= 1)
            MessageDlgAtMouse(QStringLiteral("Внимание! Выбранный адрес занят!"), mtWarning, {mbOK}, 0);
        // The clash is a warning: the typed address stays in the field.
        return;
    }
    // With 40 as the largest address in use the field gets 41. With no rows of this type MAX is
    // NULL, NULL + 1 is NULL too, and the field stays empty.
    q.SetSQLText(QStringLiteral("SELECT MAX(H_TMA) + 1 H_TMA_N FROM TALBOR_TMA WHERE ") + sameType);
    if (q.TuvakOpen() && !q.Eof() && !q.Field(0).IsNull())
        ETalbor->setText(q.Field(0).AsString());
}

// ------------------------------------------------------------ interlocking links

void TTMAProp::updateLinkTools()
{
    const std::array<QTreeWidget *, 2> lists{OffLinkList, OnLinkList};
    for (size_t i = 0; i < 2; ++i) {
        // Qt keeps the current item and the selection apart: a row can stay current after it has
        // been deselected. Both are required, so the buttons go off when nothing is highlighted.
        const bool sel = lists[i]->currentItem() != nullptr && !lists[i]->selectedItems().isEmpty();
        tbDel8[i]->setEnabled(sel);
        tbEdit8[i]->setEnabled(sel);
        tbNotTransp8[i]->setEnabled(sel);
    }
}

// Adds a link row in state "off". Column 0 shows the address and carries the state number under
// Qt::UserRole, columns 1 and 2 hold the kind and the control point with the parameter's name, and
// column 3 shows the state and carries a marker, 0 here and -2 after NotTranspLink.
void TTMAProp::AddLink(QTreeWidget *List)
{
    QString tma, name;
    if (!PickParameter || !PickParameter(QStringLiteral("-20"), QString(), tma, name))
        return;
    TTuvakQuery q;
    // LEFT JOIN keeps a parameter whose kind or control point has no name row; an inner join would
    // make it impossible to add.
    q.SetSQLText(QStringLiteral("SELECT NAME_KND.NAME KND, NAME_CP.NAME NCP, MAIN.NAME NM FROM MAIN "
                                "LEFT JOIN NAME_KND ON NAME_KND.KIND = MAIN.KIND LEFT JOIN NAME_CP ON NAME_CP.CP = "
                                "MAIN.CP WHERE MAIN.TMA = :TMA"));
    q.SetVariable(QStringLiteral("TMA"), tma);
    if (!q.TuvakOpen() || q.Eof())
        return;
    // The constructor appends the item to the list, which then owns it.
    auto *item = new QTreeWidgetItem(List);
    item->setText(0, tma);
    item->setData(0, Qt::UserRole, 0);
    item->setText(1, q.Field(QStringLiteral("KND")).AsString());
    item->setText(2, q.Field(QStringLiteral("NCP")).AsString() + QLatin1Char(' ') + q.Field(QStringLiteral("NM")).AsString());
    item->setText(3, Off);
    item->setData(3, Qt::UserRole, 0);
    // Set after the row is really there; a cancelled choice or an unknown address leaves the flag
    // alone.
    FModifyValidStates = true;
    updateLinkTools();
}

void TTMAProp::DelLink(QTreeWidget *List)
{
    if (QTreeWidgetItem *i = List->currentItem()) {
        // Deleting the item also takes it out of its tree, so no separate removal is needed.
        delete i;
        FModifyValidStates = true;
    }
    updateLinkTools();
}

// Switches the current row between off and on. State 0 becomes 1 and any other number becomes 0: a
// row with tag 7 from NotTranspLink first goes to "off" and at the next call to "on".
void TTMAProp::ChangeLinkState(QTreeWidget *List)
{
    QTreeWidgetItem *i = List->currentItem();
    if (!i)
        return;
    // Clears the -2 marker that NotTranspLink may have left, as column 0 is about to hold a plain
    // 0 or 1 again.
    i->setData(3, Qt::UserRole, 0);
    const bool on = i->data(0, Qt::UserRole).toInt() == 0;
    i->setData(0, Qt::UserRole, on ? 1 : 0);
    i->setText(3, on ? On : Off);
    FModifyValidStates = true;
}

// Gives the current row a tag chosen from the palette instead of an on/off state.
void TTMAProp::NotTranspLink(QTreeWidget *List)
{
    QTreeWidgetItem *i = List->currentItem();
    if (!i)
        return;
    TFMyTransp palette(this);
    ExecModal(&palette);
    // The cancel button still down: nothing was chosen.
    if (!palette.TransparSelect())
        return;
    i->setData(0, Qt::UserRole, palette.Transpar_Tag);
    i->setText(3, QStringLiteral("Без трансп. '") + palette.Transpar_Hint + QLatin1Char('\''));
    // The marker tells that the number in column 0 is a palette tag. Without it tag 1 would look
    // the same as state "on".
    i->setData(3, Qt::UserRole, -2);
    FModifyValidStates = true;
}
