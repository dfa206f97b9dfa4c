// LIST and DEBUG ALIGNMENT: records of the record manager shown field by
// field through the registry of data types, and the type descriptions with
// a walk that checks each type's size.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/utl.h"

namespace {

const char* TypeName(int kind) {
  switch (kind) {
    case 0: return "qbx_uns_32_t";
    case 1: return "qbx_uns_8_t";
    case 2: return "qbx_sgn_32_t";
    case 3: return "qbx_sgn_8_t";
    case 4: return "qbx_uns_16_t";
    case 5: return "qbx_sgn_16_t";
    case 6: return "qbx_sgn_8_t";
    case 7: return "qbx_bool_t";
    case 8: return "bit";
    case 9: return "time";
    case 10: return "enum";
    case 12: return "func";
    case 13: return "qbx_uns_8_t";
    case 14: return "pointer";
    case 15: return "string";
    default: return "unknown dtype";
  }
}

std::string Format(const char* fmt, const void* p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, p);
  return buf;
}

// The text between the parentheses of an object field's type text.
std::string ObjectType(const char* type_text) {
  std::string t = type_text ? type_text : "";
  size_t open = t.find('(');
  size_t close = t.find(')', open == std::string::npos ? 0 : open);
  if (open != std::string::npos && close != std::string::npos) return t.substr(open + 1, close - open - 1);
  return t;
}

struct ListState {
  int address_mode = 2;  // 0 all record addresses, 1 the field's, 2 none
  bool offset = false, names = false, record_types = false, separator = false;
  std::vector<uintptr_t> stack;
  std::string enclosing;
  int level = 0;
  bool printed = false;
  bool none_found = true;
  uintptr_t base = 0;
};

ListState g_list;

// A field's dotted name and its colon, in a column of 35 (longer names
// whole).
std::string NameColumn(const std::string& label) {
  std::string column = label + ":";
  if (column.size() < 35) column.resize(35, ' ');
  return column;
}

void ListField(const char* field_name, int kind, const char* type_text, uint32_t count, uintptr_t* adr,
               void* context);

// Expands an object field one level deeper, or shows it as a value.
void ListObject(const char* field_name, const char* type_text, uint32_t count, uintptr_t* adr,
                const std::string& prefix, const std::string& label) {
  std::string type = ObjectType(type_text);
  if (type == "knl_net_full_id_t" && !g_list.names && g_list.base) {
    // A node id: full or partial, and the names of the node.
    for (uint32_t i = 0; i < (count ? count : 1); ++i) {
      knl_net_full_id_t id;
      std::memcpy(&id, reinterpret_cast<const void*>(*adr), sizeof id);
      char names[512] = "";
      knl_net_id_to_name(&id, names, sizeof names);
      cif_write((prefix + label + " " + (id.cpl_flg ? "Full" : "Partial") + "NetId " + names + "\n").c_str());
      *adr += sizeof id;
    }
    return;
  }
  int dtype = ddc_find_dtype(type.c_str());
  if (dtype >= 0) {
    std::string saved = g_list.enclosing;
    g_list.enclosing = label + ".";
    ++g_list.level;
    for (uint32_t i = 0; i < (count ? count : 1); ++i)
      ddc_find_fields(ddc_dtype_to_dsdef(dtype), adr, "*", ListField, nullptr);
    --g_list.level;
    g_list.enclosing = saved;
    (void)field_name;
    return;
  }
  if (const ddc_unknown_types_t* u = ddc__get_unknown_type(type.c_str())) {
    char value[512] = "";
    if (!g_list.names && g_list.base) ddc_convert_2_text(type_text, DDC_O, count, reinterpret_cast<void*>(*adr), value, sizeof value);
    cif_write((prefix + NameColumn(label) + (g_list.names ? type : std::string(value)) + "\n").c_str());
    *adr += static_cast<uintptr_t>(u->type_size) * (count ? count : 1);
    return;
  }
  cif_write((prefix + "undefined object dtype " + type + "\n").c_str());
  *adr += 4;
}

