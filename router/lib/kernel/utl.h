// String, transaction-id and CRC helpers.
#pragma once

#include <stdint.h>

#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

char* utl_tx_id_to_str(const qbx_tid_t* p_tx_id, char* str);
int utl_strcase_cmp(const char* str1, const char* str2);
char* utl_string_upper(char* pszString);
qbx_status_t utl_strncpy_upper(char* pszDestination, const char* pszSource, unsigned cMax);
qbx_status_t utl_strncpy_trim_head(char* pszDestination, const char* pszSource, unsigned cMax);
qbx_status_t utl_strncpy_trim_tail(char* pszDestination, const char* pszSource, unsigned cMax);
int utl_str_match_wild(const char* candidate_str, const char* wild_str);
int utl_str_match_wild_case(const char* candidate_str, const char* wild_str);
char* utl_TrimLead(char* SRet, const char* S);
char* utl_TrimTrail(char* SRet, const char* S);
char* utl_Trim(char* SRet, const char* S);
char* utl_PadCh(char* SRet, const char* S, char Ch, unsigned Len);
char* utl_Pad(char* SRet, const char* S, unsigned Len);
char* utl_cut_or_left_pad(char* str_1, const char* str_2, unsigned Len);
char* utl_cut_or_right_pad(char* str_1, const char* str_2, unsigned Len);
void utl_crc_table(uint32_t coefficient_mask, uint32_t crc_table[16]);
uint32_t utl_crc(const uint32_t crc_table[16], uint32_t initial_crc, const void* data, unsigned datalen);

#ifdef __cplusplus
}  // extern "C"
#endif
