/*
 * Lets tests drive media code without a real engine: each method is a gmock method that records
 * its call and does what the test has set up. The classes are not wired together, so a test makes
 * MockMediaProvider return a MockTerminations object before the code under test asks for one.
 * Until then the pointer getters return null, the bool methods false and the int methods 0. No
 * mock keeps state between calls, so a setter does not affect its getter, and an added observer
 * hears nothing unless the test calls it.
 */
#pragma once
// gmock fakes of the media contract's provider side: one object that is both terminations
// (as the media providers build them), the provider that hands them out, and the host-facing
// controls and ringer.

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "media/src/media/contract/AudioTermination.h"
#include "media/src/media/contract/EncryptionParameters.h"
#include "media/src/media/contract/H264VideoParameters.h"
#include "media/src/media/contract/MediaParameters.h"
#include "media/src/media/contract/MediaProvider.h"
#include "media/src/media/contract/PresentationControl.h"
#include "media/src/media/contract/Ringer.h"
#include "media/src/media/contract/VideoControl.h"
#include "media/src/media/contract/VideoTermination.h"

namespace fakes {

using namespace nuv::ecc;

// One override here serves both bases wherever they declare the same virtual signature. An
// expectation therefore holds whether the code calls through an AudioTermination pointer or a
// VideoTermination pointer.
class MockTerminations : public AudioTermination, public VideoTermination {
 public:
  MOCK_METHOD(void, setPortRange, (int, int), (override));
  MOCK_METHOD(void, setTxMaxBandwidth, (int, int), (override));
  MOCK_METHOD(void, setRxMaxBandwidth, (int, int), (override));
  MOCK_METHOD(bool, release, (int, int), (override));
  // The third argument is an output, and the mock leaves it untouched by default. A test supplies
  // a port with, for instance, DoAll(SetArgReferee<2>(5004), Return(true)); Return(true) alone
  // reports true with whatever value the caller's variable held.
  MOCK_METHOD(bool, getPort, (int, int, int&), (override));
  // Media parameters are argument 2 and encryption parameters argument 3, counting from 0. Saving
  // either with SaveArg copies the shared_ptr, so the object can still be inspected after the call
  // returns.
  MOCK_METHOD(bool, rxStart,
              (int, int, std::shared_ptr<MediaParameters>, std::shared_ptr<EncryptionParameters>),
              (override));
  MOCK_METHOD(bool, setTxAddress, (int, int, const std::string&, int), (override));
  MOCK_METHOD(bool, rxStop, (int, int), (override));
  // The address and port come first here, so the media parameters move to argument 4 and the
  // encryption parameters to argument 5. Actions written for rxStart with indexes 2 and 3 do not
  // carry over.
  MOCK_METHOD(bool, txStart,
              (int, int, const std::string&, int, std::shared_ptr<MediaParameters>,
               std::shared_ptr<EncryptionParameters>),
              (override));
  MOCK_METHOD(bool, txStop, (int, int), (override));
  MOCK_METHOD(bool, setMute, (int, int, bool), (override));
  MOCK_METHOD(bool, isMuted, (int, int), (override));
  MOCK_METHOD(std::vector<MediaCodec::MediaCodecType>, getCodecList, (), (override));
  MOCK_METHOD(bool, setStartingTxBandwidth, (int, int), (override));
  MOCK_METHOD(bool, setStartingRxBandwidth, (int, int), (override));
  MOCK_METHOD(bool, setFastNetworkAdaptationPolicy, (int, bool, int), (override));
  MOCK_METHOD(bool, isRemoteEndPointMavoBased, (int), (override));
  // The observer is not stored. A test that wants to raise events captures the pointer with
  // SaveArg<0> and calls it itself, while the observer is still alive.
  MOCK_METHOD(void, addMediaTerminationObserver, (MediaTerminationObserver*), (override));
  MOCK_METHOD(void, removeMediaTerminationObserver, (MediaTerminationObserver*), (override));
  // This overload has seven arguments and the one with a stream type has eight. An expectation has
  // to spell out its argument matchers to pick one, because the bare method name is ambiguous. The
  // output is argument 6 in both.
  MOCK_METHOD(bool, alloc, (int, int, int, int, const std::string&, int, int&), (override));
  MOCK_METHOD(bool, toneStart, (int, int, ToneType::Tone, ToneDirection::Direction), (override));
  MOCK_METHOD(bool, toneStop, (int, int, ToneType::Tone), (override));
  MOCK_METHOD(bool, setVolume, (int, int, int), (override));
  MOCK_METHOD(int, getVolume, (int, int), (override));
  MOCK_METHOD(bool, sendDtmf, (int, int, DTMF::Digit), (override));
  MOCK_METHOD(bool, setDefaultVolume, (int), (override));
  MOCK_METHOD(int, getDefaultVolume, (), (override));
  MOCK_METHOD(bool, alloc,
              (int, int, int, int, const std::string&, int, int&,
               VideoStreamTypeEnum::VideoStreamType),
              (override));
  MOCK_METHOD(bool, addRemoteWindow, (int, int, void*, VideoRenderObserver*), (override));
  MOCK_METHOD(bool, removeRemoteWindow, (int, int, void*), (override));
  MOCK_METHOD(bool, addLocalWindow, (void*, VideoRenderObserver*), (override));
  MOCK_METHOD(bool, removeLocalWindow, (void*), (override));
  MOCK_METHOD(bool, sendIFrame, (int, int), (override));
  // Returns a null shared_ptr unless an action is set, so code that reads the capabilities without
  // checking needs a Return with a real object.
  MOCK_METHOD(std::shared_ptr<H264VideoParameters>, getTxMaxH264Capabilities,
              (VideoStreamTypeEnum::VideoStreamType), (override));
  MOCK_METHOD(std::shared_ptr<H264VideoParameters>, getRxMaxH264Capabilities,
              (VideoStreamTypeEnum::VideoStreamType), (override));
  MOCK_METHOD(bool, isCameraAvailable, (), (override));
};

// The getters hand out raw pointers that the mock does not own. The test keeps the terminations
// and the ringer alive for as long as the code under test may use them.
class MockMediaProvider : public MediaProvider {
 public:
  MOCK_METHOD(VideoTermination*, getVideoTermination, (), (override));
  MOCK_METHOD(AudioTermination*, getAudioTermination, (), (override));
  MOCK_METHOD(Ringer*, getRinger, (), (override));
  MOCK_METHOD(void, addMediaProviderObserver, (MediaProviderObserver*), (override));
  MOCK_METHOD(void, removeMediaProviderObserver, (MediaProviderObserver*), (override));
};

class MockVideoControl : public VideoControl {
 public:
  MOCK_METHOD(bool, setRenderSinkFactory, (RenderSinkFactory*), (override));
  MOCK_METHOD(bool, addPreviewWindow, (void*, VideoRenderObserver*), (override));
  MOCK_METHOD(bool, removePreviewWindow, (void*), (override));
  MOCK_METHOD(std::vector<std::string>, getCaptureDevices, (), (override));
  MOCK_METHOD(std::string, getCaptureDevice, (), (override));
  MOCK_METHOD(std::string, getDefaultCaptureDevice, (), (override));
  MOCK_METHOD(bool, setCaptureDevice, (const std::string&), (override));
  // The const qualifier has to match the base declaration, otherwise override does not compile.
  MOCK_METHOD(int, calculatePerformanceScore, (), (const, override));
  MOCK_METHOD(void, setPerformanceScore, (int), (override));
  MOCK_METHOD(int, getPerformanceScore, (), (const, override));
};

class MockPresentationControl : public PresentationControl {
 public:
  MOCK_METHOD(void, addPresentationControlObserver, (PresentationControlObserver*), (override));
  MOCK_METHOD(void, removePresentationControlObserver, (PresentationControlObserver*),
              (override));
};

class MockRinger : public Ringer {
 public:
  MOCK_METHOD(bool, startRinger, (RingMode::Mode, bool), (override));
  MOCK_METHOD(bool, stopRinger, (), (override));
  MOCK_METHOD(bool, setRingerVolume, (int), (override));
  MOCK_METHOD(int, getRingerVolume, (), (override));
};

}  // namespace fakes
