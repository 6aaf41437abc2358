/*
 * Keeps one record per client id and decides its authorisation status once, when the id is first
 * registered. Later status queries read that stored decision until the client is unregistered. The
 * map is guarded by one mutex, taken by every method that touches it.
 */
#include "host/standins/ClientManager.h"

#include <cstdlib>
#include <cstring>

#include "host/ILog.h"
#include "platform/base/ScopedLock.h"

namespace rivez {

namespace {
// Only the exact value "1" allows clients; an unset variable, "true" or "01" does not. It is read
// at each new registration, so a change does not alter clients already recorded.
bool authorisationAllowed() {
  const char* setting = std::getenv("SPROCALL_AUTHORIZE_CLIENTS");
  return setting && std::strcmp(setting, "1") == 0;
}
}  // namespace

void ClientManager::say(const std::string& text, const LogSite& site) const {
  if (log_) log_->logInfo(text, site);
}

bool ClientManager::registerChannelClient(const std::shared_ptr<ChannelClient>& client) {
  if (!client) {
    say("UNEXPECTED registerChannelClient empty spChannelClient");
    return false;
  }
  if (client->getId().empty()) {
    say("UNEXPECTED client.id empty. Unable to register client.");
    return false;
  }
  nuv::ScopedLock lock(mutex_);
  auto it = clients_.find(client->getId());
  if (it != clients_.end()) {
    // A page may not take over another page's id.
    if (!client->getUrl().empty() && client->getUrl() != it->second.client.getUrl()) {
      say("Client url differs from the one registered for its id. Client rejected.");
      return false;
    }
    // A repeat registration keeps the first record and its status.
    return true;
  }
  Record record;
  record.client = *client;
  // Tested before the setting, so an unknown type is denied even when clients are allowed. An
  // empty type passes.
  if (!client->getType().empty() && client->getType() != "Chrome") {
    say("Unknown client type [" + client->getType() + "]. Client denied.");
    record.status = ClientAuthStatusEnum::UserDenied;
  } else if (authorisationAllowed()) {
    say("Client is whitelisted.");
    record.status = ClientAuthStatusEnum::UserAuthorized;
  } else {
    say(client->getHostname().empty() ? "client.hostname not specified, unable to check whitelist"
                                      : "Client is not whitelisted.");
    record.status = ClientAuthStatusEnum::MustShowAuth;
  }
  clients_.emplace(client->getId(), record);
  // True means recorded, not authorised: a denied client also gets here, so callers need
  // getClientAuthStatus.
  return true;
}

int ClientManager::getClientAuthStatus(const std::shared_ptr<ChannelClient>& client) const {
  if (!client) return ClientAuthStatusEnum::UserDenied;
  nuv::ScopedLock lock(mutex_);
  auto it = clients_.find(client->getId());
  return it == clients_.end() ? ClientAuthStatusEnum::UserDenied : it->second.status;
}

void ClientManager::unregisterChannelClient(const std::shared_ptr<ChannelClient>& client) {
  if (!client) return;
  nuv::ScopedLock lock(mutex_);
  // Erasing an unknown id does nothing. A client that registers again afterwards is judged afresh.
  clients_.erase(client->getId());
}

std::vector<std::string> ClientManager::getAuthorizedClientIds() const {
  nuv::ScopedLock lock(mutex_);
  std::vector<std::string> ids;
  // The map iterates in key order, which gives the ascending result without sorting.
  for (const auto& entry : clients_)
    if (entry.second.status == ClientAuthStatusEnum::UserAuthorized) ids.push_back(entry.first);
  return ids;
}

}  // namespace rivez
