// Whether the build checks addresses (the address sanitizer): then
// RDM_ADDRESSES_CHECKED is defined, and pieces freed by rdm_free_checked are
// unaddressable until the pools hand them out again.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RDM_ADDRESSES_CHECKED 1
#endif
#endif
#if !defined(RDM_ADDRESSES_CHECKED) && defined(__SANITIZE_ADDRESS__)
#define RDM_ADDRESSES_CHECKED 1
#endif
