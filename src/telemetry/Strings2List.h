#pragma once

// The signal kinds allowed per element tag (TAG_KIND) and their editor
// "Виды сигналов": a grid of tags beside a check list of signal kinds.

#include "foundation/mForms.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class QListWidget;
class QSpinBox;
class QTableWidget;
class QToolButton;
class TStrings2ListForm;

// A name=value list whose value part is a packed array of 32-bit kind codes
// (four bytes each, least significant first). Outside a line reads and
// writes as the name, "=" and the codes separated by ",".
class TStringList2
{
public:
    explicit TStringList2(TStrings2ListForm *Owner = nullptr) : FOwner(Owner) {}

    int Count() const { return int(FLines.size()); }
    int AddObject(const QString &S, int Object);
    void Put(int Index, const QString &S);
    // Name, "=", the codes as a comma list; "name=" for a malformed value.
    QString Get(int Index) const;
    void Clear();
    int Object(int Index) const { return FLines.at(Index).Object; }
    QString GetName(int Index) const { return FLines.at(Index).Name; }
    QByteArray GetValues(int Index) const { return FLines.at(Index).Packed; }
    void SetValues(int Index, const QByteArray &Packed) { FLines[Index].Packed = Packed; }
    // The byte length div 4, or -1 when it is not a multiple of 4.
    int GetValuesCount(int Index) const;
    QList<int> Kinds(int Index) const;
    // The checked kinds of the owner's check list become line Index's value.
    void InternalPut(int Index);
    int CurrIndex() const { return FCurrIndex; }
    // Shows the line's kinds in the owner's check list.
    void SetCurrIndex(int Index);

    // The comma list parsed, 0 for an item that is no number.
    static QList<int> ParseKinds(const QString &Text);
    static QByteArray Pack(const QList<int> &Kinds);

private:
    struct TLine {
        QString Name;
        QByteArray Packed;
        int Object = 0;
    };
    QList<TLine> FLines;
    TStrings2ListForm *FOwner = nullptr;
    int FCurrIndex = -1;
};

class TStrings2ListForm : public TMForm
{
    Q_OBJECT
public:
    explicit TStrings2ListForm(QWidget *owner = nullptr);
    ~TStrings2ListForm() override;

    // Copies the lines (name "=" kinds, tag as object) into the form's list.
    void SetStringList(const QList<QPair<QString, int>> &Lines, const QList<QList<int>> &Kinds);
    TStringList2 &StringList() { return FList; }
    void AddKindItem(const QString &Name, int Kind);
    // A click on a grid row and on the check list.
    void StringsClick(int Row);
    void NamesClick();
    void SelectAll();
    void InvertSelection();
    void ApplyColumns();

    QToolButton *tb2Col = nullptr, *tbOk = nullptr, *tbCancel = nullptr, *SpeedButton1 = nullptr,
                *SpeedButton2 = nullptr;
    QSpinBox *SpinEdit1 = nullptr;
    QTableWidget *sgStrings = nullptr;
    QListWidget *clbName = nullptr;
    std::function<void()> OnStringsClick, OnNamesClick;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    friend class TStringList2;
    TStringList2 FList{this};
};

// The tags (caption, element kind code) whose allowed signal kinds are edited.
using TTagList = QList<QPair<QString, int>>;
// Opens the editor on the tags and saves on "Применить": every tag of the
// list gets exactly its checked kinds (a tag with none loses its rows).
void EditTagKinds(const TTagList &List);
// The saving step alone: false (rolled back, reported) on an error.
bool SaveTagKinds(const TStringList2 &Lines);
