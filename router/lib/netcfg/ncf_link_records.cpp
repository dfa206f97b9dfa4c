// Link set-up records: writing them, and reading and checking what a peer
// sent before any of it is used.
#include "router/lib/netcfg/ncf_link_records.h"

#include <cstring>

#include "router/lib/kernel/knl_netid.h"
#include "router/lib/netcfg/ncf_msgs.h"
#include "router/lib/netcfg/wire_bytes.h"

namespace {

using ncf_wire::Get16;
using ncf_wire::Get32;
using ncf_wire::Put16;
using ncf_wire::Put32;

// A node id as the sender stored it; the two leading words are swapped when
// the sender's byte order differs from ours.
void GetId(const uint8_t* p, int swap, knl_net_full_id_t* id) {
  std::memcpy(id, p, sizeof *id);
  if (swap) {
    id->size = static_cast<uint16_t>((id->size << 8) | (id->size >> 8));
    id->cpl_flg = static_cast<uint16_t>((id->cpl_flg << 8) | (id->cpl_flg >> 8));
  }
}

bool AllZero(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

bool SameNode(const knl_net_full_id_t* a, const knl_net_full_id_t* b) {
  // A received id is only compared when its entries fit its 80 bytes.
  if (a->size > sizeof a->ids + 2 || b->size > sizeof b->ids + 2) return false;
  return knl_net_compare_ids(a, b) == 0;
}

}  // namespace

extern "C" {

size_t ncf_put_cimsg(const ncf_cimsg_t* m, uint8_t* out) {
  Put16(out, m->ci_bufsiz2);
  Put16(out + 2, m->ci_cputyp);
  Put32(out + 4, m->ci_version);
  out[8] = m->ci_fill;
  return NCF_CIMSG_LEN;
}

size_t ncf_put_ccmsg(const ncf_ccmsg_t* m, uint8_t* out) {
  Put16(out, m->cc_bufsiz2);
  Put16(out + 2, m->cc_cputyp);
  Put32(out + 4, m->cc_version);
  Put32(out + 8, m->cc_bufsiz);
  out[12] = m->cc_attr;
  out[13] = m->cc_arch;
  return NCF_CCMSG_LEN;
}

size_t ncf_put_ccmsgv2(const ncf_ccmsg_t* m, uint8_t* out) {
  Put16(out, m->cc_bufsiz2);
  Put16(out + 2, m->cc_cputyp);
  Put32(out + 4, m->cc_version);
  out[8] = 0;
  return NCF_CCMSGV2_LEN;
}

size_t ncf_put_crmsg(const ncf_crmsg_t* m, uint8_t* out) {
  Put32(out, m->cr_reason);
  out[4] = m->cr_fill;
  return NCF_CRMSG_LEN;
}

// The two identity blocks: the initiator's six bytes and two node ids, the
// acceptor's two node ids.
static_assert(NCF_INITIATOR_BLOCK_LEN == 6 + 2 * sizeof(knl_net_full_id_t), "the initiator's block");
static_assert(NCF_ACCEPTOR_BLOCK_LEN == 2 * sizeof(knl_net_full_id_t), "the acceptor's block");

size_t ncf_put_initiator_block(const ncf_cimsg2_t* m, const knl_net_full_id_t* peer_id,
                               const knl_net_full_id_t* own_id, uint8_t* out) {
  Put32(out, m->ci_bufsiz);
  out[4] = m->ci_attr;
  out[5] = m->ci_arch;
  std::memcpy(out + 6, peer_id, sizeof *peer_id);
  std::memcpy(out + 86, own_id, sizeof *own_id);
  return NCF_INITIATOR_BLOCK_LEN;
}

size_t ncf_put_acceptor_block(const knl_net_full_id_t* known_id, const knl_net_full_id_t* own_id, uint8_t* out) {
  std::memset(out, 0, NCF_ACCEPTOR_BLOCK_LEN);
  if (known_id) std::memcpy(out, known_id, sizeof *known_id);
  if (own_id) std::memcpy(out + 80, own_id, sizeof *own_id);
  return NCF_ACCEPTOR_BLOCK_LEN;
}

qbx_status_t ncf_get_cimsg(const uint8_t* data, size_t len, ncf_cimsg_t* m) {
  if (!data || len != NCF_CIMSG_LEN) return QBX_STS_PROTOCOL;
  m->ci_bufsiz2 = Get16(data);
  m->ci_cputyp = Get16(data + 2);
  m->ci_version = Get32(data + 4);
  m->ci_fill = data[8];
  return QBX_STS_OK;
}

qbx_status_t ncf_get_ccmsg(const uint8_t* data, size_t len, ncf_ccmsg_t* m, int* v3) {
  *m = ncf_ccmsg_t{};
  *v3 = 0;
  if (!data || (len != NCF_CCMSGV2_LEN && len != NCF_CCMSG_LEN)) return NCF_E_CPROTO1;
  m->cc_bufsiz2 = Get16(data);
  m->cc_cputyp = Get16(data + 2);
  m->cc_version = Get32(data + 4);
  if (m->cc_version > NCF_V2_LAST_VERSION) {
    if (len != NCF_CCMSG_LEN) return NCF_E_CPROTO1;
    m->cc_bufsiz = Get32(data + 8);
    m->cc_attr = data[12];
    m->cc_arch = data[13];
    *v3 = 1;
    return QBX_STS_OK;
  }
  // An older acceptor that announces no receive buffer cannot be written to.
  if (m->cc_bufsiz2 == 0) return QBX_STS_PROTOCOL;
  return QBX_STS_OK;
}

qbx_status_t ncf_get_crmsg(const uint8_t* data, size_t len, ncf_crmsg_t* m) {
  if (!data || len != NCF_CRMSG_LEN) return QBX_STS_PROTOCOL;
  m->cr_reason = Get32(data);
  m->cr_fill = data[4];
  return QBX_STS_OK;
}

qbx_status_t ncf_check_initiator_block(const uint8_t* data, size_t len, const knl_net_full_id_t* own_id,
                                       const knl_net_full_id_t* link_id, int swap, ncf_cimsg2_t* m,
                                       knl_net_full_id_t* initiator_id) {
  if (!data || len != NCF_INITIATOR_BLOCK_LEN) return NCF_E_CPROTOR;
  m->ci_bufsiz = Get32(data);
  m->ci_attr = data[4];
  m->ci_arch = data[5];
  knl_net_full_id_t me;
  GetId(data + 6, swap, &me);
  if (!SameNode(&me, own_id)) return NCF_E_CPROTOADR;
  GetId(data + 86, swap, initiator_id);
  if (initiator_id->size > sizeof initiator_id->ids + 2) return NCF_E_CPROTOADR;
  if (link_id && !SameNode(initiator_id, link_id)) return NCF_E_CPROTOADR;
  return QBX_STS_OK;
}

qbx_status_t ncf_check_acceptor_block(const uint8_t* data, size_t len, const knl_net_full_id_t* own_id,
                                      const knl_net_full_id_t* peer_id, int swap, knl_net_full_id_t* acceptor_id) {
  if (!data || len != NCF_ACCEPTOR_BLOCK_LEN) return NCF_E_CPROTOR;
  if (AllZero(data, 80)) return QBX_STS_NOTRECOGNISED;
  knl_net_full_id_t me;
  GetId(data, swap, &me);
  if (!SameNode(&me, own_id)) return NCF_E_CPROTOADR;
  GetId(data + 80, swap, acceptor_id);
  if (!SameNode(acceptor_id, peer_id)) return NCF_E_CPROTOADR;
  return QBX_STS_OK;
}

qbx_status_t ncf__TranslateV2ToV3(qbx_status_t reason) {
  switch (static_cast<uint32_t>(reason)) {
    case NCF_RJ_NOTRECOGNISED: return QBX_STS_NOTRECOGNISED;
    case NCF_RJ_ALRDCNCTD: return QBX_STS_ALRDCNCTD;
    case NCF_RJ_ALRINPRGS: return QBX_STS_ALRINPRGS;
    case NCF_RJ_PROTOCOL: return QBX_STS_PROTOCOL;
    case NCF_RJ_LINKSHUT: return QBX_STS_LINKSHUT;
    default: break;
  }
  if (reason == NCF_E_ALRINPRGS) return QBX_STS_ALRINPRGS;
  if (reason == KNL_STS_REFUSED) return NCF_E_REFUSED;
  return reason;
}

}  // extern "C"
