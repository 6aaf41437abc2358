#pragma once
// The call-control side of presentation sharing on softphone calls.
//
// Keeps the per-call BFCP records that the SDP negotiation fills, opens each call's BFCP UDP
// socket, runs one BFCP session at a time through its transaction handler, turns floor events
// into presentation start and stop on the video termination, and reports share events and
// whether BFCP is usable to its BfcpManagerObserver observers (the softphone service).
//
// Callers, in call order: addBfcpCall and the setters while SDP is built and checked; alloc
// for the BFCP line's port; setPresentationRxParameters / setPresentationTxParameters and
// startBfcpSession when the presentation line starts; startShare / stopShare on the user's
// requests; stopBfcpSession, release and removeBfcpCall as the call ends.
//
// Threads: the record operations take the record lock only; alloc, release, the session,
// share and presentation operations take the main lock, which is re-entrant. floorEvent,
// inService and outOfService arrive on the handler's thread. Observers and the transmit start
// are called after the main lock is released, and the handler is stopped without it, so the
// handler thread (which needs the lock for its floor events) never deadlocks against a caller
// that joins it. Lock order: main lock before record lock.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "callcontrol/src/common/thread/Mutex.h"
#include "callcontrol/src/utilities/ObservedByImpl.h"
#include "callcontrol/src/utilities/socket/UdpSocketHelper.h"
#include "media/src/bfcp/BfcpCallInfo.h"
#include "media/src/bfcp/BfcpManagerObserver.h"
#include "media/src/bfcp/BfcpProviderObserver.h"
#include "media/src/bfcp/BfcpSettings.h"
#include "media/src/bfcp/BfcpTransactionHandler.h"
#include "media/src/bfcp/MetaDataStreamObserver.h"
#include "media/src/bfcp/PresentationRxParameters.h"
#include "media/src/bfcp/PresentationTxParameters.h"

namespace nuv {
namespace ecc {

class VideoTermination;

class BfcpManager : public BfcpProviderObserver, public ObservedByImpl<BfcpManagerObserver> {
 public:
  /// The BFCP port a call gets when it asks for port 0.
  static constexpr int kDefaultPort = 5070;

  /// A manager over the video termination; empty, after "Error Creating BfcpManager", when it
  /// cannot be built.
  static std::shared_ptr<BfcpManager> create(std::shared_ptr<VideoTermination> videoTermination);
  static std::shared_ptr<BfcpManager> create(std::shared_ptr<VideoTermination> videoTermination,
                                             const BfcpSettings& settings);

  explicit BfcpManager(std::shared_ptr<VideoTermination> videoTermination,
                       const BfcpSettings& settings = BfcpSettings());
  /// Stops a running session and closes every call's socket.
  virtual ~BfcpManager();
  BfcpManager(const BfcpManager&) = delete;
  BfcpManager& operator=(const BfcpManager&) = delete;

  // BfcpProviderObserver: the handler's reports, on its thread.
  void floorEvent(BfcpEventType::BfcpEvent event, BfcpFloorInfo info, bool isLocal) override;
  void inService(unsigned int confId, unsigned short userId) override;
  void outOfService(BfcpErrorType::BfcpError error, unsigned int confId,
                    unsigned short userId) override;

  /// Process-wide id generators for the SDP offer: 1, 2, ... 65535, 0, 1, ...
  static uint16_t generateFloorId();
  static uint16_t generateUserId();
  static uint16_t generateConfId();

  // Per-call records (record lock only).
  /// Inserts or replaces the record of `info.callHandle`. Always true.
  bool addBfcpCall(const BfcpCallInfo& info);
  /// False, with a warning, when the call has no record.
  bool getBfcpCallInfo(unsigned int callHandle, BfcpCallInfo& info);
  /// Always true.
  bool removeBfcpCall(unsigned int callHandle);
  /// Each changes one field of an existing record; an unknown call is logged and ignored.
  void setConfId(unsigned int callHandle, unsigned int confId);
  void setFloorId(unsigned int callHandle, unsigned short floorId);
  void setUserId(unsigned int callHandle, unsigned short userId);
  void setPresentationMlineValid(unsigned int callHandle, bool valid);
  /// An unknown call is ignored silently.
  void setBfcpServer(unsigned int callHandle, bool server);

