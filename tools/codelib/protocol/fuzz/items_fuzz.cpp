// Decodes arbitrary bytes as the items of a reply packet, as a record would
// be made from them, and encodes the record's name back as a request item.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tools/codelib/protocol/items.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace codelib;
  if (size > kPacketDataMax) return 0;  // a packet carries no more
  CItemList records(0);
  if (DecodeReply(data, static_cast<int>(size), &records)) {
    if (records.count() != 1) std::abort();
    auto* rec = static_cast<ResultRecord*>(records.head());
    CItemList request(kListItems);
    if (BuildRequest(&request, {TextItem(0x1005, rec->name), TextItem(0x100A, rec->generation)})) {
      unsigned char out[kPacketDataMax];
      int n = EncodeItems(request, out);
      if (n > kPacketDataMax) std::abort();
    }
  }
  return 0;
}
