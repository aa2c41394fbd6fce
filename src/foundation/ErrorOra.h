#pragma once

// Dialogs the whole program shares: the error box with a detail text (the
// database layer passes the failing SQL as details), the number dialog, the
// wait notice of long operations and the colour dialog of map objects.

#include "foundation/VexDialogs.h"
#include "platform/core/Colors.h"

#include <QColorDialog>
#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

#include <QLabel>
class QPlainTextEdit;
class QPushButton;
class QFrame;
class QWidget;

// The error box. The details panel (pnLast) exists only while expanded.
class TErrorOraForm : public QDialog
{
    Q_OBJECT
public:
    explicit TErrorOraForm(QWidget *parent = nullptr);
    ~TErrorOraForm() override;

    QString FirstMessage() const;
    void SetFirstMessage(const QString &text);
    const QString &LastMessage() const { return FLastMessage; }
    void SetLastMessage(const QString &text) { FLastMessage = text; }

    // Published components, as the form has them.
    QFrame *pnButton = nullptr;
    QPushButton *btOk = nullptr;
    QPushButton *btDop = nullptr;
    QFrame *pnFirst = nullptr;
    QPlainTextEdit *mmFirst = nullptr;

    QFrame *DetailsPanel() const { return pnLast; }
    void btDopClick();
    void FormActivate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QFrame *pnLast = nullptr;
    QString FLastMessage;
};

// Shows the error box modally. The caption is the type's caption; the
// details button is there only when details is not empty.
void MessageDlgDetails(const QString &msg, const QString &details, TMsgDlgType dlgType);
// The standard report of database errors: msg names the failing class and
// method and the error, details is the SQL text.
void ShowErrorDetails(const QString &msg, const QString &details);

// Asks for a whole number; value when cancelled. A typed number outside the
// range is clamped; a fraction is rounded half away from zero. Accepted, when
// given, tells whether the user confirmed.
int InputNumber(const QString &caption, const QString &prompt, int value, int minValue, int maxValue,
                int increment, bool *accepted = nullptr);

// The notice window of a long operation. Each call makes a window of its own;
// the record closes it (CloseWaitWindow, or when the record is dropped).
struct TInfoWindowRec {
    std::unique_ptr<QWidget> Wnd;
    QRect WindowRect; // screen coordinates
    ~TInfoWindowRec();
};
using PInfoWindowRec = std::unique_ptr<TInfoWindowRec>;

// Title "*** ОЖИДАЙТЕ! ***", the information icon and text.
PInfoWindowRec ShowWaitWindow(const QString &text);
enum TInfoIcon { iiNone, iiInformation, iiWarning, iiError, iiQuestion };
PInfoWindowRec CreateInfoWindow(const QString &title, const QString &text, TInfoIcon icon);
void CloseWaitWindow(PInfoWindowRec rec);

// The colour dialog of map objects with the district's colour "Район" beside
// the ordinary colours.
class TMapColorDialog : public QObject
{
    Q_OBJECT
public:
    explicit TMapColorDialog(QObject *owner = nullptr);
    ~TMapColorDialog() override;

    bool Execute();
    TColor Color() const { return FColor; }
    void SetColor(TColor c) { FColor = c; }
    bool DistrictColor() const { return FDistrictColor; }
    void SetDistrictColor(bool value) { FDistrictColor = value; }

    // The dialog while Execute runs (for the scripted answerer), and the
    // district panel on it.
    QColorDialog *Dialog() const { return FDialog; }
    QLabel *ColorPanel() const { return FColorPanel; }
    // What a click on the panel and on an ordinary colour do.
    void SelectDistrict();
    void SelectOrdinary(const QColor &c);

private:
    QPointer<QColorDialog> FDialog;
    QPointer<QLabel> FColorPanel;
    TColor FColor = clBlack;
    bool FDistrictColor = false;
};
