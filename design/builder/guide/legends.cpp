// The five legends: the symbols of the explorers' trees with their names.
#include <map>
#include <vector>

#include "design/builder/guide/aid_windows.h"
#include "platform/forms/app.h"

namespace guide {

namespace forms = platform::forms;

namespace {

struct Section {
  std::string heading;
  forms::Twips left, heading_top, first_top;
  std::vector<std::string> entries;
  bool heading_symbol = true;
  forms::Twips right = 0;  // where the column's labels end (its white line or the next symbols)
  std::string heading_key;  // the heading's picture where it follows the project kind
};

struct LegendDef {
  std::string caption, help, menu_item;
  forms::Twips width, frame_left, frame_width;
  std::vector<Section> sections;
  std::vector<std::array<forms::Twips, 4>> lines;  // x1, y1, x2, y2
};

const std::vector<std::string> kAvailable = {"New Project", "ServerOnly Project", "ClientOnly Project",
                                             "ClientAndServer Project", "Current Project", "ServerOnly Project, VB5",
                                             "ClientOnly Project, VB5", "ClientOnly Project, Web", "Current Project, Web"};
const std::vector<std::string> kCodeGen = {"Design Module", "Module, selected", "Module, generating"};
const std::vector<std::string> kExplorer = {"Menu in Menubar",    "Default Appl.Menu", "Menu Item (module)",
                                            "Menu Item (no drop)", "Module Connection", "Mod.Conn (no drop)"};
const std::vector<std::string> kServerExplorer = {"Design Modules", "Normal Module", "Unknown Module"};

LegendDef ProjectLegend(const std::string& caption_kind, const std::string& help, const std::vector<std::string>& manager,
                        const std::vector<std::string>& explorer, const std::vector<std::string>& details, bool cli,
                        const std::string& root_key) {
  const forms::Twips split = cli ? 3285 : 3330;
  LegendDef d{"Project and Design Manager Legend (" + caption_kind + ")", help, "deslegend_item", 8520, 15, 8475, {}, {}};
  // The Project Manager's and the Project Explorer's trees open with the
  // project, drawn with the picture of its kind.
  d.sections = {{"Available Projects", 405, 180, 495, kAvailable, true, 2115, ""},
                {"Code Generation", 405, split + 90, split + 360, kCodeGen, true, 2115, ""},
                {"Project Manager", 2565, 180, 495, manager, true, 4095, root_key},
                {"Project Explorer", 4545, 180, 495, explorer, true, 5985, root_key},
                {"Design Module Details", 6435, 180, 495, details, true, 8430, ""}};
  d.lines = {{2160, 135, 2160, cli ? 4680 : split}, {4140, 135, 4140, 4680}, {6030, 135, 6030, 4680},
             {45, split, cli ? 2160.0 : 4140.0, split}};
  return d;
}

const std::map<std::string, LegendDef>& Legends() {
  static const std::map<std::string, LegendDef> legends = [] {
    std::map<std::string, LegendDef> m;
    const std::vector<std::string> details_cs = {
        "Design Module", "Module Properties", "Form Layout", "Form Fields, Attributes", "Module Connections",
        "Command Buttons", "Messages", "Local Fields", "Selection Criteria", "New Detail Item", "Show/Edit Detail Item"};
    m["legend"] = ProjectLegend(
        "ClientAndServer Project", "design_legend",
        {"Project Options", "Open VB4, 32 bits", "New Module", "Add Module", "Design Modules", "Normal Module",
         "Unreachable Module", "Inconsistent Module", "Unknown Module"},
        kExplorer, details_cs, false, "PROJECT");
    m["cli_legend"] = ProjectLegend(
        "ClientOnly Project", "design_cli_legend",
        {"Project Options", "Open VB4, 32 bits", "Open VB5", "New Module", "Add Module", "Design Modules",
         "Normal Module", "Unreachable Module", "Inconsistent Module", "Unknown Module", "Server COM Object",
         "Server Package"},
        kExplorer,
        {"Design Module", "Module Properties", "Form Layout", "Form Fields, Attributes", "Module Connections",
         "Command Buttons", "Messages", "Selection Criteria", "New Detail Item", "Show/Edit Detail Item",
         "ReadOnly in MTAB Server", "Update in MTAB Server", "PrimaryKey in MTAB Server"},
        true, "CLIENT_PROJECT");
    m["srv_legend"] = ProjectLegend(
        "ServerOnly Project", "design_srv_legend",
        {"Project Options", "Open VB4, 32 bits", "Open VB5", "New Server Module", "Add Server Module",
         "Make Server DLL", "Server DLL not made"},
        kServerExplorer,
        {"Design Module", "Module Properties", "Referenced From Clients", "Included Columns", "Column Attributes",
         "Local Fields", "Selection Criteria", "New Detail Item", "Show/Edit Detail Item"},
        false, "SERVER_PROJECT");
    m["web_legend"] = ProjectLegend(
        "ClientOnly Web Project", "design_web_legend",
        {"Project Options", "Open ActiveX CtrlPad", "Open Visual InterDev", "New Module", "Add Module",
         "Server COM Object", "Server Package"},
        kServerExplorer,
        {"Design Module", "Module Properties", "Form Layout", "Form Fields, Attributes", "Messages", "New Detail Item",
         "Show/Edit Detail Item", "ReadOnly in MTAB Server", "Update in MTAB Server", "PrimaryKey in MTAB Server"},
        false, "HTML_PROJ");
    LegendDef dict{"Dictionary Manager Legend", "dict_legend", "dictlegend_item", 6465, 45, 6360, {}, {}};
    dict.sections = {
        {"Dictionary Manager", 450, 225, 540,
         {"Tables", "Views", "Domains", "Formats", "ComboBoxes", "New Item", "Show/Edit Item"}, true, 2205, ""},
        {"Rel.ship Explorer", 2655, 225, 540, {"Table", "View", "Relationship", "Recursive Rel.ship"}, true, 4185, ""},
        {"Table/View Details", 4635, 225, 540,
         {"Table", "View", "Properties", "Primary Key", "Foreign Keys", "Columns", "New Detail Item",
          "Show/Edit Detail Item", "Primary Key Column"}, true, 6315, ""},
        {"Dictionary OLE Server", 450, 3465, 3780, {"Add Local Workspace", "Open VB, Dict. Project", "Make OLE DLL File"},
         true, 2250, ""},
        {"", 2610, 3465, 3780, {"OLE Server, content", "OLE Server, altered", "OLE Server, generating"}, true, 4320, ""},
        {"Included Tables:", 4365, 3465, 3780, {}, false, 6315, ""},
        {"", 4680, 3465, 3780, {"Table", "View", "Local Workspace"}, true, 6315, ""},
    };
    dict.lines = {{2250, 135, 2250, 3330}, {4230, 135, 4230, 3330}, {45, 3330, 6345, 3330}};
    m["dict_legend"] = dict;
    return m;
  }();
  return legends;
}

const LegendDef& DefOf(const std::string& name) {
  auto it = Legends().find(name);
  return it != Legends().end() ? it->second : Legends().at("legend");
}

// The image-list key under which the managers' trees show an item: by its
// section first, then by its text. A heading's is that of the root of the
// tree it names.
std::string SymbolKey(const std::string& section, const std::string& entry) {
  static const std::map<std::string, std::string> keys = {
      {"Table/View Details|Properties", "PROJOPTIONS"}, {"Table/View Details|Foreign Keys", "CONN_TABLE"},
      {"Table/View Details|Show/Edit Detail Item", "LEAF"}, {"Code Generation|Design Module", "MODULE"},
      {"|Table", "TABLE"},                           {"|View", "VIEW"},
      {"Available Projects", "PROJECT"}, {"New Project", "NEW_ITEM"}, {"ServerOnly Project", "SERVER_PROJECT"},
      {"ClientOnly Project", "CLIENT_PROJECT"}, {"ClientAndServer Project", "PROJECT"},
      {"Current Project", "CURR_PROJECT"}, {"ServerOnly Project, VB5", "SERVER_PROJECT5"},
      {"ClientOnly Project, VB5", "CLIENT_PROJECT5"}, {"ClientOnly Project, Web", "HTML_PROJ"},
      {"Current Project, Web", "HTML_CURRPROJ"}, {"Code Generation", "GENERATE"}, {"Design Module", "MODULE"},
      {"Module, selected", "MOD_SELECTED"}, {"Module, generating", "MOD_GENERATING"},
      {"Project Options", "PROJOPTIONS"}, {"Open VB4, 32 bits", "OPEN_VB"},
      {"Open VB5", "OPEN_VB5"}, {"New Module", "NEW_MODULE"}, {"Add Module", "ADD_MODULE"},
      {"New Server Module", "NEW_MODULE"}, {"Add Server Module", "ADD_MODULE"}, {"Design Modules", "DESIGN"},
      {"Normal Module", "MODULE"}, {"Unreachable Module", "MOD_STANDALONE"},
      {"Inconsistent Module", "MOD_INCONSISTENT"}, {"Unknown Module", "MOD_UNIDENTIFIED"},
      {"Server COM Object", "COM_OBJECT"}, {"Server Package", "PACKAGE"}, {"Make Server DLL", "MAKE_DLL"},
      {"Server DLL not made", "MAKE_DLL_ALERT"}, {"Open ActiveX CtrlPad", "OPEN_ALX"},
      {"Open Visual InterDev", "OPEN_IDEV"}, {"Menu in Menubar", "MENU_VB"},
      {"Default Appl.Menu", "MENU_APPL"}, {"Menu Item (module)", "MENU"}, {"Menu Item (no drop)", "MENU_MODAL"},
      {"Module Connection", "CONN"}, {"Mod.Conn (no drop)", "CONN_MODAL"}, {"Design Module Details", "DESIGN"},
      {"Module Properties", "PROPERTIES"}, {"Form Layout", "FORM"}, {"Form Fields, Attributes", "FORM_FIELDS"},
      {"Module Connections", "CONN"}, {"Command Buttons", "BUTTONS"}, {"Messages", "MESSAGES"},
      {"Local Fields", "LOCALWKSP"}, {"Selection Criteria", "SEL_CRIT"}, {"New Detail Item", "NEW_ITEM"},
      {"Show/Edit Detail Item", "LEAF"}, {"ReadOnly in MTAB Server", "LEAF_READONLY"},
      {"Update in MTAB Server", "LEAF_UPDATE"}, {"PrimaryKey in MTAB Server", "LEAF_PKEY"},
      {"Referenced From Clients", "CLIENT_PROJECT"}, {"Included Columns", "FORM"},
      {"Column Attributes", "FORM_FIELDS"}, {"Dictionary Manager", "DICTIONARY"}, {"Tables", "TABLE"},
      {"Views", "VIEW"}, {"Domains", "DOMAIN"}, {"Formats", "FORMAT"}, {"ComboBoxes", "COMBOBOX"},
      {"New Item", "NEW_ITEM"}, {"Show/Edit Item", "LEAF"}, {"Rel.ship Explorer", "DICTIONARY"},
      {"Relationship", "CONN_TABLE"}, {"Recursive Rel.ship", "CONN_TABLE_RED"},
      {"Table/View Details", "DICTIONARY"}, {"Primary Key", "PKEY"}, {"Columns", "COLUMN"},
      {"Primary Key Column", "LEAF_PKEY"}, {"Dictionary OLE Server", "DICTIONARY"},
      {"Add Local Workspace", "ADD_TLOC"}, {"Open VB, Dict. Project", "PROJECT"},
      {"Make OLE DLL File", "MAKE_DLL"}, {"OLE Server, content", "TABLE"},
      {"OLE Server, altered", "TABLE_ALTERED"}, {"OLE Server, generating", "TABLE_GENERATING"},
      {"Local Workspace", "LOCALWKSP"}};
  for (const std::string& k : {section + "|" + entry, "|" + entry, entry})
    if (auto it = keys.find(k); it != keys.end()) return it->second;
  return "LEAF";
}

}  // namespace

Legend::Legend(const std::string& name)
    : AidWindow(name, DefOf(name).caption, DefOf(name).menu_item, "", "", DefOf(name).help) {
  const LegendDef& d = DefOf(name);
  Activate += [this] {
    if (WindowState() != forms::vbNormal) SetWindowState(forms::vbNormal);
  };
  SetClientSize(d.width, 4695);
  Frame1.Move(d.frame_left, -45, d.frame_width, 4695);
  ResetStatusOnMove(Frame1);
  int n = 0;
  auto label = [&](const std::string& caption, forms::Twips left, forms::Twips top, forms::Twips right, bool bold) {
    auto l = std::make_unique<forms::Label>(this, "t_legend" + std::to_string(++n));
    l->SetContainer(&Frame1);
    l->Move(left, top, right - left, 255);
    l->Caption = caption;
    l->Font.bold = bold;
    controls_.push_back(std::move(l));
  };
  // The symbol: the picture that the manager's tree shows for the item.
  auto symbol = [&](const std::string& key, forms::Twips left, forms::Twips top) {
    auto b = std::make_unique<forms::CommandButton>(this, "sym_legend" + std::to_string(++n));
    b->SetContainer(&Frame1);
    b->Move(left, top, 270, 270);
    b->Picture = forms::LoadPicture("img_" + key);
    b->TabStop = false;
    controls_.push_back(std::move(b));
  };
  for (const Section& s : d.sections) {
    if (!s.heading.empty()) {
      // A heading without a symbol ("Included Tables:") is a plain label.
      if (s.heading_symbol)
        symbol(s.heading_key.empty() ? SymbolKey("", s.heading) : s.heading_key, s.left - 315, s.heading_top);
      label(s.heading, s.left, s.heading_top, s.right, s.heading_symbol);
    }
    for (size_t i = 0; i < s.entries.size(); ++i) {
      const forms::Twips top = s.first_top + static_cast<forms::Twips>(i) * 315;
      symbol(SymbolKey(s.heading, s.entries[i]), s.left - 315, top);
      label(s.entries[i], s.left, top, s.right, false);
    }
  }
  for (const auto& [x1, y1, x2, y2] : d.lines) {
    auto line = std::make_unique<forms::LineControl>(this, "line_legend" + std::to_string(++n));
    line->SetContainer(&Frame1);
    line->X1 = x1, line->Y1 = y1, line->X2 = x2, line->Y2 = y2;
    line->BorderColor = 0xFFFFFF;
    controls_.push_back(std::move(line));
  }
}

Legend::~Legend() = default;

forms::Label* Legend::LabelOf(const std::string& caption) const {
  for (const auto& c : controls_)
    if (auto* l = dynamic_cast<forms::Label*>(c.get()); l && l->Caption == caption) return l;
  return nullptr;
}

}  // namespace guide
