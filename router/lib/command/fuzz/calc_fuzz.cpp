// Monitor expressions typed by the operator or read from definition files:
// each input is compiled and, when it compiles, evaluated as a number and
// as a text, with the cross reference of the counters it names on. The
// input is also taken as a file name completed from a default (the part
// after the first line end, when there is one). No input may end the
// process.
#include <cstddef>
#include <cstdint>
#include <string>

#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_monitor.h"
#include "router/lib/kernel/env.h"
#include "router/lib/netcfg/netcfg.h"
#include "router/lib/txn/txn.h"

namespace {
void Quiet(const char*) {}

bool Start() {
  env_all_first_calls();
  // The information classes the command program knows.
  ncf_first_call();
  rsc_first_call();
  crm_first_call();
  cif_set_line_sink(Quiet);
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool inited = Start();
  (void)inited;
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();
  set_error_code(QBX_STS_OK);
  cifsample_clear_sample_list();
  cifutil_set_xref(1);
  cifutil_set_xref_file(text.c_str());
  _calculation_type calc = cifcalc_compiled_calculation(text.c_str());
  if (!was_there_an_error()) {
    cifcalc_num_calc_result(&calc);
    cifcalc_str_calc_result(&calc);
  }
  cifutil_used_var_text();
  cifutil_clear_used_var_list();
  size_t nl = text.find('\n');
  std::string given = text.substr(0, nl), fallback = nl == std::string::npos ? "" : text.substr(nl + 1);
  char out[CIF_FILENAME_SIZE], drive[256], path[256], name[256], ext[256] = "";
  cif_expand_filename(out, given.c_str(), fallback.c_str(), drive, path, name, ext);
  split_filename(text.c_str(), drive, path, name, ext);
  return 0;
}
