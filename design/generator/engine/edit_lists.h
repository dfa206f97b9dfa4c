// Edit events, placeholder lists and the prepared lists of each output kind.
// The list builders of the client, server, web and dictionary generation fill
// the lists of a kind; the edit engine works on copies of them.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace generator {

// One edit event: seven texts. Only "OPEN" rows are tried; a row of scope
// "ONE" is set "DONE" once it has acted.
struct EditEvent {
  std::string state = "OPEN";
  std::string scope = "ONE";
  std::string command;
  std::string first;   // the text sought in a line
  std::string second;  // end of a block, or the handler's key
  std::string param1;
  std::string param2;
};

// Rows numbered from 1: row n is element n - 1.
using EventRows = std::vector<EditEvent>;

struct Placeholder {
  std::string word;  // never empty
  std::string value;
};
using PlaceholderRows = std::vector<Placeholder>;

// The prepared lists of one output kind.
struct KindEditLists {
  EventRows FormEventList;  // form kinds only
  EventRows ProcEventList;
  PlaceholderRows PlaceholderList;     // applied in file mode NEW
  PlaceholderRows OldPlaceholderList;  // applied in file mode OLD
};

// Builds a refresh pair: DELETE_BETWEEN on the region, then INSERT_BEFORE on
// its end marker, so the region holds exactly the newly generated text.
void AddRefreshPair(EventRows& rows, const std::string& begin_marker, const std::string& end_marker);
// Appends one "OPEN", "ONE" row.
void AddEvent(EventRows& rows, const std::string& command, const std::string& first, const std::string& second,
              const std::string& param1 = "", const std::string& param2 = "");

// The prepared lists of every kind of the running job. The two kinds of a
// select-table pair (SBFRM and FBFRM, ...) share one set.
class EditListStore {
 public:
  // The set of `kind`; nullptr for an unknown kind.
  KindEditLists* Find(const std::string& kind);
  // The set of `kind`, created empty when needed; unknown kinds are refused
  // with std::invalid_argument.
  KindEditLists& For(const std::string& kind);
  // Empties every set.
  void Clear() { sets_.clear(); }
  // Empties every set before a job, but those of the web kinds LALX and
  // HHTM, which their builders replace whole.
  void ClearForNextJob();

  // The name of the set that serves `kind` ("SBFRM" for FBFRM, ...); empty
  // for an unknown kind.
  static std::string SetName(const std::string& kind);

 private:
  std::map<std::string, KindEditLists> sets_;
};

// The engine's copies of one kind's lists and the values that steer its run.
struct EngineLists {
  std::string section;  // "START" for form kinds, "PROC" otherwise
  int ext_form_number = 0;
  EventRows form_events;
  EventRows proc_events;
  PlaceholderRows placeholders;
  PlaceholderRows old_placeholders;
};

// Copies the first `count` rows of each prepared list of `kind` into `out`
// and sets its section and extended-form number. An unknown kind leaves `out`
// untouched; a list whose count is below 1 is left as `out` held it. A count
// above the prepared list's size copies what is there.
void GetEditEventLists(EditListStore& store, const std::string& kind, EngineLists& out, int form_count, int proc_count,
                       int placeholder_count, int old_placeholder_count);

}  // namespace generator
