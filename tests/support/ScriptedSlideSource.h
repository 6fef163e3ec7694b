#pragma once
// A scripted slide-loader client and a recording picture view for players under test: the
// source hands out small pictures whose colour tells which request made them.

#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/Bitmap32.h"
#include "playback/PlayerSlideShow.h"

// Hands out pictures whose colour tells which request made them.
class TScriptedSource : public ISlideSource {
 public:
  void Setup(TSlideShow* Show, int PreviewWidth, bool PreviewMode, bool OpenGLMode) override {
    SetupShow = Show;
    Width = PreviewWidth;
    Preview = PreviewMode;
    OpenGL = OpenGLMode;
  }
  void CreateStorage(const std::vector<int>& OrderSlides, int FromIndex) override {
    Order = OrderSlides;
    From = FromIndex;
    Next = FromIndex;
    ++Creates;
  }
  std::unique_ptr<TBitmap32> NextImage() override {
    ++Requests;
    if (FailAt == Next) {
      ++Next;
      return nullptr;
    }
    if (Picture) return std::make_unique<TBitmap32>(Picture(Next++));
    auto b = std::make_unique<TBitmap32>(4, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) b->SetPixel(x, y, TColor32(uint32_t(0x00102030 + Next)));
    ++Next;
    return b;
  }
  bool IsError() const override { return Error; }

  static uint32_t ColorOf(int Request) { return 0xFF102030u + uint32_t(Request); }

  // When set, makes the picture of each request (counted from the order's start) instead.
  std::function<TBitmap32(int Request)> Picture;
  TSlideShow* SetupShow = nullptr;
  int Width = 0;
  bool Preview = false, OpenGL = false, Error = false;
  std::vector<int> Order;
  int From = -1, Next = 0, Creates = 0, Requests = 0, FailAt = -1;
};

class TRecordingImage : public IPlayerImage {
 public:
  TBitmap32& Bitmap() override { return Picture; }
  void Changed() override { ++Changes; }
  int Width() const override { return 320; }
  int Height() const override { return 240; }
  void SetVisible(bool Value) override { Visible = Value; }
  TBitmap32 Picture;
  int Changes = 0;
  bool Visible = false;
};
