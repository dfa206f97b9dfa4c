// The local workspace wizard of the Dictionary OLE Server.
#include <string>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/session.h"
#include "design/builder/dictionary_manager/addtloc_wizard.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace dictionary_manager {

namespace forms = platform::forms;

namespace {

constexpr int kPageRows = 50;

design::StatementDescriptor& Statement() {
  static design::StatementDescriptor d;
  return d;
}

void Pointer(int pointer) { forms::Screen().SetMousePointer(pointer); }

// The read failed: the error of the statement, the transaction rolled back,
// `message` with the database's text.
void ReadFailed(const std::string& message) {
  design::ODBC_describeError(Statement());
  design::ODBC_rollback();
  forms::MsgBox(message + "\r\n" + appservices::WOLK_SrvErrorText(), forms::vbExclamation, design::gVsAppTitle);
}

// Whether a node of the Dictionary OLE Server tree shows the module's
// workspace.
bool Included(const std::string& module) {
  const std::string wanted = platform::ToUpperAscii("Wksp, module " + module);
  const forms::TreeView& tree = dict_tviews().tree_dictdll;
  for (int i = 1; i <= tree.Count(); ++i)
    if (platform::ToUpperAscii(tree.Item(i).Text).find(wanted) != std::string::npos) return true;
  return false;
}

}  // namespace

AddtlocWizard::AddtlocWizard() : Form("addtloc_wizard") {
  Caption = "Add Local Workspace to Dictionary OLE Server";
  KeyPreview = true;
  tloc_table.SetContainer(&frame_addmod);
  tloc_table.Style = 2;
  Label1.SetContainer(&frame_addmod);
  Label1.Caption = "Local Workspace, Design Module:";
  for (forms::CommandButton* b : {&com_ok, &com_hint, &com_cancel}) b->SetContainer(&frame_addmod);
  com_ok.Caption = "&OK";
  com_hint.Caption = "&Hint";
  com_cancel.Caption = "&Cancel";

  LoadEvent += [this] {
    appservices::CentreOnScreen(*this);
    FillLocalWorkspaceList();
    if (platform::Trim(tloc_table.Text()).empty()) {
      forms::MsgBox(
          "No Local Workspace is found in the Design Database that not already is included in the Dictionary OLE "
          "Server.",
          forms::vbInformation, design::gVsAppTitle);
      com_ok.SetEnabled(false);
    }
  };
  // Nothing to offer: the wizard closes right after saying so.
  Activate += [this] {
    if (!com_ok.Enabled()) Unload();
  };
  KeyDown += [](int& key, int) {
    if (key == forms::vbKeyF1) appservices::glo_showHelpTopic("add_tloc_table");
  };
  com_hint.Click += [] {
    forms::MsgBox("Only Local Workspaces not already included in the Dictionary OLE Server are shown.",
                  forms::vbInformation, design::gVsAppTitle);
  };
  com_cancel.Click += [this] { Unload(); };
  com_ok.Click += [this] {
    const std::string module = platform::ToUpperAscii(tloc_table.Text());
    if (!platform::Trim(module).empty()) {
      design::ResultArray r;
      design::ODBC_stmtSetMaxRows(Statement(), 0);
      design::ODBC_stmtSetSkipRows(Statement(), 0);
      std::string sql = "SELECT table_name FROM qvd_libdef_relations WHERE table_name = " +
                        design::SqlLiteral("TLOC_" + module);
      const int rc = design::ODBC_execSQL(Statement(), sql, r);
      const bool found = rc == 0 && r.UpperRow() > 0;
      if (design::ODBC_rollback() != 0 || !found) {
        ReadFailed("Error while reading chosen Local Workspace in the Design Database.");
        return;
      }
    }
    design::SetStatusBarInfo("");
    dict_tviews().IncludeNewOLETable(module, "LOCALWKSP");
    Unload();
  };
}

void AddtlocWizard::FillLocalWorkspaceList() {
  Pointer(forms::vbHourglass);
  design::StatementDescriptor& d = Statement();
  bool seen = false;
  for (int page = 0;; ++page) {
    design::ResultArray r;
    std::string sql = "SELECT table_name FROM qvd_libdef_relations WHERE table_type = 'L' ORDER BY table_name ASC";
    int rc = design::ODBC_stmtSetMaxRows(d, kPageRows) == 0 && design::ODBC_stmtSetSkipRows(d, page * kPageRows) == 0
                 ? design::ODBC_execSQL(d, sql, r)
                 : -1;
    if (rc != 0 && rc != 1 && rc != 100) {
      Pointer(forms::vbDefault);
      ReadFailed("Error while retrieving list of Local Workspaces");
      break;
    }
    if (rc == 100 || r.UpperRow() < 1) {
      if (!seen) {
        design::ODBC_rollback();
      } else if (design::ODBC_commit() != 0) {
        Pointer(forms::vbDefault);
        ReadFailed("Error while retrieving list of Local Workspaces");
        break;
      }
      Pointer(forms::vbDefault);
      break;
    }
    seen = true;
    const design::TextArray tables = design::ResultColArr(r, "TABLE_NAME");
    for (std::size_t i = 1; i < tables.size(); ++i) {
      const std::string name = platform::Trim(tables[i]);
      const std::string module = name.size() < 6 ? std::string() : name.substr(5);
      if (!gModuleInOpenProject || !gModuleInOpenProject(platform::ToLowerAscii(module))) continue;
      if (Included(platform::ToUpperAscii(module))) continue;
      tloc_table.AddItem(platform::ToUpperAscii(module));
      tloc_table.SetListIndex(0);
    }
  }
  design::ODBC_stmtSetSkipRows(d, 0);
}

void ShowAddtlocWizard() {
  AddtlocWizard wizard;
  wizard.Show(forms::vbModal);
}

}  // namespace dictionary_manager
