#pragma once
// What a running task sees. Any shared pointer may be empty and either plain pointer null.

#include <memory>

namespace rivez {

class ILog;
class ITaskSink;
class TaskRegistry;
class ICallControlWrapper;
class ChannelClient;
class SDKClientMessage;
class ClientManager;

class ITaskContext {
 public:
  virtual ~ITaskContext() = default;
  virtual ILog* getLog() const = 0;
  virtual std::shared_ptr<ITaskSink> getTaskDoneSink() const = 0;
  virtual std::shared_ptr<TaskRegistry> getTaskRegistry() const = 0;
  virtual ICallControlWrapper* getCallControlWrapper() const = 0;
  virtual std::shared_ptr<ChannelClient> getChannelClient() const = 0;
  virtual std::shared_ptr<SDKClientMessage> getSDKClientMessage() const = 0;
  virtual std::shared_ptr<ClientManager> getClientManager() const = 0;
};

}  // namespace rivez
