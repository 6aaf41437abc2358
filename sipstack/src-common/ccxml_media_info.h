#pragma once
// RFC 5168 media-control bodies: an INFO that asks the phone's video encoder for a key frame
// ("picture_fast_update"). Read only.

#include <cstdint>

struct _xmlNode;
struct _xmlDoc;

/// Media control (type 10).
typedef struct {
  int32_t picture_fast_update;  // the number in "picture_fast_update", usually absent
  char stream_id[128];
  char general_error[128];
  int32_t fast_update_seen;  // 1 when a "picture_fast_update" element occurs
} media_info_rec_t;

void parse_media_info(struct _xmlNode* root, struct _xmlDoc* doc, media_info_rec_t* media);
