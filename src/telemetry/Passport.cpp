/*
 * Loads, shows, edits and saves the list of properties belonging to one TMA. ReadPassportRows
 * turns the database rows into shared TPriborProperty objects, GroupPassportRows adds headings,
 * and FillPassportGrid attaches the objects to the grid rows. From then on the grid carries the
 * data: ShowCellEditor fills an editor from a property, AcceptPropValue puts the result into
 * CurValue, and the save functions read the objects rather than the cell texts. Values can also be
 * saved as defaults for the GR_KIND or taken from them. The last functions search for equipment by
 * a property's value.
 */
#include "telemetry/Passport.h"

#include "foundation/ErrorOra.h"
#include "foundation/MySpinEdit.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "foundation/vexUtils.h"
#include "platform/db/DbHelpers.h"
#include "platform/db/DbSchema.h"
#include "telemetry/TmaLock.h"
#include "telemetry/uBmp.h"
#include "telemetry/uPropTable.h"
#include "telemetry/uTextEdit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTableWidget>

#include <algorithm>
#include <stdexcept>

// These two texts stand in a cell for an empty stored value. DisplayPropValue puts them there and
// StoredPropValue takes them out again, so both must use the same constants.
const char *const AlbumDisplayText = "[Альбом изображений]";
const char *const TableDisplayText = "[Таблица]";
const char *const PassportDateFormat = "dd.MM.yyyy";
QString CurrentSubKind;

namespace
{

const char *const SaveFailedText = "Не могу сохранить паспорт прибора!";

// A write that writing switched off would skip is a failure here.
void execWrite(TTuvakQuery &q, const QString &sql, const QVariantMap &vars)
{
    q.SetSQLText(sql);
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
        q.SetVariable(it.key(), it.value());
    q.Execute();
    // The exception takes the caller into its catch block, which undoes the rows written earlier
    // in the same save.
    if (q.WriteSkipped())
        throw EOracleError(0, QStringLiteral("Запись в базу данных выключена"));
}

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives 0.3 and not
// 0.30000000000000004.
QString numberText(double v)
{
    return QString::number(v, 'g', 15);
}

// The editor's own text before the user changed it: a stored value that does
// not parse as its type is kept until the user edits it.
const char *const InitialTextProp = "passportInitialText";
const char *const UnparsedProp = "passportUnparsed";

// Used both for the snapshot taken in ShowCellEditor and for the comparison in AcceptPropValue, so
// an untouched editor gives equal texts. A widget of another class gives an empty string.
QString editorText(QWidget *e)
{
    if (auto *d = qobject_cast<QDateEdit *>(e))
        return d->text();
    if (auto *c = qobject_cast<QComboBox *>(e))
        return c->currentText();
    if (auto *l = qobject_cast<QLineEdit *>(e))
        return l->text();
    if (auto *m = qobject_cast<QPlainTextEdit *>(e))
        return m->toPlainText();
    return {};
}

} // namespace

PPriborProperty NewPriborProperty()
{
    return std::make_shared<TPriborProperty>();
}

// The caller names the ID column because queries give it different names. CurValue and OldValue
// are not filled here, as the row is read for its definition and not for a value.
PPriborProperty PriborPropertyFromRow(TOracleQuery &q, const QString &IdField)
{
    auto p = NewPriborProperty();
    p->ID = q.FieldAsInteger(IdField);
    p->PType = q.FieldAsInteger(QStringLiteral("TYPE_PROP"));
    p->Name = q.FieldAsString(QStringLiteral("NAME_PROP"));
    p->VMin = q.FieldAsFloat(QStringLiteral("MIN_VALUE"));
    p->VMax = q.FieldAsFloat(QStringLiteral("MAX_VALUE"));
    p->VStep = q.FieldAsFloat(QStringLiteral("STEP"));
    p->VList = q.FieldAsString(QStringLiteral("LIST"));
    return p;
}

QString DisplayPropValue(int type, const QString &stored)
{
    if (stored.isEmpty() && type == ptAlbum)
        return QString::fromUtf8(AlbumDisplayText);
    if (stored.isEmpty() && type == ptTable)
        return QString::fromUtf8(TableDisplayText);
    return stored;
}

// The reverse of DisplayPropValue, with one difference: a table property is stored empty whatever
// its cell shows. An album is emptied when it shows the bare placeholder, while a text with a
// summary is stored as it stands.
QString StoredPropValue(const TPriborProperty &p)
{
    if (p.PType == ptTable)
        return {};
    if (p.PType == ptAlbum && p.CurValue == QString::fromUtf8(AlbumDisplayText))
        return {};
    return p.CurValue;
}

