// The RFC 4475 torture messages (and the RFC 3261 examples beside them) through the reader,
// on a datagram and on a stream, and through every parser; then what each check of ours
// says about them, with the places where we deliberately differ from the RFC marked.

#include <dirent.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "sipstack/sipstack/tests/sip_parser_sweep.h"
#include "sipstack/sipstack/tests/sip_test_util.h"

namespace {

// Returned names stay relative to the corpus directory, such as "rfc4475/valid/wsinv.sip", because
// read_fixture puts the same prefix in front of them again. A folder that cannot be opened gives
// an empty list and no error, so the caller has to check how much was found.
std::vector<std::string> corpus_files(const std::string& folder) {
  std::vector<std::string> names;
  std::string path = std::string(SPROCALL_SOURCE_DIR) + "/sipstack/sipstack/tests/corpus/" + folder;
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      // The length test comes first so that the subtraction cannot wrap below zero for short
      // entries such as "." and "..". It also leaves out a file named just ".sip", which has no
      // stem.
      if (name.size() > 4 && name.substr(name.size() - 4) == ".sip") names.push_back(folder + "/" + name);
    }
    closedir(dir);
  }
  // readdir gives entries in no particular order; sorting keeps the order of the test run the same
  // on every machine.
  std::sort(names.begin(), names.end());
  return names;
}

// Reads every message of the bytes as a stream transport would; returns how many.
int read_stream(const std::string& bytes) {
  // The cursor points into the caller's string, which has to outlive the loop.
  const char* cursor = bytes.c_str();
  uint32_t remaining = static_cast<uint32_t>(bytes.size());
  int count = 0;
  // Reading stops when the bytes run out, when a read does not return SIP_PROCESS_MSG_OK, or after
  // 16 messages. The cap keeps the loop finite even if a successful read were to leave the
  // remaining count as it was.
  while (remaining > 0 && count < 16) {
    sip_message_rec_t* message = nullptr;
    char* display = nullptr;
    // The loop itself never moves the cursor or lowers the count. Both go in by address, and
    // progress through the bytes depends on this call updating them.
    int result = ccsip_process_network_message(&message, &cursor, &remaining, &display, TRUE);
    // Released before the result is looked at, so that a display text handed out along with a
    // failure is freed too.
    zpr_free(display);
    if (result != SIP_PROCESS_MSG_OK) break;
    sweep_message(message);
    httpish_msg_free(message);
    // Only messages that were read successfully and swept are counted; a cut-off message at the
    // end adds nothing.
    ++count;
  }
  return count;
}

}  // namespace

TEST(SipTortureCorpus, EveryMessageGoesThroughTheReaderAndEveryParser) {
  std::vector<std::string> files;
  for (const char* folder : {"rfc4475/valid", "rfc4475/invalid", "rfc3261", "captured"}) {
    std::vector<std::string> found = corpus_files(folder);
    files.insert(files.end(), found.begin(), found.end());
  }
  // A missing or misplaced corpus would leave the list empty and the loop below would pass without
  // testing anything. The floor on the number of files turns that into a failure.
  ASSERT_GE(files.size(), 48u);
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    std::string bytes = read_fixture(file);
    ASSERT_FALSE(bytes.empty());
    // The reader's result is not asked for: refused messages are swept as well, since the parsers
    // have to cope with whatever the reader left in the record.
    MessagePtr datagram = read_message(bytes);
    sweep_message(datagram.get());
    // The count is ignored, as this test only exercises the code and leaves verdicts to the next
    // one. The loop after it takes prefixes of 1, 38, 75 bytes and so on, so cuts fall in start
    // lines, headers and bodies alike without trying each length.
    read_stream(bytes);
    // Every prefix too, as a stream delivers it in pieces.
    for (size_t cut = 1; cut < bytes.size(); cut += 37) read_stream(bytes.substr(0, cut));
  }
}

