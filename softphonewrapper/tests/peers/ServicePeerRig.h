#pragma once
// What the softphone service's peer tests share: the device configuration served by the
// file-server fixture and fetched as the manager fetches it, kamailio as the call-control
// server (digest authentication with the line's password), and the service over the real SIP
// stack with a recorder on every observer list.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "callcontrol/src/common/HttpHelperImpl.h"
#include "config/ConfigRetriever.h"
#include "platform/testsupport/FileServerFixture.h"
#include "platform/testsupport/PeerProcess.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/testsupport/kamailio_proxy.h"
#include "sipstack/testsupport/sip_peer_support.h"
#include "softphonewrapper/CC_TOVAKService.h"
#include "softphonewrapper/tests/Recorder.h"

namespace sppeer {

using namespace nuv::ecc;
using Service = nuv::ecc::softphone::CC_TOVAKService;
using sptest::Recorder;

constexpr char kDevice[] = "SEPPEER0001";
constexpr char kLinePassword[] = "line-secret-4001";
/// The device's own address: loopback, but not 127.0.0.1 (which means "no address").
constexpr char kLocalAddress[] = "127.0.0.6";
constexpr char kFileServer[] = "127.0.0.3";
/// The ports the device's media takes (its configuration's media port range).
constexpr unsigned short kMediaPortFirst = 20000, kMediaPortLast = 20999;

/// The text with a line break between elements, as servers write it (the stack's minimum
/// check of a configuration wants text around the line records).
inline std::string indented(const std::string& compact) {
  std::string out;
  for (size_t i = 0; i < compact.size(); ++i) {
    out += compact[i];
    if (compact[i] == '>' && i + 1 < compact.size() && compact[i + 1] == '<') out += '\n';
  }
  return out;
}

/// Transport of the configuration: 1 TCP, 2 UDP, 3 TLS (the stack's numbering).
inline std::string peerConfig(const std::string& server, unsigned short port, int transport, unsigned short sipPort,
                              const std::string& password = kLinePassword) {
  const std::string p = std::to_string(port);
  // deviceSecurityMode 3 (encrypted) sends the registration over TLS to the secured port.
  const int securityMode = transport == 3 ? 3 : 1;
  return indented("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<device><fullConfig>true</fullConfig>"
         "<deviceProtocol>SIP</deviceProtocol><devicePool><corvaneGroup><members><member priority=\"0\">"
         "<corvane><name>cc1</name><ports><sipPort>" + p + "</sipPort><securedSipPort>" + p +
         "</securedSipPort></ports><processNodeName>" + server +
         "</processNodeName></corvane></member></members></corvaneGroup>"
         "<bocqInfo><sipIpAddr1></sipIpAddr1><sipIpAddr2></sipIpAddr2><sipIpAddr3></sipIpAddr3>"
         "<isBocqEnabled>false</isBocqEnabled></bocqInfo></devicePool>"
         "<sipProfile><sipProxies><registerWithProxy>true</registerWithProxy></sipProxies>"
         "<sipStack><timerRegisterExpires>3600</timerRegisterExpires><timerRegisterDelta>5</timerRegisterDelta>"
         "<transportLayerProtocol>" + std::to_string(transport) + "</transportLayerProtocol>"
         "<voipControlPort>" + std::to_string(sipPort) + "</voipControlPort></sipStack>"
         "<startMediaPort>" + std::to_string(kMediaPortFirst) + "</startMediaPort><stopMediaPort>" +
         std::to_string(kMediaPortLast) + "</stopMediaPort>"
         "<dscpForAudio>184</dscpForAudio><dscpVideo>136</dscpVideo>"
         "<sipLines><line button=\"1\" lineIndex=\"1\"><featureID>9</featureID><featureLabel>4001</featureLabel>"
         "<proxy>USECORVANE</proxy><port>" + p + "</port><name>4001</name><displayName>Peer 4001</displayName>"
         "<authName>4001</authName><authPassword>" + password + "</authPassword>"
         "<messagesNumber>4999</messagesNumber></line></sipLines></sipProfile>"
         "<transportLayerProtocol>" + std::to_string(transport) + "</transportLayerProtocol>"
         "<deviceSecurityMode>" + std::to_string(securityMode) + "</deviceSecurityMode>"
         "<trellAuthMode>0</trellAuthMode><certHash></certHash><encrConfig>false</encrConfig>"
         "<loadInformation>SoftClient-1.0.0</loadInformation></device>");
}

/// The configuration as the manager gets it: from the file server, over HTTP.
inline bool fetchConfig(peers::FileServerFixture& servers, const std::string& text, std::string& config,
                        std::string& error) {
  servers.site(kFileServer).httpFile(std::string("/") + kDevice + ".cnf.xml", text);
  HttpHelperImpl http;
  http.setTimeouts(1000, 5000);
  ConfigRetriever retriever;
  retriever.setTFTPServers({kFileServer});
  const auto code = retriever.retrieveConfig(&http, true, kDevice, config);
  if (code != DeviceRetrievalFailureCodeType::eNoError) {
    error = "the configuration did not download: " + DeviceRetrievalFailureCodeType::toString(code);
    return false;
  }
  return true;
}

/// The service over the real stack, configured as the manager configures it, observed by a
/// recorder. Destroyed (stack joined) at the end of the test. `codecs`: the codec whitelist the
/// manager would hand in (the stack reads the codec lists when it starts).
class ServiceUnderTest {
 public:
  explicit ServiceUnderTest(const std::string& config, MediaProvider* provider = nullptr,
                            const std::vector<MediaCodec::MediaCodecType>& codecs = {}) {
    service = std::make_shared<Service>(provider, nullptr, CC_SDP_DIRECTION_NO_PREFERENCE,
                                        VideoPolicyEnum::usePhoneConfigSetting, true, "PeerClient", "1.0", "");
    if (!codecs.empty()) service->setMediaCodecWhitelist(codecs);
    service->setConfig(config, PhoneConfigStatusEnum::eFetchedConfig);
    service->setDeviceName(kDevice);
    service->setRegistrationType(CC_REG_TYPE_DUPLICATE);
    service->addCC_Observer(&recorder);
    service->init();
    service->setLocalAddressAndGateway(kLocalAddress, "127.0.0.254");
    service->setMacAddress();
    service->addMedia_Observer(&recorder);
    service->addPhone_Observer(&recorder);
    service->addConnectionStatusObserver(&recorder);
  }
  ~ServiceUnderTest() {
    service->stop();
    service->destroy();
    service->removeCC_Observer(&recorder);
    service->removePhone_Observer(&recorder);
    service->removeMedia_Observer(&recorder);
    service->removeConnectionStatusObserver(&recorder);
  }

