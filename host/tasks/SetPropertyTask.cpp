#include "host/tasks/SetPropertyTask.h"

#include <vector>

#include "config/ServerAddress.h"
#include "host/ILog.h"
#include "host/PtreeUtil.h"
#include "host/SDKClientMessage.h"
#include "host/TaskImplUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

namespace {

constexpr const char* kMediaPortSplitting = "MediaPortSplitting";

struct Setting {
  std::string name;
  bool flag = false;
  std::vector<std::string> list;
};

// Converts one member; false (logged) when its value does not fit its property.
bool check(const std::string& name, const ContentTree& value, ILog* log, Setting& out) {
  CCWTaskSteps::say(log, "prop name: " + name);
  CCWTaskSteps::say(log, "prop value: " + value.data());
  if (!SetPropertyTask::supportedProperty(name)) {
    CCWTaskSteps::say(log, "Specified property is not supported");
    return false;
  }
  out.name = name;
  if (name == kMediaPortSplitting) {
    if (PtreeUtil::ptreeToBool(value, out.flag, log)) return true;
    CCWTaskSteps::say(log, "ptreeToBool failed converting MediaPortSplitting property");
    return false;
  }
  if (!PtreeUtil::ptreeToStringVector(value, out.list, log)) {
    CCWTaskSteps::say(log, "The Property list is malformed");
    return false;
  }
  // The configuration and personalisation servers become the host of URLs: only a host name,
  // an IPv4 address or an IPv6 address in brackets may (no port, path or user part).
  if (name == "TftpAddressList" || name == "PlorixAddressList") {
    for (const std::string& address : out.list) {
      const std::string refusal = nuv::ecc::ServerAddress::refusal(address);
      if (refusal.empty()) continue;
      CCWTaskSteps::say(log, refusal);
      return false;
    }
  }
  return true;
}

}  // namespace

bool SetPropertyTask::supportedProperty(const std::string& name) {
  return name == "CtiAddressList" || name == "TftpAddressList" || name == "PlorixAddressList" ||
         name == kMediaPortSplitting;
}

void SetPropertyTask::execute() {
  auto context = getTaskContext();
  if (!context) return;
  ILog* log = context->getLog();
  CCWTaskSteps::say(log, "SetPropertyTask::execute");
  auto request = context->getSDKClientMessage();
  if (!request) return;
  ICallControlWrapper* wrapper = context->getCallControlWrapper();
  if (!wrapper) {
    CCWTaskSteps::say(log, "UNEXPECTED SetPropertyTask::execute no pCCW");
    TaskImplUtil::replyError(context, ApiReturnCodeEnum::eSyntaxError);
    return;
  }
  ContentTreePtr content = request->getContent();
  if (!content || content->empty()) {
    CCWTaskSteps::say(log, "Content for property is empty");
    TaskImplUtil::replyError(context, ApiReturnCodeEnum::eSyntaxError);
    return;
  }
  // All members are judged first: a request refused half-way must not leave half its
  // settings behind.
  std::vector<Setting> settings;
  for (const auto& member : *content) {
    Setting setting;
    if (!check(member.first, member.second, log, setting)) {
      TaskImplUtil::replyError(context, ApiReturnCodeEnum::eSyntaxError);
      return;
    }
    settings.push_back(setting);
  }
  if (settings.size() != 1) {
    CCWTaskSteps::say(log, "Content property is not correct");
    TaskImplUtil::replyError(context, ApiReturnCodeEnum::eSyntaxError);
    return;
  }
  const Setting& setting = settings.front();
  if (setting.name == kMediaPortSplitting)
    wrapper->setMoveAudioPortOnVideoCallPolicy(setting.flag);
  else
    wrapper->setProperty(setting.name, setting.list);
  TaskImplUtil::replySuccess(context, std::make_shared<ContentTree>(*content));
}

}  // namespace rivez
