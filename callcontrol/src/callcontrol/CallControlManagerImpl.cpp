// Creation, state and teardown of the call-control manager: the single-instance factory, the
// constructor with the default media provider and its controls, destroy() and the destructor,
// the observer registries, the version report and the first configuration setters.

#include "callcontrol/src/callcontrol/CallControlManagerImpl.h"

#include "callcontrol/src/callcontrol/CC_DPService.h"
#include "callcontrol/src/callcontrol/CC_TOVAKService.h"
#include "callcontrol/src/callcontrol/CallControlServiceFactory.h"
#include "callcontrol/src/callcontrol/ManagerLog.h"
#include "callcontrol/src/callcontrol/VersionDetails.h"
#include "callcontrol/src/callcontrol/enums/ccapi_names.h"
#include "callcontrol/src/common/HttpHelperFactory.h"
#include "config/CredentialsHelperImpl.h"
#include "media/src/media/contract/AudioControlWrap.h"
#include "media/src/media/contract/DefaultMediaProvider.h"
#include "media/src/media/model/PresentationControlWrapper.h"
#include "media/src/media/model/RingerWrapper.h"
#include "media/src/media/model/VideoControlWrapper.h"

namespace nuv {
namespace ecc {

using namespace managerlog;

namespace {

// The SIP stack's source revision and the portability layer this build runs on, for the
// version report.
constexpr int kStackRevision = 3377;
constexpr char kPortabilityVersion[] = "Sprocall POSIX platform layer 1.0";

// Default maximum bandwidths of new calls, in bit/s.
constexpr int kDefaultMaxBandwidth = 4000000;

::Mutex& instanceMutex() {
  static ::Mutex mutex;
  return mutex;
}

// Under instanceMutex. The manager create made last (never kept alive by this), and how many
// managers exist from construction until their destructor has returned: a new manager is
// refused until the previous one is completely torn down, so two never overlap.
std::weak_ptr<CallControlManager> liveInstance;
int managersAlive = 0;

}  // namespace

std::shared_ptr<CallControlManager> CallControlManager::create(MediaProvider* provider) {
  Lock lock(&instanceMutex());
  if (managersAlive > 0 || liveInstance.lock()) {
    NUV_LOG(api(), NUVLogLevel_Error, "Cannot create() CallControlManager - one already exists!");
    return std::shared_ptr<CallControlManager>();
  }
  // An exception from the constructor passes on; nothing has been recorded yet.
  CallControlManagerImpl* impl = new CallControlManagerImpl(provider);
  ++managersAlive;
  std::shared_ptr<CallControlManager> manager(impl, [](CallControlManager* dying) {
    delete dying;
    Lock teardownDone(&instanceMutex());
    --managersAlive;
  });
  liveInstance = manager;
  return manager;
}

CallControlManagerImpl::CallControlManagerImpl(MediaProvider* provider)
    : mediaProvider_(provider), httpHelper_(HttpHelperFactory::make()) {
  NUV_LOG(module(), NUVLogLevel_Info, "--->");
  MediaConfiguration::setDefaultRxMaxBandwidth(kDefaultMaxBandwidth);
  MediaConfiguration::setDefaultTxMaxBandwidth(kDefaultMaxBandwidth);
  MediaConfiguration::setDscpEnabled(true);
  videoPolicies_[CallControlModeEnum::eSoftPhone] = VideoPolicyEnum::usePhoneConfigSetting;
  videoPolicies_[CallControlModeEnum::eDeskPhone] = VideoPolicyEnum::usePhoneConfigSetting;
  videoPolicies_[CallControlModeEnum::eZarvo] = VideoPolicyEnum::usePhoneConfigSetting;

  eventQueue_ = std::make_shared<EventQueue>(this);

  if (provider == nullptr) {
    // The provider may already queue events while it is made; the worker takes them.
    std::shared_ptr<CallControlServiceFactory> factory = CallControlServiceFactory::installed();
    std::shared_ptr<DefaultMediaProvider> created =
        factory ? factory->createDefaultMediaProvider(eventQueue_) : std::shared_ptr<DefaultMediaProvider>();
    if (created) {
      std::shared_ptr<AudioControlWrap> audio = created->getAudioControl();
      auto video = std::make_shared<VideoControlWrapper>(created->getVideoControl());
      auto ringer = std::make_shared<RingerWrapper>(created->getRingerPtr());
      auto presentation = std::make_shared<PresentationControlWrapper>(created->getPresentationControl());
      std::shared_ptr<BfcpManager> bfcp = created->getBfcpManager();
      std::lock_guard<std::mutex> lock(stateMutex_);
      defaultMediaProvider_ = created;
      mediaProvider_ = created.get();
      audioControl_ = audio;
      videoControl_ = video;
      ringer_ = ringer;
      presentationControl_ = presentation;
      bfcpManager_ = bfcp;
    } else {
      NUV_LOG(module(), NUVLogLevel_Error,
              "DefaultMediaProvider::create() failed to create a MediaProvider. No MediaProvider available.");
    }
  }

  const std::vector<MediaCodec::MediaCodecType> supported = getSupportedMediaCodecs();
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    MediaConfiguration::setMediaCodecWhitelist(supported);
  }
  logVersionInfo();
  NUV_LOG(module(), NUVLogLevel_Info, "<---");
}

CallControlManagerImpl::~CallControlManagerImpl() {
  NUV_LOG(module(), NUVLogLevel_Info, "--->");
  // A download still running (the stale-configuration thread's, when the host did not
  // disconnect) is told to stop, then destroy() ends that thread, and only then does the HTTP
  // client it uses go.
  cancelServerRetrieval();
  destroy();
  httpHelper_.reset();
  NUV_LOG(module(), NUVLogLevel_Info, "<---");
  // The members go in reverse order: the event queue, then the worker thread (joined after the
  // items it holds have run), the phone records, services, retrievers, media wrappers, and
  // last the observer registries.
}

bool CallControlManagerImpl::destroy() {
  NUV_LOG(module(), NUVLogLevel_Info, "--->");
  {
    Lock lock(&connectionMutex_);
    doDisconnect();
  }

  std::shared_ptr<AudioControlWrap> audio;
  std::shared_ptr<VideoControlWrapper> video;
  std::shared_ptr<RingerWrapper> ringer;
  std::shared_ptr<PresentationControlWrapper> presentation;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    audio = audioControl_;
    video = videoControl_;
    ringer = ringer_;
    presentation = presentationControl_;
  }
  // The host's copies of the controls stop reaching the media stack.
  if (audio) audio->destroy();
  if (video) video->destroy();
  if (ringer) ringer->destroy();
  if (presentation) presentation->destroy();

