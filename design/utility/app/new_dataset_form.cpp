#include "design/utility/app/new_dataset_form.h"

#include "design/builder/appservices/maintenance_form.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/settings.h"
#include "design/dbaccess/session_state.h"
#include "design/utility/shell/design_db_load.h"
#include "design/utility/shell/new_dataset.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace utility {

namespace forms = platform::forms;
namespace fs = std::filesystem;

NewDatasetForm::NewDatasetForm() : Form("new_dataset") {
  Caption = "New Dataset";
  BorderStyle = 1;
  MinButton = false;
  MaxButton = false;
  SetClientSize(4200, 1260);
  t_dataset.Caption = "Dataset Name:";
  t_dataset.Move(240, 300, 1500, 240);
  txtDataset.Move(1860, 240, 1200, 300);
  txtDataset.MaxLength = 8;
  cmdOK.Caption = "&OK";
  cmdOK.Default = true;
  cmdQuit.Caption = "&Cancel";
  cmdQuit.Cancel = true;
  cmdOK.Move(240, 780, 1140, 375);
  cmdQuit.Move(1500, 780, 1140, 375);
  com_guide.Caption = "Guide Me";
  com_guide.Move(2820, 780, 1140, 375);
  txtDataset.TabIndex = 0;
  cmdOK.TabIndex = 1;
  cmdQuit.TabIndex = 2;
  LoadEvent += [this] { appservices::CentreOnScreen(*this); };
  appservices::KeepUpperCase(txtDataset);
  cmdOK.Click += [this] { Create(); };
  cmdQuit.Click += [this] { Unload(); };
  auto guide = [] {
    if (appservices::gShowGuideModal) appservices::gShowGuideModal("NEW_DATASET");
  };
  com_guide.MouseDown += [guide](int, int, forms::Twips, forms::Twips) { guide(); };
  KeyPreview = true;
  KeyDown += [guide](int& key, int shift) {
    if (key == 71 && (shift & 4) != 0) guide();
  };
}

void NewDatasetForm::Create() {
  const std::string name = platform::Trim(txtDataset.Text());
  auto refuse = [this](const std::string& message) {
    forms::MsgBox(message, forms::vbExclamation, design::gVsAppTitle);
    try {
      txtDataset.SetFocus();
    } catch (const forms::RuntimeError&) {
    }
  };
  if (name.empty()) return refuse("Must enter Dataset Name.");
  forms::Screen().SetMousePointer(forms::vbHourglass);
  // A new design database is an SQLite file; its login is not checked.
  const NewDatasetResult r = CreateDataset(
      appservices::SettingsFile(), name, "", "",
      [](const fs::path& structure, const fs::path& database, const std::string& user, const std::string& password) {
        return LoadNewDatasetDatabase(structure, database.string(), user, password);
      });
  forms::Screen().SetMousePointer(forms::vbDefault);
  if (!r.ok) return refuse(r.message);
  forms::MsgBox("Dataset '" + r.name + "' created.", forms::vbInformation, design::gVsAppTitle);
  Unload();
}

}  // namespace utility
