// Conversion of messages between the host form and the network form of
// nodes of other architectures.
#include <cstring>
#include <string>

#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/ddc_field.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"

using namespace ddc_internal;

namespace {

// Row b, column a (a < b): host to network; row a, column b: network to host.
uint32_t interop_characteristics[10][10];

void SetPair(int a, int b, uint32_t dir0, uint32_t dir1) {
  int lo = a < b ? a : b, hi = a < b ? b : a;
  interop_characteristics[hi][lo] = dir0;
  interop_characteristics[lo][hi] = dir1;
}

bool BuildTable() {
  const int little[] = {DDC_ARCH_OSF1, DDC_ARCH_I386, DDC_ARCH_MIPS};
  const int big[] = {DDC_ARCH_PARISC, DDC_ARCH_RS6000, DDC_ARCH_SPARC, DDC_ARCH_POWERPC, DDC_ARCH_68000};
  SetPair(DDC_ARCH_V2_YLZ, DDC_ARCH_V3_YLZ, 0x02, 0x02);
  for (int x : little) {
    SetPair(DDC_ARCH_V2_YLZ, x, 0x02, 0x02);
    SetPair(DDC_ARCH_V3_YLZ, x, 0x02, 0);
  }
  for (int x : big) {
    SetPair(DDC_ARCH_V2_YLZ, x, 0x23, 0x23);
    SetPair(DDC_ARCH_V3_YLZ, x, 0x23, 0);
    for (int l : little) SetPair(l, x, 0x21, 0);
  }
  return true;
}
const bool g_table_built = BuildTable();

uint8_t ddc_mirror_bytes_t[256];
bool BuildMirror() {
  for (int v = 0; v < 256; ++v) {
    uint8_t r = 0;
    for (int b = 0; b < 8; ++b)
      if (v & (1 << b)) r |= static_cast<uint8_t>(1 << (7 - b));
    ddc_mirror_bytes_t[v] = r;
  }
  return true;
}
const bool g_mirror_built = BuildMirror();

// The host record is walked by offsets from its start, padded the same way
// as the network offsets: the layout of a record does not depend on the
// address it lies at, so records placed one after the other at their
// registered sizes keep every field within their own bytes.
struct ddc_marshal_control_t {
  uint8_t* c_msg;       // network message start
  uint32_t c_len;       // network length so far
  uint32_t c_options;   // bits in force
  uint32_t c_avail;     // network to host: bytes received
  uint8_t* c_last;
  uint32_t c_last_len;
  uint32_t c_align;
  uint8_t* c_base;      // host record start
  uint64_t c_host_size; // host bytes the record may use (its registered size), or 0: not known
  const char* c_type;   // for the fatal text
  bool short_message;
};

bool NetToHost(const ddc_marshal_control_t& c) { return (c.c_options & DDC_MOP_NET_TO_HOST) != 0; }

// Room for `len` more network bytes at the current offset.
bool Room(ddc_marshal_control_t& c, uint32_t len) {
  if (!NetToHost(c)) return true;
  if (c.c_len > c.c_avail || len > c.c_avail - c.c_len) {
    c.short_message = true;
    return false;
  }
  return true;
}

void Reverse(uint8_t* p, uint32_t n) {
  for (uint32_t i = 0; i < n / 2; ++i) {
    uint8_t t = p[i];
    p[i] = p[n - 1 - i];
    p[n - 1 - i] = t;
  }
}

bool ConvertFields(ddc_marshal_control_t& c, const char* dsdef, uint64_t* hpos);

// A field of `bytes` host bytes at `hpos` lies within the record's
// registered size; a description that runs past it is a registration fault.
uint8_t* HostAt(const ddc_marshal_control_t& c, uint64_t hpos, uint64_t bytes) {
  if (c.c_host_size && (hpos > c.c_host_size || bytes > c.c_host_size - hpos)) {
    std::string text = std::string("ddc_marshal_message() - description runs past the size of ") + c.c_type;
    knl_die(text.c_str(), __FILE__, __LINE__);
  }
  return c.c_base + hpos;
}

bool ConvertField(ddc_marshal_control_t& c, const Field& f, uint64_t* hpos) {
  ERR_TRACE(env_sbs_ddc, "field_name: %s ; type: 0x%X ", f.name.c_str(), f.kind);
  bool packed = (c.c_options & DDC_MOP_PACKED) != 0;
  if (!packed) {
    uint32_t before = c.c_len;
    ERR_TRACE(env_sbs_ddc, "cranking over type: %u", f.kind);
    c.c_len = static_cast<uint32_t>(Pad(c.c_len, FieldAlignment(f)));
    ERR_TRACE(env_sbs_ddc, "cranked %u bytes", c.c_len - before);
  }
  uint8_t* net = c.c_msg + c.c_len;
  c.c_last = net;
  bool n2h = NetToHost(c);
  switch (f.kind) {
    case DDC_UB: case DDC_SB: case DDC_C: case DDC_UC:
    case DDC_UW: case DDC_SW:
    case DDC_UL: case DDC_SL: case DDC_B: case DDC_T: case DDC_E:
    case DDC_SQ: case DDC_UQ: {
      uint32_t es = ElementSize(f);
      uint64_t wide = uint64_t{es} * f.count;
      if (wide > UINT32_MAX) knl_die("ddc_marshal_message() - field too large", __FILE__, __LINE__);
      uint32_t size = static_cast<uint32_t>(wide);
      if (!Room(c, size)) return false;
      uint8_t* host = HostAt(c, *hpos, size);
      if (n2h) std::memcpy(host, net, size);
      else std::memcpy(net, host, size);
      if ((c.c_options & DDC_MOP_SWAP) && es > 1) {
        uint8_t* dst = n2h ? host : net;
        for (uint32_t i = 0; i < f.count; ++i) Reverse(dst + i * es, es);
      }
      c.c_len += size;
      c.c_last_len = size;
      if (es > c.c_align) c.c_align = es;
      *hpos += size;
      return true;
    }
    case DDC_FL: {
      uint32_t bits = f.count > 32 ? 32 : f.count;
      uint32_t netsize = packed ? (bits + 7) / 8 : 4;
      if (!Room(c, netsize)) return false;
      uint8_t* host = HostAt(c, *hpos, 4);
      uint8_t w[4] = {0, 0, 0, 0};
      std::memcpy(w, n2h ? net : host, n2h ? netsize : 4);
      if (c.c_options & DDC_MOP_REVERSE_BITSET) Reverse(w, 4);
      if (c.c_options & DDC_MOP_MIRROR_BITS) ddc_swab_bit(w, 4);
      if (n2h) std::memcpy(host, w, 4);
      else std::memcpy(net, w, netsize);
      ERR_TRACE(env_sbs_ddc, "remote bitfield size: %u ; local: %u ; type: %s", netsize, 4u, f.type_text.c_str());
      c.c_len += netsize;
      c.c_last_len = netsize;
      *hpos += FieldSize(f);
      return true;
    }
    case DDC_O: {
      int dt = ddc_find_dtype(f.type_text.c_str());
      const char* def = dt >= 0 ? ddc_dtype_to_dsdef(dt) : nullptr;
      if (!def) {
        std::string text = "Non-DDC object?: " + f.type_text + "/" + f.name;
        knl_die(text.c_str(), __FILE__, __LINE__);
      }
      uint32_t a = FieldAlignment(f);
      if (a > c.c_align) c.c_align = a;
      if (std::strncmp(def, "E(", 2) == 0) {
        // A type that is an enumeration: each element one 32-bit value.
        Field e;
        e.kind = DDC_E;
        e.count = f.count;
        e.name = f.name;
        return ConvertField(c, e, hpos);
      }
      for (uint32_t i = 0; i < f.count; ++i) {
        ERR_TRACE(env_sbs_ddc, "calling ddc_find_fields - length = %u; dsdef: %s", c.c_len, def);
        if (!ConvertFields(c, def, hpos)) return false;
        ERR_TRACE(env_sbs_ddc, "after calling ddc_find_fields - length = %u", c.c_len);
      }
      return true;
    }
    default: {
      std::string text = f.name + ": unsupported data type";
      knl_die(text.c_str(), __FILE__, __LINE__);
    }
  }
}

// Walks a description over the host record at *hpos, as the field walk of
// the registry does (host padding before each field, the element rounded up
// to its largest alignment at the end).
bool ConvertFields(ddc_marshal_control_t& c, const char* dsdef, uint64_t* hpos) {
  uint32_t largest = 1;
  Field f;
  for (const char* p = std::strchr(dsdef, '%'); p && *p == '%';) {
    p = ParseField(p + 1, &f);
    uint32_t a = FieldAlignment(f);
    if (a > largest) largest = a;
    *hpos = Pad(*hpos, a);
    if (!ConvertField(c, f, hpos)) return false;
  }
  *hpos = Pad(*hpos, largest);
  return true;
}

}  // namespace

