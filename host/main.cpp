// Process entry of KestravaSprocall, the browser's native messaging host.

#include "host/ProgramMain.h"

int main(int argc, char** argv) { return rivez::programMain(argc, argv); }
