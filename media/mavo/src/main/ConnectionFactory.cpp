/*
 * Turns the connection manager's numbered ports and ICE calls into reference-counted objects for
 * the rest of the program. A caller gets the shared factory from create, asks it for a group of
 * contiguous ports, and gives each connection a remote address and a sink; datagrams then come
 * back from the manager through a small handler object. Closing a connection frees its port and
 * drops its manager reference, after which its calls fail or report empty values. The factory
 * pointer and the test manager are shared under one mutex, while each connection guards its own
 * state with a recursive lock. ICE machines number their media lines themselves and pass the rest
 * on to the manager.
 */
#include <gio/gio.h>

#include <cstdio>
#include <mutex>
#include <new>

#include "media/mavo/src/main/ConnectionImpl.h"
#include "media/mavo/src/main/MAVOLogger.h"

namespace NUV {
namespace media {
namespace rtp {
namespace {

const char* kFile = "mavo/src/main/ConnectionFactory";

// The current factory; not a counted reference. Guarded so that two first callers on two
// threads share one factory.
std::mutex gFactoryMutex;
ConnectionFactoryImpl* gCurrentFactory = nullptr;
RefPtr<Zel::ConnectionManager> gTestManager;

// Hands one connection's datagrams to the program's sink.
class ConnectionDataHandler : public Zel::ConnectionManagerDataHandlerBase {
 public:
  // Keeps both pointers without counting them: the connection owns this handler through
  // dataHandler_, so a counted pointer back to it would form a cycle. The sink must therefore
  // outlive its registration, which ends with setConnectionSink or close.
  ConnectionDataHandler(ConnectionImpl* connection, ConnectionSink* sink) : connection_(connection), sink_(sink) {}
  void recv_data(int, void* data, unsigned length) override {
    // Wraps the raw pointer in a counted one for the length of the call, so the sink can keep the
    // connection by copying it.
    sink_->onConnectionData(SharedPtr<Connection>(connection_), data, length);
  }

 private:
  ConnectionImpl* connection_;
  ConnectionSink* sink_;
};

}  // namespace

void parse_addr_port(const std::string& text, std::string& address, int& port) {
  char buffer[17];  // 16 digits and dots, and the terminator
  int p = 0;
  if (sscanf(text.c_str(), "%16[0-9.]:%d", buffer, &p) == 2) {
    address = buffer;
    port = p;
  } else {
    address.clear();
    port = 0;
  }
}

std::string make_addr_port(const std::string& address, int port) {
  return port == 0 ? std::string() : address + ":" + std::to_string(port);
}

// ---- ConnectionImpl ----

ConnectionImpl::ConnectionImpl(RefPtr<Zel::ConnectionManager> connectionManager, int allocationId, int connId,
                               const std::string& localAddress, int localPort, const std::string& relayText,
                               const std::string& reflexiveText)
    : connectionManager_(connectionManager), allocationId_(allocationId), connId_(connId),
      localAddress_(localAddress), localPort_(localPort) {
  parse_addr_port(relayText, relayAddress_, relayPort_);
  parse_addr_port(reflexiveText, reflexAddress_, reflexPort_);
}

ConnectionImpl::~ConnectionImpl() { close(); }

// Copies the reference under the lock so that the caller can use the manager without holding it. A
// close on another thread then clears only the member, not the copy in use. An empty result means
// the connection has been closed.
RefPtr<Zel::ConnectionManager> ConnectionImpl::manager() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return connectionManager_;
}

bool ConnectionImpl::bindRemote(const std::string& address, int port) {
  RefPtr<Zel::ConnectionManager> m = manager();
  if (!m) return false;
  // The parse only checks that the text is a numeric IP address; host names yield null and are
  // refused before the manager or the stored remote address is touched. The parsed object is
  // released at once because the manager takes the text.
  GInetAddress* parsed = g_inet_address_new_from_string(address.c_str());
  if (!parsed) return false;
  g_object_unref(parsed);
  m->bind_conn_to_remote(connId_, address, port);
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  remoteAddress_ = address;
  remotePort_ = port;
  return true;
}

bool ConnectionImpl::setDSCPMarking(unsigned dscp) {
  RefPtr<Zel::ConnectionManager> m = manager();
  if (!m || dscp >= 64) return false;
  // Multiplying by 4 shifts the value past the two low bits of the TOS byte: 46 becomes 184, and
  // the largest accepted value, 63, becomes 252.
  m->set_tos(connId_, static_cast<int>(dscp * 4));
  return true;
}

bool ConnectionImpl::sendData(const void* data, unsigned length) {
  RefPtr<Zel::ConnectionManager> m = manager();
  if (!m) return false;
  // The manager's own result is not looked at, so true means that the data was handed over, not
  // that it was sent.
  m->send_data(connId_, data, length);
  return true;
}

void ConnectionImpl::setConnectionSink(ConnectionSink* sink) {
  // The lock has to be recursive because close calls this method while already holding it.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (dataHandler_) {
    // Waits until a datagram being handed to the old sink has been handled.
    if (connectionManager_) connectionManager_->remove_data_handler(connId_, dataHandler_);
    dataHandler_.reset();
  }
  if (sink) {
    // The new handler is registered only after the old one has been removed, so the two sinks are
    // not attached together. After close there is no manager, and the handler is stored without
    // being registered.
    dataHandler_ = RefPtr<Zel::ConnectionManagerDataHandler>(new ConnectionDataHandler(this, sink));
    if (connectionManager_) connectionManager_->add_data_handler(connId_, dataHandler_);
  }
}

// The order matters: the sink is detached first, while the manager and the port still exist, then
// the port is freed, and the reference goes last. A second call finds no manager and frees
// nothing, so the destructor can call this after an explicit close.
void ConnectionImpl::close() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  setConnectionSink(nullptr);
  if (connectionManager_) {
    connectionManager_->free_one_port(allocationId_, connId_);
    connectionManager_.reset();
  }
}

