// The command server's answer to a monitor sample request: the objects of
// the class asked for, each as its name and the requested items as texts.
// The node class is answered from this process's node counter record; the
// other classes come from the engine's information requests, which this
// runtime does not offer yet, and return no objects.
#include <cstdio>
#include <cstring>
#include <string>

#include "router/lib/command/cif_internal.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"

namespace {

struct ItemValue {
  const std::string* item;
  std::string text;
  bool found;
};

std::string CounterText(const std::string& item) {
  int dtype = ddc_find_dtype("env_node_counters_t");
  ItemValue v{&item, "", false};
  if (dtype < 0) return "";
  uintptr_t adr = reinterpret_cast<uintptr_t>(&env_node_counters);
  ddc_find_fields(
      ddc_dtype_to_dsdef(dtype), &adr, item.c_str(),
      [](const char* name, int kind, const char* type_text, uint32_t count, uintptr_t* a, void* ctx) {
        auto* p = static_cast<ItemValue*>(ctx);
        if (p->found || *p->item != name || kind == 11) return;
        char buf[512] = "";
        ddc_convert_2_text(type_text, kind, count, reinterpret_cast<void*>(*a), buf, sizeof buf);
        p->text = buf;
        p->found = true;
      },
      &v);
  return v.text;
}

}  // namespace

extern "C" {

void cifsample_get_sample(cif_cmd_req_t* reqp) {
  std::string text(reqp->command, strnlen(reqp->command, CIF_CMD_MAX));
  size_t c1 = text.find(',');
  size_t c2 = c1 == std::string::npos ? std::string::npos : text.find(',', c1 + 1);
  if (c2 == std::string::npos) return;
  std::string cls = text.substr(0, c1);
  std::string items = text.substr(c2 + 1);
  if (!items.empty() && items.back() == ',') items.pop_back();
  if (cls != "qbx") return;
  std::string data = cls + '\0' + cifutil_our_node_name() + '\0';
  size_t at = 0;
  // The first item is the selector "$name", answered by the name above.
  bool first = true;
  while (at <= items.size()) {
    size_t comma = items.find(',', at);
    std::string item = items.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (!first || item != "$name") data += CounterText(item) + '\0';
    first = false;
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  cifcomserv_send_sample_reply(reqp, data.data(), data.size());
}

}  // extern "C"
