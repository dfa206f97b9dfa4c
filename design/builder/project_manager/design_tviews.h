// The Project and Design Manager window "design_tviews": the explorer of the
// open project. Its trees: the available projects (tree_avail_proj), the
// Project Manager's design tree (tree_design), the code generation request
// (tree_generate), the Project Explorer with the application menu structure
// of the project's main form file (tree_project) and the details of one
// design module (tree2_project). Other windows reach it only through its
// public members: command words go to PopupAction, refreshes to
// RefreshNavigator and RefreshDMDetail, module look-ups to
// GetArrayModuleInfo.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "design/builder/appservices/splitter.h"
#include "design/dbaccess/odbc_lib.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/tree.h"

namespace project_manager {

// One row of the module array: the project's design modules as the
// refresh finds them in the project file and the design database.
// One row of the server COM object array of a ClientOnly project.
struct ComObjectRow {
  std::string object;      // the server COM object (a server design module)
  std::string package;     // its server package project, "<undef>" while none is chosen
  std::string datasource;  // the package's data source
  std::string username;    // user name for it
  std::string password;    // password for it, in memory only
};

struct ModuleRow {
  std::string module;       // name of the module's files, upper case
  std::string bblock;       // "MTAB", "STAB" or "XTAB"
  std::string status;       // "MODULE", "MOD_STANDALONE", "MOD_INCONSISTENT", "MOD_UNIDENTIFIED"
  std::string menu;         // "True" when an application menu item opens it
  std::string descr;        // description ("Unidentified module" when unknown)
  std::string lmname;       // the design module's long name
  std::string mcaption;     // caption of its menu item
  std::string modal;        // "True" for a modal STAB module
  std::string table;        // base table, upper case
  std::string menu_key;     // key of the menu node holding its item
  std::string base_server;  // ClientOnly: base server COM object
  std::string mtab_server;  // ClientOnly: MTAB server COM object
};

// The windows that the part actions open; the builder's main window
// installs them (the forms live above this library). An empty procedure
// means the window is not part of this builder: the action says so.
using OpenFormProcedure = std::function<void(const std::string& caller, int caller_index, const std::string& caption,
                                             platform::forms::Form* caller_form)>;
struct ExplorerProcedures {
  OpenFormProcedure open_button, open_message, open_local_field, open_selection, open_connection, open_delivered,
      open_returned;
  // Shows the New Project window modal.
  std::function<void()> new_project;
  // Opens project `p` as the Open Project window does; on "TPENV" `p`
  // comes back holding the message. Answers the status word ("" opened).
  std::function<std::string(std::string& p)> open_project;
  // The New Design Module and Add Design Module wizards, shown modal.
  std::function<void()> new_module, add_module;
  // Takes module `key` out of the project file and the server build files
  // (mode "REM"): status 0 or -1 with its message.
  std::function<void(const std::string& key, const std::string& mode, int& status, std::string& message)>
      remove_module_from_project;
  // The Delete Project window's delete of project `p` with its own
  // question: ok "Y" when the project's files are gone.
  std::function<void(const std::string& p, std::string& ok)> delete_project;
  // The Dictionary OLE Server's state from its state file: "Changed",
  // "Generated" or "Undefined" (its tree's image follows it).
  std::function<std::string()> dict_dll_state;
  // The modal windows on one design module: its selection criteria in a
  // client-only project (module, base table), its properties (module,
  // "MTAB" or "STAB"), one form field (module, block, table, column).
  // The field window answers true when it stored the field.
  // These and the ones below are set one by one after the others.
  std::function<void(const std::string&, const std::string&)> select_client{}, properties{};
  // The Define Form window of a module (module, "MTAB" or "STAB", base table).
  std::function<void(const std::string&, const std::string&, const std::string&)> define_form{};
  std::function<bool(const std::string&, const std::string&, const std::string&, const std::string&)> form_field{};
  // The New Connection wizard from one module to another (short names);
  // answers empty when no connection was made.
  std::function<std::string(const std::string& from, const std::string& to)> new_connection{};
  // The main window's development tools on the open project: "VB" (Visual
  // Basic of the project's version), "OpenActivexControlPad" or
  // "OpenVisualInterDev".
  std::function<void(const std::string& tool)> open_tool{};
  // The Server Package Datasource window on server package `package`,
  // shown modal: the data source, user name and password go in and come
  // back as the user left them (unchanged when the window is cancelled).
  std::function<void(const std::string& package, std::string& datasource, std::string& username,
                     std::string& password)>
      package_data_source{};
};
extern ExplorerProcedures gExplorerProcedures;

class DesignTviews : public platform::forms::Form {
 public:
  platform::forms::CommandButton com_aid{this, "com_aid"};
  platform::forms::CommandButton com_refresh{this, "com_refresh"};
  platform::forms::CommandButton com_legend{this, "com_legend"};
  platform::forms::CommandButton com_hint{this, "com_hint"};
  platform::forms::Panel3D pan_trash{this, "pan_trash"};
  platform::forms::CommandButton com_trash{this, "com_trash"};
  platform::forms::Panel3D frame_proj_man{this, "frame_proj_man"};
  platform::forms::TabStrip tab_design_tviews{this, "tab_design_tviews"};
  platform::forms::TreeView tree_avail_proj{this, "tree_avail_proj"};
  platform::forms::TreeView tree_design{this, "tree_design"};
  platform::forms::TreeView tree_generate{this, "tree_generate"};
  platform::forms::Frame frame_generate{this, "frame_generate"};
  platform::forms::OptionButton opt_templates{this, "opt_templates"};
  platform::forms::OptionButton opt_sourcecode{this, "opt_sourcecode"};
  platform::forms::CommandButton com_generate{this, "com_generate"};
  platform::forms::CommandButton com_gen_status{this, "com_gen_status"};
  platform::forms::Panel3D com_split{this, "com_split"};
  platform::forms::Panel3D frame_proj_title{this, "frame_proj_title"};
  platform::forms::Panel3D frame_tree_proj{this, "frame_tree_proj"};
  platform::forms::TreeView tree_project{this, "tree_project"};
  platform::forms::Panel3D frame_proj2_title{this, "frame_proj2_title"};
  platform::forms::Panel3D frame_tree2_proj{this, "frame_tree2_proj"};
  platform::forms::TreeView tree2_project{this, "tree2_project"};
  platform::forms::Panel3D com_guide{this, "com_guide"};
  platform::forms::StatusBar nav_status{this, "nav_status"};
  platform::forms::Image img_no_drop{this, "img_no_drop"};
  platform::forms::ImageList imgl_design_tviews{this, "imgl_design_tviews"};

