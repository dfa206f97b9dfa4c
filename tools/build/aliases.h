// The known sessions (aliases) and their file "bvt_aliases.cfg": node,
// user, access type, KRL library and description file of each; never a
// password.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace platform::forms {
class ComboBox;
class ListBox;
}

namespace voltane {

struct CAliasEntry {
  std::string name;
  std::string node;
  int access = 0;  // 1 VNXnet, 0 TCP/IP
  std::string user;
  std::string library;
  std::string description;
};

// What Load met; the caller (the application) shows the boxes.
enum class AliasLoad { kOk, kMissing, kBadFormat, kCorrupt };

class CAliasList {
 public:
  void SetPath(const std::string& file, const std::string& directory);
  const std::string& path() const { return path_; }
  // Reads the file into the list (replacing it): kMissing when it cannot
  // be opened (nothing changed), kBadFormat when the format number is not
  // 1001, kCorrupt for a short file or a wrong end marker (the list is
  // then emptied).
  AliasLoad Load();
  // Writes the whole list over the file; false when it cannot be written.
  bool Save() const;
  // Empties the list, writes the empty file and loads it again.
  AliasLoad Recreate();
  void RemoveAll() { entries_.clear(); }
  CAliasEntry* FindByName(const std::string& name);
  // Adds each alias name to the combo box, which sorts them, and keeps the
  // entry at the index its name took in `data` (the box's item data).
  void FillComboBox(platform::forms::ComboBox& box, std::vector<CAliasEntry*>& data) const;
  // Adds one item per entry, in list order at 0, 1, 2 ...: the alias name
  // with image 0, the entry at the item's index in `data` (its item data).
  void FillListControl(platform::forms::ListBox& list, std::vector<CAliasEntry*>& data) const;
  CAliasEntry& Append(CAliasEntry entry);
  void Remove(const CAliasEntry* entry);
  std::list<std::unique_ptr<CAliasEntry>>& entries() { return entries_; }
  const std::list<std::unique_ptr<CAliasEntry>>& entries() const { return entries_; }

  // The file's text for the list, and the list of a file's text.
  std::string Text() const;
  AliasLoad Parse(const std::string& bytes);

 private:
  std::string path_;
  std::list<std::unique_ptr<CAliasEntry>> entries_;
};

}  // namespace voltane
