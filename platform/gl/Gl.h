#pragma once
// OpenGL entry points as the animator calls them: the 1.x fixed pipeline plus framebuffer
// objects and mipmap generation, all exported by GLVND's libOpenGL and dispatched to whichever
// context (Qt's or EGL's) is current on the thread.

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
