#pragma once

// "Экспорт схем..." and "Импорт схем...": copies scheme files, their
// topology files and their catalogue records between the working folder
// and another folder.

#include "editor/MapFile.h"

#include <QDialog>

#include <functional>
#include <memory>

class QListWidget;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

// Copies the schemes of Entries (records of SrcDir's catalogue) into DstDir,
// asking before a file is replaced; each copied record goes into DstMap, which
// is written once at the end. OnCopied sees each copied record. Returns the
// number of schemes copied.
int CopySchemes(const QString &SrcDir, const QString &DstDir, TMapFile &DstMap,
                const QList<TMapRecordType> &Entries, const std::function<void(const TMapRecordType &)> &OnCopied);

class TfrExImp : public QDialog
{
    Q_OBJECT
public:
    // Mi: the window's local "Открыть" menu; AMap: its catalogue in LocalDir.
    TfrExImp(QWidget *AOwner, QMenu *Mi, std::shared_ptr<TMapFile> AMap, bool ExImpFlag);
    ~TfrExImp() override;

    // The other folder: the source of an import, the destination of an export.
    void SetOtherFolder(const QString &Dir);
    // Called with each imported record (the local menus of every window).
    std::function<void(const TMapRecordType &)> OnImported;

    QListWidget *SrcList;
    QListWidget *DstList;
    QToolButton *sbOpenDialogSrc;
    QToolButton *sbOpenDialogDst;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    void OKBtnClick();
    void chooseFolder();
    static void fillList(QListWidget *List, const TMapFile &Map, bool Checkable);
    bool FExImpFlag;
    std::shared_ptr<TMapFile> FLocalMap;
    std::unique_ptr<TMapFile> FOtherMap;
    QString FLocalDir, FOtherDir;
};
