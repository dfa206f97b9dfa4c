#include "platform/forms/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

#include "platform/base/text.h"
#include "platform/forms/internal.h"
#include "platform/forms/runtime.h"

namespace platform::forms {

namespace {
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t nl = text.find_first_of("\r\n", start);
    if (nl == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, nl - start));
    start = nl + (text.compare(nl, 2, "\r\n") == 0 ? 2 : 1);
  }
}
Twips CharWidth(const Font& f) { return std::round(f.size * 12); }
Twips LineHeight(const Font& f) { return std::round(f.size * 20); }
}  // namespace

Twips FixedTextWidth(const Font& font, std::string_view text) {
  std::size_t widest = 0;
  for (auto line : Lines(text)) widest = std::max(widest, line.size());
  return CharWidth(font) * static_cast<Twips>(widest);
}

Twips FixedTextHeight(const Font& font, std::string_view text) {
  return LineHeight(font) * static_cast<Twips>(Lines(text).size());
}

PrinterObject& Printer() {
  static PrinterObject printer;
  return printer;
}

void PrinterObject::Check() const {
  if (FailWith) RaiseError(FailWith, DeviceName);
}

void PrinterObject::Print(std::string_view text, bool newline) {
  Check();
  ops_.push_back({PrinterOp::Print, page_, CurrentX, CurrentY, 0, 0, std::string(text), Font.size, DrawWidth,
                  ScaleLeft, ScaleTop});
  GetJournal().Add(JournalKind::Print, "Print " + std::string(text));
  if (newline) {
    CurrentX = ScaleLeft;
    CurrentY += TextHeight(text);
  } else {
    CurrentX += TextWidth(text);
  }
}

void PrinterObject::Line(Twips x1, Twips y1, Twips x2, Twips y2) {
  Check();
  ops_.push_back({PrinterOp::Line, page_, x1, y1, x2, y2, {}, Font.size, DrawWidth, ScaleLeft, ScaleTop});
  CurrentX = x2;
  CurrentY = y2;
}

void PrinterObject::NewPage() {
  Check();
  ops_.push_back({PrinterOp::NewPage, page_, 0, 0, 0, 0, {}, Font.size, DrawWidth, ScaleLeft, ScaleTop});
  GetJournal().Add(JournalKind::Print, "NewPage");
  ++page_;
  CurrentX = ScaleLeft;
  CurrentY = ScaleTop;
}

void PrinterObject::EndDoc() {
  Check();
  ops_.push_back({PrinterOp::EndDoc, page_, 0, 0, 0, 0, {}, Font.size, DrawWidth, ScaleLeft, ScaleTop});
  GetJournal().Add(JournalKind::Print, "EndDoc");
  page_ = 1;
  CurrentX = ScaleLeft;
  CurrentY = ScaleTop;
  const std::size_t first = document_start_;
  document_start_ = ops_.size();
  if (!SystemPrinter) return;
  const std::string why = SendToDefaultPrinter(AsPostScript(first), SpoolLimit);
  if (!why.empty()) RaiseError(kErrNoDefaultPrinter, why);
  GetJournal().Add(JournalKind::Print, "Printed on the default printer");
}

namespace {

// A text as a PostScript string in Latin-1: UTF-8 decoded, a character
// beyond Latin-1 (or a broken sequence) as "?", parentheses, backslashes
// and unprintable bytes escaped.
std::string PostScriptString(std::string_view text) {
  std::string out = "(";
  auto put = [&out](unsigned c) {
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", c & 0xFF);
      out += octal;
    }
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      put(b);
      ++i;
    } else if ((b & 0xE0) == 0xC0 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      const unsigned c = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      put(c <= 0xFF ? c : '?');
      i += 2;
    } else {
      put('?');
      ++i;
      while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
  }
  return out + ")";
}

std::string PostScriptFont(const std::string& name) {
  const std::string n = platform::ToLowerAscii(name);
  if (n.find("courier") != std::string::npos) return "Courier-L1";
  if (n.find("times") != std::string::npos) return "Times-Roman-L1";
  return "Helvetica-L1";
}

std::string Points(double twips) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", twips / 20.0);
  return text;
}

}  // namespace

