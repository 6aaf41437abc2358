// The device configuration exchange with the stack: the stack asks (configFetchReq), the
// service answers each configuration once, from its own configuration thread, after parsing
// it and applying what the host side needs (voicemail pilot, port ranges, camera).

#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>

#include "callcontrol/src/common/thread/WorkItem.h"
#include "config/SoftphoneConfig.h"
#include "media/src/media/contract/AudioTermination.h"
#include "media/src/media/contract/MediaProvider.h"
#include "media/src/media/contract/VideoTermination.h"
#include "sipstack/ccapp/ccapi_config.h"
#include "sipstack/ccapp/ccapi_device.h"
#include "softphonewrapper/CC_TOVAKService.h"
#include "softphonewrapper/TOVAKLog.h"

namespace nuv {
namespace ecc {
namespace softphone {

namespace {

constexpr int kConfigIsText = 1;

/// One queued configuration answer for the device handle that asked.
class ConfigResponseWorkItem : public WorkItem {
 public:
  ConfigResponseWorkItem(int deviceHandle, CC_TOVAKService* service) : deviceHandle_(deviceHandle), service_(service) {}
  void run() override {
    if (service_) service_->onConfigResponseWorkItem(deviceHandle_);
  }

 private:
  int deviceHandle_;
  CC_TOVAKService* service_;
};

// The configuration holds the line passwords: a parser complaint names only where and what
// went wrong, never the text around it.
#if LIBXML_VERSION >= 21200
void logXmlErrorPosition(void*, const xmlError* error) {
#else
void logXmlErrorPosition(void*, xmlErrorPtr error) {
#endif
  if (!error) return;
  SP_LOG(svcLog(), error->level == XML_ERR_WARNING ? NUVLogLevel_Warning : NUVLogLevel_Error,
         "XML error " << error->code << " (domain " << error->domain << ") at line " << error->line << ", column "
                      << error->int2);
}

}  // namespace

void CC_TOVAKService::setConfig(const std::string& xml, PhoneConfigStatusEnum::PhoneConfigStatus status) {
  bool first;
  int deviceHandle;
  {
    ::Lock lock(&configMutex);
    first = configState.load() == 0;
    xmlConfig = xml;
    configState = 1;
    configStatus = status;
    deviceHandle = pendingConfigDeviceHandle.load();
  }
  if (first) return;  // the stack has not asked yet: the answer waits for its request
  SP_LOG(svcLog(), NUVLogLevel_Info, "Have fresh Config for: " << deviceName);
  queueConfigResponse(deviceHandle, "configResponseThread stopped. TOVAK must be shut (or shutting) down.");
}

void CC_TOVAKService::queueConfigResponse(int deviceHandle, const char* stoppedMessage) {
  ::Lock lock(&workerMutex);
  if (configResponseThread) {
    configResponseThread->enqueue(std::make_shared<ConfigResponseWorkItem>(deviceHandle, this));
  } else {
    SP_LOG(svcLog(), NUVLogLevel_Debug, stoppedMessage);
  }
}

void CC_TOVAKService::onConfigCtlFetchReq(int deviceHandle) {
  SP_LOG(svcLog(), NUVLogLevel_Debug, "Need Config for: " << deviceName);
  if (bStopping) {
    SP_LOG(svcLog(), NUVLogLevel_Debug, "TOVAK is shutting down. Ignoring onConfigCtlFetchReq() request.");
    return;
  }
  // Each configuration is answered once: asked again, it is stale until the manager hands
  // in a new one, which then goes to this handle. Decided under the lock, so that a
  // configuration handed in meanwhile is neither marked stale nor sent to an old handle.
  bool fresh;
  {
    ::Lock lock(&configMutex);
    fresh = configState.load() == 1;
    if (!fresh) {
      configState = 3;
      configStatus = PhoneConfigStatusEnum::eStaleConfig;
      pendingConfigDeviceHandle = deviceHandle;
    }
  }
  if (fresh) {
    SP_LOG(svcLog(), NUVLogLevel_Info, "Have fresh Config for: " << deviceName);
    queueConfigResponse(deviceHandle, "configResponseThread stopped. Ignoring onConfigCtlFetchReq() request.");
    return;
  }
  SP_LOG(svcLog(), NUVLogLevel_Info, "No fresh Fetched Config for: " << deviceName);
  if (std::shared_ptr<PhoneInfo> phone = getPhoneInfo(deviceName))
    notifyPhoneEventObservers(PhoneEventType::eUpdated, phone);
}

void CC_TOVAKService::onConfigResponseWorkItem(int deviceHandle) {
  if (configState.load() != 1) return;
  if (bStopping) {
    SP_LOG(svcLog(), NUVLogLevel_Debug, "TOVAK is shutting down. Ignoring onConfigResponseWorkItem() request.");
    return;
  }
  SP_LOG(svcLog(), NUVLogLevel_Info, "Parsing the new config file, applying and storing settings.");
  parseConfigAndApplySettings();
  ::Lock lock(&configMutex);
  if (bStopping) return;  // stopped while the settings were applied
  // Answered before the stack can ask again: its next request must find this one used.
  configState = 2;
  xmlSetStructuredErrorFunc(nullptr, logXmlErrorPosition);
  CCAPI_Config_response(deviceHandle, xmlConfig.c_str(), kConfigIsText);
}

bool CC_TOVAKService::parseConfigAndApplySettings() {
  SoftphoneConfig config;
  {
    ::Lock lock(&configMutex);
    if (xmlConfig.empty()) {
      SP_LOG(svcLog(), NUVLogLevel_Error, "xmlConfig is blank.");
      return false;
    }
    if (deviceName.empty()) {
      SP_LOG(svcLog(), NUVLogLevel_Error, "deviceName is blank.");
      return false;
    }
    xmlSetStructuredErrorFunc(nullptr, logXmlErrorPosition);
    if (!config.parse(xmlConfig)) return false;
  }
  if (!isValidConfig(config)) return false;
  {
    std::lock_guard<std::mutex> lock(settingsMutex);
    voicemailPilotNumber = config.getFirstVoicemailPilotNumber();
  }
  applyAudioVideoConfigSettings(config);
  CCAPI_Device_enableCamera(CCAPI_Device_getDeviceID(), isCameraAvailable() ? TRUE : FALSE);
  return true;
}

bool CC_TOVAKService::isValidConfig(SoftphoneConfig& config) {
  if (!config.isValidConfig()) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "validateConfig() failed, SoftphoneConfig.isValidConfig() returned false.");
    return false;
  }
  if (!isValidMediaPortRange(config.getMediaStartPort(), config.getMediaEndPort())) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "validateConfig() failed, isValidMediaPortRange() returned false.");
    return false;
  }
  if (!isValidDSCPValue(config.getDSCPAudio())) {
    SP_LOG(svcLog(), NUVLogLevel_Error,
           "validateConfig() failed, phone config contained invalid value for DSCP for Audio.");
    return false;
  }
  if (!isValidDSCPValue(static_cast<int>(config.getDSCPVideo()))) {
    SP_LOG(svcLog(), NUVLogLevel_Error,
           "validateConfig() failed, phone config contained invalid value for DSCP for Video.");
    return false;
  }
  return true;
}

