// The program's entry. Only this file sees both the main window and the editors; the start
// path itself is app/ProgramStart.

#include "app/ProgramStart.h"
#include "app/program/ProgramEditors.h"
#include "vexengine/VexEngine.h"

int main(int argc, char** argv) {
  return RunProgram(
      argc, argv, [] { vex::engineStartup(); }, [] { vex::engineShutdown(); }, InstallProgramEditors);
}