void ListField(const char* field_name, int kind, const char* type_text, uint32_t count, uintptr_t* adr, void*) {
  g_list.printed = true;
  std::string prefix;
  if (g_list.address_mode == 0)
    for (uintptr_t r : g_list.stack) prefix += Format("%8p:", reinterpret_cast<void*>(r));
  if (g_list.address_mode <= 1) prefix += Format("%8p: ", reinterpret_cast<void*>(*adr));
  if (g_list.offset) {
    char off[32];
    std::snprintf(off, sizeof off, "[%4d] ", static_cast<int>(*adr - g_list.base));
    prefix += off;
  }
  std::string label = g_list.enclosing + field_name;
  if (kind == DDC_O) {
    ListObject(field_name, type_text, count, adr, prefix, label);
    return;
  }
  std::string line = prefix + NameColumn(label);
  if (g_list.names) {
    line += TypeName(kind);
    if (count > 1) line += " [ " + std::to_string(count) + " ]";
  } else {
    char value[1024] = "";
    ddc_convert_2_text(type_text, kind, count, reinterpret_cast<void*>(*adr), value, sizeof value);
    line += value;
  }
  cif_write((line + "\n").c_str());
}

struct TypeMatch {
  std::string pattern;
  void* owner;
  std::vector<std::string> names;
};

void WalkObjectPath(const std::vector<std::string>& parts, size_t idx, void* owner, int dtype, const std::string& whole,
              bool& stop) {
  if (stop) return;
  if (idx + 1 < parts.size()) {
    int dt = ddc_find_dtype(parts[idx].c_str());
    if (dt < 0) {
      cif_write(("expected dtype, encountered " + parts[idx] + "\n").c_str());
      stop = true;
      return;
    }
    cif_write((std::string("Level ") + ddc_typename_from_dtype(dt) + "\n").c_str());
    if (g_list.names) {
      WalkObjectPath(parts, idx + 1, nullptr, dt, whole, stop);
      return;
    }
    uint32_t ctx = 0;
    while (void* rec = rdm_find(owner, dt, &ctx)) {
      g_list.none_found = false;
      g_list.stack.push_back(reinterpret_cast<uintptr_t>(rec));
      WalkObjectPath(parts, idx + 1, rec, dt, whole, stop);
      g_list.stack.pop_back();
      if (stop) return;
    }
    return;
  }
  std::string pattern = parts.empty() || parts[idx].empty() ? "*" : parts[idx];
  if (g_list.record_types) {
    cif_write(("\nRecords of type " + pattern + " linked at this instance:\n\n").c_str());
    TypeMatch m{pattern, owner, {}};
    ddc_EnumDtypes(
        [](int dt, const char* name, void* arg) {
          auto* tm = static_cast<TypeMatch*>(arg);
          if (!utl_str_match_wild(name, tm->pattern.c_str())) return;
          uint32_t c = 0;
          if (rdm_find(tm->owner, dt, &c)) tm->names.push_back(name);
        },
        &m);
    for (const std::string& n : m.names) cif_write((n + "\n").c_str());
    g_list.printed = true;
    return;
  }
  if (g_list.separator) cif_write("\n");
  if (dtype >= 0) {
    uintptr_t adr = g_list.names ? 0 : reinterpret_cast<uintptr_t>(owner);
    g_list.base = adr;
    ddc_find_fields(ddc_dtype_to_dsdef(dtype), &adr, pattern.c_str(), ListField, nullptr);
  }
  if (!g_list.printed)
    cif_write(("expected field specification <dtype>:[<dtype>:]<field_spec>, encountered " + pattern + "\n").c_str());
}

// DEBUG ALIGNMENT /TRAVERSE.
struct AlignState {
  uintptr_t start = 0;
  int level = 0;
};
AlignState g_align;