bool CC_TOVAKService::splitMediaPortRange(int start, int end, int& bottom, int& mid, int& top) {
  const int low = start < end ? start : end;
  const int high = start < end ? end : start;
  bottom = low + (low & 1);        // RTP on even ports
  top = (high & 1) ? high : high - 1;  // RTCP on odd ones
  const int span = top - bottom;
  // Two port pairs (a span of 3) would leave the video half empty: it takes at least three.
  if (span <= 3) return false;
  const int half = (span + 1) / 2;
  mid = bottom + half;
  if ((bottom + half + 1) % 2 == 1) mid = bottom + half + 1;
  return true;
}

void CC_TOVAKService::applyAudioVideoConfigSettings(SoftphoneConfig& config) {
  int bottom = 0;
  int mid = 0;
  int top = 0;
  if (!splitMediaPortRange(config.getMediaStartPort(), config.getMediaEndPort(), bottom, mid, top)) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "Not enough free ports");
    return;
  }
  if (MediaProvider* provider = getMediaProvider()) {
    if (AudioTermination* audio = provider->getAudioTermination()) audio->setPortRange(bottom, mid);
    if (VideoTermination* video = provider->getVideoTermination()) video->setPortRange(mid + 1, top);
  }
  std::lock_guard<std::mutex> lock(portRangeMutex);
  if (audioCallStart == 0 || audioCallEnd == 0) {
    SP_LOG(svcLog(), NUVLogLevel_Info, "Using Audio Call Port Range from the Phone config");
    MediaConfiguration::setAudioCallPortRange(static_cast<unsigned short>(bottom), static_cast<unsigned short>(mid));
  }
  if (videoCallVideoStart == 0 || videoCallVideoEnd == 0 || videoCallAudioStart == 0 || videoCallAudioEnd == 0) {
    SP_LOG(svcLog(), NUVLogLevel_Info, "Using Video Call Port Range from the Phone config");
    const unsigned short videoBottom = static_cast<unsigned short>(mid + 1);
    const unsigned short videoTop = static_cast<unsigned short>(top);
    MediaConfiguration::setVideoCallPortRange(videoBottom, videoTop, videoBottom, videoTop);
  }
}

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
