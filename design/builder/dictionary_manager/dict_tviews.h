// The Dictionary Manager window "dict_tviews": the explorer of the design
// dictionary with its four trees (dictionary objects, relationships, the
// details of one table or view, the Dictionary OLE Server), its command
// dispatcher and its trash can.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/menu.h"
#include "platform/forms/tree.h"
#include "design/builder/appservices/data_module.h"

namespace appservices {
class CSplitter;
}

namespace dictionary_manager {

// The main window's Dictionary menu: the two Visual Basic commands on the
// Dictionary OLE Server's project without the manager's questions about the
// server's state and without its compatibility entries.
void OpenDictionaryVbProject();
void MakeDictionaryLibrary();

class DictTviews : public platform::forms::Form {
 public:
  platform::forms::Panel3D frame_dictman{this, "frame_dictman"};
  platform::forms::TabStrip tab_dict_tviews{this, "tab_dict_tviews"};
  platform::forms::TreeView tree_dictman{this, "tree_dictman"};
  platform::forms::TreeView tree_dictdll{this, "tree_dictdll"};
  platform::forms::Frame frame_dictdll{this, "frame_dictdll"};
  platform::forms::OptionButton opt_templates{this, "opt_templates"};
  platform::forms::OptionButton opt_sourcecode{this, "opt_sourcecode"};
  platform::forms::CommandButton com_generate{this, "com_generate"};
  platform::forms::CommandButton com_gen_status{this, "com_gen_status"};
  platform::forms::Panel3D com_split{this, "com_split"};
  platform::forms::Panel3D frame_relships{this, "frame_relships"};
  platform::forms::Panel3D frame_tree_relships{this, "frame_tree_relships"};
  platform::forms::TreeView tree_relships{this, "tree_relships"};
  platform::forms::Panel3D frame_twdetails{this, "frame_twdetails"};
  platform::forms::Panel3D frame_tree_twdetails{this, "frame_tree_twdetails"};
  platform::forms::TreeView tree_twdetails{this, "tree_twdetails"};
  platform::forms::Panel3D com_guide{this, "com_guide"};
  platform::forms::CommandButton com_aid{this, "com_aid"};
  platform::forms::CommandButton com_hint{this, "com_hint"};
  platform::forms::CommandButton com_legend{this, "com_legend"};
  platform::forms::CommandButton com_refresh{this, "com_refresh"};
  platform::forms::Panel3D pan_trash{this, "pan_trash"};
  platform::forms::CommandButton com_trash{this, "com_trash"};
  platform::forms::Image img_no_drop{this, "img_no_drop"};
  platform::forms::ImageList imgl_dict_tviews{this, "imgl_dict_tviews"};
  platform::forms::StatusBar nav_status{this, "nav_status"};

  explicit DictTviews(platform::forms::MdiForm* frame);
  ~DictTviews() override;

  bool FormLoaded() const { return loaded_once_; }
  // Every command word that reached the window, in order.
  const std::vector<std::string>& Actions() const { return actions_; }

  // ---- the window -----------------------------------------------------------
  // Rebuilds the object array, the relationship pairs, the relationships
  // tree and the dictionary objects tree from the design database and
  // empties the details tree.
  void DictRefreshNavigator();
  int Refreshes() const { return refreshes_; }
  // The window's own status line.
  const std::string& StatusText() const { return nav_status.SimpleText; }

  // ---- the dictionary objects tree and the object array ----------------------
  struct DictObject {
    std::string name, type, description;
  };
  const std::vector<DictObject>& DictObjects() const { return mVtDictObjects; }
  struct RelPair {
    std::string source, target;
  };
  const std::vector<RelPair>& RelPairs() const { return mVtRelPairs; }
  // The object's type and description and its 1-based row (0: none), the
  // name compared in capitals.
  int GetArrayDictInfo(const std::string& object, std::string& objtype, std::string& descr) const;
  // "REMOVE" blanks the first row named exactly `name`.
  void SetArrayDictInfo(const std::string& name, const std::string& mode);
  void RebuildRelPairs();
  // The keys of the node's children, first to last, in the tree named by
  // `tree` ("Detail", "OLEServer", else the dictionary objects tree).
  std::vector<std::string> GetChildKeys(const platform::forms::Node& node, const std::string& tree) const;

