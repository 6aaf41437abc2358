#pragma once
// Checks and conversions on content trees, with the log texts the browser-facing refusals
// rely on. Members are a node's direct children; array elements are members with an empty
// key. Every log line is written only when the log is not null.

#include <memory>
#include <string>
#include <vector>

#include "host/ContentTree.h"

namespace rivez {

class ILog;

class PtreeUtil {
 public:
  /// The non-empty member keys, in order.
  static std::vector<std::string> getKeys(const ContentTree& tree);

  /// True when a non-empty key occurs twice; logs the first such key.
  static bool containsDuplicateKey(const ContentTree& tree, ILog* log);
  static bool containsDuplicateKey(const ContentTreePtr& tree, ILog* log);

  /// True when the node has neither text nor members; with a log, names what is there.
  static bool checkPtreeIsEmpty(const ContentTree& tree, ILog* log);
  static bool checkPtreeIsEmpty(const ContentTreePtr& tree, ILog* log);
  static bool ptreeIsEmpty(const ContentTree& tree);
  static bool ptreeIsEmpty(const ContentTreePtr& tree);

  /// Moves the first member named key (exact match) into out; false when there is none.
  static bool removeAtKey(const std::string& key, ContentTree& tree, ContentTree& out, ILog* log);

  /// A node without members as its text; false (logged) for a node with members.
  static bool ptreeToString(const ContentTree& node, std::string& out, ILog* log);
  static bool ptreeToBool(const ContentTree& node, bool& out, ILog* log);
  static bool ptreeToInt(const ContentTree& node, int& out, ILog* log);
  static bool ptreeToULong(const ContentTree& node, unsigned long& out, ILog* log);
  /// A JSON array of texts; out is replaced only on success.
  static bool ptreeToStringVector(const ContentTree& node, std::vector<std::string>& out,
                                  ILog* log);
};

}  // namespace rivez
