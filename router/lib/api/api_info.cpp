// Information requests: the registry of information classes and the
// engine's walk over the objects of a class, with the selection and the item
// values of each object.
#include "router/lib/api/api_info.h"

#include <cctype>
#include <cstring>
#include <map>
#include <memory>

#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/ddc_field.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/utl.h"

namespace api_info {

namespace {

const char* const kClassNames[API_INFCLA_END] = {"qbx", "lnk", "fac", "prc", "rpt", "bpt",
                                                 "ksg", "ftx", "rtx", "btx", "srv", "cli"};

// Selection values are compared on at most this many characters.
constexpr size_t kSelectionCut = 155;

std::map<std::string, InfoClass>& Classes() {
  static std::map<std::string, InfoClass> classes;
  return classes;
}

// What an item name stands for in a class.
struct Item {
  bool found = false;
  bool count = false;
  size_t path = 0;
  Reader read;
};

bool HasWildcard(const std::string& s) { return s.find_first_of("*%?") != std::string::npos; }

Item GetItemFieldInfo(const InfoClass& cls, std::string name) {
  Item it;
  if (name == "$name") name = cls.name_field;
  if (name.empty()) return it;
  if (name[0] == '#') {
    const std::string type = name.substr(1);
    for (size_t i = 0; i < cls.paths.size(); ++i) {
      if (type.empty() ? i == 0 : cls.paths[i].type_name == type) {
        it.found = it.count = true;
        it.path = i;
        return it;
      }
    }
    return it;
  }
  if (HasWildcard(name)) return it;
  for (size_t i = 0; i < cls.paths.size(); ++i) {
    Reader r;
    if (cls.paths[i].find && cls.paths[i].find(name, &r)) {
      it.found = true;
      it.path = i;
      it.read = std::move(r);
      return it;
    }
  }
  return it;
}

// The value text of an item for one object: one value per record reached,
// separated by commas; a record that gives no value adds neither a value
// nor a comma.
std::string GetItemValue(const InfoClass& cls, const Item& it, const void* obj) {
  if (it.path == 0) {
    if (it.count) return "1";
    std::string value = it.read(obj);
    return value == NoValue() ? std::string() : value;
  }
  const Path& p = cls.paths[it.path];
  std::string out;
  size_t n = 0;
  if (p.related) {
    p.related(obj, [&](const void* rec) {
      if (it.count) {
        ++n;
        return true;
      }
      std::string value = it.read(rec);
      if (value == NoValue()) return true;
      if (n++) out += ',';
      out += value;
      return true;
    });
  }
  return it.count ? std::to_string(n) : out;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> SplitItems(const std::string& itmlst) {
  std::vector<std::string> out;
  if (itmlst.empty()) return out;
  size_t start = 0;
  for (size_t comma; (comma = itmlst.find(',', start)) != std::string::npos; start = comma + 1)
    out.push_back(itmlst.substr(start, comma - start));
  out.push_back(itmlst.substr(start));
  return out;
}

// --- Fields read through a registered description ----------------------------

struct FoundField {
  bool found = false;
  int kind = 0;
  std::string type_text;
  uint32_t count = 0;
  uintptr_t offset = 0;
};

void MatchFieldProc(const char*, int kind, const char* type_text, uint32_t count, uintptr_t* adr, void* context) {
  auto* f = static_cast<FoundField*>(context);
  if (f->found) {
    // A later object field of the same name is stepped over by the walk.
    return;
  }
  f->found = true;
  f->kind = kind;
  f->type_text = type_text ? type_text : "";
  f->count = count;
  f->offset = *adr;
}

std::map<std::string, std::string>& LiveLayouts() {
  static std::map<std::string, std::string> layouts;
  return layouts;
}

std::map<std::string, std::vector<Place>>& PlacesOfTypes() {
  static std::map<std::string, std::vector<Place>> places;
  return places;
}

// What the records of a type hold as described: their first fields, up to
// `bound`, at the description's places, and further fields at places of
// their own.
struct Live {
  bool prefix = false;
  uintptr_t bound = 0;
  const std::vector<Place>* places = nullptr;
  const Place* Find(const std::string& name) const {
    if (!places) return nullptr;
    for (const Place& p : *places)
      if (p.name == name) return &p;
    return nullptr;
  }
};

// What the records of `dtype` hold as described; false when nothing.
bool LiveOf(int dtype, Live* live) {
  *live = Live();
  const char* name = dtype >= 0 ? ddc_typename_from_dtype(dtype) : nullptr;
  if (!name) return false;
  auto places = PlacesOfTypes().find(name);
  if (places != PlacesOfTypes().end()) live->places = &places->second;
  auto it = LiveLayouts().find(name);
  if (it != LiveLayouts().end()) {
    if (it->second.empty()) {
      live->prefix = true;
      live->bound = UINTPTR_MAX;
    } else {
      FoundField f;
      uintptr_t adr = 0;
      ddc_find_fields(ddc_dtype_to_dsdef(dtype), &adr, it->second.c_str(), MatchFieldProc, &f);
      live->prefix = f.found;
      live->bound = f.offset;
    }
  }
  return live->prefix || live->places;
}

// The size of a field in its description's layout on this host.
uint32_t DescribedSize(const FoundField& f) {
  ddc_internal::Field d;
  d.kind = f.kind;
  d.count = f.count;
  d.type_text = f.type_text;
  return ddc_internal::FieldSize(d);
}

// A member of `size` bytes holds the field: it has the field's size, or
// it holds a single boolean or unsigned value in fewer bytes.
bool Holds(const FoundField& f, size_t size) {
  const uint32_t want = DescribedSize(f);
  if (size == want) return true;
  if (size > want || f.count != 1 || (size != 1 && size != 2 && size != 4)) return false;
  switch (f.kind) {
    case DDC_B: case DDC_UB: case DDC_UW: case DDC_UL: case DDC_UQ: case DDC_E:
      return true;
    default:
      return false;
  }
}

// The value of a field held in `held` bytes at `at` (0: as described), in
// the field's own size: widened into `tmp` when the member is narrower.
const uint8_t* Widened(const uint8_t* at, size_t held, uint32_t want, uint8_t (&tmp)[8]) {
  if (held == 0 || held == want) return at;
  uint64_t v = 0;
  switch (held) {
    case 1: v = at[0]; break;
    case 2: { uint16_t x; std::memcpy(&x, at, 2); v = x; break; }
    default: { uint32_t x; std::memcpy(&x, at, 4); v = x; break; }
  }
  switch (want) {
    case 1: tmp[0] = static_cast<uint8_t>(v); break;
    case 2: { const uint16_t x = static_cast<uint16_t>(v); std::memcpy(tmp, &x, 2); break; }
    case 4: { const uint32_t x = static_cast<uint32_t>(v); std::memcpy(tmp, &x, 4); break; }
    default: std::memcpy(tmp, &v, 8); break;
  }
  return tmp;
}

// Finds `item` ("field", "struct.field", "pointer.field", "bits.bit") in
// the description of `dtype`: the places of the pointers to follow (at most
// three) and of the field in the last record they lead to. A field of a
// record itself is read where the record holds it: at the description's
// place within the record's described first fields, or at a place the
// record's owner told.
bool FindDescribed(int dtype, const std::string& item, Reader* out) {
  Live live;
  if (!LiveOf(dtype, &live)) return false;
  std::vector<uintptr_t> pointers;
  std::string rest = item;
  uintptr_t base = 0;
  bool top = true;  // a field of the record itself, not of a structure in it
  // The end of the structure being walked: a field of it lies within it.
  uintptr_t limit = UINTPTR_MAX;
  for (int level = 0; level < 8 && dtype >= 0; ++level) {
    const size_t dot = rest.find('.');
    const std::string head = rest.substr(0, dot);
    const std::string tail = dot == std::string::npos ? "" : rest.substr(dot + 1);
    FoundField f;
    uintptr_t adr = base;
    ddc_find_fields(ddc_dtype_to_dsdef(dtype), &adr, head.c_str(), MatchFieldProc, &f);
    if (!f.found) return false;
    size_t held = 0;  // the member's size, when it has a place of its own
    if (top) {
      if (const Place* place = live.Find(head)) {
        if (!Holds(f, place->size)) return false;
        f.offset = place->offset;
        held = place->size;
      } else if (!live.prefix || f.offset > live.bound) {
        return false;
      }
    } else if (f.offset + DescribedSize(f) > limit) {
      return false;
    }
    if (f.kind == DDC_O && !tail.empty()) {
      dtype = ddc_find_dtype(f.type_text.c_str());
      base = f.offset;
      limit = f.offset + DescribedSize(f);
      rest = tail;
      top = false;
      continue;
    }
    if (f.kind == DDC_PTR && !tail.empty()) {
      dtype = ddc_find_dtype(f.type_text.c_str());
      if (pointers.size() == 3 || !LiveOf(dtype, &live)) return false;
      pointers.push_back(f.offset);
      base = 0;
      limit = UINTPTR_MAX;
      rest = tail;
      top = true;
      continue;
    }
    // The record that the pointers lead to, or null.
    auto record = [pointers](const void* rec) {
      const uint8_t* p = static_cast<const uint8_t*>(rec);
      for (uintptr_t at : pointers) {
        if (!p) break;
        const void* next;
        std::memcpy(&next, p + at, sizeof next);
        p = static_cast<const uint8_t*>(next);
      }
      return p;
    };
    if (f.kind == DDC_FL && !tail.empty()) {
      const int bit = ddc_bit_nr_from_name(f.type_text.c_str(), tail.c_str(), f.count);
      if (bit < 0) return false;
      const uintptr_t off = f.offset;
      *out = [bit, off, record](const void* rec) -> std::string {
        const uint8_t* p = record(rec);
        if (!p) return NoValue();
        return ddc_boolean_from_bit_nr(bit, p + off) ? "yes" : "no";
      };
      return true;
    }
    // A structure of one field (a state that holds an enumeration) reads
    // as that field; a type without a description (a channel, flags) as
    // the type registry writes it.
    if (f.kind == DDC_O && tail.empty() && ddc_find_dtype(f.type_text.c_str()) >= 0) {
      const int inner = ddc_find_dtype(f.type_text.c_str());
      std::vector<std::string> names;
      uintptr_t at = 0;
      ddc_find_fields(
          inner >= 0 ? ddc_dtype_to_dsdef(inner) : nullptr, &at, "*",
          [](const char* name, int, const char*, uint32_t, uintptr_t*, void* ctx) {
            static_cast<std::vector<std::string>*>(ctx)->push_back(name);
          },
          &names);
      if (names.size() != 1) return false;
      dtype = inner;
      base = f.offset;
      limit = f.offset + DescribedSize(f);
      rest = names.front();
      top = false;
      continue;
    }
    if (!tail.empty() || f.kind == DDC_PTR || f.kind == DDC_STR || f.kind == DDC_FN) return false;
    const FoundField field = f;
    const uint32_t want = DescribedSize(f);
    *out = [field, held, want, record](const void* rec) -> std::string {
      const uint8_t* p = record(rec);
      if (!p) return NoValue();
      uint8_t tmp[8] = {};
      char buf[2048];
      ddc_convert_2_text(field.type_text.c_str(), field.kind, field.count, Widened(p + field.offset, held, want, tmp),
                         buf, sizeof buf);
      return buf;
    };
    return true;
  }
  return false;
}

}  // namespace

// A value text no conversion gives: conversions write texts that a NUL ends.
const std::string& NoValue() {
  static const std::string none(1, '\0');
  return none;
}

std::map<std::string, std::vector<Path>>& AddedPaths() {
  static std::map<std::string, std::vector<Path>> added;
  return added;
}

void RegisterClass(InfoClass cls) {
  std::string name = cls.name;
  auto added = AddedPaths().find(name);
  if (added != AddedPaths().end()) cls.paths.insert(cls.paths.end(), added->second.begin(), added->second.end());
  Classes()[name] = std::move(cls);
}

void AddPath(const std::string& class_name, Path path) {
  auto it = Classes().find(class_name);
  if (it != Classes().end()) it->second.paths.push_back(path);
  AddedPaths()[class_name].push_back(std::move(path));
}

const InfoClass* FindClass(const std::string& name) {
  auto it = Classes().find(name);
  return it == Classes().end() ? nullptr : &it->second;
}

Path TablePath(const std::string& type_name, std::vector<Field> fields) {
  auto table = std::make_shared<std::vector<Field>>(std::move(fields));
  Path p;
  p.type_name = type_name;
  p.find = [table](const std::string& item, Reader* out) {
    for (const Field& f : *table) {
      if (f.name == item) {
        *out = f.read;
        return true;
      }
    }
    return false;
  };
  p.field_names = [table] {
    std::vector<std::string> names;
    for (const Field& f : *table) names.push_back(f.name);
    return names;
  };
  return p;
}

void LiveLayout(const std::string& type_name, const std::string& last_field) {
  LiveLayouts()[type_name] = last_field;
}

void LivePlaces(const std::string& type_name, std::vector<Place> places) {
  PlacesOfTypes()[type_name] = std::move(places);
}

std::vector<std::string> UnreadPlaces(const std::string& type_name) {
  std::vector<std::string> unread;
  auto it = PlacesOfTypes().find(type_name);
  if (it == PlacesOfTypes().end()) return unread;
  const char* dsdef = ddc_dtype_to_dsdef(ddc_find_dtype(type_name.c_str()));
  for (const Place& p : it->second) {
    FoundField f;
    uintptr_t adr = 0;
    ddc_find_fields(dsdef, &adr, p.name.c_str(), MatchFieldProc, &f);
    if (!f.found || !Holds(f, p.size)) unread.push_back(p.name);
  }
  return unread;
}

long DescribedOffset(const std::string& type_name, const std::string& field) {
  FoundField f;
  uintptr_t adr = 0;
  ddc_find_fields(ddc_dtype_to_dsdef(ddc_find_dtype(type_name.c_str())), &adr, field.c_str(), MatchFieldProc, &f);
  return f.found ? static_cast<long>(f.offset) : -1;
}

Path DescribedTablePath(const std::string& type_name, std::vector<Field> fields,
                        std::function<const void*(const void*)> record) {
  Path p = TablePath(type_name, std::move(fields));
  const auto table = p.find;
  p.find = [table, type_name, record](const std::string& item, Reader* out) {
    if (table(item, out)) return true;
    Reader r;
    if (!FindDescribed(ddc_find_dtype(type_name.c_str()), item, &r)) return false;
    *out = record ? Reader([r, record](const void* obj) { return r(record(obj)); }) : r;
    return true;
  };
  return p;
}

Path DescribedPath(const std::string& type_name) {
  // A type whose owner said nothing else is held wholly as described.
  LiveLayouts().try_emplace(type_name, "");
  Path p;
  p.type_name = type_name;
  p.find = [type_name](const std::string& item, Reader* out) {
    return FindDescribed(ddc_find_dtype(type_name.c_str()), item, out);
  };
  p.field_names = [type_name] {
    std::vector<std::string> names;
    uintptr_t adr = 0;
    ddc_find_fields(
        ddc_dtype_to_dsdef(ddc_find_dtype(type_name.c_str())), &adr, "*",
        [](const char* name, int kind, const char*, uint32_t, uintptr_t*, void* ctx) {
          if (kind != DDC_O) static_cast<std::vector<std::string>*>(ctx)->push_back(name);
        },
        &names);
    return names;
  };
  return p;
}

namespace {

// Whether an object is selected (check_for_selval_match), in `selected`;
// QBX_STS_INVSELITM when the value of the selection item does not fit an
// answer's area.
qbx_status_t CheckForSelvalMatch(const InfoClass& cls, const Item& sel, const std::string& pattern, const void* obj,
                                 bool* selected) {
  std::string value = GetItemValue(cls, sel, obj);
  if (value.size() >= API_INFO_DATA_LEN) return QBX_STS_INVSELITM;
  if (cls.fold_case) value = Upper(value.substr(0, kSelectionCut));
  *selected = utl_str_match_wild(value.c_str(), pattern.c_str()) != 0;
  return QBX_STS_OK;
}

// One object of the walk (get_for_one_header): unless the selection (when
// there is one) skips it, the values of the items, each ended by a NUL, go
// out as its answer. A failure ends the walk.
qbx_status_t GetForOneHeader(const InfoClass& cls, const Item* sel, const std::string& pattern,
                             const std::vector<Item>& items, const void* obj,
                             const std::function<qbx_status_t(const std::string& data)>& send) {
  if (sel) {
    bool selected = false;
    const qbx_status_t sts = CheckForSelvalMatch(cls, *sel, pattern, obj, &selected);
    if (QBX_STATUS_FAILED(sts) || !selected) return sts;
  }
  std::string data;
  for (const Item& it : items) {
    const std::string value = GetItemValue(cls, it, obj);
    // A value may not end the data area early: its NULs become blanks.
    const size_t at = data.size();
    if (at + value.size() + 1 > API_INFO_DATA_LEN) return QBX_STS_TOOMUCDAT;
    data += value;
    for (size_t i = at; i < data.size(); ++i)
      if (data[i] == '\0') data[i] = ' ';
    data += '\0';
  }
  return send(data);
}

}  // namespace

qbx_status_t Answer(const std::string& clanam, const std::string& selitm, const std::string& selval,
                    const std::string& itmlst, const std::function<qbx_status_t(const std::string& data)>& send) {
  ERR_TRACE(env_sbs_api, "api_cb_app2acp_request_info: clanam=%s selitm=%s selval=%s", clanam.c_str(),
            selitm.c_str(), selval.c_str());
  const InfoClass* cls = FindClass(clanam);
  if (!cls || !cls->objects) return QBX_STS_CLASSREQ;
  // An item that is no field reads as its name between question marks, for
  // the selection as for an answer.
  auto unknown = [](const std::string& name) {
    Item it;
    it.found = true;
    it.path = 0;
    const std::string text = "?" + name + "?";
    it.read = [text](const void*) { return text; };
    return it;
  };
  Item sel;
  if (!selitm.empty()) {
    sel = GetItemFieldInfo(*cls, selitm);
    if (!sel.found) {
      ERR_TRACE(env_sbs_api, "get_item_field_info: couldn't find field %s", selitm.c_str());
      sel = unknown(selitm);
    }
  }
  std::string pattern = selval;
  if (cls->fold_case) pattern = Upper(pattern.substr(0, kSelectionCut));
  std::vector<Item> items;
  for (const std::string& name : SplitItems(itmlst)) {
    Item it = GetItemFieldInfo(*cls, name);
    if (!it.found) {
      ERR_TRACE(env_sbs_api, "get_item_field_info: couldn't find field %s", name.c_str());
      it = unknown(name);
    }
    items.push_back(std::move(it));
  }
  qbx_status_t status = QBX_STS_OK;
  cls->objects([&](const void* obj) {
    status = GetForOneHeader(*cls, selitm.empty() ? nullptr : &sel, pattern, items, obj, send);
    return !QBX_STATUS_FAILED(status);
  });
  return status;
}

std::vector<std::string> CounterNames(const std::string& clanam) {
  const InfoClass* cls = FindClass(clanam);
  if (!cls || cls->counters_path >= cls->paths.size() || !cls->paths[cls->counters_path].field_names) return {};
  return cls->paths[cls->counters_path].field_names();
}

}  // namespace api_info

extern "C" {

const char* api_info_class_to_name(int infcla) {
  knl_assert(infcla >= 0 && infcla < API_INFCLA_END, "infcla < api_infcla_end", __FILE__, __LINE__);
  return api_info::kClassNames[infcla];
}

int api_name_to_info_class(const char* clanam) {
  if (!clanam) return API_INFCLA_END;
  for (int i = 0; i < API_INFCLA_END; ++i)
    if (std::strcmp(clanam, api_info::kClassNames[i]) == 0) return i;
  return API_INFCLA_END;
}

int api_valid_item_name(const char* clanam, const char* itmnam) {
  if (!clanam || !itmnam) return 0;
  const api_info::InfoClass* cls = api_info::FindClass(clanam);
  return cls && api_info::GetItemFieldInfo(*cls, itmnam).found ? 1 : 0;
}

}  // extern "C"

extern "C" void api_info_first_call(void) {
  // The node's counters: one object, the counter block of this process
  // (the engine's own when the engine answers).
  api_info::InfoClass qbx;
  qbx.name = "qbx";
  qbx.name_field = "acp_wakeups";
  qbx.objects = [](const api_info::Visit& visit) { visit(&env_node_counters); };
  qbx.paths.push_back(api_info::DescribedPath("env_node_counters_t"));
  api_info::RegisterClass(std::move(qbx));
}