// Splits a comma-separated list in which an item may be quoted and a quote inside it is doubled.
// The text a,"b,c",,"d""e" gives three items: a, then b,c and then d"e. Empty items are dropped,
// and a quote that is not closed runs to the end of the text.
QStringList PropListItems(const QString &list)
{
    QStringList out;
    const qsizetype n = list.size();
    qsizetype i = 0;
    // A pass ends on a comma or at n, and the final ++i steps past it, so the loop advances even
    // over empty items. An empty list makes one pass and yields nothing.
    while (i <= n) {
        QString item;
        if (i < n && list[i] == u'"') {
            for (++i; i < n; ++i) {
                if (list[i] == u'"') {
                    if (i + 1 < n && list[i + 1] == u'"') {
                        item += u'"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += list[i];
            }
            // Whatever follows the closing quote up to the comma is not the item's.
            while (i < n && list[i] != u',')
                ++i;
        } else {
            const qsizetype comma = list.indexOf(u',', i);
            const qsizetype end = comma < 0 ? n : comma;
            item = list.mid(i, end - i);
            i = end;
        }
        if (!item.isEmpty())
            out << item;
        ++i; // the comma
    }
    return out;
}

// Writes the form that PropListItems reads. Commas and quotes would break the splitting, so such
// items are quoted, as are those with spaces or control characters: the items a, b c and d"e
// become a,"b c","d""e".
QString PropListText(const QStringList &items)
{
    QStringList parts;
    for (const QString &item : items) {
        const bool quote = std::any_of(item.cbegin(), item.cend(),
                                       [](QChar c) { return c == u',' || c == u'"' || c.unicode() <= 0x20; });
        parts << (quote ? QLatin1Char('"') + QString(item).replace(u'"', QStringLiteral("\"\"")) +
                              QLatin1Char('"')
                        : item);
    }
    return parts.join(u',');
}

// Compares whole codes, not parts of them: in "1,12;3" the code 12 is found and 2 is not. Spaces,
// commas, semicolons and bars all separate, in runs of any length.
bool GrKindHasCode(const QString &grKind, const QString &code)
{
    static const QRegularExpression sep(QStringLiteral("[\\s,;|]+"));
    if (code.isEmpty())
        return false;
    return grKind.split(sep, Qt::SkipEmptyParts).contains(code);
}

// Gives a null pointer for a cell without an item or without a property, which callers must test.
// The pointer is shared, so a change made through it is seen by later readers of the same row.
PPriborProperty RowProperty(const QTableWidget *grid, int row, int col)
{
    const QTableWidgetItem *it = grid->item(row, col);
    return it ? it->data(Qt::UserRole).value<PPriborProperty>() : PPriborProperty();
}

// Creates the item if the cell has none; an existing item keeps its text.
void SetRowProperty(QTableWidget *grid, int row, int col, const PPriborProperty &p)
{
    QTableWidgetItem *it = grid->item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        grid->setItem(row, col, it);
    }
    it->setData(Qt::UserRole, QVariant::fromValue(p));
}

// The flag ok separates a query that failed from one that found nothing, as both return an empty
// list. With no rows subKind keeps the caller's value; otherwise it ends up with the GR_KIND of
// the last row. The order by N_PP matters because grouping looks at neighbouring rows.
QList<PPriborProperty> ReadPassportRows(const QString &tma, QString &subKind, bool &ok)
{
    QList<PPriborProperty> rows;
    TTuvakQuery q;
    q.SetSQLText(
        QStringLiteral("SELECT P.ID_PRIBOR_PROP PID, P.GR_KIND PGR_KIND, R.NAME_PROP, P.ALL_PROP, "
                       "P.PROP_VALUE, R.TYPE_PROP, "
                       "R.MIN_VALUE, R.MAX_VALUE, R.STEP, R.LIST FROM PROP_IN_PRIBOR P, PRIBOR_PROPERTY R "
                       "WHERE P.ID_PRIBOR_PROP = R.ID_PRIB_PROP AND P.TMA = :TMA ORDER BY P.N_PP"));
    q.SetVariable(QStringLiteral("TMA"), tma);
    ok = q.TuvakOpen();
    if (!ok)
        return rows;
    // The column positions are looked up once, so the loop does not search by name in each row.
    const int iId = q.FieldIndex(QStringLiteral("PID")), iGr = q.FieldIndex(QStringLiteral("PGR_KIND")),
              iName = q.FieldIndex(QStringLiteral("NAME_PROP")),
              iVal = q.FieldIndex(QStringLiteral("PROP_VALUE")),
              iType = q.FieldIndex(QStringLiteral("TYPE_PROP")),
              iMin = q.FieldIndex(QStringLiteral("MIN_VALUE")),
              iMax = q.FieldIndex(QStringLiteral("MAX_VALUE")), iStep = q.FieldIndex(QStringLiteral("STEP")),
              iList = q.FieldIndex(QStringLiteral("LIST"));
    for (; !q.Eof(); q.Next()) {
        auto p = NewPriborProperty();
        p->ID = q.Field(iId).AsInteger();
        p->PType = q.Field(iType).AsInteger();
        p->Name = q.Field(iName).AsString();
        p->VMin = q.Field(iMin).AsFloat();
        p->VMax = q.Field(iMax).AsFloat();
        p->VStep = q.Field(iStep).AsFloat();
        p->VList = q.Field(iList).AsString();
        subKind = q.Field(iGr).AsString();
        p->CurValue = DisplayPropValue(p->PType, q.Field(iVal).AsString());
        // Both values start from the display form, so comparing them later shows whether the user
        // changed anything.
        p->OldValue = p->CurValue;
        rows << p;
    }
    GroupPassportRows(rows);
    return rows;
}

// Inserts a heading before a run of names that share the text before the colon, and numbers the
// result. The names Motor:Power, Motor:Speed and Weight become heading 1 (Motor), members 1.1 and
// 1.2, and plain row 2. The objects are numbered in place, and the caller's list is replaced by
// the longer one.
void GroupPassportRows(QList<PPriborProperty> &rows)
{
    QList<PPriborProperty> out;
    out.reserve(rows.size() + rows.size() / 2);
    int counter = 0;
    PPriborProperty heading;
    for (const PPriborProperty &p : rows) {
        const int colon = p->Name.indexOf(u':');
        // A name that ends in its first colon has no member part and is treated as a plain row.
        const QString member = colon < 0 ? QString() : p->Name.mid(colon + 1);
        if (!member.isEmpty()) {
            const QString group = p->Name.left(colon);
            if (!heading || heading->Name != group) {
                heading = NewPriborProperty();
                // The heading borrows the ID of its first member. It has no value of its own in
                // the database, which is why the save functions skip ptHeading.
                heading->ID = p->ID;
                heading->PType = ptHeading;
                heading->Name = group;
                heading->Pos = ++counter;
                out << heading;
            }
            p->Pos = counter;
            // The heading's SubPos serves as the member counter and stays above zero afterwards.
            // Code that recognises members by SubPos must therefore rule out ptHeading first, as
            // IsGroupMember does.
            p->SubPos = ++heading->SubPos;
        } else {
            // Ends the group, so the same prefix after a plain row starts a new heading with a new
            // number.
            heading.reset();
            p->Pos = ++counter;
            p->SubPos = 0;
        }
        out << p;
    }
    rows = out;
}

void SetupPassportGrid(QTableWidget *grid)
{
    grid->setColumnCount(3);
    grid->setHorizontalHeaderLabels(
        {QStringLiteral("Поз."), QStringLiteral("Наименование"), QStringLiteral("Значение")});
    // The grid's own cell editing is off; values are edited in the widgets that ShowCellEditor
    // lays over a cell.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
}

namespace
{

// A heading gets its colon back, and a member is indented and loses the group name: Motor:Power is
// shown as Power under Motor:.
QString rowName(const TPriborProperty &p)
{
    if (p.PType == ptHeading)
        return p.Name + QLatin1Char(':');
    if (p.SubPos >= 1)
        return QStringLiteral("     ") + p.Name.mid(p.Name.indexOf(u':') + 1);
    return p.Name;
}

// Gives "1.2" for the second member of group 1, and "1." for a heading or a plain row.
QString posText(const TPriborProperty &p)
{
    return p.PType != ptHeading && p.SubPos >= 1 ? QStringLiteral("%1.%2").arg(p.Pos).arg(p.SubPos)
                                                 : QStringLiteral("%1.").arg(p.Pos);
}

// Changes an existing item rather than replacing it, because a new item would lose the property
// kept in the old one's user data.
void setText(QTableWidget *grid, int row, int col, const QString &text)
{
    QTableWidgetItem *it = grid->item(row, col);
    if (!it)
        grid->setItem(row, col, new QTableWidgetItem(text));
    else
        it->setText(text);
}

} // namespace

void FillPassportGrid(QTableWidget *grid, const QList<PPriborProperty> &rows)
{
    SetupPassportGrid(grid);
    grid->clearContents();
    grid->setUpdatesEnabled(false);
    // An empty list still leaves one blank row. It carries no property, so loops over the grid
    // have to pass over a null pointer.
    grid->setRowCount(rows.isEmpty() ? 1 : int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const TPriborProperty &p = *rows[r];
        setText(grid, r, 0, posText(p));
        setText(grid, r, 1, rowName(p));
        // The name cell carries the property. The list and the grid then share one object per row,
        // and the text set just above stays in place.
        SetRowProperty(grid, r, 1, rows[r]);
        setText(grid, r, 2, p.PType == ptHeading ? QString() : p.CurValue);
    }
    grid->setUpdatesEnabled(true);
}

// False means either that the rows could not be read or that there were none. In the first case
// the grid is left as it was, in the second it is cleared to one blank row. The sub-kind name, the
// count and the comment are read separately, and a failure there does not change the result.
bool LoadPassportGrid(const QString &tma, int kind, QTableWidget *grid, int &subKindCount, QString &subKind,
                      QLabel *subKindLabel, QPlainTextEdit *comment)
{
    subKind.clear();
    subKindCount = 0;
    bool ok = false;
    const QList<PPriborProperty> rows = ReadPassportRows(tma, subKind, ok);
    if (!ok)
        return false;
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT NAME_PSK FROM PRIBOR_SUB_KIND WHERE SUB_KIND = :S"));
    q.SetVariable(QStringLiteral("S"), subKind);
    const QString name = q.TuvakOpen() && !q.Eof() ? q.FieldAsString(QStringLiteral("NAME_PSK")) : QString();
    if (subKindLabel)
        subKindLabel->setText(name);
    q.SetSQLText(QStringLiteral("SELECT COUNT(*) C FROM PRIBOR_SUB_KIND WHERE GR_KIND = :K"));
    q.SetVariable(QStringLiteral("K"), QString::number(kind));
    if (q.TuvakOpen() && !q.Eof())
        subKindCount = q.Field(0).AsInteger();
    FillPassportGrid(grid, rows);
    // The owner fits its columns again.
    QResizeEvent re(grid->size(), grid->size());
    QCoreApplication::sendEvent(grid, &re);
    if (comment) {
        q.SetSQLText(QStringLiteral("SELECT COMMENTS_ FROM PRIBOP_COMMENT_ WHERE TMA = :TMA"));
        q.SetVariable(QStringLiteral("TMA"), tma);
        // The field is overwritten even when nothing is found, so the comment of the item shown
        // before does not remain.
        comment->setPlainText(q.TuvakOpen() && !q.Eof() ? q.FieldAsString(QStringLiteral("COMMENTS_"))
                                                        : QString());
    }
    return !rows.isEmpty();
}

// Renews the positions after rows were added, removed or moved. If member 1.1 is taken out of 1.,
// 1.1, 1.2 and 2., the remaining rows become 1., 1.1 and 2.
void RenumberPassportGrid(QTableWidget *grid)
{
    int g = 0, m = 0;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const PPriborProperty p = RowProperty(grid, r);
        if (!p)
            continue;
        // Membership is judged by the old SubPos, so the test has to come before the new numbers
        // are stored. A heading keeps its SubPos, as its number is shown without it.
        if (IsGroupMember(p)) {
            p->Pos = g;
            p->SubPos = ++m;
        } else {
            p->Pos = ++g;
            if (p->PType != ptHeading)
                p->SubPos = 0;
            m = 0;
        }
        setText(grid, r, 0, posText(*p));
    }
}

