#include "design/generator/reader/job_steps.h"

#include <cctype>

#include "design/common/text_services.h"

#include "design/generator/driver/code_text.h"

#include "design/generator/driver/job.h"
#include "design/generator/reader/index_linking.h"
#include "design/generator/reader/reader_db.h"
#include "design/generator/reader/readers.h"
#include "design/generator/reader/sql_names.h"

namespace generator::reader {

namespace {

bool InIndex(int row, int count) { return row >= 1 && row <= count; }

// A table or column name becomes a name of the generated code (controls,
// buffers, record fields and data names of the C and COBOL servers) and
// stands in its string literals: letters, digits and "_" only.
bool IsCodeName(const std::string& name) {
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || (!std::isalnum(u) && c != '_')) return false;
  }
  return true;
}

// The message for the first table or column of the module whose name cannot
// be a name of generated code; empty when there is none.
std::string CodeNameFault(const DesignIndexes& d) {
  auto shown = [](const std::string& name) { return "'" + generator::ShownText(name) + "'"; };
  // The server module's name stands in string literals of the clients.
  if (!d.ModuleDefIndex.Empty()) {
    const std::string server = TrimText(d.ModuleDefIndex[1][moddef::PRINT_FORM]);
    if (!IsCodeName(server))
      return "The server module name " + shown(server) + " of module " +
             shown(TrimText(d.ModuleDefIndex[1][moddef::MODULE_NAME])) +
             " holds characters that generated code cannot hold.";
  }
  // The update module of a select list begins the names of the procedures
  // and collections through which its field collection is reached.
  if (!d.ModuleDefIndex.Empty() && d.job.JobKind == "S_TAB") {
    const std::string update = TrimText(d.ModuleDefIndex[1][moddef::SELECT_COLUMN]);
    if (!IsCodeName(update))
      return "The update module " + shown(update) + " of module " +
             shown(TrimText(d.ModuleDefIndex[1][moddef::MODULE_NAME])) +
             " holds characters that generated code cannot hold.";
    // It stands first in those names ("ordmodc_Activate"), where neither a
    // digit nor "_" may.
    if (!update.empty() && !std::isalpha(static_cast<unsigned char>(update[0])))
      return "The update module " + shown(update) + " of module " +
             shown(TrimText(d.ModuleDefIndex[1][moddef::MODULE_NAME])) +
             " is no name of generated code: it must begin with a letter and hold only letters, digits and \"_\".";
  }
  // A connected module (called or calling) is named in the generated calls
  // by its short name: it begins the names of its procedures and form
  // ("accc_Act", "accB.Activate") and stands in string literals ("accB").
  for (int n = 2; n <= d.ModuleDefIndex.Count(); ++n) {
    const std::string name = TrimText(d.ModuleDefIndex[n][moddef::PC_SHORTNAME]);
    if (!name.empty() && std::isalpha(static_cast<unsigned char>(name[0])) && IsCodeName(name)) continue;
    return "The short name " + shown(name) + " of connected module " +
           shown(TrimText(d.ModuleDefIndex[n][moddef::MODULE_NAME])) +
           " is no name of generated code: it must begin with a letter and hold only letters, digits and \"_\".";
  }
  for (int n = 1; n <= d.ColDefIndex.Count(); ++n) {
    const std::string table = TrimText(d.ColDefIndex[n][coldef::TABLE_NAME]);
    const std::string column = TrimText(d.ColDefIndex[n][coldef::COLUMN_NAME]);
    if (!IsCodeName(table)) return "The table name " + shown(table) + " holds characters that generated code cannot hold.";
    if (!IsCodeName(column))
      return "The column name " + shown(column) + " of table " + shown(table) +
             " holds characters that generated code cannot hold.";
    const std::string long_name = TrimText(d.ColDefIndex[n][coldef::COL_NAME_LONG]);
    if (!long_name.empty() && !IsWritableSqlName(long_name))
      return "The database name " + shown(long_name) + " of column " + shown(table + "." + column) +
             " holds characters that generated code cannot hold.";
  }
  for (int n = 1; n <= d.TabDefIndex.Count(); ++n) {
    const std::string table = TrimText(d.TabDefIndex[n].v[tabdef::TABLE_NAME]);
    if (!IsCodeName(table)) return "The table name " + shown(table) + " holds characters that generated code cannot hold.";
    const std::string long_name = TrimText(d.TabDefIndex[n].v[tabdef::TABLE_NAME_LONG]);
    if (!long_name.empty() && !IsWritableSqlName(long_name))
      return "The database name " + shown(long_name) + " of table " + shown(table) +
             " holds characters that generated code cannot hold.";
  }
  return "";
}

