#pragma once
// The dial rules of one dial-rules file, in document order; the first rule that matches a
// number rewrites it.
//
// File format:
//   <DialRules>
//     <DialRule BeginsWith="9" NumDigits="0" DigitsToRemove="1" PrefixWith=""/>
//     ...
//   </DialRules>
// BeginsWith may be absent (matches every number); the other three attributes are required,
// and a DialRule without one of them is skipped with a warning, as is any other element.
// Numbers are decimal (unreadable: 0); texts are taken as they stand.
//
// Built per fetch and only read afterwards, so it may be shared between threads once built.

#include <string>
#include <vector>

#include "config/DialRule.h"

namespace nuv {
namespace ecc {

class DialRules {
 public:
  /// Failure codes of a parse.
  enum {
    eNoError = 0,
    eEmptyDocument = 1,    // the text is empty, blank, or its document has no root
    eInvalidDocument = 2,  // not well-formed XML, or the root is not DialRules
  };

  DialRules();
  explicit DialRules(const std::string& xml);

  /// Clears the rules and parses `xml`; the new valid flag.
  bool setRulesFromString(const std::string& xml);

  bool areRulesValid() const { return valid_; }
  int getErrorCode() const { return errorCode_; }
  const std::vector<DialRule>& getRules() const { return rules_; }

  /// The number rewritten by the first matching rule, or unchanged when none matches.
  std::string applyRulesTo(const std::string& number) const;
  /// "{{rule}, {rule}}".
  std::string toString() const;

  /// Parses a dial-rules document and appends its rules; false with a code for a text that is
  /// not one. A document without rules is valid.
  static bool generateDialRulesFromXML(const std::string& xml, std::vector<DialRule>& rules,
                                       int* errorCode);
  /// Stores `code` when `out` is not null.
  static void setErrorCode(int* out, int code);

 private:
  std::vector<DialRule> rules_;
  int errorCode_ = eNoError;
  bool valid_ = false;
};

}  // namespace ecc
}  // namespace nuv
