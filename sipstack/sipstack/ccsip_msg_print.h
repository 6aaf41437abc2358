#pragma once
// Debug output of SIP messages: the whole text of a message sent or received, with every
// secret masked (SRTP keys in a=crypto and k= lines, KPML digits, digest responses), and
// one-line summaries of each message. Printing never changes the message.

#include <cstdint>
#include <string>

#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/sipstack/httpish.h"

/// The text as it may be logged: key material, digits and digest responses replaced by "...".
std::string sip_mask_secrets(const char* text);
/// Prints a newline and the masked message through the stack's debug log.
void platform_print_sip_msg(const char* text);
void ccsip_dump_recv_msg_info(const sip_message_rec_t* message, const zpr_ip_addr_t* address, uint16_t port);
void ccsip_dump_send_msg_info(const char* start_line, const sip_message_rec_t* message,
                              const zpr_ip_addr_t* address, uint16_t port);
/// Set by the registration machine: REGISTER summaries are printed too.
extern boolean dump_reg_msg;
