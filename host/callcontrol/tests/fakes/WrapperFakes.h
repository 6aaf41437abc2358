/*
 * The recording fakes write a text entry to a Journal when asked for something, then answer from
 * public fields that the test sets beforehand. Manager is the root: it hands out the audio and
 * video controls and the Device, which in turn hands out one prepared Call. Enum arguments appear
 * in entries as numbers, so tests compare exact strings. RecordingScheduler and MemoryLock replace
 * time and other processes with state the test controls, and Observers turns the wrapper's
 * callbacks back into journal text.
 */
#pragma once
// Neighbours of the call-control wrapper for its tests: a manager that records what it is asked
// and answers from fields, calls that record their requests, media controls, a recording
// reconnect scheduler (nothing waits), a registration lock in memory and recording observers.

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "callcontrol/tests/fakes/FakeCallControlManager.h"
#include "callcontrol/tests/fakes/FakeCallModel.h"
#include "host/callcontrol/ExternalWindowState.h"
#include "host/callcontrol/NamedMutexHelper.h"
#include "host/callcontrol/ReconnectScheduler.h"
#include "host/callcontrol/WrapperObservers.h"
#include "media/src/media/contract/AudioControl.h"
#include "media/src/media/contract/VideoControl.h"
#include "platform/qdm/PcmPlayer.h"

namespace wrapperfakes {

using namespace nuv::ecc;

/// Thread-safe list of what happened, in order.
class Journal {
 public:
  void add(const std::string& entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(entry);
  }
  // Returns a copy, so a test can walk the list while another thread is still adding to it.
  std::vector<std::string> entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }
  // Matches whole entries: counting "disconnect" works, but counting "connect" finds nothing when
  // the entry is "connect(1,D,,0)".
  size_t count(const std::string& entry) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<size_t>(std::count(entries_.begin(), entries_.end(), entry));
  }
  // Takes no lock of its own because count() does; the mutex is not recursive, so locking here as
  // well would deadlock.
  bool has(const std::string& entry) const { return count(entry) > 0; }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
  }

 private:
  // Mutable because the const readers have to lock too.
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

// A video control with a single camera: the current, the default and the listed device all come
// from capture, so a successful switch changes all three answers.
class FakeVideoControl : public VideoControl {
 public:
  Journal journal;
  std::string capture = "cam-A";
  // Device names that setCaptureDevice answers with false.
  std::set<std::string> refused;

  bool setRenderSinkFactory(RenderSinkFactory*) override {
    journal.add("setRenderSinkFactory");
    return true;
  }
  bool addPreviewWindow(void* window, VideoRenderObserver*) override {
    journal.add("addPreviewWindow");
    // A set, so adding the same window twice leaves one element although the journal shows two
    // requests.
    previews.insert(window);
    return true;
  }
  bool removePreviewWindow(void* window) override {
    journal.add("removePreviewWindow");
    // Erasing a window that was not added does nothing, and the answer is still true.
    previews.erase(window);
    return true;
  }
  std::vector<std::string> getCaptureDevices() override { return {capture}; }
  std::string getCaptureDevice() override { return capture; }
  std::string getDefaultCaptureDevice() override { return capture; }
  bool setCaptureDevice(const std::string& device) override {
    // Recorded before the refusal check, so a test can tell a refused request from one that was
    // not made. A refused device leaves capture unchanged.
    journal.add("setCaptureDevice(" + device + ")");
    if (refused.count(device)) return false;
    capture = device;
    return true;
  }
  int calculatePerformanceScore() const override { return 0; }
  void setPerformanceScore(int) override {}
  int getPerformanceScore() const override { return 0; }

  // Windows added and not yet removed. The pointers are just compared, not dereferenced or owned.
  std::set<void*> previews;
};

// An audio control with one microphone and one speaker; as with the camera, the current, default
// and listed devices share one field for each direction.
class FakeAudioControl : public AudioControl {
 public:
  Journal journal;
  std::string recording = "mic-A";
  std::string playout = "spk-A";
  // Shared by microphone and speaker: a name in here is refused by both setters. The ringer
  // setters do not look at it.
  std::set<std::string> refused;

