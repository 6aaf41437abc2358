#include "cti/protocolelement/ProtocolElement.h"

#include "cti/protocolelement/CQUOZHandle.h"
#include "cti/protocolelement/DecodeReport.h"
#include "cti/protocolelement/LittleEndianInputStream.h"
#include "cti/protocolelement/LittleEndianOutputStream.h"

namespace {

// Runs the field list against the element's version: once a gate is above the version, the
// remaining fields do not exist.
class GatedVisitor : public FieldVisitor {
 public:
  explicit GatedVisitor(const ProtocolElement& element) : version_(element.protoVersion) {}
  void from(uint32_t version) override {
    if (version_ < version) absent_ = true;
  }
  bool below(uint32_t version) const override { return version_ < version; }

 protected:
  bool absent_ = false;

 private:
  uint32_t version_;
};

class FieldWriter final : public GatedVisitor {
 public:
  explicit FieldWriter(ProtocolElement& element) : GatedVisitor(element), e_(element) {}
  void int32(int32_t& v) override {
    if (!absent_) e_.serialize(v);
  }
  void flag(bool& v) override {
    if (!absent_) e_.serialize(v);
  }
  void handle(CQUOZHandle& v) override {
    if (!absent_) e_.serialize(static_cast<const CQUOZHandle&>(v));
  }
  void string(std::string& v) override {
    if (!absent_) e_.serialize(static_cast<const std::string&>(v));
  }
  void bytes(std::vector<uint8_t>& v) override {
    if (!absent_) e_.serialize(static_cast<const std::vector<uint8_t>&>(v));
  }
  void seq16(std::vector<int16_t>& v) override {
    if (!absent_) e_.serialize(static_cast<const std::vector<int16_t>&>(v));
  }
  void seq32(std::vector<int32_t>& v) override {
    if (!absent_) e_.serialize(static_cast<const std::vector<int32_t>&>(v));
  }
  void record(ProtocolElement& v) override {
    if (!absent_) e_.serialize(v);
  }
  void records(RecordSequence& v) override {
    if (!absent_) e_.serialize(v);
  }
  using FieldVisitor::records;

 private:
  ProtocolElement& e_;
};

class FieldReader final : public GatedVisitor {
 public:
  explicit FieldReader(ProtocolElement& element) : GatedVisitor(element), e_(element) {}
  void int32(int32_t& v) override {
    if (!absent_) e_.deserialize(v);
  }
  void flag(bool& v) override {
    if (!absent_) e_.deserialize(v);
  }
  void handle(CQUOZHandle& v) override {
    if (!absent_) e_.deserialize(v);
  }
  void string(std::string& v) override {
    if (!absent_) e_.deserialize(v);
  }
  void bytes(std::vector<uint8_t>& v) override {
    if (!absent_) e_.deserialize(v);
  }
  void seq16(std::vector<int16_t>& v) override {
    if (!absent_) e_.deserialize(v);
  }
  void seq32(std::vector<int32_t>& v) override {
    if (!absent_) e_.deserialize(v);
  }
  void record(ProtocolElement& v) override {
    if (!absent_) e_.deserialize(v);
  }
  void records(RecordSequence& v) override {
    if (!absent_) e_.deserialize(v);
  }
  using FieldVisitor::records;

 private:
  ProtocolElement& e_;
};

class FieldCounter final : public GatedVisitor {
 public:
  explicit FieldCounter(const ProtocolElement& element) : GatedVisitor(element) {}
  void int32(int32_t&) override { add(1); }
  void flag(bool&) override { add(1); }
  void handle(CQUOZHandle&) override { add(2); }
  void string(std::string&) override { add(2); }
  void bytes(std::vector<uint8_t>&) override { add(2); }
  void seq16(std::vector<int16_t>&) override { add(4); }
  void seq32(std::vector<int32_t>&) override { add(4); }
  void record(ProtocolElement&) override { add(3); }
  void records(RecordSequence&) override { add(4); }
  using FieldVisitor::records;
  int words() const { return words_; }

