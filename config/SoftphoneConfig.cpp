/*
 * Fills the record from the XML device document and decides whether enough of it was present.
 * parse() resets the record through init(), stops early on text without a usable device root, then
 * reads the short part and, when fullConfig is true, the full part. Absent required elements are
 * gathered in one local flag instead of ending the work, so an invalid record can still hold
 * values that were read. Callers have to test the returned flag or isValidConfig() before relying
 * on the getters.
 */
#include "config/SoftphoneConfig.h"

#include "config/ConfigLog.h"
#include "config/StringUtil.h"
#include "config/XmlNode.h"

namespace nuv {
namespace ecc {

SoftphoneConfig::SoftphoneConfig() { init(); }

SoftphoneConfig::~SoftphoneConfig() = default;

void SoftphoneConfig::init() {
  validConfig_ = false;
  fullConfig_ = false;
  mediaStartPort_ = 0;
  mediaEndPort_ = 0;
  corvaneAddresses_.clear();
  bocqAddresses_.clear();
  lineNumbers_.clear();
  trellAuthMode_ = 0;
  encryptedConfig_ = false;
  certificateHash_.clear();
  dscpAudio_ = 0;
  dscpVideo_ = 0;
  vadEnabled_ = false;
  // Starts true, unlike the other flags, so a short configuration, for which videoCapability is
  // not read, reports video as enabled.
  videoEnabled_ = true;
  trellServers_.clear();
  voicemailPilotNumbers_.clear();
  transportLayerProtocol_ = 0;
  deviceSecurityMode_ = 0;
}

std::string SoftphoneConfig::getFirstVoicemailPilotNumber() const {
  return voicemailPilotNumbers_.empty() ? std::string() : voicemailPilotNumbers_.front();
}

bool SoftphoneConfig::parse(const std::string& xml) {
  init();
  NUVLoggerHandle log = configLogger();
  if (xml.empty()) {
    NUV_LOG(log, NUVLogLevel_Error,
            "SoftphoneConfig::parse() empty configFileContents string passed to SoftphoneConfig::parse()");
    return false;
  }
  XmlDocument document = readXmlDocument(xml, "UTF-8");
  if (!document) {
    // The text holds line passwords: its size is logged, never the text.
    NUV_LOG(log, NUVLogLevel_Error,
            "SoftphoneConfig::parse() failed for string : \"<" + std::to_string(xml.size()) +
                " bytes>\"");
    return false;
  }
  const XmlNode device(document.get());
  if (device.isEmpty()) {
    NUV_LOG(log, NUVLogLevel_Error,
            "SoftphoneConfig::parse() xmlDocGetRootElement returned empty document");
    return false;
  }
  if (!device.isName("device")) {
    NUV_LOG(log, NUVLogLevel_Error, "SoftphoneConfig::parse() missing <device> element in XML.");
    return false;
  }

  bool missing = false;
  // Without this element fullConfig_ stays false from init(), so the full section is skipped and
  // the result is already invalid. Only "true" selects the full section; another text such as "1"
  // counts as false but not as missing.
  XmlNode node = device.getChildByName("fullConfig");
  missing = node.isEmpty();
  if (!missing) fullConfig_ = node.getString() == "true";

  // The search is case-sensitive and matches anywhere in the URL. Its result is used twice, here
  // and for the bocqInfo block further down.
  const bool dwx = device.getChildByName("servicesURL").getString().find("DWX") != std::string::npos;
  if (!dwx) {
    node = device.getChildByName("trellAuthMode");
    if (node.isEmpty()) missing = true;
    else trellAuthMode_ = atoiValue(node.getString());
    node = device.getChildByName("certHash");
    if (node.isEmpty()) missing = true;
    else certificateHash_ = node.getString();
    node = device.getChildByName("encrConfig");
    if (node.isEmpty()) missing = true;
    else encryptedConfig_ = node.getString() == "true";
  }
  // The list is read for short and full configurations alike and does not affect validity: an
  // entry with an empty name, or a port that reads as 0 or less, is left out.
  for (XmlNode entry = device.getChildByName("trellList").firstChild(); !entry.isEmpty();
       entry = entry.nextSibling()) {
    TrellServer server;
    server.address = entry.getChildByName("processNodeName").getString();
    server.port = atoiValue(entry.getChildByName("phonePort").getString());
    if (server.port > 0 && !server.address.empty()) trellServers_.push_back(server);
  }

  if (fullConfig_) {
    const XmlNode start = device.getChildByHierarchy("sipProfile/startMediaPort");
    const XmlNode stop = device.getChildByHierarchy("sipProfile/stopMediaPort");
    // One port without the other makes the configuration invalid and leaves both at 0. Only when
    // both are absent do the defaults 16384 and 32766 apply, and that is not an error.
    if (!start.isEmpty() && !stop.isEmpty()) {
      mediaStartPort_ = atoiValue(start.getString());
      mediaEndPort_ = atoiValue(stop.getString());
    } else if (!start.isEmpty() || !stop.isEmpty()) {
      missing = true;
    } else {
      mediaStartPort_ = DEFAULT_MEDIA_START_PORT;
      mediaEndPort_ = DEFAULT_MEDIA_END_PORT;
      NUV_LOGF(log, NUVLogLevel_Warning,
               "SoftphoneConfig::parse(), no start/stop media port values found, using defaults of %i - %i",
               mediaStartPort_, mediaEndPort_);
    }

    // From here to videoCapability an absent element gets a default and a log line but does not
    // set missing, so these settings cannot make a configuration invalid.
    node = device.getChildByHierarchy("sipProfile/dscpForAudio");
    if (!node.isEmpty()) {
      dscpAudio_ = atoiValue(node.getString());
    } else {
      dscpAudio_ = 0;
      NUV_LOGF(log, NUVLogLevel_Warning,
               "SoftphoneConfig::parse(), no sipProfile/dscpForAudio value found, using default of %i",
               dscpAudio_);
    }
    node = device.getChildByHierarchy("sipProfile/dscpVideo");
    if (!node.isEmpty()) {
      dscpVideo_ = atoiValue(node.getString());
    } else {
      dscpVideo_ = 0;
      NUV_LOGF(log, NUVLogLevel_Warning,
               "PhoneConfig::parse(), no sipProfile/dscpVideo value found, using default of %i",
               dscpVideo_);
    }
    node = device.getChildByHierarchy("sipProfile/enableVad");
    if (!node.isEmpty()) {
      vadEnabled_ = node.getString() == "true";
    } else {
      vadEnabled_ = false;
      NUV_LOGF(log, NUVLogLevel_Warning,
               "SoftphoneConfig::parse(), no sipProfile/enableVad value found, using default of %s",
               "false");
    }
    node = device.getChildByHierarchy("sipProfile/dtmfAvtPayload");
    if (!node.isEmpty()) {
      dtmfAvtPayload_ = atoiValue(node.getString());
    } else {
      dtmfAvtPayload_ = DEFAULT_DTMF_AVT_PAYLOAD;
      NUV_LOGF(log, NUVLogLevel_Warning,
               "SoftphoneConfig::parse(), no sipProfile/dtmfAvtPayload value found, using default of %i",
               dtmfAvtPayload_);
    }
    node = device.getChildByHierarchy("vendorConfig/videoCapability");
    if (!node.isEmpty()) {
      videoEnabled_ = node.getString() == "1";
    } else {
      videoEnabled_ = true;
      NUV_LOG(log, NUVLogLevel_Debug,
              "SoftphoneConfig::parse(), no vendorConfig/videoCapability value found using default of true for videoEnabled.");
    }

    const XmlNode members = device.getChildByHierarchy("devicePool/corvaneGroup/members");
    // An absent members element is an error, and so is a member without a processNodeName; a
    // member whose name is empty is just left out of the list.
    if (members.isEmpty()) missing = true;
    for (XmlNode member = members.firstChild(); !member.isEmpty(); member = member.nextSibling()) {
      node = member.getChildByHierarchy("corvane/processNodeName");
      if (node.isEmpty()) {
        missing = true;
      } else {
        const std::string address = node.getString();
        if (!address.empty()) corvaneAddresses_.push_back(address);
      }
    }

    if (!dwx) {
      const XmlNode bocq = device.getChildByHierarchy("devicePool/bocqInfo");
      if (bocq.isEmpty()) {
        missing = true;
      } else {
        // All three elements must exist, but they may be empty. If sipIpAddr2 is empty, the list
        // holds at most two addresses and the configuration can still be valid; if it is absent,
        // the configuration is invalid. A position in the list therefore does not tell which
        // element an address came from.
        for (const char* name : {"sipIpAddr1", "sipIpAddr2", "sipIpAddr3"}) {
          node = bocq.getChildByName(name);
          if (node.isEmpty()) {
            missing = true;
          } else {
            const std::string address = node.getString();
            if (!address.empty()) bocqAddresses_.push_back(address);
          }
        }
      }
    }

    const std::string loadInformation = device.getChildByName("loadInformation").getString();
    const XmlNode lines = device.getChildByHierarchy("sipProfile/sipLines");
    // A document without sipLines is accepted when loadInformation has text; lineNumbers_ then
    // stays empty.
    if (lines.isEmpty() && loadInformation.empty()) missing = true;
    for (XmlNode line = lines.firstChild(); !line.isEmpty(); line = line.nextSibling()) {
      const std::string name = line.getChildByName("name").getString();
      if (name.empty()) missing = true;
      else lineNumbers_.push_back(name);
      // The pilot number is taken even from a line without a name, and a line without a pilot adds
      // nothing, so indexes in voicemailPilotNumbers_ and lineNumbers_ do not correspond.
      const std::string pilot = line.getChildByName("messagesNumber").getString();
      if (!pilot.empty()) voicemailPilotNumbers_.push_back(pilot);
    }

    // make_pair turns both literals into const char*, giving the pairs the one common type a
    // braced list needs. An absent or empty element leaves the 0 set by init() and does not affect
    // validity.
    for (auto field : {std::make_pair("transportLayerProtocol", &transportLayerProtocol_),
                       std::make_pair("deviceSecurityMode", &deviceSecurityMode_)}) {
      const std::string text = device.getChildByName(field.first).getString();
      if (!text.empty()) *field.second = atoiValue(text);
    }
  }

  validConfig_ = !missing;
  return validConfig_;
}

}  // namespace ecc
}  // namespace nuv