// An empty result means that the comment fits; a comment of exactly the limit still passes.
QString CommentLimitText(const QString &comment)
{
    if (comment.size() <= PassportCommentLimit)
        return {};
    return QStringLiteral("В комментариях можно сохранить\n\rдо 600 символов!\n\rУ вас %1 символов.\n\r"
                          "Надо уменьшить их количество до 600!")
        .arg(comment.size());
}

// QString counts UTF-16 units, and a character outside the basic plane takes two. Three such
// characters have size 6 and still fit a width of 3. The cheap test comes first, so short texts
// are not converted.
bool FitsColumnWidth(const QString &text, int width)
{
    return text.size() <= width || text.toUcs4().size() <= width;
}

QString PassportWidthText(const QString &name, const QString &value)
{
    if (FitsColumnWidth(value, PassportValueWidth))
        return {};
    return QStringLiteral("Ошибка в параметре \"") + name +
           QStringLiteral("\"\r\nДлина строки больше %1 знаков!").arg(PassportValueWidth);
}

// Returns the message for the first value that is too long, or an empty string. The stored form is
// measured, so a display placeholder does not count towards the width.
QString PassportGridWidthText(const QTableWidget *grid)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (const PPriborProperty p = RowProperty(grid, r); p && p->PType != ptHeading)
            if (QString why = PassportWidthText(p->Name, StoredPropValue(*p)); !why.isEmpty())
                return why;
    return {};
}

