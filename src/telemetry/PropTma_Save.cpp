// The save of the property frame: every table of the parameter written in
// one transaction, which a failing step rolls back whole, naming itself; and
// the field handlers that prepare the values.

#include "telemetry/PropTma.h"

#include "foundation/GridRoutines.h"

#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/DBUtils.h"
#include "foundation/db/OracleBase.h"
#include "foundation/vexUtils.h"
#include "platform/db/DbHelpers.h"
#include "telemetry/CheckTree.h"
#include "telemetry/DecimalField.h"
#include "telemetry/PassportPage.h"
#include "telemetry/TmaLock.h"
#include "telemetry/uExtCheckTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace
{

// A step's failure already reported (by a wrapper of its own).
struct EReported {
};

// A date typed as dd.mm.yyyy; null for another shape or an impossible date.
QDate dmyDate(const QString &t)
{
    // The pattern settles the shape and fromString settles the calendar: 1.2.2024 fails the first,
    // 31.02.2024 passes it and fails the second. Both come back as an invalid QDate, so callers
    // need just isValid().
    static const QRegularExpression re(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d\\d\\d$"));
    return re.match(t.trimmed()).hasMatch() ? QDate::fromString(t.trimmed(), QStringLiteral("dd.MM.yyyy")) : QDate();
}

// Fields were checked before the save: a text that is no number stores none.
QVariant numberOrNull(const QLineEdit *e)
{
    // The null carries the Double type, so the statement binds a numeric NULL rather than an
    // untyped value. A blank field ends up here too, because EditFloatExit lets blanks through.
    const auto v = ReadDecimal(e->text());
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

// Turns the comma-separated text of a check tree into plain values: "'A1', 'B2',," gives A1 and
// B2. Blank pieces are dropped, both by the split and after trimming and unquoting, so the callers
// run no insert for an empty key.
QStringList listOf(QString checked)
{
    QStringList out;
    for (QString s : checked.split(u',', Qt::SkipEmptyParts)) {
        s = s.trimmed();
        // The size test matters for a piece that is one lone quote: it both starts and ends with
        // the quote character, yet there is no pair to strip.
        if (s.startsWith(u'\'') && s.endsWith(u'\'') && s.size() >= 2)
            s = s.mid(1, s.size() - 2);
        if (!s.isEmpty())
            out << s;
    }
    return out;
}

} // namespace

// Shared check for a numeric field. A blank field counts as correct, so a caller that needs a
// value has to test for that itself. The comma is turned into a point in the field as well, so
// what the user sees is the text that later gets parsed.
bool TTMAProp::EditFloatExit(QLineEdit *E, const QString &Caption)
{
    QString t = E->text();
    t.replace(u',', u'.');
    // Writing back just on a difference avoids a needless textChanged and keeps the cursor where
    // it was.
    if (t != E->text())
        E->setText(t);
    if (t.trimmed().isEmpty())
        return true;
    const bool ok = ReadDecimal(t).has_value();
    if (!ok) {
        MessageDlgAtMouse(QStringLiteral("Поле \"%1\": \"%2\" не является числом!").arg(Caption, t), mtError, {mbOK},
                          0);
        // Focus goes back after the box has closed, so the user lands on the field that the
        // message named.
        E->setFocus();
    }
    return ok;
}

// Derives price and offset from the two scales; ToMinMaxExit goes the other way. The first field
// that fails its check stops the whole calculation, so the user gets one message at a time and the
// derived fields keep their old text.
void TTMAProp::ToQuantumExit()
{
    for (const auto &f : {std::pair{EHardMin, "Квант шкала: минимум"}, std::pair{EHardMax, "Квант шкала: максимум"},
                          std::pair{EMax, "Физ шкала: максимум"}, std::pair{EMin, "Физ шкала: минимум"}})
        if (!EditFloatExit(f.first, QString::fromUtf8(f.second)))
            return;
    // For TI there is no scale to compute: the EMin field holds the price itself, and the offset
    // is fixed at 0. ToMinMaxExit copies the price back into EMin, so the two branches have to
    // change together.
    if (TypeTMA == TTypeTMA::TI) {
        EPrice->setText(EMin->text());
        EOffset->setText(QStringLiteral("0"));
        return;
    }
    if (TypeTMA != TTypeTMA::TIT)
        return;
    const double hmin = DecimalOr0(EHardMin), hmax = DecimalOr0(EHardMax);
    const auto s = TitScale(hmin, hmax, DecimalOr0(EMin), DecimalOr0(EMax), DecimalOr0(EQuantum));
    // An empty result means that no scale exists for these limits. EPrice, EOffset and EVal are
    // left untouched, and the focus moves to the upper quantum limit so that it can be corrected.
    if (!s) {
        MessageDlgAtMouse(QStringLiteral("В квантовой шкале MIN значение не может равняться MAX.! "), mtError, {mbOK}, 0);
        EHardMax->setFocus();
        return;
    }
    EPrice->setText(FloatToStrNoExp(s->Price));
    EOffset->setText(FloatToStrNoExp(s->Offset));
    EVal->setText(FloatToStrNoExp(s->Value));
}

// Derives the physical limits from price and offset, the reverse of ToQuantumExit. The four source
// fields are checked first, and one bad field leaves the limits as they were.
void TTMAProp::ToMinMaxExit()
{
    for (const auto &f : {std::pair{EHardMax, "Квант шкала: максимум"}, std::pair{EHardMin, "Квант шкала: минимум"},
                          std::pair{EPrice, "Цена"}, std::pair{EOffset, "Смещение"}})
        if (!EditFloatExit(f.first, QString::fromUtf8(f.second)))
            return;
    const double price = DecimalOr0(EPrice), offset = DecimalOr0(EOffset);
    // Linear scale: physical = offset + quantum * price. With offset 10, price 0.5 and quantum
    // limits 0 and 250, the minimum becomes 10 and the maximum 10 + 125 = 135.
    if (TypeTMA == TTypeTMA::TIT || TypeTMA == TTypeTMA::None) {
        EMax->setText(FloatToStrNoExp(offset + DecimalOr0(EHardMax) * price));
        EMin->setText(FloatToStrNoExp(offset + DecimalOr0(EHardMin) * price));
    } else if (TypeTMA == TTypeTMA::TI) {
        EMin->setText(EPrice->text());
        EMax->setText(QStringLiteral("0"));
    }
}

// Shows the play, stop and record buttons of a state when its combo box stands on positions 3 to
// 5. The test goes by position, not by code, so reordering the entries of CBOn or CBOff would
// break it. Nothing selected is index -1 and hides the buttons.
void TTMAProp::CBOnOffChange()
{
    // isHidden() reports an explicit hide of the save button. isVisible() would also be false
    // while the frame itself is not on screen yet, and the record buttons would then stay hidden
    // for a user who may save.
    const bool on = CBOn->currentIndex() >= 3 && CBOn->currentIndex() <= 5,
               off = CBOff->currentIndex() >= 3 && CBOff->currentIndex() <= 5, save = !BBSave->isHidden();
    PlayBtn1->setVisible(on);
    StopBtn1->setVisible(on);
    RecordBtn1->setVisible(on && save);
    PlayBtn2->setVisible(off);
    StopBtn2->setVisible(off);
    RecordBtn2->setVisible(off && save);
}

// Adds or deletes the TRANS row of the parameter at once, in a transaction of its own and apart
// from Save. The row has to exist before Save can fill it, because the transformer step there runs
// an UPDATE and inserts nothing.
void TTMAProp::CBAddInfoClick(bool Checked)
{
    const QString who = CBObject->currentText() + QLatin1Char('/') + ENameTMA->text() + QStringLiteral(" ?");
    const QString question = Checked ? QStringLiteral("Добавить хранение дополнительной информации\n\rдля ") + who
                                     : QStringLiteral("Удалить дополнительную информацию\n\rдля ") + who;
    if (MessageDlgAtMouse(question, mtConfirmation, {mbYes, mbNo}, 0) != mrYes) {
        // The click has already changed the box, so a refusal has to turn it back. The blocker
        // keeps that correction from sending signals, which could otherwise bring the same
        // question up again.
        const QSignalBlocker b(CBAddInfo);
        CBAddInfo->setChecked(!Checked);
        return;
    }
    TTuvakQuery q;
    q.SetSQLText(Checked ? QStringLiteral("INSERT INTO TRANS (TMA, S_NOM, U_1) VALUES (:TMA, 1, 1)")
                         : QStringLiteral("DELETE FROM TRANS WHERE TMA = :TMA"));
    q.SetVariable(QStringLiteral("TMA"), ETMA->text());
    try {
        q.Execute();
        FOracleBase->Commit_();
        // The panel follows the box after the commit, so a failed statement leaves it as it was,
        // in line with the check mark restored in the handler below.
        Panel6->setVisible(Checked);
    } catch (const std::exception &e) {
        FOracleBase->Rollback_();
        ShowErrorDetails(QStringLiteral("Не могу ") + question, ExceptionText(e) + QStringLiteral("\n\r") + q.SQLText());
        const QSignalBlocker b(CBAddInfo);
        CBAddInfo->setChecked(!Checked);
    }
}

namespace
{
// The service time is kept as a date of the first years: days, months and
// years, each counted from 1, after 01.01.01.
const QDate ServiceTimeOrigin(2001, 1, 1);
} // namespace

// Writes the span between two dates as dd.mm.yy, with days and months counted from 0. From
// 01.03.2024 to 15.04.2024 is 45 days; 45 days after the origin is 15.02.2001, which gives
// "14.01.00". Equal dates give "00.00.00". An invalid date or an end before the beginning gives an
// empty text.
QString ServiceTimeText(const QDate &Begin, const QDate &End)
{
    if (!Begin.isValid() || !End.isValid() || End < Begin)
        return QString();
    // The span D = End - Begin + 1 days is written as the date D - 1 days after
    // the origin, so that reading it back gives End again.
    const QDate d = ServiceTimeOrigin.addDays(Begin.daysTo(End));
    // The parts come from the calendar of the origin years, not from that of Begin. From
    // 10.01.2020 to 10.01.2021 is 366 days, because 2020 is a leap year, and the text is
    // "01.00.01": one year and one day.
    const int years = d.year() - ServiceTimeOrigin.year();
    // The year part has two digits, and ServiceTimeEnd accepts exactly two, so a longer span could
    // not be read back.
    if (years > 99)
        return QString();
    return QStringLiteral("%1.%2.%3")
        .arg(d.day() - 1, 2, 10, QLatin1Char('0'))
        .arg(d.month() - 1, 2, 10, QLatin1Char('0'))
        .arg(years, 2, 10, QLatin1Char('0'));
}

// Reverse of ServiceTimeText: rebuilds the date after the origin and adds its distance in days to
// Begin. "14.01.00" becomes 15.02.2001, 45 days, so 01.03.2024 leads to 15.04.2024. An invalid
// Begin or a text of another shape gives a null date.
QDate ServiceTimeEnd(const QDate &Begin, const QString &Text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d\\d)\\.(\\d\\d)\\.(\\d\\d)$"));
    const auto m = re.match(Text.trimmed());
    if (!Begin.isValid() || !m.hasMatch())
        return QDate();
    // Days and months are stored from 0, while QDate counts them from 1, hence the two additions.
    // They mirror the subtractions in ServiceTimeText and have to stay in step with them.
    const QDate d(ServiceTimeOrigin.year() + m.captured(3).toInt(), m.captured(2).toInt() + 1,
                  m.captured(1).toInt() + 1);
    // The pattern admits digits that make no date: "00.12.00" asks for month 13 and "30.01.00" for
    // 31 February. QDate marks both as invalid.
    if (!d.isValid())
        return QDate();
    return Begin.addDays(ServiceTimeOrigin.daysTo(d));
}

void TTMAProp::MetrologyExit(QLineEdit *E)
{
    // The complaint is limited to text that already has the form of a date. A blank or half-filled
    // field passes without a message and counts as no date in the steps below.
    if ((E == ME_Date_Begin || E == ME_Date_End) && IsDateStrDMY(E->text().trimmed()) &&
        !dmyDate(E->text()).isValid()) {
        MessageDlgAtMouse(E == ME_Date_Begin ? QStringLiteral("Неверная Дата Установки Датчика !")
                                             : QStringLiteral("Неверная Дата Поверки Датчика !"),
                          mtError, {mbOK}, 0);
        E->setFocus();
        return;
    }
    // The service time and the verification date follow each other: leaving
    // the verification date gives the time, a typed time gives the date.
    const QDate installed = dmyDate(ME_Date_Begin->text());
    // Both dates must be valid, otherwise the service time is left alone. A verification date
    // before the installation gives an empty text, which clears the service time field.
    if (E == ME_Date_End && installed.isValid() && dmyDate(ME_Date_End->text()).isValid())
        ME_Date_->setText(ServiceTimeText(installed, dmyDate(ME_Date_End->text())));
    if (E == ME_Date_) {
        // Without an installation date, or with a service time that cannot be read, the result is
        // null and the verification date stays as typed.
        const QDate verified = ServiceTimeEnd(installed, ME_Date_->text());
        if (verified.isValid())
            ME_Date_End->setText(verified.toString(QStringLiteral("dd.MM.yyyy")));
    }
    // The marks are refreshed last because the verification date may just have been rewritten from
    // the service time.
    MarkVerificationDate();
    MarkOperationCount();
}

namespace
{
void markRed(QLineEdit *E, bool Red)
{
    E->setStyleSheet(Red ? QStringLiteral("background: red; color: white") : QString());
}
} // namespace

// Red means that the verification date has passed. The comparison is strict, so the current day is
// still unmarked; a blank or unreadable date removes the mark.
bool TTMAProp::MarkVerificationDate()
{
    const QDate end = dmyDate(ME_Date_End->text());
    const bool red = end.isValid() && end < QDate::currentDate();
    markRed(ME_Date_End, red);
    return red;
}

// Red means that more operations were counted than allowed. With a limit of 1000, a count of 1000
// stays plain and 1001 turns red. A limit of 0, or a field that is no whole number, sets no limit
// and clears the mark.
bool TTMAProp::MarkOperationCount()
{
    bool okMax = false, okCount = false;
    const int max = ME_Max_On_Off->text().trimmed().toInt(&okMax),
              count = ME_Count_On_Off->text().trimmed().toInt(&okCount);
    const bool red = okMax && okCount && max > 0 && count > max;
    markRed(ME_Count_On_Off, red);
    return red;
}

// Joins the day and time fields into Day_Time, a number of days with a fraction: 1 day and
// 06:00:00 give 1.25. Unreadable days count as 0, and so does a time of another shape. Save relies
// on this call to fill Day_Time before it writes REAL_INTERVAL.
bool TTMAProp::ME_Time_IntervalExit()
{
    const int days = ME_Day_Interval->text().trimmed().toInt();
    double frac = 0;
    static const QRegularExpression re(QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d)$"));
    const auto m = re.match(ME_Time_Interval->text().trimmed());
    if (m.hasMatch()) {
        const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // The pattern checks digits, not ranges: 25:00:00 matches it but is no time of day. The
        // early return keeps the previous Day_Time.
        if (!t.isValid()) {
            MessageDlgAtMouse(QStringLiteral("Неверное Время Необновления ТМА !"), mtError, {mbOK}, 0);
            ME_Time_Interval->setFocus();
            return false;
        }
        frac = t.msecsSinceStartOfDay() / 86400000.0;
    }
    Day_Time = days + frac;
    return true;
}

// Remembers the values of the named input widgets, keyed by object name, so that GetPropChange can
// tell later what the user altered. Text fields, combo boxes, spin boxes and check boxes take
// part; for a combo box the shown text is kept, not its code.
void TTMAProp::snapshotProps()
{
    FPropSnapshot.clear();
    auto value = [](QWidget *w) -> QString {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        if (auto *c = qobject_cast<QComboBox *>(w))
            return c->currentText();
        if (auto *s = qobject_cast<QSpinBox *>(w))
            return QString::number(s->value());
        if (auto *c = qobject_cast<QCheckBox *>(w))
            return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        return QString();
    };
    // A widget without a name could not be found again by GetPropChange. The prefix q leaves out
    // the inner widgets that Qt names itself, such as the line edit inside a spin box, which would
    // report the same change twice.
    for (QWidget *w : findChildren<QWidget *>())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(u'q') &&
            (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QSpinBox *>(w) ||
             qobject_cast<QCheckBox *>(w)))
            FPropSnapshot.insert(w->objectName(), value(w));
    FPropSnapshot.insert(QString(), QString()); // marks a snapshot taken
}

