// Data descriptions and the type registry.
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/knl_netid.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "router/lib/kernel/ddc_field.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/knl_thr.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/kernel/utl.h"
#include "router/lib/netcfg/ncf.h"

namespace {

ddc_dtype_info_t* gp_ddc_dtype_info[DDC_MAX_DTYPE];

const ddc_unknown_types_t ddc_unknown_types[] = {
    {"qbx_tid_t", 28, 4},       {"qbx_channel_t", 4, 4},          {"qbx_ope_flag_t", 4, 4},
    {"qbx_status_t", 4, 4},     {"rdm_optr_t", 4, 4},             {"qbx_keyseg_type_t", 4, 4},
    {"knl_pid_t", 4, 4},        {"ncf_adr_t", 80, 2},             {"env_sbs_t", 4, 4},
    {"ddc_marshal_operation_t", 24, 4}, {"err_trace_conditions_t", 1868, 4}, {"err_match_list_t", 928, 4},
    {"err_file_list_t", 1024, 4}, {"rsc_krid_t", 4, 4},
    {"knl_net_handle_t", sizeof(knl_net_handle_t), alignof(knl_net_handle_t)},  // as this host holds it
    {"jnl_channel_t", 4, 4},    {"jnl_ticket_t", 4, 4},           {"qbx_usrhdl_t", 4, 4},
    {"err_file_ptr_t", 4, 4},   {"fct_fctl_t", 4, 4},             {"ncf_log_dest_t", 4, 4},
    {"", 4, 4}};

uint32_t ddc_indexable_bits[32];

constexpr size_t kWork = 2048;

// Text of a value, before it is stored into the caller's buffer.
std::string g_text;

void StoreText(const std::string& text, char* outbuf, size_t outbufsiz) {
  if (text.size() + 1 <= outbufsiz) {
    std::memcpy(outbuf, text.c_str(), text.size() + 1);
  } else if (outbufsiz >= 15) {
    size_t keep = outbufsiz - 15;
    std::memcpy(outbuf, text.data(), keep);
    std::memcpy(outbuf + keep, "...[truncated]", 15);
  } else if (outbufsiz >= 2) {
    std::memcpy(outbuf, "?", 2);
  } else {
    knl_die("ddc_convert_2_text: output buffer too small", __FILE__, __LINE__);
  }
}

// The name at position n of a list "(a,b,c)" or "a,b,c".
std::string NameAt(const char* texts, uint32_t n) {
  const char* p = texts ? texts : "";
  if (*p == '(') ++p;
  uint32_t pos = 0;
  while (*p && *p != ')') {
    const char* start = p;
    while (*p && *p != ',' && *p != ')') ++p;
    if (pos == n) return std::string(start, p);
    ++pos;
    if (*p == ',') ++p;
  }
  char buf[64];
  // The highest valid position closes the range.
  std::snprintf(buf, sizeof buf, "%u out of range[0..%u]", n, pos ? pos - 1 : 0);
  return buf;
}

std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* format, ...) {
  char buf[kWork];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return buf;
}

