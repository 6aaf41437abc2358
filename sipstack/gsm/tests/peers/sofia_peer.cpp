// sofia-sip behind sofia_peer.h (this file includes no header of the stack).

#include "sipstack/gsm/tests/peers/sofia_peer.h"

#include <sofia-sip/sdp.h>
#include <sofia-sip/soa.h>
#include <sofia-sip/soa_tag.h>
#include <sofia-sip/su.h>
#include <sofia-sip/su_alloc.h>
#include <sofia-sip/su_wait.h>

#include <mutex>

namespace sofiapeer {
namespace {

std::string mode_name(unsigned mode) {
  switch (mode) {
    case sdp_inactive: return "inactive";
    case sdp_sendonly: return "sendonly";
    case sdp_recvonly: return "recvonly";
    // Any value not listed above, sendrecv included, ends up here.
    default: return "sendrecv";
  }
}

// sofia's library is set up once per process and kept.
void init_once() {
  static std::once_flag once;
  std::call_once(once, [] { su_init(); });
}

}  // namespace

std::vector<MediaLine> parse_strict(const std::string& sdp, std::string* error) {
  // The home owns the memory the parser allocates from, and it lives on the stack, so it is
  // released explicitly at the end.
  su_home_t home[1] = {SU_HOME_INIT(home)};
  sdp_parser_t* parser = sdp_parse(home, sdp.data(), static_cast<issize_t>(sdp.size()), sdp_f_strict);
  std::vector<MediaLine> lines;
  std::string problem;
  if (const char* text = sdp_parsing_error(parser)) problem = std::string("parse: ") + text;
  sdp_session_t* session = sdp_session(parser);
  if (problem.empty() && !session) problem = "no session";
  // The sanity check runs only if parsing succeeded, so the reported problem is that of the first
  // stage that failed.
  if (problem.empty() && sdp_sanity_check(parser) != 0) {
    const char* text = sdp_parsing_error(parser);
    problem = std::string("sanity: ") + (text ? text : "failed");
  }
  // Lines are collected even when a problem was found, provided there is a session; callers have
  // to look at the error as well.
  for (sdp_media_t* media = session ? session->sdp_media : nullptr; media; media = media->m_next) {
    MediaLine line;
    line.media = media->m_type_name ? media->m_type_name : "";
    line.port = media->m_port;
    line.rejected = media->m_port == 0 || media->m_rejected;
    line.proto = media->m_proto_name ? media->m_proto_name : "";
    line.mode = mode_name(media->m_mode);
    for (sdp_rtpmap_t* format = media->m_rtpmaps; format; format = format->rm_next) line.formats.push_back(format->rm_pt);
    // A connection on the media line takes precedence over the session's.
    const sdp_connection_t* connection = media->m_connections ? media->m_connections : session->sdp_connection;
    if (connection && connection->c_address) line.address = connection->c_address;
    lines.push_back(line);
  }
  // The strings have been copied into MediaLine by now, so nothing returned points into the
  // parser's memory.
  sdp_parser_free(parser);
  su_home_deinit(home);
  if (error) *error = problem;
  return lines;
}

// Either pointer stays null if its creation fails, and the Session methods check soa before using
// it. local() does not, so its callers must.
struct Session::State {
  su_root_t* root = nullptr;
  soa_session_t* soa = nullptr;

  std::string local() const {
    const char* text = nullptr;
    isize_t length = 0;
    // Zero means there is no local SDP yet and a negative value an error; both become an empty
    // string. The text belongs to soa and is therefore copied.
    if (soa_get_local_sdp(soa, nullptr, &text, &length) <= 0 || !text) return {};
    return std::string(text, static_cast<size_t>(length));
  }
};

Session::Session(const std::string& user_sdp) : state_(std::make_unique<State>()) {
  init_once();
  state_->root = su_root_create(nullptr);
  if (state_->root) state_->soa = soa_create("default", state_->root, nullptr);
  if (state_->soa) {
    // The fixed IPv4 loopback address keeps the generated SDP independent of the host's
    // interfaces.
    soa_set_params(state_->soa, SOATAG_USER_SDP_STR(user_sdp.c_str()), SOATAG_AF(SOA_AF_IP4_ONLY),
                   SOATAG_ADDRESS("127.0.0.1"), TAG_END());
  }
}

Session::~Session() {
  // The soa session was created on the root, so it has to go first.
  if (state_->soa) soa_destroy(state_->soa);
  if (state_->root) su_root_destroy(state_->root);
}

std::string Session::offer() {
  // The argument 1 asks for an offer even after a completed exchange, which re-offers for hold and
  // resume depend on.
  if (!state_->soa || soa_generate_offer(state_->soa, 1, nullptr) < 0) return {};
  return state_->local();
}

std::string Session::answer(const std::string& remote_offer) {
  if (!state_->soa) return {};
  if (soa_set_remote_sdp(state_->soa, nullptr, remote_offer.data(), static_cast<isize_t>(remote_offer.size())) < 0) {
    return {};
  }
  if (soa_generate_answer(state_->soa, nullptr) < 0) return {};
  // Activation follows the generated answer, so audio() and video() reflect the new state once
  // this method returns.
  soa_activate(state_->soa, nullptr);
  return state_->local();
}

bool Session::take(const std::string& remote_answer) {
  if (!state_->soa) return false;
  if (soa_set_remote_sdp(state_->soa, nullptr, remote_answer.data(), static_cast<isize_t>(remote_answer.size())) <
      0) {
    return false;
  }
  // The steps depend on each other and stop at the first failure. An offer() must have come
  // before, since this processes the answer to it.
  return soa_process_answer(state_->soa, nullptr) >= 0 && soa_is_complete(state_->soa) &&
         soa_activate(state_->soa, nullptr) >= 0;
}

void Session::hold(const char* media) {
  // This only sets a parameter; the remote side learns of it through the next offer().
  if (state_->soa) soa_set_params(state_->soa, SOATAG_HOLD(media), TAG_END());
}

// Without an engine the result is kDisabled, the same value as for media not negotiated.
int Session::audio() const { return state_->soa ? soa_is_audio_active(state_->soa) : kDisabled; }
int Session::video() const { return state_->soa ? soa_is_video_active(state_->soa) : kDisabled; }

std::string Session::error() const {
  const char* reason = state_->soa ? soa_error_as_sip_reason(state_->soa) : nullptr;
  return reason ? reason : "";
}

}  // namespace sofiapeer
