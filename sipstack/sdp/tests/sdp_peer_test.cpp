// Our descriptions against real peers: GStreamer's SDP parser as an oracle over the corpus,
// GStreamer's sdpdemux and ffprobe accepting a built audio+video offer, and libsrtp2 using the
// key and salt of an RFC 4568 crypto line.
#include <gst/gst.h>
#include <gst/sdp/gstsdpmessage.h>
#include <srtp2/srtp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sipstack/sdp/sdp_private.h"
#include "sipstack/sdp/tests/sdp_corpus_util.h"
#include "sipstack/sdp/tests/sdp_test_util.h"

namespace {

// Owns the GStreamer message and frees it in the destructor, whether or not the parse succeeded.
// Use it as a plain local and never copy it, since two copies would free the same message. Check
// result before trusting the fields.
struct GstSdp {
  GstSDPMessage* msg = nullptr;
  explicit GstSdp(const std::string& text) {
    gst_sdp_message_new(&msg);
    result = gst_sdp_message_parse_buffer((const guint8*)text.data(), (guint)text.size(), msg);
  }
  ~GstSdp() { gst_sdp_message_free(msg); }
  GstSDPResult result;
};

// GStreamer gives null for a field that is absent, and a std::string must not be built from null.
// Mapping null to "" also makes an absent field equal to an empty one in the comparisons below.
std::string nz(const char* s) { return s ? s : ""; }

using AttrList = std::vector<std::pair<std::string, std::string>>;

// fmtp parameters are a set: "pt a=1;b=2" equals "pt b=2;a=1".
std::string normalized(const std::string& key, const std::string& value) {
  // As an example, "97 b=2; a=1" is split into b=2 and a=1, sorted, and returned as "97 a=1 b=2".
  // The result serves comparison only and is not valid fmtp syntax. Duplicate parameters are kept,
  // so losing one still shows.
  if (strcasecmp(key.c_str(), "fmtp") != 0) return value;
  size_t sp = value.find(' ');
  if (sp == std::string::npos) return value;
  std::vector<std::string> params;
  std::string rest = value.substr(sp + 1), cur;
  // The added ';' flushes the last parameter, which otherwise would stay in cur. Empty pieces from
  // a doubled or trailing ';' are skipped.
  for (char c : rest + ";") {
    if (c == ';') {
      if (!cur.empty()) params.push_back(cur);
      cur.clear();
    } else if (c != ' ') {
      cur += c;
    }
  }
  std::sort(params.begin(), params.end());
  std::string out = value.substr(0, sp);
  for (const auto& p : params) out += " " + p;
  return out;
}

// Keeps the attributes in the order of the description, which expect_attrs_kept relies on. A flag
// such as a=sendrecv gets an empty value.
AttrList media_attrs(const GstSDPMedia* m) {
  AttrList out;
  for (guint i = 0; i < gst_sdp_media_attributes_len(m); ++i) {
    const GstSDPAttribute* a = gst_sdp_media_get_attribute(m, i);
    out.emplace_back(nz(a->key), normalized(nz(a->key), nz(a->value)));
  }
  return out;
}
// Session attributes sit on the message itself, not on a media entry, so they need their own
// GStreamer calls; the result has the same form as that of media_attrs.
AttrList session_attrs(const GstSDPMessage* msg) {
  AttrList out;
  for (guint i = 0; i < gst_sdp_message_attributes_len(msg); ++i) {
    const GstSDPAttribute* a = gst_sdp_message_get_attribute(msg, i);
    out.emplace_back(nz(a->key), normalized(nz(a->key), nz(a->value)));
  }
  return out;
}

// Keys the library knows; anything else is dropped on purpose.
bool known_key(const std::string& key) {
  for (int i = 0; i < SDP_MAX_ATTR_TYPES; ++i) {
    if (strcasecmp(key.c_str(), sdp_get_attr_name((sdp_attr_e)i)) == 0) return true;
  }
  return false;
}

// Number attributes are whole decimal numbers here; a value such as baresip's
// "a=framerate:25.00" is refused and the attribute dropped, like any other bad value.
bool number_attr_with_fraction(const std::string& key, const std::string& value) {
  static const char* const kNumberKeys[] = {"framerate", "ptime"};
  for (const char* k : kNumberKeys) {
    // "25.00" contains a '.', so it counts as refused, while "25" does not. An empty value gives
    // false as well, so dropping one is reported as a failure.
    if (strcasecmp(key.c_str(), k) == 0) return value.find_first_not_of("0123456789") != std::string::npos;
  }
  return false;
}

// An fmtp may be missing whatever its parameters are. The number check needs the value as well as
// the key, so the whole pair is passed.
bool dropped_on_purpose(const std::pair<std::string, std::string>& attr) {
  return !known_key(attr.first) || attr.first == "fmtp" || number_attr_with_fraction(attr.first, attr.second);
}

// Every attribute we wrote is in the original, in the same order with the same value; whatever
// we left out is an attribute the library does not know (or an fmtp of parameters it does not
// model, such as Opus's).
void expect_attrs_kept(const AttrList& original, const AttrList& ours, const std::string& where) {
  SCOPED_TRACE(where);
  // Walks both lists once, with j never moving back. For an original of rtpmap, foo, sendrecv and
  // ours of rtpmap, sendrecv, j matches at 0, skips foo at 1 after checking that it may be
  // dropped, and matches again at 2.
  size_t j = 0;
  for (const auto& kv : ours) {
    while (j < original.size() && !(strcasecmp(original[j].first.c_str(), kv.first.c_str()) == 0 && original[j].second == kv.second)) {
      const auto& skipped = original[j];
      EXPECT_TRUE(dropped_on_purpose(skipped)) << "dropped a=" << skipped.first << ":" << skipped.second;
      ++j;
    }
    // Running off the end means the attribute was invented, altered or moved ahead of its place.
    // The assertion leaves the function, so later attributes are not compared.
    ASSERT_LT(j, original.size()) << "a=" << kv.first << ":" << kv.second << " is not in the original";
    ++j;
  }
  // Whatever follows our last match was left out too and must pass the same check.
  for (; j < original.size(); ++j) {
    EXPECT_TRUE(dropped_on_purpose(original[j])) << "dropped a=" << original[j].first << ":" << original[j].second;
  }
}

void expect_connection_equal(const GstSDPConnection* a, const GstSDPConnection* b) {
  EXPECT_EQ(nz(a->nettype), nz(b->nettype));
  EXPECT_EQ(nz(a->addrtype), nz(b->addrtype));
  EXPECT_EQ(nz(a->address), nz(b->address));
  EXPECT_EQ(a->ttl, b->ttl);
  EXPECT_EQ(a->addr_number, b->addr_number);
}

// The getter takes a void pointer so that one body serves both session and media level. Unequal
// counts stop the function before the loop can index past the shorter list.
void expect_bandwidths_equal(guint na, const GstSDPBandwidth* (*get)(const void*, guint), const void* pa, const void* pb, guint nb) {
  ASSERT_EQ(na, nb);
  for (guint i = 0; i < na; ++i) {
    EXPECT_EQ(nz(get(pa, i)->bwtype), nz(get(pb, i)->bwtype));
    EXPECT_EQ(get(pa, i)->bandwidth, get(pb, i)->bandwidth);
  }
}
// These two adapters cast the pointer back to its real type. Pair msg_bw with messages and
// media_bw with media entries, because the compiler cannot catch a mix-up through void.
const GstSDPBandwidth* msg_bw(const void* m, guint i) { return gst_sdp_message_get_bandwidth((const GstSDPMessage*)m, i); }
const GstSDPBandwidth* media_bw(const void* m, guint i) { return gst_sdp_media_get_bandwidth((const GstSDPMedia*)m, i); }

class SdpPeer : public ::testing::Test {
 protected:
  // GStreamer has to be initialised before its other calls. The oracle fixture below repeats this
  // because either suite may run alone, and a second gst_init does nothing more.
  static void SetUpTestSuite() { gst_init(nullptr, nullptr); }
};

class SdpGstOracle : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() { gst_init(nullptr, nullptr); }
};

}  // namespace

