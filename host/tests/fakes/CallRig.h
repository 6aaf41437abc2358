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
//
// In the encrypted mode the cluster is a secure one: the configuration server also publishes a
// trust list signed by the test CA's trust-list signer that names kamailio's certificate for the
// call-control role, the device's configuration asks for encrypted signalling and media (TLS to
// kamailio's secured port) and names the device's certificate, which the rig has enrolled
// beforehand into the program's device store (its key encrypted under the user's secret, as
// the security library keeps it). baresip requires SRTP.
//
// With far video, baresip also sends and takes H.264 from a test picture, and saves a picture
// of what it decoded on command; with its bandwidth on, its SDP carries b=AS lines.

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

#include "host/callcontrol/DeviceSecureStore.h"
#include "host/tests/fakes/HostProcess.h"
#include "platform/prefs/Preferences.h"
#include "platform/testsupport/FileServerFixture.h"
#include "platform/testsupport/PacketCapture.h"
#include "platform/testsupport/PeerProcess.h"
#include "security/sec_lsc_crypt.h"
#include "security/sec_trust_list.h"
#include "security/tests/kit/SecTestKit.h"
#include "sipstack/testsupport/baresip_peer.h"
#include "sipstack/testsupport/kamailio_proxy.h"
#include "softphonewrapper/tests/peers/ServicePeerRig.h"

namespace rivez {
namespace testing {

inline const char kRigUser[] = "user-2";
inline const char kRigPassword[] = "pw-Soft 9";
/// The number the device dials to reach baresip, and baresip's tone.
inline const char kFarNumber[] = "2001";
/// The name baresip gives itself when it calls, and the device's line number.
inline const char kFarName[] = "Far Phone";
inline const char kLineNumber[] = "4001";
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
  enum class Security { kPlain, kEncrypted };
  /// baresip's video: none, H.264 with no b= line, or H.264 with b=AS (1000 kbit/s on video).
  enum class FarVideo { kNone, kVideo, kVideoWithBandwidth };

  explicit CallRig(Security security = Security::kPlain, FarVideo farVideo = FarVideo::kNone)
      : security_(security), farVideo_(farVideo) {}

  bool encrypted() const { return security_ == Security::kEncrypted; }
  bool farVideo() const { return farVideo_ != FarVideo::kNone; }
  /// How long baresip's voice lasts (60 s unless set before start): it hangs up when its voice
  /// runs out, so a call held longer needs a longer one. siptest::kEndlessSource: as long as
  /// the call lasts.
  void setFarVoiceSeconds(int seconds) { farVoiceSeconds_ = seconds; }

