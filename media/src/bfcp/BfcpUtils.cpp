/*
 * Turns protocol numbers into text for log lines and converts between request statuses and floor
 * events. Primitives are found by searching a table of value and name pairs, while statuses,
 * events, errors and error codes use their number as an index into a name array through one shared
 * helper. Numbers without a name yield a text that carries the number, so a lookup has no failure
 * result to handle. The functions keep no state and read only constant tables.
 */
#include "media/src/bfcp/BfcpUtils.h"

namespace nuv {
namespace ecc {

namespace {

struct Name {
  uint32_t value;
  const char* name;
};

// Pairs rather than an indexed array, because the numbers jump between BFCP_GOODBYE_ACK and
// BFCP_FLOOR_REQ_STATUS_ACK. The order of the rows does not affect the lookup.
const Name kPrimitives[] = {
    {BFCP_UNDEF_PRIM, "BFCP_UNDEF_PRIM"},
    {BFCP_FLOOR_REQUEST, "BFCP_FLOOR_REQUEST"},
    {BFCP_FLOOR_RELEASE, "BFCP_FLOOR_RELEASE"},
    {BFCP_FLOOR_REQUEST_QUERY, "BFCP_FLOOR_REQUEST_QUERY"},
    {BFCP_FLOOR_REQUEST_STATUS, "BFCP_FLOOR_REQUEST_STATUS"},
    {BFCP_USER_QUERY, "BFCP_USER_QUERY"},
    {BFCP_USER_STATUS, "BFCP_USER_STATUS"},
    {BFCP_FLOOR_QUERY, "BFCP_FLOOR_QUERY"},
    {BFCP_FLOOR_STATUS, "BFCP_FLOOR_STATUS"},
    {BFCP_CHAIR_ACTION, "BFCP_CHAIR_ACTION"},
    {BFCP_CHAIR_ACTION_ACK, "BFCP_CHAIR_ACTION_ACK"},
    {BFCP_HELLO, "BFCP_HELLO"},
    {BFCP_HELLO_ACK, "BFCP_HELLO_ACK"},
    {BFCP_ERROR, "BFCP_ERROR"},
    {BFCP_NEW_FLOOR_REQ_STATUS_ACK, "BFCP_NEW_FLOOR_REQ_STATUS_ACK"},
    {BFCP_NEW_ERROR_ACK, "BFCP_NEW_ERROR_ACK"},
    {BFCP_NEW_FLOOR_STATUS_ACK, "BFCP_NEW_FLOOR_STATUS_ACK"},
    {BFCP_GOODBYE, "BFCP_GOODBYE"},
    {BFCP_GOODBYE_ACK, "BFCP_GOODBYE_ACK"},
    {BFCP_FLOOR_REQ_STATUS_ACK, "BFCP_FLOOR_REQ_STATUS_ACK"},
    {BFCP_ERROR_ACK, "BFCP_ERROR_ACK"},
    {BFCP_FLOOR_STATUS_ACK, "BFCP_FLOOR_STATUS_ACK"},
};

// The position is the status number, so an entry must stay at the index of its enum value.
const char* const kRequestStatuses[] = {"BFCP_UNKNOWN",   "BFCP_PENDING",  "BFCP_ACCEPTED",
                                        "BFCP_GRANTED",   "BFCP_DENIED",   "BFCP_CANCELLED",
                                        "BFCP_RELEASED",  "BFCP_REVOKED"};
const char* const kEvents[] = {"FLOOR_UNKNOWN",  "FLOOR_PENDING",   "FLOOR_ACCEPTED",
                               "FLOOR_GRANTED",  "FLOOR_DENIED",    "FLOOR_CANCELLED",
                               "FLOOR_RELEASED", "FLOOR_REVOKED"};
const char* const kErrors[] = {"NO_BFCP_ERROR",  "BFCP_ICMP_ERROR",
                               "BFCP_TIMEOUT",   "NO_BFCP_SOCKET",
                               "BFCP_MSG_NOT_SENT_PROVIDER_OUT_OF_SERVICE", "BFCP_REFUSED"};
// The ERROR-CODE values of RFC 8855 (1-12 as in RFC 4582).
const char* const kErrorCodes[] = {"",
                                   "Conference does not Exist",
                                   "User does not Exist",
                                   "Unknown Primitive",
                                   "Unknown Mandatory Attribute",
                                   "Unauthorized Operation",
                                   "Invalid Floor ID",
                                   "Floor Request ID Does Not Exist",
                                   "Maximum Number of Ongoing Floor Requests Reached",
                                   "Use TLS",
                                   "Unable to Parse Message",
                                   "Use DTLS",
                                   "Unsupported Version",
                                   "Incorrect Message Length",
                                   "Generic Error"};

// These asserts catch a missing or surplus name, but not two names that are swapped; the order has
// to be kept by hand.
static_assert(sizeof kRequestStatuses / sizeof *kRequestStatuses == BFCP_REVOKED + 1,
              "one name per request status");
static_assert(sizeof kEvents / sizeof *kEvents == BfcpEventType::FLOOR_REVOKED + 1,
              "one name per floor event");
static_assert(sizeof kErrors / sizeof *kErrors == BfcpErrorType::BFCP_REFUSED + 1,
              "one name per error");

// N is deduced from the array, so the bound follows the table. With the 8 request statuses, 3
// gives "BFCP_GRANTED" and 8 gives "Unknown request status: 8". A negative value converted to
// uint32_t becomes huge and also takes the unknown path.
template <size_t N>
std::string indexed(const char* const (&names)[N], uint32_t value, const char* unknown) {
  if (value < N) return names[value];
  return unknown + std::to_string(value);
}

}  // namespace

std::string BfcpUtils::getPrimitiveAsString(uint32_t primitive) {
  for (const Name& entry : kPrimitives)
    if (entry.value == primitive) return entry.name;
  return "Unknown primitive: " + std::to_string(primitive);
}

std::string BfcpUtils::getRequestStatusAsString(uint32_t status) {
  return indexed(kRequestStatuses, status, "Unknown request status: ");
}

std::string BfcpUtils::getBfcpEventAsString(uint32_t event) {
  return indexed(kEvents, event, "Unknown BFCP event: ");
}

std::string BfcpUtils::getBfcpErrorAsString(uint32_t error) {
  return indexed(kErrors, error, "Unknown BFCP error: ");
}

std::string BfcpUtils::getErrorCodeAsString(uint32_t code) {
  // Slot 0 of the table only keeps the codes aligned with their indexes, so 0 is answered before
  // the lookup. Codes 1 to 14 have a text; 15 falls through to the unknown form.
  if (code == 0) return "Unknown error code: 0";
  return indexed(kErrorCodes, code, "Unknown error code: ");
}

BFCP_REQUEST_STATUS_VALUES BfcpUtils::getRequestStatus(BfcpEventType::BfcpEvent event) {
  // The cast relies on both enums numbering their states alike: FLOOR_GRANTED and BFCP_GRANTED are
  // both 3. Renumbering one enum means changing the other too.
  if (event >= BfcpEventType::FLOOR_PENDING && event <= BfcpEventType::FLOOR_REVOKED)
    return static_cast<BFCP_REQUEST_STATUS_VALUES>(event);
  return BFCP_UNKNOWN;
}

BfcpEventType::BfcpEvent BfcpUtils::getEventType(const ECC_BFCPMSG& message) {
  // The decoder stores the status octet of a peer's message unchecked, so the value may lie
  // outside the enum. It is compared as a plain integer, and a 9 ends as FLOOR_UNKNOWN.
  const int32_t status = message.requestStatus;
  if (status >= BFCP_PENDING && status <= BFCP_REVOKED)
    return static_cast<BfcpEventType::BfcpEvent>(status);
  return BfcpEventType::FLOOR_UNKNOWN;
}

}  // namespace ecc
}  // namespace nuv
