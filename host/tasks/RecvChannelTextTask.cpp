/*
 * Turns one incoming text into a request task and runs it on the spot. The text is parsed and then
 * checked in stages, each entered only while valid is still true: client, request or connection
 * flag, request names, lengths, registration, and finally task lookup with its authorisation rule.
 * Whichever stage fails, the closing block makes the one error reply. A request task that succeeds
 * is left to answer for itself, through a context cloned from this one and pointed at the sender.
 */
#include "host/tasks/RecvChannelTextTask.h"

#include <cstdio>
#include <exception>

#include <boost/logic/tribool.hpp>

#include "host/ApiReturnCodeEnum.h"
#include "host/ChannelClientMessage.h"
#include "host/ClientAuthStatusEnum.h"
#include "host/ILog.h"
#include "host/JSONParse.h"
#include "host/TaskContext.h"
#include "host/TaskImplUtil.h"
#include "host/TaskRegistry.h"
#include "host/ClientManager.h"

namespace rivez {

namespace {

// Runs the request task; an exception it throws is logged, so that one faulty request does
// not end the task thread. False when the task threw.
bool runGuarded(ITask& task, ILog* log) {
  try {
    task.execute();
    return true;
  } catch (const std::exception& e) {
    if (log) log->logInfo(std::string("UNEXPECTED request task threw an exception: ") + e.what());
  } catch (...) {
    if (log) log->logInfo("UNEXPECTED request task threw an unknown exception");
  }
  return false;
}

}  // namespace

void RecvChannelTextTask::execute() {
  auto ownContext = getTaskContext();
  if (!ownContext) return;
  ILog* log = ownContext->getLog();
  auto say = [log](const std::string& text, const LogSite& site = LogSite::here()) {
    if (log) log->logInfo(text, site);
  };

  auto clientManager = ownContext->getClientManager();
  if (!clientManager) {
    say("UNEXPECTED RecvChannelTextTask::execute context contains no ClientManager. Unable to process incoming text.");
    return;
  }
  auto registry = ownContext->getTaskRegistry();
  if (!registry) {
    say("UNEXPECTED RecvChannelTextTask::execute context contains no TaskRegistry. Unable to process incoming text.");
    return;
  }

  bool valid = true;
  // Most refusals keep this code. A rejected or unauthorised client changes it to
  // eNotUserAuthorized, and a task that threw without answering to eInvalidState.
  int code = ApiReturnCodeEnum::eSyntaxError;
  std::string reason;  // the first refusal, for standard error when it cannot be answered
  auto refuse = [&](const std::string& line) {
    say(line);
    // Must come before valid is cleared: it is what keeps the first reason when a later refusal
    // follows.
    if (valid) reason = line;
    valid = false;
  };
  std::shared_ptr<ChannelClientMessage> message;
  std::shared_ptr<ChannelClient> client;
  std::shared_ptr<SDKClientMessage> request;
  // Three states are needed: indeterminate means the message said nothing about the connection,
  // which differs from an explicit false.
  boost::logic::tribool connected = boost::logic::indeterminate;
  // Starts at the most restrictive value, so a task that requires authorisation cannot run unless
  // the client manager has reported UserAuthorized.
  int status = ClientAuthStatusEnum::UserDenied;

  JSONParse codec;
  codec.setLog(log);
  // A text refused for its length is not dumped on standard error either.
  codec.setDebugDump(text_.size() <= kMaxTextLength);
  if (!codec.parseChannelClientMessage(text_, message)) {
    say("Syntax error. Message discarded.");
    reason = "Syntax error. Message discarded: " + codec.error();
    valid = false;
  }
  // Tested apart from valid, because a failed parse may still have produced a message; its client
  // and request then let the error reply be addressed.
  if (message) {
    say("Channel client message = [" + message->toString() + "]");
    client = message->getClient();
    request = message->getSDKClientMessage();
    connected = message->getClientConnected();
  }

  if (valid) {
    if (!client) {
      refuse("Syntax error. client not found in message.");
    } else if (client->getId().empty()) {
      refuse("Syntax error. Client.id missing.");
    }
  }
  if (valid) {
    // Exactly one of the two must be present: a request, or a connection flag. Neither and both
    // are refused.
    if (boost::logic::indeterminate(connected) && !request) {
      refuse("Syntax error. SDKClientMessage must be specified.");
    } else if (!boost::logic::indeterminate(connected) && request) {
      refuse("Syntax error. SDKClientMessage and clientConnected are both specified.");
    }
  }
  if (valid && request) {
    if (request->getName().empty()) {
      refuse("Syntax error. SDKClientMessage.name empty");
    } else if (request->getMessageId().empty()) {
      refuse("Syntax error. SDKClientMessage.messageId empty");
    }
  }

  // What a reply may echo: an id too long for that is left out, as an empty one would be.
  const auto tooLong = [](const std::string& id) { return id.size() > kMaxIdLength; };
  std::shared_ptr<ChannelClient> replyClient = client;
  std::shared_ptr<SDKClientMessage> replyRequest = request;
  if (client && tooLong(client->getId())) replyClient = std::make_shared<ChannelClient>();
  if (request && (tooLong(request->getName()) || tooLong(request->getMessageId()))) {
    // Copies only the parts that fit. With an overlong name and a normal message id, the reply
    // still carries the message id, so the page can match it to its request.
    replyRequest = std::make_shared<SDKClientMessage>();
    if (!tooLong(request->getName())) replyRequest->setName(request->getName());
    if (!tooLong(request->getMessageId())) replyRequest->setMessageId(request->getMessageId());
  }
  // Lengths are judged after the reply objects are prepared, so these refusals can still be
  // addressed. A size equal to the limit passes; only a larger one is refused.
  if (valid) {
    const std::string limit = " bytes exceed the limit of ";
    if (text_.size() > kMaxTextLength) {
      refuse("Syntax error. Message of " + std::to_string(text_.size()) + limit +
             std::to_string(kMaxTextLength) + " bytes");
    } else if (replyClient != client) {
      refuse("Syntax error. Client.id of " + std::to_string(client->getId().size()) + limit +
             std::to_string(kMaxIdLength) + " bytes");
    } else if (request && tooLong(request->getName())) {
      refuse("Syntax error. SDKClientMessage.name of " + std::to_string(request->getName().size()) +
             limit + std::to_string(kMaxIdLength) + " bytes");
    } else if (replyRequest != request) {
      // The name was ruled out one branch earlier, so a replaced request can only mean an overlong
      // messageId here.
      refuse("Syntax error. SDKClientMessage.messageId of " +
             std::to_string(request->getMessageId().size()) + limit +
             std::to_string(kMaxIdLength) + " bytes");
    }
  }

  if (valid) {
    if (boost::logic::indeterminate(connected)) {
      // Registration comes before the status is read and before the task lookup, so even a client
      // whose request name turns out to be unknown has been registered.
      if (clientManager->registerChannelClient(client)) {
        status = clientManager->getClientAuthStatus(client);
      } else {
        refuse("Client rejected. Ignore message.");
        code = ApiReturnCodeEnum::eNotUserAuthorized;
      }
    } else if (connected) {
      refuse("clientConnected=true not permitted.");
    } else {
      // Reached only for clientConnected=false, since the indeterminate case was taken above. Such
      // a message has no request, so no task runs and, with valid still true, no reply is made.
      clientManager->unregisterChannelClient(client);
    }
  }

  auto requestContext = std::make_shared<TaskContext>();
  // Clone first, then set: the setters replace the cloned client and request with those of this
  // message, while ownContext keeps its own.
  requestContext->clone(ownContext.get());
  requestContext->setChannelClient(replyClient);
  requestContext->setSDKClientMessage(replyRequest);
  requestContext->setClientManager(clientManager);

  if (valid && request) {
    const std::string name = request->getName();
    auto task = registry->getTaskForName(name);
    if (!task) {
      refuse("Name [" + name + "] not registered.");
    } else if (registry->taskRequiresAuthorization(name) &&
               status != ClientAuthStatusEnum::UserAuthorized) {
      refuse("Client unauthorized.");
      code = ApiReturnCodeEnum::eNotUserAuthorized;
    } else {
      // At this point nothing was too long, so the context holds the very request object parsed
      // above. That is why request->isAnswered() below can tell whether the task replied through
      // this context.
      task->setContext(requestContext);
      // A task that failed is answered here unless it had already queued its reply.
      if (!runGuarded(*task, log) && !request->isAnswered()) {
        // Set directly rather than through refuse, as runGuarded has already logged the exception.
        // If the task had replied before throwing, valid stays true and no second reply follows.
        valid = false;
        code = ApiReturnCodeEnum::eInvalidState;
      }
    }
  }

  if (!valid) {
    TaskImplUtil::replyError(requestContext, code);
    // Without a client or a request the reply lacks an addressee or a message to refer to, so the
    // first reason also goes to standard error.
    if (!replyClient || !replyRequest) std::fprintf(stderr, "Not answered: %s\n", reason.c_str());
  }
}

}  // namespace rivez
