#pragma once

// Registers every element kind of this library for streaming, base kinds
// before the kinds derived from them. The program's start-up and the tests
// share this one list.
void registerElementKinds();
