#pragma once
// The transport under the CTI provider: one TCP session with the server's CTI service, cut
// into whole messages by a reader thread of its own, and its single listener.

#include <string>

class Message;

/// What the connection reports, always on its reader thread. The flag of the last two is true
/// when the outcome follows a call of stop(), false when the server, the network or the
/// connect attempt ended it.
class ICtiConnectionListener {
 public:
  /// One whole message, header included; handled to completion before the next is read.
  virtual void onMessageReceived(int pduNum, const std::string& message) = 0;
  virtual void onConnected() = 0;
  virtual void onConnectFailed(bool stopping) = 0;
  virtual void onDisconnected(bool stopping) = 0;

 protected:
  ~ICtiConnectionListener() = default;
};

class ICtiConnection {
 public:
  virtual ~ICtiConnection() = default;
  /// Set once, before start(); not owned.
  virtual void setListener(ICtiConnectionListener* listener) = 0;
  /// Starts the reader thread, which resolves `host` and connects. False while a reader
  /// thread exists (also one that has finished on its own: stop() first).
  virtual bool start(const std::string& host) = 0;
  /// Closes the socket and waits for the reader thread. False when none was started. Never
  /// call it on the reader thread (from a listener callback): it would wait for itself.
  virtual bool stop() = 0;
  virtual bool isRunning() = 0;
  virtual bool isStopping() = 0;
  virtual bool isConnected() = 0;
  /// Encodes and writes one whole message; false when not connected, stopping, or when the
  /// write failed (the socket is closed then).
  virtual bool send(Message& message) = 0;
};
