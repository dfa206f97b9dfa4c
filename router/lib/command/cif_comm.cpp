// The command loop: command levels (the terminal or standard input, command
// files), continuation lines, symbols, and the command program's own
// commands.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_help.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_table.h"
#include "router/lib/command/tio.h"
#include "router/lib/command/tio_screen.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/knl_tio.h"

namespace {

// A command level reads the current input level of the terminal layer,
// which holds whether it ends (exit_requested) and echoes its lines
// (verify); this keeps what the command loop adds to it.
struct Level {
  std::string resultant_filespec;
  std::string prompt;
  cif_line_filter_t filter = nullptr;  // set while a monitor definition file is read
  int line_number = 0;                 // lines read from the file
};

std::vector<Level> g_levels;
std::string g_prompt = "QBX> ";
bool g_lu_first_call = false;  // banner written
bool g_more_to_come = false;
bool g_continuation_mode = false;
bool g_line_too_long = false;
// Set when a level ended on a refusal: a line too long, or a command
// nested too deep (a command file that calls itself). Every enclosing level
// then ends on it too, with CMDTOOLON as the status.
bool g_level_refused = false;

Level& CurLevel() { return g_levels.back(); }

// The input level the command loop reads now.
_redir_info_* Input() {
  if (!g_TIO_inited) tio_init_term(1);
  return g_TIO_curr_redir;
}

bool ExitRequested() { return Input() && Input()->exit_requested; }

void RequestExit() {
  if (_redir_info_* in = Input()) in->exit_requested = 1;
}

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Parser messages: printable ones are written, anything else is refused.
void ExecCbErrorRoutine(const char* text) {
  if (cifutil_check_if_printable(text) == QBX_STS_OK) {
    cif_write(text);
    write_new_line();
    // While a monitor definition file is read: where in it.
    for (auto it = g_levels.rbegin(); g_cifmoni_compile_mode && it != g_levels.rend(); ++it)
      if (it->filter && !it->resultant_filespec.empty()) {
        char where[400];
        std::snprintf(where, sizeof where, "see command ending in line %d in file %.300s", it->line_number,
                      it->resultant_filespec.c_str());
        cif_write(where);
        write_new_line();
        break;
      }
  } else {
    cif_error_message(QBX_STS_NONPRINTBLE, -1);
  }
}

// Appends `add` to command_line; false when it does not fit.
bool AppendCommandLine(const std::string& add) {
  size_t len = std::strlen(command_line);
  if (len + add.size() >= sizeof command_line) return false;
  std::memcpy(command_line + len, add.c_str(), add.size() + 1);
  return true;
}

// Reads one line into `out`; 1 with a line, -1 at the end of the input.
int InputRoutineEntry(std::string* out, const std::string& prompt_in) {
  if (!g_lu_first_call && !g_its_a_one_liner) {
    g_lu_first_call = true;
    cif_terminal_write(env_get_copyright_string());
    cif_terminal_write("\n");
  }
  std::string prompt = prompt_in;
  while (!prompt.empty() && (prompt[0] == '\r' || prompt[0] == '\n')) prompt.erase(0, 1);
  char buf[1024];
  int r = tio_read_composed_line(buf, sizeof buf, prompt.c_str());
  if (r == TIO_LINE_TOO_LONG) {
    g_line_too_long = true;
    set_error_code(QBX_STS_CMDTOOLON);
    cif_error_message(QBX_STS_CMDTOOLON, -1);
    return -1;
  }
  if (r != 1) return -1;
  // A command longer than it may be is refused and ends the level: the
  // command being assembled is dropped.
  auto refuse_too_long = [] {
    g_line_too_long = true;
    set_error_code(QBX_STS_CMDTOOLON);
    cif_error_message(QBX_STS_CMDTOOLON, -1);
    command_line[0] = '\0';
    g_continuation_mode = false;
    g_more_to_come = false;
    return -1;
  };
  std::string line = Trim(buf);
  char subst[1024];
  bool fits = true;
  substitute_symbols(subst, line.c_str(), &fits);
  // A line that symbols make longer than a line may be.
  if (!fits) return refuse_too_long();
  line = subst;
  if (Input() && Input()->verify) {
    tio_write_err(line.c_str());
    tio_write_err("\n");
  }
  // Continuation lines together longer than a command may be.
  if (!AppendCommandLine(line)) return refuse_too_long();
  size_t len = std::strlen(command_line);
  if (len > 0) {
    if (len > 1 && command_line[len - 1] == '-') {
      command_line[len - 1] = '\0';
      g_more_to_come = true;
      g_continuation_mode = true;
    } else {
      g_more_to_come = false;
      g_continuation_mode = false;
      AppendCommandLine(" ");
    }
  }
  *out = line;
  return 1;
}

}  // namespace