// The message when the module's short name cannot stem its file names and
// begin the names of its generated procedures, forms and buffers: a letter,
// then letters, digits or "_", at most eight in all; empty when it can. In a
// client-only or server-only project the module's name, of at most 15
// characters, stands for its short name.
std::string ShortNameFault(const DesignIndexes& d) {
  if (d.ModuleDefIndex.Empty()) return "";
  const std::string& name = d.job.ModulePrefix;
  const std::string& type = d.settings.ProjectType;
  const size_t longest = type == "ClientOnly" || type == "ServerOnly" ? 15 : 8;
  bool ok = !name.empty() && name.size() <= longest && std::isalpha(static_cast<unsigned char>(name[0])) &&
            static_cast<unsigned char>(name[0]) < 0x80;
  for (char c : name) ok = ok && IsCodeName(std::string(1, c));
  if (ok) return "";
  return "The short name '" + generator::ShownText(name) + "' of module '" +
         generator::ShownText(d.job.gVsModuleName) +
         "' is no name of generated code: it must begin with a letter, hold only letters, digits and \"_\" and "
         "be at most " + std::to_string(longest) + " characters long.";
}

// The TP server of a select-table module declares every grid column and
// selection value by its column definition (width, type and decimal places);
// the message for the first one the dictionary does not define, empty when
// there is none.
std::string ServerColumnFault(const DesignIndexes& d) {
  if (d.job.JobKind != "S_TAB") return "";
  auto fault = [](const std::string& what, const std::string& table, const std::string& column) {
    return "The " + what + " '" + generator::ShownText(TrimText(table) + "." + TrimText(column)) +
           "' has no definition in the dictionary, which its declaration in the workspace of the TP server needs.";
  };
  for (const GridColRow& g : d.GridColIndex)
    if (d.GetColDefIndx(g.table, g.column) <= 0) return fault("grid column", g.table, g.column);
  for (const ScreenField& f : d.ScreenFieldIndex)
    if (d.GetColDefIndx(f.table, f.column) <= 0) return fault("selection field", f.table, f.column);
  return "";
}

}  // namespace

