#include "host/JSONWriter.h"

#include <cstdio>

#include "platform/base/Utf8Decoder.h"

namespace rivez {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

void appendAscii(std::string& out, char ch) {
  const auto c = static_cast<unsigned char>(ch);
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '/':
      out += "\\/";
      return;
    case '\\':
      out += "\\\\";
      return;
    case 0x08:
      out += "\\b";
      return;
    case 0x0C:
      out += "\\f";
      return;
    case 0x0A:
      out += "\\n";
      return;
    case 0x0D:
      out += "\\r";
      return;
  }
  if (c >= 0x20) {
    out += ch;  // printable ASCII and 0x7F
    return;
  }
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04X", c);
  out += escape;
}

void indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth) * 4, ' '); }

bool isArray(const ContentTree& node) {
  for (const auto& member : node)
    if (!member.first.empty()) return false;
  return true;
}

void writeNode(std::string& out, const ContentTree& node, int depth) {
  if (node.empty()) {
    if (depth == 0) {
      out += "{\n}";
      return;
    }
    out += '"';
    out += JSONWriter::escape(node.data());
    out += '"';
    return;
  }
  if (!node.data().empty()) throw JSONWriter::Error("ptree contains data that cannot be represented in JSON format");
  const bool array = depth > 0 && isArray(node);
  out += array ? "[\n" : "{\n";
  size_t left = node.size();
  for (const auto& member : node) {
    indent(out, depth + 1);
    if (!array) {
      out += '"';
      out += JSONWriter::escape(member.first);
      out += "\":";
      if (member.second.empty()) {
        out += ' ';
      } else {
        out += '\n';
        indent(out, depth + 1);
      }
    }
    writeNode(out, member.second, depth + 1);
    if (--left > 0) out += ',';
    out += '\n';
  }
  indent(out, depth);
  out += array ? "]" : "}";
}

}  // namespace

std::string JSONWriter::escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  auto writeUnit = [&out](char32_t unit) {
    char escape[16];
    std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(unit));
    out += escape;
  };
  const auto isHigh = [](char32_t cp) { return cp >= 0xD800 && cp <= 0xDBFF; };
  const auto isLow = [](char32_t cp) { return cp >= 0xDC00 && cp <= 0xDFFF; };
  nuv::Utf8Decoder decoder(text);
  char32_t cp;
  for (;;) {
    const nuv::Utf8Decoder::Result r = decoder.nextAllowingSurrogates(cp);
    if (r == nuv::Utf8Decoder::kEnd) break;
    if (r == nuv::Utf8Decoder::kInvalid) {
      writeUnit(kReplacementCharacter);
      continue;
    }
    if (cp < 0x80) {
      appendAscii(out, static_cast<char>(cp));
    } else if (isHigh(cp)) {
      nuv::Utf8Decoder ahead = decoder;
      char32_t low;
      if (ahead.nextAllowingSurrogates(low) == nuv::Utf8Decoder::kCodePoint && isLow(low)) {
        decoder = ahead;
        writeUnit(cp);
        writeUnit(low);
      } else {
        writeUnit(kReplacementCharacter);
      }
    } else if (isLow(cp)) {
      writeUnit(kReplacementCharacter);
    } else if (cp < 0x10000) {
      writeUnit(cp);
    } else {
      writeUnit(0xD800 + ((cp - 0x10000) >> 10));
      writeUnit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::string JSONWriter::write(const ContentTree& root) {
  std::string out;
  writeNode(out, root, 0);
  out += '\n';
  return out;
}

}  // namespace rivez
