// The softphone service's life cycle and the settings the manager hands in.

#include "softphonewrapper/CC_TOVAKService.h"

#include <openssl/evp.h>

#include <cstring>
#include <set>

#include "callcontrol/src/callcontrol/CC_DeviceInfo.h"
#include "callcontrol/src/callcontrol/CC_ObserverUtil.h"
#include "callcontrol/src/callcontrol/enums/ccapi_names.h"
#include "config/DialRules.h"
#include "media/src/bfcp/BfcpManager.h"
#include "media/src/media/contract/AudioTermination.h"
#include "media/src/media/contract/MediaProvider.h"
#include "media/src/media/contract/VideoTermination.h"
#include "sipstack/ccapp/ccapi_config.h"
#include "sipstack/ccapp/ccapi_device.h"
#include "sipstack/ccapp/ccapi_service.h"
#include "sipstack/common/zpr_debug.h"
#include "softphonewrapper/CC_TOVAKServiceWrappers.h"
#include "softphonewrapper/TOVAKLog.h"
#include "softphonewrapper/ccapi_plat_api_impl.h"

namespace nuv {
namespace ecc {
namespace softphone {

std::atomic<CC_TOVAKService*> CC_TOVAKService::_self{nullptr};

namespace {

// What the stack is told for presentation sharing, and that its configuration check reads the
// text itself rather than a file name.
constexpr int kPresentationPreference = 3;
constexpr int kConfigIsText = 1;
// The derived MAC address covers this much of the joined client and address text.
constexpr size_t kMacSourceLength = 56;

const char* const kNoAddress = "0.0.0.0";

cc_device_handle_t device() { return CCAPI_Device_getDeviceID(); }

// The stack reads the local address through a plain pointer from its own threads, while the
// manager may change the address at any time: every text handed out stays valid until the
// process ends (one entry per distinct address, so the table stays tiny).
const char* internAddress(const std::string& address) {
  static std::mutex mutex;
  static std::set<std::string> texts;
  std::lock_guard<std::mutex> lock(mutex);
  return texts.insert(address).first->c_str();
}

bool isHexText(const std::string& text) {
  if (text.size() != 12) return false;
  return text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

}  // namespace

CC_TOVAKService::CC_TOVAKService(MediaProvider* provider, std::shared_ptr<BfcpManager> manager,
                                 cc_sdp_direction_t videoDirection, VideoPolicyEnum::VideoPolicy policy,
                                 bool flowGridEnabled, const std::string& flowGridClientModel,
                                 const std::string& flowGridClientVersion, const std::string& macText)
    : TOVAKVcmBinding(provider, manager),
      bfcpManager(std::move(manager)),
      defaultVideoDirection(videoDirection),
      videoPolicy(policy),
      macAddressText(macText) {
  _self.store(this);
  setFlowGridEnabled(flowGridEnabled);
  setFlowGridClient(flowGridClientModel, flowGridClientVersion);
  MediaBinding::addObserver(static_cast<MediaBindingObserver*>(this), "MediaBindingObserver");
  setMediaBindingHelper(this);
  if (provider) {
    provider->addMediaProviderObserver(this);
    if (VideoTermination* video = provider->getVideoTermination()) video->addMediaTerminationObserver(this);
    if (AudioTermination* audio = provider->getAudioTermination()) audio->addMediaTerminationObserver(this);
  }
  if (bfcpManager) bfcpManager->addObserver(static_cast<BfcpManagerObserver*>(this), "BfcpManagerObserver");
  wrappers = new CC_TOVAKServiceWrappers(this);
  configResponseThread = std::make_shared<WorkerThread>("CC_TOVAKService::configResponseThread");
}

CC_TOVAKService::~CC_TOVAKService() {
  SP_LOG(svcLog(), NUVLogLevel_Info, "--->");
  // The stack's media requests answer through this object as helper and observer: none may
  // still run once its parts start going.
  withdraw();
  MediaBinding::removeObserver(static_cast<MediaBindingObserver*>(this), "MediaBindingObserver");
  setMediaBindingHelper(nullptr);
  if (bfcpManager) bfcpManager->removeObserver(static_cast<BfcpManagerObserver*>(this), "BfcpManagerObserver");
  if (MediaProvider* provider = getMediaProvider()) {
    provider->removeMediaProviderObserver(this);
    if (VideoTermination* video = provider->getVideoTermination()) video->removeMediaTerminationObserver(this);
    if (AudioTermination* audio = provider->getAudioTermination()) audio->removeMediaTerminationObserver(this);
  }
  destroy();
  // A second service may have taken over meanwhile: it stays reachable.
  CC_TOVAKService* expected = this;
  _self.compare_exchange_strong(expected, nullptr);
  SP_LOG(svcLog(), NUVLogLevel_Info, "<---");
}

// ---- observers ----

void CC_TOVAKService::addCC_Observer(CC_Observer* observer) { ccObservers.addObserver(observer, "CC_Observer"); }
void CC_TOVAKService::removeCC_Observer(CC_Observer* observer) {
  ccObservers.removeObserver(observer, "CC_Observer");
}
void CC_TOVAKService::addConnectionStatusObserver(ConnectionStatusObserver* observer) {
  connectionStatusObservers.addObserver(observer, "ConnectionStatusObserver");
}
void CC_TOVAKService::removeConnectionStatusObserver(ConnectionStatusObserver* observer) {
  connectionStatusObservers.removeObserver(observer, "ConnectionStatusObserver");
}
void CC_TOVAKService::addMedia_Observer(Media_Observer* observer) {
  mediaObservers.addObserver(observer, "Media_Observer");
}
void CC_TOVAKService::removeMedia_Observer(Media_Observer* observer) {
  mediaObservers.removeObserver(observer, "Media_Observer");
}
void CC_TOVAKService::addPhone_Observer(Phone_Observer* observer) {
  phoneObservers.addObserver(observer, "Phone_Observer");
}
void CC_TOVAKService::removePhone_Observer(Phone_Observer* observer) {
  phoneObservers.removeObserver(observer, "Phone_Observer");
}

ConnectionStatusEnum::ConnectionStatus CC_TOVAKService::getConnectionStatus() {
  std::lock_guard<std::mutex> lock(stateMutex);
  return connectionStatus;
}

bool CC_TOVAKService::isInService() { return getConnectionStatus() == ConnectionStatusEnum::eReady; }

// ---- life cycle ----

bool CC_TOVAKService::init() {
  CC_TOVAKService* live = _self.load();
  if (live == nullptr) {
    // Without a live service the stack would call back into nothing: refuse.
    SP_LOG(svcLog(), NUVLogLevel_Error, "CC_TOVAKService::_self is NULL.");
    return false;
  }
  const int result = CCAPI_Service_create(live->deviceName.c_str());
  bServiceCreated = result == 0;
  if (result != 0) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "CCAPI_Service_create() returned CC_FAILURE.");
    return false;
  }
  return true;
}

int CC_TOVAKService::start() {
  if (!parseConfigAndApplySettings()) return eStartFailed;
  notifyConnectionStatusObservers(ConnectionStatusEnum::eRegistering);
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    bCanStartFeatureCall = true;
  }
  const int started = CCAPI_Service_start();
  bStarted = started == 0;
  if (started != 0) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "Call to CCAPI_Service_start() failed.");
    notifyConnectionStatusObservers(ConnectionStatusEnum::eIdle);
    return eStartFailed;
  }
  std::shared_ptr<CC_TOVAKDevice> heldDevice = wrapDevice(static_cast<unsigned int>(device()));
  CCAPI_Device_setVideoAutoTxPreference(device(), TRUE);
  bool valid;
  {
    ::Lock lock(&configMutex);
    valid = CCAPI_Config_checkValidity(device(), xmlConfig.c_str(), kConfigIsText) != 0;
  }
  if (!valid) {
    SP_LOG(svcLog(), NUVLogLevel_Warning, "stopping because CCAPI_Config_checkValidity failed");
    stop();
    return eStartFailed;
  }
  applyLoggingCategories();
  const int outcome = waitUntilTOVAKFullyStarted();
  if (outcome != eStarted) {
    stop();
    return outcome;
  }
  if (bPresentationPreference) {
    bBfcpEnabled = CCAPI_Device_setPresentationPreference(device(), TRUE, kPresentationPreference) != 0;
    SP_LOG(svcLog(), NUVLogLevel_Debug,
           "CCAPI_Device_setPresentationPreference() returned " << (bBfcpEnabled ? "true" : "false"));
  }
  const cc_sdp_direction_t direction = defaultVideoDirection;
  if (direction != CC_SDP_DIRECTION_NO_PREFERENCE) CCAPI_Device_setDefaultVideoCapability(device(), direction);
  if (videoPolicy == VideoPolicyEnum::disabled) CCAPI_Device_enableVideo(device(), FALSE);
  if (std::shared_ptr<PhoneInfo> phone = getPhoneInfo(deviceName)) {
    notifyPhoneEventObservers(PhoneEventType::eFound, phone);
  } else {
    SP_LOG(svcLog(), NUVLogLevel_Error, "Connected ok in SoftPhone mode, but could not create PhoneInfo!");
  }
  return eStarted;
}

