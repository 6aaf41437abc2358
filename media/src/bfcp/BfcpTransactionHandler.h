#pragma once
// The BFCP session of one call over UDP, as floor participant or as floor control server.
//
// Callers queue requests (Hello, FloorRequest, FloorRelease, Goodbye, FloorStatus); the
// handler thread sends them one transaction at a time, retransmits the outstanding request
// (first after 1 s, then doubling; Hello every second), gives up after 5 expiries (30 for
// Hello), answers the peer's requests and reports floor events and the session's service
// state to its BfcpProviderObserver observers.
//
// Threads: the send operations may be called from any thread; they only build a record and
// put it on the request queue (a datagram socket pair), which the handler thread reads while
// no transaction is outstanding. The handler thread waits in poll on the call's socket, the
// request queue and the tick eventfd; it does all reading, sending, retransmission and
// observer notification, synchronously. The retry timer thread only ticks the eventfd. start
// and stop belong to one owner; stop joins the handler thread, so it must not be called from
// an observer callback nor while holding a lock those callbacks take.
//
// Peer messages are acted on only when they come from the peer's address and port and carry
// the session's conference id (and, for a participant, its user id); everything else is
// dropped with a log line and a counter. An Error never draws an answer, so that a peer that
// does not know an acknowledgement we send cannot start an endless exchange of Errors; as a
// participant, an Error that answers the outstanding request fails that request at once.

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "callcontrol/src/utilities/ObservedByImpl.h"
#include "callcontrol/src/utilities/socket/UdpSocketHelper.h"
#include "media/src/bfcp/BfcpProviderObserver.h"
#include "media/src/bfcp/BfcpRetryTimerThread.h"
#include "media/src/bfcp/BfcpSettings.h"
#include "media/src/bfcp/ECC_BFCPLIB.h"
#include "platform/base/Runnable.h"
#include "platform/base/Thread.h"

