// Connect, mode switch and disconnect: the manager brings the softphone service or the
// desk-phone service into service, replaces it, and takes it down, with the choice of the CTI
// servers the desk-phone service tries. Everything runs on the caller's thread.

#include "callcontrol/src/callcontrol/CC_DPService.h"
#include "callcontrol/src/callcontrol/CC_TOVAKService.h"
#include "callcontrol/src/callcontrol/CallControlManagerImpl.h"
#include "callcontrol/src/callcontrol/CallControlServiceFactory.h"
#include "callcontrol/src/callcontrol/CredentialsHelper.h"
#include "callcontrol/src/callcontrol/ManagerLog.h"
#include "callcontrol/src/callcontrol/RemoteDestination.h"
#include "callcontrol/src/callcontrol/enums/DeviceRegistrationFailureCodeEnum.h"
#include "config/DeskphoneConfig.h"
#include "config/DialRules.h"
#include "config/SoftphoneConfig.h"

namespace nuv {
namespace ecc {

using namespace managerlog;

namespace {

typedef ConnectionFailureCodeEnum Conn;
typedef CallControlModeEnum Mode;

constexpr char kStaleConfigThreadName[] = "CallControlManagerImpl::staleConfigThread";

bool isUsableAddress(const std::string& address) {
  return !address.empty() && address != "0.0.0.0" && address != "127.0.0.1";
}

// A desk-phone start result: the word logged and the code returned.
struct DeskphoneStartResult {
  const char* word;
  Conn::ConnectionFailureCode code;
};

constexpr DeskphoneStartResult kDeskphoneStartResults[] = {
    {"", Conn::eNoError},
    {"UnknownFailure", Conn::eUnknownFailure},
    {"TimedOut", Conn::eDeviceRegTimedOut},
    {"DeviceAlreadyRegistered", Conn::eDeviceRegDeviceAlreadyRegistered},
    {"CouldNotConnect", Conn::eDeviceRegCouldNotConnect},
    {"NoDevicesFound", Conn::eDeviceRegNoDevicesFound},
    {"AuthentincationFailure", Conn::eDeviceRegAuthenticationFailure},
    {"SelectedDeviceNotFound", Conn::eDeviceRegSelectedDeviceNotFound},
    {"SelectedLineNotFound", Conn::eDeviceRegSelectedLineNotFound},
    {"CouldNotOpenDevice", Conn::eDeviceRegCouldNotOpenDevice},
    {"CouldNotOpenLine", Conn::eDeviceRegCouldNotOpenLine},
    {"CouldNotActivateRemoteDestination", Conn::eCouldNotActivateRemoteDestination},
    {"NoRemoteDestinationFound", Conn::eNoRemoteDestinationAvailable},
    // The server refused the desk-phone log-in for a reason other than the credentials.
    {"LoginRefused", Conn::eServerError},
};
constexpr int kDeskphoneStartResultCount =
    static_cast<int>(sizeof(kDeskphoneStartResults) / sizeof(kDeskphoneStartResults[0]));
static_assert(kDeskphoneStartResultCount == 14, "results 0 to 13");

DeskphoneStartResult deskphoneStartResult(int result) {
  if (result < 0 || result >= kDeskphoneStartResultCount) return kDeskphoneStartResults[1];
  return kDeskphoneStartResults[result];
}

Conn::ConnectionFailureCode softphoneStartResult(int result) {
  if (result == DeviceRegistrationFailureCodeEnum::eNoError) return Conn::eNoError;
  if (result == DeviceRegistrationFailureCodeEnum::eDeviceAlreadyRegistered)
    return Conn::eDeviceAlreadyRegistered;
  // A registration that got no answer in time (a silent registrar, answers that never reach
  // the device) is told apart from a start that failed outright.
  if (result == DeviceRegistrationFailureCodeEnum::eTimedOut) return Conn::eDeviceRegTimedOut;
  return Conn::eUnknownFailure;
}

std::string modeName(Mode::CallControlMode mode) { return CallControlModeEnum::toString(mode); }

}  // namespace

ConnectionFailureCodeEnum::ConnectionFailureCode CallControlManagerImpl::connect(
    CallControlModeEnum::CallControlMode mode, const std::string& deviceName,
    const std::string& lineDN, bool allowDuplicateRegistration,
    std::shared_ptr<RemoteDestination> remoteDestination) {
  NUV_LOG(api(), NUVLogLevel_Info,
          "connect(" + modeName(mode) + ", " + deviceName + ", " + lineDN + ", " +
              flag01(allowDuplicateRegistration) + ")");
  if (remoteDestination)
    NUV_LOG(api(), NUVLogLevel_Info, "Remote destination = " + remoteDestination->toString());
  resetServerRetrieval();
  Lock lock(&connectionMutex_);
  if (activeService()) {
    NUV_LOG(api(), NUVLogLevel_Error, "connect() failed - already connected! : eInvalidState");
    return Conn::eInvalidState;
  }
  if (static_cast<unsigned>(mode) >= 3u) {
    NUV_LOG(api(), NUVLogLevel_Error, "connect() failed - unsupported phone mode! : eUnsupportedPhoneMode");
    return Conn::eUnsupportedPhoneMode;
  }
  const Conn::ConnectionFailureCode rc =
      doConnect(mode, deviceName, lineDN, allowDuplicateRegistration, remoteDestination);
  if (rc != Conn::eNoError) {
    doDisconnect();
    NUV_LOG(api(), NUVLogLevel_Error,
            "connect() failed - doConnect() returned error : " + ConnectionFailureCodeEnum::toString(rc));
    return rc;
  }
  std::string device;
  std::string line;
  std::shared_ptr<RemoteDestination> destination;
  {
    std::lock_guard<std::mutex> state(stateMutex_);
    device = preferredDeviceName_;
    line = preferredLineDN_;
    destination = preferredRemoteDestination_;
  }
  notifyCallControlModeChange(callControlMode_, device, line, destination);
  NUV_LOG(api(), NUVLogLevel_Info,
          "connect() succeeded - " + modeName(mode) + ", " + deviceName + ", " + lineDN + ")");
  return Conn::eNoError;
}

ConnectionFailureCodeEnum::ConnectionFailureCode CallControlManagerImpl::switchMode(
    CallControlModeEnum::CallControlMode mode, const std::string& deviceName,
    const std::string& lineDN, bool allowDuplicateRegistration,
    std::shared_ptr<RemoteDestination> remoteDestination) {
  NUV_LOG(api(), NUVLogLevel_Info,
          "switchMode(" + modeName(mode) + ", " + deviceName + ", " + lineDN + ", " +
              flag01(allowDuplicateRegistration) + ")");
  if (remoteDestination)
    NUV_LOG(api(), NUVLogLevel_Info,
            "Remote destination name = " + remoteDestination->getName() +
                ", number = " + remoteDestination->getNumber());
  // Stops a download or authentication in progress, which holds the connection lock.
  cancelServerRetrieval();
  Lock lock(&connectionMutex_);
  if (static_cast<unsigned>(mode) >= 3u) {
    NUV_LOG(api(), NUVLogLevel_Error, "switchMode() failed - unsupported phone mode! : eUnsupportedPhoneMode");
    return Conn::eUnsupportedPhoneMode;
  }
  if (!activeService()) {
    NUV_LOG(api(), NUVLogLevel_Error, "switchMode() failed - must be connected first! : eInvalidState");
    return Conn::eInvalidState;
  }
  switchingMode_ = true;
  doDisconnect();
  switchingMode_ = false;
  resetServerRetrieval();
  const Conn::ConnectionFailureCode rc =
      doConnect(mode, deviceName, lineDN, allowDuplicateRegistration, remoteDestination);
  if (rc != Conn::eNoError) {
    doDisconnect();
    return rc;
  }
  std::string device;
  std::string line;
  std::shared_ptr<RemoteDestination> destination;
  {
    std::lock_guard<std::mutex> state(stateMutex_);
    device = preferredDeviceName_;
    line = preferredLineDN_;
    destination = preferredRemoteDestination_;
  }
  notifyCallControlModeChange(callControlMode_, device, line, destination);
  return rc;
}

bool CallControlManagerImpl::disconnect() {
  NUV_LOG(api(), NUVLogLevel_Info, "disconnect()");
  // Before the locks: a running authentication or download sees its cancel flag and its HTTP
  // request ends, so the locks come free promptly.
  cancelServerRetrieval();
  // The connection lock first: a connect holds it while it authenticates, which takes the
  // authentication lock, so taking them the other way round here could deadlock with it.
  Lock connectionLock(&connectionMutex_);
  Lock authenticationLock(&authenticationMutex_);
  resetServerRetrieval();
  if (activeService()) doDisconnect();
  return true;
}

ConnectionFailureCodeEnum::ConnectionFailureCode CallControlManagerImpl::failConnect(
    const std::string& text, ConnectionFailureCodeEnum::ConnectionFailureCode code) {
  NUV_LOG(module(), NUVLogLevel_Error, text + ConnectionFailureCodeEnum::toString(code));
  notifyConnectionStatusChange(ConnectionStatusEnum::eIdle);
  return code;
}

bool CallControlManagerImpl::hasUsableLocalAddress() {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return isUsableAddress(localIpAddress_);
}

VideoPolicyEnum::VideoPolicy CallControlManagerImpl::videoPolicyFor(CallControlModeEnum::CallControlMode mode) {
  std::lock_guard<std::mutex> lock(stateMutex_);
  // operator[] inserts usePhoneConfigSetting (0) for a missing mode.
  return videoPolicies_[mode];
}

void CallControlManagerImpl::copyH264Limits(MediaConfiguration& target, const H264Limits& limits) {
  for (const auto& entry : limits) {
    const H264Limit& l = entry.second;
    if (entry.first.first)
      target.setRxMaxH264Codec(l.type, l.level, l.maxFs, l.maxMbps, l.maxBr, l.packetizationMode,
                               l.maxRcmdNaluSize);
    else
      target.setTxMaxH264Codec(l.type, l.level, l.maxFs, l.maxMbps, l.maxBr, l.packetizationMode,
                               l.maxRcmdNaluSize);
  }
}

ConnectionFailureCodeEnum::ConnectionFailureCode CallControlManagerImpl::doConnect(
    CallControlModeEnum::CallControlMode mode, const std::string& deviceName,
    const std::string& lineDN, bool allowDuplicateRegistration,
    std::shared_ptr<RemoteDestination> remoteDestination) {
  if (!hasUsableLocalAddress())
    return failConnect("doConnect() failed - No local IP address set! : ", Conn::eNoLocalIpConfigured);
  switch (mode) {
    case Mode::eSoftPhone:
      return connectSoftphone(deviceName, lineDN, allowDuplicateRegistration, remoteDestination);
    case Mode::eDeskPhone:
    case Mode::eZarvo:
      return connectDeskphone(mode, deviceName, lineDN, remoteDestination);
    default:
      return failConnect("doConnect() failed - unsupported phone mode! : ", Conn::eUnsupportedPhoneMode);
  }
}

ConnectionFailureCodeEnum::ConnectionFailureCode CallControlManagerImpl::connectSoftphone(
    const std::string& deviceName, const std::string& lineDN, bool allowDuplicateRegistration,
    const std::shared_ptr<RemoteDestination>& remoteDestination) {
  if (!lineDN.empty())
    return failConnect("doConnect() failed - PreferredLineDN must be blank for softphone mode! : ",
                       Conn::eLineMustNotBeConfigured);
  if (remoteDestination)
    return failConnect("doConnect() failed - cannot set active remote destination in softphone mode : ",
                       Conn::eRemoteDestinationMustNotBeConfigured);
  notifyConnectionStatusChange(ConnectionStatusEnum::eRegistering);

  std::string chosen;
  Conn::ConnectionFailureCode rc = authenticateAndDetermineCorrectSoftphoneDeviceToUse(deviceName, chosen);
  if (rc == Conn::eNoError) rc = fetchDeviceConfigUpdatingPhoneInfo(chosen);
  if (rc != Conn::eNoError) {
    notifyConnectionStatusChange(ConnectionStatusEnum::eIdle);
    NUV_LOG(module(), NUVLogLevel_Error, "doConnect() failed : " + ConnectionFailureCodeEnum::toString(rc));
    return rc;
  }
  const std::shared_ptr<PhoneInfo> info = getPhoneInfo(chosen);
  if (!info || info->getConfigStatus() == PhoneConfigStatusEnum::eNoConfig)
    return failConnect("doConnect() failed - could not obtain a device config! : ", Conn::eUnknownFailure);

  fetchDialRules();
  {
    auto thread = std::make_shared<WorkerThread>(kStaleConfigThreadName);
    std::shared_ptr<WorkerThread> previous;
    {
      Lock lock(&staleConfigThreadMutex_);
      previous.swap(staleConfigThread_);
      staleConfigThread_ = thread;
    }
  }
  const VideoPolicyEnum::VideoPolicy policy = videoPolicyFor(Mode::eSoftPhone);

  // What the new service starts from: a copy of the media policy and settings, taken at once.
  MediaConfiguration media;
  H264Limits limits;
  MediaProvider* provider;
  std::shared_ptr<BfcpManager> bfcp;
  cc_sdp_direction_t videoPreference;
  std::string mac;
  std::vector<cc_debug_category_e> categories;
  CC_BandwidthHelper* bandwidth;
  nuv::idm::CapiLoadHelper* capi;
  bool presentation;
  std::string ip;
  std::string gateway;
  std::shared_ptr<DialRules> appRules;
  std::shared_ptr<DialRules> dirRules;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    preferredDeviceName_ = info->getName();
    preferredLineDN_ = lineDN;
    media = *this;
    limits = h264Limits_;
    provider = mediaProvider_;
    bfcp = bfcpManager_;
    videoPreference = defaultVideoPreference_;
    mac = macAddress_;
    categories = tovakLoggingCategories_;
    bandwidth = bandwidthHelper_;
    capi = capiLoadHelper_;
    presentation = presentationEnabled_;
    ip = localIpAddress_;
    gateway = defaultGateway_;
    appRules = applicationDialRules_;
    dirRules = directoryLookupDialRules_;
  }

