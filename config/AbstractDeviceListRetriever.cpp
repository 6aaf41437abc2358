#include "config/AbstractDeviceListRetriever.h"

#include <vector>

#include "config/ConfigLog.h"
#include "config/StringUtil.h"

namespace nuv {
namespace ecc {

namespace {

const char kBlanks[] = " \t\n\r";

// The text and entity-reference children directly below the element, joined.
std::string ownText(xmlNodePtr element) {
  std::string text;
  for (xmlNodePtr child = element->children; child != nullptr; child = child->next) {
    if (child->type != XML_TEXT_NODE && child->type != XML_ENTITY_REF_NODE) continue;
    xmlChar* content = xmlNodeGetContent(child);
    if (content == nullptr) continue;
    text += reinterpret_cast<const char*>(content);
    xmlFree(content);
  }
  return text;
}

bool isElement(xmlNodePtr node) { return node != nullptr && node->type == XML_ELEMENT_NODE; }

xmlNodePtr elementAtOrAfter(xmlNodePtr node) {
  while (node != nullptr && !isElement(node)) node = node->next;
  return node;
}

// Visits each element, then its following siblings (each with its subtree), then its first
// child, with an explicit stack so that a wide or deep document cannot exhaust the thread's
// stack.
bool checkAllDOMForAuthFailed(xmlNodePtr root) {
  std::vector<xmlNodePtr> pending{root};
  while (!pending.empty()) {
    xmlNodePtr node = pending.back();
    pending.pop_back();
    const std::string text = ownText(node);
    if (text.find("HTTP Status") != std::string::npos && text.find("401") != std::string::npos) {
      NUV_LOG(configLogger(), NUVLogLevel_Warning, "Found \"HTTP Status 401\" embedded in [X]HTML.");
      return true;
    }
    if (xmlNodePtr child = elementAtOrAfter(node->children)) pending.push_back(child);
    if (xmlNodePtr sibling = elementAtOrAfter(node->next)) pending.push_back(sibling);
  }
  return false;
}

bool readField(const XmlNode& device, const char* name, std::string& value) {
  const XmlNode field = device.getChildByName(name);
  if (field.isEmpty()) return false;
  value = field.getString();
  const size_t first = value.find_first_not_of(kBlanks);
  if (first == std::string::npos) {
    value.clear();
    return true;
  }
  value = value.substr(first, value.find_last_not_of(kBlanks) - first + 1);
  return true;
}

}  // namespace

AbstractDeviceListRetriever::~AbstractDeviceListRetriever() = default;

int* AbstractDeviceListRetriever::setErrorCode(int* out, int code) {
  if (out != nullptr) *out = code;
  return out;
}

bool AbstractDeviceListRetriever::checkIfHTTPAuthFailed(xmlDocPtr document) {
  xmlNodePtr root = document ? xmlDocGetRootElement(document) : nullptr;
  if (root == nullptr) {
    NUV_LOG(configLogger(), NUVLogLevel_Error, "xmlDocGetRootElement() returned empty document.");
    return false;
  }
  return checkAllDOMForAuthFailed(root);
}

bool AbstractDeviceListRetriever::createDeviceListFromXML(const std::string& xml,
                                                          std::map<std::string, DeviceInfo>& devices,
                                                          std::string& version, int* errorCode) {
  NUVLoggerHandle log = configLogger();
  if (xml.empty()) {
    NUV_LOG(log, NUVLogLevel_Error, "Received empty devicesXml string. No device list generated.");
    setErrorCode(errorCode, eResponseEmpty);
    return false;
  }
  if (xml.find_first_not_of(kBlanks) == std::string::npos) {
    NUV_LOG(log, NUVLogLevel_Error,
            "XML string received from server only contained whitespace. No device list generated.");
    setErrorCode(errorCode, eResponseEmpty);
    return false;
  }
  std::string text = xml;
  trim_left_and_right(text);
  if (NUVLog_isDebugEnabled(log)) NUV_LOG(log, NUVLogLevel_Debug, "XML: \"" + text + "\"");

  XmlDocument document = readXmlDocument(text, "ISO-8859-1");
  if (!document) {
    NUV_LOG(log, NUVLogLevel_Warning, "xmlParseDoc() failed for string : \"" + text + "\"");
    XmlDocument html = readHtmlDocument(text);
    if (!html) {
      NUV_LOG(log, NUVLogLevel_Warning, "htmlReadDoc() failed\n");
      setErrorCode(errorCode, eResponseInvalid);
    } else if (checkIfHTTPAuthFailed(html.get())) {
      NUV_LOG(log, NUVLogLevel_Error, "Authorization failed connecting to server.");
      setErrorCode(errorCode, eCredentialsRejected);
    } else {
      setErrorCode(errorCode, eResponseInvalid);
    }
    return false;
  }

  const XmlNode root(document.get());
  if (root.isEmpty()) {
    NUV_LOG(log, NUVLogLevel_Error, "xmlDocGetRootElement() returned empty document.");
    setErrorCode(errorCode, eResponseEmpty);
    return false;
  }
  bool structural = false;
  bool complete = false;
  if (!root.isName("devices")) {
    NUV_LOG(log, NUVLogLevel_Warning, "Missing <devices> element in XML.");
    structural = true;
  } else {
    version = root.getAttribute("version");
    XmlNode device = root.firstChild();
    if (device.isEmpty()) {
      NUV_LOG(log, NUVLogLevel_Error, "Missing <device> element in XML.");
      structural = true;
    }
    complete = !structural;
    for (; !device.isEmpty(); device = device.nextSibling()) {
      DeviceInfo info;
      if (!readField(device, "name", info.name) || !readField(device, "description", info.description) ||
          !readField(device, "model", info.model)) {
        // The caller keeps the devices read so far; a reply with an incomplete device is not
        // usable as a whole.
        setErrorCode(errorCode, eResponseInvalid);
        complete = false;
        break;
      }
      devices[info.name] = info;
    }
  }
  if (structural) {
    setErrorCode(errorCode, eResponseInvalid);
    if (checkIfHTTPAuthFailed(document.get())) {
      NUV_LOG(log, NUVLogLevel_Error, "Authorization failed connecting to server.");
      setErrorCode(errorCode, eCredentialsRejected);
    }
  }
  return complete;
}

}  // namespace ecc
}  // namespace nuv