  explicit DesignTviews(platform::forms::MdiForm* frame);

  // ---- public members ----------------------------------------------------
  bool FormLoaded() const { return m_form_loaded; }
  // False saves the question before the next removal of a design module
  // (the caller has asked already); every removal sets it back to True.
  bool AskRemoveModule = true;
  void GetNewConnInfo(std::string& p_from, std::string& p_to) const;
  void SetNewConnResult(const std::string& p_from) { m_new_conn_from = p_from; }
  // The row of `p_module` (any case): p_indx 0 and empty texts when the
  // module is not in the project; p_base_server and p_mtab_server are set
  // only when passed and found.
  void GetArrayModuleInfo(const std::string& p_module, std::string& p_bblock, std::string& p_status,
                          std::string& p_menu, std::string& p_descr, std::string& p_lmname, std::string& p_mcaption,
                          std::string& p_modal, std::string& p_table, std::string& p_menu_key, int& p_indx,
                          std::string* p_base_server = nullptr, std::string* p_mtab_server = nullptr) const;
  // The row of `module` (any case), or nullptr.
  const ModuleRow* ModuleInfo(const std::string& module) const;
  bool MTABReferenceUsed(const std::string& p_mtab_server, const std::string& p_exclude_module) const;
  // Rebuilds the module array, the connections and every tree.
  void RefreshNavigator();
  // Runs a command word on the selected node of its tree.
  void PopupAction(const std::string& p_action);
  // Fills tree_avail_proj from the project directory.
  void InitAvailableProjects();
  // Shows one design module in the details tree; an empty module empties it.
  void InitDMDetails(const std::string& p_module, const std::string& p_bblock, bool p_connected,
                     const std::string& p_from_module, const std::string& p_status);
  // Re-reads a shown, expanded branch of the details tree ("FORMFIELDS",
  // "CONNECTIONS", "BUTTONS", "SELECTIONS", "MESSAGES", "LOCALFIELDS").
  void RefreshDMDetail(const std::string& p_mode);
  // "ADD" or "REMOVE": the design tree's module states follow the menu tree.
  void RefreshProjManStatus(const std::string& p_mode);
  // "MTAB" or "STAB" when the design tree holds the module, else empty.
  void ProjManModule(const std::string& p_module, std::string& p_bblock) const;
  // Rebuilds the connection array for the modules of the module array.
  void RebuildConnArray();
  // Shows a module that a wizard has just put into the open project: its
  // row, its nodes and its generation request. p_request "NEW", "ADD" or
  // empty (a further module of the add wizard, not selected).
  void IncludeNewModule(const std::string& p_module, const std::string& p_bblock, const std::string& p_gen,
                        const std::string& p_menu, const std::string& p_btable, const std::string& p_modal,
                        const std::string& p_descr, const std::string& p_request);
  // True when a server COM object of the open project has no server
  // package yet; the Server COM Objects branch is then opened and selected.
  void CheckUndefServerProject(bool& p_undef);
  // Rewrites the server connection constants of the web layout files of
  // `p_modules`: "ALL", "COM_OBJECT", "SRV_PROJECT"; "MTS_CHANGED" takes
  // every module of the project and rewrites its use-MTS line only.
  void UpdateALXFile(const std::vector<std::string>& p_modules, const std::string& p_mode);
  const std::vector<ComObjectRow>& ComObjects() const { return m_com_object_array; }
  // Lists a module (short name, upper case) for code generation, once.
  void AddToCodeGen(const std::string& p_module);

