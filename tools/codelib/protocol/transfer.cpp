// Element expressions resolved into element records, fetched elements landed
// in local files, and local files sent into the library.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/base/nocase.h"
#include "tools/codelib/protocol/localfile.h"
#include "tools/codelib/protocol/session.h"

namespace codelib {

namespace {

// The working files of fetches are "tmp.tmp.<random>.part", each made anew
// and exclusively in the current directory: two clients working in one
// folder, or an element that is itself named "tmp.tmp", never share one.
constexpr const char* kTempFile = "tmp.tmp";

// A local file by its name in the current directory, found without regard
// to case as the system names files.
std::string LocalPath(const std::string& name) {
  if (auto found = platform::FindPathNoCase(name)) return found->string();
  return name;
}

// A local file to be sent: any regular file, whatever its size (it goes in
// packets); a pipe, a device or a folder named instead is refused.
std::FILE* OpenSentFile(const std::string& name) {
  return platform::OpenRegularForReading(LocalPath(name).c_str(), std::numeric_limits<std::size_t>::max());
}

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// "%" stands for one character in the library's element expressions; a
// local file search knows only "*" and "?", as the file system's own does
// (LocalNameMatches below).
enum class Wildcards { kElements, kLocalFiles };

bool ElementWildcardMatches(std::string_view pattern, std::string_view name) {
  // Iterative wildcard match with one back-track point for the last "*".
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    bool leadingDot = n == 0 && name[0] == '.';
    if (p < pattern.size() && pattern[p] == '*' && !leadingDot) {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == '%') && !leadingDot) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] != '*' && Fold(pattern[p]) == Fold(name[n])) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// A local file's name against a pattern as the file system's own search
// reads it: a "?" at a dot of the name or at its end stands for nothing
// ("A?.C" finds "A.C"), a "*" before a dot never runs past the name's last
// dot ("*." does not find "X.C") while any other "*" may ("**." finds
// "A.B"), and past the end of the name a dot followed by "?", "*" or the
// pattern's end stands for nothing ("*.???" finds "MAKEFILE", "A.B.*" finds
// "A.B"). Neither wildcard stands for a leading dot. The match runs over
// the name from its end, one column of pattern positions at a time, so its
// cost is the pattern's length times the name's (a file name is short) and
// its memory the pattern's length.
bool LocalNameMatches(std::string_view pattern, std::string_view name) {
  const std::size_t P = pattern.size(), N = name.size();
  const std::size_t lastDot = name.rfind('.');
  // matched[p]: pattern from p matches the name from the current column;
  // starred[p]: the "*" at p followed by the rest matches the name from the
  // current column or from a later one the star may reach.
  std::vector<char> matched(P + 1), starred(P + 1), nextMatched(P + 1), nextStarred(P + 1);
  for (std::size_t n = N + 1; n-- > 0;) {
    const bool atEnd = n == N;
    const bool leadingDot = n == 0 && N > 0 && name[0] == '.';
    matched[P] = atEnd;
    starred[P] = 0;
    for (std::size_t p = P; p-- > 0;) {
      const char c = pattern[p];
      bool m = false, s = false;
      if (c == '*') {
        // The star takes the name's character at n too, unless it stops at
        // the last dot because a dot follows it.
        const bool dotFollows = p + 1 < P && pattern[p + 1] == '.';
        const bool mayTake = !atEnd && (!dotFollows || lastDot == std::string_view::npos || n + 1 <= lastDot);
        s = matched[p + 1] || (mayTake && nextStarred[p]);
        m = !leadingDot && s;
      } else if (atEnd) {
        m = (c == '?' || (c == '.' && (p + 1 == P || pattern[p + 1] == '?' || pattern[p + 1] == '*'))) &&
            matched[p + 1];
      } else if (c == '?' && !leadingDot) {
        m = name[n] == '.' ? matched[p + 1] : nextMatched[p + 1];
      } else {
        m = Fold(c) == Fold(name[n]) && nextMatched[p + 1];
      }
      matched[p] = m;
      starred[p] = s;
    }
    matched.swap(nextMatched);
    starred.swap(nextStarred);
  }
  return nextMatched[0] != 0;
}