  std::shared_ptr<DefaultMediaProvider> provider;
  std::shared_ptr<BfcpManager> bfcp;
  std::shared_ptr<HttpSsoHelper> sso;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    mediaProvider_ = nullptr;
    provider.swap(defaultMediaProvider_);
    bfcp.swap(bfcpManager_);
    sso.swap(httpSsoHelper_);
  }
  // Released outside the lock, in this order: the provider may be destroyed here.
  provider.reset();
  bfcp.reset();
  sso.reset();
  NUV_LOG(module(), NUVLogLevel_Info, "<---");
  return true;
}

void CallControlManagerImpl::logVersionInfo() {
  NUV_LOG(module(), NUVLogLevel_Info,
          "#### Enhanced Call Control Version: " + VersionDetails::getVersionDetails()->toString());
  NUV_LOG(module(), NUVLogLevel_Info, "### TOVAK SVN revision: " + std::to_string(kStackRevision));
  NUV_LOG(module(), NUVLogLevel_Info, std::string("### NUV2G Portability Version: ") + kPortabilityVersion);
  std::shared_ptr<DefaultMediaProvider> provider;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    provider = defaultMediaProvider_;
  }
  if (provider)
    NUV_LOG(module(), NUVLogLevel_Info, "### Media Provider Version: " + provider->getVersionString());
}

// ---- Observer registries ----

