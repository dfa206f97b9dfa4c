// Save of the Define Form window: the module's form fields are deleted and
// written again from the lists (the main list, then for a master-table
// module extended forms 1 to 8), each field keeping the attributes stored
// for it, with the captions of the extended forms used; one transaction,
// committed once at the end.
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/session.h"
#include "design/builder/connections/define_form.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/wizards/def_form.h"
#include "design/builder/wizards/wizard_data.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/msgbox.h"

namespace wizards {

namespace forms = platform::forms;
using platform::ToLowerAscii;
using platform::ToUpperAscii;
using platform::Trim;

std::string DefForm::DeleteFormFields() {
  design::ResultArray r;
  design::ODBC_stmtSetMaxRows(WizardStmt("DEF_DELETE"), 0);
  const int rc = RunStatement("DEF_DELETE", "DELETE FROM qvd_screen_fldpan WHERE module_name = ?",
                              {ToUpperAscii(Trim(ModuleName))}, r);
  if (rc == 0 || rc == 1 || rc == 100) return "Y";
  design::ODBC_describeError(WizardStmt("DEF_DELETE"));
  design::ODBC_rollback();
  ShowDbFailure("Error while deleting Design Module fields.");
  return "N";
}

bool DefForm::ChkRemovedColumnUse(const std::string& table, const std::string& column, std::string& module) {
  const std::string failure = "Error while checking if a removed column is used elsewhere";
  std::vector<std::string> clients;
  if (ReadPages("DEF_CLIENTS",
                "SELECT module_name FROM qvd_screen_general WHERE print_form = ? ORDER BY module_name ASC",
                {ToUpperAscii(Trim(ModuleName))}, [&](const design::ResultArray& r) {
                  for (int i = 1; i <= r.UpperRow(); ++i) clients.push_back(Trim(r.Str(1, i)));
                }) < 0) {
    ShowDbFailure(failure);
    return false;
  }
  // A failed read or commit is told and the save goes on.
  auto failed = [&] {
    design::ODBC_describeError(WizardStmt("DEF_CLIENT_FIELD"));
    design::ODBC_rollback();
    ShowDbFailure(failure);
    return false;
  };
  for (const std::string& client : clients) {
    design::ResultArray r;
    const int rc = ReadOneRow(
        "DEF_CLIENT_FIELD",
        "SELECT column_name FROM qvd_screen_fldpan WHERE module_name = ? AND table_name = ? AND column_name = ?",
        {client, ToUpperAscii(Trim(table)), ToUpperAscii(Trim(column))}, r);
    if (rc != 0 && rc != 100) return failed();
    if (rc == 0) {
      if (design::ODBC_commit() != 0) return failed();
      module = client;
      return true;
    }
  }
  if (design::ODBC_commit() != 0) return failed();
  return false;
}

std::string DefForm::SaveFormColumn(int slot, const std::string& entry, const std::string& panel) {
  std::string table, column;
  SplitColumnEntry(entry, table, column);
  connections::FieldPanelRecord& f = connections::gVtFldPan;
  f.panel_name = panel;
  if (connections::frmma_bd_ReadFields(table, column) != 0 || design::gVsIoStatus == "UNEXP_ERROR") return "N";
  const connections::ColumnDictValues& d = connections::gVtDictValues;
  const bool base = ToUpperAscii(Trim(table)) == ToUpperAscii(Trim(BaseTable));
  std::string type;
  if (const int row = FindSavedColumn(table, column)) {
    // A field that stays keeps what the field attributes window set. A key
    // of the base table is a key field where a new one would be (a
    // master-table module or one with an updating server): a read-only grid
    // does not turn its key into an updated one on a re-save.
    const StoredField& s = saved_columns_[static_cast<std::size_t>(row - 1)];
    type = Trim(s[5]);
    if (base && IsKeyPart(d.key_part_1) && (IsMtab() || !updating_server_.empty())) type = "K";
    for (std::size_t k = 0; k < 8; ++k) f.prog_func[k] = Trim(s[6 + k]);
    f.handbook_head = s[3];
    f.pc_visible = Trim(s[4]);
  } else {
    if (!NewFieldType(table, column, BaseTable, d.key_part_1, IsMtab(), base_server_, updating_server_, type))
      return "N";
    f.prog_func.fill("N");
    f.handbook_head = connections::HandbookHeadOf(d.screen_label);
    f.pc_visible = "1";
  }
  connections::frmma_bs_CalcFieldPosition(slot, table);
  SetFormFieldValues(ModuleName, table, column, type, !IsMtab());
  return connections::frmma_bd_SaveFldpan("INSERT", slot) == 0 ? "Y" : "N";
}

void DefForm::Save() {
  if (lists.included_col.ListCount() == 0)
    return (void)forms::MsgBox("No columns included. Please select one or more columns from the available list.",
                               forms::vbOKOnly | forms::vbInformation, design::gVsAppTitle);
  if (ServerOnlyProject()) {
    // The first stored field that left the form may not be one that a
    // client module of this server module shows. A field of an extended
    // form stays in its (hidden) tab list and is not removed.
    for (const StoredField& s : saved_columns_) {
      bool listed = false;
      for (int k = 0; k <= 8 && !listed; ++k)
        for (int i = 0; i < lists.Included(k).ListCount() && !listed; ++i) {
          std::string t, c;
          SplitColumnEntry(lists.Included(k).List(i), t, c);
          listed = t == ToUpperAscii(Trim(s[1])) && c == ToUpperAscii(Trim(s[2]));
        }
      if (listed) continue;
      std::string client;
      if (ChkRemovedColumnUse(s[1], s[2], client)) {
        const std::string name = ToLowerAscii(Trim(s[1])) + "_" + ToLowerAscii(Trim(s[2]));
        forms::MsgBox("Column '" + name +
                          "' has been removed from the included list.\r\nThis column is referenced "
                          "from the Client Design Module " +
                          client +
                          " and may not be removed.\r\nPlease first remove "
                          "the column in Design Module " +
                          client + ".",
                      forms::vbOKOnly | forms::vbInformation, design::gVsAppTitle);
        return;
      }
      break;
    }
  }
  if (!ServerOnlyProject() && !TabCaptionsAccepted(lists, IsMtab())) return;
  BusyPointer();
  if (DeleteFormFields() != "Y") return NormalPointer();
  const int slot = NewLayoutSlot(ModuleName, BaseTable, IsMtab());
  const std::string ok = WriteLayout(
      lists, IsMtab(), [&](const std::string& entry, const std::string& panel) {
        return SaveFormColumn(slot, entry, panel);
      },
      [&](const std::string& caption, const std::string& panel) {
        // The tabs of a server-only project are not shown: their stored
        // captions stay.
        return ServerOnlyProject() ? std::string("Y") : UpdateTabCaption(ModuleName, caption, panel, false);
      });
  NormalPointer();
  design::SetStatusBarInfo("");
  if (ok != "Y" || design::ODBC_commit() != 0) {
    design::ODBC_rollback();
    ShowDbFailure("Update of Design Module field failed");
    return;
  }
  Saved = true;
  auto& explorer = project_manager::design_tviews();
  explorer.AddToCodeGen(ToUpperAscii(Trim(ModuleName)));
  explorer.RefreshDMDetail("FORMFIELDS");
  Unload();
}

}  // namespace wizards
