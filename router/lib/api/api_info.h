// Information requests: the classes of the engine's live objects that an
// information request may name, registered by the subsystems that own the
// objects, and the engine's answer to a request.
//
// A class has a list of paths. The first path yields the objects of the
// class; every further path leads from one object to related records whose
// fields may be asked for too. A path knows its fields by name; an item name
// is a field name, "$name" for the class's name field, "#" for the number of
// objects (1), or "#" followed by the type name of a path for the number of
// related records on it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "router/lib/kernel/qbx_status.h"

#define API_INFO_DATA_LEN 64000u
#define API_INFCLA_END 12

namespace api_info {

// Reads one field of a record as text; NoValue() when the record gives no
// value (a pointer on the way to the field is null).
using Reader = std::function<std::string(const void* rec)>;
const std::string& NoValue();
// Visits records; a false return stops the walk.
using Visit = std::function<bool(const void* rec)>;

struct Field {
  std::string name;
  Reader read;
};

struct Path {
  std::string type_name;  // the last record type of the path
  // The records the path leads to from an object (unused for the first path).
  std::function<void(const void* obj, const Visit& visit)> related;
  // Finds the reader of a field by its (possibly dotted) name.
  std::function<bool(const std::string& item, Reader* out)> find;
  // The names of the plain fields of the path's type (counters).
  std::function<std::vector<std::string>()> field_names;
};

struct InfoClass {
  std::string name;
  std::string name_field;
  // Every object of the class, in order (in the engine only).
  std::function<void(const Visit& visit)> objects;
  std::vector<Path> paths;
  // Upper-case comparison of the selection ("fac" and "lnk").
  bool fold_case = false;
  // The path whose record holds the objects' counters.
  size_t counters_path = 0;
};

// Registers (or replaces) a class; the order of registration does not matter.
void RegisterClass(InfoClass cls);
// Adds a further path to a class that another subsystem registers, before
// or after it does: the class has it behind its own paths.
void AddPath(const std::string& class_name, Path path);
// The registered class of that exact name, or null.
const InfoClass* FindClass(const std::string& name);

// A path from a table of fields.
Path TablePath(const std::string& type_name, std::vector<Field> fields);

// Tells that the engine's records of a registered type hold their first
// fields, up to and including `last_field` (every field when empty), at the
// places their description gives: those fields can be read through the
// description. The owner of the record type vouches for it (a test compares
// the places).
void LiveLayout(const std::string& type_name, const std::string& last_field);
// Where the engine's records of a registered type hold fields of its
// description at places of their own (a record in the engine's own order):
// the member of the field's name, its offset and its size. The member holds
// the field as the description gives it (a nested structure as its own
// description gives it, a record pointer to a record of the described
// type); a boolean or unsigned field may be held in fewer bytes.
struct Place {
  std::string name;
  size_t offset;
  size_t size;
};
template <typename T>
const T& PlaceProbe() {
  static const T probe{};
  return probe;
}
template <typename T, typename M>
Place PlaceOf(const char* name, M T::*member) {
  const T& r = PlaceProbe<T>();
  return Place{name,
               static_cast<size_t>(reinterpret_cast<const char*>(&(r.*member)) - reinterpret_cast<const char*>(&r)),
               sizeof(M)};
}
#define API_INFO_PLACE(T, member) api_info::PlaceOf<T>(#member, &T::member)
// Tells where the records of a registered type hold those of its fields
// that are not at the places of its description (see LiveLayout).
void LivePlaces(const std::string& type_name, std::vector<Place> places);
// The names of the places told for a type that its description cannot
// read there (a member whose size is not that of the field): empty when
// every place is read (for the owners' checks of their lists).
std::vector<std::string> UnreadPlaces(const std::string& type_name);

// A path over the fields of a registered record type, read through its
// description (nested structures, record pointers and bit names as "a.b"),
// as far as the type's records hold them as described.
Path DescribedPath(const std::string& type_name);
// A path over a table of fields that answers too every other field its
// records hold as described; `record` gives the described record of an
// object (the object itself when empty).
Path DescribedTablePath(const std::string& type_name, std::vector<Field> fields,
                        std::function<const void*(const void*)> record = {});
// The place of a field in a record as its type's description gives it, or
// -1 when the description has no such field (for the owners' checks of
// their records).
long DescribedOffset(const std::string& type_name, const std::string& field);

// Answers a request: calls `send` with the data of each selected object
// (at most API_INFO_DATA_LEN bytes: the items' values, each ended by a NUL)
// and returns the request's final status.
qbx_status_t Answer(const std::string& clanam, const std::string& selitm, const std::string& selval,
                    const std::string& itmlst, const std::function<qbx_status_t(const std::string& data)>& send);

// The names of the counters of a class's objects (the fields of its
// counters' path).
std::vector<std::string> CounterNames(const std::string& clanam);

}  // namespace api_info

extern "C" {
const char* api_info_class_to_name(int infcla);
// The number of a class name; API_INFCLA_END when it is no class.
int api_name_to_info_class(const char* clanam);
// The item names a field of the class.
int api_valid_item_name(const char* clanam, const char* itmnam);
}
