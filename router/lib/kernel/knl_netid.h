// Node ids: the 80-byte record that lists every address of a node, with its
// unique part; names to ids and back through one cache; comparison.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/knl_sock.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct knl_net_full_id_t {
  uint16_t size;     // 78
  uint16_t cpl_flg;  // 1 when the unique part is filled
  uint8_t ids[76];
} knl_net_full_id_t;

typedef struct knl_node_id_name_t {
  knl_net_full_id_t node_id;
  char node_name[256];
} knl_node_id_name_t;

#define KNL_DT_FULL_ID 1601
#define KNL_DT_ID_NAME 1614

extern knl_net_full_id_t knl_net_my_full_id;

void knl_net__create_my_full_id(knl_net_full_id_t* id);
void knl_net_get_my_full_id(knl_net_full_id_t* dst);
void knl_net_get_for_full_id(const char* name, knl_net_full_id_t* id);
void knl_net_get_full_id(knl_net_full_id_t* id, const char* name);
void knl_net_get_inet(knl_net_full_id_t* id, const char* name);
// 1 when the host name (the own one when empty) is found and every address
// it has is a loopback address, which a node's address leaves out: the
// first of them in dotted form goes to `first`.
int knl_net_loopback_only(const char* name, char* first, size_t first_size);
// 1 when the host name (the own one when empty) resolves to addresses
// besides loopback ones and none of them is an address of this machine (a
// hosts entry left behind by an address change): the first of them in
// dotted form goes to `first`.
int knl_net_address_not_here(const char* name, char* first, size_t first_size);
void knl_net_get_phiv(knl_net_full_id_t* id, const char* name);
int knl_net_first_proto(const knl_net_full_id_t* id, int kind, int* out);
void knl_net_get_uniq_id(const knl_net_full_id_t* id, uint8_t* dst);
qbx_status_t knl_net_name_to_id(const char* name, knl_net_full_id_t* id);
qbx_status_t knl_net_name_to_idEx(const char* name, knl_net_full_id_t* id, uint32_t* out_flags);
void knl_net_id_to_name(const knl_net_full_id_t* id, char* names, size_t n);
const knl_node_id_name_t* knl_net_idcac_find_id(const char* name);
const char* knl_net_idcac_find_name(const knl_net_full_id_t* id);
void knl_net_idcac_add_id(const knl_net_full_id_t* id, const char* names);
int knl_net_compare_ids(const knl_net_full_id_t* id1, const knl_net_full_id_t* id2);
// 1 when every byte of the id is zero: no node.
int knl_net_id_is_zero(const knl_net_full_id_t* id);
void knl_net_empty_id(knl_net_full_id_t* id);
void knl_net_vnet4_to_id(uint16_t address, knl_net_full_id_t* id);
void knl_net_get_partner_id(knl_net_handle_t knlhdl, knl_net_full_id_t* id);
uint16_t knl_net_get_my_phiv_id(uint16_t* dst);
void knl_net_get_my_vnet4_id(uint16_t* dst);
uint32_t knl_ntohl(uint32_t v);
uint16_t knl_ntohs(uint16_t v);
uint32_t knl_htonl(uint32_t v);
uint16_t knl_htons(uint16_t v);
void knl_strtoupper(char* buf, size_t len);
qbx_status_t knlnet_get_system_name(char* name, size_t len);
const char* dotted_decimal(const uint8_t* data, int len);
// The text of a phase IV address without a node entry: "%d.%d".
void vnet4_id_to_name(const uint8_t* value, char* name, size_t len);
// Fills a VNXnet socket address for an object ("#n" a number, else the
// upper-cased name; QBXOBJ overrides) on a node (null: any).
void knl_netid_vnp_address(const char* object, const knl_vnp_nodeent_t* node, knl_vnp_sockaddr_t* a);
// Drops the name cache (tests).
void knl_net_idcac_clear(void);

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(knl_net_full_id_t) == 80, "node id is 80 bytes");
static_assert(sizeof(knl_node_id_name_t) == 336, "cache record is 336 bytes");
#endif