std::string ddc__print_object(const char* type_name, const void* address) {
  if (!address) return "(nil)";
  std::string t = type_name ? type_name : "";
  if (t == "crm_qbx_tid_t") {
    char buf[96];
    qbx_tid_t tid;
    std::memcpy(&tid, address, sizeof tid);
    utl_tx_id_to_str(&tid, buf);
    return buf;
  }
  if (t == "tim_timblk_t") {
    char buf[64];
    tim_timblk_to_string(static_cast<const tim_timblk_t*>(address), buf, sizeof buf);
    return buf;
  }
  if (t == "rsc_krid_t") {
    int32_t v;
    std::memcpy(&v, address, 4);
    return Fmt("%d", v);
  }
  if (t == "qbx_ope_flag_t" || t == "qbx_channel_t") {
    uint32_t v;
    std::memcpy(&v, address, 4);
    return Fmt("%u", v);
  }
  if (t == "ncf_ndb_t") return static_cast<const ncf_ndb_t*>(address)->ndb_name;
  if (t == "ncf_fdb_t") {
    const char* name = static_cast<const ncf_fdb_t*>(address)->fdb_f_name;
    return std::string(name, strnlen(name, sizeof static_cast<const ncf_fdb_t*>(address)->fdb_f_name));
  }
  if (t == "knl_net_full_id_t" || t == "ncf_adr_t") {
    // The first of the node's names.
    char names[256];
    knl_net_id_to_name(static_cast<const knl_net_full_id_t*>(address), names, sizeof names);
    std::string first = names;
    return first.substr(0, first.find(' '));
  }
  if (t == "knl_pid_t") {
    uint32_t pid;
    std::memcpy(&pid, address, 4);
    char text[32];
    knl_format_pid(text, sizeof text, &pid);
    return text;
  }
  return Fmt("%p:%s", address, t.c_str());
}

std::string BitSetText(const char* texts, uint32_t nbits, uint32_t word) {
  std::string out = "[";
  bool first = true;
  for (uint32_t i = 0; i < nbits && i < 32; ++i) {
    if (word & ddc_indexable_bits[i]) {
      if (!first) out += ",";
      out += NameAt(texts, i);
      first = false;
    }
  }
  return out + "]";
}

std::string ValueText(const char* texts, int field_type, uint32_t n, const void* valptr) {
  const unsigned char* v = static_cast<const unsigned char*>(valptr);
  auto u32 = [&] {
    uint32_t x;
    std::memcpy(&x, v, 4);
    return x;
  };
  switch (field_type) {
    case DDC_UL:
      return Fmt("%u", u32());
    case DDC_UW: {
      uint16_t x;
      std::memcpy(&x, v, 2);
      return Fmt("%u", x);
    }
    case DDC_UB:
      return Fmt("%u", v[0]);
    case DDC_SL:
      return Fmt("%i", static_cast<int32_t>(u32()));
    case DDC_SB:
      return Fmt("%i", static_cast<int8_t>(v[0]));
    case DDC_SW: {
      int16_t x;
      std::memcpy(&x, v, 2);
      return Fmt("%i", x);
    }
    case DDC_C: {
      size_t len = strnlen(reinterpret_cast<const char*>(v), n < kWork ? n : kWork);
      return std::string(reinterpret_cast<const char*>(v), len);
    }
    case DDC_B:
      return u32() ? "yes" : "no";
    case DDC_FL:
      return BitSetText(texts, n, u32());
    case DDC_T: {
      time_t t = static_cast<int32_t>(u32());
      struct tm tmv;
      char buf[64] = "";
      if (knl_localtime_r(&t, &tmv)) std::strftime(buf, sizeof buf, "%d-%b-%Y %H:%M:%S", &tmv);
      return buf;
    }
    case DDC_E:
      return NameAt(texts, u32());
    case DDC_O: {
      int dt = ddc_find_dtype(texts);
      const char* def = dt >= 0 ? ddc_dtype_to_dsdef(dt) : nullptr;
      ERR_TRACE(env_sbs_ddc, "object %s: %s", texts ? texts : "", def ? def : "NULL");
      if (def) {
        if (std::strncmp(def, "E(", 2) == 0) return NameAt(def + 1, u32());
        if (std::strncmp(def, "%E(", 3) == 0) return NameAt(def + 2, u32());
        const char* p = def;
        if (*p == '%') {
          ++p;
          uint32_t bits = 0;
          int digits = 0;
          while (digits < 2 && *p >= '0' && *p <= '9') bits = bits * 10 + (*p++ - '0'), ++digits;
          if (digits > 0 && std::strncmp(p, "FL(", 3) == 0) return BitSetText(p + 2, bits, u32());
        }
      }
      return ddc__print_object(texts, valptr);
    }
    case DDC_FN:
      return "function not supported";
    case DDC_UC: {
      std::string out = Fmt("%u", v[0]);
      for (uint32_t i = 1; i < n && out.size() < kWork - 5; ++i) out += Fmt(",%u", v[i]);
      return out;
    }
    case DDC_PTR: {
      const void* target;
      std::memcpy(&target, v, sizeof target);
      return ddc__print_object(texts, target);
    }
    case DDC_STR: {
      const char* s;
      std::memcpy(&s, v, sizeof s);
      if (!s) return "(null)";
      return std::string(s, strnlen(s, kWork));
    }
    case DDC_SQ: {
      int64_t x;
      std::memcpy(&x, v, 8);
      return Fmt("%" PRId64, x);
    }
    case DDC_UQ: {
      uint64_t x;
      std::memcpy(&x, v, 8);
      return Fmt("%" PRIu64, x);
    }
    default:
      knl_die(err_qbx_message_text(QBX_STS_NFW), __FILE__, __LINE__);
  }
}

}  // namespace