std::string PrinterObject::AsPostScript(std::size_t first) const {
  const std::string width = Points(Width), height = Points(Height);
  std::string body;
  int pages = 1;
  bool page_open = false;
  auto open_page = [&] {
    if (page_open) return;
    page_open = true;
    body += "%%Page: " + std::to_string(pages) + " " + std::to_string(pages) + "\n";
  };
  for (std::size_t i = first; i < ops_.size(); ++i) {
    const PrinterOp& op = ops_[i];
    if (op.kind == PrinterOp::EndDoc) break;
    if (op.kind == PrinterOp::NewPage) {
      open_page();
      body += "showpage\n";
      page_open = false;
      ++pages;
      continue;
    }
    open_page();
    if (op.kind == PrinterOp::Print) {
      const double size = op.font_size > 0 ? op.font_size : 10;
      body += "/" + PostScriptFont(Font.name) + " findfont " + Points(size * 20) + " scalefont setfont\n";
      int n = 0;
      for (auto line : Lines(op.text)) {
        // The text's top is at its place; its baseline lies 0.8 of the
        // font's size below.
        const double top = op.y - op.origin_y + n++ * size * 20;
        body += Points(op.x - op.origin_x) + " " + Points(Height - top - size * 16) + " moveto " +
                PostScriptString(line) + " show\n";
      }
    } else if (op.kind == PrinterOp::Line) {
      body += Points(op.draw_width * TwipsPerPixelX) + " setlinewidth " + Points(op.x - op.origin_x) + " " +
              Points(Height - (op.y - op.origin_y)) + " moveto " + Points(op.x2 - op.origin_x) + " " +
              Points(Height - (op.y2 - op.origin_y)) + " lineto stroke\n";
    }
  }
  open_page();
  body += "showpage\n";
  std::string out = "%!PS-Adobe-3.0\n%%Creator: PRAVIK\n%%Pages: " + std::to_string(pages) +
                    "\n%%BoundingBox: 0 0 " + std::to_string(std::lround(Width / 20.0)) + " " +
                    std::to_string(std::lround(Height / 20.0)) + "\n%%EndComments\n%%BeginProlog\n" +
                    "/ReEncode { findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse } forall "
                    "/Encoding ISOLatin1Encoding def currentdict end definefont pop } bind def\n"
                    "/Helvetica-L1 /Helvetica ReEncode /Courier-L1 /Courier ReEncode "
                    "/Times-Roman-L1 /Times-Roman ReEncode\n%%EndProlog\n%%BeginSetup\n"
                    "<< /PageSize [" + width + " " + height + "] >> setpagedevice 0 setgray 1 setlinecap\n"
                    "%%EndSetup\n";
  return out + body + "%%EOF\n";
}

