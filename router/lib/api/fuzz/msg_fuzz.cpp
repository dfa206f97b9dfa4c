// What an application sends the engine, and what the engine sends an
// application: the first byte picks the request code (or, above 21, the
// engine's message), the rest is the body. Nothing may read past the body or
// end the process.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "router/lib/api/api_msg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // A copy of exactly the body's size, so that a read past it is caught.
  std::vector<uint8_t> body(data + 1, data + size);
  const uint8_t* p = body.empty() ? nullptr : body.data();
  if (data[0] <= 21) {
    ApiRequest req;
    if (api_decode_request(data[0], p, body.size(), &req)) {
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
