#pragma once
// The desk-phone login state machine. Given CTI servers, credentials and the user's choice of
// device, line (and in Zarvo mode a remote destination) it logs the CTI provider in to one
// server after the other, picks and opens a device and line, activates the remote
// destination, and reports the outcome to its DeskPhoneWrapper. Afterwards it keeps the
// session alive: reconnects to the same server after a loss, waits for the network, reopens
// the device when it comes back.
//
// All CTI work is asynchronous: a request is sent, a time-out armed on the login timer, and
// the matching event (forwarded by the service) moves the machine on. Every entry runs under
// one re-entrant lock, so each handler sees and leaves a consistent state; the lock is never
// held while the provider is opened or closed, nor while the worker is joined, because those
// wait for the provider's reader thread, which delivers events through the same lock.

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "callcontrol/src/common/thread/Timer.h"
#include "callcontrol/src/common/thread/WorkerThread.h"
#include "deskphonewrapper/DeskPhoneStates.h"

class IDPDevice;
class IDPLine;
class IDPProvider;

namespace nuv {
namespace ecc {

class CredentialsHelper;
class HttpSsoHelper;

class DeskPhoneConnectionContext {
 public:
  enum State {
    LoggedOut = 0,
    FirstLogin = 1,
    FirstLoginConnected = 2,
    LoginFailed = 3,
    InService = 4,
    NoDevice = 5,
    AwaitingNetwork = 6,
    Reconnecting = 7,
    LoggingOut = 8,
  };
  enum LoginState {
    NotOpen = 0,
    Opening = 1,
    OpenConnected = 2,
    AwaitingDevices = 3,
    OpeningDevice = 4,
    OpeningLine = 5,
    LineOpened = 6,
    ActivatingRemoteDestination = 7,
    LoginComplete = 8,
    OpenFailed = 11,
    ClosingProvider = 12,
  };

  /// Waits of the login, in ms; tests shorten them.
  struct Timeouts {
    int openResponseMs = 10000;
    int devicesMs = 8000;
    int openDeviceMs = 10000;
    int openLineMs = 10000;
    int activateRdMs = 10000;
    /// First login only: from the line's open report to its in-service report.
    int lineInServiceMs = 10000;
    int retrySpacerMs = 500;
    /// Reconnections of the current server allowed before the first login is given up, so
    /// that a start() cannot wait for ever on a server that keeps dropping the session.
    int firstLoginRetries = 3;
  };

  DeskPhoneConnectionContext(DeskPhoneWrapper* wrapper, IDPProvider* provider);
  DeskPhoneConnectionContext(DeskPhoneWrapper* wrapper, IDPProvider* provider, const Timeouts& timeouts);
  virtual ~DeskPhoneConnectionContext();
  DeskPhoneConnectionContext(const DeskPhoneConnectionContext&) = delete;
  DeskPhoneConnectionContext& operator=(const DeskPhoneConnectionContext&) = delete;

  virtual void setServers(const std::vector<std::string>& servers);
  virtual void setCredentials(std::shared_ptr<CredentialsHelper> credentials);
  virtual void setHttpSsoHelper(std::shared_ptr<HttpSsoHelper> helper);
  virtual void setMultiClusterMode(bool multiCluster);
  virtual void setPreferredDevice(const std::string& name);
  virtual void setPreferredLine(const std::string& directoryNumber);
  virtual void setPreferredRD(const std::string& name, const std::string& number);
  virtual void setNetworkAvailable(bool available);
  virtual void setZarvoMode(bool zarvo);
  virtual bool deleteActiveRemoteDestination();
  virtual std::string getLastSuccessfulServer();

  void setCancelRequested(bool cancel);
  /// True when a login was queued.
  bool start();
  /// Logs out and waits until the worker has run everything queued; then Idle.
  void stop();
  void restart();
  ProviderStateEnum::ProviderState getProviderState() const;

  void OnProviderEventUpdated(IDPProvider* provider, int code);
  void OnDeviceEventUpdated(IDPDevice* device, int code);
  void OnLineEventUpdated(IDPLine* line, int code);

  // What the service reads after a Ready report.
  IDPDevice* getDevice();
  IDPLine* getLine();
  std::string getPreferredRDName();
  std::string getPreferredRDNumber();
  int getState() const { return m_state.load(); }
  int getLoginState();

 private:
  class LoginItem;
  class LogoutItem;
  class SpacerItem;
  class TimeoutItem;
  using Guard = std::lock_guard<std::recursive_mutex>;

  void runLogin(const std::string& server, std::shared_ptr<CredentialsHelper> credentials,
                std::shared_ptr<HttpSsoHelper> sso);
  void runLogout();
  void runTimeout(int which);
  void scheduleTimeout(int which);

  void handleLoggedIn();
  void handleInvalidCredentials();
  void handleCouldNotConnect();
  void handleConnectionLoss();
  void handleUnknownError();
  void handleLoginRefused();
  void handleRefusal(LoginErrorStatusEnum::LoginErrorStatus status, const char* handler);
  void handleOpenFailed(LoginErrorStatusEnum::LoginErrorStatus status);
  void handleRDActivated();
  void handleActiveRdDeleted();
  void doRetryCurrent();
  void doTryNext();
  void doBailOut(LoginErrorStatusEnum::LoginErrorStatus status);
  void queueLogin(const std::string& server);
  void queueLogout();
  void lineInService(IDPLine* line);
  void openChosenLine();
  IDPLine* getLowestLineInstance(IDPDevice* device);
  void raiseLoginFailure(LoginErrorStatusEnum::LoginErrorStatus status);
  void raiseProviderStateChange(ProviderStateEnum::ProviderState state);

  DeskPhoneWrapper* m_pWrapper;
  IDPProvider* m_pProvider;
  IDPDevice* m_pDevice = nullptr;
  IDPLine* m_pLine = nullptr;
  std::atomic<int> m_state{LoggedOut};
  int m_loginState = NotOpen;
  bool m_bInvalidCredentials = false;
  bool m_bLoginRefused = false;
  std::vector<std::string> m_servers;
  std::list<std::string> m_remainingServers;
  std::string m_lastSuccessfulServer;
  std::string m_currentServer;
  std::shared_ptr<CredentialsHelper> m_credentials;
  std::shared_ptr<HttpSsoHelper> m_httpSsoHelper;
  bool m_bMultiClusterMode = false;
  std::string m_preferredDevice;
  std::string m_preferredLine;
  std::string m_preferredRDName;
  std::string m_preferredRDNumber;
  bool m_bNetworkAvailable = true;
  bool m_bZarvoMode = false;
  std::atomic<bool> m_bCancelRequested{false};
  int m_firstLoginRetries = 0;
  Timeouts m_timeouts;
  std::recursive_mutex m_mutex;
  // Declared last: they stop first, so no item runs on a half-destroyed context.
  Timer m_loginTimer;
  WorkerThread m_workerThread;
};

}  // namespace ecc
}  // namespace nuv
