// The terminal line editor (so far: key definitions; lines are read plainly).
#include "router/lib/command/tio_edit.h"

#include <cstdio>
#include <string>
#include <vector>

#include "router/lib/command/cif_internal.h"
#include "router/lib/command/tio.h"

namespace {

struct KeyDef {
  std::string key;
  std::string text;
  std::string state;
  bool set_mode = false;
  bool terminate = false;
  bool lock = false;
};

std::vector<KeyDef> g_defs;

}  // namespace

extern "C" {

void tio_edit_start(void) {}
void tio_edit_end(void) {}
int tio_edit_active(void) { return 0; }
int tio_edit_read_line(char*, size_t, const char*) { return -1; }
void tio_edit_suspend(void) {}
void tio_edit_resume(void) {}

qbx_status_t tio_add_key_def(const char* key_label, const char* prgm_seq, const char* set_state,
                             const char* if_state, int attributes) {
  KeyDef d;
  d.key = key_label;
  d.text = prgm_seq;
  d.set_mode = set_state && *set_state;
  d.state = d.set_mode ? set_state : (if_state && *if_state ? if_state : "DEFAULT");
  d.terminate = attributes & 1;
  d.lock = (attributes & 4) != 0;
  for (KeyDef& e : g_defs)
    if (e.key == d.key && e.state == d.state && e.set_mode == d.set_mode) {
      e = d;
      return QBX_STS_OK;
    }
  g_defs.push_back(d);
  return QBX_STS_OK;
}

void tio_list_key_defs(const char*, const char* if_state, int, int) {
  std::string state = if_state ? if_state : "DEFAULT";
  cif_terminal_write(("\nstate group : " + state + "\n").c_str());
  for (const KeyDef& d : g_defs) {
    if (d.state != state) continue;
    char label[32];
    std::snprintf(label, sizeof label, "%-12s", d.key.c_str());
    std::string line = std::string(label) + "\"" + d.text + (d.terminate ? "<cr>" : "") + "\"";
    if (d.set_mode) line += " /SET_STATE=" + d.state;
    if (d.lock) line += " /LOCK_STATE";
    cif_terminal_write((line + "\n").c_str());
  }
}

}  // extern "C"
