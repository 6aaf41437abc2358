#include "config/DeskphoneConfig.h"

#include "config/ConfigLog.h"
#include "config/XmlNode.h"

namespace nuv {
namespace ecc {

DeskphoneConfig::DeskphoneConfig() = default;

DeskphoneConfig::~DeskphoneConfig() = default;

void DeskphoneConfig::init() {
  videoEnabled_ = false;
  corvaneAddresses_.clear();
}

bool DeskphoneConfig::parse(const std::string& xml) {
  init();
  NUVLoggerHandle log = configLogger();
  if (xml.empty()) {
    NUV_LOG(log, NUVLogLevel_Error,
            "PhoneConfig::parse() empty deviceXml string passed to PhoneConfig::parse()");
    return false;
  }
  XmlDocument document = readXmlDocument(xml, "ISO-8859-1");
  if (!document) {
    // Configuration texts may hold passwords: only the size is logged.
    NUV_LOG(log, NUVLogLevel_Error,
            "DeskPhoneConfig::parse() failed for string : \"<" + std::to_string(xml.size()) +
                " bytes>\"");
    return false;
  }
  const XmlNode device(document.get());
  if (device.isEmpty()) {
    NUV_LOG(log, NUVLogLevel_Error,
            "DeskPhoneConfig::parse() xmlDocGetRootElement returned empty document");
    return false;
  }
  if (!device.isName("device")) {
    NUV_LOG(log, NUVLogLevel_Error, "DeskPhoneConfig::parse() missing <device> element in XML.");
    return false;
  }
  const XmlNode video = device.getChildByHierarchy("vendorConfig/videoCapability");
  if (!video.isEmpty()) {
    videoEnabled_ = video.getString() == "1";
  } else {
    videoEnabled_ = true;
    NUV_LOG(log, NUVLogLevel_Debug,
            "DeskphoneConfig::parse(), no vendorConfig/videoCapability value found using default of true for videoEnabled.");
  }
  const XmlNode members = device.getChildByHierarchy("devicePool/corvaneGroup/members");
  for (XmlNode member = members.firstChild(); !member.isEmpty(); member = member.nextSibling()) {
    const std::string address = member.getChildByHierarchy("corvane/processNodeName").getString();
    if (!address.empty()) corvaneAddresses_.push_back(address);
  }
  return true;
}

}  // namespace ecc
}  // namespace nuv
