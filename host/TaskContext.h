#pragma once
// The context the task handler and the dispatcher hand a task; a plain holder.

#include "host/ITaskContext.h"

namespace rivez {

class TaskContext : public ITaskContext {
 public:
  ILog* getLog() const override { return log_; }
  std::shared_ptr<ITaskSink> getTaskDoneSink() const override { return doneSink_; }
  std::shared_ptr<TaskRegistry> getTaskRegistry() const override { return registry_; }
  ICallControlWrapper* getCallControlWrapper() const override { return wrapper_; }
  std::shared_ptr<ChannelClient> getChannelClient() const override { return client_; }
  std::shared_ptr<SDKClientMessage> getSDKClientMessage() const override { return request_; }
  std::shared_ptr<ClientManager> getClientManager() const override { return clientManager_; }

  virtual void setLog(ILog* log) { log_ = log; }
  virtual void setTaskDoneSink(std::shared_ptr<ITaskSink> v) { doneSink_ = std::move(v); }
  virtual void setTaskRegistry(std::shared_ptr<TaskRegistry> v) { registry_ = std::move(v); }
  virtual void setCallControlWrapper(ICallControlWrapper* v) { wrapper_ = v; }
  virtual void setChannelClient(std::shared_ptr<ChannelClient> v) { client_ = std::move(v); }
  virtual void setSDKClientMessage(std::shared_ptr<SDKClientMessage> v) { request_ = std::move(v); }
  virtual void setClientManager(std::shared_ptr<ClientManager> v) { clientManager_ = std::move(v); }

  /// Copies everything from other (nothing when null).
  void clone(const ITaskContext* other);

 private:
  ILog* log_ = nullptr;
  std::shared_ptr<ITaskSink> doneSink_;
  std::shared_ptr<TaskRegistry> registry_;
  std::shared_ptr<ChannelClient> client_;
  std::shared_ptr<SDKClientMessage> request_;
  std::shared_ptr<ClientManager> clientManager_;
  ICallControlWrapper* wrapper_ = nullptr;
};

}  // namespace rivez