// Runs once for each corpus file. The library parses the file and writes it again, then GStreamer
// parses both texts and the two results are compared field by field, so errors shared by our
// parser and builder still show.
TEST_P(SdpGstOracle, GStreamerReadsOurTextAsItReadsTheOriginal) {
  std::string original = sdp_read_file(sdp_corpus_dir() + "/" + GetParam());
  sdp_result_code_e rc;
  SdpPtr sdp = sdp_parse_text(original, &rc);
  ASSERT_EQ(rc, SDP_SUCCESS);
  std::string ours = sdp_build_text(sdp.get(), &rc);
  ASSERT_EQ(rc, SDP_SUCCESS);

  GstSdp a(original), b(ours);
  ASSERT_EQ(a.result, GST_SDP_OK);
  ASSERT_EQ(b.result, GST_SDP_OK);
  EXPECT_EQ(nz(gst_sdp_message_get_version(a.msg)), nz(gst_sdp_message_get_version(b.msg)));
  const GstSDPOrigin *oa = gst_sdp_message_get_origin(a.msg), *ob = gst_sdp_message_get_origin(b.msg);
  EXPECT_EQ(nz(oa->username), nz(ob->username));
  EXPECT_EQ(nz(oa->sess_id), nz(ob->sess_id));
  EXPECT_EQ(nz(oa->sess_version), nz(ob->sess_version));
  EXPECT_EQ(nz(oa->nettype), nz(ob->nettype));
  EXPECT_EQ(nz(oa->addrtype), nz(ob->addrtype));
  EXPECT_EQ(nz(oa->addr), nz(ob->addr));
  EXPECT_EQ(nz(gst_sdp_message_get_session_name(a.msg)), nz(gst_sdp_message_get_session_name(b.msg)));
  // Without a session c= line GStreamer still returns a connection, with null fields, and two such
  // connections compare as equal.
  expect_connection_equal(gst_sdp_message_get_connection(a.msg), gst_sdp_message_get_connection(b.msg));
  expect_bandwidths_equal(gst_sdp_message_bandwidths_len(a.msg), msg_bw, a.msg, b.msg, gst_sdp_message_bandwidths_len(b.msg));
  ASSERT_EQ(gst_sdp_message_times_len(a.msg), gst_sdp_message_times_len(b.msg));
  // The number of t= lines must agree, but the start and stop values are compared for the first
  // one alone.
  if (gst_sdp_message_times_len(a.msg) > 0) {
    EXPECT_EQ(nz(gst_sdp_message_get_time(a.msg, 0)->start), nz(gst_sdp_message_get_time(b.msg, 0)->start));
    EXPECT_EQ(nz(gst_sdp_message_get_time(a.msg, 0)->stop), nz(gst_sdp_message_get_time(b.msg, 0)->stop));
  }
  expect_attrs_kept(session_attrs(a.msg), session_attrs(b.msg), "session");

  // Equal counts are required before the loop, because index i is used on both messages.
  ASSERT_EQ(gst_sdp_message_medias_len(a.msg), gst_sdp_message_medias_len(b.msg));
  for (guint i = 0; i < gst_sdp_message_medias_len(a.msg); ++i) {
    SCOPED_TRACE("media " + std::to_string(i + 1));
    const GstSDPMedia *ma = gst_sdp_message_get_media(a.msg, i), *mb = gst_sdp_message_get_media(b.msg, i);
    EXPECT_EQ(nz(gst_sdp_media_get_media(ma)), nz(gst_sdp_media_get_media(mb)));
    EXPECT_EQ(gst_sdp_media_get_port(ma), gst_sdp_media_get_port(mb));
    EXPECT_EQ(gst_sdp_media_get_num_ports(ma), gst_sdp_media_get_num_ports(mb));
    EXPECT_EQ(nz(gst_sdp_media_get_proto(ma)), nz(gst_sdp_media_get_proto(mb)));
    ASSERT_EQ(gst_sdp_media_formats_len(ma), gst_sdp_media_formats_len(mb));
    for (guint f = 0; f < gst_sdp_media_formats_len(ma); ++f)
      EXPECT_EQ(nz(gst_sdp_media_get_format(ma, f)), nz(gst_sdp_media_get_format(mb, f)));
    ASSERT_EQ(gst_sdp_media_connections_len(ma), gst_sdp_media_connections_len(mb));
    for (guint c = 0; c < gst_sdp_media_connections_len(ma); ++c)
      expect_connection_equal(gst_sdp_media_get_connection(ma, c), gst_sdp_media_get_connection(mb, c));
    expect_bandwidths_equal(gst_sdp_media_bandwidths_len(ma), media_bw, ma, mb, gst_sdp_media_bandwidths_len(mb));
    expect_attrs_kept(media_attrs(ma), media_attrs(mb), "attributes");
  }
}

