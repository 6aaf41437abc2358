#pragma once
// The video half of the media provider, one object in two roles of the media contract:
//   VideoTermination  the main-video and presentation lines of calls: allocation, receive and
//                     transmit with the H.264 negotiation and the call's video budget, mute,
//                     bandwidth settings (MavoVideoTermination.cpp), the H.264 capabilities by
//                     the machine's performance score (MavoH264Capabilities.cpp), remote and
//                     local windows and key frames;
//   VideoControl      the render-sink factory, preview windows, the camera and the score.
// It raises the MediaProviderObserver events (key frames wanted, camera availability, remote
// and local picture sizes) synchronously on the reporting thread, and relays its lines' states,
// its groups' bandwidths and its statistics to its MediaTerminationObservers.
//
// streamId alone finds a line; groupId is the call, logged and passed on in events. The mutex
// guards the stream map only and is never held across an engine or observer call.
// Always owned by a shared pointer (create).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "callcontrol/src/common/thread/Mutex.h"
#include "callcontrol/src/utilities/ObservedByImpl.h"
#include "media/mavo/src/main/Codec.h"
#include "media/src/media/contract/H264VideoParameters.h"
#include "media/src/media/contract/MediaProviderObserver.h"
#include "media/src/media/contract/MediaTerminationObserver.h"
#include "media/src/media/contract/VideoControl.h"
#include "media/src/media/contract/VideoTermination.h"
#include "media/src/media/providers/MavoEngineLocalVideoObserver.h"
#include "media/src/media/providers/MavoTermination.h"
#include "media/src/media/providers/MavoVideoStreamObserver.h"

