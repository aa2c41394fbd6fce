/*
 * Reads one equipment's passport from the database and its loaded grid into a TPassportContent
 * that an output can write without further queries. The names are needed first, because title
 * fields print them. ReadPassportContent then walks the grid once, collecting plain rows into a
 * run and cutting that run at each table, album or long text, so the blocks keep the grid's order.
 * The title and album readers hand back an empty list when their query fails. ScaledWidths turns
 * the relative column widths stored here into the units of an output.
 */
#include "telemetry/PassportContent.h"

#include "foundation/db/OracleBase.h"
#include "foundation/vexUtils.h"
#include "telemetry/Passport.h"
#include "telemetry/PictureBlob.h"
#include "telemetry/uPropTable.h"

#include <QDate>
#include <QHeaderView>
#include <QLocale>
#include <QTableWidget>
#include <QTime>

QString TPassportPicture::Label() const
{
    // The caption is appended after arg() has run, so a "%1" inside a caption stays as typed.
    return QStringLiteral("Рис.%1  ").arg(N) + Caption;
}

QString TitleFieldText(int kind, const QString &text, const QString &value, const TPassportNames &names)
{
    switch (kind) {
    case 0:
        // A fixed text loses its last character: "ABC." prints as "ABC". Empty text stays empty.
        return text.left(text.size() - 1);
    case 1:
        return ProgramLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    case 2:
        return ProgramLocale().toString(QTime::currentTime(), QLocale::ShortFormat);
    case 3:
        return names.DN;
    case 4:
        return names.CN;
    case 5:
        return names.KN;
    case 6:
        return names.SKN;
    case 7:
        return names.MN;
    default:
        // Kinds above 31 print the value joined by the title query: kind 35 shows the value of
        // property 4. Any other kind not listed above prints nothing.
        return kind > PassportTitleValueKind ? value : QString();
    }
}

QList<TTitleLine> ReadPassportTitle(const QString &tma, const TPassportNames &names, bool *ok)
{
    QList<TTitleLine> out;
    TTuvakQuery q;
    // The TMA condition belongs to the join and not to a WHERE: a field with no value for this
    // equipment must still come back, with VALUE null, or its fixed texts would vanish from the
    // title.
    q.SetSQLText(
        QStringLiteral(
            "SELECT F.NROW, F.NPOS, F.FONT_NAME, F.FONT_SIZE, F.FONT_STYLE, F.ALIGNMENT, F.KIND, F.TEXT, "
            "V.VALUE "
            "FROM PASSP_TITLE_FLD F LEFT JOIN PASSP_TITLE_VAR V ON V.ID_PROP = F.KIND - %1 AND V.TMA = :TMA "
            "ORDER BY F.NROW, F.NPOS")
            .arg(PassportTitleValueKind));
    q.SetVariable(QStringLiteral("TMA"), tma);
    const bool opened = q.TuvakOpen();
    if (ok)
        *ok = opened;
    if (!opened)
        return out;
    // The flag is needed because the first NROW may be 0, which equals the initial row and would
    // otherwise open no line before out.last() is used.
    bool first = true;
    int row = 0;
    for (; !q.Eof(); q.Next()) {
        const int nrow = q.FieldAsInteger(QStringLiteral("NROW"));
        // Fields of one line arrive together thanks to the ORDER BY. The first of them, with the
        // lowest NPOS, sets the font and alignment of the whole line; later ones add only text.
        if (first || nrow != row) {
            TTitleLine line;
            if (!q.FieldIsNull(QStringLiteral("FONT_NAME")) &&
                !q.FieldAsString(QStringLiteral("FONT_NAME")).trimmed().isEmpty())
                line.FontName = q.FieldAsString(QStringLiteral("FONT_NAME"));
            if (q.FieldAsInteger(QStringLiteral("FONT_SIZE")) > 0)
                line.FontSize = q.FieldAsInteger(QStringLiteral("FONT_SIZE"));
            // Keeps the four known style bits: 19 becomes 3, bold italic.
            line.FontStyle = q.FieldAsInteger(QStringLiteral("FONT_STYLE")) & 15;
            const int a = q.FieldAsInteger(QStringLiteral("ALIGNMENT"));
            line.Alignment = a >= 0 && a <= 2 ? a : 0;
            out << line;
            first = false;
            row = nrow;
        }
        // A field with a negative position has already opened its line and set the format, but
        // adds no text. A row made only of such fields gives an empty line.
        if (q.FieldAsInteger(QStringLiteral("NPOS")) < 0)
            continue;
        out.last().Text +=
            TitleFieldText(q.FieldAsInteger(QStringLiteral("KIND")), q.FieldAsString(QStringLiteral("TEXT")),
                           q.FieldAsString(QStringLiteral("VALUE")), names);
    }
    return out;
}

