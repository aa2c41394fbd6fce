#pragma once

// The one pass over the schemes stored on the server: each scheme is locked,
// read whole into a canvas of its own, changed by the step and saved back.
// A scheme that is locked by someone else, cannot be read whole (an unknown
// class, a bad value, a broken topology block) or fails to save is named in
// the report with the reason, its rows are left as they were and the pass
// goes on. The progress dialog's Cancel stops it before the next scheme.

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;
class TMyScrollBox;

struct TSchemePassEntry {
    int Id = 0;
    QString LongName;
};

// What the pass saves.
enum TSchemePassSave {
    spsChanged, // the schemes the step changed
    spsAll,     // every scheme read (stored again in the current format)
    spsNone,    // none: a report over the schemes
};

enum TSchemePassOutcome { spoSaved, spoUnchanged, spoLocked, spoUnread, spoNotSaved, spoCancelled };

struct TSchemePassResult {
    TSchemePassEntry Entry;
    TSchemePassOutcome Outcome = spoUnchanged;
    QString Why;
};

class TSchemePass
{
public:
    // The step changes the canvas; whether it changed anything is seen in
    // the scheme's stream.
    using TStep = std::function<void(TMyScrollBox *Canvas)>;
    using TCanvasFactory = std::function<std::unique_ptr<TMyScrollBox>()>;

    TSchemePass(QWidget *Parent, const QString &Title, TCanvasFactory NewCanvas);
    ~TSchemePass();

    QList<TSchemePassResult> Run(const QList<TSchemePassEntry> &Schemes, const TStep &Step,
                                 TSchemePassSave Save);
    // The dialog of the running pass (null outside Run).
    QProgressDialog *Progress() const;
    // The report: one line per scheme not saved as asked, and the counts.
    static QString ReportText(const QString &Title, const QList<TSchemePassResult> &Results);

private:
    TSchemePassResult runOne(const TSchemePassEntry &Entry, const TStep &Step, TSchemePassSave Save);
    // Read, step and save of one scheme, its lock held when it writes.
    void runLocked(const TSchemePassEntry &Entry, const TStep &Step, TSchemePassSave Save, int &lockId,
                   TSchemePassResult &r);

    QWidget *FParent;
    QString FTitle;
    TCanvasFactory FNewCanvas;
    QPointer<QProgressDialog> FProgress;
};
