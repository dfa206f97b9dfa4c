// Command output, errors and value conversion.
#include "router/lib/command/cif_outp.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_proc.h"

namespace {

std::string string_to_write;  // the line being built
int g_curr_write_string_pos = 1;  // 1-based column of the next character
int g_screen_width = 80;
int g_tab_width = 8;
// Blanks the two-column writer owes before its next text, and the gap it
// leaves between two pairs.
int blanks_before_next_write = 0;
constexpr int desired_trailing_blanks = 5;

// The command program's lines go to its terminal (or where it is redirected).
cif_line_sink_t g_sink = cif_terminal_write;

void DoNewLine() {
  string_to_write += '\n';
  // A line the command program writes while the monitor shows its picture
  // (a message of the sampling) is shown in the command window, where the
  // monitor's return does not clear it away.
  if (cif_state == CIF_CLIENT) cifmonitor_enter_command_mode();
  g_sink(string_to_write.c_str());
  string_to_write.clear();
  g_curr_write_string_pos = 1;
}

void DoString(const char* s) {
  for (const char* p = s; *p; ++p) {
    if (*p == '\t') {
      int newcol = ((g_curr_write_string_pos - 1) / g_tab_width + 1) * g_tab_width + 1;
      knl_assert(newcol > g_curr_write_string_pos, "newcol > g_curr_write_string_pos", "cif_outp.c", __LINE__);
      if (newcol > g_screen_width) {
        DoNewLine();
      } else {
        while (g_curr_write_string_pos < newcol) {
          string_to_write += ' ';
          ++g_curr_write_string_pos;
        }
      }
    } else if (*p == '\n') {
      DoNewLine();
    } else {
      string_to_write += *p;
      ++g_curr_write_string_pos;
    }
    if (g_curr_write_string_pos > g_screen_width && p[1] != '\n') DoNewLine();
  }
}

// A message line goes out with its line break as one text: a line as wide
// as the screen stays one line, and what the two-column writer owes is
// left as it was.
void WriteMessageLine(const std::string& line) { DoString((line + "\n").c_str()); }

// Fills a message format with the words `args` (`available` of them) as
// its placeholders ask; placeholders beyond them stay as they are.
std::string Format(const char* fmt, const intptr_t* args, int available) {
  std::string out;
  for (const char* p = fmt; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    ++p;
    if (*p == '%') {
      out += '%';
      continue;
    }
    std::string spec = "%";
    while (*p && std::strchr("-+ #0123456789.l", *p)) spec += *p++;
    if (!*p) break;
    spec += *p;
    char buf[1100];
    if (available-- <= 0) {
      out += spec;
      continue;
    }
    const intptr_t word = *args++;
    if (*p == 's') {
      const char* s = reinterpret_cast<const char*>(word);
      std::snprintf(buf, sizeof buf, "%.1023s", s ? s : "");
    } else if (*p == 'c') {
      std::snprintf(buf, sizeof buf, "%c", static_cast<int>(word));
    } else {
      std::string ispec = spec;
      ispec.erase(std::remove(ispec.begin(), ispec.end(), 'l'), ispec.end());
      std::snprintf(buf, sizeof buf, ispec.c_str(), static_cast<int>(word));
    }
    out += buf;
  }
  return out;
}

int Placeholders(const char* fmt) {
  int n = 0;
  for (const char* p = fmt; *p; ++p)
    if (*p == '%') {
      if (p[1] == '%') {
        ++p;
        continue;
      }
      ++n;
    }
  return n;
}

void ErrorMessageWords(const intptr_t* words, size_t count) {
  size_t at = 0;
  while (at < count && words[at] != -1) {
    const qbx_status_t code = static_cast<qbx_status_t>(words[at++]);
    if (!was_there_an_error()) set_error_code(code);
    const char* fmt = err_get_message_text(code, nullptr);
    knl_assert(fmt && *fmt, "fmt && *fmt", "cif_err.c", __LINE__);
    // The table's format doubles the leading percent sign.
    const int wanted = Placeholders(fmt);
    int given = 0;
    while (given < wanted && at + given < count && words[at + given] != -1) ++given;
    if (given < wanted) {
      WriteMessageLine(Format(fmt, nullptr, 0));
      return;
    }
    const std::string line = Format(fmt, words + at, wanted);
    knl_assert(!line.empty(), "!line.empty()", "cif_err.c", __LINE__);
    WriteMessageLine(line);
    at += static_cast<size_t>(wanted);
  }
}

// TOOSMALL or TOOBIG naming a bound of any integer type, written in full
// by its own type (the message's number field holds only 32 bits).
template <typename T>
void ReportBound(qbx_status_t code, const char* name, T bound) {
  std::string fmt = err_get_message_text(code, nullptr);
  const size_t at = fmt.find("%d");
  if (at != std::string::npos) fmt.replace(at, 2, std::to_string(bound));
  if (!was_there_an_error()) set_error_code(code);
  const intptr_t word = reinterpret_cast<intptr_t>(name);
  WriteMessageLine(Format(fmt.c_str(), &word, 1));
}

// A 64-bit value of an entity (or of `number_str`): hexadecimal after
// "0x", else decimal; reported and bounded like cifcli_integer. A
// hexadecimal reading keeps only the bits of `hex_mask`.
template <typename T>
T Quadword(const char* entity, T minimum, T maximum, T c_default, const char* number_str, unsigned sizeof_integer,
           T hex_mask = static_cast<T>(~T{0})) {
  set_error_code(QBX_STS_OK);
  char text[CDU_VALBUF_SIZE] = "";
  if (entity) cdu_get_value(entity, text);
  else if (number_str) std::snprintf(text, sizeof text, "%s", number_str);
  const char* name = entity ? entity : text;
  if (!text[0]) return c_default;
  T result = 0;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    result = static_cast<T>(cifcli_hex_string_to_quad(text + 2, static_cast<int>(sizeof_integer))) & hex_mask;
  } else {
    char* end = nullptr;
    errno = 0;
    const T v = std::is_signed_v<T> ? static_cast<T>(std::strtoll(text, &end, 10))
                                    : static_cast<T>(std::strtoull(text, &end, 10));
    if (end == text) {
      cif_error_message(QBX_STS_NUMCONILL, text, -1);
      return c_default;
    }
    if (errno == ERANGE) {
      if (std::is_signed_v<T> && v < 0) {
        ReportBound(QBX_STS_TOOSMALL, name, minimum);
        return minimum;
      }
      ReportBound(QBX_STS_TOOBIG, name, maximum);
      return maximum;
    }
    result = v;
  }
  if (was_there_an_error()) return result;
  if (result < minimum) {
    ReportBound(QBX_STS_TOOSMALL, name, minimum);
    return minimum;
  }
  if (result > maximum) {
    ReportBound(QBX_STS_TOOBIG, name, maximum);
    return maximum;
  }
  return result;
}

}  // namespace

