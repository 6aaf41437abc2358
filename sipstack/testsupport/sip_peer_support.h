#pragma once
// Shared pieces of the SIP transport's peer tests: the test's log folder, a packet capture
// of the test's ports that tshark checks for malformed SIP afterwards, and waiting for a
// child tool while the SIP task keeps running on the test's thread.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "sipstack/sipstack/ccsip_transport_send.h"

namespace siptest {

inline std::string log_dir() {
  const char* dir = getenv("SPROCALL_LOG_DIR");
  return dir && *dir ? dir : "/tmp";
}

/// Every SIP message that went over the wire in a test, both directions: the stack's sends
/// through the transport's tap, the peer's through the test. check() wraps them into UDP
/// frames (text2pcap) and asks tshark how many it dissects as SIP and how many it finds
/// malformed. (The sandbox cannot capture loopback traffic live, so the frames are rebuilt
/// from the exact bytes.)
class WireCheck {
 public:
  explicit WireCheck(const std::string& name) : name_(name) {
    current() = this;
    sip_wire_tap = [](const char* text, uint32_t length) {
      if (current()) current()->add(std::string(text, length));
    };
  }
  ~WireCheck() {
    sip_wire_tap = nullptr;
    current() = nullptr;
  }
  void add(const std::string& bytes) { messages_.push_back(bytes); }
  size_t size() const { return messages_.size(); }
  const std::vector<std::string>& messages() const { return messages_; }
  /// Empty when there are `at_least` messages and tshark finds none malformed; else what is wrong.
  std::string problems(size_t at_least) {
    if (size() < at_least) return std::to_string(size()) + " messages, " + std::to_string(at_least) + " expected";
    int frames = 0;
    int malformed = 0;
    if (!check(&frames, &malformed)) return "tshark or text2pcap is missing";
    return malformed == 0 ? "" : std::to_string(malformed) + " malformed:\n" + all();
  }
  /// Everything recorded, one message after the other (for failure reports).
  std::string all() const {
    std::string text;
    for (const auto& message : messages_) text += message + "\n----\n";
    return text;
  }

  /// False when tshark or text2pcap is missing; else the counts.
  bool check(int* sip_frames, int* malformed) {
    std::string tshark = peers::findProgram("tshark");
    std::string text2pcap = peers::findProgram("text2pcap");
    if (tshark.empty() || text2pcap.empty()) return false;
    std::string dump = log_dir() + "/" + name_ + ".hex";
    std::string pcap = log_dir() + "/" + name_ + ".pcapng";
    FILE* file = fopen(dump.c_str(), "w");
    if (!file) return false;
    for (const std::string& message : messages_) {
      for (size_t offset = 0; offset < message.size(); offset += 16) {
        fprintf(file, "%06zx", offset);
        for (size_t i = offset; i < offset + 16 && i < message.size(); ++i) {
          fprintf(file, " %02x", static_cast<unsigned char>(message[i]));
        }
        fprintf(file, "\n");
      }
      fprintf(file, "\n");
    }
    fclose(file);
    std::string output;
    if (peers::runTool({text2pcap, "-q", "-u", "5060,5060", dump, pcap}, "", output) != 0) return false;
    *sip_frames = count(tshark, pcap, "sip");
    *malformed = count(tshark, pcap, "_ws.malformed || _ws.expert.severity >= \"error\"");
    return true;
  }

 private:
  static WireCheck*& current() {
    static WireCheck* check = nullptr;
    return check;
  }
  static int count(const std::string& tshark, const std::string& pcap, const std::string& filter) {
    std::string output;
    if (peers::runTool({tshark, "-r", pcap, "-d", "udp.port==5060,sip", "-Y", filter}, "", output) != 0) return -1;
    int lines = 0;
    for (char c : output) lines += c == '\n';
    return lines;
  }

  std::string name_;
  std::vector<std::string> messages_;
};

/// Exit status of a child once it ended (-1 while it runs).
inline int exit_status(pid_t pid) {
  int status = 0;
  pid_t done = waitpid(pid, &status, WNOHANG);
  if (done != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

/// Repeats `turn` (one turn of the stack and of what the test drives; true when done) until it
/// is done, for at most `seconds` of real time (a bound for a loaded machine, not a speed
/// check). Whether it got done.
template <typename Turn>
bool run_within(Turn turn, int seconds = 30) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < give_up) {
    if (turn()) return true;
  }
  return false;
}

/// Repeats `step` until the child ends (at most `seconds`); its exit status, -1 while it runs.
template <typename Step>
int run_until_exit(pid_t pid, Step step, int seconds = 60) {
  int status = -1;
  run_within([&] {
    status = exit_status(pid);
    if (status != -1) return true;
    step();
    return false;
  }, seconds);
  return status;
}

}  // namespace siptest