namespace nuv {
namespace ecc {

/// What the handler has done since it was constructed; every drop has its counter.
struct BfcpHandlerCounters {
  uint64_t datagramsReceived = 0;         // read from the call's socket, before any check
  uint64_t droppedEmpty = 0;              // zero-octet datagrams
  uint64_t droppedForeignSource = 0;      // not from the peer's address and port
  uint64_t droppedMalformed = 0;          // rejected by the codec
  uint64_t droppedForeignConference = 0;  // another conference (or, participant, another user)
  uint64_t unexpectedPrimitives = 0;      // valid message the role does not handle
  uint64_t transactionIdMismatches = 0;   // answers carrying another transaction's id
  uint64_t errorsReceived = 0;            // Error messages, whatever transaction they name
  uint64_t datagramsSent = 0;             // written to the peer, retransmissions included
  uint64_t retransmissions = 0;
  uint64_t sendFailures = 0;              // writes to the peer that failed or were short
  uint64_t timeouts = 0;                  // transactions given up
  uint64_t ticks = 0;                     // ticks processed by the handler thread
};

class BfcpTransactionHandler : public nuv::Runnable,
                               public ObservedByImpl<BfcpProviderObserver> {
 public:
  explicit BfcpTransactionHandler(const BfcpSettings& settings = BfcpSettings());
  /// Stops the session (a handler that never started logs "Not running").
  ~BfcpTransactionHandler() override;
  BfcpTransactionHandler(const BfcpTransactionHandler&) = delete;
  BfcpTransactionHandler& operator=(const BfcpTransactionHandler&) = delete;

  /// Starts the two threads over the call's socket (not owned; it must stay open until stop).
  /// `peerAddress` is the peer's dotted IPv4 address. `confId` and `userId` are the session's:
  /// peer messages of other conferences (or, for a participant, other users) are dropped.
  /// False, with an error line, for a null socket, an unusable peer address, a handler already
  /// started, or queues that cannot be created.
  bool start(bool isServer, UdpSocketHelper* socket, const std::string& peerAddress,
             unsigned short peerPort, unsigned int confId, unsigned short userId);
  /// Stops and joins both threads, closes the queues and forgets the socket; counters and
  /// ids start again from 0 at the next start. "Not running" when not started.
  void stop();
  bool isStarted() const { return started_; }
  /// Resets the session state as start does; only while stopped.
  void init();

  /// Each queues one request and returns true once it is queued. False, with "Transaction
  /// handler not running", before start, after stop, or after the call's socket has failed;
  /// false when the queue write fails.
  bool sendHello(unsigned int confId, unsigned short userId);
  bool sendGoodbye(unsigned int confId, unsigned short userId);
  bool sendFloorRequest(unsigned int confId, unsigned short userId, unsigned short floorId);
  /// Releases our floor request, or cancels it while it is pending: the release carries the
  /// floor request id of the server's last answer to our request.
  bool sendFloorRelease(unsigned int confId, unsigned short userId, unsigned short floorId);
  /// Server: a FloorStatus with the status of `event`. A grant with `revokeRemote` first
  /// queues a FloorRequestStatus that revokes the far end's floor.
  bool sendFloorStatus(unsigned int confId, unsigned short userId, unsigned short floorId,
                       BfcpEventType::BfcpEvent event, bool revokeRemote);

  /// Whether a received message fits the session's state (not consulted by the receive path).
  bool isValidTransaction(const ECC_BFCPMSG& message) const;
  /// Slot 0 of the floor ids, the conference id and the user id of a message.
  static BfcpFloorInfo buildFloorInfo(const ECC_BFCPMSG& message);

  /// One tick of the retransmission clock; the retry timer calls it every tick period, and
  /// with a period of 0 the owner (tests) calls it. Any thread; ignored when not started.
  void onTimerExpired();

  BfcpHandlerCounters getCounters() const;

  /// The handler thread's body.
  void run() override;

 private:
  struct AtomicCounters;

  // Queue side (any thread).
  bool queueMessage(const ECC_BFCPMSG& message);
  bool queueRequest(BFCP_PRIMITIVE primitive, unsigned int confId, unsigned short userId,
                    unsigned short floorId, uint16_t floorRequestId);
  ECC_BFCPMSG buildMessage(BFCP_PRIMITIVE primitive, uint32_t confId, uint16_t transactionId,
                           uint16_t userId, uint16_t floorId, uint16_t floorRequestId,
                           uint32_t requestStatus) const;
  void logMessage(const char* operation, const ECC_BFCPMSG& message) const;
  void closeQueues();

  // Handler thread.
  bool onRemoteReadable(short revents);
  void processMessage(const uint8_t* data, int length);
  void processServerMessage(const ECC_BFCPMSG& message);
  void processParticipantMessage(const ECC_BFCPMSG& message);
  void processError(const ECC_BFCPMSG& error);
  void sendMessage();
  bool writeMessage(const ECC_BFCPMSG& message);
  bool writeToPeer(const ECC_BFCPMSG& message);
  void answer(const ECC_BFCPMSG& received, BFCP_PRIMITIVE primitive, bool queued,
              uint32_t requestStatus = BFCP_UNKNOWN, uint16_t floorRequestId = 0);
  void startTransaction();
  void endTransaction(const ECC_BFCPMSG& answer);
  void endTransaction();
  void processTimeouts();
  void endLoopOnSocketFailure(const char* reason);

  void notifyFloorEvent(BfcpEventType::BfcpEvent event, const BfcpFloorInfo& info, bool isLocal);
  void notifyInService(uint32_t confId, uint16_t userId);
  void notifyOutOfService(BfcpErrorType::BfcpError error, uint32_t confId, uint16_t userId);

  const BfcpSettings settings_;

  // Set by start before the threads run, read by the handler thread.
  UdpSocketHelper* remoteSocket_ = nullptr;
  std::string peerAddress_;
  in_addr peerInAddr_{};
  uint16_t peerPort_ = 0;
  uint32_t sessionConfId_ = 0;
  uint16_t sessionUserId_ = 0;

  // The queues: [0] is read by the handler thread, [1] written by the send operations; the
  // tick eventfd is written by the retry timer (and by stop, to wake the loop). The mutex
  // keeps the descriptors open while a writer uses them.
  mutable std::mutex queueMutex_;
  int requestQueue_[2] = {-1, -1};
  int tickQueue_ = -1;

  nuv::Thread handlerThread_;
  nuv::Thread retryThread_;
  BfcpRetryTimerThread retryTimer_;

  std::atomic<bool> started_{false};
  std::atomic<bool> loopFailed_{false};  // the call's socket failed: nothing is read any more
  std::atomic<bool> isServer_{false};

  // The outstanding transaction (handler thread only, apart from the flag).
  ECC_BFCPMSG currentMessage_{};
  uint32_t elapsedMs_ = 0;
  uint32_t retries_ = 0;
  uint32_t timeoutMs_ = 0;
  bool grantPending_ = false;
  std::atomic<bool> transactionActive_{false};

  std::atomic<uint16_t> currentTransactionId_{0};
  std::atomic<uint16_t> nextTransactionId_{0};
  std::atomic<uint16_t> lastFloorRequestTransactionId_{0};
  std::atomic<uint16_t> floorRequestIdCounter_{0};
  // Participant, handler thread only: the floor request id the server gave our request, from
  // its last FloorRequestStatus (0: none yet).
  uint16_t ownFloorRequestId_ = 0;

  std::unique_ptr<AtomicCounters> counters_;
};

}  // namespace ecc
}  // namespace nuv
