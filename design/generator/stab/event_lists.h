// The edit lists of the client files of a select-table module: the
// placeholder words replaced in a file made from its template and the edit
// events that renew the generated blocks of the file every run. The select
// list (SBFRM, SCBAS, ...) and the find form (FBFRM, FCBAS, ...) share one
// set of lists per file.
#pragma once

#include <string>

#include "design/generator/engine/edit_lists.h"
#include "design/generator/reader/design_indexes.h"

namespace generator::stab {

// The values of the module that the lists carry.
struct SelectModuleValues {
  std::string TemplateVersion;  // "VB5" held as "VB432"
  std::string ProjectType;
  bool find_form = false;             // the modal flag is "Y" (every module of a ServerOnly project)
  std::string prefix;                 // module prefix, lower case
  std::string identifier;             // prefix in upper case, "_" as "x"
  std::string print_form_identifier;  // PRINT_FORM in upper case, "_" as "x"
  std::string select_column;          // SELECT_COLUMN of the module definition
  std::string main_table;             // lower case
  std::string main_table_db;          // long name, or the table name
  std::string name;                   // module name, lower case
};

SelectModuleValues SelectValuesOf(const reader::DesignIndexes& d, const std::string& template_version,
                                  const std::string& project_type);

// Each replaces the lists of its file whole.
void InitEventsSBFRM(EditListStore& store, const SelectModuleValues& m);
void InitEventsSCBAS(EditListStore& store, const SelectModuleValues& m);
void InitEventsSOBAS(EditListStore& store, const SelectModuleValues& m);
void InitEventsSDCLS(EditListStore& store, const SelectModuleValues& m);
void InitEventsSTBAS(EditListStore& store, const SelectModuleValues& m);

}  // namespace generator::stab