// Set while the command of the program's arguments runs.
int g_running_initial_command = 0;

namespace {

// One command level: the current input (empty name) or a command file.
void ProcessCmdFile(const char* filespec, const char* prompt, int verify, const char* initial_command,
                    cif_line_filter_t filter = nullptr) {
  Level lvl;
  lvl.prompt = prompt ? prompt : "";
  // A command file echoes its lines when asked to, or when the level it is
  // read from does.
  const int echo = verify || (Input() && Input()->verify) ? 1 : 0;
  lvl.filter = filter ? filter : (!g_levels.empty() ? g_levels.back().filter : nullptr);
  g_levels.push_back(lvl);
  g_level_refused = false;
  // A level starts well: a refusal that ended the level before it (the
  // initialisation file's) does not end this one.
  set_error_code(QBX_STS_OK);
  bool opened = true;
  if (filespec && *filespec) {
    std::string name = filespec;
    size_t bracket = name.rfind(']');
    size_t dot = name.rfind('.');
    bool has_type = dot != std::string::npos && (bracket == std::string::npos || dot > bracket);
    bool standard = Upper(name).rfind("SYS$", 0) == 0;
    if (!has_type && !standard) name += ".com";
    CurLevel().resultant_filespec = name;
    // The level it is read from keeps its prompt.
    const std::string outer_prompt = g_levels.size() > 1 ? g_levels[g_levels.size() - 2].prompt : g_prompt;
    if (!tio_push_input_file(name.c_str(), echo, outer_prompt.c_str())) {
      cif_error_message(QBX_STS_ERRACCFIL, name.c_str(), -1);
      opened = false;
    }
  }
  if (opened) {
    std::string initial = initial_command ? initial_command : "";
    bool hyphenated = false;
    if (!initial.empty() && initial.back() == '-') {
      initial.pop_back();
      hyphenated = true;
      g_continuation_mode = true;
      g_lu_first_call = true;
    } else if (!initial.empty()) {
      // The level reads nothing: it ends after the command (which may
      // itself read answers from the operator).
      g_running_initial_command = 1;
      cifcommand_process_one_command(initial.c_str());
      g_running_initial_command = 0;
      RequestExit();
    }
    size_t depth = g_levels.size();
    while (!ExitRequested()) {
      command_line[0] = '\0';
      if (hyphenated) AppendCommandLine(initial);
      g_more_to_come = hyphenated;
      bool got = true;
      do {
        std::string line;
        std::string p = g_continuation_mode ? std::string("_") + prompt : std::string(prompt);
        ++CurLevel().line_number;
        if (InputRoutineEntry(&line, p) != 1) {
          got = false;
          break;
        }
      } while (g_more_to_come);
      g_continuation_mode = false;
      // A line too long was refused with its message: the level ends there,
      // at the terminal as in a file, and CMDTOOLON stays its status.
      if (g_line_too_long) {
        g_line_too_long = false;
        g_level_refused = true;
        RequestExit();
        break;
      }
      if (!got) {
        RequestExit();
        break;
      }
      std::string cmd = command_line;
      qbx_status_t sts;
      if (CurLevel().filter) {
        sts = CurLevel().filter(cmd.c_str());
      } else {
        if (!cmd.empty() && cmd[0] == '!') cmd.clear();
        sts = cifcommand_process_one_command(cmd.c_str());
      }
      if (g_levels.size() != depth) break;
      // A command file that ended on a refusal, or a command refused as
      // nested too deep, ends this level at once: each enclosing level then
      // ends on the same status instead of reading on, the input's own too.
      if (g_level_refused) {
        RequestExit();
        break;
      }
      // A line that cannot be printed ends the level; a monitor definition
      // file (read through its filter) keeps NONPRINTBLE for its reader.
      if (sts == QBX_STS_NONPRINTBLE) {
        if (!CurLevel().filter) set_error_code(QBX_STS_OK);
        break;
      }
      if (hyphenated) break;
      if (tio_get_ctrl_z_exit()) break;
    }
    if (filespec && *filespec) tio_pop_input_file();
  }
  g_levels.pop_back();
}

}  // namespace

