// The recording application task (see ccapp_recorder.h).

#include "sipstack/gsm/tests/fakes/ccapp_recorder.h"

#include <cstring>
#include <vector>

#include "sipstack/ccapp/ccapp_api.h"

namespace gsmtest {
namespace {
// Grows with each post and is not emptied here; a test can clear it through the reference
// ui_posts() returns.
std::vector<UiPost> posts;

std::string text_of(string_t text) { return text ? std::string(text) : std::string(); }
}  // namespace

std::vector<UiPost>& ui_posts() { return posts; }

// Searches everything recorded so far, not just the latest post. A negative value matches any, so
// a negative one cannot be asked for.
bool ui_saw(uint16_t call_id, uint32_t event_id, int32_t value) {
  for (const auto& post : posts) {
    if (post.command == CCAPP_SESSION_UPDATE && post.call_id == call_id && post.event_id == event_id &&
        (value < 0 || post.value == value)) {
      return true;
    }
  }
  return false;
}

}  // namespace gsmtest

int ccappTaskPostMsg(unsigned int command, const void* record, size_t length, int) {
  size_t room = sizeof(ccapp_session_update_t) > sizeof(ccapp_feature_update_t) ? sizeof(ccapp_session_update_t)
                                                                                : sizeof(ccapp_feature_update_t);
  // Zero-filled and at least as large as the bigger record type, so the fixed-size copies below
  // stay inside it even when a shorter record was posted.
  std::vector<uint8_t> copy(room > length ? room : length);
  if (record && length) memcpy(copy.data(), record, length);
  gsmtest::UiPost post;
  post.command = static_cast<int>(command);
  if (command == CCAPP_SESSION_UPDATE) {
    ccapp_session_update_t update;
    memcpy(&update, copy.data(), sizeof(update));
    post.event_id = update.event_id;
    post.line = static_cast<uint16_t>((update.session_id >> 16) & 0xFFF);
    post.call_id = static_cast<uint16_t>(update.session_id & 0xFFFF);
    switch (update.event_id) {
      case CALL_STATE: post.value = update.data.state.state; break;
      case CALL_ATTR: post.value = update.data.state.attr; break;
      case CALL_STATUS:
      case CALL_AUTH_CHALLENGE: post.text = gsmtest::text_of(update.data.status.text); break;
      case CALL_PARKED:
      case CALL_RECV_INFO_LIST: post.text = gsmtest::text_of(update.data.text); break;
      default: post.value = update.data.value; break;
    }
  } else if (command == CCAPP_FEATURE_UPDATE) {
    ccapp_feature_update_t update;
    memcpy(&update, copy.data(), sizeof(update));
    post.event_id = update.feature_id;
    if (update.feature_id == DEVICE_NOTIFICATION) post.text = gsmtest::text_of(update.data.notification.text);
  }
  gsmtest::posts.push_back(post);
  // Must come after the texts were copied into the post: the byte copy shares its string pointers
  // with the sender's record, and this releases them.
  ccapp_release_record_strings(static_cast<int>(command), copy.data());
  return 0;
}
