// The eleven find windows of the builder: modal pickers that list the rows
// of one dictionary or design-module table whose key matches a selection
// text, 50 rows a page, and hand one row back to the window that opened
// them. One template (FindWindow, FinderModule) and a description of each
// finder; each finder keeps the procedures callers know it by
// (confi_ss_OpenForm, confi_sd_GetPage ...).
//
// Pages are read by key: a next page continues after the order key of the
// last row delivered, so reading page n costs the same as reading page 1.
// A next page read after the selection was changed continues after the
// last row shown, in the new selection.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/record_buffer.h"
#include "design/dbaccess/odbc_lib.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"

namespace find {

using design::TextArray;

struct FindFormState {
  int PageNr = 0;
  std::string CallerName;
  int CallerIndx = 0;
  std::string FindFocus;  // "SEL" or "LST"
};

struct FinderTraits;
class FindWindow;

// Where the next page of a query starts: after the order key of the last
// row delivered, `ties` rows with that same key having been delivered.
struct PageCursor {
  bool valid = false;
  std::vector<std::string> last_key;
  int ties = 0;
};

// One finder: its state record, buffers and window (instance 0 only).
class FinderModule {
 public:
  explicit FinderModule(const FinderTraits& traits) : traits(traits) {}
  const FinderTraits& traits;
  FindFormState state;
  appservices::RecordBuffers buffers;
  std::unique_ptr<FindWindow> window;
  appservices::DataModule data;
  PageCursor cursor;

  void OpenForm(const std::string& caller_name, int caller_index, const std::string& table_name = "");
  std::string GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column, int n);
  std::string SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column, int n,
                             const std::string& value);
  void DataToScreen(int n);
  void ScreenToData(int n);
};

// A finder by its prefix ("tabfi", "confi" ...); nullptr for an unknown one.
FinderModule* Finder(const std::string& prefix);
// Every finder's prefix.
std::vector<std::string> FinderPrefixes();
// Drops the windows and state of every finder (a new start, tests).
void ResetFinders();

// The window of a finder.
class FindWindow : public platform::forms::Form {
 public:
  explicit FindWindow(FinderModule& module);
  FinderModule& module;

  platform::forms::Frame sel_frame{this, "sel_frame"};
  platform::forms::Label t_tsel{this, "t_tsel"};
  platform::forms::Panel3D Pan_tsel{this, "Pan_tsel"};
  platform::forms::TextBox tsel{this, "tsel"};
  platform::forms::CommandButton com_first_page{this, "com_first_page"};
  platform::forms::Frame frame_search_where{this, "frame_search_where"};
  platform::forms::OptionButton Option_starting{this, "Option_starting"}, option_anywhere{this, "option_anywhere"};
  platform::forms::Panel3D Panel_grd_stab{this, "Panel_grd_stab"};
  platform::forms::Grid grd_stab{this, "grd_stab"};
  platform::forms::CommandButton com_return_value{this, "com_return_value"}, com_skip_value{this, "com_skip_value"},
      com_next_page{this, "com_next_page"}, com_print{this, "com_print"}, com_help{this, "com_help"};
  platform::forms::PictureBox picture_hide_buttons{this, "picture_hide_buttons"};
  platform::forms::CommandButton com_default{this, "com_default"};
  platform::forms::Label t_com_surrounding{this, "t_com_surrounding"};

  // The further selection boxes (the finder's more_boxes, in order).
  std::vector<std::unique_ptr<platform::forms::TextBox>> more_tsel;
  std::vector<std::unique_ptr<platform::forms::Label>> more_labels;
  std::vector<std::unique_ptr<platform::forms::Panel3D>> more_panels;

  // Reads the first ("FPAGE") or next ("NPAGE") page into the grid.
  void ReadPage(const std::string& page_mode);
  void DeliverSelection(int n, const std::string& caller_name, int caller_index);
  int N() const;

 private:
  void OnLoad();
  void OnActivate();
  void OnUnload();
  void OnKeyDown(int& key, int shift);
  void SelectionGotFocus(int box = 0);
  void UpperCase(platform::forms::TextBox& box);
  void GridGotFocus();
  // An exclamation box titled by the window's rule, after a beep unless
  // `beep` is false.
  void MessageBox(const std::string& text, bool beep = true);
};

// ---- the page queries: 0 done (outcome in gVsIoStatus), -1 failure --------
// Arguments: instance, page mode ("FPAGE"/"NPAGE"), rows per page, [the
// module], the selection text, the out arrays.
int tabfi_sd_GetPage(int n, const std::string& page_mode, int rows, const std::string& selection, TextArray& table_name,
                     TextArray& comment_text);
int tabfi_sd_GetPageSource(int n, const std::string& page_mode, int rows, const std::string& selection,
                           TextArray& source_table, TextArray& comment_text);
int colfi_sd_GetPage(int n, const std::string& page_mode, int rows, const std::string& selection,
                     TextArray& column_name, TextArray& comment_text);
