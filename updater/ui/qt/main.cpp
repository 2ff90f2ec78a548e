// The updater's entry point, which hands the command line to the program.
#include "updater/ui/qt/updater_program.h"

int main(int argc, char** argv) { return tervane::runUpdaterProgram(argc, argv); }