  // ---- commands ---------------------------------------------------------------
  void DictPopupAction(const std::string& word);
  // Opens a form or runs a delete for a dictionary object; a delete writes
  // "Y" to `result` when the object went.
  void DictObjectAction(const std::string& action, const std::string& first, const std::string& second,
                        std::string& result);

  // ---- the table/view details tree ----------------------------------------------
  void InitTWDetails(const std::string& table, const std::string& objtype, bool connected,
                     const std::string& from_table);
  // "DOMAINS", "FORMATS", "COMBOBOXES", "CONNECTIONS" or "COLUMNS": reads
  // that branch anew after another window changed it.
  void RefreshTWDetail(const std::string& mode);
  // The branches refreshed, in order.
  const std::vector<std::string>& DetailRefreshes() const { return detail_refreshes_; }

  // ---- the trash can ----------------------------------------------------------
  // The reads of the deletes: found is "Y" with the values of the first
  // row, else "N" (a database error has been shown; no row shows nothing).
  void GetTableLongName(const std::string& table, std::string& long_name, std::string& found);
  void GetDomainLongName(const std::string& domain, std::string& long_name, std::string& found);
  void GetColumnKeyInfo(const std::string& table, const std::string& column, std::string& key_position,
                        std::string& long_name, std::string& found);
  // Deletes what the selected node of `source` stands for; the caller set
  // the drag-kind flag of that tree.
  void TrashCanDrop(platform::forms::Control& source);
  bool mVbDictObjectDrag = false, mVbRelTableDrag = false, mVbOleTableDrag = false, mVbColumnDrag = false;

  // ---- the Dictionary OLE Server ------------------------------------------------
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
  // A local workspace of the design module `table` ("LOCALWKSP").
  void IncludeNewOLETable(const std::string& table, const std::string& type);
  // The state image of the Dictionary OLE Server ("" before the tree is built).
  std::string OleServerState() const;
  // Start Generation (com_generate): the request file of the tables of the
  // OLE server tree and the generator started in the background.
  void StartDictGeneration();
  // Show Status (com_gen_status): the generation status window, then the
  // tree after the outcome it saw.
  void ShowDictGenStatus();
  // The MODULE names of a request: each included node's tag in capitals,
  // "TLOC_" before a local workspace's, in the order the nodes were added.
  std::vector<std::string> OleServerModules() const;
  // Opens the Dictionary OLE Server's Visual Basic project
  // <ProjectDirectory>\<DATASET>Y.VBP, or brings the Visual Basic window
  // that has it open to the front.
  void OpenDictVBProject();
  // Has Visual Basic make <ProjectExeDirectory>\<DATASET>Y.DLL from that
  // project, compatible with the library made before.
  void MakeDictDll();

  // ---- the split bar ------------------------------------------------------------
  // The range (exclusive) of the bar's Left while it moves.
  int SplitMinLeft() const { return mViSplitMinLeft; }
  int SplitMaxLeft() const { return mViSplitMaxLeft; }

 private:
  void SetStatus(const std::string& text) { nav_status.SimpleText = text; }
  void ClearDragFlags() { mVbDictObjectDrag = mVbRelTableDrag = mVbOleTableDrag = mVbColumnDrag = false; }
  bool Dragging() const { return mVbDictObjectDrag || mVbRelTableDrag || mVbOleTableDrag || mVbColumnDrag; }
  void EndDrop();
  void FirstActivation();
  // Fits the panes to the window: the trees take the height, the middle and
  // the right pane share the width beyond the design width.
  void ArrangePanes();
  void ShowTab(int index);
  // The split bar's range and its place beside the panes; with `panes` the
  // panes it resizes are registered too (first activation only).
  void InitSplitter(bool panes);
  // Start Aid and Legend: as the main window's View item `item`.
  void ToggleAid(const std::string& item);
  void GuideMe();
  // The questions about the server's state before Visual Basic is opened
  // ("open") or the library made ("make"); false when the user stopped.
  bool AskDictState(const std::string& action);
  void SetDictDllCompatibility();
  // Starts a drag of the selected node of `tree` when `allowed` says it can
  // be dragged; `flag` is its drag kind.
  void StartDrag(platform::forms::TreeView& tree, int button, platform::forms::Twips x, platform::forms::Twips y,
                 bool& flag, bool blocked, const std::function<std::string(platform::forms::Node&)>& icon);
  void RefuseDrag(platform::forms::Control& source);

