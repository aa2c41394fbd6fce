#pragma once

// "Паспорт оборудования": the stand-alone editor of the passport of one piece
// of equipment: its values, comment, templates, album, subgroup and the
// order of its rows.

#include "telemetry/PassportContent.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QSplitter;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class TPassportGridEdit;

class TfmEditPassp : public QWidget
{
    Q_OBJECT
public:
    explicit TfmEditPassp(QWidget *parent = nullptr);
    ~TfmEditPassp() override;

    // The one instance, created on first use.
    static TfmEditPassp *Instance();
    static void DestroyInstance();

    // Shows the window. Opened from a modal dialog (the table of a passport
    // shown from another modal window), it would be blocked by that dialog:
    // it then keeps the input until it is closed.
    void Present();
    // Loads another equipment; the same address does nothing.
    void SetTMA(const QString &tma);
    QString TMA() const { return FTMA; }
    void ShowTMA();
    bool ExitCell(bool withCheck);
    // Saves values and comment in one transaction, then refreshes the
    // parameter on the server; false (modified state kept) on a failure.
    bool Save();
    void Cancel();
    // Moves a grid row (a heading with its members), renumbers and writes the order.
    void MoveRow(int from, int to);
    void SetModified(bool on);
    bool Modified() const { return FPasspModify; }
    void UpdateButtons();
    // Shows the comment limit message when the comment is too long.
    bool CheckComment();
    // The names the documents print (DN, CN, KN, MN read again).
    TPassportNames Names();
    // The document view tab, or the edit tab.
    void ShowView(bool view);

    QString DN, CN, MN, KN;
    int FKind = 0;
    int vSubkindCount = 0;
    TPassportGridEdit *Edit = nullptr;
    QTableWidget *StringGrid1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QLabel *PriborName = nullptr, *SubkindLabel = nullptr;
    QStackedWidget *PageControl1 = nullptr;
    QWidget *tsViewPassp = nullptr, *tsEditPassp = nullptr, *PasspBox = nullptr;
    QSplitter *Splitter = nullptr;
    QToolButton *tbSave = nullptr, *tbCancel = nullptr, *tbClose = nullptr, *tbTitleTMA = nullptr,
                *tbPrToDef = nullptr, *tbPrFromDef = nullptr, *tbImage = nullptr, *tbChSubkind = nullptr,
                *tbView = nullptr, *tbEdit = nullptr, *tbPreview = nullptr, *tbPrint = nullptr,
                *tbPrintW = nullptr, *tbPrintE = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool askSave();
    QString FTMA;
    bool FPasspModify = false;
};