// Lists the differences from the snapshot for the journal, in the form EMax "100"->"120" | and so
// on. Sorting gives the same order on each save. Without a snapshot, or without a change, the text
// is empty and Save writes no comment to the journal.
QString TTMAProp::GetPropChange()
{
    QString out;
    QStringList names = FPropSnapshot.keys();
    names.sort();
    for (const QString &name : names) {
        if (name.isEmpty())
            continue;
        QWidget *w = findChild<QWidget *>(name);
        if (!w)
            continue;
        // The reading has to match the one in snapshotProps type by type. If the two drifted
        // apart, untouched fields would be logged as changed.
        QString now;
        if (auto *e = qobject_cast<QLineEdit *>(w))
            now = e->text();
        else if (auto *c = qobject_cast<QComboBox *>(w))
            now = c->currentText();
        else if (auto *s = qobject_cast<QSpinBox *>(w))
            now = QString::number(s->value());
        else if (auto *c = qobject_cast<QCheckBox *>(w))
            now = c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        const QString old = FPropSnapshot.value(name);
        if (now != old)
            out += name + QStringLiteral(" \"") + old + QStringLiteral("\"->\"") + now + QStringLiteral("\" | ");
    }
    return out;
}

void TTMAProp::BBSaveClick()
{
    Save();
}

