/*
 * Runs outside programs for tests and hands out scratch folders and port numbers. runTool and
 * ChildProcess::start both fork and execv an argument vector: the first pumps three pipes until
 * the tool's output ends, the second leaves the child running with its output in a log and keeps
 * the pid for stop(). execv does not search PATH, so argv[0] has to be a path, such as one from
 * findProgram. The free-port functions give back a number whose socket is already closed, so
 * another process may take it before the caller binds it.
 */
#include "platform/testsupport/PeerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace peers {

std::string findProgram(const std::string& name) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The system folders come last, so PATH wins, and tools in sbin are found even when the user's
  // PATH leaves them out.
  path += ":/usr/sbin:/sbin:/usr/bin:/bin";
  size_t start = 0;
  // For "/a:/b" the entries start at 0 and 3; the last one ends at size 5, start becomes 6 and the
  // loop is over.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    if (!dir.empty()) {
      std::string candidate = dir + "/" + name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return std::string();
}

namespace {

// The pointers lead into the strings of `argv`, which must outlive the result. Callers build this
// before fork, so the child has nothing to allocate before execv, which needs the closing null.
std::vector<char*> cArgs(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return args;
}

}  // namespace

// A peer dies with the test that started it: a test killed at its time-out must not leave a
// server or a media sender running that later tests would meet on their ports.
static void dieWithParent(pid_t parent) {
  // The parent may have ended between fork and prctl, and then no signal would ever come.
  // Comparing the parent's pid afterwards closes that gap.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
}

// The result is the tool's own exit status, with 127 also standing for a failed execv. It is -1
// when a pipe or the fork failed, or when a signal ended the tool.
int runTool(const std::vector<std::string>& argv, const std::string& input, std::string& output,
            std::string* errors) {
  output.clear();
  int in[2], out[2], err[2];
  // Close-on-exec drops the child's spare pipe ends at execv, while the dup2 copies on 0, 1 and 2
  // stay open. Otherwise the tool would hold the write end of its own input and never see it end.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
    return -1;
  std::vector<char*> args = cArgs(argv);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    dieWithParent(parent);
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    execv(args[0], args.data());
    _exit(127);
  }
  // While the parent still held these write ends, its reads of the outputs could never reach end
  // of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Feed input and drain both outputs together so neither side blocks on a full pipe.
  size_t written = 0;
  // With nothing to send, the tool must see end of file at once. The -1 keeps the descriptor out
  // of the poll set below.
  if (input.empty()) {
    close(in[1]);
    in[1] = -1;
  }
  std::string errText;
  bool outOpen = true, errOpen = true;
  int status = 0;
  bool reaped = false;
  // Set once the tool has been reaped: poll then no longer waits, so output still in the pipes is
  // read and the first empty look ends the loop.
  bool lastLook = false;
  while (outOpen || errOpen) {
    pollfd p[3];
    int n = 0;
    if (outOpen) p[n++] = {out[0], POLLIN, 0};
    if (errOpen) p[n++] = {err[0], POLLIN, 0};
    if (in[1] >= 0) p[n++] = {in[1], POLLOUT, 0};
    // The second is no limit on the tool's run time, only how long silence lasts before its exit
    // is checked.
    int ready = poll(p, n, lastLook ? 0 : 1000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (ready == 0 && lastLook)) break;
    if (ready == 0) {
      // A tool may say nothing for a long while (tshark loading its dissectors on a busy
      // machine): keep reading while it runs. Once it has ended, a background child it left
      // may still hold the pipes open: take what is there and stop.
      if (waitpid(pid, &status, WNOHANG) == pid) {
        reaped = true;
        lastLook = true;
      }
      continue;
    }
    for (int i = 0; i < n; ++i) {
      if (p[i].revents == 0) continue;
      if (p[i].fd == in[1]) {
        ssize_t w = write(in[1], input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        // Closing the write end tells the tool that its input is complete; a failed write closes
        // it too, and the outputs are still drained.
        if (w < 0 || written == input.size()) {
          close(in[1]);
          in[1] = -1;
        }
        continue;
      }
      char buf[4096];
      ssize_t r = read(p[i].fd, buf, sizeof buf);
      if (r <= 0) {
        if (p[i].fd == out[0]) outOpen = false;
        else errOpen = false;
      } else if (p[i].fd == out[0]) {
        output.append(buf, static_cast<size_t>(r));
      } else {
        errText.append(buf, static_cast<size_t>(r));
      }
    }
  }
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  close(err[0]);
  // A child can be reaped only once, so the status taken inside the loop is kept.
  if (!reaped) waitpid(pid, &status, 0);
  if (errors) *errors = errText;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ChildProcess::~ChildProcess() { stop(); }

// True means only that the fork worked: a program that cannot be executed shows up as a child that
// exits with 127. Any earlier child is stopped first, so pid_ never stands for more than one.
bool ChildProcess::start(const std::vector<std::string>& argv, const std::string& logFile) {
  stop();
  std::vector<char*> args = cArgs(argv);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    dieWithParent(parent);
    // In a process group of its own, the child does not get the signals a terminal sends to the
    // test's group, such as Ctrl-C.
    setpgid(0, 0);
    int devnull = open("/dev/null", O_RDONLY);
    int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(devnull, 0);
    dup2(log, 1);
    dup2(log, 2);
    execv(args[0], args.data());
    _exit(127);
  }
  pid_ = pid;
  return true;
}

