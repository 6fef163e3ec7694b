#pragma once
// The player's views on widgets, shared by every window that hosts a player: the picture view
// of plain mode over an image view, the loading panel over any widget, and a surface's show,
// hide and raise requests carried to the widget that shows it.

#include <QPointer>
#include <QWidget>

#include "platform/widgets/ImageView.h"
#include "playback/PlayerSlideShow.h"

class TTransitionSurface;

class TImageViewPlayerImage : public IPlayerImage {
 public:
  explicit TImageViewPlayerImage(TImgView32* View) : FView(View) {}
  TBitmap32& Bitmap() override { return FView ? FView->Bitmap() : FSpare; }
  void Changed() override {
    if (FView) FView->BitmapChanged();
  }
  int Width() const override { return FView ? FView->width() : 0; }
  int Height() const override { return FView ? FView->height() : 0; }
  // Where no surface widget covers the view it stays the only picture and is never hidden.
  void SetVisible(bool Value) override {
    if (FView && (Value || !KeepVisible)) FView->setVisible(Value);
  }
  bool KeepVisible = false;

 private:
  QPointer<TImgView32> FView;
  TBitmap32 FSpare;
};

class TWidgetLoadingPanel : public ILoadingPanel {
 public:
  explicit TWidgetLoadingPanel(QWidget* Panel) : FPanel(Panel) {}
  void SetVisible(bool Value) override {
    if (!FPanel) return;
    FPanel->setVisible(Value);
    if (Value) FPanel->raise();
  }

 private:
  QPointer<QWidget> FPanel;
};

// A picture view as a player host wants it: black, no frame or scroll bars, the picture fitted.
TImgView32* NewPlayerPictureView(QWidget* Parent, const QString& Name, TScaleMode Mode);

// The surface's requests move Widget (null: they are ignored); Above is kept raised over it
// when given (the loading panel).
void BindSurfaceRequests(TTransitionSurface& Surface, QWidget* Widget, QWidget* Above = nullptr);
