#pragma once

// "Настройка редактора элементов": captions, groups, visibility and order of
// the inspector's properties, written to Kelva.pec.

#include <QWidget>

class QAction;
class QButtonGroup;
class QTableWidget;

class TfmPropEditorSetting : public QWidget
{
    Q_OBJECT
public:
    explicit TfmPropEditorSetting(QWidget *parent = nullptr);

    // Rows from the catalogue in memory.
    void FillGrid();
    void tbLoadUserListClick();
    void tbLoadProgListClick();
    // "Сохранить": false when the file could not be written (reported).
    bool tbApplyClick();
    void SortGrid(int Mode);

    QTableWidget *sgPropList;
    QButtonGroup *rgSortMode;
    QAction *tbLoadUserList, *tbLoadProgList, *tbApply, *tbOk, *tbClose;

    // Width of the visibility column; the other three share the rest.
    static constexpr int VisibleColumnWidth = 40;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void shareColumns();
    // The form is back from its box, or was left meanwhile.
    void backFromBox();
    void setRow(int Row, const QString &Name, const QString &Caption, int Group, bool Visible);
    void tellError(const QString &Text);
    bool FFilling = false;
    // A box of the form's own is up; the form was left for it.
    bool FOwnBox = false;
    bool FLeftForOwnBox = false;
    // The grid was filled from what a failed read made: why it is not saved.
    QString FReadRefusal;
};

// The program's one settings window, made on first use.
TfmPropEditorSetting *PropEditorSetting();
