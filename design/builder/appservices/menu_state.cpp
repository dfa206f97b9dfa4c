#include "design/builder/appservices/menu_state.h"

#include <initializer_list>

#include "design/builder/appservices/app_state.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/controls.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"

namespace appservices {

namespace forms = platform::forms;

namespace {

std::string g_last_table;
std::string g_last_module;

template <class T>
T* On(forms::Form* form, const std::string& name, int index = -1) {
  return form ? dynamic_cast<T*>(form->Find(name, index)) : nullptr;
}

void Enable(std::initializer_list<const char*> names, bool on) {
  for (const char* n : names)
    if (auto* m = On<forms::MenuItem>(gVoMdiFrame, n)) m->SetEnabled(on);
}

// Shows the picture of `set` in `state` ("up", "down", "disabled") on both
// members of the picture button.
void Picture(const std::string& button, const std::string& set, const char* state) {
  auto* store = On<forms::Image>(gVoToolbarBitmaps, set + "_" + state);
  if (!store) return;
  for (int i = 0; i < 2; ++i)
    if (auto* image = On<forms::Image>(gVoMdiFrame, button, i)) image->Picture = store->Picture;
}

void Pictures(std::initializer_list<const char*> buttons, const char* state) {
  for (const char* b : buttons) Picture(b, b, state);
}

bool Checked(const char* item) {
  auto* m = On<forms::MenuItem>(gVoMdiFrame, item);
  return m && m->Checked;
}

void Colours(forms::Panel3D* p, long back, long fore) {
  if (!p) return;
  p->BackColor = static_cast<forms::Color>(back);
  p->ForeColor = static_cast<forms::Color>(fore);
}

constexpr auto kRecordPictures = {"toolbar_img_first", "toolbar_img_prev", "toolbar_img_next", "toolbar_img_last",
                                  "toolbar_img_close", "toolbar_img_help"};

}  // namespace

void ResetShownTableAndModule() {
  g_last_table.clear();
  g_last_module.clear();
}

void WOLK_DisableRecordMenu() {
  Enable({"file_com_first", "file_com_prev", "file_com_next", "file_com_last", "file_com_save", "file_com_delete",
          "edit_com_attributes", "file_com_close", "edit_com_undo", "help_com_help", "file_com_next_page",
          "file_com_first_page", "edit_com_new_record"},
         false);
}

void WOLK_EnableRecordMenu() {
  if (gVsMdiMenus != "Y") return;
  Enable({"file_com_first", "file_com_prev", "file_com_next", "file_com_last", "file_com_save", "file_com_delete",
          "edit_com_attributes", "file_com_close", "edit_com_undo", "help_com_help"},
         true);
  Pictures(kRecordPictures, "up");
}

void WOLK_EnableBrowseMenu() {
  if (gVsMdiMenus != "Y") return;
  Enable({"edit_com_attributes", "file_com_close", "help_com_help", "file_com_next_page", "file_com_first_page",
          "edit_com_new_record"},
         true);
  Pictures({"toolbar_img_close", "toolbar_img_help"}, "up");
}

void WOLK_EnableExtFormMenu() {
  if (gVsMdiMenus != "Y") return;
  Enable({"file_com_close", "edit_com_undo", "help_com_help"}, true);
  Pictures({"toolbar_img_close", "toolbar_img_help"}, "up");
}

void WOLK_DisableNavImages() { Pictures(kRecordPictures, "disabled"); }

void WOLK_DisablePopupMenus() {
  auto off = [](const std::string& name, bool hide) {
    if (auto* m = On<forms::MenuItem>(gVoMdiFrame, name)) {
      m->SetEnabled(false);
      if (hide) m->SetVisible(false);
    }
  };
  for (const char* n : {"mtab_popup_com_first", "mtab_popup_com_prev", "mtab_popup_com_next", "mtab_popup_com_last",
                        "mtab_popup_com_delete", "mtab_popup_com_save", "mtab_popup_com_attributes",
                        "mtab_popup_com_undo", "mtab_popup_com_close", "mtab_popup_com_help", "mtab_ext_popup_com_ok",
                        "mtab_ext_popup_com_undo", "mtab_ext_popup_com_help", "stab_popup_com_first_page",
                        "stab_popup_com_next_page", "stab_popup_com_attributes", "stab_popup_com_new_record",
                        "stab_popup_com_close", "stab_popup_com_help"})
    off(n, false);
  for (int i = 1; i <= 8; ++i) {
    off("mtab_popup_com_ext_" + std::to_string(i), true);
    off("mtab_popup_com_func_" + std::to_string(i), true);
    off("mtab_ext_popup_com_func_" + std::to_string(i), true);
  }
}

void WOLK_SetToolbarImages() {
  Picture("toolbar_img_undo", "toolbar_img_undo", Checked("workaid_item") ? "down" : "up");
  Picture("toolbar_img_attributes", "toolbar_img_attr", Checked("desaid_item") ? "down" : "up");
  Picture("toolbar_img_new_record", "toolbar_img_insrec", Checked("dictaid_item") ? "down" : "up");

  struct Button {
    const char* name;
    const char* set;
  };
  static const Button kProject[] = {
      {"toolbar_img_connections", "toolbar_img_conn"}, {"toolbar_img_exesrv", "toolbar_img_exesrv"},
      {"toolbar_img_format", "toolbar_img_format"},    {"toolbar_img_next_page", "toolbar_img_page"},
      {"toolbar_img_tloc", "toolbar_img_tloc"},        {"toolbar_img_vbrun", "toolbar_img_vbrun"},
      {"toolbar_img_lov", "toolbar_img_lov"},          {"toolbar_img_menu", "toolbar_img_menu"},
      {"toolbar_img_save", "toolbar_img_save"},        {"toolbar_img_vbproj", "toolbar_img_vbproj"},
  };
  const bool project = !gVsProject.empty();
  for (const Button& b : kProject) Picture(b.name, b.set, project ? "up" : "disabled");
  Picture("toolbar_img_vbent", "toolbar_img_vbent", project && gVsProjectClient != "VBS20" ? "up" : "disabled");

  auto* module = On<forms::Panel3D>(gVoMdiFrame, "curr_module");
  auto* bblock = On<forms::Panel3D>(gVoMdiFrame, "curr_bblock");
  if (module) module->Caption = " " + platform::ToLowerAscii(gVsCurrModule);
  if (bblock) bblock->Caption = platform::ToUpperAscii(gVsCurrBuildBlock);
  if (!gVsCurrModule.empty()) {
    if (gVsCurrModule != g_last_module && module) {
      const bool first = module->BackColor == static_cast<forms::Color>(CurrModBackColor1);
      long back = first ? CurrModBackColor2 : CurrModBackColor1, fore = first ? CurrModForeColor2 : CurrModForeColor1;
      Colours(module, back, fore);
      Colours(bblock, back, fore);
    }
  } else {
    Colours(module, kLightGrey, 0);
    Colours(bblock, kLightGrey, 0);
  }
  g_last_module = gVsCurrModule;

  const char* module_state = gVsCurrModule.empty() ? "disabled" : "up";
  Pictures({"toolbar_img_form", "toolbar_img_prop"}, module_state);
  Pictures({"toolbar_img_domain", "toolbar_img_table"}, gVsCurrTable.empty() ? "disabled" : "up");
  Pictures({"toolbar_img_mess", "toolbar_img_view"}, gVsCurrView.empty() ? "disabled" : "up");
}

void WOLK_ShowCurrTable() {
  auto* table = On<forms::Panel3D>(gVoMdiFrame, "curr_table");
  if (table) {
    table->Caption = " " + platform::ToLowerAscii(gVsCurrTable);
    if (!gVsCurrTable.empty()) {
      if (gVsCurrTable != g_last_table) {
        const bool first = table->BackColor == static_cast<forms::Color>(CurrTableBackColor1);
        Colours(table, first ? CurrTableBackColor2 : CurrTableBackColor1,
                first ? CurrTableForeColor2 : CurrTableForeColor1);
      }
    } else {
      Colours(table, kLightGrey, 0);
    }
  }
  g_last_table = gVsCurrTable;
  if (Checked("curr_db_view_item"))
    if (auto* view = On<forms::Panel3D>(gVoCurrDbView, "curr_view"))
      view->Caption = " " + platform::ToLowerAscii(gVsCurrView);
}

void WOLK_ResetStatusBar(const std::string& mode) {
  if (auto* info = On<forms::Panel3D>(gVoMdiFrame, "status_bar_info")) {
    info->BackColor = static_cast<forms::Color>(kLightGrey);
    info->Caption.clear();
  }
  if (mode != "IMAGE") {
    for (int i = 0; i < 2; ++i) {
      auto* timer = On<forms::Timer>(gVoMdiFrame, "toolbar_timer", i);
      if (!timer) continue;
      timer->SetEnabled(false);
      if (mode == "TOOLBAR") {
        if (timer->Interval() != 1200) timer->SetInterval(300);
      } else {
        timer->SetInterval(1200);
      }
    }
  }
  if (gVsToolTipShown == "Y") {
    if (gVoStatusLabel) gVoStatusLabel->Unload();
    gVsToolTipShown = "N";
  }
}

void WOLK_ShowFieldHelp() {
  const std::string* lines[] = {&gVsHelpText1, &gVsHelpText2, &gVsHelpText3, &gVsHelpText4,
                                &gVsHelpText5, &gVsHelpText6, &gVsHelpText7};
  std::string message;
  for (const std::string* l : lines)
    if (!l->empty()) message += *l + "\r";
  if (message.empty()) message = "Help is not available for this field.\r";
  forms::MsgBox(message, forms::vbInformation | forms::vbOKOnly, "Help on Field  " + gVsHelpLabel);
  try {
    if (gVoFocusField) gVoFocusField->SetFocus();
  } catch (const forms::RuntimeError&) {
  }
}

}  // namespace appservices
