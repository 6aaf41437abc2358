#pragma once
// Builds content trees from JSON text for tests.

#include <sstream>
#include <string>

#include <boost/property_tree/json_parser.hpp>

#include "host/ContentTree.h"

namespace rivez {
namespace testing {

inline ContentTree treeOf(const std::string& json) {
  std::istringstream in(json);
  ContentTree tree;
  boost::property_tree::read_json(in, tree);
  return tree;
}

inline ContentTree leaf(const std::string& text) { return ContentTree(text); }

}  // namespace testing
}  // namespace rivez
