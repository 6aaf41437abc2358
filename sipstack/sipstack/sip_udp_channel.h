#pragma once
// UDP channels of the SIP layer: the listening socket on the device's SIP port, connected
// sending sockets, and the building of socket addresses from the stack's address records.
// A sending socket is read like the listening socket while it is open: a server that answers
// at the request's source port (rport) reaches the device there. Reads never wait (a socket
// with nothing to read is skipped) and take the sender's address in the socket's own family;
// sends block as the sockets do.
//
// A datagram of the stack holds at most SIP_UDP_MAX_DATAGRAM bytes (the serialisation buffer
// less one). Mode selects the family: 1 and 2 give AF_INET6 (2 falls back to AF_INET), any
// other value AF_INET; the stack passes 0. SIP task only.

#include <sys/socket.h>

#include <cstdint>

#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/common/zpr_types.h"

#define SIP_UDP_MAX_DATAGRAM 3583
#define SIP_UDP_READ_SIZE 4096

extern int listen_socket;
extern uint16_t af_family_listen;
extern uint16_t af_family_connect;

int sip_platform_udp_channel_listen(int mode, int* sock, const zpr_ip_addr_t* local_ip, uint16_t port);
int sip_platform_udp_channel_create(int mode, int* sock, const zpr_ip_addr_t* remote_ip, uint16_t port);
int sip_platform_udp_channel_send(int fd, const char* data, uint16_t length);
int sip_platform_udp_channel_sendto(int fd, const char* data, uint32_t length, const zpr_ip_addr_t* ip,
                                    uint16_t port);
int sip_platform_udp_channel_read(int fd, void* buffer, uint16_t* length, struct sockaddr_storage* source,
                                  socklen_t* source_length);
void sip_platform_udp_read_socket(int fd);
int sip_platform_udp_channel_close(int* sending_socket);
int sip_platform_udp_channel_destroy(int fd);
/// Builds a socket address in a 128-byte area: 0, or -1 when nothing could be built.
int sip_set_sockaddr(struct sockaddr_storage* address, uint16_t family, zpr_ip_addr_t ip, uint16_t port,
                     socklen_t* length);
