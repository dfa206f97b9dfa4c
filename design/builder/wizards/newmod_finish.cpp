// Finish of the new design module wizard: the name checks, the module row
// (through the master-table or select-table module data), one form field
// row per included column with the captions of the tabs used, the
// selection criteria of a select-table module, and the module's lines in
// the open project's files. Each row is committed as it is written.
#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdint>

#include "design/builder/guide/tour_state.h"
#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/session.h"
#include "design/builder/connections/define_form.h"
#include "design/builder/module_parts/selection_criteria.h"
#include "design/builder/mtab/design_module_data.h"
#include "design/builder/project_files/client_project.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/generation_request.h"
#include "design/builder/stab/select_module_data.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/wizards/module_wizards.h"
#include "design/builder/project_manager/project_edits.h"
#include "design/builder/wizards/wizard_data.h"
#include "design/dbaccess/dictionary.h"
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

namespace {

constexpr const char* kGeneral = "qvd_screen_general";

void Pointer() { forms::Screen().SetMousePointer(forms::vbDefault); }

void Failed(const std::string& text) {
  design::SetStatusBarInfo("");
  Pointer();
  forms::MsgBox(text + "\r\n" + appservices::WOLK_SrvErrorText(), forms::vbOKOnly | forms::vbExclamation,
                design::gVsAppTitle);
}

std::string Name(const forms::TextBox& box) { return Trim(box.Text()); }

// The progress step per edited file by the dataset's server environment.
int ProgressStep(const std::string& environment) {
  if (environment == "OpenYLZ/PELX/VNX Cobol/Rdb") return 6;
  for (const char* e : {"OpenYLZ/PELXxp/VNX Cobol/Rdb", "OpenYLZ/PELXxp(NC)/VNX Cobol/Rdb",
                        "WindowsNT/PELXxp/C/SQLServer", "WindowsNT/PELXxp(NC)/C/SQLServer",
                        "TarventUnix/PELXxp/VNX Cobol/Oracle", "TarventUnix/PELXxp(NC)/VNX Cobol/Oracle"})
    if (environment == e) return 4;
  return 8;
}

}  // namespace

std::string NewModWizard::CheckShortNameUsed() {
  design::ResultArray r;
  const std::string name = ToLowerAscii(Name(module_name));
  const bool upper = design::gVsProjectType == "ClientOnly" || design::gVsProjectType == "ServerOnly";
  const int rc = ReadOneRow("SHORT_NAME",
                            upper ? "SELECT module_name FROM qvd_screen_general WHERE module_name = ?"
                                  : "SELECT module_name FROM qvd_screen_general WHERE pc_shortname = ?",
                            {upper ? ToUpperAscii(name) : name}, r);
  if ((rc == 0 || rc == 100) && design::ODBC_commit() == 0) return rc == 100 ? "N" : "Y";
  design::ODBC_describeError(WizardStmt("SHORT_NAME"));
  design::ODBC_rollback();
  Pointer();
  forms::MsgBox("Error while checking Design Module\r\n" + appservices::WOLK_SrvErrorText(),
                forms::vbOKOnly | forms::vbExclamation, design::gVsAppTitle);
  return "Y";
}

namespace {

// The values both kinds of module row share, after the kind's own.
void SetCommonValues(const std::function<void(const char*, const std::string&)>& set) {
  std::string today;
  appservices::TodayShortDate(today);
  const std::string& type = design::gVsProjectType;
  const std::string first_panel = type == "ClientOnly" ? "CO" : type == "ServerOnly" ? "SO" : "KK";
  const std::pair<const char*, std::string> values[] = {
      {"q_cop_def_val", "N"}, {"q_update_ok", "Y"},        {"q_storing_ok", "Y"},    {"window_nr", "0"},
      {"start_row", "1"},     {"start_col", "1"},          {"nr_rows", "21"},        {"nr_cols", "80"},
      {"video_type", "0"},    {"border", "N"},             {"output_dir", "SRC"},    {"page_rows", "21"},
      {"page_cols", "80"},    {"row_adr_type", "R"},       {"new_page", "N"},        {"q_extra_page", "Y"},
      {"first_panel", first_panel}, {"max_page_sel", "0"}, {"design_version", "3.1"}, {"gen_version", "0"},
      {"end_row", "0"},       {"end_col", "0"},            {"start_row_page", "0"},  {"start_col_page", "0"},
      {"programmer_date", today}, {"gen_date", today}};
  for (const auto& [column, value] : values) set(column, value);
}

}  // namespace

int NewModWizard::FillMtabRecord() {
  const int slot = mtab::mtbma_ms_AddBufferSlot();
  auto set = [slot](const char* column, const std::string& value) {
    mtab::mtbma_ms_SetBufferValue("DATA", kGeneral, column, slot, value);
  };
  set("module_name", ToUpperAscii(Name(module_name)));
  set("pc_shortname", ToLowerAscii(Name(module_name)));
  set("table_name", ToUpperAscii(Trim(base_table.Text())));
  set("build_block", "M_TAB");
  set("screen_heading", window_title.Text());
  set("description", mod_descr.Text());
  set("pc_modal", "N");
  set("pc_buff_size", "50");
  if (design::gVsProjectType == "ClientOnly") set("print_form", ServerModuleOf(base_server.Text()));
  set("storage_code", "Y");
  set("modify_code", "Y");
  set("delete_code", "Y");
  SetCommonValues(set);
  return slot;
}

