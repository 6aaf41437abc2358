#pragma once
// SRV records a test publishes for the stack's resolver. Linking fakes/dns_srv_records.cpp
// replaces the platform's SRV look-up (which answers only literal addresses) in the test
// binary: a published name answers with its record, every other name as the platform would.
// Names under ".invalid" fail to resolve at once, without a query.

#include <cstdint>
#include <string>

namespace siptest {

/// Publishes `name` as an SRV record pointing at the dotted `address` and `port`; an empty
/// address withdraws it, so that the name no longer resolves through SRV.
void publish_srv(const std::string& name, const std::string& address, uint16_t port);

}  // namespace siptest