  /// Waits for eReady, then until the stack's tasks have handled everything start-up set off
  /// (the configuration is applied once more around registration): every queue stays empty,
  /// its task asleep on it, for five polls in a row. For a test whose first call should meet a
  /// stack with nothing left in flight; a call may be placed at once after eReady.
  bool waitUntilReadyAndSettled() {
    if (!recorder.waitForStatus(ConnectionStatusEnum::eReady, 10000)) return false;
    int quiet = 0;
    for (int i = 0; i < 500 && quiet < 5; ++i) {
      // The SIP task polls its queue beside its sockets, so only its depth tells.
      bool idle = zprGetDepth(sip_msgq) == 0;
      for (zprMsgQueue_t queue : {gsm_msgq, ccapp_msgq, misc_app_msgq}) {
        zpr_queue_stats_t stats{};
        zprGetMessageQueueStats(queue, &stats);
        idle = idle && stats.depth == 0 && stats.idle_readers > 0;
      }
      quiet = idle ? quiet + 1 : 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return quiet >= 5;
  }

  /// For a device that must not register: start() gives up after 3 s; false if it came in
  /// service after all.
  bool startsAndStaysOutOfService() {
    Service::Waits waits;
    waits.start = 3000;
    service->setWaits(waits);
    return service->start() != Service::eStarted && !service->isInService();
  }

  Recorder recorder;
  std::shared_ptr<Service> service;
};

/// The whole of a text file; empty when it cannot be read.
inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

/// kamailio as the line's server (digest with the line's password), routing new calls to 3001
/// to a SIPp answerer on its own loopback address that runs a scenario once. Logs and SIPp's
/// message trace go to the log folder under `name`.
class AnswererBehindKamailio {
 public:
  static constexpr const char* kAddress = "127.0.0.7";

  /// Empty when kamailio and SIPp can run here; else why not.
  static std::string missing() {
    std::string why = siptest::KamailioProxy::missing(false);
    if (why.empty() && peers::findProgram("sipp").empty()) why = "sipp is not installed (scripts/install-deps installs it)";
    return why;
  }

  bool start(const std::string& scenario, const std::string& name) {
    const unsigned short sippPort = peers::freeUdpPort();
    siptest::KamailioSetup setup;
    setup.address = "127.0.0.4";
    setup.password = kLinePassword;
    setup.first_route = "  if (is_method(\"INVITE\") && !has_totag() && $rU == \"3001\") { $du = \"sip:" +
                        std::string(kAddress) + ":" + std::to_string(sippPort) + "\"; t_relay(); exit; }\n";
    if (!kamailio.start(setup, siptest::log_dir() + "/kamailio-" + name + ".log")) return false;
    dir_.write("answerer.xml", scenario);
    trace_ = siptest::log_dir() + "/sipp-" + name + "-messages.log";
    std::remove(trace_.c_str());
    return sipp_.start({peers::findProgram("sipp"), "-sf", dir_.path() + "/answerer.xml", "-i", kAddress, "-p",
                        std::to_string(sippPort), "-mp", std::to_string(peers::freeUdpPort()), "-m", "1", "-nostdin",
                        "-timeout", "30s", "-trace_msg", "-message_file", trace_, "-trace_err", "-error_file",
                        siptest::log_dir() + "/sipp-" + name + "-errors.log"},
                       siptest::log_dir() + "/sipp-" + name + ".log");
  }

  /// What SIPp received and sent so far.
  std::string messages() const { return readText(trace_); }
  /// SIPp's exit status once it ended, reaping it (so only once); -1 while it runs.
  int exitStatus() const { return siptest::exit_status(sipp_.pid()); }

  siptest::KamailioProxy kamailio;

 private:
  peers::ChildProcess sipp_;
  peers::TempDir dir_;
  std::string trace_;
};

}  // namespace sppeer
