// The message object: line ends and folding, the header cache, Content-Length framing on
// datagrams and streams, multipart bodies, start lines, content types and the writer.

#include "sipstack/sipstack/httpish.h"

#include <string>
#include <vector>

#include "sipstack/sipstack/httpish_reader.h"
#include "sipstack/sipstack/httpish_writer.h"
#include "sipstack/sipstack/pmhutils.h"
#include "sipstack/sipstack/tests/sip_test_util.h"

namespace {

const char kInviteHead[] =
    "INVITE sip:bob@example.org SIP/2.0\r\n"
    "Via: SIP/2.0/UDP host.example.com;branch=z9hG4bK1\r\n"
    "From: <sip:alice@example.com>;tag=1\r\n"
    "To: <sip:bob@example.org>\r\n"
    "Call-ID: abc@host\r\n"
    "CSeq: 1 INVITE\r\n";

char* owned_copy(const std::string& text) {
  char* copy = static_cast<char*>(zpr_malloc(text.size() + 1));
  memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

std::string write_message(const sip_message_rec_t* message, uint32_t capacity = SIP_UDP_MESSAGE_SIZE,
                          int* result = nullptr) {
  std::string buffer(capacity, '\0');
  uint32_t size = capacity;
  int status = httpish_msg_write(message, &buffer[0], &size);
  if (result) *result = status;
  return status == HSTATUS_SUCCESS ? buffer.substr(0, size) : std::string();
}

}  // namespace

TEST(HttpishReader, LineEndsAndFolding) {
  struct Case {
    const char* name;
    std::string text;
    const char* to;
  } const cases[] = {
      {"crlf", "OPTIONS sip:a@b SIP/2.0\r\nTo: <sip:x@y>\r\n\r\n", "<sip:x@y>"},
      {"lone cr", "OPTIONS sip:a@b SIP/2.0\rTo: <sip:x@y>\r\r", "<sip:x@y>"},
      {"lone lf", "OPTIONS sip:a@b SIP/2.0\nTo: <sip:x@y>\n\n", "<sip:x@y>"},
      {"folded with space", "OPTIONS sip:a@b SIP/2.0\r\nTo: <sip:x@y>\r\n ;tag=5\r\n\r\n", "<sip:x@y> ;tag=5"},
      {"folded with tab", "OPTIONS sip:a@b SIP/2.0\r\nTo: <sip:x@y>\n\t;tag=5\r\n\r\n", "<sip:x@y>\t;tag=5"},
      {"empty lines first", "\r\n\r\nOPTIONS sip:a@b SIP/2.0\r\nTo: <sip:x@y>\r\n\r\n", "<sip:x@y>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int result = -1;
    MessagePtr message = read_message(c.text, false, nullptr, &result);
    EXPECT_EQ(result, HSTATUS_SUCCESS);
    EXPECT_TRUE(httpish_msg_is_complete(message.get()));
    EXPECT_STREQ(message->mesg_line, "OPTIONS sip:a@b SIP/2.0");
    EXPECT_EQ(cached(message.get(), CACHED_TO), c.to);
  }
}

TEST(HttpishReader, BlankLineBeforeIndentedBodyIsNoFold) {
  MessagePtr message = read_message(std::string(kInviteHead) + "Content-Type: text/plain\r\n\r\n  indented");
  ASSERT_EQ(message->num_body_parts, 1);
  EXPECT_STREQ(message->body_parts[0].data, "  indented");
}

TEST(HttpishReader, RepeatedHeadersJoinInTheCache) {
  MessagePtr message = read_message(
      "SIP/2.0 200 OK\r\nVia: a\r\nv: b\r\nVIA:   c\r\nSupported:\r\nl: 0\r\nX-Extra: 1\r\n\r\n");
  EXPECT_EQ(cached(message.get(), CACHED_VIA), "a,b,c");
  EXPECT_EQ(cached(message.get(), CACHED_SUPPORTED), "(null)");  // empty value dropped
  EXPECT_EQ(cached(message.get(), CACHED_CONTENT_LENGTH), "0");
  EXPECT_EQ(message->headers.count, 1u);
  EXPECT_STREQ(httpish_msg_get_header_val(message.get(), "x-extra", nullptr), "1");
  // Cached headers are reachable only through the cache.
  EXPECT_EQ(httpish_msg_get_header_val(message.get(), "Via", "v"), nullptr);
}

TEST(HttpishReader, InvalidHeaderNameStaysInTheListAndStopsLookups) {
  MessagePtr message = read_message("SIP/2.0 200 OK\r\nX-A: 1\r\nBad Name: 2\r\nX-B: 3\r\n\r\n");
  EXPECT_EQ(message->headers.count, 3u);
  EXPECT_STREQ(httpish_msg_get_header_val(message.get(), "X-A", nullptr), "1");
  EXPECT_EQ(httpish_msg_get_header_val(message.get(), "X-B", nullptr), nullptr);
  const char* values[4];
  EXPECT_EQ(httpish_msg_get_num_particular_headers(message.get(), "X-B", nullptr, values, 4), 1);
  EXPECT_TRUE(httpish_msg_header_present(message.get(), "bad"));
  char name[HTTPISH_HEADER_NAME_SIZE];
  EXPECT_EQ(httpish_header_name_val(name, "Bad Name: 2"), -1);
  EXPECT_EQ(httpish_header_name_val(name, "  X-B : 3"), 0);
  EXPECT_STREQ(name, "X-B");
  EXPECT_EQ(httpish_header_name_val(name, (std::string(256, 'a') + ": x").c_str()), -1);
  EXPECT_EQ(httpish_header_name_val(name, (std::string(255, 'a') + ": x").c_str()), 0);
}

TEST(HttpishReader, ContentLengthFraming) {
  const std::string head = std::string(kInviteHead) + "Content-Type: text/plain\r\n";
  auto through = [&](const std::string& rest) { return head.size() + rest.size(); };
  struct Case {
    const char* name;
    std::string text;
    bool stream;
    int result;
    bool complete;
    int32_t content_length;
    size_t consumed;  // bytes, or npos for all
    const char* body;
    int malformed = SIP_MSG_WELL_FORMED;
  } const cases[] = {
      {"exact", head + "Content-Length: 5\r\n\r\nhello", false, 0, true, 5, std::string::npos, "hello"},
      {"no length on a datagram", head + "\r\nhello", false, 0, true, 5, std::string::npos, "hello"},
      {"trailing blank after the number", head + "Content-Length: 2 \r\n\r\nhello", false, 0, true, 2,
       through("Content-Length: 2 \r\n\r\nhe"), "he"},
      {"signed is refused", head + "Content-Length: +2\r\n\r\nhello", false, 0, true, 0,
       through("Content-Length: +2\r\n\r\n"), nullptr, SIP_MSG_BAD_CONTENT_LENGTH},
      {"negative is refused", head + "Content-Length: -999\r\n\r\nhello", false, 0, true, 0,
       through("Content-Length: -999\r\n\r\n"), nullptr, SIP_MSG_BAD_CONTENT_LENGTH},
      {"two values are refused", head + "Content-Length: 13\r\nl: 5\r\n\r\nhello", false, 0, true, 0,
       through("Content-Length: 13\r\nl: 5\r\n\r\n"), nullptr, SIP_MSG_BAD_CONTENT_LENGTH},
      {"longer than present", head + "Content-Length: 9\r\n\r\nhello", false, 0, false, 5, std::string::npos, nullptr},
      {"shorter than present", head + "Content-Length: 2\r\n\r\nhello", false, 0, true, 2,
       through("Content-Length: 2\r\n\r\nhe"), "he"},
      {"no length on a stream is an empty body", head + "\r\nINVITE", true, 0, true, 0, head.size() + 2, nullptr},
      {"unreadable length on a stream", head + "Content-Length: x\r\n\r\nhello", true, 1, false, 0, 0, nullptr},
      {"two values on a stream", head + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nhello", true, 1, false,
       0, 0, nullptr},
      {"beyond the cap", head + "Content-Length: 99999999\r\n\r\nhello", false, 1, false, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t consumed = 0;
    int result = -1;
    MessagePtr message = read_message(c.text, c.stream, &consumed, &result);
    EXPECT_EQ(result, c.result);
    if (c.result != 0) continue;
    EXPECT_EQ(httpish_msg_is_complete(message.get()), c.complete);
    EXPECT_EQ(httpish_msg_get_content_length(message.get()), c.content_length);
    EXPECT_EQ(consumed, c.consumed == std::string::npos ? c.text.size() : c.consumed);
    EXPECT_EQ(message->malformed, c.malformed);
    if (c.body) {
      ASSERT_EQ(message->num_body_parts, 1);
      EXPECT_STREQ(message->body_parts[0].data, c.body);
      EXPECT_EQ(message->body_parts[0].length, c.content_length);
      EXPECT_EQ(message->body_parts[0].content_type, SIP_CONTENT_TYPE_TEXT_PLAIN);
    } else {
      EXPECT_EQ(message->num_body_parts, 0);
    }
  }
}

TEST(HttpishReader, BodyWithoutContentType) {
  const std::string text = std::string(kInviteHead) + "Content-Length: 5\r\n\r\nhello";
  // A datagram stays incomplete with content length -1.
  int result = -1;
  MessagePtr datagram = read_message(text, false, nullptr, &result);
  EXPECT_EQ(result, HSTATUS_SUCCESS);
  EXPECT_FALSE(httpish_msg_is_complete(datagram.get()));
  EXPECT_EQ(httpish_msg_get_content_length(datagram.get()), -1);
  // On a stream it is an error, so that the connection does not read the same bytes forever.
  MessagePtr stream = read_message(text, true, nullptr, &result);
  EXPECT_EQ(result, HSTATUS_FAILURE);
  const char* cursor = text.c_str();
  uint32_t remaining = static_cast<uint32_t>(text.size());
  sip_message_rec_t* out = nullptr;
  EXPECT_EQ(ccsip_process_network_message(&out, &cursor, &remaining, nullptr, TRUE), SIP_PROCESS_MSG_PARSE_ERROR);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(ccsip_process_network_message(&out, &cursor, &remaining, nullptr, FALSE), SIP_PROCESS_MSG_INCOMPLETE);
  EXPECT_EQ(remaining, text.size());
}

// A NUL byte in the head no longer ends the reading: the headers behind it are read (the
// answer needs them) and the message is marked, on a datagram and on a stream alike.
TEST(HttpishReader, NulByteInTheHeadIsReadThroughAndMarksTheMessage) {
  const std::string nul(1, '\0');
  struct Case {
    const char* name;
    std::string text;
    const char* start_line;  // as C text
  } const cases[] = {
      {"in a header value", std::string(kInviteHead) + "X-Bad: a" + nul + "b\r\nContent-Length: 0\r\n\r\n",
       "INVITE sip:bob@example.org SIP/2.0"},
      {"a header line of a NUL alone", std::string(kInviteHead) + nul + "\r\nContent-Length: 0\r\n\r\n",
       "INVITE sip:bob@example.org SIP/2.0"},
      {"in the start line", "INV" + nul + "ITE sip:a@b SIP/2.0\r\nCall-ID: abc@host\r\nContent-Length: 0\r\n\r\n",
       "INV"},
      {"a start line of a NUL alone", nul + "\r\nCall-ID: abc@host\r\nContent-Length: 0\r\n\r\n", ""},
  };
  for (const auto& c : cases) {
    for (bool stream : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (stream ? " on a stream" : " on a datagram"));
      uint32_t consumed = 0;
      int result = -1;
      MessagePtr message = read_message(c.text, stream, &consumed, &result);
      ASSERT_EQ(result, HSTATUS_SUCCESS);
      EXPECT_TRUE(httpish_msg_is_complete(message.get()));
      EXPECT_EQ(consumed, c.text.size());
      EXPECT_EQ(message->malformed, SIP_MSG_NUL_IN_HEAD);
      EXPECT_STREQ(message->mesg_line, c.start_line);
      EXPECT_EQ(cached(message.get(), CACHED_CALL_ID), "abc@host");
      EXPECT_EQ(get_content_length(message.get()), 0);
    }
  }
  // A body may hold NUL bytes: it is read by its length, and the message is well formed.
  std::string body("a\0b\0", 4);
  std::string with_body = std::string(kInviteHead) + "Content-Type: text/plain\r\nContent-Length: 4\r\n\r\n" + body;
  for (bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "body on a stream" : "body on a datagram");
    MessagePtr message = read_message(with_body, stream);
    ASSERT_EQ(message->num_body_parts, 1);
    EXPECT_EQ(std::string(message->body_parts[0].data, message->body_parts[0].length), body);
    EXPECT_EQ(message->malformed, SIP_MSG_WELL_FORMED);
  }
}

// Headers that take one value are never joined: the first stays and the message is marked.
// List headers are joined as before.
TEST(HttpishReader, SecondValueOfASingleValuedHeaderMarksTheMessage) {
  struct Case {
    const char* name;
    std::string extra;
    const char* repeated;  // the header named, or null for a well-formed message
  } const cases[] = {
      {"Call-ID twice", "Call-ID: other@host\r\n", "Call-ID"},
      {"Call-ID in compact form", "i: other@host\r\n", "Call-ID"},
      {"From twice", "From: <sip:eve@example.com>;tag=2\r\n", "From"},
      {"To twice", "t: <sip:eve@example.org>\r\n", "To"},
      {"CSeq twice", "CSeq: 2 INVITE\r\n", "CSeq"},
      {"Content-Type twice", "Content-Type: text/plain\r\nc: application/sdp\r\n", "Content-Type"},
      {"Max-Forwards twice", "Max-Forwards: 70\r\nMax-Forwards: 69\r\n", "Max-Forwards"},
      {"Event twice", "Event: dialog\r\no: presence\r\n", "Event"},
      {"Expires twice", "Expires: 60\r\nExpires: 3600\r\n", "Expires"},
      {"Via twice is a list", "Via: SIP/2.0/UDP other.example.com;branch=z9hG4bK2\r\n", nullptr},
      {"Contact twice is a list", "Contact: <sip:a@h>\r\nm: <sip:b@h>\r\n", nullptr},
      {"Supported twice is a list", "Supported: replaces\r\nk: join\r\n", nullptr},
      {"empty second Call-ID is dropped", "Call-ID:\r\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MessagePtr message = read_message(std::string(kInviteHead) + c.extra + "Content-Length: 0\r\n\r\n");
    ASSERT_TRUE(httpish_msg_is_complete(message.get()));
    if (!c.repeated) {
      EXPECT_EQ(message->malformed, SIP_MSG_WELL_FORMED);
      continue;
    }
    EXPECT_EQ(message->malformed, SIP_MSG_REPEATED_HEADER);
    EXPECT_STREQ(message->malformed_header, c.repeated);
  }
  MessagePtr two_ids = read_message(std::string(kInviteHead) + "Call-ID: other@host\r\n\r\n");
  EXPECT_EQ(cached(two_ids.get(), CACHED_CALL_ID), "abc@host");  // the first, unjoined
}

TEST(HttpishReader, PipelinedMessagesOnAStream) {
  const std::string first = std::string(kInviteHead) + "Content-Type: text/plain\r\nContent-Length: 3\r\n\r\nabc";
  const std::string second = "OPTIONS sip:x@y SIP/2.0\r\nCall-ID: second\r\n\r\n";
  const std::string partial = "BYE sip:x@y SIP/2.0\r\nCall-ID: th";
  const std::string bytes = first + second + partial;
  const char* cursor = bytes.c_str();
  uint32_t remaining = static_cast<uint32_t>(bytes.size());
  sip_message_rec_t* out = nullptr;
  char* display = nullptr;
  ASSERT_EQ(ccsip_process_network_message(&out, &cursor, &remaining, &display, TRUE), SIP_PROCESS_MSG_OK);
  MessagePtr one(out);
  EXPECT_EQ(std::string(display), first);
  zpr_free(display);
  EXPECT_STREQ(one->body_parts[0].data, "abc");
  ASSERT_EQ(ccsip_process_network_message(&out, &cursor, &remaining, nullptr, TRUE), SIP_PROCESS_MSG_OK);
  MessagePtr two(out);
  EXPECT_EQ(cached(two.get(), CACHED_CALL_ID), "second");
  EXPECT_EQ(remaining, partial.size());
  EXPECT_EQ(ccsip_process_network_message(&out, &cursor, &remaining, nullptr, TRUE), SIP_PROCESS_MSG_INCOMPLETE);
  EXPECT_EQ(remaining, partial.size());
  EXPECT_EQ(cursor, bytes.c_str() + first.size() + second.size());
}

TEST(HttpishReader, CompleteMessageTakesNoMoreText) {
  MessagePtr message = read_message("SIP/2.0 200 OK\r\nl: 0\r\n\r\n");
  ASSERT_TRUE(httpish_msg_is_complete(message.get()));
  uint32_t length = 5;
  EXPECT_EQ(httpish_msg_process_network_msg(message.get(), "extra", &length), HSTATUS_SUCCESS);
  EXPECT_EQ(length, 0u);
  uint32_t zero = 0;
  EXPECT_EQ(httpish_msg_process_network_msg(message.get(), "x", &zero), HSTATUS_FAILURE);
}

TEST(HttpishReader, IncompleteHeadersContinueWithMoreText) {
  MessagePtr message(httpish_msg_create());
  std::string part1 = "OPTIONS sip:a@b SIP/2.0\r\nCall-ID: x\r\n";
  uint32_t length = static_cast<uint32_t>(part1.size());
  EXPECT_EQ(httpish_msg_process_network_msg(message.get(), part1.c_str(), &length), HSTATUS_SUCCESS);
  EXPECT_FALSE(httpish_msg_is_complete(message.get()));
  std::string part2 = "CSeq: 1 OPTIONS\r\n\r\n";
  length = static_cast<uint32_t>(part2.size());
  EXPECT_EQ(httpish_msg_process_network_msg(message.get(), part2.c_str(), &length), HSTATUS_SUCCESS);
  EXPECT_TRUE(httpish_msg_is_complete(message.get()));
  EXPECT_EQ(cached(message.get(), CACHED_CSEQ), "1 OPTIONS");
}

namespace {

std::string multipart(const std::string& boundary, int parts, bool close = true) {
  std::string body;
  for (int i = 0; i < parts; ++i) {
    body += "--" + boundary + "\r\nContent-Type: text/plain\r\n\r\npart" + std::to_string(i) + "\r\n";
  }
  if (close) body += "--" + boundary + "--\r\n";
  return body;
}

MessagePtr read_multipart(const std::string& content_type, const std::string& body) {
  return read_message(std::string(kInviteHead) + "Content-Type: " + content_type +
                      "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

}  // namespace

TEST(HttpishReader, MultipartBodies) {
  struct Case {
    const char* name;
    std::string content_type;
    std::string body;
    int parts;
  } const cases[] = {
      {"two parts and a closing delimiter", "multipart/mixed;boundary=b1", multipart("b1", 2), 2},
      {"seventh part is not read", "multipart/mixed; boundary=b1", multipart("b1", 7), 6},
      {"boundary of 77", "multipart/mixed;boundary=" + std::string(77, 'x'), multipart(std::string(77, 'x'), 2), 2},
      {"boundary of 78", "multipart/mixed;boundary=" + std::string(78, 'x'), multipart(std::string(78, 'x'), 2), 0},
      {"quoted boundary is kept with its quotes", "multipart/mixed;boundary=\"b1\"", multipart("b1", 2), 0},
      {"no boundary parameter", "multipart/mixed", multipart("b1", 2), 0},
      {"boundary then a parameter", "multipart/mixed;boundary=b1;x=y", multipart("b1", 1), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MessagePtr message = read_multipart(c.content_type, c.body);
    EXPECT_TRUE(httpish_msg_is_complete(message.get()));
    ASSERT_EQ(message->num_body_parts, c.parts);
    for (int i = 0; i < c.parts; ++i) {
      // The CR LF before the next delimiter belongs to the delimiter.
      EXPECT_EQ(std::string(message->body_parts[i].data, message->body_parts[i].length), "part" + std::to_string(i));
      EXPECT_EQ(message->body_parts[i].content_type, SIP_CONTENT_TYPE_TEXT_PLAIN);
    }
    EXPECT_NE(message->raw_body, nullptr);
  }
}

TEST(HttpishReader, MultipartPartHeaders) {
  const std::string body =
      "--b\r\nContent-Type: application/sdp\r\nContent-Disposition: session;handling=optional\r\n"
      "Content-Id: <one@x>\r\nX-Other: 1\r\n\r\nv=0\r\n"
      "\r\n--b\r\ncontent-type: application/x-kestrava-remotecc-request+xml\r\n"
      "Content-Disposition: render;handling=required\r\nContent-Encoding: gzip\r\n\r\n<x/>"
      "\r\n--b--\r\n";
  MessagePtr message = read_multipart("multipart/mixed;boundary=b", body);
  ASSERT_EQ(message->num_body_parts, 2);
  const sip_msg_body_part_t& sdp = message->body_parts[0];
  EXPECT_EQ(sdp.content_type, SIP_CONTENT_TYPE_SDP);
  EXPECT_EQ(sdp.disposition, SIP_CONTENT_DISPOSITION_SESSION);
  EXPECT_EQ(sdp.required_handling, 0);
  EXPECT_STREQ(sdp.content_id, "<one@x>");
  EXPECT_EQ(std::string(sdp.data, sdp.length), "v=0\r\n");
  EXPECT_EQ(sdp.encoded, 0);
  const sip_msg_body_part_t& rcc = message->body_parts[1];
  EXPECT_EQ(rcc.content_type, SIP_CONTENT_TYPE_REMOTECC_REQUEST);
  EXPECT_EQ(rcc.disposition, SIP_CONTENT_DISPOSITION_OTHER);
  EXPECT_EQ(rcc.required_handling, 1);
  EXPECT_EQ(rcc.encoded, 1);
  EXPECT_EQ(std::string(rcc.data, rcc.length), "<x/>");
}

TEST(HttpishReader, SingleBodyKeepsContentId) {
  MessagePtr message = read_message(std::string(kInviteHead) +
                                    "Content-Type: application/SDP\r\nContent-ID: <a@b>\r\nContent-Length: 4\r\n\r\nv=0\n");
  ASSERT_EQ(message->num_body_parts, 1);
  EXPECT_EQ(message->body_parts[0].content_type, SIP_CONTENT_TYPE_SDP);
  EXPECT_STREQ(message->body_parts[0].content_id, "<a@b>");
  EXPECT_STREQ(message->body_parts[0].content_type_text, "application/SDP");
}

TEST(HttpishContentType, Classification) {
  struct Case {
    const char* text;
    int type;
  } const cases[] = {
      {"application/sdp", SIP_CONTENT_TYPE_SDP},
      {"APPLICATION/SDP", SIP_CONTENT_TYPE_SDP},
      {"application/sdp  ", SIP_CONTENT_TYPE_SDP},
      {"application/sdp;charset=utf-8", SIP_CONTENT_TYPE_UNKNOWN},
      {"application/sdpx", SIP_CONTENT_TYPE_UNKNOWN},
      {"application/sd", SIP_CONTENT_TYPE_UNKNOWN},
      {"message/sipfrag", SIP_CONTENT_TYPE_SIPFRAG},
      {"application/simple-message-summary", SIP_CONTENT_TYPE_MWI},
      {"multipart/mixed", SIP_CONTENT_TYPE_MULTIPART_MIXED},
      {"multipart/alternative", SIP_CONTENT_TYPE_MULTIPART_ALTERNATIVE},
      {"application/pidf+xml", SIP_CONTENT_TYPE_PRESENCE},
      {"application/x-kestrava-alarm+xml", SIP_CONTENT_TYPE_ALARM},
      {"", SIP_CONTENT_TYPE_UNKNOWN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(get_content_type_value(c.text), c.type);
  }
  EXPECT_EQ(get_content_type_value(nullptr), SIP_CONTENT_TYPE_UNKNOWN);
  EXPECT_EQ(httpish_strncasecmp(nullptr, "a", 1), 1);
  EXPECT_EQ(httpish_strncasecmp("a", "b", 0), 0);
}

TEST(HttpishStartLine, StatusAndRequestLines) {
  struct Case {
    const char* line;
    bool ok;
    const char* version;
    int code;
    const char* reason;
  } const responses[] = {
      {"SIP/2.0 200 OK", true, "SIP/2.0", 200, "OK"},
      {"SIP/2.0 100", true, "SIP/2.0", 100, nullptr},
      {"SIP/2.0 486 Busy Here", true, "SIP/2.0", 486, "Busy"},  // first word of the reason only
      {"SIP/2.0", false, nullptr, 0, nullptr},
      {"SIP/2.0 4294967301 better not break the receiver", false, nullptr, 0, nullptr},
      {"SIP/2.0 20 OK", false, nullptr, 0, nullptr},
  };
  for (const auto& c : responses) {
    SCOPED_TRACE(c.line);
    MessagePtr message(httpish_msg_create());
    message->mesg_line = static_cast<char*>(zpr_malloc(strlen(c.line) + 1));
    strcpy(message->mesg_line, c.line);
    sip_resp_line_t* line = httpish_msg_get_respline(message.get());
    ASSERT_EQ(line != nullptr, c.ok);
    if (!line) continue;
    EXPECT_STREQ(line->version, c.version);
    EXPECT_EQ(line->status_code, c.code);
    EXPECT_EQ(text_or_null(line->reason), text_or_null(c.reason));
    httpish_msg_free_respline(line);
    zpr_free(line);
  }
  MessagePtr request(httpish_msg_create());
  ASSERT_EQ(httpish_msg_add_reqline(request.get(), "INVITE", "sip:a@b", "SIP/2.0"), HSTATUS_SUCCESS);
  sip_req_line_t* line = httpish_msg_get_reqline(request.get());
  ASSERT_NE(line, nullptr);
  EXPECT_STREQ(line->method, "INVITE");
  EXPECT_STREQ(line->url, "sip:a@b");
  EXPECT_STREQ(line->version, "SIP/2.0");
  httpish_msg_free_reqline(line);
  zpr_free(line);
  ASSERT_EQ(httpish_msg_add_reqline(request.get(), "INVITE", "sip:a@b x", "SIP/2.0"), HSTATUS_SUCCESS);
  EXPECT_EQ(httpish_msg_get_reqline(request.get()), nullptr);
  EXPECT_EQ(httpish_msg_add_respline(request.get(), "SIP/2.0", 99, "x"), HSTATUS_FAILURE);
}

TEST(HttpishStartLine, RequestOrResponseAndCodeClass) {
  MessagePtr request = read_message("  INVITE sip:a@b SIP/2.0\r\n\r\n");
  MessagePtr response = read_message("SIP/2.0 180 Ringing\r\n\r\n");
  EXPECT_TRUE(httpish_msg_is_request(request.get(), "SIP/", 4));
  EXPECT_FALSE(httpish_msg_is_request(response.get(), "SIP/", 4));
  MessagePtr incomplete = read_message("INVITE sip:a@b SIP/2.0\r\nCall-ID: x");
  EXPECT_FALSE(httpish_msg_is_request(incomplete.get(), "SIP/", 4));
  EXPECT_EQ(httpish_msg_get_code_class(99), 0);
  EXPECT_EQ(httpish_msg_get_code_class(100), 1);
  EXPECT_EQ(httpish_msg_get_code_class(699), 6);
  EXPECT_EQ(httpish_msg_get_code_class(700), 0);
}

TEST(HttpishWriter, Framing) {
  MessagePtr message(httpish_msg_create());
  ASSERT_EQ(httpish_msg_add_reqline(message.get(), "OPTIONS", "sip:a@b", "SIP/2.0"), HSTATUS_SUCCESS);
  ASSERT_EQ(httpish_msg_add_text_header(message.get(), "Call-ID", "x@y"), HSTATUS_SUCCESS);
  ASSERT_EQ(httpish_msg_add_int_header(message.get(), "Max-Forwards", 70), HSTATUS_SUCCESS);
  EXPECT_EQ(write_message(message.get()), "OPTIONS sip:a@b SIP/2.0\r\nCall-ID: x@y\r\nMax-Forwards: 70\r\n\r\n");

  ASSERT_EQ(httpish_msg_add_body(message.get(), owned_copy("v=0\r\n"), 5, "application/sdp", 2, 1, nullptr),
            HSTATUS_SUCCESS);
  EXPECT_EQ(write_message(message.get()),
            "OPTIONS sip:a@b SIP/2.0\r\nCall-ID: x@y\r\nMax-Forwards: 70\r\nContent-Length: 5\r\n"
            "Content-Type: application/sdp\r\nContent-Disposition: session;handling=required\r\n\r\nv=0\r\n");
  int result = 0;
  write_message(message.get(), 40, &result);
  EXPECT_EQ(result, HSTATUS_FAILURE);
}

TEST(HttpishWriter, MultipartLengthCountsTheBytesAfterTheBlankLineAndReadsBack) {
  MessagePtr message(httpish_msg_create());
  ASSERT_EQ(httpish_msg_add_reqline(message.get(), "INVITE", "sip:a@b", "SIP/2.0"), HSTATUS_SUCCESS);
  ASSERT_EQ(httpish_msg_add_body(message.get(), owned_copy("v=0\r\n"), 5, "application/sdp", 2, 1, nullptr), 0);
  ASSERT_EQ(httpish_msg_add_body(message.get(), owned_copy("<a/>"), 4, "application/x-kestrava-remotecc-request+xml",
                                 1, 0, owned_copy("<cid@x>")),
            0);
  ASSERT_EQ(httpish_msg_add_body(message.get(), owned_copy("hello"), 5, "text/plain", 4, 1, nullptr), 0);
  std::string wire = write_message(message.get());
  size_t blank = wire.find("\r\n\r\n");
  ASSERT_NE(blank, std::string::npos);
  size_t after_blank = blank + 4;
  size_t length_at = wire.find("Content-Length: ");
  ASSERT_NE(length_at, std::string::npos);
  EXPECT_EQ(std::stoul(wire.substr(length_at + 16)), wire.size() - after_blank);
  EXPECT_NE(wire.find("Content-Type: multipart/mixed; boundary=uniqueBoundary\r\nMime-Version: 1.0\r\n"),
            std::string::npos);
  EXPECT_EQ(wire.substr(wire.size() - 22), "\r\n--uniqueBoundary--\r\n");

  MessagePtr back = read_message(wire, true);
  ASSERT_TRUE(httpish_msg_is_complete(back.get()));
  ASSERT_EQ(back->num_body_parts, 3);
  EXPECT_EQ(std::string(back->body_parts[0].data, back->body_parts[0].length), "v=0\r\n");
  EXPECT_EQ(std::string(back->body_parts[1].data, back->body_parts[1].length), "<a/>");
  EXPECT_EQ(back->body_parts[1].disposition, SIP_CONTENT_DISPOSITION_OTHER);
  EXPECT_EQ(back->body_parts[1].required_handling, 0);
  EXPECT_STREQ(back->body_parts[1].content_id, "<cid@x>");
  EXPECT_EQ(std::string(back->body_parts[2].data, back->body_parts[2].length), "hello");
}

TEST(HttpishWriter, RefusesWhatCannotBeWritten) {
  MessagePtr message(httpish_msg_create());
  int result = 0;
  write_message(message.get(), SIP_UDP_MESSAGE_SIZE, &result);
  EXPECT_EQ(result, HSTATUS_FAILURE);  // no start line
  std::string long_uri(3585 - 12, 'u');
  ASSERT_EQ(httpish_msg_add_reqline(message.get(), "INVITE", long_uri.c_str(), "SIP/2.0"), 0);
  EXPECT_EQ(strlen(message->mesg_line), 3585u - 12 + 15);
  std::string exact(3584 - 15, 'u');
  ASSERT_EQ(httpish_msg_add_reqline(message.get(), "INVITE", exact.c_str(), "SIP/2.0"), 0);
  write_message(message.get(), 8192, &result);
  EXPECT_EQ(result, HSTATUS_SUCCESS);
  std::string over(3585 - 15, 'u');
  ASSERT_EQ(httpish_msg_add_reqline(message.get(), "INVITE", over.c_str(), "SIP/2.0"), 0);
  write_message(message.get(), 8192, &result);
  EXPECT_EQ(result, HSTATUS_FAILURE);
  for (int i = 0; i < HTTPISH_MAX_BODY_PARTS; ++i) {
    ASSERT_EQ(httpish_msg_add_body(message.get(), owned_copy("x"), 1, "text/plain", 2, 1, nullptr), 0);
  }
  char* seventh = owned_copy("x");
  EXPECT_EQ(httpish_msg_add_body(message.get(), seventh, 1, "text/plain", 2, 1, nullptr), HSTATUS_FAILURE);
  zpr_free(seventh);
}

TEST(PmhutilsStreams, ReadAndWrite) {
  const char text[] = "one\r\ntwo\nthree";
  pmhutils_rstream_t* stream = pmhutils_rstream_create(text, sizeof(text) - 1);
  ASSERT_NE(stream, nullptr);
  char* line = pmhutils_rstream_read_line(stream);
  EXPECT_STREQ(line, "one");
  zpr_free(line);
  char* bytes = pmhutils_rstream_read_bytes(stream, 3);
  EXPECT_STREQ(bytes, "two");
  zpr_free(bytes);
  line = pmhutils_rstream_read_line(stream);
  EXPECT_STREQ(line, "");
  zpr_free(line);
  EXPECT_EQ(pmhutils_rstream_read_line(stream), nullptr);  // an unterminated last line is lost
  EXPECT_TRUE(stream->eof);
  pmhutils_rstream_delete(stream, FALSE);
  zpr_free(stream);
  EXPECT_EQ(pmhutils_rstream_create(nullptr, 3), nullptr);
  EXPECT_EQ(pmhutils_rstream_create(text, 0), nullptr);

  char buffer[8];
  pmhutils_wstream_t* out = pmhutils_wstream_create_with_buf(buffer, sizeof(buffer));
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(pmhutils_wstream_write_line(out, "abc"));
  EXPECT_FALSE(pmhutils_wstream_write_line(out, "abc"));  // does not fit: nothing written
  EXPECT_EQ(pmhutils_wstream_get_length(out), 5u);
  EXPECT_TRUE(pmhutils_wstream_write_byte(out, 'x'));
  EXPECT_FALSE(pmhutils_wstream_grow(out));
  EXPECT_FALSE(pmhutils_wstream_write_line(out, nullptr));
  pmhutils_wstream_delete(out, FALSE);
  zpr_free(out);
  std::string big(3585, 'a');
  std::vector<char> large(8000);
  pmhutils_wstream_t wide;
  pmhutils_wstream_init_with_buf(&wide, large.data(), static_cast<uint32_t>(large.size()));
  EXPECT_FALSE(pmhutils_wstream_write_line(&wide, big.c_str()));
  EXPECT_TRUE(pmhutils_wstream_write_line(&wide, big.substr(1).c_str()));
}
