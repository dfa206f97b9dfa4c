// The design-module details tree: the parts of one design module, built
// for the module chosen in the other trees, with its branches read from the
// design database when they are expanded.
#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_manager/com_object_windows.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/project_manager/explorer_files.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace project_manager {

namespace forms = platform::forms;
using platform::ToUpperAscii;
using platform::Trim;

namespace {

constexpr std::pair<const char*, const char*> kPartTypes[] = {
    {"Properties", "PROP"}, {"Form", "FORM"},          {"FormFields", "FORMFIELDS"}, {"ClientRef", "CLIENT_REF"},
    {"Connections", "CONN"}, {"Buttons", "BUTTON"},    {"Selections", "SELECT"},     {"Messages", "MESS"},
    {"Localwksp", "TLOC"},   {"Delivered", "DEL_DATA"}, {"Returned", "RET_DATA"}};

design::TextArray Column(const design::ResultArray& r, const char* name) {
  std::string column = name;
  design::TextArray values;
  design::ODBC_resultCol2arr(r, column, values);
  return values;
}

std::string At(const design::TextArray& a, std::size_t i) { return i < a.size() ? Trim(a[i]) : std::string(); }

std::string OperatorWord(const std::string& stored) {
  static const std::pair<const char*, const char*> kWords[] = {{"==", ", '='"},  {"=", ", 'LIKE'"}, {"!<", ", '>='"},
                                                               {"!>", ", '<='"}, {"<", ", '<'"},   {">", ", '>'"},
                                                               {"!=", ", '<>'"}};
  for (auto [s, w] : kWords)
    if (stored == s) return w;
  return "";
}

}  // namespace

DetailsIdentity DMDetailsIdentity(const forms::Node& node) {
  DetailsIdentity id;
  const std::string& key = node.Key();
  if (key == "MTAB#" || key == "STAB#") {
    id.building_block = key.substr(0, 4);
    id.type = "ROOT";
    return id;
  }
  const auto first = key.find('#');
  if (first == std::string::npos) return id;
  id.building_block = key.substr(0, first);
  const auto second = key.find('#', first + 1);
  if (second == std::string::npos) {
    id.type = "MODULE";
    id.module = key.substr(first + 1);
    return id;
  }
  id.module = key.substr(first + 1, second - first - 1);
  const auto third = key.find('#', second + 1);
  const std::string part = key.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
  std::string word;
  for (auto [p, type] : kPartTypes)
    if (part == p) word = type;
  if (part == "Delivered" || part == "Returned") {
    const auto a1 = node.Text.find('\'');
    const auto a2 = a1 == std::string::npos ? std::string::npos : node.Text.find('\'', a1 + 1);
    if (a2 != std::string::npos) id.identity = node.Text.substr(a1 + 1, a2 - a1 - 1);
  }
  if (third == std::string::npos) {
    id.type = word + "_ROOT";
    return id;
  }
  const std::string rest = key.substr(third + 1);
  if (rest == "New") {
    id.type = word + "_NEW";
  } else {
    id.type = word;
    id.identity = rest;
  }
  return id;
}