  void addAudioControlObserver(AudioControlObserver*) override {}
  void removeAudioControlObserver(AudioControlObserver*) override {}
  std::vector<std::string> getRecordingDevices() override { return {recording}; }
  std::vector<std::string> getPlayoutDevices() override { return {playout}; }
  std::string getRecordingDevice() override { return recording; }
  std::string getPlayoutDevice() override { return playout; }
  std::string getDefaultRecordingDevice() override { return recording; }
  std::string getDefaultPlayoutDevice() override { return playout; }
  bool setRecordingDevice(const std::string& device) override {
    journal.add("setRecordingDevice(" + device + ")");
    // On refusal the previous microphone stays selected, so a test can check what the wrapper
    // falls back to.
    if (refused.count(device)) return false;
    recording = device;
    return true;
  }
  bool setPlayoutDevice(const std::string& device) override {
    journal.add("setPlayoutDevice(" + device + ")");
    if (refused.count(device)) return false;
    playout = device;
    return true;
  }
  // Drops the second argument and forwards, so both overloads leave the same journal entry and
  // obey the same refusals.
  bool setPlayoutDevice(const std::string& device, const std::string&) override {
    return setPlayoutDevice(device);
  }
  // Recorded but not stored, so getRingerDevices() stays empty afterwards.
  bool setRingerDevice(const std::string& device) override {
    journal.add("setRingerDevice(" + device + ")");
    return true;
  }
  // Accepted without a journal entry; a test cannot see this request here.
  bool setRingerDevices(const std::vector<std::string>&) override { return true; }
  std::vector<std::string> getRingerDevices() override { return {}; }
};

/// A call snapshot with the fields the wrapper's tests vary, in one constructor.
class CallInfo : public fakes::FakeCallInfo {
 public:
  // With just a state given, the snapshot has no capabilities, video in both directions and
  // nothing muted.
  CallInfo(CC_CallStateEnum::CC_CallState state, std::set<CC_CallCapabilityEnum::CC_CallCapability> caps = {},
           cc_sdp_direction_t direction = CC_SDP_DIRECTION_SENDRECV, bool audioMuted = false,
           bool videoMuted = false)
      : FakeCallInfo(state, std::move(caps)) {
    // These fields belong to the base class, so they are assigned in the body; a constructor's
    // initializer list cannot name inherited members.
    videoDirection = direction;
    // The parameter hides the field of the same name, so this-> is needed to reach the field.
    this->audioMuted = audioMuted;
    this->videoMuted = videoMuted;
  }
};

/// A call that records its requests and accepts them unless told otherwise.
class Call : public fakes::FakeCall {
 public:
  Journal journal;
  // Names stand without arguments: "hold" refuses a hold for whatever reason is passed, while
  // "hold(1)" would match nothing.
  std::set<std::string> refused;  // request names answered false

  bool addRemoteVideoWindow(void* window, VideoRenderObserver*) override {
    // The set follows the request and not its answer: a window is inserted even when
    // "addRemoteVideoWindow" is in refused. Removal works the same way.
    windows.insert(window);
    return record("addRemoteVideoWindow");
  }
  bool removeRemoteVideoWindow(void* window) override {
    windows.erase(window);
    return record("removeRemoteVideoWindow");
  }
  // The digits go into the entry unchanged after the numeric direction, so direction 1 and digits
  // 1001 give "originateCall(1,1001)".
  bool originateCall(cc_sdp_direction_t d, const std::string& digits) override {
    return record("originateCall(" + std::to_string(d) + "," + digits + ")");
  }
  bool answerCall(cc_sdp_direction_t d) override { return record("answerCall(" + std::to_string(d) + ")"); }
  bool hold(cc_hold_reason_t r) override { return record("hold(" + std::to_string(r) + ")"); }
  bool resume(cc_sdp_direction_t d) override { return record("resume(" + std::to_string(d) + ")"); }
  bool endCall() override { return record("endCall"); }
  bool sendDigit(cc_digit_t d) override { return record("sendDigit(" + std::to_string(d) + ")"); }
  // The target call is not recorded; the entry shows that a transfer was asked for, not to which
  // call.
  bool directTransfer(std::shared_ptr<CC_Call>) override { return record("directTransfer"); }
  bool joinAcrossLine(std::shared_ptr<CC_Call>) override { return record("joinAcrossLine"); }
  bool immediateDivert() override { return record("immediateDivert"); }
  bool updateVideoCapability(cc_sdp_direction_t d) override {
    return record("updateVideoCapability(" + std::to_string(d) + ")");
  }
  bool muteAudio() override { return record("muteAudio"); }
  bool unmuteAudio() override { return record("unmuteAudio"); }
  bool muteVideo() override { return record("muteVideo"); }
  bool unmuteVideo() override { return record("unmuteVideo"); }

