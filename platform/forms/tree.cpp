#include "platform/forms/tree.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>

namespace platform::forms {

namespace {
bool LessText(const Node* a, const Node* b) {
  return std::lexicographical_compare(a->Text.begin(), a->Text.end(), b->Text.begin(), b->Text.end(),
                                      [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
}
bool IsNumber(const std::string& key) {
  if (key.empty()) return false;
  char* end = nullptr;
  std::strtod(key.c_str(), &end);
  return end && *end == '\0' && !std::isspace(static_cast<unsigned char>(key[0]));
}
}  // namespace

// ---- Node ------------------------------------------------------------------------

int Node::Index() const {
  const auto& all = tree_->nodes_;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].get() == this) return static_cast<int>(i) + 1;
  return 0;
}

Node* Node::Next() const {
  const auto& s = tree_->SiblingsOf(const_cast<Node*>(this));
  auto it = std::find(s.begin(), s.end(), this);
  return it + 1 < s.end() ? *(it + 1) : nullptr;
}

Node* Node::Previous() const {
  const auto& s = tree_->SiblingsOf(const_cast<Node*>(this));
  auto it = std::find(s.begin(), s.end(), this);
  return it != s.begin() ? *(it - 1) : nullptr;
}

Node* Node::FirstSibling() const { return tree_->SiblingsOf(const_cast<Node*>(this)).front(); }
Node* Node::LastSibling() const { return tree_->SiblingsOf(const_cast<Node*>(this)).back(); }

Node* Node::Root() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  return const_cast<Node*>(n);
}

std::string Node::FullPath() const {
  return parent_ ? parent_->FullPath() + tree_->PathSeparator + Text : Text;
}

void Node::SetExpanded(bool e) {
  if (e == expanded_) return;
  expanded_ = e;
  tree_->RaiseNode(e ? tree_->Expand : tree_->Collapse, e ? "Expand" : "Collapse", *this);
}

void Node::SetSorted(bool s) {
  sorted_ = s;
  if (s) tree_->SortChildren(children_);
}

// ---- TreeView ------------------------------------------------------------------

TreeView::TreeView(Form* form, std::string name, int index) : Control(form, std::move(name), index) {
  BackColor = vbWindowBackground;
}

TreeView::~TreeView() = default;

void TreeView::KeepDesign() {
  // Nodes are only ever added at run time: a new load starts empty.
  Keep(PathSeparator, sorted_, ImageList, Indentation, RowHeight, HideSelection, Lines, LabelEdit, edited_, edit_text_,
       edit_selected_);
  OnRestore([this] { Clear(); });
}

std::vector<Node*>& TreeView::SiblingsOf(Node* node) { return node->parent_ ? node->parent_->children_ : roots_; }

void TreeView::SortChildren(std::vector<Node*>& siblings) { std::stable_sort(siblings.begin(), siblings.end(), LessText); }

void TreeView::RaiseNode(const Event<Node&>& event, std::string_view name, Node& node) {
  RaiseWith(event, name, node.key_, node);
}

void TreeView::Place(Node* node, Node* parent, std::vector<Node*>& siblings, std::size_t at) {
  node->parent_ = parent;
  siblings.insert(siblings.begin() + static_cast<long>(std::min(at, siblings.size())), node);
  if (parent ? parent->sorted_ : sorted_) SortChildren(siblings);
}

