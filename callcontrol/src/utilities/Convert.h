#pragma once
// Conversion between values and their text, as the call-control layer writes numbers into
// log lines and messages: convert<std::string, int>(42) is "42".

#include <sstream>
#include <type_traits>
#include <string>

template <class To, class From>
To convert(const From& value) {
  std::ostringstream out;
  out << value;
  if constexpr (std::is_same<To, std::string>::value) {
    return out.str();
  } else {
    std::istringstream in(out.str());
    To result{};
    in >> result;
    return result;
  }
}
