#pragma once

// The working folders of the editor, set at start-up from tumo.ini of the
// current folder.

#include <QString>

// Full path of the working folder of schemes (LOCAL of section Path).
extern QString LocalDir;
// Full path of the folder of map files (MAP of section Path).
extern QString MapDir;
