// Node ids and names.
#include "router/lib/kernel/knl_netid.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/rdm.h"

namespace {

constexpr int kIdsLen = 76;
constexpr int kUniqueLen = 20;

// The name cache: records of the record data manager under their type's
// root, so that record walks show them. Calls `visit` for each, in the order
// they were added, until it answers true; that record, or null.
template <typename Visit>
knl_node_id_name_t* EachCached(Visit visit) {
  uint32_t ctx = 0;
  while (auto* r = static_cast<knl_node_id_name_t*>(rdm_find(nullptr, KNL_DT_ID_NAME, &ctx)))
    if (visit(*r)) return r;
  return nullptr;
}

// The end of the entry list (position of the end byte), or kIdsLen.
int EndOf(const knl_net_full_id_t* id) {
  int p = 0;
  while (p < kIdsLen && id->ids[p] != 0) {
    if (p + 1 >= kIdsLen) return kIdsLen;
    p += 2 + id->ids[p + 1];
  }
  return p < kIdsLen ? p : kIdsLen;
}

bool Append(knl_net_full_id_t* id, uint8_t kind, const void* value, uint8_t len) {
  int end = EndOf(id);
  if (end + 2 + len + 1 > kIdsLen) return false;  // entry and end byte must fit
  id->ids[end] = kind;
  id->ids[end + 1] = len;
  std::memcpy(&id->ids[end + 2], value, len);
  id->ids[end + 2 + len] = 0;
  return true;
}

template <typename Fn>
void ForEachEntry(const knl_net_full_id_t* id, Fn fn) {
  int p = 0;
  while (p + 1 < kIdsLen && id->ids[p] != 0) {
    int len = id->ids[p + 1];
    if (p + 2 + len > kIdsLen) break;
    if (!fn(id->ids[p], &id->ids[p + 2], len, p)) return;
    p += 2 + len;
  }
}

void StartEntries(knl_net_full_id_t* id) {
  id->size = 78;
  id->ids[0] = 6;
  id->ids[1] = kUniqueLen;
  std::memset(&id->ids[2], 0, kUniqueLen);
  id->ids[2 + kUniqueLen] = 0;
}

void FillUnique(knl_net_full_id_t* id) {
  if (id->ids[0] != 6) return;
  for (int kind : {1, 4, 5}) {
    int pos;
    if (knl_net_first_proto(id, kind, &pos)) {
      int len = id->ids[pos - 1];
      std::memcpy(&id->ids[2], &id->ids[pos], static_cast<size_t>(len > kUniqueLen ? kUniqueLen : len));
      return;
    }
  }
}

bool WholeWord(const char* list, const char* name) {
  size_t n = std::strlen(name);
  if (n == 0) return false;
  for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name)) {
    bool start = p == list || p[-1] == ' ';
    bool end = p[n] == '\0' || p[n] == ' ';
    if (start && end) return true;
  }
  return false;
}

// The names of one IPv4 address: the official name (when shorter than 256
// characters) and its aliases behind single blanks, as long as they stay
// within 255 characters; the address in dotted form when none came.
void InetNames(const uint8_t* value, char* out, size_t outlen) {
  out[0] = '\0';
  if (value[0] == 127) return;
  uint32_t addr;
  std::memcpy(&addr, value, 4);
  char list[1024] = "";
  bool found = knl_ws.gethostbyaddr_hs && knl_ws.gethostbyaddr_hs(addr, list, sizeof list) == 0;
  std::string names;
  bool whole = found;
  if (found) {
    const char* p = list;
    for (bool first = true; *p; first = false) {
      const char* end = std::strchr(p, ' ');
      size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
      if (first && n >= 256) {
        whole = false;  // an official name that long is left out; its aliases may fit
      } else if (names.size() + (names.empty() ? 0 : 1) + n > 255) {
        whole = false;
        break;
      } else {
        if (!names.empty()) names += ' ';
        names.append(p, n);
      }
      p += n;
      while (*p == ' ') ++p;
    }
  }
  if (!whole)
    ERR_TRACE(env_sbs_knl, "NAME:inet_id_to_name fail: hptr=%p,size=%lu", found ? static_cast<void*>(list) : nullptr,
              static_cast<unsigned long>(names.size()));
  if (names.empty()) {
    std::snprintf(out, outlen, "%s", dotted_decimal(value, 4));
    return;
  }
  std::snprintf(out, outlen, "%s", names.c_str());
}

}  // namespace

