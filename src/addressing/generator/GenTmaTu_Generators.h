#pragma once

// The controls of each generating page by name: the window builds them and
// its generators read them.

#include "addressing/generator/GenPages.h"

// The controls of one generating page.
struct TCounterNames {
    const char *From, *To, *Step, *Box, *FromDefault, *ToDefault, *Label;
};
struct TGeneratorNames {
    TGenPage Page;
    const char *Group, *Mask, *MaskDefault, *Button;
    TCounterNames Hash;
    TCounterNames At;                                   // Box null: none
    const char *CodeBox, *CodeFrom, *CodeTo, *CodeStep; // CodeBox null: none
    const char *Help;
    const char *FormulaGrid;
};

const TGeneratorNames *generatorOf(TGenPage Page);
