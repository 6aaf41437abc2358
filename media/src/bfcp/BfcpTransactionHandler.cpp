/*
 * Runs one BFCP session over a UDP socket, as server or participant, on a single handler thread.
 * Requests are queued as whole messages on a socket pair; run polls that queue, the peer's socket
 * and a tick counter. A message that expects an answer stays in currentMessage_ for retransmission
 * until an answer, an Error or a time-out ends its transaction, and later requests wait in the
 * queue meanwhile. Received datagrams are checked for source, form and conference before they are
 * answered and reported to observers. After a session ends or fails, stop must run before start
 * works again.
 */
#include "media/src/bfcp/BfcpTransactionHandler.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "media/src/bfcp/BfcpLog.h"
#include "callcontrol/src/utilities/ObserverManager.h"
#include "media/src/bfcp/BfcpUtils.h"

namespace nuv {
namespace ecc {

namespace {

// Protocol time of one tick, whatever the tick's period (see BfcpSettings).
constexpr uint32_t kTickMs = 200;
// The first wait is 1000 ms of protocol time, which is 5 ticks of 200 ms.
constexpr uint32_t kFirstTimeoutMs = 1000;
// Counts time-outs, not resends. The waits double from 1 s to 2, 4, 8 and 16 s and the fifth
// time-out gives up, so a message is sent five times in all and fails after 31 s, or 155 ticks.
constexpr uint32_t kMaxRetries = 5;
// Hello waits a constant second each time, so it is resent 29 times and fails at the 30th
// time-out, after 150 ticks.
constexpr uint32_t kMaxHelloRetries = 30;

const char* yesNo(bool value) { return value ? "1" : "0"; }

}  // namespace

std::ostream& operator<<(std::ostream& out, const BfcpFloorInfo& info) {
  return out << "FloorId = " << info.floorId << ", ConfId = " << info.confId
             << ", UserId = " << info.userId;
}

// Incremented on the handler thread while getCounters may run on another, hence the atomics. init
// leaves them alone, so they add up over the sessions of one handler.
struct BfcpTransactionHandler::AtomicCounters {
  std::atomic<uint64_t> datagramsReceived{0};
  std::atomic<uint64_t> droppedEmpty{0};
  std::atomic<uint64_t> droppedForeignSource{0};
  std::atomic<uint64_t> droppedMalformed{0};
  std::atomic<uint64_t> droppedForeignConference{0};
  std::atomic<uint64_t> unexpectedPrimitives{0};
  std::atomic<uint64_t> transactionIdMismatches{0};
  std::atomic<uint64_t> errorsReceived{0};
  std::atomic<uint64_t> datagramsSent{0};
  std::atomic<uint64_t> retransmissions{0};
  std::atomic<uint64_t> sendFailures{0};
  std::atomic<uint64_t> timeouts{0};
  std::atomic<uint64_t> ticks{0};
};

BfcpTransactionHandler::BfcpTransactionHandler(const BfcpSettings& settings)
    : settings_(settings), counters_(new AtomicCounters) {
  init();
}

// Ends a session that is still running, because the handler and timer threads both work on this
// object.
BfcpTransactionHandler::~BfcpTransactionHandler() {
  stop();
}

// Resets the per-session state for the constructor, for start and its failure paths, and for stop.
// It touches neither started_ nor the queue descriptors, so it must not run while the handler
// thread is using this state.
void BfcpTransactionHandler::init() {
  remoteSocket_ = nullptr;
  peerAddress_.clear();
  peerInAddr_ = in_addr{};
  peerPort_ = 0;
  sessionConfId_ = 0;
  sessionUserId_ = 0;
  loopFailed_ = false;
  isServer_ = false;
  ECC_BFCPLIB_initBfcpPacket(&currentMessage_);
  elapsedMs_ = 0;
  retries_ = 0;
  timeoutMs_ = 0;
  grantPending_ = false;
  transactionActive_ = false;
  currentTransactionId_ = 0;
  nextTransactionId_ = 0;
  lastFloorRequestTransactionId_ = 0;
  floorRequestIdCounter_ = 0;
  ownFloorRequestId_ = 0;
}

bool BfcpTransactionHandler::start(bool isServer, UdpSocketHelper* socket,
                                   const std::string& peerAddress, unsigned short peerPort,
                                   unsigned int confId, unsigned short userId) {
  if (socket == nullptr) {
    BFCP_LOG(NUVLogLevel_Error, "udpSocketHelper is NULL");
    return false;
  }
  // Refused before init runs, because init would wipe the transaction state of the running
  // session. The refusal also holds after a time-out or a socket failure, since started_ stays set
  // until stop clears it.
  if (started_) {
    BFCP_LOG(NUVLogLevel_Error, "Already started");
    return false;
  }
  // A dotted IPv4 address is required; a host name or an IPv6 address makes inet_pton fail and the
  // start with it. The binary form is kept so that the source check compares addresses and not
  // their spelling.
  in_addr peer{};
  if (inet_pton(AF_INET, peerAddress.c_str(), &peer) != 1) {
    BFCP_LOG(NUVLogLevel_Error, "Invalid BFCP peer address '" << peerAddress << "'");
    return false;
  }

  init();
  remoteSocket_ = socket;
  isServer_ = isServer;
  peerAddress_ = peerAddress;
  peerInAddr_ = peer;
  peerPort_ = peerPort;
  sessionConfId_ = confId;
  sessionUserId_ = userId;

  // A socket pair and an eventfd rather than loopback UDP ports: nothing outside this
  // process can write into them.
  int pair[2];
  // Datagram sockets keep message boundaries, so one recv yields one whole request. pair[0] is the
  // end the handler reads, pair[1] the end queueMessage writes.
  if (socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, pair) != 0) {
    BFCP_LOG(NUVLogLevel_Error, "Can't create loopback socket request queue");
    init();
    return false;
  }
  // An eventfd adds up what is written to it, so ticks that come while the handler is busy are
  // kept as a count.
  const int ticks = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (ticks < 0) {
    BFCP_LOG(NUVLogLevel_Error, "Can't create loopback socket timer queue");
    ::close(pair[0]);
    ::close(pair[1]);
    init();
    return false;
  }
  {
    // The descriptors are set under the lock because queueMessage and onTimerExpired read them on
    // other threads.
    std::lock_guard<std::mutex> hold(queueMutex_);
    requestQueue_[0] = pair[0];
    requestQueue_[1] = pair[1];
    tickQueue_ = ticks;
  }

