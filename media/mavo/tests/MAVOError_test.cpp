// The engine error: codes, literals, details and text forms.
#include <gtest/gtest.h>

#include <sstream>

#include "media/mavo/src/main/MAVOError.h"

using namespace NUV::media::rtp;

namespace {

// Pins down the engine error as a value: a code that decides inequality, and a domain, literal,
// description and details that make up its text. An error built from a bare code and one assigned
// from a ready-made constant can share a code and still differ in description, so both forms are
// tried. Details are read back by single lookup, as a list and as text. The strings are compared
// whole, so a change in spacing or order fails here.
TEST(MAVOError, ComparesCodesOnly) {
  EXPECT_FALSE(MAVOError(MAVO_NO_ERROR) != MAVOError::GET_MAVO_NO_ERROR());
  EXPECT_TRUE(MAVOError(MAVO_INVALID_PORT) != MAVOError::GET_MAVO_NO_ERROR());
}

TEST(MAVOError, ConstantsCarryLiteralsAndDescriptions) {
  struct Case {
    MAVOErrorCode code;
    const char* literal;
    const char* description;
  } cases[] = {
      {MAVO_NO_ERROR, "MAVO_NO_ERROR", "No error"},
      {MAVO_INVALID_INPUT_PARAMETER, "MAVO_INVALID_INPUT_PARAMETER", "Invalid input parameter"},
      {MAVO_DEVICE_OPEN_FAILED, "MAVO_DEVICE_OPEN_FAILED", "Device open failed"},
      {MAVO_DEVICE_NOT_FOUND, "MAVO_DEVICE_NOT_FOUND", "Device was not found on the system"},
      {MAVO_INVALID_PORT, "MAVO_INVALID_PORT", "Invalid port"},
      {MAVO_INVALID_IP_ADDRESS, "MAVO_INVALID_IP_ADDRESS", "Invalid IP address"},
      {MAVO_INVALID_MEDIATYPE, "MAVO_INVALID_MEDIATYPE", "Invalid media type"},
      {MAVO_UNSUPPORTED_CODEC_TYPE, "MAVO_UNSUPPORTED_CODEC_TYPE", "Unsupported codec type"},
      {MAVO_NO_CODEC_AVAILABLE, "MAVO_NO_CODEC_AVAILABLE", "No codec available"},
      {MAVO_SESSION_EXISTS, "MAVO_SESSION_EXISTS", "A session of this SessionType already exists"},
      {MAVO_INCOMPATIBLE_STATE, "MAVO_INCOMPATIBLE_STATE", "Requested action is incompatible with the current state"},
      {MAVO_PORT_ALLOCATION_FAILURE, "MAVO_PORT_ALLOCATION_FAILURE", "Port allocation failure"},
      {MAVO_INVALID_OBJECT, "MAVO_INVALID_OBJECT", "Object is no longer valid"},
      {MAVO_NOT_FOUND, "MAVO_NOT_FOUND", "Object not found"},
      {MAVO_NO_MEMORY, "MAVO_NO_MEMORY", "No memory!"},
      {MAVO_INTERNAL_ERROR, "MAVO_INTERNAL_ERROR", "Internal error"},
      {MAVO_NO_TRANSMITTING_VIDEO_SESSION, "MAVO_NO_TRANSMITTING_VIDEO_SESSION",
       "No session transmitting video in session group"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    MAVOError e = MAVOError::MAVO_CONST_ERRORS(c.code);
    EXPECT_EQ(c.code, e.getCode());
    EXPECT_EQ(c.literal, e.getErrorLiteral());
    EXPECT_EQ(c.description, e.getDescription());
    EXPECT_EQ("nuv.mavo.media", e.getDomain());
  }
  // Values with no row in the table fall back to the internal error on both sides: 17 and -1 both
  // come back as MAVO_INTERNAL_ERROR.
  EXPECT_EQ(MAVO_INTERNAL_ERROR, MAVOError::MAVO_CONST_ERRORS(static_cast<MAVOErrorCode>(17)).getCode());
  EXPECT_EQ(MAVO_INTERNAL_ERROR, MAVOError::MAVO_CONST_ERRORS(static_cast<MAVOErrorCode>(-1)).getCode());
}

TEST(MAVOError, StringOfAnErrorWithoutDescriptionUsesTheGeneratedOne) {
  MAVOError e(MAVO_INVALID_PORT);
  // A bare code brings no description, so the Desc part holds the generated text, which has a
  // space after each colon where the outer text has none.
  EXPECT_EQ("Domain:nuv.mavo.media Code:4 Desc:Domain: nuv.mavo.media Code: 4", e.getString());
  EXPECT_EQ("Domain: nuv.mavo.media Code: 4", e.getDescription());
  MAVOError copy(MAVO_NO_ERROR);
  // Assignment must bring over the description along with the code; otherwise Desc would show the
  // generated text again.
  copy = MAVOError::GET_MAVO_INVALID_PORT();
  EXPECT_EQ("Domain:nuv.mavo.media Code:4 Desc:Invalid port", copy.getString());
}

TEST(MAVOError, DetailsRenderInKeyOrder) {
  MAVOError e(MAVO_NO_ERROR);
  e = MAVOError::GET_MAVO_INVALID_INPUT_PARAMETER();
  e.addDetail(MAVO_DETAIL_PARAMETER, "SessionPtr cannot be NULL");
  EXPECT_EQ(
      "Domain:nuv.mavo.media Code:1 Desc:Invalid input parameter Detail:(key =  1)(value = SessionPtr cannot be NULL)",
      e.getString());
  EXPECT_EQ("MAVO_INVALID_INPUT_PARAMETER", e.getErrorLiteral());
  // Adding under a key that is already present does not change what a lookup finds; replacing the
  // value takes updateDetail.
  e.addDetail(MAVO_DETAIL_PARAMETER, "second");
  std::string text;
  ASSERT_TRUE(e.getDetail(MAVO_DETAIL_PARAMETER, text));
  EXPECT_EQ("SessionPtr cannot be NULL", text);
  e.updateDetail(MAVO_DETAIL_PARAMETER, "replaced");
  ASSERT_TRUE(e.getDetail(MAVO_DETAIL_PARAMETER, text));
  EXPECT_EQ("replaced", text);
  // A failed lookup must leave the output string alone, so it still holds the text of the previous
  // successful one.
  EXPECT_FALSE(e.getDetail(MAVO_DETAIL_DEVICE, text));
  EXPECT_EQ("replaced", text);
}

TEST(MAVOError, GetDetailsIsNullWithoutDetailsAndOrderedWithThem) {
  MAVOError e(MAVO_NO_ERROR);
  EXPECT_EQ(nullptr, e.getDetails());
  // The higher key goes in first, so the list below shows key order (1, then 4) and not insertion
  // order.
  e.addDetail(MAVO_DETAIL_FAILURE, "four");
  e.addDetail(MAVO_DETAIL_PARAMETER, "one");
  _MAVOErrorDetails* d = e.getDetails();
  ASSERT_NE(nullptr, d);
  ASSERT_EQ(2, d->count);
  EXPECT_EQ(MAVO_DETAIL_PARAMETER, d->details[0].key);
  EXPECT_EQ(MAVO_DETAIL_FAILURE, d->details[1].key);
  EXPECT_EQ("(1=)one(4=)four", e.getDetailsString());
  MAVOError copy(MAVO_NO_ERROR);
  // With a repeated key in the list, the first entry wins, matching what addDetail does with a
  // second value.
  _MAVOErrorDetail repeated[] = {{MAVO_DETAIL_DEVICE, "first"}, {MAVO_DETAIL_DEVICE, "second"}};
  _MAVOErrorDetails list{repeated, 2};
  copy.setDetails(&list);
  std::string text;
  copy.getDetail(MAVO_DETAIL_DEVICE, text);
  EXPECT_EQ("first", text);
  // The list from getDetails is handed back through deleteDetails, which also has to accept a null
  // pointer.
  MAVOError::deleteDetails(d);
  _MAVOErrorDetails* none = nullptr;
  MAVOError::deleteDetails(none);
}

TEST(MAVOError, StreamWritesTheCodeOnly) {
  std::ostringstream os;
  os << MAVOError::GET_MAVO_PORT_ALLOCATION_FAILURE();
  EXPECT_EQ("11", os.str());
}

}  // namespace