void CallControlManagerImpl::addCC_Observer(CC_Observer* observer) {
  ccObservers_.addObserver(observer, "CC_Observer");
}
void CallControlManagerImpl::removeCC_Observer(CC_Observer* observer) {
  ccObservers_.removeObserver(observer, "CC_Observer");
}
void CallControlManagerImpl::addECC_Observer(ECC_Observer* observer) {
  eccObservers_.addObserver(observer, "ECC_Observer");
}
void CallControlManagerImpl::removeECC_Observer(ECC_Observer* observer) {
  eccObservers_.removeObserver(observer, "ECC_Observer");
}
void CallControlManagerImpl::addConnectionStatusObserver(ConnectionStatusObserver* observer) {
  connectionStatusObservers_.addObserver(observer, "ConnectionStatusObserver");
}
void CallControlManagerImpl::removeConnectionStatusObserver(ConnectionStatusObserver* observer) {
  connectionStatusObservers_.removeObserver(observer, "ConnectionStatusObserver");
}
void CallControlManagerImpl::addMedia_Observer(Media_Observer* observer) {
  mediaObservers_.addObserver(observer, "Media_Observer");
}
void CallControlManagerImpl::removeMedia_Observer(Media_Observer* observer) {
  mediaObservers_.removeObserver(observer, "Media_Observer");
}
void CallControlManagerImpl::addPhone_Observer(Phone_Observer* observer) {
  phoneObservers_.addObserver(observer, "Phone_Observer");
}
void CallControlManagerImpl::removePhone_Observer(Phone_Observer* observer) {
  phoneObservers_.removeObserver(observer, "Phone_Observer");
}

// ---- Configuration setters ----

void CallControlManagerImpl::setDeviceListRetrievalProtocol(
    DeviceListRetrievalProtocolEnum::DeviceListRetrievalProtocol protocol) {
  NUV_LOG(api(), NUVLogLevel_Info,
          "setDeviceListRetrievalProtocol(" + DeviceListRetrievalProtocolEnum::toString(protocol) + ")");
  std::lock_guard<std::mutex> lock(stateMutex_);
  deviceListRetrievalProtocol_ = protocol;
}

void CallControlManagerImpl::setFileRetrievalProtocol(
    FileRetrievalProtocolEnum::FileRetrievalProtocol protocol) {
  NUV_LOG(api(), NUVLogLevel_Info,
          "setFileRetrievalProtocol(" + FileRetrievalProtocolEnum::toString(protocol) + ")");
  // Every download hands this value to its retriever before it starts, so the retrievers are
  // not touched here: one may be in use by a download on another thread.
  std::lock_guard<std::mutex> lock(stateMutex_);
  fileRetrievalProtocol_ = protocol;
}

bool CallControlManagerImpl::setTOVAKLoggingCategories(
    const std::vector<cc_debug_category_e>& categories) {
  std::string names;
  for (size_t i = 0; i < categories.size(); ++i) {
    if (i != 0) names += ", ";
    const char* name = debug_category_getname(categories[i]);
    names += name != nullptr ? name : "";
  }
  NUV_LOG(api(), NUVLogLevel_Info, "setTOVAKLoggingCategories(" + names + ")");
  std::shared_ptr<CC_TOVAKService> service;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    tovakLoggingCategories_ = categories;
    service = tovakService_;
  }
  if (service) service->setLoggingCategories(categories);
  return true;
}

void CallControlManagerImpl::setAuthenticationPolicy(
    AuthenticationCertificateLevelType::AuthenticationCertificateLevel level) {
  NUV_LOG(api(), NUVLogLevel_Info,
          "setAuthenticationPolicy(" + AuthenticationCertificateLevelType::toString(level) + ")");
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    authenticationPolicy_ = level;
  }
  if (httpHelper_) httpHelper_->setAuthenticationPolicy(level);
}

void CallControlManagerImpl::setAuthenticationCredentials(const std::string& username,
                                                          const std::string& password) {
  NUV_LOG(api(), NUVLogLevel_Info, "setAuthenticationCredentials()");
  std::shared_ptr<CredentialsHelper> own;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (!credentialsHelper_) {
      credentialsHelper_ = std::make_shared<CredentialsHelperImpl>(username, password);
      ownCredentialsHelper_ = true;
      return;
    }
    // A helper the host lent is the host's to change.
    if (!ownCredentialsHelper_) return;
    own = credentialsHelper_;
  }
  static_cast<CredentialsHelperImpl*>(own.get())->setCredentials(username, password);
  // Records and dial rules found for the previous user are not this user's.
  clearCache();
}

// ---- Small locked reads ----

std::shared_ptr<CC_Service> CallControlManagerImpl::activeService() {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return activeService_;
}

std::shared_ptr<CC_TOVAKService> CallControlManagerImpl::tovakService() {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return tovakService_;
}

std::shared_ptr<CC_DPService> CallControlManagerImpl::dpService() {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return dpService_;
}

std::shared_ptr<CredentialsHelper> CallControlManagerImpl::credentialsHelper() {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return credentialsHelper_;
}

}  // namespace ecc
}  // namespace nuv
