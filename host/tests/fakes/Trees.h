#pragma once
// Builds content trees from JSON text for tests.

#include <sstream>
#include <string>

#include <boost/property_tree/json_parser.hpp>

#include "host/ContentTree.h"
#include "host/JSONHack.h"
#include "host/JSONWriter.h"

namespace rivez {
namespace testing {

inline ContentTree treeOf(const std::string& json) {
  std::istringstream in(json);
  ContentTree tree;
  boost::property_tree::read_json(in, tree);
  return tree;
}

inline ContentTree leaf(const std::string& text) { return ContentTree(text); }

/// JSON text with the blanks and line ends outside strings removed.
inline std::string compactJson(const std::string& json) {
  std::string out;
  bool inString = false;
  for (size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (inString) {
      out += c;
      if (c == '\\' && i + 1 < json.size()) {
        out += json[++i];
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
      out += c;
    } else if (c != ' ' && c != '\n') {
      out += c;
    }
  }
  return out;
}

/// A tree as the page receives it, compact: the writer's text with the markers resolved.
inline std::string pageJson(const ContentTree& tree) {
  return compactJson(JSONHack::postprocessJSON(JSONWriter::write(tree)));
}

}  // namespace testing
}  // namespace rivez
