// What an application sends the engine, and what the engine sends an
// application: the first byte picks the request code (or, above 21, the
// engine's message), the rest is the body. Nothing may read past the body or
// end the process.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "router/lib/api/api_info.h"
#include "router/lib/api/api_msg.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/rdm.h"

extern "C" void api_info_first_call(void);

namespace {

// A record in its owner's order whose described fields are told by their
// places: a narrower boolean, a pointer to the next record (a ring, so
// that every level of the look-up reaches a record, and the last one's is
// null), bits and a member of another size than its field's.
struct Placed {
  std::string label;
  bool ready = false;
  uint32_t count = 0;
  Placed* next = nullptr;
  uint32_t bits = 0;
  char name[8] = {};
  std::string wide;
};
Placed g_placed[3];

// The classes an engine answers for: the node's counters through their
// description, a class of two objects with related records, and one of
// records read at places of their own.
void RegisterClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  rdm_first_call();
  ddc_first_call();
  static const char* const counters[] = {"%ULacp_wakeups%ULacp_wake_reqs%3FL(a,b,c)bits%8Cname", ""};
  ddc_define_ds("env_node_counters_t", 2, 20, counters);
  api_info_first_call();
  static const std::vector<std::string> names = {"NODEA", "nodeb"};
  api_info::InfoClass c;
  c.name = "lnk";
  c.name_field = "ndb_name";
  c.fold_case = true;
  c.objects = [](const api_info::Visit& visit) {
    for (const std::string& n : names)
      if (!visit(&n)) return;
  };
  c.paths.push_back(api_info::TablePath(
      "ncf_ndb_t", {{"ndb_name", [](const void* p) { return *static_cast<const std::string*>(p); }}}));
  api_info::Path rel = api_info::TablePath(
      "ncf_fac_t", {{"fac_ifn", [](const void* p) { return *static_cast<const std::string*>(p); }}});
  rel.related = [](const void* obj, const api_info::Visit& visit) {
    visit(obj);
    visit(obj);
  };
  c.paths.push_back(rel);
  api_info::RegisterClass(c);

  static const char* const placed[] = {
      "%ULcount%Bready%O(brm_fuzz_placed_t)*next%3FL(a,b,c)bits%8Cname%4Cwide%O(brm_fuzz_placed_t)self", ""};
  ddc_define_ds("brm_fuzz_placed_t", 2101, 64, placed);
  api_info::LivePlaces("brm_fuzz_placed_t",
                       {API_INFO_PLACE(Placed, count), API_INFO_PLACE(Placed, ready), API_INFO_PLACE(Placed, next),
                        API_INFO_PLACE(Placed, bits), API_INFO_PLACE(Placed, name), API_INFO_PLACE(Placed, wide)});
  for (int i = 0; i < 3; ++i) {
    g_placed[i].count = static_cast<uint32_t>(i);
    g_placed[i].ready = i == 1;
    g_placed[i].next = i < 2 ? &g_placed[i + 1] : nullptr;
    g_placed[i].bits = 5;
    std::snprintf(g_placed[i].name, sizeof g_placed[i].name, "p%d", i);
  }
  api_info::InfoClass p;
  p.name = "ksg";
  p.name_field = "name";
  p.objects = [](const api_info::Visit& visit) {
    for (const Placed& r : g_placed)
      if (!visit(&r)) return;
  };
  p.paths.push_back(api_info::DescribedTablePath("brm_fuzz_placed_t", {}));
  api_info::RegisterClass(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // A copy of exactly the body's size, so that a read past it is caught.
  std::vector<uint8_t> body(data + 1, data + size);
  const uint8_t* p = body.empty() ? nullptr : body.data();
  if (data[0] <= 21) {
    ApiRequest req;
    if (api_decode_request(data[0], p, body.size(), &req)) {
      if (data[0] == 18) {
        RegisterClasses();
        api_info::Answer(req.infcla, req.selitm, req.selval, req.items, [](const std::string& answer) {
          return answer.size() <= API_INFO_DATA_LEN ? QBX_STS_OK : QBX_STS_NFW;
        });
      }
      volatile size_t sum = req.facnam.size() + req.chanam.size() + req.access.size() + req.infcla.size() +
                            req.selitm.size() + req.selval.size() + req.items.size();
      (void)sum;
    }
  } else {
    ApiEngineMsg msg;
    if (api_decode_engine_msg(p, body.size(), &msg)) {
      unsigned sum = 0;
      for (uint32_t i = 0; i < msg.msglen; ++i) sum += msg.data[i];
      volatile unsigned keep = sum;
      (void)keep;
    }
  }
  return 0;
}
