/*
 * Plays the engine's side of the providers' tests in memory: the engine makes numbered groups, a
 * group makes sessions, and both write to one CallLog, held by raw pointer, which has to outlive
 * them. A typical operation asks failing() first, then locks its object's mutex, changes public
 * state and logs. failing() locks that same non-recursive mutex, so calling it with the lock held
 * would deadlock. The log's own mutex is taken last and nothing else is locked under it, so
 * logging inside an object's lock cannot deadlock. Tests read the log or the public fields, and
 * send events back through the raise methods.
 */
#pragma once
// A scriptable media engine for the providers' tables: engine, session groups, audio and video
// sessions and connections that record what they are told (one shared log, in call order) and
// answer as a test scripts them. Any operation named in a session's or group's `fail` map
// returns false with that error code; nothing real is sent or received.
//
// Thread-safe: the statistics and key-frame tests call them from several threads.

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "media/mavo/src/main/Connection.h"
#include "media/mavo/src/main/Engine.h"
#include "media/mavo/src/main/MediaStatistics.h"
#include "media/mavo/src/main/Session.h"
#include "media/mavo/src/main/SessionGroup.h"

namespace fakes {

using namespace NUV::media::rtp;

/// What the fakes were told, one line per call, e.g. "audio.startMediaReceive(profile=2)".
class CallLog {
 public:
  void add(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
  }
  // Returns a copy made under the lock, so a test can walk it while other threads go on logging.
  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  /// The lines that start with `prefix`.
  std::vector<std::string> starting(const std::string& prefix) const {
    // Works on the copy from lines(), which does its own locking; holding mutex_ here as well
    // would deadlock.
    std::vector<std::string> out;
    for (const std::string& l : lines())
      if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
    return out;
  }
  // Compares whole lines, the object's name included: "mute()" is not found where "video.mute()"
  // was logged.
  bool contains(const std::string& line) const {
    std::vector<std::string> all = lines();
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  // Called after a test's preparations, it lets an exact comparison of lines() cover just the
  // calls that follow.
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

/// Fails `error` with `code` when `name` is scripted to fail; true when it did.
inline bool scriptedFailure(std::mutex& mutex, const std::map<std::string, MAVOErrorCode>& fail, const std::string& name,
                            MAVOError* error) {
  // The lock ends on return, so the caller can take the same mutex afterwards. The entry stays in
  // the map: an operation goes on failing until the test erases its name.
  std::lock_guard<std::mutex> lock(mutex);
  auto it = fail.find(name);
  if (it == fail.end()) return false;
  if (error != nullptr) *error = MAVOError(it->second, "scripted failure of " + name);
  return true;
}

// An endpoint without a socket: sending reports success and drops the data, and there is no
// remote, relay or reflexive side. The port doubles as the connection's id.
class FakeConnection : public Connection {
 public:
  FakeConnection(std::string address, int port) : address_(std::move(address)), port_(port) {}
  bool bindRemote(const std::string&, int) override { return true; }
  bool setDSCPMarking(unsigned) override { return true; }
  bool sendData(const void*, unsigned) override { return true; }
  void setConnectionSink(ConnectionSink*) override {}
  void close() override {}
  int getConnId() override { return port_; }
  std::string getLocalAddr() override { return address_; }
  int getLocalPort() override { return port_; }
  std::string getRemoteAddr() override { return ""; }
  int getRemotePort() override { return 0; }
  std::string getRelayAddr() override { return ""; }
  int getRelayPort() override { return 0; }
  std::string getReflexAddr() override { return ""; }
  int getReflexPort() override { return 0; }

 private:
  std::string address_;
  int port_;
};

class FakeConnectionGroup : public ConnectionGroup {
 public:
  unsigned getNumConnections() override { return static_cast<unsigned>(connections.size()); }
  // An index past the end gives a null handle, which addSession() in turn accepts and records as
  // port 0.
  SharedPtr<Connection> getConnection(unsigned index) override {
    return index < connections.size() ? connections[index] : SharedPtr<Connection>();
  }
  std::vector<SharedPtr<Connection>> getConnections() override { return connections; }
  std::vector<SharedPtr<Connection>> connections;
};

/// Hands out pairs of ports from the start of the range asked for, counting up.
class FakeConnectionFactory : public ConnectionFactory {
 public:
  explicit FakeConnectionFactory(CallLog* log) : log_(log) {}
  void configure(const std::string& localIP, const std::string&, const std::string&, const std::string&,
                 bool ice) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Applies to connections made from now on; those already handed out keep their own copy of the
    // earlier address.
    address_ = localIP;
    log_->add("factory.configure(" + localIP + ", " + std::to_string(ice) + ")");
  }
  // `end` is logged but does not limit the ports. Two calls with (2, 30000, 30100) give 30000 and
  // 30001, then 30002 and 30003. The counter belongs to the start port, so ranges with the same
  // start share it whatever their ends.
  SharedPtr<ConnectionGroup> createConnectionGroup(unsigned count, unsigned start, unsigned end) override {
    std::lock_guard<std::mutex> lock(mutex_);
    log_->add("factory.createConnectionGroup(" + std::to_string(count) + ", " + std::to_string(start) + ", " +
              std::to_string(end) + ")");
    // Checked after logging, so a refused request still shows in the log, and no port is used up.
    if (refuse) return SharedPtr<ConnectionGroup>();
    auto* group = new FakeConnectionGroup();
    unsigned& next = next_[start];
    // A new map entry is 0, which means that nothing has been handed out from this start yet.
    if (next == 0) next = start;
    for (unsigned i = 0; i < std::min(count, connectionsPerGroup); ++i)
      group->connections.push_back(SharedPtr<Connection>(new FakeConnection(address_, static_cast<int>(next++))));
    return SharedPtr<ConnectionGroup>(group);
  }
  SharedPtr<IceMachine> createIceMachine(IceSink*, void*) override { return SharedPtr<IceMachine>(); }

  bool refuse = false;
  // Caps what a request gets: with 1, a request for two connections succeeds with a single one,
  // and with 0 the group is there but empty.
  unsigned connectionsPerGroup = 2;

 private:
  std::mutex mutex_;
  CallLog* log_;
  std::string address_;
  std::map<unsigned, unsigned> next_;
};

/// What a session remembers of one direction's SRTP start.
struct CryptoSeen {
  int profile = -1;  // -1: no parameters at all
  std::vector<unsigned char> key, salt;
};

// The part that audio and video sessions share; `Base` is the engine interface being implemented.
// The state is public, so a test can set it up beforehand, such as `statistics` or `muted`, and
// inspect it afterwards without going through the interface.
template <class Base>
class FakeSessionT : public Base {
 public:
  FakeSessionT(const SessionType& type, CallLog* log, const std::string& name, int rtpPort, int rtcpPort)
      : type_(type), log_(log), name_(name), rtpPort_(rtpPort), rtcpPort_(rtcpPort) {}

