#pragma once

// A lookup control for a name column of a database table: an edit with a
// drop-down button, under which a list of the matching rows unfolds while the
// user types. It gives the chosen row's key (ValID) and name (Text), and may
// insert a typed name the table does not have yet.

#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QLineEdit;
class QTableWidget;
class QToolButton;

// The LIKE pattern of a typed name: trimmed, upper case, an apostrophe
// matching any character.
QString SelBaseSearchPattern(const QString &Typed);

class TSelBase : public QWidget
{
    Q_OBJECT
public:
    explicit TSelBase(QWidget *parent = nullptr);

    bool Insert() const { return F_Insert; }
    void SetInsert(bool Value) { F_Insert = Value; }
    QString Text() const { return FText; }
    void SetText(const QString &Value);
    QString Table() const { return FTable; }
    void SetTable(const QString &Value) { FTable = Value; }
    QString FildID() const { return FFildID; }
    void SetFildID(const QString &Value) { FFildID = Value; }
    QString FildName() const { return FFildName; }
    void SetFildName(const QString &Value) { FFildName = Value; }
    QString WhereName() const { return FWhereName; }
    void SetWhereName(const QString &Value) { FWhereName = Value; }
    QString WhereVal() const { return FWhereVal; }
    void SetWhereVal(const QString &Value);
    QString WhereStr() const { return FWhereStr; }
    void SetWhereStr(const QString &Value) { FWhereStr = Value; }
    int ValID() const { return FValID; }
    void SetValID(int Value);
    QString TagText() const { return FTagText; }
    void SetTagText(const QString &Value) { FTagText = Value; }

    std::function<void(TSelBase *)> OnNewRec;
    std::function<void(TSelBase *)> OnSelRec;
    std::function<void(TSelBase *, int Key, Qt::KeyboardModifiers)> OnKeyDown;

    QLineEdit *Edit1;
    QToolButton *Button1;
    QTableWidget *DBGrid() const { return DBGrid1; }
    // The statement of the last search and its bound values.
    QString LastSQL() const { return FLastSQL; }
    QVariantMap LastVariables() const { return FLastVars; }

    // Typing: searches the edit's text; the drop-down button: every row.
    void Search();
    void DropDown();
    // Enter, a choice in the list or leaving the control.
    void Accept();
    void HideList();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // Identifiers are concatenated: they must be plain names of a table or view of the structure.
    bool identifiersValid() const;
    QString whereParts(QVariantMap &Vars) const;
    bool openList(const QString &Condition, QVariantMap Vars);
    // Sized to its edit, and its list while shown, unless a layout sizes it.
    void fitToList();
    bool insertName(const QString &Name, int &Key);
    void choose();
    QTableWidget *DBGrid1;
    bool F_Insert = true;
    QString FText;
    QString FTable = QStringLiteral("STREET");
    QString FFildID = QStringLiteral("STREETID");
    QString FFildName = QStringLiteral("NAME");
    QString FWhereName, FWhereVal, FWhereStr, FTagText;
    int FValID = -1;
    bool Exit_ = false;
    bool Set_Text = false;
    bool FOpen = false;
    QString FLastSQL;
    QVariantMap FLastVars;
};
