// The interface of a dictionary field object (class DictionaryField of a
// dataset's dictionary library): what the generated clients ask about each
// field while they run. The library exports the in-process server entry
// points at the end of this header; a client makes an object by its class
// name through the loader (design/dictobject/loader.h).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace dictobject {

// The outcome of every member: number 0, or an error number with its
// description (the trace lines of the members it passed through, innermost
// first).
struct Status {
  std::int32_t number = 0;
  std::string description;
  bool ok() const { return number == 0; }
};

// Errors of the class: a column or a table that it does not know.
inline constexpr std::int32_t kUnknownColumn = static_cast<std::int32_t>(0x800403EF);
inline constexpr std::int32_t kUnknownTable = static_cast<std::int32_t>(0x800403F2);
// Errors of the platform that the members pass on.
inline constexpr std::int32_t kInvalidCall = 5;
inline constexpr std::int32_t kOverflow = 6;
inline constexpr std::int32_t kSubscript = 9;
inline constexpr std::int32_t kTypeMismatch = 13;
inline constexpr std::int32_t kDuplicateKey = 457;

// An element of the property array: empty, a flag or a text.
using Variant = std::variant<std::monostate, bool, std::string>;

// The caller's two-dimensional array: cells[i][j] with i from 0 to the first
// bound and j from 0 to the second; an array without rows has no second
// dimension.
struct PropertyArray {
  std::vector<std::vector<Variant>> cells;
};

// One field of the client's field collection.
class Field {
 public:
  virtual ~Field() = default;
  virtual std::string FormData() const = 0;
  virtual std::string DataType() const = 0;
};

// The client's field collection, keyed by table + "_" + column (keys
// compared without regard to case); nullptr for a key it does not hold.
class FieldCollection {
 public:
  virtual ~FieldCollection() = default;
  virtual const Field* Item(const std::string& key) const = 0;
};

// Anything with an Add method for an item under a key: a status other than
// 0 refuses the item (as a collection refuses a key it already holds).
class ListTarget {
 public:
  virtual ~ListTarget() = default;
  virtual Status Add(const std::string& item, const std::string& key) = 0;
};

class DictionaryField {
 public:
  virtual Status GetDictionaryProp(const std::string& table, const std::string& column, PropertyArray& array) = 0;
  virtual Status InitPropertyArray(PropertyArray& array) = 0;
  virtual Status ValidateField(const std::string& table, const std::string& column, const FieldCollection& fields,
                               bool& check_ok) = 0;
  virtual Status GetListOfValues(const std::string& list, ListTarget& values) = 0;
  virtual Status ChkDeleteOk(const std::string& table, const FieldCollection& fields, bool& check_ok) = 0;
  virtual Status CheckDatatype(const std::string& table, const std::string& column, const FieldCollection& fields,
                               bool& check_ok) = 0;
  virtual Status ClassInitErrDescr(std::string& text) = 0;
  virtual Status ClassInitError(std::int32_t& number) = 0;
  virtual Status GetUserLanguage(std::string& code) = 0;
  virtual Status SetUserLanguage(const std::string& code) = 0;
  virtual Status GetCommonText(const std::string& item, std::string& text) = 0;
  // Gives the caller's reference back; the object goes with the last one.
  virtual void Release() = 0;

 protected:
  virtual ~DictionaryField() = default;
};

}  // namespace dictobject

// The in-process server entry points of a dictionary library. Each returns 0
// on success.
extern "C" {
// Writes the class, its ProgID and its type library into the registry.
long DllRegisterServer();
long DllUnregisterServer();
// A new object of the class `clsid` (text form with braces).
long DllGetClassObject(const char* clsid, dictobject::DictionaryField** object);
// 0 when no object of the library is alive.
long DllCanUnloadNow();
}
