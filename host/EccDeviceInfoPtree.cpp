#include "host/EccDeviceInfoPtree.h"

#include "callcontrol/src/callcontrol/CC_DeviceInfo.h"
#include "callcontrol/src/callcontrol/CC_Line.h"
#include "callcontrol/src/callcontrol/CC_LineInfo.h"
#include "callcontrol/src/callcontrol/PhoneInfo.h"
#include "host/JSONHack.h"
#include "host/callcontrol/ICallControlWrapper.h"

namespace rivez {

namespace {

void putText(ContentTree& tree, const char* key, const std::string& value) { tree.put(key, value); }
void putInt(ContentTree& tree, const char* key, int value) { tree.put(key, JSONHack::getInt(value)); }
void putBool(ContentTree& tree, const char* key, bool value) { tree.put(key, JSONHack::getBool(value)); }

}  // namespace

ContentTree EccPhoneInfoPtree::toPtree(ICallControlWrapper* wrapper,
                                       const std::shared_ptr<nuv::ecc::PhoneInfo>& phone) {
  ContentTree tree;
  if (!phone) return tree;
  putText(tree, "name", JSONHack::escapeUnicode(phone->getName()));
  putText(tree, "description", phone->getDescription());
  putText(tree, "model", std::to_string(phone->getModel()));
  putText(tree, "modelDescription", phone->getModelDescription());
  putBool(tree, "isSoftPhone", phone->isSoftPhone());
  putBool(tree, "isDeskPhone", phone->isDeskPhone());
  ContentTree lineDNs;
  for (const std::string& dn : phone->getLineDNs()) lineDNs.push_back(std::make_pair("", ContentTree(dn)));
  if (lineDNs.empty()) lineDNs.put_value(JSONHack::getEmptyArray());
  tree.push_back(std::make_pair("lineDNs", lineDNs));
  putText(tree, "serviceState", wrapper ? wrapper->serviceStateTypeToString(phone->getServiceState()) : "");
  return tree;
}

ContentTree EccDeviceInfoPtree::toPtree(ICallControlWrapper* wrapper,
                                        const std::shared_ptr<nuv::ecc::CC_DeviceInfo>& device,
                                        const std::shared_ptr<nuv::ecc::PhoneInfo>& phone) {
  ContentTree tree;
  ContentTree lines;
  if (!phone || !device) {
    putBool(tree, "exists", false);
    putBool(tree, "inService", false);
    putText(tree, "name", "");
    putInt(tree, "model", -1);
    putText(tree, "modelDescription", "");
  } else {
    tree = EccPhoneInfoPtree::toPtree(wrapper, phone);
    putInt(tree, "inService", static_cast<int>(device->getServiceState()));
    putInt(tree, "serviceCause", device->getServiceCause());
    putBool(tree, "isPrivate", device->getPrivacyState());
    putBool(tree, "isDND", device->getDNDState());
    putInt(tree, "DNDType", device->getDNDType());
    for (const auto& line : device->getLines()) {
      auto info = line ? line->getLineInfo() : nullptr;
      if (!info) continue;
      // A directory number is one member even when it holds a "." (no path splitting).
      lines.put_child(ContentTree::path_type(info->getNumber(), '\0'), fromLineInfo(info));
    }
    putBool(tree, "exists", true);
  }
  if (lines.empty()) lines.put_value(JSONHack::getEmptyObject());
  tree.push_back(std::make_pair("lines", lines));
  return tree;
}

ContentTree EccDeviceInfoPtree::fromLineInfo(const std::shared_ptr<nuv::ecc::CC_LineInfo>& line) {
  ContentTree tree;
  tree.push_back(std::make_pair("capabilities", ContentTree()));
  putText(tree, "directoryNumber", line ? line->getNumber() : "");
  putText(tree, "externalNumber", line ? line->getExternalNumber() : "");
  putText(tree, "name", line ? JSONHack::escapeUnicode(line->getName()) : "");
  putText(tree, "label", line ? JSONHack::escapeUnicode(line->getLabel()) : "");
  putBool(tree, "exists", static_cast<bool>(line));
  putBool(tree, "registered", line ? line->getRegState() : false);
  return tree;
}

}  // namespace rivez
