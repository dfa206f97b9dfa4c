// Terminal capabilities: the escape sequences of the keys from a termcap
// description (the file or the entry text that TERMCAP names), for the
// terminal that TERM names; without one the standard sequences stay.
#include "router/lib/command/tio_termcap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct KeyCap {
  const char* label;
  const char* cap;
  std::string in_force;  // empty: the standard sequence
};

KeyCap g_keys[] = {{"PGUP", "kP", ""},     {"PGDWN", "kN", ""},     {"F1", "k1", ""},       {"F2", "k2", ""},
                   {"F3", "k3", ""},       {"F4", "k4", ""},        {"F5", "k5", ""},       {"F6", "k6", ""},
                   {"F7", "k7", ""},       {"F8", "k8", ""},        {"F9", "k9", ""},       {"F10", "k ", ""},
                   {"F11", "k<", ""},      {"F12", "k>", ""},       {"F13", "k!", ""},      {"F14", "k@", ""},
                   {"F15", "k#", ""},      {"F16", "k$", ""},       {"F17", "k%", ""},      {"F18", "k^", ""},
                   {"F19", "k&", ""},      {"F20", "k*", ""},       {"CRS_LEFT", "kl", ""}, {"CRS_DOWN", "kd", ""},
                   {"CRS_RIGHT", "kr", ""}, {"CRS_UP", "ku", ""}};

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  size_t b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Whether the names of an entry line (before its first ':') include `term`.
bool NamesMatch(const std::string& line, const std::string& term) {
  std::string names = line.substr(0, line.find(':'));
  size_t start = 0;
  while (start <= names.size()) {
    size_t bar = names.find('|', start);
    std::string name = names.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (Trim(name) == term) return true;
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return false;
}

// The entry of `term` in the file, continuation lines joined.
std::string FindEntry(FILE* f, const std::string& term) {
  std::rewind(f);
  char buf[16000];
  bool taking = false;
  std::string entry;
  while (std::fgets(buf, sizeof buf, f)) {
    std::string line = buf;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!taking) {
      if (line.empty() || line[0] == '#' || line[0] == ' ' || line[0] == '\t') continue;
      if (!NamesMatch(Trim(line), term)) continue;
      taking = true;
    }
    std::string t = Trim(line);
    bool more = !t.empty() && t.back() == '\\';
    if (more) t.back() = '\n';
    entry += t;
    if (!more) break;
    if (entry.size() > 16000) break;
  }
  return Trim(entry);
}

// The decoded value of a capability, or empty.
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
  for (KeyCap& k : g_keys) k.in_force.clear();
  std::string term = termtype && *termtype ? termtype : "vt100";
  const char* tc = std::getenv("TERMCAP");
  if (!tc || !*tc) return 0;
  std::string entry;
  FILE* f = std::fopen(tc, "r");
  if (f) {
    entry = FindEntry(f, term);
    // "tc" chains to another entry of the same file.
    for (int hops = 0; hops < 8 && !entry.empty(); ++hops) {
      std::string next = Capability(entry, "tc");
      if (next.empty() || entry.size() > 16000) break;
      std::string more = FindEntry(f, next);
      size_t at = entry.find("tc=");
      entry.erase(at, 3);  // followed once
      entry += ":" + more;
    }
    std::fclose(f);
  } else {
    entry = tc;
  }
  if (entry.empty()) return 0;
  for (KeyCap& k : g_keys) {
    std::string v = Capability(entry, k.cap);
    size_t esc = v.find('\x1b');
    if (esc != std::string::npos) k.in_force = v.substr(esc);
  }
  return 1;
}

const char* tio_termcap_key(const char* sequence) {
  for (const KeyCap& k : g_keys)
    if (!k.in_force.empty() && k.in_force == sequence) return k.label;
  return nullptr;
}

}  // extern "C"