  // Remote video windows added and not yet removed, compared by address.
  std::set<void*> windows;

 private:
  // Journals the full text, then looks up the part before the first parenthesis in refused.
  // "sendDigit(5)" is looked up as "sendDigit"; "endCall" has no parenthesis, so find() gives npos
  // and substr() keeps the whole word. The entry is written for refused requests too.
  bool record(const std::string& request) {
    journal.add(request);
    const std::string name = request.substr(0, request.find('('));
    return refused.count(name) == 0;
  }
};

// Starts in the state CC_STATE_INS, so a test that wants another state has to change it.
class DeviceInfo : public fakes::FakeDeviceInfo {
 public:
  DeviceInfo() : FakeDeviceInfo(CC_STATE_INS) {}
};

class Device : public fakes::FakeDevice {
 public:
  // The same object is returned on every request, so changes a test makes to it show through
  // pointers handed out earlier.
  std::shared_ptr<DeviceInfo> info = std::make_shared<DeviceInfo>();
  std::shared_ptr<CC_Call> nextCall;  // what createCall hands out (then empties)
  std::shared_ptr<CC_DeviceInfo> getDeviceInfo() override { return info; }
  // Hands the call over once. A second createCall() returns null until the test assigns nextCall
  // again, which also lets a test play a device that cannot create a call.
  std::shared_ptr<CC_Call> createCall() override { return std::exchange(nextCall, nullptr); }
};

/// The manager: answers from fields, records the calls that matter to the wrapper.
class Manager : public fakes::FakeCallControlManager {
 public:
  Journal journal;
  // Guards the credentials, connectResults and servers inside the methods below. The other plain
  // fields are read without it, so set them while the wrapper is not working on another thread.
  std::mutex mutex;
  // One result is used up per connect(). With {eInvalidState} the first attempt fails and the
  // following ones succeed.
  std::deque<ConnectionFailureCodeEnum::ConnectionFailureCode> connectResults;  // then eNoError
  ConnectionFailureCodeEnum::ConnectionFailureCode switchResult = ConnectionFailureCodeEnum::eNoError;
  AuthenticationFailureCodeType::AuthenticationFailureCode authenticateResult =
      AuthenticationFailureCodeType::eNoError;
  // Equal to the TFTP address that WrapperRig::configureServers() sets.
  std::string lastTftp = "192.0.2.50";
  std::string lastPlorix;
  DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode fetchResult =
      DeviceRetrievalFailureCodeType::eNoError;
  std::string preferredDevice = "QNTDEVICE1";
  std::string preferredLine = "1000";
  CallControlModeEnum::CallControlMode mode = CallControlModeEnum::eSoftPhone;
  // Atomic because a test may change it while another thread asks for the status.
  std::atomic<ConnectionStatusEnum::ConnectionStatus> status{ConnectionStatusEnum::eIdle};
  // Null until a test assigns it, so by default there is no active device.
  std::shared_ptr<Device> device;
  std::shared_ptr<FakeVideoControl> video = std::make_shared<FakeVideoControl>();
  std::shared_ptr<FakeAudioControl> audio = std::make_shared<FakeAudioControl>();
  // Borrowed pointers, kept so that a test can see what was registered; the fake neither calls nor
  // deletes them.
  CertificateVerifier* verifier = nullptr;
  StorageHelper* storage = nullptr;
  // Holds -1 until a policy is set, then the numeric value of the level.
  int policy = -1;
  std::string user;
  std::string password;
  std::string mac;
  std::map<std::string, std::vector<std::string>> servers;

