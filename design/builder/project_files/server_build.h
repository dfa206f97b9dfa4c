// The server build files of a TP project, kept in step with its design
// modules: the build script (a KWS command procedure for QYX01 and QYP01, a
// makefile for NTX12 and TXX02), the four STDL group files and the client
// declaration module of the PELXxp environments, and the task group
// definition file of QYP01. An add routine inserts a module's marked blocks
// before (or after) the marker lines of the files' regions; a remove routine
// deletes them again. Every routine answers "Y" or "N" in `result` and the
// failure text in `message`, shows nothing itself, and only advances the
// progress indicator that its caller prepared.
#pragma once

#include <string>

namespace project_files {

// `short_name`: the module's short name in upper case; `building_block`:
// "M_TAB" adds the write server's lines, any other word leaves them out.
void bldrAddModuleQYX01(std::string& result, std::string& message, const std::string& short_name,
                        const std::string& building_block);
void bldrAddModuleNTX12(std::string& result, std::string& message, const std::string& short_name,
                        const std::string& building_block);
void bldrAddModuleTXX02(std::string& result, std::string& message, const std::string& short_name,
                        const std::string& building_block);
void bldrAddModuleQYP01(std::string& result, std::string& message, const std::string& short_name,
                        const std::string& building_block);

void bldrRemoveModuleQYX01(std::string& result, std::string& message, const std::string& short_name);
void bldrRemoveModuleNTX12(std::string& result, std::string& message, const std::string& short_name);
void bldrRemoveModuleTXX02(std::string& result, std::string& message, const std::string& short_name);
void bldrRemoveModuleQYP01(std::string& result, std::string& message, const std::string& short_name);

// The pair chosen by the project's TP environment text (gVsTpEnvironment);
// "Y" without touching anything for a text that names no TP environment.
void bldrAddServerModule(std::string& result, std::string& message, const std::string& short_name,
                         const std::string& building_block);
void bldrRemoveServerModule(std::string& result, std::string& message, const std::string& short_name);

}  // namespace project_files
