/*
 * Keeps one record per page id and settles whether that page may use the host, from its declared
 * type, the site whitelist or the user's answer. registerChannelClient creates or completes the
 * record, and showUserAuthorization then either announces a decision already made or opens a
 * dialog. The answer comes back on another thread through confirmLoadCallback, which updates the
 * record, sends the event and wakes an unregister call that may be waiting. An answered dialog
 * moves from dialogs_ to answeredDialogs_, and dropAnsweredDialogs later destroys it. Records,
 * dialogs and shutdown events share one mutex.
 */
#include "host/ClientManager.h"

#include "host/ClientAuthWhitelist.h"
#include "host/ConfirmDialog.h"
#include "host/ITaskSink.h"
#include "host/JSONHack.h"
#include "host/LocaleUtil.h"
#include "host/ResStringCache.h"
#include "host/StringUtil.h"
#include "host/TaskImplUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "platform/base/ScopedLock.h"

namespace rivez {

namespace {

const char* flag(bool b) { return b ? "true" : "false"; }

// The search resumes behind the inserted text, so a replacement that itself contains the search
// text is not expanded again. With "Allow {domain}?" and "a.example", the match at 6 is replaced
// and the search goes on at 6 + 9 = 15, the question mark. The search text must not be empty: it
// would match at every position and the loop would not end.
std::wstring replaceAll(std::wstring text, const std::wstring& what, const std::wstring& with) {
  for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

}  // namespace

// The callbacks given to the dialogs hold a weak_ptr to the manager, which no longer locks once
// destruction has begun, so an answer caused by this ending does not reach confirmLoadCallback.
ClientManager::~ClientManager() {
  // No other reference is left, so nothing else can take the mutex any more.
  for (auto& [id, dialog] : dialogs_)
    if (dialog) dialog->endConfirmLoadDialog();
}

void ClientManager::dropAnsweredDialogs() {
  std::vector<std::shared_ptr<ConfirmDialog>> answered;
  {
    nuv::ScopedLock lock(mutex_);
    // The swap empties the shared list and moves its references into the local vector, so the
    // joins in the dialogs' destructors run after the inner scope, with the mutex free for other
    // threads.
    answered.swap(answeredDialogs_);
  }
  // Destroying them here waits for whatever their answer threads still do.
}

bool ClientManager::registerChannelClient(const std::shared_ptr<ChannelClient>& client) {
  if (!client) {
    say("UNEXPECTED registerChannelClient empty spChannelClient");
    return false;
  }
  const std::string id = client->getId();
  if (id.empty()) {
    say("UNEXPECTED client.id empty. Unable to register client.");
    return false;
  }
  // Held to the end, so that looking up the id and adding or changing its record are one step: two
  // messages with the same new id cannot both take the first-registration path.
  nuv::ScopedLock lock(mutex_);
  auto it = clients_.find(id);
  if (it == clients_.end()) {
    ClientInfo record;
    record.setId(id);
    record.setName(client->getName());
    record.setUrl(client->getUrl());
    record.setHostname(client->getHostname());
    const std::string type = client->getType();
    // A page that declares no type is accepted and simply stays without the Chrome mark. Any other
    // unknown type denies it, and the whitelist check below is then skipped, so a whitelisted host
    // cannot lift that denial.
    if (!type.empty()) {
      if (type == "Chrome") {
        record.setIsChrome(true);
      } else {
        say("Unknown client type [" + type + "]. Client denied.");
        record.setIsDenied(true);
      }
    }
    if (!record.getIsDenied()) {
      // Without a host name, or with a host that is not whitelisted, the record stays neither
      // authorised nor denied. The decision is then left to showUserAuthorization.
      if (record.getHostname().empty()) {
        say("client.hostname not specified, unable to check whitelist");
      } else if (ClientAuthWhitelist::isSiteWhitelisted(StringUtil::utf8ToWcs(record.getHostname()), log_)) {
        say("Client is whitelisted.");
        record.setIsAuthorized(true);
        record.setIsDenied(false);
      } else {
        say("Client is not whitelisted.");
      }
    }
    say("registering client=[" + record.toString() + "]");
    // A denied client is stored too and the result is still true: it tells that a record exists,
    // not that the page may do anything.
    clients_.emplace(id, record);
    return true;
  }

  // Changes go into a copy that is written back only at the end, so a refused message leaves no
  // trace. If the stored url is empty and the name differs, the copy takes the new url, the name
  // check then refuses, and the stored url is still empty.
  ClientInfo copy = it->second;
  say("Client already registered [" + copy.toString() + "]");
  // Pairs a getter and setter of ClientInfo with the value just reported, so that url, name and
  // host name go through the same comparison in the loop below.
  struct Field {
    std::string (ClientInfo::*get)() const;
    void (ClientInfo::*set)(const std::string&);
    std::string reported;
    const char* before;
    const char* after;
  };
  const Field fields[] = {
      {&ClientInfo::getUrl, &ClientInfo::setUrl, client->getUrl(), "Client URL=[",
       "] differs from URL already registered ["},
      {&ClientInfo::getName, &ClientInfo::setName, client->getName(), "UClient name=[",
       "] differs from name already registered ["},
      {&ClientInfo::getHostname, &ClientInfo::setHostname, client->getHostname(), "Client hostname=[",
       "] differs from hostname already registered ["},
  };
  for (const Field& f : fields) {
    // An empty stored value is filled from the report, an empty report keeps the stored value, and
    // two different non-empty values refuse the whole message. A host name filled in here is not
    // checked against the whitelist until showUserAuthorization runs.
    const std::string stored = (copy.*f.get)();
    if (stored.empty()) {
      (copy.*f.set)(f.reported);
    } else if (!f.reported.empty() && f.reported != stored) {
      say(f.before + f.reported + f.after + stored + "] for id=[" + id + "]. Reject client.");
      return false;
    }
  }
  const std::string type = client->getType();
  const bool wasChrome = copy.getIsChrome();
  // An empty type changes nothing, so a record already marked as Chrome keeps the mark when a
  // later message leaves the type out.
  if (!type.empty()) {
    if (type != "Chrome") {
      say("Unknown client type [" + type + "]. Changing client to denied.");
      copy.setIsDenied(true);
      copy.setIsAuthorized(false);
    } else if (!wasChrome) {
      // Consent given to, or being asked for, a page without a type does not carry over to a page
      // that now calls itself Chrome. Only a record with neither flag may still take the type.
      if (copy.getIsAuthorized() || copy.getIsAuthPending()) {
        say("Client type changing after being authorized. Client denied.");
        copy.setIsDenied(true);
        copy.setIsAuthorized(false);
      } else {
        copy.setIsChrome(true);
      }
    }
  }
  say("Client = [" + copy.toString() + "]");
  it->second = copy;
  return true;
}

// Works in three stages: find the record and its dialog under the lock, end the dialog and wait
// without the lock, then lock again to remove everything. The middle stage must be unlocked
// because confirmLoadCallback needs the mutex to deliver the answer being waited for.
bool ClientManager::unregisterChannelClient(const std::shared_ptr<ChannelClient>& client) {
  if (!client) {
    say("UNEXPECTED unregisterChannelClient empty spChannelClient");
    return false;
  }
  say("unregister client [" + client->toString() + "]");
  const std::string id = client->getId();
  if (id.empty()) {
    say("UNEXPECTED client.id empty. Unable to unregister client.");
    return false;
  }
  std::shared_ptr<ConfirmDialog> dialog;
  std::shared_ptr<nuv::Event> answered;
  {
    nuv::ScopedLock lock(mutex_);
    auto it = clients_.find(id);
    if (it == clients_.end()) {
      say("UNEXPECTED client ID not registered. Nothing to unregister.");
      return false;
    }
    // Only the page itself may say it has gone: otherwise any page could log the user out.
    const ClientInfo& stored = it->second;
    // This is stricter than registration: an empty report does not match a stored value. With url
    // "u" stored and "" reported, registering again is accepted but this notice is ignored. Stored
    // values that are empty are not compared.
    const std::pair<std::string, std::string> checks[] = {{stored.getUrl(), client->getUrl()},
                                                          {stored.getHostname(), client->getHostname()},
                                                          {stored.getName(), client->getName()}};
    for (const auto& [storedValue, reported] : checks) {
      if (!storedValue.empty() && storedValue != reported) {
        say("Unregister notice for id=[" + id + "] does not match the registered client [" +
            stored.toString() + "]. Ignore it.");
        return false;
      }
    }
    auto d = dialogs_.find(id);
    if (d != dialogs_.end()) {
      if (d->second) {
        say("ACD is open for client id=[" + id + "]. Close it.");
        dialog = d->second;
        // The event has to be in the map before the dialog is ended, otherwise a quick answer
        // would find nothing to set and the wait below would run to its limit. If another call has
        // already added an event for the id, emplace returns that one and both wait on it.
        auto e = dialogShutdownEvents_.emplace(id, std::make_shared<nuv::Event>(false)).first;
        answered = e->second;
      } else {
        say("UNEXPECTED ACD map for client id=[" + id + "] contains empty sp. No ACD to close");
      }
    }
  }
  if (dialog) dialog->endConfirmLoadDialog();
  // For a dialog built on ConfirmDialogBase the wait matters when its show is still queued: ending
  // it then only marks it, and the cancelled answer follows when the queued task runs. The limit
  // keeps a stalled dialog thread from blocking the removal for good.
  if (answered && !answered->timedWait(dialogAnswerWaitMs_))
    say("No answer from the ACD of client id=[" + id + "] within " +
        std::to_string(dialogAnswerWaitMs_) + " ms. Unregister all the same.");

  dropAnsweredDialogs();
  nuv::ScopedLock lock(mutex_);
  dialogShutdownEvents_.erase(id);
  // A late answer finds no record and changes nothing. The dialog itself is dropped (and its
  // answer waited for) once the lock is released.
  auto d = dialogs_.find(id);
  if (d != dialogs_.end()) {
    dialog = std::move(d->second);
    dialogs_.erase(d);
  }
  clients_.erase(id);
  // Both counts take the mutex again while it is held here, which works because it is re-entrant.
  // They come after the erase, so the leaving page is not counted.
  const unsigned total = getClientCount();
  const size_t registered = getAuthorizedClientIds().size();
  say("clients remaining: total=" + std::to_string(total) + " registered=" + std::to_string(registered));
  // The test looks at who remains, not at who left: pages that are registered but not authorised
  // do not hold back the logout.
  if (registered == 0) {
    if (wrapper_) {
      say("logout CCW");
      wrapper_->logout();
    } else {
      say("UNEXPECTED: m_pCCW=NULL, cannot logout of call control wrapper.");
    }
  }
  // The local reference may be the last one, and destroying a dialog can wait for its answer
  // thread, which may itself be waiting for this mutex. Hence the unlock comes before the reset.
  lock.unlock();
  dialog.reset();
  return true;
}

unsigned ClientManager::getClientCount() const {
  nuv::ScopedLock lock(mutex_);
  return static_cast<unsigned>(clients_.size());
}

std::vector<std::string> ClientManager::getAuthorizedClientIds() const {
  nuv::ScopedLock lock(mutex_);
  std::vector<std::string> ids;
  for (const auto& [id, record] : clients_)
    if (record.getAuthStatus() == ClientAuthStatusEnum::UserAuthorized) ids.push_back(id);
  return ids;
}

int ClientManager::getClientAuthStatus(const std::shared_ptr<ChannelClient>& client) const {
  if (!client) {
    say("UNEXPECTED getClientAuthStatus empty spChannelClient. Client Denied.");
    return ClientAuthStatusEnum::UserDenied;
  }
  say("getClientAuthStatus client [" + client->toString() + "]");
  // Only the stored record is read. A site whitelisted after registration does not show here until
  // showUserAuthorization or a dialog's answer has updated the record.
  nuv::ScopedLock lock(mutex_);
  auto it = clients_.find(client->getId());
  if (it == clients_.end()) {
    say("getClientAuthStatus client not registered: [" + client->toString() + "]. Client Denied.");
    return ClientAuthStatusEnum::UserDenied;
  }
  return it->second.getAuthStatus();
}

// The checks run from settled to open: authorised, no host name, denied, whitelisted, already
// being asked. The first four send the event at once; for an unregistered client nothing is sent.
void ClientManager::showUserAuthorization(const std::shared_ptr<ChannelClient>& client) {
  if (!client) {
    say("UNEXPECTED showUserAuthorization empty spChannelClient. Nothing to do.");
    return;
  }
  const std::string id = client->getId();
  dropAnsweredDialogs();
  // Declared before the lock, so that it is ended and dropped after the lock is released.
  std::shared_ptr<ConfirmDialog> stale;
  nuv::ScopedLock lock(mutex_);
  auto it = clients_.find(id);
  if (it == clients_.end()) {
    say("UNEXPECTED showUserAuthorization client not registered: [" + client->toString() +
        "]. Unable to authorize client.");
    return;
  }
  ClientInfo copy = it->second;
  if (copy.getIsAuthorized() && !copy.getIsDenied()) {
    say("Client id=[" + id + "] already authorized.");
    fireAuthorizationEvent(id, true);
    return;
  }
  const std::string hostname = copy.getHostname();
  if (hostname.empty()) {
    // Consent is given per site, and a page that names none cannot be asked about: it is
    // denied, as an unknown site is by default, rather than left waiting for a decision.
    say("No hostname registered for client id=[" + id +
        "]. Unable to check authorization: client denied.");
    copy.setIsDenied(true);
    it->second = copy;
    fireAuthorizationEvent(id, false);
    return;
  }
  if (copy.getIsDenied()) {
    say("Client id=[" + id + "] hostname=[" + hostname + "] already denied. Cannot authorize a second time.");
    fireAuthorizationEvent(id, false);
    return;
  }
  const std::wstring site = StringUtil::utf8ToWcs(hostname);
  // This stands before the pending check, so a page that asks again while its dialog is open is
  // authorised at once if its site has been whitelisted in the meantime.
  if (ClientAuthWhitelist::isSiteWhitelisted(site, log_)) {
    // Allowed meanwhile (by another instance, say): nothing left to ask.
    say("Client id=[" + id + "] is whitelisted by now. Authorize it without ACD.");
    copy.setIsAuthorized(true);
    it->second = copy;
    fireAuthorizationEvent(id, true);
    return;
  }
  // No event is sent here, since the page gets it when the open dialog is answered. A second
  // dialog for the same id would replace the first one's entry in dialogs_.
  if (copy.getIsAuthPending()) {
    say("ACD is already open for client id=[" + id + "]");
    return;
  }
  auto d = dialogs_.find(id);
  if (d != dialogs_.end()) {
    say("UNEXPECTED ACD object already exists for client id=[" + id + "]");
    if (d->second) {
      stale = std::move(d->second);
      dialogs_.erase(d);
    } else {
      say("UNEXPECTED ACD map for client id=[" + id + "] contains empty sp");
    }
  }

  ConfirmLoadParams params;
  params.clientId = id;
  params.rtl = LocaleUtil::isCurrentLocaleRightToLeft();
  const std::wstring locale = LocaleUtil::GetLocaleCode();
  const ResStrings strings = ResStringCache::getStringsForLocale(locale);
  params.title = strings.title;
  params.additionalInfo = strings.additionalInfo;
  params.deny = strings.deny;
  params.allow = strings.allow;
  params.alwaysAllow = strings.alwaysAllow;
  params.site = site;
  // The generic question serves a site that is empty after conversion; otherwise each {domain} in
  // the localised text becomes the host name.
  params.message = site.empty() ? strings.genericMessage : replaceAll(strings.message, L"{domain}", site);
  say("Open ACD for clientId=[" + id + "] locale=" + StringUtil::wcsToUtf8(locale) +
      " rtl=" + (params.rtl ? "1" : "0"));

  // The manager owns the dialog and the dialog keeps the callback, so a shared_ptr here would form
  // a cycle and keep both alive. The manager must itself be owned by a shared_ptr: otherwise this
  // pointer is empty and the answers are dropped.
  std::weak_ptr<ClientManager> self = weak_from_this();
  auto callback = std::make_shared<ConfirmDialog::Callback>(
      [self](const std::string& clientId, bool cancelled, bool userConfirm, bool remember,
             const std::wstring& answeredSite) {
        if (auto manager = self.lock())
          manager->confirmLoadCallback(clientId, cancelled, userConfirm, remember, answeredSite);
      });
  auto dialog = ConfirmDialog::createConfirmLoadDialog();
  // The map entry and the pending flag are stored before the dialog is shown, all under the lock.
  // Even an immediate answer on another thread has to wait for the mutex and then finds both in
  // place.
  dialogs_[id] = dialog;
  copy.setIsAuthPending(true);
  it->second = copy;
  dialog->setLog(log_);
  dialog->showConfirmLoadDialog(params, callback);
  say("Done open ACD for clientId=[" + id + "]");
  lock.unlock();
  if (stale) stale->endConfirmLoadDialog();
}

// Runs on the dialog's answer thread. Whatever the outcome, it goes on to the shutdown event at
// the end, because unregisterChannelClient may be waiting even when the answer is cancelled or the
// record is gone.
void ClientManager::confirmLoadCallback(const std::string& clientId, bool cancelled,
                                        bool userConfirm, bool remember, const std::wstring& site) {
  say("confirmLoadCallback clientId=" + clientId + " site=[" + StringUtil::wcsToUtf8(site) +
      "] cancelled=" + flag(cancelled) + " userConfirm=" + flag(userConfirm) + " remember=" + flag(remember));
  std::shared_ptr<ConfirmDialog> answered;
  nuv::ScopedLock lock(mutex_);
  auto it = clients_.find(clientId);
  if (it == clients_.end()) {
    say("confirmLoadCallback client ID not registered: [" + clientId + "]. Nothing more to do.");
  } else {
    ClientInfo copy = it->second;
    auto d = dialogs_.find(clientId);
    if (d == dialogs_.end()) {
      say("UNEXPECTED confirmLoadCallback no ACD map entry for client id=[" + clientId + "]");
    } else if (d->second) {
      // Usually the dialog on whose answer thread this runs: it is kept, not dropped here, since
      // dropping it would have it wait for its own thread.
      answered = d->second;
      answeredDialogs_.push_back(std::move(d->second));
      dialogs_.erase(d);
    } else {
      say("UNEXPECTED ACD map for client id=[" + clientId + "] contains empty sp");
    }
    copy.setIsAuthPending(false);
    if (!cancelled) {
      if (userConfirm) {
        copy.setIsAuthorized(true);
        // A yes without remember authorises this record alone. The whitelist is left untouched, so
        // the same site is asked again under a new id.
        if (remember) {
          say("Authorize and whitelist client.");
          ClientAuthWhitelist::whitelistSite(site, log_);
        } else {
          say("Authorize client for this session only.");
        }
      } else {
        copy.setIsAuthorized(false);
        copy.setIsDenied(true);
        say("Client not authorized. Remove site from whitelist.");
        // A refusal also withdraws consent remembered earlier for the site; remember has no effect
        // on this branch.
        ClientAuthWhitelist::unWhitelistSite(site, log_);
      }
      it->second = copy;
      fireAuthorizationEvent(clientId, userConfirm);
    } else {
      say("ACD cancelled for client id=[" + clientId + "]");
    }
  }
  say("Check for ACD shutdown event");
  auto e = dialogShutdownEvents_.find(clientId);
  if (e != dialogShutdownEvents_.end()) {
    if (e->second) {
      say("Set ACD shutdown event");
      // Set with the mutex held: the waiting thread wakes but cannot remove the record or the
      // event until this method unlocks.
      e->second->set();
    } else {
      say("UNEXPECTED entry in ACD shutdown event map has NULL event pointer.");
    }
  }
  lock.unlock();
  // On the answering dialog's own thread this joins nothing. It must follow the unlock, because
  // ending a dialog may wait for an answer thread that needs the mutex.
  if (answered) answered->endConfirmLoadDialog();
}

void ClientManager::fireAuthorizationEvent(const std::string& clientId, bool authorized) const {
  say(std::string("_fireAuthorizationEvent bAuthorized=") + (authorized ? "1" : "0"));
  auto content = std::make_shared<ContentTree>();
  // The boolean is the value of the root node itself, without a key, so the page receives a bare
  // value and not an object.
  content->put_value(JSONHack::getBool(authorized));
  // The manager does not keep the sink alive. Locking the weak_ptr holds it for the length of this
  // call, and once the sink is gone the event is logged and dropped.
  auto sink = doneSink_.lock();
  if (!sink) {
    say("UNEXPECTED: _fireAuthorizationEvent: task-done sink gone; event not sent.");
    return;
  }
  TaskImplUtil::sendEvent(clientId, "userauthorized", content, sink, log_);
}

}  // namespace rivez
