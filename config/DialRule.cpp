#include "config/DialRule.h"

namespace nuv {
namespace ecc {

DialRule::DialRule(std::string beginsWith, int numDigits, int digitsToRemove, std::string prefixWith)
    : beginsWith_(std::move(beginsWith)),
      numDigits_(numDigits),
      digitsToRemove_(digitsToRemove),
      prefixWith_(std::move(prefixWith)) {}

bool DialRule::checkIfRuleMatchesNumber(const std::string& number) const {
  if (number.empty()) return false;
  if (numDigits_ > 0 && number.size() != static_cast<size_t>(numDigits_)) return false;
  return number.compare(0, beginsWith_.size(), beginsWith_) == 0 && beginsWith_.size() <= number.size();
}

std::string DialRule::transformNumber(const std::string& number) const {
  if (digitsToRemove_ < 0 || static_cast<size_t>(digitsToRemove_) >= number.size())
    return prefixWith_;
  return prefixWith_ + number.substr(static_cast<size_t>(digitsToRemove_));
}

std::string DialRule::toString() const {
  return "BeginsWith=" + beginsWith_ + ", NumChars=" + std::to_string(numDigits_) +
         ", DigitsToRemove=" + std::to_string(digitsToRemove_) + ", PrefixWith=" + prefixWith_;
}

}  // namespace ecc
}  // namespace nuv