 private:
  void add(int n) {
    if (!absent_) words_ += n;
  }
  int words_ = 0;
};

// Offsets and lengths on the wire are 32-bit; a message never comes near 2 GiB.
int32_t wireSize(size_t n) { return static_cast<int32_t>(n); }

constexpr const char* kDoesNotFit = "it does not fit in the message";
constexpr const char* kAlreadyTaken = "its bytes are already taken by other items";

void refuse(LittleEndianInputStream* reader, const char* what, const char* why, int64_t offset,
            int64_t length, int64_t count) {
  if (reader && reader->report()) reader->report()->noteRefused(what, why, offset, length, count);
}

// Takes the item's bytes from the decode's budget; a reader without a report has none.
bool take(LittleEndianInputStream* reader, uint64_t bytes) {
  return !reader || !reader->report() || reader->report()->take(bytes);
}

// True when [offset, offset + length) lies inside the message; offset 0 is the header and
// never holds a variable item.
bool fits(const LittleEndianInputStream& reader, int64_t offset, int64_t length) {
  if (offset <= 0 || length < 0) return false;
  if (static_cast<uint64_t>(offset) > reader.length()) return false;
  return static_cast<uint64_t>(length) <= reader.length() - static_cast<uint64_t>(offset);
}

}  // namespace

ProtocolElement::~ProtocolElement() = default;

void ProtocolElement::serialize() {
  FieldWriter writer(*this);
  fields(writer);
  for (int32_t i = 0; i < extraFixedWords_; ++i) *fixedWriter_ << int32_t{0};
}

void ProtocolElement::deserialize() {
  FieldReader reader(*this);
  fields(reader);
}

int ProtocolElement::getFixedSize() const {
  FieldCounter counter(*this);
  const_cast<ProtocolElement*>(this)->fields(counter);  // the counter only reads the list
  return counter.words();
}

void ProtocolElement::bindWriters(LittleEndianOutputStream* fixed,
                                  LittleEndianOutputStream* variable, int32_t offset,
                                  int32_t extraFixedWords) {
  fixedWriter_ = fixed;
  variableWriter_ = variable;
  variableOffset_ = offset;
  extraFixedWords_ = extraFixedWords;
}

void ProtocolElement::bindReaders(LittleEndianInputStream* fixed,
                                  LittleEndianInputStream* variable) {
  fixedReader_ = fixed;
  variableReader_ = variable;
}

void ProtocolElement::unbind() {
  fixedReader_ = variableReader_ = nullptr;
  fixedWriter_ = variableWriter_ = nullptr;
  extraFixedWords_ = 0;
}

void ProtocolElement::serialize(LittleEndianOutputStream* fixed, LittleEndianOutputStream* variable,
                                int32_t offset) {
  bindWriters(fixed, variable, offset, 0);
  serialize();
  unbind();
}

void ProtocolElement::deserialize(LittleEndianInputStream* fixed,
                                  LittleEndianInputStream* variable) {
  bindReaders(fixed, variable);
  deserialize();
  unbind();
}

// ---- writing -------------------------------------------------------------------------------

void ProtocolElement::serialize(int32_t value) { *fixedWriter_ << value; }

void ProtocolElement::serialize(bool value) { *fixedWriter_ << int32_t{value ? -1 : 0}; }

void ProtocolElement::serialize(const CQUOZHandle& handle) {
  *fixedWriter_ << handle.high << handle.ID;
}

void ProtocolElement::serialize(const std::string& text) {
  const int32_t length = text.empty() ? 0 : wireSize(text.size() + 1);
  if (length) variableWriter_->writeBytes(text.c_str(), text.size() + 1);
  *fixedWriter_ << variableOffset_ << length;
  variableOffset_ += length;
}

void ProtocolElement::serialize(const std::vector<uint8_t>& bytes) {
  const int32_t length = wireSize(bytes.size());
  variableWriter_->writeBytes(bytes.data(), bytes.size());
  *fixedWriter_ << variableOffset_ << length;
  variableOffset_ += length;
}

void ProtocolElement::serialize(const std::vector<int16_t>& units) {
  const int32_t length = wireSize(2 * units.size());
  for (int16_t u : units) *variableWriter_ << u;
  *fixedWriter_ << variableOffset_ << length << wireSize(units.size()) << int32_t{2};
  variableOffset_ += length;
}

void ProtocolElement::serialize(const std::vector<int32_t>& values) {
  const int32_t length = wireSize(4 * values.size());
  for (int32_t v : values) *variableWriter_ << v;
  *fixedWriter_ << variableOffset_ << length << wireSize(values.size()) << int32_t{4};
  variableOffset_ += length;
}

