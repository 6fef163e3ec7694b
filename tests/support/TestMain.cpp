// Test main shared by every test executable: an application object on the offscreen
// platform (widgets where the folder needs them) and per-test folders (TestEnv.h).
#include <gtest/gtest.h>

#include <cstdlib>

#ifdef VARNETT_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include "tests/support/TestEnv.h"

// Sanitizer defaults compiled in, so they hold however the test binary is started.
extern "C" const char* __asan_default_options() { return "detect_leaks=1"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }
// What the system libraries keep for the whole process: tests/support/lsan.supp, one reason
// per entry.
extern "C" const char* __lsan_default_options() {
  return "suppressions=" VARNETT_SOURCE_DIR "/tests/support/lsan.supp";
}

namespace {
class IsolationListener : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { testenv::BeginTest(); }
  void OnTestEnd(const testing::TestInfo&) override { testenv::EndTest(); }
};
}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  testing::InitGoogleTest(&argc, argv);
  testenv::BeginTest();  // the application object itself starts in an isolated home too
  TestApplication app(argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new IsolationListener);
  const int rc = RUN_ALL_TESTS();
  testenv::EndTest();
  testenv::RemoveRoot();
  return rc;
}
