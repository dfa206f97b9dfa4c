// The Dictionary Manager window "dict_tviews", as far as the main window
// reaches it: its trees with the node and image keys that carry state
// (the Dictionary OLE Server's root node "OLETables#"), its load flag and
// its command dispatcher. The trees' contents and the commands behind the
// words come with the explorer itself; until then the dispatcher records
// the words it is given.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/menu.h"
#include "platform/forms/tree.h"

namespace dictionary_manager {

class DictTviews : public platform::forms::Form {
 public:
  platform::forms::TabStrip tab_dict_tviews{this, "tab_dict_tviews"};
  platform::forms::TreeView tree_dictman{this, "tree_dictman"};
  platform::forms::TreeView tree_dictdll{this, "tree_dictdll"};
  platform::forms::TreeView tree_relships{this, "tree_relships"};
  platform::forms::TreeView tree_twdetails{this, "tree_twdetails"};
  platform::forms::CommandButton com_generate{this, "com_generate"};
  platform::forms::CommandButton com_gen_status{this, "com_gen_status"};

  explicit DictTviews(platform::forms::MdiForm* frame);

  bool FormLoaded() const { return loaded_once_; }
  void DictPopupAction(const std::string& word);
  const std::vector<std::string>& Actions() const { return actions_; }

  // Rebuilds the trees from the design database. Until the explorer fills
  // them it shows its status text and counts the requests.
  void DictRefreshNavigator();
  int Refreshes() const { return refreshes_; }
  // A table of the dictionary object: its node "OLETables#" + the name in
  // capitals under the root "OLETables#", which is then marked altered and
  // the state "DictionaryObjectChanged" written to the dataset's state file.
  void AddToOLEServer(const std::string& table, const std::string& image);
  void RemoveFromOLEServer(const std::string& table);
  // Writes the dictionary object's state ("DictionaryObjectChanged" or
  // "DictionaryObjectGenerated") anew as the one line of its state file
  // <ProjectDirectory>\<DATASET>Y.GEN; file errors are ignored.
  void WriteDictGen(const std::string& state);
  const std::string& DictGenState() const { return dict_gen_state_; }

  // Marks the Dictionary OLE Server's tables changed when it holds the
  // table ("#COMBOBOX#": always) and they are not marked yet.
  void MarkOLEServerChanged(const std::string& table);
  // "COLUMNS": reads the column list of the object shown in the table and
  // view details anew when it is expanded.
  void RefreshTWDetail(const std::string& mode);
  // The details branches refreshed, in order ("COLUMNS", "CONNECTIONS").
  const std::vector<std::string>& DetailRefreshes() const { return detail_refreshes_; }
  // Opens a form or runs a delete for a dictionary object; so far the
  // foreign key actions "NEW_CONN", "EDIT_CONN", "EDIT_FOR_KEY" and
  // "DELETE_CONN" (result "Y" when the foreign key was deleted).
  void DictObjectAction(const std::string& action, const std::string& first, const std::string& second,
                        std::string& result);
  // The foreign key commands of the relationships explorer and the table
  // details: "NEW_CONN", "EXPL_FOR_KEY", "DEL_CONN", "TWDET_FOR_KEY".
  void RelationshipCommand(const std::string& word);
  // The column commands: "NEW_COLUMN", "EDIT_COLUMN" (the column of the
  // selected details node, or `column` when given), "DELETE_COLUMN".
  void ColumnCommand(const std::string& word, const std::string& column = "");

 private:
  void DeleteColumn(const std::string& column);
  // A new relationship from the selected table of the relationships
  // explorer to the selected object of the dictionary objects tree.
  void NewRelationship();
  // The trash can's drop of the selected relationship.
  void DeleteRelationship();
  std::string DeleteDictForeignKey(const std::string& source, const std::string& target);
  // The column nodes under an expanded "#Columns" node, from the design
  // database.
  void ReadDetailColumns(platform::forms::Node& node);

