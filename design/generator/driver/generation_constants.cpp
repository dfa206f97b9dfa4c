#include "design/generator/driver/generation_constants.h"

namespace generator {

namespace {
bool g_zero_next = true;
}  // namespace

int TakeLargeFieldTop() {
  int top = g_zero_next ? 0 : kLargeTopAlternate;
  g_zero_next = !g_zero_next;
  return top;
}

void ResetGenerationConstants() { g_zero_next = true; }

}  // namespace generator
