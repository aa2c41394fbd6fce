/*
 * Saves a new hand-input mode for one parameter. BBSaveClick checks the form's input for the
 * chosen mode before a statement is run, then removes the rows of the old mode, writes those of
 * the new one and the row in MAIN, calls REFRESH_TMA and, for an input that starts from a set
 * moment, rewrites the hour sheet. The commit follows, then the journal. The caller's SelLVData is
 * changed last, so it keeps the old mode when a rollback ends the save. Modes are numbers: 1
 * constant, 2 graph, 4 replacement.
 */
#include "telemetry/PropTMAHand.h"

#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/DBUtils.h"
#include "foundation/db/OracleBase.h"
#include "foundation/vexUtils.h"
#include "telemetry/BaseZul.h"
#include "telemetry/DecimalField.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>

// Switching the hand input: undoing the old mode, setting the new one, the
// parameter row, the refresh and the hour sheet form one transaction, so a
// failure anywhere leaves the parameter as it was; the journal follows only
// what was committed.

namespace
{

// Shows a failed statement with its SQL and rethrows, so the catch in BBSaveClick rolls back
// without reporting the error a second time.
void runStatement(const QString &sql, const QVariantMap &vars)
{
    TTuvakQuery q;
    q.SetSQLText(sql);
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
        q.SetVariable(it.key(), it.value());
    try {
        q.Execute();
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), q.SQLText());
        throw;
    }
}

// Gives the first column of the first row, or 0 when the query returns no row; failures are
// handled as in runStatement.
int scalar(const QString &sql, const QVariantMap &vars)
{
    TTuvakQuery q;
    q.SetSQLText(sql);
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
        q.SetVariable(it.key(), it.value());
    try {
        q.Execute();
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), q.SQLText());
        throw;
    }
    return q.Eof() ? 0 : q.Field(0).AsInteger();
}

// Modes other than 1, 2 and 4 give 0, which BBSaveClick takes as nothing to write. A switch from
// graph to constant gives -14 for the mode left and -10 for the mode set.
int journalAction(int Mode)
{
    return Mode == 1 ? -10 : Mode == 2 ? -14 : Mode == 4 ? -15 : 0;
}

