#pragma once
// The SIP thread's loop: each cycle waits (poll, at most 25 ms) on the UDP listening socket,
// the UDP sending sockets (answers at a request's source port) and the TCP/TLS connection
// sockets, reads what is ready, then hands at most eight queued
// commands to the SIP task. A batch of seven or more makes the next wait a poll, so a busy
// queue is drained without sleeping while sockets are still served between batches.
//
// The registry of sockets lives here. Descriptors of any value work (poll, not fd sets).
// SIP thread only, apart from sip_platform_task_shutdown.

#include <cstdint>

#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_types.h"

#define MAX_SIP_CONNECTIONS 62
#define SIP_SELECT_TIMEOUT_MS 25
#define SIP_MAX_MSGS_PER_CYCLE 8
/// A batch of at least this many commands makes the next wait a poll.
#define SIP_BUSY_BATCH 7

void* sip_platform_task_loop(void* queue);

void sip_platform_task_set_read_socket(int fd);
void sip_platform_task_set_listen_socket(int fd);
void sip_platform_task_clr_read_socket(int fd);
void sip_platform_task_reset_listen_socket(int fd);
void sip_platform_task_shutdown();
void sip_tcp_attach_socket(int fd);
/// Takes a socket off the loop (both slots and both sets).
void sip_tcp_detach_socket(int fd);
void sip_platform_init();

// The loop's steps, for the loop itself and for tests that drive it cycle by cycle.
/// Start of the loop: queue, registry, SIPTaskInit, priority, running flag.
void sip_platform_task_loop_start(zprMsgQueue_t queue);
/// One cycle; returns the number of commands handled in its batch.
int sip_platform_task_cycle();
/// The wait of the next cycle in milliseconds (0 after a busy batch).
int sip_platform_task_next_timeout_ms();
boolean sip_platform_task_running();
/// Whether a descriptor is registered for reading.
boolean sip_platform_task_is_read_socket(int fd);
/// How many descriptors are registered for reading (each counts once).
int sip_platform_task_read_socket_count();
int sip_platform_task_listen_socket();