void DesignTviews::InitDMDetails(const std::string& p_module, const std::string& p_bblock, bool p_connected,
                                 const std::string& p_from_module, const std::string& p_status) {
  if (p_module == m_details_module && p_connected == m_details_connected &&
      (!p_connected || p_from_module == m_details_from_module))
    return;
  for (const char* root : {"MTAB#", "STAB#", "XTAB#"})
    if (tree2_project.Exists(root)) tree2_project.Remove(root);
  if (Trim(p_module).empty() || Trim(p_bblock).empty()) {
    frame_proj2_title.Caption = " Design Module Details";
    m_details_module.clear();
    m_details_bblock.clear();
    appservices::gVsCurrModule.clear();
    appservices::gVsCurrBuildBlock.clear();
    m_curr_module.clear();
    m_curr_bblock.clear();
    appservices::WOLK_SetToolbarImages();
    return;
  }
  const ModuleRow* found = ModuleInfo(p_module);
  const ModuleRow row = found ? *found : ModuleRow{};
  frame_proj2_title.Caption = " Design Module " + p_module;
  m_details_module = p_module;
  m_details_bblock = row.bblock;
  m_details_connected = p_connected;
  m_details_from_module = p_from_module;
  tree2_project.ImageList = &imgl_design_tviews;
  tree2_project.Indentation = 1;

  const std::string& pt = design::gVsProjectType;
  const bool server_only = pt == "ServerOnly", client_only = pt == "ClientOnly", web = WebProject();
  const std::string b = p_bblock, root = b + "#", mk = b + "#" + p_module;
  std::string root_text = (row.modal == "True" ? "Modal " : "") + b + " Module";
  if (ToUpperAscii(p_module) != ToUpperAscii(row.lmname)) root_text += " (" + ToUpperAscii(row.lmname) + ")";
  if (!Trim(row.descr).empty()) root_text += ", " + row.descr;
  if (p_status == "MOD_INCONSISTENT")
    root_text += ", Inconsistent";
  else if (p_status == "MOD_STANDALONE")
    root_text += ", Unreachable";
  std::string module_text = p_module;
  if (!Trim(row.table).empty()) module_text += ", " + row.table;
  if (client_only && !row.base_server.empty()) {
    module_text += " (" + ComClassName(row.base_server);
    if (!row.mtab_server.empty()) module_text += ", " + ComClassName(row.mtab_server);
    module_text += ")";
  }
  tree2_project.Add({}, forms::tvwLast, root, root_text, "DESIGN");
  forms::Node& module_node = tree2_project.Add(root, forms::tvwChild, mk, module_text, "MODULE");
  auto part = [&](const std::string& word, const std::string& text, const std::string& image) {
    tree2_project.Add(mk, forms::tvwChild, mk + "#" + word, text, image);
  };
  auto leaf = [&](const std::string& word, const std::string& id, const std::string& text, const std::string& image) {
    tree2_project.Add(mk + "#" + word, forms::tvwChild, mk + "#" + word + "#" + id, text, image);
  };
  if (p_connected && !server_only && !web) {
    part("Delivered", "Delivered Data from '" + p_from_module + "'", "LEAF");
    part("Returned", "Returned Data to '" + p_from_module + "'", "LEAF");
  }
  part("Properties", "Properties", "PROPERTIES");
  if (server_only) part("ClientRef", "Referenced From Clients", "CLIENT_PROJECT");
  part("Form", server_only ? "Included Columns" : "Define Form", "FORM");
  part("FormFields", server_only ? "Column Attributes" : "Form Fields", "FORM_FIELDS");
  leaf("FormFields", "DUMMY", "DUMMY", "LEAF");
  if (!server_only && !web) part("Connections", "Connections", "CONN");
  if (b == "MTAB" && !server_only && !web) {
    part("Buttons", "Command Buttons", "BUTTONS");
    leaf("Buttons", "New", "New Command Button", "NEW_ITEM");
  }
  if (b != "MTAB") {
    part("Selections", "Selection Criteria", "SEL_CRIT");
    if (!client_only) leaf("Selections", "New", "New Selection Criteria", "NEW_ITEM");
  }
  if (!server_only) {
    part("Messages", "Messages", "MESSAGES");
    leaf("Messages", "New", "New Message", "NEW_ITEM");
  }
  if (!client_only) {
    part("Localwksp", "Local Fields", "LOCALWKSP");
    leaf("Localwksp", "New", "New Local Field", "NEW_ITEM");
  }
  module_node.EnsureVisible();
  module_node.SetExpanded(true);
  tree2_project.SetSelectedItem(&module_node);
  if (!server_only && !web) ReadDMConnections(p_module, p_bblock);
  appservices::gVsCurrModule = row.lmname;
  if (row.bblock == "MTAB") appservices::gVsCurrBuildBlock = "M_TAB";
  if (row.bblock == "STAB") appservices::gVsCurrBuildBlock = "S_TAB";
  m_curr_module = appservices::gVsCurrModule;
  m_curr_bblock = appservices::gVsCurrBuildBlock;
  appservices::WOLK_SetToolbarImages();
}

