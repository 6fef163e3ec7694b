#pragma once
// OpenGL in tests: a test that needs a context makes one or skips; with REQUIRE_GL=1 in the
// environment (CI) it fails instead, so a machine without a working GL never passes silently.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/gl/GlContext.h"

namespace gltest {

inline bool RequireGl() {
  const char* v = std::getenv("REQUIRE_GL");
  return v && std::strcmp(v, "1") == 0;
}

}  // namespace gltest

// Use at the top of a test body: `made` names a context (the default factory's) that stays for
// the test; the test skips or fails when none can be made.
#define VARNETT_GL_CONTEXT_OR_SKIP(made)                                                   \
  std::unique_ptr<TGlContext> made = DefaultGlContextFactory();                            \
  if (!made) {                                                                             \
    if (gltest::RequireGl()) FAIL() << "REQUIRE_GL=1 but no OpenGL context could be made"; \
    GTEST_SKIP() << "no OpenGL context here (set REQUIRE_GL=1 to make this a failure)";    \
  }
