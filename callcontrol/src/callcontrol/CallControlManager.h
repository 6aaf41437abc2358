#pragma once
// The call-control facade that the host drives. At most one manager exists at a time; it is
// made by create and torn down by destroy (also run by its destructor).
//
// Calling order of a host: create; the helper setters and setCertificateVerifier; server and
// credential setters; authenticate; connect; then calls through getActiveDevice; disconnect;
// destroy. Observers may be added or removed at any time; they are kept by raw pointer and never
// owned, as are the helpers, which the host keeps alive while the manager may use them. Helpers
// are called on the manager's and the services' threads, so they must be thread-safe.
//
// Bandwidths cross this interface in kbit/s (-1: unset); port range bounds of 0 mean "use the
// device configuration's range".

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "callcontrol/src/callcontrol/CallControl.h"
#include "callcontrol/src/callcontrol/EventPump.h"
#include "callcontrol/src/callcontrol/cc_stack_types.h"
#include "callcontrol/src/callcontrol/enums/AuthenticationCertificateLevelType.h"
#include "callcontrol/src/callcontrol/enums/AuthenticationFailureCodeType.h"
#include "callcontrol/src/callcontrol/enums/AuthenticationStatusEnum.h"
#include "callcontrol/src/callcontrol/enums/CallControlModeEnum.h"
#include "callcontrol/src/callcontrol/enums/ConnectionFailureCodeEnum.h"
#include "callcontrol/src/callcontrol/enums/DeviceListRetrievalProtocolEnum.h"
#include "callcontrol/src/callcontrol/enums/DeviceRetrievalFailureCodeType.h"
#include "callcontrol/src/callcontrol/enums/DeviceTypeEnum.h"
#include "callcontrol/src/callcontrol/enums/FileRetrievalProtocolEnum.h"
#include "callcontrol/src/callcontrol/enums/RoamdeskFailureCodeEnum.h"
#include "callcontrol/src/callcontrol/enums/VideoPolicyEnum.h"
#include "media/src/media/contract/H264.h"
#include "media/src/media/contract/MediaCodec.h"
#include "media/src/media/contract/Resolution.h"
#include "media/src/media/contract/VideoStreamTypeEnum.h"
#include "sipstack/common/zpr_debug.h"

namespace nuv {
namespace qdm {
class PcmPlayer;
}  // namespace qdm

namespace idm {
class CapiLoadHelper;
}  // namespace idm

namespace ecc {

class AudioControl;
class CC_BandwidthHelper;
class CertificateVerifier;
class CredentialsHelper;
class ECC_Observer;
class HttpSsoHelper;
class MediaProvider;
class Media_Observer;
class PhoneInfo;
class Phone_Observer;
class PresentationControl;
class RemoteDestination;
class Ringer;
class StorageHelper;
class VideoControl;

class CallControlManager : public CallControl, public EventPump {
 public:
  typedef std::vector<std::shared_ptr<PhoneInfo> > PhoneInfoList;

  /// The one manager of the process, over provider (not owned; null: the default media
  /// provider). Empty while another manager is still alive.
  static std::shared_ptr<CallControlManager> create(MediaProvider* provider);

  // Lifetime.
  /// Tears down connection and media; the host's copies of the controls stop reaching media.
  virtual bool destroy() = 0;

  // Observers.
  virtual void addECC_Observer(ECC_Observer* observer) = 0;
  virtual void removeECC_Observer(ECC_Observer* observer) = 0;
  virtual void addMedia_Observer(Media_Observer* observer) = 0;
  virtual void removeMedia_Observer(Media_Observer* observer) = 0;
  virtual void addPhone_Observer(Phone_Observer* observer) = 0;
  virtual void removePhone_Observer(Phone_Observer* observer) = 0;

  // Helpers lent by the host.
  virtual void setBandwidthHelper(CC_BandwidthHelper* helper) = 0;
  virtual void setStorageHelper(StorageHelper* helper) = 0;

  // Authentication.
  virtual void setAuthenticationCredentials(const std::string& username,
                                            const std::string& password) = 0;
  /// Asked for the credentials at each authentication; not owned.
  virtual void setAuthenticationCredentials(CredentialsHelper* helper) = 0;
  /// Asked for the device list when single sign-on is in use; not owned.
  virtual void setAuthenticationHttpSsoHelper(HttpSsoHelper* helper) = 0;
  virtual void setAuthenticationPolicy(
      AuthenticationCertificateLevelType::AuthenticationCertificateLevel level) = 0;