// Throws on failure and neither commits nor rolls back, so the caller must own the transaction.
// The values are updated row by row whether they changed or not, and a property without a record
// in PROP_IN_PRIBOR is not added.
void WritePassportValues(const QString &tma, const QTableWidget *grid, const QString &comment)
{
    // Tested before the first write, so an overlong value costs no database work.
    if (const QString why = PassportGridWidthText(grid); !why.isEmpty())
        throw std::runtime_error(why.toStdString());
    LockParameterRow(tma);
    TTuvakQuery q;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const PPriborProperty p = RowProperty(grid, r);
        if (!p || p->PType == ptHeading)
            continue;
        execWrite(q,
                  QStringLiteral("UPDATE PROP_IN_PRIBOR SET PROP_VALUE = :pPROP_VALUE "
                                 "WHERE (ID_PRIBOR_PROP = :pID_PRIB_PROP) AND (TMA = :pTMA)"),
                  {{QStringLiteral("pPROP_VALUE"), StoredPropValue(*p)},
                   {QStringLiteral("pID_PRIB_PROP"), p->ID},
                   {QStringLiteral("pTMA"), tma}});
    }
    q.SetSQLText(QStringLiteral("SELECT COUNT(TMA) CTMA FROM PRIBOP_COMMENT_ WHERE TMA = :pTMA"));
    q.SetVariable(QStringLiteral("pTMA"), tma);
    q.Execute();
    // The count decides between updating and inserting the comment row. An empty comment is
    // written as well, which is how an old one gets cleared.
    const bool exists = !q.Eof() && q.Field(0).AsInteger() > 0;
    execWrite(
        q,
        exists ? QStringLiteral("UPDATE PRIBOP_COMMENT_ SET COMMENTS_ = :pCOMMENTS_ WHERE TMA = :pTMA")
               : QStringLiteral("INSERT INTO PRIBOP_COMMENT_ (TMA, COMMENTS_) VALUES (:pTMA, :pCOMMENTS_)"),
        {{QStringLiteral("pTMA"), tma}, {QStringLiteral("pCOMMENTS_"), comment}});
}