  std::shared_ptr<CallControlServiceFactory> factory = CallControlServiceFactory::installed();
  std::shared_ptr<CC_TOVAKService> service;
  if (factory)
    service = factory->createTOVAKService(provider, bfcp, videoPreference, policy,
                                          media.getFlowGridEnabled(), media.getFlowGridClientModel(),
                                          media.getFlowGridClientVersion(), mac);
  if (!service)
    return failConnect("doConnect() failed - no softphone service could be made! : ", Conn::eUnknownFailure);
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    tovakService_ = service;
    activeService_ = service;
  }

  service->setConfig(info->getConfig(), info->getConfigStatus());
  service->setDeviceName(info->getName());
  service->setLoggingCategories(categories);
  const MediaConfiguration::PortRange audioPorts = media.getAudioCallPortRange();
  const MediaConfiguration::PortRange videoPorts = media.getVideoCallVideoPortRange();
  const MediaConfiguration::PortRange videoAudioPorts = media.getVideoCallAudioPortRange();
  service->setAudioCallPortRange(audioPorts.first, audioPorts.second);
  service->setVideoCallPortRange(videoPorts.first, videoPorts.second, videoAudioPorts.first,
                                 videoAudioPorts.second);
  MediaConfiguration& target = service->getMediaConfiguration();
  target.setFastNetworkAdaptationPolicy(media.getFastNetworkAdaptationPolicy(),
                                        media.getFastNetworkAdaptationBandwidth());
  target.setMoveAudioPortOnVideoCallPolicy(media.getMoveAudioPortOnVideoCallPolicy());
  service->setBandwidthHelper(bandwidth);
  service->setCapiLoadHelper(capi);
  service->setPresentationPreference(presentation);
  service->setDefaultTxMaxBandwidth(media.getDefaultTxMaxBandwidth());
  service->setDefaultRxMaxBandwidth(media.getDefaultRxMaxBandwidth());
  const std::pair<unsigned, unsigned> aspect = media.getPreferredAspectRatio();
  target.setPreferredAspectRatio(aspect.first, aspect.second);
  target.setDscpEnabled(media.getDscpEnabled());
  const std::vector<Resolution> mainWhitelist = media.getTxResolutionWhitelistMain();
  if (!mainWhitelist.empty()) target.setTxResolutionWhitelistMain(mainWhitelist);
  const std::vector<Resolution> presentationWhitelist = media.getTxResolutionWhitelistPresentation();
  if (!presentationWhitelist.empty()) target.setTxResolutionWhitelistPresentation(presentationWhitelist);
  target.setMediaCodecWhitelist(media.getMediaCodecWhitelist());
  copyH264Limits(target, limits);

