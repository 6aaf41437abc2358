// What the dispatch answers to requests it must not act on, through the live UDP receive path:
// a malformed message (a Content-Length that is no number, a NUL byte in the head, a second
// value of a header that takes one), an unknown SIP version, a Require we do not support
// outside a dialog, and an INVITE whose body the call cannot use. None of them rings the phone.

#include <gtest/gtest.h>

#include <string>

#include "sipstack/sipstack/tests/sip_call_fixture.h"

namespace siptest {
namespace {

// A request of the far side to the device with its own start line, headers and body; ${len}
// is the length of the body.
std::string request_text(const std::string& start_line, const std::string& headers, const std::string& body = "",
                         const char* content_length = "${len}") {
  return start_line + "\r\n"
         "Via: SIP/2.0/UDP 127.0.0.1:${peer};branch=z9hG4bK${branch}\r\n"
         "From: \"Far End\" <sip:2002@127.0.0.1>;tag=${ftag}\r\n"
         "To: <sip:1001@127.0.0.1>\r\n"
         "Call-ID: ${callid}\r\n"
         "Max-Forwards: 70\r\n" +
         headers + "Content-Length: " + content_length + "\r\n\r\n" + body;
}

std::string invite(const std::string& headers, const std::string& body, const char* version = "SIP/2.0",
                   const char* content_length = "${len}") {
  return request_text(std::string("INVITE sip:1001@127.0.0.1:${port} ") + version,
                      "CSeq: 1 INVITE\r\nContact: <sip:2002@127.0.0.1:${peer}>\r\n" + headers, body, content_length);
}

const std::string kSdpType = "Content-Type: application/sdp\r\n";

// A multipart body: the SDP offer and a binary signalling part (with NUL bytes) that the
// caller marks optional.
std::string mixed_body() {
  std::string isup("\x01\x00\x49\x00\x00\x03\x02\x00\x07", 9);
  return "--b7\r\nContent-Type: application/sdp\r\n\r\n" + peer_sdp() +
         "\r\n--b7\r\nContent-Type: application/isup;version=itu-t92+\r\n"
         "Content-Disposition: signal;handling=optional\r\n\r\n" +
         isup + "\r\n--b7--\r\n";
}

struct Case {
  const char* name;
  std::string text;
  const char* status;  // the start line of the answer, "SIP/2.0 " dropped
  const char* header;  // a header the answer must carry, or null
  const char* value;   // text within that header
};

class Dispatch : public CallFixture {
 protected:
  // Sends each case as a new call and checks the answer; nothing reaches call control.
  template <size_t N>
  void run(const Case (&cases)[N]) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      ++n_;
      send(c.text, {{"callid", "d" + std::to_string(n_) + "@127.0.0.1"},
                    {"ftag", "f" + std::to_string(n_)},
                    {"branch", "d" + std::to_string(n_)}});
      EXPECT_EQ(c.status, next_line()) << last_;
      if (c.header) {
        EXPECT_NE(header(c.header).find(c.value), std::string::npos) << last_;
      }
      EXPECT_TRUE(next(4).empty()) << "a second answer: " << last_;
      EXPECT_FALSE(driver_->saw(CC_MSG_SETUP)) << "the phone rang";
    }
  }
  int n_ = 0;
};

TEST_F(Dispatch, ContentLengthThatIsNoNumberIsRefused) {
  const Case cases[] = {
      {"negative", invite(kSdpType, peer_sdp(), "SIP/2.0", "-999"), "400 Bad Request", "Warning",
       "'Malformed Content-Length'"},
      {"two values", invite(kSdpType + "Content-Length: 13\r\n", peer_sdp(), "SIP/2.0", "5"), "400 Bad Request",
       "Warning", "'Malformed Content-Length'"},
      {"longer than the datagram", invite(kSdpType, peer_sdp(), "SIP/2.0", "4000"), "400 Bad Request", nullptr,
       nullptr},
  };
  run(cases);
}

TEST_F(Dispatch, NulByteInTheHeadIsAnsweredNotDropped) {
  const std::string nul(1, '\0');
  const Case cases[] = {
      {"in a header of an INVITE", invite(kSdpType + "Subject: call" + nul + "me\r\n", peer_sdp()), "400 Bad Request",
       "Warning", "'NUL byte in the message head'"},
      {"in the To of an unknown method",
       request_text("FROBNICATE sip:1001@127.0.0.1:${port} SIP/2.0", "CSeq: 1 FROBNICATE\r\nX-Note: a" + nul + "\r\n"),
       "501 Not Implemented", nullptr, nullptr},
  };
  run(cases);
}

TEST_F(Dispatch, VersionRepeatedHeadersAndUnknownExtensions) {
  const Case cases[] = {
      {"INVITE of SIP/3.0", invite(kSdpType, peer_sdp(), "SIP/3.0"), "505 Version Not Supported", nullptr, nullptr},
      {"OPTIONS of SIP/7.0", request_text("OPTIONS sip:1001@127.0.0.1:${port} SIP/7.0", "CSeq: 1 OPTIONS\r\n"),
       "505 Version Not Supported", nullptr, nullptr},
      {"second Call-ID", invite(kSdpType + "Call-ID: other@127.0.0.1\r\n", peer_sdp()), "400 Bad Request", "Warning",
       "'Repeated Call-ID header'"},
      {"second CSeq", invite(kSdpType + "CSeq: 2 INVITE\r\n", peer_sdp()), "400 Bad Request", "Warning",
       "'Repeated CSeq header'"},
      {"OPTIONS requiring an unknown extension",
       request_text("OPTIONS sip:1001@127.0.0.1:${port} SIP/2.0", "CSeq: 1 OPTIONS\r\nRequire: nothingSupportsThis\r\n"),
       "420 Bad Extension", "Unsupported", "nothingSupportsThis"},
  };
  run(cases);
}

TEST_F(Dispatch, InviteWithABodyTheCallCannotUseGets415) {
  const Case cases[] = {
      {"unknown content type", invite("Content-Type: application/x-frob\r\n", "frob"), "415 Unsupported Media Type",
       "Accept", "application/sdp"},
      {"encoding we cannot decode", invite(kSdpType + "Content-Encoding: gzip\r\n", peer_sdp()),
       "415 Unsupported Media Type", "Accept-Encoding", "identity"},
      {"required disposition we do not handle",
       invite("Content-Type: text/plain\r\nContent-Disposition: render\r\n", "hello"), "415 Unsupported Media Type",
       "Accept", "application/sdp"},
      {"unknown part of a multipart body, required",
       invite("Content-Type: multipart/mixed;boundary=b7\r\n",
              "--b7\r\nContent-Type: application/sdp\r\n\r\n" + peer_sdp() +
                  "\r\n--b7\r\nContent-Type: application/x-frob\r\n\r\nfrob\r\n--b7--\r\n"),
       "415 Unsupported Media Type", "Accept", "application/sdp"},
  };
  run(cases);
}

// A body is read by the datagram's length: binary parts with NUL bytes, marked optional, ring
// the phone like any call.
TEST_F(Dispatch, InviteWithABinaryOptionalPartRings) {
  send(invite("Content-Type: multipart/mixed;boundary=b7\r\n", mixed_body()),
       {{"callid", "bin@127.0.0.1"}, {"ftag", "bin"}, {"branch", "bin"}});
  EXPECT_EQ("100 Trying", next_line()) << last_;
  pump(4);
  ASSERT_TRUE(driver_->saw(CC_MSG_SETUP));
  EXPECT_NE(driver_->events()[0].sdp.find("m=audio 30000"), std::string::npos);
}

}  // namespace
}  // namespace siptest