  // ---- read by tests and other windows -----------------------------------
  const std::vector<ModuleRow>& ModuleArray() const { return m_module_array; }
  const std::vector<std::array<std::string, 2>>& ConnArray() const { return m_conn_array; }
  const std::string& VbMenuKey() const { return m_vbmenu_key; }
  // The words given to PopupAction, in order.
  const std::vector<std::string>& Actions() const { return actions_; }
  // The modes given to RefreshDMDetail, in order.
  const std::vector<std::string>& Refreshed() const { return refreshed_; }

 private:
  friend struct ExplorerAccess;

  // lifecycle, layout
  void FormLoad();
  void FormActivate();
  void TabClick();
  void ArrangeControls();
  void RegisterSplitPanes();
  void SetSplitLimits();
  // The View menu's start aid or legend item pressed through the explorer's
  // button; `item` "desaid_item" or "deslegend_item".
  // The Guide panel (also Alt+G): the topic chooser, then Guide Me.
  void GuidePanel();
  void ToggleAidItem(const std::string& item);
  // Unchecks the View menu's design legend and start aid items and hides
  // every design legend and start aid window.
  void CloseAidWindows();
  // A button whose action runs when the mouse goes down on it, once per
  // press; the keyboard runs it through Click.
  // The right-button popup menus of the trees.
  void WirePopupMenus();
  void SetArrayModuleInfo(const std::string& p_module, const std::string& p_what, const std::string& p_value);
  std::vector<std::string> GetChildKeys(platform::forms::Node& node) const;
  std::string DefaultHint() const;

  // refresh
  void ReadProjectModules();
  void CheckModuleConnections(const std::string& p_module, std::string& p_status, const std::string& p_menu);
  void CompleteConnArray(std::size_t first);
  void BuildProjectExplorer(const std::string& p_part);
  void BuildDesignTree();
  void ReadMainFormFile();
  void ReadModuleConnections(const std::string& module);
  void AddConnectionNodes(const std::string& key, const std::string& module);
  void InitGenerationTree();

  // available projects
  void AvailProjNodeClick(platform::forms::Node& node);
  void AvailProjDblClick();
  void OpenProject(std::string& p);

  // design and project trees
  void DesignNodeClick(platform::forms::Node& node);
  void ProjectNodeClick(platform::forms::Node& node);
  void ProjectDblClick();

  // dispatcher and part actions
  void DMDetailsAction(const std::string& p_action, const std::string& p_module, const std::string& p_item,
                       std::string& p_result);

  // design tree double click
  void DesignDblClick();
  void ChangeComObjectPackage(platform::forms::Node& node, const std::string& old_package, const std::string& object);
  void AddServerPackage(const std::string& package, const std::string& datasource);
  void ChangePackageDataSource(platform::forms::Node& node, const std::string& old_datasource,
                               const std::string& package);

  // menu edits of the main form file and removal of modules
  void UpdateProjectMenu(const std::string& action, const std::string& module, std::string& ok,
                         std::string& message);
  void CheckModuleRemoval(const std::string& p_module, std::string& p_message);
  void RemoveDesignModule(platform::forms::Node& node);
  void RemoveMenuTreeModule(platform::forms::Node& node);
  bool AskModuleRemoval(const std::string& module);

