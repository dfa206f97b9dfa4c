// The delivering and returning data forms of a connection, "Delivering
// Data" (dtdma_bB) and "Returning Data" (dtrma_bB): one design for both,
// two grids whose rows pair by position, a sending value (a column of a
// form field of the sending module, or a constant) with a receiving column
// of the receiving module. Saving replaces the connection's rows of
// qvd_screen_deli_data or qvd_screen_retu_data by the rows of the grids.
// The Define Constant form (dtcon_ub) belongs to them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "design/builder/appservices/maintenance_form.h"
#include "design/builder/appservices/record_buffer.h"
#include "design/dbaccess/odbc_lib.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"

namespace connections {

// What differs between the two forms.
struct DataSide {
  bool returning = false;
  std::string form_name;   // "dtdma_bB"
  std::string caption;     // "Delivering Data"
  std::string table;       // "qvd_screen_deli_data"
  std::string help;        // "conn_send"
  std::string guide;       // "DELI_DATA"
  std::string save_call;   // "Update Delivering Data"
};
const DataSide& DeliveringSide();
const DataSide& ReturningSide();

class DataForm : public appservices::MaintenanceForm {
 public:
  DataForm(const DataSide& side, int slot);

  platform::forms::Label t_send_module{this, "t_send_module"}, t_rec_module{this, "t_rec_module"};
  platform::forms::Panel3D PanelSendModule{this, "PanelSendModule"}, PanelRecModule{this, "PanelRecModule"},
      PanelSendBblock{this, "PanelSendBblock"}, PanelRecBblock{this, "PanelRecBblock"},
      panel_grd_send{this, "panel_grd_send"}, panel_grd_rec{this, "panel_grd_rec"}, pan_comm_1{this, "pan_comm_1"},
      pan_comm_2{this, "pan_comm_2"}, com_guide{this, "com_guide"};
  platform::forms::Label t_com_surrounding{this, "t_com_surrounding"};
  platform::forms::Grid grd_send{this, "grd_send"}, grd_rec{this, "grd_rec"};
  platform::forms::CommandButton ComFindSendCols{this, "ComFindSendCols"}, ComFindRecCols{this, "ComFindRecCols"},
      ComFindSendCols_alt{this, "ComFindSendCols_alt"}, ComFindRecCols_alt{this, "ComFindRecCols_alt"},
      ComDefConst{this, "ComDefConst"}, ComRemSend{this, "ComRemSend"}, ComRemRec{this, "ComRemRec"},
      ComUpSend{this, "ComUpSend"}, ComDownSend{this, "ComDownSend"}, ComUpRec{this, "ComUpRec"},
      ComDownRec{this, "ComDownRec"}, com_helpF1{this, "com_helpF1"}, com_default{this, "com_default"},
      com_escape{this, "com_escape"}, com_return_value{this, "com_return_value"},
      com_skip_value{this, "com_skip_value"}, com_show_calling_form{this, "com_show_calling_form"};

  const DataSide& Side() const { return side_; }
  int Slot() const { return slot_; }
  bool Changed() const { return changed_; }

  std::string Get(const std::string& buffer, const std::string& table, const std::string& column);
  void Set(const std::string& buffer, const std::string& table, const std::string& column, const std::string& value);

  void DataToScreen();
  void FillSendGrid(const std::string& page_mode);
  void FillRecGrid(const std::string& page_mode);
  void FindColumns(bool sending);
  void DefineConstant();
  void RemoveRows(bool sending);
  void MoveRows(bool sending, bool up);
  void SaveGrids();
  void ShowPopupMenu();
  void Guide();

 protected:
  // Close: the values count as returned.
  void CloseClicked() override;

 private:
  void FillGrid(bool sending, const std::string& page_mode);
  void GridsChanged();
  void GridFocus(bool sending);
  void SetMenus();
  const DataSide& side_;
  int slot_;
  bool changed_ = false;
};

// The support module of one of the two forms.
struct DataFormState {
  int page = 0;
  bool in_use = false;
  std::string caller_name;
  int caller_index = 0;
  int minimised = 0;
  std::string status_text;
  std::string focus_area;
};

class DataFormSupport {
 public:
  explicit DataFormSupport(const DataSide& side) : side(side) {}
  const DataSide& side;
  std::vector<std::unique_ptr<DataForm>> mVoForms;
  std::vector<DataFormState> mVtFormState;
  std::vector<appservices::RecordBuffers> buffers;

  void OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                platform::forms::Form* caller_form);
  // The slot's state in use and its buffers built, without a window.
  void PrepareSlot(int grow, int slot, const std::string& caller_name, int caller_index);
  void ShowForm(int grow, int slot, const std::string& caller_name, int caller_index, const std::string& caller_caption,
                platform::forms::Form* caller_form);
  std::string GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column, int n);
  std::string SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column, int n,
                             const std::string& value);
  DataForm* Window(int n);
  // Closes every window and frees every slot (a new start of the builder, tests).
  void Reset();
  // The caller caption and window handed to the window's Load.
  std::string opener_caption;
  platform::forms::Form* opener_form = nullptr;
};

DataFormSupport& dtdma_bs();
DataFormSupport& dtrma_bs();

void dtdma_bs_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
void dtrma_bs_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
std::string dtdma_bs_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n);
std::string dtrma_bs_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n);
std::string dtdma_bs_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value);
std::string dtrma_bs_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value);
void dtdma_bs_DisableForm(const std::string& child, int child_n, const std::string& caller, int caller_n);
void dtrma_bs_DisableForm(const std::string& child, int child_n, const std::string& caller, int caller_n);
void dtdma_bs_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n);
void dtrma_bs_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n);

// The data operations: 0 done (outcome in gVsIoStatus), -1 database failure
// or an unknown page mode. The lists are 1-based (element 0 unused).
struct PairList {
  design::TextArray table, column, data_type, char_stored, comment, const_value;
};
int dtdma_bd_GetPageSend(int n, const std::string& page_mode, int rows_per_page, const std::string& calling,
                         const std::string& called, PairList& out);
int dtdma_bd_GetPageRec(int n, const std::string& page_mode, int rows_per_page, const std::string& calling,
                        const std::string& called, PairList& out);
int dtdma_bd_ReadColumnInfo(int n, const std::string& table, const std::string& column);
int dtdma_bd_SaveData(int n, platform::forms::Grid& send, platform::forms::Grid& rec);
int dtrma_bd_GetPageSend(int n, const std::string& page_mode, int rows_per_page, const std::string& calling,
                         const std::string& called, PairList& out);
int dtrma_bd_GetPageRec(int n, const std::string& page_mode, int rows_per_page, const std::string& calling,
                        const std::string& called, PairList& out);
int dtrma_bd_ReadColumnInfo(int n, const std::string& table, const std::string& column);
int dtrma_bd_SaveData(int n, platform::forms::Grid& send, platform::forms::Grid& rec);

// The Define Constant form (modal): a constant's name and value for the
// sending grid of the data form that opened it.
class DefineConstantForm : public platform::forms::Form {
 public:
  DefineConstantForm();
  platform::forms::Frame frame_new_project{this, "frame_new_project"};
  platform::forms::Label t_name{this, "t_name"}, t_value{this, "t_value"};
  platform::forms::TextBox txtConstName{this, "txtConstName"}, txtConstValue{this, "txtConstValue"};
  platform::forms::CommandButton cmdOK{this, "cmdOK"}, cmdQuit{this, "cmdQuit"}, com_helpF1{this, "com_helpF1"};
};
void dtcon_us_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
DefineConstantForm* dtcon_ub();

}  // namespace connections
