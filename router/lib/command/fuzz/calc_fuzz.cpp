// Monitor expressions typed by the operator or read from definition files:
// each input is compiled and, when it compiles, evaluated as a number and
// as a text. No input may end the process.
#include <cstddef>
#include <cstdint>
#include <string>

#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_monitor.h"
#include "router/lib/kernel/env.h"

namespace {
void Quiet(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool inited = (env_all_first_calls(), cif_set_line_sink(Quiet), true);
  (void)inited;
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();
  set_error_code(QBX_STS_OK);
  cifsample_clear_sample_list();
  _calculation_type calc = cifcalc_compiled_calculation(text.c_str());
  if (!was_there_an_error()) {
    cifcalc_num_calc_result(&calc);
    cifcalc_str_calc_result(&calc);
  }
  return 0;
}
