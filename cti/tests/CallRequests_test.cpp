#include "cti/quozpdu/CallRequests.h"

#include <gtest/gtest.h>

#include "cti/tests/QuozTestSupport.h"

using ctitest::fixedWord;
using ctitest::wordAt;
using ctitest::wordsToBytes;

namespace {

const LineHandle kLine(1, 7);
const CallHandle kCall(1, 9);

std::vector<uint32_t> words(const std::string& bytes, uint32_t first, uint32_t count) {
  std::vector<uint32_t> out;
  for (uint32_t w = first; w < first + count; ++w) out.push_back(fixedWord(bytes, w));
  return out;
}

TEST(CallRequests, RequestsWithoutFieldsAreFiftyTwoBytes) {
  CallDisconnectRequest disconnect(kLine, kCall);
  CallHoldRequest hold(kLine, kCall);
  CallRetrieveRequest retrieve(kLine, kCall);
  CallGetInfoRequest info(kLine, kCall);
  for (CallRequest* r : std::vector<CallRequest*>{&disconnect, &hold, &retrieve, &info}) {
    SCOPED_TRACE(r->pduNum);
    r->sequenceNumber = 3;
    const std::string bytes = ctitest::encoded(*r);
    EXPECT_EQ(wordsToBytes({44, 0, 0xFFFFDDDD, 0x80000, static_cast<uint32_t>(r->pduNum), 32, 20, 0,
                            3, 1, 7, 1, 9}),
              bytes);
  }
}

TEST(CallRequests, AcceptAndAnswerAsTheProviderModelSendsThem) {
  CallAcceptRequest accept(kLine, kCall, "", 0);
  CallAnswerRequest answer(kLine, kCall, "", 0);
  for (CallRequest* r : std::vector<CallRequest*>{&accept, &answer}) {
    const std::string bytes = ctitest::encoded(*r);
    EXPECT_EQ((std::vector<uint32_t>{64, 0, 0}), words(bytes, 5, 3));
    EXPECT_EQ(64u, bytes.size());
  }
}

struct RedirectCase {
  uint32_t version;
  uint32_t words;
};

TEST(CallRequests, RedirectHasTwentyTwentyOneOrTwentyThreeWords) {
  for (const RedirectCase& c : {RedirectCase{0x8FFFF, 20}, RedirectCase{0x90000, 21},
                                RedirectCase{0xDFFFF, 21}, RedirectCase{0xE0000, 23}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.version);
    CallRedirectRequest blind(kLine, kCall, "5550123", false, 0, 1, 1, "", "", 0, "", "", 1, {});
    blind.protoVersion = c.version;
    const std::string bytes = ctitest::encoded(blind);
    ASSERT_EQ(4 * c.words, ctitest::headerFixedSize(bytes));
    const uint32_t var = 32 + 4 * c.words;
    EXPECT_EQ((std::vector<uint32_t>{var, 8, 0, 0, 1, 1}), words(bytes, 5, 6));
    EXPECT_EQ((std::vector<uint32_t>{var + 8, 0}), words(bytes, 18, 2));  // opaqueText4
    if (c.words >= 21) {
      EXPECT_EQ(1u, fixedWord(bytes, 20));
    }
    if (c.words == 23) {
      EXPECT_EQ((std::vector<uint32_t>{var + 8, 0}), words(bytes, 21, 2));
    }
    CallRedirectRequest decoded;
    Message::decode(&bytes, decoded);
    EXPECT_EQ("5550123", decoded.destinationAddress);
    EXPECT_EQ(c.words >= 21 ? 1 : 0, decoded.opaqueInt5);
  }
  CallRedirectRequest divert(kLine, kCall, "5550123", false, 0, 0, 0, "", "", 0, "", "", 1, {});
  EXPECT_EQ((std::vector<uint32_t>{0, 0}), words(ctitest::encoded(divert), 9, 2));
}

TEST(CallRequests, DtmfDigitsAreCodedByTheKeyTable) {
  EXPECT_EQ((std::vector<int32_t>{1, 2, 15, 14, 10}), CallPlayDtmfRequest::dtmfCodes("12#*A"));
  EXPECT_EQ((std::vector<int32_t>{1, 2}), CallPlayDtmfRequest::dtmfCodes("1a2"));
  EXPECT_EQ((std::vector<int32_t>{0, 9, 10, 11, 12, 13, 14, 15}),
            CallPlayDtmfRequest::dtmfCodes("09ABCD*#"));
  EXPECT_TRUE(CallPlayDtmfRequest::dtmfCodes(std::string("x\0 b", 4)).empty());

  CallPlayDtmfRequest request(kLine, kCall, CallPlayDtmfRequest::dtmfCodes("12#*A"), 200);
  const std::string bytes = ctitest::encoded(request);
  EXPECT_EQ((std::vector<uint32_t>{72, 20, 5, 4, 200}), words(bytes, 5, 5));
  EXPECT_EQ(wordsToBytes({1, 2, 15, 14, 10}), bytes.substr(72));
}

TEST(CallRequests, DialDigitsKeepOnlyDialableCharacters) {
  EXPECT_EQ("+1234", CallDialRequest::dialableDigits("+1 (2) 3-4x"));
  EXPECT_EQ("*#0", CallDialRequest::dialableDigits("*a#b0"));
  EXPECT_EQ("", CallDialRequest::dialableDigits("abc"));
  CallDialRequest request(kLine, kCall, CallDialRequest::dialableDigits("+1 (2) 3-4x"));
  const std::string bytes = ctitest::encoded(request);
  EXPECT_EQ((std::vector<uint32_t>{60, 6}), words(bytes, 5, 2));
  EXPECT_EQ(std::string("+1234\0", 6), bytes.substr(60));
}

TEST(CallRequests, JoinCarriesOneCallHandleAsARecordSequence) {
  CallJoinRequest join(kLine, kCall, {CallHandle(2, 11)});
  const std::string bytes = ctitest::encoded(join);
  EXPECT_EQ((std::vector<uint32_t>{68, 8, 1, 8}), words(bytes, 5, 4));
  EXPECT_EQ(wordsToBytes({2, 11}), bytes.substr(68));
  CallJoinRequest decoded;
  Message::decode(&bytes, decoded);
  EXPECT_EQ(std::vector<CallHandle>{CallHandle(2, 11)}, decoded.otherCalls);
}

TEST(CallRequests, ParkOfTypeZeroWithAnEmptyNumber) {
  CallParkRequest park(kLine, kCall, 0, "");
  const std::string bytes = ctitest::encoded(park);
  EXPECT_EQ((std::vector<uint32_t>{0, 64, 0}), words(bytes, 5, 3));
  EXPECT_EQ(64u, bytes.size());
}

TEST(CallRequests, BlindConferenceCarriesTheGlobalHandleInPlace) {
  CallBlindConferenceRequest request(kLine, kCall, GlobalCallHandle(33, 44), "1001", "5550111", {});
  const std::string bytes = ctitest::encoded(request);
  EXPECT_EQ((std::vector<uint32_t>{33, 44, 84, 5, 89, 8, 97, 0}), words(bytes, 5, 8));
  CallBlindConferenceRequest decoded;
  Message::decode(&bytes, decoded);
  EXPECT_EQ(GlobalCallHandle(33, 44), decoded.globalCallHandle);
  EXPECT_EQ("5550111", decoded.destinationAddress);
}

TEST(CallRequests, DirectTransferNamesTheConsultationCall) {
  CallDirectTransferRequest request(kLine, kCall, CallHandle(1, 12));
  EXPECT_EQ((std::vector<uint32_t>{1, 12}), words(ctitest::encoded(request), 5, 2));
}

}  // namespace
