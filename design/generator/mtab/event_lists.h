// The edit lists of the client files of a master-table module: for each file
// kind the placeholder words replaced in a file made from its template, the
// words replaced in an earlier file, and the edit events that refresh the
// generated blocks of the file every run.
#pragma once

#include <string>

#include "design/generator/engine/edit_lists.h"
#include "design/generator/reader/design_indexes.h"

namespace generator::mtab {

// The values of the module that the lists carry.
struct ModuleValues {
  std::string TemplateVersion;  // "VB5" held as "VB432"
  std::string ProjectType;
  std::string prefix;                 // module prefix, lower case
  std::string name;                   // module name, lower case
  std::string identifier;             // prefix in upper case, "_" as "x"
  std::string print_form_identifier;  // PRINT_FORM in upper case, "_" as "x"
  std::string main_table;             // lower case
  std::string main_table_db;          // long name, or the table name
};

ModuleValues ValuesOf(const reader::DesignIndexes& d, const std::string& template_version,
                      const std::string& project_type);

// Each replaces the lists of its kind whole.
void InitEventsBFRM(EditListStore& store, const ModuleValues& m);
// Extended form n (1 to 8, kind "<n>FRM"); any other n changes nothing.
void InitEventsExtFRM(EditListStore& store, const ModuleValues& m, int n);
void InitEventsCBAS(EditListStore& store, const ModuleValues& m);
void InitEventsOBAS(EditListStore& store, const ModuleValues& m);
void InitEventsDCLS(EditListStore& store, const ModuleValues& m);
void InitEventsTBAS(EditListStore& store, const ModuleValues& m);

}  // namespace generator::mtab
