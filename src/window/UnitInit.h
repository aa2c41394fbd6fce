#pragma once

// The start-up work of the program's own units, in the order the program
// block expects it: class registrations and the global tables later code
// relies on. The program block calls it first, once.
void initializeUnits();
