// Terminal capabilities: the escape sequences of the keys and of the
// terminal operations from a termcap description (the file or the entry text
// that TERMCAP names), for the terminal that TERM names; without one the
// standard sequences stay. Diagnostic listings of what is in force.
#include "router/lib/command/tio_termcap.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/text.h"
#include "router/lib/command/tio_keys.h"
#include "router/lib/kernel/knl_tio.h"

namespace {

// The key sequences from the description in force, by key code; a key
// table row points at its sequence while there is one.
std::string g_termcap_seq[TIO_KEY_CODES];

void ForgetTermcapKeys() {
  for (int code = 0; code < TIO_KEY_CODES; ++code) {
    g_termcap_seq[code].clear();
    input_seq_table[code].termcap_esc_seq = nullptr;
  }
}

// The sequences in force of the screen functions, from the description;
// the kernel's table points at them while there is one.
std::string g_op_in_force[KNLTIO_OUTPUT_SEQS];

void ForgetTermcapOperations() {
  for (int i = 0; i < KNLTIO_OUTPUT_SEQS; ++i) {
    g_op_in_force[i].clear();
    output_seq[i].termcap_esc_seq = nullptr;
  }
}

// A sequence shown in 25 columns: ESC as <esc>, other control characters
// as <ctrl-X>.
std::string Shown(const std::string& seq) {
  std::string out;
  for (unsigned char c : seq) {
    if (c == 27) out += "<esc>";
    else if (c < 32) out += std::string("<ctrl-") + static_cast<char>(c + 64) + ">";
    else out += static_cast<char>(c);
  }
  if (out.size() < 25) out.resize(25, ' ');
  return out;
}

std::string term_entry;  // the description in force, or empty
std::string Capability(const std::string& entry, const char* name);

// LISTTC: the entry and its capabilities as the token file names them, and
// the key codes, into the current directory.
void WriteListings() {
  std::string names;
  if (platform::ReadRegularFile("termcap.tok", 1u << 20, &names) != platform::ReadFileStatus::kOk) {
    std::fputs("termcap.tok not found in current directory, can't list currently used termcap-entry.\n", stdout);
    return;
  }
  std::string out = term_entry + "\n\n";
  std::istringstream tok(names);
  for (std::string line; std::getline(tok, line);) {
    if (line.size() < 2) continue;
    std::string name = line.substr(0, 2);
    if (term_entry.find(name + "=") == std::string::npos) continue;
    std::string value;
    for (unsigned char c : Capability(term_entry, name.c_str())) {
      char oct[8];
      std::snprintf(oct, sizeof oct, "\\%o", c);
      value += c < '!' || c == 127 ? std::string(oct) : std::string(1, static_cast<char>(c));
    }
    std::string text = name + ": " + value;
    if (value.size() >= 20) text += "\n" + std::string(24, ' ');
    else if (text.size() < 20) text.resize(20, ' ');
    out += text + (line.size() > 3 ? line.substr(3) : "") + "\n";
  }
  // Whole files, each written to a new temporary file renamed into place.
  platform::WriteFileAtomically("tc_str.txt", out);
  std::string codes;
  for (int code = 0; code < 138; ++code) {
    char line[16];
    std::snprintf(line, sizeof line, "%2x : ", code);
    codes += line + std::string(input_seq_table[code].key_label) + "\n";
  }
  platform::WriteFileAtomically("ret_code.txt", codes);
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  size_t b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Whether the names of an entry line (before its first ':') include `term`:
// a name is the text between the bars as it stands, so a blank next to a bar
// belongs to the name.
bool NamesMatch(const std::string& line, const std::string& term) {
  std::string names = line.substr(0, line.find(':'));
  size_t start = 0;
  while (start <= names.size()) {
    size_t bar = names.find('|', start);
    std::string name = names.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (name == term) return true;
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return false;
}

// The lines of the file, without their line ends (a line is read in
// pieces of at most 15,999 characters).
std::vector<std::string> ReadLines(FILE* f) {
  std::vector<std::string> lines;
  char buf[16000];
  while (std::fgets(buf, sizeof buf, f)) {
    std::string line = buf;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The entry of `term` in the lines, continuation lines joined. An entry is
// a line and the lines that continue it (each line before them ends in a
// backslash); its names may run over such a continuation too. A line
// continuing an entry of another terminal is never the start of one.
std::string FindEntry(const std::vector<std::string>& lines, const std::string& term) {
  auto continues = [](const std::string& t) { return !t.empty() && t.back() == '\\'; };
  for (size_t i = 0; i < lines.size();) {
    std::string first = Trim(lines[i]);
    if (first.empty() || first[0] == '#') {
      ++i;
      continue;
    }
    size_t last = i;
    while (last + 1 < lines.size() && continues(Trim(lines[last]))) ++last;
    // The names as one text: each backslash and line end, and the blanks
    // and tabs that follow them, left out.
    std::string names;
    for (size_t k = i; k <= last && names.find(':') == std::string::npos && names.size() <= 16000; ++k) {
      std::string t = Trim(lines[k]);
      if (continues(t)) t.pop_back();
      names += t;
    }
    if (!NamesMatch(names, term)) {
      i = last + 1;
      continue;
    }
    std::string entry;
    for (size_t k = i; k <= last && entry.size() <= 16000; ++k) {
      std::string t = Trim(lines[k]);
      if (continues(t)) t.back() = '\n';
      entry += t;
    }
    return Trim(entry);
  }
  return "";
}

// The decoded value of a capability, or empty.
std::string Capability(const std::string& entry, const char* name);

// The entry of `term` and the entries it chains to: the "tc" of the entry
// added last names the next, which is added after it as written. The text
// is collected in a work area of kWorkArea characters: an entry that does
// not fit ends the chain (and with it a chain that comes round again).
constexpr size_t kWorkArea = 16000;

std::string CollectEntry(FILE* f, const std::string& term) {
  const std::vector<std::string> lines = ReadLines(f);
  std::string entry = FindEntry(lines, term);
  if (entry.size() > kWorkArea) entry.resize(kWorkArea);
  // A terminal's entry is looked up in the file once.
  std::vector<std::pair<std::string, std::string>> found;
  for (std::string last = entry; !last.empty();) {
    const std::string next = Capability(last, "tc");
    if (next.empty()) break;
    const std::string* more = nullptr;
    for (const auto& e : found)
      if (e.first == next) more = &e.second;
    if (!more) {
      found.emplace_back(next, FindEntry(lines, next));
      more = &found.back().second;
    }
    if (more->empty() || entry.size() + 1 + more->size() > kWorkArea) break;
    entry += ":" + *more;
    last = *more;
  }
  return entry;
}

std::string Capability(const std::string& entry, const char* name) {
  std::string key = std::string(name) + "=";
  size_t at = entry.find(key);
  if (at == std::string::npos) return "";
  std::string out;
  for (size_t i = at + key.size(); i < entry.size() && entry[i] != ':' && entry[i] != '\n'; ++i) {
    char c = entry[i];
    if (c == '\\' && i + 1 < entry.size()) {
      char n = entry[++i];
      switch (n) {
        case 'E': case 'e': out += '\x1b'; break;
        case 'a': case 'A': out += '\a'; break;
        case 'b': case 'B': out += '\b'; break;
        case 'f': case 'F': out += '\f'; break;
        case 'n': case 'N': out += '\n'; break;
        case 'r': case 'R': out += '\r'; break;
        case 't': case 'T': out += '\t'; break;
        case 'v': case 'V': out += '\v'; break;
        default:
          if (n >= '0' && n <= '7') {
            int v = n - '0', k = 1;
            while (k < 3 && i + 1 < entry.size() && entry[i + 1] >= '0' && entry[i + 1] <= '7') {
              v = v * 8 + (entry[++i] - '0');
              ++k;
            }
            out += static_cast<char>(v);
          } else {
            out += n;
          }
      }
    } else if (c == '^' && i + 1 < entry.size()) {
      out += static_cast<char>(entry[++i] & 0x1F);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

extern "C" {

int tio_init_termcap(const char* termtype) {
  ForgetTermcapKeys();
  ForgetTermcapOperations();
  term_entry.clear();
  std::string term = termtype && *termtype ? termtype : "vt100";
  const char* tc = std::getenv("TERMCAP");
  if (!tc || !*tc) return 0;
  std::string entry;
  // TERMCAP names a description file or holds the description itself. A
  // file there that is no regular file, or a larger one than any terminal
  // database, gives no description.
  FILE* f = platform::OpenRegularForReading(tc, 8u << 20);
  if (!f && (errno == EISDIR || errno == EINVAL || errno == EFBIG)) return 0;
  if (f) {
    entry = CollectEntry(f, term);
    std::fclose(f);
  } else {
    entry = tc;
  }
  if (entry.empty()) return 0;
  for (input_seq_t& k : input_seq_table) {
    if (!k.termcap_token[0]) continue;
    std::string v = Capability(entry, k.termcap_token);
    size_t esc = v.find('\x1b');
    if (esc == std::string::npos) continue;
    g_termcap_seq[k.ret_code] = v.substr(esc);
    k.termcap_esc_seq = g_termcap_seq[k.ret_code].c_str();
  }
  for (int op = 0; op < KNLTIO_OUTPUT_SEQS; ++op) {
    std::string v = Capability(entry, output_seq[op].termcap_name);
    size_t esc = v.find('\x1b');
    if (esc == std::string::npos) continue;
    v = v.substr(esc);
    for (size_t i; (i = v.find("%i")) != std::string::npos;) v.erase(i, 2);  // arguments are 1-based already
    g_op_in_force[op] = v;
    output_seq[op].termcap_esc_seq = g_op_in_force[op].c_str();
  }
  term_entry = entry;
  if (std::getenv("LISTTC")) WriteListings();
  return 1;
}

const char* tio_termcap_operation(int index) { return knltio__seq_in_force(index); }

void tio_termcap_listing(int which, void (*put)(const char* line)) {
  char line[256];
  if (which == TIO_LIST_OPERATIONS) {
    for (const knltio_output_seq_t& o : output_seq) {
      const char* tc = o.termcap_esc_seq;
      std::snprintf(line, sizeof line, "%s%s%s%s%s\n", tc ? "(termcap)  " : "(standard) ", o.func_description,
                    o.termcap_name, ": ", Shown(tc ? tc : o.std_esc_seq).c_str());
      put(line);
    }
  } else if (which == TIO_LIST_INPUT) {
    for (int code = 1; code <= 48; ++code) {
      const input_seq_t& k = input_seq_table[code];
      const char* tc = k.termcap_esc_seq;
      std::snprintf(line, sizeof line, "%s%-2s%s%-12s%s\n", tc ? "(termcap)  " : "(standard) ", k.termcap_token, ": ",
                    k.key_label, Shown(tc ? tc : k.std_esc_seq).c_str());
      put(line);
    }
  } else {
    for (int i = 0; const alt_esc_seq_t* a = knltio_get_alt_esc_ptr(i); ++i) {
      if (!a->esc_seq) break;
      const input_seq_t& k = input_seq_table[a->esc_seq_code];
      std::snprintf(line, sizeof line, "%s%-2s%s%-12s%s\n", "(alternate) ", k.termcap_token, ": ", k.key_label,
                    Shown(a->esc_seq).c_str());
      put(line);
    }
  }
}

const char* tio_termcap_shown(const char* sequence) {
  static std::string shown;
  shown = Shown(sequence);
  return shown.c_str();
}

const char* tio_termcap_key(const char* sequence) {
  const input_seq_t* k = knltio_find_entry(TIO_FIND_TERMCAP_SEQ, sequence);
  return k ? k->key_label : nullptr;
}

}  // extern "C"
