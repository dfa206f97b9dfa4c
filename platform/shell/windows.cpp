#include "platform/shell/windows.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef PRAVIK_WITH_XCB
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#endif

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/base/nocase.h"
#include "platform/base/windir.h"

namespace platform::shell {

namespace fs = std::filesystem;

namespace {

constexpr char kSuffix[] = ".lock";

std::mutex g_mutex;
std::vector<std::string> g_activations;

bool KeepAsIs(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
         c == '_' || c == '.' || c == '(' || c == ')';
}

// A title made into a file name: letters, digits and a few safe characters
// stay, every other byte is %XX; a leading "." is encoded too.
std::string EncodeTitle(std::string_view title) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < title.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(title[i]);
    if (KeepAsIs(c) && !(i == 0 && c == '.')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> DecodeTitle(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '%') {
      out += name[i];
      continue;
    }
    if (i + 2 >= name.size()) return std::nullopt;
    int hi = HexValue(name[i + 1]), lo = HexValue(name[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// How long a lock found held may be a look by IsHeld before it counts as a
// holder's.
constexpr auto kLookLimit = std::chrono::milliseconds(50);

// True when some process holds the lock of the file.
bool IsHeld(const fs::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

}  // namespace

fs::path WindowLockDirectory(std::string* error) {
  std::string why;
  fs::path run = platform::RuntimeDirectory(&why);
  if (run.empty()) {
    if (error) *error = why;
    return {};
  }
  // Inside the user's private runtime folder, so only the user's programs
  // can make or hold the locks.
  fs::path dir = run / "windows";
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    if (error) *error = "cannot create the folder " + dir.string() + ": " + std::strerror(errno);
    return {};
  }
  return dir;
}

fs::path WindowLockFile(std::string_view title, std::string* error) {
  fs::path dir = WindowLockDirectory(error);
  return dir.empty() ? dir : dir / (EncodeTitle(title) + kSuffix);
}

std::optional<WindowLock> WindowLock::Acquire(std::string_view title, std::string* error) {
  std::string why;
  fs::path file = WindowLockFile(title, &why);
  if (file.empty()) {
    if (error) *error = why;
    return std::nullopt;
  }
  // The file of a lock is removed on release; a holder that opened the file
  // just before its removal must not count, so the lock is taken on the file
  // that is still at the path.
  // A look at the window (IsHeld, another program's FindOpenWindow) holds
  // the file's lock for an instant; only a lock that stays held means that
  // the window is open.
  const auto look_limit = std::chrono::steady_clock::now() + kLookLimit;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Never through a link, never a file that is not a plain one.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (error) *error = "cannot open " + file.string() + ": " + std::strerror(errno);
      return std::nullopt;
    }
    struct stat by_fd {}, by_path {};
    if (::fstat(fd, &by_fd) != 0 || !S_ISREG(by_fd.st_mode)) {
      ::close(fd);
      if (error) *error = "not a lock file: " + file.string();
      return std::nullopt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int e = errno;
      ::close(fd);
      if (e == EWOULDBLOCK && std::chrono::steady_clock::now() < look_limit) {
        ::usleep(2000);
        --attempt;
        continue;
      }
      if (error) *error = e == EWOULDBLOCK ? std::string("held by another process") : std::strerror(e);
      return std::nullopt;
    }
    if (::lstat(file.c_str(), &by_path) == 0 && by_fd.st_dev == by_path.st_dev && by_fd.st_ino == by_path.st_ino) {
      // Record the holder for people looking at the folder; nothing reads it.
      // Always the same length, so the file is never cut.
      char pid[16];
      int n = std::snprintf(pid, sizeof pid, "%10ld\n", static_cast<long>(::getpid()));
      ssize_t ignored = ::pwrite(fd, pid, static_cast<size_t>(n), 0);
      (void)ignored;
      return WindowLock(std::string(title), file, fd);
    }
    ::close(fd);
  }
  if (error) *error = "lock file keeps changing: " + file.string();
  return std::nullopt;
}

WindowLock::WindowLock(WindowLock&& other) noexcept
    : title_(std::move(other.title_)), file_(std::move(other.file_)), fd_(other.fd_) {
  other.fd_ = -1;
}

WindowLock& WindowLock::operator=(WindowLock&& other) noexcept {
  if (this != &other) {
    Release();
    title_ = std::move(other.title_);
    file_ = std::move(other.file_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

WindowLock::~WindowLock() { Release(); }

void WindowLock::Release() {
  if (fd_ < 0) return;
  // Removed while still locked, so that no one takes the lock of a file that
  // is about to disappear without noticing (see Acquire).
  std::error_code ec;
  fs::remove(file_, ec);
  ::close(fd_);
  fd_ = -1;
}

WindowSearch FindOpenWindow(std::string_view title) {
  WindowSearch result;
  fs::path dir = WindowLockDirectory(&result.error);
  if (dir.empty()) {
    result.status = WindowSearch::Status::kError;
    return result;
  }
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  if (ec) {
    result.status = WindowSearch::Status::kError;
    result.error = "cannot read " + dir.string() + ": " + ec.message();
    return result;
  }
  std::optional<std::string> prefix_match;
  for (; it != end; it.increment(ec)) {
    if (ec) {
      result.status = WindowSearch::Status::kError;
      result.error = "cannot read " + dir.string() + ": " + ec.message();
      return result;
    }
    std::string name = it->path().filename().string();
    if (name.size() <= sizeof(kSuffix) - 1 || name.compare(name.size() - (sizeof(kSuffix) - 1), std::string::npos, kSuffix) != 0)
      continue;
    auto decoded = DecodeTitle(std::string_view(name).substr(0, name.size() - (sizeof(kSuffix) - 1)));
    if (!decoded || !StartsWithNoCase(*decoded, title)) continue;
    if (!IsHeld(it->path())) continue;
    if (decoded->size() == title.size()) {
      result.status = WindowSearch::Status::kFound;
      result.title = *decoded;
      return result;
    }
    // Several windows may begin with the text: take the first by name so the
    // answer does not depend on the folder's order.
    if (!prefix_match || *decoded < *prefix_match) prefix_match = *decoded;
  }
  if (prefix_match) {
    result.status = WindowSearch::Status::kFound;
    result.title = *prefix_match;
  }
  return result;
}

bool IsWindowOpen(std::string_view title) { return FindOpenWindow(title).found(); }

namespace {

// The X server's answers are waited for within this time: a display that
// does not answer leaves the window where it is.
constexpr auto kDisplayLimit = std::chrono::seconds(2);

#ifdef PRAVIK_WITH_XCB
// The reply to `sequence`, or null (an error, the time is up, or the
// connection broke). The caller frees it.
void* AwaitReply(xcb_connection_t* c, unsigned int sequence, std::chrono::steady_clock::time_point deadline) {
  xcb_flush(c);
  for (;;) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(c, sequence, &reply, &error)) {
      std::free(error);
      return reply;
    }
    if (xcb_connection_has_error(c)) return nullptr;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return nullptr;
    pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left.count()));
  }
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name, std::chrono::steady_clock::time_point deadline) {
  const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
      static_cast<xcb_intern_atom_reply_t*>(AwaitReply(c, cookie.sequence, deadline)), &std::free);
  return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The value of a property of `w` as bytes; empty when it has none.
std::string Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                     std::chrono::steady_clock::time_point deadline) {
  if (property == XCB_ATOM_NONE) return {};
  const auto cookie = xcb_get_property(c, 0, w, property, type, 0, 1 << 16);
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
      static_cast<xcb_get_property_reply_t*>(AwaitReply(c, cookie.sequence, deadline)), &std::free);
  if (!r || r->type == XCB_ATOM_NONE) return {};
  const int length = xcb_get_property_value_length(r.get());
  if (length <= 0) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(r.get())), static_cast<std::size_t>(length));
}