int NewModWizard::FillStabRecord() {
  const int slot = stab::stbma_ms_AddBufferSlot();
  auto set = [slot](const char* column, const std::string& value) {
    stab::stbma_ms_SetBufferValue("DATA", kGeneral, column, slot, value);
  };
  set("module_name", ToUpperAscii(Name(module_name)));
  set("pc_shortname", ToLowerAscii(Name(module_name)));
  set("table_name", ToUpperAscii(Trim(base_table.Text())));
  set("build_block", "S_TAB");
  set("screen_heading", window_title.Text());
  set("description", mod_descr.Text());
  if (UpdatesThroughServer()) set("select_column", ServerModuleOf(mtab_server.Text()));
  if (design::gVsProjectType == "ClientOnly") set("print_form", ServerModuleOf(base_server.Text()));
  set("pc_modal", opt_stab_modal.Value() ? "Y" : "N");
  set("pc_buff_size", "50");
  set("storage_code", "N");
  set("modify_code", "Y");
  set("delete_code", "N");
  SetCommonValues(set);
  return slot;
}

std::string NewModWizard::InsertModuleRecord() {
  const int rc = IsMtab() ? mtab::mtbma_mc_SaveRecord("INSERT", FillMtabRecord())
                          : stab::stbma_mc_SaveRecord("INSERT", FillStabRecord());
  if (rc != 0) return "N";
  const std::string& status = design::gVsIoStatus;
  return status == "UNEXP_ERROR" || status == "ODBC_UNEXPERROR" ? "N" : "Y";
}

std::string NewModWizard::ServerFieldType(const std::string& server_object, const std::string& table,
                                          const std::string& column, bool& ok) {
  return ServerFieldTypeOf(ServerModuleOf(server_object), table, column, ok, false);
}

bool NewModWizard::FieldType(const std::string& table, const std::string& column, const std::string& key_part,
                             std::string& type) {
  return NewFieldType(table, column, BaseTable(), key_part, IsMtab(), ServerModuleOf(base_server.Text()),
                      UpdatesThroughServer() ? ServerModuleOf(mtab_server.Text()) : std::string(), type);
}

std::string NewModWizard::SaveFormColumn(int instance, const std::string& entry, const std::string& panel) {
  std::string table, column;
  SplitColumnEntry(entry, table, column);
  connections::FieldPanelRecord& f = connections::gVtFldPan;
  f.panel_name = panel;
  f.pc_visible = "1";
  if (connections::frmma_bd_ReadFields(table, column) != 0) return "N";
  const connections::ColumnDictValues& d = connections::gVtDictValues;
  std::string type;
  if (!FieldType(table, column, d.key_part_1, type)) return "N";
  connections::frmma_bs_CalcFieldPosition(instance, table);
  const connections::DefineFormInstance& inst = connections::gVtFrmmaInst.at(static_cast<std::size_t>(instance));
  SetFormFieldValues(Name(module_name), table, column, type, Trim(inst.build_block) == "S_TAB");
  f.prog_func.fill("N");
  f.handbook_head = connections::HandbookHeadOf(d.screen_label);
  if (connections::frmma_bd_SaveFldpan("INSERT", instance) != 0) return "N";
  if (design::ODBC_commit() != 0) {
    design::ODBC_rollback();
    return "N";
  }
  return "Y";
}

std::string NewModWizard::SaveTabCaption(const std::string& caption, const std::string& panel) {
  return UpdateTabCaption(Name(module_name), caption, panel, true);
}

std::string NewModWizard::InsertSelectionCriterion(int slot, int position, const std::string& entry) {
  const std::string server =
      design::gVsProjectType == "ClientOnly" ? ServerModuleOf(base_server.Text()) : std::string();
  return SaveSelectionCriterion(slot, position, entry, Name(module_name), server, nullptr);
}

void AddModuleToProjectFile(const std::string& module, bool name_module) {
  if (ModuleInProject(module)) return;
  appservices::WOLK_ResetStatusBar("ALL");
  forms::Screen().SetMousePointer(forms::vbHourglass);
  design::SetStatusBarInfo("Updating Project " + project_files::gVsProjectFileKind +
                           (name_module ? " file with module '" + module + "'..." : std::string(" file...")));
  appservices::SetProgressTextColor(forms::vbBlack);
  appservices::ShowProgress(0);
  project_files::gVvProgressStep = ProgressStep(project_files::gVsTpEnvironment);
  project_files::gVvProgressPercent = 0;
  int status = 0;
  std::string message;
  project_files::bldrRemoveModuleFromProject(ToUpperAscii(module), "REM", status, message);
  if (project_files::gVvProgressPercent > 44) appservices::SetProgressTextColor(forms::vbWhite);
  if (status == 0) project_files::bldrAddModuleToProject(ToUpperAscii(module), status, message);
  Pointer();
  appservices::ShowProgress(100);
  appservices::HideProgress();
  if (status != 0) forms::MsgBox(message, forms::vbOKOnly, design::gVsAppTitle);
  else design::SetStatusBarInfo("");
}

