// Peer comparison with libosip2 (test oracle only): both parse the same corpus (RFC 3261 and
// RFC 4475 messages, messages captured from baresip and sipp), and where both accept a
// header, our URI, From/To, Contact, Via and CSeq records agree with its fields.

#include <dirent.h>
#include <osipparser2/osip_parser.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "sipstack/sipstack/tests/sip_test_util.h"

namespace {

std::vector<std::string> corpus_files() {
  std::vector<std::string> names;
  for (const char* folder : {"rfc3261", "rfc4475/valid", "rfc4475/invalid", "captured"}) {
    std::string path = std::string(SPROCALL_SOURCE_DIR) + "/sipstack/sipstack/tests/corpus/" + folder;
    if (DIR* dir = opendir(path.c_str())) {
      while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() > 4 && name.substr(name.size() - 4) == ".sip") names.push_back(std::string(folder) + "/" + name);
      }
      closedir(dir);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string trim(const std::string& text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

// A display name without its quotes and outer blanks.
std::string display(const char* text) {
  std::string value = trim(text ? text : "");
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

std::string osip_param(osip_list_t* list, const char* name) {
  osip_generic_param_t* param = nullptr;
  if (osip_generic_param_get_byname(list, const_cast<char*>(name), &param) != 0 || !param || !param->gvalue) return "";
  return param->gvalue;
}

struct Tally {
  int compared = 0;
};

// Our URI against libosip2's, for sip and sips URIs.
void compare_uri(const sip_url_rec_t* ours, const osip_uri_t* theirs, Tally& tally) {
  if (!ours || !theirs || ours->schema != URL_TYPE_SIP || !theirs->scheme) return;
  std::string scheme = lower(theirs->scheme);
  if (scheme != "sip" && scheme != "sips") return;
  ++tally.compared;
  EXPECT_EQ(ours->is_secure == 1, scheme == "sips");
  const sip_sipurl_rec_t& sip = ours->u.sip;
  // libosip2 unescapes the user part; ours keeps the escapes, so compare unescaped.
  std::string their_user = theirs->username ? theirs->username : "";
  std::string our_user = sip.user ? sip.user : "";
  EXPECT_EQ(sippmh_cmpURLStrings(our_user.c_str(), their_user.c_str(), FALSE), 0)
      << "user: ours " << our_user << ", libosip2 " << their_user;
  EXPECT_EQ(lower(sip.host ? sip.host : ""), lower(theirs->host ? theirs->host : "")) << "host";
  if (theirs->port && *theirs->port) {
    EXPECT_EQ(sip.port_given, 1);
    EXPECT_EQ(sip.port, atoi(theirs->port)) << "port";
  } else {
    EXPECT_EQ(sip.port_given, 0);
    EXPECT_EQ(sip.port, 5060);
  }
}

void compare_address(const char* value, const osip_from_t* theirs, Tally& tally) {
  if (!value || !theirs) return;
  LocationPtr ours = parse_from_to(value);
  if (!ours) return;
  ++tally.compared;
  EXPECT_EQ(display(ours->display_name), display(theirs->displayname)) << "display name of " << value;
  std::string their_tag = osip_param(const_cast<osip_list_t*>(&theirs->gen_params), "tag");
  EXPECT_EQ(text_or_null(ours->tag), their_tag.empty() ? "(null)" : their_tag)
      << "tag of " << value;
  compare_uri(ours->genUrl, theirs->url, tally);
}

std::string uri_key(const char* user, const char* host, int port) {
  return std::string(user ? user : "") + "@" + lower(host ? host : "") + ":" + std::to_string(port);
}

void compare_contacts(const char* value, const osip_message_t* theirs, Tally& tally) {
  if (!value) return;
  sip_contact_hdr_rec_t* ours = sippmh_parse_contact(value);
  if (!ours) return;
  std::multiset<std::string> our_keys, their_keys;
  for (int i = 0; i < ours->num_locations; ++i) {
    const sip_url_rec_t* url = ours->locations[i]->genUrl;
    if (url->schema != URL_TYPE_SIP) continue;
    // Unescaped user text, as libosip2 gives it.
    std::string user(url->u.sip.user ? url->u.sip.user : "");
    std::string plain(user.size() + 1, '\0');
    if (!sippmh_convertEscCharToChar(user.c_str(), static_cast<int>(user.size()), &plain[0])) continue;
    our_keys.insert(uri_key(plain.c_str(), url->u.sip.host, url->u.sip.port));
  }
  int count = osip_list_size(&theirs->contacts);
  for (int i = 0; i < count && i < MAX_LOCATIONS; ++i) {
    osip_contact_t* contact = nullptr;
    osip_message_get_contact(theirs, i, &contact);
    if (!contact || !contact->url || !contact->url->scheme) continue;
    std::string scheme = lower(contact->url->scheme);
    if (scheme != "sip" && scheme != "sips") continue;
    their_keys.insert(uri_key(contact->url->username, contact->url->host,
                              contact->url->port ? atoi(contact->url->port) : 5060));
  }
  if (count <= MAX_LOCATIONS && our_keys.size() == static_cast<size_t>(ours->num_locations)) {
    ++tally.compared;
    EXPECT_EQ(our_keys, their_keys) << "Contact " << value;
  }
  sippmh_free_contact(ours);
}

void compare_vias(const char* value, const osip_message_t* theirs, Tally& tally) {
  if (!value) return;
  std::string rest = value;
  for (int i = 0; !rest.empty(); ++i) {
    sip_via_hdr_rec_t* ours = sippmh_parse_via(rest.c_str());
    if (!ours) return;
    osip_via_t* via = nullptr;
    osip_message_get_via(theirs, i, &via);
    if (via) {
      ++tally.compared;
      EXPECT_EQ(lower(ours->transport), lower(via->protocol ? via->protocol : "")) << "Via protocol";
      EXPECT_EQ(lower(ours->host), lower(via->host ? via->host : "")) << "Via host";
      EXPECT_EQ(ours->remote_port, via->port ? atoi(via->port) : 5060) << "Via port";
      EXPECT_EQ(text_or_null(ours->branch_param), osip_param(&via->via_params, "branch").empty()
                                                      ? std::string("(null)")
                                                      : osip_param(&via->via_params, "branch"))
          << "Via branch";
      EXPECT_EQ(text_or_null(ours->recd_host), osip_param(&via->via_params, "received").empty()
                                                   ? std::string("(null)")
                                                   : osip_param(&via->via_params, "received"))
          << "Via received";
    }
    rest = ours->more_via ? ours->more_via : "";
    sippmh_free_via(ours);
  }
}

class LibOsip : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { parser_init(); }
};

}  // namespace

TEST_F(LibOsip, AgreesFieldByFieldOnTheCorpus) {
  std::vector<std::string> files = corpus_files();
  ASSERT_GE(files.size(), 48u);
  Tally tally;
  int both_parsed = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    std::string bytes = read_fixture(file);
    MessagePtr ours = read_message(bytes);
    osip_message_t* theirs = nullptr;
    osip_message_init(&theirs);
    // libosip2 parses one message: give it only the bytes our reader consumed.
    uint32_t consumed = 0;
    read_message(bytes, false, &consumed);
    int parsed = osip_message_parse(theirs, bytes.c_str(), consumed ? consumed : bytes.size());
    if (parsed == 0 && httpish_msg_is_complete(ours.get())) {
      ++both_parsed;
      if (sip_req_line_t* request = httpish_msg_get_reqline(ours.get())) {
        UrlPtr uri = parse_url(request->url);
        if (uri && theirs->req_uri) compare_uri(uri.get(), theirs->req_uri, tally);
        if (theirs->sip_method) {
          EXPECT_STREQ(request->method, theirs->sip_method);
        }
        httpish_msg_free_reqline(request);
        zpr_free(request);
      } else if (sip_resp_line_t* response = httpish_msg_get_respline(ours.get())) {
        EXPECT_EQ(response->status_code, theirs->status_code);
        httpish_msg_free_respline(response);
        zpr_free(response);
      }
      compare_address(httpish_msg_get_cached_header_val(ours.get(), CACHED_FROM), osip_message_get_from(theirs), tally);
      compare_address(httpish_msg_get_cached_header_val(ours.get(), CACHED_TO), osip_message_get_to(theirs), tally);
      compare_contacts(httpish_msg_get_cached_header_val(ours.get(), CACHED_CONTACT), theirs, tally);
      compare_vias(httpish_msg_get_cached_header_val(ours.get(), CACHED_VIA), theirs, tally);
      sip_cseq_hdr_rec_t* cseq = sippmh_parse_cseq(httpish_msg_get_cached_header_val(ours.get(), CACHED_CSEQ));
      osip_cseq_t* their_cseq = osip_message_get_cseq(theirs);
      if (cseq && their_cseq && their_cseq->number && their_cseq->method) {
        ++tally.compared;
        EXPECT_EQ(cseq->number, strtoul(their_cseq->number, nullptr, 10));
        EXPECT_EQ(cseq->method, sippmh_get_method_code(their_cseq->method));
      }
      zpr_free(cseq);
    }
    osip_message_free(theirs);
  }
  // The comparison must have had something to compare.
  EXPECT_GE(both_parsed, 30);
  EXPECT_GE(tally.compared, 150);
  RecordProperty("messages_both_parsed", both_parsed);
  RecordProperty("fields_compared", tally.compared);
}
