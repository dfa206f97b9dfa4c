#include "design/utility/app/utility_window.h"

#include "design/utility/app/new_dataset_form.h"

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/session.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/appservices/signin.h"
#include "design/builder/guide/aid_windows.h"
#include "design/builder/guide/step_aid.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "design/utility/dbobjects/copy_db.h"
#include "design/utility/dbobjects/create_db.h"
#include "design/utility/dbobjects/import_forms.h"
#include "design/utility/dbobjects/script_form.h"
#include "design/utility/dbobjects/sql_script.h"
#include "design/utility/systables/system_tables.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace utility {

namespace forms = platform::forms;

namespace {

bool Blank(const std::string& s) { return platform::Trim(s).empty(); }

// Runs a menu command; an error raised while it runs shows "Unexpected
// error." and the command ends.
void Guarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const forms::RuntimeError&) {
    forms::MsgBox("Unexpected error.", forms::vbOKOnly, design::gVsAppTitle);
  }
}

}  // namespace

UtilityWindow::UtilityWindow() : MdiForm("UTILITY") {
  Caption = kUtilityTitle;
  tool_bar.Align = 1;
  tool_bar.Height = 420;
  com_guide.SetContainer(&tool_bar);
  com_guide.Caption = "Guide Me";
  com_guide.Move(30, 30, 1140, 360);
  com_guide.Click += [] {
    if (appservices::gShowGuideModal) appservices::gShowGuideModal("UTILITY_TBAR");
  };
  status_bar.Align = 2;
  status_bar.Height = 300;
  status_bar_info.SetContainer(&status_bar);
  percent_ind.SetContainer(&status_bar);
  percent_ind.SetVisible(false);
  // The status bar along the bottom, its text across it; the progress
  // gauge over the text's right end.
  Resize += [this] {
    const forms::Twips w = ScaleWidth(), h = status_bar.Height;
    tool_bar.Move(0, 0, w, tool_bar.Height);
    status_bar.Move(0, std::max<forms::Twips>(0, ScaleHeight() - h), w, h);
    status_bar_info.Move(30, 15, std::max<forms::Twips>(600, w - 60), h - 30);
    percent_ind.Move(std::max<forms::Twips>(30, w - 2430), 15, std::min<forms::Twips>(2400, w - 60), h - 30);
  };
  Add("file_menu", "", "&File");
  Add("open_item", "file_menu", "&Open Dataset...");
  Add("new_item", "file_menu", "&New Dataset...");
  Add("close_item", "file_menu", "&Close Dataset");
  Add("copydesign_item", "file_menu", "Co&py Design DB...");
  Add("exit_item", "file_menu", "E&xit");
  Add("dataset_menu", "", "&Dataset");
  Add("oper_item", "dataset_menu", "&Operators...");
  Add("langmess_item", "dataset_menu", "Default &Messages...");
  Add("reswords_item", "dataset_menu", "&Reserved Words...");
  Add("impall_item", "dataset_menu", "&Import DB Tables...");
  Add("createdb_item", "dataset_menu", "&Create Database Objects...");
  Add("dbscript_item", "dataset_menu", "&Generate SQL Script...");

  M("open_item").Click += [this] { Guarded([this] { OpenDataset(); }); };
  M("close_item").Click += [this] { Guarded([this] { CloseDataset(); }); };
  M("new_item").Click += [this] { Guarded([this] { NewDataset(); }); };
  M("copydesign_item").Click += [this] { Guarded([this] { CopyDesignDb(); }); };
  M("exit_item").Click += [this] { Exit(); };
  auto open = [this](void (*open_form)(const std::string&, int, const std::string&, forms::Form*)) {
    return [this, open_form] { Guarded([this, open_form] { open_form("MAINMENUM", 0, "WOLK_TOP_MENU", this); }); };
  };
  M("oper_item").Click += open(systables::oprma_ms_OpenForm);
  M("reswords_item").Click += open(systables::resma_ms_OpenForm);
  M("langmess_item").Click += open(systables::mesma_ms_OpenForm);
  M("createdb_item").Click += [this] { Guarded([this] { CreateDbObjects(); }); };
  M("impall_item").Click += [] {
    Guarded([] {
      dbobjects::ImportTables form;
      form.Show(forms::vbModal);
    });
  };
  M("dbscript_item").Click += [] {
    Guarded([] {
      dbobjects::CreSqlScript form;
      form.Show(forms::vbModal);
    });
  };
  LoadEvent += [this] { OnLoad(); };
  QueryUnload += [](bool&, int) {
    if (!Blank(design::gVsDataset)) appservices::WOLK_SrvLogout();
    design::gVsDataset.clear();
  };
}

