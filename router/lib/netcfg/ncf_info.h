// Paths shared by the information classes of the network configuration, of
// the routing core and of the transaction manager.
#pragma once

#include "router/lib/api/api_info.h"

// A path to facilities (ncf_fdb_t) with every field of a facility; its
// `related` is the caller's.
api_info::Path ncf_info_facility_path();
// A path to nodes (ncf_ndb_t) with every field of a node; its `related` is
// the caller's.
api_info::Path ncf_info_node_path();
// A path from a facility declaration record (rsc_fad_t) to its key
// segments: a frontend's, else a router's, else those of its first
// partition.
api_info::Path rsc_info_facility_segments_path();
// A path to facility declaration records (rsc_fad_t) with every field of
// one; its `related` is the caller's.
api_info::Path rsc_info_facility_declaration_path();
// Paths to a backend's partitions (rsc_ppb_t) and to the routers' views of
// a partition (rsc_tpsb_t), with every field; their `related` is the
// caller's.
api_info::Path rsc_info_partition_path();
api_info::Path rsc_info_router_views_path();