  SessionType getType() override { return type_; }
  int getLocalRTPPort() override { return rtpPort_; }
  int getLocalRTCPPort() override { return rtcpPort_; }
  bool setRenderSink(RenderSink* sink, MediaFormat* format, MAVOError* error, bool) override {
    // The format is copied, so the caller's object may go away afterwards. A null format leaves
    // renderFormat as it was and is logged as layout -1.
    std::lock_guard<std::mutex> lock(mutex);
    renderSink = sink;
    if (format) renderFormat = *format;
    log(sink ? "setRenderSink(layout=" + std::to_string(format ? format->layout : -1) + ")" : "setRenderSink(null)");
    (void)error;
    return true;
  }
  bool addReceiveCodec(SharedPtr<Codec> codec, MAVOError* error) override {
    if (failing("addReceiveCodec", error)) return false;
    std::lock_guard<std::mutex> lock(mutex);
    // The newest codec goes to the front, here and in the transmit list: adding A and then B
    // leaves {B, A}.
    receiveCodecs.insert(receiveCodecs.begin(), codec);
    log("addReceiveCodec(" + describe(codec) + ")");
    return true;
  }
  bool addTransmitCodec(SharedPtr<Codec> codec, MAVOError* error) override {
    if (failing("addTransmitCodec", error)) return false;
    std::lock_guard<std::mutex> lock(mutex);
    transmitCodecs.insert(transmitCodecs.begin(), codec);
    log("addTransmitCodec(" + describe(codec) + ")");
    return true;
  }
  std::vector<SharedPtr<Codec>> getTransmitCodecList() override {
    std::lock_guard<std::mutex> lock(mutex);
    return transmitCodecs;
  }
  std::vector<SharedPtr<Codec>> getReceiveCodecList() override {
    std::lock_guard<std::mutex> lock(mutex);
    return receiveCodecs;
  }
  bool startMediaReceive(CryptoParams* crypto, MAVOError* error) override {
    if (failing("startMediaReceive", error)) return false;
    std::lock_guard<std::mutex> lock(mutex);
    // Keeps a copy of key and salt for the test to compare, while the log line shows just the
    // profile: -1 when the start came without crypto parameters.
    rxCrypto = see(crypto);
    receiving = true;
    log("startMediaReceive(profile=" + std::to_string(rxCrypto.profile) + ")");
    return true;
  }
  bool stopMediaReceive(MAVOError* error) override {
    if (failing("stopMediaReceive", error)) return false;
    std::lock_guard<std::mutex> lock(mutex);
    // rxCrypto is left alone, so the keys of the last start can still be checked after the stop.
    receiving = false;
    log("stopMediaReceive()");
    return true;
  }
  // The address passed in is logged but not stored; remoteAddress and remotePort keep what
  // setRemoteAddress() gave them.
  bool startMediaTransmit(const std::string& address, unsigned port, CryptoParams* crypto, MAVOError* error) override {
    if (failing("startMediaTransmit", error)) return false;
    std::lock_guard<std::mutex> lock(mutex);
    txCrypto = see(crypto);
    transmitting = true;
    log("startMediaTransmit(" + address + ":" + std::to_string(port) + ", profile=" +
        std::to_string(txCrypto.profile) + ")");
    return true;
  }
  // Uses the address from setRemoteAddress(); without one the log shows ":0". It neither locks nor
  // checks for a scripted failure, since the other overload does both, and the two therefore fail
  // under the same name.
  bool startMediaTransmit(CryptoParams* crypto, MAVOError* error) override {
    return startMediaTransmit(remoteAddress, remotePort, crypto, error);
  }
  bool stopMediaTransmit(MAVOError* error) override {
    if (failing("stopMediaTransmit", error)) return false;
    std::lock_guard<std::mutex> lock(mutex);
    transmitting = false;
    log("stopMediaTransmit()");
    return true;
  }
  bool setRemoteAddress(const std::string& address, unsigned port, MAVOError* error) override {
    if (failing("setRemoteAddress", error)) return false;
    std::lock_guard<std::mutex> lock(mutex);
    remoteAddress = address;
    remotePort = port;
    log("setRemoteAddress(" + address + ":" + std::to_string(port) + ")");
    return true;
  }
  bool setDSCPMarking(unsigned rtp, unsigned rtcp, MAVOError* error) override {
    if (failing("setDSCPMarking", error)) return false;
    log("setDSCPMarking(" + std::to_string(rtp) + ", " + std::to_string(rtcp) + ")");
    return true;
  }
  bool mute(MAVOError* error) override {
    if (failing("mute", error)) return false;
    std::lock_guard<std::mutex> lock(mutex);
    // Muting a muted session succeeds and is logged again, so a caller that should have skipped a
    // needless call shows up as an extra line.
    muted = true;
    log("mute()");
    return true;
  }
  bool unmute(MAVOError* error) override {
    if (failing("unmute", error)) return false;
    std::lock_guard<std::mutex> lock(mutex);
    muted = false;
    log("unmute()");
    return true;
  }
  // Writes no line on success, so a caller's state checks do not upset an exact comparison of the
  // log. On failure `state` is left untouched.
  bool getMuteState(bool& state, MAVOError* error) override {
    if (failing("getMuteState", error)) return false;
    std::lock_guard<std::mutex> lock(mutex);
    state = muted;
    return true;
  }
  SharedPtr<MediaStatistics> getMediaStatistics(MAVOError* error) override {
    const bool failed = failing("getMediaStatistics", error);
    std::lock_guard<std::mutex> lock(mutex);
    // Failed queries count too, so this is the number of times the session was asked, not of the
    // answers it gave.
    ++statisticsQueries;
    // With statisticsDespiteError set, a scripted failure fills `error` and still returns
    // `statistics`, which shows which of the two the caller goes by. Without it, a failure gives a
    // null handle.
    if (failed && !statisticsDespiteError) return SharedPtr<MediaStatistics>();
    return statistics;
  }

