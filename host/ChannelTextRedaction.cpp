/*
 * Decides whether a channel text may be logged, and supplies a fixed placeholder when it may not.
 * Both public methods rest on judge, so they agree on each text. It searches the raw text first
 * and parses only when a backslash could be hiding a name.
 */
#include "host/ChannelTextRedaction.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include <boost/property_tree/json_parser.hpp>

#include "host/ContentTree.h"
#include "host/JSONDepth.h"
#include "host/JSONEscapes.h"

namespace rivez {

namespace {

const char kOrvexPasswordPlaceholder[] = "<encryptOrvexPassword PACKET NOT SHOWN>";
const char kAuthenticatePlaceholder[] = "<authenticate PACKET NOT SHOWN>";
const char kUndecodablePlaceholder[] = "<escaped PACKET NOT SHOWN>";

std::string lower(const std::string& s) {
  std::string out(s);
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool namesSecret(const std::string& text) {
  const std::string l = lower(text);
  return l.find("encryptorvexpassword") != std::string::npos ||
         l.find("authenticate") != std::string::npos ||
         l.find("password") != std::string::npos;
}

// Checks values as well as keys, at each depth, since a request's name arrives as a value.
bool treeNamesSecret(const ContentTree& tree) {
  if (namesSecret(tree.data())) return true;
  for (const auto& member : tree)
    if (namesSecret(member.first) || treeNamesSecret(member.second)) return true;
  return false;
}

enum class Verdict { kShow, kOrvexPassword, kAuthenticate, kUndecodable };

Verdict judge(const std::string& text) {
  if (text.find("encryptOrvexPassword") != std::string::npos) return Verdict::kOrvexPassword;
  if (namesSecret(text)) return Verdict::kAuthenticate;
  if (text.find('\\') == std::string::npos) return Verdict::kShow;
  // Depth is checked before parsing because the parser and treeNamesSecret both recurse.
  if (!JSONDepth::within(text)) return Verdict::kUndecodable;
  try {
    // Lone surrogates are replaced first, as the parser would reject them and the text would count
    // as undecodable.
    std::istringstream in(JSONEscapes::replaceLoneSurrogates(text));
    ContentTree tree;
    boost::property_tree::read_json(in, tree);
    return treeNamesSecret(tree) ? Verdict::kAuthenticate : Verdict::kShow;
  } catch (...) {
    return Verdict::kUndecodable;
  }
}

}  // namespace

bool ChannelTextRedaction::isSecret(const std::string& text) {
  return judge(text) != Verdict::kShow;
}

std::string ChannelTextRedaction::logCopy(const std::string& text) {
  switch (judge(text)) {
    case Verdict::kShow:
      return text;
    case Verdict::kOrvexPassword:
      return kOrvexPasswordPlaceholder;
    case Verdict::kAuthenticate:
      return kAuthenticatePlaceholder;
    case Verdict::kUndecodable:
      return kUndecodablePlaceholder;
  }
  return kUndecodablePlaceholder;
}

}  // namespace rivez
