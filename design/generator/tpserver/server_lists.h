// The edit lists of the TP server files of a master-table module (the task
// file, the ASCII and converted workspaces, the conversion part, the read
// server and the write server) and of a select-table module (the same
// without the write server).
#pragma once

#include <string>

#include "design/generator/engine/edit_lists.h"

namespace generator::tpserver {

// What the lists are built from.
struct ServerListValues {
  std::string env;           // base code: "QYP01", "QYX01", "TXX02", "NTX12"
  std::string prefix;        // module prefix
  std::string project;       // the first part of the generator's command line
  std::string task_suffix;   // TGRPSUFFIX
  std::string proc_suffix;   // PGRPSUFFIX
  std::string main_table;    // lower case
  std::string main_long;     // TABLE_NAME_LONG, or the main table when blank
};

void InitEventsTSRV(EditListStore& store, const ServerListValues& v);
void InitEventsASRV(EditListStore& store, const ServerListValues& v);
void InitEventsDSRV(EditListStore& store, const ServerListValues& v);
void InitEventsCSRV(EditListStore& store, const ServerListValues& v);
void InitEventsRSRV(EditListStore& store, const ServerListValues& v);
void InitEventsWSRV(EditListStore& store, const ServerListValues& v);

// The lists of the server files of a select-table module.
void InitEventsSTSRV(EditListStore& store, const ServerListValues& v);
void InitEventsSASRV(EditListStore& store, const ServerListValues& v);
void InitEventsSDSRV(EditListStore& store, const ServerListValues& v);
void InitEventsSCSRV(EditListStore& store, const ServerListValues& v);
void InitEventsSRSRV(EditListStore& store, const ServerListValues& v);

}  // namespace generator::tpserver
