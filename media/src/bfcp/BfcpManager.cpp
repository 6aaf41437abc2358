/*
 * Keeps a BFCP record and a UDP socket for each call and runs one floor control session at a time
 * on a single transaction handler. A call needs its record before startBfcpSession, which copies
 * it into currentCallInfo_ and hands over the socket that alloc opened. The handler then reports
 * through inService, floorEvent and outOfService, which update the sharing flags, switch
 * presentation media and notify observers. Locks are taken in the order sessionMutex_, mutex_,
 * callInfoMutex_. Methods holding mutex_ call others that take it again, so it has to be
 * recursive. Observers are notified after mutex_ is released.
 */
#include "media/src/bfcp/BfcpManager.h"

#include <exception>
#include <sstream>

#include "callcontrol/src/common/thread/Timer.h"
#include "callcontrol/src/utilities/socket/UdpSocketHelperImpl.h"
#include "media/src/bfcp/BfcpLog.h"
#include "callcontrol/src/utilities/ObserverManager.h"
#include "media/src/bfcp/BfcpUtils.h"
#include "media/src/media/contract/VideoTermination.h"

namespace nuv {
namespace ecc {

namespace {

// Passed to both addObserver and removeObserver, so that the two calls name the same registration.
const char* const kProviderObserverName = "BfcpProviderObserver";

// Shared by all managers; the SDP offers of concurrent calls may draw from them at once.
std::atomic<uint16_t> nextFloorId{1};
// Each kind of id has its own counter, so a floor, a user and a conference may carry the same
// number.
std::atomic<uint16_t> nextUserId{1};
std::atomic<uint16_t> nextConfId{1};

}  // namespace

// Uses default-constructed settings; the other overload does the work and handles failure.
std::shared_ptr<BfcpManager> BfcpManager::create(
    std::shared_ptr<VideoTermination> videoTermination) {
  return create(std::move(videoTermination), BfcpSettings());
}

// Turns a std::exception thrown during construction into a null result, so callers must check the
// pointer before using it.
std::shared_ptr<BfcpManager> BfcpManager::create(std::shared_ptr<VideoTermination> videoTermination,
                                                 const BfcpSettings& settings) {
  std::shared_ptr<BfcpManager> manager;
  try {
    manager = std::make_shared<BfcpManager>(std::move(videoTermination), settings);
  } catch (const std::exception&) {
    manager.reset();
  }
  if (!manager) BFCP_LOG(NUVLogLevel_Error, "Error Creating BfcpManager");
  return manager;
}

// Registers for the handler's reports for the manager's whole life, not per session. Reports
// outside a session are turned away by the currentCallInfoValid_ checks.
BfcpManager::BfcpManager(std::shared_ptr<VideoTermination> videoTermination,
                         const BfcpSettings& settings)
    : settings_(settings),
      transactionHandler_(new BfcpTransactionHandler(settings)),
      videoTermination_(std::move(videoTermination)) {
  BFCP_LOG(NUVLogLevel_Debug, "BfcpManager()");
  transactionHandler_->addObserver(this, kProviderObserverName);
}

BfcpManager::~BfcpManager() {
  BFCP_LOG(NUVLogLevel_Debug, "~BfcpManager()");
  // Unregistering waits for a report in progress, so none reaches a half-destroyed manager.
  transactionHandler_->removeObserver(this, kProviderObserverName);
  // The handler works with a raw pointer to a socket owned by sockets_, so it is stopped and
  // deleted before the sockets go.
  transactionHandler_->stop();
  transactionHandler_.reset();
  sockets_.clear();  // closes them
}

// ---------------------------------------------------------------------------------------
// Id generators

uint16_t BfcpManager::generateFloorId() { return nextFloorId.fetch_add(1); }
// fetch_add returns the value before the addition, so the first caller gets 1 and the next 2, even
// from concurrent threads. After 65535 the 16-bit counter wraps and hands out 0.
uint16_t BfcpManager::generateUserId() { return nextUserId.fetch_add(1); }
uint16_t BfcpManager::generateConfId() { return nextConfId.fetch_add(1); }

// ---------------------------------------------------------------------------------------
// Per-call records

bool BfcpManager::addBfcpCall(const BfcpCallInfo& info) {
  ::Lock lock(&callInfoMutex_);
  BFCP_LOG(NUVLogLevel_Debug, "Adding to BfcpCallInfoMap - " << info);
  // A second record for the same handle replaces the first one completely, including ids set
  // through the setters.
  callInfoMap_[info.callHandle] = info;
  return true;
}

// Copies the record out, so the caller may use it without a lock and does not see later changes.
// When the call is unknown, info is left as it was.
bool BfcpManager::getBfcpCallInfo(unsigned int callHandle, BfcpCallInfo& info) {
  ::Lock lock(&callInfoMutex_);
  auto it = callInfoMap_.find(callHandle);
  if (it == callInfoMap_.end()) {
    BFCP_LOG(NUVLogLevel_Warning, "Cannot find Bfcp Call info for call " << callHandle);
    return false;
  }
  info = it->second;
  return true;
}

// Also returns true for an unknown call. A running session is not affected, because it works on
// its own copy of the record, and the call's socket stays until release.
bool BfcpManager::removeBfcpCall(unsigned int callHandle) {
  ::Lock lock(&callInfoMutex_);
  callInfoMap_.erase(callHandle);
  return true;
}

// Changes the stored record only. A session that is already running keeps the values it copied at
// its start, so ids have to be set before startBfcpSession to take effect. The other setters below
// follow the same rule.
void BfcpManager::setConfId(unsigned int callHandle, unsigned int confId) {
  ::Lock lock(&callInfoMutex_);
  BFCP_LOG(NUVLogLevel_Debug, "Setting confId to " << confId << "for call " << callHandle);
  auto it = callInfoMap_.find(callHandle);
  if (it == callInfoMap_.end()) {
    BFCP_LOG(NUVLogLevel_Error, "ConfId cannot be set, call not found");
    return;
  }
  it->second.confId = confId;
  BFCP_LOG(NUVLogLevel_Debug, "confId set, BfcpCallInfo now " << it->second);
}

void BfcpManager::setFloorId(unsigned int callHandle, unsigned short floorId) {
  ::Lock lock(&callInfoMutex_);
  BFCP_LOG(NUVLogLevel_Debug, "Setting floorId to " << floorId << " for call " << callHandle);
  auto it = callInfoMap_.find(callHandle);
  if (it == callInfoMap_.end()) {
    BFCP_LOG(NUVLogLevel_Error, "FloorId cannot be set, call not found");
    return;
  }
  it->second.floorId = floorId;
  BFCP_LOG(NUVLogLevel_Debug, "floorId set, BfcpCallInfo now " << it->second);
}

void BfcpManager::setUserId(unsigned int callHandle, unsigned short userId) {
  ::Lock lock(&callInfoMutex_);
  BFCP_LOG(NUVLogLevel_Debug, "Setting userId to " << userId << " for call " << callHandle);
  auto it = callInfoMap_.find(callHandle);
  if (it == callInfoMap_.end()) {
    BFCP_LOG(NUVLogLevel_Error, "UserId cannot be set, call not found");
    return;
  }
  it->second.userId = userId;
  BFCP_LOG(NUVLogLevel_Debug, "UserId set, BfcpCallInfo now " << it->second);
}

void BfcpManager::setPresentationMlineValid(unsigned int callHandle, bool valid) {
  ::Lock lock(&callInfoMutex_);
  BFCP_LOG(NUVLogLevel_Debug,
           "Setting presentationMlineValid to " << valid << " for call " << callHandle);
  auto it = callInfoMap_.find(callHandle);
  if (it == callInfoMap_.end()) {
    BFCP_LOG(NUVLogLevel_Error, "presentationMlineValid cannot be set, call not found");
    return;
  }
  it->second.presentationMlineValid = valid;
  BFCP_LOG(NUVLogLevel_Debug, "presentationMlineValid set, BfcpCallInfo now " << it->second);
}

// The server flag decides later who says Hello, how the floor is asked for and how strictly
// reports are matched. An unknown call is ignored without an error line.
void BfcpManager::setBfcpServer(unsigned int callHandle, bool server) {
  ::Lock lock(&callInfoMutex_);
  BFCP_LOG(NUVLogLevel_Debug, "Setting server to " << server << " for call " << callHandle);
  auto it = callInfoMap_.find(callHandle);
  if (it != callInfoMap_.end()) it->second.server = server;
}

// ---------------------------------------------------------------------------------------
// Sockets

bool BfcpManager::alloc(unsigned int callHandle, const std::string& localAddress, int port,
                        int& allocatedPort) {
  ::Lock lock(&mutex_);
  // Port 0 asks for the default port rather than for one picked by the system.
  if (port == 0) port = kDefaultPort;
  // Remembered for the metadata that startPresentationTx sends. There is one pair for the whole
  // manager, so the latest alloc determines it.
  localAddress_ = localAddress;
  localPort_ = port;
  // Must come before the cast to unsigned short below, which would silently fold a larger number
  // into range: 70000 would become 4464.
  if (port < 0 || port > 0xFFFF) {
    BFCP_LOG(NUVLogLevel_Error, "Invalid BFCP port " << port << ". Failed to open UDP socket.");
    return false;
  }
  // A call owns at most one socket. A second alloc fails and leaves the first socket open; release
  // has to come in between.
  if (sockets_.count(callHandle) != 0) {
    BFCP_LOG(NUVLogLevel_Error, "udpSocketHelper not NULL");
    return false;
  }
  std::unique_ptr<UdpSocketHelper> socket(new UdpSocketHelperImpl);
  unsigned short bound = 0;
  if (!socket->open(localAddress, static_cast<unsigned short>(port), bound)) {
    BFCP_LOG(NUVLogLevel_Error, "Failed to open UDP socket.");
    return false;
  }
  // Written only on success; on each failure path the caller's variable keeps its value.
  allocatedPort = bound;
  sockets_[callHandle] = std::move(socket);
  BFCP_LOG(NUVLogLevel_Debug, "Allocated UDP port: " << bound);
  return true;
}

bool BfcpManager::release(unsigned int callHandle) {
  // Held from the lookup to the erase, so that no other thread can start a session on this socket
  // in between. It is a unique_lock because it must be let go before the observers are called.
  std::unique_lock<std::recursive_mutex> session(sessionMutex_);
  {
    ::Lock lock(&mutex_);
    auto it = sockets_.find(callHandle);
    if (it == sockets_.end()) {
      BFCP_LOG(NUVLogLevel_Warning, "udpSocketHelper is NULL");
      return false;
    }
    // Not the socket of the session, so nothing in the handler refers to it and it can go at once.
    // With no session, sessionSocket_ is null and each stored socket takes this path.
    if (it->second.get() != sessionSocket_) {
      sockets_.erase(it);
      return true;
    }
  }
  // The running session still reads this socket: deleting it first would pull it from under
  // the handler thread.
  BFCP_LOG(NUVLogLevel_Warning, "Releasing the BFCP socket of call "
                                    << callHandle << " while its session runs; stopping the session");
  // Called with mutex_ free, because stopSession stops the handler without that lock. When it
  // returns, the handler is stopped and sessionSocket_ is null.
  Reports reports = stopSession(callHandle);
  {
    ::Lock lock(&mutex_);
    // Erases by key instead of reusing the iterator from above, since mutex_ was free in the
    // meantime and the map may have changed.
    sockets_.erase(callHandle);
  }
  session.unlock();
  raise(reports);
  return true;
}

// ---------------------------------------------------------------------------------------
// Session

bool BfcpManager::startBfcpSession(unsigned int callHandle, bool isServer,
                                   std::string peerAddress, unsigned short peerPort) {
  // Both locks are held to the end. A report from the handler's thread waits for mutex_ until
  // currentCallInfo_ is filled in; otherwise it would be compared with the previous session and
  // dropped.
  std::lock_guard<std::recursive_mutex> session(sessionMutex_);
  ::Lock lock(&mutex_);
  BFCP_LOG(NUVLogLevel_Debug, "startBfcpSession(" << callHandle << ", " << isServer << ", "
                                                  << peerAddress << ", " << peerPort << ")");
  if (inService_) {
    BFCP_LOG(NUVLogLevel_Error,
             "BfcpManager - cannot start BfcpTransactionHandler, already started.");
    return false;
  }
  // A copy, so that callInfoMutex_ is held only briefly and later edits of the record cannot alter
  // the session. The role given to the handler comes from isServer, while this record's server
  // flag decides on the Hello, so the two must agree.
  BfcpCallInfo info;
  {
    ::Lock records(&callInfoMutex_);
    auto it = callInfoMap_.find(callHandle);
    if (it == callInfoMap_.end()) {
      BFCP_LOG(NUVLogLevel_Error, "BfcpManager - cannot start BfcpTransactionHandler for call "
                                      << callHandle << ", call not found");
      return false;
    }
    info = it->second;
  }
  auto socket = sockets_.find(callHandle);
  UdpSocketHelper* udp = socket == sockets_.end() ? nullptr : socket->second.get();
  // Session fields are written only after the handler has started, so a failed start leaves them
  // unchanged. A call without an allocated socket passes a null pointer here.
  if (!transactionHandler_->start(isServer, udp, peerAddress, peerPort, info.confId,
                                  info.userId)) {
    BFCP_LOG(NUVLogLevel_Error,
             "BfcpManager - failed to start BfcpTransactionHandler for call " << callHandle);
    return false;
  }
  sessionSocket_ = udp;
  currentCallInfo_ = info;
  currentCallInfoValid_ = true;
  BFCP_LOG(NUVLogLevel_Debug, "Set currentCallInfo to " << currentCallInfo_);
  if (info.server) return true;  // the participant says Hello first
  BFCP_LOG(NUVLogLevel_Debug,
           "Calling sendHello(" << info.confId << ", " << info.userId << ")");
  // The session is not in service yet: inService_ turns true only when the handler reports it. If
  // the Hello fails, the handler is already started and the session recorded, so stopBfcpSession
  // is still the way to end it.
  return transactionHandler_->sendHello(info.confId, info.userId);
}

// Always returns true, also when the call has no session. The observers are called after
// sessionMutex_ is released, so a callback does not run under the session lock.
bool BfcpManager::stopBfcpSession(unsigned int callHandle) {
  std::unique_lock<std::recursive_mutex> session(sessionMutex_);
  Reports reports = stopSession(callHandle);
  session.unlock();
  raise(reports);
  return true;
}

// Ends the session but only collects the events to raise, because its callers still hold
// sessionMutex_. They must pass the result to raise after unlocking.
BfcpManager::Reports BfcpManager::stopSession(unsigned int callHandle) {
  BFCP_LOG(NUVLogLevel_Debug, "stopBfcpSession(" << callHandle << ")");
  Reports reports;
  reports.callHandle = callHandle;
  {
    ::Lock lock(&mutex_);
    // currentCallInfo_ keeps its handle after a session ends, so a repeated stop for the same call
    // passes this check and stops the handler again, without events.
    if (callHandle != currentCallInfo_.callHandle) {
      BFCP_LOG(NUVLogLevel_Debug, "Call is not currently connected " << callHandle);
      return reports;
    }
    if (inService_) {
      if (localSharing_) {
        stopPresentationTx();
        localSharing_ = false;
        // Needs inService_ and currentCallInfoValid_ still set, or it would refuse to send the
        // release. Both are therefore cleared only further down.
        stopShare();
        reports.shareReleased = true;
        reports.shareReleasedLocal = true;
      } else if (remoteSharing_) {
        stopPresentationRx();
        remoteSharing_ = false;
        reports.shareReleased = true;
      }
      // Reported only for a session that was in service. After outOfService has already told the
      // observers, inService_ is false and this branch is not reached, so they are not told twice.
      if (currentCallInfoValid_)
        reports.notNegotiated = true;
      else
        BFCP_LOG(NUVLogLevel_Warning, "BfcpTransactionHandler in service, but no "
                                      "currentCallInfo, so cannot remove caps, or sendGoodbye");
      // Lets a floor release queued just above go out before the handler stops.
      Timer::sleep(settings_.stopDrainMs);
    } else {
      BFCP_LOG(NUVLogLevel_Warning, "BfcpTransactionHandler not in service, stopping anyway");
    }
    // Cleared before the lock goes: reports the handler delivers while it is being stopped
    // then find no session, instead of raising the share events a second time.
    inService_ = false;
    currentCallInfoValid_ = false;
  }
  // Called without mutex_, because a report delivered during the stop needs that lock and the two
  // threads could otherwise wait for each other.
  transactionHandler_->stop();
  ::Lock lock(&mutex_);
  // Cleared only after the handler has stopped; until then release relies on it to recognise the
  // socket in use.
  sessionSocket_ = nullptr;
  return reports;
}

// The share event goes first. Stopping call 7 while this side shares gives
// onBfcpEvent(evShareReleased, 7, true), then onBfcpNegotiated(7, false).
void BfcpManager::raise(const Reports& reports) {
  if (reports.shareReleased)
    raiseBfcpEvent(CC_CallEventEnum::evShareReleased, reports.callHandle,
                   reports.shareReleasedLocal);
  if (reports.notNegotiated) raiseBfcpNegotiated(reports.callHandle, false);
}

// The caller must hold mutex_. With conference 5 and user 3 recorded, a report for conference 5
// and user 9 is accepted on the server but rejected on a participant.
bool BfcpManager::matchesCurrentCall(uint32_t confId, uint16_t userId) const {
  // The server does not choose the participant's user id, so it checks the conference only.
  return currentCallInfoValid_ && confId == currentCallInfo_.confId &&
         (currentCallInfo_.server || userId == currentCallInfo_.userId);
}

// The caller must hold mutex_. After a session has ended, the text still shows the ids of that
// last session.
std::string BfcpManager::currentFloorText() const {
  std::ostringstream text;
  text << "FloorId = " << currentCallInfo_.floorId << ", ConfId = " << currentCallInfo_.confId
       << ", UserId = " << currentCallInfo_.userId;
  return text.str();
}

void BfcpManager::inService(unsigned int confId, unsigned short userId) {
  BFCP_LOG(NUVLogLevel_Debug,
           "inService for conferenceId: " << confId << ", userId: " << userId);
  unsigned int callHandle = 0;
  {
    ::Lock lock(&mutex_);
    if (!matchesCurrentCall(confId, userId)) {
      BFCP_LOG(NUVLogLevel_Error,
               "Floor info of inService event does not match that of currentCallInfo ("
                   << currentFloorText() << ")");
      return;
    }
    // A repeated report is dropped here, so observers hear of a successful negotiation once per
    // session.
    if (inService_) return;
    inService_ = true;
    callHandle = currentCallInfo_.callHandle;
  }
  raiseBfcpNegotiated(callHandle, true);
}

void BfcpManager::outOfService(BfcpErrorType::BfcpError error, unsigned int confId,
                               unsigned short userId) {
  BFCP_LOG(NUVLogLevel_Debug, "outOfService callback received: "
                                  << BfcpUtils::getBfcpErrorAsString(error) << ", confId: "
                                  << confId << ", userId: " << userId);
  unsigned int callHandle = 0;
  {
    ::Lock lock(&mutex_);
    // Does not require inService_: a session that fails before coming into service also reaches
    // the observers as not negotiated. A report arriving after stopSession finds no valid session
    // and ends here.
    if (!matchesCurrentCall(confId, userId)) {
      BFCP_LOG(NUVLogLevel_Error,
               "Floor info of outOfService event does not match that of currentCallInfo ("
                   << currentFloorText() << ")");
      return;
    }
    currentCallInfoValid_ = false;
    inService_ = false;
    BFCP_LOG(NUVLogLevel_Debug, "transactionHandler now OutOfService");
    if (localSharing_)
      stopPresentationTx();
    else if (remoteSharing_)
      stopPresentationRx();
    // Nobody shares once the session is gone; the next session starts clean.
    localSharing_ = false;
    remoteSharing_ = false;
    callHandle = currentCallInfo_.callHandle;
  }
  // The handler stays started until stopBfcpSession.
  raiseBfcpNegotiated(callHandle, false);
}

// ---------------------------------------------------------------------------------------
// Floor

bool BfcpManager::startShare() {
  ::Lock lock(&mutex_);
  BFCP_LOG(NUVLogLevel_Debug, "BfcpManager - entering startShare");
  if (!currentCallInfoValid_ || !inService_) {
    BFCP_LOG(NUVLogLevel_Error,
             "BfcpManager - cannot request floor, transaction handler not in service");
    return false;
  }
  const BfcpCallInfo& call = currentCallInfo_;
  if (call.server)
    transactionHandler_->sendFloorStatus(call.confId, call.userId, call.floorId,
                                         BfcpEventType::FLOOR_GRANTED, remoteSharing_);
  else
    transactionHandler_->sendFloorRequest(call.confId, call.userId, call.floorId);
  return true;
}

// Sends the release only and leaves media and flags alone. Those change in floorEvent, or in
// stopSession, which stops the media before calling this.
bool BfcpManager::stopShare() {
  ::Lock lock(&mutex_);
  BFCP_LOG(NUVLogLevel_Debug, "BfcpManager - entering stopShare");
  if (!currentCallInfoValid_ || !inService_) {
    BFCP_LOG(NUVLogLevel_Error,
             "BfcpManager - cannot release floor, transaction handler not in service");
    return false;
  }
  const BfcpCallInfo& call = currentCallInfo_;
  if (call.server)
    transactionHandler_->sendFloorStatus(call.confId, call.userId, call.floorId,
                                         BfcpEventType::FLOOR_RELEASED, false);
  else
    transactionHandler_->sendFloorRelease(call.confId, call.userId, call.floorId);
  return true;
}

// Updates flags and stops media under mutex_, but keeps the transmit start and the observer call
// for after the unlock. The flags allow one sharer at a time: a grant to one side first stops the
// other. If the remote side shares and we are granted the floor, Rx stops, remoteSharing_ turns
// false, Tx starts and evShareGranted goes out with isLocal true.
void BfcpManager::floorEvent(BfcpEventType::BfcpEvent event, BfcpFloorInfo info, bool isLocal) {
  BFCP_LOG(NUVLogLevel_Debug,
           "floorEvent of type " << event << " received, FloorInfo:" << info);
  bool raise = false;
  CC_CallEventEnum::CC_CallEvent shareEvent = CC_CallEventEnum::evShareReleased;
  std::shared_ptr<PresentationTxParameters> transmit;
  bool startTransmit = false;
  unsigned int callHandle = 0;
  {
    ::Lock lock(&mutex_);
    if (!currentCallInfoValid_) {
      BFCP_LOG(NUVLogLevel_Error,
               "Could not process floorEvent, since no valid CurrentCallInfo available");
      return;
    }
    // Only the conference is compared; the user and floor ids of the report are not checked.
    if (info.confId != currentCallInfo_.confId) {
      BFCP_LOG(NUVLogLevel_Error, "floorEvent received (" << info
                                      << "), that does not match current call info ("
                                      << currentCallInfo_ << ")");
      return;
    }
    callHandle = currentCallInfo_.callHandle;
    switch (event) {
      case BfcpEventType::FLOOR_PENDING:
        BFCP_LOG(NUVLogLevel_Warning, "floorEvent of PENDING type received");
        break;
      case BfcpEventType::FLOOR_ACCEPTED:
        BFCP_LOG(NUVLogLevel_Warning, "floorEvent of ACCEPTED type received");
        break;
      case BfcpEventType::FLOOR_GRANTED:
        if (isLocal && localSharing_) {
          // The server tells of our grant again (a FloorStatus after its FloorRequestStatus):
          // the presentation already goes out.
          BFCP_LOG(NUVLogLevel_Debug, "floorEvent GRANTED for our own floor, already sharing");
          break;
        }
        if (isLocal) {
          if (remoteSharing_) {
            BFCP_LOG(NUVLogLevel_Info, "***************Remote party was sharing - stopping Rx");
            stopPresentationRx();
            remoteSharing_ = false;
          }
          // The pointer is taken under the lock, so the start below uses the parameters of this
          // moment even if they are replaced before it runs. A null pointer starts no media, yet
          // the grant is still raised.
          transmit = presentationTxParameters_;
          startTransmit = true;
          localSharing_ = true;
        } else {
          if (localSharing_) {
            BFCP_LOG(NUVLogLevel_Info, "***************Local party was sharing - stopping Tx");
            stopPresentationTx();
            localSharing_ = false;
          }
          BFCP_LOG(NUVLogLevel_Info, "***************Starting Rx");
          startPresentationRx();
          remoteSharing_ = true;
        }
        raise = true;
        shareEvent = CC_CallEventEnum::evShareGranted;
        break;
      case BfcpEventType::FLOOR_DENIED:
        BFCP_LOG(NUVLogLevel_Error, "floorEvent of DENIED type received");
        if (isLocal) {
          BFCP_LOG(NUVLogLevel_Info, "***************Stopping Tx");
          stopPresentationTx();
        } else {
          BFCP_LOG(NUVLogLevel_Info, "***************Stopping Rx");
          stopPresentationRx();
        }
        // A denial ends sharing for both sides in the flags, whichever side it concerned, whereas
        // a release clears only the flag of the side named by isLocal.
        localSharing_ = false;
        remoteSharing_ = false;
        raise = true;
        shareEvent = CC_CallEventEnum::evShareDenied;
        break;
      case BfcpEventType::FLOOR_CANCELLED:
        BFCP_LOG(NUVLogLevel_Error, "floorEvent of CANCELLED type received");
        break;
      case BfcpEventType::FLOOR_RELEASED:
        BFCP_LOG(NUVLogLevel_Error, "floorEvent of RELEASED type received");
        if (isLocal) {
          stopPresentationTx();
          localSharing_ = false;
        } else {
          stopPresentationRx();
          remoteSharing_ = false;
        }
        raise = true;
        shareEvent = CC_CallEventEnum::evShareReleased;
        break;
      case BfcpEventType::FLOOR_REVOKED:
        if (isLocal)
          stopPresentationTx();
        else
          stopPresentationRx();
        BFCP_LOG(NUVLogLevel_Error, "floorEvent of REVOKED type received");
        localSharing_ = false;
        remoteSharing_ = false;
        raise = true;
        // Observers get the same event for a revoked floor as for a released one; they cannot tell
        // the two apart.
        shareEvent = CC_CallEventEnum::evShareReleased;
        break;
      default:
        BFCP_LOG(NUVLogLevel_Error, "floorEvent of unknown type received");
        break;
    }
  }
  // Runs before the event is raised, so observers hear of the grant after the transmission was
  // asked to start.
  if (startTransmit) {
    BFCP_LOG(NUVLogLevel_Info, "***************Starting Tx");
    startPresentationTx(transmit);
  }
  if (raise) raiseBfcpEvent(shareEvent, callHandle, isLocal);
}

// ---------------------------------------------------------------------------------------
// Presentation media

void BfcpManager::startPresentationTx(std::shared_ptr<PresentationTxParameters> p) {
  if (!p) return;
  std::shared_ptr<VideoTermination> termination;
  MetaDataStreamObserver* observer = nullptr;
  std::string localAddress, clientName, clientVersion;
  int localPort = 0;
  {
    ::Lock lock(&mutex_);
    termination = videoTermination_;
    observer = metaDataStreamObserver_;
    localAddress = localAddress_;
    localPort = localPort_;
    clientName = flowgridClientName_;
    clientVersion = flowgridClientVersion_;
  }
  if (!termination) {
    BFCP_LOG(NUVLogLevel_Warning, "No video termination: presentation not transmitted");
    return;
  }
  termination->txStart(static_cast<int>(p->callId), p->streamId, p->remoteAddress, p->remotePort,
                       p->mediaParameters, p->encryptionParameters);
  if (observer != nullptr) {
    BFCP_LOG(NUVLogLevel_Debug,
             " Calling mtobs->sendMetaData for for presentation stream" << p->streamId);
    observer->sendMetaData(p->streamId, localAddress, localPort, p->remoteAddress, p->remotePort,
                           "UDP", 2, clientName, clientVersion);
  }
}

// Does not look at localSharing_, so a denied request leads to txStop even if nothing was sent.
// Without parameters or a termination it does nothing.
void BfcpManager::stopPresentationTx() {
  ::Lock lock(&mutex_);
  const auto& p = presentationTxParameters_;
  if (!p || !videoTermination_) return;
  videoTermination_->txStop(static_cast<int>(p->callId), p->streamId);
  if (metaDataStreamObserver_ != nullptr) {
    BFCP_LOG(NUVLogLevel_Debug,
             " Calling mtobs->stopMetaData for presentation stream" << p->streamId);
    metaDataStreamObserver_->stopMetaData(p->streamId);
  }
}

// Unlike the transmit start, this runs entirely under mutex_, which floorEvent already holds when
// it calls it.
void BfcpManager::startPresentationRx() {
  ::Lock lock(&mutex_);
  const auto& p = presentationRxParameters_;
  if (!p || !videoTermination_) return;
  videoTermination_->rxStart(static_cast<int>(p->callId), p->streamId, p->mediaParameters,
                             p->encryptionParameters);
}

void BfcpManager::stopPresentationRx() {
  ::Lock lock(&mutex_);
  const auto& p = presentationRxParameters_;
  if (!p || !videoTermination_) return;
  videoTermination_->rxStop(static_cast<int>(p->callId), p->streamId);
}

// Only stores the parameters; the next local grant starts the media with them. They also name the
// stream to stop, so replacing them while sharing makes stopPresentationTx use the new callId and
// streamId.
void BfcpManager::setPresentationTxParameters(std::shared_ptr<PresentationTxParameters> p) {
  ::Lock lock(&mutex_);
  presentationTxParameters_ = std::move(p);
}

void BfcpManager::setPresentationRxParameters(std::shared_ptr<PresentationRxParameters> p) {
  ::Lock lock(&mutex_);
  presentationRxParameters_ = std::move(p);
}

std::shared_ptr<PresentationTxParameters> BfcpManager::getPresentationTxParameters() {
  ::Lock lock(&mutex_);
  return presentationTxParameters_;
}

std::shared_ptr<PresentationRxParameters> BfcpManager::getPresentationRxParameters() {
  ::Lock lock(&mutex_);
  return presentationRxParameters_;
}

void BfcpManager::setFlowgridClientName(std::string name) {
  ::Lock lock(&mutex_);
  flowgridClientName_ = std::move(name);
}

void BfcpManager::setFlowgridClientVersion(std::string version) {
  ::Lock lock(&mutex_);
  flowgridClientVersion_ = std::move(version);
}

// The pointer is not owned, and null turns the metadata calls off. The observer must outlive a
// startPresentationTx in progress, which calls its copy of the pointer after releasing mutex_.
void BfcpManager::setMetaDataStreamObserver(MetaDataStreamObserver* observer) {
  ::Lock lock(&mutex_);
  metaDataStreamObserver_ = observer;
}

// ---------------------------------------------------------------------------------------
// Observers and state

void BfcpManager::raiseBfcpEvent(CC_CallEventEnum::CC_CallEvent event, unsigned int callHandle,
                                 bool isLocal) {
  BFCP_LOG(NUVLogLevel_Debug, "Dispatching Request to observers");
  deliverToObservers(observerManager(), [&](BfcpManagerObserver* observer) {
    observer->onBfcpEvent(event, callHandle, isLocal);
  });
}

void BfcpManager::raiseBfcpNegotiated(unsigned int callHandle, bool negotiated) {
  BFCP_LOG(NUVLogLevel_Debug, "Dispatching Request to observers");
  deliverToObservers(observerManager(), [&](BfcpManagerObserver* observer) {
    observer->onBfcpNegotiated(callHandle, negotiated);
  });
}

// A snapshot: the handler may change the state as soon as the lock is released. startShare and
// stopShare therefore check again under their own lock.
bool BfcpManager::isInService() {
  ::Lock lock(&mutex_);
  return inService_;
}

bool BfcpManager::isLocalSharing() {
  ::Lock lock(&mutex_);
  return localSharing_;
}

bool BfcpManager::isRemoteSharing() {
  ::Lock lock(&mutex_);
  return remoteSharing_;
}

}  // namespace ecc
}  // namespace nuv