namespace {

// The values index kCheckNames, so a new check needs its name at the same position there. For
// example kVia is 6 and picks "top Via". It also needs a case in run_check, which otherwise
// reports it as failed.
enum Check {
  kComplete,
  kWellFormed,
  kStartLine,
  kRequestUri,
  kFrom,
  kTo,
  kVia,
  kAllVias,
  kCSeq,
  kContact,
  kMaxForwards,
  kRoute
};
const char* const kCheckNames[] = {"complete", "well formed", "start line", "request URI", "From", "To", "top Via",
                                   "every Via", "CSeq", "Contact", "Max-Forwards", "Route"};

// Runs one check on a message already read and tells whether it passed. A parser that returns no
// record counts as a failure, and records that were obtained are released before returning, so
// checks can be run in any order on the same message.
bool run_check(const sip_message_rec_t* message, Check check) {
  auto parses_location = [&](int index) {
    const char* value = httpish_msg_get_cached_header_val(message, index);
    // parse_from_to takes a std::string, which must not be built from a null pointer, so an absent
    // header fails here.
    if (!value) return false;
    LocationPtr location = parse_from_to(value);
    return location != nullptr;
  };
  switch (check) {
    case kComplete:
      return httpish_msg_is_complete(message);
    case kWellFormed:
      return message->malformed == SIP_MSG_WELL_FORMED;
    case kStartLine: {
      // A start line is either a request line or a status line, so one of the two is enough. Each
      // record is released in two steps: first its contents by the httpish call, then the record
      // itself by zpr_free.
      if (sip_req_line_t* request = httpish_msg_get_reqline(message)) {
        httpish_msg_free_reqline(request);
        zpr_free(request);
        return true;
      }
      if (sip_resp_line_t* response = httpish_msg_get_respline(message)) {
        httpish_msg_free_respline(response);
        zpr_free(response);
        return true;
      }
      return false;
    }
    case kRequestUri: {
      sip_req_line_t* request = httpish_msg_get_reqline(message);
      if (!request) return false;
      // The URL text belongs to the request record, so it is parsed before that record is
      // released; parse_url works on its own copy.
      UrlPtr url = parse_url(request->url);
      httpish_msg_free_reqline(request);
      zpr_free(request);
      return url != nullptr;
    }
    case kFrom:
      return parses_location(CACHED_FROM);
    case kTo:
      return parses_location(CACHED_TO);
    case kVia:
    case kAllVias: {
      // An absent header becomes the text "(null)" and goes to the parser like any other value.
      // The string is owned here because each round replaces it with the rest of the list.
      std::string value = text_or_null(httpish_msg_get_cached_header_val(message, CACHED_VIA));
      // kVia stops after one round, while kAllVias goes on until no further value is left. That is
      // how valid/transports can pass the first and fail the second: its top value parses and a
      // later one does not. The body runs at least once, so an empty header value is still given
      // to the parser.
      do {
        sip_via_hdr_rec_t* via = sippmh_parse_via(value.c_str());
        if (!via) return false;
        // The rest of the list is copied out before the record that holds the pointer to it is
        // freed.
        value = via->more_via ? via->more_via : "";
        sippmh_free_via(via);
      } while (check == kAllVias && !value.empty());
      return true;
    }
    case kCSeq: {
      sip_cseq_hdr_rec_t* cseq = sippmh_parse_cseq(httpish_msg_get_cached_header_val(message, CACHED_CSEQ));
      zpr_free(cseq);
      return cseq != nullptr;
    }
    case kContact: {
      sip_contact_hdr_rec_t* contact = sippmh_parse_contact(httpish_msg_get_cached_header_val(message, CACHED_CONTACT));
      sippmh_free_contact(contact);
      return contact != nullptr;
    }
    case kMaxForwards:
      // Zero is a legal hop count and passes; only a negative return is a failure. This header is
      // looked up by name, not through the cached index used for the others.
      return sippmh_parse_max_forwards(httpish_msg_get_header_val(message, "Max-Forwards", nullptr)) >= 0;
    case kRoute: {
      sip_record_route_hdr_rec_t* route =
          sippmh_parse_record_route(httpish_msg_get_cached_header_val(message, CACHED_ROUTE));
      sippmh_free_record_route(route);
      return route != nullptr;
    }
  }
  return false;
}

// One row of the table: a fixture below rfc4475 without its ".sip" ending, the check to run and
// the outcome expected from our code, not from the RFC. The reason is only printed when the
// expectation fails and never changes the outcome; rows of three values leave it empty.
struct Verdict {
  const char* file;
  Check check;
  bool passes;
  // Empty when our verdict is the RFC's; otherwise why we deliberately differ.
  const char* differs = "";
};

// Valid messages pass every check that applies to them; invalid ones fail the check that
// catches them. Rows with a reason are the places where we differ from the RFC.
const Verdict kVerdicts[] = {
    {"valid/wsinv", kComplete, true},        {"valid/wsinv", kRequestUri, true},
    {"valid/wsinv", kFrom, true},            {"valid/wsinv", kTo, true},
    {"valid/wsinv", kAllVias, true},         {"valid/wsinv", kCSeq, true},
    {"valid/wsinv", kContact, true},         {"valid/wsinv", kMaxForwards, true},
    {"valid/wsinv", kRoute, true},
    {"valid/intmeth", kComplete, true},
    {"valid/intmeth", kWellFormed, false,
     "a NUL byte in a header line, even quoted, makes a request refused (here 501 first, for its unknown "
     "method) rather than read as its C text would say"},
    {"valid/esc01", kRequestUri, true},      {"valid/esc01", kTo, true},
    {"valid/esc01", kFrom, true},            {"valid/esc01", kContact, true},
    {"valid/escnull", kTo, true},            {"valid/escnull", kFrom, true},
    {"valid/escnull", kContact, true},       {"valid/esc02", kStartLine, true},
    {"valid/esc02", kCSeq, true},            {"valid/esc02", kContact, true},
    {"valid/esc02", kVia, true},             {"valid/lwsdisp", kFrom, true},
    {"valid/longreq", kTo, true},            {"valid/longreq", kFrom, true},
    {"valid/longreq", kAllVias, true},       {"valid/longreq", kContact, true},
    {"valid/dblreq", kComplete, true},       {"valid/semiuri", kRequestUri, true},
    {"valid/transports", kVia, true},
    {"valid/transports", kAllVias, false, "Via transports other than UDP, TCP and TLS are refused (SCTP, unknown)"},
    {"valid/mpart01", kComplete, true},      {"valid/mpart01", kVia, true},
    {"valid/mpart01", kRoute, true},         {"valid/unreason", kStartLine, true},
    {"valid/noreason", kStartLine, true},    {"valid/badbranch", kVia, true},
    {"valid/unkscm", kRequestUri, false},    {"valid/novelsc", kRequestUri, false},
    {"valid/unksm2", kTo, false},            {"valid/unksm2", kFrom, false},
    {"valid/unksm2", kContact, false},       {"valid/cparam01", kContact, true},
    {"valid/cparam02", kContact, true},      {"valid/regescrt", kContact, true},
    {"valid/zeromf", kMaxForwards, true},    {"valid/bcast", kAllVias, true},
    {"valid/inv2543", kComplete, true},      {"valid/inv2543", kFrom, true},
    {"valid/inv2543", kVia, true},
    {"invalid/badinv01", kVia, false},       {"invalid/clerr", kComplete, false},
    {"invalid/ncl", kComplete, true, "a datagram is read without a body, to be answered 400 (refused on a stream)"},
    {"invalid/ncl", kWellFormed, false},
    {"invalid/scalar02", kCSeq, false},      {"invalid/scalar02", kMaxForwards, false},
    {"invalid/scalarlg", kCSeq, false},      {"invalid/quotbal", kTo, false},
    {"invalid/ltgtruri", kRequestUri, false}, {"invalid/lwsruri", kStartLine, false},
    {"invalid/lwsstart", kStartLine, false}, {"invalid/trws", kStartLine, false},
    {"invalid/escruri", kRequestUri, true,
     "the URI parser takes headers in any URI; the request checks refuse them in a Request-URI"},
    {"invalid/baddate", kComplete, true, "Date is never parsed: the system takes no time from it"},
    {"invalid/regbadct", kContact, false},
    {"invalid/blankaddr", kTo, true, "blanks inside <...> around the URI are skipped"},
    {"invalid/baddn", kFrom, false},         {"invalid/baddn", kTo, false},
    {"invalid/badvers", kVia, false},
    {"invalid/mismatch01", kCSeq, true, "CSeq and request methods are compared by the request checks, not here"},
    {"invalid/mismatch02", kCSeq, true, "CSeq and request methods are compared by the request checks, not here"},
    {"invalid/bigcode", kStartLine, false},  {"invalid/insuf", kFrom, false},
    {"invalid/insuf", kTo, false},           {"invalid/multi01", kWellFormed, false},
    {"invalid/multi01", kCSeq, true, "the first of two values is kept; the message is refused as malformed"},
    {"invalid/multi01", kFrom, true, "the first of two values is kept; the message is refused as malformed"},
    {"invalid/multi01", kTo, true, "the first of two values is kept; the message is refused as malformed"},
    {"invalid/mcl01", kComplete, true,
     "two Content-Length values are no number: a datagram is read without a body, to be answered 400 (refused "
     "on a stream)"},
    {"invalid/mcl01", kWellFormed, false},
    {"valid/wsinv", kWellFormed, true},      {"valid/mpart01", kWellFormed, true},
};

}  // namespace

