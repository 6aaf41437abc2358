/*
 * Frames messages as a header of eight words, a fixed part and a variable part. Encoding binds the
 * message to two writers, lets it serialize itself and writes the header last, when both sizes are
 * known. Decoding reads the header, binds two readers placed by its sizes and lets the message
 * deserialize itself, with faults going to the message's report. The get functions read single
 * words from the raw bytes and need no message object.
 */
#include "cti/protocolelement/Message.h"

#include "cti/phonelog/Trace.h"
#include "cti/protocolelement/LittleEndianInputStream.h"
#include "cti/protocolelement/LittleEndianOutputStream.h"

namespace {

// Header word offsets.
constexpr size_t kTotalSizeAt = 0;
constexpr size_t kPduNumAt = 16;
constexpr size_t kFixedSizeAt = 24;

// A header word of the peeks: 0 when the buffer does not hold it.
uint32_t wordAt(std::string_view in, size_t offset) {
  // No report is passed, so a peek at a short buffer is not counted as a fault.
  LittleEndianInputStream reader(in, offset);
  return reader.readUInt32();
}

// A null string becomes an empty view, so it is handled like a message of no bytes.
std::string_view view(const std::string* in) {
  return in ? std::string_view(*in) : std::string_view();
}

void traceEncode(const Message& m, int32_t fixedSize, int32_t varSize) {
  // Asked before the adapters are made, since each one formats its value on construction.
  if (!dp_log_enabled(DP_LOG_DEBUG)) return;
  const CVarAdapter version(m.protoVersion), pdu(m.pduNum), header(Message::kHeaderSize),
      fixed(fixedSize), variable(varSize);
  const CFuncPI a1("msg.protoVersion", &version), a2("msg.msgID", &pdu),
      a3("sizeof(Header)", &header), a4("fixedSize", &fixed), a5("varSize", &variable);
  Write(DP_LOG_DEBUG, "Message::encode: ", &a1, &a2, &a3, &a4, &a5, nullptr);
}

void traceDecode(const uint32_t (&h)[8]) {
  if (!dp_log_enabled(DP_LOG_DEBUG)) return;
  const CVarAdapter v0(h[0]), v1(h[1]), v2(h[2]), v3(h[3]), v4(h[4]), v5(h[5]), v6(h[6]), v7(h[7]);
  const CFuncPI a0("totalSize", &v0), a1("type", &v1), a2("magic", &v2),
      a3("msg.protoVersion", &v3), a4("pduNum", &v4), a5("hdrSize", &v5), a6("fixedSize", &v6),
      a7("varSize", &v7);
  Write(DP_LOG_DEBUG, "Message::decode: ", &a0, &a1, &a2, &a3, &a4, &a5, &a6, &a7, nullptr);
}

}  // namespace

int Message::encodeMessage(Message& message, std::string& out, int extraWords) {
  LittleEndianOutputStream header, fixed, variable;
  const int32_t fixedWords = message.getFixedSize() + extraWords;
  // Offsets to variable data are absolute, so the size of the fixed part must be known before the
  // first field is written: 5 words put the variable part at kHeaderSize + 20.
  message.bindWriters(&fixed, &variable, kHeaderSize + 4 * fixedWords, extraWords);
  message.serialize();
  // The writers are locals, so the message must let go of them before this function returns.
  message.unbind();

  const auto fixedSize = static_cast<int32_t>(fixed.length());
  const auto varSize = static_cast<int32_t>(variable.length());
  // The first word counts both parts plus 24, not the full 32 bytes of header: 20 fixed and 10
  // variable bytes give 54. getPduSize takes the same 24 off again.
  header << int32_t{fixedSize + varSize + 24} << int32_t{0} << kMagic << message.protoVersion
         << message.pduNum << int32_t{kHeaderSize} << fixedSize << varSize;
  traceEncode(message, fixedSize, varSize);

  out.clear();
  out.reserve(header.length() + fixed.length() + variable.length());
  out += header.bytes();
  out += fixed.bytes();
  out += variable.bytes();
  return message.pduNum;
}

int Message::encode(Message& message, std::string& out) { return encodeMessage(message, out, 0); }

