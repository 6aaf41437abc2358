// CC message builders for digits and dial strings, and the message dump of the debug log.

#include "sipstack/gsm/cc_msg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sipstack/common/strlib.h"
#include "sipstack/sipstack/tests/fakes/cc_driver.h"

using siptest::CcDriver;
using siptest::CcEvent;

// Each digit gets a fresh driver, so the poll count of 1 and events()[0] belong to that digit
// alone. The digit travels as its character code: '1' comes back as 49, not as the number 1, and
// '*', '#' and 'A' go the same way.
TEST(CcDigitBegin, CarriesTheDigitToCallControl) {
  const int digits[] = {'1', '9', '*', '#', 'A'};
  for (int digit : digits) {
    SCOPED_TRACE(digit);
    CcDriver driver;
    EXPECT_EQ(cc_int_digit_begin(CC_SRC_SIP, CC_SRC_GSM, 7, 2, digit), 0);
    ASSERT_EQ(driver.poll(), 1u);
    const CcEvent& event = driver.events()[0];
    EXPECT_EQ(event.msg_id, static_cast<uint32_t>(CC_MSG_DIGIT_BEGIN));
    EXPECT_EQ(event.call_id, 7);
    EXPECT_EQ(event.line, 2);
    EXPECT_EQ(event.digit, static_cast<uint32_t>(digit));
  }
}

TEST(CcDialstring, CarriesTheDialStringOrRefusesIt) {
  // The limit includes the terminator: CC_MAX_DIALSTRING_LEN - 1 fives still go out, one more is
  // refused. A global call id that is too long is treated differently, being cut to 128 characters
  // while the message is still sent. The strings are named variables because the table keeps only
  // their c_str() pointers.
  const std::string longest(CC_MAX_DIALSTRING_LEN - 1, '5');
  const std::string too_long(CC_MAX_DIALSTRING_LEN, '5');
  const std::string long_gci(200, 'g');
  struct Case {
    const char* name;
    const char* dialstring;
    const char* gci;
    uint32_t monitor_mode;
    uint32_t type;
    bool sent;
    std::string expected_gci;
  } const cases[] = {
      {"directory number", "1001", "gci-0007", 1, CC_DIALED_TYPE_DN, true, "gci-0007"},
      {"uri without global call id", "sip:service@192.0.2.1", nullptr, 0, CC_DIALED_TYPE_URI, true, ""},
      {"service number", "*72", "", 2, CC_DIALED_TYPE_SERVICE_DN, true, ""},
      {"longest dial string", longest.c_str(), nullptr, 0, CC_DIALED_TYPE_NONE, true, ""},
      {"global call id cut to 128", "1001", long_gci.c_str(), 0, CC_DIALED_TYPE_DN, true, long_gci.substr(0, 128)},
      {"dial string too long", too_long.c_str(), nullptr, 0, CC_DIALED_TYPE_DN, false, ""},
      {"no dial string", nullptr, "gci", 0, CC_DIALED_TYPE_DN, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CcDriver driver;
    EXPECT_EQ(cc_int_dialstring(CC_SRC_SIP, CC_SRC_GSM, 3, 1, c.dialstring, c.gci, c.monitor_mode, c.type),
              c.sent ? 0 : 1);
    // A refusal returns 1 and queues nothing, so the poll must find no message; the loop then goes
    // on to the next row, since events()[0] would not exist.
    ASSERT_EQ(driver.poll(), c.sent ? 1u : 0u);
    if (!c.sent) continue;
    const CcEvent& event = driver.events()[0];
    EXPECT_EQ(event.msg_id, static_cast<uint32_t>(CC_MSG_DIALSTRING));
    EXPECT_EQ(event.call_id, 3);
    EXPECT_EQ(event.dialstring, c.dialstring);
    EXPECT_EQ(event.global_call_id, c.expected_gci);
    EXPECT_EQ(event.monitor_mode, c.monitor_mode);
    EXPECT_EQ(event.dialstring_type, c.type);
  }
}

TEST(CcPrintMsg, DumpsBytesInGroupsOfEightAndRowsOfTwentyFour) {
  cc_msg_t msg;
  auto* bytes = reinterpret_cast<unsigned char*>(&msg);
  // The values 0 to 25 fill one row of 24 and leave two bytes for a second row, which ends after
  // 19 hex. The first bytes also form the message id, and as that matches no known message the
  // dump names it UNDEFINED.
  for (int i = 0; i < 26; ++i) bytes[i] = static_cast<unsigned char>(i);
  EXPECT_EQ(cc_msg_dump_text(&msg, 26),
            "\nCCA : cc_print_msg : cc_msg= TOVAK-GSM: UNDEFINED, 0x="
            "\n00 01 02 03 04 05 06 07   08 09 0a 0b 0c 0d 0e 0f   10 11 12 13 14 15 16 17   "
            "\n18 19 \n");

  // After the zeroing only the id is set, and its low byte 0f comes first, as on a little-endian
  // host. Length 0 leaves the name without rows; for a null message the length of 8 is not
  // followed.
  memset(&msg, 0, sizeof(msg));
  msg.h.msg_id = CC_MSG_DIALSTRING;
  EXPECT_EQ(cc_msg_dump_text(&msg, 3), "\nCCA : cc_print_msg : cc_msg= DIALSTRING, 0x=\n0f 00 00 \n");
  EXPECT_EQ(cc_msg_dump_text(&msg, 0), "\nCCA : cc_print_msg : cc_msg= DIALSTRING, 0x=\n");
  EXPECT_EQ(cc_msg_dump_text(nullptr, 8), "\nCCA : cc_print_msg : cc_msg= TOVAK-GSM: UNDEFINED, 0x=\n");
  cc_print_msg(&msg, 3);  // goes to the debug log; must not fail
}

TEST(CcFeatureCallInfo, MessageOwnsItsCopyOfTheIdentity) {
  CcDriver driver;
  cc_feature_data_t data;
  // The zeroing leaves called_name null, which the last check relies on: the copy in the message
  // has to turn that null into an empty text.
  memset(&data, 0, sizeof(data));
  data.callinfo.feature_flag = CC_CALLINFO_FLAG_CALLER_ID;
  data.callinfo.call_type = 1;
  data.callinfo.caller_id.calling_name = STRLIB_MALLOC("Anna");
  data.callinfo.caller_id.calling_number = STRLIB_MALLOC("1000");
  ASSERT_EQ(cc_int_feature(CC_SRC_SIP, CC_SRC_GSM, 4, 1, CC_FEATURE_CALLINFO, &data), 0);
  // The sender frees its own strings at once; the queued message must not depend on them.
  cc_free_caller_id(&data.callinfo.caller_id);
  ASSERT_EQ(driver.poll(), 1u);
  EXPECT_TRUE(driver.events().empty()) << "call-information updates are kept apart";
  ASSERT_EQ(driver.callinfos().size(), 1u);
  const siptest::CcCallInfo& info = driver.callinfos()[0];
  EXPECT_EQ(info.call_id, 4);
  EXPECT_EQ(info.calling_name, "Anna");
  EXPECT_EQ(info.calling_number, "1000");
  EXPECT_EQ(info.called_name, "") << "a copied identity holds empty texts, never null ones";
}
