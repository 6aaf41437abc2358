#pragma once
// Text helpers of the configuration layer: trimming of blanks (space, tab, line feed,
// carriage return), comparisons, number reading and the escapes used when building XML
// requests and form bodies.

#include <string>

namespace nuv {
namespace ecc {

/// Removes leading blanks; a text made only of blanks is left unchanged.
void trim_left(std::string& text);
/// Removes trailing blanks; a text made only of blanks is left unchanged.
void trim_right(std::string& text);
/// trim_left, then trim_right.
void trim_left_and_right(std::string& text);

/// Exact equality.
bool equals(const std::string& a, const std::string& b);
/// Upper-cases every byte in place (C library toupper).
void toUpper(std::string& text);
/// Same length and every pair of bytes equal after toupper.
bool equalsIgnoreCase(const std::string& a, const std::string& b);
/// True when the two characters are equal after conversion to upper case.
bool caseIgnoreCharCompare(char a, char b);

/// A decimal integer read as stream extraction reads it (leading white space skipped,
/// reading stops at the first character that does not fit); 0 when none can be read. Values
/// beyond the range of int give its limit.
int getIntValueFromString(const std::string& text);

/// A decimal integer read as C atoi reads it (leading white space, an optional sign, then
/// digits); 0 when there are no digits. Saturates at the limits of int instead of overflowing.
int atoiValue(const std::string& text);

/// The text with the five XML predefined entities escaped, for element content and
/// attribute values.
std::string xmlEscape(const std::string& text);

/// Percent-encoding of every byte except letters, digits and "-", ".", "_", "~", with
/// upper-case hexadecimal digits (RFC 3986 unreserved characters; a blank becomes %20).
std::string urlEncode(const std::string& text);

}  // namespace ecc
}  // namespace nuv