  // the trash and the drops onto the Project Explorer
  void TrashDragOver(platform::forms::Control& source);
  void TrashDragDrop(platform::forms::Control& source);
  void TrashDetailsDrop();
  void TrashProjectDrop();
  void TrashGenerateDrop();
  void TrashAvailProjDrop();
  void ProjectDragOver(platform::forms::Control& source, platform::forms::Twips x, platform::forms::Twips y);
  void ProjectDragDrop(platform::forms::Control& source);
  void ProjectMouseMove(int button, platform::forms::Twips x, platform::forms::Twips y);
  void DragStart(platform::forms::TreeView& tree, const std::string& icon);
  void ClearDragFlags();

  // deletes of module parts: "Y", "N", "X", "X1", "X2", "X3"
  void DeleteDMMessage(const std::string& number, std::string& result);
  void DeleteDMLocalField(const std::string& column, std::string& result);
  void DeleteDMButton(const std::string& number, std::string& result);
  void DeleteDMConnection(const std::string& calling, const std::string& called, std::string& result,
                          std::string& button);
  void DeleteDMSelection(const std::string& number, std::string& result);
  // The common failure of the deletes: error text, rollback, the box; "N".
  void DeleteFailed(design::StatementDescriptor& d, const std::string& heading, std::string& result);

  // Visual Basic makes the server library ("DLL") or program ("EXE").
  void MakeServerFile(const std::string& p_kind);

  // server COM objects: "RESET", "ADD" (an object), "REMOVE" (a module
  // leaving the project), "GET_OBJECT" (p_index: its row from 1, else 0)
  void ComObjectArray(const std::string& p_action, const std::string& p_object, int& p_index);
  void FillComObjectArray();
  void AddComObjectNodes();

  // code generation
  void GenerateClick();
  void GenStatusClick();
  void GenerateNodeClick(platform::forms::Node& node);
  void RestorePendingGeneration();
  void GenerateDragOver(platform::forms::Control& source, platform::forms::Twips x, platform::forms::Twips y);
  void GenerateDragDrop();
  // The mouse, key and drag handlers of the trees, the trash and the
  // generation buttons.
  void WireDragAndDrop();
  // A drag over a tree that takes no drop: over the node it started from
  // the tree's own drag shows its icon again, elsewhere and for the drags
  // of `foreign` the "no drop" icon and the status text of the drag's start.
  void NoDropTreeDragOver(platform::forms::TreeView& tree, platform::forms::Control& source, platform::forms::Twips x,
                          platform::forms::Twips y, bool own, std::initializer_list<bool> foreign, bool any_flag,
                          const std::function<std::string(platform::forms::Node&)>& icon_of);
  // A left-button move over `tree` starts dragging the node under the
  // mouse when `icon_of` names its drag icon and no drag the tree waits for
  // is `under_way`; `flag` records the drag.
  void TreeMouseMove(platform::forms::TreeView& tree, int button, platform::forms::Twips x, platform::forms::Twips y,
                     bool& flag, bool under_way, const std::function<std::string(platform::forms::Node&)>& icon_of);
  // Whether any of the five drag flags is set.
  bool AnyDragFlag() const {
    return m_drag_from_avail_proj || m_drag_from_design || m_drag_from_project || m_drag_from_generate ||
           m_drag_from_details;
  }

  // details tree
  void DetailsExpand(platform::forms::Node& node);
  void DetailsNodeClick(platform::forms::Node& node);
  void DetailsCollapse(platform::forms::Node& node);
  void DetailsDblClick();
  void AddLeaf(const std::string& parent, const std::string& key, const std::string& text,
               const std::string& image = "LEAF");
  void ReadDMFormFields(const std::string& m, const std::string& b, const std::string& lmname, int row);
  void ReadDMConnections(const std::string& m, const std::string& b);
  void ReadDMButtons(const std::string& m, const std::string& b, const std::string& lmname);
  void ReadDMSelections(const std::string& m, const std::string& b, const std::string& lmname);
  void ReadDMMessages(const std::string& m, const std::string& b, const std::string& lmname);
  void ReadDMLocalFields(const std::string& m, const std::string& b, const std::string& lmname);
  // The base server and MTAB server COM objects that a client module names;
  // both empty, after a message, when they cannot be read.
  void GetServerComRefs(const std::string& module, std::string& base_server, std::string& mtab_server);
  // Runs a branch reader's query: true with rows, committed; no row is
  // rolled back, a failure shown (false both).
  bool ReadRows(design::StatementDescriptor& d, std::string& sql, design::ResultArray& r, const std::string& heading);
  // A reader's failure: the error text of `d`, rollback and the box.
  void ReadError(design::StatementDescriptor& d, const std::string& heading);