  // The Dictionary OLE Server tree.
  // The fixed nodes, and with `read` the included tables from the class
  // file and the state from the state file.
  void FillDictDllTree(bool read = true);
  void LoadOleServerTables();
  void WireOleServerTree();
  void SetOleServerState(const std::string& image);
  void FocusOleServerTree();
  void OleServerNodeClick(platform::forms::Node& node);
  void OleServerDragOver(platform::forms::Control& source, platform::forms::Twips x, platform::forms::Twips y);
  void OleServerDrop();
  // Adds the explorer node's table or view; false when it is there already.
  bool AddExplorerNode(const platform::forms::Node& node);

  // The dictionary objects tree.
  void LoadDictObjects();
  void FillDictManTree();
  void FillDictCategory(const std::string& category);
  void DictManNodeClick(platform::forms::Node& node);
  void DictManCollapse(platform::forms::Node& node);
  void DictManExpand(platform::forms::Node& node);
  void DictManDblClick();
  void DictManPopup(int button, platform::forms::Twips x, platform::forms::Twips y);

  // The relationships explorer.
  void AddRelPairs(const std::string& source);
  void CloseRelPairs();
  void FillRelShipsTree();
  void AddRelShipChains(const std::string& key, const std::string& table);
  void RelShipsNodeClick(platform::forms::Node& node);
  void RelShipsDrop(platform::forms::Control& source);
  void RelShipsPopup(int button, platform::forms::Twips x, platform::forms::Twips y);
  void RelShipsDragOver(platform::forms::Control& source, platform::forms::Twips x, platform::forms::Twips y);

  // The details tree.
  void AddTWDetailsForeignKeys(const std::string& table, const std::string& objtype);
  void AddTWDetailsColumns(const std::string& table, const std::string& key_class);
  void TWDetailsNodeClick(platform::forms::Node& node);
  void TWDetailsExpand(platform::forms::Node& node);
  void TWDetailsCollapse(platform::forms::Node& node);
  void TWDetailsDblClick();
  void TWDetailsPopup(int button, platform::forms::Twips x, platform::forms::Twips y);

  // The trash can and the deletes of each kind.
  void TrashCanDragOver(platform::forms::Control& source);
  // The deletes of each kind: `result` is "Y" when the object went, "N"
  // when it was refused, cancelled or failed. A column is one of
  // gVsCurrTable.
  void DeleteDictTable(const std::string& table, std::string& result);
  void DeleteDictView(const std::string& view, std::string& result);
  void DeleteDictDomain(const std::string& domain, std::string& result);
  void DeleteDictFormat(const std::string& format, std::string& result);
  void DeleteDictComboBox(const std::string& name, std::string& result);
  void DeleteDictColumn(const std::string& column, std::string& result);
  void DeleteDictForeignKey(const std::string& source, const std::string& target, std::string& result);
  // The steps the table, view, domain, format and combo box deletes share,
  // from the buffer slot on; `long_name` is the pre-read's.
  std::string DeleteDictObject(const std::string& kind, const std::string& name, const std::string& long_name);
  void RemoveRelNodesNaming(const std::string& text);
  // A read of the window on the statement of `kind`, ended by a commit
  // (rows) or a rollback (none): the number of rows, or -1 after a failure,
  // which is shown as `message`, CR LF and the database error text.
  int ReadRows(const std::string& kind, const std::string& sql, const std::vector<std::string>& values,
               const std::string& message, design::ResultArray& r, int max_rows = 0);