  service->setRegistrationType(allowDuplicateRegistration ? CC_REG_TYPE_DUPLICATE : CC_REG_TYPE_GRACEFUL);
  service->addCC_Observer(this);
  service->init();
  service->setLocalAddressAndGateway(ip, gateway);
  service->setMacAddress();
  if (appRules && appRules->areRulesValid()) service->setApplicationDialRules(appRules);
  if (dirRules && dirRules->areRulesValid()) service->setDirectoryLookupRules(dirRules);
  // Registered before start(), so that the service's reports during start-up reach the host.
  service->addMedia_Observer(this);
  service->addPhone_Observer(this);
  service->addConnectionStatusObserver(this);

  const Conn::ConnectionFailureCode started = softphoneStartResult(service->start());
  if (started != Conn::eNoError) return failConnect("doConnect() returnCode : ", started);
  callControlMode_ = Mode::eSoftPhone;
  return Conn::eNoError;
}

ConnectionFailureCodeEnum::ConnectionFailureCode CallControlManagerImpl::connectDeskphone(
    CallControlModeEnum::CallControlMode mode, const std::string& deviceName,
    const std::string& lineDN, const std::shared_ptr<RemoteDestination>& remoteDestination) {
  bool noServers;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    noServers = ctiServers_.empty() && !ctiLoadBalancingMode_;
  }
  if (noServers)
    return failConnect("doConnect() failed - CTI Servers not specified! : ", Conn::eNoCtiServersConfigured);
  std::shared_ptr<CredentialsHelper> credentials = credentialsHelper();
  if (!credentials || !credentials->hasUsername())
    return failConnect("doConnect() failed - credentials not specified! : ", Conn::eNoCredentialsConfigured);
  if (mode == Mode::eDeskPhone && remoteDestination)
    return failConnect("doConnect() failed - cannot set active remote destination in deskphone mode : ",
                       Conn::eRemoteDestinationMustNotBeConfigured);
  const std::vector<std::string> servers = getCTIServersToUse(deviceName);
  if (servers.empty())
    return failConnect("doConnect() failed - Load Balancing failed and default CTI Servers not specified! : ",
                       Conn::eNoCtiServersConfigured);

  fetchDialRules();
  const VideoPolicyEnum::VideoPolicy policy = videoPolicyFor(Mode::eDeskPhone);

  MediaConfiguration media;
  H264Limits limits;
  MediaProvider* provider;
  cc_sdp_direction_t videoPreference;
  std::shared_ptr<HttpSsoHelper> sso;
  bool multiCluster;
  std::string tavri;
  CC_BandwidthHelper* bandwidth;
  std::shared_ptr<DialRules> appRules;
  std::shared_ptr<DialRules> dirRules;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    preferredDeviceName_ = deviceName;
    preferredLineDN_ = lineDN;
    preferredRemoteDestination_ = remoteDestination;
    media = *this;
    limits = h264Limits_;
    provider = mediaProvider_;
    videoPreference = defaultVideoPreference_;
    sso = httpSsoHelper_;
    multiCluster = multiClusterMode_;
    tavri = tavriConnectedDevice_;
    bandwidth = bandwidthHelper_;
    appRules = applicationDialRules_;
    dirRules = directoryLookupDialRules_;
  }

  std::shared_ptr<CallControlServiceFactory> factory = CallControlServiceFactory::installed();
  std::shared_ptr<CC_DPService> service;
  if (factory) service = factory->createDPService(provider, videoPreference, policy);
  if (!service)
    return failConnect("doConnect() failed - no deskphone service could be made! : ", Conn::eUnknownFailure);
  service->setHelper(this);
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    dpService_ = service;
    activeService_ = service;
  }
  service->init();

  service->setServers(servers);
  service->setCredentials(credentials);
  service->setHttpSsoHelper(sso);
  service->setMultiClusterMode(multiCluster);
  service->setPreferredDevice(deviceName);
  service->setPreferredLine(lineDN);
  service->setTavriConnectedDevice(tavri);
  MediaConfiguration& target = service->getMediaConfiguration();
  target.setDefaultTxMaxBandwidth(media.getDefaultTxMaxBandwidth());
  target.setDefaultRxMaxBandwidth(media.getDefaultRxMaxBandwidth());
  const MediaConfiguration::PortRange videoPorts = media.getVideoCallVideoPortRange();
  const MediaConfiguration::PortRange videoAudioPorts = media.getVideoCallAudioPortRange();
  target.setVideoCallPortRange(videoPorts.first, videoPorts.second, videoAudioPorts.first,
                               videoAudioPorts.second);
  target.setFastNetworkAdaptationPolicy(media.getFastNetworkAdaptationPolicy(),
                                        media.getFastNetworkAdaptationBandwidth());
  service->setBandwidthHelper(bandwidth);
  target.setFlowGridEnabled(media.getFlowGridEnabled());
  target.setFlowGridClient(media.getFlowGridClientModel(), media.getFlowGridClientVersion());
  const std::pair<unsigned, unsigned> aspect = media.getPreferredAspectRatio();
  target.setPreferredAspectRatio(aspect.first, aspect.second);
  const std::vector<Resolution> mainWhitelist = media.getTxResolutionWhitelistMain();
  if (!mainWhitelist.empty()) target.setTxResolutionWhitelistMain(mainWhitelist);
  const std::vector<Resolution> presentationWhitelist = media.getTxResolutionWhitelistPresentation();
  if (!presentationWhitelist.empty()) target.setTxResolutionWhitelistPresentation(presentationWhitelist);
  target.setDscpEnabled(media.getDscpEnabled());
  target.setMediaCodecWhitelist(media.getMediaCodecWhitelist());
  copyH264Limits(target, limits);

  if (remoteDestination)
    service->setActiveRemoteDestination(remoteDestination->getName(), remoteDestination->getNumber());
  service->setZarvoMode(mode == Mode::eZarvo);
  service->setNetworkAvailable(hasUsableLocalAddress());
  if (appRules && appRules->areRulesValid()) service->setApplicationDialRules(appRules);
  if (dirRules && dirRules->areRulesValid()) service->setDirectoryLookupRules(dirRules);
  service->addCC_Observer(this);
  service->addPhone_Observer(this);
  service->addConnectionStatusObserver(this);

  bool cancelled;
  {
    // A cancel that comes after this point reaches the service through cancelServerRetrieval.
    Lock lock(&configRetrievalMutex_);
    cancelled = configRetrievalCancelled_;
    if (!cancelled) service->setCancelRequested(false);
  }
  const DeskphoneStartResult started = deskphoneStartResult(cancelled ? 1 : service->start());
  if (started.code != Conn::eNoError) {
    NUV_LOG(module(), NUVLogLevel_Error, std::string("doConnect() returnCode : ") + started.word);
    return failConnect("doConnect() returnCode : ", started.code);
  }
  const std::string lastServer = service->getLastSuccessfulServer();
  std::shared_ptr<RemoteDestination> activated;
  if (mode == Mode::eZarvo)
    activated = RemoteDestination::create(service->getActiveRemoteDestinationName(),
                                          service->getActiveRemoteDestinationNumber());
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    lastCtiServerUsed_ = lastServer;
    if (mode == Mode::eZarvo) preferredRemoteDestination_ = activated;
  }
  callControlMode_ = mode;
  return Conn::eNoError;
}