std::string FormTextFault(const DesignIndexes& d) {
  auto shown = [](const std::string& name) { return "'" + generator::ShownText(TrimText(name)) + "'"; };
  // The first fault of the texts given, empty when none holds a line break
  // or is longer than its line can hold.
  auto fault = [](const std::string& what, std::initializer_list<const std::string*> texts) {
    for (const std::string* t : texts) {
      std::string f = design::CaptionLineBreakFault(what, *t);
      if (f.empty()) f = LineTextLengthFault(what, *t);
      if (!f.empty()) return f;
    }
    return std::string();
  };
  // The first text given that is too long for its statement.
  auto code_fault = [](const std::string& what, std::initializer_list<const std::string*> texts) {
    for (const std::string* t : texts) {
      std::string f = CodeTextLengthFault(what, *t);
      if (!f.empty()) return f;
    }
    return std::string();
  };
  std::string f;
  if (!d.ModuleDefIndex.Empty()) {
    const ModuleDefRow& m = d.ModuleDefIndex[1];
    f = fault("The screen heading of module " + shown(m[moddef::MODULE_NAME]), {&m[moddef::SCREEN_HEADING]});
    if (f.empty()) f = code_fault("The program name of module " + shown(m[moddef::MODULE_NAME]), {&m[moddef::PROGRAM_NAME]});
    if (!f.empty()) return f;
  }
  // A module's description stands in a comment of the modules connected to
  // it: line breaks are written escaped there, a long text is refused.
  for (const ModuleDefRow& m : d.ModuleDefIndex) {
    f = LineTextLengthFault("The description of module " + shown(m[moddef::MODULE_NAME]), m[moddef::DESCRIPTION]);
    if (!f.empty()) return f;
  }
  for (const ModMessRow& m : d.ModMessIndex) {
    f = code_fault("The text of message " + shown(m.mess_nr), {&m.message_text});
    if (!f.empty()) return f;
  }
  for (const CommonText& t : d.CommonTextList) {
    f = code_fault("The common text " + shown(t.key), {&t.text});
    if (!f.empty()) return f;
  }
  for (const ColDefRow& c : d.ColDefIndex) {
    const std::string what = "A help, comment or error text of column " + shown(c[coldef::TABLE_NAME] + "." + c[coldef::COLUMN_NAME]);
    for (int n = coldef::HANDBOOK_TEXT_1; n <= coldef::HANDBOOK_TEXT_7; ++n)
      if (f = code_fault(what, {&c[static_cast<std::size_t>(n)]}); !f.empty()) return f;
    f = code_fault(what, {&c[coldef::COMMENT_TEXT], &c[coldef::ERROR_MESSAGE]});
    if (!f.empty()) return f;
  }
  for (const DeliDataRow& r : d.DeliDataIndex) {
    f = code_fault("A value delivered to module " + shown(r.v[deli::CALLED_MODULE]), {&r.v[deli::CONST_VALUE]});
    if (!f.empty()) return f;
  }
  for (const RetuDataRow& r : d.RetuDataIndex) {
    f = code_fault("A value returned from module " + shown(r.v[retu::CALLED_MODULE]), {&r.v[retu::CONST_VALUE]});
    if (!f.empty()) return f;
  }
  for (const CallerDeliRow& r : d.CallerDeliDataIndex) {
    f = code_fault("A value delivered by module " + shown(r[caller_deli::CALLING_MODULE]), {&r[caller_deli::CONST_VALUE]});
    if (!f.empty()) return f;
  }
  for (const CallerRetuRow& r : d.CallerRetuDataIndex) {
    f = code_fault("A value returned to module " + shown(r[caller_retu::CALLING_MODULE]), {&r[caller_retu::CONST_VALUE]});
    if (!f.empty()) return f;
  }
  for (int n = 1; n <= 8; ++n) {
    const ExtFormCaption& c = d.ExtFormCaptions[static_cast<std::size_t>(n - 1)];
    f = fault("The description or border label of the panel of extended form " + std::to_string(n),
              {&c.description, &c.border_label});
    if (!f.empty()) return f;
  }
  for (const CmdFuncRow& r : d.CmdFuncIndex) {
    f = fault("The text of command button " + shown(r.v[cmdfunc::PROG_FUNC_NR]), {&r.v[cmdfunc::FUNCTION_TEXT]});
    if (!f.empty()) return f;
  }
  for (const ScreenField& s : d.ScreenFieldIndex) {
    const int link = d.GetColDefIndx(s.table, s.column);
    if (link <= 0) continue;
    f = fault("The screen label of column " + shown(s.table + "." + s.column),
              {&d.ColDefIndex[link][coldef::SCREEN_LABEL]});
    if (!f.empty()) return f;
  }
  for (const GridColRow& g : d.GridColIndex) {
    f = fault("The heading of grid column " + shown(g.table + "." + g.column), {&g.heading_text});
    if (!f.empty()) return f;
  }
  for (const SelectRow& r : d.SelectIndex) {
    f = fault("The heading of selection field " + shown(r.v[selcrit::COLUMN_NAME]), {&r.v[selcrit::HEADING_TEXT]});
    if (!f.empty()) return f;
  }
  // A date default is written into the code as it is, a Basic expression
  // (TODAY aside); text and number defaults go through a literal's escaping.
  for (const DefvalRow& r : d.DefvalIndex) {
    const int link = d.GetColDefIndx(r.table, r.column);
    if (!TrimText(r.source_table).empty() || link <= 0) continue;
    const auto& c = d.ColDefIndex[link];
    if (c[coldef::DATA_TYPE] == "A" || c[coldef::DATA_TYPE] == "N") continue;
    if (c[coldef::DEF_VALUE].find_first_of("\r\n") != std::string::npos)
      return "The default value of column " + shown(r.table + "." + r.column) +
             " holds a line break, which the line of generated code it is written into cannot hold.";
  }
  // A selection field whose column name has a default in the main table
  // takes the default of its own column, which may be of another table.
  if (d.job.JobKind == "S_TAB") {
    for (const ScreenField& s : d.ScreenFieldIndex) {
      const int entry = d.GetDefvalIndx(Lower(d.job.gVsMainTable), s.column);
      if (entry <= 0 || !TrimText(d.DefvalIndex[entry].source_table).empty()) continue;
      const int link = s.coldef_link > 0 ? s.coldef_link : d.GetColDefIndx(s.table, s.column);
      if (link <= 0 || link > d.ColDefIndex.Count()) continue;
      const auto& c = d.ColDefIndex[link];
      if (c[coldef::DATA_TYPE] == "A" || c[coldef::DATA_TYPE] == "N") continue;
      if (c[coldef::DEF_VALUE].find_first_of("\r\n") != std::string::npos)
        return "The default value of column " +
               shown(Lower(TrimText(c[coldef::TABLE_NAME])) + "." + Lower(TrimText(c[coldef::COLUMN_NAME]))) +
               " holds a line break, which the line of generated code it is written into cannot hold.";
    }
  }
  // A deletion test, a validation rule and an enabled condition are each
  // translated into one line of generated code: their values are written
  // there as they stand.
  auto rule_fault = [&](const std::string& what, const std::string& table, const std::string& column, int rule) {
    const int link = d.GetColDefIndx(table, column);
    if (link <= 0 || d.ColDefIndex[link][static_cast<std::size_t>(rule)].find_first_of("\r\n") == std::string::npos)
      return std::string();
    return what + " of column " + shown(table + "." + column) +
           " holds a line break, which the line of generated code it is written into cannot hold.";
  };
  for (const DelTestRow& r : d.DelTestIndex)
    if (f = rule_fault("The deletion test", r.table, r.column, coldef::DELETION_TEST); !f.empty()) return f;
  for (const ScreenField& s : d.ScreenFieldIndex) {
    if (f = rule_fault("The validation rule", s.table, s.column, coldef::VALIDATION); !f.empty()) return f;
    if (f = rule_fault("The enabled condition", s.table, s.column, coldef::ACCESS_TEST); !f.empty()) return f;
  }
  for (int n = 1; n <= d.LovIndex.Count(); ++n) {
    f = fault("A value of the list of values " + shown(d.LovIndex[n][lov::LOV_TABLE_NAME]),
              {&d.LovIndex[n][lov::LOV_DESCR], &d.LovIndex[n][lov::LOV_CODE]});
    if (!f.empty()) return f;
  }
  return "";
}