  // Servers.
  virtual void setPlorixServers(const std::vector<std::string>& servers) = 0;
  virtual void setPlorixServers(const std::string& server) = 0;
  virtual void setTFTPServers(const std::vector<std::string>& servers) = 0;
  virtual void setTFTPServers(const std::string& server) = 0;
  virtual void setRoamdeskServers(const std::vector<std::string>& servers) = 0;
  virtual void setRoamdeskServers(const std::string& server) = 0;
  virtual void setCTIServers(const std::vector<std::string>& servers) = 0;
  virtual void setCTIServers(const std::string& server) = 0;
  virtual void setCTILoadBalancingMode(bool enable) = 0;
  virtual void setMultiClusterMode(bool allowMultipleClusters) = 0;

  // Logging.
  /// The SIP stack's debug categories to switch on.
  virtual bool setTOVAKLoggingCategories(const std::vector<cc_debug_category_e>& categories) = 0;

  // Configuration.
  virtual void setAuthenticationString(const std::string& authenticationString) = 0;
  virtual void setFileRetrievalProtocol(FileRetrievalProtocolEnum::FileRetrievalProtocol protocol) = 0;
  virtual void setDeviceListRetrievalProtocol(
      DeviceListRetrievalProtocolEnum::DeviceListRetrievalProtocol protocol) = 0;
  virtual void setLocalIpAddressAndGateway(const std::string& localIpAddress,
                                           const std::string& gateway) = 0;

  virtual AuthenticationFailureCodeType::AuthenticationFailureCode authenticate() = 0;
  virtual AuthenticationStatusEnum::AuthenticationStatus getAuthenticationStatus() = 0;
  virtual std::string getLastPlorixServerUsed() = 0;
  virtual DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode fetchDeviceConfig(
      const std::string& deviceName) = 0;
  virtual bool setDeviceConfig(const std::string& deviceName, const std::string& config) = 0;
  virtual void setDeviceType(DeviceTypeEnum::DeviceType type) = 0;
  virtual std::string getLastTFTPServerUsed() = 0;
  virtual void setTavriConnectedDevice(const std::string& deviceName) = 0;

  // Roamdesk. The password is never logged.
  virtual RoamdeskFailureCodeEnum::RoamdeskFailureCode roamdeskLogin(
      const std::string& profileName, const std::string& deviceName, const std::string& userId,
      const std::string& password, bool useHttps) = 0;
  virtual RoamdeskFailureCodeEnum::RoamdeskFailureCode roamdeskLogout(
      const std::string& deviceName, const std::string& userId, const std::string& password,
      bool useHttps) = 0;
  virtual RoamdeskFailureCodeEnum::RoamdeskFailureCode getRoamdeskLoggedInUsername(
      const std::string& deviceName, const std::string& userId, const std::string& password,
      bool useHttps, std::string& username) = 0;

  // Connection.
  virtual ConnectionFailureCodeEnum::ConnectionFailureCode connect(
      CallControlModeEnum::CallControlMode mode, const std::string& deviceName,
      const std::string& lineDN, bool allowDuplicateRegistration,
      std::shared_ptr<RemoteDestination> remoteDestination) = 0;
  virtual ConnectionFailureCodeEnum::ConnectionFailureCode switchMode(
      CallControlModeEnum::CallControlMode mode, const std::string& deviceName,
      const std::string& lineDN, bool allowDuplicateRegistration,
      std::shared_ptr<RemoteDestination> remoteDestination) = 0;
  virtual bool disconnect() = 0;
  virtual CallControlModeEnum::CallControlMode getCallControlMode() = 0;
  virtual std::string getPreferredDeviceName() = 0;
  virtual std::string getPreferredLineDN() = 0;
  virtual std::shared_ptr<RemoteDestination> getPreferredRemoteDestination() = 0;
  virtual bool deleteActiveRemoteDestination() = 0;
  virtual std::string getCurrentServer() = 0;
  virtual std::string getLastCTIServerUsed() = 0;

  // Phones.
  virtual std::shared_ptr<PhoneInfoList> getAllPhoneInfos() = 0;
  /// Empty when the device is unknown.
  virtual std::shared_ptr<PhoneInfo> getPhoneInfo(const std::string& deviceName) = 0;

