#pragma once
// The plain-mode picture view of a host that shows only the player control: it holds the
// picture at a given size and shows nothing itself, since every picture the player puts into
// it also reaches the control's surface.

#include "playback/PlayerSlideShow.h"

class TSizedPlayerImage final : public IPlayerImage {
 public:
  explicit TSizedPlayerImage(TPoint Size = TPoint{0, 0}) : FSize(Size) {}
  void SetSize(TPoint Size) { FSize = Size; }
  TBitmap32& Bitmap() override { return FPicture; }
  void Changed() override {}
  int Width() const override { return FSize.X; }
  int Height() const override { return FSize.Y; }
  void SetVisible(bool) override {}

 private:
  TPoint FSize;
  TBitmap32 FPicture;
};