// A name against one wildcard pattern, without regard to case: "*" and "?"
// (or "%" in an element expression) stand for any characters and one
// character, though never for a leading dot, and a pattern ending in ".*"
// also names the files that have no extension at all ("*.*" is every file,
// "MAKEFILE" too). A local file search's own rules already name the files
// without an extension ("*." and "*.*" find "MAKEFILE"; "*.." does not).
bool PatternMatches(std::string_view pattern, std::string_view name, Wildcards kind = Wildcards::kElements) {
  if (kind == Wildcards::kLocalFiles) return LocalNameMatches(pattern, name);
  if (ElementWildcardMatches(pattern, name)) return true;
  if (name.find('.') != std::string_view::npos) return false;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
    return ElementWildcardMatches(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

// After a fetched file took the name `local`, an older file of that name
// spelt in other case goes too, so that the folder holds the name once, as
// the system names files without regard to case. Only a regular file or a
// link is removed; a folder or anything else is left as it is.
void RemoveCaseVariants(const std::string& local) {
  std::string dir = ".";
  std::string leaf = local;
  if (std::size_t slash = local.rfind('/'); slash != std::string::npos) {
    dir = slash == 0 ? "/" : local.substr(0, slash);
    leaf = local.substr(slash + 1);
  }
  struct stat mine {};
  if (::lstat(local.c_str(), &mine) != 0) return;
  std::vector<std::string> variants;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string other = e->d_name;
      if (other != leaf && platform::EqualsNoCase(other, leaf)) variants.push_back(dir + "/" + other);
    }
    ::closedir(d);
  }
  for (const std::string& path : variants) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) continue;
    if (st.st_dev == mine.st_dev && st.st_ino == mine.st_ino) continue;  // the fetched file itself
    ::unlink(path.c_str());
  }
}

}  // namespace

bool ElementMatches(const std::string& expression, const std::string& name) {
  if (name.empty()) return false;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = expression.find(',', start);
    std::string_view pattern(expression.data() + start,
                             (comma == std::string::npos ? expression.size() : comma) - start);
    while (!pattern.empty() && (pattern.front() == ' ' || pattern.front() == '\t')) pattern.remove_prefix(1);
    while (!pattern.empty() && (pattern.back() == ' ' || pattern.back() == '\t')) pattern.remove_suffix(1);
    if (!pattern.empty() && PatternMatches(pattern, name)) return true;
    if (comma == std::string::npos) return false;
    start = comma + 1;
  }
}

namespace {
constexpr std::size_t kMaxLocalName = 255;
}  // namespace

int CLibrarySession::FitsPcFileSystem(const std::string& name) {
  // A name chosen by the server becomes a file of the current directory: it
  // must name one file there and nothing beyond it.
  if (name.empty() || name == "." || name == "..") return 0;
  if (name.size() > kMaxLocalName) return 0;  // longer than a file name may be
  if (name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) return 0;
  // Nor may it hold control characters (a line break, a tab, an escape
  // sequence), which would reach every listing of the folder.
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7f) return 0;
    if (c == 0xc2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(name[i + 1]) <= 0x9f)
      return 0;  // a C1 control in UTF-8
  }
  return 1;
}

std::string CLibrarySession::MakeShortName(const std::string& name) {
  std::string ext;
  std::size_t lastDot = name.rfind('.');
  if (lastDot != std::string::npos) ext = name.substr(lastDot, 4);
  std::string base = name.substr(0, name.find('.'));
  if (base.size() > 8) base = base.substr(0, 4) + base.substr(base.size() - 4);
  return base + ext;
}

int CLibrarySession::ResolveElements(const std::string& element, const std::string& generation, CItemList* records) {
  CItemList request(kListItems);
  std::vector<ItemSpec> items{TextItem(kTagElement, element)};
  if (!generation.empty()) items.push_back(TextItem(kTagClass, generation));
  if (!BuildRequest(&request, items)) return 0;
  int result = Transact(31, &request, records, 3);
  // The names become local file names (fetch, reserve) or name the local
  // files sent (replace): only those the user's expression asked for are
  // taken.
  records->First();
  while (records->Current() != nullptr) {
    auto* rec = static_cast<ResultRecord*>(records->Current());
    if (ElementMatches(element, rec->name)) {
      records->Next();
      continue;
    }
    Message("%KRL-E-NOMATCH, element " + rec->name + " does not match " + element);
    result = 0;
    ResultRecord* next = rec->Next();
    records->RemoveCurrent();
    records->First();
    while (records->Current() != nullptr && records->Current() != next) records->Next();
  }
  return result;
}