extern "C" {

knl_net_full_id_t knl_net_my_full_id;

uint32_t knl_ntohl(uint32_t v) { return ntohl(v); }
uint16_t knl_ntohs(uint16_t v) { return ntohs(v); }
uint32_t knl_htonl(uint32_t v) { return htonl(v); }
uint16_t knl_htons(uint16_t v) { return htons(v); }

void knl_strtoupper(char* buf, size_t len) {
  for (size_t i = 0; i < len && buf[i]; ++i) buf[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(buf[i])));
}

const char* dotted_decimal(const uint8_t* data, int len) {
  static char text[256];
  size_t used = 0;
  text[0] = '\0';
  for (int i = 0; i < len && used < 250; ++i)
    used += static_cast<size_t>(std::snprintf(text + used, sizeof text - used, i ? ".%u" : "%u", data[i]));
  return text;
}

void knl_net_empty_id(knl_net_full_id_t* id) {
  std::memset(id, 0, sizeof *id);
  StartEntries(id);
}

void knl_net_get_inet(knl_net_full_id_t* id, const char* name) {
  const char* host = name && *name ? name : g_knlnet_hostname;
  uint32_t addrs[32];
  int n = knl_ws.gethostbyname_hs ? knl_ws.gethostbyname_hs(host, addrs, 32) : -1;
  for (int i = 0; i < n; ++i) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&addrs[i]);
    if (b[0] == 127) {
      ERR_TRACE(env_sbs_knl, "NET: dropping address from ID: %x", addrs[i]);
      continue;
    }
    if (!Append(id, 1, b, 4)) break;
  }
}

namespace {

// The addresses a host name (the own one when empty) resolves to, in
// network order; none when it is not found.
std::vector<uint32_t> HostAddresses(const char* name) {
  const char* host = name && *name ? name : g_knlnet_hostname;
  uint32_t addrs[32];
  int n = knl_ws.gethostbyname_hs ? knl_ws.gethostbyname_hs(host, addrs, 32) : -1;
  if (n <= 0) return {};
  return std::vector<uint32_t>(addrs, addrs + (n < 32 ? n : 32));
}

bool Loopback(uint32_t addr) { return reinterpret_cast<const uint8_t*>(&addr)[0] == 127; }

void PutDotted(uint32_t addr, char* out, size_t size) {
  if (size > 0) std::snprintf(out, size, "%s", dotted_decimal(reinterpret_cast<const uint8_t*>(&addr), 4));
}

}  // namespace

int knl_net_loopback_only(const char* name, char* first, size_t first_size) {
  const std::vector<uint32_t> addrs = HostAddresses(name);
  if (addrs.empty()) return 0;
  for (uint32_t a : addrs)
    if (!Loopback(a)) return 0;
  PutDotted(addrs[0], first, first_size);
  return 1;
}

int knl_net_address_not_here(const char* name, char* first, size_t first_size) {
  const std::vector<uint32_t> addrs = HostAddresses(name);
  std::vector<uint32_t> here;
  struct ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return 0;
  for (const struct ifaddrs* i = list; i; i = i->ifa_next)
    if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET)
      here.push_back(reinterpret_cast<const struct sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
  freeifaddrs(list);
  const uint32_t* shown = nullptr;
  for (const uint32_t& a : addrs) {
    if (Loopback(a)) continue;
    for (uint32_t h : here)
      if (h == a) return 0;
    if (!shown) shown = &a;
  }
  if (!shown) return 0;
  PutDotted(*shown, first, first_size);
  return 1;
}

