#pragma once
// The string property tree that carries request and reply content: text keys, text values,
// children in insertion order, repeated keys kept. A null pointer means "no content".

#include <memory>

#include <boost/property_tree/ptree.hpp>

namespace rivez {

using ContentTree = boost::property_tree::ptree;
using ContentTreePtr = std::shared_ptr<ContentTree>;

}  // namespace rivez