// The record's fixed part goes into this element's variable part, at the current offset; its
// own variable part follows right behind it.
void ProtocolElement::serialize(ProtocolElement& record) {
  const int32_t fixedBytes = 4 * (record.getFixedSize() + extraFixedWords_);
  const size_t before = variableWriter_->length();
  LittleEndianOutputStream side;
  record.bindWriters(variableWriter_, &side, variableOffset_ + fixedBytes, extraFixedWords_);
  record.serialize();
  record.unbind();
  variableWriter_->append(side);
  const int32_t length = wireSize(variableWriter_->length() - before);
  *fixedWriter_ << variableOffset_ << length << fixedBytes;
  variableOffset_ += length;
}

// The elements' fixed parts lie back to back at the offset, their variable data behind all
// of them; each element takes this element's version.
void ProtocolElement::serialize(RecordSequence& records) {
  const size_t count = records.size();
  int32_t elementSize = 0;
  if (count) {
    records.at(0).protoVersion = protoVersion;
    elementSize = 4 * (records.at(0).getFixedSize() + extraFixedWords_);
  }
  const int32_t total = elementSize * wireSize(count);
  *fixedWriter_ << variableOffset_ << total << wireSize(count) << elementSize;
  variableOffset_ += total;
  LittleEndianOutputStream side;
  for (size_t i = 0; i < count; ++i) {
    ProtocolElement& element = records.at(i);
    element.protoVersion = protoVersion;
    element.bindWriters(variableWriter_, &side, variableOffset_ + wireSize(side.length()),
                        extraFixedWords_);
    element.serialize();
    element.unbind();
  }
  variableWriter_->append(side);
  variableOffset_ += wireSize(side.length());
}

// ---- reading -------------------------------------------------------------------------------

void ProtocolElement::deserialize(int32_t& value) { value = fixedReader_->readInt32(); }

void ProtocolElement::deserialize(bool& value) { value = fixedReader_->readInt32() != 0; }

void ProtocolElement::deserialize(CQUOZHandle& handle) {
  handle.high = fixedReader_->readInt32();
  handle.ID = fixedReader_->readInt32();
}

void ProtocolElement::deserialize(std::string& text) {
  const int32_t offset = fixedReader_->readInt32();
  const int32_t length = fixedReader_->readInt32();
  if (length == 0) return;  // the empty string: nothing in the variable part
  if (!fits(*fixedReader_, offset, length)) {
    refuse(fixedReader_, "string", kDoesNotFit, offset, length, -1);
    return;
  }
  if (!take(fixedReader_, static_cast<uint64_t>(length))) {
    refuse(fixedReader_, "string", kAlreadyTaken, offset, length, -1);
    return;
  }
  // The last byte is the NUL that ends the text on the wire.
  const std::string_view bytes =
      fixedReader_->bytesAt(static_cast<size_t>(offset), static_cast<size_t>(length));
  text.assign(bytes.data(), bytes.size() - 1);
  variableOffset_ = offset + length;
  if (variableReader_) variableReader_->seek(static_cast<size_t>(variableOffset_));
}

void ProtocolElement::deserialize(std::vector<uint8_t>& bytes) {
  const int32_t offset = fixedReader_->readInt32();
  const int32_t length = fixedReader_->readInt32();
  if (length == 0) return;
  if (!fits(*fixedReader_, offset, length)) {
    refuse(fixedReader_, "byte sequence", kDoesNotFit, offset, length, -1);
    return;
  }
  if (!take(fixedReader_, static_cast<uint64_t>(length))) {
    refuse(fixedReader_, "byte sequence", kAlreadyTaken, offset, length, -1);
    return;
  }
  const std::string_view data =
      fixedReader_->bytesAt(static_cast<size_t>(offset), static_cast<size_t>(length));
  bytes.assign(data.begin(), data.end());
  variableOffset_ = offset + length;
  if (variableReader_) variableReader_->seek(static_cast<size_t>(variableOffset_));
}

namespace {

// The checks shared by the 16-bit and 32-bit sequences: the byte length and the count must
// both fit behind the offset, so the vector never grows beyond what the message holds.
template <class T>
bool readSequence(LittleEndianInputStream& fixed, std::vector<T>& out, const char* what,
                  int32_t& variableOffset) {
  const int32_t offset = fixed.readInt32();
  const int32_t length = fixed.readInt32();
  const int32_t count = fixed.readInt32();
  fixed.readInt32();  // the element size, which the reader knows
  if (length == 0 && count == 0) return false;
  const int64_t bytes = int64_t{count} * int64_t{sizeof(T)};
  if (length == 0 || count <= 0 || !fits(fixed, offset, length) || !fits(fixed, offset, bytes)) {
    refuse(&fixed, what, kDoesNotFit, offset, length, count);
    return false;
  }
  if (!take(&fixed, static_cast<uint64_t>(bytes))) {
    refuse(&fixed, what, kAlreadyTaken, offset, length, count);
    return false;
  }
  LittleEndianInputStream items(fixed.message(), static_cast<size_t>(offset), fixed.report());
  out.resize(static_cast<size_t>(count));
  for (T& item : out)
    item = sizeof(T) == 2 ? static_cast<T>(items.readInt16()) : static_cast<T>(items.readInt32());
  variableOffset = offset + length;
  return true;
}

}  // namespace