  // name_ comes from addSession(), so lines start with "audio.", "video." or "presentation.". It
  // never changes after construction, so this works with or without the session's lock.
  void log(const std::string& what) { log_->add(name_ + "." + what); }
  // Call this before locking `mutex`. On true the operation has to return its failure without
  // touching any state. The line reads "mute failed", with no brackets, so a search for "mute()"
  // finds successful calls only.
  bool failing(const std::string& operation, MAVOError* error) {
    if (!scriptedFailure(mutex, fail, operation, error)) return false;
    log(operation + " failed");
    return true;
  }
  static std::string describe(SharedPtr<Codec> codec) {
    if (codec == SharedPtr<Codec>()) return "none";
    std::ostringstream out;
    out << codec->getName() << "/" << codec->getPayloadType();
    // A codec that is not H.264 casts to null and is described by name and payload type alone; the
    // limits are appended just for H.264.
    if (SharedPtr<H264AVCCodec> h264 = SharedPtr<H264AVCCodec>::cast_dynamic(codec); h264 != SharedPtr<H264AVCCodec>())
      out << " level=" << h264->getMaxLevel() << " fs=" << h264->getMaxFs() << " br=" << h264->getMaxBr()
          << " mbps=" << h264->getMaxMbps() << " pm=" << h264->getPacketizationMode()
          << " nalu=" << h264->getMaxRcmdNaluSize();
    return out.str();
  }
  static CryptoSeen see(CryptoParams* crypto) {
    CryptoSeen seen;
    if (!crypto) return seen;
    seen.profile = crypto->profile;
    // assign() copies the bytes, so the result stays valid once the caller frees its parameters. A
    // null pointer leaves the vector empty, whatever the length says.
    if (crypto->key) seen.key.assign(crypto->key, crypto->key + crypto->keyLen);
    if (crypto->salt) seen.salt.assign(crypto->salt, crypto->salt + crypto->saltLen);
    return seen;
  }

