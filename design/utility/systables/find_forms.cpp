#include "design/utility/systables/find_forms.h"

#include "design/builder/find/finder_traits.h"

namespace systables {

namespace {

using Arrays = std::vector<find::TextArray>;

using PageQueryFn = int (*)(int, const std::string&, int, const std::string&, find::TextArray&, find::TextArray&);

// A finder over a table with a one-column key: a single selection box, the
// key and one more column in the grid, no Print button, the first page read
// at every activation.
struct OneKeyFinder {
  const char *prefix, *caption, *table, *key, *second, *caller_base, *label;
  const char *key_title, *second_title;
  int second_width;
  const char *help1, *help2, *help_label, *keyword;
  int rows, width, height, grid_width, grid_height;
  PageQueryFn query;
};

find::FinderTraits Traits(const OneKeyFinder& d) {
  find::FinderTraits s;
  s.prefix = d.prefix;
  s.caption = d.caption;
  s.column = d.key;
  s.label = d.label;
  s.box_length = 15;
  s.box_width = 2400;
  s.data_keys = {{"tsel", d.key}};
  s.valid_keys = s.data_keys;
  s.curr_keys = {{{d.table, d.key}, 1}, {{d.table, d.second}, 2}};
  s.headings = {{"Row", 4}, {d.key_title, 15}, {d.second_title, d.second_width}};
  s.help_lines = {d.help1, d.help2};
  s.help_label = d.help_label;
  s.help_keyword = d.keyword;
  s.disable_callers = {std::string(d.caller_base) + "B"};
  for (int i = 1; i <= 8; ++i) s.disable_callers.push_back(d.caller_base + std::to_string(i));
  s.return_callers = s.disable_callers;
  s.skip_check_at_load = true;
  s.every_activation = true;
  s.print_button = false;
  s.centred = true;
  s.rows_per_page = d.rows;
  s.keeps_rows_when_none = true;
  s.button_height = 375;
  s.frame_inset = 120;
  s.box_left = 270;
  s.box_top = 630;
  s.search_top = 150;
  s.grid_left = 45;
  s.label_in_front = true;
  s.borderless_boxes = true;
  s.search_left = 4800;
  s.width = d.width;
  s.height = d.height;
  s.grid_width = d.grid_width;
  s.grid_height = d.grid_height;
  s.grid_columns = {1, 2};
  const PageQueryFn query = d.query;
  const int rows = d.rows;
  s.read = [query, rows](find::FindWindow& w, const std::string& mode, const std::string& sel, Arrays& out) {
    out.assign(2, find::TextArray(1));
    return query(w.N(), mode, rows, sel, out[0], out[1]);
  };
  return s;
}

void Register() {
  static const bool done = [] {
    const OneKeyFinder finders[] = {
        {"oprfi", "Find Operator", "qvd_system_operator", "op_username", "op_name", "oprma_m", "Operator:",
         "Operator", "Name", 30, "Selection on operator.", "Empty string = all operators will be shown.", "Operator",
         "fnd_opr", 14, 6945, 3720, 6855, 2085, oprfi_sd_GetPage},
        {"resfi", "Find Reserved Word", "qvd_system_res_words", "reserved_word", "description", "resma_m",
         "Reserved Word:", "Reserved Word", "Description", 60, "Reserved word.",
         "Word which should not be used as Table or Column Name.", "Reserved word", "fnd_rsw", 50, 7395, 4170, 7305,
         2535, resfi_sd_GetPage},
    };
    for (const OneKeyFinder& d : finders) find::RegisterFinder(Traits(d));

    // Find Default Message: a selection box for each key column.
    find::FinderTraits mes = Traits({"mesfi", "Find Default Message", "qvd_lang_message", "build_block",
                                     "mess_nr", "mesma_m", "Identity:", "Identity", "Number", 6,
                                     "Type of message.", "", "Identity", "fnd_mes", 50, 8640, 4155, 8520, 2535,
                                     nullptr});
    mes.box_length = 5;
    mes.box_width = 795;
    mes.search_left = 5070;
    mes.label_in_front = false;  // three boxes, each with its label above it
    mes.help_lines = {"Type of message."};
    mes.more_boxes = {{"user_language", "Language:", 3, 525, 1620, {"User language."}, "User Language"},
                      {"mess_nr", "Message Number:", 2, 375, 3240, {"Message number."}, "Message Number"}};
    mes.data_keys = {{"tsel", "build_block"}, {"tsel", "mess_nr"}, {"tsel", "user_language"}};
    mes.valid_keys = mes.data_keys;
    mes.curr_keys.clear();
    int grid_column = 1;
    for (const char* c : {"build_block", "mess_nr", "user_language", "message_text", "mess_type"})
      mes.curr_keys.push_back({{"qvd_lang_message", c}, grid_column++});
    mes.headings = {{"Row", 4}, {"Identity", 11}, {"Number", 6}, {"Language", 7}, {"Text", 40}, {"Type", 4}};
    mes.grid_columns = {1, 2, 3, 4, 5};
    mes.read = [](find::FindWindow& w, const std::string& mode, const std::string& block, Arrays& out) {
      out.assign(5, find::TextArray(1));
      return mesfi_sd_GetPage(w.N(), mode, 50, block, w.more_tsel.at(1)->Text(), w.more_tsel.at(0)->Text(), out[0],
                              out[1], out[2], out[3], out[4]);
    };
    find::RegisterFinder(std::move(mes));
    return true;
  }();
  (void)done;
}

find::PageQuery KeyQuery(const std::string& table, const std::string& key, const std::string& second,
                         const std::string& key_upper, const std::string& second_upper) {
  find::PageQuery q;
  q.kind = "PAGE";
  q.select = table + "." + key + ", " + table + "." + second;
  q.from = table + " " + table;
  q.search = table + "." + key;
  q.order = q.search;
  q.key = {q.search};
  q.key_pos = {1};
  q.out = {key_upper, second_upper};
  return q;
}

}  // namespace

find::FinderModule& SystemFinder(const std::string& prefix) {
  Register();
  return *find::Finder(prefix);
}

int oprfi_sd_GetPage(int, const std::string& mode, int rows, const std::string& op_username,
                     find::TextArray& op_username_out, find::TextArray& op_name) {
  return find::RunPageQuery(SystemFinder("oprfi"),
                            KeyQuery("qvd_system_operator", "op_username", "op_name", "OP_USERNAME", "OP_NAME"), {},
                            mode, rows, op_username, {&op_username_out, &op_name});
}

int resfi_sd_GetPage(int, const std::string& mode, int rows, const std::string& reserved_word,
                     find::TextArray& reserved_word_out, find::TextArray& description) {
  return find::RunPageQuery(
      SystemFinder("resfi"),
      KeyQuery("qvd_system_res_words", "reserved_word", "description", "RESERVED_WORD", "DESCRIPTION"), {}, mode,
      rows, reserved_word, {&reserved_word_out, &description});
}

int mesfi_sd_GetPage(int, const std::string& mode, int rows, const std::string& build_block,
                     const std::string& mess_nr, const std::string& user_language, find::TextArray& build_block_out,
                     find::TextArray& mess_nr_out, find::TextArray& user_language_out, find::TextArray& message_text,
                     find::TextArray& mess_type) {
  const std::string t = "qvd_lang_message";
  find::PageQuery q;
  q.kind = "PAGE";
  q.select = t + ".build_block, " + t + ".mess_nr, " + t + ".user_language, " + t + ".message_text, " + t +
             ".mess_type";
  q.from = t + " " + t;
  // The continuation rows of a common message (CMES2, CMES3) are not listed.
  q.fixed = t + ".build_block IN ('S_TAB', 'M_TAB', 'CMES1')";
  q.search = t + ".build_block";
  q.more_search = {t + ".mess_nr", t + ".user_language"};
  q.order = t + ".build_block, " + t + ".mess_nr, " + t + ".user_language";
  q.key = {t + ".build_block", t + ".mess_nr", t + ".user_language"};
  q.key_pos = {1, 2, 3};
  q.out = {"BUILD_BLOCK", "MESS_NR", "USER_LANGUAGE", "MESSAGE_TEXT", "MESS_TYPE"};
  return find::RunPageQuery(SystemFinder("mesfi"), q, {}, mode, rows,
                            std::vector<std::string>{build_block, mess_nr, user_language},
                            {&build_block_out, &mess_nr_out, &user_language_out, &message_text, &mess_type});
}

void mesfi_ss_OpenForm(const std::string& caller, int caller_index, const std::string&, platform::forms::Form*) {
  SystemFinder("mesfi").OpenForm(caller, caller_index);
}

void oprfi_ss_OpenForm(const std::string& caller, int caller_index, const std::string&, platform::forms::Form*) {
  SystemFinder("oprfi").OpenForm(caller, caller_index);
}

void resfi_ss_OpenForm(const std::string& caller, int caller_index, const std::string&, platform::forms::Form*) {
  SystemFinder("resfi").OpenForm(caller, caller_index);
}

std::string oprfi_ss_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n) {
  return SystemFinder("oprfi").GetBufferValue(buffer, table, column, n);
}

std::string resfi_ss_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n) {
  return SystemFinder("resfi").GetBufferValue(buffer, table, column, n);
}

}  // namespace systables
