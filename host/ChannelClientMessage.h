#pragma once
// One parsed inbound channel message: the sending client, and either a request or a
// connection notice (clientConnected; indeterminate when the message does not say).

#include <memory>
#include <string>

#include <boost/logic/tribool.hpp>

#include "host/ChannelClient.h"
#include "host/SDKClientMessage.h"

namespace rivez {

class ChannelClientMessage {
 public:
  std::shared_ptr<ChannelClient> getClient() const { return client_; }
  void setClient(std::shared_ptr<ChannelClient> v) { client_ = std::move(v); }
  std::shared_ptr<SDKClientMessage> getSDKClientMessage() const { return sdkClientMessage_; }
  void setSDKClientMessage(std::shared_ptr<SDKClientMessage> v) { sdkClientMessage_ = std::move(v); }
  boost::logic::tribool getClientConnected() const { return clientConnected_; }
  void setClientConnected(boost::logic::tribool v) { clientConnected_ = v; }

  std::string toString() const;

 private:
  std::shared_ptr<ChannelClient> client_;
  std::shared_ptr<SDKClientMessage> sdkClientMessage_;
  boost::logic::tribool clientConnected_{boost::logic::indeterminate};
};

}  // namespace rivez
