// Writing a message into the caller's buffer.

#include "sipstack/sipstack/httpish_writer.h"

#include <cstdio>
#include <cstring>

#include "sipstack/sipstack/pmhutils.h"

namespace {

// The part header block is formatted in a buffer of this size; longer text is cut.
constexpr size_t kPartHeaderSize = 200;

// Serialises a built message front to back through a write stream laid over the caller's buffer,
// so nothing is allocated and no byte is revisited. Because the body's length header goes out
// ahead of the body, part header blocks are formatted into local arrays and measured first, then
// copied out. The helpers return false as soon as the stream refuses a write, and the writer then
// gives up. After a failure the buffer may hold the front of a message, while the caller's size is
// left as it was.
const char* disposition_name(uint8_t disposition) {
  switch (disposition) {
    case SIP_CONTENT_DISPOSITION_RENDER: return "render";
    case SIP_CONTENT_DISPOSITION_ICON: return "icon";
    case SIP_CONTENT_DISPOSITION_ALERT: return "alert";
    case SIP_CONTENT_DISPOSITION_PRECONDITION: return "precondition";
    default: return "session";
  }
}

// Formats the part's header block (ending with the blank line); returns its length.
size_t format_part_header(const sip_msg_body_part_t& part, char (&block)[kPartHeaderSize]) {
  // The last three arguments are either the label, the id and a line end, or three empty strings,
  // so a part without an id leaves no stray line. With disposition render and optional handling,
  // the second line reads "Content-Disposition: render;handling=optional".
  int length = snprintf(block, sizeof(block), "Content-Type: %s\r\nContent-Disposition: %s;handling=%s\r\n%s%s%s\r\n",
                        part.content_type_text ? part.content_type_text : "", disposition_name(part.disposition),
                        part.required_handling ? "required" : "optional", part.content_id ? "Content-Id: " : "",
                        part.content_id ? part.content_id : "", part.content_id ? "\r\n" : "");
  if (length < 0) return 0;
  // snprintf returns the length the full text would have had, not what was stored. A block of 260
  // characters is therefore reported as 199, the bytes really present before the NUL.
  return static_cast<size_t>(length) < sizeof(block) ? static_cast<size_t>(length) : sizeof(block) - 1;
}

bool write_text(pmhutils_wstream_t* stream, const char* text, size_t length) {
  return pmhutils_wstream_write_bytes(stream, text, static_cast<uint32_t>(length));
}

bool write_formatted(pmhutils_wstream_t* stream, const char* format, const char* name, long value) {
  char line[128];
  int length = snprintf(line, sizeof(line), format, name, value);
  // A line that would not fit whole is refused rather than sent cut, since a shortened number or a
  // lost line end would change how the peer frames the message.
  return length > 0 && static_cast<size_t>(length) < sizeof(line) && write_text(stream, line, static_cast<size_t>(length));
}

}  // namespace

hStatus_t httpish_msg_write(const sip_message_rec_t* message, char* buffer, uint32_t* size) {
  if (!message || !buffer || !size || *size == 0 || !message->mesg_line) return HSTATUS_FAILURE;
  pmhutils_wstream_t stream;
  pmhutils_wstream_init_with_buf(&stream, buffer, *size);
  if (!pmhutils_wstream_write_line(&stream, message->mesg_line)) return HSTATUS_FAILURE;
  for (auto* node = reinterpret_cast<const httpish_header_node_t*>(message->headers.head); node; node = node->next) {
    if (!pmhutils_wstream_write_line(&stream, node->line)) return HSTATUS_FAILURE;
  }

  // The clamp keeps the loops below inside the arrays, which are sized by the same constant.
  const int parts = message->num_body_parts > HTTPISH_MAX_BODY_PARTS ? HTTPISH_MAX_BODY_PARTS : message->num_body_parts;
  if (parts == 0) {
    if (!write_text(&stream, "\r\n", 2)) return HSTATUS_FAILURE;
  } else if (parts == 1) {
    const sip_msg_body_part_t& part = message->body_parts[0];
    char block[kPartHeaderSize];
    size_t block_length = format_part_header(part, block);
    // The length counts the part's data alone. The block that follows still belongs to the message
    // headers, and its closing blank line is what starts the body.
    if (!write_formatted(&stream, "%s: %ld\r\n", SIP_HEADER_CONTENT_LENGTH, part.length) ||
        !write_text(&stream, block, block_length) || !write_text(&stream, part.data, static_cast<size_t>(part.length))) {
      return HSTATUS_FAILURE;
    }
  } else {
    char delimiter[64];
    char closing[64];
    int delimiter_length = snprintf(delimiter, sizeof(delimiter), "\r\n--%s\r\n", HTTPISH_BOUNDARY);
    int closing_length = snprintf(closing, sizeof(closing), "\r\n--%s--\r\n", HTTPISH_BOUNDARY);
    char blocks[HTTPISH_MAX_BODY_PARTS][kPartHeaderSize];
    size_t block_lengths[HTTPISH_MAX_BODY_PARTS];
    // The blank line is the CR LF that opens the first delimiter; everything after it counts.
    long body_length = (delimiter_length - 2) + closing_length + static_cast<long>(parts - 1) * delimiter_length;
    for (int i = 0; i < parts; ++i) {
      // The blocks are kept because they are needed twice, for the sum here and for the output
      // below. Formatting them once guarantees that the announced and the written lengths agree.
      block_lengths[i] = format_part_header(message->body_parts[i], blocks[i]);
      body_length += static_cast<long>(block_lengths[i]) + message->body_parts[i].length;
    }
    char content_type[128];
    int type_length = snprintf(content_type, sizeof(content_type), "%s: multipart/mixed; boundary=%s\r\n",
                               SIP_HEADER_CONTENT_TYPE, HTTPISH_BOUNDARY);
    if (!write_text(&stream, content_type, static_cast<size_t>(type_length)) ||
        !write_text(&stream, "Mime-Version: 1.0\r\n", 19) ||
        !write_formatted(&stream, "%s: %ld\r\n", SIP_HEADER_CONTENT_LENGTH, body_length)) {
      return HSTATUS_FAILURE;
    }
    for (int i = 0; i < parts; ++i) {
      const sip_msg_body_part_t& part = message->body_parts[i];
      if (!write_text(&stream, delimiter, static_cast<size_t>(delimiter_length)) ||
          !write_text(&stream, blocks[i], block_lengths[i]) ||
          !write_text(&stream, part.data, static_cast<size_t>(part.length))) {
        return HSTATUS_FAILURE;
      }
    }
    if (!write_text(&stream, closing, static_cast<size_t>(closing_length))) return HSTATUS_FAILURE;
  }
  *size = pmhutils_wstream_get_length(&stream);
  return HSTATUS_SUCCESS;
}
