#include "host/tasks/RecvChannelTextTask.h"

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
  int code = ApiReturnCodeEnum::eSyntaxError;
  std::shared_ptr<ChannelClientMessage> message;
  std::shared_ptr<ChannelClient> client;
  std::shared_ptr<SDKClientMessage> request;
  boost::logic::tribool connected = boost::logic::indeterminate;
  int status = ClientAuthStatusEnum::UserDenied;

  JSONParse codec;
  codec.setLog(log);
  if (!codec.parseChannelClientMessage(text_, message)) {
    say("Syntax error. Message discarded.");
    valid = false;
  }
  if (message) {
    say("Channel client message = [" + message->toString() + "]");
    client = message->getClient();
    request = message->getSDKClientMessage();
    connected = message->getClientConnected();
  }

  if (valid) {
    if (!client) {
      say("Syntax error. client not found in message.");
      valid = false;
    } else if (client->getId().empty()) {
      say("Syntax error. Client.id missing.");
      valid = false;
    }
  }
  if (valid) {
    if (boost::logic::indeterminate(connected) && !request) {
      say("Syntax error. SDKClientMessage must be specified.");
      valid = false;
    } else if (!boost::logic::indeterminate(connected) && request) {
      say("Syntax error. SDKClientMessage and clientConnected are both specified.");
      valid = false;
    }
  }
  if (valid && request) {
    if (request->getName().empty()) {
      say("Syntax error. SDKClientMessage.name empty");
      valid = false;
    } else if (request->getMessageId().empty()) {
      say("Syntax error. SDKClientMessage.messageId empty");
      valid = false;
    }
  }
  if (valid) {
    if (boost::logic::indeterminate(connected)) {
      if (clientManager->registerChannelClient(client)) {
        status = clientManager->getClientAuthStatus(client);
      } else {
        valid = false;
        code = ApiReturnCodeEnum::eNotUserAuthorized;
        say("Client rejected. Ignore message.");
      }
    } else if (connected) {
      say("clientConnected=true not permitted.");
      valid = false;
    } else {
      clientManager->unregisterChannelClient(client);
    }
  }

  auto requestContext = std::make_shared<TaskContext>();
  requestContext->clone(ownContext.get());
  requestContext->setChannelClient(client);
  requestContext->setSDKClientMessage(request);
  requestContext->setClientManager(clientManager);

  if (valid && request) {
    const std::string name = request->getName();
    auto task = registry->getTaskForName(name);
    if (!task) {
      say("Name [" + name + "] not registered.");
      valid = false;
    } else if (registry->taskRequiresAuthorization(name) &&
               status != ClientAuthStatusEnum::UserAuthorized) {
      valid = false;
      code = ApiReturnCodeEnum::eNotUserAuthorized;
      say("Client unauthorized.");
    } else {
      task->setContext(requestContext);
      // A task that failed is answered here unless it had already queued its reply.
      if (!runGuarded(*task, log) && !request->isAnswered()) {
        valid = false;
        code = ApiReturnCodeEnum::eInvalidState;
      }
    }
  }

  if (!valid) TaskImplUtil::replyError(requestContext, code);
}

}  // namespace rivez
