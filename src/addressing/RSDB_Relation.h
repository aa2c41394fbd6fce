#pragma once

// "Соответствие параметров": pairs the schemes, layers, colours, control
// points and signal kinds of the own database with those of an outside
// dispatch server (RSDB_RELATIONS of the own database), creates missing items
// there, compares the parameter names of two paired schemes and reserves TMA
// ranges per control point on both servers. The outside server is a second
// session of this program; nothing of it is ever put into the own database.

#include <QDialog>

#include <array>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TOracleSession;

class TfmRSDB_Relation : public QDialog
{
    Q_OBJECT
public:
    explicit TfmRSDB_Relation(QWidget *parent = nullptr);

    // Binds the dialog to a connected outside session (its objectName is the
    // server's configured name) and fills every list. False, after a message
    // naming the server, when a list could not be read: the dialog is not
    // to be shown then.
    bool OpenSession(TOracleSession *ASession);
    TOracleSession *RemoteSession() const { return FRemoteSession; }

    // One pairing page: kind code, lists and buttons.
    struct TPairPage {
        int Code = 0;
        QWidget *Page = nullptr;
        QTreeWidget *Own = nullptr, *Remote = nullptr;
        QPushButton *Link = nullptr, *Unlink = nullptr, *Add = nullptr, *LinkAll = nullptr;
    };
    // By kind code 0..4.
    TPairPage &Pairs(int code) { return FPairs[std::size_t(code)]; }

    // Roles of the own items' data.
    enum { KeyRole = 0x0100, LinkRole, MnmNameRole };

    // Page commands.
    void LinkSelected(int code);
    void Unlink(int code);
    void LinkAll(int code);
    bool AddSelected(int code);
    // "Применить" on the current page.
    bool Apply();
    // Writes every pair of this server in one transaction.
    bool SavePairs();
    // "Сравнить ТМА" for the chosen common scheme.
    void CompareTMA();
    bool EqualiseSelected();
    bool EqualiseAll();
    // "Резервировать ТМА".
    void LoadRanges();
    bool SaveTMARanges(TOracleSession *Session, int CP);

    QTabWidget *PageControl = nullptr;
    QLabel *stLServerName = nullptr;
    QPushButton *tbApply = nullptr, *tbClose = nullptr;
    QTreeWidget *lvCommonMnemo = nullptr, *lvCommonCP = nullptr;
    QTableWidget *sgRelTMA = nullptr, *sgTMARange = nullptr;
    QLabel *lNoDiff = nullptr;
    QPushButton *bRefresh = nullptr, *bEqualOne = nullptr, *bEqualAll = nullptr;
    int FTMANumCount = 3;

    void done(int result) override;

private:
    QWidget *buildPairPage(int code, const QString &ownCaption);
    QWidget *buildComparePage();
    QWidget *buildRangePage();
    void loadTypes();
    bool fillOwn(int code);
    bool fillRemote(int code);
    void ownSelected(int code);
    void listCommon(QTreeWidget *into, int code);
    void pageChanged();
    int proposedCode(int code, int own);
    bool reportRemote(const std::exception &e, const QString &sql, int code);
    QString serverName() const;

    TOracleSession *FRemoteSession = nullptr;
    std::array<TPairPage, 5> FPairs;
};

// The outside number of one of ours, from RSDB_RELATIONS of the own
// database; -1 when there is none or the statement failed (reported).
int GetRSDBLinkValue(const QString &RSDBName, int OurValue, int CodePara);
// The long name of a scheme on a session; none when the scheme has no MAP
// row there. A database error goes to the caller.
std::optional<QString> GetRemoteSchemeLongName(TOracleSession *Session, int IDMnemo);