  // Set before the thread starts, because run tests it at the top of its loop and would return at
  // once if it were still false.
  started_ = true;
  handlerThread_.setName("BfcpTransactionHandler::run()");
  if (!handlerThread_.start(*this)) {
    BFCP_LOG(NUVLogLevel_Error, "Can't start the BFCP handler thread");
    started_ = false;
    closeQueues();
    init();
    return false;
  }
  if (settings_.tickMs > 0) {
    retryTimer_.init(this, settings_.tickMs);
    retryThread_.setName("BfcpRetryTimerThread::run()");
    // The handler thread is already running here, so this failure goes through stop, which joins
    // it before closing the queues.
    if (!retryThread_.start(retryTimer_)) {
      BFCP_LOG(NUVLogLevel_Error, "Can't start the BFCP retry timer thread");
      stop();
      return false;
    }
  }
  return true;
}

void BfcpTransactionHandler::stop() {
  if (!started_) {
    BFCP_LOG(NUVLogLevel_Error, "Not running");
    return;
  }
  // A thread cannot join itself. An observer callback that calls stop ends up here, and the
  // session goes on.
  if (handlerThread_.isCurrentThread()) {
    BFCP_LOG(NUVLogLevel_Error, "stop() called on the handler thread; ignored");
    return;
  }
  // Cleared before the wake-up below, so that the woken loop finds it false and leaves. From here
  // on, queueRequest and onTimerExpired refuse as well.
  started_ = false;
  {
    // A tick wakes the loop, which then sees `started_` cleared.
    std::lock_guard<std::mutex> hold(queueMutex_);
    const uint64_t one = 1;
    if (tickQueue_ >= 0 && ::write(tickQueue_, &one, sizeof one) != sizeof one)
      BFCP_LOG(NUVLogLevel_Warning, "stop() - could not wake the handler thread");
  }
  // Both threads are joined before the descriptors they use are closed. The timer's sleep is not
  // cut short, so stopping can take up to about one tick period.
  handlerThread_.join();
  retryTimer_.halt();
  retryThread_.join();
  // Requests still in the queue are lost here, so a caller that needs one sent must let it go out
  // before calling stop.
  closeQueues();
  init();
  BFCP_LOG(NUVLogLevel_Debug, "stop() finished");
}

void BfcpTransactionHandler::closeQueues() {
  // The lock keeps a descriptor from being closed between a writer's check and its write. Setting
  // -1 marks it closed, which the writers test for and which makes a second call harmless.
  std::lock_guard<std::mutex> hold(queueMutex_);
  for (int& fd : requestQueue_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  if (tickQueue_ >= 0) ::close(tickQueue_);
  tickQueue_ = -1;
}

// ---------------------------------------------------------------------------------------
// Queue side

ECC_BFCPMSG BfcpTransactionHandler::buildMessage(BFCP_PRIMITIVE primitive, uint32_t confId,
                                                 uint16_t transactionId, uint16_t userId,
                                                 uint16_t floorId, uint16_t floorRequestId,
                                                 uint32_t requestStatus) const {
  ECC_BFCPMSG message;
  ECC_BFCPLIB_create_bfcp_message(&message, static_cast<uint16_t>(primitive), confId,
                                  transactionId, userId, floorId, floorRequestId, requestStatus,
                                  0, userId, isServer_);
  return message;
}

void BfcpTransactionHandler::logMessage(const char* operation, const ECC_BFCPMSG& m) const {
  if (!NUVLog_isDebugEnabled(bfcplog::logger())) return;
  BFCP_LOG(NUVLogLevel_Debug,
           operation << BfcpUtils::getPrimitiveAsString(m.primitive) << ", confId: " << m.confId
                     << ", userId: " << m.userId << ", requestStatus: "
                     << BfcpUtils::getRequestStatusAsString(m.requestStatus)
                     << ", transactionId: " << m.transactionId
                     << ", isServer: " << yesNo(isServer_));
}

// Copies the structure as raw bytes, which works because both ends of the pair are in this
// process. The send does not block: when the queue is full the request fails here instead of
// holding up the caller.
bool BfcpTransactionHandler::queueMessage(const ECC_BFCPMSG& message) {
  logMessage("queueMessage: ", message);
  ssize_t written = -1;
  {
    std::lock_guard<std::mutex> hold(queueMutex_);
    if (requestQueue_[1] >= 0)
      written = ::send(requestQueue_[1], &message, sizeof message, MSG_DONTWAIT | MSG_NOSIGNAL);
  }
  if (written != static_cast<ssize_t>(sizeof message)) {
    BFCP_LOG(NUVLogLevel_Error, "queueMessage - failed to write to socket");
    return false;
  }
  return true;
}

// True means queued, not sent or answered; the outcome comes later through the observers.
bool BfcpTransactionHandler::queueRequest(BFCP_PRIMITIVE primitive, unsigned int confId,
                                          unsigned short userId, unsigned short floorId,
                                          uint16_t floorRequestId) {
  // loopFailed_ is tested too, because after a socket failure the loop has ended while started_ is
  // still true, and the request would sit in a queue with no reader.
  if (!started_ || loopFailed_) {
    BFCP_LOG(NUVLogLevel_Error, "Transaction handler not running");
    return false;
  }
  // The atomic increment gives concurrent callers different ids. They run 0, 1, 2 and so on within
  // a session, since init resets the counter, and 65535 is followed by 0.
  const uint16_t transactionId = nextTransactionId_.fetch_add(1);
  currentTransactionId_ = transactionId;
  return queueMessage(
      buildMessage(primitive, confId, transactionId, userId, floorId, floorRequestId, 0));
}

bool BfcpTransactionHandler::sendHello(unsigned int confId, unsigned short userId) {
  return queueRequest(BFCP_HELLO, confId, userId, 0, 0);
}

bool BfcpTransactionHandler::sendGoodbye(unsigned int confId, unsigned short userId) {
  return queueRequest(BFCP_GOODBYE, confId, userId, 0, 0);
}

bool BfcpTransactionHandler::sendFloorRequest(unsigned int confId, unsigned short userId,
                                              unsigned short floorId) {
  return queueRequest(BFCP_FLOOR_REQUEST, confId, userId, floorId, 0);
}

bool BfcpTransactionHandler::sendFloorRelease(unsigned int confId, unsigned short userId,
                                              unsigned short floorId) {
  // The floor request id is filled in when the release goes out: a release queued behind its
  // own request then carries the id that request's answer gave.
  return queueRequest(BFCP_FLOOR_RELEASE, confId, userId, floorId, 0);
}

bool BfcpTransactionHandler::sendFloorStatus(unsigned int confId, unsigned short userId,
                                             unsigned short floorId,
                                             BfcpEventType::BfcpEvent event, bool revokeRemote) {
  if (!started_ || loopFailed_) {
    BFCP_LOG(NUVLogLevel_Error, "Transaction handler not running");
    return false;
  }
  // Server-initiated messages carry transaction id 0.
  currentTransactionId_ = 0;
  // The order of the two messages matters. The revocation starts a transaction when it goes out,
  // so the grant queued behind it is not sent until the revocation is acknowledged or has given
  // up.
  if (event == BfcpEventType::FLOOR_GRANTED && isServer_ && revokeRemote)
    queueMessage(buildMessage(BFCP_FLOOR_REQUEST_STATUS, confId, 0, userId, floorId,
                              floorRequestIdCounter_, BFCP_REVOKED));
  return queueMessage(buildMessage(BFCP_FLOOR_STATUS, confId, 0, userId, floorId, 0,
                                   BfcpUtils::getRequestStatus(event)));
}

// Runs on the timer thread, or on the caller's when ticks are injected, so it just adds one to the
// eventfd and leaves the retransmission state to the handler thread.
void BfcpTransactionHandler::onTimerExpired() {
  std::lock_guard<std::mutex> hold(queueMutex_);
  if (!started_ || tickQueue_ < 0) return;
  const uint64_t one = 1;
  if (::write(tickQueue_, &one, sizeof one) != sizeof one)
    BFCP_LOG(NUVLogLevel_Error, "onTimerExpired - failed to write to timer socket");
}

// ---------------------------------------------------------------------------------------
// Checks

bool BfcpTransactionHandler::isValidTransaction(const ECC_BFCPMSG& m) const {
  const bool outstanding = transactionActive_;
  if (isServer_) {
    switch (m.primitive) {
      case BFCP_FLOOR_REQUEST:
      case BFCP_FLOOR_RELEASE:
      case BFCP_FLOOR_QUERY:
      case BFCP_HELLO:
      case BFCP_GOODBYE:
      case BFCP_NEW_FLOOR_REQ_STATUS_ACK:
      case BFCP_FLOOR_REQ_STATUS_ACK:
        return true;
      case BFCP_NEW_ERROR_ACK:
      case BFCP_NEW_FLOOR_STATUS_ACK:
      case BFCP_GOODBYE_ACK:
      case BFCP_ERROR_ACK:
      case BFCP_FLOOR_STATUS_ACK:
        return outstanding && m.transactionId == 0;
      default:
        return false;
    }
  }
  switch (m.primitive) {
    case BFCP_FLOOR_STATUS:
    case BFCP_HELLO:
    case BFCP_ERROR:
    case BFCP_GOODBYE:
      return m.transactionId == 0;
    case BFCP_FLOOR_REQUEST_STATUS:
    case BFCP_HELLO_ACK:
    case BFCP_GOODBYE_ACK:
      return outstanding && m.transactionId == currentTransactionId_;
    default:
      return false;
  }
}

// A message that names several floors is reported by its first.
BfcpFloorInfo BfcpTransactionHandler::buildFloorInfo(const ECC_BFCPMSG& m) {
  BfcpFloorInfo info;
  info.floorId = m.floorIds[0];
  info.confId = m.confId;
  info.userId = m.userId;
  return info;
}

BfcpHandlerCounters BfcpTransactionHandler::getCounters() const {
  // The fields are read one after another while the handler may be counting, so the values in one
  // result can come from slightly different moments.
  BfcpHandlerCounters c;
  c.datagramsReceived = counters_->datagramsReceived;
  c.droppedEmpty = counters_->droppedEmpty;
  c.droppedForeignSource = counters_->droppedForeignSource;
  c.droppedMalformed = counters_->droppedMalformed;
  c.droppedForeignConference = counters_->droppedForeignConference;
  c.unexpectedPrimitives = counters_->unexpectedPrimitives;
  c.transactionIdMismatches = counters_->transactionIdMismatches;
  c.errorsReceived = counters_->errorsReceived;
  c.datagramsSent = counters_->datagramsSent;
  c.retransmissions = counters_->retransmissions;
  c.sendFailures = counters_->sendFailures;
  c.timeouts = counters_->timeouts;
  c.ticks = counters_->ticks;
  return c;
}

// ---------------------------------------------------------------------------------------
// Handler thread

void BfcpTransactionHandler::run() {
  BFCP_LOG(NUVLogLevel_Debug, "BfcpTransactionHandler::run()");
  const int remoteFd = remoteSocket_->getSocket();
  while (started_) {
    // The request queue is read only while no transaction is outstanding, so that later
    // requests wait in the queue and the outstanding record stays as sent.
    pollfd fds[3] = {{remoteFd, POLLIN, 0}, {tickQueue_, POLLIN, 0}, {requestQueue_[0], POLLIN, 0}};
    // The count is fixed before the peer's datagram is handled. If an answer ends the transaction
    // in this pass, the next request is taken in the following one.
    const nfds_t count = transactionActive_ ? 2 : 3;
    // There is no time-out, so the loop sleeps until a descriptor is ready; that is why stop has
    // to write a tick to wake it.
    if (::poll(fds, count, -1) <= 0) continue;  // interrupted
    if (!started_) break;

    // The peer is served before the ticks, so an answer that has already arrived ends its
    // transaction before a time-out can resend the request.
    if (fds[0].revents != 0 && !onRemoteReadable(fds[0].revents)) break;

    if (count == 3 && fds[2].revents != 0) {
      // The request is read straight into currentMessage_, the record that retransmissions repeat.
      // This overwrites nothing still needed, because the queue is polled only when no transaction
      // is outstanding.
      const ssize_t got = ::recv(requestQueue_[0], &currentMessage_, sizeof currentMessage_,
                                 MSG_DONTWAIT);
      // Nothing was read, so the loop polls again; a tick that was ready stays in the eventfd for
      // the next pass.
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (got != static_cast<ssize_t>(sizeof currentMessage_)) {
        endLoopOnSocketFailure("BfcpTransactionHandler - loopback request socket error");
        break;
      }
      sendMessage();
    }

    if (fds[1].revents != 0) {
      uint64_t ticks = 0;
      const ssize_t got = ::read(tickQueue_, &ticks, sizeof ticks);
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (got != static_cast<ssize_t>(sizeof ticks)) {
        endLoopOnSocketFailure("BfcpTransactionHandler - loopback timer socket error");
        break;
      }
      if (!started_) break;  // the tick was stop's wake-up
      // One read returns the accumulated count and clears it. If three ticks piled up during a
      // delay, this runs three times and protocol time advances by the full 600 ms.
      for (uint64_t i = 0; i < ticks; ++i) {
        processTimeouts();
        ++counters_->ticks;
      }
    }
  }
  BFCP_LOG(NUVLogLevel_Debug, "BfcpTransactionHandler::run() finished");
}

// Runs on the handler thread just before the loop is left. Observers are told last, when new
// requests are already refused. The queues stay open and started_ stays set until stop joins the
// thread.
void BfcpTransactionHandler::endLoopOnSocketFailure(const char* reason) {
  BFCP_LOG(NUVLogLevel_Error, reason);
  // Nothing reads the queues any more: refuse further requests until stop.
  loopFailed_ = true;
  if (transactionActive_) endTransaction();
  notifyOutOfService(BfcpErrorType::NO_BFCP_SOCKET, sessionConfId_, sessionUserId_);
}

bool BfcpTransactionHandler::onRemoteReadable(short revents) {
  // poll returns at once for a descriptor that is not open, so carrying on would make the loop
  // spin.
  if ((revents & POLLNVAL) != 0) {
    endLoopOnSocketFailure("BfcpTransactionHandler - remote socket error");
    return false;
  }
  // processMessage copies the datagram into ECC_BINPACKET::data, so the receive buffer must not be
  // larger than that array.
  static_assert(sizeof(ECC_BINPACKET::data) == ECC_BFCP_MAX_PACKET, "receive buffer size");
  uint8_t buffer[ECC_BFCP_MAX_PACKET];
  std::string fromAddress;
  unsigned short fromPort = 0;
  const unsigned long got =
      remoteSocket_->readFrom(reinterpret_cast<char*>(buffer), sizeof buffer, fromAddress, fromPort);
  if (got == 0) {
    // An empty datagram, or a read error: a socket closed under us is fatal, the rest is
    // dropped.
    const int fd = remoteSocket_->getSocket();
    // fcntl with F_GETFD changes nothing and fails with EBADF when the number is no longer an open
    // descriptor, which tells a closed socket from a passing read error.
    if (!remoteSocket_->isOpen() || fd < 0 || (::fcntl(fd, F_GETFD) < 0 && errno == EBADF)) {
      endLoopOnSocketFailure("BfcpTransactionHandler - remote socket error");
      return false;
    }
    // Empty reads are counted apart and are not part of datagramsReceived, whereas the foreign
    // datagrams dropped below appear in both counts.
    ++counters_->droppedEmpty;
    BFCP_LOG(NUVLogLevel_Debug, "BfcpTransactionHandler - dropped an empty datagram");
    return true;
  }
  ++counters_->datagramsReceived;
  in_addr from{};
  // Address and port must both match the peer given to start: with peer port 5070, a datagram from
  // the same host but port 5071 is dropped.
  if (inet_pton(AF_INET, fromAddress.c_str(), &from) != 1 ||
      from.s_addr != peerInAddr_.s_addr || fromPort != peerPort_) {
    ++counters_->droppedForeignSource;
    BFCP_LOG(NUVLogLevel_Warning, "BfcpTransactionHandler - dropped " << got << " bytes from "
                                      << fromAddress << ":" << fromPort << ", not the peer "
                                      << peerAddress_ << ":" << peerPort_);
    return true;
  }
  BFCP_LOG(NUVLogLevel_Debug,
           "Received " << got << " bytes from " << fromAddress << ":" << fromPort);
  processMessage(buffer, static_cast<int>(got));
  return true;
}

void BfcpTransactionHandler::processMessage(const uint8_t* data, int length) {
  ECC_BINPACKET packet;
  packet.length = length;
  std::memcpy(packet.data, data, static_cast<size_t>(length));
  ECC_BFCPMSG message;
  ECC_BFCPLIB_initBfcpPacket(&message);
  bool more = false;
  // Only the first message of a datagram is acted on.
  if (!ECC_BFCPLIB_decodePacket(&message, &more, &packet)) {
    ++counters_->droppedMalformed;
    BFCP_LOG(NUVLogLevel_Warning,
             "processMessage - dropped a malformed datagram of " << length << " bytes");
    return;
  }
  logMessage("processMessage: ", message);
  // A foreign conference (or, towards a participant, a foreign user) must never reach the
  // floor logic: a stray FloorRequest would otherwise be granted.
  if (message.confId != sessionConfId_ || (!isServer_ && message.userId != sessionUserId_)) {
    // Dropped without a reply to the sender. The server compares the conference alone: in a
    // session of conference 5, user 3, a message for conference 5, user 4 passes on the server and
    // is dropped on a participant.
    ++counters_->droppedForeignConference;
    BFCP_LOG(NUVLogLevel_Warning,
             "processMessage - dropped " << BfcpUtils::getPrimitiveAsString(message.primitive)
                                         << " for conference " << message.confId << ", user "
                                         << message.userId << "; the session is conference "
                                         << sessionConfId_ << ", user " << sessionUserId_);
    return;
  }
  if (isServer_)
    processServerMessage(message);
  else
    processParticipantMessage(message);
}

// Repeats the transaction id, user and first floor of the received message so that the peer can
// match the reply. A queued reply waits for the outstanding transaction and goes through
// sendMessage, which may start a transaction and report an event; a direct one leaves at once and
// does neither.
void BfcpTransactionHandler::answer(const ECC_BFCPMSG& received, BFCP_PRIMITIVE primitive,
                                    bool queued, uint32_t requestStatus,
                                    uint16_t floorRequestId) {
  const ECC_BFCPMSG reply =
      buildMessage(primitive, received.confId, received.transactionId, received.userId,
                   received.floorIds[0], floorRequestId, requestStatus);
  if (queued)
    queueMessage(reply);
  else
    writeMessage(reply);
}

// A floor request is granted without consulting an observer. The floor event is not raised here
// but in sendMessage, when the queued answer goes out.
void BfcpTransactionHandler::processServerMessage(const ECC_BFCPMSG& m) {
  switch (m.primitive) {
    case BFCP_FLOOR_REQUEST:
      // A retransmitted request keeps its floor request id.
      if (m.transactionId != lastFloorRequestTransactionId_) {
        // The id advances by two for each new request. A first request with transaction id 7 gets
        // 2, a resend of 7 gets 2 again, and the next request, with transaction id 8, gets 4.
        floorRequestIdCounter_ += 2;
        lastFloorRequestTransactionId_ = m.transactionId;
      }
      answer(m, BFCP_FLOOR_REQUEST_STATUS, true, BFCP_GRANTED, floorRequestIdCounter_);
      break;
    case BFCP_FLOOR_RELEASE:
      answer(m, BFCP_FLOOR_REQUEST_STATUS, true, BFCP_RELEASED, floorRequestIdCounter_);
      break;
    case BFCP_FLOOR_QUERY:
      break;
    case BFCP_HELLO:
      // Sent directly, because a queued acknowledgement would wait behind an outstanding
      // transaction while the peer kept repeating its Hello. Each Hello reports the session in
      // service again, so observers must cope with repeats.
      answer(m, BFCP_HELLO_ACK, false);
      notifyInService(m.confId, m.userId);
      break;
    case BFCP_NEW_FLOOR_REQ_STATUS_ACK:
    case BFCP_NEW_ERROR_ACK:
    case BFCP_FLOOR_REQ_STATUS_ACK:
    case BFCP_ERROR_ACK:
      endTransaction(m);
      break;
    case BFCP_NEW_FLOOR_STATUS_ACK:
    case BFCP_FLOOR_STATUS_ACK:
      // A self-grant counts only once the participant has acknowledged it.
      if (grantPending_) notifyFloorEvent(BfcpEventType::FLOOR_GRANTED, buildFloorInfo(m), true);
      // Has to follow the grant check, because ending the transaction clears grantPending_.
      endTransaction(m);
      break;
    case BFCP_GOODBYE:
      answer(m, BFCP_GOODBYE_ACK, true);
      break;
    case BFCP_GOODBYE_ACK:
      notifyOutOfService(BfcpErrorType::NO_BFCP_ERROR, m.confId, m.userId);
      endTransaction(m);
      break;
    default:
      ++counters_->unexpectedPrimitives;
      BFCP_LOG(NUVLogLevel_Error,
               "processMessage - unexpected primitive received by FCS: " << m.primitive);
      break;
  }
}

// Statuses and Hello from the server are acknowledged directly, so our own outstanding request
// does not hold the acknowledgement back.
void BfcpTransactionHandler::processParticipantMessage(const ECC_BFCPMSG& m) {
  switch (m.primitive) {
    case BFCP_FLOOR_REQUEST_STATUS:
      // Pending, granted or ended: the status is about our request, whose id a later release
      // (or cancellation) must name.
      answer(m, BFCP_FLOOR_REQ_STATUS_ACK, false);
      if (m.floorRequestId != 0) ownFloorRequestId_ = m.floorRequestId;
      // Whatever the status says, even pending, it stops the retransmissions. A later status for
      // the same request finds no transaction to end, but is still acknowledged and reported.
      endTransaction(m);
      notifyFloorEvent(BfcpUtils::getEventType(m), buildFloorInfo(m), true);
      break;
    case BFCP_FLOOR_STATUS: {
      // A server that tells the floor's state to every participant tells us of our own
      // request too: that is ours, not the far end's.
      const bool ours = ownFloorRequestId_ != 0 && m.floorRequestId == ownFloorRequestId_;
      // An own id of 0 means that no answer has given one yet, and the status then counts as the
      // far end's. With own id 4, a status for request 4 is local and one for request 6 is not.
      notifyFloorEvent(BfcpUtils::getEventType(m), buildFloorInfo(m), ours);
      answer(m, BFCP_FLOOR_STATUS_ACK, false);
      break;
    }
    case BFCP_HELLO:
      answer(m, BFCP_HELLO_ACK, false);
      break;
    case BFCP_HELLO_ACK:
      notifyInService(m.confId, m.userId);
      endTransaction(m);
      break;
    case BFCP_ERROR:
      processError(m);
      break;
    case BFCP_GOODBYE:
      // Queued, so it leaves once the outstanding request has ended. sendMessage starts no
      // transaction for it, as an acknowledgement is not itself answered.
      answer(m, BFCP_GOODBYE_ACK, true);
      break;
    case BFCP_GOODBYE_ACK:
      notifyOutOfService(BfcpErrorType::NO_BFCP_ERROR, m.confId, m.userId);
      endTransaction(m);
      break;
    default:
      ++counters_->unexpectedPrimitives;
      BFCP_LOG(NUVLogLevel_Error,
               "processMessage - unexpected primitive received by FP: " << m.primitive);
      break;
  }
}

// An Error is never answered: an ErrorAck is unknown to a server that follows RFC 8855, which
// would answer it with another Error, and so on without end. An Error that names the
// outstanding request is that request's answer: the request fails at once, without
// retransmission. One that names another transaction (an acknowledgement of ours the server
// did not know, or an old request) is only logged.
void BfcpTransactionHandler::processError(const ECC_BFCPMSG& m) {
  ++counters_->errorsReceived;
  // transactionActive_ must be tested too, because currentMessage_ keeps the last message after
  // its transaction has ended, and a late Error could still match that id.
  const bool answersRequest = transactionActive_ && m.transactionId == currentMessage_.transactionId;
  BFCP_LOG(NUVLogLevel_Warning,
           "processMessage - Error " << m.errorCode << " ("
                                     << BfcpUtils::getErrorCodeAsString(m.errorCode)
                                     << ") for transaction " << m.transactionId
                                     << (answersRequest ? ", the outstanding "
                                                        : ", not an outstanding request")
                                     << (answersRequest ? BfcpUtils::getPrimitiveAsString(
                                                              currentMessage_.primitive)
                                                        : std::string()));
  if (!answersRequest) return;
  const ECC_BFCPMSG request = currentMessage_;
  endTransaction();
  switch (request.primitive) {
    case BFCP_FLOOR_REQUEST:
      notifyFloorEvent(BfcpEventType::FLOOR_DENIED, buildFloorInfo(request), true);
      break;
    case BFCP_FLOOR_RELEASE:
      // The server holds no floor for us any more: our presentation stops all the same.
      notifyFloorEvent(BfcpEventType::FLOOR_RELEASED, buildFloorInfo(request), true);
      break;
    case BFCP_HELLO:
      notifyOutOfService(BfcpErrorType::BFCP_REFUSED, request.confId, request.userId);
      break;
    case BFCP_GOODBYE:
      // An Error in answer to our Goodbye is reported like an acknowledged one, as a normal end of
      // the session.
      notifyOutOfService(BfcpErrorType::NO_BFCP_ERROR, request.confId, request.userId);
      break;
    default:
      break;
  }
}

// Handles the message just taken from the queue, with no transaction outstanding. One that expects
// an answer starts a transaction before it is written; an acknowledgement does not, and is not
// repeated if it is lost.
void BfcpTransactionHandler::sendMessage() {
  // The id is written into currentMessage_ itself, so retransmissions carry it as well. It is 0
  // when no answer has given one.
  if (!isServer_ && currentMessage_.primitive == BFCP_FLOOR_RELEASE)
    currentMessage_.floorRequestId = ownFloorRequestId_;
  const ECC_BFCPMSG& m = currentMessage_;
  logMessage("sendMessage: ", m);
  if (isServer_) {
    switch (m.primitive) {
      case BFCP_FLOOR_REQUEST_STATUS:
        // A grant or release for the far end is reported as the answer goes out, so a lost
        // acknowledgement does not hold the event back.
        notifyFloorEvent(BfcpUtils::getEventType(m), buildFloorInfo(m), false);
        startTransaction();
        break;
      case BFCP_FLOOR_STATUS:
        // Taking the floor for this side waits for the participant's acknowledgement, while
        // another status, such as giving the floor up, is reported now.
        if (m.requestStatus == BFCP_GRANTED)
          grantPending_ = true;  // reported when the acknowledgement arrives
        else
          notifyFloorEvent(BfcpUtils::getEventType(m), buildFloorInfo(m), true);
        startTransaction();
        break;
      case BFCP_HELLO_ACK:
      case BFCP_ERROR:
      case BFCP_GOODBYE_ACK:
        break;
      case BFCP_GOODBYE:
        startTransaction();
        break;
      default:
        BFCP_LOG(NUVLogLevel_Error,
                 "BfcpTransactionHandler - unexpected primitive queued for sending by FCS: "
                     << m.primitive);
        break;
    }
  } else {
    switch (m.primitive) {
      case BFCP_FLOOR_REQUEST:
      case BFCP_FLOOR_RELEASE:
      case BFCP_FLOOR_QUERY:
      case BFCP_HELLO:
      case BFCP_GOODBYE:
        startTransaction();
        break;
      case BFCP_NEW_FLOOR_REQ_STATUS_ACK:
      case BFCP_NEW_ERROR_ACK:
      case BFCP_NEW_FLOOR_STATUS_ACK:
      case BFCP_GOODBYE_ACK:
      case BFCP_FLOOR_REQ_STATUS_ACK:
      case BFCP_ERROR_ACK:
      case BFCP_FLOOR_STATUS_ACK:
        break;
      default:
        BFCP_LOG(NUVLogLevel_Error,
                 "BfcpTransactionHandler - unexpected primitive queued for sending by FP: "
                     << m.primitive);
        break;
    }
  }
  // A lost first send is covered by the retransmissions of the transaction just started.
  if (!writeToPeer(m))
    BFCP_LOG(NUVLogLevel_Error, "BfcpTransactionHandler - failed to write to remote socket");
}

// Carries the direct answers. They belong to no transaction, so a failed write is not repeated
// from here; the next chance comes when the peer sends its message again.
bool BfcpTransactionHandler::writeMessage(const ECC_BFCPMSG& message) {
  logMessage("writeMessage: ", message);
  if (writeToPeer(message)) return true;
  BFCP_LOG(NUVLogLevel_Error, "writeMessage - failed to write to socket");
  return false;
}

bool BfcpTransactionHandler::writeToPeer(const ECC_BFCPMSG& message) {
  ECC_BINPACKET packet;
  ECC_BFCPLIB_encode(&packet, &message);
  const unsigned long sent =
      remoteSocket_->writeTo(reinterpret_cast<const char*>(packet.data),
                             static_cast<unsigned long>(packet.length), peerAddress_, peerPort_);
  if (sent != static_cast<unsigned long>(packet.length)) {
    ++counters_->sendFailures;
    return false;
  }
  // Retransmissions pass through here too, so datagramsSent includes them.
  ++counters_->datagramsSent;
  return true;
}

void BfcpTransactionHandler::startTransaction() {
  BFCP_LOG(NUVLogLevel_Debug, "startTransaction()");
  elapsedMs_ = 0;
  retries_ = 0;
  timeoutMs_ = kFirstTimeoutMs;
  transactionActive_ = true;
}

void BfcpTransactionHandler::endTransaction(const ECC_BFCPMSG& answer) {
  // A request that was resent may be acknowledged twice. The second answer finds nothing
  // outstanding and is ignored, without counting as a mismatch.
  if (!transactionActive_) return;
  // Lax peers answer with another transaction's id; the answer still ends the transaction.
  if (answer.transactionId != currentMessage_.transactionId) {
    ++counters_->transactionIdMismatches;
    BFCP_LOG(NUVLogLevel_Info, "processMessage - "
                                   << BfcpUtils::getPrimitiveAsString(answer.primitive)
                                   << " carries transaction id " << answer.transactionId
                                   << ", the outstanding transaction is "
                                   << currentMessage_.transactionId);
  }
  endTransaction();
}

// Leaves currentMessage_ as it is, since processTimeouts still reads it after this call. With
// transactionActive_ false, run polls the request queue again and the next request can go out.
void BfcpTransactionHandler::endTransaction() {
  BFCP_LOG(NUVLogLevel_Debug, "endTransaction()");
  transactionActive_ = false;
  elapsedMs_ = 0;
  retries_ = 0;
  timeoutMs_ = 0;
  // A grant whose transaction has timed out is therefore not reported by an acknowledgement that
  // arrives late.
  grantPending_ = false;
}

void BfcpTransactionHandler::processTimeouts() {
  if (!transactionActive_) return;
  elapsedMs_ += kTickMs;
  // With a limit of 1000 ms, the ticks that reach 200, 400, 600 and 800 return here and the fifth
  // goes on.
  if (elapsedMs_ < timeoutMs_) return;
  ++retries_;
  const ECC_BFCPMSG& m = currentMessage_;
  BFCP_LOG(NUVLogLevel_Debug, "processTimeouts() timeout occurred for transaction id "
                                  << m.transactionId << ", type " << m.primitive
                                  << ", retries now " << retries_);
  const bool hello = m.primitive == BFCP_HELLO;
  if (retries_ >= (hello ? kMaxHelloRetries : kMaxRetries)) {
    BFCP_LOG(NUVLogLevel_Debug, "processTimeouts() retry and timeout failure");
    ++counters_->timeouts;
    // Ended before the observers are told, so a request they queue in response can be taken up.
    // The loop itself keeps running until stop.
    endTransaction();
    notifyOutOfService(BfcpErrorType::BFCP_TIMEOUT, m.confId, m.userId);
    return;
  }
  if (!hello) timeoutMs_ *= 2;  // Hello keeps probing every second
  // Counting restarts at each resend, so the doubled limit is the wait from this resend and not
  // from the first send.
  elapsedMs_ = 0;
  BFCP_LOG(NUVLogLevel_Debug, "processTimeouts() retransmitting for transaction id "
                                  << m.transactionId << ", type " << m.primitive
                                  << ", retries now " << retries_);
  ++counters_->retransmissions;
  // A failed resend does not end the transaction; the time-out keeps running and leads to the next
  // attempt or to giving up.
  if (!writeToPeer(m))
    BFCP_LOG(NUVLogLevel_Error, "BfcpTransactionHandler - failed to write to remote socket");
}

// Observers run on the handler thread with a read lock held, so a slow one delays both receiving
// and retransmission. An observer must not wait for a thread that is inside stop, because stop is
// waiting for this one.
void BfcpTransactionHandler::notifyFloorEvent(BfcpEventType::BfcpEvent event,
                                              const BfcpFloorInfo& info, bool isLocal) {
  BFCP_LOG(NUVLogLevel_Debug, "notifyFloorEvent: " << BfcpUtils::getBfcpEventAsString(event)
                                                   << ", confId: " << info.confId
                                                   << ", userId: " << info.userId
                                                   << ", floorId: " << info.floorId);
  deliverToObservers(observerManager(), [&](BfcpProviderObserver* observer) {
    observer->floorEvent(event, info, isLocal);
  });
}

void BfcpTransactionHandler::notifyInService(uint32_t confId, uint16_t userId) {
  BFCP_LOG(NUVLogLevel_Debug, "notifyInService: confId: " << confId << ", userId: " << userId);
  deliverToObservers(observerManager(),
                     [&](BfcpProviderObserver* observer) { observer->inService(confId, userId); });
}

// Tells the observers but does not itself end the loop or clear started_. After a time-out, an
// answered Goodbye or a refused Hello the handler keeps running, and start refuses a new session
// until stop has been called.
void BfcpTransactionHandler::notifyOutOfService(BfcpErrorType::BfcpError error, uint32_t confId,
                                                uint16_t userId) {
  BFCP_LOG(NUVLogLevel_Debug, "notifyOutOfService: " << BfcpUtils::getBfcpErrorAsString(error)
                                                     << ", confId: " << confId
                                                     << ", userId: " << userId);
  deliverToObservers(observerManager(), [&](BfcpProviderObserver* observer) {
    observer->outOfService(error, confId, userId);
  });
}

}  // namespace ecc
}  // namespace nuv
