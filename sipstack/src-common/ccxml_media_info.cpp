// RFC 5168 media control:
//   <media_control><vc_primitive><to_encoder><picture_fast_update/></to_encoder>
//     <stream_id>..</stream_id></vc_primitive><general_error>..</general_error></media_control>

#include "sipstack/src-common/ccxml_media_info.h"

#include "sipstack/src-common/ccxml_text.h"

using namespace ccxml;

void parse_media_info(xmlNode* root, xmlDoc*, media_info_rec_t* media) {
  walk_elements(root, [media](xmlNode* node) {
    if (name_is(node, "picture_fast_update")) {
      media->fast_update_seen = 1;
      if (const auto text = element_text(node)) media->picture_fast_update = xml_atoi(*text);
    } else if (name_is(node, "stream_id")) {
      if (const auto text = element_text(node)) copy_text(media->stream_id, *text);
    } else if (name_is(node, "general_error")) {
      if (const auto text = element_text(node)) copy_text(media->general_error, *text);
    }
  });
}
