/*
 * Writes call-control messages as short XML texts and reads them back into plain structs. The
 * encode helpers fix the message kind and share encodeYoxaMessage, which takes the URL text from
 * the mapping table. In the other direction decodeYoxaMessage parses with libxml2, takes the kind
 * from the root element's name and reads one item's attributes, or hands a menu to decodeMenu; the
 * decode helpers keep the result only if its kind matches. What can't be read stays UNKNOWN or -1.
 */
#include "callcontrol/src/utilities/YoxaParser.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/logging/NUVLog.h"

namespace nuv {
namespace ecc {
namespace yoxa {

// Serves both directions: getType searches it by URL text, getTypeAsString by type. Each type and
// each text occurs once, so the order of the rows does not affect a result.
const YoxaTypeStringMapping YoxaTypeStringMappings[] = {
    {UNKNOWN, "ECC:Unknown"},
    {AUDIO_MUTE, "ECC:AudioMute"},
    {VIDEO_MUTE, "ECC:VideoMute"},
    {VIDEO_DIRECTION, "ECC:VideoDirection"},
    {UPDATE_VIDEO_CAPABILITY, "ECC:UpdateVideoCapability"},
    {VIDEO_AVAIL_EVENT, "ECC:VideoAvailEvent"},
    {VIDEO_OFFERED_EVENT, "ECC:VideoOfferedEvent"},
    {SET_DEFAULT_VIDEO_PREFERENCE, "ECC:SetDefaultVideoPreference"},
    {SET_VIDEO_POLICY, "ECC:SetVideoPolicy"},
    {BFCP_REQUEST_SHARE, "ECC:RequestShare"},
    {BFCP_RELEASE_SHARE, "ECC:ReleaseShare"},
    {BFCP_SHARE_GRANTED, "ECC:ShareGranted"},
    {BFCP_SHARE_RELEASED, "ECC:ShareReleased"},
    {BFCP_SHARE_DENIED, "ECC:ShareDenied"},
    {BFCP_SHARE_ASSIGNED, "ECC:ShareAssigned"},
    {BFCP_SHARE_ERROR, "ECC:ShareError"},
    {BFCP_SHARE_STATE, "ECC:ShareState"},
    {MOBILITY, "ECC:Mobility"},
    {VIDEO_RESOLUTION_EVENT, "ECC:VideoResolutionEvent"},
    {VIDEO_RESOLUTION_QUERY, "ECC:VideoResolutionQuery"},
    {VIDEO_RESOLUTION_EVENT_LOCAL, "ECC:VideoResolutionEventLocal"},
    {VIDEO_RESOLUTION_QUERY_LOCAL, "ECC:VideoResolutionQueryLocal"},
};
const int YoxaTypeStringMappingsCount =
    static_cast<int>(sizeof YoxaTypeStringMappings / sizeof YoxaTypeStringMappings[0]);
// Adding or removing a row without changing the 22 stops the build. Only rows are counted, so a
// row repeated in place of another would still compile.
static_assert(sizeof YoxaTypeStringMappings / sizeof YoxaTypeStringMappings[0] == 22,
              "one row per yoxa_type");

namespace {

NUVLoggerHandle logger() { return NUVLogger_getLogger("nuv.ecc"); }

// The limit also keeps the size inside int, which the cast in the xmlCtxtReadMemory call needs.
constexpr size_t kMaxMessageBytes = 64 * 1024;

// Gives the enumerator's name for log lines, not the URL text sent on the wire. With no default
// label, compilers can warn about a missing enumerator; the return after the switch serves
// integers cast to yoxa_type that match none.
const char* toString(yoxa_type type) {
  switch (type) {
    case UNKNOWN: return "UNKNOWN";
    case AUDIO_MUTE: return "AUDIO_MUTE";
    case VIDEO_MUTE: return "VIDEO_MUTE";
    case VIDEO_DIRECTION: return "VIDEO_DIRECTION";
    case UPDATE_VIDEO_CAPABILITY: return "UPDATE_VIDEO_CAPABILITY";
    case VIDEO_AVAIL_EVENT: return "VIDEO_AVAIL_EVENT";
    case VIDEO_OFFERED_EVENT: return "VIDEO_OFFERED_EVENT";
    case SET_DEFAULT_VIDEO_PREFERENCE: return "SET_DEFAULT_VIDEO_PREFERENCE";
    case SET_VIDEO_POLICY: return "SET_VIDEO_POLICY";
    case BFCP_REQUEST_SHARE: return "BFCP_REQUEST_SHARE";
    case BFCP_RELEASE_SHARE: return "BFCP_RELEASE_SHARE";
    case BFCP_SHARE_GRANTED: return "BFCP_SHARE_GRANTED";
    case BFCP_SHARE_RELEASED: return "BFCP_SHARE_RELEASED";
    case BFCP_SHARE_DENIED: return "BFCP_SHARE_DENIED";
    case BFCP_SHARE_ASSIGNED: return "BFCP_SHARE_ASSIGNED";
    case BFCP_SHARE_ERROR: return "BFCP_SHARE_ERROR";
    case BFCP_SHARE_STATE: return "BFCP_SHARE_STATE";
    case MOBILITY: return "MOBILITY";
    case VIDEO_RESOLUTION_EVENT: return "VIDEO_RESOLUTION_EVENT";
    case VIDEO_RESOLUTION_QUERY: return "VIDEO_RESOLUTION_QUERY";
    case VIDEO_RESOLUTION_EVENT_LOCAL: return "VIDEO_RESOLUTION_EVENT_LOCAL";
    case VIDEO_RESOLUTION_QUERY_LOCAL: return "VIDEO_RESOLUTION_QUERY_LOCAL";
  }
  return "UNKNOWN";
}

const char* keyword(int messageType) {
  switch (messageType) {
    case EXECUTE: return "Execute";
    case RESPONSE: return "Response";
    case EVENT: return "Event";
    default: return "";
  }
}

void logError(const std::string& text) { NUV_LOG(logger(), NUVLogLevel_Error, text); }

// The leading decimal integer of a text (after optional blanks and sign); false when there
// is none or it does not fit in an int.
bool leadingInt(const char* text, int& value) {
  if (text == nullptr) return false;
  // strtol reports overflow through errno and does not reset it on success, so a stale ERANGE
  // would reject a good number.
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  // end == text means that no digit was read. The INT limits matter where long is wider than int:
  // 3000000000 fits a 64-bit long and is refused here. Trailing text is accepted, so 12abc gives
  // 12. On false, value is left untouched.
  if (end == text || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct XmlCharFree {
  void operator()(xmlChar* p) const { xmlFree(p); }
};
typedef std::unique_ptr<xmlChar, XmlCharFree> XmlText;

// Looks at direct children only and skips text and comment nodes, so whitespace between elements
// does not matter.
xmlNode* firstChildElement(xmlNode* parent, const char* name) {
  for (xmlNode* n = parent ? parent->children : nullptr; n != nullptr; n = n->next)
    if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST name)) return n;
  return nullptr;
}

std::string textOf(xmlNode* node) {
  if (node == nullptr) return std::string();
  // xmlNodeGetContent returns a new copy that the caller must free; XmlText does that.
  XmlText t(xmlNodeGetContent(node));
  return t ? std::string(reinterpret_cast<const char*>(t.get())) : std::string();
}

// Data values a type accepts; anything else reads as -1.
int dataFor(yoxa_type type, int v) {
  // 2 is kept for VIDEO_DIRECTION but becomes -1 for AUDIO_MUTE. The first group passes every
  // integer, negative ones included, and types without a case, such as UNKNOWN and MOBILITY, fall
  // under the 0 or 1 rule.
  switch (type) {
    case BFCP_SHARE_GRANTED:
    case BFCP_SHARE_RELEASED:
    case BFCP_SHARE_DENIED:
    case BFCP_SHARE_ASSIGNED:
    case BFCP_SHARE_ERROR:
    case BFCP_SHARE_STATE:
    case VIDEO_RESOLUTION_EVENT:
    case VIDEO_RESOLUTION_EVENT_LOCAL:
      return v;
    case VIDEO_DIRECTION:
    case UPDATE_VIDEO_CAPABILITY:
    case VIDEO_AVAIL_EVENT:
    case SET_DEFAULT_VIDEO_PREFERENCE:
      return (v >= 0 && v <= 4) ? v : -1;
    default:
      return (v == 0 || v == 1) ? v : -1;
  }
}

// "Send call to Mobile Phone" menu: data after the last ':', GCID between the soft-key
// prefix and the second-to-last ':'. Anything else stays at the starting values.
void decodeMenu(xmlNode* root, yoxa_message& msg) {
  static const std::string kPrefix = "UserCallDataSoftKey:Exit:0:0:";
  xmlNode* item = firstChildElement(root, "MenuItem");
  if (item == nullptr) return;
  std::string name = textOf(firstChildElement(item, "Name"));
  std::string url = textOf(firstChildElement(item, "URL"));
  if (name != "Send call to Mobile Phone" || url.empty()) return;
  size_t last = url.rfind(':');
  // With last at 0, last - 1 would wrap to npos and the next search would cover the whole text.
  if (last == std::string::npos || last == 0) return;
  size_t secondLast = url.rfind(':', last - 1);
  size_t prefix = url.find(kPrefix);
  if (secondLast == std::string::npos || prefix == std::string::npos) return;
  // For UserCallDataSoftKey:Exit:0:0:123:0:5 the prefix is 29 characters long, so gcidStart is 29.
  // The last two colons are at 32 and 34, which gives the GCID text 123 and the data 5.
  size_t gcidStart = prefix + kPrefix.size();
  // With a single field after the prefix, the second-to-last colon is the prefix's own last
  // character. There is no GCID then, and the length computed below would wrap around.
  if (secondLast < gcidStart) return;
  int data = 0;
  int gcid = 0;
  std::string gcidText = url.substr(gcidStart, secondLast - gcidStart);
  // Both numbers are read before msg is touched, so a bad one leaves no half-filled message. The
  // GCID text may hold further fields, as in 123:77, because leadingInt stops at the colon.
  if (!leadingInt(url.c_str() + last + 1, data) || !leadingInt(gcidText.c_str(), gcid)) return;
  msg.messageType = EXECUTE;
  msg.type = MOBILITY;
  // This path bypasses dataFor, so a menu can carry any int, while MOBILITY in an ordinary item is
  // limited to 0 or 1.
  msg.data = data;
  msg.gcid = gcid;
}

yoxa_item itemIf(const yoxa_message& msg, int wanted) {
  yoxa_item item;
  if (msg.messageType == wanted) {
    item.type = msg.type;
    item.data = msg.data;
    item.gcid = msg.gcid;
  }
  return item;
}

}  // namespace

yoxa_type YoxaParser::getType(const std::string& url) {
  for (int i = 0; i < YoxaTypeStringMappingsCount; ++i)
    if (url == YoxaTypeStringMappings[i].url) return YoxaTypeStringMappings[i].type;
  return UNKNOWN;
}

std::string YoxaParser::getTypeAsString(yoxa_type type) {
  for (int i = 0; i < YoxaTypeStringMappingsCount; ++i)
    if (YoxaTypeStringMappings[i].type == type) return YoxaTypeStringMappings[i].url;
  logError(std::string("yoxa_type ") + toString(type) + " does not have a mapping.");
  return "ECC:Unknown";
}

// EXECUTE with AUDIO_MUTE, 1 and 42 gives an ExecuteItem with Data 1, GCID 42 and URL
// ECC:AudioMute. The data is not checked here, but dataFor applies on decoding: VIDEO_MUTE with 3
// is written as 3 and reads back as -1.
std::string YoxaParser::encodeYoxaMessage(yoxa_message_type messageType, yoxa_type type,
                                          int data, int gcid) {
  const std::string k = keyword(messageType);
  std::string msg;
  msg += "<KestravaIPPhone" + k + ">";
  msg += "<" + k + "Item Status=\"0\" Data=\"" + std::to_string(data) + "\" GCID=\"" +
         std::to_string(gcid) + "\" URL=\"" + getTypeAsString(type) + "\"/>";
  msg += "</KestravaIPPhone" + k + ">";
  if (NUVLog_isDebugEnabled(logger())) {
    NUV_LOG(logger(), NUVLogLevel_Debug,
            "Encode Message: type(" + k + "), data(" + std::to_string(data) + "), yoxa_type(" +
                toString(type) + "), message= \"" + msg + "\"");
  }
  return msg;
}

std::string YoxaParser::encodeYoxaRequest(yoxa_type type, int data, int gcid) {
  return encodeYoxaMessage(EXECUTE, type, data, gcid);
}

std::string YoxaParser::encodeYoxaResponse(yoxa_type type, int data, int gcid) {
  return encodeYoxaMessage(RESPONSE, type, data, gcid);
}

std::string YoxaParser::encodeYoxaEvent(yoxa_type type, int data, int gcid) {
  return encodeYoxaMessage(EVENT, type, data, gcid);
}

yoxa_message YoxaParser::decodeYoxaMessage(const std::string& text) {
  yoxa_message msg;
  if (NUVLog_isDebugEnabled(logger()))
    NUV_LOG(logger(), NUVLogLevel_Debug, "yoxaMsg=\"" + text + "\"");

  // Yoxa messages are a few hundred bytes; anything far larger is not one of them.
  if (text.size() > kMaxMessageBytes) {
    logError("yoxa message too long (" + std::to_string(text.size()) + " bytes)");
    return msg;
  }
  // libxml2's first initialisation is not thread-safe; the codec runs on several threads.
  static std::once_flag xmlReady;
  std::call_once(xmlReady, [] { xmlInitParser(); });
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (ctxt == nullptr) {
    logError("xmlParseDoc() returned NULL.");
    return msg;
  }
  // No DTD loading, no entity substitution, no network; errors go to our log, not stderr.
  std::unique_ptr<xmlDoc, DocFree> doc(
      xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc) {
    // The error belongs to the context, so it has to be logged before the context is freed.
    const xmlError* err = xmlCtxtGetLastError(ctxt);
    if (err != nullptr && err->message != nullptr)
      NUV_LOGF(logger(), NUVLogLevel_Error, "libxml2: %s", err->message);
    xmlFreeParserCtxt(ctxt);
    logError("xmlParseDoc() returned NULL.");
    return msg;
  }
  // The document outlives its context. It must itself live until the return, because root and item
  // point into it.
  xmlFreeParserCtxt(ctxt);

  xmlNode* root = xmlDocGetRootElement(doc.get());
  if (root == nullptr) {
    logError("xmlDocGetRootElement() returned NULL.");
    return msg;
  }
  if (root->name == nullptr) {
    logError("rootNode is NULL");
    return msg;
  }
  const std::string rootName = reinterpret_cast<const char*>(root->name);
  const char* childName = nullptr;
  if (rootName == "KestravaIPPhoneExecute") {
    msg.messageType = EXECUTE;
    childName = "ExecuteItem";
  } else if (rootName == "KestravaIPPhoneResponse") {
    msg.messageType = RESPONSE;
    childName = "ResponseItem";
  } else if (rootName == "KestravaIPPhoneEvent") {
    msg.messageType = EVENT;
    childName = "EventItem";
  } else if (rootName == "KestravaIPPhoneMenu") {
    decodeMenu(root, msg);
    return msg;
  } else {
    logError("invalid rootNode : \"" + rootName + "\"");
    return msg;
  }

  xmlNode* item = firstChildElement(root, childName);
  if (item == nullptr) {
    logError("Expected a valid child");
    return msg;
  }
  // xmlGetProp returns an allocated copy, or null when the attribute is absent. All three
  // attributes must be present before type, data or gcid is set.
  XmlText url(xmlGetProp(item, BAD_CAST "URL"));
  if (!url) {
    logError("Expected a URL attribute");
    return msg;
  }
  XmlText data(xmlGetProp(item, BAD_CAST "Data"));
  if (!data) {
    logError("Expected a Data attribute");
    return msg;
  }
  XmlText gcid(xmlGetProp(item, BAD_CAST "GCID"));
  if (!gcid) {
    logError("Expected a GCID attribute");
    return msg;
  }
  // The type comes first because dataFor depends on it. ECC:VideoDirection with Data 3 and GCID 42
  // gives VIDEO_DIRECTION, 3 and 42; with Data 9, or a text without a number, data is -1.
  msg.type = getType(reinterpret_cast<const char*>(url.get()));
  int v = 0;
  if (leadingInt(reinterpret_cast<const char*>(data.get()), v)) msg.data = dataFor(msg.type, v);
  if (leadingInt(reinterpret_cast<const char*>(gcid.get()), v)) msg.gcid = v;
  return msg;
}

yoxa_item YoxaParser::decodeYoxaRequest(const std::string& text) {
  return itemIf(decodeYoxaMessage(text), EXECUTE);
}

yoxa_item YoxaParser::decodeYoxaResponse(const std::string& text) {
  return itemIf(decodeYoxaMessage(text), RESPONSE);
}

yoxa_item YoxaParser::decodeYoxaEvent(const std::string& text) {
  return itemIf(decodeYoxaMessage(text), EVENT);
}

}  // namespace yoxa
}  // namespace ecc
}  // namespace nuv
