// Trace dumps of the routing layer: declarations, event masks, key ranges.
#pragma once

#include <stdint.h>

#include <memory>
#include <vector>

#include "router/lib/netcfg/rsc_engine.h"

// Up to the last 40 bytes of a range as lower-case hexadecimal, last byte
// first (one buffer, overwritten by the next call).
const char* rsc_dump_hex(uint32_t len, const uint8_t* val);
// The requester (or server) declarations of a facility.
void rsc_dump_dpb(const char* str, const std::vector<std::unique_ptr<rsc_dpb_t>>& list_hdr, bool requesters);
// The event-mask blocks of the frontends (kind 1) or backends (kind 2).
void rsc_dump_ems(const char* str, const std::vector<std::unique_ptr<rsc_ems_t>>& emshdr, uint32_t kind);
// The key-range tree of a facility, in key order.
void rsc_dump_tree(const char* str, const rsc_fad_t* fadadr);
// All of it, for every facility this node has routing data for, by role.
void rsc_dump_all(void);
