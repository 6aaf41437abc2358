#pragma once
// Whether a text is an acceptable host of a URI or Via: an IP address literal or a host name
// of letters, digits and hyphens in dot-separated labels. No side effects, no logging.

#include "sipstack/common/zpr_types.h"

/// 1 for an IPv6 literal, a dotted-decimal IPv4 address, or a valid host name; else 0.
boolean sipSPI_validate_ip_addr_name(const char* text);
/// 1 for an IPv6 literal or a valid host name; else 0.
boolean sipSPI_validate_hostname(const char* text);
/// 1 for a label that is non-empty, begins and ends with a letter or digit and holds only
/// letters, digits and "-".
boolean sipSPICheckDomainToken(const char* label);
