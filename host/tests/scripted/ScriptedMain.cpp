// KestravaSprocallScripted: the whole program, built from the same start-up, with the scripted
// call wrapper in place of the real one. Only the tests run it.

#include "host/CCWCmdClient.h"
#include "host/ProgramMain.h"
#include "host/tests/scripted/ScriptedCallWrapper.h"

int main(int argc, char** argv) {
  rivez::CCWCmdClient::setWrapperMaker([] { return new rivez::testing::ScriptedCallWrapper(); });
  return rivez::programMain(argc, argv);
}