int CC_TOVAKService::waitUntilTOVAKFullyStarted() {
  if (startLatch.await(waits_.start)) {
    SP_LOG(svcLog(), NUVLogLevel_Debug, "TOVAK Service has entered CC_STATE_INS State.");
    return startResult.load();
  }
  SP_LOG(svcLog(), NUVLogLevel_Error, "Timed out waiting for TOVAK Service to start.");
  return eStartTimedOut;
}

void CC_TOVAKService::stop() {
  if (!bStarted) return;
  bStopping = true;
  // A configuration answer already being sent finishes before the stack is told to stop; one
  // that comes later finds the service stopping (it is decided under the same lock).
  { ::Lock barrier(&configMutex); }
  std::shared_ptr<CC_Device> activeDevice = getActiveDevice();
  endAllActiveEndableCalls();
  CC_ObserverUtil util("CC_TOVAKService::stop()");
  addCC_Observer(&util);
  if (CCAPI_Service_stop() != 0) SP_LOG(svcLog(), NUVLogLevel_Error, "Call to CCAPI_Service_stop() failed.");
  if (activeDevice) {
    // The wait hears only reports made after it began: a device already out of service has
    // nothing more to report.
    std::shared_ptr<CC_DeviceInfo> now = activeDevice->getDeviceInfo();
    if (!now || now->getServiceState() != CC_STATE_OOS)
      util.waitForDeviceServiceState(static_cast<unsigned>(waits_.stop), CC_STATE_OOS, activeDevice);
  }
  removeCC_Observer(&util);
  bStarted = false;
  bRegisteredElsewhere = false;
  bRegistrationOverridden = false;
  if (std::shared_ptr<PhoneInfo> phone = getPhoneInfo(deviceName))
    notifyPhoneEventObservers(PhoneEventType::eUpdated, phone);
  notifyConnectionStatusObservers(ConnectionStatusEnum::eIdle);
}

