// The five routing messages between nodes, in network byte order: their
// builders and their readers, which check every count and length of a
// peer's message against the bytes received.
#include <cstring>

#include "router/lib/kernel/knl.h"
#include "router/lib/netcfg/rsc.h"
#include "router/lib/netcfg/wire_bytes.h"

namespace {

using ncf_wire::GetNet32;
using ncf_wire::PutNet32;

uint16_t GetNet16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
void PutNet16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

void PutNetId(uint8_t* p, const knl_net_full_id_t& id) {
  PutNet16(p, id.size);
  PutNet16(p + 2, id.cpl_flg);
  memcpy(p + 4, id.ids, sizeof id.ids);
}
knl_net_full_id_t GetNetId(const uint8_t* p) {
  knl_net_full_id_t id;
  id.size = GetNet16(p);
  id.cpl_flg = GetNet16(p + 2);
  memcpy(id.ids, p + 4, sizeof id.ids);
  return id;
}

std::vector<uint8_t> Header(uint32_t type, size_t len) {
  std::vector<uint8_t> m(len, 0);
  PutNet32(m.data(), type);
  return m;
}

void PutKsd(uint8_t* p, const rsc_ksd_t& d) {
  memcpy(p, &d.ksd_blid, 4);  // a tag: travels as it is
  PutNet32(p + 4, d.ksd_dtyp);
  PutNet32(p + 8, d.ksd_length);
  PutNet32(p + 12, d.ksd_offset);
}

// A descriptor of a peer: the tag, a known type whose fixed width (if any)
// is the segment's length, a length of at least one byte.
bool GetKsd(const uint8_t* p, rsc_ksd_t* d) {
  memcpy(&d->ksd_blid, p, 4);
  d->ksd_dtyp = GetNet32(p + 4);
  d->ksd_length = GetNet32(p + 8);
  d->ksd_offset = GetNet32(p + 12);
  const uint32_t width = rsc_type_width(d->ksd_dtyp);
  if (d->ksd_blid != RSC_KSD_TAG || width == UINT32_MAX || d->ksd_length == 0) return false;
  if (width != 0 && d->ksd_length != width) return false;
  return d->ksd_length <= RSC_MAX_KEYLEN && d->ksd_offset <= RSC_MAX_KEYLEN * 16u;
}

// One bound's segment values between host and network order.
void SwapBound(const std::vector<rsc_ksd_t>& ksd, const uint8_t* in, uint8_t* out) {
  uint32_t at = 0;
  for (const rsc_ksd_t& d : ksd) {
    const uint32_t w = rsc_type_width(d.ksd_dtyp);
    if (w >= 2 && w <= 8) {
      uint64_t v = 0;
      memcpy(&v, in + at, w);
      for (uint32_t i = 0; i < w; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * (w - 1 - i)));
    } else {
      memcpy(out + at, in + at, d.ksd_length);
    }
    at += d.ksd_length;
  }
}

void UnswapBound(const std::vector<rsc_ksd_t>& ksd, const uint8_t* in, uint8_t* out) {
  uint32_t at = 0;
  for (const rsc_ksd_t& d : ksd) {
    const uint32_t w = rsc_type_width(d.ksd_dtyp);
    if (w >= 2 && w <= 8) {
      uint64_t v = 0;
      for (uint32_t i = 0; i < w; ++i) v = (v << 8) | in[at + i];
      memcpy(out + at, &v, w);
    } else {
      memcpy(out + at, in + at, d.ksd_length);
    }
    at += d.ksd_length;
  }
}

bool Typed(const uint8_t* msg, uint32_t len, uint32_t want) { return msg && len >= 8 && GetNet32(msg) == want; }

// Reads `n` descriptors at p; false when one is off or the key is too long.
bool GetKsdArray(const uint8_t* p, uint32_t n, std::vector<rsc_ksd_t>* out) {
  out->resize(n);
  uint64_t keylen = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (!GetKsd(p + 16u * i, &(*out)[i])) return false;
    keylen += (*out)[i].ksd_length;
  }
  return keylen <= RSC_MAX_KEYLEN;
}

}  // namespace