TEST(SipTortureCorpus, VerdictsOfOurChecks) {
  for (const auto& verdict : kVerdicts) {
    SCOPED_TRACE(std::string(verdict.file) + ": " + kCheckNames[verdict.check]);
    std::string bytes = read_fixture(std::string("rfc4475/") + verdict.file + ".sip");
    // read_fixture returns an empty string for a file it cannot open. Without this stop, rows that
    // expect a failure would pass on a misspelled name.
    ASSERT_FALSE(bytes.empty());
    // Each row reads its fixture afresh and as a datagram, so verdicts such as invalid/ncl being
    // complete hold for that mode only.
    MessagePtr message = read_message(bytes);
    EXPECT_EQ(run_check(message.get(), verdict.check), verdict.passes) << verdict.differs;
  }
}

TEST(SipTortureCorpus, DetailsOfTheValidMessages) {
  MessagePtr wsinv = read_message(read_fixture("rfc4475/valid/wsinv.sip"));
  LocationPtr from = parse_from_to(cached(wsinv.get(), CACHED_FROM));
  ASSERT_NE(from, nullptr);
  EXPECT_STREQ(from->tag, "98asjd8");
  // Once the C escapes are undone, this is the name followed by three backslashes and a quote: the
  // outer quotes are gone, but the escapes inside are kept as they were sent.
  EXPECT_STREQ(from->display_name, "J Rosenberg \\\\\\\"");
  LocationPtr to = parse_from_to(cached(wsinv.get(), CACHED_TO));
  ASSERT_NE(to, nullptr);
  EXPECT_STREQ(to->tag, "1918181833n");
  EXPECT_EQ(sippmh_parse_max_forwards(httpish_msg_get_header_val(wsinv.get(), "Max-Forwards", nullptr)), 68);
  // Wrapping the value in a std::string makes the comparison one of text, not of pointers.
  EXPECT_EQ(std::string(httpish_msg_get_header_val(wsinv.get(), "NewFangledHeader", nullptr)),
            "newfangled value continued newfangled value");
  // A fatal check, so that the first body part is not examined when the count is wrong.
  ASSERT_EQ(wsinv->num_body_parts, 1);
  EXPECT_EQ(wsinv->body_parts[0].length, 150);
  EXPECT_EQ(wsinv->body_parts[0].content_type, SIP_CONTENT_TYPE_SDP);

  // Extra octets after a datagram's Content-Length are not consumed; on a stream they are
  // the next message.
  std::string dblreq = read_fixture("rfc4475/valid/dblreq.sip");
  // read_message offers the whole text and reports back what the reader took, so a smaller number
  // means that bytes were left over.
  uint32_t consumed = 0;
  MessagePtr first = read_message(dblreq, false, &consumed);
  EXPECT_LT(consumed, dblreq.size());
  EXPECT_EQ(read_stream(dblreq), 2);

  MessagePtr mpart = read_message(read_fixture("rfc4475/valid/mpart01.sip"));
  ASSERT_EQ(mpart->num_body_parts, 2);
  // The part is taken by its length and not as a C string, since what follows it in the message is
  // not part of it.
  EXPECT_EQ(std::string(mpart->body_parts[0].data, mpart->body_parts[0].length), "Hello");
  EXPECT_EQ(mpart->body_parts[1].length, 338);
  // Plain char may be signed, so the byte is cast to compare its unsigned value.
  EXPECT_EQ(static_cast<uint8_t>(mpart->body_parts[1].data[0]), 0x30);

  MessagePtr unreason = read_message(read_fixture("rfc4475/valid/unreason.sip"));
  sip_resp_line_t* status = httpish_msg_get_respline(unreason.get());
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->status_code, 200);
  EXPECT_STREQ(status->reason, "=");  // the reason phrase is kept to its first word (deliberate)
  httpish_msg_free_respline(status);
  zpr_free(status);

  MessagePtr bext = read_message(read_fixture("rfc4475/valid/bext01.sip"));
  char* unsupported = nullptr;
  // The unknown options come back through the second argument as one list joined by commas, which
  // the caller frees. The temporary string from cached lives until the end of this statement, long
  // enough for the call.
  EXPECT_EQ(sippmh_parse_supported_require(cached(bext.get(), CACHED_REQUIRE).c_str(), &unsupported),
            SIP_OPTION_UNKNOWN);
  EXPECT_STREQ(unsupported, "nothingSupportsThis,nothingSupportsThisEither");
  zpr_free(unsupported);

  MessagePtr esc02 = read_message(read_fixture("rfc4475/valid/esc02.sip"));
  sip_contact_hdr_rec_t* contacts = sippmh_parse_contact(cached(esc02.get(), CACHED_CONTACT).c_str());
  ASSERT_NE(contacts, nullptr);
  EXPECT_EQ(contacts->num_locations, 2);  // "C%6Fntact" is another header
  sippmh_free_contact(contacts);

  // The rport parameter is not interpreted (deliberate): it is accepted and ignored.
  MessagePtr mpart_via = read_message(read_fixture("rfc4475/valid/mpart01.sip"));
  sip_via_hdr_rec_t* via = sippmh_parse_via(cached(mpart_via.get(), CACHED_VIA).c_str());
  ASSERT_NE(via, nullptr);
  EXPECT_STREQ(via->host, "127.0.0.1");
  EXPECT_EQ(via->remote_port, 5070);
  sippmh_free_via(via);

  // A multipart boundary given in quotes keeps them (deliberate) and finds no part.
  std::string quoted = read_fixture("rfc4475/valid/mpart01.sip");
  size_t at = quoted.find("boundary=7a9cbec02ceef655");
  ASSERT_NE(at, std::string::npos);
  // 25 is the length of the text searched for: 9 characters of "boundary=" and 16 of the value.
  // Only the parameter gains quotes; the delimiter lines in the body stay bare, so the two no
  // longer match and the count drops from 2 to 0.
  quoted.replace(at, 25, "boundary=\"7a9cbec02ceef655\"");
  MessagePtr quoted_message = read_message(quoted);
  EXPECT_EQ(quoted_message->num_body_parts, 0);
}

TEST(SipTortureCorpus, StreamsRefuseALengthThatIsNoNumber) {
  for (const char* file : {"rfc4475/invalid/ncl.sip", "rfc4475/invalid/mcl01.sip"}) {
    SCOPED_TRACE(file);
    std::string bytes = read_fixture(file);
    int result = 0;
    // The same two files pass the completeness check in the verdict table, where they are read as
    // datagrams. Only the stream flag differs here: without a usable length, a stream gives no way
    // to tell where the next message starts.
    MessagePtr message = read_message(bytes, true, nullptr, &result);
    EXPECT_EQ(result, HSTATUS_FAILURE);
  }
}
