#pragma once
// What call control reads of a softphone's device configuration (the <device> document the
// call-control server keeps per device; the SIP stack reads the same text in full).
//
// parse() decides whether the configuration is valid: a short configuration (fullConfig
// false) needs fullConfig, trellAuthMode, certHash and encrConfig; a full one also needs media
// ports given in pairs, the server group, the branch-server addresses and named lines. A
// server whose servicesURL mentions DWX (a small-office server) needs none of the security
// elements nor the branch-server block. A document whose root is not <device> is not a valid
// configuration.
//
// A record is reused by one thread at a time; every parse starts from the reset values except
// the DTMF payload, which keeps its value until the next full configuration.

#include <string>
#include <vector>

namespace nuv {
namespace ecc {

struct TrellServer {
  std::string address;
  int port = 0;
};

class SoftphoneConfig {
 public:
  SoftphoneConfig();
  ~SoftphoneConfig();

  /// Resets every field but the DTMF payload.
  void init();
  /// Resets, parses `xml` and returns the new valid-configuration flag. Never throws.
  bool parse(const std::string& xml);

  bool isValidConfig() const { return validConfig_; }
  bool isFullConfig() const { return fullConfig_; }
  int getMediaStartPort() const { return mediaStartPort_; }
  int getMediaEndPort() const { return mediaEndPort_; }
  int getTRELLAuthMode() const { return trellAuthMode_; }
  bool hasEncryptedConfig() const { return encryptedConfig_; }
  int getDSCPAudio() const { return dscpAudio_; }
  unsigned getDSCPVideo() const { return static_cast<unsigned>(dscpVideo_); }
  bool isVADEnabled() const { return vadEnabled_; }
  bool isVideoEnabled() const { return videoEnabled_; }
  int getDtmfAvtPayload() const { return dtmfAvtPayload_; }
  int getTransportLayerProtocol() const { return transportLayerProtocol_; }
  int getDeviceSecurityMode() const { return deviceSecurityMode_; }
  std::string getCertificateHash() const { return certificateHash_; }
  /// The first voicemail pilot number; "" when no line has one.
  std::string getFirstVoicemailPilotNumber() const;
  std::vector<TrellServer> getTrellServers() const { return trellServers_; }
  std::vector<std::string> getLineNumbers() const { return lineNumbers_; }
  std::vector<std::string> getBOCQAddresses() const { return bocqAddresses_; }
  std::vector<std::string> getCorvaneAddresses() const { return corvaneAddresses_; }

  /// DTMF payload type used when a full configuration names none.
  static constexpr int DEFAULT_DTMF_AVT_PAYLOAD = 101;
  /// Media port range used when a full configuration names none.
  static constexpr int DEFAULT_MEDIA_START_PORT = 16384;
  static constexpr int DEFAULT_MEDIA_END_PORT = 32766;

 private:
  bool validConfig_;
  bool fullConfig_;
  int mediaStartPort_;
  int mediaEndPort_;
  std::vector<std::string> corvaneAddresses_;
  std::vector<std::string> bocqAddresses_;
  std::vector<std::string> lineNumbers_;
  int trellAuthMode_;
  bool encryptedConfig_;
  std::string certificateHash_;
  int dscpAudio_;
  int dscpVideo_;
  bool vadEnabled_;
  bool videoEnabled_;
  int dtmfAvtPayload_ = DEFAULT_DTMF_AVT_PAYLOAD;
  std::vector<TrellServer> trellServers_;
  std::vector<std::string> voicemailPilotNumbers_;
  int transportLayerProtocol_;
  int deviceSecurityMode_;
};

}  // namespace ecc
}  // namespace nuv
