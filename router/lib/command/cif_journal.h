// The journal dump over a source of records, for the DUMP JOURNAL command
// and its tests.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "router/lib/journal/jnl.h"
#include "router/lib/kernel/qbx_status.h"

// Prints the records that `next` yields (a transaction-manager record each,
// until a status other than OK) to `sink` in pieces of at most 8192 bytes:
// every record with mask bit 0, then the final state of each transaction and,
// when the reading ended with JNL_STS_RNF, the record statistics. Mask bit 4
// selects by the user pattern, bit 8 by the facility pattern (either case),
// bit 12 by the tid pattern. Returns the status that ended the reading.
qbx_status_t cifjournal__dump(const std::function<qbx_status_t(std::vector<uint8_t>*)>& next,
                              const char* facility_pattern, const char* user_pattern, const char* tid_pattern,
                              uint32_t mask, const std::function<void(const std::string&)>& sink);

// The record classes a dump reads: those of the transaction manager's
// records (bits 0 to 9).
constexpr uint32_t kDumpClasses = 1023;
// The next record of the dump's classes after `*p_context` (0: from the
// oldest) of an open journal, read through `buf` into `rec`; JNL_STS_RNF
// when there is none.
qbx_status_t cifjournal__next_record(jnl_channel_t channel, uint32_t* p_context, std::vector<uint8_t>* buf,
                                     std::vector<uint8_t>* rec);
