#include "media/src/media/providers/LoggingSessionObserver.h"

#include "media/src/media/providers/ProviderLog.h"

namespace nuv {
namespace ecc {

using namespace providerlog;
using namespace NUV::media::rtp;

void LoggingSessionObserver::onSessionCreated(SharedPtr<SessionGroup>, SharedPtr<Session>) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "onSessionCreated");
}
void LoggingSessionObserver::onSessionDestroyed(SharedPtr<SessionGroup>, SharedPtr<Session>) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "onSessionDestroyed");
}
void LoggingSessionObserver::onKeyFrameRequest(SharedPtr<SessionGroup>) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "onKeyFrameRequest");
}
void LoggingSessionObserver::onBitrateAdaptationChange(SharedPtr<SessionGroup>, BitrateChange) {}
void LoggingSessionObserver::onReceiveStateChanged(SharedPtr<Session>, bool on) {
  NUV_LOGF(ecc(), NUVLogLevel_Debug, "onReceiveStateChanged %d", on ? 1 : 0);
}
void LoggingSessionObserver::onTransmitStateChanged(SharedPtr<Session>, bool on) {
  NUV_LOGF(ecc(), NUVLogLevel_Debug, "onTransmitStateChanged %d", on ? 1 : 0);
}
void LoggingSessionObserver::onConnectionStateChanged(SharedPtr<Session>, bool on) {
  NUV_LOGF(ecc(), NUVLogLevel_Debug, "onConnectionStateChanged %d", on ? 1 : 0);
}
void LoggingSessionObserver::onMuteStateChanged(SharedPtr<Session>, bool on) {
  NUV_LOGF(ecc(), NUVLogLevel_Debug, "onMuteStateChanged %d", on ? 1 : 0);
}

}  // namespace ecc
}  // namespace nuv