// The corpus listing runs when the tests are registered, before any SetUpTestSuite, so it cannot
// depend on GStreamer being initialised.
INSTANTIATE_TEST_SUITE_P(Corpus, SdpGstOracle, ::testing::ValuesIn(sdp_corpus_files()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // Cuts a four-character ending such as ".sdp" and replaces whatever is
                           // not a letter or digit, since GoogleTest allows only those and '_' in
                           // names. "a-b.sdp" becomes "a_b". Names must stay unique, so a corpus
                           // file "a_b.sdp" beside it would clash.
                           std::string n = info.param.substr(0, info.param.size() - 4);
                           for (char& c : n)
                             if (!isalnum((unsigned char)c)) c = '_';
                           return n;
                         });

namespace {
// SPS and PPS of a 320x240 Baseline picture made by x264.
const char kSpropParameterSets[] = "Z0LAC9kBQfsBEAAAAwAQAAADAUDxQqSA,aMuDyyA=";

// Builds the audio+video offer the softphone sends: PCMU with telephone-event 0-15, and H.264
// with its parameter sets, all through the accessors.
std::string build_av_offer(int audio_port, int video_port) {
  SdpPtr sdp = sdp_new();
  sdp_description_t* s = sdp.get();
  sdp_set_version(s, 0);
  sdp_set_owner_username(s, "-");
  sdp_set_owner_sessionid(s, "1");
  sdp_set_owner_version(s, "1");
  sdp_set_owner_network_type(s, SDP_NT_INTERNET);
  sdp_set_owner_address_type(s, SDP_AT_IP4);
  sdp_set_owner_address(s, "127.0.0.1");
  sdp_set_session_name(s, "Sprocall");
  // The connection is set at session level alone, so one c= line serves both media lines.
  sdp_set_conn_nettype(s, SDP_SESSION_LEVEL, SDP_NT_INTERNET);
  sdp_set_conn_addrtype(s, SDP_SESSION_LEVEL, SDP_AT_IP4);
  sdp_set_conn_address(s, SDP_SESSION_LEVEL, "127.0.0.1");
  sdp_set_time_start(s, "0");
  sdp_set_time_stop(s, "0");
  uint16_t inst;
  // audio
  sdp_insert_media_line(s, 1);
  sdp_set_media_type(s, 1, SDP_MEDIA_AUDIO);
  sdp_set_media_transport(s, 1, SDP_TRANSPORT_RTPAVP);
  sdp_set_media_port_format(s, 1, SDP_PORT_NUM_ONLY);
  sdp_set_media_portnum(s, 1, audio_port);
  sdp_add_media_payload_type(s, 1, 0, SDP_PAYLOAD_NUMERIC);
  sdp_add_media_payload_type(s, 1, 101, SDP_PAYLOAD_NUMERIC);
  sdp_add_new_attr(s, 1, 0, SDP_ATTR_RTPMAP, &inst);
  sdp_attr_set_rtpmap_payload_type(s, 1, 0, inst, 0);
  sdp_attr_set_rtpmap_encname(s, 1, 0, inst, "PCMU");
  sdp_attr_set_rtpmap_clockrate(s, 1, 0, inst, 8000);
  // Each sdp_add_new_attr overwrites inst with the number of the new attribute. The setters that
  // follow belong to that attribute, so their order relative to the add calls matters.
  sdp_add_new_attr(s, 1, 0, SDP_ATTR_RTPMAP, &inst);
  sdp_attr_set_rtpmap_payload_type(s, 1, 0, inst, 101);
  sdp_attr_set_rtpmap_encname(s, 1, 0, inst, "telephone-event");
  sdp_attr_set_rtpmap_clockrate(s, 1, 0, inst, 8000);
  sdp_add_new_attr(s, 1, 0, SDP_ATTR_FMTP, &inst);
  sdp_attr_set_fmtp_payload_type(s, 1, 0, inst, 101);
  // The range 0 to 15 is written as "a=fmtp:101 0-15", which the sdpdemux test looks for.
  sdp_attr_set_fmtp_range(s, 1, 0, inst, 0, 15);
  sdp_add_new_attr(s, 1, 0, SDP_ATTR_SENDRECV, &inst);
  // video
  sdp_insert_media_line(s, 2);
  sdp_set_media_type(s, 2, SDP_MEDIA_VIDEO);
  sdp_set_media_transport(s, 2, SDP_TRANSPORT_RTPAVP);
  sdp_set_media_port_format(s, 2, SDP_PORT_NUM_ONLY);
  sdp_set_media_portnum(s, 2, video_port);
  sdp_add_media_payload_type(s, 2, 97, SDP_PAYLOAD_NUMERIC);
  sdp_add_new_attr(s, 2, 0, SDP_ATTR_RTPMAP, &inst);
  sdp_attr_set_rtpmap_payload_type(s, 2, 0, inst, 97);
  sdp_attr_set_rtpmap_encname(s, 2, 0, inst, "H264");
  sdp_attr_set_rtpmap_clockrate(s, 2, 0, inst, 90000);
  sdp_add_new_attr(s, 2, 0, SDP_ATTR_FMTP, &inst);
  sdp_attr_set_fmtp_payload_type(s, 2, 0, inst, 97);
  sdp_attr_set_fmtp_profile_level_id(s, 2, 0, inst, "42c00b");
  sdp_attr_set_fmtp_parameter_sets(s, 2, 0, inst, kSpropParameterSets);
  sdp_attr_set_fmtp_pack_mode(s, 2, 0, inst, 1);
  sdp_add_new_attr(s, 2, 0, SDP_ATTR_SENDRECV, &inst);
  sdp_result_code_e rc;
  std::string text = sdp_build_text(s, &rc);
  // A fatal ASSERT needs a function returning void, so this check merely records the failure and
  // the text is returned anyway.
  EXPECT_EQ(rc, SDP_SUCCESS);
  return text;
}

std::string write_temp(const std::string& text) {
  // mkstemp writes the unique name over the X characters, so this must be a modifiable array and
  // not a pointer to a literal.
  char path[] = "/tmp/sdp_peer_XXXXXX";
  int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, text.data(), text.size()), (ssize_t)text.size());
  close(fd);
  std::string p = std::string(path) + ".sdp";
  // After the rename just the .sdp name exists. The caller owns that file and has to unlink it.
  rename(path, p.c_str());
  return p;
}

