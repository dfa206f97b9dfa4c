// The Server COM Object Properties window: the server objects of the design
// database with the base table, building block and fields of one of them,
// and in package mode the ServerOnly projects that declare its class.
#include <initializer_list>

#include "design/builder/appservices/start_aid.h"
#include "design/builder/guide/tour_state.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/builder/project_manager/com_object_windows.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/project_manager/explorer_files.h"
#include "design/builder/project_manager/project_edits.h"
#include "design/common/text_services.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"

namespace project_manager {

namespace forms = platform::forms;
using platform::ToLowerAscii;
using platform::ToUpperAscii;
using platform::Trim;

namespace {

constexpr const char* kNoServers = "<No Servers Found>";
constexpr const char* kNoProjects = "<No Projects Found>";

std::string DecodeClassName(const std::string& text) {
  const auto at = text.find("DBEntity");
  return design::WOLK_ReplaceSymbolExact(at == std::string::npos ? text : text.substr(0, at), "x", "_");
}

void EditMainFormLines(const std::string& command, const std::string& search, const std::string& text = "") {
  std::string value = text, result;
  project_files::WOLK_EditTextFile("Y", MainFormFile(), MainFormWorkFile(), MainFormFile(), "ONE", command, search, "",
                                   value, result);
}

}  // namespace

PagesEnd ReadPages(design::StatementDescriptor& d, const std::string& sql,
                   const std::function<void(const design::ResultArray&)>& page) {
  bool rows = false;
  auto reset = [&d] {
    design::ODBC_stmtSetMaxRows(d, 0);
    design::ODBC_stmtSetSkipRows(d, 0);
  };
  auto fail = [&] {
    design::ODBC_describeError(d);
    design::ODBC_rollback();
    reset();
    return PagesEnd::Failed;
  };
  for (int k = 0;; ++k) {
    design::ResultArray r;
    int rc = design::ODBC_stmtSetMaxRows(d, 50);
    if (rc == 0) rc = design::ODBC_stmtSetSkipRows(d, k * 50);
    if (rc == 0) {
      std::string text = sql;
      rc = design::ODBC_execSQL(d, text, r);
    }
    if (rc == 100) {
      reset();
      if (!rows) {
        design::ODBC_rollback();
        return PagesEnd::Done;
      }
      if (design::ODBC_commit() != 0) return fail();
      return PagesEnd::Done;
    }
    if (rc > 1) return fail();
    if (r.UpperRow() <= 0) {
      design::ODBC_rollback();
      reset();
      return PagesEnd::Stopped;
    }
    rows = true;
    page(r);
  }
}

bool ProjectDescription(const std::string& project, std::string& description) {
  const std::string frm = project_files::Directories().project + "\\" + project + "M.FRM";
  const std::string none = "\x01";
  description = FormConstant(frm, "ProjDescr = ", none);
  if (description != none) return true;
  description.clear();
  return false;
}

std::vector<std::string> ProjectsDeclaring(const std::string& project_type, const std::string& text) {
  std::vector<std::string> projects;
  const std::string dir = project_files::Directories().project;
  for (const std::string& file : DirectoryFiles(dir)) {
    const std::string lower = ToLowerAscii(file);
    if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".vbp") != 0) continue;
    const auto at = lower.find("m.vbp");
    if (at == std::string::npos || at == 0) continue;
    const std::string name = ToUpperAscii(file.substr(0, at));
    if (FormConstant(dir + "\\" + name + "M.FRM", "ProjectType = ", "") != project_type) continue;
    std::string value, result;
    const std::string vbp = dir + "\\" + name + "M.VBP";
    project_files::WOLK_EditTextFile("N", vbp, vbp, vbp, "ONE", "SEARCH_INFO", text, "", value, result);
    if (result == "Y") projects.push_back(name);
  }
  return projects;
}