// --- Field parsing, shared with the marshalling ----------------------------

namespace ddc_internal {

const char* ParseField(const char* p, Field* f) {
  // p points after the percent sign.
  f->count = 0;
  bool digits = false;
  while (*p >= '0' && *p <= '9') {
    f->count = f->count * 10 + static_cast<uint32_t>(*p++ - '0');
    digits = true;
  }
  if (!digits) f->count = 1;
  f->type_text.clear();
  f->name.clear();
  char c = *p ? *p++ : '\0';
  switch (c) {
    case 'B': f->kind = DDC_B; break;
    case 'C': f->kind = DDC_C; break;
    case 'T': f->kind = DDC_T; break;
    case 'E': f->kind = DDC_E; break;
    case 'O': f->kind = DDC_O; break;
    case 'F':
      if (*p == 'N') {
        f->kind = DDC_FN;
        ++p;
      } else {
        f->kind = DDC_FL;
        if (*p && *p != '%') ++p;
      }
      break;
    case 'S': {
      char d = *p;
      f->kind = d == 'B' ? DDC_SB : d == 'W' ? DDC_SW : d == 'Q' ? DDC_SQ : DDC_SL;
      if (d && d != '%') ++p;
      break;
    }
    case 'U': {
      char d = *p;
      f->kind = d == 'B' ? DDC_UB : d == 'W' ? DDC_UW : d == 'Q' ? DDC_UQ : d == 'C' ? DDC_UC : DDC_UL;
      if (d && d != '%') ++p;
      break;
    }
    default:
      f->kind = 99;
      break;
  }
  if (f->kind == DDC_FL || f->kind == DDC_E || f->kind == DDC_O) {
    if (*p != '(') knl_die(err_qbx_message_text(QBX_STS_NFW), __FILE__, __LINE__);
    const char* start = ++p;
    while (*p && *p != ')' && *p != '%') ++p;
    if (*p != ')') knl_die(err_qbx_message_text(QBX_STS_NFW), __FILE__, __LINE__);
    f->type_text.assign(start, p);
    ++p;
  }
  if (*p == '*') {
    f->kind = (f->kind == DDC_C || f->kind == DDC_UC) ? DDC_STR : DDC_PTR;
    ++p;
  }
  const char* start = p;
  while (*p && *p != '%') ++p;
  f->name.assign(start, p);
  return p;
}

uint32_t ElementSize(const Field& f) {
  switch (f.kind) {
    case DDC_UB: case DDC_SB: case DDC_C: case DDC_UC: return 1;
    case DDC_UW: case DDC_SW: return 2;
    case DDC_UL: case DDC_SL: case DDC_B: case DDC_T: case DDC_E: return 4;
    case DDC_FN: case DDC_PTR: case DDC_STR: return sizeof(void*);
    case DDC_SQ: case DDC_UQ: return 8;
    default: return 0;
  }
}

uint32_t NamedTypeSize(const std::string& type_name) {
  int dt = ddc_find_dtype(type_name.c_str());
  if (dt >= 0) return ddc_dtype_to_size(dt);
  const ddc_unknown_types_t* u = ddc__get_unknown_type(type_name.c_str());
  if (u->type_name[0] == '\0')
    ERR_TRACE(env_sbs_ddc, "could not find dtype for %s - assuming %d", type_name.c_str(), u->type_size);
  return u->type_size;
}

uint32_t FieldSize(const Field& f) {
  if (f.kind == DDC_FL) return 4 * ((f.count + 31) / 32);
  if (f.kind == DDC_O) return f.count * NamedTypeSize(f.type_text);
  return f.count * ElementSize(f);
}

uint32_t FieldAlignment(const Field& f) {
  switch (f.kind) {
    case DDC_FL: return 4;
    case DDC_O: {
      uint32_t a = ddc__find_required_alignment(f.type_text.c_str());
      return a ? a : 4;
    }
    default:
      if (f.kind > DDC_UQ) knl_die("unknown DDC_DTYPE", __FILE__, __LINE__);
      return ElementSize(f);
  }
}

uintptr_t Pad(uintptr_t pos, uint32_t align) {
  if (align <= 1) return pos;
  return (pos + align - 1) / align * align;
}

}  // namespace ddc_internal

