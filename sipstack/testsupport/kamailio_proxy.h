#pragma once
// kamailio as the registrar and proxy of the peer tests: a configuration written into the
// test's temporary folder (registrar and usrloc in memory, digest authentication of REGISTER
// with one password for every user, record-route, relay to the location table), started on
// a loopback address of the test's own, with a control socket for kamcmd. Every in-dialog
// request kamailio receives is logged with its Route header, so that a test can tell that the
// route set was followed.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"

namespace siptest {

struct KamailioSetup {
  std::string address = "127.0.0.2";
  unsigned short port = 0;      // UDP and TCP (0: a free one)
  unsigned short tls_port = 0;  // TLS when not 0
  std::string tls_cert;         // PEM files of the server's credential (TLS)
  std::string tls_key;
  std::string password = "secret-1001";
  /// Challenge REGISTER for the password; when false every REGISTER is saved and answered 200
  /// at once, as registrars that trust their network do.
  bool authenticate = true;
  int min_expires = 60;
  /// Routing script run first for every request (e.g. fixed answers for some users).
  std::string first_route;
};

/// The line every in-dialog request leaves in kamailio's log (before its Route is consumed).
constexpr const char* kInDialogMark = "IN-DIALOG";

inline std::string kamailio_config(const KamailioSetup& s, const std::string& dir) {
  const std::string p = std::to_string(s.port);
  std::string text = "#!KAMAILIO\n"
                     "debug=2\nlog_stderror=yes\nchildren=1\ntcp_children=1\nauto_aliases=no\n"
                     "listen=udp:" + s.address + ":" + p + "\nlisten=tcp:" + s.address + ":" + p + "\n"
                     "alias=\"" + s.address + ":" + p + "\"\n";
  if (s.tls_port) {
    const std::string t = std::to_string(s.tls_port);
    text += "enable_tls=yes\nlisten=tls:" + s.address + ":" + t + "\nalias=\"" + s.address + ":" + t + "\"\n";
  }
  text += "mpath=\"/usr/lib/x86_64-linux-gnu/kamailio/modules/\"\n";
  if (s.tls_port) text += "loadmodule \"tls.so\"\n";
  text += "loadmodule \"tm.so\"\nloadmodule \"sl.so\"\nloadmodule \"rr.so\"\nloadmodule \"pv.so\"\n"
          "loadmodule \"maxfwd.so\"\nloadmodule \"textops.so\"\nloadmodule \"siputils.so\"\n"
          "loadmodule \"xlog.so\"\nloadmodule \"usrloc.so\"\nloadmodule \"registrar.so\"\n"
          "loadmodule \"auth.so\"\nloadmodule \"ctl.so\"\nloadmodule \"kex.so\"\n"
          "modparam(\"ctl\", \"binrpc\", \"unix:" + dir + "/kamailio_ctl\")\n"
          "modparam(\"usrloc\", \"db_mode\", 0)\n"
          "modparam(\"registrar\", \"min_expires\", " + std::to_string(s.min_expires) + ")\n"
          "modparam(\"registrar\", \"min_expires_mode\", 1)\n"
          "modparam(\"rr\", \"enable_double_rr\", 1)\n"
          "modparam(\"auth\", \"secret\", \"kamailio-test-nonce-secret\")\n";
  if (s.tls_port) text += "modparam(\"tls\", \"config\", \"" + dir + "/tls.cfg\")\n";
  text += "request_route {\n" + s.first_route +
          "  if (!mf_process_maxfwd_header(\"10\")) { sl_send_reply(\"483\", \"Too Many Hops\"); exit; }\n"
          "  if (has_totag()) {\n"
          "    xlog(\"L_ERR\", \"" + std::string(kInDialogMark) +
          " $rm from $si:$sp route=<$hdr(Route)> ruri=$ru\\n\");\n"
          "    if (loose_route()) { t_relay(); exit; }\n"
          "    if (is_method(\"ACK\")) { if (t_check_trans()) { t_relay(); } exit; }\n"
          "    sl_send_reply(\"404\", \"Not Here\");\n"
          "    exit;\n"
          "  }\n"
          "  if (is_method(\"CANCEL\")) { if (t_check_trans()) { t_relay(); } exit; }\n"
          "  if (is_method(\"REGISTER\")) {\n" +
          (s.authenticate ? "    if (!pv_www_authenticate(\"$td\", \"" + s.password + "\", \"0\")) {\n"
                            "      www_challenge(\"$td\", \"0\");\n"
                            "      exit;\n"
                            "    }\n"
                          : std::string()) +
          "    if (!save(\"location\")) { sl_reply_error(); }\n"
          "    exit;\n"
          "  }\n"
          "  if (is_method(\"INVITE|SUBSCRIBE|REFER\")) { record_route(); }\n"
          "  if (!lookup(\"location\")) { sl_send_reply(\"404\", \"Not Found\"); exit; }\n"
          "  t_relay();\n"
          "}\n";
  return text;
}

/// The TLS module's settings: the server's credential; clients are not asked for one.
inline std::string kamailio_tls_config(const KamailioSetup& s) {
  return "[server:default]\nmethod = TLSv1.2+\nverify_certificate = no\nrequire_certificate = no\n"
         "private_key = " + s.tls_key + "\ncertificate = " + s.tls_cert + "\n"
         "\n[client:default]\nverify_certificate = no\nrequire_certificate = no\n";
}

/// A running kamailio (stopped on destruction).
class KamailioProxy {
 public:
  /// Empty when kamailio and kamcmd are installed (and the TLS module when asked); else why not.
  static std::string missing(bool tls) {
    if (peers::findProgram("kamailio").empty() || peers::findProgram("kamcmd").empty())
      return "kamailio/kamcmd are not installed (scripts/install-deps installs them)";
    if (tls && !std::ifstream("/usr/lib/x86_64-linux-gnu/kamailio/modules/tls.so"))
      return "kamailio's TLS module is not installed (kamailio-tls-modules, scripts/install-deps)";
    return {};
  }

