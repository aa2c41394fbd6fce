/*
 * Accumulates run counts and elapsed time for named steps in the global StatRecord table and turns
 * them into text lines for a list window. S_First opens a period, S_Begin stamps a slot, S_End
 * adds the elapsed time to it, and S_Quit refreshes the window before closing the period. Names
 * claim slots from the front, so the report stops at the first unnamed one.
 */
#include "foundation/BaseOfEd.h"

#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "platform/vcl/FontMap.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTime>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

TStatRecord StatRecord[StatRecordCount];
int S_Work = 0;
std::function<double()> StatClock;
TFBase *FBase = nullptr;

namespace
{

constexpr double MSecsPerDay = 86400000.0;

// Holds only a form created without an owner; a form with an owner is deleted by that owner.
std::unique_ptr<TFBase> &unownedFBase()
{
    static std::unique_ptr<TFBase> form;
    return form;
}

bool validSlot(int index)
{
    return index >= 0 && index < StatRecordCount;
}

// The first slot named s, or the first free slot met before it (then named
// s); -1 when all slots hold other names.
int claimSlot(const QString &s)
{
    // Names are cleared only all at once in S_First, so a free slot met before a match means s is
    // new.
    for (int i = 0; i < StatRecordCount; ++i) {
        if (StatRecord[i].S_Name == s)
            return i;
        if (StatRecord[i].S_Name.isEmpty()) {
            StatRecord[i].S_Name = s;
            return i;
        }
    }
    return -1;
}

int findSlot(const QString &s)
{
    for (int i = 0; i < StatRecordCount; ++i) {
        if (StatRecord[i].S_Name == s)
            return i;
    }
    return -1;
}

// "%.Nd": at least N digits, the sign in front.
QString zeroPadded(qint64 value, int digits)
{
    // The sign is not counted in the width: -7 with 5 digits gives -00007, and longer numbers are
    // not cut.
    const QString body = QString::number(std::abs(value)).rightJustified(digits, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + body : body;
}

QString reportLine(const TStatRecord &r)
{
    // The time decoded as a time of day: whole milliseconds, hours past 24 wrap.
    const qint64 ms = std::llround(std::fabs(r.S_Time) * MSecsPerDay) % qint64(MSecsPerDay);
    // 3723004 ms reads 01:02:03.004; a name over 30 characters is kept whole and pushes the
    // columns right.
    return r.S_Name.leftJustified(30) + QStringLiteral(" | ") + zeroPadded(r.S_Num, 5) +
           QStringLiteral(" | ") + zeroPadded(ms / 3600000, 2) + QLatin1Char(':') +
           zeroPadded(ms / 60000 % 60, 2) + QLatin1Char(':') + zeroPadded(ms / 1000 % 60, 2) +
           QLatin1Char('.') + zeroPadded(ms % 1000, 3);
}

} // namespace

double StatTimeOfDay()
{
    if (StatClock)
        return StatClock();
    static QElapsedTimer timer;
    static double start = 0;
    // The wall clock is read once; later calls add elapsed nanoseconds, 8.64e13 of them to a day.
    // The result can therefore pass 1 after midnight instead of wrapping.
    if (!timer.isValid()) {
        start = QTime::currentTime().msecsSinceStartOfDay() / MSecsPerDay;
        timer.start();
    }
    return start + double(timer.nsecsElapsed()) / (MSecsPerDay * 1e6);
}

void S_First()
{
    // Only the outermost period clears the table; a nested one keeps adding to the totals already
    // there.
    if (S_Work == 0) {
        for (TStatRecord &r : StatRecord)
            r = TStatRecord();
    }
    ++S_Work;
}

int S_Begin(const QString &s, int index)
{
    if (S_Work == 0)
        return -1;
    int slot = index;
    if (!validSlot(slot)) {
        if (s.isEmpty())
            return -1;
        slot = claimSlot(s);
        if (slot < 0)
            return -1;
    }
    // A slot holds a single start stamp, so starting it again before S_End discards the earlier
    // start.
    StatRecord[slot].S_Now = StatTimeOfDay();
    return slot;
}

void S_End(const QString &s, int index)
{
    if (S_Work == 0)
        return;
    int slot = index;
    if (slot < 0 && !s.isEmpty())
        slot = findSlot(s);
    if (!validSlot(slot))
        return;
    TStatRecord &r = StatRecord[slot];
    r.S_Time += StatTimeOfDay() - r.S_Now;
    ++r.S_Num;
}

QStringList StatReportLines()
{
    QStringList lines;
    for (const TStatRecord &r : StatRecord) {
        if (r.S_Name.isEmpty())
            break;
        lines << reportLine(r);
    }
    return lines;
}

void S_Quit()
{
    if (S_Work == 0)
        return;
    // Widgets need a QApplication; under a plain QCoreApplication no window is created here.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        EnsureFBase();
    if (FBase) {
        FBase->lbStat->clear();
        FBase->lbStat->addItems(StatReportLines());
    }
    --S_Work;
}

// ---------------------------------------------------------------- TFBase

TFBase::TFBase(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("FBase"));
    setWindowTitle(QStringLiteral("FBase"));
    resize(480, 320);
    lbStat = new QListWidget(this);
    lbStat->setObjectName(QStringLiteral("lbStat"));
    lbStat->setFont(makeFont(QStringLiteral("Courier New Cyr"), -13, false, false, false, false, true));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lbStat);

    TTempTmp(this).LoadBounds(40);
}

TFBase::~TFBase()
{
    TTempTmp::SaveBoundsOnDestroy(this);
    // Also covers deletion by an owner: EnsureFBase then sees null and can create a new form.
    if (FBase == this)
        FBase = nullptr;
}

void TFBase::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    MoveFormToMouse(this);
    FitFormToScreens(this);
}

TFBase *EnsureFBase(QWidget *owner)
{
    if (FBase)
        return FBase;
    if (owner) {
        FBase = new TFBase(owner);
        return FBase;
    }
    static bool cleanupHooked = false;
    if (!cleanupHooked) {
        // Widgets must go before the application object does.
        qAddPostRoutine(FreeFBase);
        cleanupHooked = true;
    }
    unownedFBase() = std::make_unique<TFBase>();
    FBase = unownedFBase().get();
    return FBase;
}

void FreeFBase()
{
    // An owned form leaves its owner's children as it is destroyed.
    std::unique_ptr<TFBase> form = std::move(unownedFBase());
    // The destructor of TFBase resets FBase, so a repeated call finds nothing to delete.
    if (!form && FBase)
        form.reset(FBase);
}
