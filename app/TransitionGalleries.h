#pragma once
// The three transition galleries of the Transitions tab: which transition each item stands for
// (and back), where its picture lies, and the settings of the live preview. Pure: the window
// (MainFormTransitions.cpp) fills the grids and runs the preview from these.

#include <QString>

#include "app/CommandState.h"
#include "show/Transitions.h"

// Gallery 0 plain transitions, 1 mask transitions, 2 two-pass transitions.
inline constexpr int kGalleryCount = 3;
inline constexpr int kGalleryItems[kGalleryCount] = {46, 44, 44};
inline constexpr int kGalleryThumbWidth = 113;
inline constexpr int kGalleryThumbHeight = 85;
// The live preview: one run of this length after the last selection settled.
inline constexpr int kTransitionPreviewMs = 1500;
inline constexpr int kTransitionPreviewDelayMs = 55;
// Transition 45 switches to the new picture after this pause.
inline constexpr int kNoTransitionPauseMs = 300;

// The transition gallery item Item stands for; Effect -1 for no item (or one out of range).
TTransitionChoice GalleryItemChoice(int Gallery, int Item);
// The gallery and item showing a slide's transition: the inverse of GalleryItemChoice.
TEffectSelection GalleryItemOf(const TTransitionChoice& Choice);

// The picture of item Item below the program folder ("Resources/Effects/Standard/1.png" ...).
QString GalleryPicturePath(int Gallery, int Item);
// The mask picture of a mask number below the program folder.
QString MaskPicturePath(int Mask);

// Square blocks of a twenty-fourth of the surface's width, at least one pixel.
int PreviewBlockSize(int SurfaceWidth);
// The mask transition's smoothing level for a mask: none for the stepped mask 43.
int PreviewMaskSmoothing(int Mask);