  /// Writes the configuration and starts kamailio; false when it does not listen in time.
  bool start(KamailioSetup setup, const std::string& log_file) {
    setup_ = setup;
    if (!setup_.port) setup_.port = peers::freeSipPort();
    log_file_ = log_file;
    dir_.write("kamailio.cfg", kamailio_config(setup_, dir_.path()));
    if (setup_.tls_port) dir_.write("tls.cfg", kamailio_tls_config(setup_));
    if (!process_.start({peers::findProgram("kamailio"), "-DD", "-E", "-f", dir_.path() + "/kamailio.cfg", "-Y",
                         dir_.path(), "-w", dir_.path()},
                        log_file))
      return false;
    return peers::waitForTcpPort(setup_.address, setup_.port, 10000) &&
           (!setup_.tls_port || peers::waitForTcpPort(setup_.address, setup_.tls_port, 10000));
  }

  /// Stops kamailio (as a server that goes away).
  void stop() { process_.stop(); }

  const KamailioSetup& setup() const { return setup_; }
  unsigned short port() const { return setup_.port; }
  const std::string& address() const { return setup_.address; }

  /// `kamcmd ul.dump`: the location table.
  std::string ul_dump() const {
    std::string out;
    peers::runTool({peers::findProgram("kamcmd"), "-s", "unix:" + dir_.path() + "/kamailio_ctl", "ul.dump"}, "",
                   out);
    return out;
  }

  /// kamailio's log so far.
  std::string log() const {
    std::ifstream in(log_file_);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  /// The in-dialog requests kamailio received, one log line each.
  std::vector<std::string> in_dialog_lines() const {
    std::vector<std::string> lines;
    std::istringstream in(log());
    for (std::string line; std::getline(in, line);) {
      if (line.find(kInDialogMark) != std::string::npos) lines.push_back(line.substr(line.find(kInDialogMark)));
    }
    return lines;
  }

 private:
  KamailioSetup setup_;
  std::string log_file_;
  peers::TempDir dir_;
  peers::ChildProcess process_;
};

}  // namespace siptest