  /// Everything up and baresip registered; kUnavailable when a tool or the machine cannot run
  /// the rig (error says why), kFailed when something that should run did not.
  Start start(const std::string& logDir, std::string& error) {
    const std::string suffix = std::string(encrypted() ? "-encrypted" : "") +
                               (farVideo_ == FarVideo::kVideo ? "-video" : "") +
                               (farVideo_ == FarVideo::kVideoWithBandwidth ? "-video-as" : "");
    const std::string kamailioLog = logDir + "/kamailio-call" + suffix + ".log";
    const std::string baresipLog = logDir + "/baresip-call" + suffix + ".log";
    error = siptest::KamailioProxy::missing(encrypted());
    if (error.empty()) error = farVideo() ? siptest::BaresipPeer::missing_video() : siptest::BaresipPeer::missing();
    for (const char* module : {"sndfile", "alsa", encrypted() ? "srtp" : nullptr,
                               farVoiceSeconds_ == siptest::kEndlessSource ? "ausine" : nullptr})
      if (error.empty() && module && !std::ifstream(std::string("/usr/lib/baresip/modules/") + module + ".so"))
        error = std::string("baresip lacks its module ") + module;
    address_ = ownAddress();
    if (error.empty() && address_.empty()) error = "this machine has no non-loopback IPv4 address for the device to use";
    if (error.empty() && encrypted() && !(kit_ = sectest::Kit::get(error)))
      error = "openssl cannot make the secure cluster's certificates: " + error;
    if (!error.empty()) return Start::kUnavailable;
    configHome_ = config_.path();

    siptest::KamailioSetup setup;
    setup.address = address_;
    setup.password = sppeer::kLinePassword;
    if (encrypted()) {
      const sectest::Credential& server = kit_->credential("rig-call-control");
      setup.tls_port = peers::freeSipPort();
      setup.tls_cert = server.certPem;
      setup.tls_key = server.keyPem;
    }
    if (!kamailio_.start(setup, kamailioLog)) {
      error = "kamailio did not start; see " + kamailioLog;
      return Start::kFailed;
    }

    servers_ = peers::FileServerFixture::create(error);
    if (!servers_) return Start::kUnavailable;
    deviceSipPort_ = encrypted() ? peers::freeTcpPort() : peers::freeUdpPort();
    serveLoginAndConfig(*servers_, kRigUser, kRigPassword, address_, deviceConfig());
    if (encrypted() && !serveSecureCluster(error)) return Start::kFailed;
    if (!servers_->start(error)) return Start::kFailed;

    siptest::BaresipSetup far;
    far.user = kFarNumber;
    far.display_name = kFarName;
    far.registrar = address_ + ":" + std::to_string(kamailio_.port());
    far.password = sppeer::kLinePassword;
    far.tone_hz = kFarToneHz;
    far.source_seconds = farVoiceSeconds_;
    far.player = "alsa,null";
    far.record_dir = dumpDir();
    if (encrypted()) far.media_encryption = "srtp-mand";
    far.video = farVideo();
    if (farVideo_ == FarVideo::kVideoWithBandwidth) far.rtp_bandwidth = "512-1128";
    if (!baresip_.start(far, baresipLog, error)) return Start::kFailed;
    if (!waitUntil([this] { return kamailio_.ul_dump().find(std::string("AoR: ") + kFarNumber) != std::string::npos; },
                   10000)) {
      error = "baresip did not register with kamailio; see " + baresipLog;
      return Start::kFailed;
    }

    if (!nuv::Preferences(configHome_ + "/sprocall/preferences").setBool("AlwaysAllow_example.test", true)) {
      error = "cannot write the consent setting under " + configHome_;
      return Start::kFailed;
    }
    return Start::kStarted;
  }

  /// The device's configuration: the line on kamailio over UDP, digits as RTP events, the
  /// parties Remote-Party-ID names taken; in the encrypted mode over TLS to the secured port,
  /// naming the device's certificate.
  std::string deviceConfig() const {
    std::string text = encrypted() ? sppeer::peerConfig(address_, kamailio_.setup().tls_port, 3, deviceSipPort_)
                                   : sppeer::peerConfig(address_, kamailio_.port(), 2, deviceSipPort_);
    const std::string profile = "<sipProfile>\n";
    const size_t at = text.find(profile);
    if (at != std::string::npos)
      text.insert(at + profile.size(), "<dtmfOutofBand>avt</dtmfOutofBand>\n<dtmfAvtPayload>101</dtmfAvtPayload>\n");
    // As a call-control server's configuration says.
    const std::string stack = "<sipStack>\n";
    const size_t stackAt = text.find(stack);
    if (stackAt != std::string::npos) text.insert(stackAt + stack.size(), "<remotePartyID>true</remotePartyID>\n");
    const std::string noHash = "<certHash>\n</certHash>";
    const size_t hash = text.find(noHash);
    if (encrypted() && hash != std::string::npos)
      text.replace(hash, noHash.size(), "<certHash>" + sectest::hex(kit_->credential("rig-device").md5) + "</certHash>");
    return text;
  }

  /// kamailio's TLS port in the encrypted mode (0 otherwise).
  unsigned short tlsPort() const { return kamailio_.setup().tls_port; }