QList<TPassportPicture> ReadPassportAlbum(const QString &tma, int id)
{
    QList<TPassportPicture> out;
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT N_PP, CAPTION, LONGBMP, COMMENTAR FROM PRIBOR_BMP "
                                "WHERE TMA = :TMA AND ID_PROP = :ID ORDER BY N_PP"));
    q.SetVariable(QStringLiteral("TMA"), tma);
    q.SetVariable(QStringLiteral("ID"), id);
    if (!q.TuvakOpen())
        return out;
    for (; !q.Eof(); q.Next()) {
        TPassportPicture p;
        // Numbered by reading order and not by N_PP, so gaps close: N_PP 2, 5, 9 become pictures
        // 1, 2, 3.
        p.N = int(out.size()) + 1;
        p.Caption = q.FieldAsString(QStringLiteral("CAPTION"));
        p.Comment = q.FieldAsString(QStringLiteral("COMMENTAR"));
        // A null image is what tells the outputs to print Error instead, so anything left by a
        // failed decoding is dropped. The picture itself stays in the list and keeps its number.
        if (!DecodePicture(q.FieldAsBLOB(QStringLiteral("LONGBMP")), p.Image, &p.Error))
            p.Image = QImage();
        out << p;
    }
    return out;
}

bool ReadPassportNames(const QString &tma, TPassportNames &names)
{
    QString full;
    GetPassportNames(tma, names.DN, names.CN, full, names.KN, names.MN);
    // An empty full name ends the reading here, before the subgroup query; SKN then keeps whatever
    // the caller had in it.
    if (full.isEmpty())
        return false;
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT NAME_PSK FROM PRIBOR_SUB_KIND WHERE SUB_KIND IN "
                                "(SELECT DISTINCT GR_KIND FROM PROP_IN_PRIBOR WHERE TMA = :TMA)"));
    q.SetVariable(QStringLiteral("TMA"), tma);
    if (!q.TuvakOpen())
        return false;
    names.SKN = q.Eof() ? QString() : q.FieldAsString(QStringLiteral("NAME_PSK"));
    return true;
}

namespace
{

QString cellText(const QTableWidget *grid, int row, int col)
{
    const QTableWidgetItem *it = grid->item(row, col);
    return it ? it->text() : QString();
}

QString headingOf(const QTableWidget *grid, int row)
{
    return cellText(grid, row, 0) + QLatin1Char(' ') + cellText(grid, row, 1);
}

// A table property's grid, read through the table form as its editor shows it.
TPassportTable readPropTable(const QString &tma, int id)
{
    TPassportTable t;
    TfPropTable form(nullptr, true);
    // The form finds the table by a key of TMA, a dot and the property ID, as in "T1.12". When it
    // does not open, the result has no rows and no columns.
    if (!form.OpenTable(tma + QLatin1Char('.') + QString::number(id)))
        return t;
    const QTableWidget *g = form.PropTable;
    // One more than the form's own fixed rows, because the captions of the grid's header are
    // stored as an ordinary first row.
    t.FixedRows = TfPropTable::FixedRows + 1;
    QList<TPassportCell> captions;
    for (int c = 0; c < g->columnCount(); ++c) {
        t.Widths << g->columnWidth(c);
        const QTableWidgetItem *h = g->horizontalHeaderItem(c);
        captions << TPassportCell{h ? h->text() : QString(), 2};
    }
    t.Rows << captions;
    for (int r = 0; r < g->rowCount(); ++r) {
        QList<TPassportCell> row;
        for (int c = 0; c < g->columnCount(); ++c) {
            const PPriborProperty p = form.Cell(r, c);
            // A cell without a property record is centred in the fixed rows and left-aligned below
            // them.
            row << TPassportCell{cellText(g, r, c), p ? p->Alignment : (r < TfPropTable::FixedRows ? 2 : 0)};
        }
        t.Rows << row;
    }
    return t;
}

TPassportTable rowsTable()
{
    TPassportTable t;
    t.RowsTable = true;
    t.Widths = {6, 44, 50};
    return t;
}

} // namespace