// Checks the limits, writes everything and commits, or rolls back and reports. The limits are
// tested here first so that the user gets a plain message before a transaction is begun; the
// comment's limit is tested in this function and not in WritePassportValues.
bool SavePassportValues(const QString &tma, QTableWidget *grid, const QString &comment)
{
    QString limit = CommentLimitText(comment);
    if (limit.isEmpty())
        limit = PassportGridWidthText(grid);
    if (!limit.isEmpty()) {
        MessageDlgAtMouse(limit, mtError, {mbOK}, 0);
        return false;
    }
    try {
        WritePassportValues(tma, grid, comment);
        FOracleBase->Commit_();
    } catch (const std::exception &e) {
        FOracleBase->Rollback_();
        ShowErrorDetails(QString::fromUtf8(SaveFailedText), ExceptionText(e));
        return false;
    }
    // Done after the commit: a failed save leaves OldValue alone, so the edits still count as
    // unsaved.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (const PPriborProperty p = RowProperty(grid, r))
            p->OldValue = p->CurValue;
    return true;
}

namespace
{

// Finds the GR_KIND of the item bound to :pTMA. It is compared with an equals sign, so the item's
// rows must agree on one GR_KIND; with several the statement would fail.
const QString templateOf = QStringLiteral("(SELECT DISTINCT GR_KIND FROM PROP_IN_PRIBOR WHERE TMA = :pTMA)");

} // namespace

// Stores the current values as the defaults of the item's GR_KIND, so they apply to other items of
// that kind too. Headings, albums and tables are passed over.
bool SavePassportAsTemplate(const QString &tma, const QTableWidget *grid)
{
    // The widths are checked in a separate pass so that nothing is written when a later row turns
    // out too long.
    for (int r = 0; r < grid->rowCount(); ++r) {
        const PPriborProperty p = RowProperty(grid, r);
        if (!p || p->PType == ptHeading || p->PType == ptAlbum || p->PType == ptTable)
            continue;
        if (const QString why = PassportWidthText(p->Name, p->CurValue); !why.isEmpty()) {
            MessageDlgAtMouse(why, mtError, {mbOK}, 0);
            return false;
        }
    }
    TTuvakQuery q;
    try {
        for (int r = 0; r < grid->rowCount(); ++r) {
            const PPriborProperty p = RowProperty(grid, r);
            if (!p || p->PType == ptHeading || p->PType == ptAlbum || p->PType == ptTable)
                continue;
            execWrite(q,
                      QStringLiteral("UPDATE PROP_IN_PRIBOR_DEF SET PROP_DEF_VALUE = :pPROP_DEF_VALUE "
                                     "WHERE ID_PRIB_PROP = :pID_PRIB_PROP AND GR_KIND = ") +
                          templateOf,
                      {{QStringLiteral("pPROP_DEF_VALUE"), p->CurValue},
                       {QStringLiteral("pID_PRIB_PROP"), p->ID},
                       {QStringLiteral("pTMA"), tma}});
        }
        FOracleBase->Commit_();
    } catch (const std::exception &e) {
        FOracleBase->Rollback_();
        ShowErrorDetails(QString::fromUtf8(SaveFailedText),
                         ExceptionText(e) + QStringLiteral("\r\n") + q.SQLText());
        return false;
    }
    return true;
}

