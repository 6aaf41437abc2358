// Server byte streams through the provider into the desk-phone service's call handling. The
// same preamble as the provider stream target logs in, opens a device with two lines and rings
// a call; the service listens to the provider as it does in a session, so every call event of
// the fuzzed bytes wraps its call, builds its snapshot from what the server said (state,
// parties, participants, capabilities, video flags) and ends calls the server ended. An
// observer reads every getter of every snapshot it is told of, and the test asks the service
// for its calls and for the host's call operations on each of them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "callcontrol/src/callcontrol/CC_Observer.h"
#include "callcontrol/src/callcontrol/CC_ParticipantInfo.h"
#include "cti/deskphoneprovider/CDPProvider.h"
#include "cti/deskphoneprovider/CtiConnection.h"
#include "cti/deskphoneprovider/IDPDevice.h"
#include "cti/deskphoneprovider/IDPLine.h"
#include "cti/protocolelement/Message.h"
#include "cti/protocolelement/PduCatalogue.h"
#include "cti/quozpdu/CallStateEvents.h"
#include "cti/quozpdu/ProviderEvents.h"
#include "cti/quozpdu/Responses.h"
#include "deskphonewrapper/DPService.h"
#include "fuzz/cti/CtiProviderSession.h"
#include "media/src/media/contract/CC_StreamInfo.h"
#include "platform/logging/NUVLog.h"

namespace {

using namespace nuv::ecc;
using namespace cti_fuzz;

/// Reads everything a snapshot offers, so that a bad value anywhere shows.
class ReadingObserver : public CC_Observer {
 public:
  void onDeviceEvent(CC_DeviceEventEnum::CC_DeviceEvent, std::shared_ptr<CC_Device>,
                     std::shared_ptr<CC_DeviceInfo>) override {}
  void onFeatureEvent(CC_DeviceEventEnum::CC_DeviceEvent, std::shared_ptr<CC_Device>,
                      std::shared_ptr<CC_FeatureInfo>) override {}
  void onLineEvent(CC_LineEventEnum::CC_LineEvent, std::shared_ptr<CC_Line>, std::shared_ptr<CC_LineInfo>) override {}
  void onCallEvent(CC_CallEventEnum::CC_CallEvent, std::shared_ptr<CC_Call>, std::shared_ptr<CC_CallInfo> i) override {
    if (!i) return;
    size_t n = i->getCalledPartyName().size() + i->getCalledPartyNumber().size() +
               i->getCalledPartyTranslatedNumber().size() + i->getCallingPartyName().size() +
               i->getCallingPartyNumber().size() + i->getCallingPartyTranslatedNumber().size();
    n += static_cast<size_t>(i->getCallState()) + static_cast<size_t>(i->getCallType()) + i->getCapabilitySet().size();
    for (auto& p : i->getAllParticipants())
      n += p->getName().size() + p->getNumber().size() + p->getParticipantId().size() + p->getTranslatedNumber().size();
    n += i->isConference() + i->getVideoDirection() + i->getCallInstance() + i->getSecurity() + i->getCallDuration();
    n += i->hasRemoteVideo() + i->hasLocalVideo() + i->isAudioMuted() + i->isVideoMuted() + i->isLocalSharing();
    n += static_cast<size_t>(i->getRxMaxBandwidth() + i->getTxBandwidth());
    if (auto s = i->getVideoStreamInfo(VideoStreamTypeEnum::Video)) n += s->getLocalPort();
    if (auto line = i->getline()) n += line->toString().size();
    sink_ += n;
  }

 private:
  size_t sink_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    nuvlog::setLevel("nuv.ecc", NUVLogLevel_Error);
    nuvlog::setLevel("nuv.ecc.api", NUVLogLevel_Error);
    nuvlog::setLevel("nuv.ecc.evt", NUVLogLevel_Error);
    return true;
  }();
  (void)quiet;
  static const std::string first = preamble();
  static const std::string second = deviceOpened();
  static const std::string third = linesOpenedAndRinging();
  ReadingObserver observer;
  auto service = std::make_shared<deskphone::CC_DPService>(nullptr, CC_SDP_DIRECTION_SENDRECV,
                                                            VideoPolicyEnum::usePhoneConfigSetting);
  service->addCC_Observer(&observer);
  {
    auto connection = std::make_shared<SwallowingConnection>();
    CDPProvider provider(connection);
    provider.AddListener(service.get());
    provider.Open("127.0.0.1", std::shared_ptr<CredentialsHelper>(), nullptr);
    provider.onConnected();
    feed(provider, first);
    IDPDevice* device = provider.GetDevice("DEV1");
    if (device != nullptr) device->Open();
    feed(provider, second);
    if (device != nullptr)
      for (IDPLine* line : device->GetLines()) line->Open();
    feed(provider, third);
    feed(provider, std::string(reinterpret_cast<const char*>(data), size));
    // What the host may do with the calls the bytes left behind.
    if (device != nullptr) {
      for (IDPLine* line : device->GetLines()) {
        for (IDPCall* cti : line->GetCalls()) {
          auto call = service->wrapCall(cti);
          if (auto info = call->getCallInfo()) observer.onCallEvent(CC_CallEventEnum::evInfoChanged, call, info);
          call->sendDigit(KEY_5);
          call->getMediaData();
        }
      }
    }
    provider.Close();
    // The wrappers are cut off while their CTI calls still exist, as stop() does.
    service->destroy();
    provider.RemoveListener(service.get());
  }
  service->removeCC_Observer(&observer);
  return 0;
}