Node& TreeView::Add(std::string_view relative, int relationship, std::string key, std::string text, std::string image,
                    std::string selected_image) {
  Node* rel = nullptr;
  if (!relative.empty()) {
    rel = Find(relative);
    if (!rel) RaiseError(kErrElementNotFound, relative);
  }
  if (!key.empty()) {
    if (IsNumber(key)) RaiseError(kErrInvalidKey, key);
    if (Find(key)) RaiseError(kErrKeyNotUnique, key);
  }
  if (relationship < tvwFirst || relationship > tvwChild) RaiseError(kErrInvalidCall, "relationship");
  auto owned = std::make_unique<Node>();
  Node* node = owned.get();
  node->tree_ = this;
  node->key_ = std::move(key);
  node->Text = std::move(text);
  node->Image = std::move(image);
  node->SelectedImage = std::move(selected_image);
  nodes_.push_back(std::move(owned));
  if (!rel) {
    Place(node, nullptr, roots_, relationship == tvwFirst ? 0 : roots_.size());
  } else if (relationship == tvwChild) {
    Place(node, rel, rel->children_, rel->children_.size());
  } else {
    auto& s = SiblingsOf(rel);
    std::size_t pos = static_cast<std::size_t>(std::find(s.begin(), s.end(), rel) - s.begin());
    std::size_t at = relationship == tvwFirst ? 0 : relationship == tvwLast ? s.size()
                     : relationship == tvwNext ? pos + 1 : pos;
    Place(node, rel->parent_, s, at);
  }
  return *node;
}

Node* TreeView::Find(std::string_view key) const {
  if (key.empty()) return nullptr;
  for (const auto& n : nodes_)
    if (n->key_ == key) return n.get();
  return nullptr;
}

Node& TreeView::Item(std::string_view key) const {
  Node* n = Find(key);
  if (!n) RaiseError(kErrElementNotFound, key);
  return *n;
}

Node& TreeView::Item(int index) const {
  if (index < 1 || index > Count()) RaiseError(35600, std::to_string(index));
  return *nodes_[static_cast<std::size_t>(index - 1)];
}

void TreeView::Remove(std::string_view key) {
  Node& node = Item(key);
  std::vector<Node*> gone;
  std::function<void(Node*)> collect = [&](Node* n) {
    gone.push_back(n);
    for (Node* c : n->children_) collect(c);
  };
  collect(&node);
  auto& s = SiblingsOf(&node);
  s.erase(std::remove(s.begin(), s.end(), &node), s.end());
  for (Node* n : gone) {
    if (selected_ == n) selected_ = nullptr;
    if (drop_highlight_ == n) drop_highlight_ = nullptr;
    if (scrolled_to_ == n) scrolled_to_ = nullptr;
    if (edited_ == n) edited_ = nullptr;
  }
  nodes_.erase(std::remove_if(nodes_.begin(), nodes_.end(),
                              [&](const std::unique_ptr<Node>& n) {
                                return std::find(gone.begin(), gone.end(), n.get()) != gone.end();
                              }),
               nodes_.end());
}

void TreeView::Clear() {
  roots_.clear();
  nodes_.clear();
  selected_ = drop_highlight_ = edited_ = scrolled_to_ = nullptr;
}

void TreeView::StartLabelEdit(Node* node) {
  if (!LabelEdit || node == nullptr) return;
  if (&node->tree() != this) RaiseError(kErrInvalidCall, "StartLabelEdit");
  edited_ = node;
  edit_text_ = node->Text;
  edit_selected_ = true;
}

void TreeView::EndLabelEdit(bool cancel) {
  Node* node = edited_;
  edited_ = nullptr;
  if (node == nullptr) return;
  std::string text;
  text.swap(edit_text_);
  RaiseWith(AfterLabelEdit, "AfterLabelEdit", cancel ? "cancelled" : text, *node, cancel, text);
}

void TreeView::UserKeyPress(int ascii) {
  if (edited_ == nullptr) return;
  // Enter and Escape that no default or cancel button took end the edit.
  if (ascii == vbKeyReturn || ascii == vbKeyEscape) {
    EndLabelEdit(ascii == vbKeyEscape);
    return;
  }
  TypeIntoLabel(edit_text_, edit_selected_, ascii);
}

void TreeView::SetSorted(bool s) {
  sorted_ = s;
  if (s) SortChildren(roots_);
}

void TreeView::SetSelectedItem(Node* node) { selected_ = node; }

