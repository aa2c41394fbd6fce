/*
 * Stores and restores window bounds, window state and column widths in an ini file, in a section
 * named after the program and the run-time class of the source object. The typed read and write
 * methods pass FSectionName to the TIniFile base, and the bounds and column methods build on them.
 * Loading takes the widget's current value for a missing size or position key and limits stored
 * bounds before applying them. Saving writes the same keys, and deletes those that should not act
 * on the next load. TempTmpFileName is shared by the whole program and is settled by the first
 * object made without a file name.
 */
#include "foundation/TempTmp.h"

#include "foundation/VexDialogs.h"
#include "foundation/WindowFrame.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLayout>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

#include <algorithm>

QString TempTmpFileName;
// A relative path, so the file it names follows the current folder, unlike the absolute path that
// resolvedFileName stores.
const QString LocalTempTmpName = QStringLiteral("./Temp.tmp");

QString TempTmpProgramName()
{
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (name.isEmpty())
        name = QCoreApplication::applicationName();
    return name;
}

// Only the part after the last point is cut: "edit.v2.exe" and the class TForm give
// "edit.v2.TForm".
QString TempTmpSectionName(const QString &className)
{
    QString name = TempTmpProgramName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name + QLatin1Char('.') + className;
}

// Two objects of one class share a section, so the one saved last sets the values for both.
QString TempTmpSectionName(const QObject *source)
{
    Q_ASSERT(source);
    return TempTmpSectionName(QString::fromLatin1(source->metaObject()->className()));
}

namespace
{

QString resolvedFileName()
{
    // A name shorter than two characters counts as not set. The result is kept in the global, so a
    // later change of the current folder does not move the state file.
    if (TempTmpFileName.size() < 2)
        TempTmpFileName = QDir::currentPath() + QStringLiteral("/Temp.tmp");
    return TempTmpFileName;
}

// True for the MDI frame itself and for the widget directly inside it. A widget without a parent
// is handled too, as qobject_cast returns null for null.
bool isMdiChild(const QWidget *w)
{
    return qobject_cast<const QMdiSubWindow *>(w) != nullptr ||
           qobject_cast<const QMdiSubWindow *>(w->parentWidget()) != nullptr;
}

// Bounds in the file are a window's outer frame, as the Windows programs of
// the system keep them: kept and restored so, the title bar lands where it was.
QRect boundsOf(const QWidget *w)
{
    return WindowFrameRect(w);
}

// Minimized is tested first, so a window that is both minimized and maximized is stored as
// minimized.
QString stateName(Qt::WindowStates s)
{
    if (s & Qt::WindowMinimized)
        return QStringLiteral("wsMinimized");
    if (s & Qt::WindowMaximized)
        return QStringLiteral("wsMaximized");
    return QStringLiteral("wsNormal");
}

// Other kinds of view have no header here, and the column methods then do nothing.
QHeaderView *headerOf(QAbstractItemView *lv)
{
    if (auto *tree = qobject_cast<QTreeView *>(lv))
        return tree->header();
    if (auto *table = qobject_cast<QTableView *>(lv))
        return table->horizontalHeader();
    return nullptr;
}

// The key begins with the view's object name, so views of one form need distinct names or they
// share their widths. Column 1 of a view named "files" gives "files.Columns[1].Width".
QString columnKey(const QAbstractItemView *lv, int i)
{
    return lv->objectName() + QStringLiteral(".Columns[") + QString::number(i) + QStringLiteral("].Width");
}

} // namespace

// A valid BorderStyle property decides alone, and the tests below it are then not reached.
// Otherwise a fixed-size window hint, a layout that fixes the size, or equal minimum and maximum
// sizes make the form not sizeable. The form must not be null.
bool IsSizeableForm(const QWidget *form)
{
    const QVariant style = form->property("BorderStyle");
    if (style.isValid()) {
        const QString s = style.toString();
        return s.compare(QLatin1String("bsSizeable"), Qt::CaseInsensitive) == 0 ||
               s.compare(QLatin1String("bsSizeToolWin"), Qt::CaseInsensitive) == 0;
    }
    if (form->windowFlags() & Qt::MSWindowsFixedSizeDialogHint)
        return false;
    if (form->layout() && form->layout()->sizeConstraint() == QLayout::SetFixedSize)
        return false;
    return form->minimumSize() != form->maximumSize();
}

