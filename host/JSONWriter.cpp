#include "host/JSONWriter.h"

#include <cstdio>

namespace rivez {

namespace {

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
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0x20 || c == 0x21 || (c >= 0x23 && c <= 0x2E) || (c >= 0x30 && c <= 0x5B) ||
        (c >= 0x5D && c <= 0x7F)) {
      out += ch;
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '/') {
      out += "\\/";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == 0x08) {
      out += "\\b";
    } else if (c == 0x0C) {
      out += "\\f";
    } else if (c == 0x0A) {
      out += "\\n";
    } else if (c == 0x0D) {
      out += "\\r";
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u00%02X", c);
      out += escape;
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
