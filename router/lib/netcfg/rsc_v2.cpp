// The older forms of the routing messages, for peers of version 19940400
// or lower: only the update mask and the key information have one. An
// older form travels in the byte order of the older peer's processor, with
// the peer's own segment type codes and shorter event masks (user events 0
// to 95, router events 0 to 31).
#include <cstring>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/netcfg/rsc.h"
#include "router/lib/netcfg/wire_bytes.h"

namespace {

constexpr uint32_t kUserMaskV2 = 12, kQbxMaskV2 = 4;

uint32_t Get32(const uint8_t* p, bool big) {
  return big ? ncf_wire::GetNet32(p)
             : static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                   static_cast<uint32_t>(p[3]) << 24;
}
void Put32(uint8_t* p, uint32_t v, bool big) {
  if (big) {
    ncf_wire::PutNet32(p, v);
    return;
  }
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

uint32_t rsc_dtyp_to_v2(uint32_t dtyp, bool* mapped) {
  *mapped = true;
  switch (dtyp) {
    case rsc_dt_ul: return 4;
    case rsc_dt_ub: return 2;
    case rsc_dt_sl: return 8;
    case rsc_dt_sb: return 6;
    case rsc_dt_uw: return 3;
    case rsc_dt_sw: return 7;
    case rsc_dt_c: case 15: return 14;
    case rsc_dt_sq: return 9;
    case rsc_dt_uq: return 5;
    default: *mapped = false; return 4;
  }
}

uint32_t rsc_dtyp_from_v2(uint32_t v2, bool* mapped) {
  *mapped = true;
  switch (v2) {
    case 2: return rsc_dt_ub;
    case 3: return rsc_dt_uw;
    case 4: return rsc_dt_ul;
    case 5: return rsc_dt_uq;
    case 6: return rsc_dt_sb;
    case 7: return rsc_dt_sw;
    case 8: return rsc_dt_sl;
    case 9: return rsc_dt_sq;
    case 14: case 21: return rsc_dt_c;
    default: *mapped = false; return rsc_dt_ul;
  }
}

bool rsc_v2_form_exists(uint32_t type) { return type == RSC_K_UPDMSK || type == RSC_K_KEYINF; }

qbx_status_t rsc_cnv_to_v2(const uint8_t* msg, uint32_t len, bool big, std::vector<uint8_t>* out,
                           uint32_t* unmapped) {
  uint32_t type = 0;
  if (rsc_msg_type(msg, len, &type) != QBX_STS_OK) return QBX_STS_PROTOCOL;
  if (type == RSC_K_UPDMSK) {
    rsc_updmsk_t m;
    if (rsc_get_updmsk(msg, len, &m) != QBX_STS_OK) return QBX_STS_PROTOCOL;
    out->assign(RSC_V2_UPDMSK_FIXED + m.evtnamtab.size(), 0);
    uint8_t* p = out->data();
    Put32(p, type, big);
    Put32(p + 8, m.node, big);
    memcpy(p + 12, m.user_evtnum, kUserMaskV2);
    memcpy(p + 24, m.qbx_evtnum, kQbxMaskV2);
    Put32(p + 28, m.nr_evtnams, big);
    Put32(p + 32, static_cast<uint32_t>(m.evtnamtab.size()), big);
    if (!m.evtnamtab.empty()) memcpy(p + RSC_V2_UPDMSK_FIXED, m.evtnamtab.data(), m.evtnamtab.size());
    return QBX_STS_OK;
  }
  if (type == RSC_K_KEYINF) {
    // The descriptors are copied whatever their type: a type the older
    // form lacks goes as its 4 and is counted.
    if (len < RSC_KEYINF_FIXED) return QBX_STS_PROTOCOL;
    const uint32_t nseg = ncf_wire::GetNet32(msg + 12);
    if (nseg > RSC_MAX_KEYSEGS || len != RSC_KEYINF_FIXED + 16 * nseg) return QBX_STS_PROTOCOL;
    out->assign(RSC_V2_KEYINF_FIXED + 16 * nseg, 0);
    uint8_t* p = out->data();
    Put32(p, type, big);
    Put32(p + 8, ncf_wire::GetNet32(msg + 8), big);
    Put32(p + 12, nseg, big);
    for (uint32_t i = 0; i < nseg; ++i) {
      const uint8_t* s = msg + 16 + 16 * i;  // the descriptors start at offset 16
      uint8_t* d = p + RSC_V2_KEYINF_FIXED + 16 * i;
      uint32_t blid = 0;
      memcpy(&blid, s, 4);  // a tag: in network order as it is in memory
      bool mapped = true;
      Put32(d, blid, big);
      Put32(d + 4, rsc_dtyp_to_v2(ncf_wire::GetNet32(s + 4), &mapped), big);
      Put32(d + 8, ncf_wire::GetNet32(s + 8), big);
      Put32(d + 12, ncf_wire::GetNet32(s + 12), big);
      if (!mapped) ++*unmapped;
    }
    return QBX_STS_OK;
  }
  return QBX_STS_FUNCNOTSUP;
}

qbx_status_t rsc_cnv_from_v2(const uint8_t* msg, uint32_t len, bool big, std::vector<uint8_t>* out,
                             uint32_t* unmapped) {
  if (!msg || len < 8) return QBX_STS_PROTOCOL;
  const uint32_t type = Get32(msg, big);
  if (type == RSC_K_UPDMSK) {
    if (len < RSC_V2_UPDMSK_FIXED) return QBX_STS_PROTOCOL;
    rsc_updmsk_t m;
    m.node = Get32(msg + 8, big);
    memcpy(m.user_evtnum, msg + 12, kUserMaskV2);
    memcpy(m.qbx_evtnum, msg + 24, kQbxMaskV2);
    m.nr_evtnams = Get32(msg + 28, big);
    const uint32_t tablen = Get32(msg + 32, big);
    // The table fills the message, but for the padding of the older
    // record (up to its 40 bytes).
    const uint32_t room = len - RSC_V2_UPDMSK_FIXED;
    if (tablen > room || room - tablen > 4) return QBX_STS_PROTOCOL;
    m.evtnamtab.assign(msg + RSC_V2_UPDMSK_FIXED, msg + RSC_V2_UPDMSK_FIXED + tablen);
    *out = rsc_put_updmsk(m);
    // The current reader checks the kind and the names against the table.
    rsc_updmsk_t check;
    return rsc_get_updmsk(out->data(), static_cast<uint32_t>(out->size()), &check);
  }
  if (type == RSC_K_KEYINF) {
    if (len < RSC_V2_KEYINF_FIXED) return QBX_STS_PROTOCOL;
    rsc_keyinf_t m;
    m.access = Get32(msg + 8, big);
    const uint32_t nseg = Get32(msg + 12, big);
    if (nseg > RSC_MAX_KEYSEGS) return QBX_STS_PROTOCOL;
    const uint32_t room = len - RSC_V2_KEYINF_FIXED;
    if (room < 16 * nseg || room - 16 * nseg > 4) return QBX_STS_PROTOCOL;
    for (uint32_t i = 0; i < nseg; ++i) {
      const uint8_t* d = msg + RSC_V2_KEYINF_FIXED + 16 * i;
      rsc_ksd_t k;
      bool mapped = true;
      k.ksd_blid = Get32(d, big);
      k.ksd_dtyp = rsc_dtyp_from_v2(Get32(d + 4, big), &mapped);
      k.ksd_length = Get32(d + 8, big);
      k.ksd_offset = Get32(d + 12, big);
      if (!mapped) ++*unmapped;
      m.ksd.push_back(k);
    }
    *out = rsc_put_keyinf(m);
    // The current reader checks every descriptor (tag, type and length).
    rsc_keyinf_t check;
    return rsc_get_keyinf(out->data(), static_cast<uint32_t>(out->size()), &check);
  }
  return QBX_STS_FUNCNOTSUP;
}
