// The lines that the explorer and the New Design Module wizard write into
// the open project's main form file for a design module that is an item of
// the application menu, and the progress step of a module's removal from
// the project files.
#pragma once

#include <string>

namespace project_manager {

// The menu item block of `module` (three lines joined by CR LF), its begin
// line written with `block_prefix`.
std::string MenuItemBlock(const std::string& module, const std::string& block_prefix = "Begin VB.Menu ");
// The Click procedure that opens `module` from the menu of project
// `project` (without "M"), in the form of `version`.
std::string MenuItemProcedure(const std::string& module, const std::string& project, const std::string& version);
// The begin line prefix of a menu block: "Begin VB.Menu ", "Begin Menu " for VB3.
std::string MenuBlockPrefix(const std::string& version);
// The begin line prefix of the menu blocks that the New Design Module wizard
// writes and looks for, whatever the version: a form file that writes its
// menus as "Begin Menu " lines (VB3) holds no anchor and is refused there.
// The explorer writes and looks for the prefix of the project's version.
inline constexpr const char* kAddedMenuBlockPrefix = "Begin VB.Menu ";
// The progress step, in percent per edited file, of a module's removal
// from the project file and the server build files of TP environment `env`.
int RemovalProgressStep(const std::string& env);
// Adds the menu item of `module` to the main form file `file` of project
// `project` (without "M"): its block in front of the End Application item,
// and its Click procedure, unless one of that name is there, in front of
// the About item's. The file is replaced in one step and no work file is
// left: without the exit item's line, or when the file cannot be read or
// written, it stays as it was. Without the About procedure's line the edit
// fails, and with `block_alone` the menu block is written all the same (a
// new module's menu item: the block goes in first, then the procedure).
// A block of the item already in the file is not written again; its
// Click procedure is still added when it is missing.
// Returns "Y" when done or the item was there already, else "N" with
// `missing` the anchor text that was not found (empty when the file could
// not be read or written). Menu blocks are written and looked
// for with `block_prefix`; with the VB3 prefix "Begin Menu " the Click
// procedure is a plain "Sub".
std::string AddMenuItemToMainForm(const std::string& file, const std::string& module, const std::string& project,
                                  const std::string& version, std::string& missing,
                                  const std::string& block_prefix = kAddedMenuBlockPrefix,
                                  bool block_alone = false);
// True when the main form file `file` holds the menu item of `module`,
// its block begun with `block_prefix`.
bool MenuItemInMainForm(const std::string& file, const std::string& module,
                        const std::string& block_prefix = kAddedMenuBlockPrefix);
// The main form file and its work file of the open project.
std::string MainFormFile();
std::string MainFormWorkFile();

}  // namespace project_manager