int CLibrarySession::GetFile(int code, CItemList* records, const std::string& comment, const char* renameTo,
                             int noLocalCopy) {
  int result = 1;
  for (ListNode* n = records->head(); n != nullptr; n = n->next) {
    auto* rec = static_cast<ResultRecord*>(n);
    std::string local = renameTo != nullptr ? renameTo : rec->name;
    // A name the server chose must name a file of the current directory; the
    // user's own rename target is taken as given.
    if (!noLocalCopy && renameTo == nullptr && !FitsPcFileSystem(local)) {
      app_->SetBusy(false);
      std::string suggested = MakeShortName(local);
      std::optional<std::string> chosen = app_->AskLocalFileName(local, suggested);
      app_->SetBusy(true);
      std::string name = chosen.value_or(suggested);
      if (!FitsPcFileSystem(name)) {
        // The element is left on the server; the other elements are fetched.
        Message("%KRL-E-NOFETCH, Element " + rec->name + " has no valid local file name");
        result = 0;
        continue;
      }
      local = name;
    }
    if (!noLocalCopy && app_->IsClientFile(local)) {
      // The element is left on the server; the other elements are fetched.
      Message("%KRL-E-NOFETCH, Element " + rec->name + " would replace the client's own file " + local);
      result = 0;
      continue;
    }
    fetch_name_ = local;
    if (!noLocalCopy && !fetch_file_.CreateBeside(kTempFile, 0600)) {
      app_->SetBusy(false);
      app_->MessageBox("Error opening file TMP.TMP for writing.", "GetFile()", kMbOk | kMbIconExclamation);
      return 0;
    }
    auto dropTemp = [&]() { fetch_file_.Discard(); };
    CItemList request(kListItems);
    CItemList reply(0);
    if (!BuildRequest(&request, {TextItem(kTagElement, rec->name), TextItem(kTagGeneration, rec->generation),
                                 TextItem(kTagComment, comment),
                                 NumberItem(kTagNoLocalCopy, static_cast<std::uint32_t>(noLocalCopy), 4),
                                 NumberItem(kTagFormat, static_cast<std::uint16_t>(rec->format)),
                                 NumberItem(kTagZero, 0, 4)})) {
      dropTemp();
      return 0;
    }
    int closing = -1;
    Transact(code, &request, &reply, 3, &closing);
    if (closing != 2) {
      dropTemp();
      continue;
    }
    CItemList none(kListItems);
    BuildRequest(&none, {});
    for (;;) {
      reply.Clear();
      int r = Transact(3, &none, &reply, 3, &closing);
      if (r == 1 && closing == 2) continue;
      if (r == 1 && closing == 0) break;
      reply.Clear();
      Transact(5, &none, &reply, 3);
      dropTemp();
      return 0;
    }
    if (fetch_file_.is_open()) {
      // The element replaces the local file only once it arrived whole; the
      // rename replaces an existing file in one step.
      // A name the local file system refuses is told for its element; the
      // other elements are fetched.
      if (!fetch_file_.Commit(local)) {
        Message("%KRL-E-NOFETCH, Element " + rec->name + " cannot be written to " + local + ": " +
                std::strerror(errno));
        result = 0;
      } else {
        RemoveCaseVariants(local);
      }
    }
  }
  return result;
}

int CLibrarySession::SendFile(int code, CItemList* records, const std::string& comment, const char* localFile,
                              int keepReserved, int reservationId, int wildcard) {
  int result = 1;
  int counted = 0;
  for (ListNode* n = records->head(); n != nullptr; n = n->next) {
    auto* rec = static_cast<ResultRecord*>(n);
    if (code == 15 && rec->reserved == 0) {
      if (!wildcard) {
        char line[600];
        std::snprintf(line, sizeof line, "%%KRL-E-NOREPLACE, error replacing %s", rec->name.c_str());
        Message(line);
        std::snprintf(line, sizeof line, "%%KRL-E-NOTRESBYOU, element %s is not reserved by you", rec->name.c_str());
        Message(line);
        result = 0;
      }
      continue;
    }
    if (localFile == nullptr && !FitsPcFileSystem(rec->name)) {
      // The server's name would read a file outside the current directory.
      Message("%KRL-E-NOREPLACE, error replacing " + rec->name);
      result = 0;
      continue;
    }
    ++counted;
    CItemList request(kListItems);
    CItemList reply(0);
    int closing = -1;
    if (!BuildRequest(&request, {NumberItem(kTagFormat, static_cast<std::uint16_t>(rec->format))}) ||
        !Transact(33, &request, &reply, 3, &closing))
      return 0;
    std::string file = localFile != nullptr ? localFile : rec->name;
    int sent = rec->format != 0 ? sendbinfile(file) : sendtextfile(file);
    if (!sent) {
      app_->SetBusy(false);
      app_->MessageBox("Failure sending file to YLZ.", "SendFile", kMbOk | kMbIconExclamation);
      return 0;
    }
    std::vector<ItemSpec> items{TextItem(kTagElement, rec->name), TextItem(kTagGeneration, rec->generation),
                                TextItem(kTagComment, comment),
                                NumberItem(kTagKeepReserved, static_cast<std::uint32_t>(keepReserved), 4),
                                NumberItem(kTagFormat, static_cast<std::uint16_t>(rec->format))};
    if (reservationId != 0)
      items.push_back(NumberItem(kTagReservationId, static_cast<std::uint32_t>(reservationId)));
    reply.Clear();
    if (!BuildRequest(&request, items) || !Transact(code, &request, &reply, 3, &closing)) return 0;
  }
  if (code == 15 && counted == 0) {
    Message("%KRL-W-REPLACEMENTS, 0 elements replaced");
    result = 0;
  }
  return result;
}