 public:

 private:
  bool loaded_once_ = false;
  std::vector<std::string> actions_;
  int refreshes_ = 0;
  std::string dict_gen_state_;
  std::vector<std::string> detail_refreshes_;
};

// Where a column is used, as the column data module's where-used check
// answers it: the use code, the module, panel and target it names (" "
// when none) and "Y" when the column may be deleted.
struct ColumnUse {
  std::string code = " ", module = " ", panel = " ", target = " ", allowed = "Y";
};
// The reason line of a refused column delete of the explorer.
std::string ColumnUseReason(const ColumnUse& use);

// A form's open routine (caller name or calling context, caller instance,
// caller caption or context word, calling window).
using OpenFormProcedure = std::function<void(const std::string& caller, int caller_index, const std::string& caption,
                                             platform::forms::Form* caller_form)>;

// What the explorer calls on a kind's form support and data modules: the
// open routine, and to delete an object without its form a DATA buffer
// slot, a value stored in it, the where-used check (with the kind's
// findings) and the delete.
template <class ChkDel>
struct FormProcedures {
  OpenFormProcedure open_form;
  std::function<int()> add_buffer_slot;
  std::function<std::string(const std::string& buffer, const std::string& table, const std::string& column, int n,
                            const std::string& value)>
      set_buffer_value;
  std::function<ChkDel> chk_del;
  std::function<int(int n)> delete_record;
};

// The column form's procedures; the builder's main window installs them
// with the column form.
using ColumnProcedures = FormProcedures<int(int n, ColumnUse& use)>;
extern ColumnProcedures gColumnProcedures;

// The open routine of the primary key chooser, for the command
// "TWDET_PKEY" on the current table; the builder's main window installs it.
extern OpenFormProcedure gOpenPrimaryKeyForm;

// The foreign key form's procedures, installed with the key forms by the
// builder's main window. The where-used check gives its status and the
// findings: where used, module, a third text, view, allowed.
using ForeignKeyProcedures =
    FormProcedures<int(int n, std::string&, std::string&, std::string&, std::string&, std::string&)>;
extern ForeignKeyProcedures gForeignKeyProcedures;

// The open routine of the View Columns window, for the command
// "TWDET_VCOLS" on the current view; the builder's main window installs it.
extern OpenFormProcedure gOpenViewColumnsForm;

// A menu or item of the main window's popup menus (the hidden form
// popup_menu_form) by name; the main window installs it when it is made.
extern std::function<platform::forms::MenuItem&(const std::string& name)> gPopupMenuItem;

// The window of the running builder, made on first use inside gVoMdiFrame;
// its Dictionary OLE Server tree holds its fixed nodes from the start.
DictTviews& dict_tviews();
void ResetDictTviews();

}  // namespace dictionary_manager

namespace dictionary_manager {

struct DictManIdentity {
  std::string object_type, object, type;
};
// A node of tree_dictman: "Dictionary Objects" is "DICTMAN_ROOT"; "Table#"
// .. "ComboBox#" give the kind with "ROOT"; <kind> "#" <name> gives the kind,
// the name and "OBJECT" ("NEW" for the name "New").
DictManIdentity TreeDictManIdentity(const platform::forms::Node& node);

struct TwDetailsIdentity {
  std::string object_type, table, type, identity;
};
// A node of tree_twdetails: "Table#" / "View#", then <kind> "#" <name>, then
// "#" <part> and optionally "#" <item> or "#New".
TwDetailsIdentity TWDetailsIdentity(const platform::forms::Node& node);

struct RelShipsIdentity {
  std::string type, table;
};
// A node of tree_relships: "#" is "RSHIP_ROOT", "#" <table> "#" is
// "TABLE_ROOT", a deeper key "CONN_TABLE"; the table is the node's tag.
RelShipsIdentity TreeRelShipsIdentity(const platform::forms::Node& node);

}  // namespace dictionary_manager