int Message::encodeAsNewerSender(Message& message, std::string& out, int extraWords) {
  return encodeMessage(message, out, extraWords < 0 ? 0 : extraWords);
}

int Message::decode(const std::string* in, Message& message) { return decode(view(in), message); }

int Message::decode(std::string_view in, Message& message) {
  DecodeReport& report = message.decodeReport_;
  // Begun before the header is read, because the header reader already notes faults here; the PDU
  // number is filled in once known.
  report.begin(0, in.size());
  uint32_t h[8];
  LittleEndianInputStream headerReader(in, 0, &report);
  // Missing words read 0 and are noted one by one: a 10-byte message yields two words and six
  // faults.
  for (uint32_t& word : h) headerReader >> word;
  const uint32_t protoVersion = h[3];
  const auto pduNum = static_cast<int32_t>(h[4]);
  const size_t hdrSize = h[5], fixedSize = h[6];
  report.pduNum = pduNum;
  traceDecode(h);

  // Both readers span the whole message so that absolute offsets can be followed; a header
  // size that points past the end leaves them there, where every word reads 0.
  LittleEndianInputStream fixed(in, hdrSize, &report);
  // Placed by the sender's own fixed size, so extra words at the end of a longer fixed part do not
  // shift the variable part.
  LittleEndianInputStream variable(in, hdrSize + fixedSize, &report);
  message.protoVersion = protoVersion;
  message.pduNum = pduNum;
  message.bindReaders(&fixed, &variable);
  message.deserialize();
  message.unbind();
  // Runs after the fields are read, so that the summary covers their faults too.
  report.finish();
  return pduNum;
}

int Message::getPduNum(std::string_view in) { return static_cast<int>(wordAt(in, kPduNumAt)); }
int Message::getPduNum(const std::string* in) { return getPduNum(view(in)); }

int Message::getPduSize(std::string_view in) {
  // Subtracted unsigned, then read as signed: a total of 10 gives -14 and so 0, as does a missing
  // word.
  const auto size = static_cast<int32_t>(wordAt(in, kTotalSizeAt) - 24u);
  return size < 0 ? 0 : size;
}
int Message::getPduSize(const std::string* in) { return getPduSize(view(in)); }

int Message::getSequenceNum(std::string_view in) {
  const uint32_t pdu = wordAt(in, kPduNumAt);
  // The number comes from the wire and must be checked before it indexes the table.
  if (pdu >= kPduCount) return 0;
  const int type = pdutype[pdu];
  if (type != PDUTYPE_DeviceResponse && type != PDUTYPE_LineResponse &&
      type != PDUTYPE_ProviderResponse)
    return 0;
  // The header must claim at least one fixed word, or the bytes read would not belong to the fixed
  // part.
  if (wordAt(in, kFixedSizeAt) < 4) return 0;
  return static_cast<int32_t>(wordAt(in, kHeaderSize));
}
int Message::getSequenceNum(const std::string* in) { return getSequenceNum(view(in)); }

void Message::getEventHandle(std::string_view in, CQUOZHandle& handle) {
  // getFixedSize counts words, hence the factor 4. When the fixed part is too short the handle
  // keeps its value, so the two functions below then return a handle of zeros.
  if (wordAt(in, kFixedSizeAt) < 4u * static_cast<uint32_t>(handle.getFixedSize())) return;
  handle.high = static_cast<int32_t>(wordAt(in, kHeaderSize));
  handle.ID = static_cast<int32_t>(wordAt(in, kHeaderSize + 4));
}
void Message::getEventHandle(const std::string* in, CQUOZHandle& handle) {
  getEventHandle(view(in), handle);
}

LineHandle Message::getLineEventHandle(const std::string* in) {
  LineHandle handle;
  getEventHandle(in, handle);
  return handle;
}

DeviceHandle Message::getDeviceEventHandle(const std::string* in) {
  DeviceHandle handle;
  getEventHandle(in, handle);
  return handle;
}

int Message::getPduType(int pduNum) {
  // As unsigned, a negative number becomes a huge one, so a single comparison covers both ends of
  // the table.
  return static_cast<unsigned>(pduNum) < static_cast<unsigned>(kPduCount) ? pdutype[pduNum]
                                                                          : int{PDUTYPE_None};
}
