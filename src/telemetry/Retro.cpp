/*
 * Shows a parameter set's past values as a table of moments and fetches them in portions. A
 * refresh click runs sb25MinDown for the server time, settles step and period, then calls
 * prepareTable and loadBatch. Down or PageDown on the last row leads to Timer1Timer, which adds
 * rows, labels them and loads the next portion. labelRows has to run before loadBatch, because it
 * sets OldRowCount and FrD, which decide where values go and how far DateTMP advances. Dates are
 * day numbers with the time as a fraction, so a step is Interval / 1440.
 */
#include "telemetry/Retro.h"

#include "foundation/ErrorOra.h"
#include "foundation/GridRoutines.h"
#include "foundation/db/OracleBase.h"
#include "foundation/vexUtils.h"
#include "output/StringGridSet.h"
#include "telemetry/BaseZul.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>

#include <cmath>

namespace
{

// The order must match the minutes in StepOfIndex, since only the list position links them:
// position 4 reads 10 minutes here and gives 10 there.
const char *const kIntervals[] = {"  1 мин.", "  2 мин. ", "  3 мин.", "  5 мин.", "10 мин.",
                                  "15 мин.",  "20 мин.",   "30 мин.",  "  1 час"};
constexpr int kBatch = 25;
constexpr double kSecond = 1.0 / 86400;

double timeOf(const QTimeEdit *t)
{
    return t->time().msecsSinceStartOfDay() / 86400000.0;
}

double dayOf(const QDateEdit *d)
{
    return DateTimeFromQt(QDateTime(d->date(), QTime(0, 0)));
}

// Looks on both sides of a whole day, because sums of steps can land just under it as well as just
// over. The tolerance is about 0.09 s.
bool onMidnight(double t)
{
    const double f = t - std::floor(t);
    return f < 1e-6 || f > 1 - 1e-6;
}

// The title row (row 0) of the values table: wrapped and centred.
class TRetroTitleDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        const auto *grid = qobject_cast<const QTableWidget *>(parent());
        if (Index.row() != 0 || !grid) {
            QStyledItemDelegate::paint(Painter, Option, Index);
            return;
        }
        Painter->save();
        Painter->setFont(Option.font);
        Painter->setPen(Option.palette.color(QPalette::ButtonText));
        GridDrawWrappedHeader(*Painter, grid, Index.column(), Option.rect, 5);
        Painter->restore();
    }
};

} // namespace

// One function shared by all instances: an assignment through the reference changes the clock for
// each of them.
std::function<TDateTime()> &TFrRetro::ServerClock()
{
    static std::function<TDateTime()> clock = [] { return GetDBTime(); };
    return clock;
}

int TFrRetro::StepOfIndex(int Index)
{
    static const int steps[] = {1, 2, 3, 5, 10, 15, 20, 30, 60};
    return Index >= 0 && Index < 9 ? steps[Index] : -1;
}

