#pragma once
// The browser pages that talk to the host, one record per client id, and their authorisation:
// the declared client type ("Chrome" or nothing), the user's site whitelist (asked once, at
// first registration), and the consent dialog's answer, announced to the page with the event
// "userauthorized". When the last authorised page leaves, the call-control wrapper logs out.
//
// Trust rests on the browser: the id, url and host name are what the browser reported for the
// page. A page cannot take over another page's record or unregister it: a known id with a
// different url, host name or name is refused.
//
// Threading: every operation is thread-safe (one re-entrant mutex; order: this, then the
// whitelist or the completed-task queue). Dialog answers arrive on a thread of the dialog's, and
// a dialog waits for that thread when it is ended or destroyed, so dialogs are ended and
// dropped only outside the mutex (the answer needs it). An answered dialog is kept until
// another thread than its own answer's can drop it.
// The three setters are called once, before the first message.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/ChannelClient.h"
#include "host/ClientAuthStatusEnum.h"
#include "host/ClientInfo.h"
#include "host/ILog.h"
#include "platform/base/Event.h"
#include "platform/base/Mutex.h"

namespace rivez {

class ConfirmDialog;
class ICallControlWrapper;
class ITaskSink;

class ClientManager : public std::enable_shared_from_this<ClientManager> {
 public:
  /// How long unregistering a page waits for its ended dialog to answer, unless set otherwise.
  static constexpr long kDefaultDialogAnswerWaitMs = 5000;

  ClientManager() = default;
  ClientManager(const ClientManager&) = delete;
  ClientManager& operator=(const ClientManager&) = delete;
  /// Ends the dialogs still open and waits for the answers under way.
  ~ClientManager();

  void setLog(ILog* log) { log_ = log; }
  void setTaskDoneSink(std::shared_ptr<ITaskSink> sink) { doneSink_ = sink; }
  void setCallControlWrapper(ICallControlWrapper* wrapper) { wrapper_ = wrapper; }
  void setDialogAnswerWaitMs(long ms) { dialogAnswerWaitMs_ = ms; }

  /// True when the client is registered or its record updated; false when refused (null client,
  /// empty id, or a url, name or host name that differs from the registered one).
  bool registerChannelClient(const std::shared_ptr<ChannelClient>& client);
  /// True when a record was removed. A notice whose url, host name or name differs from what is
  /// stored for the id is ignored (false).
  bool unregisterChannelClient(const std::shared_ptr<ChannelClient>& client);
  unsigned getClientCount() const;
  /// Ids of the authorised clients, ascending.
  std::vector<std::string> getAuthorizedClientIds() const;
  /// UserDenied for a null or unknown client.
  int getClientAuthStatus(const std::shared_ptr<ChannelClient>& client) const;
  /// Opens the consent dialog for the client, or answers a decided client at once.
  void showUserAuthorization(const std::shared_ptr<ChannelClient>& client);
  /// Sends "userauthorized" with the bare boolean to that one client.
  void fireAuthorizationEvent(const std::string& clientId, bool authorized) const;

  /// The dialog's answer (bound into the callback handed to the dialog).
  void confirmLoadCallback(const std::string& clientId, bool cancelled, bool userConfirm,
                           bool remember, const std::wstring& site);

  /// Drops the answered dialogs, waiting for their answer threads to finish. Called without the
  /// manager's lock held; the program calls it at shutdown, since it keeps the manager alive.
  void dropAnsweredDialogs();

 private:
  void say(const std::string& text, const LogSite& site = LogSite::here()) const {
    if (log_) log_->logInfo(text, site);
  }

  ILog* log_ = nullptr;
  std::weak_ptr<ITaskSink> doneSink_;
  ICallControlWrapper* wrapper_ = nullptr;
  long dialogAnswerWaitMs_ = kDefaultDialogAnswerWaitMs;

  mutable nuv::Mutex mutex_;
  std::map<std::string, ClientInfo> clients_;
  std::map<std::string, std::shared_ptr<ConfirmDialog>> dialogs_;
  std::map<std::string, std::shared_ptr<nuv::Event>> dialogShutdownEvents_;
  std::vector<std::shared_ptr<ConfirmDialog>> answeredDialogs_;
};

}  // namespace rivez