// Checks the fields, writes the tables in one transaction and then refreshes what depends on them.
// True means that the commit went through, which BBSaveRefrClick builds on. False comes from an
// empty address, a failed check, a refusal by the user or a rollback.
bool TTMAProp::Save()
{
    const QString tma = ETMA->text();
    if (tma.isEmpty())
        return false;
    // Fields first: a wrong one names itself and nothing is written.
    const std::pair<QLineEdit *, const char *> numbers[] = {
        {EMin, "Физ шкала: минимум"},  {EMax, "Физ шкала: максимум"}, {EUMin, "Допуск: минимум"},
        {EUMax, "Допуск: максимум"},   {EHardMin, "Квант шкала: минимум"}, {EHardMax, "Квант шкала: максимум"},
        {EDeltaTime, "Нечувствительность"}, {EMinRetr, "Физ шкала ретрансляции: минимум"},
        {EMaxRetr, "Физ шкала ретрансляции: максимум"}};
    // EditFloatExit also replaces commas in the fields, so the steps below read the corrected
    // text. Blank fields pass and are stored as NULL by numberOrNull.
    for (const auto &n : numbers)
        if (!EditFloatExit(n.first, QString::fromUtf8(n.second)))
            return false;
    const QDate begin = dmyDate(ME_Date_Begin->text()), end = dmyDate(ME_Date_End->text());
    for (const auto &d : {std::pair{ME_Date_Begin, "Неверная Дата Установки Датчика !"},
                          std::pair{ME_Date_End, "Неверная Дата Поверки Датчика !"}}) {
        if (IsDateStrDMY(d.first->text().trimmed()) && !dmyDate(d.first->text()).isValid()) {
            MessageDlgAtMouse(QString::fromUtf8(d.second), mtError, {mbOK}, 0);
            d.first->setFocus();
            return false;
        }
    }
    // Besides checking, this sets Day_Time from the current text, so the MAIN step does not depend
    // on the user having left the time field first.
    if (!ME_Time_IntervalExit())
        return false;
    // The checked groups are packed into one string, each code in its own brackets: groups 3 and 7
    // give "[3][7]". The brackets keep 1 distinguishable from 11 when the string is searched.
    QString groups;
    for (int i = 0; i < clbGroup->count(); ++i)
        if (clbGroup->item(i)->checkState() == Qt::Checked)
            groups += QLatin1Char('[') + clbGroup->item(i)->data(Qt::UserRole).toString() + QLatin1Char(']');
    // An empty list lets every group see the parameter.
    if (groups.isEmpty() &&
        MessageDlgAtMouse(QStringLiteral("Не отмечена ни одна группа пользователей:\r\nпараметр увидят все группы. "
                                         "Сохранить?"),
                          mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
        return false;

    // A passport value still in its editor is taken before the transaction:
    // its check may ask and write on its own.
    if (PassportPage->TMA() == tma && !PassportPage->CloseEditors())
        return false;

    TOracleSession *session = FOracleBase->ADatabase;
    // The steps share this query through exec, so the handler at the end can show the text of the
    // statement that was last set on it.
    TTuvakQuery q;
    auto exec = [&q](const QString &sql, const QVariantMap &vars = {}) {
        q.SetSQLText(sql);
        for (auto it = vars.cbegin(); it != vars.cend(); ++it)
            q.SetVariable(it.key(), it.value());
        q.Execute();
        // A write that was skipped raises no error by itself. Without this throw the steps would
        // run on to the commit and Save would report success for data that was not written.
        if (q.WriteSkipped())
            throw EOracleError(0, QStringLiteral("Запись в базу данных выключена"));
    };
    const QString T = QStringLiteral("TMA");
    const QVariantMap key{{T, tma}};
    const int kind = CodeOf(CBKind).toInt();
    QString stepName;
    // The name is stored before the work starts, so whatever the step throws, the handler finds
    // the name of the step that failed. The names appear in the error box and are therefore
    // written for the user.
    auto step = [&](const char *name, const std::function<void()> &fn) {
        stepName = QString::fromUtf8(name);
        fn();
    };
    try {
        // This stands before the first write: if the lock throws, none of the statements below has
        // run.
        step("Блокировка параметра", [&] { LockParameterRow(tma); });
        step("Группы пользователей", [&] {
            exec(QStringLiteral("UPDATE MAIN SET ID_ACCESS_GR = :pCHECK_ID WHERE TMA = :pTMA"),
                 {{QStringLiteral("pCHECK_ID"), groups}, {QStringLiteral("pTMA"), tma}});
        });
        // One time value serves the action and its comment, so both journal records carry the same
        // moment. They belong to the transaction of the save and take part in its rollback. A
        // false result means the error was already shown, and EReported avoids a second box.
        step("Журнал", [&] {
            const QDateTime now = QDateTime::currentDateTime();
            if (!InsertAction(tma, 1, -13, 0, Tab_Num, now, false))
                throw EReported();
            const QString change = GetPropChange();
            if (!change.isEmpty() && !InsertActComment(tma, change, 1, 1, now, false))
                throw EReported();
        });
        step("Адрес ТУ", [&] {
            // Deleting first and inserting when the field is filled covers all cases with one
            // path: a new address, a changed one, and a cleared one, which leaves no row. The
            // steps below for other side tables follow the same pattern.
            exec(QStringLiteral("DELETE FROM TMA_TU WHERE TMA = :TMA"), key);
            // The stored address is the field text with "3" in front, so 125 is written as 3125.
            // The KVIT_OUT step does the same with "4".
            if (!ETu->text().isEmpty())
                exec(QStringLiteral("INSERT INTO TMA_TU (TMA, TU, DISABLE_TU) VALUES (:TMA, :TU, :D)"),
                     {{T, tma}, {QStringLiteral("TU"), QStringLiteral("3") + ETu->text()},
                      {QStringLiteral("D"), cbDisableTU->isChecked() ? 1 : 0}});
        });
        step("Адрес индикатора", [&] {
            exec(QStringLiteral("DELETE FROM KVIT_IN WHERE TMA = :TMA"), key);
            if (!EKvitIn->text().isEmpty())
                exec(QStringLiteral("INSERT INTO KVIT_IN (TMA, H_TMA, IDFORMULA) VALUES (:TMA, :H, :F)"),
                     {{T, tma},
                      {QStringLiteral("H"), EKvitIn->text()},
                      {QStringLiteral("F"), CodeOf(CBFormInd)}});
        });
        step("Не Изменилась KVIT_OUT", [&] {
            exec(QStringLiteral("DELETE FROM KVIT_OUT WHERE TMA = :TMA"), key);
            if (!EKvitOut->text().isEmpty())
                exec(QStringLiteral("INSERT INTO KVIT_OUT (TMA, TU) VALUES (:TMA, :TU)"),
                     {{T, tma}, {QStringLiteral("TU"), QStringLiteral("4") + EKvitOut->text()}});
        });
        step("Связь с КП", [&] {
            exec(QStringLiteral("DELETE FROM SIGNAL_RESPONCE WHERE TMA = :TMA"), key);
            // Kinds other than 910 and 911 have no such links, so for them the delete alone
            // stands. The insert selects from NAME_CP, which means that a code missing there adds
            // no row instead of raising an error.
            if ((kind == 910 || kind == 911) && PCP)
                for (const QString &cp : listOf(PCP->WhoIsCheck()))
                    exec(QStringLiteral("INSERT INTO SIGNAL_RESPONCE (TMA, H_CP) SELECT :TMA, CP FROM NAME_CP "
                                        "WHERE CP = :CP"),
                         {{T, tma}, {QStringLiteral("CP"), cp.toLongLong()}});
        });
        step("Контролируемые сигналы", [&] {
            exec(QStringLiteral("DELETE FROM GEN_ALARM_CONTENT WHERE TMA = :TMA"), key);
            // Just kind 89 keeps a list of signals. The insert selects from MAIN, so an address
            // unknown there adds nothing. F_TYPE comes from the first character of the signal
            // address: 0 for '0' or '9', 1 for the rest.
            if (kind == 89 && PGAC)
                for (const QString &s : listOf(PGAC->WhoIsCheck()))
                    exec(QStringLiteral("INSERT INTO GEN_ALARM_CONTENT (TMA, CONTENT, F_TYPE) SELECT :TMA, TMA, "
                                        "CASE WHEN SUBSTR(TMA, 1, 1) IN ('0', '9') THEN 0 ELSE 1 END FROM MAIN "
                                        "WHERE TMA = :C"),
                         {{T, tma}, {QStringLiteral("C"), s}});
        });
        step("Не могу сохранить данные по трансформатору!", [&] {
            // The row must already exist, since this step updates it; CBAddInfoClick inserts it
            // when the box is ticked. With the tab hidden or the box clear, the step writes
            // nothing.
            if (!PageControl1->isTabVisible(PageControl1->indexOf(TSAdd)) || !CBAddInfo->isChecked())
                return;
            QStringList sets;
            QVariantMap vars{{T, tma}};
            // The object name of an edit serves as column name, bind name and hint of the type. A
            // new edit in TransEdits therefore has to be named exactly like its column, and a date
            // column has to end in _DATE to be parsed as a date.
            for (QLineEdit *e : TransEdits) {
                const QString col = e->objectName(); // a fixed column of TRANS
                const QString t = e->text().trimmed();
                QVariant v;
                if (col.endsWith(QLatin1String("_DATE"))) {
                    const QDate d = dmyDate(t);
                    // A blank field is allowed and becomes NULL, while a text that is no date
                    // stops the save. The throw rolls back the earlier steps too, as with a bad
                    // number below.
                    if (!t.isEmpty() && !d.isValid())
                        throw EOracleError(0, QStringLiteral("Неверная дата: ") + t);
                    v = t.isEmpty() ? QVariant(QMetaType(QMetaType::QDateTime)) : QVariant(d.startOfDay());
                } else if (col == u"FACTORY" || col == u"MODEL" || col == u"F_NUMB" || col.startsWith(u"TMA_")) {
                    v = t;
                } else {
                    const auto d = ReadDecimal(t);
                    if (!t.isEmpty() && !d)
                        throw EOracleError(0, QStringLiteral("Не число: ") + t);
                    v = d ? QVariant(*d) : QVariant(QMetaType(QMetaType::Double));
                }
                sets << col + QStringLiteral(" = :") + col;
                vars.insert(col, v);
            }
            exec(QStringLiteral("UPDATE TRANS SET ") + sets.join(QStringLiteral(", ")) +
                     QStringLiteral(" WHERE TMA = :TMA"),
                 vars);
        });
        step("Примечания", [&] {
            exec(QStringLiteral("DELETE FROM PASSPORT WHERE TMA = :TMA"), key);
            if (!Memo1->toPlainText().isEmpty())
                exec(QStringLiteral("INSERT INTO PASSPORT (TMA, PASSPORT_) VALUES (:TMA, :P)"),
                     {{T, tma}, {QStringLiteral("P"), Memo1->toPlainText()}});
        });
        step("Адрес аппаратуры", [&] {
            exec(QStringLiteral("DELETE FROM HARD_TMA WHERE TMA = :TMA"), key);
            if (!EHard->text().isEmpty())
                exec(QStringLiteral("INSERT INTO HARD_TMA (TMA, H_TMA, IDFORMULA) VALUES (:TMA, :H, :F)"),
                     {{T, tma},
                      {QStringLiteral("H"), EHard->text()},
                      {QStringLiteral("F"), CodeOf(CBFormHard)}});
        });
        step("MAIN", [&] {
            // This is an SQL expression, not a value: it is joined into the statement text so that
            // the database evaluates it, while the user's values go in as bind variables.
            const QString now = ServerTimeSql(session->Engine());
            const bool ts = TypeTMA == TTypeTMA::TS;
            auto whole = [](const QLineEdit *e) {
                bool ok = false;
                const int v = e->text().trimmed().toInt(&ok);
                return ok ? QVariant(v) : QVariant();
            };
            const QVariant maxOnOff = ts ? whole(ME_Max_On_Off) : QVariant();
            // For TS a blank or unreadable count is stored as 0, whereas the limit becomes NULL.
            // For the other types both columns are set to NULL.
            const QVariant countOnOff = ts ? (whole(ME_Count_On_Off).isValid() ? whole(ME_Count_On_Off) : QVariant(0))
                                           : QVariant();
            // The two dates are stored as a pair: if one is blank, both columns become NULL, even
            // though the other field holds a valid date.
            const bool dates = begin.isValid() && end.isValid();
            // REAL_INTERVAL is held as a moment: RealIntervalBase() plus Day_Time in milliseconds,
            // rounded by the added 0.5. A Day_Time of 1.25 adds 108000000 ms; 0 or less is stored
            // as NULL. The empty values are typed nulls, so the columns get a NULL of their own
            // kind.
            exec(QStringLiteral(
                     "UPDATE MAIN SET NAME = :NAME, CP = :CP, ID_OBJECT = :ID_OBJECT, H_CP = :H_CP, KIND = :KIND, "
                     "SOFT_MIN = :SOFT_MIN, SOFT_MAX = :SOFT_MAX, U_MIN = :U_MIN, U_MAX = :U_MAX, "
                     "HARD_MIN = :HARD_MIN, HARD_MAX = :HARD_MAX, ACTION_ON = :ACTION_ON, ACTION_OFF = :ACTION_OFF, "
                     "F_DETAIL = :F_DETAIL, F_WRITING = :F_WRITING, F_HOUR = :F_HOUR, F_DAY = :F_DAY, "
                     "F_DIFNORM_WR = :F_DIFNORM_WR, NUM_BUS = :NUM_BUS, COD_VOLTAGE = :COD_VOLTAGE, "
                     "F_HAND = :F_HAND, DELTA_TIME = :DELTA_TIME, REAL_INTERVAL = :D__, ACT_TIME = ") +
                     now +
                     QStringLiteral(", MAX_ON_OFF = :MAX_ON_OFF, COUNT_ON_OFF = :COUNT_ON_OFF, DATE_BEGIN = :D1__, "
                                    "DATE_END = :D2__, DATE_SHIELD = ") +
                     now + QStringLiteral(" WHERE TMA = :TMA"),
                 {{T, tma},
                  {QStringLiteral("NAME"), ENameTMA->text()},
                  {QStringLiteral("CP"), CodeOf(CBObject)},
                  {QStringLiteral("ID_OBJECT"), CodeOf(CBConnect)},
                  {QStringLiteral("H_CP"), CodeOf(CBCP)},
                  {QStringLiteral("KIND"), CodeOf(CBKind)},
                  {QStringLiteral("SOFT_MIN"), numberOrNull(EMin)},
                  {QStringLiteral("SOFT_MAX"), numberOrNull(EMax)},
                  {QStringLiteral("U_MIN"), numberOrNull(EUMin)},
                  {QStringLiteral("U_MAX"), numberOrNull(EUMax)},
                  {QStringLiteral("HARD_MIN"), numberOrNull(EHardMin)},
                  {QStringLiteral("HARD_MAX"), numberOrNull(EHardMax)},
                  {QStringLiteral("ACTION_ON"), CodeOf(CBOn)},
                  {QStringLiteral("ACTION_OFF"), CodeOf(CBOff)},
                  {QStringLiteral("F_DETAIL"), BoolToFT(F_DETAIL->isChecked())},
                  {QStringLiteral("F_WRITING"), BoolToFT(F_WRITING->isChecked())},
                  {QStringLiteral("F_HOUR"), BoolToFT(F_HOUR->isChecked())},
                  {QStringLiteral("F_DAY"), BoolToFT(F_Day->isChecked())},
                  {QStringLiteral("F_DIFNORM_WR"), BoolToFT(F_DIFNORM_WR->isChecked())},
                  {QStringLiteral("NUM_BUS"), PackNumBus(seNBus->value(), seNP->value())},
                  {QStringLiteral("COD_VOLTAGE"), CodeOf(cbColor)},
                  {QStringLiteral("F_HAND"), F_HandVal},
                  {QStringLiteral("DELTA_TIME"), numberOrNull(EDeltaTime)},
                  {QStringLiteral("D__"), Day_Time > 0 ? QVariant(RealIntervalBase().addMSecs(qint64(
                                                             Day_Time * 86400000.0 + 0.5)))
                                                       : QVariant(QMetaType(QMetaType::QDateTime))},
                  {QStringLiteral("MAX_ON_OFF"), maxOnOff.isValid() ? maxOnOff : QVariant(QMetaType(QMetaType::Int))},
                  {QStringLiteral("COUNT_ON_OFF"),
                   countOnOff.isValid() ? countOnOff : QVariant(QMetaType(QMetaType::Int))},
                  {QStringLiteral("D1__"), dates ? QVariant(begin.startOfDay()) : QVariant(QMetaType(QMetaType::QDateTime))},
                  {QStringLiteral("D2__"), dates ? QVariant(end.startOfDay()) : QVariant(QMetaType(QMetaType::QDateTime))}});
        });
        step("Ретрансляция", [&] {
            exec(QStringLiteral("DELETE FROM RETR_TMA WHERE TMA = :TMA"), key);
            // Reads a limit, or falls back to a default, puts that default in the field and warns,
            // without stopping the save. The limits of the single groups are not checked before
            // the transaction, so this is where a bad one is caught.
            auto scale = [this](QLineEdit *e, double def) {
                if (const auto v = ReadDecimal(e->text()))
                    return *v;
                e->setText(FloatToStrNoExp(def));
                MessageDlgAtMouse(QStringLiteral("Ошибка в шкале ретрансляции! Заменяю ") + e->text(), mtWarning,
                                  {mbOK}, 0);
                return def;
            };
            // The physical limits are common to all rows and are read once, ahead of the loop.
            // Inside it, the user would be warned again for each group.
            const double softMin = scale(EMinRetr, 0), softMax = scale(EMaxRetr, 250);
            for (int i = 0; i < 5; ++i) {
                const TRetrGroup &g = Retr[size_t(i)];
                // A group without an address is unused: it gets no row, and its scale fields are
                // not examined.
                if (g.eRetr->text().isEmpty())
                    continue;
                exec(QStringLiteral("INSERT INTO RETR_TMA (TMA, R_TMA, HARD_MIN, HARD_MAX, SOFT_MIN, SOFT_MAX, "
                                    "F_INTEGER, F_RECOUNT, POWER, ID_FORMULA) VALUES (:TMA, :R_TMA, :HARD_MIN, "
                                    ":HARD_MAX, :SOFT_MIN, :SOFT_MAX, :F_INTEGER, :F_RECOUNT, :POWER, :ID_FORMULA)"),
                     {{T, tma},
                      {QStringLiteral("R_TMA"), g.eRetr->text()},
                      {QStringLiteral("HARD_MIN"), scale(g.EHardMinRetr, 0)},
                      {QStringLiteral("HARD_MAX"), scale(g.EHardMaxRetr, 250)},
                      {QStringLiteral("SOFT_MIN"), softMin},
                      {QStringLiteral("SOFT_MAX"), softMax},
                      {QStringLiteral("F_INTEGER"), BoolToFT(g.cbRetr->isChecked())},
                      {QStringLiteral("F_RECOUNT"), BoolToFT(g.CBCountRetr->isChecked())},
                      {QStringLiteral("POWER"), g.SELengthRetr->value()},
                      {QStringLiteral("ID_FORMULA"), CodeOf(g.CBFormRetr)}});
            }
        });
        // The page may hold another parameter or nothing at all, so its values are written just
        // when it is loaded for this address.
        step("Не могу сохранить паспорт прибора!", [&] {
            if (PassportPage->Loaded() && PassportPage->TMA() == tma)
                PassportPage->WriteValues();
        });
        step("По типу параметра", [&] {
            if (TypeTMA == TTypeTMA::TS) {
                // With no scheme selected the normal state is kept under code 0. The delete names
                // the code as well, so normal states stored for other schemes survive. If neither
                // radio button is set, the row is removed and none replaces it.
                const QVariant code = cbNormSchema->currentIndex() < 0 ? QVariant(0) : cbNormSchema->currentData();
                exec(QStringLiteral("DELETE FROM SHEMA WHERE TMA = :TMA AND CODE = :CODE"),
                     {{T, tma}, {QStringLiteral("CODE"), code}});
                if (RBOn->isChecked() || RBOff->isChecked())
                    exec(QStringLiteral("INSERT INTO SHEMA (CODE, TMA, SOFT_VAL) VALUES (:CODE, :TMA, :V)"),
                         {{T, tma}, {QStringLiteral("CODE"), code}, {QStringLiteral("V"), RBOn->isChecked() ? 1 : 0}});
            } else if (TypeTMA == TTypeTMA::Average) {
                exec(QStringLiteral("UPDATE AVERAGE_TMA SET DEPTH = :D WHERE TMA = :TMA"),
                     {{T, tma}, {QStringLiteral("D"), seCountAverage->value()}});
            } else if (TypeTMA == TTypeTMA::Account) {
                // The more precise name replaces that of the step, so it appears in the box here
                // and also in the handler below if SaveFormula throws instead of returning false.
                stepName = QStringLiteral("Внимание! Расчёт не сохранен!");
                if (!SaveFormula(tma)) {
                    MessageDlgAtMouse(stepName, mtError, {mbOK}, 0);
                    throw EReported();
                }
            }
        });
        step("Зависимость состояний", [&] {
            // The flag spares the rewrite when the links were not edited. Returning before the
            // delete matters, since the rows are rebuilt from the two lists alone.
            if (TypeTMA != TTypeTMA::TS || !FModifyValidStates)
                return;
            exec(QStringLiteral("DELETE FROM VALID_STATES WHERE TMA = :TMA"), key);
            // The list decides the state a link belongs to: OffLinkList is stored with VAL 0 and
            // OnLinkList with VAL 1. The linked value and the tag come from the data of columns 0
            // and 3, not from the text shown there.
            for (const auto &l : {std::pair{OffLinkList, 0}, std::pair{OnLinkList, 1}})
                for (int i = 0; i < l.first->topLevelItemCount(); ++i) {
                    const QTreeWidgetItem *it = l.first->topLevelItem(i);
                    exec(QStringLiteral("INSERT INTO VALID_STATES (TMA, VAL, LINK_TMA, LINK_VAL, LV_TAG) VALUES "
                                        "(:TMA, :vVAL, :vLINK_TMA, :vLINK_VAL, :vLV_TAG)"),
                         {{T, tma},
                          {QStringLiteral("vVAL"), l.second},
                          {QStringLiteral("vLINK_TMA"), it->text(0)},
                          {QStringLiteral("vLINK_VAL"), it->data(0, Qt::UserRole).toInt()},
                          {QStringLiteral("vLV_TAG"), it->data(3, Qt::UserRole).toInt()}});
                }
            // The procedure is called within the step, after the new rows are in and before the
            // commit, so an error from it undoes the save.
            TTuvakPackage p;
            p.CallProcedure(QStringLiteral("REFR_SW_LOCK"), {tma, false});
        });
        // Names the commit itself, so a failure there is not blamed on the last step.
        stepName = QStringLiteral("Сохранение");
        FOracleBase->Commit_();
        // This waits for the commit: after a rollback the page must not take its values for
        // written.
        if (PassportPage->Loaded() && PassportPage->TMA() == tma)
            PassportPage->MarkWritten();
    } catch (const EReported &) {
        // EReported has no base class, so the handler for std::exception would not catch it. The
        // user has seen the message already, and just the rollback is left to do.
        FOracleBase->Rollback_();
        return false;
    } catch (const std::exception &e) {
        // The rollback comes before the error box, so the transaction does not stay open while the
        // user reads.
        FOracleBase->Rollback_();
        ShowErrorDetails(QStringLiteral("Параметр не сохранён: ") + stepName + QStringLiteral("\n\r") + ExceptionText(e),
                         q.SQLText());
        return false;
    }
    // Cleared after the commit, so that a failed save leaves the flag set and the next attempt
    // writes the links again.
    FModifyValidStates = false;
    // The data is committed by now, so an error in the refresh is shown but does not turn the
    // result into false.
    try {
        TTuvakPackage p;
        p.CallProcedure(QStringLiteral("REFRESH_TMA"), {tma});
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), QStringLiteral("Ошибка при обновлении. Процедура REFRESH_TMA"));
    }
    TouchTableTime(QStringLiteral("REPL_INI"));
    SMPropertyClick(tma, Tab_Num);
    if (ChangeCPNode)
        ChangeCPNode();
    return true;
}

// Saves, then requests a refresh for the hardware address and the retransmission addresses of the
// parameter. They are read back from the tables, so the request works on what was stored. UNION
// merges equal addresses into one.
void TTMAProp::BBSaveRefrClick()
{
    if (!Save() || EHard->text().isEmpty())
        return;
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT H_TMA TTT FROM HARD_TMA WHERE TMA = :TMA UNION SELECT R_TMA TTT FROM "
                                "RETR_TMA WHERE TMA = :TMA"));
    q.SetVariable(QStringLiteral("TMA"), ETMA->text());
    try {
        q.Execute();
        for (; !q.Eof(); q.Next()) {
            const QString a = q.Field(0).AsString();
            // The request takes the second character of the address: "3A12" gives "A". A text of
            // one character has none and is skipped.
            if (a.size() > 1 && !AddOnLineReturn(QStringLiteral("REFR"), a.mid(1, 1)))
                return;
        }
        FOracleBase->Commit_();
    } catch (const std::exception &) {
        FOracleBase->Rollback_();
    }
}