using namespace ddc_internal;

extern "C" {

void ddc_first_call(void) {
  for (int i = 0; i < 32; ++i) ddc_indexable_bits[i] = 1u << i;
}

void ddc_define_ds(const char* name, int dtype, uint32_t size, const char* const* dsdef_list) {
  knl_assert(dtype >= 0 && dtype < DDC_MAX_DTYPE, "( dtype >= 0 ) && ( dtype < ((env_nr_subsystems) * (100)) )",
             __FILE__, __LINE__);
  auto* e = static_cast<ddc_dtype_info_t*>(rdm_calloc(env_sbs_ddc, sizeof(ddc_dtype_info_t)));
  std::snprintf(e->name, sizeof e->name, "%s", name);
  e->size = size;
  e->required_alignment = 255;
  int pieces = 0;
  while (dsdef_list && dsdef_list[pieces] && dsdef_list[pieces][0] != '\0') ++pieces;
  if (pieces == 1) {
    e->dsdef = dsdef_list[0];
  } else {
    size_t total = 1;
    for (int i = 0; i < pieces; ++i) total += std::strlen(dsdef_list[i]);
    char* joined = static_cast<char*>(rdm_malloc(env_sbs_ddc, total));
    joined[0] = '\0';
    for (int i = 0; i < pieces; ++i) std::strcat(joined, dsdef_list[i]);
    e->dsdef = joined;
  }
  gp_ddc_dtype_info[dtype] = e;
}

uint32_t ddc_dtype_to_size(int dtype) {
  if (dtype < 0 || dtype >= DDC_MAX_DTYPE || !gp_ddc_dtype_info[dtype]) return 0;
  return gp_ddc_dtype_info[dtype]->size;
}

const char* ddc_dtype_to_dsdef(int dtype) {
  if (dtype < 0 || dtype >= DDC_MAX_DTYPE || !gp_ddc_dtype_info[dtype]) return nullptr;
  return gp_ddc_dtype_info[dtype]->dsdef;
}

const char* ddc_typename_from_dtype(int dtype) {
  if (dtype < 0 || dtype >= DDC_MAX_DTYPE) return "unknown dtype";
  return gp_ddc_dtype_info[dtype] ? gp_ddc_dtype_info[dtype]->name : nullptr;
}

int ddc_find_dtype(const char* record_typename) {
  if (!record_typename) return -1;
  int sbs = env_subsystem_from_name(record_typename);
  if (sbs >= ENV_NUM_SUBSYSTEMS) return -1;
  for (int dt = sbs * 100 + 1; dt <= sbs * 100 + 100 && dt < DDC_MAX_DTYPE; ++dt) {
    if (!gp_ddc_dtype_info[dt]) return -1;
    if (std::strcmp(gp_ddc_dtype_info[dt]->name, record_typename) == 0) return dt;
  }
  return -1;
}

int ddc_find_dtype_wild(const char* record_name, char* returned_name, int* context) {
  int start = context && *context > 0 ? *context : 0;
  for (int dt = start; dt < DDC_MAX_DTYPE; ++dt) {
    if (gp_ddc_dtype_info[dt] && utl_str_match_wild(gp_ddc_dtype_info[dt]->name, record_name)) {
      if (returned_name) std::strcpy(returned_name, gp_ddc_dtype_info[dt]->name);
      if (context) *context = dt + 1;
      return dt;
    }
  }
  if (returned_name) returned_name[0] = '\0';
  return -1;
}

void ddc_EnumDtypes(void (*UserCallback)(int, const char*, void*), void* UserArg) {
  for (int dt = 0; dt < DDC_MAX_DTYPE; ++dt)
    if (gp_ddc_dtype_info[dt]) UserCallback(dt, gp_ddc_dtype_info[dt]->name, UserArg);
}

const ddc_unknown_types_t* ddc__get_unknown_type(const char* type_name) {
  const ddc_unknown_types_t* u = ddc_unknown_types;
  while (u->type_name[0] != '\0' && std::strcmp(u->type_name, type_name) != 0) ++u;
  return u;
}

uint32_t ddc__find_required_alignment(const char* type_name) {
  int dt = ddc_find_dtype(type_name);
  if (dt < 0) {
    const ddc_unknown_types_t* u = ddc__get_unknown_type(type_name);
    if (u->type_name[0] == '\0') ERR_TRACE(env_sbs_ddc, "could not find dtype for for %s", type_name);
    return u->type_alignment;
  }
  ddc_dtype_info_t* e = gp_ddc_dtype_info[dt];
  if (e->required_alignment != 255) return e->required_alignment;
  if (!e->dsdef) knl_die("DDC - found dtype, but not dsdef", __FILE__, __LINE__);
  uint32_t best = 1;
  Field f;
  for (const char* p = std::strchr(e->dsdef, '%'); p && *p == '%' && best < 4;) {
    p = ParseField(p + 1, &f);
    if (f.kind > DDC_UQ) knl_die("Unforeseen dtype in ddc__find_required_alignment", __FILE__, __LINE__);
    uint32_t a = FieldAlignment(f);
    if (a > best) best = a;
  }
  e->required_alignment = static_cast<uint8_t>(best);
  return best;
}

qbx_status_t ddc_find_fields(const char* ds_def, uintptr_t* adrvalptr, const char* fname, ddc_matsub_t matsub,
                             void* context) {
  uint32_t largest = 1;
  Field f;
  for (const char* p = ds_def ? std::strchr(ds_def, '%') : nullptr; p && *p == '%';) {
    p = ParseField(p + 1, &f);
    uint32_t a = FieldAlignment(f);
    if (a > largest) largest = a;
    *adrvalptr = Pad(*adrvalptr, a);
    bool matched = utl_str_match_wild(f.name.c_str(), fname) != 0;
    if (matched && matsub) matsub(f.name.c_str(), f.kind, f.type_text.c_str(), f.count, adrvalptr, context);
    if (!(matched && f.kind == DDC_O)) *adrvalptr += FieldSize(f);
  }
  *adrvalptr = Pad(*adrvalptr, largest);
  return QBX_STS_OK;
}

qbx_status_t ddc_examine_dsdef(const char* ds_def, uint32_t* tlen) {
  uint32_t sum = 0;
  qbx_status_t sts = QBX_STS_OK;
  Field f;
  for (const char* p = ds_def ? std::strchr(ds_def, '%') : nullptr; p && *p == '%';) {
    // A format from outside is looked at before the field is parsed: an
    // unknown type, a type without its "(name)", or a count of more than
    // six digits is no format, and makes nothing else fail later.
    const char* q = p + 1;
    size_t digits = 0;
    while (*q >= '0' && *q <= '9') ++q, ++digits;
    const bool named = *q == 'E' || *q == 'O' || (*q == 'F' && q[1] != 'N');
    const char* open = named ? q + 1 + (*q == 'F' && q[1] && q[1] != '%' ? 1 : 0) : nullptr;
    if (digits > 6 || !*q || !std::strchr("BCTEOFSU", *q) ||
        (named && (*open != '(' || !std::strchr(open, ')') ||
                   (std::strchr(open, '%') && std::strchr(open, '%') < std::strchr(open, ')'))))) {
      *tlen = sum;
      return QBX_STS_INVMSGFMT;
    }
    p = ParseField(p + 1, &f);
    switch (f.kind) {
      case DDC_FL: case DDC_O: case DDC_FN: case DDC_PTR: case DDC_STR:
        sts = QBX_STS_INVMSGFMT;
        break;
      default:
        if (f.kind <= DDC_UQ) sum += f.count * ElementSize(f);
        break;
    }
  }
  *tlen = sum;
  return sts;
}

uint32_t ddc_layout_size(const char* ds_def) {
  // A walk that matches no field name ends behind the last field.
  uintptr_t end = 0;
  ddc_find_fields(ds_def, &end, "\x01", nullptr, nullptr);
  return static_cast<uint32_t>(end);
}

void ddc_define_types(const ddc_type_def_t* defs, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const ddc_type_def_t& t = defs[i];
    if (ddc_dtype_to_dsdef(t.dtype)) continue;
    const char* const list[] = {t.dsdef, ""};
    ddc_define_ds(t.name, t.dtype, t.size ? t.size : ddc_layout_size(t.dsdef), list);
  }
}