  /// Opens the call's BFCP socket on `localAddress` and `port` (0 means 5070; when that port
  /// is taken the system chooses one). `allocatedPort` gets the port bound. False when the
  /// call already has a socket or none can be opened.
  bool alloc(unsigned int callHandle, const std::string& localAddress, int port,
             int& allocatedPort);
  /// Closes the call's socket; a session running on it is stopped first. False, with a
  /// warning, when the call has none.
  bool release(unsigned int callHandle);

  /// Starts the call's session over its socket. As participant it queues Hello and returns
  /// whether that worked; as server it waits for the participant's Hello. False when a
  /// session is in service, the call has no record, or the handler refuses (no socket, or a
  /// session not yet stopped, e.g. after a time-out).
  bool startBfcpSession(unsigned int callHandle, bool isServer, std::string peerAddress,
                        unsigned short peerPort);
  /// Ends the session of the call (releasing the floor first when this side shares). Any
  /// other call: nothing. Always true.
  bool stopBfcpSession(unsigned int callHandle);

  /// Asks for the floor (participant: FloorRequest; server: grants it to itself, revoking the
  /// far end's floor first). Presentation starts with the floor event that follows. False
  /// when the session is not in service.
  bool startShare();
  /// Gives the floor up. False when the session is not in service.
  bool stopShare();

  /// Presentation media through the video termination.
  void startPresentationTx(std::shared_ptr<PresentationTxParameters> parameters);
  void stopPresentationTx();
  void startPresentationRx();
  void stopPresentationRx();

  /// Set by the softphone's media binding when the presentation line starts.
  void setPresentationTxParameters(std::shared_ptr<PresentationTxParameters> parameters);
  void setPresentationRxParameters(std::shared_ptr<PresentationRxParameters> parameters);
  std::shared_ptr<PresentationTxParameters> getPresentationTxParameters();
  std::shared_ptr<PresentationRxParameters> getPresentationRxParameters();

  void setFlowgridClientName(std::string name);
  void setFlowgridClientVersion(std::string version);
  /// Not owned; null for none.
  void setMetaDataStreamObserver(MetaDataStreamObserver* observer);

  /// Deliver to a snapshot of the registered observers.
  void raiseBfcpEvent(CC_CallEventEnum::CC_CallEvent event, unsigned int callHandle,
                      bool isLocal);
  void raiseBfcpNegotiated(unsigned int callHandle, bool negotiated);

  /// State, for callers that display it and for tests.
  bool isInService();
  bool isLocalSharing();
  bool isRemoteSharing();
  /// The handler of the sessions (its counters; the tick when ticks are injected).
  BfcpTransactionHandler& transactionHandler() { return *transactionHandler_; }

 private:
  // What stopping a session still has to tell the observers once the locks are released.
  struct Reports {
    unsigned int callHandle = 0;
    bool shareReleased = false;
    bool shareReleasedLocal = false;
    bool notNegotiated = false;
  };
  Reports stopSession(unsigned int callHandle);  // with sessionMutex_ held
  void raise(const Reports& reports);
  bool matchesCurrentCall(uint32_t confId, uint16_t userId) const;
  std::string currentFloorText() const;

  const BfcpSettings settings_;
  std::unique_ptr<BfcpTransactionHandler> transactionHandler_;
  std::shared_ptr<VideoTermination> videoTermination_;

  // Serialises starting and stopping the handler and releasing its socket; never taken by the
  // handler's callbacks, and released before observers are told.
  std::recursive_mutex sessionMutex_;
  ::Mutex mutex_;  // the main lock

  bool inService_ = false;
  bool localSharing_ = false;
  bool remoteSharing_ = false;
  BfcpCallInfo currentCallInfo_;
  bool currentCallInfoValid_ = false;
  UdpSocketHelper* sessionSocket_ = nullptr;  // the socket the running handler reads
  std::map<uint32_t, std::unique_ptr<UdpSocketHelper>> sockets_;
  std::shared_ptr<PresentationTxParameters> presentationTxParameters_;
  std::shared_ptr<PresentationRxParameters> presentationRxParameters_;
  MetaDataStreamObserver* metaDataStreamObserver_ = nullptr;
  std::string flowgridClientName_;
  std::string flowgridClientVersion_;
  std::string localAddress_;
  int localPort_ = 0;

  ::Mutex callInfoMutex_;  // the record lock
  std::map<uint32_t, BfcpCallInfo> callInfoMap_;
};

}  // namespace ecc
}  // namespace nuv
