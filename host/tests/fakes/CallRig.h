#pragma once
// The far side of a real call, all on this machine: kamailio as the call-control server
// (digest authentication of registrations with the line's password), the file servers the
// program logs in to and downloads its configuration from, and baresip registered with kamailio
// as the other phone (auto-answer, one tone as its voice, ALSA's null device as its speaker,
// what it hears recorded, driven through its control socket). Shared by the whole-program call
// test and the rig program behind scripts/make-a-call.
//
// The program takes its own address from the route towards the configuration server, and a
// loopback route gives 127.0.0.1, which means "no address". So kamailio and the configuration
// server listen on one of this machine's own non-loopback addresses; the personalisation
// service listens on 127.0.0.2 over HTTPS.

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/tests/fakes/HostProcess.h"
#include "platform/prefs/Preferences.h"
#include "platform/testsupport/FileServerFixture.h"
#include "platform/testsupport/PeerProcess.h"
#include "sipstack/testsupport/baresip_peer.h"
#include "sipstack/testsupport/kamailio_proxy.h"
#include "softphonewrapper/tests/peers/ServicePeerRig.h"

namespace rivez {
namespace testing {

inline const char kRigUser[] = "user-2";
inline const char kRigPassword[] = "pw-Soft 9";
/// The number the device dials to reach baresip, and baresip's tone.
inline const char kFarNumber[] = "2001";
constexpr int kFarToneHz = 1000;

/// The first IPv4 address of an interface that is up and not the loopback; empty when none.
inline std::string ownAddress() {
  ifaddrs* all = nullptr;
  if (getifaddrs(&all) != 0) return {};
  std::string found;
  for (ifaddrs* a = all; a && found.empty(); a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    if ((a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0) continue;
    char text[INET_ADDRSTRLEN] = "";
    if (inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text)) found = text;
  }
  freeifaddrs(all);
  return found;
}

/// Polls `done` every 20 ms for at most `ms` (a bound for failures, not a protocol timer).
inline bool waitUntil(const std::function<bool()>& done, int ms) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

/// A page request as a channel-message text (unframed), with its content when given.
inline std::string pageRequest(const std::string& name, const std::string& id, const std::string& content = "") {
  return request(name, id, content.empty() ? "" : ",\"content\":" + content);
}

/// What a page's log-in and connect fetch: the personalisation service on 127.0.0.2 (HTTPS,
/// the user's credentials, the device sppeer::kDevice), and the device's configuration
/// over HTTP on `address`.
inline void serveLoginAndConfig(peers::FileServerFixture& servers, const std::string& user, const std::string& password,
                                const std::string& address, const std::string& config) {
  servers.site("127.0.0.2")
      .httpsAuth("/plorix/", user, base64(password))
      .httpsFile("/plorix/Personalization",
                 std::string("<?xml version=\"1.0\"?>\n<devices><device><name>") + sppeer::kDevice +
                     "</name><description>Page soft phone</description><model>Soft client model 1</model>"
                     "</device></devices>")
      .noTftp();
  servers.site(address).httpFile(std::string("/") + sppeer::kDevice + ".cnf.xml", config).noTftp();
}

class CallRig {
 public:
  enum class Start { kStarted, kUnavailable, kFailed };