void AlignField(const char* field_name, int kind, const char* type_text, uint32_t count, uintptr_t* adr, void*) {
  char line[256];
  std::string indent(static_cast<size_t>(g_align.level), ' ');
  uintptr_t off = *adr - g_align.start;
  std::snprintf(line, sizeof line, "%s(%4d) %4p: %s %s\n", indent.c_str(), static_cast<int>(off),
                reinterpret_cast<void*>(off), kind == DDC_O ? ObjectType(type_text).c_str() : TypeName(kind),
                field_name);
  cif_write(line);
  if (kind != DDC_O) return;
  std::string type = ObjectType(type_text);
  int dtype = ddc_find_dtype(type.c_str());
  const char* nested = dtype >= 0 ? ddc_dtype_to_dsdef(dtype) : nullptr;
  if (nested && !std::strchr(nested, '%')) {
    // An enumeration or bit set: a word of its registered size, no fields.
    *adr += static_cast<uintptr_t>(ddc_dtype_to_size(dtype)) * (count ? count : 1);
  } else if (dtype >= 0) {
    ++g_align.level;
    for (uint32_t i = 0; i < (count ? count : 1); ++i)
      ddc_find_fields(ddc_dtype_to_dsdef(dtype), adr, "*", AlignField, nullptr);
    --g_align.level;
  } else if (const ddc_unknown_types_t* u = ddc__get_unknown_type(type.c_str())) {
    *adr += static_cast<uintptr_t>(u->type_size) * (count ? count : 1);
  } else {
    cif_write((indent + "undefined object type " + type + "\n").c_str());
    *adr += 4;
  }
}

void Traverse(int dtype, const char* name) {
  g_align.start = 0;
  g_align.level = 0;
  uintptr_t adr = 0;
  ddc_find_fields(ddc_dtype_to_dsdef(dtype), &adr, "*", AlignField, nullptr);
  char line[160];
  std::snprintf(line, sizeof line, "pointer cranked by %lu\n", static_cast<unsigned long>(adr));
  cif_write(line);
  uint32_t size = ddc_dtype_to_size(dtype);
  if (size == adr) {
    cif_write("Size same\n");
  } else {
    std::snprintf(line, sizeof line, "ddc size:      %lu\ncranked size:  %lu\nSize different for %s! - by %ld\n",
                  static_cast<unsigned long>(size), static_cast<unsigned long>(adr), name,
                  static_cast<long>(adr) - static_cast<long>(size));
    cif_write(line);
  }
}

void WriteLine(const char* text) {
  std::string t = text;
  if (t.empty() || t.back() != '\n') t += '\n';
  cif_write(t.c_str());
}

}  // namespace

extern "C" {

qbx_status_t ciflist_list(void) {
  set_error_code(QBX_STS_OK);
  g_list = ListState();
  if (cli_present("ADDRESS")) {
    char value[CDU_VALBUF_SIZE] = "";
    cdu_get_value("ADDRESS", value);
    g_list.address_mode = std::toupper(static_cast<unsigned char>(value[0])) == 'A' ? 0 : 1;
  }
  g_list.offset = cli_present("OFFSET");
  g_list.names = cli_present("NAMES");
  g_list.record_types = cli_present("RECORD_TYPES");
  g_list.separator = cli_present("SEPARATOR");
  char object[CDU_VALBUF_SIZE] = "";
  cdu_get_value("OBJECT", object);
  std::vector<std::string> parts;
  std::string object_path = object;
  size_t start = 0;
  for (size_t colon; (colon = object_path.find(':', start)) != std::string::npos; start = colon + 1)
    parts.push_back(object_path.substr(start, colon - start));
  parts.push_back(object_path.substr(start));
  bool stop = false;
  WalkObjectPath(parts, 0, nullptr, -1, object_path, stop);
  if (!stop && parts.size() > 1 && !g_list.names && g_list.none_found)
    cif_write(("no objects found of type " + object_path + "\n").c_str());
  set_error_code(QBX_STS_OK);
  return QBX_STS_OK;
}

qbx_status_t cifshow_write_program(void) {
  set_error_code(QBX_STS_OK);
  if (!cifutil_developer()) return QBX_STS_OK;
  char names[CDU_VALBUF_SIZE] = "";
  cdu_get_value("NAMES", names);
  if (!names[0]) std::snprintf(names, sizeof names, "*");
  if (!cli_present("TRAVERSE")) {
    ddc_dump_ddc_types(names, WriteLine);
    return QBX_STS_OK;
  }
  int context = 0;
  char found[DDC_NAME_LEN + 1];
  bool any = false;
  int dtype;
  while ((dtype = ddc_find_dtype_wild(names, found, &context)) >= 0) {
    any = true;
    Traverse(dtype, found);
  }
  if (!any) cif_write((std::string("No such dtype ") + names + "\n").c_str());
  return QBX_STS_OK;
}

}  // extern "C"