void count_elements(GstBin* bin, std::multiset<std::string>* factories) {
  GstIterator* it = gst_bin_iterate_recurse(bin);
  GValue item = G_VALUE_INIT;
  // The walk also ends when the bin changes underneath it, so a count can be partial. The caller
  // copes by counting again in its next round.
  while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
    GstElement* e = GST_ELEMENT(g_value_get_object(&item));
    if (GstElementFactory* f = gst_element_get_factory(e)) factories->insert(GST_OBJECT_NAME(f));
    // Drops the reference that the iterator put into item, so e must not be used after this line.
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(it);
}

bool udp_port_free(int port) {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons((uint16_t)port);
  // A successful bind is the test itself. The socket is closed again at once, so the port is free
  // for the receiver that will use it.
  bool ok = bind(fd, (sockaddr*)&a, sizeof a) == 0;
  close(fd);
  return ok;
}

// An even port p with p..p+3 free (audio and video, each with its RTCP port), so the
// receivers started from our description do not collide with other tests running alongside.
int free_rtp_port_quad() {
  // The process id spreads the starting points: id 4321 gives 4321 % 2000 = 321 and p = 31284.
  // Steps of 4 keep the groups from overlapping and p even, and the limit keeps p + 3 below 62000.
  for (int p = 30000 + 4 * (getpid() % 2000); p < 62000; p += 4) {
    if (udp_port_free(p) && udp_port_free(p + 1) && udp_port_free(p + 2) && udp_port_free(p + 3)) return p;
  }
  return 41240;
}
}  // namespace

