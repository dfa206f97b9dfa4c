// The eleven finders: what each one lists and how, and their procedures.
#include <map>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/find/finder_traits.h"
#include "design/dbaccess/msgbox.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "platform/forms/app.h"

namespace find {

namespace {

using Arrays = std::vector<TextArray>;

// The help lines of a column finder's selection box.
const std::vector<std::string> kColumnHelp = {"Selection on column name.", "Used to show columns in a table.",
                                              "Empty string = all columns in the table will be shown."};


FinderTraits Base(std::string prefix, std::string caption, std::string column, std::string label, int length,
                int width) {
  FinderTraits s;
  s.prefix = std::move(prefix);
  s.caption = std::move(caption);
  s.column = column;
  s.label = std::move(label);
  s.box_length = length;
  s.box_width = width;
  s.data_keys = {{"tsel", column}};
  s.valid_keys = {{"tsel", column}};
  return s;
}

// A finder over one table whose page has two (or three) columns.
template <typename Query>
void TwoColumns(FinderTraits& s, Query query) {
  s.read = [query](FindWindow& w, const std::string& mode, const std::string& sel, Arrays& out) {
    out.assign(2, TextArray(1));
    return query(w.N(), mode, 50, sel, out[0], out[1]);
  };
  s.grid_columns = {1, 2};
}

std::vector<FinderTraits> AllTraits() {
  std::vector<FinderTraits> all;
  {
    FinderTraits s = Base("tabfi", "Find Table", "table_name", "Table name:", 20, 3195);
    s.curr_keys = {{{"qvd_libdef_relations", "table_name"}, 1}, {{"qvd_libdef_relations", "comment_text"}, 2}};
    s.headings = {{"Row", 4}, {"Table Name", 20}, {"Comment", 25}};
    s.help_lines = {"Selection on table name.", "Empty string = all tables will be shown."};
    s.help_label = "Table Name";
    s.help_keyword = "find_tab_hlp";
    s.return_callers = {"mtbma_mB", "stbma_mB", "tabma_mB", "tabma_m1", "tabma_mT", "tfkma_mB", "vwtma_mB"};
    s.read = [](FindWindow& w, const std::string& mode, const std::string& sel, Arrays& out) {
      out.assign(2, TextArray(1));
      return appservices::gVsOpenerName == "tabma_mT"
                 ? tabfi_sd_GetPageSource(w.N(), mode, 50, sel, out[0], out[1])
                 : tabfi_sd_GetPage(w.N(), mode, 50, sel, out[0], out[1]);
    };
    s.grid_columns = {1, 2};
    all.push_back(s);
  }
  {
    FinderTraits s = Base("colfi", "Find Column", "column_name", "Column Name:", 15, 2400);
    s.data_keys = {{"tsel", "table_name"}, {"tsel", "column_name"}};
    s.curr_keys = {{{"qvd_libdef_fields", "column_name"}, 1}, {{"qvd_libdef_fields", "comment_text"}, 2}};
    s.headings = {{"Row", 4}, {"Column Name:", 15}, {"Comment:", 25}};
    s.help_lines = kColumnHelp;
    s.help_label = "Column Name";
    s.help_keyword = "find_col_hlp";
    s.disable_callers = {"selma_mB"};
    s.return_callers = {"selma_mB"};
    TwoColumns(s, colfi_sd_GetPage);
    all.push_back(s);
  }
  {
    FinderTraits s = Base("domfi", "Find Domain", "domain_name", "Domain Name:", 15, 2400);
    s.curr_keys = {{{"qvd_libdef_gl_fields", "domain_name"}, 1}, {{"qvd_libdef_gl_fields", "description"}, 2}};
    s.headings = {{"Row", 4}, {"Domain Name", 15}, {"Description", 25}};
    s.help_lines = {"Selection on domain name.", "Empty string = all domains will be shown."};
    s.help_label = "Domain Name";
    s.help_keyword = "find_dom_hlp";
    s.return_callers = {"colma_mB", "tlcma_mB"};
    s.skip_check_at_load = true;
    s.form_title = true;
    TwoColumns(s, domfi_sd_GetPage);
    all.push_back(s);
  }
  {
    FinderTraits s = Base("fmtfi", "Find Format", "format_code", "Format code:", 3, 480);
    s.curr_keys = {{{"qvd_libdef_gl_format", "format_code"}, 1},
                   {{"qvd_libdef_gl_format", "description"}, 2},
                   {{"qvd_libdef_gl_format", "format_string"}, 3}};
    s.headings = {{"Row", 4}, {"Code", 4}, {"Description", 25}, {"Format", 20}};
    s.help_lines = {"Selection on format code.", "Empty string = all formats will be shown."};
    s.help_label = "Format code";
    s.help_keyword = "find_fmt_hlp";
    s.disable_callers = {"domma_mB"};
    s.return_callers = {"domma_mB", "domma_m1"};
    s.skip_check_at_load = true;
    s.form_title = true;
    s.read = [](FindWindow& w, const std::string& mode, const std::string& sel, Arrays& out) {
      out.assign(3, TextArray(1));
      return fmtfi_sd_GetPage(w.N(), mode, 50, sel, out[0], out[1], out[2]);
    };
    s.grid_columns = {1, 2, 3};
    all.push_back(s);
  }
  {
    FinderTraits s = Base("lotfi", "Find Combo Box", "lov_table_name", "Combo Box Name:", 20, 2865);
    s.curr_keys = {{{"qvd_libdef_lov_table", "lov_table_name"}, 1}, {{"qvd_libdef_lov_table", "description"}, 2}};
    s.headings = {{"Row", 4}, {"Table Name", 20}, {"Description", 30}};
    s.help_lines = {"Selection on Combo Box name.", "Empty string = all Combo Boxes will be shown."};
    s.help_label = "Combo Box Name";
    s.help_keyword = "find_lov_hlp";
    for (const char* base : {"colma_m", "tlcma_m"}) {
      s.disable_callers.push_back(std::string(base) + "B");
      for (int i = 1; i <= 8; ++i) s.disable_callers.push_back(base + std::to_string(i));
    }
    s.return_callers = s.disable_callers;
    s.skip_check_at_load = true;
    TwoColumns(s, lotfi_sd_GetPage);
    all.push_back(s);
  }
  {
    FinderTraits s = Base("rswfi", "Find Reserved Words", "reserved_word", "Reserved Word:", 15, 2400);
    s.curr_keys = {{{"qvd_system_res_words", "reserved_word"}, 1}, {{"qvd_system_res_words", "description"}, 2}};
    s.headings = {{"Row", 4}, {"Reserved Word", 15}, {"Description", 60}};
    s.help_lines = {"Selection on reserved word.", "Empty string = all reserved words will be shown."};
    s.help_label = "Reserved Word";
    s.help_keyword = "find_res_hlp";
    s.disable_callers = {"domma_mB"};
    s.return_callers = {"colma_mB", "domma_mB"};
    s.skip_check_at_load = true;
    s.lookup_only = true;
    TwoColumns(s, rswfi_sd_GetPage);
    all.push_back(s);
  }
  {
    FinderTraits s = Base("cmdfi", "Find Command Buttons", "prog_func_nr", "Command Button:", 1, 255);
    s.upper_case = false;
    s.curr_keys = {{{"qvd_screen_functions", "prog_func_nr"}, 1},
                   {{"qvd_screen_functions", "function_text"}, 2},
                   {{"qvd_screen_functions", "module_or_panel"}, 3},
                   {{"qvd_screen_functions", "description"}, 4}};
    s.headings = {{"Row", 4}, {"Button", 6}, {"Button Label", 18}, {"Module", 15}, {"Description", 25}};
    s.help_lines = {"Selection on command button number.",
                    "Empty string = all command buttons in the Design Module will be shown."};
    s.help_label = "Command Button";
    s.help_keyword = "fnd_btn";
    s.return_callers = {"frmam_uB"};
    s.field_help = true;
    s.read = [](FindWindow& w, const std::string& mode, const std::string& sel, Arrays& out) {
      out.assign(4, TextArray(1));
      return cmdfi_sd_GetPage(w.N(), mode, 50, sel, out[0], out[1], out[2], out[3]);
    };
    s.grid_columns = {1, 2, 3, 4};
    all.push_back(s);
  }
  {
    FinderTraits s = Base("confi", "Find Module Connections", "module_to_call", "Module Name:", 15, 2400);
    s.data_keys = {{"tsel", "module_name"}, {"tsel", "module_to_call"}};
    s.curr_keys = {{{"qvd_screen_extsub", "module_to_call"}, 1}, {{"qvd_screen_extsub", "comment_text"}, 2}};
    s.headings = {{"Row", 4}, {"Module Name:", 15}, {"Description:", 32}};
    s.help_lines = {"Selection on connected Design Modules.",
                    "Empty string = all connections in the calling Design Module will be shown."};
    s.help_label = "Module Name";
    s.help_keyword = "fnd_conn";
    s.disable_callers = {"cmdma_mB"};
    s.return_callers = {"cmdma_mB"};
    TwoColumns(s, confi_sd_GetPage);
    all.push_back(s);
  }
  {
    FinderTraits s = Base("prpfi", "Find Module", "module_name", "Module Name:", 15, 2400);
    s.curr_keys = {{{"qvd_screen_general", "module_name"}, 1}, {{"qvd_screen_general", "description"}, 2}};
    s.headings = {{"Row", 4}, {"Module Name", 15}, {"Description", 32}};
    s.help_lines = {"Selection on Design Module name.", "Empty string = all Design Modules will be shown."};
    s.help_label = "Module Name";
    s.help_keyword = "fnd_mod";
    s.disable_callers = {"conma_mB"};
    s.return_callers = {"conma_mB"};
    s.every_activation = true;
    TwoColumns(s, prpfi_sd_GetPage);
    all.push_back(s);
  }
  for (const char* prefix : {"dtsfi", "dtrfi"}) {
    const bool receiving = std::string(prefix) == "dtrfi";
    FinderTraits s = Base(prefix, receiving ? "Find Receiving Columns" : "Find Sending Columns", "column_name",
                        "Column Name:", 15, 2400);
    s.data_keys = {{"tsel", "module_name"}, {"tsel", "column_name"}};
    if (receiving) s.data_keys.insert(s.data_keys.begin(), {"tmp", "BuildBlock"});
    s.valid_keys = {{"tsel", "module_name"}, {"tsel", "column_name"}};
    s.curr_keys = {{{"qvd_screen_fldpan", "panel_name"}, 3},
                   {{"qvd_screen_fldpan", "table_name"}, 1},
                   {{"qvd_screen_fldpan", "column_name"}, 2},
                   {{"qvd_libdef_fields", "comment_text"}, 4}};
    s.headings = {{"Row", 4}, {"Table Name", 20}, {"Column Name", 18}, {"Form", 15}, {"Comment", 25}};
    s.help_lines = kColumnHelp;
    s.help_label = "Column Name";
    s.help_keyword = receiving ? "fnd_rcv_col" : "fnd_send_col";
    s.disable_callers = {"dtdma_bB", "dtrma_bB"};
    s.return_callers = s.disable_callers;
    s.no_focus_preset = true;
    s.rewrite_panels = true;
    s.grid_columns = {3, 1, 2, 4};
    if (!receiving) {
      s.read = [](FindWindow& w, const std::string& mode, const std::string& sel, Arrays& out) {
        out.assign(4, TextArray(1));
        const std::string module = w.module.GetBufferValue("DATA", "tsel", "module_name", w.N());
        return dtsfi_sd_GetPage(w.N(), mode, 50, module, sel, out[0], out[1], out[2], out[3]);
      };
    } else {
      s.count_array = 1;
      s.read = [](FindWindow& w, const std::string& mode, const std::string& sel, Arrays& out) {
        out.assign(4, TextArray(1));
        const std::string block = w.module.GetBufferValue("DATA", "tmp", "BuildBlock", w.N());
        const std::string module = w.module.GetBufferValue("DATA", "tsel", "module_name", w.N());
        if (block == "S_TAB") return dtrfi_sd_GetPageSelect(w.N(), mode, 50, module, sel, out[0], out[1], out[2], out[3]);
        if (block == "M_TAB" || block == "M_CHA" || block == "M_KEY")
          return dtrfi_sd_GetPage(w.N(), mode, 50, module, sel, out[0], out[1], out[2], out[3]);
        platform::forms::Beep();
        platform::forms::MsgBox("Design Module " + module + ".\n\nThis Module has an unknown building block.",
                                platform::forms::vbExclamation, design::gVsAppTitle);
        return 1;
      };
      s.writes_array = [](FindWindow& w, int i) {
        return i != 0 || w.module.GetBufferValue("DATA", "tmp", "BuildBlock", w.N()) == "M_TAB";
      };
    }
    all.push_back(s);
  }
  return all;
}

std::map<std::string, FinderTraits>& TraitsTable() {
  static std::map<std::string, FinderTraits> table = [] {
    std::map<std::string, FinderTraits> t;
    for (auto& s : AllTraits()) t.emplace(s.prefix, std::move(s));
    return t;
  }();
  return table;
}

std::map<std::string, std::unique_ptr<FinderModule>>& Modules() {
  static std::map<std::string, std::unique_ptr<FinderModule>> modules;
  return modules;
}

}  // namespace

const FinderTraits& TraitsOf(const std::string& prefix) { return TraitsTable().at(prefix); }

void RegisterFinder(FinderTraits traits) {
  const std::string prefix = traits.prefix;
  TraitsTable().insert_or_assign(prefix, std::move(traits));
}

std::vector<std::string> FinderPrefixes() {
  return {"tabfi", "colfi", "domfi", "fmtfi", "lotfi", "rswfi", "cmdfi", "confi", "prpfi", "dtsfi", "dtrfi"};
}

FinderModule* Finder(const std::string& prefix) {
  auto& modules = Modules();
  auto it = modules.find(prefix);
  if (it != modules.end()) return it->second.get();
  auto traits = TraitsTable().find(prefix);
  if (traits == TraitsTable().end()) return nullptr;
  return (modules[prefix] = std::make_unique<FinderModule>(traits->second)).get();
}

void ResetFinders() { Modules().clear(); }

void FinderModule::OpenForm(const std::string& caller_name, int caller_index, const std::string& table_name) {
  state.CallerName = caller_name;
  state.CallerIndx = caller_index;
  std::vector<appservices::BufferKey> curr;
  for (const auto& [key, column] : traits.curr_keys) curr.push_back(key);
  buffers.data = appservices::BuildRecordBuffer(traits.data_keys);
  buffers.curr = appservices::BuildRecordBuffer(curr);
  buffers.valid = appservices::BuildRecordBuffer(traits.valid_keys);
  appservices::gVsOpenerName = caller_name;
  appservices::gViOpenerIndx = caller_index;
  appservices::gViNewIndx = 0;
  if (traits.prefix == "colfi") SetBufferValue("DATA", "tsel", "table_name", 0, table_name);
  if (!window) window = std::make_unique<FindWindow>(*this);
  window->Show(platform::forms::vbModal);
}

std::string FinderModule::GetBufferValue(const std::string& buffer, const std::string& table,
                                         const std::string& column, int n) {
  if (n != 0 || buffer == "SAVE") return appservices::kBufferAbsent;
  return buffers.Get(buffer, table, column);
}

std::string FinderModule::SetBufferValue(const std::string& buffer, const std::string& table,
                                         const std::string& column, int n, const std::string& value) {
  if (n != 0 || buffer == "SAVE") return "N";
  return buffers.Set(buffer, table, column, value);
}

void FinderModule::DataToScreen(int n) {
  try {
    if (window) window->tsel.SetText(GetBufferValue("DATA", "tsel", traits.column, n));
  } catch (...) {
  }
  for (std::size_t i = 0; window && i < window->more_tsel.size(); ++i) {
    try {
      window->more_tsel[i]->SetText(GetBufferValue("DATA", "tsel", traits.more_boxes[i].column, n));
    } catch (...) {
    }
  }
}

void FinderModule::ScreenToData(int n) {
  if (!window) return;
  try {
    SetBufferValue("DATA", "tsel", traits.column, n, window->tsel.Text());
  } catch (...) {
  }
  for (std::size_t i = 0; i < window->more_tsel.size(); ++i) {
    try {
      SetBufferValue("DATA", "tsel", traits.more_boxes[i].column, n, window->more_tsel[i]->Text());
    } catch (...) {
    }
  }
  auto entries = traits.curr_keys;
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  platform::forms::Grid& grid = window->grd_stab;
  for (const auto& [key, column] : entries) {
    try {
      grid.SetCol(column);
      SetBufferValue("CURR", key.first, key.second, n, grid.Text());
    } catch (...) {
    }
  }
}

#define PRAVIK_FINDER_PROCEDURES(prefix)                                                                      \
  std::string prefix##_ss_GetBufferValue(const std::string& buffer, const std::string& table,                 \
                                         const std::string& column, int n) {                                  \
    return Finder(#prefix)->GetBufferValue(buffer, table, column, n);                                         \
  }                                                                                                           \
  std::string prefix##_ss_SetBufferValue(const std::string& buffer, const std::string& table,                 \
                                         const std::string& column, int n, const std::string& value) {        \
    return Finder(#prefix)->SetBufferValue(buffer, table, column, n, value);                                  \
  }                                                                                                           \
  void prefix##_ss_DataToScreen(int n) { Finder(#prefix)->DataToScreen(n); }                                  \
  void prefix##_ss_ScreenToData(int n) { Finder(#prefix)->ScreenToData(n); }
#define PRAVIK_FINDER_OPEN(prefix)                                                                            \
  void prefix##_ss_OpenForm(const std::string& caller, int caller_index, const std::string&,                  \
                            platform::forms::Form*) {                                                         \
    Finder(#prefix)->OpenForm(caller, caller_index);                                                          \
  }
PRAVIK_FINDER_PROCEDURES(tabfi)
PRAVIK_FINDER_PROCEDURES(colfi)
PRAVIK_FINDER_PROCEDURES(domfi)
PRAVIK_FINDER_PROCEDURES(fmtfi)
PRAVIK_FINDER_PROCEDURES(lotfi)
PRAVIK_FINDER_PROCEDURES(rswfi)
PRAVIK_FINDER_PROCEDURES(cmdfi)
PRAVIK_FINDER_PROCEDURES(confi)
PRAVIK_FINDER_PROCEDURES(prpfi)
PRAVIK_FINDER_PROCEDURES(dtsfi)
PRAVIK_FINDER_PROCEDURES(dtrfi)
PRAVIK_FINDER_OPEN(tabfi)
PRAVIK_FINDER_OPEN(domfi)
PRAVIK_FINDER_OPEN(fmtfi)
PRAVIK_FINDER_OPEN(lotfi)
PRAVIK_FINDER_OPEN(rswfi)
PRAVIK_FINDER_OPEN(cmdfi)
PRAVIK_FINDER_OPEN(confi)
PRAVIK_FINDER_OPEN(prpfi)
PRAVIK_FINDER_OPEN(dtsfi)
PRAVIK_FINDER_OPEN(dtrfi)
#undef PRAVIK_FINDER_PROCEDURES
#undef PRAVIK_FINDER_OPEN

void colfi_ss_OpenForm(const std::string& caller, const std::string& table_name, int caller_index,
                       const std::string&, platform::forms::Form*) {
  Finder("colfi")->OpenForm(caller, caller_index, table_name);
}

}  // namespace find
