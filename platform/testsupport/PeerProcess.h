#pragma once
// Starting real tools for peer tests: run one to completion with input and captured output,
// or keep one running (a server) until the object goes away.

#include <sys/types.h>

#include <string>
#include <vector>

namespace peers {

/// Absolute path of a program found in PATH (or the usual sbin folders); empty when absent.
std::string findProgram(const std::string& name);

/// Runs argv[0] with `input` on its standard input; fills `output` with its standard output
/// (standard error goes to `errors` when given). Returns the exit status, -1 when it could
/// not run.
int runTool(const std::vector<std::string>& argv, const std::string& input, std::string& output,
            std::string* errors = nullptr);

/// A child process that runs until stop() or destruction (SIGTERM, then SIGKILL), or until the
/// thread that started it ends (so that a test killed on time-out takes its peers with it):
/// start it from the test's own thread.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  /// Starts argv with standard input from /dev/null and both outputs into `logFile`.
  bool start(const std::vector<std::string>& argv, const std::string& logFile);
  void stop();
  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

/// A fresh temporary folder removed (with its contents) on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  void write(const std::string& name, const std::string& content) const;

 private:
  std::string path_;
};

/// A socket of `type` (SOCK_DGRAM, SOCK_STREAM) bound to a free loopback port, which `port`
/// receives; -1 (port 0) when none could be made.
int boundLoopbackSocket(int type, unsigned short& port);
/// A loopback TCP port that was free a moment ago.
unsigned short freeTcpPort();
/// A loopback UDP port that was free a moment ago.
unsigned short freeUdpPort();
/// A port that was free a moment ago on every address for UDP and for TCP, and for TCP on the
/// `tcpAbove` ports after it: for a SIP peer that listens on both transports (a UDP port the
/// kernel hands out can still be some TCP connection's local port).
unsigned short freeSipPort(int tcpAbove = 0);

/// Waits until something accepts TCP connections on 127.0.0.1:port (up to `ms`).
bool waitForTcpPort(unsigned short port, int ms);
/// The same on another IPv4 address (such as 127.0.0.2).
bool waitForTcpPort(const std::string& address, unsigned short port, int ms);

}  // namespace peers