TEST_F(SdpPeer, SdpdemuxAcceptsABuiltAudioVideoOffer) {
  const int port = free_rtp_port_quad();
  std::string text = build_av_offer(port, port + 2);
  // Checking our own text first separates a building mistake from a refusal by GStreamer.
  ASSERT_NE(text.find("a=fmtp:101 0-15\r\n"), std::string::npos) << text;
  ASSERT_NE(text.find(std::string("sprop-parameter-sets=") + kSpropParameterSets), std::string::npos) << text;
  std::string path = write_temp(text);
  GError* err = nullptr;
  // sdpdemux creates its output pads after reading the description, so the link to fakesink is
  // completed later, while the pipeline runs.
  std::string desc = "filesrc location=" + path + " ! sdpdemux name=demux latency=0 timeout=1000000 ! fakesink";
  GstElement* pipeline = gst_parse_launch(desc.c_str(), &err);
  if (pipeline == nullptr) {
    // GTEST_SKIP returns from the test, so the temporary file has to be removed before it.
    unlink(path.c_str());
    GTEST_SKIP() << "sdpdemux not available: " << (err ? err->message : "?");
  }
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  // The demuxer reads the description, then sets up one RTP and one RTCP receiver per stream.
  std::multiset<std::string> factories;
  // Waits for at most 40 rounds of 50 ms, about 2 seconds, and stops early once four receivers
  // exist: two streams with RTP and RTCP each. Popping from the bus serves as the pause and
  // reports pipeline errors.
  for (int i = 0; i < 40 && factories.count("udpsrc") < 4; ++i) {
    GstMessage* msg = gst_bus_timed_pop_filtered(bus, 50 * GST_MSECOND, GST_MESSAGE_ERROR);
    if (msg) {
      GError* e = nullptr;
      gst_message_parse_error(msg, &e, nullptr);
      ADD_FAILURE() << "sdpdemux error: " << (e ? e->message : "?");
      g_clear_error(&e);
      gst_message_unref(msg);
      break;
    }
    // Each round counts the whole pipeline afresh; without the clear, the same udpsrc would be
    // added again every time.
    factories.clear();
    count_elements(GST_BIN(pipeline), &factories);
  }
  EXPECT_EQ(factories.count("udpsrc"), 4u);
  EXPECT_EQ(factories.count("rtpbin"), 1u);
  gst_object_unref(bus);
  // GStreamer requires an element to be in the NULL state before its last reference is dropped.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  unlink(path.c_str());
}

