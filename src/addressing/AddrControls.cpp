/*
 * Supplies input helpers for address fields: a radio group addressed by index, validators for
 * decimal and hexadecimal digits, conversions between numbers and fixed-width hex text, and a
 * guard for long pastes. The guard is an event filter on a line edit that takes over the ways text
 * is pasted or dropped and leads them all to Insert. Text that fits goes into the field as usual;
 * text that would exceed the maximum length goes whole to a callback instead of being cut.
 */
#include "addressing/AddrControls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent), FGroup(new QButtonGroup(this))
{
    auto *l = new QVBoxLayout(this);
    int i = 0;
    for (const QString &t : items) {
        auto *b = new QRadioButton(t, this);
        b->setObjectName(QStringLiteral("%1_%2").arg(caption.trimmed()).arg(i));
        // The button's id is its place in the list, which is what lets ItemIndex and SetItemIndex
        // work with plain indexes.
        FGroup->addButton(b, i++);
        l->addWidget(b);
    }
    // idClicked comes from clicks and not from setChecked, so SetItemIndex does not emit Clicked.
    connect(FGroup, &QButtonGroup::idClicked, this, [this] { Q_EMIT Clicked(); });
}

int TRadioGroup::ItemIndex() const
{
    // Gives -1 when no button is checked.
    return FGroup->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton *b = FGroup->button(index))
        b->setChecked(true);
    else if (QAbstractButton *c = FGroup->checkedButton()) {
        // An index without a button, such as -1, clears the choice. An exclusive group refuses to
        // uncheck its checked button, so the rule is lifted for a moment.
        FGroup->setExclusive(false);
        c->setChecked(false);
        FGroup->setExclusive(true);
    }
}

int TRadioGroup::Count() const
{
    return int(FGroup->buttons().size());
}

QValidator::State TDecimalDigits::validate(QString &input, int &) const
{
    for (QChar c : input)
        if (c < u'0' || c > u'9')
            return Invalid;
    // Empty text passes too, so the field can be cleared.
    return Acceptable;
}

QValidator::State THexDigits::validate(QString &input, int &) const
{
    // Changes the text in place, so a typed 1f shows as 1F.
    input = input.toUpper();
    for (QChar c : input)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return Invalid;
    return Acceptable;
}

// Counts positions from 1: "1A2B" from 3 with length 2 gives 2B, that is 43. A part outside the
// text or not hexadecimal gives 0, which callers cannot tell from a real zero.
int HexPart(const QString &text, int from, int len)
{
    if (from < 1 || from + len - 1 > text.size())
        return 0;
    bool ok = false;
    const int v = int(text.mid(from - 1, len).toUInt(&ok, 16));
    return ok ? v : 0;
}

QString HexField(qint64 value, int width)
{
    // Keeps the low digits only: 0x12345 at width 4 gives 2345, and -1 gives FFFF. Width 16 has
    // its own case because shifting a 64-bit number by 64 is undefined.
    const quint64 mask = width >= 16 ? ~0ULL : ((1ULL << (4 * width)) - 1);
    return QString::number(quint64(value) & mask, 16).toUpper().rightJustified(width, QLatin1Char('0'));
}

TLongPasteCheck::TLongPasteCheck(QLineEdit *Edit, TCheck Check)
    : QObject(Edit), FEdit(Edit), FCheck(std::move(Check))
{
    // The edit is also the parent, so the filter goes when the field does.
    Edit->installEventFilter(this);
}

void TLongPasteCheck::Insert(const QString &Text)
{
    if (FEdit->isReadOnly())
        return;
    const QString now = FEdit->text();
    const int from = FEdit->hasSelectedText() ? FEdit->selectionStart() : FEdit->cursorPosition();
    const int length = FEdit->hasSelectedText() ? int(FEdit->selectedText().size()) : 0;
    // The text as it would be after the paste: "12345" with "34" selected and "ABC" pasted gives
    // "12ABC5". With a maximum length of 5 that goes to FCheck, and the field is left as it was.
    const QString whole = now.left(from) + Text + now.mid(from + length);
    if (whole.size() <= FEdit->maxLength())
        FEdit->insert(Text);
    else if (FCheck)
        FCheck(whole);
}

// Returning true keeps the event from the field, so nothing is inserted twice; false leaves it to
// the field.
bool TLongPasteCheck::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched != FEdit || FEdit->isReadOnly())
        return false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    switch (Event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(Event)->matches(QKeySequence::Paste)) {
            Insert(clipboard->text());
            return true;
        }
        break;
    case QEvent::ContextMenu: {
        QMenu *menu = FEdit->createStandardContextMenu();
        // The field's own item, by the caption the field gives it.
        for (QAction *paste : menu->actions())
            if (paste->text().startsWith(QLineEdit::tr("&Paste"))) {
                // The item's own connections are cut first, or the field would paste as well.
                disconnect(paste, &QAction::triggered, nullptr, nullptr);
                connect(paste, &QAction::triggered, this,
                        [this] { Insert(QGuiApplication::clipboard()->text()); });
            }
        // popup returns at once, so the menu has to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent *>(Event)->globalPos());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(Event)->button() == Qt::MiddleButton &&
            clipboard->supportsSelection()) {
            // Without this, Insert would replace the selected text instead of adding at the
            // cursor.
            FEdit->deselect();
            Insert(clipboard->text(QClipboard::Selection));
            return true;
        }
        break;
    case QEvent::Drop: {
        // A move inside the field does not make it longer.
        auto *drop = static_cast<QDropEvent *>(Event);
        if (drop->source() == FEdit || !drop->mimeData()->hasText())
            break;
        FEdit->deselect();
        // The text goes in where it was dropped, not where the cursor stood.
        FEdit->setCursorPosition(FEdit->cursorPositionAt(drop->position().toPoint()));
        Insert(drop->mimeData()->text());
        drop->acceptProposedAction();
        FEdit->setFocus(Qt::MouseFocusReason);
        return true;
    }
    default:
        break;
    }
    return false;
}
