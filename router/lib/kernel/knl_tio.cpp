// The kernel's terminal service: the virtual screen.
#include "router/lib/kernel/knl_tio.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "router/lib/kernel/knl.h"

extern "C" {

char* VSCREEN = nullptr;
char* VSCREEN_ATTR = nullptr;
int g_VSCR_X = 0;
int g_VSCR_Y = 0;
int g_TIO_inited = 0;
int g_kp_appl_mode = 0;
int g_knltio_echo_enabled = 1;
int g_piped_to_rshd = 2;
int g_org_stdout_handle = -1;
int g_feeded_from_rsh = 0;
int g_ctrl_c_flag = 0;
int TIO_Ctrl_Z_exit_requested = 0;

}  // extern "C"

namespace {

constexpr int kRows = KNLTIO_VSCREEN_ROWS;
constexpr int kCols = KNLTIO_VSCREEN_COLS;

int update_flag = 1;
int temp_update_flag = 1;

int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

char* Cell(char* block, int row, int col) { return block + row * kCols + col; }

void ClearRow(int row, int from) {
  std::memset(Cell(VSCREEN, row, from), ' ', static_cast<size_t>(kCols - from));
  std::memset(Cell(VSCREEN_ATTR, row, from), 0, static_cast<size_t>(kCols - from));
}

// The operator's interrupt ends the program at once.
void ctrl_c_han(int) {
  g_ctrl_c_flag = 1;
  _exit(0);
}

}  // namespace

extern "C" {

int test_for_rshd_piping(void) {
  if (g_piped_to_rshd == 2) {
    g_piped_to_rshd = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && isatty(STDERR_FILENO) ? 0 : 1;
    g_org_stdout_handle = STDOUT_FILENO;
    g_feeded_from_rsh = g_piped_to_rshd;
  }
  return g_piped_to_rshd;
}

void knltio_set_ctrl_z_exit(int yes) { TIO_Ctrl_Z_exit_requested = yes; }

int knltio_get_ctrl_z_exit(void) { return TIO_Ctrl_Z_exit_requested; }

void knltio_Ctrl_Z(void) {
  knl_exit(1, "knltio_Ctrl_Z");
  knltio_set_ctrl_z_exit(1);
}

qbx_status_t knltio_open_tty(void*) { return QBX_STS_OK; }

qbx_status_t knltio_close_term(void) { return QBX_STS_OK; }

qbx_status_t knltio_init_term(int) {
  if (g_TIO_inited) return QBX_STS_OK;
  test_for_rshd_piping();
  knltio_open_tty(nullptr);
  signal(SIGINT, ctrl_c_han);
  return QBX_STS_OK;
}

}  // extern "C"

extern "C" void knltio_update_VSCREEN(int ch, int arg1, int arg2) {
  if (!VSCREEN || !VSCREEN_ATTR) return;
  if (!update_flag || !temp_update_flag) {
    if (ch == KNLTIO_VSCR_RESUME) update_flag = 1;
    if (ch == KNLTIO_VSCR_RESUME_TEMP) temp_update_flag = 1;
    return;
  }
  // A cursor set from outside is brought back onto the screen first.
  g_VSCR_X = Clamp(g_VSCR_X, 0, kCols - 1);
  g_VSCR_Y = Clamp(g_VSCR_Y, 0, kRows - 1);
  switch (ch) {
    case KNLTIO_VSCR_ERASE_TO_END:
      ClearRow(g_VSCR_Y, g_VSCR_X);
      return;
    case 7:
    case 8:
      return;
    case KNLTIO_VSCR_LINE_FEED:
      g_VSCR_X = 0;
      if (g_VSCR_Y < kRows - 1) {
        ++g_VSCR_Y;
        return;
      }
      std::memmove(VSCREEN, VSCREEN + kCols, static_cast<size_t>((kRows - 1) * kCols));
      std::memmove(VSCREEN_ATTR, VSCREEN_ATTR + kCols, static_cast<size_t>((kRows - 1) * kCols));
      ClearRow(kRows - 1, 0);
      return;
    case KNLTIO_VSCR_RETURN:
      g_VSCR_X = 0;
      return;
    case KNLTIO_VSCR_SUSPEND:
      update_flag = 0;
      return;
    case KNLTIO_VSCR_SUSPEND_TEMP:
      temp_update_flag = 0;
      return;
    case KNLTIO_VSCR_RESUME:
    case KNLTIO_VSCR_RESUME_TEMP:
      return;
    case KNLTIO_VSCR_CURSOR_TO:
      g_VSCR_Y = Clamp(arg1 - 1, 0, kRows - 1);
      g_VSCR_X = Clamp(arg2 - 1, 0, kCols - 1);
      return;
    case KNLTIO_VSCR_COLUMN:
      g_VSCR_X = Clamp(arg1, 0, kCols - 1);
      return;
    case KNLTIO_VSCR_COLUMN_BY:
      g_VSCR_X = Clamp(g_VSCR_X + arg1, 0, kCols - 1);
      return;
    case KNLTIO_VSCR_CLEAR:
      std::memset(VSCREEN, ' ', static_cast<size_t>(kRows * kCols));
      std::memset(VSCREEN_ATTR, 0, static_cast<size_t>(kRows * kCols));
      g_VSCR_X = g_VSCR_Y = 0;
      return;
    default:
      break;
  }
  // A character: stored where the cursor was, unless the column would
  // reach the last one.
  if (g_VSCR_X + 1 >= kCols) {
    g_VSCR_X = kCols - 1;
    return;
  }
  *Cell(VSCREEN, g_VSCR_Y, g_VSCR_X) = static_cast<char>(ch & 0xFF);
  *Cell(VSCREEN_ATTR, g_VSCR_Y, g_VSCR_X) = static_cast<char>(arg1 & 0xFF);
  ++g_VSCR_X;
}