void AddDesignReaderSteps(GenerationSteps& steps, DesignIndexes& d) {
  steps.ResetDesignIndexes = [&d] { ResetDesignIndexes(d); };
  steps.ReadDesignModule = [&d](const GenerationSettings& settings, JobContext& job) {
    d.settings = {settings.TemplateVersion, settings.ProjectType, settings.UserLanguage};
    d.job.CurrentModule = job.CurrentModule;
    std::string message = ReadDesignModule(d);
    if (message.empty()) message = ShortNameFault(d);
    if (message.empty()) message = CodeNameFault(d);
    if (message.empty()) message = FormTextFault(d);
    if (message.empty() && !TrimText(settings.ServerEnv).empty()) message = ServerColumnFault(d);
    // Empty until the module's definition was read, or when its short name
    // was refused: the job's log then goes under the job's own name.
    job.ModulePrefix = ShortNameFault(d).empty() ? d.job.ModulePrefix : "";
    job.JobKind = d.job.JobKind;
    return message;
  };
  steps.ReadShortName = [](const GenerationSettings& settings, const std::string& module) {
    DesignIndexes definition;
    definition.settings = {settings.TemplateVersion, settings.ProjectType, settings.UserLanguage};
    definition.job.CurrentModule = module;
    // The access layer answers PC_SHORTNAME with the module name in
    // client-only and server-only projects.
    design::gVsProjectType = settings.ProjectType;
    if (qvd_screen_general_GetRec(definition, module) != 0) return std::string();
    return definition.job.ModulePrefix;
  };
}