int ConnectionImpl::getConnId() { return manager() ? connId_ : -1; }
std::string ConnectionImpl::getLocalAddr() { return manager() ? localAddress_ : std::string(); }
int ConnectionImpl::getLocalPort() { return manager() ? localPort_ : -1; }
std::string ConnectionImpl::getRemoteAddr() {
  // Unlike the local, relay and reflexive values, which are fixed in the constructor, the remote
  // address changes in bindRemote. It is therefore read under the lock, together with the check
  // for a closed connection.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return connectionManager_ ? remoteAddress_ : std::string();
}
int ConnectionImpl::getRemotePort() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Gives 0 before a successful bindRemote and -1 after close.
  return connectionManager_ ? remotePort_ : -1;
}
std::string ConnectionImpl::getRelayAddr() { return manager() ? relayAddress_ : std::string(); }
int ConnectionImpl::getRelayPort() { return manager() ? relayPort_ : -1; }
std::string ConnectionImpl::getReflexAddr() { return manager() ? reflexAddress_ : std::string(); }
int ConnectionImpl::getReflexPort() { return manager() ? reflexPort_ : -1; }

// ---- ConnectionFactoryImpl ----

SharedPtr<ConnectionFactory> ConnectionFactory::create() {
  MAVO_TRACE_NOARGS(5, nullptr);
  // Held through the construction of a new factory too, so a second caller waits and then shares
  // the finished object.
  std::lock_guard<std::mutex> lock(gFactoryMutex);
  if (gCurrentFactory) {
    // A count that was 0 belongs to a factory being destroyed right now: make a new one.
    if (gCurrentFactory->addRef() > 1) {
      SharedPtr<ConnectionFactory> shared(gCurrentFactory);
      // Gives back the count taken by the test above, only after `shared` holds its own, so the
      // count can't fall to 0 in between.
      gCurrentFactory->decRef();
      MAVO_RETURN_TRACE(5, static_cast<const void*>(gCurrentFactory), "ConnectionFactoryPtr");
      return shared;
    }
    gCurrentFactory->decRef();
    gCurrentFactory = nullptr;
  }
  gCurrentFactory = new (std::nothrow) ConnectionFactoryImpl();
  MAVO_RETURN_TRACE(5, static_cast<const void*>(gCurrentFactory), "ConnectionFactoryPtr");
  return SharedPtr<ConnectionFactory>(gCurrentFactory);
}

// Affects only factories constructed later; an existing one keeps its manager. An empty pointer
// brings back the real connection layer for the next factory.
void ConnectionFactoryImpl::setConnectionManagerForTests(RefPtr<Zel::ConnectionManager> manager) {
  std::lock_guard<std::mutex> lock(gFactoryMutex);
  gTestManager = manager;
}