  std::mutex mutex;
  std::map<std::string, MAVOErrorCode> fail;  // operation -> error it fails with
  std::vector<SharedPtr<Codec>> receiveCodecs, transmitCodecs;
  CryptoSeen rxCrypto, txCrypto;
  bool receiving = false, transmitting = false, muted = false;
  std::string remoteAddress;
  unsigned remotePort = 0;
  RenderSink* renderSink = nullptr;
  MediaFormat renderFormat{MEDIA_TYPE_AUDIO, VIDEO_LAYOUT_NONE, 0, 0};
  SharedPtr<MediaStatistics> statistics;
  bool statisticsDespiteError = false;
  int statisticsQueries = 0;

 protected:
  SessionType type_;
  CallLog* log_;
  std::string name_;
  int rtpPort_, rtcpPort_;
};

class FakeAudioSession : public FakeSessionT<AudioSession> {
 public:
  using FakeSessionT<AudioSession>::FakeSessionT;
  bool startDTMF(DTMFDigit digit, MAVOError* error) override {
    if (failing("startDTMF", error)) return false;
    log("startDTMF(" + std::to_string(digit) + ")");
    return true;
  }
  bool stopDTMF(MAVOError* error) override {
    if (failing("stopDTMF", error)) return false;
    log("stopDTMF()");
    return true;
  }
  bool setDTMFPayloadType(unsigned payloadType, MAVOError* error) override {
    if (failing("setDTMFPayloadType", error)) return false;
    log("setDTMFPayloadType(" + std::to_string(payloadType) + ")");
    dtmfPayloadType = static_cast<int>(payloadType);
    return true;
  }
  int getDTMFPayloadType(MAVOError*) override { return dtmfPayloadType; }
  // A scripted failure comes before the range check. Levels 0 to 100 are accepted; 101 fails with
  // MAVO_INVALID_INPUT_PARAMETER, writes no line and leaves the old volume in place.
  bool setVolumeLevel(unsigned level, MAVOError* error) override {
    if (failing("setVolumeLevel", error)) return false;
    if (level > 100) {
      if (error) *error = MAVOError(MAVO_INVALID_INPUT_PARAMETER, "volume out of range");
      return false;
    }
    log("setVolumeLevel(" + std::to_string(level) + ")");
    volume = static_cast<int>(level);
    return true;
  }
  int getVolumeLevel(MAVOError* error) override {
    // -1 lies outside 0 to 100, so a failure cannot be taken for a real level.
    if (failing("getVolumeLevel", error)) return -1;
    return volume;
  }
  bool setVad(bool enable, MAVOError* error) override {
    if (failing("setVad", error)) return false;
    // The first piece has to be a std::string: two character pointers cannot be joined with +.
    log(std::string("setVad(") + (enable ? "1" : "0") + ")");
    return true;
  }
  bool getVad(bool& enabled, MAVOError*) override {
    enabled = false;
    return true;
  }
  bool setMixChannels(unsigned inbound, unsigned outbound, MAVOError*) override {
    std::lock_guard<std::mutex> lock(mutex);
    mixInbound = inbound;
    mixOutbound = outbound;
    log("setMixChannels(" + std::to_string(inbound) + ", " + std::to_string(outbound) + ")");
    return true;
  }
  bool getMixChannels(unsigned& inbound, unsigned& outbound, MAVOError*) override {
    std::lock_guard<std::mutex> lock(mutex);
    inbound = mixInbound;
    outbound = mixOutbound;
    return true;
  }
  // The two atomics are used without the mutex. The mix values below are guarded by it instead, so
  // a reader gets an inbound and outbound value from the same call.
  std::atomic<int> volume{45};
  std::atomic<int> dtmfPayloadType{-1};
  unsigned mixInbound = 0, mixOutbound = 0;
};

class FakeVideoSession : public FakeSessionT<VideoSession> {
 public:
  using FakeSessionT<VideoSession>::FakeSessionT;
};

// Uses two locks: `mutex` guards the sessions and the scripted failures, observerMutex the
// observers. Because they are separate, a callback that runs under observerMutex can still add,
// remove or look up sessions.
class FakeSessionGroup : public SessionGroup {
 public:
  FakeSessionGroup(void* callReference, CallLog* log, int number)
      : callReference_(callReference), log_(log), name_("group" + std::to_string(number)) {}

