/*
 * Two line edits with a button inside their right edge: one holds a number that steps up and down,
 * the other reports clicks on its button. In the number edit the text is the working value:
 * stepping and leaving the field both read it with ReadValue and write it back through SetValue,
 * which limits it and reformats the text. FValue is set in SetValue, so it can lag behind typing.
 * Typed characters are filtered before the base class sees them.
 */
#include "foundation/MySpinEdit.h"

#include "foundation/VexDialogs.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace
{

constexpr QChar kDecimalSeparator = QLatin1Char('.');
constexpr int kSpinButtonWidth = 15;
constexpr int kEllipsisWidth = 17;

// Typing a comma is refused by IsValidChar, but pasted text can bring one in: "1,5" becomes "1.5".
QString separatorsToPoint(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char(':') || c == QLatin1Char(';'))
            c = kDecimalSeparator;
    }
    return text;
}

} // namespace

// ---------------------------------------------------------------- TSpinButton

TSpinButton::TSpinButton(QWidget *parent) : QWidget(parent)
{
    FUp = new QToolButton(this);
    FUp->setObjectName(QStringLiteral("Up"));
    FUp->setArrowType(Qt::UpArrow);
    // Held down, a button keeps emitting clicked, so the value goes on stepping.
    FUp->setAutoRepeat(true);
    FDown = new QToolButton(this);
    FDown->setObjectName(QStringLiteral("Down"));
    FDown->setArrowType(Qt::DownArrow);
    FDown->setAutoRepeat(true);
    // A click must not take the focus from the edit, whose focus loss rewrites the text.
    for (QToolButton *b : {FUp, FDown})
        b->setFocusPolicy(Qt::NoFocus);
    connect(FUp, &QToolButton::clicked, this, &TSpinButton::UpClick);
    connect(FDown, &QToolButton::clicked, this, &TSpinButton::DownClick);
    resize(kSpinButtonWidth, 17);
}

void TSpinButton::SetFocusControl(QWidget *control)
{
    setFocusProxy(control);
}

void TSpinButton::resizeEvent(QResizeEvent *)
{
    const int half = height() / 2;
    FUp->setGeometry(0, 0, width(), half);
    // The lower button takes the odd pixel: a height of 17 splits into 8 and 9.
    FDown->setGeometry(0, half, width(), height() - half);
}

// ---------------------------------------------------------------- TMyFloatSpinEdit

TMyFloatSpinEdit::TMyFloatSpinEdit(QWidget *parent) : QLineEdit(parent)
{
    FButton = new TSpinButton(this);
    FButton->setObjectName(QStringLiteral("Button"));
    FButton->SetFocusControl(this);
    FButton->setCursor(Qt::ArrowCursor);
    connect(FButton, &TSpinButton::UpClick, this, [this] { UpClick(); });
    connect(FButton, &TSpinButton::DownClick, this, [this] { DownClick(); });
    setText(QStringLiteral("0") + kDecimalSeparator + QStringLiteral("0"));
    setTextMargins(0, 0, kSpinButtonWidth + 2, 0);
    placeButton();
}

double TMyFloatSpinEdit::checkValue(double x) const
{
    // Equal limits mean no limits.
    if (FMaxValue == FMinValue)
        return x;
    if (x < FMinValue)
        return FMinValue;
    if (x > FMaxValue)
        return FMaxValue;
    return x;
}

void TMyFloatSpinEdit::SetValue(double x)
{
    FValue = checkValue(x);
    setText(FormatText(QStringLiteral("%g"), {FValue}));
}

// Reading may rewrite the text, as separators are replaced on the way. Text that is no number
// counts as FMinValue.
double TMyFloatSpinEdit::ReadValue()
{
    const QString replaced = separatorsToPoint(text());
    if (replaced != text())
        setText(replaced);
    bool ok = false;
    const double v = replaced.trimmed().toDouble(&ok);
    return ok ? v : FMinValue;
}

void TMyFloatSpinEdit::RefreshValue()
{
    SetValue(ReadValue());
}