int domfi_sd_GetPage(int n, const std::string& page_mode, int rows, const std::string& selection,
                     TextArray& domain_name, TextArray& description);
int fmtfi_sd_GetPage(int n, const std::string& page_mode, int rows, const std::string& selection,
                     TextArray& format_code, TextArray& description, TextArray& format_string);
int lotfi_sd_GetPage(int n, const std::string& page_mode, int rows, const std::string& selection,
                     TextArray& lov_table_name, TextArray& description);
int rswfi_sd_GetPage(int n, const std::string& page_mode, int rows, const std::string& selection,
                     TextArray& reserved_word, TextArray& description);
int cmdfi_sd_GetPage(int n, const std::string& page_mode, int rows, const std::string& selection,
                     TextArray& prog_func_nr, TextArray& function_text, TextArray& module_or_panel,
                     TextArray& description);
int confi_sd_GetPage(int n, const std::string& page_mode, int rows, const std::string& selection,
                     TextArray& module_to_call, TextArray& comment_text);
int prpfi_sd_GetPage(int n, const std::string& page_mode, int rows, const std::string& selection,
                     TextArray& module_name, TextArray& description);
int dtsfi_sd_GetPage(int n, const std::string& page_mode, int rows, const std::string& module,
                     const std::string& selection, TextArray& panel_name, TextArray& table_name,
                     TextArray& column_name, TextArray& comment_text);
int dtrfi_sd_GetPage(int n, const std::string& page_mode, int rows, const std::string& module,
                     const std::string& selection, TextArray& panel_name, TextArray& table_name,
                     TextArray& column_name, TextArray& comment_text);
int dtrfi_sd_GetPageSelect(int n, const std::string& page_mode, int rows, const std::string& module,
                           const std::string& selection, TextArray& panel_name, TextArray& table_name,
                           TextArray& column_name, TextArray& comment_text);

// ---- the finders' own procedures --------------------------------------------
#define PRAVIK_FINDER_PROCEDURES(prefix)                                                                       \
  std::string prefix##_ss_GetBufferValue(const std::string& buffer, const std::string& table,                  \
                                         const std::string& column, int n);                                    \
  std::string prefix##_ss_SetBufferValue(const std::string& buffer, const std::string& table,                  \
                                         const std::string& column, int n, const std::string& value);          \
  void prefix##_ss_DataToScreen(int n);                                                                        \
  void prefix##_ss_ScreenToData(int n);
PRAVIK_FINDER_PROCEDURES(tabfi)
PRAVIK_FINDER_PROCEDURES(colfi)
PRAVIK_FINDER_PROCEDURES(domfi)
PRAVIK_FINDER_PROCEDURES(fmtfi)
PRAVIK_FINDER_PROCEDURES(lotfi)
PRAVIK_FINDER_PROCEDURES(rswfi)
PRAVIK_FINDER_PROCEDURES(cmdfi)
PRAVIK_FINDER_PROCEDURES(confi)
PRAVIK_FINDER_PROCEDURES(prpfi)
PRAVIK_FINDER_PROCEDURES(dtsfi)
PRAVIK_FINDER_PROCEDURES(dtrfi)
#undef PRAVIK_FINDER_PROCEDURES

// OpenForm of each finder: returns when its window has been unloaded. The
// caller caption and window are not used.
void tabfi_ss_OpenForm(const std::string& caller, int caller_index, const std::string& caption,
                       platform::forms::Form* caller_form);
void colfi_ss_OpenForm(const std::string& caller, const std::string& table_name, int caller_index,
                       const std::string& caption, platform::forms::Form* caller_form);
void domfi_ss_OpenForm(const std::string& caller, int caller_index, const std::string& caption,
                       platform::forms::Form* caller_form);
void fmtfi_ss_OpenForm(const std::string& caller, int caller_index, const std::string& caption,
                       platform::forms::Form* caller_form);
void lotfi_ss_OpenForm(const std::string& caller, int caller_index, const std::string& caption,
                       platform::forms::Form* caller_form);
void rswfi_ss_OpenForm(const std::string& caller, int caller_index, const std::string& caption,
                       platform::forms::Form* caller_form);
void cmdfi_ss_OpenForm(const std::string& caller, int caller_index, const std::string& caption,
                       platform::forms::Form* caller_form);
void confi_ss_OpenForm(const std::string& caller, int caller_index, const std::string& caption,
                       platform::forms::Form* caller_form);
void prpfi_ss_OpenForm(const std::string& caller, int caller_index, const std::string& caption,
                       platform::forms::Form* caller_form);
void dtsfi_ss_OpenForm(const std::string& caller, int caller_index, const std::string& caption,
                       platform::forms::Form* caller_form);
void dtrfi_ss_OpenForm(const std::string& caller, int caller_index, const std::string& caption,
                       platform::forms::Form* caller_form);

}  // namespace find
