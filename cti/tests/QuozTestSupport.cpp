/*
 * Builds, reads and compares messages for the codec tests. fillFields and fieldTree each send a
 * visitor through an element's own field list, one writing generated values and the other
 * recording what it finds, so neither needs to know a message's layout. compareFields collects two
 * such trees and describes the first difference. The word helpers work on the encoded bytes
 * directly, which lets a test check fixed positions without going through the decoder.
 */
#include "cti/tests/QuozTestSupport.h"

#include <sstream>

#include "cti/protocolelement/CQUOZHandle.h"

namespace ctitest {

std::string wordsToBytes(std::initializer_list<uint32_t> words) {
  std::string bytes;
  for (uint32_t w : words) appendWord(bytes, w);
  return bytes;
}

// The lowest byte goes first on any host, so 0xFFFFDDDD is appended as DD DD FF FF.
void appendWord(std::string& bytes, uint32_t w) {
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((w >> (8 * i)) & 0xFF);
}

uint32_t wordAt(const std::string& bytes, size_t offset) {
  if (offset + 4 > bytes.size()) return 0xDEADBEEF;  // a test asked for a word that is not there
  uint32_t w = 0;
  // The cast keeps a byte such as 0xDD from being sign-extended over the higher bytes already
  // shifted in.
  for (int i = 3; i >= 0; --i) w = (w << 8) | static_cast<unsigned char>(bytes[offset + i]);
  return w;
}

// A w beyond the fixed part but still inside the message reads variable bytes, so the sentinel
// alone does not prove that a fixed word exists.
uint32_t fixedWord(const std::string& bytes, size_t w) { return wordAt(bytes, 32 + 4 * w); }

std::string encoded(Message& message) {
  std::string out;
  Message::encode(message, out);
  return out;
}

namespace {

// All numbers come from one running counter that nested records and sequence elements share, so
// the same seed gives the same contents and a number decoded into the wrong field shows as a
// difference.
class Filler final : public FieldVisitor {
 public:
  Filler(uint32_t seed, size_t sequenceLength) : next_(seed), sequenceLength_(sequenceLength) {}

  void from(uint32_t) override {}
  // Answering false here, and ignoring from, keeps version-dependent fields in the walk so that
  // they get values too.
  bool below(uint32_t) const override { return false; }

  void int32(int32_t& v) override { v = value(); }
  void flag(bool& v) override { v = true; }
  void handle(CQUOZHandle& h) override {
    h.high = value();
    h.ID = value();
  }
  void string(std::string& s) override {
    const uint32_t n = next_++;
    // With n = 1003 this gives "t1003xxx": the padding of 0 to 4 characters varies the length.
    s = "t" + std::to_string(n) + std::string(n % 5, 'x');
  }
  void bytes(std::vector<uint8_t>& b) override {
    const uint32_t n = next_++;
    // With n = 1003 this makes two bytes of 235, the last of which then becomes 0. There is at
    // least one byte, because an empty sequence would equal the default.
    b.assign(1 + n % 6, static_cast<uint8_t>(n));
    b.back() = 0;  // byte sequences carry NULs unchanged
  }
  void seq16(std::vector<int16_t>& v) override {
    const uint32_t n = next_++;
    v.clear();
    // The unsigned sum wraps and the cast makes it negative again: n = 1003 gives the four values
    // -22979 to -22976.
    for (uint32_t i = 0; i <= n % 4; ++i) v.push_back(static_cast<int16_t>(n * 7 + i - 30000));
  }
  void seq32(std::vector<int32_t>& v) override {
    const uint32_t n = next_++;
    v.clear();
    for (uint32_t i = 0; i <= n % 3; ++i) v.push_back(-static_cast<int32_t>(n * 1000 + i));
  }
  void record(ProtocolElement& r) override { r.fields(*this); }
  void records(RecordSequence& s) override {
    s.resize(sequenceLength_);
    for (size_t i = 0; i < s.size(); ++i) s.at(i).fields(*this);
  }
  using FieldVisitor::records;

 private:
  // Non-zero, distinct, some negative.
  int32_t value() {
    // 1011 is divisible by 3 and becomes -1011, while 1012 stays positive. The seed must be above
    // zero, or a field could receive its default.
    const int32_t v = static_cast<int32_t>(next_++);
    return v % 3 == 0 ? -v : v;
  }

  uint32_t next_;
  size_t sequenceLength_;
};

class TreeCollector final : public FieldVisitor {
 public:
  explicit TreeCollector(uint32_t version) : version_(version) {}

  // Nothing sets present_ back to true, so one unmet gate marks all later fields of this element
  // as absent.
  void from(uint32_t version) override {
    if (version_ < version) present_ = false;
  }
  bool below(uint32_t version) const override { return version_ < version; }