void ProtocolElement::deserialize(std::vector<int16_t>& units) {
  if (readSequence(*fixedReader_, units, "16-bit sequence", variableOffset_) && variableReader_)
    variableReader_->seek(static_cast<size_t>(variableOffset_));
}

void ProtocolElement::deserialize(std::vector<int32_t>& values) {
  if (readSequence(*fixedReader_, values, "32-bit sequence", variableOffset_) && variableReader_)
    variableReader_->seek(static_cast<size_t>(variableOffset_));
}

// The record reads its fixed part at the offset, at its own version; its strings and
// sequences are found through their own offsets in the same message bytes.
void ProtocolElement::deserialize(ProtocolElement& record) {
  const int32_t offset = fixedReader_->readInt32();
  const int32_t length = fixedReader_->readInt32();
  fixedReader_->readInt32();  // the record's fixed size in bytes: the record knows its own
  if (!fits(*fixedReader_, offset, 0)) {
    refuse(fixedReader_, "nested record", kDoesNotFit, offset, length, -1);
    return;
  }
  LittleEndianInputStream recordFixed(fixedReader_->message(), static_cast<size_t>(offset),
                                      fixedReader_->report());
  LittleEndianInputStream recordVariable(fixedReader_->message(), 0, fixedReader_->report());
  record.bindReaders(&recordFixed, &recordVariable);
  record.deserialize();
  record.unbind();
  variableOffset_ = static_cast<int32_t>(int64_t{offset} + length);
}

// The element size on the wire sets the stride, so a newer sender's longer records still
// decode; an element whose layout here is longer than the stride reads on into the next one,
// and the last one into the end of the message, where its missing words read 0. The count is
// checked before the vector grows: the elements' fixed parts at the stride must lie inside the
// message and take their bytes from the decode's budget. A stride below our layout lets few
// bytes stand for many elements, so their count is also held to what twice the message could
// carry at our layout: no decode allocates records out of proportion to its message.
void ProtocolElement::deserialize(RecordSequence& records) {
  const int32_t offset = fixedReader_->readInt32();
  const int32_t total = fixedReader_->readInt32();
  const int32_t count = fixedReader_->readInt32();
  const int32_t elementSize = fixedReader_->readInt32();
  variableOffset_ = offset;
  if (!fits(*fixedReader_, offset, 0)) {
    if (count != 0) refuse(fixedReader_, "record sequence", kDoesNotFit, offset, total, count);
    return;
  }
  if (count < 0 || (count > 0 && elementSize < 4)) {
    refuse(fixedReader_, "record sequence", kDoesNotFit, offset, total, count);
    return;
  }
  if (count > 0) {
    const int64_t wire = int64_t{count} * elementSize;
    const int64_t layout = 4 * int64_t{records.elementFixedSize(protoVersion)};
    if (!fits(*fixedReader_, offset, wire) ||
        int64_t{count} * layout > 2 * static_cast<int64_t>(fixedReader_->length())) {
      refuse(fixedReader_, "record sequence", kDoesNotFit, offset, total, count);
      return;
    }
    if (!take(fixedReader_, static_cast<uint64_t>(wire))) {
      refuse(fixedReader_, "record sequence", kAlreadyTaken, offset, total, count);
      return;
    }
  }
  records.resize(static_cast<size_t>(count));
  LittleEndianInputStream elementVariable(fixedReader_->message(), 0, fixedReader_->report());
  for (int32_t i = 0; i < count; ++i) {
    LittleEndianInputStream elementFixed(
        fixedReader_->message(),
        static_cast<size_t>(offset) + static_cast<size_t>(i) * static_cast<size_t>(elementSize),
        fixedReader_->report());
    ProtocolElement& element = records.at(static_cast<size_t>(i));
    element.protoVersion = protoVersion;
    element.bindReaders(&elementFixed, &elementVariable);
    element.deserialize();
    element.unbind();
  }
  variableOffset_ = static_cast<int32_t>(int64_t{offset} + total);
}