void NewModWizard::UpdateProjectFile(const std::string& module) { AddModuleToProjectFile(module, false); }

void NewModWizard::Finish() {
  std::string name;
  for (char c : module_name.Text())
    if (c != ' ') name += c;
  module_name.SetText(name);
  if (Trim(name).empty()) {
    forms::MsgBox("Module Name is mandatory. Please enter a unique name for your Design Module.",
                  forms::vbOKOnly | forms::vbInformation, design::gVsAppTitle);
    return;
  }
  std::string flag;
  design::dict_chkIdentifier(name, flag);
  if (flag == "N") {
    forms::MsgBox("Illegal Module Name.\r\n\r\nUse only A-Z, 0-9 and _.\r\nFirst character must be A-Z.\r\nAvoid _ as "
                  "last charcter.",
                  forms::vbOKOnly | forms::vbExclamation, design::gVsAppTitle);
    return;
  }
  if (!appservices::CaptionTextsAccepted({{&window_title, "Window Title", window_title.Text()}}) ||
      !TabCaptionsAccepted(lists, IsMtab()))
    return;
  // The wizard is drawn anew where the boxes of the checks stood before
  // the database is written.
  Refresh();
  forms::Screen().SetMousePointer(forms::vbHourglass);
  if (CheckShortNameUsed() == "Y") {
    Pointer();
    forms::MsgBox("Module '" + name + "' already exists. Please enter a unique name for your Design Module.",
                  forms::vbOKOnly | forms::vbInformation, design::gVsAppTitle);
    return;
  }
  design::SetStatusBarInfo("Inserting Design Module in the Design Database...");
  if (InsertModuleRecord() != "Y" || CheckShortNameUsed() != "Y") return Failed("Insert of new Design Module failed");

  const std::string block = IsMtab() ? "M_TAB" : "S_TAB";
  const int instance = NewLayoutSlot(name, BaseTable(), IsMtab());
  std::string ok = WriteLayout(
      lists, IsMtab(), [&](const std::string& entry, const std::string& panel) {
        return SaveFormColumn(instance, entry, panel);
      },
      [&](const std::string& caption, const std::string& panel) { return SaveTabCaption(caption, panel); });
  if (ok != "Y") return Failed("Insert of new Design Module field failed");
  if (!IsMtab()) {
    const int slot = module_parts::selma_ms_AddBufferSlot();
    for (int i = 0; i < included_selcrit.ListCount() && ok == "Y"; ++i)
      ok = InsertSelectionCriterion(slot, i, included_selcrit.List(i));
    if (ok != "Y") return Failed("Insert of new Design Module selection criteria failed");
  }

  Pointer();
  appservices::gVsCurrBuildBlock = block;
  appservices::gVsCurrModule = ToUpperAscii(name);
  appservices::WOLK_SetToolbarImages();
  design::SetStatusBarInfo("");
  if (opt_gen_novb.Value()) {
    forms::MsgBox("The Design Module will now be generated.\r\nCode generation status can be obtained in 'Show "
                  "Generation Status', available from the View menu.",
                  forms::vbOKOnly | forms::vbInformation, design::gVsAppTitle);
    Refresh();
    design::SetStatusBarInfo("Starting Design Module code generation...");
    project_files::gVsGenConfirmed = "Y";
    project_files::bldrRequestGeneration(this);
  } else {
    UpdateProjectFile(ToUpperAscii(name));
  }
  const bool menu = chk_menu_item.Value() == forms::vbChecked;
  if (menu) {
    design::SetStatusBarInfo("Adding Design Module as menu item...");
    AddModuleMenuItem(ToUpperAscii(name));
  }
  design::SetStatusBarInfo("");
  // The explorer shows the new module at once.
  auto& explorer = project_manager::design_tviews();
  if (explorer.FormLoaded())
    explorer.IncludeNewModule(ToUpperAscii(name), IsMtab() ? "MTAB" : "STAB", opt_gen_not.Value() ? "N" : "Y",
                              menu ? "Y" : "N", ToUpperAscii(Trim(base_table.Text())),
                              opt_stab_modal.Value() ? "Y" : "N", mod_descr.Text(), "NEW");
  if (guide::TourState* tour = guide::RunningTour()) {
    if (tour->ProjectType == "ServerOnly") tour->ServerModule = ToUpperAscii(name);
    if (tour->ProjectType == "ClientOnly") tour->ClientModule = ToUpperAscii(name);
  }
  Unload();
}

}  // namespace wizards