TTempTmp::TTempTmp(QObject *source)
    : TIniFile(resolvedFileName()), FSectionName(TempTmpSectionName(source)), FSource(source)
{
}

TTempTmp::TTempTmp(QObject *source, const QString &fileName)
    : TIniFile(fileName), FSectionName(TempTmpSectionName(source)), FSource(source)
{
}

// This and the wrappers below name the base class explicitly to reach its version with a section
// argument. The section is looked up at each call, so SetSectionName affects the calls after it.
bool TTempTmp::ReadBool(const QString &ident, bool def) const
{
    return TIniFile::ReadBool(FSectionName, ident, def);
}

void TTempTmp::WriteBool(const QString &ident, bool value)
{
    TIniFile::WriteBool(FSectionName, ident, value);
}

int TTempTmp::ReadInteger(const QString &ident, int def) const
{
    return TIniFile::ReadInteger(FSectionName, ident, def);
}

void TTempTmp::WriteInteger(const QString &ident, int value)
{
    TIniFile::WriteInteger(FSectionName, ident, value);
}

QString TTempTmp::ReadString(const QString &ident, const QString &def) const
{
    return TIniFile::ReadString(FSectionName, ident, def);
}

void TTempTmp::WriteString(const QString &ident, const QString &value)
{
    TIniFile::WriteString(FSectionName, ident, value);
}

void TTempTmp::ReadSection(QStringList &idents) const
{
    TIniFile::ReadSection(FSectionName, idents);
}

void TTempTmp::ReadSectionValues(QStringList &values) const
{
    TIniFile::ReadSectionValues(FSectionName, values);
}

void TTempTmp::EraseSection()
{
    TIniFile::EraseSection(FSectionName);
}

void TTempTmp::DeleteKey(const QString &ident)
{
    TIniFile::DeleteKey(FSectionName, ident);
}

