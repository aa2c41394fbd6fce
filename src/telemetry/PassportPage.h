#pragma once

// The page "Паспорт" of the parameter property frame: the passport of the
// loaded parameter's equipment in a grid with typed editors, its comment and
// the commands on it (templates, album, subgroup, reloading).

#include "telemetry/PassportContent.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class QPushButton;
class TPassportGridEdit;

class TPassportPage : public QWidget
{
    Q_OBJECT
public:
    explicit TPassportPage(QWidget *parent = nullptr);
    ~TPassportPage() override;

    // Loads the passport of tma (kind = MAIN.KIND).
    void ShowPasport(const QString &tma, int kind);
    // Takes the value of an open editor, whose checks may ask and write; false
    // when it is refused. A save calls it before its transaction begins.
    bool CloseEditors();
    // Writes the shown values and the comment inside the caller's transaction
    // (raises on failure); nothing when no passport is shown.
    void WriteValues();
    // One transaction of its own; false (said, edits kept) on a failure.
    bool UpdatePropValue();
    bool Loaded() const { return FLoaded; }
    QString TMA() const { return FTMA; }
    // Whether the database has the passport structure (said once when not).
    bool CheckStructure();
    // The names the documents print.
    TPassportNames Names() const;
    // The document view sheet, or the edit sheet.
    void ShowView(bool view);
    // Values or comment changed since they were loaded or written.
    bool Modified() const;
    // The shown passport is being left where nothing else writes it: an open
    // editor's value is taken, and changed values are written when the user
    // says so, or put back as they were loaded.
    void KeepEdits();
    // What is shown was written (by the caller's transaction).
    void MarkWritten();

    int SubKindCount = 0;
    TPassportGridEdit *Edit = nullptr;
    QTableWidget *StringGrid1 = nullptr;
    QPlainTextEdit *Memo2 = nullptr;
    QLabel *SubkindLabel = nullptr;
    QStackedWidget *PasspPages = nullptr;
    QWidget *tsViewPassp = nullptr, *tsEditPassp = nullptr, *EditBar = nullptr, *PasspBox = nullptr;
    QToolButton *sbView = nullptr, *sbEdit = nullptr, *bbWord = nullptr, *bbExcel = nullptr,
                *bbPreview = nullptr, *bbPrint = nullptr;
    QPushButton *bbPrFromDef = nullptr, *bbPrToDef = nullptr, *bbPrImage = nullptr, *bbFromBD = nullptr,
                *bbChSubkind = nullptr;

private:
    QString FTMA;
    int FKind = 0;
    bool FLoaded = false;
    // The comment as loaded or last written.
    QString FComment;
    int FStructure = -1; // unknown, 0 missing, 1 present
};
