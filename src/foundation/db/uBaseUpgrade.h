#pragma once

// The structure check: each part of the program names the structure updates
// it needs; missing ones are offered in the dialog "Обновление структуры БД",
// which runs the program's own update scripts, or a script file an
// administrator picks, on the main server and, while mirroring, the reserve.

#include "platform/db/DbSchema.h"

#include <QDialog>
#include <QList>
#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QWidget;
class TOracleScript;
class TOracleSession;

inline constexpr int BaseUpdateCount = LatestSchemaUpdate + 1;
// Which updates count as present (index = update number).
extern std::array<bool, BaseUpdateCount> BaseUpdateFlags;

bool CheckBaseUpdates(const QList<int> &Updates);
bool ShowBaseUpgrade();

class TfmBaseUpgrade : public QDialog
{
    Q_OBJECT
public:
    explicit TfmBaseUpgrade(QWidget *parent = nullptr);
    ~TfmBaseUpgrade() override;

    QWidget *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
    QWidget *Panel2 = nullptr;
    QTreeWidget *ScriptList = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QWidget *Panel3 = nullptr;
    QPushButton *bbUpgrade = nullptr;
    QPushButton *bbCancel = nullptr;
    TOracleScript *OracleScript1 = nullptr;
    bool FError = false;

    void RefreshScriptList();
    void bbUpgradeClick();
    void OracleScript1Error();

private:
    bool runScript(TOracleSession *session, const QStringList &lines);
    void setLabel(const QString &text, const QString &color);
};

extern TfmBaseUpgrade *fmBaseUpgrade;
