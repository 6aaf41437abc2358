#include "config/DialRules.h"

#include "config/ConfigLog.h"
#include "config/StringUtil.h"
#include "config/XmlNode.h"

namespace nuv {
namespace ecc {

DialRules::DialRules() = default;

DialRules::DialRules(const std::string& xml) { setRulesFromString(xml); }

bool DialRules::setRulesFromString(const std::string& xml) {
  rules_.clear();
  errorCode_ = eNoError;
  valid_ = generateDialRulesFromXML(xml, rules_, &errorCode_);
  return valid_;
}

void DialRules::setErrorCode(int* out, int code) {
  if (out != nullptr) *out = code;
}

std::string DialRules::applyRulesTo(const std::string& number) const {
  for (const DialRule& rule : rules_) {
    if (!rule.checkIfRuleMatchesNumber(number)) continue;
    const std::string result = rule.transformNumber(number);
    NUV_LOG(configLogger(), NUVLogLevel_Debug,
            "Transformed Number from [" + number + "] to [" + result + "]");
    return result;
  }
  return number;
}

std::string DialRules::toString() const {
  std::string out = "{";
  for (size_t i = 0; i < rules_.size(); ++i) {
    if (i > 0) out += ", ";
    out += "{" + rules_[i].toString() + "}";
  }
  return out + "}";
}

bool DialRules::generateDialRulesFromXML(const std::string& xml, std::vector<DialRule>& rules,
                                         int* errorCode) {
  NUVLoggerHandle log = configLogger();
  if (xml.empty()) {
    NUV_LOG(log, NUVLogLevel_Error,
            "Received empty dialRulesXMLString string. No dial rules list generated.");
    setErrorCode(errorCode, eEmptyDocument);
    return false;
  }
  std::string text = xml;
  if (text.find_first_not_of(" \t\n\r") == std::string::npos) {
    NUV_LOG(log, NUVLogLevel_Error,
            "XML string received from server only contained whitespace. No dial rules list generated.");
    setErrorCode(errorCode, eEmptyDocument);
    return false;
  }
  trim_left_and_right(text);
  if (NUVLog_isDebugEnabled(log)) NUV_LOGF(log, NUVLogLevel_Debug, "XML: \"%s\"", text.c_str());

  XmlDocument document = readXmlDocument(text, nullptr);
  if (!document) {
    NUV_LOGF(log, NUVLogLevel_Warning, "xmlParseDoc() failed for string : \"%s\"", text.c_str());
    setErrorCode(errorCode, eInvalidDocument);
    return false;
  }
  const XmlNode root(document.get());
  if (root.isEmpty()) {
    NUV_LOG(log, NUVLogLevel_Error, "xmlDocGetRootElement() returned empty document.");
    setErrorCode(errorCode, eEmptyDocument);
    return false;
  }
  if (!root.isName("DialRules")) {
    NUV_LOG(log, NUVLogLevel_Error, "Missing <DialRules> element in XML.");
    setErrorCode(errorCode, eInvalidDocument);
    return false;
  }
  XmlNode element = root.firstChild();
  if (element.isEmpty()) {
    NUV_LOG(log, NUVLogLevel_Warning,
            "Missing <DialRule> element in XML. There are no dial rules contained in the <DialRules> element.");
    return true;
  }
  for (; !element.isEmpty(); element = element.nextSibling()) {
    if (!element.isName("DialRule")) {
      NUV_LOGF(log, NUVLogLevel_Warning, "Ignoring unrecognised element \"%s\".",
               element.dumpElementDetails().c_str());
      continue;
    }
    if (!element.hasAttribute("NumDigits") || !element.hasAttribute("DigitsToRemove") ||
        !element.hasAttribute("PrefixWith")) {
      NUV_LOGF(log, NUVLogLevel_Warning,
               "Ignoring unsupported DialRule \"%s\". A DialRule must contain all the attributes \"NumDigits\", \"DigitsToRemove\" and \"PrefixWith\".",
               element.dumpElementDetails().c_str());
      continue;
    }
    rules.emplace_back(element.getAttribute("BeginsWith"),
                       getIntValueFromString(element.getAttribute("NumDigits")),
                       getIntValueFromString(element.getAttribute("DigitsToRemove")),
                       element.getAttribute("PrefixWith"));
  }
  return true;
}

}  // namespace ecc
}  // namespace nuv
