#pragma once
// Records what the application task asks of its neighbours (the line manager's line
// selection and notices, the call machines' video preferences, the media capability table,
// the dial plan and do-not-disturb) and answers the line questions as the test sets them.
//
// The calls reach it through the linker's symbol wrapping (tests/CMakeLists.txt lists the
// wrapped names): the neighbours' own definitions stay linked, so the tests neither depend on
// how those modules behave nor clash with them. The dial plan's "dial at once" is passed on
// to the definition it wraps, which sends the digits to the call machines as a dial string;
// so are the registration events the API posts to the application task ("reg EVENT").

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace ccapptest {

class NeighbourRecorder {
 public:
  static NeighbourRecorder& instance();

  void reset();
  void record(std::string call);
  /// Everything recorded since the last take, oldest first ("name args").
  std::vector<std::string> take();

  // Answers (read by the wrappers).
  bool line_available = true;
  int available_line = 1;
  int redial_line = 0;
  std::string redial_digits;  // what the dial plan would redial
  bool bfcp = false;          // the server supports presentation (BFCP)
  int reg_fail_reason = 0;    // why the SIP side's last registration failed
  uint16_t next_call_id = 21;

 private:
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

}  // namespace ccapptest
