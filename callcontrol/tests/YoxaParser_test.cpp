/*
 * Tests the encoding and decoding of small XML messages that carry a type, a data value and a call
 * number called GCID. The type travels as URL text looked up in a table, and the root element
 * decides whether a message is a request, a response or an event. Decoding starts from UNKNOWN, -1
 * and -1 and keeps those values when a message cannot be used, so most failure cases check for
 * them together with the logged error. Two helpers build the input text.
 */
#include "callcontrol/src/utilities/YoxaParser.h"

#include <gtest/gtest.h>

#include "callcontrol/tests/fakes/LogCapture.h"

using namespace nuv::ecc::yoxa;

namespace {

// The type is a plain number rather than the parser's enum, so a renumbered enum value makes the
// comparison fail.
struct TypeRow {
  int type;
  const char* url;
};

// Every yoxa_type with its URL text, in table order.
const TypeRow kTypeTable[] = {
    {0, "ECC:Unknown"},
    {1, "ECC:AudioMute"},
    {2, "ECC:VideoMute"},
    {3, "ECC:VideoDirection"},
    {4, "ECC:UpdateVideoCapability"},
    {5, "ECC:VideoAvailEvent"},
    {6, "ECC:VideoOfferedEvent"},
    {7, "ECC:SetDefaultVideoPreference"},
    {8, "ECC:SetVideoPolicy"},
    {9, "ECC:RequestShare"},
    {10, "ECC:ReleaseShare"},
    {11, "ECC:ShareGranted"},
    {12, "ECC:ShareReleased"},
    {13, "ECC:ShareDenied"},
    {14, "ECC:ShareAssigned"},
    {15, "ECC:ShareError"},
    {16, "ECC:ShareState"},
    {20, "ECC:Mobility"},
    {30, "ECC:VideoResolutionEvent"},
    {31, "ECC:VideoResolutionQuery"},
    {32, "ECC:VideoResolutionEventLocal"},
    {33, "ECC:VideoResolutionQueryLocal"},
};

TEST(YoxaParserTest, TypeTableMapsBothWays) {
  // Rows 0 to 16 make 17, and 20 and 30 to 33 add five, which gives 22. A new type needs a row
  // above and a new count here.
  ASSERT_EQ(22, YoxaTypeStringMappingsCount);
  // Walks the parser's own table in step with the expected one, so the order of rows is checked as
  // well as their content.
  int row = 0;
  for (const auto& t : kTypeTable) {
    SCOPED_TRACE(t.url);
    EXPECT_EQ(t.type, YoxaTypeStringMappings[row].type);
    EXPECT_STREQ(t.url, YoxaTypeStringMappings[row].url);
    EXPECT_EQ(t.type, YoxaParser::getType(t.url));
    EXPECT_EQ(t.url, YoxaParser::getTypeAsString(static_cast<yoxa_type>(t.type)));
    ++row;
  }
  // The lookup is case sensitive: "ECC:AudioMute" is known, this spelling is not.
  EXPECT_EQ(UNKNOWN, YoxaParser::getType("ECC:audiomute"));
  EXPECT_EQ(UNKNOWN, YoxaParser::getType(""));
}

TEST(YoxaParserTest, EveryTypeRoundTripsInEveryMessageKind) {
  for (const auto& t : kTypeTable) {
    SCOPED_TRACE(t.url);
    auto type = static_cast<yoxa_type>(t.type);
    // Data stays at 0 or 1 in this test because the accepted range depends on the type, and these
    // two values come through unchanged for all of them.
    yoxa_item req = YoxaParser::decodeYoxaRequest(YoxaParser::encodeYoxaRequest(type, 1, 42));
    EXPECT_EQ(type, req.type);
    EXPECT_EQ(1, req.data);
    EXPECT_EQ(42, req.gcid);
    yoxa_item rsp = YoxaParser::decodeYoxaResponse(YoxaParser::encodeYoxaResponse(type, 0, 7));
    EXPECT_EQ(type, rsp.type);
    EXPECT_EQ(0, rsp.data);
    yoxa_item evt = YoxaParser::decodeYoxaEvent(YoxaParser::encodeYoxaEvent(type, 1, -1));
    EXPECT_EQ(type, evt.type);
    EXPECT_EQ(-1, evt.gcid);
  }
}

// Compares whole strings, so the order of the attributes, the quoting and the fixed Status of 0
// are all part of what is checked. Negative numbers are written as they are.
TEST(YoxaParserTest, EncodesExactLayout) {
  EXPECT_EQ(
      "<KestravaIPPhoneExecute><ExecuteItem Status=\"0\" Data=\"1\" GCID=\"-1\" "
      "URL=\"ECC:AudioMute\"/></KestravaIPPhoneExecute>",
      YoxaParser::encodeYoxaRequest(AUDIO_MUTE, 1, -1));
  EXPECT_EQ(
      "<KestravaIPPhoneEvent><EventItem Status=\"0\" Data=\"-5\" GCID=\"12345\" "
      "URL=\"ECC:ShareState\"/></KestravaIPPhoneEvent>",
      YoxaParser::encodeYoxaEvent(BFCP_SHARE_STATE, -5, 12345));
  EXPECT_EQ(
      "<KestravaIPPhoneResponse><ResponseItem Status=\"0\" Data=\"0\" GCID=\"3\" "
      "URL=\"ECC:VideoMute\"/></KestravaIPPhoneResponse>",
      YoxaParser::encodeYoxaResponse(VIDEO_MUTE, 0, 3));
}

TEST(YoxaParserTest, TypeWithoutRowIsSentAsUnknown) {
  LogCapture log;
  // The value 17 falls in the gap between 16 and 20, so no row matches. The message is still
  // built, with the text of type 0 in its URL.
  std::string msg = YoxaParser::encodeYoxaRequest(static_cast<yoxa_type>(17), 1, 1);
  EXPECT_NE(std::string::npos, msg.find("URL=\"ECC:Unknown\""));
  EXPECT_TRUE(log.contains("yoxa_type UNKNOWN does not have a mapping.", NUVLogLevel_Error));
}

// Builds a message of the given kind: "Execute" gives a KestravaIPPhoneExecute root around an
// ExecuteItem. The values are inserted without XML escaping, and data is text so that tests can
// pass things that are not numbers.
std::string item(const char* kind, const std::string& data, const std::string& url,
                 const std::string& gcid = "5") {
  std::string k(kind);
  return "<KestravaIPPhone" + k + "><" + k + "Item Status=\"0\" Data=\"" + data + "\" GCID=\"" +
         gcid + "\" URL=\"" + url + "\"/></KestravaIPPhone" + k + ">";
}

struct DataCase {
  const char* url;
  const char* data;
  int expected;
};

// Some types limit Data to a range and turn anything else into -1: AudioMute keeps 0 and 1 but not
// 3, and VideoDirection keeps 4 but not 7. Others take any integer, such as -9 for ShareGranted.
// There "12xyz" is read up to the first non-digit and gives 12, while 99999999999 does not fit an
// int and gives -1.
TEST(YoxaParserTest, DataRangeDependsOnType) {
  const DataCase cases[] = {
      {"ECC:AudioMute", "3", -1},           {"ECC:AudioMute", "1", 1},
      {"ECC:AudioMute", "0", 0},            {"ECC:VideoDirection", "3", 3},
      {"ECC:VideoDirection", "4", 4},       {"ECC:VideoDirection", "7", -1},
      {"ECC:VideoDirection", "-1", -1},     {"ECC:UpdateVideoCapability", "2", 2},
      {"ECC:VideoAvailEvent", "4", 4},      {"ECC:SetDefaultVideoPreference", "3", 3},
      {"ECC:ShareState", "3", 3},           {"ECC:ShareGranted", "-9", -9},
      {"ECC:VideoResolutionEvent", "7", 7}, {"ECC:VideoResolutionEventLocal", "720", 720},
      {"ECC:VideoResolutionQuery", "7", -1}, {"ECC:RequestShare", "abc", -1},
      {"ECC:RequestShare", "12xyz", -1},    {"ECC:ShareError", "12xyz", 12},
      {"ECC:ShareError", "99999999999", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.url << " Data=" << c.data);
    EXPECT_EQ(c.expected, YoxaParser::decodeYoxaRequest(item("Execute", c.data, c.url)).data);
  }
}

TEST(YoxaParserTest, ShareRequestsDecode) {
  EXPECT_EQ(BFCP_REQUEST_SHARE,
            YoxaParser::decodeYoxaRequest(item("Execute", "1", "ECC:RequestShare")).type);
  EXPECT_EQ(BFCP_RELEASE_SHARE,
            YoxaParser::decodeYoxaRequest(item("Execute", "1", "ECC:ReleaseShare")).type);
}

TEST(YoxaParserTest, WrongKindGivesStartingValues) {
  // The message is well formed, but it is an event handed to the request decoder, so none of its
  // values are taken over.
  yoxa_item got = YoxaParser::decodeYoxaRequest(YoxaParser::encodeYoxaEvent(AUDIO_MUTE, 1, 9));
  EXPECT_EQ(UNKNOWN, got.type);
  EXPECT_EQ(-1, got.data);
  EXPECT_EQ(-1, got.gcid);
}

// The expected message type is 0 when the root is not recognised, 1 for a request and 3 for an
// event. The last field is a piece of the error text that must be logged.
struct MalformedCase {
  const char* name;
  std::string text;
  int messageType;
  const char* logged;
};

// The root is judged before its item, so a bad item still leaves message type 1 or 3 while type,
// data and GCID keep their starting values. Cutting the text to 40 characters ends it inside the
// Status attribute, which makes it invalid XML. The external entity case must fail to parse as a
// whole instead of bringing file content into Data.
TEST(YoxaParserTest, MalformedMessagesKeepStartingValues) {
  const MalformedCase cases[] = {
      {"not xml", "this is not xml", 0, "xmlParseDoc() returned NULL."},
      {"empty", "", 0, "xmlParseDoc() returned NULL."},
      {"truncated", item("Execute", "1", "ECC:AudioMute").substr(0, 40), 0,
       "xmlParseDoc() returned NULL."},
      {"foreign root", "<Other/>", 0, "invalid rootNode : \"Other\""},
      {"no item", "<KestravaIPPhoneExecute/>", 1, "Expected a valid child"},
      {"item of other kind",
       "<KestravaIPPhoneExecute><EventItem Data=\"1\" GCID=\"1\" URL=\"ECC:AudioMute\"/>"
       "</KestravaIPPhoneExecute>",
       1, "Expected a valid child"},
      {"no URL", "<KestravaIPPhoneEvent><EventItem Data=\"1\" GCID=\"1\"/></KestravaIPPhoneEvent>",
       3, "Expected a URL attribute"},
      {"no Data",
       "<KestravaIPPhoneEvent><EventItem GCID=\"1\" URL=\"ECC:AudioMute\"/></KestravaIPPhoneEvent>",
       3, "Expected a Data attribute"},
      {"no GCID",
       "<KestravaIPPhoneEvent><EventItem Data=\"1\" URL=\"ECC:AudioMute\"/></KestravaIPPhoneEvent>",
       3, "Expected a GCID attribute"},
      {"external entity",
       "<!DOCTYPE KestravaIPPhoneEvent [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
       "<KestravaIPPhoneEvent><EventItem Data=\"&x;\" GCID=\"1\" URL=\"ECC:AudioMute\"/>"
       "</KestravaIPPhoneEvent>",
       0, "xmlParseDoc() returned NULL."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case keeps an error logged by an earlier case from satisfying this
    // one.
    LogCapture log;
    yoxa_message msg = YoxaParser::decodeYoxaMessage(c.text);
    EXPECT_EQ(c.messageType, msg.messageType);
    EXPECT_EQ(UNKNOWN, msg.type);
    EXPECT_EQ(-1, msg.data);
    EXPECT_EQ(-1, msg.gcid);
    EXPECT_TRUE(log.contains(c.logged, NUVLogLevel_Error)) << c.logged;
  }
}

// A GCID that is present but not a number costs only that field; type and data are still decoded.
// Without the attribute, none of the three would be set.
TEST(YoxaParserTest, UnparsableGcidIsMinusOne) {
  yoxa_item got = YoxaParser::decodeYoxaEvent(item("Event", "1", "ECC:VideoMute", "none"));
  EXPECT_EQ(VIDEO_MUTE, got.type);
  EXPECT_EQ(1, got.data);
  EXPECT_EQ(-1, got.gcid);
}

// Builds a menu with a single item, the other message form that decodeYoxaMessage accepts. Name
// and URL are inserted without escaping.
std::string menu(const std::string& name, const std::string& url) {
  return "<KestravaIPPhoneMenu><Title>x</Title><MenuItem><Name>" + name + "</Name><URL>" + url +
         "</URL></MenuItem></KestravaIPPhoneMenu>";
}

struct MenuCase {
  const char* name;
  std::string text;
  int messageType, type, data, gcid;
};

// A menu counts as a mobility request only if the item has the expected name and its URL is a soft
// key with enough numeric fields. In "UserCallDataSoftKey:Exit:0:0:4711:abc:2", split at the
// colons, the fifth field gives GCID 4711 and the seventh gives data 2; the text in the sixth does
// no harm. The result has type 20, the value of ECC:Mobility, and message type 1 like an ordinary
// request. In the other cases all four values stay at their start.
TEST(YoxaParserTest, MobilityMenuItem) {
  const MenuCase cases[] = {
      {"send to mobile",
       menu("Send call to Mobile Phone", "UserCallDataSoftKey:Exit:0:0:4711:abc:2"), 1, 20, 2,
       4711},
      {"other item", menu("Something else", "UserCallDataSoftKey:Exit:0:0:4711:abc:2"), 0, 0, -1,
       -1},
      {"empty url", menu("Send call to Mobile Phone", ""), 0, 0, -1, -1},
      {"no soft key", menu("Send call to Mobile Phone", "Foo:1:2:3"), 0, 0, -1, -1},
      {"too few colons", menu("Send call to Mobile Phone", "UserCallDataSoftKey:Exit:0:0:"), 0,
       0, -1, -1},
      {"not numbers",
       menu("Send call to Mobile Phone", "UserCallDataSoftKey:Exit:0:0:abc:def:ghi"), 0, 0, -1,
       -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    yoxa_message msg = YoxaParser::decodeYoxaMessage(c.text);
    EXPECT_EQ(c.messageType, msg.messageType);
    EXPECT_EQ(c.type, msg.type);
    EXPECT_EQ(c.data, msg.data);
    EXPECT_EQ(c.gcid, msg.gcid);
  }
}

}  // namespace
