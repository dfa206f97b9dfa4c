// Makes an object of a dictionary library by its class name (ProgID), as a
// generated client does: the registry names the class identifier and the
// library that serves it; the library is loaded and asked for an object.
#pragma once

#include <memory>
#include <string>

#include "design/dictobject/dictionary_field.h"

namespace dictobject {

struct ReleaseObject {
  void operator()(DictionaryField* object) const {
    if (object != nullptr) object->Release();
  }
};
using DictionaryFieldPtr = std::unique_ptr<DictionaryField, ReleaseObject>;

// The object, or nullptr with `why` set (class not registered, library not
// found or not loadable, library refused the class).
DictionaryFieldPtr CreateDictionaryField(const std::string& prog_id, std::string& why);

// The type library identifier that the registry holds for the class of
// `prog_id`; empty when there is none.
std::string TypeLibIdOf(const std::string& prog_id);

// Registers the library at `path` through its own entry point; false with
// `why` set when it can not be loaded or refuses.
bool RegisterLibrary(const std::string& path, std::string& why);

}  // namespace dictobject