void knl_net_get_phiv(knl_net_full_id_t* id, const char* name) {
  if (!vnp_enabled || !knl_ws.getnodebyname_hs) return;
  const char* local = knl_ws.getnodename_hs ? knl_ws.getnodename_hs() : nullptr;
  const char* node = name && *name ? name : local;
  if (!node || !*node) return;
  // The own node by its own entry; any other by its name.
  const bool own = g_knlnet_local_name[0] && g_knlnet_nodeent.n_name && strcasecmp(node, g_knlnet_local_name) == 0;
  const knl_vnp_nodeent_t* e = own ? &g_knlnet_nodeent : knl_ws.getnodebyname_hs(node);
  if (!e || e->n_length < 2) return;
  uint16_t host;
  std::memcpy(&host, e->n_addr, 2);
  uint16_t net = htons(host);
  Append(id, 3, &net, 2);
}

void knl_net_get_full_id(knl_net_full_id_t* id, const char* name) {
  StartEntries(id);
  knl_net_get_inet(id, name);
  knl_net_get_phiv(id, name);
  id->size = 78;
}

void knl_net_get_for_full_id(const char* name, knl_net_full_id_t* id) {
  std::memset(id, 0, sizeof *id);
  id->cpl_flg = 1;
  knl_net_get_full_id(id, name);
  FillUnique(id);
}

void knl_net__create_my_full_id(knl_net_full_id_t* id) { knl_net_get_for_full_id("", id); }

void knl_net_get_my_full_id(knl_net_full_id_t* dst) { *dst = knl_net_my_full_id; }

int knl_net_first_proto(const knl_net_full_id_t* id, int kind, int* out) {
  int found = 0;
  ForEachEntry(id, [&](int k, const uint8_t*, int, int pos) {
    if (k != kind) return true;
    if (out) *out = pos + 2;
    found = 1;
    return false;
  });
  return found;
}

void knl_net_get_uniq_id(const knl_net_full_id_t* id, uint8_t* dst) { std::memcpy(dst, &id->ids[2], kUniqueLen); }

int knl_net_compare_ids(const knl_net_full_id_t* id1, const knl_net_full_id_t* id2) {
  if (id1->cpl_flg && id2->cpl_flg) {
    int c = std::memcmp(&id1->ids[2], &id2->ids[2], kUniqueLen);
    return c == 0 ? 0 : c < 0 ? 1 : 2;
  }
  int result = -1;
  bool same = false;
  ForEachEntry(id1, [&](int k1, const uint8_t* v1, int l1, int) {
    if (k1 == 6) return true;
    ForEachEntry(id2, [&](int k2, const uint8_t* v2, int l2, int) {
      if (k2 != k1) return true;
      int n = l1 < l2 ? l1 : l2;
      int c = std::memcmp(v1, v2, static_cast<size_t>(n));
      if (c == 0 && l1 <= l2) {
        same = true;
        return false;
      }
      result = c < 0 || (c == 0 && l1 < l2) ? 1 : 2;
      return true;
    });
    return !same;
  });
  if (same) return 0;
  if (result >= 0) return result;
  return id1->cpl_flg || id2->cpl_flg ? 4 : 3;
}

const knl_node_id_name_t* knl_net_idcac_find_id(const char* name) {
  if (!name || !*name) return nullptr;
  return EachCached([name](const knl_node_id_name_t& r) { return WholeWord(r.node_name, name); });
}

int knl_net_id_is_zero(const knl_net_full_id_t* id) {
  static const knl_net_full_id_t zero = {};
  return std::memcmp(id, &zero, sizeof zero) == 0 ? 1 : 0;
}

const char* knl_net_idcac_find_name(const knl_net_full_id_t* id) {
  const knl_node_id_name_t* r =
      EachCached([id](const knl_node_id_name_t& c) { return knl_net_compare_ids(&c.node_id, id) == 0; });
  return r ? r->node_name : nullptr;
}

