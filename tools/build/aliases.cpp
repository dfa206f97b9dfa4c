#include "tools/build/aliases.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/base/text.h"
#include "platform/forms/controls.h"

namespace voltane {

namespace {
constexpr const char* kEnd = "[EOF ALIASES.CFG]";
constexpr std::size_t kFieldMax = 258;  // what a 260-byte line buffer keeps

// The reader of the file: numbers skip the white space after them, text
// fields are whole lines.
class Reader {
 public:
  explicit Reader(const std::string& b) : b_(b) {}
  bool Number(long* out) {
    std::size_t p = pos_;
    while (p < b_.size() && (b_[p] == ' ' || b_[p] == '\t')) ++p;
    std::size_t start = p;
    if (p < b_.size() && (b_[p] == '-' || b_[p] == '+')) ++p;
    std::size_t digits = p;
    while (p < b_.size() && std::isdigit(static_cast<unsigned char>(b_[p])) && p - digits < 9) ++p;
    if (p == digits) return false;
    *out = std::stol(b_.substr(start, p - start));
    while (p < b_.size() && std::isspace(static_cast<unsigned char>(b_[p]))) ++p;
    pos_ = p;
    return true;
  }
  // One line without its line end; false at the end of the file.
  bool Line(std::string* out, bool* ended = nullptr) {
    if (pos_ >= b_.size()) return false;
    std::size_t nl = b_.find('\n', pos_);
    std::size_t end = nl == std::string::npos ? b_.size() : nl;
    std::string line = b_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos_ = nl == std::string::npos ? b_.size() : nl + 1;
    if (ended) *ended = nl != std::string::npos;
    if (line.size() > kFieldMax) line.resize(kFieldMax);
    *out = line;
    return true;
  }

 private:
  const std::string& b_;
  std::size_t pos_ = 0;
};
}  // namespace

void CAliasList::SetPath(const std::string& file, const std::string& directory) {
  path_ = directory.empty() ? file : directory + "/" + file;
}

std::string CAliasList::Text() const {
  std::ostringstream out;
  out << 1001 << "\n" << entries_.size() << "\n";
  for (const auto& e : entries_)
    out << e->name << "\n"
        << e->node << "\n"
        << e->user << "\n"
        << e->library << "\n"
        << e->description << "\n"
        << (e->access == 1 ? 1 : 2) << "\n";
  out << kEnd << "\n";
  return out.str();
}

AliasLoad CAliasList::Parse(const std::string& bytes) {
  RemoveAll();
  Reader r(bytes);
  long format = 0, count = 0;
  if (!r.Number(&format) || format != 1001) return AliasLoad::kBadFormat;
  // A count below zero reads no alias; the end marker follows at once.
  if (!r.Number(&count)) return AliasLoad::kCorrupt;
  for (long i = 0; i < count; ++i) {
    auto e = std::make_unique<CAliasEntry>();
    long access = 0;
    if (!r.Line(&e->name) || !r.Line(&e->node) || !r.Line(&e->user) || !r.Line(&e->library) ||
        !r.Line(&e->description) || !r.Number(&access)) {
      RemoveAll();
      return AliasLoad::kCorrupt;
    }
    e->access = access == 1 ? 1 : 0;
    entries_.push_back(std::move(e));
  }
  std::string marker;
  bool ended = false;
  if (!r.Line(&marker, &ended) || marker != kEnd || !ended) {
    RemoveAll();
    return AliasLoad::kCorrupt;
  }
  return AliasLoad::kOk;
}

AliasLoad CAliasList::Recreate() {
  RemoveAll();
  Save();
  return Load();
}

AliasLoad CAliasList::Load() {
  const std::optional<std::string> all = platform::ReadFileBytes(path_);
  if (!all) return AliasLoad::kMissing;
  return Parse(*all);
}

bool CAliasList::Save() const {
  // Written beside and renamed into place: a link at the name is replaced,
  // never written through.
  return platform::WriteFileAtomically(path_, Text());
}

CAliasEntry* CAliasList::FindByName(const std::string& name) {
  for (auto& e : entries_)
    if (e->name == name) return e.get();
  return nullptr;
}

CAliasEntry& CAliasList::Append(CAliasEntry entry) {
  entries_.push_back(std::make_unique<CAliasEntry>(std::move(entry)));
  return *entries_.back();
}

void CAliasList::Remove(const CAliasEntry* entry) {
  entries_.remove_if([entry](const auto& e) { return e.get() == entry; });
}

void CAliasList::FillComboBox(platform::forms::ComboBox& box, std::vector<CAliasEntry*>& data) const {
  for (const auto& e : entries_) {
    box.AddItem(e->name);
    data.insert(data.begin() + box.NewIndex(), e.get());
  }
}

void CAliasList::FillListControl(platform::forms::ListBox& list, std::vector<CAliasEntry*>& data) const {
  for (const auto& e : entries_) {
    list.AddItem(e->name, list.ListCount());
    list.SetItemImage(list.NewIndex(), 0);
    data.insert(data.begin() + list.NewIndex(), e.get());
  }
}

}  // namespace voltane
