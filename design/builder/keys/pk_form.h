// The Primary Key window (tpkma_bB): the columns of one dictionary table in
// two lists, the available columns and the primary key columns in key
// order; the saved order becomes the table's key positions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "design/builder/appservices/maintenance_form.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"

namespace keys {

inline constexpr const char* kMaxKeyMessage = "There is a maximium of 9 Primary Key Columns for a Table.";

class PkChooser : public appservices::MaintenanceForm {
 public:
  explicit PkChooser(int slot);

  platform::forms::Label lblAvail{this, "lblAvail"}, lblPKey{this, "lblPKey"};
  platform::forms::Panel3D panel_grd_avail{this, "panel_grd_avail"}, panel_grd_pkey{this, "panel_grd_pkey"},
      panNoAvail{this, "panNoAvail"}, panNoPKey{this, "panNoPKey"}, pan_comm_1{this, "pan_comm_1"},
      pan_comm_2{this, "pan_comm_2"}, com_guide{this, "com_guide"};
  platform::forms::Grid grd_avail{this, "grd_avail"}, grd_pkey{this, "grd_pkey"};
  platform::forms::CommandButton ComMove1{this, "ComMove1"}, ComMove2{this, "ComMove2"}, ComUp{this, "ComUp"},
      ComDown{this, "ComDown"}, ComUp_alt{this, "ComUp_alt"}, ComDown_alt{this, "ComDown_alt"},
      com_helpF1{this, "com_helpF1"}, com_escape{this, "com_escape"}, com_default{this, "com_default"},
      com_show_calling_form{this, "com_show_calling_form"};

  int Slot() const { return slot_; }
  bool Changed() const { return mVbPkChanged; }
  // The table whose key this window edits.
  std::string Table() const;

  void MoveToKey();
  void MoveBack();
  void UpDown(bool up);
  void SaveKey();
  void CallGetPage(bool key_list, const std::string& page_mode);
  // Switches off the main window's commands that this window does not serve.
  void DisableUnusedMenus();
  // Shows the window's status text again when another one is shown.
  void RestoreStatusText();
  void ShowPopupMenu();
  void Guide();
  // The caller's caption and window, for the caption and place at Load.
  void SetOpener(const std::string& caption, platform::forms::Form* form) {
    opener_caption_ = caption;
    opener_form_ = form;
  }

 protected:
  // A window loaded by itself opens the regular window on the current table.
  void OpenInPlaceOfLoadedAlone() override;

 private:
  void Changes();
  void UpDownEnabled(bool enabled);
  int slot_;
  std::string opener_caption_ = "WOLK_TOP_MENU";
  platform::forms::Form* opener_form_ = nullptr;
  bool mVbPkChanged = false;
};

// The four columns of a key window's column list ("Column Name", "Type",
// "Char", "Comment"), their widths in characters of `char_width` twips.
void SetUpColumnList(platform::forms::Grid& grid, int char_width);

// Opens a window in the first free slot for the current table (gVsCurrTable).
void tpkma_bs_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
// The window of slot n.
PkChooser& tpkma_bB(int n);
// Closes every window and frees every slot (a new start of the builder, tests).
void ResetPkChooser();
// Gives the Dictionary Manager the key forms' open routines (the builder's
// main window calls it when it is made).
void InstallKeyProcedures();

}  // namespace keys
