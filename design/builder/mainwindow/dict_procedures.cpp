// The Dictionary Manager opens the table, view, domain, format and combo
// box forms and deletes their objects through their support and data
// modules; the main window, which holds all of them, hands it their
// procedures.
#include "design/builder/appservices/app_state.h"
#include "design/builder/dict_domains/domain_forms.h"
#include "design/builder/dict_domains/format_form.h"
#include "design/builder/dict_lists/combo_box_form.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/mainwindow/main_window.h"
#include "design/builder/project_files/generation_status.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/tables/table_form.h"
#include "design/builder/views/view_form.h"

namespace mainwindow {

namespace {

using dictionary_manager::DictObjectUse;
namespace forms = platform::forms;

appservices::CallingContext Context(const std::string& caller, int index, const std::string& caption,
                                    forms::Form* form) {
  return appservices::CallingContext{caller, index, caption, form};
}

int TableUseOf(int rc, const tables::TableUse& found, DictObjectUse& use) {
  use.word = found.table;
  use.module = found.module;
  use.panel = found.panel;
  use.name = found.referrer;
  use.type = found.kind;
  use.allowed = found.allowed;
  return rc;
}

}  // namespace

void InstallDictManagerProcedures() {
  using dictionary_manager::DictObjectProcedures;
  dictionary_manager::gDictDLLChanged = [] {
    auto* frame = dynamic_cast<MainMenu*>(appservices::gVoMdiFrame);
    return frame != nullptr ? frame->DictDLLChanged() : std::string();
  };
  dictionary_manager::gModuleInOpenProject = [](const std::string& module) {
    std::string bblock, status, menu, descr, lmname, mcaption, modal, table, menu_key;
    int index = 0;
    project_manager::design_tviews().GetArrayModuleInfo(module, bblock, status, menu, descr, lmname, mcaption, modal,
                                                        table, menu_key, index);
    return index > 0;
  };
  dictionary_manager::gGenerationStatus = {
      [](const std::string& entry) { project_files::prj_progress().included_dm.AddItem(entry); },
      [] { project_files::prj_progress().timer_check.SetEnabled(true); },
      [] { project_files::prj_progress().Show(forms::vbModal); }};
  dictionary_manager::gTableProcedures = DictObjectProcedures{
      [](const std::string& c, int i, const std::string& caption, forms::Form* f) {
        tables::tabma_ms_OpenForm(c, i, caption, f);
      },
      [] { return tables::tabma_ms_AddBufferSlot(); },
      [](const std::string& b, const std::string& t, const std::string& c, int n, const std::string& v) {
        return tables::tabma_ms_SetBufferValue(b, t, c, n, v);
      },
      [](int n, DictObjectUse& use) {
        tables::TableUse found;
        return TableUseOf(tables::tabma_mc_ChkDel(n, found), found, use);
      },
      [](int n) { return tables::tabma_mc_DeleteRecord(n); }};
  dictionary_manager::gViewProcedures = DictObjectProcedures{
      [](const std::string& c, int i, const std::string& caption, forms::Form* f) {
        views::vwtma_ms_OpenForm(c, i, caption, f);
      },
      [] { return views::vwtma_ms_AddBufferSlot(); },
      [](const std::string& b, const std::string& t, const std::string& c, int n, const std::string& v) {
        return views::vwtma_ms_SetBufferValue(b, t, c, n, v);
      },
      [](int n, DictObjectUse& use) {
        tables::TableUse found;
        return TableUseOf(views::vwtma_mc_ChkDel(n, found), found, use);
      },
      [](int n) { return views::vwtma_mc_DeleteRecord(n); }};
  dictionary_manager::gDomainProcedures = DictObjectProcedures{
      [](const std::string& c, int i, const std::string& caption, forms::Form* f) {
        dict_domains::domma_ms_OpenForm(Context(c, i, caption, f));
      },
      [] { return dict_domains::domma_ms_AddBufferSlot(); },
      [](const std::string& b, const std::string& t, const std::string& c, int n, const std::string& v) {
        return dict_domains::domma_ms_SetBufferValue(b, t, c, n, v);
      },
      [](int n, DictObjectUse& use) {
        return dict_domains::domma_mc_ChkDel(n, use.word, use.table, use.column, use.allowed);
      },
      [](int n) { return dict_domains::domma_mc_DeleteRecord(n); }};
  dictionary_manager::gFormatProcedures = DictObjectProcedures{
      [](const std::string& c, int i, const std::string& caption, forms::Form* f) {
        dict_domains::fmtma_ms_OpenForm(Context(c, i, caption, f));
      },
      [] { return dict_domains::fmtma_ms_AddBufferSlot(); },
      [](const std::string& b, const std::string& t, const std::string& c, int n, const std::string& v) {
        return dict_domains::fmtma_ms_SetBufferValue(b, t, c, n, v);
      },
      [](int n, DictObjectUse& use) { return dict_domains::fmtma_mc_ChkDel(n, use.name, use.allowed); },
      [](int n) { return dict_domains::fmtma_mc_DeleteRecord(n); }};
  dictionary_manager::gComboBoxProcedures = DictObjectProcedures{
      [](const std::string& c, int i, const std::string& caption, forms::Form* f) {
        dict_lists::lotma_ms_OpenForm(Context(c, i, caption, f));
      },
      [] { return dict_lists::lotma_ms_AddBufferSlot(); },
      [](const std::string& b, const std::string& t, const std::string& c, int n, const std::string& v) {
        return dict_lists::lotma_ms_SetBufferValue(b, t, c, n, v);
      },
      [](int n, DictObjectUse& use) {
        return dict_lists::lotma_mc_ChkDel(n, use.word, use.table, use.column, use.allowed);
      },
      [](int n) { return dict_lists::lotma_mc_DeleteRecord(n); }};
}

void RemoveDictManagerProcedures() {
  dictionary_manager::gDictDLLChanged = nullptr;
  dictionary_manager::gModuleInOpenProject = nullptr;
  dictionary_manager::gGenerationStatus = {};
  for (auto* p : {&dictionary_manager::gTableProcedures, &dictionary_manager::gViewProcedures,
                  &dictionary_manager::gDomainProcedures, &dictionary_manager::gFormatProcedures,
                  &dictionary_manager::gComboBoxProcedures})
    *p = {};
}

}  // namespace mainwindow
