#pragma once
// One outbound channel message: the addressee (id only) and one reply or event. Replies and
// events are made only through the factories below.

#include <memory>
#include <string>

#include "host/ApiReturnCodeEnum.h"
#include "host/ChannelClient.h"
#include "host/SDKClientMessage.h"
#include "host/SDKServerMessage.h"

namespace rivez {

class ChannelServerMessage {
 public:
  using Ptr = std::shared_ptr<ChannelServerMessage>;

  std::shared_ptr<ChannelClient> getClient() const { return client_; }
  void setClient(std::shared_ptr<ChannelClient> v) { client_ = std::move(v); }
  std::shared_ptr<SDKServerMessage> getSDKServerMessage() const { return sdkServerMessage_; }
  void setSDKServerMessage(std::shared_ptr<SDKServerMessage> v) { sdkServerMessage_ = std::move(v); }

  std::string toString() const;

  /// Success reply to the request, addressed to the client's id; null when either is null.
  static Ptr createSuccessReplyTo(std::shared_ptr<ChannelClient> client,
                                  std::shared_ptr<SDKClientMessage> request);
  static Ptr createSuccessReplyTo(std::shared_ptr<ChannelClient> client,
                                  std::shared_ptr<SDKClientMessage> request,
                                  ContentTreePtr content);
  /// Error reply carrying the code's name; null when the client or the request is null.
  static Ptr createErrorReplyTo(std::shared_ptr<ChannelClient> client,
                                std::shared_ptr<SDKClientMessage> request, int code);
  /// Event, addressed to the client's id (no client block when the client is null).
  static Ptr createEvent(std::shared_ptr<ChannelClient> client, const std::string& eventName);
  static Ptr createEvent(std::shared_ptr<ChannelClient> client, const std::string& eventName,
                         ContentTreePtr content);

 private:
  std::shared_ptr<ChannelClient> client_;
  std::shared_ptr<SDKServerMessage> sdkServerMessage_;
};

}  // namespace rivez