// Control characters other than 13 pass, Backspace among them. With the editor disabled, printable
// characters and Backspace are refused as well, leaving the other control codes.
bool TMyFloatSpinEdit::IsValidChar(QChar key) const
{
    const ushort code = key.unicode();
    bool valid = key.isDigit() && code < 128;
    valid = valid || key == QLatin1Char('+') || key == QLatin1Char('-') || key == kDecimalSeparator;
    valid = valid || (code < 32 && code != 13);
    if (!FEditorEnabled && valid && (code >= 32 || code == 8 || code == 46))
        valid = false;
    return valid;
}

// Steps from the text rather than from FValue, so typing not yet taken over counts. With limits 0
// to 10 and a step of 1, "12" ends at 10 and "abc" at 1.
void TMyFloatSpinEdit::UpClick()
{
    if (isReadOnly())
        Beep();
    else
        SetValue(ReadValue() + FIncrement);
}

void TMyFloatSpinEdit::DownClick()
{
    if (isReadOnly())
        Beep();
    else
        SetValue(ReadValue() - FIncrement);
}

void TMyFloatSpinEdit::Beep()
{
    QApplication::beep();
}

void TMyFloatSpinEdit::keyPressEvent(QKeyEvent *event)
{
    // The character filter below would not stop these, so they are tested against canEdit first.
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) {
        if (canEdit())
            QLineEdit::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    // Return carries character 13, which the filter below would refuse with a beep.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter belongs to the dialog's default button.
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && key != Qt::Key_Up && key != Qt::Key_Down) {
        for (QChar c : typed) {
            if (!IsValidChar(c)) {
                Beep();
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
    // QLineEdit leaves these keys ignored; accepting them keeps them from the parent.
    if (key == Qt::Key_Up) {
        UpClick();
        event->accept();
    } else if (key == Qt::Key_Down) {
        DownClick();
        event->accept();
    }
}

void TMyFloatSpinEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // After a mouse click the caret stays where the user put it.
    if (FAutoSelect && event->reason() != Qt::MouseFocusReason)
        selectAll();
}

void TMyFloatSpinEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Switching windows or opening a menu is not the end of editing, so half-typed text stays.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        RefreshValue();
}

void TMyFloatSpinEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeButton();
}

void TMyFloatSpinEdit::contextMenuEvent(QContextMenuEvent *event)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    if (!canEdit()) {
        for (QAction *a : menu->actions()) {
            if (a->objectName() == QLatin1String("edit-paste") ||
                a->objectName() == QLatin1String("edit-cut"))
                a->setEnabled(false);
        }
    }
    menu->exec(event->globalPos());
}

void TMyFloatSpinEdit::placeButton()
{
    // At least 2 high, so each half keeps one pixel.
    FButton->setGeometry(width() - kSpinButtonWidth - 1, 1, kSpinButtonWidth, std::max(height() - 2, 2));
}

// ---------------------------------------------------------------- TEllipsisEdit

TEllipsisEdit::TEllipsisEdit(QWidget *parent) : QLineEdit(parent)
{
    FButton = new QPushButton(QStringLiteral("···"), this);
    FButton->setObjectName(QStringLiteral("Button"));
    QFont f = FButton->font();
    f.setBold(true);
    FButton->setFont(f);
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->setCursor(Qt::ArrowCursor);
    connect(FButton, &QPushButton::clicked, this, [this] {
        Q_EMIT EditorClick();
        if (OnEditorClick)
            OnEditorClick(this);
    });
    setTextMargins(0, 0, kEllipsisWidth + 2, 0);
}

void TEllipsisEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    FButton->setGeometry(width() - kEllipsisWidth, 0, kEllipsisWidth, height());
}

void TEllipsisEdit::showEvent(QShowEvent *event)
{
    QLineEdit::showEvent(event);
    // Same placement as in resizeEvent; the two must be changed together.
    FButton->setGeometry(width() - kEllipsisWidth, 0, kEllipsisWidth, height());
}
