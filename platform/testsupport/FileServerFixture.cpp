/*
 * Runs nginx and in.tftpd for tests and reads back which requests nginx got. create() checks the
 * prerequisites, issues a certificate and takes a machine-wide lock. The chained calls on a site
 * write files to a temporary folder at once, but only collect the status and password rules.
 * start() turns those rules into an nginx configuration, starts the servers and waits until each
 * one answers, so a rule added later needs another start().
 */
#include "platform/testsupport/FileServerFixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace peers {

namespace {

// One fixed path for the whole machine, so that runs from different folders meet at the same lock.
const char kLockFile[] = "/tmp/sprocall-loopback-file-servers.lock";
// Ten minutes.
const int kLockWaitMs = 600000;

// A file that can't be opened reads as empty, so a log that does not exist yet looks like one
// without lines.
std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// nginx workers and in.tftpd run as "nobody": every folder and file must be readable by all.
void makeReadable(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::permissions(path, fs::status(path, ec).type() == fs::file_type::directory
                            ? fs::perms(0755)
                            : fs::perms(0644),
                  ec);
}

void writeReadable(const std::string& root, const std::string& path, const std::string& content) {
  namespace fs = std::filesystem;
  // The leading slash has to go: joining a folder with an absolute path would drop the folder.
  const fs::path full = fs::path(root) / fs::path(path).relative_path();
  std::error_code ec;
  fs::create_directories(full.parent_path(), ec);
  // Climbs from the file's folder to the root, as a server needs access to each folder on the way.
  // With root /r/http and path /a/b.xml it treats /r/http/a and /r/http, then stops because /r is
  // shorter than the root.
  for (fs::path p = full.parent_path(); p.string().size() >= root.size(); p = p.parent_path()) {
    makeReadable(p.string());
    // The top folder is its own parent, so without this the loop could run forever there.
    if (p == p.parent_path()) break;
  }
  // The unnamed stream closes at the end of this statement, so the content is on disk before the
  // permissions are set. An older file of the same name is replaced.
  std::ofstream(full, std::ios::binary | std::ios::trunc) << content;
  makeReadable(full.string());
}

// Keeps the end of a log, where the latest messages are.
std::string tail(const std::string& text, size_t n = 2000) {
  return text.size() <= n ? text : text.substr(text.size() - n);
}

}  // namespace

// Without a space, the whole request line is returned.
std::string AccessLogEntry::method() const { return requestLine.substr(0, requestLine.find(' ')); }

