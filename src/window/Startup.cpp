/*
 * Takes the editor from process start to exit. RunProgramBlock sets the locale and Qt's Russian
 * texts, lets PrepareStart settle the paths and the claim on the working folder, then has
 * CreateFirstForms show the window and runs the event loop. The paths travel in the globals
 * LocalDir, MapDir and ElementBorderWidth. The claim is a lock file in the temporary folder, held
 * in InstanceMapping until the windows are gone. Any outcome of PrepareStart other than soRun ends
 * the process before a window is made.
 */
#include "window/Startup.h"

#include "editor/EditorPaths.h"
#include "elements/model/MyComp.h"
#include "foundation/VexDialogs.h"
#include "foundation/WindowFrame.h"
#include "foundation/db/OracleBase.h"
#include "foundation/vexUtils.h"
#include "output/tuvak_visio.h"
#include "platform/core/FilePresence.h"
#include "platform/core/IniFile.h"
#include "telemetry/uEditPassp.h"
#include "telemetry/uPasspView.h"
#include "window/Editmnm.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QTranslator>

#include <cstring>

std::unique_ptr<QLockFile> InstanceMapping;
QString InstanceMappingName;

namespace
{

const QString kCRLF = QStringLiteral("\r\n");
const QString kQuote = QStringLiteral("\"");

QString expandAgainst(const QString &base, const QString &path)
{
    // An absolute path ignores the base; a relative one is joined to it, and cleanPath then folds
    // its "." and ".." parts.
    return QDir::cleanPath(QDir(base).absoluteFilePath(normalizePath(path)));
}

QString lockFileOf(const QString &key)
{
    // Hashing keeps the file name short whatever the path; SHA-256 keeps two
    // folders from meeting.
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("mnemoedit-") + QString::fromLatin1(hash) + QStringLiteral(".lock"));
}

} // namespace

TStartPaths ReadStartPaths(const QString &currentDir, int defaultDopLine)
{
    TIniFile ini(QDir(currentDir).filePath(QStringLiteral("tumo.ini")));
    TStartPaths p;
    // Without a LOCAL key the working folder is currentDir itself, while MAP falls back to a
    // folder below it.
    p.LocalDir = expandAgainst(currentDir,
                               ini.ReadString(QStringLiteral("Path"), QStringLiteral("LOCAL"), currentDir));
    p.MapDir = expandAgainst(
        currentDir, ini.ReadString(QStringLiteral("Path"), QStringLiteral("MAP"), QStringLiteral(".\\MAP")));
    p.DopLine = ini.ReadInteger(QStringLiteral("Mode"), QStringLiteral("DopLine"), defaultDopLine);
    return p;
}

QString InstanceKeyOf(const QString &dir)
{
    const QFileInfo info(dir);
    // canonicalFilePath resolves links but is empty for a folder that does not exist. The key of a
    // missing folder can therefore change once the folder is made, so claim it only afterwards.
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(info.absoluteFilePath());
    return path + QStringLiteral("Editor_mnemo");
}

QString InstanceLockFileOf(const QString &dir)
{
    return lockFileOf(InstanceKeyOf(dir));
}

bool ClaimInstanceMapping(const QString &dir)
{
    const QString key = InstanceKeyOf(dir);
    // Claiming the held folder again must end here: a second QLockFile on the same file would find
    // it locked by this very process.
    if (InstanceMapping && key == InstanceMappingName)
        return true;
    auto lock = std::make_unique<QLockFile>(lockFileOf(key));
    lock->setStaleLockTime(0); // a lock is stale only when its process is gone
    // No waiting: a held lock is refused at once. The former claim has not been touched yet, so it
    // stays in force after a refusal.
    if (!lock->tryLock(0))
        return false;
    // Must come before the two assignments, since it resets both globals.
    CloseInstanceMapping();
    InstanceMapping = std::move(lock);
    InstanceMappingName = key;
    return true;
}

void CloseInstanceMapping()
{
    // Without a claim there is nothing to unlock, so a repeated call changes nothing.
    if (InstanceMapping)
        InstanceMapping->unlock();
    InstanceMapping.reset();
    InstanceMappingName.clear();
}

