// The default messages of the generated applications (qvd_lang_message)
// per building block, message number and user language, and the base
// language of the dataset (qvd_system_lang): the buffers of the Default
// Message form (mesma_ms) and its data module (mesma_mc_...). A common
// message ("CMES1") of up to 120 characters is kept as its own row of 40
// characters and the continuation rows "CMES2" and "CMES3".
#pragma once

#include <string>

#include "design/builder/appservices/maintenance_template.h"

namespace systables {

// The record buffers of the Default Message form (its window is the
// system table form of MessageTable(), system_tables.h).
appservices::MaintenanceSupport& mesma_ms();

// 0 done (outcome in gVsIoStatus), -1 database failure.
int mesma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related);
int mesma_mc_SaveRecord(const std::string& form_mode, int n);
int mesma_mc_DeleteRecord(int n);
// A message has no child records: commits, gVsIoStatus "NOT_FOUND      ".
int mesma_mc_ChkChilds(int n);
// Reads the base language ("ENG" without the system row) into CURR, DATA
// and SAVE of the instance as user_language, and VALID "Y"; `language`
// gets it.
int mesma_mc_ReadBaseLanguage(int n, std::string& language);

}  // namespace systables