void DesignTviews::DetailsNodeClick(forms::Node& node) {
  const DetailsIdentity id = DMDetailsIdentity(node);
  const std::string& M = id.module;
  const std::string& I = id.identity;
  const std::string& t = id.type;
  const std::string trash = "', or drag to the trashcan";
  std::string hint = "Doubleclick to expand/collapse";
  if (t == "BUTTON_NEW") hint = "Doubleclick to define a new Command Button for Design Module '" + M + "'";
  else if (t == "MESS_NEW") hint = "Doubleclick to define a new Message for Design Module '" + M + "'";
  else if (t == "TLOC_NEW") hint = "Doubleclick to define a new Local Workspace Field for Design Module '" + M + "'";
  else if (t == "SELECT_NEW") hint = "Doubleclick to define a new Selection Criteria for Design Module '" + M + "'";
  else if (t == "PROP_ROOT") hint = "Doubleclick to Edit Properties for Design Module '" + M + "'";
  else if (t == "FORM_ROOT") hint = "Doubleclick to Define Form for Design Module '" + M + "'";
  else if (t == "CLIENT_REF_ROOT")
    hint = "Doubleclick to get a list of ClientOnly modules referencing the ServerOnly Design Module '" + M + "'";
  else if (t == "FORMFIELDS")
    hint = "Doubleclick to Edit Attributes for form field '" + I + "' in Design Module '" + M + "'";
  else if (t == "CONN")
    hint = "Doubleclick to Edit Design Module connection from Module '" + M + "' to Module '" + I + "'";
  else if (t == "BUTTON") hint = "Doubleclick to Edit Command Button '" + I + "' for Design Module '" + M + trash;
  else if (t == "MESS") hint = "Doubleclick to Edit Message '" + I + "' for Design Module '" + M + trash;
  else if (t == "TLOC") hint = "Doubleclick to Edit Local Workspace Field '" + I + "' for Design Module '" + M + trash;
  else if (t == "SELECT") hint = "Doubleclick to Edit Selection Criteria '" + I + "' for Design Module '" + M + trash;
  else if (t == "DEL_DATA_ROOT")
    hint = "Doubleclick to Edit Delivered Data from Design Module '" + I + "' to Design Module '" + M + "'";
  else if (t == "RET_DATA_ROOT")
    hint = "Doubleclick to Edit Returned Data to Design Module '" + I + "' from Design Module '" + M + "'";
  else if (t == "SELECT_ROOT" && design::gVsProjectType == "ClientOnly")
    hint = "Doubleclick to define Selection Criteria for Design Module '" + M + "'";
  nav_status.SimpleText = hint;
}

void DesignTviews::DetailsCollapse(forms::Node& node) {
  if (m_details_collapsing) return;
  forms::Node* sel = tree2_project.SelectedItem();
  if (sel && (sel->Key() == "MTAB#" || sel->Key() == "STAB#")) {
    sel->SetExpanded(true);
  } else if (!node.Children().empty()) {
    m_details_collapsing = true;
    for (forms::Node* c : node.Children())
      if (c->Expanded()) c->SetExpanded(false);
    m_details_collapsing = false;
    tree2_project.SetSelectedItem(&node);
  }
  DetailsNodeClick(node);
}

void DesignTviews::DetailsDblClick() {
  forms::Node* node = tree2_project.SelectedItem();
  if (!node) return;
  const DetailsIdentity id = DMDetailsIdentity(*node);
  const std::string& t = id.type;
  static const std::pair<const char*, const char*> kWithoutItem[] = {
      {"BUTTON_NEW", "NEW_BUTTON"}, {"MESS_NEW", "NEW_MESS"}, {"TLOC_NEW", "NEW_TLOC"},
      {"SELECT_NEW", "NEW_SELECT"}, {"PROP_ROOT", "EDIT_PROP"}, {"FORM_ROOT", "EDIT_FORM"}};
  static const std::pair<const char*, const char*> kWithItem[] = {
      {"CONN", "EDIT_CONN"},   {"BUTTON", "EDIT_BUTTON"},          {"MESS", "EDIT_MESS"},
      {"TLOC", "EDIT_TLOC"},   {"SELECT", "EDIT_SELECT"},          {"DEL_DATA_ROOT", "EDIT_DEL_DATA"},
      {"RET_DATA_ROOT", "EDIT_RET_DATA"}, {"FORMFIELDS", "EDIT_FORMFIELD"}};
  std::string action, item;
  for (auto [type, word] : kWithoutItem)
    if (t == type) action = word;
  for (auto [type, word] : kWithItem)
    if (t == type) {
      action = word;
      item = id.identity;
    }
  auto nothing = [] { forms::MsgBox("Nothing to expand.", forms::vbOKOnly, design::gVsAppTitle); };
  if (t == "FORMFIELDS" && design::gVsProjectType == "ServerOnly" && id.building_block == "STAB") return nothing();
  if (t == "SELECT_ROOT") {
    if (design::gVsProjectType == "ClientOnly")
      action = "EDIT_SELECT_CLIENT";
    else if (node->Children().empty())
      return nothing();
  }
  if (t == "CLIENT_REF_ROOT") return ShowReferencedFrom(id.module);
  if (action.empty()) {
    const bool root = t == "ROOT";
    if (root || node->Children().empty()) nothing();
    return;
  }
  forms::Screen().SetMousePointer(forms::vbHourglass);
  std::string result;
  DMDetailsAction(action, id.module, item, result);
  forms::Screen().SetMousePointer(forms::vbDefault);
}