// Runs inside create with gFactoryMutex held, so gTestManager is read here without locking; taking
// that mutex again would deadlock.
ConnectionFactoryImpl::ConnectionFactoryImpl() {
  if (gTestManager) {
    connectionManager_ = gTestManager;
  } else {
    connectionManager_ = RefPtr<Zel::ConnectionManager>(Zoka::ConnectionManager::create());
    // Remembers that the global manager was created here, so the destructor destroys it; a manager
    // set by a test is left to the test.
    ownsGlobal_ = true;
  }
  portAllocator_ = RefPtr<PortAllocator>(new PortAllocator(connectionManager_));
  MAVO_INFO("Created a new ConnectionFactory %p.", static_cast<void*>(this));
}

ConnectionFactoryImpl::~ConnectionFactoryImpl() {
  {
    std::lock_guard<std::mutex> lock(gFactoryMutex);
    // By now create may have stored a newer factory, which must stay, so the pointer is cleared
    // only if it still refers to this one. The lock ends with this block and is not held during
    // the wait below.
    if (gCurrentFactory == this) gCurrentFactory = nullptr;
  }
  // Pending allocations still use the allocator and the manager, so they are waited for before
  // either is released. The global manager is destroyed last, after this factory has dropped its
  // reference.
  portAllocator_->waitForNoPendingConnections();
  portAllocator_.reset();
  connectionManager_.reset();
  if (ownsGlobal_) Zoka::ConnectionManager::destroy();
  MAVO_INFO("Destroyed the ConnectionFactory %p.", static_cast<void*>(this));
}

void ConnectionFactoryImpl::configure(const std::string& localIP, const std::string& turnServerIP,
                                      const std::string& third, const std::string& fourth, bool enableIce) {
  MAVO_TRACE(5, nullptr, "localIP = %s, turnServerIP = %s, enableIce = %s", localIP.c_str(), turnServerIP.c_str(),
             enableIce ? "true" : "false");
  connectionManager_->configure(localIP, turnServerIP, third, fourth, enableIce);
}

SharedPtr<ConnectionGroup> ConnectionFactoryImpl::createConnectionGroup(unsigned portsNeeded, unsigned portStart,
                                                                        unsigned portEnd) {
  MAVO_TRACE(5, nullptr, "ports_needed=%d, portStart=%d, portEnd=%d", portsNeeded, portStart, portEnd);
  PortRange range(portsNeeded, portStart, portEnd);
  if (!range.isBigEnough()) {
    MAVO_WARN("Not enough ports in range.");
    return SharedPtr<ConnectionGroup>();
  }
  // One budget covers the whole search, not each try: if the first range takes 4000 ms, the next
  // wait gets at most 6000.
  const long budgetMs = 10000;
  long elapsedMs = 0;
  gint64 started = g_get_monotonic_time();
  for (;;) {
    unsigned first = 0, last = 0;
    if (elapsedMs > budgetMs - 1 || !range.moveToNextRange(&first, &last)) {
      MAVO_WARN("Could not find %d contiguous ports in range %d-%d", portsNeeded, portStart, portEnd);
      return SharedPtr<ConnectionGroup>();
    }
    MAVO_DEBUG("Trying range %d-%d.", first, last);
    SharedPtr<ConnectionGroupImpl> group = portAllocator_->allocateConnectionGroup(portsNeeded, first, last);
    bool ready = group->waitForReady(budgetMs - elapsedMs);
    // The completing notification wakes us while the allocator's thread still holds the group;
    // a caller that gives the ports up must be the one that frees them, before it returns.
    portAllocator_->waitForNotificationInFlight();
    if (ready) return SharedPtr<ConnectionGroup>(group);
    // Starts one below the range so that a failure of the very first connection yields `first`
    // itself.
    int previous = static_cast<int>(first) - 1;
    int failedPort = -1;
    // A connection that got no port reports a negative number, so its port is worked out from the
    // last good one before it. With 5000, 5001, -1, 5003 the failed port is 5002. If there are
    // several gaps, the last one decides.
    for (auto& c : group->getConnections()) {
      if (c->getLocalPort() < 0)
        failedPort = previous + 1;
      else
        previous = c->getLocalPort();
    }
    MAVO_DEBUG("Failed to allocate port %d", failedPort);
    // Lets the search skip ranges that contain the failed port. When no connection lacks a port,
    // as after a mere timeout, failedPort stays -1 and the range object is not told of a failure.
    if (failedPort >= 0) range.movePastFailure(static_cast<unsigned>(failedPort));
    elapsedMs = static_cast<long>((g_get_monotonic_time() - started) / 1000);
    MAVO_DEBUG("No ports allocated on this try, %u ms elapsed so far.", static_cast<unsigned>(elapsedMs));
  }
}

SharedPtr<IceMachine> ConnectionFactoryImpl::createIceMachine(IceSink* sink, void* context) {
  return SharedPtr<IceMachine>(new IceMachineImpl(connectionManager_, sink, context));
}