void knl_net_idcac_add_id(const knl_net_full_id_t* id, const char* names) {
  auto* r = static_cast<knl_node_id_name_t*>(rdm_create_record(env_sbs_knl, nullptr, KNL_DT_ID_NAME));
  if (!r) return;  // not kept: the next lookup asks the provider again
  std::memset(r, 0, sizeof *r);
  r->node_id = *id;
  std::snprintf(r->node_name, sizeof r->node_name, "%s", names);
}

void knl_net_idcac_clear(void) {
  uint32_t ctx = 0;
  while (void* r = rdm_find(nullptr, KNL_DT_ID_NAME, &ctx)) {
    rdm_delete_record(env_sbs_knl, r);
    ctx = 0;
  }
}

void vnet4_id_to_name(const uint8_t* value, char* name, size_t len) {
  uint16_t net;
  std::memcpy(&net, value, 2);
  uint16_t addr = ntohs(net);
  name[0] = '\0';
  // The own address gives the own node's name; any other is looked up.
  if (vnp_enabled && g_knlnet_local_name[0] && g_knlnet_nodeent.n_name && g_knlnet_nodeent.n_length >= 2) {
    uint16_t own;
    std::memcpy(&own, g_knlnet_nodeent.n_addr, 2);
    if (own == addr) {
      std::snprintf(name, len, "%s", g_knlnet_local_name);
      return;
    }
  }
  if (vnp_enabled && knl_ws.getnodebyaddr_hs) {
    if (const knl_vnp_nodeent_t* e = knl_ws.getnodebyaddr_hs(reinterpret_cast<const uint8_t*>(&addr), 2, 0)) {
      std::snprintf(name, len, "%s", e->n_name);
      return;
    }
  }
  std::snprintf(name, len, "%d.%d", addr >> 10, addr & 0x3FF);
}

void knl_net_id_to_name(const knl_net_full_id_t* id, char* names, size_t n) {
  ++env_node_counters.knlnet_id_to_name;
  if (n == 0) return;
  if (const char* cached = knl_net_idcac_find_name(id)) {
    std::snprintf(names, n, "%s", cached);
    ERR_TRACE(env_sbs_knl, "NAME:knl_net_id_to_name found in cache= %s", names);
    return;
  }
  std::string out;
  bool cut = false, phase5 = false;
  ForEachEntry(id, [&](int k, const uint8_t* v, int l, int) {
    char one[300] = "";
    if (k == 1 && l == 4) InetNames(v, one, sizeof one);
    else if (k == 3 && l == 2 && !phase5) vnet4_id_to_name(v, one, sizeof one);
    else if (k == 4 || k == 5) phase5 = phase5 || false;  // no phase V names here
    else ERR_TRACE(env_sbs_knl, "NAME:knl_net_id_to_name: no name for protocol %d", k);
    if (!one[0]) return true;
    size_t add = std::strlen(one) + (out.empty() ? 0 : 1);
    if (out.size() + add >= n) {
      cut = true;
      return true;
    }
    if (!out.empty()) out += ' ';
    out += one;
    return true;
  });
  std::snprintf(names, n, "%s", out.c_str());
  if (!out.empty() && !cut && out.size() < 256) knl_net_idcac_add_id(id, out.c_str());
}

qbx_status_t knl_net_name_to_id(const char* name, knl_net_full_id_t* id) {
  ++env_node_counters.knlnet_name_to_id;
  if (const knl_node_id_name_t* r = knl_net_idcac_find_id(name)) {
    *id = r->node_id;
    return QBX_STS_OK;
  }
  std::memset(id, 0, sizeof *id);
  knl_net_get_full_id(id, name);
  if (id->ids[2 + kUniqueLen] == 0) return KNL_STS_NONAME;
  char names[1000];
  knl_net_id_to_name(id, names, sizeof names);
  return QBX_STS_OK;
}

