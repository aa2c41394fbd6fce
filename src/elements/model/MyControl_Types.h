#pragma once

// Value types of the element base: directions, shape orientation, behaviour
// switches and kind flags, with their texts and integer forms.

#include "platform/core/Geometry.h"
#include "platform/vcl/Classes.h"

#include <QString>
#include <QStringList>
#include <vector>

// Orientation of a symbol in quarter turns.
enum TDirection { pp0, pp90, pp180, pp270 };
// Whether a shape lies horizontally or vertically.
enum ThvType { hvNo, hvHorizontal, hvVertical };
// Number of a shape variant of a kind (0..8).
using TShapeValue = int;
using TArrOfPoint = std::vector<TPoint>;
using TArOfStr = QStringList;
using PArOfStr = const TArOfStr *;
// Horizontal or vertical (turned 90 degrees counter-clockwise) caption.
enum TAlignPosition { apHorizontal, apVertical };

enum TMyControlStyleItem {
    mcsText,
    mcsTMA,
    mcsTMA_TU,
    mcsWithoutMouse,
    mcsStreamLoad,
    mcsNoColor,
    mcsNoShape,
    mcsTimer,
    mcsEditor,
    mcsAssignDef,
    mcsNoAssignTMA,
    mcsTemporary,
    mcsPrintColor,
    mcsNoParent
};
using TMyControlStyle = TSetOf<TMyControlStyleItem>;

enum TMyKindFlag {
    mkfLive,
    mkfResource,
    mkfElectricChain,
    mkfHydroChain,
    mkfGround,
    mkfLine,
    mkfBus,
    mkfTransformer,
    mkfBreaker,
    mkfGenerator,
    mkfCenterLine,
    mkfSideLine,
    mkfEndLine,
    mkfLine90,
    mkfVerticalUp,
    mkfVerticalDown
};
using TMyKindFlags = TSetOf<TMyKindFlag>;

// Unit vector kept per direction: pp0 (0, 1), pp90 (1, 0), pp180 (0, -1), pp270 (-1, 0).
TPoint DirectionKoeff(TDirection d);
// "0°", "90°", "180°", "270°".
const TArOfStr &DirectionNames();
// Font escapement in tenths of a degree: 0 horizontal, 900 vertical.
int AlignPositionEscapement(TAlignPosition p);

// Member names, as streams and the inspector spell them.
const QStringList &DirectionIdents();
const QStringList &AlignPositionIdents();
const QStringList &MyControlStyleIdents();
const QStringList &MyKindFlagIdents();

QString KindFlagsToStr(TMyKindFlags Flags);
QString KindFlagsIntToStr(int Flags);
TMyKindFlags IntToKindFlags(int Value);
int KindFlagsToInt(TMyKindFlags Flags);