void Node::EnsureVisible() {
  // An Expand handler may fill its node anew, this one gone with the rest:
  // the node with this key is the one to be shown then.
  TreeView* tree = tree_;
  const std::string key = key_;
  for (Node* p = parent_; p; p = p->parent_) p->SetExpanded(true);
  if (Node* shown = tree->Find(key)) {
    tree->scrolled_to_ = shown;
    ++tree->scroll_requests_;
  }
}

std::vector<Node*> TreeView::VisibleNodes() const {
  std::vector<Node*> out;
  std::function<void(const std::vector<Node*>&)> walk = [&](const std::vector<Node*>& level) {
    for (Node* n : level) {
      out.push_back(n);
      if (n->expanded_) walk(n->children_);
    }
  };
  walk(roots_);
  return out;
}

Node* TreeView::FirstVisible() const {
  const std::vector<Node*> shown = VisibleNodes();
  if (shown.empty()) return nullptr;
  return shown[std::min(static_cast<std::size_t>(std::max(TopRow, 0)), shown.size() - 1)];
}

bool TreeView::OnARow(Twips y) const {
  if (y < 0 || RowHeight <= 0) return false;
  return static_cast<std::size_t>(std::max(TopRow, 0)) + static_cast<std::size_t>(y / RowHeight) <
         VisibleNodes().size();
}

Node* TreeView::HitTest(Twips x, Twips y) const {
  if (!OnARow(y)) return nullptr;
  std::vector<Node*> shown = VisibleNodes();
  std::size_t row = static_cast<std::size_t>(std::max(TopRow, 0)) + static_cast<std::size_t>(y / RowHeight);
  int depth = 0;
  for (Node* p = shown[row]->parent_; p; p = p->parent_) ++depth;
  if (x < depth * Indentation) return nullptr;
  return shown[row];
}

void TreeView::UserClickNode(std::string_view key) {
  Node& node = Item(key);
  // A click on another node ends an edit as Enter does; one on the node
  // already selected edits its text.
  if (edited_ != nullptr && edited_ != &node) EndLabelEdit(false);
  if (Find(std::string(key)) != &node) return;  // the handler removed it
  const bool again = selected_ == &node && HasFocus();
  std::vector<Node*> shown = VisibleNodes();
  auto row = std::find(shown.begin(), shown.end(), &node);
  if (row == shown.end()) throw ScriptFailure("node " + std::string(key) + " is not shown (a parent is collapsed)");
  Twips y = static_cast<Twips>(row - shown.begin()) * RowHeight + RowHeight / 2;
  if (!UserPress(vbLeftButton, 0, 0, y)) {
    UserRelease(vbLeftButton, 0, 0, y);
    return;
  }
  selected_ = &node;
  RaiseNode(NodeClick, "NodeClick", node);
  UserRelease(vbLeftButton, 0, 0, y);
  Raise(Click, "Click");
  if (again && LabelEdit && Find(std::string(key)) == &node && edited_ == nullptr) StartLabelEdit(&node);
}

void TreeView::UserDblClickNode(std::string_view key) {
  const std::string wanted(key);
  UserClickNode(wanted);
  UserSecondClickNode(wanted);
}

void TreeView::UserSecondClickNode(std::string_view key) {
  const std::string wanted(key);
  // A double click edits no text: the editor its first click opened goes.
  if (edited_ != nullptr && edited_->Key() == wanted) {
    edited_ = nullptr;
    edit_text_.clear();
  }
  Raise(DblClick, "DblClick");
  // The handler may have rebuilt the tree: the node is looked up again.
  Node* node = Find(wanted);
  if (node && !node->children_.empty()) node->SetExpanded(!node->expanded_);
}

void TreeView::UserToggleNode(std::string_view key) {
  Node& node = Item(key);
  if (node.children_.empty()) throw ScriptFailure("node " + std::string(key) + " has no children to expand");
  node.SetExpanded(!node.expanded_);
}

}  // namespace platform::forms