  /// Everything up and baresip registered; kUnavailable when a tool or the machine cannot run
  /// the rig (error says why), kFailed when something that should run did not.
  Start start(const std::string& logDir, std::string& error) {
    error = siptest::KamailioProxy::missing(false);
    if (error.empty()) error = siptest::BaresipPeer::missing();
    if (error.empty() && !std::ifstream("/usr/lib/baresip/modules/sndfile.so")) error = "baresip lacks its module sndfile";
    if (error.empty() && !std::ifstream("/usr/lib/baresip/modules/alsa.so")) error = "baresip lacks its module alsa";
    address_ = ownAddress();
    if (error.empty() && address_.empty()) error = "this machine has no non-loopback IPv4 address for the device to use";
    if (!error.empty()) return Start::kUnavailable;

    siptest::KamailioSetup setup;
    setup.address = address_;
    setup.password = sppeer::kLinePassword;
    if (!kamailio_.start(setup, logDir + "/kamailio-call.log")) {
      error = "kamailio did not start; see " + logDir + "/kamailio-call.log";
      return Start::kFailed;
    }

    servers_ = peers::FileServerFixture::create(error);
    if (!servers_) return Start::kUnavailable;
    serveLoginAndConfig(*servers_, kRigUser, kRigPassword, address_, deviceConfig());
    if (!servers_->start(error)) return Start::kFailed;

    siptest::BaresipSetup far;
    far.user = kFarNumber;
    far.registrar = address_ + ":" + std::to_string(kamailio_.port());
    far.password = sppeer::kLinePassword;
    far.tone_hz = kFarToneHz;
    far.player = "alsa,null";
    far.record_dir = dumps_.path();
    if (!baresip_.start(far, logDir + "/baresip-call.log", error)) return Start::kFailed;
    if (!waitUntil([this] { return kamailio_.ul_dump().find(std::string("AoR: ") + kFarNumber) != std::string::npos; },
                   10000)) {
      error = "baresip did not register with kamailio; see " + logDir + "/baresip-call.log";
      return Start::kFailed;
    }

    configHome_ = config_.path();
    if (!nuv::Preferences(configHome_ + "/sprocall/preferences").setBool("AlwaysAllow_example.test", true)) {
      error = "cannot write the consent setting under " + configHome_;
      return Start::kFailed;
    }
    return Start::kStarted;
  }

  /// The device's configuration: the line on kamailio over UDP, digits as RTP events.
  std::string deviceConfig() const {
    std::string text = sppeer::peerConfig(address_, kamailio_.port(), 2, peers::freeUdpPort());
    const std::string profile = "<sipProfile>\n";
    const size_t at = text.find(profile);
    if (at != std::string::npos)
      text.insert(at + profile.size(), "<dtmfOutofBand>avt</dtmfOutofBand>\n<dtmfAvtPayload>101</dtmfAvtPayload>\n");
    return text;
  }

  const std::string& address() const { return address_; }
  siptest::KamailioProxy& kamailio() { return kamailio_; }
  siptest::BaresipPeer& baresip() { return baresip_; }
  /// Where baresip records what it hears, one WAV file per call and direction.
  std::string dumpDir() const { return dumps_.path(); }
  /// The XDG_CONFIG_HOME whose settings allow the page's site (example.test) without asking.
  const std::string& configHome() const { return configHome_; }

  /// What a page writes to log in: the host, the servers to use, the user's credentials.
  std::vector<std::string> loginRequests() const {
    return {pageRequest("init", "init"), pageRequest("disableCertVerification", "cert-off"),
            pageRequest("setProperty", "plorix", R"({"PlorixAddressList":["127.0.0.2"]})"),
            pageRequest("setProperty", "tftp", R"({"TftpAddressList":[")" + address_ + "\"]}"),
            pageRequest("authenticate", "login",
                        std::string(R"({"username":")") + kRigUser + R"(","password":")" + kRigPassword + "\"}")};
  }

  /// The page connecting as a softphone on the rig's device.
  std::string connectRequest() const {
    return pageRequest("connect", "connect",
                       std::string(R"({"deviceName":")") + sppeer::kDevice + R"(","phoneMode":"SoftPhone"})");
  }

 private:
  std::string address_;
  siptest::KamailioProxy kamailio_;
  std::unique_ptr<peers::FileServerFixture> servers_;
  siptest::BaresipPeer baresip_;
  peers::TempDir dumps_;
  peers::TempDir config_;
  std::string configHome_;
};

}  // namespace testing
}  // namespace rivez