TPassportContent ReadPassportContent(const QString &tma, const TPassportNames &names,
                                     const QTableWidget *grid, int valuesCol, const QString *comment)
{
    TPassportContent d;
    d.TMA = tma;
    d.Names = names;
    d.Title = ReadPassportTitle(tma, names);
    d.AllRows = rowsTable();
    TPassportBlock rows;
    rows.Table = rowsTable();
    // Closes the current run of plain rows. An empty run adds no block, so two neighbouring tables
    // get nothing between them. Only Rows is cleared: the widths and the RowsTable mark serve the
    // next run.
    auto flush = [&] {
        if (!rows.Table.Rows.isEmpty())
            d.Blocks << rows;
        rows.Table.Rows.clear();
    };
    for (int r = 0; r < grid->rowCount(); ++r) {
        const PPriborProperty p = RowProperty(grid, r);
        // Skips rows that carry no property, such as the single empty row of a grid without a
        // passport.
        if (!p)
            continue;
        const int a = p->Alignment;
        const QList<TPassportCell> cells{
            {cellText(grid, r, 0), a}, {cellText(grid, r, 1), a}, {cellText(grid, r, valuesCol), a}};
        d.AllRows.Rows << cells;
        // Group headings (-1) and numbers, texts, lists and dates (0 to 3) stay in the run; types
        // from 4 up get a block of their own.
        if (p->PType < ptAlbum) {
            rows.Table.Rows << cells;
            continue;
        }
        // The rows collected so far must go out before the new block, or they would end up after
        // it.
        flush();
        TPassportBlock b;
        b.PropId = p->ID;
        b.Heading = headingOf(grid, r);
        b.Name = p->Name;
        if (p->PType == ptTable) {
            b.Kind = TPassportBlock::bkTable;
            b.Table = readPropTable(tma, p->ID);
        } else if (p->PType == ptAlbum) {
            b.Kind = TPassportBlock::bkAlbum;
            b.Pictures = ReadPassportAlbum(tma, p->ID);
        } else {
            b.Kind = TPassportBlock::bkLongText;
            b.Heading += QLatin1Char(' ') + p->CurValue;
        }
        d.Blocks << b;
    }
    // Rows after the last special block are still waiting in the run and would be lost without
    // this.
    flush();
    // A comment that was passed in wins even when it is empty, so a screen can output its text
    // before saving it.
    if (comment) {
        d.Comment = *comment;
    } else {
        TTuvakQuery q;
        q.SetSQLText(QStringLiteral("SELECT COMMENTS_ FROM PRIBOP_COMMENT_ WHERE TMA = :TMA "
                                    "AND TRIM(COMMENTS_) IS NOT NULL"));
        q.SetVariable(QStringLiteral("TMA"), tma);
        if (q.TuvakOpen() && !q.Eof())
            d.Comment = q.FieldAsString(QStringLiteral("COMMENTS_"));
    }
    d.Appendix = ReadPassportAlbum(tma, 0);
    return d;
}

QList<int> ScaledWidths(const TPassportTable &table, int total)
{
    QList<int> out;
    qint64 sum = 0;
    // A negative width counts as 0 here and below, so it cannot distort the other shares.
    for (int w : table.Widths)
        sum += qMax(w, 0);
    for (int w : table.Widths) {
        // With no usable width all columns get equal shares. Otherwise a rows split of 6, 44, 50
        // over 655 gives 39, 288, 328, while a table of three equal columns over 500 gives 166
        // each and leaves 2 unused. The 64-bit product keeps large widths from overflowing.
        if (sum <= 0)
            out << total / qMax(1, int(table.Widths.size()));
        else if (table.RowsTable)
            out << RoundHalfAway(double(total) * qMax(w, 0) / double(sum));
        else
            out << int(qint64(total) * qMax(w, 0) / sum);
    }
    return out;
}
