/*
 * Makes a temporary context, copies the driver's renderer string while it is current, then
 * releases it.
 */
#include "platform/gl/GlInfo.h"

#include "platform/gl/Gl.h"
#include "platform/gl/GlContext.h"

QString GlRendererDescription(int MaxLength) {
  const std::unique_ptr<TGlContext> Context = CreateGlContext();
  if (!Context || !Context->Valid() || !Context->MakeCurrent()) return {};
  const auto* Renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  QString Text = Renderer ? QString::fromUtf8(Renderer).trimmed() : QString();
  Context->DoneCurrent();
  // A negative MaxLength counts as 0, giving an empty string.
  return Text.left(std::max(0, MaxLength));
}
