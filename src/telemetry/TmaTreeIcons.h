#pragma once

// The pictures of the telemetry trees by their image index: the root (38),
// divisions (28), control points (1), signal kinds (24, open 25) and
// parameters (2 to 11 by the first digit of the address; selected forms 12
// further on).

#include <QIcon>

QIcon TmaTreeIcon(int Image);