TStartOutcome PrepareStart(const QString &currentDir)
{
    // The present ElementBorderWidth serves as the default, so a tumo.ini without DopLine leaves
    // it as it was. The three globals are set before the folder is checked and keep their new
    // values even when the start is refused.
    const TStartPaths paths = ReadStartPaths(currentDir, ElementBorderWidth);
    LocalDir = paths.LocalDir;
    MapDir = paths.MapDir;
    ElementBorderWidth = paths.DopLine;

    const QString where = kQuote + QStringLiteral("LOCAL=") + LocalDir + kQuote + QStringLiteral(" !");
    QString why;
    switch (filePresence(LocalDir, &why)) {
    case TPresence::Folder:
        break;
    case TPresence::Unknown:
        // The folder may well be there: nothing is made, and the start
        // cannot go on in a folder it cannot look at.
        MessageDlgAtMouse(QStringLiteral("Нет доступа к каталогу рабочих мнемосхем") + kCRLF + where + kCRLF +
                              why,
                          mtError, mbOK, 0);
        return soCreateFailed;
    case TPresence::Absent:
    // A plain file of that name is treated like a missing folder: the question is asked, mkpath
    // fails on the file, and the user gets the failure message below.
    case TPresence::File: {
        const TModalResult answer =
            MessageDlgAtMouse(QStringLiteral("Отсутствует каталог рабочих мнемосхем") + kCRLF + where +
                                  kCRLF + QStringLiteral("Создать каталог?"),
                              mtWarning, {mbOK, mbNo, mbHelp}, 48600);
        // Only mrOk makes the folder; every other answer counts as a refusal.
        if (answer != mrOk)
            return soRefused;
        // The maker says whether the folder is there afterwards.
        if (!QDir().mkpath(LocalDir)) {
            MessageDlgAtMouse(QStringLiteral("Не смог создать каталог рабочих мнемосхем") + kCRLF + where,
                              mtError, mbOK, 0);
            return soCreateFailed;
        }
        break;
    }
    }

    // Comes last because the folder exists by now, so the key is built from its canonical path.
    if (!ClaimInstanceMapping(LocalDir))
        return soOtherInstance;
    return soRun;
}

std::unique_ptr<TEditMnemo> CreateFirstForms(const QString &programDir)
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Редактор мнемосхем"));
    auto main = std::make_unique<TEditMnemo>();
    main->show();

    // Dropping a former converter first leaves fDCDC null unless the folder is there and the user
    // agrees, and keeps a repeated call from leaking one.
    delete fDCDC;
    fDCDC = nullptr;
    if (QFileInfo(QDir(programDir).filePath(QStringLiteral("ZulVisio"))).isDir()) {
        if (MessageDlgAtMouse(QStringLiteral("Будете конвертировать в MS Visio? "), mtConfirmation, {mbOK, mbNo},
                              0) == mrOk) {
            fDCDC = new TfDCDC(programDir);
            // Otherwise an open converter window would keep the application running after the last
            // editor window closes.
            fDCDC->setAttribute(Qt::WA_QuitOnClose, false);
        }
    }
    ShowDBErrors = true;
    return main;
}

namespace
{
// Texts of Qt's file dialogs that Debian's translations of this Qt lack
// (their context was renamed): the kinds the file list shows.
class TMissingQtTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;
    // The base class reports itself empty until a file is loaded; here the texts come from the
    // table in translate.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // Both context and source must match exactly. "%1" stays in the Russian text because the
        // caller fills it in after translation.
        static const struct {
            const char *Context, *Source, *Russian;
        } texts[] = {{"QAbstractFileIconProvider", "Folder", "Папка"},
                     {"QAbstractFileIconProvider", "Drive", "Диск"},
                     {"QAbstractFileIconProvider", "File", "Файл"},
                     {"QAbstractFileIconProvider", "%1 File", "Файл %1"}};
        if (!context || !sourceText)
            return {};
        for (const auto &t : texts)
            if (!std::strcmp(context, t.Context) && !std::strcmp(sourceText, t.Source))
                return QString::fromUtf8(t.Russian);
        // A null string sends Qt on to the translator installed before this one.
        return {};
    }
};
} // namespace

bool LoadRussianTranslations(QCoreApplication &app)
{
    const QString name = QStringLiteral("qtbase_ru");
    // The named child of app marks an earlier success, so a second call installs neither
    // translator again.
    if (app.findChild<QTranslator *>(name, Qt::FindDirectChildrenOnly))
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    translator->setObjectName(name);
    // The parent must be set before release() below: from then on app alone owns the translator.
    translator->setParent(&app);
    app.installTranslator(translator.release());
    // Installed last, asked first.
    app.installTranslator(new TMissingQtTexts(&app));
    return true;
}

int RunProgramBlock(QApplication &app)
{
    // Every dialog speaks the program's language, Qt's own ones too.
    SetProgramLocale();
    // The result is ignored on purpose: without the translation files the start goes on with Qt's
    // untranslated texts.
    LoadRussianTranslations(app);
    KeepWindowsOnScreenAndDialogsOnTop();
    switch (PrepareStart(QDir::currentPath())) {
    case soRun:
        break;
    // Only a working folder that cannot be used gives a failing exit code; a refusal or a second
    // instance ends with 0.
    case soCreateFailed:
        return 1;
    case soRefused:
    case soOtherInstance:
        return 0;
    }
    int rc = 0;
    {
        // The inner block ends the main window's life before CloseInstanceMapping, so the folder
        // stays claimed while the windows are being destroyed.
        std::unique_ptr<TEditMnemo> main = CreateFirstForms(QCoreApplication::applicationDirPath());
        app.setQuitOnLastWindowClosed(true);
        rc = app.exec();
        // The windows the program keeps to its end go with it, writing what
        // they keep; those made on first use and freed on quitting are gone.
        TfmEditPassp::DestroyInstance();
        TfmPasspView::DestroyInstance();
    }
    CloseInstanceMapping();
    return rc;
}