// Takes values by position and not by ID: the defaults in N_PP order go to the grid rows that are
// not headings. With a heading followed by A and B, the defaults 5 and 7 give A = 5 and B = 7.
// Both sides must therefore list the properties in the same order. OldValue stays and nothing is
// saved here.
void LoadPassportFromTemplate(const QString &tma, QTableWidget *grid)
{
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT PROP_DEF_VALUE FROM PROP_IN_PRIBOR_DEF WHERE GR_KIND = ") +
                 templateOf + QStringLiteral(" ORDER BY N_PP"));
    q.SetVariable(QStringLiteral("pTMA"), tma);
    if (!q.TuvakOpen())
        return;
    int r = 0;
    for (; !q.Eof(); q.Next()) {
        PPriborProperty p;
        while (r < grid->rowCount() && (!(p = RowProperty(grid, r)) || p->PType == ptHeading))
            ++r;
        if (r >= grid->rowCount())
            break;
        // An album or table keeps its own content but still uses up one default, which keeps the
        // following rows in step.
        if (p->PType != ptAlbum && p->PType != ptTable) {
            p->CurValue = q.Field(0).AsString();
            setText(grid, r, 2, p->CurValue);
        }
        ++r;
    }
}

// The ptHeading test is needed because a heading counts its members in SubPos.
bool IsGroupMember(const PPriborProperty &prop)
{
    return prop && prop->PType != ptHeading && prop->SubPos >= 1;
}

// Fills the widget that belongs to the property's type, lays it over the cell and returns it, or
// returns null if there is none. For albums, tables and long texts the first call shows a line
// edit, and a further call while it is visible opens the dialog. The property itself is not
// changed until AcceptPropValue.
QWidget *ShowCellEditor(const QString &tma, const PPriborProperty &prop,
                        const std::array<QWidget *, 7> &editors, const QRect &cellRect, QWidget *parent)
{
    // The type is used as an index into the seven editors, so values outside 0 to 6 are turned
    // away first.
    if (!prop || prop->PType < 0 || prop->PType > 6)
        return nullptr;
    QWidget *e = editors[size_t(prop->PType)];
    if (!e)
        return nullptr;
    auto place = [&] {
        e->setGeometry(cellRect.left() + 1, cellRect.top() + 1, cellRect.width() + 2, cellRect.height() + 2);
        e->show();
        e->setFocus(Qt::OtherFocusReason);
        e->raise();
    };
    bool unparsed = false;
    switch (prop->PType) {
    case ptNumber: {
        auto *se = qobject_cast<TMyFloatSpinEdit *>(e);
        se->SetMinValue(prop->VMin);
        se->SetMaxValue(prop->VMax);
        se->SetIncrement(prop->VStep);
        bool ok = true;
        // An empty value shows the minimum and counts as parsed. A text such as "abc" shows the
        // minimum too but sets unparsed, so leaving the editor untouched does not overwrite it.
        const double v = prop->CurValue.isEmpty() ? prop->VMin : prop->CurValue.toDouble(&ok);
        unparsed = !ok;
        se->SetValue(ok ? v : prop->VMin);
        break;
    }
    case ptText:
        if (auto *l = qobject_cast<QLineEdit *>(e)) {
            const int most = RoundHalfAway(prop->VMax);
            // VMax serves as the maximum length here. Zero, a negative value or one beyond the
            // column gives PassportValueWidth instead.
            l->setMaxLength(most > 0 && most < PassportValueWidth ? most : PassportValueWidth);
            l->setText(prop->CurValue);
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(e)) {
            m->setPlainText(prop->CurValue);
        }
        break;
    case ptList: {
        auto *c = qobject_cast<QComboBox *>(e);
        c->clear();
        QStringList items = PropListItems(prop->VList);
        items.sort();
        c->addItems(items);
        const int i = c->findText(prop->CurValue);
        c->setCurrentIndex(prop->CurValue.isEmpty() ? -1 : i);
        // Set after the index, because choosing an index replaces the edit text. A stored value
        // that is missing from the list thus remains visible.
        c->setEditText(prop->CurValue);
        break;
    }
    case ptDate: {
        auto *d = qobject_cast<QDateEdit *>(e);
        const QDate date = QDate::fromString(prop->CurValue, QString::fromUtf8(PassportDateFormat));
        // Today's date is shown for an empty value as well as for an unreadable one, but only the
        // unreadable one is marked to survive an untouched editor.
        unparsed = !prop->CurValue.isEmpty() && !date.isValid();
        d->setDate(date.isValid() ? date : QDate::currentDate());
        break;
    }
    default: {
        auto *ee = qobject_cast<QLineEdit *>(e);
        // At the first showing only the text is loaded. A long text can be typed straight into the
        // line, while album and table lines are read-only and change through their dialogs.
        if (e->isHidden()) {
            ee->setText(prop->CurValue);
            ee->setReadOnly(prop->PType != ptLongText);
            break;
        }
        // The "···" button of a shown editor.
        if (prop->PType == ptAlbum) {
            QString summary;
            if (TfBMP::OpenBMP(tma, QString::number(prop->ID), false, parent, &summary))
                ee->setText(QStringLiteral("[Альбом изображений: ") + summary + QLatin1Char(']'));
        } else if (prop->PType == ptTable) {
            TfPropTable t(parent);
            // A property's table is keyed by the TMA, a dot and the property ID.
            // FindEquipmentByValue relies on this form when it cuts the TMA out again.
            if (t.OpenTable(tma + QLatin1Char('.') + QString::number(prop->ID))) {
                t.setWindowTitle(prop->Name);
                ExecModal(&t);
            }
        } else {
            QString text = ee->text();
            if (TfmTextEdit::EditText(prop->Name, text, parent))
                ee->setText(text);
        }
        // The editor carries the value back into its cell when it is left.
        if (e->isHidden())
            place();
        e->setFocus(Qt::OtherFocusReason);
        return e;
    }
    }
    // Recorded after the editor is filled, so that the snapshot includes its own formatting.
    // AcceptPropValue needs both properties. The dialog branch returns earlier and leaves the
    // first snapshot in place.
    e->setProperty(UnparsedProp, unparsed);
    e->setProperty(InitialTextProp, editorText(e));
    place();
    return e;
}