  SharedPtr<Session> addSession(const SessionType& type, SharedPtr<Connection> rtp, SharedPtr<Connection> rtcp,
                                MAVOError* error) override {
    if (failing("addSession", error)) return SharedPtr<Session>();
    std::lock_guard<std::mutex> lock(mutex);
    // The media type and label together identify a session, e.g. "video/presentation", so one
    // group can hold a main and a presentation video but not two of either.
    const std::string key = type.getMediaType() + "/" + type.getLabel();
    if (sessions.count(key)) {
      // This refusal is not scripted: it writes no line, and the session already there stays as it
      // is.
      if (error) *error = MAVOError(MAVO_SESSION_EXISTS, "A session of this session type already exists");
      return SharedPtr<Session>();
    }
    // A missing connection counts as port 0, which is also what the overload without connections
    // ends up with.
    const int rtpPort = rtp != SharedPtr<Connection>() ? rtp->getLocalPort() : 0;
    const int rtcpPort = rtcp != SharedPtr<Connection>() ? rtcp->getLocalPort() : 0;
    // This becomes the prefix of the session's log lines. The presentation uses its label, as
    // otherwise both video sessions would log as "video.".
    const std::string name = type.getLabel() == "presentation" ? "presentation" : type.getMediaType();
    SharedPtr<Session> session;
    // Any media type other than "audio" gives a video session.
    if (type.getMediaType() == "audio")
      session = SharedPtr<Session>(new FakeAudioSession(type, log_, name, rtpPort, rtcpPort));
    else
      session = SharedPtr<Session>(new FakeVideoSession(type, log_, name, rtpPort, rtcpPort));
    sessions[key] = session;
    // Counts creations and is not lowered by removeSession(), so a session that was removed and
    // made again counts twice.
    ++sessionsMade;
    log_->add(name_ + ".addSession(" + key + ", " + std::to_string(rtpPort) + ")");
    return session;
  }
  SharedPtr<Session> addSession(const SessionType& type, MAVOError* error) override {
    return addSession(type, SharedPtr<Connection>(), SharedPtr<Connection>(), error);
  }
  bool removeSession(SharedPtr<Session> session, MAVOError*) override {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = sessions.begin(); it != sessions.end(); ++it) {
      // Looks for the session itself, not its key; one that is unknown or already removed gives
      // false and no line. The line is written before erase(), which makes `it` unusable.
      if (it->second == session) {
        log_->add(name_ + ".removeSession(" + it->first + ")");
        sessions.erase(it);
        return true;
      }
    }
    return false;
  }
  void* getCallReference() override { return callReference_; }
  void setCallReference(void* data) override { callReference_ = data; }
  bool sendKeyFrames(MAVOError* error) override {
    if (failing("sendKeyFrames", error)) return false;
    log_->add(name_ + ".sendKeyFrames()");
    return true;
  }
  bool setDefaultVolumeLevel(unsigned, MAVOError*) override { return true; }
  unsigned getDefaultVolumeLevel(MAVOError*) override { return 45; }
  bool addObserver(SessionGroupObserver* observer, MAVOError*) override {
    std::lock_guard<std::mutex> lock(observerMutex);
    // A set: adding the same observer twice keeps one entry, so it is called once per event and a
    // single removal is enough.
    observers.insert(observer);
    return true;
  }
  bool removeObserver(SessionGroupObserver* observer, MAVOError* error) override {
    std::lock_guard<std::mutex> lock(observerMutex);
    // Unlike the engine's removeObserver(), this one reports an observer that was not registered,
    // so a double removal can be noticed.
    if (observers.erase(observer) == 0) {
      if (error) *error = MAVOError(MAVO_NOT_FOUND, "Session group observer not found and cannot be removed.");
      return false;
    }
    return true;
  }
  bool setPortRange(MediaType type, unsigned start, unsigned end, MAVOError* error) override {
    // Written before the check, so a refused range can be seen in the log as well.
    log_->add(name_ + ".setPortRange(" + std::to_string(type) + ", " + std::to_string(start) + ", " +
              std::to_string(end) + ")");
    // A range has to start on an even port and end on an odd one, so that it holds whole pairs:
    // 20000 to 20999 passes, while 20000 to 20998 and 20001 to 20999 are refused.
    if (start > 65535 || end > 65535 || end <= start || start % 2 == 1 || end % 2 == 0) {
      if (error) *error = MAVOError(MAVO_INVALID_INPUT_PARAMETER, "Invalid input range");
      return false;
    }
    return true;
  }
  bool getPortRange(MediaType, unsigned&, unsigned&, MAVOError*) override { return true; }
  bool setMaxMediaBandwidth(unsigned kbps, MAVOError* error) override {
    return record("setMaxMediaBandwidth", kbps, error);
  }
  bool getMaxMediaBandwidth(unsigned&, MAVOError*) override { return true; }
  bool setMaxMediaReceiveBandwidth(unsigned kbps, MAVOError* error) override {
    return record("setMaxMediaReceiveBandwidth", kbps, error);
  }
  bool getMaxMediaReceiveBandwidth(unsigned&, MAVOError*) override { return true; }
  bool setStartingMediaTransmitBandwidth(unsigned kbps, MAVOError* error) override {
    return record("setStartingMediaTransmitBandwidth", kbps, error);
  }
  bool getStartingMediaTransmitBandwidth(unsigned&, MAVOError*) override { return true; }
  bool setStartingMediaReceiveBandwidth(unsigned kbps, MAVOError* error) override {
    return record("setStartingMediaReceiveBandwidth", kbps, error);
  }
  bool getStartingMediaReceiveBandwidth(unsigned&, MAVOError*) override { return true; }
  bool setSenderSideBandwidthAdaptationPolicy(SenderSideBandwidthAdaptationPolicy policy, MAVOError* error) override {
    return record("setSenderSideBandwidthAdaptationPolicy", static_cast<unsigned>(policy), error);
  }
  bool getSenderSideBandwidthAdaptationPolicy(SenderSideBandwidthAdaptationPolicy&, MAVOError*) override { return true; }