void AddDesignReaderSequenceSteps(SequenceSteps& steps, DesignIndexes& d) {
  steps.qvd_screen_panels_GetRec = [&d](const std::string& module, const std::string& panel) {
    qvd_screen_panels_GetRec(d, module, panel);
  };
  steps.SetDesignIndexes = [&d] { SetDesignIndexes(d); };
  steps.LinkDelTestIndex = [&d] { LinkDelTests(d); };
}

std::string DesignIndexAccess::FormTextFault() const { return reader::FormTextFault(d_); }

std::string DesignIndexAccess::ReadFault() const { return ReadFailureMessage(); }

std::string DesignIndexAccess::FieldControlName(int field_row) const {
  return InIndex(field_row, d_.ScreenFieldIndex.Count()) ? d_.ScreenFieldIndex[field_row].control_name : "";
}

std::vector<int> DesignIndexAccess::FieldLovRows(int field_row) const {
  std::vector<int> rows;
  if (!InIndex(field_row, d_.ScreenFieldIndex.Count())) return rows;
  const int link = d_.ScreenFieldIndex[field_row].coldef_link;
  if (!InIndex(link, d_.ColDefIndex.Count())) return rows;
  const std::string list = Upper(d_.ColDefIndex[link][coldef::LOV_TABLE_NAME]);
  if (TrimText(list).empty()) return rows;
  for (int n = 1; n <= d_.LovIndex.Count(); ++n)
    if (Upper(d_.LovIndex[n][lov::LOV_TABLE_NAME]) == list) rows.push_back(n);
  return rows;
}

std::string DesignIndexAccess::ExtFormFlag(int n) const { return n >= 1 && n <= 8 ? d_.ExtFormFlags(n) : "N"; }

std::string DesignIndexAccess::RelTabSavedFlag(int row) const {
  return InIndex(row, d_.RelTabIndex.Count()) ? d_.RelTabIndex[row].save_flag : "";
}

std::string DesignIndexAccess::RelTabSaveMode(int row) const {
  return InIndex(row, d_.RelTabIndex.Count()) ? d_.RelTabIndex[row].state : "";
}

void DesignIndexAccess::SetRelTabSaveMode(int row, const std::string& mode) {
  if (InIndex(row, d_.RelTabIndex.Count())) d_.RelTabIndex[row].state = mode;
}

std::string DesignIndexAccess::RelTabSaveModeBackup(int row) const {
  return InIndex(row, d_.RelTabIndex.Count()) ? d_.RelTabIndex[row].kept_state : "";
}

void DesignIndexAccess::SetRelTabSaveModeBackup(int row, const std::string& mode) {
  if (InIndex(row, d_.RelTabIndex.Count())) d_.RelTabIndex[row].kept_state = mode;
}

std::string DesignIndexAccess::ChildTabNewFlag(int row) const {
  return InIndex(row, d_.ChildTabIndex.Count()) ? d_.ChildTabIndex[row].new_flag : "";
}

void DesignIndexAccess::SetChildTabNewFlag(int row, const std::string& flag) {
  if (InIndex(row, d_.ChildTabIndex.Count())) d_.ChildTabIndex[row].new_flag = flag;
}

}  // namespace generator::reader