// Gives the child 100 looks 20 ms apart, about two seconds, to end after SIGTERM before SIGKILL.
// Resetting pid_ makes a second call do nothing, and keeps a pid the kernel may have reused from
// being signalled.
void ChildProcess::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "callcontrol-peer-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable, terminated copy. If it fails, path_
  // stays empty and the destructor removes nothing.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) != nullptr) path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& content) const {
  std::ofstream f(path_ + "/" + name, std::ios::binary);
  f << content;
}

// Binding to port 0 lets the kernel choose, and getsockname tells which number it chose. The
// caller owns the returned descriptor, and the port stays taken while it is open.
int boundLoopbackSocket(int type, unsigned short& port) {
  port = 0;
  const int fd = socket(AF_INET, type, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(a.sin_port);
  return fd;
}

namespace {

unsigned short freePort(int type) {
  unsigned short port = 0;
  const int fd = boundLoopbackSocket(type, port);
  if (fd >= 0) close(fd);
  return port;
}

}  // namespace

unsigned short freeTcpPort() { return freePort(SOCK_STREAM); }
unsigned short freeUdpPort() { return freePort(SOCK_DGRAM); }

// Draws a new UDP port, up to 50 times, while a needed number is in use. With tcpAbove 2 and port
// 5000, that means UDP 5000 and TCP 5000, 5001 and 5002.
unsigned short freeSipPort(int tcpAbove) {
  // Checked on every address: peers listen on the machine's own address too, where another
  // process's socket (a connection's local port, say) can hold the number.
  auto free = [](int type, int port) {
    // Past the top, the cast below would wrap 65536 to 0, which asks the kernel for any port and
    // would make the number look free.
    if (port > 65535) return false;
    const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    at.sin_port = htons(static_cast<unsigned short>(port));
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    close(fd);
    return bound;
  };
  auto allFree = [&](unsigned short port) {
    if (!free(SOCK_DGRAM, port)) return false;
    for (int next = port; next <= port + tcpAbove; ++next)
      if (!free(SOCK_STREAM, next)) return false;
    return true;
  };
  unsigned short port = freeUdpPort();
  for (int i = 0; i < 50 && !allFree(port); ++i) port = freeUdpPort();
  return port;
}

bool waitForTcpPort(unsigned short port, int ms) { return waitForTcpPort("127.0.0.1", port, ms); }

bool waitForTcpPort(const std::string& address, unsigned short port, int ms) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < deadline) {
    // Each try takes a new socket, since one whose connect failed cannot be relied on for another.
    // The server sees a successful probe as a connection that closes without sending anything.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    if (ok) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace peers
