/*
 * Writes the grid back to the selected elements, to the database, or to both, depending on the
 * page. SaveGenPage asks for confirmation and passes the grid to the page's own function. Pages
 * that replace stored rows prepare their inserts first and hand them to writePage, which deletes
 * and inserts in one transaction; other pages commit row by row. Statements sent through run stay
 * uncommitted until commit is called, whereas execCommitted ends its own transaction. Pages that
 * change elements find them through column 3 and check that column before anything else.
 */
#include "addressing/generator/GenSave.h"

#include "addressing/generator/GenGrid.h"
#include "addressing/generator/GenRead.h"
#include "editor/SelComp.h"
#include "elements/kinds/Division.h"
#include "elements/kinds/vexText.h"
#include "elements/model/MyComp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/DBUtils.h"
#include "foundation/db/OracleBase.h"

namespace
{

bool askReplace(const QString &Question)
{
    // Any answer other than OK, closing the dialog included, counts as no.
    return MessageDlgAtMouse(Question, mtWarning, {mbOK, mbNo}, 0) == mrOk;
}

void commit()
{
    // Does nothing without a session object, so callers need no test of their own.
    if (FOracleBase)
        FOracleBase->Commit_();
}

void rollback()
{
    if (FOracleBase)
        FOracleBase->Rollback_();
}

// A statement of a page transaction: run without commit; an error is reported
// and the transaction rolled back by the wrapper.
bool run(const QString &Sql, const QVariantMap &Vars)
{
    TTuvakQuery q;
    q.SetSQLText(Sql);
    for (auto it = Vars.cbegin(); it != Vars.cend(); ++it)
        q.SetVariable(it.key(), it.value());
    // The false argument keeps the transaction open, so a caller that gets true must still commit,
    // or later statements will share the transaction.
    return q.TuvakExecSQL(false);
}

// Whole integer of a cell as the float variable the tables take, 0 when none.
double intValue(const QTableWidget *Grid, int Col, int Row)
{
    return GenCellInt(Grid, Col, Row, 0);
}

// An integer cell as an integer, any other text as it stands (the server judges).
QVariant codeValue(const QString &Text)
{
    bool ok = false;
    const int v = Text.trimmed().toInt(&ok);
    // " 12 " becomes the integer 12 and "007" becomes 7, while "A1" or an empty text is passed on
    // as text. Where leading zeros matter, the text has to be bound without this function.
    return ok ? QVariant(v) : QVariant(Text);
}

// A scale cell: empty is NULL, otherwise a number with "." (false when it is none).
bool scaleValue(const QString &Text, QVariant &Value)
{
    if (Text.trimmed().isEmpty()) {
        // A null that still carries its type, so the variable is bound as a number without a
        // value.
        Value = QVariant(QMetaType(QMetaType::Double));
        return true;
    }
    bool ok = false;
    const double d = Text.trimmed().toDouble(&ok);
    // Value is set even when the text is no number, so the result must be checked before it is
    // used.
    Value = d;
    return ok;
}

bool hasTma(const QTableWidget *Grid, int Row)
{
    return !GenCell(Grid, 1, Row).trimmed().isEmpty();
}

void reportRowFailure(int Row)
{
    // Row 0 stands for the delete step, which belongs to no single row; writePage passes it that
    // way.
    MessageDlgAtMouse(QStringLiteral("Страница не сохранена: не удалось записать строку %1.\r\n"
                                     "Данные на сервере остались прежними.")
                          .arg(Row),
                      mtError, {mbOK}, 0);
}

// "DELETE ... WHERE TMA IN (##)" for the grid's addresses, chunk by chunk,
// inside the caller's transaction.
bool deleteForTmaList(const QTableWidget *Grid, const QString &Sql, const QVariantMap &Vars = {})
{
    for (const QStringList &chunk : TmaChunks(GenTmaValues(Grid))) {
        QStringList marks;
        // A fresh copy for each chunk. A shared map would keep the T variables of a longer chunk
        // and bind names that a shorter chunk's statement does not contain.
        QVariantMap vars = Vars;
        for (int i = 0; i < chunk.size(); ++i) {
            marks << QStringLiteral(":T%1").arg(i);
            vars.insert(QStringLiteral("T%1").arg(i), chunk.at(i));
        }
        // Chunks already deleted stay uncommitted when a later one fails, so the whole delete can
        // still be undone.
        if (!run(QString(Sql).replace(QStringLiteral("##"), marks.join(QLatin1Char(','))), vars))
            return false;
    }
    return true;
}

// An insert prepared in advance, with the grid row it came from so that a failure can name that
// row.
struct TRowStatement {
    int Row;
    QString Sql;
    QVariantMap Vars;
};

// Deletes, then the inserts, in one transaction; a failure rolls all back.
bool writePage(const QTableWidget *Grid, const QString &Delete, const QVariantMap &DeleteVars,
               const std::vector<TRowStatement> &Inserts)
{
    // The deletes must come first, or they would remove the rows just inserted. They cover every
    // address in the grid, including those for which no insert follows.
    if (!deleteForTmaList(Grid, Delete, DeleteVars)) {
        reportRowFailure(0);
        return false;
    }
    for (const TRowStatement &s : Inserts)
        if (!run(s.Sql, s.Vars)) {
            // There is no explicit rollback here: this path relies on the one made by the query
            // wrapper when a statement fails.
            reportRowFailure(s.Row);
            return false;
        }
    // The single commit of the page. It is also reached with no inserts at all, and then the save
    // amounts to a delete.
    commit();
    return true;
}

} // namespace

