/*
 * Builds the messages sent to pages. The plain success reply is the base for replies with content
 * and for error replies, and the plain event is the base for events with content, so addressing
 * and correlation are set in one place each. Replies need both a client and a request; events need
 * neither.
 */
#include "host/ChannelServerMessage.h"

namespace rivez {

namespace {
// Makes a fresh client holding the id alone, so the url, hostname, name and type the page reported
// are not echoed back and the caller's object is not shared.
std::shared_ptr<ChannelClient> addresseeOf(const ChannelClient& client) {
  auto addressee = std::make_shared<ChannelClient>();
  addressee->setId(client.getId());
  return addressee;
}
}  // namespace

std::string ChannelServerMessage::toString() const {
  // Same labels as the inbound message, so both directions read alike in the log.
  std::string s = "channelClientMessage=[";
  if (client_) s += "client=[" + client_->toString() + "] ";
  if (sdkServerMessage_) s += "clientSDKMessage=[" + sdkServerMessage_->toString() + "] ";
  s += " ]";
  return s;
}

ChannelServerMessage::Ptr ChannelServerMessage::createSuccessReplyTo(
    std::shared_ptr<ChannelClient> client, std::shared_ptr<SDKClientMessage> request) {
  if (!client || !request) return nullptr;
  auto message = std::make_shared<ChannelServerMessage>();
  message->setClient(addresseeOf(*client));
  auto reply = std::make_shared<SDKServerMessage>();
  // The page matches a reply to its request by this id; the reply's own messageId is not set here.
  reply->setReplyToMessageId(request->getMessageId());
  reply->setName(request->getName());
  message->setSDKServerMessage(reply);
  return message;
}

ChannelServerMessage::Ptr ChannelServerMessage::createSuccessReplyTo(
    std::shared_ptr<ChannelClient> client, std::shared_ptr<SDKClientMessage> request,
    ContentTreePtr content) {
  Ptr message = createSuccessReplyTo(std::move(client), std::move(request));
  // The base factory returns null when the client or request is null, and that null is passed on.
  if (message) message->getSDKServerMessage()->setContent(std::move(content));
  return message;
}

// An error reply keeps the request's id and name and adds the error text: code 15 gives
// "eInvalidArgument". The code should be one from the table, since others yield an empty text.
ChannelServerMessage::Ptr ChannelServerMessage::createErrorReplyTo(
    std::shared_ptr<ChannelClient> client, std::shared_ptr<SDKClientMessage> request, int code) {
  Ptr message = createSuccessReplyTo(std::move(client), std::move(request));
  if (message) message->getSDKServerMessage()->setError(ApiReturnCodeEnum::toString(code));
  return message;
}

ChannelServerMessage::Ptr ChannelServerMessage::createEvent(std::shared_ptr<ChannelClient> client,
                                                            const std::string& eventName) {
  auto message = std::make_shared<ChannelServerMessage>();
  if (client) message->setClient(addresseeOf(*client));
  auto event = std::make_shared<SDKServerMessage>();
  event->setName(eventName);
  message->setSDKServerMessage(event);
  return message;
}

ChannelServerMessage::Ptr ChannelServerMessage::createEvent(std::shared_ptr<ChannelClient> client,
                                                            const std::string& eventName,
                                                            ContentTreePtr content) {
  Ptr message = createEvent(std::move(client), eventName);
  // Needs no null check, because the base event factory returns a message even without a client.
  message->getSDKServerMessage()->setContent(std::move(content));
  return message;
}

}  // namespace rivez