  // Media: the host's handles on the media stack; empty when there is no media provider.
  virtual std::shared_ptr<VideoControl> getVideoControl() = 0;
  virtual std::shared_ptr<AudioControl> getAudioControl() = 0;
  virtual std::shared_ptr<PresentationControl> getPresentationControl() = 0;
  virtual std::shared_ptr<Ringer> getRinger() = 0;
  virtual bool setDefaultVolume(int volume) = 0;
  virtual int getDefaultVolume() = 0;
  /// Ringer and tone output of the default media provider.
  virtual bool setPcmPlayer(std::shared_ptr<nuv::qdm::PcmPlayer> player) = 0;

  // Dialling.
  /// The number translated by the device's directory lookup rules.
  virtual std::string applyDirectoryLookupRules(const std::string& number) = 0;

  // Media policy.
  virtual void setMoveAudioPortOnVideoCallPolicy(bool move) = 0;
  virtual bool setAudioCallPortRange(unsigned short first, unsigned short last) = 0;
  /// The same range for the video and the audio stream of video calls.
  virtual bool setVideoCallPortRange(unsigned short first, unsigned short last) = 0;
  virtual bool setVideoCallPortRange(unsigned short videoFirst, unsigned short videoLast,
                                     unsigned short audioFirst, unsigned short audioLast) = 0;
  virtual void setFastNetworkAdaptationPolicy(bool enabled, int bandwidthKbps) = 0;
  virtual bool setPresentationPreference(bool enabled) = 0;
  virtual bool setDefaultVideoPreference(cc_sdp_direction_t direction) = 0;
  virtual bool setVideoPolicy(CallControlModeEnum::CallControlMode mode,
                              VideoPolicyEnum::VideoPolicy policy) = 0;
  virtual bool setFlowgridEnabled(bool enabled) = 0;
  virtual bool setFlowgridClientModel(const std::string& model) = 0;
  virtual bool setFlowgridClientVersion(const std::string& version) = 0;

  // Device.
  virtual bool setMacAddress(const std::string& macAddress) = 0;

  // Media policy: bandwidths in kbit/s; the getters give -1 when unset.
  virtual bool setDefaultRxMaxBandwidthKbps(int kbps) = 0;
  virtual int getDefaultRxMaxBandwidthKbps() = 0;
  virtual bool setDefaultTxMaxBandwidthKbps(int kbps) = 0;
  virtual int getDefaultTxMaxBandwidthKbps() = 0;
  /// Level 0 erases the limit of that stream type; -1 for an absent NAL unit size.
  virtual bool setTxMaxH264Codec(VideoStreamTypeEnum::VideoStreamType type, H264::LevelType level,
                                 unsigned maxFs, unsigned maxMbps, unsigned maxBr,
                                 int packetizationMode, int maxRcmdNaluSize) = 0;
  virtual bool setRxMaxH264Codec(VideoStreamTypeEnum::VideoStreamType type, H264::LevelType level,
                                 unsigned maxFs, unsigned maxMbps, unsigned maxBr,
                                 int packetizationMode, int maxRcmdNaluSize) = 0;
  virtual bool setPreferredAspectRatio(unsigned width, unsigned height) = 0;
  virtual bool setTxResolutionWhitelistMain(const std::vector<Resolution>& whitelist) = 0;
  virtual void setTxResolutionWhitelistMain(const Resolution& resolution) = 0;
  virtual void clearTxResolutionWhitelistMain() = 0;
  virtual bool setTxResolutionWhitelistPresentation(const std::vector<Resolution>& whitelist) = 0;
  virtual void setTxResolutionWhitelistPresentation(const Resolution& resolution) = 0;
  virtual void clearTxResolutionWhitelistPresentation() = 0;
  virtual std::vector<MediaCodec::MediaCodecType> getSupportedMediaCodecs() = 0;
  virtual std::vector<MediaCodec::MediaCodecType> getMediaCodecWhitelist() = 0;
  virtual void setMediaCodecWhitelist(const std::vector<MediaCodec::MediaCodecType>& list) = 0;
  virtual void setDscpEnabled(bool enabled) = 0;

  // Helpers lent by the host.
  virtual void setCertificateVerifier(CertificateVerifier* verifier) = 0;
  virtual void setCapiLoadHelper(nuv::idm::CapiLoadHelper* helper) = 0;
};

}  // namespace ecc
}  // namespace nuv
