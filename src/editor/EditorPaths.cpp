/*
 * Defines the two folder strings shared through the header; both start empty.
 */
#include "editor/EditorPaths.h"

QString LocalDir;
QString MapDir;
