#pragma once
// Yoxa: the phone services interface's small XML messages that coordinate video and
// presentation sharing between a phone and its controlling client.
//
// Wire format (one element, no XML declaration, no whitespace):
//   <KestravaIPPhone{K}><{K}Item Status="0" Data="{int}" GCID="{int}" URL="{url}"/></KestravaIPPhone{K}>
// where K is "Execute" (request), "Response" or "Event", and URL is the type's text from
// the table below ("ECC:AudioMute", ...). Only integers and fixed texts are written, so no
// escaping is needed. A request can also arrive as a phone menu:
//   <KestravaIPPhoneMenu><MenuItem><Name>Send call to Mobile Phone</Name>
//     <URL>...UserCallDataSoftKey:Exit:0:0:{gcid}:...:{data}</URL></MenuItem></KestravaIPPhoneMenu>
//
// All operations are static and stateless. Malformed input gives the starting values
// ({0, 0, -1, -1} / {0, -1, -1}) and an error on "nuv.ecc"; nothing throws. The parser loads
// no DTD, substitutes no entities and reads nothing from the network.

#include <string>

namespace nuv {
namespace ecc {
namespace yoxa {

enum yoxa_message_type {
  NO_MESSAGE = 0,
  EXECUTE = 1,   // a request
  RESPONSE = 2,
  EVENT = 3,
};

enum yoxa_type {
  UNKNOWN = 0,
  AUDIO_MUTE = 1,
  VIDEO_MUTE = 2,
  VIDEO_DIRECTION = 3,
  UPDATE_VIDEO_CAPABILITY = 4,
  VIDEO_AVAIL_EVENT = 5,
  VIDEO_OFFERED_EVENT = 6,
  SET_DEFAULT_VIDEO_PREFERENCE = 7,
  SET_VIDEO_POLICY = 8,
  BFCP_REQUEST_SHARE = 9,
  BFCP_RELEASE_SHARE = 10,
  BFCP_SHARE_GRANTED = 11,
  BFCP_SHARE_RELEASED = 12,
  BFCP_SHARE_DENIED = 13,
  BFCP_SHARE_ASSIGNED = 14,
  BFCP_SHARE_ERROR = 15,
  BFCP_SHARE_STATE = 16,
  MOBILITY = 20,
  VIDEO_RESOLUTION_EVENT = 30,
  VIDEO_RESOLUTION_QUERY = 31,
  VIDEO_RESOLUTION_EVENT_LOCAL = 32,
  VIDEO_RESOLUTION_QUERY_LOCAL = 33,
};

struct yoxa_message {
  int messageType = NO_MESSAGE;  // yoxa_message_type
  yoxa_type type = UNKNOWN;
  int data = -1;
  int gcid = -1;
};

struct yoxa_item {
  yoxa_type type = UNKNOWN;
  int data = -1;
  int gcid = -1;
};

/// One row of the URL table.
struct YoxaTypeStringMapping {
  yoxa_type type;
  const char* url;
};

/// The 22 rows {type, URL text}, searched from the first.
extern const YoxaTypeStringMapping YoxaTypeStringMappings[];
extern const int YoxaTypeStringMappingsCount;

class YoxaParser {
 public:
  static std::string encodeYoxaMessage(yoxa_message_type messageType, yoxa_type type, int data,
                                       int gcid);
  static std::string encodeYoxaRequest(yoxa_type type, int data, int gcid);
  static std::string encodeYoxaResponse(yoxa_type type, int data, int gcid);
  static std::string encodeYoxaEvent(yoxa_type type, int data, int gcid);

  static yoxa_message decodeYoxaMessage(const std::string& text);
  /// The item of a message of that kind; the starting values for any other message.
  static yoxa_item decodeYoxaRequest(const std::string& text);
  static yoxa_item decodeYoxaResponse(const std::string& text);
  static yoxa_item decodeYoxaEvent(const std::string& text);

  /// The type whose URL text equals `url` exactly; UNKNOWN when none.
  static yoxa_type getType(const std::string& url);
  /// The URL text of the type; "ECC:Unknown" (and an error) when it has no row.
  static std::string getTypeAsString(yoxa_type type);
};

}  // namespace yoxa
}  // namespace ecc
}  // namespace nuv
