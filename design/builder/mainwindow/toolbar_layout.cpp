#include "design/builder/mainwindow/toolbar_layout.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace mainwindow {

const ToolbarButton (&ToolbarCatalogue())[kToolbarButtons] {
  static const ToolbarButton kButtons[kToolbarButtons] = {
      {"toolbar_img_attributes",
       "Attributes",
       5940,
       {8250, 2010},
       {true, false},
       "attr",
       " Project/Design Manager, Start Aid",
       " Design Start Aid"},
      {"toolbar_img_close",
       "Close",
       8820,
       {6495, 1620},
       {false, true},
       "close",
       " Close this window and return to the prior form",
       " CloseWindow"},
      {"toolbar_img_connections",
       "Connections",
       2925,
       {750, 2925},
       {true, false},
       "conn",
       " Define a new Design Module",
       " New Design Module"},
      {"toolbar_img_domain",
       "Domain",
       1125,
       {4905, 1125},
       {true, false},
       "domain",
       " Edit the table primary key",
       " Primary Key"},
      {"toolbar_img_exesrv",
       "Exesrv",
       5085,
       {2055, 5085},
       {true, false},
       "exesrv",
       " Show Project/Design Manager",
       " Project/Design Manager"},
      {"toolbar_img_first",
       "First",
       7020,
       {7020, 60},
       {false, true},
       "first",
       " Retrieve first record from the database",
       " FirstRecord"},
      {"toolbar_img_form",
       "Form",
       2565,
       {3165, 2565},
       {true, false},
       "form",
       " Form content including tables, columns and field attributes",
       " Define Form"},
      {"toolbar_img_format",
       "Format",
       1485,
       {6135, 1485},
       {true, false},
       "format",
       " Make Dictionary OLE Server DLL file",
       " Make Dictionary DLL file"},
      {"toolbar_img_help",
       "Help",
       9180,
       {8730, 2115},
       {false, true},
       "help",
       " Display context sensitive help for the current field",
       " FieldLevelHelp"},
      {"toolbar_img_last",
       "Last",
       8100,
       {8100, 1095},
       {false, true},
       "last",
       " Retrieve last record from the database",
       " LastRecord"},
      {"toolbar_img_lov",
       "Lov",
       1845,
       {1440, 1845},
       {true, false},
       "lov",
       " Show current code generation status",
       " Code Generation Status"},
      {"toolbar_img_menu",
       "Menu",
       3645,
       {60, 3645},
       {true, false},
       "menu",
       " Edit project options",
       " Project Options"},
      {"toolbar_img_mess",
       "Mess",
       3285,
       {5685, 3285},
       {true, false},
       "mess",
       " Edit the View content, included columns",
       " View Columns"},
      {"toolbar_img_new_record",
       "New_record",
       5580,
       {7845, 2700},
       {true, false},
       "insrec",
       " Dictionary Manager, Start Aid",
       " Dictionary Start Aid"},
      {"toolbar_img_next",
       "Next",
       7740,
       {7740, 750},
       {false, true},
       "next",
       " Retrieve next record from the database",
       " NextRecord"},
      {"toolbar_img_next_page",
       "Next_page",
       6660,
       {3780, 1560},
       {true, false},
       "page",
       " Show the Dictionary Manager",
       " Dictionary Manager"},
      {"toolbar_img_prev",
       "Prev",
       7380,
       {7815, 405},
       {false, true},
       "prev",
       " Retrieve previous record from the database",
       " PreviousRecord"},
      {"toolbar_img_prop",
       "Prop",
       2205,
       {2820, 2205},
       {true, false},
       "prop",
       " Edit the Design Module properties",
       " Design Module Properties"},
      {"toolbar_img_save",
       "Save",
       6300,
       {2400, 2355},
       {true, false},
       "save",
       " Show the Code Generation Request window",
       " Code Generation"},
      {"toolbar_img_table",
       "Table",
       45,
       {4560, 45},
       {true, false},
       "table",
       " Edit the Table properties",
       " Table Properties"},
      {"toolbar_img_tloc",
       "Tloc",
       765,
       {6480, 765},
       {true, false},
       "tloc",
       " Open Visual Basic for the Dictionary project",
       " Open VB, Dictionary project"},
      {"toolbar_img_undo",
       "Undo",
       8460,
       {7440, 1620},
       {true, false},
       "undo",
       " Fundamental information about the workflow process in PRAVIK",
       " Workflow Start Aid"},
      {"toolbar_img_vbent",
       "Vbent",
       4725,
       {405, 4725},
       {true, false},
       "vbent",
       " Open Visual Basic for current project",
       " Open VB"},
      {"toolbar_img_vbproj",
       "Vbproj",
       4005,
       {1095, 4005},
       {true, false},
       "vbproj",
       " Add an existing Design Module to the current project",
       " Add Design Module"},
      {"toolbar_img_vbrun",
       "Vbrun",
       4365,
       {4125, 4365},
       {true, false},
       "vbrun",
       " Show the Dictionary OLE Server window",
       " Dictionary OLE Server"},
      {"toolbar_img_view",
       "View",
       405,
       {5340, 405},
       {true, false},
       "view",
       " Edit the View properties",
       " View Properties"},
  };
  return kButtons;
}

const ToolbarButton* ToolbarButtonNamed(std::string_view control) {
  for (const ToolbarButton& b : ToolbarCatalogue())
    if (control == b.control) return &b;
  return nullptr;
}

std::string ToolbarSlotLabel(int row, std::string_view word) {
  return "Toolbar" + std::to_string(row) + std::string(word) + "=";
}

double LeadingNumber(std::string_view text) {
  std::string number;
  bool digits = false, point = false;
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    if ((c == '-' || c == '+') && number.empty()) {
      number += c;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      number += c;
      digits = true;
    } else if (c == '.' && !point) {
      number += c;
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return 0;
  return std::nearbyint(std::strtod(number.c_str(), nullptr));
}

std::optional<ToolbarSlot> ParseToolbarSlot(std::string_view value) {
  const double n = LeadingNumber(value);
  if (n < -32768 || n > 32767) return std::nullopt;
  const int v = static_cast<int>(n);
  if (v < 0) return ToolbarSlot{false, -v - 1};
  return ToolbarSlot{true, v - 1};
}

std::optional<std::string> ToolbarSlotText(int left, bool shown) {
  const long v = static_cast<long>(left) + 1;
  const long stored = shown ? v : -v;
  if (v < -32768 || v > 32767 || stored < -32768 || stored > 32767) return std::nullopt;
  return std::to_string(stored);
}

}  // namespace mainwindow
