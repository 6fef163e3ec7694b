#pragma once
// The peer of the animator's frames: textured quads drawn with plain GL calls into a
// framebuffer, read back the way the animator reads back (BGRA rows, flipped upright).

#include <functional>
#include <vector>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"
#include "platform/gl/Gl.h"

namespace bench {

// place(i) is quad i's rectangle in GL coordinates (y upwards); tc the textures' coordinates.
inline void DrawPeerQuads(GLuint fbo, int w, int h, const std::vector<unsigned>& textures, const TFloatRect& tc,
                          float opacity, const std::function<TFloatRect(int)>& place, TBitmap32& readBack) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, w, h);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, w, 0, h, -1, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  for (size_t i = 0; i < textures.size(); ++i) {
    glBindTexture(GL_TEXTURE_2D, textures[i]);
    glColor4f(1, 1, 1, opacity);
    const TFloatRect r = place(int(i));
    glBegin(GL_QUADS);
    glTexCoord2f(tc.Left, tc.Bottom);
    glVertex2f(r.Left, r.Top);
    glTexCoord2f(tc.Right, tc.Bottom);
    glVertex2f(r.Right, r.Top);
    glTexCoord2f(tc.Right, tc.Top);
    glVertex2f(r.Right, r.Bottom);
    glTexCoord2f(tc.Left, tc.Top);
    glVertex2f(r.Left, r.Bottom);
    glEnd();
  }
  glDisable(GL_TEXTURE_2D);
  glFlush();
  readBack.SetSize(w, h);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, readBack.Bits());
  readBack.FlipVert();
}

}  // namespace bench