  bool m_form_loaded = false;
  bool m_first_activate = true;
  bool m_own_refresh = false;
  bool m_make_dll_alert = false;
  bool m_drag_from_avail_proj = false, m_drag_from_design = false, m_drag_from_project = false,
       m_drag_from_generate = false, m_drag_from_details = false;
  bool m_design_collapsing = false;
  bool m_splitting = false;
  platform::forms::Twips m_split_min_x = 0, m_split_max_x = 0;
  std::unique_ptr<appservices::CSplitter> m_splitter;
  bool m_pressed = false;
  platform::forms::Twips m_tree_vmargin = 0, m_tab_tree_vmargin = 0, m_proj_man_tab_vmargin = 0, m_tree_hmargin = 0,
                         m_tree2_hmargin = 0;
  bool m_details_collapsing = false;
  bool m_gen_multi_select = false, m_gen_ctrl_down = false, m_gen_shift_down = false;
  platform::forms::Node* m_gen_anchor_node = nullptr;
  std::string m_status_before_drag;
  bool m_details_connected = false;
  std::string m_details_from_module, m_details_module, m_details_bblock;
  std::string m_curr_module, m_curr_bblock;
  std::string m_new_conn_from, m_new_conn_to;
  std::string m_vbmenu_key;
  std::vector<ModuleRow> m_module_array;
  std::vector<std::array<std::string, 2>> m_conn_array;
  std::vector<std::array<std::string, 3>> m_srv_object_lines, m_srv_package_lines;
  std::vector<ComObjectRow> m_com_object_array;
  struct Statements {
    design::StatementDescriptor module, connections, formfields, server_field, buttons, button_module, selections,
        language, messages, localfields, removal, del_message, del_localfield, del_button, del_connection,
        del_selection, generate, server_refs;
  } m_stmt;
  std::vector<std::string> actions_;
  std::vector<std::string> refreshed_;
};

// The window of the running builder, made on first use inside gVoMdiFrame.
DesignTviews& design_tviews();
// Drops the window (a new start of the builder, tests).
void ResetDesignTviews();

// ---- node decoders ---------------------------------------------------------

struct AvailProjectIdentity {
  std::string project, type;
};
// A node of tree_avail_proj: "AVPROJ_ROOT", "NEW_PROJ", the three group
// kinds and "SRVONLY_PROJECT", "CLIONLY_PROJECT", "CLISRV_PROJECT" with
// the project name of the node's tag.
AvailProjectIdentity AvailProjIdentity(const platform::forms::Node& node);

struct DesignIdentity {
  std::string building_block, module, type, identity;
};
// A node of tree_design: tool nodes, building blocks ("ROOT"), modules
// ("MODULE"), and in a ClientOnly project server COM objects and packages.
DesignIdentity TreeDesignIdentity(const platform::forms::Node& node);

struct ProjectIdentity {
  std::string type, menu_module;
};
// A node of tree_project: "PROJ_ROOT", "MENU_ROOT", "MENU_MODULE",
// "CONN_MODULE" (client projects) or "MODULE" (server-only and web
// projects).
ProjectIdentity TreeProjectIdentity(const platform::forms::Node& node);

struct DetailsIdentity {
  std::string building_block, module, type, identity;
};
// A node of tree2_project: "MTAB#" / "STAB#" for the root, <MTAB|STAB> "#"
// <module> for the module, then "#" <part> and optionally "#" <item> or
// "#New"; the identity is everything after the third "#".
DetailsIdentity DMDetailsIdentity(const platform::forms::Node& node);

// A project is a VB client project: not ServerOnly and not a web client.
bool VbClientProject();
// A web client project.
bool WebProject();
// The class name of a server COM object: upper case, "_" as "x", then
// "DBEntity".
std::string ComClassName(const std::string& object);
// The line of the main form file's server reference section (without its
// indentation) that registers an object with its package.
std::string ServerObjectLine(const std::string& package, const std::string& object);

}  // namespace project_manager