// Handles albums and tables; other types have nothing more to show than their cell, so the call
// does nothing.
void ShowCellViewer(const QString &tma, const PPriborProperty &prop, QWidget *parent)
{
    if (!prop)
        return;
    if (prop->PType == ptAlbum) {
        TfBMP::OpenBMP(tma, QString::number(prop->ID), true, parent, nullptr);
    } else if (prop->PType == ptTable) {
        TfPropTable t(parent, true);
        if (t.OpenTable(tma + QLatin1Char('.') + QString::number(prop->ID))) {
            t.setWindowTitle(prop->Name);
            ExecModal(&t);
        }
    }
}

// Tests the editor's text and tells the user why it is refused; the property's CurValue is not
// touched. For a list it may also extend the stored choices, so a call can write to the database.
bool CheckPropValue(QWidget *editor, const PPriborProperty &prop)
{
    if (!prop)
        return false;
    const QString text = editorText(editor);
    const QString quoted = QLatin1Char('"') + prop->Name + QLatin1Char('"');
    auto refuse = [&](const QString &why) {
        MessageDlgAtMouse(QStringLiteral("Ошибка в параметре ") + quoted + QStringLiteral("\r\n") + why,
                          mtError, {mbOK}, 0);
        return false;
    };
    // What the value column cannot hold is refused on every engine alike.
    if (const QString why = PassportWidthText(prop->Name, text); !why.isEmpty()) {
        MessageDlgAtMouse(why, mtError, {mbOK}, 0);
        return false;
    }
    if (prop->PType == ptText) {
        // VMin is the minimum length of a text. With 3, "ab" is refused, but an empty text passes,
        // so a value can be cleared.
        const int n = RoundHalfAway(prop->VMin);
        if (!text.isEmpty() && text.size() < n)
            return refuse(QStringLiteral("Длина введённой строки меньше %1 знаков!").arg(n));
    } else if (prop->PType == ptList) {
        auto *c = qobject_cast<QComboBox *>(editor);
        if (text.isEmpty() || !c || c->findText(text) >= 0)
            return true;
        if (MessageDlgAtMouse(QStringLiteral("Введенное значение параметра ") + quoted +
                                  QStringLiteral("\r\nотсутсвует в списке возможных значений!\r\n"
                                                 "Дополнить список значением '") +
                                  text + QStringLiteral("'?"),
                              mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
            return false;
        // The new list is built from the entries in the combo box, so it is stored in the sorted
        // order given there by ShowCellEditor, with the new value at the end.
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items << c->itemText(i);
        items << text;
        const QString list = PropListText(items);
        if (!FitsColumnWidth(list, PassportListWidth))
            return refuse(
                QStringLiteral("Список значений длиннее %1 знаков: значение '").arg(PassportListWidth) +
                text + QStringLiteral("' в него не добавлено!"));
        // Inside a caller's transaction the list grows with it and is undone
        // with it; on its own the change is a transaction of its own.
        TOracleSession *session = FOracleBase ? FOracleBase->ADatabase : nullptr;
        const bool own = !session || !session->InTransaction();
        TTuvakQuery q;
        try {
            execWrite(q,
                      QStringLiteral(
                          "UPDATE PRIBOR_PROPERTY SET LIST = :pLIST WHERE ID_PRIB_PROP = :pID_PRIB_PROP"),
                      {{QStringLiteral("pLIST"), list}, {QStringLiteral("pID_PRIB_PROP"), prop->ID}});
            if (own)
                FOracleBase->Commit_();
        } catch (const std::exception &e) {
            if (own)
                FOracleBase->Rollback_();
            ShowErrorDetails(ExceptionText(e), QStringLiteral("Ошибка при обновлении списка значений"));
            return false;
        }
        // Adding and selecting the entry would otherwise send the combo box's change signals in
        // the middle of the check.
        const QSignalBlocker b(c);
        c->addItem(text);
        c->setCurrentIndex(c->findText(text));
        // Updated after the write has succeeded, so the next ShowCellEditor offers the new choice
        // and a failed write leaves the old list.
        prop->VList = list;
        c->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

// Moves the editor's content into CurValue in the form its type is stored in. False means that the
// value was refused and CurValue is unchanged. Nothing is saved here, apart from a list that
// CheckPropValue may extend.
bool AcceptPropValue(QWidget *editor, const PPriborProperty &prop)
{
    if (!prop || !editor)
        return false;
    // An unparsable stored value stays until the user changes the editor.
    if (editor->property(UnparsedProp).toBool() &&
        editorText(editor) == editor->property(InitialTextProp).toString())
        return true;
    switch (prop->PType) {
    case ptNumber: {
        auto *se = qobject_cast<TMyFloatSpinEdit *>(editor);
        se->RefreshValue();
        // The number is written anew from its value, so 1.50 becomes 1.5.
        prop->CurValue = numberText(se->Value());
        return true;
    }
    case ptText:
    case ptList:
    case ptLongText:
        if (!CheckPropValue(editor, prop))
            return false;
        prop->CurValue = editorText(editor);
        return true;
    case ptDate:
        // Built from the date and not from the visible text, so it parses again in ShowCellEditor
        // whatever format the widget displays.
        prop->CurValue =
            qobject_cast<QDateEdit *>(editor)->date().toString(QString::fromUtf8(PassportDateFormat));
        return true;
    default:
        prop->CurValue = editorText(editor);
        return true;
    }
}

// Looks up the division, CP, kind and own names of an item. If nothing is found, fullName is empty
// and the other four keep what the caller passed in. The joins need a match in every table, so one
// missing reference gives no names.
void GetPassportNames(const QString &tma, QString &DN, QString &CN, QString &fullName, QString &KN,
                      QString &MN)
{
    fullName.clear();
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral(
        "SELECT MAIN.NAME MNAME, NAME_CP.NAME CNAME, NAME_DIVISION.NAME DNAME, NAME_KND.NAME KNAME "
        "FROM MAIN, NAME_CP, NAME_DIVISION, NAME_KND WHERE MAIN.TMA = :TMA AND MAIN.CP = NAME_CP.CP "
        "AND NAME_CP.DIVISION = NAME_DIVISION.DIVISION AND MAIN.KIND = NAME_KND.KIND"));
    q.SetVariable(QStringLiteral("TMA"), tma);
    if (!q.TuvakOpen() || q.Eof())
        return;
    DN = q.FieldAsString(QStringLiteral("DNAME"));
    CN = q.FieldAsString(QStringLiteral("CNAME"));
    MN = q.FieldAsString(QStringLiteral("MNAME"));
    KN = q.FieldAsString(QStringLiteral("KNAME"));
    fullName = DN + QStringLiteral("  ") + CN + QStringLiteral("  ") + MN + QStringLiteral("  ") + KN;
}

// Returns the TMAs whose property equals CurValue as one comma-separated text. The parameter
// sources is a sum of bits: 5 searches the entries with bits 1 and 4. An item found in several
// places is listed several times; DistinctEquipment removes the repeats.
QString FindEquipmentByValue(const TPriborProperty &prop, int sources)
{
    struct Source {
        int Bit;
        const char *Sql;
        bool TableId;
    };
    static const Source all[] = {
        {1,
         "SELECT TMA FROM PROP_IN_PRIBOR WHERE ID_PRIBOR_PROP = :pID_PROP AND PROP_VALUE = :pPROP_VALUE "
         "ORDER BY TMA",
         false},
        {4, "SELECT TMA FROM PASSP_TITLE_VAR WHERE ID_PROP = :pID_PROP AND VALUE = :pPROP_VALUE ORDER BY TMA",
         false},
        {2,
         "SELECT ID_TABLE TMA FROM TABLE_IN_PRIBOR WHERE ID_PROP = :pID_PROP AND PROP_VALUE = :pPROP_VALUE "
         "ORDER BY ID_TABLE",
         true},
    };
    QStringList found;
    for (const Source &s : all) {
        if (!(sources & s.Bit))
            continue;
        TTuvakQuery q;
        q.SetSQLText(QString::fromUtf8(s.Sql));
        q.SetVariable(QStringLiteral("pID_PROP"), prop.ID);
        q.SetVariable(QStringLiteral("pPROP_VALUE"), prop.CurValue);
        // A query that fails ends the search, and what was found before it is still returned.
        if (!q.TuvakOpen())
            break;
        for (; !q.Eof(); q.Next()) {
            const QString v = q.Field(0).AsString();
            // The table key starts with the TMA, so "A12.57" gives "A12".
            found << (s.TableId ? v.section(u'.', 0, 0) : v);
        }
    }
    return found.join(u',');
}

// Keeps the first occurrence and the original order: "A,B,,A" gives A and B.
QStringList DistinctEquipment(const QString &list)
{
    QStringList out;
    for (const QString &t : list.split(u',', Qt::SkipEmptyParts))
        if (!out.contains(t))
            out << t;
    return out;
}