extern "C" {

char command_line[1024] = "";

int translate_logical(char* r_translate_logical, const char* log_name, const char*) {
  r_translate_logical[0] = '\0';
  if (!log_name || !*log_name) return 0;
  const char* v = std::getenv(Upper(log_name).c_str());
  if (!v || !*v) return 0;
  std::snprintf(r_translate_logical, 256, "%.255s", v);
  return 1;
}

char* substitute_symbols(char* r_substitute_symbols, const char* line, bool* fits) {
  ERR_TRACE_FROM(env_sbs_cif, "cif_str.c", "before %.480s", line);
  std::string out;
  enum { OUTSIDE, QUOTED, SYMBOL } state = OUTSIDE;
  std::string name;
  if (fits) *fits = true;
  auto put = [&](const std::string& s) {
    for (char c : s) {
      if (out.size() < 1023) {
        out += c;
      } else if (fits) {
        *fits = false;
      }
    }
  };
  auto end_symbol = [&](char ending, bool at_end) {
    char value[256];
    // A name longer than a symbol's may be is no symbol's name: it stays as
    // typed.
    if (name.size() <= 255 && translate_logical(value, name.c_str(), "LNM$FILE_DEV")) {
      put(value);
      if (!at_end && ending != '\'') put(std::string(1, ending));
    } else {
      put("'" + name);
      if (!at_end) put(std::string(1, ending));
    }
    name.clear();
    state = OUTSIDE;
  };
  for (const char* p = line; *p; ++p) {
    char c = *p;
    if (state == OUTSIDE) {
      if (c == '"') {
        put("\"");
        state = QUOTED;
      } else if (c == '\'') {
        state = SYMBOL;
      } else {
        put(std::string(1, c));
      }
    } else if (state == QUOTED) {
      put(std::string(1, c));
      if (c == '"') state = OUTSIDE;
    } else {
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '_') {
        name += c;
      } else {
        end_symbol(c, false);
      }
    }
  }
  if (state == SYMBOL) end_symbol('\0', true);
  std::snprintf(r_substitute_symbols, 1024, "%s", out.c_str());
  ERR_TRACE_FROM(env_sbs_cif, "cif_str.c", "after %.480s", r_substitute_symbols);
  return r_substitute_symbols;
}

qbx_status_t cifcommand_process_one_command(const char* raw_command) {
  std::string cmd = Trim(raw_command ? raw_command : "");
  if (!cmd.empty() && cmd[0] == '@') cmd = "EXECUTE " + cmd.substr(1);
  if (Upper(cmd).rfind("SYS$", 0) == 0) cmd = Upper(cmd).substr(3);
  if (!cmd.empty()) {
    set_error_code(QBX_STS_OK);
    ERR_TRACE_FROM(env_sbs_cif, "cif_comm.c", "parsing:%s", cmd.c_str());
    std::vector<char> buf(cmd.begin(), cmd.end());
    buf.push_back('\0');
    const bool too_deep = cdu_nested_parses() >= CDU_MAX_NESTED_PARSES;
    qbx_status_t sts = cdu_parse_and_dispatch(buf.data(), nullptr, g_prompt.c_str(), nullptr, ExecCbErrorRoutine,
                                              *cif_init_cdu_table());
    if (too_deep && sts == QBX_STS_CMDTOOLON) g_level_refused = true;
    if (sts == QBX_STS_NONPRINTBLE) return sts;
    if (QBX_STATUS_FAILED(sts) && !was_there_an_error()) set_error_code(sts);
  }
  return get_error_code();
}

qbx_status_t cifcommand_execute_qbx_cmds(unsigned, const char* prompt_string, const char* initialization_lognam,
                                         const char* initial_command) {
  set_error_code(QBX_STS_OK);
  g_prompt = prompt_string ? prompt_string : "";
  std::string init = Upper(initial_command ? initial_command : "");
  int type = init.empty() || init.rfind("MON", 0) == 0 ? 2
             : init.rfind("BECO", 0) == 0             ? 0
             : init.find("/OUT") != std::string::npos ? 2
                                                      : 1;
  int rows = 0, cols = 0;
  if (!tio_init_tio(&cols, &rows, win_resiz_ast, input_ast, type))
    knl_die(err_qbx_message_text(QBX_STS_TIOSYS_FAILURE), "cif_comm.c", __LINE__);
  if (type != 0 && (rows == 0 || cols == 0)) {
    cif_error_message(QBX_STS_TIO_BADROWCOL, rows, cols, -1);
    knl_exit(QBX_STS_TIO_BADROWCOL, "cifcomm__is_terminal_OK");
  }
  char value[256];
  if (cif_am_i_qbx() && translate_logical(value, initialization_lognam, "LNM$FILE_DEV"))
    ProcessCmdFile(value, g_prompt.c_str(), 0, "");
  ProcessCmdFile("", g_prompt.c_str(), 0, initial_command);
  tio_end_tio(type);
  return get_error_code();
}

qbx_status_t cifcommand_exit(void) {
  set_error_code(QBX_STS_OK);
  if (!g_levels.empty()) RequestExit();
  return QBX_STS_OK;
}

