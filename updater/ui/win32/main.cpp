// TervaneUpdater.exe: a program with a window and no console of its own.
#include <windows.h>

#include "updater/ui/win32/updater_program.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return tervane::runUpdaterProgram(tervane::commandLineArguments());
}