void CC_TOVAKService::destroy() {
  SP_LOG(svcLog(), NUVLogLevel_Info, "--->");
  {
    // Dropping the thread runs what is queued and joins it, before anything new can queue.
    ::Lock lock(&workerMutex);
    std::shared_ptr<WorkerThread> thread;
    thread.swap(configResponseThread);
    thread.reset();
  }
  stop();
  if (bServiceCreated) {
    if (CCAPI_Service_destroy() != 0) {
      SP_LOG(svcLog(), NUVLogLevel_Error, "CCAPI_Service_destroy() returned CC_FAILURE.");
    } else {
      SP_LOG(svcLog(), NUVLogLevel_Debug, "CCAPI_Service_destroy() succeeded.");
    }
    bServiceCreated = false;
  }
  {
    ::Lock lock(&configMutex);
    xmlConfig.clear();
  }
  deviceName.clear();
  loggingCategories.clear();
  delete wrappers;
  wrappers = nullptr;
  SP_LOG(svcLog(), NUVLogLevel_Info, "<---");
}

// ---- settings ----

void CC_TOVAKService::setDeviceName(const std::string& name) { deviceName = name; }

void CC_TOVAKService::setApplicationDialRules(std::shared_ptr<DialRules> rules) {
  std::lock_guard<std::mutex> lock(settingsMutex);
  applicationDialRules = std::move(rules);
}

