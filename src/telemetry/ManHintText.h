#pragma once

// "Изменение подсказок и текстов": the address, the two hint lines and the
// text of selected elements in a table, edited in place and written back to
// the elements; a click on a row frames its element on the canvas.

#include "platform/vcl/Classes.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <set>
#include <vector>

class QPushButton;
class QTableWidget;
class TMSB;
class TMyComponent;
class TControl;

class TfmManHintText : public QDialog
{
    Q_OBJECT
public:
    explicit TfmManHintText(QWidget *parent = nullptr);

    QTableWidget *StringGrid1;
    QPushButton *BSave, *BClose;
    // The canvas the elements belong to (framing and scrolling).
    QPointer<TMSB> Canvas;
    // Told after elements were changed, so the scheme counts as modified.
    std::function<void()> OnChanged;

    void SetCompList(const std::vector<TControl *> &AList);
    // Writes the edited rows back; rows not edited keep their elements untouched.
    void Save();
    TMyComponent *RowElement(int Row) const;
    void FrameRow(int Row);
    void SortByColumn(int Col);

protected:
    void closeEvent(QCloseEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    std::vector<TGuard<TMyComponent>> FRows; // the element of each row
    std::set<int> FEdited;
    bool FLoading = false;
};
