#pragma once
// Bulk registration: whether line 1 may register every line with one REGISTER, how it went,
// which line index each button carries, the contacts of the body, and what the server said
// it offers in its answer. SIP task only; the getters are plain reads.

#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/ccsip_neighbours.h"

void init_bulk_reg_info();
boolean ccsip_bulk_reg_conditions_met();
void button_to_index_map_init();
void init_bulk_reg_contact_info(int index);
void init_bulk_reg_contact();
/// TRUE when the body changed and the bulk REGISTER must be sent again.
boolean update_bulk_reg_contact_info(int available);
int ccsip_get_last_line_button_present();
int ccsip_get_last_line_button_configured();
void ccsip_set_last_line_button_present(int n);
void ccsip_set_last_line_button_configured(int n);
void ccsip_set_bulk_reg_status(int status);
void bulk_reg_set_status(int status);
int ccsip_get_bulk_reg_status();
const char* sip_bulk_reg_status2string(int status);
void ccsip_set_reg_refresh(boolean flag);
boolean ccsip_is_reg_refresh();
boolean ccsip_bulkreg_does_zpx_support_bfcp();
int show_bulk_reg_info_cmd();
/// Reads the server's answer to the bulk REGISTER (its remote-call-control response body):
/// the response code and the capability flags. Nothing when the message carries no such body.
void ccsip_bulk_reg_read_response(const sip_message_rec_t* response);
/// Test hook: stores the last configured and present buttons and posts a register update.
void bulk_reg_test(int configured, int present, int available);