qbx_status_t knl_net_name_to_idEx(const char* name, knl_net_full_id_t* id, uint32_t* out_flags) {
  qbx_status_t sts = knl_net_name_to_id(name, id);
  if (sts != QBX_STS_OK || !out_flags) return sts;
  *out_flags = 0;
  ForEachEntry(id, [&](int k, const uint8_t*, int, int) {
    if (k >= 0 && k <= 8) *out_flags |= 1u << k;
    else ERR_TRACE(env_sbs_knl, "name_to_idEx - bad case %d", k);
    return true;
  });
  return sts;
}

void knl_net_vnet4_to_id(uint16_t address, knl_net_full_id_t* id) {
  knl_net_empty_id(id);
  uint16_t net = htons(address);
  std::memcpy(&id->ids[2], &net, 2);
  Append(id, 3, &net, 2);
}

void knl_net_get_partner_id(knl_net_handle_t k, knl_net_full_id_t* id) {
  knl_net_empty_id(id);
  knl_handle_t* h = k.io_han;
  // A closing link has no partner; a handle of another link is the end.
  if (knl_net_check_magic(h, k.magic) != QBX_STS_OK) return;
  if (h->prot == 1) {
    sockaddr_in a = {};
    unsigned len = sizeof a;
    if (knl_ws.getpeername_hs(h->sd, &a, &len) != 0) {
      knl_net_log_sys_error("getpeername", __FILE__, __LINE__);
      return;
    }
    Append(id, 1, &a.sin_addr.s_addr, 4);
  } else if (h->prot >= 2 && h->prot <= 4 && vnp_enabled) {
    knl_vnp_sockaddr_t a = {};
    unsigned len = sizeof a;
    if (knl_ws.getpeername_hs(h->sd, &a, &len) != 0) {
      knl_net_log_winsock_error("getpeername", __FILE__, __LINE__);
      return;
    }
    uint16_t host;
    std::memcpy(&host, a.node_addr, 2);
    uint16_t net = htons(host);
    Append(id, 3, &net, 2);
  }
}

uint16_t knl_net_get_my_phiv_id(uint16_t* dst) {
  uint16_t host = 0;
  knl_net_get_my_vnet4_id(&host);
  uint16_t net = htons(host);
  if (dst) *dst = net;
  return net;
}

void knl_net_get_my_vnet4_id(uint16_t* dst) {
  *dst = 0;
  if (!vnp_enabled || !knl_ws.getnodeadd_hs) return;
  uint16_t len = 0;
  uint8_t addr[20];
  if (knl_ws.getnodeadd_hs(&len, addr) == 0 && len >= 2) std::memcpy(dst, addr, 2);
}

qbx_status_t knlnet_get_system_name(char* name, size_t len) {
  if (len == 0) return QBX_STS_OK;
  if (tcp_enabled) {
    char host[256] = "";
    if (knl_ws.gethostname_hs(host, sizeof host - 1) != 0) return static_cast<qbx_status_t>(-1);
    std::snprintf(name, len, "%s", host);
    return QBX_STS_OK;
  }
  const char* local = vnp_enabled && knl_ws.getnodename_hs ? knl_ws.getnodename_hs() : nullptr;
  std::snprintf(name, len, "%s", local && *local ? local : "localhost");
  return QBX_STS_OK;
}

void knl_netid_vnp_address(const char* object, const knl_vnp_nodeent_t* node, knl_vnp_sockaddr_t* a) {
  std::memset(a, 0, sizeof *a);
  a->family = KNL_AF_VNXNET;
  const char* obj = std::getenv("QBXOBJ");
  if (!obj || !*obj) obj = object ? object : "";
  if (obj[0] == '#') {
    a->objnum = static_cast<uint8_t>(std::atoi(obj + 1));
  } else {
    size_t n = std::strlen(obj);
    if (n > sizeof a->objname) n = sizeof a->objname;  // longer names are cut to the field
    std::memcpy(a->objname, obj, n);
    knl_strtoupper(a->objname, n);
    a->objnamel = static_cast<uint16_t>(n);
  }
  a->node_len = 20;
  if (node && node->n_length >= 2) std::memcpy(a->node_addr, node->n_addr, node->n_length > 20 ? 20 : node->n_length);
}

}  // extern "C"
