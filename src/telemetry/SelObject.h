#pragma once

// "Выберите объект": picks one row of a lookup table by its name and gives
// its code. SelectCode is the entry other commands call.

#include <QDialog>

class QPushButton;
class TSelBase;

class TF_SelObject : public QDialog
{
    Q_OBJECT
public:
    explicit TF_SelObject(QWidget *parent = nullptr);

    TSelBase *SelBase1;
    QPushButton *BOK, *BCancel;

    // The chosen code on OK, -1 otherwise. Table and columns must be plain
    // names of a table of the structure; anything else finds nothing.
    int SelectCode(const QString &TableName, const QString &CodeField, const QString &NameField);
    // Points the lookup at the table without showing the form (tests).
    void SetLookup(const QString &TableName, const QString &CodeField, const QString &NameField);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // A click in the list chooses its row and folds the list, so the second
    // click of a double click lands where the list was. The time of the
    // press in the list, and of the one that chose (0: none).
    quint64 FListPress = 0, FChoicePress = 0;
};

// The object picker as a plain call: a modal "Выберите объект" over the
// table, -1 when nothing was chosen.
int SelectObjectCode(const QString &TableName, const QString &CodeField, const QString &NameField,
                     QWidget *Parent = nullptr);