extern "C" {

cif_cmd_req_t* cur_req_ptr = nullptr;

void cif_set_line_sink(cif_line_sink_t sink) { g_sink = sink ? sink : cif_terminal_write; }

void configure_output(unsigned screen_width, unsigned tab_width) {
  g_curr_write_string_pos = 1;
  if (screen_width) g_screen_width = static_cast<int>(screen_width > 1023 ? 1023 : screen_width);
  if (tab_width) g_tab_width = static_cast<int>(tab_width);
}

void write_string(unsigned ParamNum, ...) {
  va_list ap;
  va_start(ap, ParamNum);
  for (unsigned i = 0; i < ParamNum; ++i) DoString(va_arg(ap, const char*));
  va_end(ap);
}

void cif_write(const char* text) { DoString(text ? text : ""); }

void write_new_line(void) {
  blanks_before_next_write = 0;
  DoNewLine();
}

void write_integer(int c_int, unsigned width) {
  const std::string digits = std::to_string(c_int);
  DoString((std::string(width > digits.size() ? width - digits.size() : 0, ' ') + digits).c_str());
}

void write_justified(const char* left_str, const char* right_str, int width) {
  const std::string owed_left = left_str ? left_str : "";
  const std::string owed_right = right_str ? right_str : "";
  auto write_owed = [](const std::string& text) {
    DoString(std::string(static_cast<size_t>(blanks_before_next_write), ' ').c_str());
    DoString(text.c_str());
    blanks_before_next_write = 0;
  };
  if (!owed_left.empty()) write_owed(owed_left);
  const long room = static_cast<long>(width) - static_cast<long>(owed_left.size()) - static_cast<long>(owed_right.size());
  const int gap = room > 4 ? desired_trailing_blanks : 1;
  blanks_before_next_write += static_cast<int>(std::clamp(room - gap, 0L, 1023L));
  if (!owed_right.empty()) write_owed(owed_right);
  blanks_before_next_write += gap;
}

// The error code of a command that has no request (the command program
// before its first remote command).
qbx_status_t g_local_error_code = QBX_STS_OK;

void set_error_code(qbx_status_t errcod) {
  if (cur_req_ptr) cur_req_ptr->latest_error_code = errcod;
  else g_local_error_code = errcod;
}

qbx_status_t get_error_code(void) { return cur_req_ptr ? cur_req_ptr->latest_error_code : g_local_error_code; }

int was_there_an_error(void) { return get_error_code() < 0 ? 1 : 0; }

qbx_status_t cif_error_message_words(int use_request, cif_cmd_req_t* cmdptr, const intptr_t* words, size_t count) {
  cif_cmd_req_t* saved = cur_req_ptr;
  if (use_request) cur_req_ptr = cmdptr;
  ErrorMessageWords(words, count);
  cur_req_ptr = saved;
  return QBX_STS_OK;
}

void cif_set_return_status(void) { knl_set_symbol("QBX_STATUS", err_get_code_text(get_error_code())); }

long cifcli_hex_string_to_long(const char* hex_str, int int_size) {
  return static_cast<long>(cifcli_hex_string_to_quad(hex_str, int_size));
}

uint64_t cifcli_hex_string_to_quad(const char* hex_str, int int_size) {
  const char* p = hex_str;
  while (*p == '0') ++p;
  uint64_t value = 0;
  int digits = 0;
  for (; *p; ++p) {
    int d;
    if (*p >= '0' && *p <= '9') d = *p - '0';
    else if (*p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
    else if (*p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
    else {
      cif_error_message(QBX_STS_NUMCONILL, p, -1);
      return value;
    }
    if (++digits > 2 * int_size) {
      cif_error_message(QBX_STS_VALTOOBIG, hex_str, int_size, -1);
      return value;
    }
    value = (value << 4) | static_cast<unsigned>(d);
  }
  return value;
}

char* strip_quotes(char* r_strip_quotes, const char* str) {
  char* out = r_strip_quotes;
  bool quoted = false;
  for (const char* p = str ? str : ""; *p; ++p) {
    if (*p != '"') {
      *out++ = *p;
    } else if (quoted && p[1] == '"') {
      *out++ = '"';
      ++p;
    } else {
      quoted = !quoted;
    }
  }
  *out = '\0';
  return r_strip_quotes;
}

char* remove_trailing(char* r_remove_trailing, const char* trailer, const char* whole) {
  const size_t n = std::strlen(whole), t = std::strlen(trailer);
  const size_t keep = t > 0 && t <= n && std::strcmp(whole + n - t, trailer) == 0 ? n - t : n;
  std::memmove(r_remove_trailing, whole, keep);
  r_remove_trailing[keep] = '\0';
  return r_remove_trailing;
}

char* remove_leading(char* r_remove_leading, const char* prefix, const char* whole) {
  const size_t p = std::strlen(prefix);
  const char* from = std::strncmp(whole, prefix, p) == 0 ? whole + p : whole;
  std::memmove(r_remove_leading, from, std::strlen(from) + 1);
  return r_remove_leading;
}

unsigned PosStr(const char* SStr, const char* S) {
  const char* at = *SStr ? std::strstr(S, SStr) : nullptr;
  return at ? static_cast<unsigned>(at - S) : 65535u;
}

unsigned PosCh(char C, const char* S) {
  const char* at = C ? std::strchr(S, C) : nullptr;
  return at ? static_cast<unsigned>(at - S) : 65535u;
}

char* append_str(char* buf, unsigned* pos, unsigned size, const char* str, unsigned len) {
  if (*pos >= size) return buf;
  const unsigned room = size - 1 - *pos;
  const unsigned n = static_cast<unsigned>(strnlen(str, len < room ? len : room));
  std::memcpy(buf + *pos, str, n);
  *pos += n;
  buf[*pos] = '\0';
  return buf;
}

const char* errstr(const char* str) { return str; }
int errint(int c_int) { return c_int; }

int cli_present(const char* entity) {
  qbx_status_t s = cdu_present(entity);
  if (s == QBX_STS_CLIPRESENT || s == QBX_STS_CLIDEFAULTED) return 1;
  if (s == QBX_STS_CLINEGATED || s == QBX_STS_CLIABSENT) return 0;
  knl_die(err_get_message_text(s, nullptr), "cif_cli.c", __LINE__);
}

int cifcli_integer(const char* entity, int minimum, int maximum, int c_default, const char* number_str,
                   unsigned sizeof_integer) {
  set_error_code(QBX_STS_OK);
  char text[CDU_VALBUF_SIZE] = "";
  if (entity) {
    cdu_get_value(entity, text);
  } else if (number_str) {
    std::snprintf(text, sizeof text, "%s", number_str);
  }
  const char* name = entity ? entity : text;
  if (!text[0]) return c_default;
  long result = 0;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    long v = cifcli_hex_string_to_long(text + 2, 4);
    if (sizeof_integer == 1) result = static_cast<signed char>(v & 0xFF);
    else if (sizeof_integer == 2) result = static_cast<int16_t>(v & 0xFFFF);
    else result = static_cast<int32_t>(static_cast<uint32_t>(v));
  } else {
    char* end = nullptr;
    errno = 0;
    result = std::strtol(text, &end, 10);
    if (end == text) {
      cif_error_message(QBX_STS_NUMCONILL, text, -1);
      return c_default;
    }
    if (errno == ERANGE) {
      if (result < 0) {
        cif_error_message(QBX_STS_TOOSMALL, name, minimum, -1);
        return minimum;
      }
      cif_error_message(QBX_STS_TOOBIG, name, maximum, -1);
      return maximum;
    }
  }
  if (was_there_an_error()) return static_cast<int>(result);
  if (result < minimum) {
    cif_error_message(QBX_STS_TOOSMALL, name, minimum, -1);
    return minimum;
  }
  if (result > maximum) {
    cif_error_message(QBX_STS_TOOBIG, name, maximum, -1);
    return maximum;
  }
  return static_cast<int>(result);
}

uint32_t cifcli_uinteger(const char* entity, uint32_t minimum, uint32_t maximum, uint32_t c_default,
                         const char* number_str, unsigned sizeof_integer) {
  // Only a hexadecimal reading is cut to the integer's size; a decimal one
  // is held to the bounds as read.
  const uint64_t mask = sizeof_integer == 1 ? 0xFFu : sizeof_integer == 2 ? 0xFFFFu : 0xFFFFFFFFu;
  return static_cast<uint32_t>(Quadword<uint64_t>(entity, minimum, maximum, c_default, number_str,
                                                  sizeof_integer >= 4 ? 4 : sizeof_integer, mask));
}

int64_t cifcli_squadword(const char* entity, int64_t minimum, int64_t maximum, int64_t c_default,
                         const char* number_str, unsigned sizeof_integer) {
  return Quadword<int64_t>(entity, minimum, maximum, c_default, number_str, sizeof_integer);
}

uint64_t cifcli_uquadword(const char* entity, uint64_t minimum, uint64_t maximum, uint64_t c_default,
                          const char* number_str, unsigned sizeof_integer) {
  return Quadword<uint64_t>(entity, minimum, maximum, c_default, number_str, sizeof_integer);
}

}  // extern "C"