TEST_F(SdpPeer, FfprobeAcceptsABuiltAudioVideoOffer) {
  if (access("/usr/bin/ffprobe", X_OK) != 0) GTEST_SKIP() << "ffprobe is not installed";
  const int port = free_rtp_port_quad();
  std::string path = write_temp(build_av_offer(port, port + 2));
  // Nobody sends RTP to these ports, so timeout bounds the wait. The whitelist lets ffprobe go
  // from the file to the udp and rtp inputs it describes, and p=0 removes the section name in
  // front of each output line.
  std::string cmd = "timeout 30 /usr/bin/ffprobe -v error -protocol_whitelist file,udp,rtp -show_entries stream=codec_name,sample_rate,width,height "
                    "-of compact=p=0 -i " + path + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  int status = pclose(p);
  unlink(path.c_str());
  // pclose returns a wait status, not an exit code, hence the macros. A run cut off by timeout
  // exits with a non-zero code and fails here.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("codec_name=pcm_mulaw|sample_rate=8000"), std::string::npos) << out;
  EXPECT_NE(out.find("codec_name=h264"), std::string::npos) << out;
}

// The key and salt of the RFC 4568 example line drive an SRTP protect/unprotect round trip.
TEST_F(SdpPeer, Rfc4568CryptoLineKeysLibsrtp) {
  const std::string line = "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR|2^20|1:32";
  sdp_result_code_e rc;
  SdpPtr sdp = sdp_parse_text(sdp_with_media_attr("m=audio 5000 RTP/SAVP 0", line), &rc);
  ASSERT_EQ(rc, SDP_SUCCESS);
  std::string built = sdp_build_text(sdp.get(), &rc);
  // The builder must reproduce the whole line, which checks the key encoding before the decoded
  // bytes are used.
  ASSERT_NE(built.find(line + "\r\n"), std::string::npos) << built;
  const unsigned char* key = sdp_attr_get_sdescriptions_key(sdp.get(), 1, 0, 1);
  const unsigned char* salt = sdp_attr_get_sdescriptions_salt(sdp.get(), 1, 0, 1);
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(sdp_attr_get_sdescriptions_crypto_suite(sdp.get(), 1, 0, 1), SDP_SRTP_AES_CM_128_HMAC_SHA1_80);
  // libsrtp takes the master key and salt as one block, 16 + 14 = 30 bytes, the key first. This
  // matches the 40 base64 characters of the line, as 40 * 3 / 4 = 30.
  unsigned char master[30];
  memcpy(master, key, 16);
  memcpy(master + 16, salt, 14);

  ASSERT_EQ(srtp_init(), srtp_err_status_ok);
  // Creates a session for one direction from the same master bytes. The memset matters because it
  // leaves the optional policy fields, including the link to a next policy, at null. The policy
  // points at master, which outlives both calls.
  auto make = [&](srtp_ssrc_type_t dir) {
    srtp_policy_t policy;
    memset(&policy, 0, sizeof policy);
    srtp_crypto_policy_set_aes_cm_128_hmac_sha1_80(&policy.rtp);
    srtp_crypto_policy_set_aes_cm_128_hmac_sha1_80(&policy.rtcp);
    policy.ssrc.type = dir;
    policy.key = master;
    policy.window_size = 128;
    srtp_t session = nullptr;
    EXPECT_EQ(srtp_create(&session, &policy), srtp_err_status_ok);
    return session;
  };
  srtp_t sender = make(ssrc_any_outbound), receiver = make(ssrc_any_inbound);
  // The 12 header bytes are a plain RTP header: version 2, payload type 0, sequence 0x1234,
  // timestamp 0x1000 and SSRC 0xdeadbeef. The trailer space is needed because srtp_protect works
  // in place and appends its tag after the payload.
  unsigned char packet[12 + 160 + SRTP_MAX_TRAILER_LEN] = {0x80, 0x00, 0x12, 0x34, 0, 0, 0x10, 0, 0xde, 0xad, 0xbe, 0xef};
  for (int i = 0; i < 160; ++i) packet[12 + i] = (unsigned char)i;
  unsigned char plain[sizeof packet];
  memcpy(plain, packet, sizeof packet);
  int len = 12 + 160;
  ASSERT_EQ(srtp_protect(sender, packet, &len), srtp_err_status_ok);
  // The suite's 80-bit tag adds 10 bytes, so 172 becomes 182.
  EXPECT_EQ(len, 12 + 160 + 10);
  // The comparison starts after the header because SRTP leaves that part unencrypted.
  EXPECT_NE(memcmp(packet + 12, plain + 12, 160), 0);
  ASSERT_EQ(srtp_unprotect(receiver, packet, &len), srtp_err_status_ok);
  EXPECT_EQ(len, 12 + 160);
  // With len back at 172, this covers header and payload but not the trailer space, where the tag
  // was written.
  EXPECT_EQ(memcmp(packet, plain, len), 0);
  // Both sessions are released before srtp_shutdown closes the library they belong to.
  srtp_dealloc(sender);
  srtp_dealloc(receiver);
  srtp_shutdown();
}