void DesignTviews::DetailsExpand(forms::Node& node) {
  const DetailsIdentity id = DMDetailsIdentity(node);
  const std::string base = id.building_block + "#" + id.module;
  std::string part;
  for (const char* p : {"FormFields", "Connections", "Buttons", "Selections", "Messages", "Localwksp"})
    if (node.Key() == base + "#" + p) part = p;
  if (part.empty()) {
    tree2_project.SetSelectedItem(&node);
    DetailsNodeClick(node);
    return;
  }
  const ModuleRow* found = ModuleInfo(id.module);
  const std::string lmname = found ? ToUpperAscii(found->lmname) : std::string();
  const int row = found ? static_cast<int>(found - m_module_array.data()) + 1 : 0;
  forms::Screen().SetMousePointer(forms::vbHourglass);
  for (const std::string& key : GetChildKeys(node)) {
    const bool keep = key.size() > 4 && key.compare(key.size() - 4, 4, "#New") == 0 && part != "FormFields" &&
                      part != "Connections";
    if (!keep && tree2_project.Exists(key)) tree2_project.Remove(key);
  }
  if (part == "FormFields")
    ReadDMFormFields(id.module, id.building_block, lmname, row);
  else if (part == "Connections")
    ReadDMConnections(id.module, id.building_block);
  else if (part == "Buttons")
    ReadDMButtons(id.module, id.building_block, lmname);
  else if (part == "Selections")
    ReadDMSelections(id.module, id.building_block, lmname);
  else if (part == "Messages")
    ReadDMMessages(id.module, id.building_block, lmname);
  else
    ReadDMLocalFields(id.module, id.building_block, lmname);
  forms::Screen().SetMousePointer(forms::vbDefault);
  forms::DoEvents();
  if (forms::Node* root = tree2_project.Find(id.building_block + "#")) {
    // Redraws the tree; the branches stay as they are.
    m_details_collapsing = true;
    root->SetExpanded(false);
    root->SetExpanded(true);
    m_details_collapsing = false;
  }
  tree2_project.SetSelectedItem(&node);
  DetailsNodeClick(node);
}

void DesignTviews::RefreshDMDetail(const std::string& p_mode) {
  refreshed_.push_back(p_mode);
  if (Trim(m_details_module).empty() || Trim(m_details_bblock).empty()) return;
  static const std::pair<const char*, const char*> kModes[] = {
      {"FORMFIELDS", "FormFields"}, {"CONNECTIONS", "Connections"}, {"BUTTONS", "Buttons"},
      {"SELECTIONS", "Selections"}, {"MESSAGES", "Messages"},       {"LOCALFIELDS", "Localwksp"}};
  std::string part;
  for (auto [mode, word] : kModes)
    if (p_mode == mode) part = word;
  if (part.empty()) return;
  forms::Node* node = tree2_project.Find(m_details_bblock + "#" + m_details_module + "#" + part);
  if (!node || !node->Expanded()) return;
  node->SetExpanded(false);
  node->SetExpanded(true);
}

