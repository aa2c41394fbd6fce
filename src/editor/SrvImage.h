#pragma once

// "Рисунок": the pictures kept in the server table BMP. Comments are edited
// and rows deleted in a cache; OK writes the cache to the main server and
// commits, "Выход" drops it. Deleting a picture first deletes its uses in the
// schemes' MNEMO rows (committed at once, on the second server too while
// writes are mirrored).

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class TfmImage : public QDialog
{
    Q_OBJECT
public:
    explicit TfmImage(QWidget *parent = nullptr);
    ~TfmImage() override;

    struct TBmpRow {
        QString Name;
        QDateTime DateTime;
        QString Explain;
        bool Changed = false;
        // Its server row is locked for this dialog (until OK or "Выход").
        bool Locked = false;
    };

    QTableWidget *dbgBmp = nullptr;
    QLabel *Label1 = nullptr;
    QPlainTextEdit *dbmBmp = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *btDelBmp = nullptr;
    QPushButton *btBmp = nullptr;

    // The cache (tbBmp): rows still listed, in server order.
    const QList<TBmpRow> &Rows() const { return FRows; }
    int CurrentRow() const;
    void SetCurrentRow(int Row);

    bool OpenTable();
    void btDelBmpClick();
    // Writes the cache to the main server and commits; false when that failed (reported).
    bool ApplyUpdates();
    void Button1Click();
    void btBmpClick();

private:
    void fillGrid();
    bool lockRow(int Row);
    void memoChanged();
    void rowChanged();

    QList<TBmpRow> FRows;
    QStringList FDeleted;
    bool FFilling = false;
};

// Shows the dialog modally ("&Рисунки..." of the server menu).
void ShowServerPictures(QWidget *parent);