  bool loaded_once_ = false;
  bool mVbFirstActivate = true;
  std::unique_ptr<appservices::CSplitter> mVoSplitter;
  bool mVbSplitMoving = false;
  bool pressed_ = false;  // a button acted on its press; its click does not
  int mViSplitMinLeft = 0, mViSplitMaxLeft = 0;
  platform::forms::Twips tree_margin_v_ = 0, tab_margin_v_ = 0, dict_frame_margin_v_ = 0, rel_tree_margin_h_ = 0,
                         det_tree_margin_h_ = 0;
  std::vector<std::string> actions_;
  int refreshes_ = 0;
  std::string dict_gen_state_;
  std::vector<std::string> detail_refreshes_;
  std::string mVsDragStatusText;
  bool mVbRelTreeRebuilding = false;
  std::string mVsDetailObject, mVsDetailObjType, mVsDetailFromTable, mVsDetailTable, mVsDetailView;
  bool mVbDetailConnected = false;
  bool mVbDictCollapsing = false, mVbDetailCollapsing = false;
  std::vector<DictObject> mVtDictObjects;
  std::vector<RelPair> mVtRelPairs;
  appservices::DataModule statements_;
};

// The first use of a dictionary object that a kind's where-used check
// found: for tables and views the design table where it was found, the
// module, panel, other object and its type; for domains and combo boxes
// the table and column of the first column using it; for formats the first
// domain (`name`). `allowed` "N" when the object is in use.
struct DictObjectUse {
  std::string word = " ", module = " ", panel = " ", name = " ", type = " ", table = " ", column = " ",
              allowed = "Y";
};

// Where a column is used, as the column data module's where-used check
// answers it: the use code, the module, panel and target it names (" "
// when none) and "Y" when the column may be deleted.
struct ColumnUse {
  std::string code = " ", module = " ", panel = " ", target = " ", allowed = "Y";
};
// The reason line of a refused column delete of the explorer.
std::string ColumnUseReason(const ColumnUse& use);
// The finding line of a refused delete of a table or view ("TABLE"), a
// column ("COLUMN") or a foreign key ("FKEY"): where the first use was
// found, its module, the other object and that object's type ("V": a
// view); "" when the kind names no line for it.
std::string FindingLine(const std::string& kind, const std::string& word, const std::string& module,
                        const std::string& name, const std::string& type);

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

// The procedures of the table, view, domain, format and combo box forms,
// installed with the forms by the builder's main window.
using DictObjectProcedures = FormProcedures<int(int n, DictObjectUse& use)>;
extern DictObjectProcedures gTableProcedures, gViewProcedures, gDomainProcedures, gFormatProcedures,
    gComboBoxProcedures;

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
// Sets the Dictionary OLE Server's state image from the dataset's state
// file and answers "Changed", "Generated" or "Undefined"; the builder's
// main window installs it.
extern std::function<std::string()> gDictDLLChanged;

// Whether the design module (any case) belongs to the open project; the
// builder's main window installs the Project and Design Manager's look-up.
extern std::function<bool(const std::string& module)> gModuleInOpenProject;

// The generation status window, which the main window hands over: a job
// entry added to its list, its poll of the job logs started, the window
// shown modally.
struct GenerationStatusProcedures {
  std::function<void(const std::string& entry)> add_job;
  std::function<void()> start_poll;
  std::function<void()> show;
};
extern GenerationStatusProcedures gGenerationStatus;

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

struct DictDllIdentity {
  std::string name, type;
};
// A node of tree_dictdll: the root "DICTDLL_ROOT", the command nodes
// "ADD", "OPENVB", "MAKEDLL", "OLETables#" "TABLE_ROOT", any other key with
// "#" a "TABLE" named by the text after its first "#".
DictDllIdentity TreeDictDllIdentity(const platform::forms::Node& node);

struct RelShipsIdentity {
  std::string type, table;
};
// A node of tree_relships: "#" is "RSHIP_ROOT", "#" <table> "#" is
// "TABLE_ROOT", a deeper key "CONN_TABLE"; the table is the node's tag.
RelShipsIdentity TreeRelShipsIdentity(const platform::forms::Node& node);

}  // namespace dictionary_manager
