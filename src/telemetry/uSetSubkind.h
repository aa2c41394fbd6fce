#pragma once

// "Выбор подгруппы": the choice of the subgroup of a piece of equipment among
// the subgroups of its kind that have a template, and the change of the
// passport to the chosen subgroup keeping the values both subgroups share.

#include "foundation/mForms.h"

#include <QStringList>
#include <functional>

class QButtonGroup;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

class TfmSubKind : public TMForm
{
    Q_OBJECT
public:
    explicit TfmSubKind(QWidget *parent = nullptr);
    ~TfmSubKind() override;

    // Chooses a subgroup and rebuilds the passport in one transaction:
    // writeValues writes the values the caller shows (raising on failure)
    // after the new rows exist; showPassp reloads the caller. False when
    // nothing changed (a failure is said and leaves the old passport whole).
    static bool ChangeSubkind(int kind, const QString &tma, const std::function<void()> &writeValues,
                              const std::function<void()> &showPassp, QWidget *parent = nullptr);
    // The passport rows of a subgroup from its template, inside the caller's
    // transaction (raises on failure); the number inserted.
    static int InsertNew(const QString &tma, const QString &subKind, bool fillFromPattern);
    QString SelectSubKind(int kind);
    bool myShow(int kind);
    // Lists the template of the chosen subgroup.
    void ShowTemplate(int index);

    QStringList Names, Codes;
    int ItemIndex = -1;
    QWidget *rgKind = nullptr;
    QButtonGroup *Group = nullptr;
    QTableWidget *sgGrid1 = nullptr;
    QPushButton *bbOk = nullptr, *bbCancel = nullptr;

private:
    QVBoxLayout *FKindLayout = nullptr;
};
