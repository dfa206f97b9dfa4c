// Paths shared by the information classes of the network configuration and
// of the routing core.
#pragma once

#include "router/lib/api/api_info.h"

// A path to facilities (ncf_fdb_t) with every field of a facility; its
// `related` is the caller's.
api_info::Path ncf_info_facility_path();
// A path from a facility (ncf_fdb_t) to the key segments of its
// declaration: a frontend's, else a router's, else those of its first
// partition.
api_info::Path rsc_info_facility_segments_path();
// A path from a facility (ncf_fdb_t) to its declaration record.
api_info::Path rsc_info_facility_declaration_path();