// Qt stacks override cursors, so each set needs its restore; the destructor gives it on an early
// return and on an exception too.
struct TSqlWaitCursor {
    TSqlWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TSqlWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

void TFPropTMA::BBSaveClick()
{
    if (!SelLVData)
        return;
    RefreshTable = true;
    const int mode = chosenMode();
    // Date and time join into one day number whose fraction is the time: 06:00 is 21600000 /
    // 86400000 = 0.25.
    const double chosen = DateTimeFromQt(QDateTime(DPStart->date(), QTime(0, 0))) +
                          TPStart->time().msecsSinceStartOfDay() / 86400000.0;
    const double start = HandInputStart(chosen, HourDelta);
    // Checks of the chosen mode.
    const auto constValue = ReadDecimal(EConst->text());
    // The 0 replaces unreadable text without harm to the data: mode 1 refuses such text just
    // below, and the other modes do not use the constant.
    const double constant = constValue.value_or(0);
    bool ok = true;
    if (mode == 1 && !constValue) {
        ShowMessageAtMouse(QStringLiteral("Значение константы введено неправильно в поле справа"));
        EConst->setFocus();
        return;
    }
    int graph = 0;
    if (mode == 2) {
        const QString s = CBGraph->currentIndex() >= 0 ? CBGraph->currentData().toString() : QString();
        // Item data starts with the number: "17=x" gives 17. Without a '=' left(-1) takes the
        // whole string, and with nothing selected the empty string makes toInt clear ok.
        graph = s.left(s.indexOf(QLatin1Char('='))).toInt(&ok);
        if (CBGraph->currentIndex() < 0 || !ok) {
            ShowMessageAtMouse(QStringLiteral("Выберите сначала нужный график !"));
            return;
        }
    }
    QString source, sign, alterText;
    if (mode == 4) {
        const QString s = CBAlter->currentIndex() >= 0 ? CBAlter->currentData().toString() : QString();
        const int eq = s.indexOf(QLatin1Char('='));
        // Data "AB12345=+Name" gives source "AB12345", alterText "+Name" and sign "+".
        source = s.left(eq).trimmed();
        alterText = s.mid(eq + 1);
        sign = alterText.left(1);
        if (CBAlter->currentIndex() < 0 || source.size() <= 2 ||
            (sign != QLatin1String("+") && sign != QLatin1String("-"))) {
            ShowMessageAtMouse(QStringLiteral("Выберите сначала альтернативную замену"));
            return;
        }
        // The length test above saw the full address; the one cut to ten characters goes into
        // HAND_ALTER, MAIN and TMA_From.
        source = source.left(10);
    }
    const QString tma = SelLVData->TMA;
    // Taken before F_Hand is overwritten at the end, as both the undo and the journal need the
    // mode being left.
    const int oldMode = SelLVData->F_Hand;
    // A disabled radio button can keep its check mark, so both states are asked.
    const bool fromMoment = RBFrom->isChecked() && RBFrom->isEnabled();
    const QVariantMap t{{QStringLiteral("TMA"), tma}};
    try {
        if (oldMode == 2)
            runStatement(QStringLiteral("DELETE FROM HAND_GRAPH_TMA WHERE TMA = :TMA"), t);
        if (oldMode == 4) {
            // The source stays marked while another parameter still follows it.
            const int users =
                scalar(QStringLiteral("SELECT COUNT(*) COUNTALTER FROM HAND_ALTER WHERE TMA_FROM = "
                                      "(SELECT TMA_FROM FROM HAND_ALTER WHERE TMA_TO = :TMA)"),
                       t);
            // A count of 1 is this parameter's own row, so the source loses its mark; with 2 it
            // stays. The update finds the source through that row and must run before the row is
            // deleted.
            if (users == 1)
                runStatement(QStringLiteral("UPDATE MAIN SET F_ALTER = 'F' WHERE TMA = "
                                            "(SELECT TMA_FROM FROM HAND_ALTER WHERE TMA_TO = :TMA)"),
                             t);
            runStatement(QStringLiteral("DELETE FROM HAND_ALTER WHERE TMA_TO = :TMA"), t);
        }
        if (mode == 2) {
            runStatement(QStringLiteral("DELETE FROM HAND_GRAPH_TMA WHERE TMA = :TMA"), t);
            runStatement(QStringLiteral("INSERT INTO HAND_GRAPH_TMA (TMA, ID) VALUES (:TMA, :ID)"),
                         {{QStringLiteral("TMA"), tma}, {QStringLiteral("ID"), graph}});
        }
        if (mode == 4) {
            runStatement(QStringLiteral("DELETE FROM HAND_ALTER WHERE TMA_TO = :TMA"), t);
            runStatement(QStringLiteral(
                             "INSERT INTO HAND_ALTER (TMA_TO, TMA_FROM, SIGNAL) VALUES (:TMA, :SRC, :SIGN)"),
                         {{QStringLiteral("TMA"), tma},
                          {QStringLiteral("SRC"), source},
                          {QStringLiteral("SIGN"), sign}});
            // Must follow the undo: when the same source is chosen again, the undo may just have
            // set its mark to 'F'.
            runStatement(QStringLiteral("UPDATE MAIN SET F_ALTER = 'T' WHERE TMA = :TMA"),
                         {{QStringLiteral("TMA"), source}});
        }
        // A constant is itself the value, so SOFT_VAL and its time are written with the mode; the
        // other modes change F_HAND and ACT_TIME alone.
        if (mode == 1)
            runStatement(
                QStringLiteral("UPDATE MAIN SET F_HAND = :MODE, ACT_TIME = SYSDATE, SOFT_VAL = :VAL, "
                               "HARD_DATE_TIME = SYSDATE WHERE TMA = :TMA"),
                {{QStringLiteral("TMA"), tma},
                 {QStringLiteral("MODE"), mode},
                 {QStringLiteral("VAL"), constant}});
        else
            runStatement(
                QStringLiteral("UPDATE MAIN SET F_HAND = :MODE, ACT_TIME = SYSDATE WHERE TMA = :TMA"),
                {{QStringLiteral("TMA"), tma}, {QStringLiteral("MODE"), mode}});
    } catch (...) {
        FOracleBase->Rollback_();
        return;
    }
    {
        TTuvakPackage p;
        try {
            p.CallProcedure(QStringLiteral("REFRESH_TMA"), {tma});
        } catch (const std::exception &e) {
            ShowErrorDetails(ExceptionText(e),
                             QStringLiteral("Ошибка при обновлении. Процедура REFRESH_TMA"));
        }
    }
    if (fromMoment) {
        TSqlWaitCursor wait;
        try {
            const double now = GetDBTime();
            TTuvakPackage p;
            const int r = p.CallIntegerFunction(QStringLiteral("HAND_INPUT_TO_HOUR"),
                                                {tma, OperatorTabNum, mode, 512, DateTimeToQt(start)});
            if (r > 0)
                MessageDlgAtMouse(QStringLiteral("Значение ошибки = ") + QString::number(r), mtInformation,
                                  {mbOK}, 0);
            RecalcHourSheet(tma, 512, start, now);
        } catch (const std::exception &e) {
            ShowErrorDetails(ExceptionText(e), QStringLiteral("Procedure HAND_INPUT_TO_HOUR"));
            FOracleBase->Rollback_();
            return;
        }
    }
    FOracleBase->Commit_();
    // The journal tells what was committed: the mode left, then the mode set.
    const QDateTime when = DateTimeToQt(GetDBTime());
    // Saving mode 1 over mode 1 still writes two entries, both -10, the first with flag 0 for
    // leaving and the second with 1 for setting.
    if (journalAction(oldMode) != 0)
        InsertAction(tma, 1, journalAction(oldMode), 0, OperatorTabNum, when);
    if (journalAction(mode) != 0)
        InsertAction(tma, 1, journalAction(mode), 1, OperatorTabNum, when);
    SelLVData->F_Hand = mode;
    // Fields of the modes not chosen keep their old values; F_Hand tells which one counts.
    if (mode == 1)
        SelLVData->HandConst = constant;
    if (mode == 2)
        SelLVData->GraphId = graph;
    if (mode == 4)
        SelLVData->TMA_From = source;
    reopenData();
    EHandName->setText(mode == 1   ? EConst->text()
                       : mode == 2 ? CBGraph->currentText()
                       : mode == 4 ? alterText
                                   : QString());
}