bool CallControlManagerImpl::doDisconnect() {
  NUV_LOG(module(), NUVLogLevel_Info, "--->");
  std::shared_ptr<WorkerThread> staleThread;
  {
    Lock lock(&staleConfigThreadMutex_);
    staleThread.swap(staleConfigThread_);
  }
  // Joined outside the mutex: its work item takes the mutex too.
  staleThread.reset();

  const Mode::CallControlMode oldMode = callControlMode_.exchange(Mode::eNoMode);
  std::shared_ptr<CC_Service> service;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    preferredDeviceName_.clear();
    preferredLineDN_.clear();
    preferredRemoteDestination_.reset();
    service = activeService_;
  }
  if (service) {
    service->stop();
    service->destroy();
    service->removeCC_Observer(this);
    service->removePhone_Observer(this);
    {
      std::lock_guard<std::mutex> lock(stateMutex_);
      activeService_.reset();
      tovakService_.reset();
      dpService_.reset();
    }
  }
  if (oldMode != Mode::eNoMode)
    notifyCallControlModeChange(Mode::eNoMode, "", "", std::shared_ptr<RemoteDestination>());
  if (service) notifyConnectionStatusChange(ConnectionStatusEnum::eIdle);
  NUV_LOG(module(), NUVLogLevel_Info, "<---");
  return true;
}