void DesignTviews::AddLeaf(const std::string& parent, const std::string& key, const std::string& text,
                           const std::string& image) {
  try {
    forms::Node& n = tree2_project.Add(parent, forms::tvwChild, parent + "#" + key, text, image);
    n.Tag = key;
  } catch (const forms::RuntimeError&) {
  }
}

bool DesignTviews::ReadRows(design::StatementDescriptor& d, std::string& sql, design::ResultArray& r,
                            const std::string& heading) {
  const int rc = design::ODBC_execSQL(d, sql, r);
  if (rc != 0 && rc != 100) {
    ReadError(d, heading);
    return false;
  }
  if (rc == 100 || r.UpperRow() < 1) {
    design::ODBC_rollback();
    return false;
  }
  if (design::ODBC_commit() != 0) {
    ReadError(d, heading);
    return false;
  }
  return true;
}

void DesignTviews::ReadError(design::StatementDescriptor& d, const std::string& heading) {
  design::ODBC_describeError(d);
  design::ODBC_rollback();
  ShowDbError(heading);
}

void DesignTviews::ReadDMConnections(const std::string& m, const std::string& b) {
  const std::string parent = b + "#" + m + "#Connections";
  for (const auto& conn : m_conn_array) {
    if (conn[0] != ToUpperAscii(m)) continue;
    const std::string& n = conn[1];
    const ModuleRow* info = ModuleInfo(n);
    const ModuleRow row = info ? *info : ModuleRow{};
    AddLeaf(parent, n, n + (row.modal == "True" ? ", Modal " : ", ") + row.bblock + ", " + row.descr);
  }
}

void DesignTviews::ReadDMFormFields(const std::string& m, const std::string& b, const std::string& lmname, int row) {
  design::StatementDescriptor& d = m_stmt.formfields;
  std::string sql =
      "SELECT panel_name,table_name,column_name,field_type,pc_visible FROM qvd_screen_fldpan WHERE module_name = '" +
      SqlText(lmname) + "' AND panel_name LIKE 'WOLK_PC_DBOX_%' ORDER BY  panel_name ASC, table_name ASC, column_name ASC";
  design::ResultArray r;
  const int rc = design::ODBC_execSQL(d, sql, r);
  if (rc != 0 && rc != 100) return ReadError(d, "Error while reading form field information.");
  if (rc == 100 || r.UpperRow() < 1) {
    design::ODBC_commit();
    return;
  }
  const auto panels = Column(r, "PANEL_NAME"), tables = Column(r, "TABLE_NAME"), columns = Column(r, "COLUMN_NAME"),
             types = Column(r, "FIELD_TYPE"), visible = Column(r, "PC_VISIBLE");
  const std::string& pt = design::gVsProjectType;
  const bool server_only = pt == "ServerOnly";
  const ModuleRow* info = row > 0 ? &m_module_array[static_cast<std::size_t>(row - 1)] : nullptr;
  const std::string parent = b + "#" + m + "#FormFields";
  for (std::size_t i = 1; i < panels.size(); ++i) {
    const std::string table = ToUpperAscii(At(tables, i)), column = ToUpperAscii(At(columns, i));
    const std::string type = At(types, i), panel = At(panels, i);
    const std::string ident = table + "." + column;
    const bool local = ToUpperAscii(table).rfind("TLOC_", 0) == 0;
    std::string text;
    if (b != "STAB") {
      if (panel == "WOLK_PC_DBOX_BP") {
        if (!server_only) text = "Main, ";
      } else if (panel.size() == 15 && panel.rfind("WOLK_PC_DBOX_E", 0) == 0 && panel[14] >= '1' && panel[14] <= '8') {
        text = std::string("Tab") + panel[14] + ", ";
      }
      text += ident;
      if (server_only && table.size() >= 5 && local) {
        text += ", Local Field";
      } else {
        if (type == "K") text += ", Key";
        if (type == "I") text += server_only ? ", Update" : ", Input";
        if (type == "V") text += server_only ? ", ReadOnly" : ", Display";
        if (At(visible, i) != "1") text += server_only ? ", Fixed" : ", Invisible";
      }
    } else {
      text = ident;
      if (!server_only) {
        if (type == "K" || type == "V") text += ", Display";
        if (type == "I") text += ", Input";
      } else if (table.size() > 4 && local) {
        text += ", Local Field";
      }
    }
    std::string image = "LEAF";
    if (pt == "ClientOnly" && info && table != "TLOC_" + ToUpperAscii(info->base_server) &&
        (b != "STAB" || !info->mtab_server.empty())) {
      const std::string server = ToUpperAscii(Trim(b != "STAB" ? info->base_server : info->mtab_server));
      std::string q = "SELECT field_type FROM qvd_screen_fldpan WHERE module_name = '" + SqlText(server) +
                      "' AND table_name = '" + SqlText(table) + "' AND column_name = '" + SqlText(column) + "'";
      design::ResultArray s;
      if (design::ODBC_execSQL(m_stmt.server_field, q, s) == 0) {
        const std::string t = Trim(s.Str(1, 1));
        image = t == "K" ? "LEAF_PKEY" : t == "I" ? "LEAF_UPDATE" : "LEAF_READONLY";
      }
    }
    AddLeaf(parent, ident, text, image);
  }
  if (design::ODBC_commit() != 0) ReadError(d, "Error while reading form field information.");
}

