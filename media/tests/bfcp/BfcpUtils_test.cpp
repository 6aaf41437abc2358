#include "media/src/bfcp/BfcpUtils.h"

#include <gtest/gtest.h>

#include "media/src/bfcp/BfcpCallInfo.h"
#include "media/src/bfcp/BfcpProviderObserver.h"

namespace {

using nuv::ecc::BfcpErrorType;
using nuv::ecc::BfcpEventType;
using nuv::ecc::BfcpUtils;

struct NameCase {
  uint32_t value;
  const char* name;
};

TEST(BfcpUtils, PrimitiveNames) {
  const NameCase cases[] = {
      {0, "BFCP_UNDEF_PRIM"},
      {1, "BFCP_FLOOR_REQUEST"},
      {2, "BFCP_FLOOR_RELEASE"},
      {3, "BFCP_FLOOR_REQUEST_QUERY"},
      {4, "BFCP_FLOOR_REQUEST_STATUS"},
      {5, "BFCP_USER_QUERY"},
      {6, "BFCP_USER_STATUS"},
      {7, "BFCP_FLOOR_QUERY"},
      {8, "BFCP_FLOOR_STATUS"},
      {9, "BFCP_CHAIR_ACTION"},
      {10, "BFCP_CHAIR_ACTION_ACK"},
      {11, "BFCP_HELLO"},
      {12, "BFCP_HELLO_ACK"},
      {13, "BFCP_ERROR"},
      {14, "BFCP_NEW_FLOOR_REQ_STATUS_ACK"},
      {15, "BFCP_NEW_ERROR_ACK"},
      {16, "BFCP_NEW_FLOOR_STATUS_ACK"},
      {17, "BFCP_GOODBYE"},
      {18, "BFCP_GOODBYE_ACK"},
      {91, "BFCP_FLOOR_REQ_STATUS_ACK"},
      {92, "BFCP_ERROR_ACK"},
      {93, "BFCP_FLOOR_STATUS_ACK"},
      {19, "Unknown primitive: 19"},
      {50, "Unknown primitive: 50"},
      {90, "Unknown primitive: 90"},
  };
  for (const NameCase& c : cases) EXPECT_EQ(c.name, BfcpUtils::getPrimitiveAsString(c.value));
}

TEST(BfcpUtils, StatusEventAndErrorNames) {
  const char* statuses[] = {"BFCP_UNKNOWN", "BFCP_PENDING",   "BFCP_ACCEPTED", "BFCP_GRANTED",
                            "BFCP_DENIED",  "BFCP_CANCELLED", "BFCP_RELEASED", "BFCP_REVOKED"};
  const char* events[] = {"FLOOR_UNKNOWN", "FLOOR_PENDING",   "FLOOR_ACCEPTED", "FLOOR_GRANTED",
                          "FLOOR_DENIED",  "FLOOR_CANCELLED", "FLOOR_RELEASED", "FLOOR_REVOKED"};
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(statuses[i], BfcpUtils::getRequestStatusAsString(i));
    EXPECT_EQ(events[i], BfcpUtils::getBfcpEventAsString(i));
  }
  EXPECT_EQ("Unknown request status: 8", BfcpUtils::getRequestStatusAsString(8));
  EXPECT_EQ("Unknown BFCP event: 9", BfcpUtils::getBfcpEventAsString(9));

  const NameCase errors[] = {{0, "NO_BFCP_ERROR"},
                             {1, "BFCP_ICMP_ERROR"},
                             {2, "BFCP_TIMEOUT"},
                             {3, "NO_BFCP_SOCKET"},
                             {4, "BFCP_MSG_NOT_SENT_PROVIDER_OUT_OF_SERVICE"},
                             {5, "BFCP_REFUSED"},
                             {6, "Unknown BFCP error: 6"}};
  for (const NameCase& c : errors) EXPECT_EQ(c.name, BfcpUtils::getBfcpErrorAsString(c.value));

  const NameCase codes[] = {{0, "Unknown error code: 0"},
                            {3, "Unknown Primitive"},
                            {7, "Floor Request ID Does Not Exist"},
                            {14, "Generic Error"},
                            {15, "Unknown error code: 15"}};
  for (const NameCase& c : codes) EXPECT_EQ(c.name, BfcpUtils::getErrorCodeAsString(c.value));
}

TEST(BfcpUtils, StatusesAndEventsMapOneToOne) {
  for (int i = 0; i <= 9; ++i) {
    SCOPED_TRACE(i);
    const bool known = i >= 1 && i <= 7;
    EXPECT_EQ(known ? i : 0,
              BfcpUtils::getRequestStatus(static_cast<BfcpEventType::BfcpEvent>(i)));
    ECC_BFCPMSG m;
    ECC_BFCPLIB_initBfcpPacket(&m);
    m.requestStatus = static_cast<BFCP_REQUEST_STATUS_VALUES>(i);
    EXPECT_EQ(known ? i : 0, BfcpUtils::getEventType(m));
  }
}

TEST(BfcpUtils, RecordsPrintAsTheLogsShowThem) {
  nuv::ecc::BfcpCallInfo call;
  call.server = true;
  call.callHandle = 7;
  call.floorId = 2;
  call.confId = 5;
  call.userId = 3;
  std::ostringstream text;
  text << call;
  EXPECT_EQ("Server = 1, CallHandle = 7, FloorId = 2, ConfId = 5, UserId = 3", text.str());

  nuv::ecc::BfcpFloorInfo floor;
  floor.floorId = 2;
  floor.confId = 5;
  floor.userId = 3;
  std::ostringstream floorText;
  floorText << floor;
  EXPECT_EQ("FloorId = 2, ConfId = 5, UserId = 3", floorText.str());
}

}  // namespace