std::vector<std::string> CallControlManagerImpl::getCTIServersToUse(const std::string& deviceName) {
  bool loadBalancing;
  std::vector<std::string> defaults;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    loadBalancing = ctiLoadBalancingMode_;
    defaults = ctiServers_;
  }
  if (!loadBalancing) {
    if (NUVLog_isDebugEnabled(module())) NUV_LOG(module(), NUVLogLevel_Debug, "Using default set of CTI servers");
    return defaults;
  }

  if (!deviceName.empty()) {
    std::string text;
    const std::shared_ptr<PhoneInfo> cached = getPhoneInfo(deviceName);
    if (cached && cached->getConfigStatus() != PhoneConfigStatusEnum::eNoConfig) {
      text = cached->getConfig();
    } else {
      const DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode rc =
          doFetchDeskphoneConfig(deviceName, text);
      NUV_LOG(module(), NUVLogLevel_Info,
              "Fetch DeskPhone Device Config result=" + DeviceRetrievalFailureCodeType::toString(rc));
      if (rc == DeviceRetrievalFailureCodeType::eNoError) setDeviceConfig(deviceName, text);
    }
    DeskphoneConfig config;
    if (!text.empty() && config.parse(text) && !config.getCorvaneAddresses().empty()) {
      const std::vector<std::string> servers = config.getCorvaneAddresses();
      NUV_LOG(module(), NUVLogLevel_Info, "Obtained CTI servers from deskphone config (" + toString(servers) + ")");
      return servers;
    }
  }

  std::string softphone;
  {
    Lock lock(&phoneInfoMutex_);
    for (const auto& entry : phoneInfoMap_) {
      if (entry.second->isSoftPhone()) {
        softphone = entry.first;
        break;
      }
    }
  }
  if (!softphone.empty()) {
    std::string text;
    const std::shared_ptr<PhoneInfo> cached = getPhoneInfo(softphone);
    if (cached && cached->getConfigStatus() != PhoneConfigStatusEnum::eNoConfig) {
      text = cached->getConfig();
    } else {
      const DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode rc = doFetchSoftphoneConfig(softphone);
      NUV_LOG(module(), NUVLogLevel_Info,
              "Fetch SoftPhone Device Config result=" + DeviceRetrievalFailureCodeType::toString(rc));
      if (rc == DeviceRetrievalFailureCodeType::eNoError) {
        const std::shared_ptr<PhoneInfo> fetched = getPhoneInfo(softphone);
        if (fetched) text = fetched->getConfig();
      }
    }
    SoftphoneConfig config;
    if (!text.empty() && config.parse(text) && !config.getCorvaneAddresses().empty()) {
      const std::vector<std::string> servers = config.getCorvaneAddresses();
      NUV_LOG(module(), NUVLogLevel_Info, "Obtained CTI servers from softphone config (" + toString(servers) + ")");
      return servers;
    }
  }
  NUV_LOG(module(), NUVLogLevel_Warning, "Using default set of CTI servers, even though load balancing is enabled");
  return defaults;
}

}  // namespace ecc
}  // namespace nuv