int CLibrarySession::SendBlock(int count) {
  PacketHeader{send_area_}.set_length(static_cast<std::uint16_t>(count));
  if (sendRecord(send_area_, kHeaderSize + count) != 1) {
    app_->SetBusy(false);
    app_->MessageBox("Can't send data!", "KRL Client Communication", kMbOk);
    return 0;
  }
  CItemList reply(0);
  return Transact(-1, nullptr, &reply, 0);
}

int CLibrarySession::sendbinfile(const std::string& path) {
  std::FILE* f = OpenSentFile(path);
  if (f == nullptr) {
    app_->SetBusy(false);
    app_->MessageBox("Error opening file " + path + " for reading", "sendbinfile", kMbOk | kMbIconExclamation);
    return 0;
  }
  InitHeader(send_area_, 34);
  PacketHeader{send_area_}.set_format(2);
  for (;;) {
    const std::size_t n = std::fread(send_area_ + kHeaderSize, 1, kPacketDataMax, f);
    if (n == 0 && std::ferror(f)) {
      app_->SetBusy(false);
      app_->MessageBox("Error reading file!", "Error", kMbOk);
      std::fclose(f);
      return 0;
    }
    if (n == 0) break;
    if (!SendBlock(static_cast<int>(n))) {
      std::fclose(f);
      return 0;
    }
  }
  std::fclose(f);
  return 1;
}

int CLibrarySession::sendtextfile(const std::string& path) {
  std::FILE* f = OpenSentFile(path);
  if (f == nullptr) {
    app_->SetBusy(false);
    app_->MessageBox("Error opening file " + path + " for reading", "Send Text File", kMbOk | kMbIconExclamation);
    return 0;
  }
  InitHeader(send_area_, 34);
  PacketHeader{send_area_}.set_format(2);
  int used = 0;
  bool anyLine = false;
  char line[1024];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    std::size_t len = std::strlen(line);
    // Local text files may end their lines with CR LF or LF; the wire has
    // CR LF. A full buffer can end between a CR and its LF: the pair is
    // still one line end.
    if (len > 0 && line[len - 1] == '\n') {
      --len;
      if (len > 0 && line[len - 1] == '\r') --len;
    } else if (len > 0 && line[len - 1] == '\r') {
      int next = std::getc(f);
      if (next == '\n') {
        --len;
      } else if (next != EOF) {
        std::ungetc(next, f);
      }
    }
    anyLine = true;
    if (used + static_cast<int>(len) + 2 > kPacketDataMax && used > 0) {
      if (!SendBlock(used)) {
        std::fclose(f);
        return 0;
      }
      InitHeader(send_area_, 34);
      PacketHeader{send_area_}.set_format(2);
      used = 0;
    }
    std::memcpy(send_area_ + kHeaderSize + used, line, len);
    used += static_cast<int>(len);
    send_area_[kHeaderSize + used++] = '\r';
    send_area_[kHeaderSize + used++] = '\n';
  }
  if (std::ferror(f)) {
    app_->SetBusy(false);
    app_->MessageBox("Error reading file!", "Error", kMbOk);
    std::fclose(f);
    return 0;
  }
  std::fclose(f);
  if (anyLine && used > 0) return SendBlock(used);
  return 1;
}

int CLibrarySession::GetFilesList(const std::string& patterns, int binary, CItemList* records) {
  std::vector<std::string> list;
  std::size_t start = 0;
  while (start <= patterns.size()) {
    std::size_t comma = patterns.find(',', start);
    std::string token = patterns.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!token.empty()) list.push_back(token);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (list.empty()) list.push_back(patterns);

  std::vector<std::string> entries;
  if (DIR* d = ::opendir(".")) {
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") entries.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(entries.begin(), entries.end());

  int result = 1;
  for (const std::string& pattern : list) {
    bool found = false;
    for (const std::string& name : entries) {
      if (!PatternMatches(pattern, name, Wildcards::kLocalFiles)) continue;
      found = true;
      if (!records->AddRecord(0, name.c_str(), nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, 0,
                              static_cast<std::int16_t>(binary))) {
        app_->SetBusy(false);
        app_->MessageBox("Error adding a node to the linked list.", "GetFilesList()",
                         kMbOk | kMbIconExclamation | kMbSystemModal);
        return 0;
      }
    }
    if (!found) {
      Message("%DOS-E-FNF, Unable to find file(s) " + pattern);
      result = 0;
    }
  }
  if (!result) Message(records->count() == 0 ? "-DOS-E-FNF, No files found" : "-DOS-E-FNF, Some files not found");
  return result;
}

}  // namespace codelib