TFrRetro::TFrRetro(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrRetro"));
    auto *g = new QGridLayout(this);
    SBFNDNow = new QToolButton;
    SBFNDNow->setObjectName(QStringLiteral("SBFNDNow"));
    SBFNDNow->setText(QStringLiteral("Обновить ретроспективу"));
    SBMax = new QToolButton;
    SBMax->setObjectName(QStringLiteral("SBMax"));
    SBMax->setText(QStringLiteral("Развернуть График"));
    SBMax->setCheckable(true);
    sb25min = new QToolButton;
    sb25min->setObjectName(QStringLiteral("sb25min"));
    sb25min->setText(QStringLiteral("25м"));
    sb25min->setCheckable(true);
    sb25min->setToolTip(QStringLiteral("Смотреть данные за любое время."));
    CBInterval = new QComboBox;
    CBInterval->setObjectName(QStringLiteral("CBInterval"));
    for (const char *s : kIntervals)
        CBInterval->addItem(QString::fromUtf8(s));
    DPFrom = new QDateEdit;
    TPFrom = new QTimeEdit;
    DPTo = new QDateEdit;
    TPTo = new QTimeEdit;
    Animate = new QProgressBar;
    Animate->setRange(0, 0);
    Animate->hide();
    g->addWidget(SBFNDNow, 0, 0);
    g->addWidget(SBMax, 0, 1);
    g->addWidget(sb25min, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Интервал просмотра")), 0, 3);
    g->addWidget(CBInterval, 0, 4);
    g->addWidget(new QLabel(QStringLiteral("с")), 1, 0);
    g->addWidget(DPFrom, 1, 1);
    g->addWidget(TPFrom, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("по")), 1, 3);
    g->addWidget(DPTo, 1, 4);
    g->addWidget(TPTo, 1, 5);
    g->addWidget(Animate, 0, 5);
    SGRetro = new QTableWidget(1, 2);
    SGRetro->setObjectName(QStringLiteral("SGRetro"));
    SGRetro->horizontalHeader()->hide();
    SGRetro->verticalHeader()->hide();
    SGRetro->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table as parent gives the delegate its grid and also frees it, since a view does not own
    // its delegate.
    SGRetro->setItemDelegate(new TRetroTitleDelegate(SGRetro));
    SGRetro->installEventFilter(this);
    SGRetro->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SGRetro, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        QMenu m;
        m.addAction(QStringLiteral("Копировать"), this, [this] {
            if (QTableWidgetItem *it = SGRetro->currentItem())
                QApplication::clipboard()->setText(it->text());
        });
        m.exec(SGRetro->viewport()->mapToGlobal(p));
    });
    g->addWidget(SGRetro, 2, 0, 1, 6);
    SetGridCell(SGRetro, 0, 0, QStringLiteral("Дата и время"));
    connect(SBFNDNow, &QToolButton::clicked, this, [this] { SBFNDNowClick(); });
    connect(sb25min, &QToolButton::clicked, this, [this] { sb25minClick(); });
}

TDateTime TFrRetro::pickerFrom() const
{
    return dayOf(DPFrom) + timeOf(TPFrom);
}

TDateTime TFrRetro::pickerTo() const
{
    return dayOf(DPTo) + timeOf(TPTo);
}

void TFrRetro::setPickers(QDateEdit *D, QTimeEdit *T, TDateTime V)
{
    const QDateTime dt = DateTimeToQt(V);
    D->setDate(dt.date());
    T->setTime(dt.time());
}

// Loads at once, so the pickers and the interval should be set before the call.
void TFrRetro::SetId(int I)
{
    ID = I;
    SBFNDNowClick();
}

void TFrRetro::SetDate(TDateTime D_T)
{
    // With D_T = 45000 and both time pickers at 06:00 the period runs from 44999.25 to 45000.25, a
    // full day. Nothing is loaded here.
    DateBegin = D_T - 1 + timeOf(TPFrom);
    DateEnd = D_T + timeOf(TPTo);
    setPickers(DPFrom, TPFrom, DateBegin);
    setPickers(DPTo, TPTo, DateEnd);
}

void TFrRetro::SetParam()
{
    CBInterval->setCurrentIndex(8);
    const QTime now = QTime::currentTime();
    TPFrom->setTime(QTime(now.hour(), now.minute(), 0));
    TPTo->setTime(QTime(now.hour(), now.minute(), 0));
}

// Refreshes ServerDate, which SBFNDNowClick needs for the end of the period. With the 25 minute
// button down it also overwrites the pickers and the step list, so it must run before they are
// read.
void TFrRetro::sb25MinDown()
{
    ServerDate = ServerClock()();
    if (sb25min->isChecked()) {
        setPickers(DPFrom, TPFrom, ServerDate - 25.0 / 1440);
        setPickers(DPTo, TPTo, ServerDate);
        DateBegin = ServerDate - 25.0 / 1440;
        DateEnd = ServerDate;
        CBInterval->setCurrentIndex(0);
    }
    // Nothing lies in the future.
    if (pickerTo() > ServerDate)
        setPickers(DPTo, TPTo, ServerDate);
    if (DateEnd > ServerDate)
        DateEnd = ServerDate;
}

