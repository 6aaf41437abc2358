#pragma once
// Stand-in for the client manager: registers browser clients by id and authorises them only
// when the setting SPROCALL_AUTHORIZE_CLIENTS=1 allows it; otherwise a client must ask
// (MustShowAuth). Thread-safe.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/ChannelClient.h"
#include "host/ClientAuthStatusEnum.h"
#include "host/ILog.h"
#include "platform/base/Mutex.h"

namespace rivez {

class ITaskSink;
class ICallControlWrapper;

class ClientManager {
 public:
  void setLog(ILog* log) { log_ = log; }
  void setTaskDoneSink(std::shared_ptr<ITaskSink> sink) { doneSink_ = sink; }
  void setCallControlWrapper(ICallControlWrapper* wrapper) { wrapper_ = wrapper; }

  /// True when the client is registered or updated; false when refused (null client, empty
  /// id, or a url that differs from the one registered under the id).
  bool registerChannelClient(const std::shared_ptr<ChannelClient>& client);
  /// UserDenied for a null or unknown client.
  int getClientAuthStatus(const std::shared_ptr<ChannelClient>& client) const;
  void unregisterChannelClient(const std::shared_ptr<ChannelClient>& client);
  /// Ids of the authorised clients, ascending.
  std::vector<std::string> getAuthorizedClientIds() const;

 private:
  struct Record {
    ChannelClient client;
    int status = ClientAuthStatusEnum::MustShowAuth;
  };

  void say(const std::string& text, const LogSite& site = LogSite::here()) const;

  ILog* log_ = nullptr;
  std::weak_ptr<ITaskSink> doneSink_;
  ICallControlWrapper* wrapper_ = nullptr;
  mutable nuv::Mutex mutex_;
  std::map<std::string, Record> clients_;
};

}  // namespace rivez
