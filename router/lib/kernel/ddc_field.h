// Parsing of one field of a description string, shared by the type registry
// and the marshalling.
#pragma once

#include <cstdint>
#include <string>

namespace ddc_internal {

struct Field {
  int kind = 0;
  uint32_t count = 1;
  std::string type_text;
  std::string name;
};

// Parses the field that starts after a percent sign; returns where the next
// field (its percent sign) or the end of the text is.
const char* ParseField(const char* p, Field* f);
// Host size of one element, of the whole field, and the field's alignment.
uint32_t ElementSize(const Field& f);
uint32_t FieldSize(const Field& f);
uint32_t FieldAlignment(const Field& f);
uintptr_t Pad(uintptr_t pos, uint32_t align);

}  // namespace ddc_internal