void TFrRetro::sb25minClick()
{
    sb25min->setToolTip(sb25min->isChecked() ? QStringLiteral("Смотреть данные за последние 25 мин.")
                                             : QStringLiteral("Смотреть данные за любое время."));
}

void TFrRetro::SBFNDNowClick()
{
    SGRetro->setFocus();
    sb25MinDown();
    if (StepOfIndex(CBInterval->currentIndex()) > 0)
        Interval = StepOfIndex(CBInterval->currentIndex());
    CBItemIndex = CBInterval->currentIndex();
    const double step = Interval / 1440.0;
    const double t = timeOf(TPFrom);
    // The start moves up to a whole step of its day: 10:22 with a 5 minute step is 124.4 steps,
    // rounded up to 125, which is 10:25.
    DateBegin = dayOf(DPFrom) + CeilEps(t / step) * step;
    DateEnd = FloorTimeToStep(Interval, pickerTo(), ServerDate);
    setPickers(DPTo, TPTo, DateEnd);
    OldRowCount = 1;
    prepareTable();
    loadBatch(true);
}

void TFrRetro::prepareTable()
{
    for (int r = 0; r < SGRetro->rowCount(); ++r)
        for (int c = 1; c < SGRetro->columnCount(); ++c)
            SetGridCell(SGRetro, r, c, QString());
    SGRetro->setColumnCount(2);
    const double step = Interval / 1440.0;
    // Makes room for the title row and the second label of each midnight. From 11:00 to 11:00 the
    // next day by 60 minutes there are 24 + 1 moments and dayChanges is 1 + 1, so 27 rows. An end
    // exactly on midnight adds no extra 1, as that last midnight shows only its 24:00 label.
    const int dayChanges =
        int(std::floor(DateEnd) - std::floor(DateBegin)) + (DateEnd - std::floor(DateEnd) > 1e-9 ? 1 : 0);
    RowCount_ = std::max(1, RoundHalfAway((DateEnd - DateBegin) / step + 1) + dayChanges);
    // 27 rows are the title and 26 moments, since a batch of 25 steps has a moment at both ends.
    SGRetro->setRowCount(SBMax->isChecked() ? RowCount_ : std::min(RowCount_, 27));
    SGRetro->setColumnWidth(0, SGRetro->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00 00:00  ")));
    iRow = 1;
    jRow = 0;
    labelRows();
}

// Labels the rows from iRow to the end of the table and leaves iRow for the next call. jRow counts
// the midnights already given two rows, so the rows after them keep the right time.
void TFrRetro::labelRows()
{
    const double a = Interval / 1440.0;
    const double k = std::floor(DateBegin / a + 1e-9);
    // g lies one step before the first labelled moment, because labels start at row 1. If
    // DateBegin is on the step grid, row 1 shows it; otherwise row 1 shows the next grid moment.
    const double g = std::fabs(DateBegin - k * a) < 1e-6 ? (k - 1) * a : k * a;
    OldRowCount = iRow;
    bool dayEndMet = false;
    int r = iRow;
    for (; r < SGRetro->rowCount(); ++r) {
        const double t = a * (r - jRow) + g;
        // Midnight takes two rows: 24:00 under the old date, then 00:00 under the new one. Row 1
        // is excepted, so a period that starts at midnight begins with a plain 00:00.
        if (r >= 2 && onMidnight(t)) {
            QString s = FormatDateTime(Formstr, t - 1);
            s.replace(QStringLiteral("00:00"), QStringLiteral("24:00"));
            SetGridCell(SGRetro, r, 0, s);
            if (r + 1 < SGRetro->rowCount())
                SetGridCell(SGRetro, r + 1, 0, FormatDateTime(Formstr, t));
            ++r;
            ++jRow;
            // FrD is 1 when the rows labelled in this call include a midnight, because they then
            // cover one step less.
            if (!dayEndMet)
                FrD = 1;
            dayEndMet = true;
        } else {
            SetGridCell(SGRetro, r, 0, FormatDateTime(Formstr, t));
            if (!dayEndMet)
                FrD = 0;
        }
    }
    iRow = r;
}

// Each returned string is one column, its cells separated by a vertical bar. The first call passes
// one more argument and fills from the title row; later calls start on the last row of the earlier
// batch, whose moment is DateTMP.
void TFrRetro::loadBatch(bool First)
{
    Animate->show();
    const double step = Interval / 1440.0;
    if (First) {
        DateTMP = DateBegin;
        if (StepOfIndex(CBInterval->currentIndex()) > 0)
            Interval = StepOfIndex(CBInterval->currentIndex());
    }
    const QString call = First ? QStringLiteral(":o:=rmt_query.retro(:n,:db,:de,:in,:cap);")
                               : QStringLiteral(":o:=rmt_query.retro(:n,:db,:de,:in);");
    const QString statement = QStringLiteral("begin\r\n") + call + QStringLiteral("\r\nend;");
    QVariantList args{ID, DateTimeToQt(DateTMP),
                      DateTimeToQt(std::min(DateTMP + kBatch * step, DateEnd) + kSecond), Interval};
    if (First)
        args << QStringLiteral("T");
    try {
        if (!FOracleBase || !FOracleBase->ADatabase)
            throw EOracleError(3114, QStringLiteral("ORA-03114: not connected to ORACLE"));
        const QStringList table =
            RmtQueryStrings(*FOracleBase->ADatabase, QStringLiteral("RETRO"), args, statement);
        if (!table.isEmpty() && First)
            SGRetro->setColumnCount(int(table.size()) + 1);
        for (int i = 0; i < table.size(); ++i) {
            if (i + 1 >= SGRetro->columnCount())
                SGRetro->setColumnCount(i + 2);
            QString s = table.at(i);
            s.chop(2);
            const QStringList pieces = s.split(QLatin1Char('|'));
            // With rows up to 26 labelled before, OldRowCount is 27 and the next reply starts by
            // writing row 26 again.
            int row = First ? 0 : OldRowCount - 1;
            for (const QString &p : pieces) {
                if (row >= SGRetro->rowCount())
                    break;
                SetGridCell(SGRetro, row++, i + 1, p);
            }
        }
        if (First)
            GridFitHeader(SGRetro, 40, 5, 3);
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), statement);
    }
    Animate->hide();
    // Runs after an error too, so the next batch goes on past the failed range. DateTMP moves 25
    // steps, or 24 with a midnight among the rows, to stay on the moment of the last labelled row.
    DateTMP += (kBatch - FrD) * step;
}