std::string SendToDefaultPrinter(const std::string& document, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The document goes through a socket, so that a print system that ends
  // before it has read it all cannot end this program with SIGPIPE.
  int in[2], err[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) return std::strerror(errno);
  if (::pipe2(err, O_CLOEXEC) != 0) {
    const std::string why = std::strerror(errno);
    ::close(in[0]);
    ::close(in[1]);
    return why;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[1], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  char program[] = "lp";
  char* argv[] = {program, nullptr};
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[1]);
  ::close(err[1]);
  if (spawned != 0) {
    ::close(in[0]);
    ::close(err[0]);
    if (spawned == ENOENT) return "there is no printer: the print system's lp is not installed";
    return std::string("the print system's lp cannot be started: ") + std::strerror(spawned);
  }
  ::fcntl(in[0], F_SETFL, ::fcntl(in[0], F_GETFL) | O_NONBLOCK);
  ::fcntl(err[0], F_SETFL, ::fcntl(err[0], F_GETFL) | O_NONBLOCK);
  std::size_t sent = 0;
  std::string said;
  bool said_all = false;
  int to = in[0];
  auto left = [&deadline] {
    return static_cast<int>(std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count()));
  };
  bool timed_out = false;
  while (!said_all || to >= 0) {
    if (to >= 0 && sent == document.size()) {
      ::close(to);
      to = -1;
      continue;
    }
    pollfd fds[2];
    nfds_t n = 0;
    if (to >= 0) fds[n++] = {to, POLLOUT, 0};
    if (!said_all) fds[n++] = {err[0], POLLIN, 0};
    const int ready = ::poll(fds, n, left());
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timed_out = ready == 0;
      break;
    }
    for (nfds_t i = 0; i < n; ++i) {
      if (fds[i].fd == to && fds[i].revents) {
        const ssize_t w = ::send(to, document.data() + sent, document.size() - sent, MSG_NOSIGNAL);
        if (w > 0) {
          sent += static_cast<std::size_t>(w);
        } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
          // The print system stopped reading: its exit says why.
          ::close(to);
          to = -1;
        }
      } else if (fds[i].fd == err[0] && fds[i].revents) {
        char buffer[512];
        const ssize_t r = ::read(err[0], buffer, sizeof buffer);
        if (r > 0 && said.size() < 4096) said.append(buffer, static_cast<std::size_t>(r));
        if (r == 0 || (r < 0 && errno != EAGAIN && errno != EINTR)) said_all = true;
      }
    }
  }
  if (to >= 0) ::close(to);
  ::close(err[0]);
  int status = 0;
  pid_t ended = 0;
  while (!timed_out) {
    ended = ::waitpid(pid, &status, WNOHANG);
    if (ended != 0 || left() == 0) break;
    ::poll(nullptr, 0, std::min(left(), 20));
  }
  if (ended == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return "the print system did not take the document within " +
           (limit.count() % 1000 == 0 ? std::to_string(limit.count() / 1000) + " seconds"
                                      : std::to_string(limit.count()) + " ms");
  }
  if (ended < 0) return "";  // collected elsewhere: its answer is not known
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && sent == document.size()) return "";
  std::string first_line = said.substr(0, said.find('\n'));
  first_line = platform::Trim(first_line);
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    return "no default printer: " + (first_line.empty() ? "lp ended with code " + std::to_string(WEXITSTATUS(status))
                                                         : first_line);
  if (WIFSIGNALED(status)) return "the print system's lp ended by signal " + std::to_string(WTERMSIG(status));
  return "the print system did not take the whole document";
}

std::string PrinterObject::PagesAsText() const {
  // Page by page: row -> column -> text; lines drawn are left out.
  std::string out;
  std::map<long, std::string> rows;
  bool any = false;
  auto flush = [&](bool form_feed) {
    long last = -1;
    for (auto& [row, text] : rows) {
      for (long r = last + 1; r < row; ++r) out += "\r\n";
      std::string line = text;
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\r\n";
      last = row;
    }
    if (form_feed) out += "\f";
    rows.clear();
  };
  for (const PrinterOp& op : ops_) {
    if (op.kind == PrinterOp::Print) {
      any = true;
      const class Font grid_font{"Courier New", 10};
      long row = std::max(0L, std::lround((op.y - op.origin_y) / LineHeight(grid_font)));
      long col = std::max(0L, std::lround((op.x - op.origin_x) / CharWidth(grid_font)));
      const long col0 = col;
      int n = 0;
      for (auto line : Lines(op.text)) {
        std::string& r = rows[row + n++];
        if (static_cast<long>(r.size()) < col) r.resize(static_cast<std::size_t>(col), ' ');
        r.replace(static_cast<std::size_t>(col), std::min(line.size(), r.size() - static_cast<std::size_t>(col)), line);
        col = col0;
      }
    } else if (op.kind == PrinterOp::NewPage || op.kind == PrinterOp::EndDoc) {
      flush(true);
      any = false;
    }
  }
  if (any) flush(false);
  return out;
}

void PrinterObject::WriteText(const std::filesystem::path& file) const {
  // A new file renamed into place: a link at the name is replaced, never
  // written through.
  if (!platform::WriteFileAtomically(file, PagesAsText())) RaiseError(kErrNoDefaultPrinter, file.string());
}

void ResetPrinterObject() { Printer() = PrinterObject(); }

namespace internal {
void ResetPrinter() { ResetPrinterObject(); }
}  // namespace internal

}  // namespace platform::forms
