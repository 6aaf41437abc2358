#pragma once
// A started SIP task with the scriptable call control attached and a UDP peer socket at
// 127.0.0.1 that is both the call-control server and the far user agent. The test writes the
// far side's messages; helpers fill in ports, tags and Call-IDs.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/tests/fakes/cc_driver.h"
#include "sipstack/testsupport/sip_stack_harness.h"

namespace siptest {

/// A header value of a SIP message text (the first one of that name), or empty.
inline std::string sip_header(const std::string& text, const std::string& name) {
  std::regex re("\r\n" + name + ":[ \t]*([^\r\n]*)", std::regex::icase);
  std::smatch m;
  return std::regex_search(text, m, re) ? m[1].str() : std::string();
}

// An INVITE of the far side to the device (the device is the callee).
inline constexpr char kInvite[] =
    "INVITE sip:1001@127.0.0.1:${port} SIP/2.0\r\n"
    "Via: SIP/2.0/UDP 127.0.0.1:${peer};branch=z9hG4bK${branch}\r\n"
    "From: \"Far End\" <sip:2002@127.0.0.1>;tag=${ftag}\r\n"
    "To: <sip:1001@127.0.0.1>\r\n"
    "Call-ID: ${callid}\r\n"
    "CSeq: ${cseq} INVITE\r\n"
    "Contact: <sip:2002@127.0.0.1:${peer}>\r\n"
    "Max-Forwards: 70\r\n"
    "${extra}"
    "Content-Type: application/sdp\r\n"
    "Content-Length: ${len}\r\n\r\n";

// A request inside the dialog of an incoming call (the device is the callee).
inline constexpr char kInDialog[] =
    "${method} sip:1001@127.0.0.1:${port} SIP/2.0\r\n"
    "Via: SIP/2.0/UDP 127.0.0.1:${peer};branch=z9hG4bK${branch}\r\n"
    "From: \"Far End\" <sip:2002@127.0.0.1>;tag=${ftag}\r\n"
    "To: <sip:1001@127.0.0.1>;tag=${dtag}\r\n"
    "Call-ID: ${callid}\r\n"
    "CSeq: ${cseq} ${method}\r\n"
    "Contact: <sip:2002@127.0.0.1:${peer}>\r\n"
    "Max-Forwards: 70\r\n"
    "${extra}"
    "Content-Length: ${len}\r\n\r\n";

class CallFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    peer_ = udp_socket();
    peer_port_ = bound_port(peer_);
    harness_ = std::make_unique<Harness>(2, peer_port_);
    set_int(CFGID_sipInviteRetx, 6);
    set_int(CFGID_remotePartyID, 1);  // the configuration's default: trust the server's identity headers
    driver_ = std::make_unique<CcDriver>();
    gGlobInfo.backup_active_count = 0;  // a call of an earlier test may have moved to a backup proxy
    configure();
    harness_->start();
    ASSERT_TRUE(sip.taskInited.load());
  }
  /// Settings a fixture changes before the stack starts (the transport reads them at start).
  virtual void configure() {}

  void TearDown() override {
    driver_->poll();
    gGlobInfo.backup_active_count = 0;
    harness_.reset();
    driver_.reset();
    close(peer_);
  }

  /// Fills ${port}, ${peer}, ${callid}, ${ftag}, ${ttag}, ${branch}, ${cseq}, ${len} (of the body).
  std::string fill(std::string text, const std::map<std::string, std::string>& extra = {}) {
    std::map<std::string, std::string> values = vars_;
    values["port"] = std::to_string(harness_->local_port());
    values["peer"] = std::to_string(peer_port_);
    for (const auto& entry : extra) values[entry.first] = entry.second;
    for (const auto& entry : values) {
      std::string key = "${" + entry.first + "}";
      for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
        text.replace(at, key.size(), entry.second);
        at += entry.second.size();
      }
    }
    size_t body = text.find("\r\n\r\n");
    std::string length = std::to_string(body == std::string::npos ? 0 : text.size() - body - 4);
    for (size_t at = text.find("${len}"); at != std::string::npos; at = text.find("${len}", at)) {
      text.replace(at, 6, length);
    }
    return text;
  }

  void send(const std::string& text, const std::map<std::string, std::string>& extra = {}) {
    std::string wire = fill(text, extra);
    struct sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(answer_port_ ? answer_port_ : harness_->local_port());
    sendto(peer_, wire.data(), wire.size(), 0, reinterpret_cast<struct sockaddr*>(&to), sizeof(to));
    pump(4);
  }

  /// Runs the loop and call control for a few cycles.
  void pump(int cycles = 4) {
    for (int i = 0; i < cycles; ++i) {
      harness_->cycles(1);
      driver_->poll();
    }
  }

  /// Moves the manual clock on by `ms` (10 ms ticks), running the loop only when a timer
  /// posted something; datagrams the peer receives meanwhile are collected with their time.
  std::vector<std::pair<int, std::string>> advance(int ms) {
    std::vector<std::pair<int, std::string>> seen;
    for (int t = 10; t <= ms; t += 10) {
      harness_->ticks(1);
      while (zprGetDepth(harness_->queue()) > 0) pump(1);
      for (std::string got = recv_datagram(peer_, 0); !got.empty(); got = recv_datagram(peer_, 0)) {
        seen.emplace_back(t, got);
      }
    }
    return seen;
  }

  /// The next message the peer receives (the loop and call control keep running), or empty.
  /// Its source port is kept in `last_source_port_`.
  std::string next(int cycles = 60) {
    for (int i = 0; i < cycles; ++i) {
      char buffer[65536];
      struct sockaddr_in from = {};
      socklen_t length = sizeof(from);
      ssize_t n = recvfrom(peer_, buffer, sizeof(buffer), MSG_DONTWAIT, reinterpret_cast<struct sockaddr*>(&from),
                           &length);
      if (n > 0) {
        last_.assign(buffer, static_cast<size_t>(n));
        last_source_port_ = ntohs(from.sin_port);
        return last_;
      }
      pump(1);
    }
    return {};
  }

  /// The start line of the next message, with "SIP/2.0 " dropped from responses.
  std::string next_line(int cycles = 60) {
    std::string got = next(cycles);
    std::string line = got.substr(0, got.find("\r\n"));
    if (line.rfind("SIP/2.0 ", 0) == 0) line = line.substr(8);
    return line;
  }

  /// A header value of the last message received by the peer.
  std::string header(const std::string& name) const { return header_of(last_, name); }
  static std::string header_of(const std::string& text, const std::string& name) { return sip_header(text, name); }
  static std::string param(const std::string& value, const std::string& name) {
    std::regex re(";" + name + "=([^;>, \t]+)");
    std::smatch m;
    return std::regex_search(value, m, re) ? m[1].str() : std::string();
  }
  /// Takes Call-ID, tags, CSeq number and top branch of the last message into the variables.
  void learn_dialog(bool we_are_uas) {
    vars_["callid"] = header("Call-ID");
    std::string from = header("From");
    std::string to = header("To");
    if (we_are_uas) {  // the device sent the request: its From tag is the device's
      vars_["dtag"] = param(from, "tag");
    } else {
      vars_["dtag"] = param(to, "tag");
    }
    vars_["cseq"] = header("CSeq").substr(0, header("CSeq").find(' '));
    vars_["branch"] = param(header("Via"), "branch");
    vars_["from"] = from;
    vars_["to"] = to;
  }

  sip_ccb_rec_t* ccb(int index = 0) { return harness_->ccb(index); }
  int state(int index = 0) { return ccb(index)->state; }

  int peer_ = -1;
  uint16_t peer_port_ = 0;
  std::unique_ptr<Harness> harness_;
  std::unique_ptr<CcDriver> driver_;
  std::map<std::string, std::string> vars_;
  std::string last_;
  uint16_t last_source_port_ = 0;
  /// Where send() delivers: the device's listening port when 0.
  uint16_t answer_port_ = 0;
};

/// An SDP offer of the far side.
inline std::string peer_sdp(int version = 1, const char* direction = "sendrecv") {
  return "v=0\r\no=peer 99 " + std::to_string(version) +
         " IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\nm=audio 30000 RTP/AVP 0\r\n"
         "a=rtpmap:0 PCMU/8000\r\na=" + direction + "\r\n";
}

}  // namespace siptest
