// Link messages: building, sealing, checking and walking.
#include "router/lib/netcfg/nio_msg.h"

#include <cstring>

#include "router/lib/netcfg/ncf_msgs.h"
#include "router/lib/netcfg/wire_bytes.h"

namespace {

using ncf_wire::Get16;
using ncf_wire::Get32;
using ncf_wire::GetNet32;
using ncf_wire::Put16;
using ncf_wire::Put32;

uint32_t HdrLen(int older) { return older ? NIO_HDRV2_LEN : NIO_HDRV3_LEN; }
uint32_t PfxLen(int older) { return older ? 2u : 4u; }

void SetMsgLen(nio_nwb_t* b, int older, uint32_t v) {
  if (older)
    Put16(b->bytes + 2, v);
  else
    Put32(b->bytes + 4, v);
}
void SetPackets(nio_nwb_t* b, int older, uint32_t v) {
  if (older)
    b->bytes[6] = static_cast<uint8_t>(v);
  else
    Put32(b->bytes + 8, v);
}

// Where the next packet's prefix goes.
uint64_t PrefixAt(uint64_t msg_len, int older) { return older ? msg_len : (msg_len + 3) & ~uint64_t{3}; }

uint32_t PacketSize(const uint8_t* p, int older, int big) {
  if (!older) return GetNet32(p);
  uint32_t v = Get16(p);
  return big ? ncf_wire::Swap16(v) : v;
}

}  // namespace

extern "C" {

uint8_t nio_lrc(const void* msgp, uint32_t msglen) {
  const uint8_t* p = static_cast<const uint8_t*>(msgp);
  unsigned sum = 0;
  for (uint32_t i = 0; i < msglen; ++i) sum += p[i];
  return static_cast<uint8_t>(0u - sum);
}

void nio_msg_init(nio_nwb_t* b, int older) {
  std::memset(b->bytes, 0, NIO_HDRV3_LEN);
  b->bytes[1] = static_cast<uint8_t>(HdrLen(older));
  SetMsgLen(b, older, HdrLen(older));
  SetPackets(b, older, 0);
}

uint32_t nio_msg_len(const nio_nwb_t* b, int older) { return older ? Get16(b->bytes + 2) : Get32(b->bytes + 4); }

uint32_t nio_msg_packets(const nio_nwb_t* b, int older) { return older ? b->bytes[6] : Get32(b->bytes + 8); }

int nio_msg_fits(const nio_nwb_t* b, int older, uint32_t pktlen) {
  if (nio_msg_packets(b, older) >= NIO_MAX_PACKETS) return 0;
  return PrefixAt(nio_msg_len(b, older), older) + PfxLen(older) + pktlen <= NIO_PACKET_LIMIT;
}

uint32_t nio_msg_add_packet(nio_nwb_t* b, int older, int big, const nio_split_pkt_dx_t* dx, uint32_t pktlen) {
  uint32_t len = nio_msg_len(b, older);
  uint32_t at = static_cast<uint32_t>(PrefixAt(len, older));
  uint32_t pad = at - len;
  std::memset(b->bytes + len, 0, pad);
  if (older) {
    uint32_t v = big ? ncf_wire::Swap16(pktlen) : pktlen;
    Put16(b->bytes + at, v);
  } else {
    ncf_wire::PutNet32(b->bytes + at, pktlen);
  }
  uint8_t* data = b->bytes + at + PfxLen(older);
  for (const nio_split_pkt_dx_t* d = dx; d && d->ptr; ++d) {
    std::memcpy(data, d->ptr, d->len);
    data += d->len;
  }
  uint32_t packets = nio_msg_packets(b, older);
  uint32_t added = pad + PfxLen(older) + pktlen;
  SetMsgLen(b, older, len + added);
  SetPackets(b, older, packets + 1);
  return packets == 0 ? added + HdrLen(older) : added;
}

uint32_t nio_msg_seal(nio_nwb_t* b, int older, uint8_t xsq, uint8_t rsq, int chksum) {
  uint32_t len = nio_msg_len(b, older);
  b->bytes[older ? 4 : 2] = xsq;
  b->bytes[older ? 5 : 3] = rsq;
  b->bytes[0] = 0;
  if (!chksum) {
    b->bytes[0] = NIO_NO_LRC;
    return len;
  }
  uint8_t lrc = nio_lrc(b->bytes, len);
  b->bytes[0] = lrc;
  if (older) return len;
  b->bytes[len] = lrc;
  return len + 1;
}

qbx_status_t nio_msg_check(uint8_t* data, uint32_t len, int older, int big, int self, nio_in_msg_t* in,
                           nio_rx_note_t* note) {
  *in = nio_in_msg_t{};
  *note = nio_rx_note_t{};
  in->older = older;
  in->big = big;
  in->msg = data;
  if (older && len == 4) {
    note->v2_interrupt = 1;
    return QBX_STS_OK;
  }
  uint32_t hlen = HdrLen(older);
  if (!data || len < hlen) {
    note->too_short = hlen - (data ? len : 0);
    return NIO_E_LEN;
  }
  uint32_t msg_len = older ? Get16(data + 2) : Get32(data + 4);
  uint32_t packets = older ? data[6] : Get32(data + 8);
  if (data[1] != hlen || msg_len < hlen || packets > NIO_MAX_PACKETS) return NIO_E_LEN;
  if (len < msg_len) {
    note->too_short = msg_len - len;
    return NIO_E_LEN;
  }
  if (static_cast<uint64_t>(len) > static_cast<uint64_t>(msg_len) + 1) note->too_long = len - msg_len - 1;
  if (!self) {
    uint8_t first = data[0];
    data[0] = 0;
    if (first == NIO_NO_LRC && len != msg_len + 1) {
      note->lrc_undone = 1;
    } else if (first == NIO_NO_LRC) {
      note->lrc_trailer = 1;
      if (data[msg_len] != nio_lrc(data, msg_len)) return QBX_STS_LRCERROR;
    } else {
      note->lrc_header = 1;
      if (first != nio_lrc(data, msg_len)) return QBX_STS_LRCERROR;
    }
  }
  // Every prefix and every packet lies inside the message, and the last
  // packet ends where the message does.
  uint64_t pos = hlen;
  for (uint32_t i = 0; i < packets; ++i) {
    pos = PrefixAt(pos, older);
    if (pos + PfxLen(older) > msg_len) return NIO_E_LEN;
    uint32_t size = PacketSize(data + pos, older, big);
    pos += PfxLen(older) + static_cast<uint64_t>(size);
    if (pos > msg_len) return NIO_E_LEN;
  }
  if (pos != msg_len) return NIO_E_LEN;
  in->msg_len = msg_len;
  in->hdr_len = hlen;
  in->pckt_cnt = packets;
  in->xsq_nr = data[older ? 4 : 2];
  in->rsq_nr = data[older ? 5 : 3];
  return QBX_STS_OK;
}

void nio_walk_message(const nio_in_msg_t* in, nio_pckt_rtn_t rtn, void* param) {
  uint64_t pos = in->hdr_len;
  for (uint32_t i = 0; i < in->pckt_cnt; ++i) {
    pos = PrefixAt(pos, in->older);
    uint32_t size = PacketSize(in->msg + pos, in->older, in->big);
    pos += PfxLen(in->older);
    rtn(param, in->msg + pos, size);
    pos += size;
  }
}

}  // extern "C"
