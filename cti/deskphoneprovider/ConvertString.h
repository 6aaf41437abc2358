#pragma once
// Text of the CTI layer between UTF-8 and the protocol's 16-bit name lists (remote
// destinations and names). The lists are real UTF-16, ended by one 0 unit.

#include <cstdint>
#include <string>
#include <vector>

/// UTF-8 text as UTF-16 units followed by one 0 unit; conversion stops at the first byte
/// sequence that is not UTF-8 (what came before is kept).
std::vector<int16_t> convertString(const std::string& utf8);
/// UTF-16 units (up to the first 0 unit) as UTF-8; surrogate pairs are combined and a lone
/// surrogate becomes U+FFFD.
std::string convertString(const std::vector<int16_t>& units);
