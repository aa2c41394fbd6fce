#include "addressing/generator/GenTools.h"

#include "addressing/generator/GenGrid.h"
#include "platform/core/HeldFile.h"
#include "platform/core/IniFile.h"

#include <algorithm>
#include <numeric>

void FillColumn(QTableWidget *Grid, int Col, const QString &Value, TFillMode Mode, const QString &Find,
                const QString &Repl, bool AtStart)
{
    for (int r = 1; r <= GenRowCount(Grid); ++r) {
        const QString cell = GenCell(Grid, Col, r);
        switch (Mode) {
        case fmEmptyLike:
            if (cell == Value)
                SetGenCell(Grid, Col, r, QString());
            break;
        case fmFillEmpty:
            if (cell.isEmpty())
                SetGenCell(Grid, Col, r, Value);
            break;
        case fmFillAll:
            SetGenCell(Grid, Col, r, Value);
            break;
        case fmReplace:
            if (!Find.isEmpty())
                SetGenCell(Grid, Col, r, QString(cell).replace(Find, Repl, Qt::CaseSensitive));
            break;
        case fmAddText:
            SetGenCell(Grid, Col, r, AtStart ? Find + cell : cell + Find);
            break;
        }
    }
    GridNumberRows(Grid);
}

bool CellMatches(const QString &Cell, const QString &Find, TFindPlace Place)
{
    const int p = int(Cell.indexOf(Find, 0, Qt::CaseSensitive));
    if (p < 0)
        return false;
    if (Place == fpStart)
        return p == 0;
    if (Place == fpEnd)
        return p + Find.size() == Cell.size();
    return true;
}

void FilterRows(QTableWidget *Grid, int Col, const QString &Value, TFilterMode Mode, const QString &Find,
                TFindPlace Place)
{
    std::vector<int> kept;
    for (int r = 1; r <= GenRowCount(Grid); ++r) {
        const QString cell = GenCell(Grid, Col, r);
        bool keep = false;
        switch (Mode) {
        case flKeepTwins:
            keep = cell == Value;
            break;
        case flRemoveTwins:
            keep = cell != Value;
            break;
        case flKeepMatching:
            keep = CellMatches(cell, Find, Place);
            break;
        case flRemoveMatching:
            keep = !CellMatches(cell, Find, Place);
            break;
        }
        if (keep)
            kept.push_back(r);
    }
    int to = 1;
    for (int from : kept) {
        if (from != to)
            for (int c = 1; c < Grid->columnCount(); ++c)
                SetGenCell(Grid, c, to, GenCell(Grid, c, from));
        ++to;
    }
    SetGenRowCount(Grid, int(kept.size()));
    if (kept.empty())
        for (int c = 1; c < Grid->columnCount(); ++c)
            SetGenCell(Grid, c, 1, QString());
}

bool SortGridByColumn(QTableWidget *Grid, int Col, int Kind, bool Descending, QString *Error)
{
    const int n = GenRowCount(Grid);
    // The row number appended to every key keeps equal cells in their order.
    const int width = int(QString::number(n).size());
    const int base = Descending ? n : 0;
    TMySortArray rows;
    rows.reserve(std::size_t(n));
    for (int r = 1; r <= n; ++r) {
        QString key = GenCell(Grid, Col, r);
        if (Kind == 1)
            key += QStringLiteral("   ");
        key += QStringLiteral("%1").arg(std::abs(base - r), width, 10, QLatin1Char('0'));
        rows.push_back({key, QString::number(r)});
    }
    try {
        SortMySortArray(rows, Kind == 2 ? 2 : 1, Descending ? 1 : 0);
    } catch (const std::exception &e) {
        if (Error)
            *Error = QString::fromStdString(e.what());
        return false;
    }
    // Rows move as whole cell lists; the number column stays.
    std::vector<QStringList> cells(static_cast<std::size_t>(n));
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c < Grid->columnCount(); ++c)
            cells[std::size_t(r - 1)] << GenCell(Grid, c, r);
    for (int r = 1; r <= n; ++r) {
        const QStringList &src = cells[std::size_t(rows[std::size_t(r - 1)].Str_.toInt() - 1)];
        for (int c = 1; c < Grid->columnCount(); ++c)
            SetGenCell(Grid, c, r, src.at(c - 1));
    }
    return true;
}

QString ComposeName(const QString &Fragment, const QString &Name)
{
    if (Name.contains(QLatin1Char('~'))) {
        QString n = Name;
        n.replace(n.indexOf(QLatin1Char('~')), 1, QLatin1Char(' '));
        return n;
    }
    const int p = int(Fragment.indexOf(QLatin1Char('#')));
    const int h = int(Name.indexOf(QLatin1Char('#')));
    if (p < 0) {
        if (h >= 0)
            return QString(Name).replace(h, 1, Fragment);
        return Name + QLatin1Char(' ') + Fragment;
    }
    const QString before = Fragment.left(p), after = Fragment.mid(p + 1);
    if (h >= 0)
        return QString(Name).replace(h, 1, before + after);
    return before + Name + after;
}

void AlignTma(QTableWidget *Grid)
{
    QString name, tma;
    bool first = true;
    for (int r = 1; r <= GenRowCount(Grid); ++r) {
        const QString cell = GenCell(Grid, 2, r).trimmed();
        SetGenCell(Grid, 2, r, cell);
        // An empty first name starts a group too, so no row joins "nothing".
        if (first || cell != name || cell.endsWith(QLatin1Char('-'))) {
            name = cell;
            tma = GenCell(Grid, 1, r);
            first = false;
        } else if (tma.isEmpty()) {
            // A group whose first row has no TMA takes the first it finds;
            // no row's TMA is blanked.
            tma = GenCell(Grid, 1, r);
        } else {
            SetGenCell(Grid, 1, r, tma);
        }
    }
}

void CopyColumn(QTableWidget *Grid, int From, int To)
{
    for (int r = 1; r <= GenRowCount(Grid); ++r)
        SetGenCell(Grid, To, r, GenCell(Grid, From, r));
}

QString NameWithConnection(const QString &Name, const QString &Connection)
{
    if (Connection.trimmed().isEmpty() || Name.contains(Connection))
        return Name;
    QString n = ComposeName(Connection, QString(Name).replace(QLatin1Char('#'), QStringLiteral(" # ")));
    for (int i = 0; i < 3; ++i)
        n.replace(QStringLiteral("  "), QStringLiteral(" "));
    return n.trimmed();
}

QStringList LoadMemoFile(THeldFile &Memo)
{
    QByteArray bytes;
    if (Memo.Read(bytes) == TReadOutcome::Unreadable)
        Memo.TellFailedRead();
    return ansiLines(bytes);
}

bool SaveMemoFile(THeldFile &Memo, const QStringList &Lines)
{
    if (Memo.Write(ansiLinesBytes(Lines)))
        return true;
    // Written as the window closes, with no box of its own.
    Memo.TellRefused();
    return false;
}
