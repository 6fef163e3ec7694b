#pragma once
// The skin pictures of the picture controls, drawn in code from one size table in a dark media
// look. A PNG of the same name in the program folder's "Skin/" replaces a drawn picture
// (SkinOverride.h). The test look paints every picture as one solid colour of its table size,
// so tests can tell the pieces apart by sampling pixels.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

class QPainter;
class TImageButton;
class TImageScrollBar;

enum class TSkinLook { slMedia, slTest };

struct TSkinPictureSize {
  const char* Name;
  int32_t Width, Height;
};

// The size table: every picture of this skin with the size it is drawn at.
const std::vector<TSkinPictureSize>& SkinPictureSizes();

// The table size of a picture; {0, 0} for a name the table does not hold.
TSize SkinPictureSize(const QString& Name);

// The solid colour the test look gives a picture: opaque, and different for every name in use.
TColor32 TestSkinColor(const QString& Name);

// A picture of the table: in the test look its solid colour; in the media look drawn, then
// replaced by its PNG when one exists. Empty for an unknown name.
TBitmap32 SkinPicture(const QString& Name, TSkinLook Look = TSkinLook::slMedia);

// For the other skins of the program (their own names and sizes, the same rules): Paint draws
// the media look into a transparent Width x Height picture.
using TSkinPainter = std::function<void(QPainter& p, int32_t Width, int32_t Height)>;
TBitmap32 MakeSkinPicture(const QString& Name, int32_t Width, int32_t Height, TSkinLook Look,
                          const TSkinPainter& Paint);

// Turns every pixel of the key colour transparent (the skinned windows' colour keys).
void KeyColorToAlpha(TBitmap32& Picture, TColor Key);

// Dresses a scroll bar with the fifteen "Scroll..." pictures.
void ApplyScrollBarSkin(TImageScrollBar& Bar, TSkinLook Look = TSkinLook::slMedia);
// Dresses a scroll arrow: "ArrowLeft1/2/3" or "ArrowRight1/2/3" as normal, hover and pressed.
void ApplyArrowSkin(TImageButton& Button, bool Right, TSkinLook Look = TSkinLook::slMedia);
