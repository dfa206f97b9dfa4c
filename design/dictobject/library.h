// The identity of the library KIVRODY and the count of its live objects.
#pragma once

#include "design/dictobject/dictionary_field.h"

namespace dictobject {

inline constexpr const char* kLibraryName = "KIVRODY";
inline constexpr const char* kProgId = "KIVRODY.DictionaryField";
inline constexpr const char* kClassId = "{8DDF60DA-CC65-11D0-9641-08002BE4FB5C}";
inline constexpr const char* kInterfaceId = "{8DDF60D9-CC65-11D0-9641-08002BE4FB5C}";
inline constexpr const char* kTypeLibId = "{B9D4D413-BD53-11D0-BB1C-0020AF88F95B}";
inline constexpr const char* kTypeLibHelp = "KIVRODY DictionaryField Project";

void LibraryObjectCreated();
void LibraryObjectGone();
DictionaryField* NewKivrodyField();

}  // namespace dictobject