  /// The engine's callbacks, as the real group raises them (under its observer lock).
  void raiseKeyFrameRequest() {
    // The lock is held throughout the callbacks, so an observer that adds or removes one from
    // inside its callback would deadlock. In return, removeObserver() on another thread waits
    // until the round is over. Building a SharedPtr from `this` relies on the reference count
    // living in the object.
    std::lock_guard<std::mutex> lock(observerMutex);
    for (SessionGroupObserver* o : observers) o->onKeyFrameRequest(SharedPtr<SessionGroup>(this));
  }
  void raiseBitrateChange(int reason, unsigned oldRate, unsigned newRate) {
    std::lock_guard<std::mutex> lock(observerMutex);
    for (SessionGroupObserver* o : observers)
      o->onBitrateAdaptationChange(SharedPtr<SessionGroup>(this), BitrateChange{reason, oldRate, newRate});
  }
  template <class Session>
  SharedPtr<Session> session(const std::string& key) {
    // A key without a session and a session of a different class than asked for both give a null
    // handle.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = sessions.find(key);
    return it == sessions.end() ? SharedPtr<Session>() : SharedPtr<Session>::cast_dynamic(it->second);
  }
  size_t observerCount() {
    std::lock_guard<std::mutex> lock(observerMutex);
    return observers.size();
  }

  bool failing(const std::string& operation, MAVOError* error) {
    if (!scriptedFailure(mutex, fail, operation, error)) return false;
    log_->add(name_ + "." + operation + " failed");
    return true;
  }