std::vector<uint8_t> rsc_put_updmsk(const rsc_updmsk_t& m) {
  std::vector<uint8_t> out = Header(RSC_K_UPDMSK, RSC_UPDMSK_FIXED + m.evtnamtab.size());
  PutNet32(&out[8], m.node);
  memcpy(&out[12], m.qbx_evtnum, 255);
  memcpy(&out[267], m.user_evtnum, 255);
  PutNet32(&out[524], m.nr_evtnams);
  PutNet32(&out[528], static_cast<uint32_t>(m.evtnamtab.size()));
  if (!m.evtnamtab.empty()) memcpy(&out[532], m.evtnamtab.data(), m.evtnamtab.size());
  return out;
}

qbx_status_t rsc_get_updmsk(const uint8_t* msg, uint32_t len, rsc_updmsk_t* out) {
  if (!Typed(msg, len, RSC_K_UPDMSK) || len < RSC_UPDMSK_FIXED) return QBX_STS_PROTOCOL;
  out->node = GetNet32(msg + 8);
  memcpy(out->qbx_evtnum, msg + 12, 255);
  memcpy(out->user_evtnum, msg + 267, 255);
  out->nr_evtnams = GetNet32(msg + 524);
  const uint32_t tablen = GetNet32(msg + 528);
  if (out->node < 1 || out->node > 2 || tablen != len - RSC_UPDMSK_FIXED) return QBX_STS_PROTOCOL;
  // The table holds exactly nr_evtnams names, each a length byte and its
  // characters (at most 31).
  uint32_t names = 0, at = 0;
  const uint8_t* tab = msg + RSC_UPDMSK_FIXED;
  while (at < tablen) {
    const uint32_t n = tab[at];
    if (n > 31 || at + 1 + n > tablen) return QBX_STS_PROTOCOL;
    at += 1 + n;
    ++names;
  }
  if (names != out->nr_evtnams) return QBX_STS_PROTOCOL;
  out->evtnamtab.assign(tab, tab + tablen);
  return QBX_STS_OK;
}

std::vector<uint8_t> rsc_put_dclsrv(const rsc_dclsrv_t& m) {
  const uint32_t nseg = static_cast<uint32_t>(m.krd.ksd.size());
  const uint32_t keylen = static_cast<uint32_t>(m.krd.low.size());
  const uint32_t info = 16 * nseg + 2 * keylen;
  std::vector<uint8_t> out = Header(RSC_K_DCLSRV, RSC_DCLSRV_FIXED + info);
  memcpy(&out[8], &m.cluid, 80);
  PutNet32(&out[88], static_cast<uint32_t>(out.size()));
  PutNet32(&out[92], m.access);
  PutNet32(&out[96], m.pst);
  PutNetId(&out[100], m.rvy_be);
  PutNet32(&out[180], m.krid);
  PutNet32(&out[184], static_cast<uint32_t>(m.seq_nr));
  PutNet32(&out[188], m.dclflg);
  PutNet32(&out[192], nseg);
  PutNet32(&out[196], info);
  uint8_t* p = &out[RSC_DCLSRV_FIXED];
  for (uint32_t i = 0; i < nseg; ++i) {
    // Only key definitions the verification accepted are declared: a type
    // without a byte order is the caller's fault.
    if (rsc_type_width(m.krd.ksd[i].ksd_dtyp) == UINT32_MAX) KNL_DIE("rsc__cnvrt_dclsrv(): unsupported field type");
    PutKsd(p + 16 * i, m.krd.ksd[i]);
  }
  p += 16 * nseg;
  if (keylen) {
    SwapBound(m.krd.ksd, m.krd.low.data(), p);
    SwapBound(m.krd.ksd, m.krd.high.data(), p + keylen);
  }
  return out;
}