ShowComObject::ShowComObject() : Form("show_com_object") {
  LoadEvent += [this] {
    Caption = "Server COM Object Properties";
    t_com_object.Caption = "COM Object:";
    t_serv_project.Caption = "Server Package Project:";
    t_basetable.Caption = "BaseTable:";
    t_bblock_label.Caption = "B.Block:";
    t_descr_label.Caption = "Description:";
    t_properties.Caption = "Properties:";
    com_ok.Caption = "&OK";
    com_ok.Default = true;
    com_cancel.Caption = "&Cancel";
    com_cancel.Cancel = true;
    com_object.Style = 2;
    serv_project.Style = 2;
    appservices::CentreOnScreen(*this);
    forms::Screen().SetMousePointer(forms::vbHourglass);
    FillComObjects();
    for (forms::Control* c : std::initializer_list<forms::Control*>{&t_serv_project, &serv_project, &t_proj_descr})
      c->SetVisible(SingleObject);
    com_object.SetEnabled(!SingleObject);
    if (SingleObject) FillServerProjects();
    forms::Screen().SetMousePointer(forms::vbDefault);
  };
  com_object.Click += [this] {
    included_col.Clear();
    for (forms::Label* l : {&t_bblock, &module_descr, &t_table_info, &t_table_descr}) l->Caption.clear();
    if (com_object.Text() == kNoServers) return;
    COMObject = DecodeClassName(com_object.Text());
    forms::Screen().SetMousePointer(forms::vbHourglass);
    ShowObjectInfo();
    forms::Screen().SetMousePointer(forms::vbDefault);
  };
  serv_project.Click += [this] {
    std::string descr;
    ProjectDescription(design::WOLK_ReplaceSymbolExact(serv_project.Text(), "x", "_"), descr);
    t_proj_descr.Caption = descr;
  };
  com_ok.Click += [this] { Ok(); };
  com_cancel.Click += [this] {
    COMObject.clear();
    Unload();
  };
}

void ShowComObject::FillComObjects() {
  std::string condition;
  if (SingleObject) {
    condition = "module_name = '" + SqlText(ToUpperAscii(Trim(COMObject))) + "'";
  } else {
    condition = "first_panel = 'SO'";
    if (!Trim(BTable).empty()) condition += " AND table_name = '" + SqlText(ToUpperAscii(Trim(BTable))) + "'";
    if (BBlock == "MTAB") condition += " AND build_block = 'M_TAB'";
    if (BBlock == "STAB") condition += " AND build_block = 'S_TAB'";
  }
  const std::string sql =
      "SELECT pc_shortname FROM qvd_screen_general WHERE " + condition + " ORDER BY pc_shortname ASC";
  com_object.Clear();
  int remembered = -1;
  const std::string wanted = ToUpperAscii(COMObject);
  const PagesEnd end = ReadPages(m_objects, sql, [&](const design::ResultArray& r) {
    const design::TextArray names = design::ResultColArr(r, "PC_SHORTNAME");
    for (std::size_t i = 1; i < names.size(); ++i) {
      const std::string& name = names[i];
      com_object.AddItem(ComClassName(Trim(name)));
      if (ToUpperAscii(Trim(name)) == wanted) remembered = com_object.NewIndex();
    }
  });
  if (end == PagesEnd::Failed) {
    forms::Screen().SetMousePointer(forms::vbDefault);
    return ShowDbError("Error while retrieving list of Server COM Objects");
  }
  if (end == PagesEnd::Stopped) return;
  if (com_object.ListCount() == 0) com_object.AddItem(kNoServers);
  com_object.SetListIndex(remembered >= 0 ? remembered : 0);
}

void ShowComObject::ShowObjectInfo() {
  std::string sql = "SELECT t1.table_name,t1.description,t1.build_block,t2.comment_text"
                    " FROM qvd_screen_general t1, qvd_libdef_relations t2"
                    " WHERE t1.module_name = '" +
                    SqlText(ToUpperAscii(COMObject)) + "' AND t1.table_name = t2.table_name";
  design::ResultArray r;
  const int rc = design::ODBC_execSQL(m_details, sql, r);
  if (rc == 0 && r.UpperRow() > 0) {
    t_table_info.Caption = Trim(design::ResultColStr(r, "TABLE_NAME"));
    t_table_descr.Caption = design::ResultColStr(r, "COMMENT_TEXT");
    t_bblock.Caption = Trim(design::ResultColStr(r, "BUILD_BLOCK")) == "M_TAB" ? "MTAB" : "STAB";
    module_descr.Caption = design::ResultColStr(r, "DESCRIPTION");
    FillIncludedColumns();
    if (design::ODBC_commit() == 0) return;
  }
  design::ODBC_describeError(m_details);
  design::ODBC_rollback();
  ShowDbError("Error while retrieving Server object information.");
}

