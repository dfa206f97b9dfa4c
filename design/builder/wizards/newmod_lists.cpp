// The lists of the new design module wizard: base tables, server objects,
// the columns on offer (the base table, the local work table and the
// related tables, or in a client-only project what the base server module
// holds) and the selection columns. Each list is read in pages of 50 rows
// in a read-only transaction of its own, committed when rows were read and
// rolled back when none were.
#include <functional>

#include "design/builder/appservices/session.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/wizards/module_wizards.h"
#include "design/builder/wizards/wizard_data.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace wizards {

namespace forms = platform::forms;
using platform::ToLowerAscii;
using platform::ToUpperAscii;
using platform::Trim;

void NewModWizard::ListBaseTables() {
  ReadList(
      "TABLES", "SELECT table_name FROM qvd_libdef_relations WHERE table_type <> ? ORDER BY table_name ASC", {"L"},
      [&](const design::ResultArray& r) {
        for (int i = 1; i <= r.UpperRow(); ++i) base_table.AddItem(ToLowerAscii(Trim(r.Str(1, i))));
        if (base_table.ListCount() > 0) base_table.SetListIndex(0);
      },
      "Error while retrieving list of tables");
}

void NewModWizard::ListBaseServers(const std::string& table) {
  ReadList(
      "BASE_SERVERS",
      "SELECT pc_shortname FROM qvd_screen_general WHERE table_name = ? AND first_panel = ? AND build_block = ? "
      "ORDER BY pc_shortname ASC",
      {ToUpperAscii(Trim(table)), "SO", IsMtab() ? "M_TAB" : "S_TAB"},
      [&](const design::ResultArray& r) {
        for (int i = 1; i <= r.UpperRow(); ++i) base_server.AddItem(ServerComObjectName(r.Str(1, i)));
      },
      "Error while retrieving list of Server COM Objects");
  if (base_server.ListCount() == 0) base_server.AddItem(kNoServers);
  base_server.SetListIndex(0);
}

void NewModWizard::ListUpdatingServers(const std::string& table) {
  const bool client_only = design::gVsProjectType == "ClientOnly";
  const std::string sql =
      std::string("SELECT pc_shortname FROM qvd_screen_general WHERE table_name = ? AND build_block = ?") +
      (client_only ? " AND first_panel = ?" : "") + " ORDER BY pc_shortname ASC";
  std::vector<std::string> values{ToUpperAscii(Trim(table)), "M_TAB"};
  if (client_only) values.push_back("SO");
  std::vector<std::string> modules;
  ReadList(
      "UPD_SERVERS", sql, values,
      [&](const design::ResultArray& r) {
        for (int i = 1; i <= r.UpperRow(); ++i) modules.push_back(Trim(r.Str(1, i)));
      },
      "Error while retrieving list of MTAB Server COM Objects");
  for (const std::string& m : modules)
    if (client_only || project_manager::design_tviews().ModuleInfo(m)) mtab_server.AddItem(ServerComObjectName(m));
  if (mtab_server.ListCount() == 0) {
    mtab_server.AddItem(kNoServers);
    chk_upd_stab.SetValue(forms::vbUnchecked);
    chk_upd_stab.SetEnabled(false);
    mtab_server.SetEnabled(false);
    com_showbaseUpd.SetEnabled(false);
  }
  mtab_server.SetListIndex(0);
}

bool NewModWizard::UpdatesThroughServer() const {
  return !IsMtab() && mtab_server.Text() != kNoServers && !mtab_server.Text().empty() &&
         chk_upd_stab.Value() == forms::vbChecked;
}

void NewModWizard::AddColumnEntry(const std::string& table, const std::string& column, const std::string& key_part,
                                  bool base) {
  const std::string name = ToLowerAscii(Trim(table)) + "." + ToLowerAscii(Trim(column));
  if (!base) {
    lists.available_col.AddItem(name);
  } else if (IsKeyPart(key_part) && (IsMtab() || UpdatesThroughServer())) {
    lists.included_col.AddItem("*_" + name);
    lists.included_col.SetListIndex(0);
  } else {
    lists.available_col.AddItem("_" + name);
  }
}

void NewModWizard::LoadDictionaryColumns(const std::string& table, const std::string& base) {
  const bool client_only = design::gVsProjectType == "ClientOnly";
  const bool is_base = base == "Y";
  ReadDictColumns(
      is_base ? "BASE_COLUMNS" : "COLUMNS", table, is_base,
      [&](const DictColumn& c) {
        column_info_.push_back(ColumnInfoOf(c));
        if (!client_only) AddColumnEntry(table, c.column, c.key_part, is_base);
      },
      [&] {
        if (!client_only && lists.available_col.ListCount() > 0) lists.available_col.SetListIndex(0);
      });
}

void NewModWizard::LoadServerColumns(const std::string& table, const std::string& base) {
  const std::string server = ServerModuleOf(base_server.Text());
  ReadList(
      "SERVER_COLUMNS",
      "SELECT column_name FROM qvd_screen_fldpan WHERE module_name = ? AND table_name = ? ORDER BY table_name ASC, "
      "column_name ASC",
      {server, ToUpperAscii(Trim(table))},
      [&](const design::ResultArray& r) {
        for (int i = 1; i <= r.UpperRow(); ++i) {
          const std::string column = Trim(r.Str(1, i));
          std::string key = "0";
          for (const ColumnInfoRow& row : column_info_)
            if (row[0] == ToLowerAscii(Trim(table)) && row[1] == ToLowerAscii(column)) {
              key = row[6];
              break;
            }
          AddColumnEntry(table, column, key, base == "Y");
        }
        if (lists.available_col.ListCount() > 0) lists.available_col.SetListIndex(0);
      },
      "Error while retrieving list of Server columns");
}