void ddc_convert_2_text(const char* texts, int field_type, uint32_t nr_dimensions, const void* valptr, char* outbuf,
                        size_t outbufsiz) {
  g_text = ValueText(texts, field_type, nr_dimensions, valptr);
  if (g_text.size() > kWork - 1) g_text.resize(kWork - 1);
  StoreText(g_text, outbuf, outbufsiz);
}

int ddc_bit_nr_from_name(const char* texts, const char* bit_name, uint32_t nr_dimensions) {
  for (uint32_t i = 0; i < nr_dimensions; ++i)
    if (NameAt(texts, i) == bit_name) return static_cast<int>(i);
  return -1;
}

int ddc_boolean_from_bit_nr(int bit_nr, const void* bitptr) {
  uint32_t w;
  std::memcpy(&w, bitptr, 4);
  return (w & ddc_indexable_bits[bit_nr & 31]) != 0;
}

void ddc_dump_ddc_types(const char* match_string, void (*output_routine)(const char* text)) {
  bool any = false;
  for (int dt = 0; dt < DDC_MAX_DTYPE; ++dt) {
    ddc_dtype_info_t* e = gp_ddc_dtype_info[dt];
    if (!e || !utl_str_match_wild(e->name, match_string)) continue;
    if (!any) {
      output_routine("#include <stdio.h>\n");
      output_routine("#include \"env_all.h\"\n");
      output_routine("#define BYTE_ALIGNMENT(atype,afield)\t(qbx_sgn_32_t)&((atype*)(0))->afield\n");
      output_routine("main ()\n");
      output_routine("{\n");
      any = true;
    }
    uint32_t a = ddc__find_required_alignment(e->name);
    std::string block = Fmt(
        "  {\n    struct s_%d_t { qbx_uns_8_t c; %s m; };\n"
        "    printf(\"Alignment of %s is %%d (diff: %%d)\\n\", BYTE_ALIGNMENT(struct s_%d_t, m), "
        "BYTE_ALIGNMENT(struct s_%d_t, m) - %u);\n  }\n",
        dt, e->name, e->name, dt, dt, a);
    output_routine(block.c_str());
  }
  if (any) output_routine("}\n");
}

}  // extern "C"
