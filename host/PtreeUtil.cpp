/*
 * Validates content trees and converts them to plain values, reporting a refusal as false, usually
 * with a log line. The bool, int and unsigned long conversions first take the node's text through
 * ptreeToString and then let StringUtil parse it. The overloads that take a pointer treat null as
 * a tree with nothing in it. The checks look at direct children only, so nested objects need calls
 * of their own.
 */
#include "host/PtreeUtil.h"

#include <exception>
#include <set>

#include "host/ILog.h"
#include "host/StringUtil.h"

namespace rivez {


std::vector<std::string> PtreeUtil::getKeys(const ContentTree& tree) {
  std::vector<std::string> keys;
  for (const auto& member : tree)
    if (!member.first.empty()) keys.push_back(member.first);
  return keys;
}

bool PtreeUtil::containsDuplicateKey(const ContentTree& tree, ILog* log) {
  std::set<std::string> seen;
  for (const auto& member : tree) {
    // Array elements share the empty key, so without this skip an array of two would count as a
    // duplicate.
    if (member.first.empty()) continue;
    // insert reports false in second when the key is already in the set: for a, b, a the third
    // member stops the scan and [a] is logged.
    if (!seen.insert(member.first).second) {
      say(log, "Invalid argument: Duplicate key [" + member.first + "]");
      return true;
    }
  }
  return false;
}

bool PtreeUtil::containsDuplicateKey(const ContentTreePtr& tree, ILog* log) {
  return tree ? containsDuplicateKey(*tree, log) : false;
}

bool PtreeUtil::checkPtreeIsEmpty(const ContentTree& tree, ILog* log) {
  const bool empty = tree.data().empty() && tree.empty();
  if (log && !empty) {
    bool keyLogged = false;
    for (const auto& member : tree) {
      if (member.first.empty()) continue;
      log->logInfo("Invalid argument: unexpected key [" + member.first + "]");
      keyLogged = true;
    }
    // No member had a name, so the node holds text or array elements, and one general line covers
    // them.
    if (!keyLogged) log->logInfo("Invalid argument: unexpected arguments");
  }
  return empty;
}

bool PtreeUtil::checkPtreeIsEmpty(const ContentTreePtr& tree, ILog* log) {
  // Absent content counts as empty, so a request without content passes this check.
  return tree ? checkPtreeIsEmpty(*tree, log) : true;
}

bool PtreeUtil::ptreeIsEmpty(const ContentTree& tree) { return checkPtreeIsEmpty(tree, nullptr); }

bool PtreeUtil::ptreeIsEmpty(const ContentTreePtr& tree) {
  return checkPtreeIsEmpty(tree, nullptr);
}

bool PtreeUtil::removeAtKey(const std::string& key, ContentTree& tree, ContentTree& out,
                            ILog* log) {
  if (key.empty()) {
    say(log, "UNEXPECTED PtreeUtil::removePtreeAtKey Invalid parameter: empty key");
    return false;
  }
  // Only the first match is taken; a repeated key stays in the tree.
  for (auto it = tree.begin(); it != tree.end(); ++it) {
    if (it->first == key) {
      // The copy must come before erase, which destroys the node the iterator refers to. Returning
      // at once also avoids advancing the erased iterator.
      out = it->second;
      tree.erase(it);
      return true;
    }
  }
  return false;
}

bool PtreeUtil::ptreeToString(const ContentTree& node, std::string& out, ILog* log) {
  // A node with neither text nor members passes and gives the empty string.
  if (!node.empty()) {
    say(log, "Invalid argument: Expecting string, found object.");
    return false;
  }
  try {
    out = node.get_value<std::string>();
    return true;
  } catch (const std::exception& e) {
    say(log, std::string("Invalid argument: Unable to extract string. ") + e.what());
    return false;
  }
}

bool PtreeUtil::ptreeToBool(const ContentTree& node, bool& out, ILog* log) {
  std::string text;
  // Parsing runs only once the text was extracted; text that stringToBool refuses gives false
  // without a log line from this function.
  return ptreeToString(node, text, log) && StringUtil::stringToBool(text, out);
}

bool PtreeUtil::ptreeToInt(const ContentTree& node, int& out, ILog* log) {
  std::string text;
  return ptreeToString(node, text, log) && StringUtil::stringToInt(text, out);
}

bool PtreeUtil::ptreeToULong(const ContentTree& node, unsigned long& out, ILog* log) {
  std::string text;
  return ptreeToString(node, text, log) && StringUtil::stringToUnsignedLong(text, out);
}

bool PtreeUtil::ptreeToStringVector(const ContentTree& node, std::vector<std::string>& out,
                                    ILog* log) {
  // An array node has no text of its own. A node with neither text nor members passes and gives an
  // empty vector.
  if (!node.data().empty()) {
    say(log, "Invalid argument: not a vector.");
    return false;
  }
  std::vector<std::string> collected;
  // A bad element clears this flag but does not end the loop, so the log covers every bad element
  // and not just the first.
  bool ok = true;
  for (const auto& member : node) {
    if (!member.first.empty()) {
      say(log, "Invalid argument: not a vector.");
      ok = false;
      continue;
    }
    std::string text;
    if (ptreeToString(member.second, text, log)) {
      collected.push_back(text);
    } else {
      say(log, "Invalid argument: not a vector of strings.");
      ok = false;
    }
  }
  if (ok) out.swap(collected);
  return ok;
}

}  // namespace rivez
