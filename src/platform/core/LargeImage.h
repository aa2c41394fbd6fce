#pragma once

// A large image to be painted over whole: its pixels are left unset, and its
// memory is offered to the system's large pages, since first writing tens of
// megabytes in 4 KB pages costs a page fault each.

#include <QImage>

QImage NewLargeImage(int Width, int Height, QImage::Format Format = QImage::Format_RGB32);
