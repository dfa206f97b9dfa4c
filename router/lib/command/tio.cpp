// Terminal layer: input levels, output and its redirection, subprocesses.
#include "router/lib/command/tio.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/files.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/tio_edit.h"
#include "router/lib/command/tio_screen.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/knl_tio.h"

namespace {

// An output file named for a subprocess: written from its start, never
// through a link and only when it is a regular file.
int OpenOutputFile(const char* path, mode_t mode) {
  return platform::OpenRegularForWriting(path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}

// What the last line read gave: 1, -1 at the end of the input, TIO_LINE_TOO_LONG.
int g_last_read = 0;

// The monitor's notifications, as the start took them.
tio_winsz_cb_t g_winsz_cb = nullptr;
tio_read_cb_t g_read_cb = nullptr;

// Whether the current input is the operator at a terminal: the outermost
// level, on the program's own terminal.
bool Interactive() {
  const _redir_info_* r = g_TIO_curr_redir;
  FILE* in = r ? r->in.file_ptr : stdin;
  FILE* out = r ? r->out.file_ptr : stdout;
  return r == g_TIO_redir_list_root && in == stdin && isatty(STDIN_FILENO) && out == stdout && isatty(STDOUT_FILENO);
}

}  // namespace

extern "C" {

void tio_terminal_bytes(const char* text) { knltio_put_str(text); }

void cif_terminal_write(const char* text) {
  tio_terminal_bytes(text);
  tio_vscreen_feed(text, std::strlen(text));
}

int cif_set_output_file(const char* path) { return knltio_set_output(path) == QBX_STS_OK ? 1 : 0; }

int tio_set_feeding(const char* in_file, const char* out_file) {
  if (in_file && *in_file && !knltio_feed_input(in_file)) return 0;
  if (out_file && *out_file && !knltio_feed_output(out_file)) return 0;
  return 1;
}

qbx_status_t tio_init_term(int init_type) {
  // The outermost input level; an interrupt ends the program with exit
  // code 0, whatever its input and output are; at a terminal the line
  // editor's own handler puts the terminal back first.
  const qbx_status_t sts = knltio_init_term(init_type == 2 && Interactive() ? 2 : 1);
  g_TIO_inited = 1;
  if (sts == QBX_STS_OK && init_type == 2 && Interactive()) tio_edit_start();
  return sts;
}

int tio_init_tio(int* mon_width, int* mon_height, tio_winsz_cb_t winsz_cb, tio_read_cb_t read_cb, int init_type) {
  g_winsz_cb = winsz_cb;
  g_read_cb = read_cb;
  const qbx_status_t sts = tio_init_term(init_type);
  int rows = 0, cols = 0;
  tio_get_size(&rows, &cols);
  if (mon_width) *mon_width = cols;
  if (mon_height) *mon_height = rows;
  return sts == QBX_STS_OK ? 1 : 0;
}

qbx_status_t tio_open_command_file(const char* filename, int verify, const char* prompt) {
  if (!filename || !*filename) return QBX_STS_OK;
  std::string name = filename;
  const size_t slash = name.rfind('\\');
  if (name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) name += ".com";
  char kept[TIO_MAX_LINE + 1];
  std::snprintf(kept, sizeof kept, "%s", prompt ? prompt : "");
  if (knltio_set_input(name.c_str(), verify, kept, sizeof kept, tio_input_is_terminal()) != QBX_STS_OK) {
    cif_error_message(QBX_STS_ERRACCFIL, name.c_str(), -1);
    return QBX_STS_ERRACCFIL;
  }
  return QBX_STS_OK;
}

int tio_end_tio(int init_type) {
  if (init_type == 2) tio_edit_end();
  std::fflush(knltio_output_stream());
  return 1;
}

// The terminal's window; output that is no terminal counts as 32 rows of
// 132 columns.
void tio_get_size(int* rows, int* cols) { knltio_get_rows_and_cols(rows, cols); }

int tio_output_columns(void) {
  int rows = 0, cols = 0;
  tio_get_size(&rows, &cols);
  return cols;
}

const char* tio_get_input_line(char* line_to_edit, size_t size, const char* prompt) {
  static char line_buffer[TIO_MAX_LINE + 1];
  const std::string initial = size ? std::string(line_to_edit, strnlen(line_to_edit, size)) : "";
  line_buffer[0] = '\0';
  if (!g_TIO_inited) tio_init_term(1);
  if (Interactive() && tio_edit_active()) {
    g_last_read = tio_edit_read_line_from(line_buffer, sizeof line_buffer, initial.c_str(), prompt, nullptr, 1);
  } else {
    FILE* source = knltio_input_stream();
    const _redir_info_* level = g_TIO_curr_redir;
    // Lines of a command file, and lines fed by a remote shell client (the
    // program's input and output are pipes), go neither into the history
    // nor to its recall.
    const bool to_history = !(level && level->not_to_history) && !tio_piped_to_rshd();
    g_last_read =
        tio_edit_read_line_from(line_buffer, sizeof line_buffer, initial.c_str(), prompt, source, to_history ? 1 : 0);
    // A file that could not be read on (grown past its bound, a read error)
    // ends its level as its end would, and says so.
    if (g_last_read == -1 && std::ferror(source) && level && level->in.fname) {
      cif_error_message(QBX_STS_ERRACCFIL, level->in.fname, -1);
      std::clearerr(source);
    }
  }
  // The program's own input ended: the outermost level notes it.
  if (g_last_read == -1 && g_TIO_curr_redir == g_TIO_redir_list_root) knltio_set_input(nullptr, 0, nullptr, 0, 0);
  if (size) std::snprintf(line_to_edit, size, "%s", line_buffer);
  return g_last_read == -1 ? nullptr : line_buffer;
}

int tio_read_composed_line(char* line, size_t size, const char* prompt) {
  if (size) line[0] = '\0';
  if (!g_TIO_inited) tio_init_term(1);
  const _redir_info_* level = g_TIO_curr_redir;
  tio_get_input_line(line, size, prompt);
  // A line read while its level ended, or was asked to end (the operator's
  // interrupt), is no line of it.
  if (g_last_read == 1 && (g_TIO_curr_redir != level || (level && level->exit_requested))) return -1;
  return g_last_read;
}

int tio_input_is_terminal(void) { return knltio_input_stream() == stdin && isatty(STDIN_FILENO) ? 1 : 0; }

int tio_push_input_file(const char* path, int verify, const char* prompt) {
  char kept[TIO_MAX_LINE + 1];
  std::snprintf(kept, sizeof kept, "%s", prompt ? prompt : "");
  return knltio_set_input(path, verify, kept, sizeof kept, 0) == QBX_STS_OK ? 1 : 0;
}

void tio_pop_input_file(void) {
  char prompt[TIO_MAX_LINE + 1];
  knltio_set_input(nullptr, 0, prompt, sizeof prompt, 1);
}

int tio_get_ctrl_z_exit(void) {
  const int z = knltio_get_ctrl_z_exit();
  knltio_set_ctrl_z_exit(0);
  return z;
}

int tio_write_err(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
  return 1;
}

qbx_status_t tio_spawn(const char* command, const char* output_file) {
  std::fflush(nullptr);
  int out_fd = -1;
  if (output_file && *output_file) {
    out_fd = OpenOutputFile(output_file, 0600);
    if (out_fd < 0) {
      cif_error_message(QBX_STS_BADOUTFIL, -1);
      return QBX_STS_BADOUTFIL;
    }
  } else if (knltio_output_stream() != stdout) {
    out_fd = fileno(knltio_output_stream());
  }
  // A command (not the interactive interpreter) reads no input meant for
  // this program when that is not a terminal.
  const bool interactive_shell = !command || !*command;
  const int null_in = !interactive_shell && !isatty(STDIN_FILENO) ? open("/dev/null", O_RDONLY | O_CLOEXEC) : -1;
  tio_edit_suspend();
  const qbx_status_t sts = knl_spawn_sub_process_with(command, out_fd, null_in);
  if (output_file && *output_file && out_fd >= 0) close(out_fd);
  if (null_in >= 0) close(null_in);
  tio_edit_resume();
  return sts;
}

}  // extern "C"
