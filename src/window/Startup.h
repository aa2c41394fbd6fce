#pragma once

// How the program comes up: the working paths from tumo.ini of the current
// folder, the working folder made when missing, one instance per working
// folder, then the first editor window. Split into steps so tests can run
// them in-process with the scripted answerer.

#include <QString>

#include <memory>

class QApplication;
class QCoreApplication;
class QLockFile;
class QWidget;
class TEditMnemo;

// The claim of this process on its working folder, and its key: the
// canonical absolute path of the folder followed by "Editor_mnemo".
extern std::unique_ptr<QLockFile> InstanceMapping;
extern QString InstanceMappingName;

// The converter window fDCDC is declared in output/tuvak_visio.h.

enum TStartOutcome {
    soRun,           // go on with the windows
    soRefused,       // the working folder is missing and the user would not have it made
    soCreateFailed,  // the working folder could not be made
    soOtherInstance, // another instance works on this folder
};

// Working paths of tumo.ini in currentDir, expanded against currentDir.
struct TStartPaths {
    QString LocalDir;
    QString MapDir;
    int DopLine = 4;
};
TStartPaths ReadStartPaths(const QString &currentDir, int defaultDopLine);

// The key of a working folder: its canonical absolute path (the absolute,
// cleaned path while it does not exist), so one folder spelled two ways is
// one key.
QString InstanceKeyOf(const QString &dir);
// The lock file that holds the claim on dir (in the temporary folder).
QString InstanceLockFileOf(const QString &dir);
// Claims dir for this process, releasing a former claim on success; false
// when another instance has it.
bool ClaimInstanceMapping(const QString &dir);
void CloseInstanceMapping();

// Steps up to the claim: reads tumo.ini of currentDir into LocalDir, MapDir
// and ElementBorderWidth, asks to make a missing working folder, claims it.
TStartOutcome PrepareStart(const QString &currentDir);

// The windows: application title, the first editor window (shown), the
// Visio question when "ZulVisio" exists in programDir.
std::unique_ptr<TEditMnemo> CreateFirstForms(const QString &programDir);

// Qt's own texts (the colour, font and file dialogs, the standard buttons)
// in Russian, from Debian's Qt translations; false when they are missing.
bool LoadRussianTranslations(QCoreApplication &app);

// The whole program block after the unit initialisations; returns the
// process exit code.
int RunProgramBlock(QApplication &app);
