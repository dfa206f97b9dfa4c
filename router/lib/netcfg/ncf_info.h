// The fields of a facility, for the information classes whose objects lead
// to their facility.
#pragma once

#include "router/lib/api/api_info.h"

// A path to facilities (ncf_fdb_t) with every field of a facility; its
// `related` is the caller's.
api_info::Path ncf_info_facility_path();