void DesignTviews::ReadDMButtons(const std::string& m, const std::string& b, const std::string& lmname) {
  design::StatementDescriptor& d = m_stmt.buttons;
  const std::string heading = "Error while reading command button information.";
  std::string sql = "SELECT prog_func_nr,function_text,module_or_panel FROM qvd_screen_functions WHERE module_name = '" +
                    SqlText(lmname) + "' ORDER BY  prog_func_nr ASC";
  design::ResultArray r;
  if (!ReadRows(d, sql, r, heading)) return;
  const auto numbers = Column(r, "PROG_FUNC_NR"), texts = Column(r, "FUNCTION_TEXT"),
             called = Column(r, "MODULE_OR_PANEL");
  const std::string parent = b + "#" + m + "#Buttons";
  for (std::size_t i = 1; i < numbers.size(); ++i) {
    std::string text = At(numbers, i);
    if (!At(texts, i).empty()) text += ", '" + At(texts, i) + "'";
    if (!At(called, i).empty()) {
      std::string q = "SELECT pc_shortname,build_block,pc_modal FROM qvd_screen_general WHERE module_name = '" +
                      SqlText(ToUpperAscii(At(called, i))) + "'";
      design::ResultArray s;
      const int qc = design::ODBC_execSQL(m_stmt.button_module, q, s);
      if (qc != 0 && qc != 100) return ReadError(m_stmt.button_module, heading);
      if (qc == 0 && s.UpperRow() >= 1) {
        if (design::ODBC_commit() != 0) return ReadError(m_stmt.button_module, heading);
        const auto shortname = Column(s, "PC_SHORTNAME"), block = Column(s, "BUILD_BLOCK"),
                   modal = Column(s, "PC_MODAL");
        text += ", calling ";
        if (At(modal, 1) == "Y") text += "modal ";
        if (At(block, 1) == "M_TAB") text += "MTAB ";
        if (At(block, 1) == "S_TAB") text += "STAB ";
        text += "module '" + ToUpperAscii(At(shortname, 1)) + "'";
      }
    }
    AddLeaf(parent, At(numbers, i), text);
  }
}

void DesignTviews::ReadDMSelections(const std::string& m, const std::string& b, const std::string& lmname) {
  design::StatementDescriptor& d = m_stmt.selections;
  const std::string heading = "Error while reading selection criteria information.";
  std::string sql =
      "SELECT select_nr,table_name,column_name,range_selection,select_type FROM qvd_common_select WHERE module_name = '" +
      SqlText(lmname) + "' ORDER BY  select_nr ASC";
  design::ResultArray r;
  if (!ReadRows(d, sql, r, heading)) return;
  const auto numbers = Column(r, "SELECT_NR"), columns = Column(r, "COLUMN_NAME"), ranges = Column(r, "RANGE_SELECTION"),
             types = Column(r, "SELECT_TYPE");
  for (std::size_t i = 1; i < numbers.size(); ++i) {
    std::string text = At(numbers, i) + ", " + ToUpperAscii(At(columns, i)) + OperatorWord(At(types, i));
    if (At(ranges, i) == "Y") text += ", Range";
    AddLeaf(b + "#" + m + "#Selections", At(numbers, i), text);
  }
}

