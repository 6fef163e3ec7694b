#pragma once
// The model's enumerations (the value's position is what the project file stores), the slide
// object codes, the canvas of each screen proportion and the display that picks the default one.

#include <optional>

#include "platform/core/Types.h"

enum TFillStyle { fsOneColor = 0, fsTwoColor = 1, fsPicture = 2 };
enum TPictureStyle { psStretch = 0, psTexture = 1 };
enum TEventEndShow { eesExit = 0, eesReplay = 1, eesConfirmUser = 2 };
enum TScreenProportion { sp4_3 = 0, sp5_4 = 1, sp16_9 = 2, sp16_10 = 3, sp15_9 = 4, sp15_10 = 5 };
enum TShowModeXML { smxFileProject = 0, smxTemplate = 1 };

inline constexpr int kScreenProportionCount = 6;

// ObjectType codes of the slide object kinds; 7 is not used.
inline constexpr int otBackground = 1;
inline constexpr int otImage = 2;
inline constexpr int otSound = 3;
inline constexpr int otText = 4;
inline constexpr int otTheme = 5;
inline constexpr int otDVDMenu = 6;
inline constexpr int otEffects = 8;

// The canvas is always 1600 wide; its height follows the proportion (1200 for anything else).
inline constexpr int kCanvasWidth = 1600;
TPoint GetCanvasSize(int Proportion);
inline TPoint GetCanvasSize(TScreenProportion Proportion) { return GetCanvasSize(int(Proportion)); }

// The proportion whose width:height is nearest to the display's; ties keep the earlier one.
TScreenProportion GetDefaultScreenProportion();
// The proportion nearest to a given size (GetDefaultScreenProportion for the display's).
TScreenProportion NearestScreenProportion(TPoint Size);

// The display the model sizes things for: the primary screen, unless a size was set (tests,
// or no screen at all, where 1600 x 1200 stands in).
TPoint DisplaySize();
void SetDisplaySize(std::optional<TPoint> Size);
// The size of a given screen (a window's own), or the set size when one was set; DisplaySize()
// without a screen.
class QScreen;
TPoint DisplaySizeOf(const QScreen* Screen);
