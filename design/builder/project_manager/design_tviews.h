// The Project and Design Manager window "design_tviews", as far as the main
// window reaches it: its trees with the node and image keys that carry
// state, its load flag, its refresh and its command dispatcher. The trees'
// contents, the identity decoders and the commands behind the words come
// with the explorer itself; until then the dispatcher records the words it
// is given.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/tree.h"

namespace project_manager {

class DesignTviews : public platform::forms::Form {
 public:
  platform::forms::TabStrip tab_design_tviews{this, "tab_design_tviews"};
  platform::forms::TreeView tree_avail_proj{this, "tree_avail_proj"};
  platform::forms::TreeView tree_design{this, "tree_design"};
  platform::forms::TreeView tree_generate{this, "tree_generate"};
  platform::forms::TreeView tree_project{this, "tree_project"};
  platform::forms::TreeView tree2_project{this, "tree2_project"};
  platform::forms::CommandButton com_generate{this, "com_generate"};
  platform::forms::CommandButton com_gen_status{this, "com_gen_status"};

  explicit DesignTviews(platform::forms::MdiForm* frame);

  // True once the window has been loaded.
  bool FormLoaded() const { return loaded_once_; }
  // Rebuilds the trees: the generation list's root node for the open
  // project.
  void RefreshNavigator();
  // Runs a command word on the selected node of its tree.
  void PopupAction(const std::string& word);
  // True makes the next removal of a design module ask first.
  bool AskRemoveModule = true;
  // The words given to PopupAction, in order.
  const std::vector<std::string>& Actions() const { return actions_; }
  // Refreshes the branch of the current module's detail tree that a
  // maintenance form keeps ("BUTTONS", "SELECTIONS", "MESSAGES",
  // "CONNECTIONS"): its node is collapsed and expanded again when it is
  // shown expanded.
  void RefreshDMDetail(const std::string& mode);
  // The modes given to RefreshDMDetail, in order.
  const std::vector<std::string>& Refreshed() const { return refreshed_; }

 private:
  bool loaded_once_ = false;
  std::vector<std::string> actions_;
  std::vector<std::string> refreshed_;
};

// The window of the running builder, made on first use inside gVoMdiFrame.
DesignTviews& design_tviews();
// Drops the window (a new start of the builder, tests).
void ResetDesignTviews();

}  // namespace project_manager

namespace project_manager {

struct DesignIdentity {
  std::string building_block, module, type, identity;
};
// A node of tree_design: key <building block> "#" <module> is "MODULE".
DesignIdentity TreeDesignIdentity(const platform::forms::Node& node);

struct ProjectIdentity {
  std::string type, menu_module;
};
// A node of tree_project: for server-only and web-client projects a key
// <building block> "#" <module> is "MODULE"; for client projects a node
// right below the menu root is "MENU_MODULE", a deeper one "CONN_MODULE".
// The node's tag holds the module name.
ProjectIdentity TreeProjectIdentity(const platform::forms::Node& node);

}  // namespace project_manager

namespace project_manager {

struct DetailsIdentity {
  std::string building_block, module, type, identity;
};
// A node of tree2_project: "MTAB#" / "STAB#" for the root, <MTAB|STAB> "#"
// <module> for the module, then "#" <part> and optionally "#" <item> or
// "#New".
DetailsIdentity DMDetailsIdentity(const platform::forms::Node& node);

}  // namespace project_manager