// ---- IceMachineImpl ----

IceMachineImpl::IceMachineImpl(RefPtr<Zel::ConnectionManager> connectionManager, IceSink* sink, void* context)
    : connectionManager_(connectionManager), sink_(sink), context_(context) {
  // Registers this object as the callback's context; onIceConclusion casts it back, so the pointer
  // type passed here and the cast there must agree.
  iceInstance_ = connectionManager_->ice_AllocateInstance(this, &IceMachineImpl::onIceConclusion);
}

IceMachineImpl::~IceMachineImpl() {
  // The instance is freed while the manager reference is still held, since the call goes through
  // it.
  connectionManager_->ice_Free(iceInstance_);
  connectionManager_.reset();
}

void IceMachineImpl::onIceConclusion(void* machine, int) {
  auto* self = static_cast<IceMachineImpl*>(machine);
  // The status argument is ignored; a sink learns the outcome by calling getIceConclusion on the
  // machine it receives.
  if (self->sink_) self->sink_->onIceConcluded(SharedPtr<IceMachine>(self), self->context_);
}

// The RTP connection is required and the RTCP one optional. A kind of address with port 0 is
// passed as empty text.
int IceMachineImpl::addLocalMediaLine(SharedPtr<Connection> rtp, SharedPtr<Connection> rtcp) {
  if (rtp == SharedPtr<Connection>()) return -1;
  std::string relay = make_addr_port(rtp->getRelayAddr(), rtp->getRelayPort());
  std::string reflexive = make_addr_port(rtp->getReflexAddr(), rtp->getReflexPort());
  std::string local = make_addr_port(rtp->getLocalAddr(), rtp->getLocalPort());
  if (!connectionManager_->ice_AddLocalMedialineAttributes(iceInstance_, nextMediaLine_, true, local, reflexive, relay))
    return -1;
  if (rtcp != SharedPtr<Connection>()) {
    relay = make_addr_port(rtcp->getRelayAddr(), rtcp->getRelayPort());
    reflexive = make_addr_port(rtcp->getReflexAddr(), rtcp->getReflexPort());
    local = make_addr_port(rtcp->getLocalAddr(), rtcp->getLocalPort());
    if (!connectionManager_->ice_AddLocalMedialineAttributes(iceInstance_, nextMediaLine_, false, local, reflexive,
                                                             relay))
      return -1;
  }
  // The number advances only on success, so lines count 0, 1, 2 and a failed call leaves its
  // number for the next one.
  return nextMediaLine_++;
}

bool IceMachineImpl::addLocalMediaLinesComplete() {
  return connectionManager_->ice_AddingLocalMedialinesCompleted(iceInstance_);
}
void IceMachineImpl::addRemoteSdp(const std::string& sdp) { connectionManager_->ice_SetRemoteSdp(iceInstance_, sdp); }
int IceMachineImpl::addRemoteMediaLine(const std::string& first, const std::string& second, const std::string& third) {
  return connectionManager_->ice_SetRemoteMedialineUfragAndPassword(iceInstance_, first, second, third);
}
bool IceMachineImpl::addRemoteIceCandidate(int mediaLine, const std::string& attributeLine) {
  return connectionManager_->ice_AddRemoteMedialineAttributeLine(iceInstance_, mediaLine, attributeLine);
}
bool IceMachineImpl::addRemoteMediaLinesComplete() {
  return connectionManager_->ice_AddingRemoteMedialinesCompleted(iceInstance_);
}
std::vector<std::string> IceMachineImpl::getIceCandidateList(int mediaLine) {
  return connectionManager_->ice_GetAllCandidatesForMedialine(iceInstance_, mediaLine);
}
void IceMachineImpl::getIceConclusion(int mediaLine, std::string& rtpAddress, int& rtpPort, std::string& rtcpAddress,
                                      int& rtcpPort) {
  connectionManager_->ice_GetConclusion(iceInstance_, mediaLine, rtpAddress, rtpPort, rtcpAddress, rtcpPort);
}
void IceMachineImpl::getIceConclusion(int mediaLine, std::string& rtpAddress, int& rtpPort) {
  // The manager call always fills in an RTCP pair, so this form supplies throwaway variables for
  // it.
  std::string scratchAddress;
  int scratchPort = 0;
  getIceConclusion(mediaLine, rtpAddress, rtpPort, scratchAddress, scratchPort);
}

}  // namespace rtp
}  // namespace media
}  // namespace NUV