void NewModWizard::AddRelatedTableColumns() {
  const bool with_server = design::gVsProjectType == "ClientOnly" && base_server.Text() != kNoServers;
  for (const std::string& t : RelatedTables(BaseTable())) {
    LoadDictionaryColumns(t, "N");
    if (with_server) LoadServerColumns(t, "N");
  }
}

void NewModWizard::FillSelectionLists(const std::string& table) {
  const std::string t = ToUpperAscii(Trim(table));
  if (design::gVsProjectType == "ClientOnly") {
    if (base_server.Text() == kNoServers) return;
    ReadList(
        "SELECTION",
        "SELECT column_name FROM qvd_common_select WHERE module_name = ? AND table_name = ? ORDER BY select_nr ASC",
        {ServerModuleOf(base_server.Text()), t},
        [&](const design::ResultArray& r) {
          for (int i = 1; i <= r.UpperRow(); ++i)
            available_selcrit.AddItem(ToLowerAscii(t) + "." + ToLowerAscii(Trim(r.Str(1, i))));
          if (available_selcrit.ListCount() > 0) available_selcrit.SetListIndex(0);
        },
        "Error while retrieving list of selection columns");
    return;
  }
  ReadList(
      "SELECTION",
      "SELECT column_name, key_part_1 FROM qvd_libdef_fields WHERE table_name = ? ORDER BY table_name ASC, "
      "key_part_1 ASC, column_name ASC",
      {t},
      [&](const design::ResultArray& r) {
        for (int i = 1; i <= r.UpperRow(); ++i) {
          const std::string entry = ToLowerAscii(t) + "." + ToLowerAscii(Trim(r.Str(1, i)));
          if (IsKeyPart(r.Str(2, i))) {
            included_selcrit.AddItem(entry);
            included_selcrit.SetListIndex(0);
          } else {
            available_selcrit.AddItem(entry);
          }
        }
        if (available_selcrit.ListCount() > 0) available_selcrit.SetListIndex(0);
      },
      "Error while retrieving list of selection columns");
}

void NewModWizard::RefreshPages(const std::string& mode) {
  if (first_activation_) return;
  adjusting_ = true;
  const bool client_only = design::gVsProjectType == "ClientOnly";
  const std::string table = BaseTable();
  if (client_only && mode == "ALL") {
    base_server.Clear();
    ListBaseServers(table);
  }
  column_info_.clear();
  if (mode != "BaseServer") mtab_server.Clear();
  lists.available_col.Clear();
  lists.included_col.Clear();
  available_selcrit.Clear();
  included_selcrit.Clear();
  for (int k = 1; k <= 8; ++k) {
    lists.Included(k).Clear();
    TabCaption(k).SetText("");
  }
  if (!IsMtab()) {
    // The updating servers come first: whether key columns go straight into
    // the grid depends on the server chosen.
    chk_upd_stab.SetEnabled(true);
    if (mode != "BaseServer") ListUpdatingServers(table);
    const bool upd = chk_upd_stab.Value() == forms::vbChecked;
    mtab_server.SetEnabled(upd && mtab_server.Text() != kNoServers);
    com_showbaseUpd.SetEnabled(upd && mtab_server.Text() != kNoServers);
  }
  LoadDictionaryColumns(table, "Y");
  if (client_only && base_server.Text() != kNoServers) {
    const std::string local = "TLOC_" + ServerModuleOf(base_server.Text());
    LoadDictionaryColumns(local, "N");
    LoadServerColumns(table, "Y");
    LoadServerColumns(local, "N");
  }
  AddRelatedTableColumns();
  selection_info_.clear();
  selection_column_.Forget();
  if (!IsMtab()) {
    FillSelectionLists(table);
    // The selection page's column facts: those of the base table.
    for (const ColumnInfoRow& row : column_info_)
      if (row[0] == ToLowerAscii(Trim(table))) selection_info_.push_back(row);
    if (available_selcrit.ListIndex() >= 0) {
      std::string t, c;
      SplitColumnEntry(available_selcrit.List(available_selcrit.ListIndex()), t, c);
      selection_column_.Remember(t, c, "AVAIL");
    }
  }
  const bool server_only = design::gVsProjectType == "ServerOnly";
  lists.SetTabs(IsMtab() && !server_only, server_only ? "Server Object" : "Grid");
  // Every move button of both pages starts enabled; the moves set them by
  // the lists' contents from then on.
  for (auto* b : {&lists.com_right_one, &lists.com_right_all, &lists.com_left_one, &lists.com_left_all, &lists.com_up,
                  &lists.com_down, &com_right_one_sel, &com_right_all_sel, &com_left_one_sel, &com_left_all_sel,
                  &com_up_sel, &com_down_sel})
    b->SetEnabled(true);
  lists.ShowMainList();
  if (lists.available_col.ListIndex() >= 0) {
    SplitColumnEntry(lists.available_col.List(lists.available_col.ListIndex()), current_table_, current_column_);
    current_kind_ = "AVAIL";
  }
  adjusting_ = false;
}

}  // namespace wizards
