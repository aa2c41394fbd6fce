#pragma once

// The tool window "Элементы": the pointer, lines, polylines and every element
// kind, several with a sub-variant chosen from a menu, and the user elements
// of the element libraries, one button per library. The choice is the
// program-wide PaletteChoice that the mouse editing reads.

#include <QDialog>
#include <QMap>
#include <QWidget>

class QGridLayout;
class QLineEdit;
class QMenu;
class QToolButton;

class TF_Comp : public QWidget
{
    Q_OBJECT
public:
    explicit TF_Comp(QWidget *owner = nullptr);
    ~TF_Comp() override;

    int tbElement() const;
    int Variety() const;
    // The kind button by name ("tbLive", "tbAny3", ...), null when none.
    QToolButton *Button(const QString &Name) const;
    // The menu of a button, null when it has none.
    QMenu *Menu(const QString &ButtonName) const;
    // Chooses the button (as its click does) and the pointer.
    void SBMyButtonClick(QToolButton *Sender);
    void tbFigureClick(QToolButton *Sender);
    void ChoosePointer();
    // Whether the state file gave the palette its bounds.
    bool BoundsRestored() const { return FBoundsRestored; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // A press outside an open drop-down menu closes it and still reaches
    // what it fell on: the first click on the scheme after choosing a tool
    // is that tool's first click.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *addButton(const QString &Name, const QString &Hint, int Kind);
    QMenu *addMenu(QToolButton *Button, const QStringList &Items, const QList<int> &Tags);
    void buildUserButtons();
    QWidget *tlbControls;
    QGridLayout *FGrid;
    QMap<QString, QToolButton *> FButtons;
    QMap<QString, QMenu *> FMenus;
    QToolButton *FPopupButton = nullptr;
    bool FBoundsRestored = false;
};

// The single palette of the program, made when the first scheme is opened.
extern TF_Comp *F_Comp;
// Builds the palette again so that the user element buttons follow the library.
void RecreateCompPalette();
// Makes the palette, owned by Owner, when there is none yet and shows it when
// hidden or minimized (a window manager may still offer both). True when it was made.
bool ShowCompPalette(QWidget *Owner);

class TMyControl;
// A picture element placed from the palette takes the chosen file: its name
// without folder and its picture. False when the file is no readable picture.
bool LoadPlacedPicture(TMyControl *Element, const QString &File);
