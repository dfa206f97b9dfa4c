// The tree view: nodes with unique keys, kept in index order (the order
// added), each with its children in display order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace platform::forms {

constexpr int tvwFirst = 0, tvwLast = 1, tvwNext = 2, tvwPrevious = 3, tvwChild = 4;

class TreeView;

class Node {
 public:
  const std::string& Key() const { return key_; }
  std::string Text;
  std::string Tag;
  std::string Image;          // key in the tree's image list
  std::string SelectedImage;
  std::string ExpandedImage;
  bool Bold = false;
  Color ForeColor = vbWindowText;

  // 1-based position in the tree's index order.
  int Index() const;
  Node* Parent() const { return parent_; }
  const std::vector<Node*>& Children() const { return children_; }
  int ChildrenCount() const { return static_cast<int>(children_.size()); }
  Node* Child() const { return children_.empty() ? nullptr : children_.front(); }
  Node* Next() const;
  Node* Previous() const;
  Node* FirstSibling() const;
  Node* LastSibling() const;
  Node* Root() const;
  // The texts from the root down, joined by the tree's PathSeparator.
  std::string FullPath() const;

  bool Expanded() const { return expanded_; }
  // Raises Expand or Collapse when it changes, from code too.
  void SetExpanded(bool e);
  // Expands every node above this one and scrolls the tree, where it is
  // shown, until this one is in view.
  void EnsureVisible();
  bool Sorted() const { return sorted_; }
  // Sorts the children by text (case-insensitive) now and on every add.
  void SetSorted(bool s);
  TreeView& tree() const { return *tree_; }

 private:
  friend class TreeView;
  TreeView* tree_ = nullptr;
  std::string key_;
  Node* parent_ = nullptr;
  std::vector<Node*> children_;
  bool expanded_ = false;
  bool sorted_ = false;
};

class TreeView : public Control {
 public:
  TreeView(Form* form, std::string name, int index = -1);
  ~TreeView() override;
  std::string_view Kind() const override { return "TreeView"; }

 protected:
  void KeepDesign() override;

 public:
  bool Focusable() const override { return true; }

  // ---- the Nodes collection ----------------------------------------------
  // Adds a node. No relative: a top-level node (first with tvwFirst, else
  // last). Errors: 35601 the relative is missing, 35602 the key is in use,
  // 35603 the key is a number.
  Node& Add(std::string_view relative, int relationship, std::string key, std::string text,
            std::string image = {}, std::string selected_image = {});
  Node& Add(std::string key, std::string text) { return Add({}, tvwLast, std::move(key), std::move(text)); }
  // Error 35601 when no node has the key; 35600 for an index out of range.
  Node& Item(std::string_view key) const;
  Node& Item(int index) const;
  Node* Find(std::string_view key) const;
  bool Exists(std::string_view key) const { return Find(key) != nullptr; }
  int Count() const { return static_cast<int>(nodes_.size()); }
  // Removes the node and everything below it.
  void Remove(std::string_view key);
  void Remove(int index) { Remove(Item(index).Key()); }
  void Clear();
  // Top-level nodes in display order.
  const std::vector<Node*>& Roots() const { return roots_; }

  // ---- the view ----------------------------------------------------------
  std::string PathSeparator = "\\";
  bool Sorted() const { return sorted_; }
  void SetSorted(bool s);
  // The image list whose keys the nodes' Image names.
  const class ImageList* ImageList = nullptr;
  Twips Indentation = 285;
  Twips RowHeight = 240;
  bool HideSelection = true;
  // Dotted lines join the nodes to their parents and the top-level nodes to
  // one another, each node with children showing its plus or minus box.
  bool Lines = false;
  // Editing a node's text in place (LabelEdit set): StartLabelEdit opens the
  // editor on the node with its text, all of it selected, as does a person's
  // click on the node already selected while the tree has the focus (a
  // double click opens none). The keys typed while the tree has the focus
  // go to it, as in a list's editor (Enter ends the edit and Escape cancels
  // it, unless a default or cancel button takes them); EndLabelEdit closes
  // it and raises AfterLabelEdit with the node, whether the edit was
  // cancelled, and the text typed. Removing the node or clearing the tree
  // closes it without a word.
  bool LabelEdit = false;
  void StartLabelEdit(Node* node);
  void EndLabelEdit(bool cancel);
  Node* EditedNode() const { return edited_; }
  const std::string& EditText() const { return edit_text_; }
  bool EditTextSelected() const { return edited_ != nullptr && edit_selected_; }
  Event<Node&, bool, std::string> AfterLabelEdit;
  void UserKeyPress(int ascii) override;

  // Selecting from code raises no NodeClick.
  Node* SelectedItem() const { return selected_; }
  void SetSelectedItem(Node* node);
  // The node drawn as the target of a drag over the tree (highlighted as
  // the selection is, which is drawn plain meanwhile); nullptr: none.
  Node* DropHighlight() const { return drop_highlight_; }
  void SetDropHighlight(Node* node) { drop_highlight_ = node; }
  // The node that EnsureVisible asked last to bring into view, and how many
  // times it was asked (a view scrolls when the count changes); nullptr
  // once that node is gone.
  Node* ScrolledTo() const { return scrolled_to_; }
  int ScrollRequests() const { return scroll_requests_; }
  // The nodes shown, top to bottom (children of expanded nodes only).
  std::vector<Node*> VisibleNodes() const;
  // Where the tree is scrolled to: the row of VisibleNodes shown at its top
  // (a view that scrolls keeps it).
  int TopRow = 0;
  // The node shown at the top; nullptr for an empty tree.
  Node* FirstVisible() const;
  // The node at (x, y): rows of RowHeight from the top, the first being
  // TopRow's; nullptr below the last or left of the node's indentation.
  Node* HitTest(Twips x, Twips y) const;
  // Whether y lies on a row, not in the empty area below the last one.
  bool OnARow(Twips y) const;

  Event<Node&> NodeClick, Expand, Collapse;

  void UserClickNode(std::string_view key);
  void UserDblClickNode(std::string_view key);
  // The second press of a double click on the node whose first press was a
  // click: DblClick, then the node opens or closes.
  void UserSecondClickNode(std::string_view key);
  void UserToggleNode(std::string_view key);

 private:
  friend class Node;
  void Place(Node* node, Node* parent, std::vector<Node*>& siblings, std::size_t at);
  void SortChildren(std::vector<Node*>& siblings);
  std::vector<Node*>& SiblingsOf(Node* node);
  void RaiseNode(const Event<Node&>& event, std::string_view name, Node& node);
  std::vector<std::unique_ptr<Node>> nodes_;
  std::vector<Node*> roots_;
  Node* selected_ = nullptr;
  Node* drop_highlight_ = nullptr;
  Node* scrolled_to_ = nullptr;
  int scroll_requests_ = 0;
  bool sorted_ = false;
  Node* edited_ = nullptr;
  std::string edit_text_;
  bool edit_selected_ = false;
};

}  // namespace platform::forms