  ConnectionStatusEnum::ConnectionStatus getConnectionStatus() override { return status; }
  std::shared_ptr<CC_Device> getActiveDevice() override { return device; }
  // The credentials are kept in fields and not journaled, so a test that compares the whole
  // journal does not see this call.
  void setAuthenticationCredentials(const std::string& u, const std::string& p) override {
    std::lock_guard<std::mutex> lock(mutex);
    user = u;
    password = p;
  }
  void setAuthenticationPolicy(AuthenticationCertificateLevelType::AuthenticationCertificateLevel l) override {
    policy = l;
  }
  void setCertificateVerifier(CertificateVerifier* v) override { verifier = v; }
  void setStorageHelper(StorageHelper* s) override { storage = s; }
  void setPlorixServers(const std::vector<std::string>& s) override { keep("plorix", s); }
  void setTFTPServers(const std::vector<std::string>& s) override { keep("tftp", s); }
  void setRoamdeskServers(const std::vector<std::string>& s) override { keep("roamdesk", s); }
  void setCTIServers(const std::vector<std::string>& s) override { keep("cti", s); }
  void setLocalIpAddressAndGateway(const std::string& ip, const std::string& gw) override {
    journal.add("setLocalIpAddressAndGateway(" + ip + "," + gw + ")");
  }
  // Does not look at the credentials: the answer is authenticateResult whatever was set before.
  AuthenticationFailureCodeType::AuthenticationFailureCode authenticate() override {
    journal.add("authenticate");
    return authenticateResult;
  }
  std::string getLastPlorixServerUsed() override { return lastPlorix; }
  DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode fetchDeviceConfig(const std::string& d) override {
    journal.add("fetchDeviceConfig(" + d + ")");
    return fetchResult;
  }
  std::string getLastTFTPServerUsed() override { return lastTftp; }
  ConnectionFailureCodeEnum::ConnectionFailureCode connect(CallControlModeEnum::CallControlMode m,
                                                           const std::string& d, const std::string& l,
                                                           bool force,
                                                           std::shared_ptr<RemoteDestination>) override {
    // Written before the result is chosen, so failed attempts count as well. The parts are mode
    // number, device, line and force flag: mode 1 with device D, no line and no force gives
    // "connect(1,D,,0)". The remote destination is left out.
    journal.add("connect(" + std::to_string(m) + "," + d + "," + l + "," + (force ? "1" : "0") + ")");
    std::lock_guard<std::mutex> lock(mutex);
    // An empty queue means success, so tests that do not care about failures need no setup.
    if (connectResults.empty()) return ConnectionFailureCodeEnum::eNoError;
    auto code = connectResults.front();
    connectResults.pop_front();
    return code;
  }
  ConnectionFailureCodeEnum::ConnectionFailureCode switchMode(CallControlModeEnum::CallControlMode m,
                                                              const std::string& d, const std::string&,
                                                              bool, std::shared_ptr<RemoteDestination>) override {
    // Line, force flag and destination are not part of this entry, unlike the one for connect().
    journal.add("switchMode(" + std::to_string(m) + "," + d + ")");
    return switchResult;
  }
  // Recorded and accepted, but status stays as the test set it; a test that needs an idle manager
  // afterwards has to change it.
  bool disconnect() override {
    journal.add("disconnect");
    return true;
  }
  CallControlModeEnum::CallControlMode getCallControlMode() override { return mode; }
  std::string getPreferredDeviceName() override { return preferredDevice; }
  std::string getPreferredLineDN() override { return preferredLine; }
  std::shared_ptr<VideoControl> getVideoControl() override { return video; }
  std::shared_ptr<AudioControl> getAudioControl() override { return audio; }
  bool setMacAddress(const std::string& m) override {
    mac = m;
    return true;
  }
  void setMoveAudioPortOnVideoCallPolicy(bool on) override {
    // The closing parenthesis is part of each alternative, giving "...(1)" or "...(0)".
    journal.add(std::string("setMoveAudioPortOnVideoCallPolicy(") + (on ? "1)" : "0)"));
  }

 private:
  // Replaces the earlier list of that kind and journals "set tftp" or the like without the
  // addresses; those are read from servers. The journal's own lock is taken while mutex is held.
  // That order cannot deadlock, since Journal does not call back into Manager.
  void keep(const std::string& kind, const std::vector<std::string>& s) {
    std::lock_guard<std::mutex> lock(mutex);
    servers[kind] = s;
    journal.add("set " + kind);
  }
};

/// A PCM player that plays nothing.
class SilentPcmPlayer : public nuv::qdm::PcmPlayer {
 public:
  void addObserver(nuv::qdm::PcmPlayer_Observer*) override {}
  void removeObserver(nuv::qdm::PcmPlayer_Observer*) override {}
  std::shared_ptr<nuv::qdm::PcmPlayerSession> openSession(int, const std::string&,
                                                          nuv::qdm::Source*) override {
    // There is no session object behind the silence: code that opens a session gets null and has
    // to cope with it.
    return nullptr;
  }
};