void CC_TOVAKService::setDirectoryLookupRules(std::shared_ptr<DialRules> rules) {
  std::lock_guard<std::mutex> lock(settingsMutex);
  directoryLookupRules = std::move(rules);
}

std::string CC_TOVAKService::translateWithADR(const std::string& number) {
  std::shared_ptr<DialRules> rules;
  {
    std::lock_guard<std::mutex> lock(settingsMutex);
    rules = applicationDialRules;
  }
  return rules ? rules->applyRulesTo(number) : number;
}

std::string CC_TOVAKService::translateWithDLR(const std::string& number) {
  std::shared_ptr<DialRules> rules;
  {
    std::lock_guard<std::mutex> lock(settingsMutex);
    rules = directoryLookupRules;
  }
  return rules ? rules->applyRulesTo(number) : number;
}

void CC_TOVAKService::setLoggingCategories(const std::vector<cc_debug_category_e>& categories) {
  loggingCategories = categories;
  applyLoggingCategories();
}

void CC_TOVAKService::applyLoggingCategories() {
  for (cc_debug_category_e category : loggingCategories) debugSet(category, 1);
}

void CC_TOVAKService::setRegistrationType(cc_register_types_t type) {
  SP_LOG(svcLog(), NUVLogLevel_Info, "setRegistrationType(" << register_types_getname(type) << ")");
  CCAPI_Device_setRegistrationType(device(), type);
}

bool CC_TOVAKService::setAudioCallPortRange(unsigned short start, unsigned short end) {
  {
    std::lock_guard<std::mutex> lock(portRangeMutex);
    audioCallStart = start;
    audioCallEnd = end;
    if (start != 0 && end != 0) return MediaConfiguration::setAudioCallPortRange(start, end);
  }
  parseConfigAndApplySettings();
  return true;
}

bool CC_TOVAKService::setVideoCallPortRange(unsigned short videoStart, unsigned short videoEnd,
                                            unsigned short audioStart, unsigned short audioEnd) {
  {
    std::lock_guard<std::mutex> lock(portRangeMutex);
    videoCallVideoStart = videoStart;
    videoCallVideoEnd = videoEnd;
    videoCallAudioStart = audioStart;
    videoCallAudioEnd = audioEnd;
    if (videoStart != 0 && videoEnd != 0 && audioStart != 0 && audioEnd != 0)
      return MediaConfiguration::setVideoCallPortRange(videoStart, videoEnd, audioStart, audioEnd);
  }
  parseConfigAndApplySettings();
  return true;
}

MediaConfiguration::PortRange CC_TOVAKService::getAudioCallPortRange() const {
  std::lock_guard<std::mutex> lock(portRangeMutex);
  return MediaConfiguration::getAudioCallPortRange();
}

MediaConfiguration::PortRange CC_TOVAKService::getVideoCallVideoPortRange() const {
  std::lock_guard<std::mutex> lock(portRangeMutex);
  return MediaConfiguration::getVideoCallVideoPortRange();
}

MediaConfiguration::PortRange CC_TOVAKService::getVideoCallAudioPortRange() const {
  std::lock_guard<std::mutex> lock(portRangeMutex);
  return MediaConfiguration::getVideoCallAudioPortRange();
}

void CC_TOVAKService::setDefaultTxMaxBandwidth(Units<int, -1> bitsPerSecond) {
  SP_LOG(svcLog(), NUVLogLevel_Info, "setDefaultTxMaxBandwidth( " << bitsPerSecond << " )");
  MediaConfiguration::setDefaultTxMaxBandwidth(bitsPerSecond);
}

void CC_TOVAKService::setDefaultRxMaxBandwidth(Units<int, -1> bitsPerSecond) {
  SP_LOG(svcLog(), NUVLogLevel_Info, "setDefaultRxMaxBandwidth( " << bitsPerSecond << " )");
  MediaConfiguration::setDefaultRxMaxBandwidth(bitsPerSecond);
}

