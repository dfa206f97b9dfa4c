#include "platform/forms/qt/x_client.h"

#include <dlfcn.h>

#include <QGuiApplication>
#include <cstdlib>

namespace platform::forms::qt {
namespace {

struct Cookie {
  unsigned int sequence;
};
// The start of the X client library's replies to InternAtom and GetProperty.
struct AtomReply {
  std::uint8_t response_type, pad0;
  std::uint16_t sequence;
  std::uint32_t length, atom;
};
struct PropertyReply {
  std::uint8_t response_type, format;
  std::uint16_t sequence;
  std::uint32_t length, type, bytes_after, value_len;
};
struct RootsIterator {
  const std::uint32_t* screen;  // its first field is the root window
  int rem, index;
};
struct ClientMessage {
  std::uint8_t response_type = 33, format = 32;
  std::uint16_t sequence = 0;
  std::uint32_t window = 0, type = 0;
  std::array<std::uint32_t, 5> data{};
};
static_assert(sizeof(ClientMessage) == 32);

}  // namespace

template <class F>
F XClient::Function(const char* name) const {
  return library_ ? reinterpret_cast<F>(::dlsym(library_, name)) : nullptr;
}

XClient::XClient(const char* display) {
  library_ = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  auto connect = Function<void* (*)(const char*, int*)>("xcb_connect");
  auto has_error = Function<int (*)(void*)>("xcb_connection_has_error");
  auto disconnect = Function<void (*)(void*)>("xcb_disconnect");
  if (!connect || !has_error || !disconnect) {
    if (library_) ::dlclose(library_);
    library_ = nullptr;
    return;
  }
  connection_ = connect(display, nullptr);
  if (connection_ && has_error(connection_) != 0) {
    disconnect(connection_);
    connection_ = nullptr;
  }
}

XClient::~XClient() {
  if (auto disconnect = Function<void (*)(void*)>("xcb_disconnect"); connection_ && disconnect) disconnect(connection_);
  if (library_) ::dlclose(library_);
}

std::uint32_t XClient::Atom(const std::string& name) {
  auto intern = Function<Cookie (*)(void*, std::uint8_t, std::uint16_t, const char*)>("xcb_intern_atom");
  auto reply = Function<AtomReply* (*)(void*, Cookie, void**)>("xcb_intern_atom_reply");
  if (!connection_ || !intern || !reply) return 0;
  AtomReply* r = reply(connection_, intern(connection_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
  const std::uint32_t atom = r ? r->atom : 0;
  std::free(r);
  return atom;
}

std::uint32_t XClient::Root() {
  auto setup = Function<const void* (*)(void*)>("xcb_get_setup");
  auto roots = Function<RootsIterator (*)(const void*)>("xcb_setup_roots_iterator");
  if (!connection_ || !setup || !roots) return 0;
  const RootsIterator it = roots(setup(connection_));
  return it.screen ? *it.screen : 0;
}

bool XClient::HasProperty(std::uint32_t window, const std::string& name) {
  auto get = Function<Cookie (*)(void*, std::uint8_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                 std::uint32_t)>("xcb_get_property");
  auto reply = Function<PropertyReply* (*)(void*, Cookie, void**)>("xcb_get_property_reply");
  const std::uint32_t property = Atom(name);
  if (!connection_ || !get || !reply || !property) return false;
  PropertyReply* r = reply(connection_, get(connection_, 0, window, property, 0, 0, 1), nullptr);
  const bool set = r && r->type != 0;
  std::free(r);
  return set;
}

std::vector<std::uint32_t> XClient::Words(std::uint32_t window, const std::string& name, std::uint32_t most) {
  auto get = Function<Cookie (*)(void*, std::uint8_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                 std::uint32_t)>("xcb_get_property");
  auto reply = Function<PropertyReply* (*)(void*, Cookie, void**)>("xcb_get_property_reply");
  auto value = Function<const void* (*)(const PropertyReply*)>("xcb_get_property_value");
  const std::uint32_t property = Atom(name);
  if (!connection_ || !get || !reply || !value || !property) return {};
  PropertyReply* r = reply(connection_, get(connection_, 0, window, property, 0, 0, most), nullptr);
  std::vector<std::uint32_t> words;
  // No more than were asked for, whatever the reply says it holds.
  if (r && r->type != 0 && r->format == 32 && r->value_len <= most) {
    const auto* v = static_cast<const std::uint32_t*>(value(r));
    words.assign(v, v + r->value_len);
  }
  std::free(r);
  return words;
}

bool XClient::AskWindowManager(std::uint32_t window, const std::string& type,
                               const std::array<std::uint32_t, 5>& data) {
  auto send = Function<Cookie (*)(void*, std::uint8_t, std::uint32_t, std::uint32_t, const char*)>("xcb_send_event");
  auto flush = Function<int (*)(void*)>("xcb_flush");
  ClientMessage m;
  m.window = window;
  m.type = Atom(type);
  m.data = data;
  const std::uint32_t root = Root();
  if (!connection_ || !send || !flush || !m.type || !root) return false;
  const std::uint32_t substructure_notify_and_redirect = (1u << 19) | (1u << 20);
  send(connection_, 0, root, substructure_notify_and_redirect, reinterpret_cast<const char*>(&m));
  if (flush(connection_) <= 0) return false;
  // A round trip before the connection closes: the server has then handed
  // the message on. Closed at once, the server may drop what it had not yet
  // read of the connection, and the window manager never hears it.
  auto focus = Function<Cookie (*)(void*)>("xcb_get_input_focus");
  auto focus_reply = Function<void* (*)(void*, Cookie, void**)>("xcb_get_input_focus_reply");
  if (!focus || !focus_reply) return false;
  void* reply = focus_reply(connection_, focus(connection_), nullptr);
  const bool answered = reply != nullptr;
  std::free(reply);
  return answered;
}

bool OfferToWindowManager(std::uint32_t window, const TitleBarOffer& offer) {
  if (QGuiApplication::platformName() != "xcb") return false;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  void* connection = x11 ? x11->connection() : nullptr;
  void* library = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!connection || !library) {
    if (library) ::dlclose(library);
    return false;
  }
  auto intern = reinterpret_cast<Cookie (*)(void*, std::uint8_t, std::uint16_t, const char*)>(
      ::dlsym(library, "xcb_intern_atom"));
  auto intern_reply = reinterpret_cast<AtomReply* (*)(void*, Cookie, void**)>(::dlsym(library, "xcb_intern_atom_reply"));
  auto change = reinterpret_cast<Cookie (*)(void*, std::uint8_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                            std::uint8_t, std::uint32_t, const void*)>(
      ::dlsym(library, "xcb_change_property"));
  auto flush = reinterpret_cast<int (*)(void*)>(::dlsym(library, "xcb_flush"));
  bool done = false;
  if (intern && intern_reply && change && flush) {
    static constexpr char kName[] = "_MOTIF_WM_HINTS";
    AtomReply* r = intern_reply(connection, intern(connection, 0, sizeof kName - 1, kName), nullptr);
    const std::uint32_t atom = r ? r->atom : 0;
    std::free(r);
    if (atom) {
      // Both words are given: the functions (move, and what the offer has)
      // and the decorations (border and title, and the offer's buttons).
      enum : std::uint32_t { kFunctions = 1, kDecorations = 2 };
      std::uint32_t functions = 4, decorations = 2 | 8;
      if (offer.resize) functions |= 2, decorations |= 4;
      if (offer.minimise) functions |= 8, decorations |= 32;
      if (offer.maximise) functions |= 16, decorations |= 64;
      if (offer.close) functions |= 32;
      if (offer.menu) decorations |= 16;
      const std::uint32_t hints[5] = {kFunctions | kDecorations, functions, decorations, 0, 0};
      const std::uint8_t replace = 0;
      change(connection, replace, window, atom, atom, 32, 5, hints);
      done = flush(connection) > 0;
    }
  }
  ::dlclose(library);
  return done;
}

bool WindowManaged() {
  if (QGuiApplication::platformName() != "xcb") return false;
  XClient x;
  return x.connected() && x.HasProperty(x.Root(), "_NET_SUPPORTING_WM_CHECK");
}

}  // namespace platform::forms::qt