/// Keeps the attempts and their delays; the test runs them.
class RecordingScheduler : public rivez::ReconnectScheduler {
 public:
  // Takes ownership of item, which must come from new. The delay is appended even when the item
  // replaces one that has not run, so delays can be longer than the number of attempts carried
  // out.
  void schedule(WorkItem* item, int delayMs) override {
    std::lock_guard<std::mutex> lock(mutex_);
    delays.push_back(delayMs);
    // Deletes the replaced item while mutex_ is held, so a work item's destructor must not call
    // back into this scheduler.
    pending_.reset(item);  // one pending attempt, as the timer keeps
  }
  void stop() override {
    std::lock_guard<std::mutex> lock(mutex_);
    // The pending attempt is deleted without running; the recorded delays stay.
    pending_.reset();
  }
  /// Runs the pending attempt; false when there is none.
  bool runNext() {
    std::unique_ptr<WorkItem> item;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Moved out under the lock but run after it is released. An attempt that fails may schedule
      // the next one from inside run(), and that would deadlock on mutex_ if it were still held.
      // The new item lands in pending_ for the next runNext().
      item = std::move(pending_);
    }
    if (!item) return false;
    item->run();
    return true;
  }
  // All requested delays in order, in milliseconds, for checking how the waits develop. stop() and
  // runNext() do not clear it.
  std::vector<int> delays;

 private:
  std::mutex mutex_;
  std::unique_ptr<WorkItem> pending_;
};

/// The registration lock without a semaphore: free unless another process "holds" it.
class MemoryLock : public NamedMutexHelper {
 public:
  // The base class needs a name; the overrides below work on held_ alone.
  MemoryLock() : NamedMutexHelper("test") {}
  ~MemoryLock() override { held_ = false; }
  // A refusal leaves held_ as it was. Taking the lock again while it is held succeeds, and a
  // single release() then frees it, since nothing is counted.
  bool acquire() override {
    if (takenElsewhere) return false;
    held_ = true;
    return true;
  }
  void release() override { held_ = false; }
  bool isAcquired() override { return held_; }
  // Set by a test to play another process that has the lock. It affects later acquire() calls and
  // does not take away a lock already held.
  std::atomic<bool> takenElsewhere{false};

 private:
  std::atomic<bool> held_{false};
};

/// Records every observer callback as text.
class Observers : public rivez::ConnectionObserver,
                  public rivez::CallStateObserver,
                  public rivez::AuthenticationObserver,
                  public rivez::ExternalWindowObserver,
                  public rivez::MultimediaDeviceObserver,
                  public rivez::CertVerifierObserver {
 public:
  Journal journal;
  // Copies in order of arrival. They have no journal entry, so their order relative to the other
  // callbacks is not kept.
  std::vector<rivez::ExternalWindowState> windowStates;
  // Guards windowStates; a test that reads the list while callbacks may still arrive has to take
  // it too.
  std::mutex mutex;

  // The first word tells the kind of callback and the rest is the wrapper's own text, so a refused
  // connect reads "failure eInvalidState".
  void onConnectionStatusChange(const std::string& s) override { journal.add("status " + s); }
  void onConnectionFailure(const std::string& c) override { journal.add("failure " + c); }
  void onAuthenticationStatusChange(const std::string& s) override { journal.add("auth " + s); }
  void onCallControlModeChange(CallControlModeEnum::CallControlMode m, const std::string& d,
                               const std::string& l) override {
    journal.add("mode " + std::to_string(m) + " " + d + " " + l);
  }
  void onCallStateChange(CC_CallEventEnum::CC_CallEvent e, std::shared_ptr<CC_CallInfo> info,
                         int id) override {
    // A null info adds " gone" at the end, so a test can tell a call without a snapshot from one
    // that still has its data.
    journal.add("call " + CC_CallEventEnum::toString(e) + " id=" + std::to_string(id) +
                (info ? "" : " gone"));
  }
  void onCallVideoResolutionChange(unsigned w, unsigned h, int id) override {
    journal.add("resolution " + std::to_string(w) + "x" + std::to_string(h) + " id=" + std::to_string(id));
  }
  void onAuthenticationUpdate(const std::string& r) override { journal.add("authenticated " + r); }
  void onExternalWindowEvent(const rivez::ExternalWindowState* s) override {
    std::lock_guard<std::mutex> lock(mutex);
    // Stores a copy, so later changes to the wrapper's state do not alter what was recorded. The
    // pointer must not be null.
    windowStates.push_back(*s);
  }
  void onMultimediaDeviceChange() override { journal.add("devices changed"); }
  void onCertVerificationFailure(const std::string& t) override { journal.add("cert " + t); }
};

}  // namespace wrapperfakes