void DesignTviews::ReadDMMessages(const std::string& m, const std::string& b, const std::string& lmname) {
  std::string language = "ENG";
  {
    std::string q = "SELECT base_language FROM qvd_system_lang WHERE system_key = 'SYSTEM         '";
    design::ResultArray s;
    if (design::ODBC_execSQL(m_stmt.language, q, s) == 0 && s.UpperRow() >= 1) language = Trim(s.Str(1, 1));
    design::ODBC_rollback();
  }
  const std::string w = b == "MTAB" ? "M_TAB" : b == "STAB" ? "S_TAB" : "";
  const std::string lm = SqlText(lmname), lang = SqlText(language);
  std::string sql;
  if (design::gVsDriverKind != "ODBCdrvMSAccess020")
    sql = "SELECT qvd_lang_message.mess_nr,qvd_lang_message.message_text FROM qvd_lang_message qvd_lang_message WHERE "
          "qvd_lang_message.build_block='" + w + "' AND qvd_lang_message.user_language='" + lang +
          "' AND qvd_lang_message.mess_nr NOT IN (SELECT mess_nr FROM qvd_screen_messages WHERE "
          "(qvd_screen_messages.module_name='" + lm + "')) UNION  SELECT qvd_screen_messages.mess_nr,"
          "qvd_screen_messages.message_text FROM qvd_screen_messages qvd_screen_messages WHERE "
          "qvd_screen_messages.module_name = '" + lm + "'";
  else
    sql = "SELECT[mess_nr],[message_text] FROM [qvd_lang_message] WHERE user_language = '" + lang +
          "' AND build_block = '" + w + "' AND mess_nr NOT IN (SELECT [mess_nr] FROM [qvd_screen_messages] WHERE "
          "module_name = '" + lm + "') UNION SELECT [mess_nr],[message_text] FROM [qvd_screen_messages] WHERE "
          "module_name = '" + lm + "';";
  design::StatementDescriptor& d = m_stmt.messages;
  design::ResultArray r;
  if (!ReadRows(d, sql, r, "Error while reading message information.")) return;
  const auto numbers = Column(r, "MESS_NR"), texts = Column(r, "MESSAGE_TEXT");
  for (std::size_t i = 1; i < numbers.size(); ++i) {
    std::string text = At(numbers, i);
    if (!At(texts, i).empty()) text += ", '" + At(texts, i) + "'";
    AddLeaf(b + "#" + m + "#Messages", At(numbers, i), text);
  }
}

void DesignTviews::ReadDMLocalFields(const std::string& m, const std::string& b, const std::string& lmname) {
  design::StatementDescriptor& d = m_stmt.localfields;
  const std::string heading = "Error while reading local field information.";
  std::string sql = "SELECT column_name FROM qvd_libdef_fields WHERE table_name = 'TLOC_" + SqlText(lmname) +
                    "' ORDER BY  column_name ASC";
  design::ResultArray r;
  if (!ReadRows(d, sql, r, heading)) return;
  const auto columns = Column(r, "COLUMN_NAME");
  for (std::size_t i = 1; i < columns.size(); ++i) AddLeaf(b + "#" + m + "#Localwksp", At(columns, i), At(columns, i));
}

void DesignTviews::GetServerComRefs(const std::string& module, std::string& base_server, std::string& mtab_server) {
  base_server.clear();
  mtab_server.clear();
  design::StatementDescriptor& d = m_stmt.server_refs;
  std::string sql = "SELECT print_form,select_column FROM qvd_screen_general WHERE pc_shortname = '" +
                          SqlText(platform::ToLowerAscii(module)) + "'";
  design::ResultArray r;
  if (design::ODBC_execSQL(d, sql, r) != 0) {
    design::ODBC_describeError(d);
    design::ODBC_rollback();
    ShowDbError("Error while retrieving Server COM Object references from module '" + module + " '.");
  } else {
    std::string base = "PRINT_FORM", mtab = "SELECT_COLUMN";
    design::ODBC_resultCol2str(r, base, base_server);
    design::ODBC_resultCol2str(r, mtab, mtab_server);
  }
  design::ODBC_rollback();
}

}  // namespace project_manager