void ShowComObject::FillIncludedColumns() {
  const std::string sql =
      "SELECT t1.table_name, t1.column_name, t1.field_type, t2.comment_text, t2.data_type"
      ", t2.char_input, t2.decimals, t2.storage_type, t2.char_stored, t2.key_part_1"
      " FROM qvd_screen_fldpan t1, qvd_libdef_fields t2 WHERE t1.module_name = '" +
      SqlText(ToUpperAscii(Trim(COMObject))) +
      "' AND t1.table_name = t2.table_name AND t1.column_name = t2.column_name"
      " ORDER BY t1.table_name ASC, t1.column_name ASC";
  const PagesEnd end = ReadPages(m_fields, sql, [this](const design::ResultArray& r) {
    const auto col = [&r](const char* name) { return design::ResultColArr(r, name); };
    const design::TextArray table = col("TABLE_NAME"), column = col("COLUMN_NAME"), type = col("FIELD_TYPE"),
                            comment = col("COMMENT_TEXT"), data_type = col("DATA_TYPE"), input = col("CHAR_INPUT"),
                            decimals = col("DECIMALS"), storage = col("STORAGE_TYPE"), stored = col("CHAR_STORED"),
                            key = col("KEY_PART_1");
    for (std::size_t i = 1; i < table.size(); ++i) {
      const std::string t = Trim(table[i]), dt = Trim(data_type[i]), dec = Trim(decimals[i]), kp = Trim(key[i]);
      std::string entry = ToLowerAscii(t) + "." + ToLowerAscii(Trim(column[i])) + ",  " + Trim(comment[i]) + ",  " +
                          dt + Trim(input[i]);
      if (!dec.empty() && dec != "0") entry += "." + dec;
      if (dt != "A") entry += "  (" + Trim(storage[i]) + Trim(stored[i]) + ")";
      if (t.size() >= 5 && ToUpperAscii(t.substr(0, 5)) == "TLOC_") {
        entry += ", Local Field";
      } else if (t_bblock.Caption == "MTAB") {
        const std::string ft = Trim(type[i]);
        entry += ft == "K" ? ",  Key Column" : ft == "I" ? ",  Update" : ",  ReadOnly";
      } else if (ToLowerAscii(t) == ToLowerAscii(Trim(BTable)) && kp != "0" && !kp.empty()) {
        entry += ",  Primary Key";
      }
      included_col.AddItem(entry);
    }
  });
  if (end == PagesEnd::Failed) {
    forms::Screen().SetMousePointer(forms::vbDefault);
    ShowDbError("Error while retrieving list of Server columns");
  }
}

void ShowComObject::FillServerProjects() {
  serv_project.Clear();
  int remembered = -1;
  for (const std::string& name : ProjectsDeclaring("ServerOnly", "Class=" + com_object.Text() + ";")) {
    const std::string encoded = design::WOLK_ReplaceSymbolExact(name, "_", "x");
    serv_project.AddItem(encoded);
    if (remembered < 0 && ToUpperAscii(encoded) == ToUpperAscii(ServerProject)) remembered = serv_project.NewIndex();
  }
  if (serv_project.ListCount() == 0) {
    serv_project.AddItem(kNoProjects);
    serv_project.SetListIndex(0);
    com_ok.SetEnabled(false);
    return;
  }
  serv_project.SetListIndex(remembered >= 0 ? remembered : 0);
  com_ok.SetEnabled(true);
}

void ShowComObject::Ok() {
  if (serv_project.Text() != kNoProjects)
    ServerProject = design::WOLK_ReplaceSymbolExact(serv_project.Text(), "_", "x");
  if (SingleObject || com_object.Text() == kNoServers) COMObject.clear();
  Unload();
}

namespace {
// A package line of the server reference section: the package and its data
// source; the generated client supplies its own user and password.
std::string ServerPackageLine(const std::string& package, const std::string& datasource) {
  return "       Call AddServerProject(\"" + package + "\", \"" + datasource + "\", gVsUsername, gVsPassword)";
}
}  // namespace

