/*
 * Gives a toolbar action its picture by looking up its object name in a fixed table of theme icon
 * names. SetToolIcon cleans the caption and hands it to ToolIcon, which settles the theme once,
 * tries the theme for the mapped name and falls back to drawing the caption's letters. The table
 * and the once-only flag are function statics, so they are built on first use and shared by later
 * calls.
 */
#include "window/EditmnmIcons.h"

#include <QAction>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace
{

const QHash<QString, QString> &iconNames()
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("tbNewServer"), QStringLiteral("network-server")},
        {QStringLiteral("tbConnect"), QStringLiteral("network-wired")},
        {QStringLiteral("tbFileOpen"), QStringLiteral("document-open")},
        {QStringLiteral("tbFileSave"), QStringLiteral("document-save")},
        {QStringLiteral("tbFileSort"), QStringLiteral("view-sort-ascending")},
        {QStringLiteral("tbName"), QStringLiteral("document-properties")},
        {QStringLiteral("tbReConnect"), QStringLiteral("view-refresh")},
        {QStringLiteral("tbmiFOpen"), QStringLiteral("go-down")},
        {QStringLiteral("tbmiFSave"), QStringLiteral("go-up")},
        {QStringLiteral("tbmiFSort"), QStringLiteral("view-sort-ascending")},
        {QStringLiteral("tbAllMove"), QStringLiteral("edit-select-all")},
        {QStringLiteral("tbMove"), QStringLiteral("go-jump")},
        {QStringLiteral("tbCopyTMA"), QStringLiteral("edit-copy")},
        {QStringLiteral("tbAutoSave"), QStringLiteral("appointment-soon")},
        {QStringLiteral("tbUndo"), QStringLiteral("edit-undo")},
        {QStringLiteral("tbRedo"), QStringLiteral("edit-redo")},
        {QStringLiteral("tbPaintGrid"), QStringLiteral("view-grid")},
        {QStringLiteral("tbLupa"), QStringLiteral("zoom-in")},
    };
    return names;
}

void ensureTheme()
{
    // The theme is looked at on the first call and not again, so a name set later by other code is
    // left alone.
    static bool done = false;
    if (done)
        return;
    done = true;
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}

// The bundled picture: the caption's first letters in a frame.
QIcon drawnIcon(const QString &Caption)
{
    // Collects at most two letters or digits, skipping spaces and punctuation: "Open file" gives
    // "OP", and a caption without any gives an empty frame.
    QString text;
    for (const QChar c : Caption)
        if (c.isLetterOrNumber()) {
            text += c.toUpper();
            if (text.size() == 2)
                break;
        }
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x2e, 0x34, 0x36));
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 3, 3);
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, text);
    return QIcon(pm);
}

} // namespace

QString ToolIconName(const QString &ObjectName)
{
    // A name missing from the table yields an empty string, which ToolIcon takes as the sign to
    // draw.
    return iconNames().value(ObjectName);
}

QIcon ToolIcon(const QString &ObjectName, const QString &Caption)
{
    ensureTheme();
    const QString name = ToolIconName(ObjectName);
    if (!name.isEmpty()) {
        // The plain name is tried before its symbolic variant, so "go-up" wins over
        // "go-up-symbolic" when the theme has both.
        for (const QString &n : {name, name + QStringLiteral("-symbolic")})
            if (QIcon::hasThemeIcon(n))
                return QIcon::fromTheme(n);
    }
    return drawnIcon(Caption);
}

void SetToolIcon(QAction *Action)
{
    QString caption = Action->toolTip().isEmpty() ? Action->text() : Action->toolTip();
    // The mnemonic mark would otherwise show up in the tool tip.
    caption.remove(u'&');
    Action->setIcon(ToolIcon(Action->objectName(), caption));
    Action->setToolTip(caption);
}
