#pragma once

// Registers every class a scheme stream may name, in the order the property
// tables build on each other: the class library, the element model, the
// element kinds, then the canvases.
void registerSchemeClasses();
