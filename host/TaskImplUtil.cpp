#include "host/TaskImplUtil.h"

#include "host/ApiReturnCodeEnum.h"
#include "host/ChannelServerMessage.h"
#include "host/FileWriter.h"
#include "host/ILog.h"
#include "host/ITaskContext.h"
#include "host/ITaskSink.h"
#include "host/JSONParse.h"
#include "host/ClientManager.h"
#include "host/tasks/SendChannelTextTask.h"

namespace rivez {

namespace {

enum class Sent { kQueued, kDropped, kTooLarge };

// Serialises the message and queues its text. A text over the browser's limit is not queued
// (the browser would close the port on it): kTooLarge, logged with the message's name.
Sent sendServerMessageAsJSON(const ChannelServerMessage::Ptr& message,
                             const std::shared_ptr<ITaskSink>& sink, ILog* log) {
  if (!message) {
    say(log, "_sendServerMessageAsJSON empty spChannelServerMessage, unable to transmit.");
    return Sent::kDropped;
  }
  if (!sink) {
    say(log, "_sendServerMessageAsJSON empty spToSink, unable to transmit.");
    return Sent::kDropped;
  }
  JSONParse codec;
  codec.setLog(log);
  const std::string text = codec.toJSONChannelServerMessage(message);
  if (text.empty()) {
    say(log, "UNEXPECTED: _sendServerMessageAsJSON empty outgoing message string. Nothing to transmit.");
    return Sent::kDropped;
  }
  if (text.size() > FileWriter::kMaxMessageLength) {
    const auto server = message->getSDKServerMessage();
    say(log, "Message [" + (server ? server->getName() : std::string()) + "] not sent: " +
                 std::to_string(text.size()) + " bytes exceed the browser's limit of " +
                 std::to_string(FileWriter::kMaxMessageLength) + " bytes");
    return Sent::kTooLarge;
  }
  auto task = std::make_shared<SendChannelTextTask>();
  task->setMessageString(text);
  sink->push(task);
  return Sent::kQueued;
}

// The log lines of one reply operation, one for each piece that can be missing.
struct ReplyTexts {
  const char* noClient;
  const char* noRequest;
  const char* noSink;
  const char* noMessage;
};

const ReplyTexts kSuccessTexts = {
    "UNEXPECTED: TaskImplUtil::replySuccess: Unable to send reply: spChannelClient empty. ",
    "UNEXPECTED: TaskImplUtil::replySuccess: Unable to send reply: spSDKClientMessage empty.",
    "UNEXPECTED: TaskImplUtil::replySuccess: Unable to send reply: spTaskDoneSink empty.",
    "UNEXPECTED: TaskImplUtil::replySuccess: Unable to send reply: no spChannelServerMessage created.",
};

const ReplyTexts kErrorTexts = {
    "Unable to send error reply: client not parsed from client message",
    "UNEXPECTED: TaskImplUtil::replyError: Unable to send reply: spSDKClientMessage empty.",
    "UNEXPECTED: TaskImplUtil::replyError: Unable to send reply: spTaskDoneSink empty.",
    "Unable to send reply. Not enough information parsed from client message.",
};

// Answers the context's request with the message build makes from its client and request;
// each missing piece drops the reply with its line. A queued reply marks the request answered.
template <typename Build>
void reply(const std::shared_ptr<ITaskContext>& context, const ReplyTexts& texts, Build build) {
  if (!context) return;
  ILog* log = context->getLog();
  auto client = context->getChannelClient();
  if (!client) {
    say(log, texts.noClient);
    return;
  }
  auto request = context->getSDKClientMessage();
  if (!request) {
    say(log, texts.noRequest);
    return;
  }
  auto sink = context->getTaskDoneSink();
  if (!sink) {
    say(log, texts.noSink);
    return;
  }
  ChannelServerMessage::Ptr message = build(client, request);
  if (!message) {
    say(log, texts.noMessage);
    return;
  }
  Sent sent = sendServerMessageAsJSON(message, sink, log);
  if (sent == Sent::kTooLarge && message->getSDKServerMessage()->getError().empty()) {
    // The page still gets an answer, just not the one too large to carry.
    say(log, "Answering with " + ApiReturnCodeEnum::toString(ApiReturnCodeEnum::eInvalidState) +
                 " instead");
    sent = sendServerMessageAsJSON(
        ChannelServerMessage::createErrorReplyTo(client, request, ApiReturnCodeEnum::eInvalidState),
        sink, log);
  }
  if (sent == Sent::kQueued) request->setAnswered();
}

}  // namespace

void TaskImplUtil::replySuccess(const std::shared_ptr<ITaskContext>& context) {
  replySuccess(context, std::make_shared<ContentTree>());
}

void TaskImplUtil::replySuccess(const std::shared_ptr<ITaskContext>& context,
                                ContentTreePtr content) {
  reply(context, kSuccessTexts, [&content](const auto& client, const auto& request) {
    return ChannelServerMessage::createSuccessReplyTo(client, request, std::move(content));
  });
}

void TaskImplUtil::replyError(const std::shared_ptr<ITaskContext>& context, int code) {
  reply(context, kErrorTexts, [code](const auto& client, const auto& request) {
    return ChannelServerMessage::createErrorReplyTo(client, request, code);
  });
}

void TaskImplUtil::sendEvent(const std::shared_ptr<ITaskContext>& context,
                             const std::string& eventName, ContentTreePtr content) {
  if (!context) return;
  ILog* log = context->getLog();
  auto sink = context->getTaskDoneSink();
  if (!sink) {
    say(log, "UNEXPECTED: TaskImplUtil::sendEvent: Unable to send event: spTaskDoneSink empty.");
    return;
  }
  auto clientManager = context->getClientManager();
  if (!clientManager) {
    say(log, "UNEXPECTED: TaskImplUtil::sendEvent: Unable to send event: spClientManager empty.");
    return;
  }
  for (const std::string& id : clientManager->getAuthorizedClientIds())
    sendEvent(id, eventName, content, sink, log);
}

void TaskImplUtil::sendEvent(const std::string& clientId, const std::string& eventName,
                             ContentTreePtr content, const std::shared_ptr<ITaskSink>& sink,
                             ILog* log) {
  auto client = std::make_shared<ChannelClient>();
  client->setId(clientId);
  auto message = ChannelServerMessage::createEvent(client, eventName, std::move(content));
  if (!message) {
    say(log, "UNEXPECTED: TaskImplUtil::sendEvent: Unable to send event: no spChannelServerMessage created.");
    return;
  }
  sendServerMessageAsJSON(message, sink, log);
}

}  // namespace rivez
