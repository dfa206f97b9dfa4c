// The readers of the design tables, one per table, named after it. Each
// returns 0 when it has read and stored its rows and -1 when nothing was found
// or the database failed; after a failure of the database the access layer's
// error text (design::ODBC_getErrorText) describes it. Every reader appends to
// the indexes of `d`.
#pragma once

#include <string>
#include <string_view>

#include "design/generator/reader/design_indexes.h"

namespace generator::reader {

// Dictionary tables and columns; the column reader reads the domains,
// formats and lists of values that its columns name.
int qvd_libdef_relations_GetRec(DesignIndexes& d, const std::string& table);
int qvd_libdef_fields_GetRec(DesignIndexes& d, const std::string& table);
int qvd_libdef_gl_fields_GetRec(DesignIndexes& d, const std::string& domain_name);
int qvd_libdef_gl_format_GetRec(DesignIndexes& d, const std::string& format_code);
int qvd_libdef_lov_value_GetRec(DesignIndexes& d, const std::string& list_table);

// The module definition; for the job's own module it sets the job values.
int qvd_screen_general_GetRec(DesignIndexes& d, const std::string& module);
// The common message texts in the user language.
int qvd_lang_mess_GetRec(DesignIndexes& d);
// The key name of common text number 1..92; empty for any other number.
std::string_view CommonTextKey(int number);

// Screen fields (or grid columns of a select module) and selection criteria.
int qvd_screen_fldpan_GetRec(DesignIndexes& d, const std::string& module);
int qvd_common_select_GetRec(DesignIndexes& d, const std::string& module);

// Command buttons and messages.
int qvd_screen_functions_GetRec(DesignIndexes& d, const std::string& module);
int qvd_screen_messages_GetRec(DesignIndexes& d, const std::string& module);
// Whether message number `mess_nr` is kept for the job's kind and target.
bool ModMessKeepRule(const DesignIndexes& d, const std::string& mess_nr);

// Connections: mode "CALLED_FROM" reads the calling side.
int qvd_screen_extsub_GetRec(DesignIndexes& d, const std::string& module, const std::string& mode);
int qvd_screen_deli_data_GetRec(DesignIndexes& d, const std::string& calling_module, const std::string& called_module,
                                const std::string& mode);
int qvd_screen_retu_data_GetRec(DesignIndexes& d, const std::string& calling_module, const std::string& called_module,
                                const std::string& mode);

// Foreign-key paths and keys.
int qvd_libdef_unity_GetRec(DesignIndexes& d, const std::string& table, const std::string& target_table,
                            std::string& intermediate_table);
int qvd_libdef_unitykeys_GetRec(DesignIndexes& d, const std::string& source_table, const std::string& target_table);

// The captions of an extended form ("WOLK_PC_DBOX_E1" .. "E8").
int qvd_screen_panels_GetRec(DesignIndexes& d, const std::string& module, const std::string& panel);

// The date direction of the system options row 'SYSTEM'.
int GetDateDirection(std::string& value);

// Reads the whole design of d.job.CurrentModule into the indexes, which
// ResetDesignIndexes has emptied. Returns an empty text, or the error text of
// the step that failed.
std::string ReadDesignModule(DesignIndexes& d);

}  // namespace generator::reader