// Asks the window manager of the display (DISPLAY) to bring the top-level
// window whose title is, or begins with, `title` to the front and give it
// the focus, an exact title preferred; a display without a window manager
// gets the window raised. Nothing happens without a display or such a
// window.
void RaiseOnDisplay(const std::string& title) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return;
  int screen_number = 0;
  xcb_connection_t* c = xcb_connect(display, &screen_number);
  if (!c) return;
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(c, &xcb_disconnect);
  if (xcb_connection_has_error(c)) return;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen_number && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) return;
  const xcb_window_t root = screens.data->root;
  const auto deadline = std::chrono::steady_clock::now() + kDisplayLimit;
  const xcb_atom_t client_list = Atom(c, "_NET_CLIENT_LIST", deadline);
  const xcb_atom_t net_name = Atom(c, "_NET_WM_NAME", deadline);
  const xcb_atom_t utf8 = Atom(c, "UTF8_STRING", deadline);
  const xcb_atom_t active = Atom(c, "_NET_ACTIVE_WINDOW", deadline);
  std::vector<xcb_window_t> windows;
  const std::string listed = Property(c, root, client_list, XCB_ATOM_WINDOW, deadline);
  const bool managed = !listed.empty();
  if (managed) {
    windows.resize(listed.size() / sizeof(xcb_window_t));
    std::memcpy(windows.data(), listed.data(), windows.size() * sizeof(xcb_window_t));
  } else {
    const auto cookie = xcb_query_tree(c, root);
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        static_cast<xcb_query_tree_reply_t*>(AwaitReply(c, cookie.sequence, deadline)), &std::free);
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    windows.assign(children, children + xcb_query_tree_children_length(tree.get()));
  }
  xcb_window_t exact = XCB_WINDOW_NONE, prefix = XCB_WINDOW_NONE;
  for (xcb_window_t w : windows) {
    std::string name = utf8 != XCB_ATOM_NONE ? Property(c, w, net_name, utf8, deadline) : std::string();
    if (name.empty()) name = Property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, deadline);
    if (!StartsWithNoCase(name, title)) continue;
    if (name.size() == title.size()) {
      exact = w;
      break;
    }
    if (prefix == XCB_WINDOW_NONE) prefix = w;
  }
  const xcb_window_t target = exact != XCB_WINDOW_NONE ? exact : prefix;
  if (target == XCB_WINDOW_NONE) return;
  if (managed && active != XCB_ATOM_NONE) {
    // As a pager asks it, so that the window manager does not refuse it as
    // a window stealing the focus.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = target;
    event.type = active;
    event.data.data32[0] = 2;
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
  } else {
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, target, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  }
  // The requests are on their way once the server has answered a later one.
  const auto cookie = xcb_get_input_focus(c);
  std::free(AwaitReply(c, cookie.sequence, deadline));
}

#else
void RaiseOnDisplay(const std::string&) {}
#endif

}  // namespace

bool ActivateWindow(std::string_view title) {
  WindowSearch found = FindOpenWindow(title);
  if (!found.found()) return false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_activations.push_back(found.title);
  }
  // On a thread of its own: connecting to a display that does not answer
  // waits no longer than the limit here.
  struct Done {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
  };
  auto done = std::make_shared<Done>();
  std::thread([done, wanted = std::string(title)] {
    RaiseOnDisplay(wanted);
    std::lock_guard<std::mutex> lock(done->mutex);
    done->done = true;
    done->cv.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(done->mutex);
  done->cv.wait_for(lock, kDisplayLimit + std::chrono::seconds(1), [&] { return done->done; });
  return true;
}

std::vector<std::string> ActivationRecord() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_activations;
}

void ClearActivationRecord() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_activations.clear();
}

}  // namespace platform::shell