// The design tree's double click on a server COM object: the object's
// package chosen in the properties window, kept in step with the object
// array, the tree and the server reference section of the main form file.
void DesignTviews::ChangeComObjectPackage(forms::Node& node, const std::string& old_package,
                                          const std::string& object) {
  ShowComObject window;
  window.ServerProject = old_package == "undef" ? std::string() : old_package;
  window.COMObject = object;
  window.SingleObject = true;
  window.Show(forms::vbModal);
  const std::string fresh = window.ServerProject;
  const std::string old = old_package == "undef" ? std::string("<undef>") : old_package;
  if (fresh.empty() || fresh == old) return;
  forms::Screen().SetMousePointer(forms::vbHourglass);
  struct Normal {
    ~Normal() { forms::Screen().SetMousePointer(forms::vbDefault); }
  } normal;
  node.Text = fresh + "." + ComClassName(object);
  int i = 0;
  ComObjectArray("GET_OBJECT", ToUpperAscii(object), i);
  if (i == 0) return;
  ComObjectRow& row = m_com_object_array[static_cast<std::size_t>(i - 1)];
  row.package = fresh;
  EditMainFormLines("DELETE_LINE", ServerObjectLine(old, object));
  EditMainFormLines("INSERT_BEFORE", "(* _..ZServerProject_SET_ *)", "       " + ServerObjectLine(fresh, object));
  bool old_used = false;
  const ComObjectRow* sharing = nullptr;
  for (const ComObjectRow& other : m_com_object_array) {
    if (other.object.empty()) continue;
    if (other.package == old) old_used = true;
    if (&other != &row && other.package == fresh && !sharing) sharing = &other;
  }
  if (!old_used) {
    if (tree_design.Exists("ServerProjects#" + old)) tree_design.Remove("ServerProjects#" + old);
    EditMainFormLines("DELETE_LINE", "Call AddServerProject(\"" + old + "\"");
  }
  if (sharing) {
    row.datasource = sharing->datasource;
    row.username = sharing->username;
    row.password = sharing->password;
  } else if (const guide::TourState* tour = guide::RunningTour(); tour && tour->UseMTS) {
    // The guided tour's MTS server runs under the demo package login.
    row.datasource = appservices::DemoMtsDataSource();
    row.username = appservices::DemoMtsUserName();
    row.password.clear();
    AddServerPackage(fresh, row.datasource);
  } else {
    row.datasource = design::gVsDataSource;
    row.username = design::gVsDbUser;
    row.password = design::gVsDbPassword;
    AddServerPackage(fresh, row.datasource);
  }
  if (!WebProject()) return;
  std::vector<std::string> modules;
  for (const ModuleRow& m : m_module_array)
    if (!m.module.empty() && m.base_server == object) modules.push_back(m.module);
  if (!modules.empty()) UpdateALXFile(modules, "COM_OBJECT");
}

void DesignTviews::AddServerPackage(const std::string& fresh, const std::string& datasource) {
  if (!tree_design.Exists("ServerProjects#" + fresh)) {
    forms::Node& p = tree_design.Add("ServerProjects", forms::tvwChild, "ServerProjects#" + fresh,
                                     fresh + ", " + datasource, "PACKAGE");
    p.Tag = fresh;
    tree_design.Item("ServerProjects").SetSorted(true);
  }
  EditMainFormLines("INSERT_AFTER", "(* _ZServerProject_SET.._ *)", ServerPackageLine(fresh, datasource));
}

// The design tree's double click on a server package: its data source (and
// for a web client the database user and password) chosen in the Server
// Package Datasource window, kept in step with the object array, the tree,
// the package line of the main form file and the web layout files of the
// modules that use the package's objects. The main form file never gets
// the user name or the password.
void DesignTviews::ChangePackageDataSource(forms::Node& node, const std::string& old_datasource,
                                           const std::string& package) {
  if (!gExplorerProcedures.package_data_source) return;
  std::string old_user, old_password;
  if (WebProject())
    for (const ComObjectRow& row : m_com_object_array)
      if (!row.object.empty() && row.package == package) {
        old_user = row.username;
        old_password = row.password;
        break;
      }
  std::string datasource = old_datasource, user = old_user, password = old_password;
  gExplorerProcedures.package_data_source(package, datasource, user, password);
  const bool source_changed = datasource != old_datasource;
  if (datasource.empty() || (!source_changed && user == old_user && password == old_password)) return;
  forms::Screen().SetMousePointer(forms::vbHourglass);
  struct Normal {
    ~Normal() { forms::Screen().SetMousePointer(forms::vbDefault); }
  } normal;
  if (source_changed) {
    node.Text = package + ", " + datasource;
    EditMainFormLines("DELETE_LINE", "Call AddServerProject(\"" + package + "\"");
    EditMainFormLines("INSERT_AFTER", "(* _ZServerProject_SET.._ *)", ServerPackageLine(package, datasource));
  }
  std::vector<std::string> modules;
  for (ComObjectRow& row : m_com_object_array) {
    if (row.object.empty() || row.package != package) continue;
    if (source_changed) row.datasource = datasource;
    if (!WebProject()) continue;
    row.username = user;
    row.password = password;
    for (const ModuleRow& m : m_module_array)
      if (!m.module.empty() && m.base_server == row.object) modules.push_back(m.module);
  }
  if (WebProject() && !modules.empty()) UpdateALXFile(modules, "SRV_PROJECT");
}

}  // namespace project_manager