// Makes a one-line name for the database: apostrophes become backquotes and line breaks become
// spaces. "Line 'A'\r\n5" is stored as "Line `A` 5". The four passes reduce a run of up to 16
// spaces to one.
QString StoredSignalName(const QString &Name)
{
    QString n = Name.trimmed();
    n.replace(QLatin1Char('\''), QLatin1Char('`')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    n.replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (int i = 0; i < 4; ++i)
        n.replace(QStringLiteral("  "), QStringLiteral(" "));
    return n.trimmed();
}

// Returns the number of the first bad row after reporting it, or 0 when there is none, so callers
// can use the result as a condition. It does not know the selection, so an index past its end
// passes here and is caught by GenRowElement, whose null result makes the save functions skip the
// row.
int FirstRowWithoutIndex(const QTableWidget *Grid)
{
    for (int r = 1; r <= GenRowCount(Grid); ++r) {
        int index = 0;
        if (!GenRowIndex(Grid, r, index)) {
            // The row number is filled in before the cell text, so a "%1" typed into the cell is
            // shown as it stands.
            MessageDlgAtMouse(
                QStringLiteral("Строка %1: «%2» не номер элемента в выборке.\r\nНичего не изменено.")
                    .arg(r)
                    .arg(GenCell(Grid, 3, r)),
                mtError, {mbOK}, 0);
            return r;
        }
    }
    return 0;
}

// Saves a page by replacing the stored rows of its addresses. All inserts are built before the
// first statement runs, so a bad cell found on the way leaves the database untouched. Two rows
// with the same address produce two inserts after one delete.
bool SaveDeleteInsertPage(QTableWidget *Grid, TGenPage Page)
{
    QString table, insert;
    switch (Page) {
    case gpHardTMA:
        table = QStringLiteral("HARD_TMA");
        break;
    case gpHardInd:
        table = QStringLiteral("KVIT_IN");
        break;
    case gpTU:
        table = QStringLiteral("TMA_TU");
        break;
    case gpIndTU:
        table = QStringLiteral("KVIT_OUT");
        break;
    case gpIndic:
        table = QStringLiteral("RETR_TMA");
        break;
    // The remaining pages are saved by functions of their own.
    default:
        return false;
    }
    std::vector<TRowStatement> inserts;
    for (int r = 1; r <= GenRowCount(Grid); ++r) {
        // A row with an address but a blank column 4 gets no insert, yet its address is still in
        // the delete list. Clearing the cell is thus the way to remove the stored row.
        if (!hasTma(Grid, r) || GenCell(Grid, 4, r).trimmed().isEmpty())
            continue;
        TRowStatement s{r, {}, {}};
        // Both pages keep the same two values in columns 4 and 5; only the table differs.
        if (Page == gpHardTMA || Page == gpHardInd) {
            s.Sql = QStringLiteral("INSERT INTO %1\n(TMA,H_TMA,IDFORMULA)\nVALUES(:T,:H,:F)").arg(table);
            s.Vars = {{QStringLiteral("T"), GenCell(Grid, 1, r)},
                      {QStringLiteral("H"), GenCell(Grid, 4, r)},
                      {QStringLiteral("F"), intValue(Grid, 5, r)}};
        } else if (Page == gpTU || Page == gpIndTU) {
            s.Sql = QStringLiteral("INSERT INTO %1\n(TMA,TU)\nVALUES(:T,:H)").arg(table);
            s.Vars = {{QStringLiteral("T"), GenCell(Grid, 1, r)}, {QStringLiteral("H"), GenCell(Grid, 4, r)}};
        } else {
            s.Sql = QStringLiteral(
                "INSERT INTO RETR_TMA\n( TMA, R_TMA, ID_FORMULA, POWER, F_RECOUNT, HARD_MIN, HARD_MAX, "
                "SOFT_MIN, "
                "SOFT_MAX, "
                "F_INTEGER)\nVALUES(:TMA,:R_TMA,:ID_FORMULA,:POWER,:F_RECOUNT,:HARD_MIN,:HARD_MAX,:SOFT_MIN,"
                ":SOFT_MAX,:F_INTEGER)");
            // Columns 7 and 12 are bound as the cell's text, columns 5 and 6 as numbers with 0 for
            // anything that is not a whole number. The four scales follow separately because they
            // may be NULL.
            s.Vars = {{QStringLiteral("TMA"), GenCell(Grid, 1, r)},
                      {QStringLiteral("R_TMA"), GenCell(Grid, 4, r)},
                      {QStringLiteral("ID_FORMULA"), intValue(Grid, 5, r)},
                      {QStringLiteral("POWER"), intValue(Grid, 6, r)},
                      {QStringLiteral("F_RECOUNT"), GenCell(Grid, 7, r)},
                      {QStringLiteral("F_INTEGER"), GenCell(Grid, 12, r)}};
            const char *scales[4] = {"HARD_MIN", "HARD_MAX", "SOFT_MIN", "SOFT_MAX"};
            // Column 8 + i must match scales[i]: 8 is HARD_MIN, 11 is SOFT_MAX. This is also the
            // order in which the page's SELECT fills them.
            for (int i = 0; i < 4; ++i) {
                QVariant v;
                // Checked before anything is deleted.
                if (!scaleValue(GenCell(Grid, 8 + i, r), v)) {
                    MessageDlgAtMouse(QStringLiteral("Строка %1: «%2» не число.\r\nНичего не сохранено.")
                                          .arg(r)
                                          .arg(GenCell(Grid, 8 + i, r)),
                                      mtError, {mbOK}, 0);
                    // Returning here drops the inserts gathered so far; no statement has been sent
                    // yet.
                    return false;
                }
                s.Vars.insert(QLatin1String(scales[i]), v);
            }
        }
        inserts.push_back(std::move(s));
    }
    // The same addresses are deleted as FillColumnsByTma would read, since both take them from
    // GenTmaValues.
    return writePage(Grid, QStringLiteral("DELETE FROM %1 WHERE TMA IN (##)").arg(table), {}, inserts);
}

// Updates existing rows of MAIN, each in its own transaction, so rows saved before a failure stay
// saved. Refusing the question also returns false.
bool SavePageNode(QTableWidget *Grid)
{
    if (!askReplace(QStringLiteral("Заменить код связи элемента в базе данных?")))
        return false;
    bool ok = true;
    for (int r = 1; r <= GenRowCount(Grid); ++r) {
        // Only the address is tested. A blank column 4 does not skip the row but stores 0 as its
        // code.
        if (!hasTma(Grid, r))
            continue;
        TTuvakQuery q;
        q.SetSQLText(QStringLiteral("UPDATE MAIN SET NODEID = :H\nWHERE TMA = :T"));
        q.SetVariable(QStringLiteral("T"), GenCell(Grid, 1, r));
        q.SetVariable(QStringLiteral("H"), intValue(Grid, 4, r));
        // The statement stands left of && so that it runs even after an earlier row has failed;
        // the result is true only if all succeeded.
        ok = q.TuvakExecSQL(true) && ok;
    }
    return ok;
}

// Two independent saves, each with its own question. Values in MAIN are committed row by row,
// while the scheme's rows are replaced in one transaction. Refusing both returns true, because
// nothing failed.
bool SavePageShema(QTableWidget *Grid, int NormSchemeCode)
{
    bool ok = true;
    if (askReplace(QStringLiteral("Заменить значение элемента в базе данных?"))) {
        for (int r = 1; r <= GenRowCount(Grid); ++r) {
            // A blank value leaves the stored one alone, unlike in the scheme part below, where a
            // blank cell removes the stored row.
            if (!hasTma(Grid, r) || GenCell(Grid, 4, r).trimmed().isEmpty())
                continue;
            TTuvakQuery q;
            // H appears twice but is bound once by name. HARD_VAL is the distance from the row's
            // stored lower limit: with H = 5 and SOFT_MIN = 2 it becomes 3.
            q.SetSQLText(
                QStringLiteral("UPDATE MAIN SET SOFT_VAL = :H, HARD_VAL = ABS(:H-SOFT_MIN)\nWHERE TMA = :T"));
            q.SetVariable(QStringLiteral("T"), GenCell(Grid, 1, r));
            q.SetVariable(QStringLiteral("H"), intValue(Grid, 4, r));
            ok = q.TuvakExecSQL(true) && ok;
        }
    }
    if (askReplace(QStringLiteral("Заменить значение элемента в \r\nсхеме нормального режима?"))) {
        std::vector<TRowStatement> inserts;
        for (int r = 1; r <= GenRowCount(Grid); ++r)
            if (hasTma(Grid, r) && !GenCell(Grid, 5, r).trimmed().isEmpty())
                inserts.push_back(
                    {r,
                     QStringLiteral("INSERT INTO SHEMA\n(CODE,TMA,SOFT_VAL)\nVALUES(:CODE,:T,:H)"),
                     {{QStringLiteral("CODE"), NormSchemeCode},
                      {QStringLiteral("T"), GenCell(Grid, 1, r)},
                      {QStringLiteral("H"), intValue(Grid, 5, r)}}});
        // The CODE condition keeps the delete within this one scheme; other schemes may hold the
        // same addresses. As above, the call comes before && so that a failure in the first part
        // does not prevent it.
        ok = writePage(Grid, QStringLiteral("DELETE FROM SHEMA WHERE (SHEMA.CODE=:CODE) AND TMA IN (##)"),
                       {{QStringLiteral("CODE"), NormSchemeCode}}, inserts) &&
             ok;
    }
    return ok;
}

namespace
{

// The server part of one row of "Адрес", in one transaction.
bool saveTmaRow(QTableWidget *Grid, int Row)
{
    // Makes sure the address exists in MAIN, then writes the row's fields with one UPDATE that
    // serves new and old addresses alike. Nothing is committed here: on true the caller commits,
    // on false it must roll back.
    const QString tma = GenCell(Grid, 1, Row);
    // The zeros are written into the grid itself, so the user sees what is stored. They stay there
    // even if the save fails.
    for (int c = 7; c <= 9; ++c)
        if (GenCell(Grid, c, Row).isEmpty())
            SetGenCell(Grid, c, Row, QStringLiteral("0"));
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT TMA FROM MAIN WHERE TMA=:T"));
    q.SetVariable(QStringLiteral("T"), tma);
    if (!q.TuvakOpen())
        return false;
    if (q.Eof()) {
        if (!run(QStringLiteral("INSERT INTO MAIN (TMA) VALUES(:T)"), {{QStringLiteral("T"), tma}}))
            return false;
        // A new address beginning with 8 also needs its balance rows. An address already in MAIN
        // does not come this way, so they are not added a second time.
        if (tma.startsWith(QLatin1Char('8'))) {
            TTuvakQuery m;
            m.SetSQLText(QStringLiteral("SELECT MAX(PRIOR_)  MAX_COUNT FROM BAL_FORM"));
            if (!m.TuvakOpen())
                return false;
            // The new formula goes to the end of the order: with a highest PRIOR_ of 41 it gets
            // 42, and with no record it gets 1.
            const int next = (m.Eof() ? 0 : m.Field(0).AsInteger()) + 1;
            // BALANS is written only after BAL_FORM succeeded. If either fails, the false result
            // makes the caller undo the insert into MAIN as well.
            if (!run(QStringLiteral("INSERT INTO BAL_FORM (BAL_CODE, FORMULA, PRIOR_) VALUES (:T,'0',:P)"),
                     {{QStringLiteral("T"), tma}, {QStringLiteral("P"), next}}) ||
                !run(QStringLiteral("INSERT INTO BALANS (BAL_CODE,DIGIT,NUM,SIGN) VALUES (:T,0,0,'^')"),
                     {{QStringLiteral("T"), tma}}))
                return false;
        }
    }
    // 0 means no object and is stored as NULL below. A blank cell ends the same way, having been
    // filled with "0" above.
    const int object = GenCellInt(Grid, 9, Row, 0);
    // Bound once as CP, but the statement writes it to both CP and H_CP.
    const QVariant cp = codeValue(GenCell(Grid, 8, Row));
    return run(QStringLiteral(
                   "UPDATE MAIN SET\n NAME=:NAME, CP=:CP, H_CP=:CP,\n ID_OBJECT=:OBJ,\n KIND=:KIND\nWHERE "
                   "TMA=:T"),
               {{QStringLiteral("NAME"), StoredSignalName(GenCell(Grid, 2, Row))},
                {QStringLiteral("CP"), cp},
                {QStringLiteral("OBJ"), object != 0 ? QVariant(object) : QVariant(QMetaType(QMetaType::Int))},
                {QStringLiteral("KIND"), codeValue(GenCell(Grid, 7, Row))},
                {QStringLiteral("T"), tma}});
}

} // namespace

// Applies column 1 to every selected element with a picture and, as answered, column 2 as text or
// hint; with the server answer each row is then saved in its own transaction. Element changes are
// not taken back when the database save fails.
bool SavePageTMA(QTableWidget *Grid, const TGenSaveContext &Context)
{
    // Checked before the questions, so no element is touched while a row cannot be assigned to
    // one.
    if (FirstRowWithoutIndex(Grid))
        return false;
    const bool text = askReplace(QStringLiteral("Заменить текст у элемента?"));
    const bool hint = askReplace(QStringLiteral("Заменить подсказку?"));
    // Without a connection the question is not asked and the page changes elements only.
    const bool server = Context.Connected && askReplace(QStringLiteral("Заменить данные на сервере БД?"));
    bool ok = true;
    for (int r = 1; r <= GenRowCount(Grid); ++r) {
        TMyControl *e = GenRowElement(Grid, Context.Sel, r);
        if (auto *c = dynamic_cast<TMyComponent *>(e)) {
            // The address is set whatever the answers were; they govern only text, hint and server
            // data.
            c->SetTMA(GenCell(Grid, 1, r));
            if (text)
                c->SetText(GenCell(Grid, 2, r));
            if (hint)
                c->SetMyHint(GenCell(Grid, 2, r));
            if (!server)
                continue;
            // Called after the setters, so the address and hint read back from the element are the
            // new ones. The callback is optional, and it is called for rows with a blank address
            // too.
            if (Context.AddToSigTable)
                Context.AddToSigTable(c->TMA(), GenCell(Grid, 2, r), c->Hint(), GenCell(Grid, 8, r));
            // MAIN is keyed by address, so a row without one has nothing to be saved under.
            if (hasTma(Grid, r)) {
                while (true) {
                    if (saveTmaRow(Grid, r)) {
                        commit();
                        break;
                    }
                    // Undone before the question appears, so no half-written row stays open while
                    // the user decides, and a retry starts from the beginning.
                    rollback();
                    if (MessageDlgAtMouse(
                            QStringLiteral("Данные на сервере НЕ СОХРАНЕНЫ!!!\r\nПовторить попытку "
                                           "сохранения?"),
                            mtWarning, {mbYes, mbNo}, 0) != mrYes) {
                        // Giving up affects this row alone: the loop goes on with the next one,
                        // and the false result reports that something was not saved.
                        ok = false;
                        break;
                    }
                }
            }
        } else if (auto *t = dynamic_cast<TvexTextAll *>(e)) {
            // For text elements only the caption is replaced; the address, hint and server answers
            // do not apply to them.
            if (text)
                t->SetCaption(GenCell(Grid, 2, r));
        }
    }
    return ok;
}

// Stores each element's CIM key with its kind, name and address, then sets the key on the element.
// Every row is committed separately.
bool SavePageSIM(QTableWidget *Grid, const TGenSaveContext &Context)
{
    if (FirstRowWithoutIndex(Grid))
        return false;
    const bool text = askReplace(QStringLiteral("Заменить текст у элемента?"));
    const bool hint = askReplace(QStringLiteral("Заменить подсказку у элемента?"));
    // This page is saved together with the database or not at all: without a connection or consent
    // no element changes, whatever was answered about text and hint.
    if (!Context.Connected || !askReplace(QStringLiteral("Заменить данные на сервере БД?")))
        return false;
    // Shared by the count and the update, so the row that was counted is exactly the one updated.
    const QString key = QStringLiteral("(ID_VOLTAGE = :OIDV AND ID_TYPE_FG = :OIDF AND N_FG = :OIDFN\n"
                                       "AND ID_EQUIPMENT = :OIDE AND NUM = :OIDEN AND ID_CP = :OIDCP)");
    bool ok = true;
    for (int r = 1; r <= GenRowCount(Grid); ++r) {
        auto *c = dynamic_cast<TMyComponent *>(GenRowElement(Grid, Context.Sel, r));
        if (!c)
            continue;
        QVariantMap keys;
        const char *names[6] = {"OIDCP", "OIDV", "OIDF", "OIDFN", "OIDE", "OIDEN"};
        // Column 4 holds the CP part and columns 5 to 9 the other five, in the order in which
        // FillCimColumns fills them.
        for (int i = 0; i < 6; ++i)
            keys.insert(QLatin1String(names[i]), GenCellInt(Grid, 4 + i, r));
        TTuvakQuery count;
        count.SetSQLText(QStringLiteral("SELECT COUNT(*) CNT FROM CIM_CODE_EQUIPMENT WHERE\n") + key);
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            count.SetVariable(it.key(), it.value());
        if (count.TuvakOpen()) {
            const int n = count.Eof() ? 0 : count.Field(0).AsInteger();
            // The count binds the six keys alone, since the other names do not occur in its text.
            // The insert and the update each use all nine variables.
            QVariantMap vars = keys;
            vars.insert(QStringLiteral("NTMA"), GenCell(Grid, 12, r));
            vars.insert(QStringLiteral("NNAME"), GenCell(Grid, 11, r));
            vars.insert(QStringLiteral("NKIND"), GenCellInt(Grid, 10, r));
            bool written = true;
            if (n == 0)
                written = run(
                    QStringLiteral("INSERT INTO CIM_CODE_EQUIPMENT (TMA, NAME, KIND, ID_CP, ID_VOLTAGE, "
                                   "ID_TYPE_FG, N_FG, \nID_EQUIPMENT, NUM)\nVALUES(:NTMA, :NNAME, :NKIND, "
                                   ":OIDCP, :OIDV,  :OIDF, :OIDFN, :OIDE, :OIDEN)"),
                    vars);
            else if (n == 1)
                written =
                    run(QStringLiteral("UPDATE CIM_CODE_EQUIPMENT SET TMA=:NTMA, NAME = :NNAME, KIND=:NKIND\n"
                                       "WHERE \n") +
                            key,
                        vars);
            else {
                // With several rows under one key it is unclear which is meant, so none is
                // changed.
                MessageDlgAtMouse(QStringLiteral("Не возможно обновить даные! Дублирование."), mtError,
                                  {mbOK}, 0);
                written = false;
            }
            // Ends this row's transaction before the next row starts, so a later failure cannot
            // undo it.
            if (written)
                commit();
            ok = written && ok;
        } else {
            ok = false;
        }
        // Reached whether or not the database write succeeded, so the element takes the grid's
        // values even when the result is false. Part 6 comes from column 4 and parts 1 to 5 from
        // columns 5 to 9.
        c->SetCIMPart(6, GenCellInt(Grid, 4, r));
        for (int i = 1; i <= 5; ++i)
            c->SetCIMPart(i, GenCellInt(Grid, 4 + i, r));
        // The element takes its address from column 1, whereas the table row above received the
        // one in column 12.
        c->SetTMA(GenCell(Grid, 1, r));
        if (text)
            c->SetText(GenCell(Grid, 2, r));
        if (hint)
            c->SetMyHint(GenCell(Grid, 2, r));
    }
    return ok;
}

// Changes elements only, without any database access. It works in two passes, first checking and
// then applying, so a bad cell in the last row cannot leave the earlier rows changed.
bool SavePageConSh(QTableWidget *Grid, const TGenSaveContext &Context)
{
    if (FirstRowWithoutIndex(Grid))
        return false;
    const bool text = askReplace(QStringLiteral("Заменить текст у элемента?"));
    const bool hint = askReplace(QStringLiteral("Заменить подсказку?"));
    const bool uri = askReplace(QStringLiteral("Заменить общий URI?"));
    const bool xy = askReplace(QStringLiteral("Заменить Переход на XY?"));
    // The integer cells the answers need are checked before anything changes.
    for (int r = 1; r <= GenRowCount(Grid); ++r) {
        TMyControl *e = GenRowElement(Grid, Context.Sel, r);
        std::vector<int> cols;
        // Only cells that will really be used are checked: column 8 for lines when the URI is to
        // be replaced, columns 6 and 7 for pictures and texts when the jump is. Text in any other
        // cell does not block the save.
        if (uri && dynamic_cast<TDivision *>(e))
            cols.push_back(8);
        if (xy && (dynamic_cast<TMyComponent *>(e) || dynamic_cast<TvexTextAll *>(e)))
            cols.insert(cols.end(), {6, 7});
        for (int c : cols) {
            bool ok = false;
            GenCell(Grid, c, r).trimmed().toInt(&ok);
            // A blank cell fails as well, because toInt accepts no empty text.
            if (!ok) {
                MessageDlgAtMouse(QStringLiteral("Строка %1: «%2» не целое число.\r\nНичего не изменено.")
                                      .arg(r)
                                      .arg(GenCell(Grid, c, r)),
                                  mtError, {mbOK}, 0);
                return false;
            }
        }
    }
    for (int r = 1; r <= GenRowCount(Grid); ++r) {
        TMyControl *e = GenRowElement(Grid, Context.Sel, r);
        // Kept apart from the chain below, so an element that matches both still gets its text,
        // hint and jump.
        if (auto *d = dynamic_cast<TDivision *>(e); d && uri)
            d->SetCommonURI(GenCellInt(Grid, 8, r));
        if (auto *c = dynamic_cast<TMyComponent *>(e)) {
            if (text)
                c->SetText(GenCell(Grid, 2, r));
            if (hint)
                c->SetMyHint(GenCell(Grid, 2, r));
        } else if (auto *t = dynamic_cast<TvexTextAll *>(e)) {
            if (text)
                t->SetCaption(GenCell(Grid, 2, r));
        } else {
            // Keeps the jump step to the two types whose columns 6 and 7 were checked in the first
            // pass; a null element leaves here too.
            continue;
        }
        if (xy) {
            e->SetKadrX(GenCellInt(Grid, 6, r));
            e->SetKadrY(GenCellInt(Grid, 7, r));
        }
    }
    return true;
}

// Entry point for saving any page. A false result covers refusal as well as failure, so the caller
// cannot tell them apart by it.
bool SaveGenPage(QTableWidget *Grid, TGenPage Page, const TGenSaveContext &Context)
{
    if (MessageDlgAtMouse(QStringLiteral("Вы действительно хотите сохранить данные?"), mtWarning,
                          {mbYes, mbNo}, 0) != mrYes)
        return false;
    switch (Page) {
    case gpTMA:
        return SavePageTMA(Grid, Context);
    // These five pages share one function, which chooses the table by the page.
    case gpHardTMA:
    case gpTU:
    case gpIndic:
    case gpIndTU:
    case gpHardInd:
        return SaveDeleteInsertPage(Grid, Page);
    case gpShema:
        return SavePageShema(Grid, Context.NormSchemeCode);
    case gpNode:
        return SavePageNode(Grid);
    case gpSIM:
        return SavePageSIM(Grid, Context);
    case gpConSh:
        return SavePageConSh(Grid, Context);
    default:
        return false;
    }
}

namespace
{

bool execCommitted(const QString &Sql, const QVariantMap &Vars)
{
    TTuvakQuery q;
    q.SetSQLText(Sql);
    for (auto it = Vars.cbegin(); it != Vars.cend(); ++it)
        q.SetVariable(it.key(), it.value());
    // The true argument commits at once. Inside a page transaction run must be used instead,
    // because a commit here would make the earlier statements of that page permanent.
    return q.TuvakExecSQL(true);
}

} // namespace

namespace
{

// Where the power objects live: a dispatch database has the table NAME_CP,
// the program's own database the table behind its view of that name.
QString powerObjectTable()
{
    // Insert and update both ask here, so they always name the same table.
    return TableExists(QStringLiteral("NAME_CP")) ? QStringLiteral("NAME_CP") : QStringLiteral("CIM_NAME_CP");
}

} // namespace

// CPIsNumber decides how the code is bound and which DIVISION literal is used, the number 0 or the
// text '000'. With text codes "007" is stored unchanged; with numeric ones it becomes 7.
bool InsertPowerObject(const QString &Code, const QString &Name)
{
    const QString table = powerObjectTable();
    if (CPIsNumber)
        return execCommitted(QStringLiteral("INSERT INTO %1 (CP, NAME, DIVISION) VALUES(:CP,:NAME,0)").arg(table),
                             {{QStringLiteral("CP"), codeValue(Code)}, {QStringLiteral("NAME"), Name}});
    return execCommitted(QStringLiteral("INSERT INTO %1 (CP, NAME, DIVISION) VALUES(:CP,:NAME,'000')").arg(table),
                         {{QStringLiteral("CP"), Code}, {QStringLiteral("NAME"), Name}});
}

// Code only selects the row, and NAME is all that changes. The code is bound by the same rule as
// in the insert, so that it finds what was stored there.
bool UpdatePowerObject(const QString &Code, const QString &Name)
{
    return execCommitted(QStringLiteral("UPDATE %1 SET NAME=:NAME\nWHERE CP =:CP").arg(powerObjectTable()),
                         {{QStringLiteral("NAME"), Name},
                          {QStringLiteral("CP"), CPIsNumber ? codeValue(Code) : QVariant(Code)}});
}

// Gives the highest number plus one, so 18 after 17, or -1 when the query fails; callers must test
// for that before using the result. The number is not reserved: it is taken once InsertConnection
// has stored it.
int NextConnectionNumber()
{
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT MAX(ID_OBJECT) FROM NAME_OBJECT"));
    if (!q.TuvakOpen())
        return -1;
    // MAX over an empty table returns one record holding NULL, not an empty result, so IsNull is
    // the test that makes the first number 1.
    return (q.Eof() || q.Field(0).IsNull() ? 0 : q.Field(0).AsInteger()) + 1;
}

// The caller supplies Id, for example from NextConnectionNumber. CP is bound as an integer
// whenever it reads as one, without regard to CPIsNumber.
bool InsertConnection(int Id, const QString &Name, const QString &CP)
{
    return execCommitted(
        QStringLiteral("INSERT INTO NAME_OBJECT (ID_OBJECT, NAME, CP) VALUES(:ID,:NAME,:CP)"),
        {{QStringLiteral("ID"), Id}, {QStringLiteral("NAME"), Name}, {QStringLiteral("CP"), codeValue(CP)}});
}

// The statement names NAME_OBJECT alone; object numbers that saveTmaRow stored in MAIN are not
// part of it.
bool DeleteConnection(int Id)
{
    return execCommitted(QStringLiteral("DELETE FROM NAME_OBJECT WHERE ID_OBJECT =:ID"),
                         {{QStringLiteral("ID"), Id}});
}

// Both NAME and CP are overwritten, so a caller that changes one must pass the present value of
// the other.
bool UpdateConnection(int Id, const QString &Name, const QString &CP)
{
    return execCommitted(
        QStringLiteral("UPDATE NAME_OBJECT SET NAME=:NAME, CP=:CP\nWHERE ID_OBJECT =:ID"),
        {{QStringLiteral("ID"), Id}, {QStringLiteral("NAME"), Name}, {QStringLiteral("CP"), codeValue(CP)}});
}
