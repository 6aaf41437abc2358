#pragma once
// NUV::Error: a generic error value of a domain, a code and a description.

#include <string>

namespace NUV {

class Error {
 public:
  Error(const std::string& domain, int code) : domain_(domain), code_(code) {}
  Error(const std::string& domain, int code, const std::string& description)
      : description_(description), domain_(domain), code_(code) {}
  virtual ~Error() = default;
  Error(const Error&) = default;
  Error& operator=(const Error& o) {
    description_ = o.description_;
    domain_ = o.domain_;
    code_ = o.code_;
    return *this;
  }

  int getCode() const { return code_; }
  void setCode(int code) { code_ = code; }
  const std::string& getDomain() const { return domain_; }
  /// The description; an empty one is first replaced by "Domain: <domain> Code: <code>".
  const std::string& getDescription() {
    if (description_.empty()) description_ = "Domain: " + domain_ + " Code: " + std::to_string(code_);
    return description_;
  }

 private:
  std::string description_;
  std::string domain_;
  int code_;
};

}  // namespace NUV