void CC_TOVAKService::setDefaultVideoPreference(cc_sdp_direction_t direction) {
  const char* name = sdp_direction_getname(direction);
  SP_LOG(svcLog(), NUVLogLevel_Info, "setDefaultVideoPreference(" << name << ")");
  if (direction == CC_SDP_DIRECTION_SENDONLY || direction == CC_SDP_DIRECTION_NO_PREFERENCE) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "Setting default video preference to " << name << " is not supported.");
    return;
  }
  defaultVideoDirection = direction;
  CCAPI_Device_setDefaultVideoCapability(device(), direction);
}

void CC_TOVAKService::setBandwidthHelper(CC_BandwidthHelper* helper) {
  SP_LOG(svcLog(), NUVLogLevel_Debug, "setBandwidthHelper(0x" << Hex(helper) << ")");
  bandwidthHelper = helper;
}

void CC_TOVAKService::setCapiLoadHelper(nuv::idm::CapiLoadHelper* helper) {
  capiLoadHelper = helper;
  ::setCapiLoadHelper(helper);
}

void CC_TOVAKService::setBocq(bool value) {
  SP_LOG(svcLog(), NUVLogLevel_Debug, "setBocq(" << (value ? "true" : "false") << ")");
  bBocq = value;
}

bool CC_TOVAKService::isValidMediaPortRange(int start, int end) {
  return start >= 1024 && start <= 65535 && end >= 1024 && end <= 65535 && end - start > 2;
}

bool CC_TOVAKService::isValidDSCPValue(int value) { return value >= 0 && value <= 252 && value % 4 == 0; }

void CC_TOVAKService::setLocalAddressAndGateway(const std::string& address, const std::string& gateway) {
  const bool none = address.empty() || address == kNoAddress || address == "127.0.0.1";
  const std::string newAddress = none ? kNoAddress : address;
  std::string previous;
  {
    std::lock_guard<std::mutex> lock(settingsMutex);
    previous = localIpAddress;
  }
  if (!previous.empty() && previous != kNoAddress && newAddress != kNoAddress && newAddress != previous) {
    // The stack must drop the old address before it learns the new one.
    CCAPI_Device_IP_Update(device(), kNoAddress, "", 0, kNoAddress, "", 0, 0);
  }
  setIpAddress(address.c_str());
  {
    std::lock_guard<std::mutex> lock(settingsMutex);
    localIpAddress = newAddress;
    localIpAddressForStack = internAddress(newAddress);
    defaultGateway = gateway;
  }
  CCAPI_Device_IP_Update(device(), newAddress.c_str(), "", 0, newAddress.c_str(), "", 0, 0);
}

std::string CC_TOVAKService::currentLocalAddress() {
  std::lock_guard<std::mutex> lock(settingsMutex);
  return localIpAddress;
}

const char* CC_TOVAKService::localAddressForStack() {
  std::lock_guard<std::mutex> lock(settingsMutex);
  return localIpAddressForStack;
}

void CC_TOVAKService::copyGatewayForStack(char* buffer) {
  std::lock_guard<std::mutex> lock(settingsMutex);
  std::strncpy(buffer, defaultGateway.c_str(), 512);
  buffer[511] = '\0';
}

void CC_TOVAKService::setMacAddress() {
  unsigned char mac[6];
  deriveMacAddress(macAddressText, getFlowGridClientModel(), getFlowGridClientVersion(), currentLocalAddress(), mac);
  setPlatformMacAddress(mac);
}

void CC_TOVAKService::deriveMacAddress(const std::string& macText, const std::string& clientModel,
                                       const std::string& clientVersion, const std::string& localAddress,
                                       unsigned char mac[6]) {
  std::memset(mac, 0, 6);
  if (isHexText(macText)) {
    for (int i = 0; i < 6; ++i) mac[i] = static_cast<unsigned char>(std::stoul(macText.substr(2 * i, 2), nullptr, 16));
    return;
  }
  if (clientModel.empty() && clientVersion.empty()) return;
  const std::string source = (clientModel + clientVersion + localAddress).substr(0, kMacSourceLength);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(source.data(), source.size(), digest, &length, EVP_md5(), nullptr) != 1 || length < 6) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "MD5 of the client name failed: the MAC address stays zero");
    return;
  }
  std::memcpy(mac, digest, 6);
}

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