  void int32(int32_t& v) override { add("int32", std::to_string(v)); }
  void flag(bool& v) override { add("flag", v ? "true" : "false"); }
  void handle(CQUOZHandle& h) override {
    add("handle", std::to_string(h.high) + "," + std::to_string(h.ID));
  }
  void string(std::string& s) override { add("string", "\"" + s + "\""); }
  void bytes(std::vector<uint8_t>& b) override { add("bytes", join(b)); }
  void seq16(std::vector<int16_t>& v) override { add("seq16", join(v)); }
  void seq32(std::vector<int32_t>& v) override { add("seq32", join(v)); }
  void record(ProtocolElement& r) override {
    // The reference points into nodes and lasts only until the next add. The nested tree is built
    // by a collector of its own, using the nested element's version, so nodes does not grow
    // meanwhile.
    FieldNode& node = add("record", "");
    node.children = fieldTree(r);
  }
  void records(RecordSequence& s) override {
    FieldNode& node = add("records", std::to_string(s.size()));
    for (size_t i = 0; i < s.size(); ++i) {
      FieldNode element;
      element.kind = "element";
      element.children = fieldTree(s.at(i));
      node.children.push_back(std::move(element));
    }
  }
  using FieldVisitor::records;

  std::vector<FieldNode> nodes;

 private:
  FieldNode& add(const char* kind, std::string value) {
    FieldNode node;
    node.kind = kind;
    node.present = present_;
    node.value = std::move(value);
    nodes.push_back(std::move(node));
    return nodes.back();
  }
  template <class V>
  static std::string join(const V& values) {
    std::ostringstream out;
    out << '[';
    // Widening prints a uint8_t as a number and not as a character. {1, 2} becomes "[1 2 ]" and an
    // empty sequence "[]", the text isDefault looks for.
    for (const auto& v : values) out << static_cast<long long>(v) << ' ';
    out << ']';
    return out.str();
  }

  uint32_t version_;
  bool present_ = true;
};

bool isDefault(const FieldNode& n) {
  if (n.kind == "int32") return n.value == "0";
  if (n.kind == "flag") return n.value == "false";
  if (n.kind == "handle") return n.value == "0,0";
  if (n.kind == "string") return n.value == "\"\"";
  if (n.kind == "bytes" || n.kind == "seq16" || n.kind == "seq32") return n.value == "[]";
  if (n.kind == "records") return n.value == "0";
  // A record has no value of its own and is default when all its fields are, at any depth.
  for (const FieldNode& c : n.children)
    if (!isDefault(c)) return false;
  return true;
}

// Presence is taken from a alone, so the arguments cannot be swapped. A difference reads like
// "/3:records[1]/0:int32: -1011 became 0".
std::string compareTrees(const std::vector<FieldNode>& a, const std::vector<FieldNode>& b,
                         const std::string& path) {
  if (a.size() != b.size())
    return path + ": " + std::to_string(a.size()) + " fields against " + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    const std::string here = path + "/" + std::to_string(i) + ":" + a[i].kind;
    if (a[i].kind != b[i].kind) return here + ": kind " + b[i].kind;
    // The value in a is ignored, since Filler also fills fields that do not travel; b must hold
    // the default there.
    if (!a[i].present) {
      if (!isDefault(b[i])) return here + ": absent at this version but decoded as " + b[i].value;
      continue;
    }
    if (a[i].value != b[i].value) return here + ": " + a[i].value + " became " + b[i].value;
    if (a[i].kind == "records") {
      // The element counts were compared as values just above, so b has a child for each e.
      for (size_t e = 0; e < a[i].children.size(); ++e) {
        const std::string diff = compareTrees(a[i].children[e].children, b[i].children[e].children,
                                              here + "[" + std::to_string(e) + "]");
        if (!diff.empty()) return diff;
      }
    } else if (a[i].kind == "record") {
      const std::string diff = compareTrees(a[i].children, b[i].children, here);
      if (!diff.empty()) return diff;
    }
  }
  return {};
}

}  // namespace

void fillFields(ProtocolElement& element, uint32_t seed, size_t sequenceLength) {
  Filler filler(seed, sequenceLength);
  element.fields(filler);
}

std::vector<FieldNode> fieldTree(ProtocolElement& element) {
  TreeCollector collector(element.protoVersion);
  element.fields(collector);
  return std::move(collector.nodes);
}

std::string compareFields(ProtocolElement& original, ProtocolElement& decoded) {
  return compareTrees(fieldTree(original), fieldTree(decoded), "");
}

const std::vector<uint32_t>& gateVersions() {
  // A new gate needs both its neighbours here, as 0xDFFFF and 0xE0000 stand around the second list
  // of GetDeviceInfoFetchResponse.
  static const std::vector<uint32_t> versions = {0x80000, 0x8FFFF, 0x90000, 0x9FFFF, 0xA0000,
                                                 0xA0001, 0xA0002, 0xAFFFF, 0xB0000, 0xBFFFF,
                                                 0xC0000, 0xDFFFF, 0xE0000, 0xE0001, 0xFFFFFFFF};
  return versions;
}

}  // namespace ctitest
