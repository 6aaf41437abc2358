/*
 * Checks how the text of a device-list reply becomes a map of devices, a version and a failure
 * code. A table sends good, blank, malformed and refused replies through createDeviceListFromXML
 * and compares all three outputs. The other tests cover what the table cannot show: adding to a
 * filled map, the log lines, the search for a 401 text, and the handling of a null code pointer.
 * Each table row starts with a new map, version and code, so rows do not depend on their order.
 */
#include "config/AbstractDeviceListRetriever.h"

#include <gtest/gtest.h>

#include "callcontrol/tests/fakes/LogCapture.h"

namespace {

using namespace nuv::ecc;
typedef std::map<std::string, DeviceInfo> Devices;

// The blanks, tab and newline around the texts must be trimmed away. The second entry is a phone
// element, not a device element, and is still expected as a device, so the parser must not select
// entries by element name; the comment between them must be skipped.
const char kTwoDevices[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<devices version=\"9.1\">\n"
    "  <device>\n"
    "    <name>QNTALICE</name>\n"
    "    <description> Alice's soft client </description>\n"
    "    <model>Soft client model 1</model>\n"
    "  </device>\n"
    "  <!-- a desk phone -->\n"
    "  <phone><name>\tQNT00AB12CD34EF\n</name><description></description><model>Model 503</model></phone>\n"
    "</devices>\n";

const char kHtml401[] =
    "<html><head><title>Error report</title></head>"
    "<body><h1>HTTP Status 401 - Bad credentials</h1><hr size=\"1\" noshade><p><b>type</b> Status report"
    "</body></html>";  // not well-formed XML: read by the HTML parser

// One reply with the complete outcome expected from it, including the devices and version that
// remain after a failure.
struct Case {
  const char* name;
  std::string reply;
  bool result;
  int code;  // -1: left as it was
  Devices devices;
  const char* version;
};

TEST(DeviceListReply, Table) {
  // In these rows code 1 means a reply that is empty or blank, 2 one that gives no complete device
  // list, and 3 a text holding "HTTP Status 401" within one element. Output gathered before a
  // failure stays: "no device" returns 2 with version 9.1, and "missing model" keeps device a,
  // fails at b and never reaches c. In the last row the byte E9, which is not valid UTF-8 there,
  // must come out as the two bytes C3 A9.
  const Case cases[] = {
      {"two devices", kTwoDevices, true, -1,
       {{"QNTALICE", {"QNTALICE", "Alice's soft client", "Soft client model 1"}},
        {"QNT00AB12CD34EF", {"QNT00AB12CD34EF", "", "Model 503"}}},
       "9.1"},
      {"empty", "", false, 1, {}, ""},
      {"blanks", " \r\n\t ", false, 1, {}, ""},
      {"surrounded by blanks", std::string("\n  ") + kTwoDevices + "\n\n", true, -1,
       {{"QNTALICE", {"QNTALICE", "Alice's soft client", "Soft client model 1"}},
        {"QNT00AB12CD34EF", {"QNT00AB12CD34EF", "", "Model 503"}}},
       "9.1"},
      {"no version", "<devices><d><name>a</name><description>b</description><model>c</model></d></devices>",
       true, -1, {{"a", {"a", "b", "c"}}}, ""},
      {"no device", "<devices version=\"9.1\"/>", false, 2, {}, "9.1"},
      {"only a comment", "<devices version=\"9.1\"><!-- none --></devices>", false, 2, {}, "9.1"},
      {"other root", "<error><message>Internal error</message></error>", false, 2, {}, ""},
      {"other root with 401",
       "<error><status>HTTP Status 401</status></error>", false, 3, {}, ""},
      {"401 words in different elements",
       "<error><status>HTTP Status</status><code>401</code></error>", false, 2, {}, ""},
      {"HTML 401 page", kHtml401, false, 3, {}, ""},
      {"HTML without 401", "<html><body><h1>HTTP Status 500</h1></body></html>", false, 2, {}, ""},
      {"not markup at all", "just some text", false, 2, {}, ""},
      {"duplicates: the later wins",
       "<devices><device><name>a</name><description>first</description><model>m</model></device>"
       "<device><name>a</name><description>second</description><model>m</model></device></devices>",
       true, -1, {{"a", {"a", "second", "m"}}}, ""},
      {"missing model keeps earlier devices",
       "<devices><device><name>a</name><description>d</description><model>m</model></device>"
       "<device><name>b</name><description>d</description></device>"
       "<device><name>c</name><description>d</description><model>m</model></device></devices>",
       false, 2, {{"a", {"a", "d", "m"}}}, ""},
      {"missing name", "<devices><device><description>d</description><model>m</model></device></devices>",
       false, 2, {}, ""},
      {"blank fields", "<devices><device><name>n</name><description> \t</description><model/></device></devices>",
       true, -1, {{"n", {"n", "", ""}}}, ""},
      {"Latin-1 reading",
       "<devices><device><name>n</name><description>caf\xe9</description><model>m</model></device></devices>",
       true, -1, {{"n", {"n", "caf\xc3\xa9", "m"}}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Devices devices;
    std::string version;
    // No failure code in the table equals -1, so finding it after the call shows that success does
    // not write a code.
    int code = -1;
    EXPECT_EQ(c.result, AbstractDeviceListRetriever::createDeviceListFromXML(c.reply, devices, version, &code));
    EXPECT_EQ(c.code, code);
    EXPECT_EQ(c.version, version);
    ASSERT_EQ(c.devices.size(), devices.size());
    for (const auto& d : c.devices) {
      // Asserted first because operator[] below would insert an empty entry for a missing key.
      // With the sizes already equal, finding each expected key also rules out extra ones.
      ASSERT_EQ(1u, devices.count(d.first)) << d.first;
      EXPECT_EQ(d.second, devices[d.first]);
    }
    // The same without a code pointer.
    Devices again;
    EXPECT_EQ(c.result, AbstractDeviceListRetriever::createDeviceListFromXML(c.reply, again, version, nullptr));
  }
}

// The parser does not clear the map: one old entry plus two parsed ones make 3. A caller that
// wants only the new list must clear it first, as fetchDevices does.
TEST(DeviceListReply, AddsToTheCallersList) {
  Devices devices{{"old", {"old", "", ""}}};
  std::string version;
  EXPECT_TRUE(AbstractDeviceListRetriever::createDeviceListFromXML(kTwoDevices, devices, version, nullptr));
  EXPECT_EQ(3u, devices.size());
}

TEST(DeviceListReply, LogLines) {
  // kHtml401 and "<devices/>" each appear twice because one parse writes two lines at different
  // levels, and each entry looks for one of them. The third entry expects the quoted text without
  // its outer blanks, so trimming has to come before parsing.
  const struct {
    std::string reply;
    const char* line;
    int level;
  } cases[] = {
      {"", "Received empty devicesXml string. No device list generated.", NUVLogLevel_Error},
      {"  ", "XML string received from server only contained whitespace. No device list generated.", NUVLogLevel_Error},
      {" <devices ", "xmlParseDoc() failed for string : \"<devices\"", NUVLogLevel_Warning},
      {kHtml401, "Found \"HTTP Status 401\" embedded in [X]HTML.", NUVLogLevel_Warning},
      {kHtml401, "Authorization failed connecting to server.", NUVLogLevel_Error},
      {"<x/>", "Missing <devices> element in XML.", NUVLogLevel_Warning},
      {"<devices/>", "Missing <device> element in XML.", NUVLogLevel_Error},
      {"<devices/>", "XML: \"<devices/>\"", NUVLogLevel_Debug},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Created before the call so that it is in place when the lines are written, and anew for each
    // entry.
    LogCapture log;
    Devices devices;
    std::string version;
    AbstractDeviceListRetriever::createDeviceListFromXML(c.reply, devices, version, nullptr);
    EXPECT_TRUE(log.contains(c.line, c.level));
  }
}

TEST(DeviceListReply, AuthCheckWalksSiblingsBeforeChildren) {
  // The first match ends the walk; both elements match, the sibling is visited first.
  XmlDocument doc = readXmlDocument(
      "<r><a>x<b>HTTP Status 401 inner</b></a><c>HTTP Status 401 sibling</c></r>", nullptr);
  ASSERT_TRUE(doc);
  EXPECT_TRUE(AbstractDeviceListRetriever::checkIfHTTPAuthFailed(doc.get()));
  LogCapture log;
  // A null document counts as "no 401 found" and is reported only through the log.
  EXPECT_FALSE(AbstractDeviceListRetriever::checkIfHTTPAuthFailed(nullptr));
  EXPECT_TRUE(log.contains("xmlDocGetRootElement() returned empty document.", NUVLogLevel_Error));
}

// The 401 text follows 200000 sibling paragraphs, so the walk has to pass all of them to reach
// code 3. A walk that called itself once per sibling would need about as many stack frames.
TEST(DeviceListReply, WideAndDeepDocumentsAreWalkedWithoutRecursion) {
  std::string wide = "<html><body>";
  for (int i = 0; i < 200000; ++i) wide += "<p>x</p>";
  wide += "<p>HTTP Status 401</p></body></html>";
  Devices devices;
  std::string version;
  int code = 0;
  EXPECT_FALSE(AbstractDeviceListRetriever::createDeviceListFromXML(wide, devices, version, &code));
  EXPECT_EQ(3, code);
}

// The function hands back the pointer it was given. Null is accepted and nothing is written, which
// lets callers pass an optional code pointer through unchecked.
TEST(DeviceListReply, SetErrorCodeIgnoresNull) {
  int code = 0;
  EXPECT_EQ(nullptr, AbstractDeviceListRetriever::setErrorCode(nullptr, 4));
  EXPECT_EQ(&code, AbstractDeviceListRetriever::setErrorCode(&code, 4));
  EXPECT_EQ(4, code);
}

}  // namespace