UtilityWindow::~UtilityWindow() = default;

forms::MenuItem& UtilityWindow::Add(const std::string& name, const std::string& parent, const std::string& caption) {
  forms::MenuItem* up = parent.empty() ? nullptr : by_name_.at(parent);
  auto item = std::make_unique<forms::MenuItem>(this, name, up, caption);
  by_name_[name] = item.get();
  items_.push_back(std::move(item));
  return *items_.back();
}

forms::MenuItem& UtilityWindow::M(const std::string& name) { return *by_name_.at(name); }

void UtilityWindow::OnLoad() {
  appservices::gVoMdiFrame = this;
  design::gVsAppTitle = kUtilityTitle;
  design::gVsNewLine = "\n";
  appservices::gVsMiddleware = "ODBC";
  // The Guide Me window of the forms (Alt+G, the "Guide Me" panel).
  appservices::gShowGuideModal = [](const std::string& id) { guide::ShowGuideModal(id); };
  design::gVsDataset.clear();
  SetDatasetMenus();
}

void UtilityWindow::SetDatasetMenus() {
  const bool open = !Blank(design::gVsDataset);
  for (const char* item : {"oper_item", "langmess_item", "reswords_item", "impall_item", "createdb_item",
                           "dbscript_item", "close_item"})
    M(item).SetEnabled(open);
  Caption = open ? std::string(kUtilityTitle) + " [" + platform::ToUpperAscii(platform::Trim(design::gVsDataset)) + "]"
                 : std::string(kUtilityTitle);
}

void UtilityWindow::OpenDataset() {
  {
    appservices::Signin signin;
    signin.Caption = "Open Dataset";
    signin.Show(forms::vbModal);
  }
  if (forms::Ended()) return;
  SetDatasetMenus();
}

void UtilityWindow::CloseDataset() {
  if (Blank(design::gVsDataset)) return;
  if (appservices::WOLK_SrvLogout() != 0) {
    forms::MsgBox("Call to WOLK_SrvLogout Failed\r\n" + appservices::WOLK_SrvErrorText(), forms::vbExclamation,
                  design::gVsAppTitle);
    return;
  }
  design::gVsDataset.clear();
  SetDatasetMenus();
}

void UtilityWindow::CopyDesignDb() {
  if (!Blank(design::gVsDataset)) {
    forms::MsgBox("A dataset is currently open.\r\nPlease perform 'Close Dataset' before copying a Design Database.",
                  forms::vbOKOnly, design::gVsAppTitle);
    return;
  }
  dbobjects::CopyDesDb form;
  form.Show(forms::vbModal);
}

void UtilityWindow::NewDataset() {
  // The load of the new design database takes the utility's connection.
  if (!Blank(design::gVsDataset)) {
    forms::MsgBox("A dataset is currently open.\r\nPlease perform 'Close Dataset' before creating a new Dataset.",
                  forms::vbOKOnly, design::gVsAppTitle);
    return;
  }
  NewDatasetForm form;
  form.Show(forms::vbModal);
}

std::string UtilityWindow::CreateDbQuestion() {
  const std::string description = dbobjects::ConnectionDescription();
  return "Your current dataset is '" + design::gVsDataset + "', connected to the datasource:\r\n" + description +
         "\r\n\r\nIf you proceed, the information found in the datadictionary of this Design Database will be used "
         "to create Tables and Views in a target database you specify.\r\n\r\nThe following operations will be "
         "performed on the target database:\r\n- Create Table including Primary Key and Foreign Keys.\r\n- Create "
         "Index.\r\n- Create View.\r\n\r\nDo you wish to continue ?";
}

void UtilityWindow::CreateDbObjects() {
  if (forms::MsgBox(CreateDbQuestion(), forms::vbYesNo | forms::vbQuestion,
                    design::gVsAppTitle + " (Create Database Objects)") != forms::vbYes)
    return;
  dbobjects::CreateDb form;
  form.Show(forms::vbModal);
}

void UtilityWindow::Exit() {
  if (Unload()) forms::End();
}

}  // namespace utility
