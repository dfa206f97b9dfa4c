// What the dictionary maintenance windows (formats, domains, combo boxes and
// their items) share beside the maintenance frame: no design module in the
// caption, the explorer preset of the key, the data slot of the explorer's
// delete, and whole numbers checked before they reach a statement.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/maintenance_template.h"

namespace dict_domains {

// The window icon of the dictionary windows (the item window keeps its own).
inline constexpr const char* kDictionaryIcon = "img_min_dict";

// The key that an explorer caller name "NAVIGATOR/" + key + "/" presets:
// the text between the two slashes as it stands, upper case; empty for any
// other caller.
std::string NavigatorKey(const std::string& caller_name);

// A DATA slot without a window, holding only the given key entries; the
// explorer deletes through it. The slot comes after the windows' slots (1
// before any window), and the next call takes it again. Returns the slot.
int AddDataSlot(appservices::MaintenanceSupport& support, const std::vector<appservices::BufferKey>& keys);

// The text as an SQL number when it is a whole number (blanks around it
// allowed, an empty text as 0); false for anything else.
bool WholeNumber(const std::string& text, std::string& number);

// Today's date as "YYMMDD" and as "YYYY-MM-DD", the insert defaults of the
// dictionary windows.
std::string TodayYYMMDD();
std::string TodayIso();

// Every change of a text box turns its whole text into upper case, the
// caret kept where it was.
using appservices::KeepUpperCase;

// The command row of a window with buttons of its own (the domain and combo
// box windows): always shown, the full row (pan_comm_2, with the twins of the
// own buttons) in front when the builder shows command buttons, else the
// panel of the own buttons alone; only the buttons in front are tab stops.
void ShowCommandPanels(appservices::TemplateForm& form, platform::forms::Panel3D& own_panel,
                       const std::vector<platform::forms::Control*>& twins,
                       const std::vector<platform::forms::Control*>& own);
// Of an own button and its twin in the full row only the one in front is
// enabled, and only when `on`.
void EnableTwins(platform::forms::CommandButton& own, platform::forms::CommandButton& twin, bool on);

// The main window's popup command of function button n enabled, shown and
// captioned, with the separator before the function commands: for a button
// that acts through its twin in the full row.
void ShowPopupFunction(int n, const std::string& caption);

// One record of a dictionary table read by ReadMode into DATA, or into CURR
// while gVsReadIntoCurr is "Y": the columns as the buffers hold them,
// latest_update cut to its date. `scope` is a condition that every read
// also meets (with its values), `key` the key column and `last` the upper
// bound of READ_LAST. gVsIoStatus and the result as the data modules give
// them; READ_RELATED reads nothing.
struct DictRead {
  appservices::DataModule* module;
  std::string table;
  std::vector<std::string> columns;
  std::string scope;
  std::vector<std::string> scope_values;
  std::string key, key_value, last;
  std::function<void(const std::string& buffer, const std::string& column, const std::string& value)> set;
  bool commit = true;  // false: the transaction stays open for the caller
};
int ReadDictRecord(const std::string& read_mode, const DictRead& read);

// The update's guard against another user's change: takes the stored row
// for this transaction and reads it again; `saved` gives each column as it
// was read when the attributes were entered, `as_buffer` turns a stored
// value into the buffer's form. 0 when the row is still as it was read; 1
// when it changed or is gone (rolled back, gVsIoStatus "CHANGED_RECORD ");
// -1 on a failure.
int StillAsRead(DictRead read, const std::function<std::string(const std::string&)>& saved,
                const std::function<std::string(const std::string&, const std::string&)>& as_buffer = nullptr);

}  // namespace dict_domains