  const std::string& address() const { return address_; }
  /// The UDP ports of the rig's SIP, for a capture of its own traffic: kamailio's, baresip's and
  /// the device's (over UDP in the plain mode).
  std::vector<peers::UdpPorts> sipPorts() {
    return {{address_, kamailio_.port()}, {"127.0.0.1", baresip_.sip_port()}, {address_, deviceSipPort_}};
  }
  /// The ports the device's and baresip's media take.
  std::vector<peers::UdpPorts> mediaPorts() const {
    return {{address_, sppeer::kMediaPortFirst, sppeer::kMediaPortLast},
            {"127.0.0.1", siptest::kBaresipMediaPortFirst, siptest::kBaresipMediaPortLast}};
  }
  siptest::KamailioProxy& kamailio() { return kamailio_; }
  siptest::BaresipPeer& baresip() { return baresip_; }
  /// Has baresip record into `dir`, which outlives the rig, instead of a folder of the rig's own
  /// that goes with it. Before start().
  void recordInto(const std::string& dir) { recordDir_ = dir; }
  /// Where baresip records what it hears, one WAV file per call and direction.
  std::string dumpDir() const { return recordDir_.empty() ? dumps_.path() : recordDir_; }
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
  /// The trust list beside the configuration, and the device's certificate enrolled into the
  /// program's store under configHome.
  bool serveSecureCluster(std::string& error) {
    const sectest::Credential& signer = kit_->credential("rig-trust-list-signer");
    const sectest::Credential& files = kit_->credential("rig-file-signer");
    const sectest::Credential& server = kit_->credential("rig-call-control");
    const sectest::Credential& device = kit_->credential("rig-device");
    sectest::SignedFileLayout layout;
    layout.fileName = "CTLFile.tlv";
    layout.payload = sectest::encodeRecord(sectest::recordFor(signer, SEC_ROLE_KESP)) +
                     sectest::encodeRecord(sectest::recordFor(files, SEC_ROLE_TFTP)) +
                     sectest::encodeRecord(sectest::recordFor(server, SEC_ROLE_ORVEX));
    servers_->site(address_).httpFile(std::string("/CTLQNT") + sppeer::kDevice + ".tlv",
                                      sectest::buildSignedFile(*kit_, layout, signer));
    // The key as the security library stores it: encrypted under the user's secret, which the
    // program finds under its XDG_CONFIG_HOME.
    const std::string secret = configHome_ + "/sprocall/lsc-key.secret";
    setenv("SPROCALL_LSC_KEY_SECRET_FILE", secret.c_str(), 1);
    int length = 0;
    uint8_t* key = secLscEncryptKey(reinterpret_cast<const uint8_t*>(device.keyDer.data()),
                                    static_cast<int>(device.keyDer.size()), &length);
    unsetenv("SPROCALL_LSC_KEY_SECRET_FILE");
    if (key == nullptr) {
      error = "the device's key could not be encrypted under " + secret;
      return false;
    }
    const std::string stored(reinterpret_cast<const char*>(key), static_cast<size_t>(length));
    std::free(key);
    if (!DeviceSecureStore(configHome_ + "/sprocall/devices").storeLSC(sppeer::kDevice, {device.certDer, stored})) {
      error = "the device's certificate could not be stored under " + configHome_;
      return false;
    }
    return true;
  }

  Security security_;
  FarVideo farVideo_;
  int farVoiceSeconds_ = 60;
  sectest::Kit* kit_ = nullptr;
  std::string address_;
  unsigned short deviceSipPort_ = 0;
  siptest::KamailioProxy kamailio_;
  std::unique_ptr<peers::FileServerFixture> servers_;
  siptest::BaresipPeer baresip_;
  peers::TempDir dumps_;
  std::string recordDir_;
  peers::TempDir config_;
  std::string configHome_;
};

}  // namespace testing
}  // namespace rivez
