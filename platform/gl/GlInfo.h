#pragma once
// What the OpenGL driver says of itself, for reports.

#include <QString>

// The renderer string of a context made through the context seam (CreateGlContext), at most
// MaxLength characters; empty when no context can be made or current.
QString GlRendererDescription(int MaxLength = 128);
