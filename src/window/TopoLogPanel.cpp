/*
 * Shows the lines of a topology log in a list and reads from a line which element and point it
 * refers to. Lines arrive singly, as a list or from an ANSI file, and are appended in order. A
 * click or an arrow key makes the panel emit the row number only; it does not parse the line
 * itself, which is the job of the free function ParseTopoLogLine. The panel starts hidden.
 */
#include "window/TopoLogPanel.h"

#include "platform/core/AnsiText.h"
#include "topology/BindingChecks.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// The digits after Key (blanks skipped); -1 when there are none.
int numberAfter(const QString &Line, const QString &Key, qsizetype &From)
{
    // From is a cursor: it ends up behind the digits read, so the next call finds the next Key. In
    // "URI:12 URI: 7" the first call gives 12 and sets From to 6, the second gives 7. When Key is
    // not found From stays put.
    const qsizetype at = Line.indexOf(Key, From);
    if (at < 0)
        return -1;
    qsizetype i = at + Key.size();
    while (i < Line.size() && Line.at(i) == u' ')
        ++i;
    const qsizetype start = i;
    // Nine digits at most keep the value within an int.
    while (i < Line.size() && Line.at(i).isDigit() && i - start < 9)
        ++i;
    From = i;
    return i > start ? Line.mid(start, i - start).toInt() : -1;
}

bool coordinate(const QString &S, int &V)
{
    bool ok = false;
    V = S.trimmed().toInt(&ok);
    return ok;
}
} // namespace

bool ParseTopoLogLine(const QString &Line, TTopoLogRef &Ref)
{
    // Clears whatever the caller's Ref held. After a false return Ref is not to be used, as UriA
    // or Rid may be -1.
    Ref = TTopoLogRef();
    // A duplicate search line carries a hint: only its own fields count.
    int uri = 0;
    TPoint centre;
    if (ParseDupleTMALine(Line, uri, centre)) {
        if (uri < 0)
            return false;
        Ref.UriA = uri;
        Ref.Point = centre;
        Ref.HasX = Ref.HasY = true;
        return true;
    }
    qsizetype from = 0;
    // A line with "URI:" is never searched for "RID:". The first number is required; the second is
    // optional, and 0 stands for none.
    if (Line.contains(QLatin1String("URI:"))) {
        Ref.UriA = numberAfter(Line, QStringLiteral("URI:"), from);
        if (Ref.UriA < 0)
            return false;
        const int b = numberAfter(Line, QStringLiteral("URI:"), from);
        Ref.UriB = b > 0 ? b : 0;
    } else {
        Ref.Rid = numberAfter(Line, QStringLiteral("RID:"), from);
        if (Ref.Rid < 0)
            return false;
    }
    const qsizetype open = Line.indexOf(QLatin1String(" ["));
    if (open >= 0) {
        const qsizetype close = Line.indexOf(u']', open);
        const qsizetype semi = Line.indexOf(u';', open);
        // Coordinates are optional: without a well-formed " [x;y]" the line still counts by its
        // number. Each half is read on its own, so "URI:5 [120;-]" gives X 120 and no Y.
        if (close > open && semi > open && semi < close) {
            Ref.HasX = coordinate(Line.mid(open + 2, semi - open - 2), Ref.Point.X);
            Ref.HasY = coordinate(Line.mid(semi + 1, close - semi - 1), Ref.Point.Y);
            // A failed toInt leaves 0, which could pass for a real coordinate, hence the reset to
            // -1.
            if (!Ref.HasX)
                Ref.Point.X = -1;
            if (!Ref.HasY)
                Ref.Point.Y = -1;
        }
    }
    return true;
}

TTopoLogPanel::TTopoLogPanel(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("pnTopoLog"));
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lbTopoLog = new QListWidget(this);
    lbTopoLog->setObjectName(QStringLiteral("lbTopoLog"));
    btCloseTopoLog = new QToolButton(this);
    btCloseTopoLog->setObjectName(QStringLiteral("btCloseTopoLog"));
    btCloseTopoLog->setText(QStringLiteral("X"));
    auto *side = new QVBoxLayout;
    side->addWidget(btCloseTopoLog);
    side->addStretch();
    lay->addWidget(lbTopoLog, 1);
    lay->addLayout(side);
    // Key events of the list reach eventFilter before the list handles them.
    lbTopoLog->installEventFilter(this);
    connect(btCloseTopoLog, &QToolButton::clicked, this, &TTopoLogPanel::CloseClicked);
    connect(lbTopoLog, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *Item) { emit LineActivated(lbTopoLog->row(Item)); });
    hide();
}

void TTopoLogPanel::AddLine(const QString &Line)
{
    lbTopoLog->addItem(Line);
}

void TTopoLogPanel::AddLines(const QStringList &Lines)
{
    lbTopoLog->addItems(Lines);
}

bool TTopoLogPanel::LoadFromFile(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QString text = fromAnsi(f.readAll());
    // Dropping every CR lets files with either line ending split alike.
    text.remove(u'\r');
    QStringList lines = text.split(u'\n');
    // A final line feed leaves one empty piece, which is no line: "a\r\nb\r\n" gives two rows.
    // Blank lines elsewhere stay, so rows keep the file's order and spacing.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    AddLines(lines);
    return true;
}

QStringList TTopoLogPanel::Lines() const
{
    QStringList out;
    for (int i = 0; i < lbTopoLog->count(); ++i)
        out << lbTopoLog->item(i)->text();
    return out;
}

void TTopoLogPanel::Clear()
{
    lbTopoLog->clear();
}

bool TTopoLogPanel::eventFilter(QObject *Watched, QEvent *Event)
{
    // Qt sends ShortcutOverride before it looks for a shortcut. Accepting it makes a plain Up or
    // Down arrive as an ordinary key press that moves the row. Without ArrowsWalk, or when it
    // returns false, a shortcut on these keys goes first.
    if (Watched == lbTopoLog && Event->type() == QEvent::ShortcutOverride) {
        const auto *k = static_cast<QKeyEvent *>(Event);
        if ((k->key() == Qt::Key_Down || k->key() == Qt::Key_Up) && k->modifiers() == Qt::NoModifier &&
            ArrowsWalk && ArrowsWalk()) {
            Event->accept();
            return true;
        }
    }
    if (Watched == lbTopoLog && Event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(Event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            // The list has moved the current row itself on the key press.
            if (lbTopoLog->currentRow() >= 0)
                emit LineKeyed(lbTopoLog->currentRow());
            // The release is consumed even when no row is current and nothing was emitted.
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}
