#pragma once
// The one way a task answers the browser: one success or error reply per request, and events
// to one or all authorised clients. Each builds a ChannelServerMessage, serialises it and
// pushes it as a SendChannelTextTask onto the done sink. Nothing here returns a result or
// throws: what cannot be built or queued is dropped after one log line.

#include <memory>
#include <string>

#include "host/ContentTree.h"

namespace rivez {

class ILog;
class ITaskContext;
class ITaskSink;

class TaskImplUtil {
 public:
  static void replySuccess(const std::shared_ptr<ITaskContext>& context);
  static void replySuccess(const std::shared_ptr<ITaskContext>& context, ContentTreePtr content);
  static void replyError(const std::shared_ptr<ITaskContext>& context, int code);
  /// The event to every client the client manager reports authorised, in its order.
  static void sendEvent(const std::shared_ptr<ITaskContext>& context, const std::string& eventName,
                        ContentTreePtr content);
  /// The event to one client id through the given sink.
  static void sendEvent(const std::string& clientId, const std::string& eventName,
                        ContentTreePtr content, const std::shared_ptr<ITaskSink>& sink, ILog* log);
};

}  // namespace rivez