  std::mutex mutex;
  std::map<std::string, MAVOErrorCode> fail;
  std::map<std::string, SharedPtr<Session>> sessions;  // "audio/main", "video/main", "video/presentation"
  int sessionsMade = 0;
  std::mutex observerMutex;
  std::set<SessionGroupObserver*> observers;

 private:
  // Logs the value before looking for a scripted failure, so a refused call leaves two lines: the
  // call and its "failed" line. The cast to int makes an unsigned 4294967295 show as -1.
  bool record(const std::string& operation, unsigned value, MAVOError* error) {
    log_->add(name_ + "." + operation + "(" + std::to_string(static_cast<int>(value)) + ")");
    return !failing(operation, error);
  }
  void* callReference_;
  CallLog* log_;
  std::string name_;
};

// Creates the groups and stands in for devices, self view and capture events. Device lists and
// defaults start empty, so a test fills `devices` and `defaults` before it expects names from
// them.
class FakeEngine : public Engine {
 public:
  explicit FakeEngine(CallLog* log) : log_(log) {}

  SharedPtr<SessionGroup> createSessionGroup(void* callReference, MAVOError* error) override {
    if (failing("createSessionGroup", error)) return SharedPtr<SessionGroup>();
    std::lock_guard<std::mutex> lock(mutex);
    // The number and `groups` grow together under the lock, so "group3" in the log is groups[2]. A
    // scripted failure returns earlier and uses up no number.
    auto* group = new FakeSessionGroup(callReference, log_, ++groupsMade);
    groups.push_back(SharedPtr<FakeSessionGroup>(group));
    log_->add("engine.createSessionGroup(" + std::to_string(reinterpret_cast<intptr_t>(callReference)) + ") -> group" +
              std::to_string(groupsMade));
    // `groups` keeps a handle of its own, so a test can still inspect a group after the provider
    // has let go of it.
    return SharedPtr<SessionGroup>(group);
  }
  bool destroySessionGroup(SharedPtr<SessionGroup> group, MAVOError*) override {
    std::lock_guard<std::mutex> lock(mutex);
    // The group is logged but stays in `groups`, which keeps the numbers of later groups stable.
    // An unknown group writes no line and still returns true.
    for (size_t i = 0; i < groups.size(); ++i)
      if (SharedPtr<SessionGroup>(groups[i]) == group) log_->add("engine.destroySessionGroup(group" + std::to_string(i + 1) + ")");
    return true;
  }
  bool setRenderSink(RenderSink* sink, MediaFormat* format, MAVOError*, bool) override {
    std::lock_guard<std::mutex> lock(mutex);
    renderSink = sink;
    log_->add(sink ? "engine.setRenderSink(layout=" + std::to_string(format ? format->layout : -1) + ")"
                   : "engine.setRenderSink(null)");
    return true;
  }
  bool startSelfView(MAVOError*) override {
    log_->add("engine.startSelfView()");
    return true;
  }
  bool stopSelfView(MAVOError*) override {
    log_->add("engine.stopSelfView()");
    return true;
  }
  bool addObserver(EngineObserver* observer, MAVOError*) override {
    std::lock_guard<std::mutex> lock(mutex);
    observers.insert(observer);
    log_->add("engine.addObserver()");
    return true;
  }
  bool removeObserver(EngineObserver* observer, MAVOError*) override {
    std::lock_guard<std::mutex> lock(mutex);
    observers.erase(observer);
    log_->add("engine.removeObserver()");
    return true;
  }
  bool getDeviceList(DeviceType type, std::vector<std::string>& names, MAVOError* error) override {
    if (failing("getDeviceList", error)) {
      // The list is filled although the call fails, so a caller that ignores the result ends up
      // with "partial".
      names = {"partial"};
      return false;
    }
    std::lock_guard<std::mutex> lock(mutex);
    names = devices[type];
    return true;
  }
  bool setDevice(DeviceType type, const std::string& name, MAVOError* error) override {
    if (failing("setDevice", error)) return false;
    std::lock_guard<std::mutex> lock(mutex);
    const std::vector<std::string>& present = devices[type];
    // An empty name skips the lookup and clears the choice, after which getDevice() falls back to
    // the default. Any other name has to be in devices[type]; if not, the call fails without a
    // line and the earlier choice stays.
    if (!name.empty() && std::find(present.begin(), present.end(), name) == present.end()) {
      if (error) *error = MAVOError(MAVO_DEVICE_NOT_FOUND, "Device " + name + " not found");
      return false;
    }
    chosen[type] = name;
    log_->add("engine.setDevice(" + std::to_string(type) + ", " + name + ")");
    return true;
  }
  std::string getDevice(DeviceType type, MAVOError* error) override {
    if (failing("getDevice", error)) return "";
    std::lock_guard<std::mutex> lock(mutex);
    return chosen[type].empty() ? defaults[type] : chosen[type];
  }
  std::string getDefaultDevice(DeviceType type, MAVOError* error) override {
    if (failing("getDefaultDevice", error)) return "";
    std::lock_guard<std::mutex> lock(mutex);
    return defaults[type];
  }
  bool setDefaultVolumeLevel(unsigned level, MAVOError* error) override {
    if (level > 100) {
      if (error) *error = MAVOError(MAVO_INVALID_INPUT_PARAMETER, "Default volume level out of range");
      return false;
    }
    defaultVolume = static_cast<int>(level);
    log_->add("engine.setDefaultVolumeLevel(" + std::to_string(level) + ")");
    return true;
  }
  unsigned getDefaultVolumeLevel(MAVOError* error) override {
    // As an unsigned value this is 4294967295, far beyond the highest level of 100, so callers can
    // tell it from a volume.
    if (failing("getDefaultVolumeLevel", error)) return static_cast<unsigned>(-1);
    return static_cast<unsigned>(defaultVolume.load());
  }
  bool setDefaultVadState(bool, MAVOError*) override { return true; }
  bool getDefaultVadState(bool& enabled, MAVOError*) override {
    enabled = false;
    return true;
  }
  bool setCaptureOrientation(DeviceOrientation, MAVOError*) override { return true; }
  bool getCaptureOrientation(DeviceOrientation&, MAVOError*) override { return true; }
  bool setPortRange(MediaType type, unsigned start, unsigned end, MAVOError* error) override {
    log_->add("engine.setPortRange(" + std::to_string(type) + ", " + std::to_string(start) + ", " + std::to_string(end) + ")");
    // The same rule as in the group's setPortRange(); the two are separate copies and have to be
    // changed together.
    if (start > 65535 || end > 65535 || end <= start || start % 2 == 1 || end % 2 == 0) {
      if (error) *error = MAVOError(MAVO_INVALID_INPUT_PARAMETER, "Invalid input range");
      return false;
    }
    return true;
  }
  bool getPortRange(MediaType, unsigned&, unsigned&, MAVOError*) override { return true; }