extern "C" {

const char* const arch_string[10] = {"V2_YLZ", "V3_YLZ", "OSF/1",   "i386",    "PA-RISC",
                                     "RS6000", "MIPS",   "SPARC",   "PowerPC", "68000"};

int ddc_marshal_action(int psend, int pdir, int precvr, ddc_marshal_operation_t* oper) {
  std::memset(oper, 0, sizeof *oper);
  if (psend == precvr || psend < 0 || psend > 9 || precvr < 0 || precvr > 9) return 0;
  int lo = psend < precvr ? psend : precvr, hi = psend < precvr ? precvr : psend;
  uint32_t word = pdir == 0 ? interop_characteristics[hi][lo] : interop_characteristics[lo][hi];
  if (word == 0) return 0;
  oper->mop_flags = word & (DDC_MOP_PACKED | DDC_MOP_SWAP | DDC_MOP_REVERSE_BITSET | DDC_MOP_MIRROR_BITS);
  if (pdir == 1) oper->mop_flags |= DDC_MOP_NET_TO_HOST;
  oper->mop_arch_sendr = psend;
  oper->mop_arch_rcvr = precvr;
  return 1;
}

qbx_status_t ddc_marshal_msg(void* inp, int dtype, void* netp, ddc_marshal_operation_t* oper, uint32_t* rlen,
                             const char* dsdefin) {
  if (dtype) ERR_TRACE(env_sbs_ddc, "dtype: 0d%d, flags: 0x%x", dtype, oper->mop_flags);
  else ERR_TRACE(env_sbs_ddc, "dsdef: %s, flags: 0x%x", dsdefin ? dsdefin : "", oper->mop_flags);
  uint32_t bits = oper->mop_flags;
  if (bits & DDC_MOP_INVERT_SWAP) bits = (bits ^ DDC_MOP_SWAP) & ~DDC_MOP_INVERT_SWAP;
  oper->mop_flags = bits;
  uint8_t* net = static_cast<uint8_t*>(netp);
  bool n2h = (bits & DDC_MOP_NET_TO_HOST) != 0;
  uint32_t conv = bits & (DDC_MOP_SWAP | DDC_MOP_PACKED | DDC_MOP_REVERSE_BITSET | DDC_MOP_MIRROR_BITS);
  if (conv == 0) {
    uint32_t size = dtype ? ddc_dtype_to_size(dtype) : *rlen;
    if (n2h && size > *rlen) return QBX_STS_INVMSGFMT;
    if (n2h) std::memcpy(inp, net, size);
    else std::memcpy(net, inp, size);
    *rlen = size;
    oper->mop_last = nullptr;
    oper->mop_last_len = 0;
    oper->mop_item_next = net + size;
    return QBX_STS_OK;
  }
  const char* def = dsdefin;
  if (dtype) {
    def = ddc_dtype_to_dsdef(dtype);
    if (!def) knl_die("ddc_marshal_message() - data types must be known to DDC", __FILE__, __LINE__);
  }
  ddc_marshal_control_t c = {};
  c.c_msg = net;
  c.c_options = bits;
  c.c_avail = n2h ? *rlen : 0;
  c.c_align = 1;
  c.c_base = static_cast<uint8_t*>(inp);
  c.c_host_size = dtype ? ddc_dtype_to_size(dtype) : 0;
  c.c_type = dtype ? ddc_typename_from_dtype(dtype) : "";
  if (!c.c_type) c.c_type = "";
  uint64_t hpos = 0;
  if (!ConvertFields(c, def ? def : "", &hpos)) return QBX_STS_INVMSGFMT;
  uint32_t len = (bits & DDC_MOP_PACKED) ? c.c_len : static_cast<uint32_t>(Pad(c.c_len, c.c_align));
  // The padding after the last field belongs to the message: a message
  // received without it is short, and nothing after it is counted as its own.
  if (n2h && len > c.c_avail) return QBX_STS_INVMSGFMT;
  *rlen = len;
  oper->mop_last = c.c_last;
  oper->mop_last_len = c.c_last_len;
  oper->mop_item_next = net + len;
  return QBX_STS_OK;
}

qbx_status_t ddc_MoveTranslatedArrays(void* p_hst, void* p_nt, ddc_marshal_operation_t* oper, uint32_t pelem,
                                      int pdtype, uint32_t* psiz) {
  uint8_t* host = static_cast<uint8_t*>(p_hst);
  uint8_t* net = static_cast<uint8_t*>(p_nt);
  bool n2h = (oper->mop_flags & DDC_MOP_NET_TO_HOST) != 0;
  uint32_t avail = n2h ? *psiz : 0;
  uint32_t size = ddc_dtype_to_size(pdtype);
  uint32_t last = 0;
  for (uint32_t i = 0; i < pelem; ++i) {
    uint32_t len = avail;
    qbx_status_t sts = ddc_marshal_msg(host, pdtype, net, oper, &len, nullptr);
    if (QBX_STATUS_FAILED(sts)) return sts;
    uint8_t* next = oper->mop_item_next;
    if (n2h) {
      uint64_t used = static_cast<uint64_t>(next - net);
      if (used > avail) return QBX_STS_INVMSGFMT;
      avail -= static_cast<uint32_t>(used);
    }
    host += size;
    net = next;
    last = len;
  }
  *psiz = n2h ? pelem * size : pelem * last;
  return QBX_STS_OK;
}

qbx_status_t ddc_marshal_message_list(void* inp, const int* list, void* outp, ddc_marshal_operation_t* oper,
                                      uint32_t* rlen) {
  uint8_t* host = static_cast<uint8_t*>(inp);
  uint8_t* net = static_cast<uint8_t*>(outp);
  bool n2h = (oper->mop_flags & DDC_MOP_NET_TO_HOST) != 0;
  uint32_t avail = n2h ? *rlen : 0;
  uint32_t total = 0;
  for (const int* t = list; *t; ++t) {
    if (n2h && total > avail) return QBX_STS_INVMSGFMT;
    uint32_t len = n2h ? avail - total : 0;
    qbx_status_t sts = ddc_marshal_msg(host, *t, net, oper, &len, nullptr);
    if (QBX_STATUS_FAILED(sts)) return sts;
    if (n2h && len > avail - total) return QBX_STS_INVMSGFMT;
    host += ddc_dtype_to_size(*t);
    net += len;
    total += len;
  }
  *rlen = total;
  return QBX_STS_OK;
}

uint16_t ddc_swabs(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
uint32_t ddc_swabl(uint32_t v) { return __builtin_bswap32(v); }
uint64_t ddc_swabq(uint64_t v) { return __builtin_bswap64(v); }

void ddc_swab_bit(uint8_t* in, uint32_t pu_cnt) {
  for (uint32_t i = 0; i < pu_cnt; ++i) in[i] = ddc_mirror_bytes_t[in[i]];
}

}  // extern "C"

bool ddc_marshal_described(const char* text, const uint8_t* data, size_t len, const ddc_marshal_operation_t& op,
                           std::vector<uint8_t>* out) {
  uint32_t derived = 0;
  if (!text || QBX_STATUS_FAILED(ddc_examine_dsdef(text, &derived))) return false;
  const uint32_t host_size = ddc_layout_size(text);
  if (host_size > len || derived > len) return false;
  // (Never an empty buffer: a description of no bytes still gets an address.)
  std::vector<uint8_t> host(len ? len : 1, 0);
  if (len) std::memcpy(host.data(), data, len);
  std::vector<uint8_t> net(2 * static_cast<size_t>(host_size) + 64, 0);
  ddc_marshal_operation_t put = op;
  uint32_t rlen = host_size;
  if (ddc_marshal_msg(host.data(), 0, net.data(), &put, &rlen, text) != QBX_STS_OK || rlen > net.size()) return false;
  net.resize(rlen);
  net.insert(net.end(), host.begin() + host_size, host.begin() + static_cast<long>(len));
  out->swap(net);
  return true;
}

namespace {

struct FieldSearch {
  const char* name;
  long at;
  int depth;
};

void SearchField(const char* field, int kind, const char* type_text, uint32_t count, uintptr_t* pos, void* context) {
  auto* s = static_cast<FieldSearch*>(context);
  if (kind == DDC_O) {
    // A nested record is searched at its own place, then stepped over whole.
    const int dt = ddc_find_dtype(type_text);
    const uintptr_t start = *pos;
    const char* def = dt > 0 ? ddc_dtype_to_dsdef(dt) : nullptr;
    if (s->at < 0 && def && s->depth < 16) {
      uintptr_t inner = start;
      ++s->depth;
      ddc_find_fields(def, &inner, "*", SearchField, s);
      --s->depth;
    }
    *pos = start + static_cast<uintptr_t>(count) * (dt > 0 ? ddc_dtype_to_size(dt) : 0);
    return;
  }
  if (s->at < 0 && std::strcmp(field, s->name) == 0) s->at = static_cast<long>(*pos);
}

}  // namespace

long ddc_field_offset(int dtype, const char* name) {
  const char* def = ddc_dtype_to_dsdef(dtype);
  if (!def || !name) return -1;
  FieldSearch s = {name, -1, 0};
  uintptr_t pos = 0;
  ddc_find_fields(def, &pos, "*", SearchField, &s);
  return s.at;
}
