// The reading of the project's main form file: its menu blocks become the
// Project Explorer's application menu structure, the module array learns
// which modules the menu opens, and in a ClientOnly project the lines of
// the server reference section are collected.
#include "design/builder/appservices/app_state.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/project_manager/explorer_files.h"
#include "design/common/text_services.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/runtime.h"

namespace project_manager {

namespace forms = platform::forms;
using platform::ToUpperAscii;
using platform::Trim;

namespace {

struct Level {
  std::string key, parent, caption, image;
};

// The text after `opening` up to the next double quote; empty when absent.
std::string Quoted(const std::string& line, const std::string& opening, bool& found) {
  found = false;
  const auto at = line.find(opening);
  if (at == std::string::npos) return {};
  const auto start = at + opening.size();
  const auto end = line.find('"', start);
  if (end == std::string::npos) return {};
  found = true;
  return line.substr(start, end - start);
}

bool HiddenMenu(const std::string& name) {
  const std::string upper = ToUpperAscii(name);
  if (upper == "MTAB_POPUP_MENU" || upper == "STAB_POPUP_MENU") return true;
  return upper.size() > 10 && (upper.rfind("MTAB_POPUP_", 0) == 0 || upper.rfind("STAB_POPUP_", 0) == 0);
}

}  // namespace

void DesignTviews::ReadMainFormFile() {
  const auto lines =
      ReadProjectTextFile(project_files::Directories().project + "\\" + appservices::gVsProject + "M.FRM");
  if (!lines) return;
  const bool client_only = design::gVsProjectType == "ClientOnly";
  const bool web = WebProject();
  std::vector<Level> levels(1);
  levels[0].key = "VBMENUS";  // the parent of depth 1
  std::size_t depth = 0;
  bool in_menu = false, in_section = false;
  int arrange = 0;
  auto at = [&levels](std::size_t d) -> Level& {
    if (levels.size() <= d) levels.resize(d + 1);
    return levels[d];
  };
  for (const std::string& line : *lines) {
    if (client_only) {
      if (line.find("Option Explicit") != std::string::npos) in_menu = false;
      if (line.find("(* _..ZServerProject_SET_ *)") != std::string::npos) break;
    } else if (line.find("Option Explicit") != std::string::npos) {
      break;
    }
    const auto begin = web ? std::string::npos : line.find("Begin VB.Menu ");
    if (begin != std::string::npos) {
      in_menu = true;
      std::string name = Trim(line.substr(begin + 14));
      if (ToUpperAscii(name) == "WINDOW_ARRANGE") name += std::to_string(arrange++);
      ++depth;
      const std::size_t p = depth - 1;
      Level& self = at(depth);
      self = Level{};
      self.parent = p == 0 ? std::string("VBMENUS") : at(p).key;
      if (ToUpperAscii(name) == "WOLK_END_APPLICATION") {
        if (p > 0) at(p).image = "MENU_APPL";
      } else if (!HiddenMenu(name)) {
        self.key = "VBMENU_" + name;
        if (p > 0) at(p).image = "MENU_VB";
        self.image = "NONE";
      }
      continue;
    }
    if (in_menu && !web) {
      if (line.find("Caption") != std::string::npos) {
        Level& self = at(depth);
        if (depth == 0 || self.key.empty()) continue;
        const auto quote = line.find('"');
        std::string caption =
            quote == std::string::npos || line.size() < quote + 2 ? std::string() : line.substr(quote + 1, line.size() - quote - 2);
        if (caption == "-") caption = std::string(15, '-');
        self.caption = caption;
        const auto item = self.key.find("_item");
        const ModuleRow* row = nullptr;
        std::string module;
        if (item != std::string::npos && item > 7) {
          module = ToUpperAscii(self.key.substr(7, item - 7));
          row = ModuleInfo(module);
        }
        try {
          if (row) {
            const std::string key = "#" + row->module + "#";
            ModuleRow& r = m_module_array[static_cast<std::size_t>(row - m_module_array.data())];
            if (r.status != "MOD_INCONSISTENT" && r.status != "MOD_UNIDENTIFIED") r.status = "MODULE";
            r.menu = "True";
            r.mcaption = caption;
            r.menu_key = self.parent;
            forms::Node& n = tree_project.Add(self.parent, forms::tvwChild, key, r.module + ", " + r.descr);
            n.Tag = r.module;
          } else {
            forms::Node& n = tree_project.Add(self.parent, forms::tvwChild, self.key, caption,
                                              self.image == "NONE" ? std::string() : self.image);
            n.Tag = "#";
          }
        } catch (const forms::RuntimeError&) {
        }
        continue;
      }
      if (Trim(line) == "End") {
        if (depth != 1 && depth > 0) {
          Level& p = at(depth - 1);
          if (!p.key.empty() && (p.image == "MENU_VB" || p.image == "MENU_APPL")) {
            if (forms::Node* n = tree_project.Find(p.key)) n->Image = p.image;
            if (p.image == "MENU_APPL") m_vbmenu_key = p.key;
          }
        }
        if (depth > 0) --depth;
      }
      continue;
    }
    if (!client_only) continue;
    if (line.find("(* _ZServerProject_SET.._ *)") != std::string::npos) {
      in_section = true;
      continue;
    }
    if (!in_section) continue;
    bool ok1 = false, ok2 = false;
    if (line.find("AddServerProject") != std::string::npos) {
      const std::string package = Quoted(line, "(\"", ok1);
      const std::string source = Quoted(line, "\", \"", ok2);
      if (ok1 && ok2) m_srv_package_lines.push_back({package, source, line});
    } else {
      const std::string package = Quoted(line, "Item:=\"", ok1);
      const std::string key = Quoted(line, "Key:=\"", ok2);
      const auto entity = key.find("DBEntity");
      if (ok1 && ok2 && entity != std::string::npos)
        m_srv_object_lines.push_back({design::WOLK_ReplaceSymbolExact(key.substr(0, entity), "x", "_"), package, line});
    }
  }
}

}  // namespace project_manager