void TTempTmp::LoadBounds(int)
{
    auto *control = qobject_cast<QWidget *>(FSource);
    if (!control)
        return;
    // Each key missing from the file falls back to this rectangle, so a partly filled section
    // changes only what it holds.
    const QRect cur = boundsOf(control);
    // Without a stored place the window keeps none of its own: it opens
    // where windows nobody placed open (centred), not at its unshown 0,0.
    if (control->isWindow() && !control->testAttribute(Qt::WA_Moved) &&
        !ValueExists(FSectionName, QStringLiteral("Left")) &&
        !ValueExists(FSectionName, QStringLiteral("Top"))) {
        // The stored size is applied as the one a save writes back, whatever
        // frame is known by then (the windows it was learnt from may be gone).
        if (ValueExists(FSectionName, QStringLiteral("Width")) ||
            ValueExists(FSectionName, QStringLiteral("Height"))) {
            const int width = ReadInteger(QStringLiteral("Width"), cur.width());
            const int height = ReadInteger(QStringLiteral("Height"), cur.height());
            // The origin 0, 0 serves only to fit the size to the desktop; just the size is used
            // and the position is left alone.
            SetWindowFrameSize(control, FitRectToDesktop(0, 0, width, height, DesktopRect()).size());
        }
        return;
    }
    int left = ReadInteger(QStringLiteral("Left"), cur.x());
    int top = ReadInteger(QStringLiteral("Top"), cur.y());
    int width = ReadInteger(QStringLiteral("Width"), cur.width());
    int height = ReadInteger(QStringLiteral("Height"), cur.height());

    const bool form = control->isWindow();
    // The values come from a file: fit them before any arithmetic on them.
    if (form && !isMdiChild(control)) {
        // Only top-level windows are fitted to the desktop. The position of a child widget or MDI
        // child is relative to its parent, so desktop coordinates would not apply to it.
        const QRect r = FitRectToDesktop(left, top, width, height, DesktopRect());
        left = r.x();
        top = r.y();
        width = r.width();
        height = r.height();
    } else {
        // Not fitted to the screen, but kept where a widget can be.
        left = std::clamp(left, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        top = std::clamp(top, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        width = std::clamp(width, 0, QWIDGETSIZE_MAX);
        height = std::clamp(height, 0, QWIDGETSIZE_MAX);
    }
    SetWindowFrameRect(control, QRect(left, top, width, height));

    // The state is set after the bounds, so that a window opened maximized or minimized has
    // already been given its normal rectangle.
    if (form) {
        // SaveBounds deletes this key for a normal window, hence the default. Each branch changes
        // only the minimized and maximized bits and keeps the other state flags; an unknown word
        // changes nothing.
        const QString name = ReadString(QStringLiteral("WindowState"), QStringLiteral("wsNormal"));
        if (name.compare(QLatin1String("wsNormal"), Qt::CaseInsensitive) == 0)
            control->setWindowState(control->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        else if (name.compare(QLatin1String("wsMinimized"), Qt::CaseInsensitive) == 0)
            control->setWindowState((control->windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
        else if (name.compare(QLatin1String("wsMaximized"), Qt::CaseInsensitive) == 0)
            control->setWindowState((control->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    }
}

// Call it from the destructor of the class whose section is meant. During destruction metaObject()
// answers for the class whose destructor is running, so a call from a base class destructor would
// write to the section of the base class.
void TTempTmp::SaveBoundsOnDestroy(QObject *source)
{
    try {
        TTempTmp(source).SaveBounds();
    } catch (const EIniFileException &) {
    }
}

void TTempTmp::SaveBounds()
{
    auto *control = qobject_cast<QWidget *>(FSource);
    if (!control)
        return;
    QRect r = boundsOf(control);
    const bool form = control->isWindow();
    if (form) {
        // The current frame of a minimized or maximized window is not the one to restore, so the
        // normal geometry replaces it. That geometry excludes the frame: 800x600 at 100,100 with
        // margins of 8 left, right and bottom and 31 on top is stored as 816x639 at 92,69. If it
        // is not valid, the current frame is kept.
        const Qt::WindowStates state = control->windowState();
        if (state & (Qt::WindowMinimized | Qt::WindowMaximized)) {
            WriteString(QStringLiteral("WindowState"), stateName(state));
            // The bounds the window returns to, with its frame.
            if (control->normalGeometry().isValid())
                r = control->normalGeometry().marginsAdded(WindowFrameMargins(control));
        } else {
            // Removes a state left by an earlier save, which would otherwise maximize or minimize
            // the window again at the next load.
            DeleteKey(QStringLiteral("WindowState"));
        }
    }
    // A window never placed nor shown has no place of its own: what the file
    // holds stays (nothing, and it opens where an unplaced window opens).
    if (!form || control->testAttribute(Qt::WA_Moved)) {
        WriteInteger(QStringLiteral("Left"), r.x());
        WriteInteger(QStringLiteral("Top"), r.y());
    }
    if (form && !IsSizeableForm(control)) {
        // A form of fixed size keeps the size its own code gives it. Deleting the keys also stops
        // a size stored earlier from being applied.
        DeleteKey(QStringLiteral("Width"));
        DeleteKey(QStringLiteral("Height"));
    } else {
        WriteInteger(QStringLiteral("Width"), r.width());
        WriteInteger(QStringLiteral("Height"), r.height());
    }
}

// The header takes its columns from the model, so the model must be set before this call; with no
// columns nothing is read. A column without a stored width keeps its present one.
void TTempTmp::LoadColumnListView(QAbstractItemView *lv)
{
    QHeaderView *header = lv ? headerOf(lv) : nullptr;
    if (!header)
        return;
    for (int i = 0; i < header->count(); ++i)
        header->resizeSection(i, ReadInteger(columnKey(lv, i), header->sectionSize(i)));
}

void TTempTmp::SaveColumnListView(QAbstractItemView *lv)
{
    QHeaderView *header = lv ? headerOf(lv) : nullptr;
    if (!header)
        return;
    // Sections are counted by logical index here and in the load, so a width stays with its column
    // when the user drags columns into another order.
    for (int i = 0; i < header->count(); ++i)
        WriteInteger(columnKey(lv, i), header->sectionSize(i));
}
