#pragma once

// The panel indication test: the choice of the exchange protocol with the
// wall board, and the two always-on-top windows that send test commands to
// the board through ON_LINE_SHIT. While a window is open and its Checked_ is
// set, selecting elements of the scheme stamps their parameters.

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QAction;
class QComboBox;
class TRadioGroup;

class TFShitProtocol : public QDialog
{
    Q_OBJECT
public:
    explicit TFShitProtocol(QWidget *parent = nullptr);
    TRadioGroup *rgShield = nullptr;
};

class TPanelTestWindow : public QWidget
{
    Q_OBJECT
public:
    // rows: "code=text" lines; a separator row has no code.
    TPanelTestWindow(const QString &name, const QString &caption, const QStringList &rows);
    ~TPanelTestWindow() override;

    bool Checked_ = false;
    QComboBox *CB1 = nullptr;
    // The code of the chosen row, trimmed; empty for none or a separator.
    QString SelectedCode() const;
    // Sends the command of the chosen row; false when it failed.
    bool CB1Change();
    // Unticked when the window closes.
    QPointer<QAction> MenuItem;

protected:
    virtual bool stampsFor(const QString &code) const = 0;
    virtual void reportFailure() {}
    void closeEvent(QCloseEvent *event) override;
};

class TFTestShit : public TPanelTestWindow
{
    Q_OBJECT
public:
    TFTestShit();
    static QStringList Commands();

protected:
    bool stampsFor(const QString &) const override { return true; }
    void reportFailure() override;
};

class TFTestShitLRG : public TPanelTestWindow
{
    Q_OBJECT
public:
    TFTestShitLRG();
    static QStringList Commands();

protected:
    bool stampsFor(const QString &code) const override;
};

// The protocol chosen when the test last started: 0 the first (the LRG
// window), any other the second.
int PanelTestProtocol();
// "Тест индикации на щите...": asks the protocol, opens its window and ticks item.
void StartPanelTest(QAction *item);
// The open test window of the chosen protocol (null until first opened).
TPanelTestWindow *PanelTestWindow();
// The stamp the selection makes now: the protocol index while item is ticked
// and the test window's Checked_ is set, else -1.
int PanelTestStampMode(const QAction *item);