namespace nuv {
namespace ecc {

class MavoEngine;
class MavoStreamGroup;
class MavoVideoStream;

class MavoVideoProvider : public VideoControl,
                          public VideoTermination,
                          public MediaTerminationObserver,
                          public MavoVideoStreamObserver,
                          public MavoEngineLocalVideoObserver,
                          public ObservedByImpl<MediaProviderObserver>,
                          public ObservedByImpl<MediaTerminationObserver>,
                          public std::enable_shared_from_this<MavoVideoProvider> {
 public:
  static std::shared_ptr<MavoVideoProvider> create(std::shared_ptr<MavoEngine> engine);
  ~MavoVideoProvider() override;
  MavoVideoProvider(const MavoVideoProvider&) = delete;
  MavoVideoProvider& operator=(const MavoVideoProvider&) = delete;

  // VideoControl
  bool setRenderSinkFactory(RenderSinkFactory* factory) override;
  bool addPreviewWindow(void* window, VideoRenderObserver* observer) override;
  bool removePreviewWindow(void* window) override;
  std::vector<std::string> getCaptureDevices() override;
  std::string getCaptureDevice() override;
  std::string getDefaultCaptureDevice() override;
  bool setCaptureDevice(const std::string& device) override;
  int calculatePerformanceScore() const override;
  void setPerformanceScore(int score) override;
  int getPerformanceScore() const override;

  // MediaTermination
  void addMediaTerminationObserver(MediaTerminationObserver* observer) override;
  void removeMediaTerminationObserver(MediaTerminationObserver* observer) override;
  void setPortRange(int start, int end) override;
  void setTxMaxBandwidth(int groupId, int kbps) override;
  void setRxMaxBandwidth(int groupId, int kbps) override;
  bool release(int groupId, int streamId) override;
  bool getPort(int groupId, int streamId, int& port) override;
  bool rxStart(int groupId, int streamId, std::shared_ptr<MediaParameters> parameters,
               std::shared_ptr<EncryptionParameters> encryption) override;
  bool setTxAddress(int groupId, int streamId, const std::string& address, int port) override;
  bool rxStop(int groupId, int streamId) override;
  /// True on every path: only the transmit-state event tells how it went.
  bool txStart(int groupId, int streamId, const std::string& remoteAddress, int remotePort,
               std::shared_ptr<MediaParameters> parameters, std::shared_ptr<EncryptionParameters> encryption) override;
  bool txStop(int groupId, int streamId) override;
  bool setMute(int groupId, int streamId, bool mute) override;
  bool isMuted(int groupId, int streamId) override;
  std::vector<MediaCodec::MediaCodecType> getCodecList() override;
  bool setStartingTxBandwidth(int groupId, int kbps) override;
  bool setStartingRxBandwidth(int groupId, int kbps) override;
  bool setFastNetworkAdaptationPolicy(int groupId, bool enabled, int kbps) override;
  bool isRemoteEndPointMavoBased(int groupId) override;

  // VideoTermination
  bool alloc(int groupId, int streamId, int portRangeStart, int portRangeEnd, const std::string& localAddress,
             int requestedPort, int& port, VideoStreamTypeEnum::VideoStreamType type) override;
  bool addRemoteWindow(int groupId, int streamId, void* window, VideoRenderObserver* observer) override;
  bool removeRemoteWindow(int groupId, int streamId, void* window) override;
  bool addLocalWindow(void* window, VideoRenderObserver* observer) override;
  bool removeLocalWindow(void* window) override;
  bool sendIFrame(int groupId, int streamId) override;
  std::shared_ptr<H264VideoParameters> getTxMaxH264Capabilities(VideoStreamTypeEnum::VideoStreamType type) override;
  std::shared_ptr<H264VideoParameters> getRxMaxH264Capabilities(VideoStreamTypeEnum::VideoStreamType type) override;
  bool isCameraAvailable() override;

  /// Starts or stops the self view.
  void showPreview(bool show);

  // MediaTerminationObserver
  void onTxState(int groupId, int streamId, MediaState::MediaStateType state, MediaError::MediaErrorCode error) override;
  void onRxState(int groupId, int streamId, MediaState::MediaStateType state, MediaError::MediaErrorCode error) override;
  void onTxBandwidthChange(int groupId, int kbps, BandwidthReasonEnum::BandwidthReason reason) override;
  void onRxBandwidthChange(int groupId, int kbps) override;
  void onMediaStatisticsUpdated(int groupId, int streamId, CC_CallStreamStatistics statistics) override;
  // MavoVideoStreamObserver
  void onKeyFrameRequest(std::shared_ptr<MavoVideoStream> stream) override;
  void onVideoResolutionChanged(std::shared_ptr<MavoVideoStream> stream, unsigned width, unsigned height) override;
  // MavoEngineLocalVideoObserver
  void onLocalVideoResolutionChanged(unsigned width, unsigned height) override;

  void notifyIsCameraAvailable(bool available);
  /// One statistics pass over every line (the media provider's worker thread).
  void updateStatistics();

  /// The MediaProviderObserver registry, which the media provider forwards its observers to.
  ObservedBy<MediaProviderObserver>* providerObservers() { return this; }

  // Internal operations, also for the tests.
  void addStream(int streamId, std::shared_ptr<MavoVideoStream> stream);
  bool removeStream(int streamId);
  std::shared_ptr<MavoVideoStream> getStream(int streamId);

 private:
  explicit MavoVideoProvider(std::shared_ptr<MavoEngine> engine);
  void sendState(bool tx, int groupId, int streamId, MediaState::MediaStateType state, MediaError::MediaErrorCode error);
  /// The transmit codec for the far end's request within this side's limit; empty (logged) when
  /// none can be made.
  NUV::media::rtp::SharedPtr<NUV::media::rtp::Codec> negotiateTransmitCodec(
      const H264VideoParameters& requested, VideoStreamTypeEnum::VideoStreamType type,
      const std::vector<NUV::media::rtp::VideoResolution>& resolutions, NUV::media::rtp::MAVOError& error);

  std::shared_ptr<MavoEngine> m_Engine;
  int m_PortRangeStart = 0;
  int m_PortRangeEnd = 0;
  ::Mutex m_Mutex;
  std::map<int, std::shared_ptr<MavoVideoStream>> m_Streams;
  termination::GroupRegistrations m_Groups{this};  // the groups it made, which it hears
};

/// Empties `out` and appends each resolution's width and height, in order.
void copy(std::vector<NUV::media::rtp::VideoResolution>& out, const std::vector<Resolution>& in);

}  // namespace ecc
}  // namespace nuv
