#pragma once

// The palette's factory: the element class for a palette code. Classes are
// found by name in the class registry, so this unit depends on no kind unit;
// a kind is available once its unit has registered its class at start-up.

#include "platform/vcl/Classes.h"

// The element class for a palette code, or null when the code has no class
// or its class is not registered.
TClass GetClassByKind(int Kind);
// The class name the palette code stands for, empty when none.
QString ClassNameByKind(int Kind);