qbx_status_t rsc_get_dclsrv(const uint8_t* msg, uint32_t len, rsc_dclsrv_t* out) {
  if (!Typed(msg, len, RSC_K_DCLSRV) || len < RSC_DCLSRV_FIXED) return QBX_STS_PROTOCOL;
  memcpy(&out->cluid, msg + 8, 80);
  out->access = GetNet32(msg + 92);
  out->pst = GetNet32(msg + 96);
  out->rvy_be = GetNetId(msg + 100);
  out->krid = GetNet32(msg + 180);
  out->seq_nr = static_cast<int32_t>(GetNet32(msg + 184));
  out->dclflg = GetNet32(msg + 188);
  const uint32_t nseg = GetNet32(msg + 192);
  const uint32_t info = GetNet32(msg + 196);
  if (out->pst > rsc_ps_remember || nseg > RSC_MAX_KEYSEGS || info != len - RSC_DCLSRV_FIXED ||
      GetNet32(msg + 88) != len || info < 16 * nseg)
    return QBX_STS_PROTOCOL;
  const uint8_t* p = msg + RSC_DCLSRV_FIXED;
  if (!GetKsdArray(p, nseg, &out->krd.ksd)) return QBX_STS_PROTOCOL;
  const uint32_t keylen = rsc_get_key_length(out->krd.ksd);
  if (info - 16 * nseg != 2 * keylen) return QBX_STS_PROTOCOL;
  p += 16 * nseg;
  out->krd.low.assign(keylen, 0);
  out->krd.high.assign(keylen, 0);
  if (keylen) {
    UnswapBound(out->krd.ksd, p, out->krd.low.data());
    UnswapBound(out->krd.ksd, p + keylen, out->krd.high.data());
  }
  return QBX_STS_OK;
}

std::vector<uint8_t> rsc_put_dclsts(const rsc_dclsts_t& m) {
  std::vector<uint8_t> out = Header(RSC_K_DCLSTS, RSC_DCLSTS_LEN);
  PutNet32(&out[8], m.krid);
  PutNet32(&out[12], static_cast<uint32_t>(m.seq_nr));
  PutNet32(&out[16], static_cast<uint32_t>(m.status));
  PutNet32(&out[20], m.pst);
  PutNetId(&out[24], m.rvy_be);
  return out;
}

qbx_status_t rsc_get_dclsts(const uint8_t* msg, uint32_t len, rsc_dclsts_t* out) {
  if (!Typed(msg, len, RSC_K_DCLSTS) || len != RSC_DCLSTS_LEN) return QBX_STS_PROTOCOL;
  out->krid = GetNet32(msg + 8);
  out->seq_nr = static_cast<int32_t>(GetNet32(msg + 12));
  out->status = static_cast<qbx_status_t>(GetNet32(msg + 16));
  out->pst = GetNet32(msg + 20);
  out->rvy_be = GetNetId(msg + 24);
  return out->pst > rsc_ps_remember ? QBX_STS_PROTOCOL : QBX_STS_OK;
}

std::vector<uint8_t> rsc_put_keyinf(const rsc_keyinf_t& m) {
  const uint32_t nseg = static_cast<uint32_t>(m.ksd.size());
  std::vector<uint8_t> out = Header(RSC_K_KEYINF, RSC_KEYINF_FIXED + 16 * nseg);
  PutNet32(&out[8], m.access);
  PutNet32(&out[12], nseg);
  for (uint32_t i = 0; i < nseg; ++i) PutKsd(&out[16 + 16 * i], m.ksd[i]);
  return out;
}

qbx_status_t rsc_get_keyinf(const uint8_t* msg, uint32_t len, rsc_keyinf_t* out) {
  if (!Typed(msg, len, RSC_K_KEYINF) || len < RSC_KEYINF_FIXED) return QBX_STS_PROTOCOL;
  out->access = GetNet32(msg + 8);
  const uint32_t nseg = GetNet32(msg + 12);
  if (nseg > RSC_MAX_KEYSEGS || len != RSC_KEYINF_FIXED + 16 * nseg) return QBX_STS_PROTOCOL;
  return GetKsdArray(msg + 16, nseg, &out->ksd) ? QBX_STS_OK : QBX_STS_PROTOCOL;
}

std::vector<uint8_t> rsc_put_delscl(uint32_t krid) {
  std::vector<uint8_t> out = Header(RSC_K_DELSCL, RSC_DELSCL_LEN);
  PutNet32(&out[8], krid);
  return out;
}

qbx_status_t rsc_get_delscl(const uint8_t* msg, uint32_t len, uint32_t* krid) {
  if (!Typed(msg, len, RSC_K_DELSCL) || len != RSC_DELSCL_LEN) return QBX_STS_PROTOCOL;
  *krid = GetNet32(msg + 8);
  return QBX_STS_OK;
}

qbx_status_t rsc_msg_type(const uint8_t* msg, uint32_t len, uint32_t* type) {
  if (!msg || len < 8) return QBX_STS_PROTOCOL;
  *type = GetNet32(msg);
  return QBX_STS_OK;
}