qbx_status_t cifcommand_help(void) {
  set_error_code(QBX_STS_OK);
  std::string topic = command_line;
  size_t blank = topic.find(' ');
  topic = blank == std::string::npos ? "" : topic.substr(blank + 1);
  while (!topic.empty() && std::isspace(static_cast<unsigned char>(topic.back()))) topic.pop_back();
  while (!topic.empty() && std::isspace(static_cast<unsigned char>(topic.front()))) topic.erase(0, 1);
  if (!topic.empty() && topic.front() == '"') {
    topic.erase(0, 1);
    if (!topic.empty() && topic.back() == '"') topic.pop_back();
  }
  int rows = 24, cols = 80;
  tio_get_size(&rows, &cols);
  qbx_status_t sts = cifhelp_help(topic.c_str(), rows - 6, cols);
  if (sts == QBX_STS_HLPNOTFND || sts == QBX_STS_HLBNCPTBL) cif_error_message(sts, cifhelp_library_name(), -1);
  set_error_code(QBX_STS_OK);
  return QBX_STS_OK;
}

qbx_status_t cifcommand_spawn(void) {
  char command[CDU_VALBUF_SIZE] = "";
  char output[CDU_VALBUF_SIZE] = "";
  cdu_get_value("KWS_COMMAND", command);
  // The interpreter's line holds no more; a cut command line could do
  // something else than the one the operator typed.
  if (std::strlen(command) > KNL_EXEC_SHELL_LINE_MAX) {
    cif_error_message(QBX_STS_CMDTOOLON, -1);
    return QBX_STS_OK;
  }
  if (cli_present("OUTPUT")) cdu_get_value("OUTPUT", output);
  return tio_spawn(command, output);
}

qbx_status_t cifcommand_attach(void) {
  char name[CDU_VALBUF_SIZE];
  cdu_get_value("PROCESS_NAME", name);
  return QBX_STS_OK;
}

qbx_status_t cifcommand_wait(void) {
  if (cif_state == CIF_CLIENT) {
    // What the terminal shows is kept on the virtual screen too.
    const char* answer = knltio_wait(nullptr);
    tio_vscreen_feed(answer, std::strlen(answer));
  } else {
    knltio_wait(cifcomserv_send_text_reply);
  }
  return QBX_STS_OK;
}

qbx_status_t cifcommand_debug(void) {
  if (cifutil_developer()) knlproc_debug();
  cif_error_message(QBX_STS_CMDRESDEV, -1);
  return QBX_STS_OK;
}

qbx_status_t cifcommand_define_key(void) {
  int flags = 0;
  if (cli_present("TERMINATE")) flags |= 1;
  if (cli_present("LOCK_STATE")) flags |= 4;
  char key[CDU_VALBUF_SIZE], equiv[CDU_VALBUF_SIZE], if_state[CDU_VALBUF_SIZE] = "", set_state[CDU_VALBUF_SIZE] = "";
  cdu_get_value("KEY_NAME", key);
  cdu_get_value("EQUIVALENCE_STRING", equiv);
  if (cli_present("IF_STATE")) cdu_get_value("IF_STATE", if_state);
  std::string ifs = Upper(if_state);
  if (ifs.empty()) ifs = "DEFAULT";
  if (cli_present("SET_STATE")) cdu_get_value("SET_STATE", set_state);
  std::string sets = Upper(set_state);
  std::string k = Upper(key);
  if (tio_add_key_def(k.c_str(), equiv, sets.c_str(), ifs.c_str(), flags) == QBX_STS_OK && cli_present("LOG")) {
    std::string line = ifs + " " + k + " defined as \"" + equiv + "\"\n";
    cif_terminal_write(line.c_str());
  }
  set_error_code(QBX_STS_OK);
  return QBX_STS_OK;
}

qbx_status_t cifcommand_show_key(void) {
  int full = cli_present("FULL");
  char if_state[CDU_VALBUF_SIZE] = "", key[CDU_VALBUF_SIZE] = "";
  if (cli_present("IF_STATE")) cdu_get_value("IF_STATE", if_state);
  std::string ifs = Upper(if_state);
  if (ifs.empty()) ifs = "DEFAULT";
  int all = cli_present("ALL");
  if (all) ifs = "*";  // every state group
  cdu_get_value("KEY_NAME", key);
  std::string k = Upper(key);
  if (k.empty()) k = "*";
  tio_list_key_defs(k.c_str(), ifs.c_str(), all, full);
  return QBX_STS_OK;
}

qbx_status_t cifcommand_recall(void) { return QBX_STS_OK; }

qbx_status_t cifcommand_process_filtered_file(const char* filespec, const char* prompt, int verify,
                                             cif_line_filter_t filter) {
  ProcessCmdFile(filespec, prompt, verify, "", filter);
  return get_error_code();
}

qbx_status_t cifcommand_execute(void) {
  char file[CDU_VALBUF_SIZE];
  cdu_get_value("FILESPEC", file);
  int verify = cli_present("VERIFY");
  ProcessCmdFile(file, g_prompt.c_str(), verify, "");
  return get_error_code();
}

}  // extern "C"
