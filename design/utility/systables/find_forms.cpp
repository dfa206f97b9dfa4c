#include "design/utility/systables/find_forms.h"

#include "design/builder/find/finder_traits.h"

namespace systables {

namespace {

using Arrays = std::vector<find::TextArray>;

// What the two finders share: a single selection box over the key, two
// grid columns, no Print button, the first page read at every activation.
find::FinderTraits Traits(const std::string& prefix, const std::string& caption, const std::string& table,
                          const std::string& key, const std::string& second, const std::string& caller_base) {
  find::FinderTraits s;
  s.prefix = prefix;
  s.caption = caption;
  s.column = key;
  s.box_length = 15;
  s.box_width = 2400;
  s.data_keys = {{"tsel", key}};
  s.valid_keys = s.data_keys;
  s.curr_keys = {{{table, key}, 1}, {{table, second}, 2}};
  s.disable_callers = {caller_base + "B"};
  for (int i = 1; i <= 8; ++i) s.disable_callers.push_back(caller_base + std::to_string(i));
  s.return_callers = s.disable_callers;
  s.skip_check_at_load = true;
  s.every_activation = true;
  s.print_button = false;
  s.grid_columns = {1, 2};
  return s;
}

template <typename Query>
void Reads(find::FinderTraits& s, Query query) {
  const int rows = s.rows_per_page;
  s.read = [query, rows](find::FindWindow& w, const std::string& mode, const std::string& sel, Arrays& out) {
    out.assign(2, find::TextArray(1));
    return query(w.N(), mode, rows, sel, out[0], out[1]);
  };
}

void Register() {
  static const bool done = [] {
    find::FinderTraits opr =
        Traits("oprfi", "Find Operator", "qvd_system_operator", "op_username", "op_name", "oprma_m");
    opr.label = "Operator:";
    opr.headings = {{"Row", 4}, {"Operator", 15}, {"Name", 30}};
    opr.help_lines = {"Selection on operator.", "Empty string = all operators will be shown."};
    opr.help_label = "Operator";
    opr.help_keyword = "fnd_opr";
    opr.rows_per_page = 14;
    opr.width = 6945;
    opr.height = 3720;
    opr.grid_width = 6855;
    opr.grid_height = 2085;
    Reads(opr, oprfi_sd_GetPage);
    find::RegisterFinder(std::move(opr));

    find::FinderTraits res = Traits("resfi", "Find Reserved Word", "qvd_system_res_words", "reserved_word",
                                    "description", "resma_m");
    res.label = "Reserved Word:";
    res.headings = {{"Row", 4}, {"Reserved Word", 15}, {"Description", 60}};
    res.help_lines = {"Reserved word.", "Word which should not be used as Table or Column Name."};
    res.help_label = "Reserved word";
    res.help_keyword = "fnd_rsw";
    res.width = 7395;
    res.height = 4170;
    res.grid_width = 7305;
    Reads(res, resfi_sd_GetPage);
    find::RegisterFinder(std::move(res));

    // Find Default Message: its page query and buffers. Its window, with a
    // selection box for each key column, is not built yet: nothing opens it.
    find::FinderTraits mes;
    mes.prefix = "mesfi";
    mes.caption = "Find Default Message";
    mes.column = "build_block";
    mes.data_keys = {{"tsel", "build_block"}, {"tsel", "mess_nr"}, {"tsel", "user_language"}};
    mes.valid_keys = mes.data_keys;
    int grid_column = 1;
    for (const char* c : {"build_block", "mess_nr", "user_language", "message_text", "mess_type"})
      mes.curr_keys.push_back({{"qvd_lang_message", c}, grid_column++});
    mes.headings = {{"Row", 4}, {"Identity", 11}, {"Number", 6}, {"Language", 7}, {"Text", 40}, {"Type", 4}};
    mes.help_keyword = "fnd_mes";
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
