#pragma once

// The pictures of the palette's buttons: each kind drawn by its own Paint,
// as the user element buttons show their element's picture.

#include <QImage>
#include <QString>

// Size of a button's picture (the tool bar's image list).
constexpr int PaletteImageWidth = 24;
constexpr int PaletteImageHeight = 25;

// An element of Kind, as its constructor makes it, painted on the button face
// and scaled into the button's picture; a null image when the kind has no
// class or draws nothing.
QImage KindPicture(int Kind);
// The pointer's arrow.
QImage PointerPicture();
// The first letters of a caption on a light tile: the face of a kind that
// cannot be drawn.
QImage CaptionPicture(const QString &Caption);
// The picture of a pressed button: the same drawing on a light blue face, so
// the chosen tool stands out.
QImage PressedPicture(const QImage &Picture);
// The picture of a palette button of Kind (0 the pointer), the caption tile
// where the kind draws nothing.
QImage PaletteButtonPicture(int Kind, const QString &Caption);
