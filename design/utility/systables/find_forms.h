// The find windows of the system table forms: Find Operator (oprfi_sB) and
// Find Reserved Word (resfi_sB), on the builder's finder template, with
// their page queries, and Find Default Message (mesfi_sB) for the Default
// Message form.
#pragma once

#include <string>

#include "design/builder/find/finders.h"

namespace systables {

// The finder of a system table form by its prefix ("oprfi", "resfi").
find::FinderModule& SystemFinder(const std::string& prefix);

// Page queries: 0 done (outcome in gVsIoStatus), -1 failure. Arguments:
// instance, page mode ("FPAGE"/"NPAGE"), rows per page, the selection text,
// the out arrays.
int oprfi_sd_GetPage(int n, const std::string& page_mode, int rows, const std::string& op_username,
                     find::TextArray& op_username_out, find::TextArray& op_name);
int resfi_sd_GetPage(int n, const std::string& page_mode, int rows, const std::string& reserved_word,
                     find::TextArray& reserved_word_out, find::TextArray& description);
int mesfi_sd_GetPage(int n, const std::string& page_mode, int rows, const std::string& build_block,
                     const std::string& mess_nr, const std::string& user_language, find::TextArray& build_block_out,
                     find::TextArray& mess_nr_out, find::TextArray& user_language_out, find::TextArray& message_text,
                     find::TextArray& mess_type);

// Opens a finder modally for the caller; returns when it has been unloaded.
void mesfi_ss_OpenForm(const std::string& caller, int caller_index, const std::string& caption,
                       platform::forms::Form* caller_form);
void oprfi_ss_OpenForm(const std::string& caller, int caller_index, const std::string& caption,
                       platform::forms::Form* caller_form);
void resfi_ss_OpenForm(const std::string& caller, int caller_index, const std::string& caption,
                       platform::forms::Form* caller_form);
std::string oprfi_ss_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n);
std::string resfi_ss_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n);

}  // namespace systables