void TFrRetro::Timer1Timer()
{
    if (SBMax->isChecked() || DateTMP >= DateEnd)
        return;
    if (ServerClock()() <= DateTMP)
        return;
    // The table grows first, since labelRows and loadBatch write only to rows that exist.
    // RowCount_ from prepareTable is the limit.
    SGRetro->setRowCount(std::min(SGRetro->rowCount() + kBatch, RowCount_));
    SGRetro->setCurrentCell(SGRetro->rowCount() - 1, 0);
    SGRetro->viewport()->update();
    labelRows();
    loadBatch(false);
}

bool TFrRetro::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == SGRetro && Event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(Event);
        if (k->key() == Qt::Key_C && (k->modifiers() & Qt::ControlModifier)) {
            if (QTableWidgetItem *it = SGRetro->currentItem())
                QApplication::clipboard()->setText(it->text());
            return true;
        }
        if ((k->key() == Qt::Key_PageDown || k->key() == Qt::Key_Down) &&
            SGRetro->currentRow() == SGRetro->rowCount() - 1) {
            Timer1Timer();
            return false;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

// Copies the cells as they stand, so SG gets only the rows created so far, not all of RowCount_.
void TFrRetro::UpdateSGPrint(QTableWidget *SG, int I)
{
    Q_UNUSED(I);
    SG->setColumnCount(SGRetro->columnCount());
    SG->setRowCount(SGRetro->rowCount());
    for (int r = 0; r < SGRetro->rowCount(); ++r)
        for (int c = 0; c < SGRetro->columnCount(); ++c)
            SetGridCell(SG, r, c, GridCell(SGRetro, r, c));
}
