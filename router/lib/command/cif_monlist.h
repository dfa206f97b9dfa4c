// The monitor's display list and the values of its entries (C++ only).
#pragma once

#include <string>
#include <vector>

#include "router/lib/command/cif_monitor.h"

enum { CIFMON_SEPARATE = 0, CIFMON_TOTALIZE = 1, CIFMON_AVERAGE = 2 };
enum { CIFMON_NUMERIC = 0, CIFMON_BAR = 1, CIFMON_CHART = 2, CIFMON_TEXT = 3, CIFMON_SYMBOLIC = 4, CIFMON_STRING = 5 };
enum { CIFMON_CURRENT = 0, CIFMON_VAL_AVERAGE = 1, CIFMON_MAXIMUM = 2, CIFMON_MINIMUM = 3 };
// Attribute calculations, in the order SHOW DISPLAY lists them.
enum {
  CIFMON_ATTR_BOLD = 0, CIFMON_ATTR_REVERSE, CIFMON_ATTR_UNDERLINE, CIFMON_ATTR_BLINK, CIFMON_ATTR_BLANK,
  CIFMON_ATTR_SELECT, CIFMON_ATTR_BELL, CIFMON_NR_ATTRS
};

struct cifmon_value_t {
  cifmon_value_t* nxt = nullptr;
  double raw_value = 0, displayed_value = 0, previous_raw_value = 0, previous_displayed_value = 0;
  int previous_bell = 0;
  std::string val_name[CIFMON_NR_CLASSES];
  // A process's second and third name texts: its process name and image.
  std::string val_process_name, val_image_name;
  std::string string_value;
  int bell = 0, blank = 0, blink = 0, bold = 0, underline = 0, reverse = 0;
};

struct cifmon_entry_t {
  int x = 1, y = 1, rows = 1;
  std::string title;
  int rate = 0, damping = 0;
  bool has_attr[CIFMON_NR_ATTRS] = {};
  _calculation_type attr[CIFMON_NR_ATTRS];
  int aggregate[CIFMON_NR_CLASSES] = {};
  bool sorted_group = false;
  int nr_samples = 0;
  int previous_width = 0, previous_rows = 0;
  int value_processing = CIFMON_CURRENT;
  cifmon_value_t* value_list_ptr = nullptr;
  int value_display = CIFMON_NUMERIC;
  // By kind.
  int width = 1, decimals = 0;
  int bar_length = 50, maximum = 10, minimum = 0;
  char character = 'a';
  int sym_width = 1;
  std::vector<std::string> symbols;
  int justification = 0;  // 0 LEFT, 1 RIGHT, 2 CENTERED
  _calculation_type calculation;
};

// The displayed value of a value: its rate, then the entry's processing.
double cifupdate_processed_value(const cifmon_entry_t& e, const cifmon_value_t& v, double elapsed_seconds);

// Draws the whole display list once on the picture.
void cifupdate_update_screen(const char* monitor_name);

// One line of a monitor definition file: a DISPLAY command (or an "@" file
// of them) is executed, a comment or empty line skipped, anything else
// refused.
qbx_status_t cifmoni__process_display_command(const char* raw_command);

// The list in DISPLAY order.
std::vector<cifmon_entry_t*>& cifmon_list();
void cifmonlist_dispose_monitor_list();

extern "C" {
qbx_status_t cifmonlist_display_numeric(void);
qbx_status_t cifmonlist_display_string(void);
qbx_status_t cifmonlist_display_bar(void);
qbx_status_t cifmonlist_display_symbolic(void);
qbx_status_t cifmonlist_display_text(void);
qbx_status_t cifmonlist_clear(void);
qbx_status_t cifmonlist_show_display(void);
void cifgetmonval_build_values(cifmon_entry_t* e);
void cifgetmonval_delete_value_list(cifmon_value_t* head);
int cifsample_request_text(int infcla, char* text, size_t size);
void cifsample_save(const char* node, const char* data, size_t len);
// The name of the node_nr-th (from 0) node the samples were asked of, or
// null past the last.
const char* cifsample_node_nr_to_name(int node_nr);
// Forgets the saved samples and asks the selected command servers for the
// samples of every class that has items to ask for.
qbx_status_t cifsample_get_next_sample(void);
// The text of item val_nr (0: the object's name) of the samp_nr-th (from 0)
// saved sample of class clanam from the node_nr-th node, or null.
const char* cifsample_find_sample_value(int node_nr, const char* clanam, int samp_nr, int val_nr);
// Asks for the next samples, then builds each display entry's values in
// list order until an error is pending; the command's error status.
qbx_status_t cifgetmonval_get_monitor_values(void);
}
