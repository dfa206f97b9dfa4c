// String and transaction-id helpers of the utility subsystem.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "router/lib/kernel/qbx_status.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/utl.h"

namespace {

char volatile_str[256];

bool IsTabLfBlank(char c) { return c == '\t' || c == '\n' || c == ' '; }
bool IsLowOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// "*" matches any run (the empty one included), "%" and "?" one character,
// anything else itself. Only the latest star needs to be retried: any match
// that an earlier star could give, the latest one gives as well, since it can
// take whatever run the earlier one would have. So a failed character moves
// the latest star's run on by one and the walk resumes behind it, which costs
// at most pattern length times candidate length steps.
int MatchWild(const char* cand, const char* pat) {
  const char* star = nullptr;   // pattern position behind the latest star
  const char* resume = nullptr; // candidate position where that star's run ends
  while (*cand) {
    if (*pat == '*') {
      while (*pat == '*') ++pat;
      if (*pat == '\0') return 1;
      star = pat;
      resume = cand;
      continue;
    }
    if (*pat != '\0' && (*pat == '%' || *pat == '?' || *pat == *cand)) {
      ++pat;
      ++cand;
      continue;
    }
    if (!star) return 0;
    pat = star;
    cand = ++resume;
  }
  while (*pat == '*') ++pat;
  return *pat == '\0';
}

}  // namespace

extern "C" {

char* utl_tx_id_to_str(const qbx_tid_t* p_tx_id, char* str) {
  char* out = str ? str : volatile_str;
  const uint32_t* w = p_tx_id->words;
  std::sprintf(out, "%x,%x,%x,%x,%x,%x,%x", w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
  return out;
}

int utl_strcase_cmp(const char* str1, const char* str2) {
  for (; *str1 && *str2; ++str1, ++str2) {
    if (std::toupper(static_cast<unsigned char>(*str1)) != std::toupper(static_cast<unsigned char>(*str2))) return 0;
  }
  return *str1 == *str2 ? 1 : 0;
}

char* utl_string_upper(char* pszString) {
  for (char* p = pszString; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return pszString;
}

qbx_status_t utl_strncpy_upper(char* pszDestination, const char* pszSource, unsigned cMax) {
  unsigned i = 0;
  for (; i < cMax && pszSource[i]; ++i)
    pszDestination[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(pszSource[i])));
  pszDestination[i] = '\0';
  return UTL_STS_SUCCESS;
}

qbx_status_t utl_strncpy_trim_head(char* pszDestination, const char* pszSource, unsigned cMax) {
  while (IsTabLfBlank(*pszSource)) ++pszSource;
  unsigned i = 0;
  for (; i < cMax && pszSource[i]; ++i) pszDestination[i] = pszSource[i];
  pszDestination[i] = '\0';
  return UTL_STS_SUCCESS;
}

qbx_status_t utl_strncpy_trim_tail(char* pszDestination, const char* pszSource, unsigned cMax) {
  size_t len = std::strlen(pszSource);
  while (len > 0 && IsTabLfBlank(pszSource[len - 1])) --len;
  if (len > cMax) len = cMax;
  std::memmove(pszDestination, pszSource, len);
  pszDestination[len] = '\0';
  return UTL_STS_SUCCESS;
}

int utl_str_match_wild(const char* candidate_str, const char* wild_str) { return MatchWild(candidate_str, wild_str); }

int utl_str_match_wild_case(const char* candidate_str, const char* wild_str) {
  size_t lc = std::strlen(candidate_str) + 1, lw = std::strlen(wild_str) + 1;
  char* c = static_cast<char*>(rdm_malloc(env_sbs_utl, lc));
  char* w = static_cast<char*>(rdm_malloc(env_sbs_utl, lw));
  std::memcpy(c, candidate_str, lc);
  std::memcpy(w, wild_str, lw);
  int r = MatchWild(utl_string_upper(c), utl_string_upper(w));
  rdm_free(env_sbs_utl, c);
  rdm_free(env_sbs_utl, w);
  return r;
}

char* utl_TrimLead(char* SRet, const char* S) {
  while (*S && IsLowOrBlank(*S)) ++S;
  std::memmove(SRet, S, std::strlen(S) + 1);
  return SRet;
}

char* utl_TrimTrail(char* SRet, const char* S) {
  size_t len = std::strlen(S);
  if (SRet != S) std::memmove(SRet, S, len + 1);
  while (len > 0 && IsLowOrBlank(SRet[len - 1])) --len;
  SRet[len] = '\0';
  return SRet;
}

char* utl_Trim(char* SRet, const char* S) {
  utl_TrimLead(SRet, S);
  return utl_TrimTrail(SRet, SRet);
}

char* utl_PadCh(char* SRet, const char* S, char Ch, unsigned Len) {
  size_t len = std::strlen(S);
  if (SRet != S) std::memmove(SRet, S, len + 1);
  for (; len < Len; ++len) SRet[len] = Ch;
  SRet[len] = '\0';
  return SRet;
}

char* utl_Pad(char* SRet, const char* S, unsigned Len) { return utl_PadCh(SRet, S, ' ', Len); }

char* utl_cut_or_left_pad(char* str_1, const char* str_2, unsigned Len) {
  size_t len = std::strlen(str_2);
  if (len > Len) {
    std::memmove(str_1, str_2, Len);
  } else {
    std::memmove(str_1 + (Len - len), str_2, len);
    std::memset(str_1, ' ', Len - len);
  }
  str_1[Len] = '\0';
  return str_1;
}

char* utl_cut_or_right_pad(char* str_1, const char* str_2, unsigned Len) {
  size_t len = std::strlen(str_2);
  if (len > Len) len = Len;
  std::memmove(str_1, str_2, len);
  std::memset(str_1 + len, ' ', Len - len);
  str_1[Len] = '\0';
  return str_1;
}

}  // extern "C"
