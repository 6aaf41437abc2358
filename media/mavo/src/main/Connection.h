#pragma once
// The engine's network layer as the rest of the program sees it: the process-wide
// ConnectionFactory, blocks of contiguous UDP ports (ConnectionGroup), single ports with their
// addresses, DSCP marking, sending and an optional receiver (Connection), and ICE machines.
//
// Threading: ConnectionSink::onConnectionData and IceSink::onIceConcluded run on the media
// layer's connection thread; a sink must be safe to call from there.

#include <string>
#include <vector>

#include "media/mavo/src/main/SharedPtr.h"

namespace NUV {
namespace media {
namespace rtp {

class Connection;
class IceMachine;

class ConnectionSink {
 public:
  virtual void onConnectionData(SharedPtr<Connection> connection, const void* data, unsigned length) = 0;
};

class IceSink {
 public:
  virtual void onIceConcluded(SharedPtr<IceMachine> machine, void* context) = 0;
};

class Connection : public RefCounted {
 public:
  ~Connection() override = default;
  virtual bool bindRemote(const std::string& address, int port) = 0;
  /// dscp 0-63, written into the upper six bits of the IP TOS byte.
  virtual bool setDSCPMarking(unsigned dscp) = 0;
  virtual bool sendData(const void* data, unsigned length) = 0;
  virtual void setConnectionSink(ConnectionSink* sink) = 0;
  virtual void close() = 0;
  virtual int getConnId() = 0;
  virtual std::string getLocalAddr() = 0;
  virtual int getLocalPort() = 0;
  virtual std::string getRemoteAddr() = 0;
  virtual int getRemotePort() = 0;
  virtual std::string getRelayAddr() = 0;
  virtual int getRelayPort() = 0;
  virtual std::string getReflexAddr() = 0;
  virtual int getReflexPort() = 0;
};

class ConnectionGroup : public RefCounted {
 public:
  ~ConnectionGroup() override = default;
  virtual unsigned getNumConnections() = 0;
  virtual SharedPtr<Connection> getConnection(unsigned index) = 0;
  virtual std::vector<SharedPtr<Connection>> getConnections() = 0;
};

class IceMachine : public RefCounted {
 public:
  ~IceMachine() override = default;
  virtual int addLocalMediaLine(SharedPtr<Connection> rtp, SharedPtr<Connection> rtcp) = 0;
  virtual bool addLocalMediaLinesComplete() = 0;
  virtual void addRemoteSdp(const std::string& sdp) = 0;
  virtual int addRemoteMediaLine(const std::string& first, const std::string& second, const std::string& third) = 0;
  virtual bool addRemoteIceCandidate(int mediaLine, const std::string& attributeLine) = 0;
  virtual bool addRemoteMediaLinesComplete() = 0;
  virtual std::vector<std::string> getIceCandidateList(int mediaLine) = 0;
  virtual void getIceConclusion(int mediaLine, std::string& rtpAddress, int& rtpPort, std::string& rtcpAddress,
                                int& rtcpPort) = 0;
  virtual void getIceConclusion(int mediaLine, std::string& rtpAddress, int& rtpPort) = 0;
};

class ConnectionFactory : public RefCounted {
 public:
  ~ConnectionFactory() override = default;
  /// Sets the local address following allocations bind to (the other arguments are kept for
  /// the connection library; ICE is never enabled by the program).
  virtual void configure(const std::string& localIP, const std::string& turnServerIP, const std::string& third,
                         const std::string& fourth, bool enableIce) = 0;
  /// Blocks up to about 10 s while ports are bound; empty on failure.
  virtual SharedPtr<ConnectionGroup> createConnectionGroup(unsigned portsNeeded, unsigned portStart,
                                                           unsigned portEnd) = 0;
  virtual SharedPtr<IceMachine> createIceMachine(IceSink* sink, void* context) = 0;

  /// The process-wide factory, shared while anybody holds it.
  static SharedPtr<ConnectionFactory> create();
};

}  // namespace rtp
}  // namespace media
}  // namespace NUV
