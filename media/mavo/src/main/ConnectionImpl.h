#pragma once
// ConnectionImpl: one allocated UDP port of the connection layer; ConnectionFactoryImpl: the
// process-wide factory; IceMachineImpl: an ICE negotiation over the layer's stand-in.
//
// Threading: a connection's operations may come from any thread; setConnectionSink and close of
// one connection are serialised by the connection's lock, and removing a sink waits until a
// datagram being handed to it has been handled.

#include <mutex>

#include "media/mavo/src/main/Connection.h"
#include "media/mavo/src/main/PortAllocator.h"

namespace NUV {
namespace media {
namespace rtp {

/// "%16[0-9.]:%d": a dotted address and a port, else the empty address and port 0.
void parse_addr_port(const std::string& text, std::string& address, int& port);
/// Empty when port is 0, else "address:port".
std::string make_addr_port(const std::string& address, int port);

class ConnectionImpl : public Connection {
 public:
  ConnectionImpl(RefPtr<Zel::ConnectionManager> connectionManager, int allocationId, int connId,
                 const std::string& localAddress, int localPort, const std::string& relayText,
                 const std::string& reflexiveText);
  ~ConnectionImpl() override;
  bool bindRemote(const std::string& address, int port) override;
  bool setDSCPMarking(unsigned dscp) override;
  bool sendData(const void* data, unsigned length) override;
  void setConnectionSink(ConnectionSink* sink) override;
  void close() override;
  int getConnId() override;
  std::string getLocalAddr() override;
  int getLocalPort() override;
  std::string getRemoteAddr() override;
  int getRemotePort() override;
  std::string getRelayAddr() override;
  int getRelayPort() override;
  std::string getReflexAddr() override;
  int getReflexPort() override;

 private:
  RefPtr<Zel::ConnectionManager> manager();
  std::recursive_mutex mutex_;
  RefPtr<Zel::ConnectionManager> connectionManager_;
  RefPtr<Zel::ConnectionManagerDataHandler> dataHandler_;
  int allocationId_;
  int connId_;
  std::string localAddress_;
  int localPort_;
  std::string remoteAddress_;
  int remotePort_ = 0;
  std::string relayAddress_;
  int relayPort_ = 0;
  std::string reflexAddress_;
  int reflexPort_ = 0;
};

class ConnectionFactoryImpl : public ConnectionFactory {
 public:
  ConnectionFactoryImpl();
  ~ConnectionFactoryImpl() override;
  void configure(const std::string& localIP, const std::string& turnServerIP, const std::string& third,
                 const std::string& fourth, bool enableIce) override;
  SharedPtr<ConnectionGroup> createConnectionGroup(unsigned portsNeeded, unsigned portStart, unsigned portEnd) override;
  SharedPtr<IceMachine> createIceMachine(IceSink* sink, void* context) override;
  RefPtr<Zel::ConnectionManager> connectionManager() const { return connectionManager_; }
  /// Replaces the connection layer under a new factory (tests script it).
  static void setConnectionManagerForTests(RefPtr<Zel::ConnectionManager> manager);

 private:
  RefPtr<Zel::ConnectionManager> connectionManager_;
  RefPtr<PortAllocator> portAllocator_;
  bool ownsGlobal_ = false;
};

class IceMachineImpl : public IceMachine {
 public:
  IceMachineImpl(RefPtr<Zel::ConnectionManager> connectionManager, IceSink* sink, void* context);
  ~IceMachineImpl() override;
  int addLocalMediaLine(SharedPtr<Connection> rtp, SharedPtr<Connection> rtcp) override;
  bool addLocalMediaLinesComplete() override;
  void addRemoteSdp(const std::string& sdp) override;
  int addRemoteMediaLine(const std::string& first, const std::string& second, const std::string& third) override;
  bool addRemoteIceCandidate(int mediaLine, const std::string& attributeLine) override;
  bool addRemoteMediaLinesComplete() override;
  std::vector<std::string> getIceCandidateList(int mediaLine) override;
  void getIceConclusion(int mediaLine, std::string& rtpAddress, int& rtpPort, std::string& rtcpAddress,
                        int& rtcpPort) override;
  void getIceConclusion(int mediaLine, std::string& rtpAddress, int& rtpPort) override;
  static void onIceConclusion(void* machine, int status);

 private:
  RefPtr<Zel::ConnectionManager> connectionManager_;
  int iceInstance_;
  IceSink* sink_;
  void* context_;
  int nextMediaLine_ = 0;
};

}  // namespace rtp
}  // namespace media
}  // namespace NUV
