#pragma once
// What every request task that drives the call-control wrapper shares: the checks before the
// content is parsed, the parse frame around a task's own argument readers, and the answer
// built from the wrapper's result code.
//
// Order of checks (a task that takes content): context, log, request message (only for the
// tasks that ask for it), wrapper, content. A failed check logs one line and replies, except
// that a missing context or request message ends the task silently.

#include <functional>
#include <memory>
#include <string>

#include "host/ApiReturnCodeEnum.h"
#include "host/ContentTree.h"
#include "callcontrol/src/callcontrol/cc_stack_types.h"
#include "host/EccCallInfoPtree.h"
#include "callcontrol/src/callcontrol/enums/CallControlModeEnum.h"

namespace rivez {

class ILog;
class ITaskContext;
class ICallControlWrapper;
class TaskImpl;

struct CCWTaskStart {
  std::shared_ptr<ITaskContext> context;
  ILog* log = nullptr;
  ICallControlWrapper* wrapper = nullptr;
  ContentTreePtr content;
};

class CCWTaskSteps {
 public:
  using Code = ApiReturnCodeEnum::ApiReturnCode;
  using Readers = std::function<Code(ContentTree& copy)>;

  /// Steps up to the content check for a task named className. False when the task must end
  /// (its reply, if any, is already queued); otherwise every member of `out` is set.
  static bool begin(const TaskImpl& task, const char* className, bool checksRequest,
                    CCWTaskStart& out);

  /// For tasks that take no content: context, entry line, the no-content check, then the
  /// wrapper. False when the task must end (its reply, if any, is already queued).
  static bool beginWithoutContent(const TaskImpl& task, const char* className, CCWTaskStart& out);

  /// For tasks that ignore any content: context, entry line, then the wrapper. False when the
  /// task must end (its reply, if any, is already queued).
  static bool beginIgnoringContent(const TaskImpl& task, const char* className, CCWTaskStart& out);

  /// Readers that need the task's log (known only once the task has begun).
  using LoggedReaders = std::function<Code(ContentTree& copy, ILog* log)>;

  /// begin, then parse with `readers`; a parse failure is answered with its code. False when
  /// the task must end (its reply, if any, is already queued).
  static bool beginAndParse(const TaskImpl& task, const char* className, bool checksRequest,
                            CCWTaskStart& out, const LoggedReaders& readers);

  /// beginAndParse for the tasks that act on a call: the required "callId" first, then what
  /// `more` reads (nothing when empty). callId is set only when the answer is true.
  static bool beginWithCallId(const TaskImpl& task, const char* className, bool checksRequest,
                              CCWTaskStart& out, int& callId, const LoggedReaders& more = {});

  /// Reads the optional flags prefix + "Audio" and prefix + "Video" (mute and unmute).
  static LoggedReaders mediaFlags(const std::string& prefix, bool& audio, bool& video);

  /// Reads a second required call id under `key` (the call to join or transfer to).
  static LoggedReaders otherCallId(const char* key, int& otherId);

  /// What connect and switchMode take, with their defaults.
  struct DeviceChoice {
    std::string deviceName;
    std::string lineDN;
    nuv::ecc::CallControlModeEnum::CallControlMode mode = nuv::ecc::CallControlModeEnum::eSoftPhone;
    bool force = true;
  };
  /// beginAndParse for connect and switchMode: "deviceName" (required), "lineDN", "phoneMode"
  /// and "forceRegistration".
  static bool beginWithDeviceChoice(const TaskImpl& task, const char* className, CCWTaskStart& out,
                                    DeviceChoice& choice);
  /// The task's log line for `choice`. The brackets after the names stay open: the line keeps
  /// the form log readers match on.
  static std::string deviceChoiceLine(const char* verb, const DeviceChoice& choice);

  /// Parses a private copy of the content: duplicate keys first, then the task's readers in
  /// order (the first failure ends the parse with its code), then no key may be left over.
  static Code parse(const ContentTree& content, ILog* log, const Readers& readers);

  /// Success without content for eNoError, otherwise the code by name.
  static void replyResult(const std::shared_ptr<ITaskContext>& context, Code code);

  /// For tasks that take no content: true when the content is absent or an empty object;
  /// otherwise logs the syntax error, replies eSyntaxError and answers false.
  static bool requireNoContent(const std::shared_ptr<ITaskContext>& context, ILog* log);

  static void say(ILog* log, const std::string& line);
};

}  // namespace rivez