std::string AccessLogEntry::uri() const {
  const size_t start = requestLine.find(' ');
  if (start == std::string::npos) return std::string();
  const size_t end = requestLine.find(' ', start + 1);
  // For "GET /x HTTP/1.1" the spaces are at 3 and 6, so this takes 2 characters from position 4:
  // "/x". Without a second space it takes the rest of the line.
  return requestLine.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

FileServerFixture::Site::Site(FileServerFixture* owner, std::string address)
    : owner_(owner), address_(std::move(address)) {}

// There is no separate switch for HTTPS: the first file, status or password rule turns it on.
bool FileServerFixture::Site::https() const {
  return httpsFiles_ || !httpsStatuses_.empty() || !auths_.empty();
}

FileServerFixture::Site& FileServerFixture::Site::httpFile(const std::string& path,
                                                           const std::string& content) {
  owner_->writeFile(*this, "http", path, content);
  return *this;
}

FileServerFixture::Site& FileServerFixture::Site::httpStatus(const std::string& path, int status) {
  // Takes effect at the next start(), when the configuration is written.
  httpStatuses_.push_back({path, status});
  return *this;
}

FileServerFixture::Site& FileServerFixture::Site::tftpFile(const std::string& path,
                                                           const std::string& content) {
  owner_->writeFile(*this, "tftp", path, content);
  return *this;
}

FileServerFixture::Site& FileServerFixture::Site::httpsFile(const std::string& path,
                                                            const std::string& content) {
  // Files go straight to disk and are not listed in the site, so this flag is what remembers that
  // there are some.
  httpsFiles_ = true;
  owner_->writeFile(*this, "https", path, content);
  return *this;
}

FileServerFixture::Site& FileServerFixture::Site::httpsStatus(const std::string& path, int status) {
  httpsStatuses_.push_back({path, status});
  return *this;
}

FileServerFixture::Site& FileServerFixture::Site::httpsAuth(const std::string& prefix,
                                                            const std::string& user,
                                                            const std::string& password) {
  // nginx checks the password against a crypt hash; openssl reads the password on stdin so
  // that it never shows in a process list.
  std::string hash, errors;
  // The output ends in a line break, which is stripped below so that user and hash stay on one
  // line.
  runTool({owner_->pki_->openssl(), "passwd", "-apr1", "-stdin"}, password + "\n", hash, &errors);
  while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r')) hash.pop_back();
  // The counter belongs to the fixture, not the site, so each rule gets its own file and users of
  // one prefix are not let into another.
  const std::string file =
      owner_->dir_.path() + "/htpasswd-" + std::to_string(++owner_->htpasswdCount_);
  std::ofstream(file) << user << ":" << hash << "\n";
  makeReadable(file);
  auths_.push_back({prefix, file});
  return *this;
}

FileServerFixture::Site& FileServerFixture::Site::noHttp() {
  http_ = false;
  return *this;
}

FileServerFixture::Site& FileServerFixture::Site::noTftp() {
  tftp_ = false;
  return *this;
}

std::unique_ptr<FileServerFixture> FileServerFixture::create(std::string& error) {
  if (geteuid() != 0) {
    error = "the file-server fixture binds TFTP port 69 and chroots in.tftpd, which needs root";
    return nullptr;
  }
  std::unique_ptr<FileServerFixture> fixture(new FileServerFixture);
  fixture->nginx_ = findProgram("nginx");
  fixture->tftpd_ = findProgram("in.tftpd");
  if (fixture->nginx_.empty()) {
    error = "nginx not installed (package nginx-light)";
    return nullptr;
  }
  if (fixture->tftpd_.empty()) {
    error = "in.tftpd not installed (package tftpd-hpa)";
    return nullptr;
  }
  if (fixture->dir_.path().empty()) {
    error = "cannot make a temporary folder";
    return nullptr;
  }
  fixture->pki_ = TestPki::create(error);
  if (!fixture->pki_) return nullptr;
  // The certificate covers only these names. A client that checks the host would refuse an HTTPS
  // site on, say, 127.0.0.6.
  if (!fixture->pki_->issueServerCert(
          "file-servers",
          {"DNS:localhost", "IP:127.0.0.2", "IP:127.0.0.3", "IP:127.0.0.4", "IP:127.0.0.5"}, error))
    return nullptr;

  // Test runs of other checkouts on this machine use the same fixed ports.
  fixture->lock_ = FileServerLock::acquire(error);
  if (!fixture->lock_) return nullptr;
  // The servers' unprivileged user has to pass through this folder to reach anything below it.
  makeReadable(fixture->dir_.path());
  for (const char* sub : {"/logs", "/tmp"}) {
    std::filesystem::create_directories(fixture->dir_.path() + sub);
    makeReadable(fixture->dir_.path() + sub);
  }
  // Workers running as "nobody" append to the access log.
  std::ofstream(fixture->dir_.path() + "/logs/access.log");
  chmod((fixture->dir_.path() + "/logs/access.log").c_str(), 0666);
  chmod((fixture->dir_.path() + "/tmp").c_str(), 0777);
  return fixture;
}

// This body runs before the members are destroyed, so the servers are stopped before the lock is
// given up and another run can take the ports.
FileServerFixture::~FileServerFixture() { stop(); }

std::unique_ptr<FileServerLock> FileServerLock::acquire(std::string& error) {
  // O_CLOEXEC matters: a flock belongs to the open file, so a server that inherited the descriptor
  // would keep the lock after this process closed it.
  const int fd = open(kLockFile, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = std::string("cannot open ") + kLockFile;
    return nullptr;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs);
  // Polls every 100 ms instead of blocking in flock(), which could not keep to the deadline. The
  // flag limits the message to the first failed try.
  for (bool told = false; flock(fd, LOCK_EX | LOCK_NB) != 0; told = true) {
    // The servers' fixed ports allow one run at a time; a rig started by hand says why it waits.
    if (!told) std::fprintf(stderr, "Waiting for another run to release the loopback file servers (%s)\n", kLockFile);
    if (std::chrono::steady_clock::now() > deadline) {
      close(fd);
      error = std::string("another test run holds ") + kLockFile;
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::unique_ptr<FileServerLock>(new FileServerLock(fd));
}

FileServerLock::~FileServerLock() { close(fd_); }  // releases the lock

// Asking for the same address again returns the same site. Sites are held by pointer, so a
// returned reference stays good while more are added.
FileServerFixture::Site& FileServerFixture::site(const std::string& address) {
  for (auto& s : sites_)
    if (s->address_ == address) return *s;
  sites_.emplace_back(new Site(this, address));
  // All three folders are made even if they stay empty, since each server is given its folder as
  // root whether or not a file was written.
  for (const char* kind : {"http", "https", "tftp"}) {
    std::filesystem::create_directories(root(*sites_.back(), kind));
    makeReadable(dir_.path() + "/sites");
    makeReadable(dir_.path() + "/sites/" + address);
    makeReadable(root(*sites_.back(), kind));
  }
  return *sites_.back();
}

std::string FileServerFixture::root(const Site& site, const char* kind) const {
  return dir_.path() + "/sites/" + site.address_ + "/" + kind;
}

void FileServerFixture::writeFile(const Site& site, const char* kind, const std::string& path,
                                  const std::string& content) {
  writeReadable(root(site, kind), path, content);
}

// Writes one server block per site and protocol. The order of fields in log_format is what
// accessLog() parses, so change the two together.
std::string FileServerFixture::nginxConfig() const {
  const std::string d = dir_.path();
  std::ostringstream c;
  // With "daemon off" nginx stays a direct child, which nginxProcess_ can stop. Its pid, logs and
  // temporary files all go to the fixture's folder.
  c << "worker_processes 1;\n"
    << "daemon off;\n"
    << "pid " << d << "/nginx.pid;\n"
    << "error_log " << d << "/logs/error.log warn;\n"
    << "events { worker_connections 64; }\n"
    << "http {\n"
    << "  default_type text/xml;\n"
    << "  client_body_temp_path " << d << "/tmp/body;\n"
    << "  proxy_temp_path " << d << "/tmp/proxy;\n"
    << "  fastcgi_temp_path " << d << "/tmp/fastcgi;\n"
    << "  uwsgi_temp_path " << d << "/tmp/uwsgi;\n"
    << "  scgi_temp_path " << d << "/tmp/scgi;\n"
    << "  log_format fixture '$msec $server_addr $server_port \"$request\" $status \"$remote_user\"';\n"
    << "  access_log " << d << "/logs/access.log fixture;\n";
  for (const auto& site : sites_) {
    if (site->http_) {
      c << "  server {\n"
        << "    listen " << site->address_ << ":" << kHttpPort << ";\n"
        << "    root " << root(*site, "http") << ";\n";
      // An exact location wins over the root folder, so the status is returned even if a file of
      // that name exists.
      for (const auto& s : site->httpStatuses_)
        c << "    location = " << s.path << " { return " << s.status << "; }\n";
      c << "  }\n";
    }
    if (site->https()) {
      c << "  server {\n"
        << "    listen " << site->address_ << ":" << kHttpsPort << " ssl;\n"
        << "    ssl_certificate " << pki_->cert("file-servers") << ";\n"
        << "    ssl_certificate_key " << pki_->key("file-servers") << ";\n"
        << "    root " << root(*site, "https") << ";\n"
        // nginx answers POST to a static file with 405: serve the file instead.
        << "    error_page 405 =200 $uri;\n";
      for (const auto& s : site->httpsStatuses_)
        c << "    location = " << s.path << " { return " << s.status << "; }\n";
      // The password covers everything under the prefix. A path with an exact status rule above is
      // matched first and answers without asking for one.
      for (const auto& a : site->auths_)
        c << "    location ^~ " << a.prefix << " {\n"
          << "      auth_basic \"Sprocall test\";\n"
          << "      auth_basic_user_file " << a.htpasswdFile << ";\n"
          << "    }\n";
      c << "  }\n";
    }
  }
  c << "}\n";
  return c.str();
}

bool FileServerFixture::start(std::string& error) {
  // Ends servers from an earlier start(), which would still hold the ports.
  stop();
  const std::string d = dir_.path();
  bool anyNginx = false;
  // One nginx serves all sites and is left out if none uses HTTP or HTTPS.
  for (const auto& site : sites_) anyNginx = anyNginx || site->http_ || site->https();
  if (anyNginx) {
    std::ofstream(d + "/nginx.conf") << nginxConfig();
    if (!nginxProcess_.start({nginx_, "-p", d, "-c", d + "/nginx.conf", "-e", d + "/logs/error.log"},
                             d + "/logs/nginx.out")) {
      error = "cannot start nginx";
      return false;
    }
  }
  for (const auto& site : sites_) {
    if (!site->tftp_) continue;
    // Each site needs its own in.tftpd, as address and root folder are set per process. It is
    // listed before it starts, so that stop() covers it.
    tftpProcesses_.emplace_back(new ChildProcess);
    // -L: stay in the foreground; -s: serve the site's folder as its root; -u: drop to nobody.
    if (!tftpProcesses_.back()->start({tftpd_, "-L", "-a", site->address_ + ":" + std::to_string(kTftpPort),
                                       "-u", "nobody", "-s", root(*site, "tftp")},
                                      d + "/logs/tftpd-" + site->address_ + ".log")) {
      error = "cannot start in.tftpd on " + site->address_;
      stop();
      return false;
    }
  }
  // A process that started may still fail to bind its port, so success is reported only when every
  // port in use answers. Each wait has its own limit of 10 s.
  for (const auto& site : sites_) {
    const std::pair<bool, unsigned short> ports[] = {{site->http_, kHttpPort}, {site->https(), kHttpsPort}};
    for (const auto& p : ports) {
      if (p.first && !waitForTcpPort(site->address_, p.second, 10000)) {
        error = "nginx does not answer on " + site->address_ + ":" + std::to_string(p.second) +
                ": " + tail(readFile(d + "/logs/error.log") + readFile(d + "/logs/nginx.out"));
        stop();
        return false;
      }
    }
    if (site->tftp_ && !waitForTftp(site->address_, 10000)) {
      error = "in.tftpd does not answer on " + site->address_ + ":69: " +
              tail(readFile(d + "/logs/tftpd-" + site->address_ + ".log"));
      stop();
      return false;
    }
  }
  return true;
}

// Asks for a file that does not exist until the server answers (with an error packet).
bool FileServerFixture::waitForTftp(const std::string& address, int ms) const {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(kTftpPort);
  // Fails at once on text that is not an IPv4 address.
  if (inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) return false;
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The bytes are opcode 1, the file name, a zero, the mode and a final zero. That last one is the
  // literal's own terminator, which sizeof counts.
  static const char kProbe[] = "\0\1fixture-probe-no-such-file\0octet";  // RRQ
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  bool answered = false;
  while (!answered && std::chrono::steady_clock::now() < deadline) {
    // Sent anew in each round of up to 100 ms, because a datagram that arrives before the server
    // has bound its port is lost.
    sendto(fd, kProbe, sizeof kProbe, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      // Room for a full TFTP data packet: 4 bytes of header and 512 of data.
      char buffer[516];
      answered = recv(fd, buffer, sizeof buffer, 0) > 0;
    }
  }
  close(fd);
  return answered;
}

// Leaves the sites, their files and the access log alone, so start() can follow and the log goes
// on from where it was.
void FileServerFixture::stop() {
  nginxProcess_.stop();
  for (auto& p : tftpProcesses_) p->stop();
  tftpProcesses_.clear();
}

// Lines without a quoted request are skipped. nginx writes a quote inside a request as an escape,
// so the second quote found is the closing one.
std::vector<AccessLogEntry> FileServerFixture::accessLog() const {
  std::vector<AccessLogEntry> entries;
  std::istringstream lines(readFile(dir_.path() + "/logs/access.log"));
  std::string line;
  while (std::getline(lines, line)) {
    // 1797465704.272 127.0.0.2 6970 "GET /x HTTP/1.1" 200 "-"
    AccessLogEntry e;
    std::istringstream fields(line);
    fields >> e.time >> e.address >> e.port;
    const size_t open = line.find('"');
    const size_t close = line.find('"', open + 1);
    if (open == std::string::npos || close == std::string::npos) continue;
    e.requestLine = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    rest >> e.status >> e.user;
    // Strips the quotes around the user; nginx logs "-" when there was none, which becomes a bare
    // dash.
    if (e.user.size() >= 2 && e.user.front() == '"') e.user = e.user.substr(1, e.user.size() - 2);
    entries.push_back(e);
  }
  return entries;
}

// nginx logs a request when it has finished with it, which can be after the client has its answer,
// so tests have to wait. The number counts all entries since create(), not just new ones.
bool FileServerFixture::waitForAccessLog(size_t n, int ms) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (accessLog().size() < n) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace peers