  /// Capture events as the engine raises them.
  void raiseCapture(bool begin, SharedPtr<CaptureSink> sink) {
    // The callbacks work from a copy with the lock released, so an observer may remove itself or
    // call the engine from inside one. An observer removed meanwhile on another thread can still
    // be called in this round, so it has to stay alive until the round ends.
    std::set<EngineObserver*> copy;
    {
      std::lock_guard<std::mutex> lock(mutex);
      copy = observers;
    }
    for (EngineObserver* o : copy) begin ? o->onCaptureBegin(sink) : o->onCaptureEnd(sink);
  }
  /// Group `number` in order of creation (1 the first); 0 the latest.
  SharedPtr<FakeSessionGroup> group(size_t number) {
    std::lock_guard<std::mutex> lock(mutex);
    // 0 with no group made yet gives a null handle, as does a number past the last group.
    if (number == 0) return groups.empty() ? SharedPtr<FakeSessionGroup>() : groups.back();
    return number <= groups.size() ? groups[number - 1] : SharedPtr<FakeSessionGroup>();
  }
  bool failing(const std::string& operation, MAVOError* error) {
    if (!scriptedFailure(mutex, fail, operation, error)) return false;
    log_->add("engine." + operation + " failed");
    return true;
  }

  std::mutex mutex;
  std::map<std::string, MAVOErrorCode> fail;
  std::vector<SharedPtr<FakeSessionGroup>> groups;  // every group made, in order
  int groupsMade = 0;
  std::set<EngineObserver*> observers;
  RenderSink* renderSink = nullptr;
  std::map<int, std::vector<std::string>> devices;
  // An empty or absent entry in `chosen` means that nothing was picked, and getDevice() then
  // answers from `defaults`.
  std::map<int, std::string> chosen, defaults;
  std::atomic<int> defaultVolume{45};

 private:
  CallLog* log_;
};

}  // namespace fakes
