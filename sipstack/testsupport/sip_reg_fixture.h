#pragma once
// A started SIP task whose lines register with registrars played by the test: UDP sockets on
// loopback addresses of their own (127.0.0.2 ... so that servers are told apart by address,
// as the stack does). The manual clock drives every timer; what the application task is
// told (failover, fallback, all failed) is recorded in place of its queue.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/sipstack/ccsip_reg_mgr.h"
#include "sipstack/sipstack/ccsip_register.h"
#include "sipstack/sipstack/ccsip_register_bulk.h"
#include "sipstack/testsupport/sip_stack_harness.h"

namespace siptest {

/// What the application task was told, in order.
struct AppEvent {
  unsigned command;
  int value;
};
std::vector<AppEvent>& app_events();
size_t app_count(unsigned command);

/// A registrar on its own loopback address.
class Registrar {
 public:
  explicit Registrar(const char* address) : address_(address) {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    struct sockaddr_in at = {};
    at.sin_family = AF_INET;
    inet_pton(AF_INET, address, &at.sin_addr);
    at.sin_port = 0;
    bind(fd_, reinterpret_cast<struct sockaddr*>(&at), sizeof(at));
    port_ = bound_port(fd_);
  }
  ~Registrar() {
    close(fd_);
    if (tcp_ != -1) close(tcp_);
  }
  /// Also accepts TCP connections on the same address and port (a reachability check).
  void listen_tcp() {
    tcp_ = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(tcp_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    struct sockaddr_in at = {};
    at.sin_family = AF_INET;
    inet_pton(AF_INET, address_.c_str(), &at.sin_addr);
    at.sin_port = htons(port_);
    bind(tcp_, reinterpret_cast<struct sockaddr*>(&at), sizeof(at));
    listen(tcp_, 8);
  }
  Registrar(const Registrar&) = delete;
  Registrar& operator=(const Registrar&) = delete;

  uint16_t port() const { return port_; }
  const std::string& address() const { return address_; }
  /// Everything received since the last take().
  std::vector<std::string> take() {
    std::vector<std::string> out;
    for (std::string got = recv_datagram(fd_, 0); !got.empty(); got = recv_datagram(fd_, 0)) out.push_back(got);
    return out;
  }

  /// Answers a request: status line text ("200 OK"), extra header lines ("Name: value\r\n").
  void answer(const std::string& request, const std::string& status, const std::string& extra = "",
              const std::string& body = "", const std::string& content_type = "") {
    std::string to = header(request, "To");
    if (to.find(";tag=") == std::string::npos) to += ";tag=reg-" + std::to_string(port_);
    std::string text = "SIP/2.0 " + status + "\r\nVia: " + header(request, "Via") + "\r\nFrom: " +
                       header(request, "From") + "\r\nTo: " + to + "\r\nCall-ID: " + header(request, "Call-ID") +
                       "\r\nCSeq: " + header(request, "CSeq") + "\r\n" + extra;
    if (!content_type.empty()) text += "Content-Type: " + content_type + "\r\n";
    text += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // Back to the Via's sent-by, as a registrar does.
    std::smatch m;
    std::string via = header(request, "Via");
    std::regex re("SIP/2.0/UDP ([0-9.]+):([0-9]+)");
    if (!std::regex_search(via, m, re)) return;
    struct sockaddr_in to_address = {};
    to_address.sin_family = AF_INET;
    inet_pton(AF_INET, m[1].str().c_str(), &to_address.sin_addr);
    to_address.sin_port = htons(static_cast<uint16_t>(std::stoi(m[2].str())));
    sendto(fd_, text.data(), text.size(), 0, reinterpret_cast<struct sockaddr*>(&to_address), sizeof(to_address));
  }

  static std::string header(const std::string& text, const std::string& name) {
    std::regex re("\r\n" + name + ":[ \t]*([^\r\n]*)", std::regex::icase);
    std::smatch m;
    return std::regex_search(text, m, re) ? m[1].str() : std::string();
  }
  static std::string method(const std::string& text) { return text.substr(0, text.find(' ')); }
  static int expires(const std::string& text) {
    std::string value = header(text, "Expires");
    return value.empty() ? -1 : std::stoi(value);
  }

 private:
  std::string address_;
  int fd_ = -1;
  int tcp_ = -1;
  uint16_t port_ = 0;
};

/// A message a registrar received, with the time (ms on the manual clock) it arrived.
struct Seen {
  int at;
  int registrar;  // index into the fixture's registrars
  std::string text;
};

class RegFixture : public ::testing::Test {
 protected:
  /// servers: how many registrars (primary, secondary, tertiary, branch) to configure.
  void start(int servers = 1, int transport = 2) {
    static const char* const kAddresses[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
    for (int i = 0; i < servers; ++i) registrars_.push_back(std::make_unique<Registrar>(kAddresses[i]));
    harness_ = std::make_unique<Harness>(transport, registrars_[0]->port());
    static const int kAddressIds[] = {CFGID_brixa1_address, CFGID_brixa2_address, CFGID_brixa3_address,
                                      CFGID_brixaBocqIpAddr};
    static const int kPortIds[] = {CFGID_brixa1_sipPort, CFGID_brixa2_sipPort, CFGID_brixa3_sipPort,
                                   CFGID_brixaBocq_sipPort};
    static const int kValidIds[] = {CFGID_brixa1_isValid, CFGID_brixa2_isValid, CFGID_brixa3_isValid,
                                    CFGID_brixaBocq_isValid};
    for (int i = 0; i < 4; ++i) {
      bool on = i < servers;
      set_text(kAddressIds[i], on ? kAddresses[i] : "");
      set_int(kPortIds[i], on ? registrars_[i]->port() : 0);
      set_int(kValidIds[i], on ? 1 : 0);
    }
    set_int(CFGID_registerWithProxy, 1);
    set_int(CFGID_timerRegisterExpires, 3600);
    set_int(CFGID_timerRegisterDelta, 5);
    set_int(CFGID_timerKeepaliveExpires, 120);
    set_int(CFGID_connectionMonitorDuration, 120);
    for (int line = 2; line <= 8; ++line) set_text(CFGID_LINE_Name + line - 1, "");
    configure();
    app_events().clear();
    // Process-wide registration state of an earlier test.
    regall_fail_attempt = false;
    registration_reject = false;
    registration_failure_reason = 0;
    config_update_required = false;
    wan_failure = false;
    clock_ms_ = 0;
    harness_->start();
    ASSERT_TRUE(sip.taskInited.load());
    pump();
  }
  /// Hook for a test's own configuration before the task starts.
  virtual void configure() {}

  void TearDown() override {
    harness_.reset();
    registrars_.clear();
    app_events().clear();
  }

  void pump(int cycles = 6) { harness_->cycles(cycles); }

  /// Runs the loop until every registrar is quiet; returns what they received (not answered).
  std::vector<Seen> collect(int cycles = 12) {
    std::vector<Seen> seen;
    for (int c = 0; c < cycles; ++c) {
      pump(1);
      for (size_t r = 0; r < registrars_.size(); ++r) {
        for (auto& text : registrars_[r]->take()) seen.push_back({clock_ms_, static_cast<int>(r), text});
      }
    }
    return seen;
  }

  /// Moves the clock on by ms (10 ms ticks); the responder (if any) answers each message at once.
  using Responder = std::function<void(const Seen&)>;
  std::vector<Seen> advance(int ms, const Responder& respond = nullptr) {
    std::vector<Seen> all;
    for (int t = 0; t < ms; t += 10) {
      harness_->ticks(1);
      clock_ms_ += 10;
      if (zprGetDepth(harness_->queue()) == 0) continue;
      for (int round = 0; round < 6; ++round) {
        std::vector<Seen> seen = collect(2);
        if (seen.empty()) break;
        for (auto& s : seen) {
          all.push_back(s);
          if (respond) respond(s);
        }
      }
    }
    return all;
  }

  /// Collects and answers until nothing more comes.
  std::vector<Seen> exchange(const Responder& respond, int rounds = 8) {
    std::vector<Seen> all;
    for (int round = 0; round < rounds; ++round) {
      std::vector<Seen> seen = collect();
      if (seen.empty()) break;
      for (auto& s : seen) {
        all.push_back(s);
        if (respond) respond(s);
      }
    }
    return all;
  }

  Registrar& reg(int i = 0) { return *registrars_[i]; }
  sip_ccb_rec_t* line_ccb(int line) { return harness_->ccb(REG_CCB_START + line - 1); }

  /// Answers every REGISTER 200 (echoing Expires) at the registrar it reached.
  Responder ok_all(const std::string& extra = "") {
    return [this, extra](const Seen& s) {
      if (Registrar::method(s.text) != "REGISTER") return;
      int e = Registrar::expires(s.text);
      reg(s.registrar).answer(s.text, "200 OK", "Expires: " + std::to_string(e < 0 ? 3600 : e) + "\r\n" + extra);
    };
  }

  static std::vector<Seen> only(const std::vector<Seen>& seen, int registrar, const std::string& method = "REGISTER") {
    std::vector<Seen> out;
    for (auto& s : seen) {
      if (s.registrar == registrar && Registrar::method(s.text) == method) out.push_back(s);
    }
    return out;
  }

  std::vector<std::unique_ptr<Registrar>> registrars_;
  std::unique_ptr<Harness> harness_;
  int clock_ms_ = 0;
};

/// Registration as the call tests against real servers want it: lines register with the server,
/// a one-hour period refreshed 5 s early, six INVITE retransmissions, line 1 alone configured,
/// and nothing left of an earlier test's registration state.
inline void prepare_call_registration() {
  set_int(CFGID_registerWithProxy, 1);
  set_int(CFGID_timerRegisterExpires, 3600);
  set_int(CFGID_timerRegisterDelta, 5);
  set_int(CFGID_sipInviteRetx, 6);
  for (int line = 2; line <= 8; ++line) set_text(CFGID_LINE_Name + line - 1, "");
  app_events().clear();
  regall_fail_attempt = false;
  registration_reject = false;
  sip_reg_all_failed = false;
}

}  // namespace siptest
