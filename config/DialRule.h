#pragma once
// One dial rule: a number that starts with BeginsWith (and, when NumDigits is above 0, has
// exactly that many characters) loses its first DigitsToRemove characters and gets PrefixWith
// in front.

#include <string>

namespace nuv {
namespace ecc {

class DialRule {
 public:
  DialRule(std::string beginsWith, int numDigits, int digitsToRemove, std::string prefixWith);

  /// An empty number matches no rule.
  bool checkIfRuleMatchesNumber(const std::string& number) const;
  /// The rewrite, whether or not the rule matches; a count of at least the length, or a
  /// negative one, removes the whole number.
  std::string transformNumber(const std::string& number) const;
  /// "BeginsWith=…, NumChars=…, DigitsToRemove=…, PrefixWith=…".
  std::string toString() const;

  const std::string& getBeginsWith() const { return beginsWith_; }
  int getNumDigits() const { return numDigits_; }
  int getDigitsToRemove() const { return digitsToRemove_; }
  const std::string& getPrefixWith() const { return prefixWith_; }

 private:
  std::string beginsWith_;
  int numDigits_;
  int digitsToRemove_;
  std::string prefixWith_;
};

}  // namespace ecc
}  // namespace nuv
