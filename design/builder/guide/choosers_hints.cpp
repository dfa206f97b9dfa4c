#include "design/builder/guide/choosers_hints.h"

#include <vector>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/info_windows.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/guide/guide_windows.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/app.h"

namespace guide {

namespace forms = platform::forms;

namespace {

// The kind of the open project: 'S' ServerOnly, 'V' ClientOnly with a
// Visual Basic client, 'W' ClientOnly web client, 'D' any other.
char ProjectVariant() {
  if (design::gVsProjectType == "ServerOnly") return 'S';
  if (design::gVsProjectType != "ClientOnly") return 'D';
  return WebClientProject() ? 'W' : 'V';
}

std::string FourWay(const std::string& base) {
  switch (ProjectVariant()) {
    case 'S':
      return base + "_SERVERONLY";
    case 'V':
      return base + "_CLIENTONLY";
    case 'W':
      return base + "_CLIENTWEB";
    default:
      return base;
  }
}

}  // namespace

// ---- the choosers ----------------------------------------------------------

GuideChooser::GuideChooser(bool design)
    : Form(design ? "guide_projman" : "guide_dictman"), design_(design) {
  Caption = design ? "Guide Me (Design Manager)" : "Guide Me (Data Dictionary Manager)";
  BorderStyle = 3;
  MaxButton = MinButton = false;
  struct Row {
    forms::CommandButton* button;
    forms::Label* label;
    const char* title;
    std::string (*topic)();
  };
  std::vector<Row> rows;
  if (design)
    rows = {
        {&com_beginner, &t_beginner, "Beginners", [] { return FourWay("BEGINNERS"); }},
        {&com_availproj, &t_availproj, "Available Projects", [] { return std::string("PROJ_AVAIL"); }},
        {&com_openvb, &t_openvb, "Problems when opening Visual Basic",
         [] { return std::string(WebClientProject() ? "TESTRUN_WEB" : "OPEN_VB"); }},
        {&com_projman, &t_projman, "Project Manager", [] { return FourWay("PROJ_MAN"); }},
        {&com_codegen, &t_codegen, "Code Generation", [] { return std::string("CODE_GEN"); }},
        {&com_projexpl, &t_projexpl, "Project Explorer", [] { return FourWay("PROJ_EXPL"); }},
        {&com_details, &t_details, "Design Module Details", [] { return FourWay("DM_DETAILS"); }},
    };
  else
    rows = {
        {&com_beginner, &t_beginner, "Beginners", [] { return std::string("BEGINNERS"); }},
        {&com_projman, &t_projman, "Dictionary Manager", [] { return std::string("DICT_MAN"); }},
        {&com_codegen, &t_codegen, "OLE Server", [] { return std::string("OLE_SERVER"); }},
        {&com_projexpl, &t_projexpl, "Relationships Explorer", [] { return std::string("RELSHIP_EXPL"); }},
        {&com_details, &t_details, "Table/View Details", [] { return std::string("TW_DETAILS"); }},
    };
  for (forms::CommandButton* b : {&com_beginner, &com_availproj, &com_openvb, &com_projman, &com_codegen,
                                  &com_projexpl, &com_details})
    b->SetVisible(false);
  for (forms::Label* l : {&t_beginner, &t_availproj, &t_openvb, &t_projman, &t_codegen, &t_projexpl, &t_details})
    l->SetVisible(false);
  const forms::Twips width = 4800;
  SetClientSize(width, 360 * static_cast<forms::Twips>(rows.size()) + 840);
  frame_question.Move(0, 0, width, ScaleHeight());
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    r.button->SetContainer(&frame_question);
    r.label->SetContainer(&frame_question);
    r.button->Caption = ">>";
    r.button->Move(120, 120 + static_cast<forms::Twips>(i) * 360, 420, 300);
    r.label->Move(660, 150 + static_cast<forms::Twips>(i) * 360, 4000, 285);
    r.label->Caption = r.title;
    r.button->MousePointer = r.label->MousePointer = kHandPointer;
    r.button->SetVisible(true);
    r.label->SetVisible(true);
    auto topic = r.topic;
    r.button->Click += [this, topic] { Choose(topic()); };
    r.label->MouseDown += [this, topic](int, int, forms::Twips, forms::Twips) { Choose(topic()); };
  }
  const forms::Twips buttons_top = 120 + static_cast<forms::Twips>(rows.size()) * 360 + 180;
  com_close.Caption = "&Close";
  com_workflow.Caption = "Workflow &Topic";
  com_avhelp.Caption = "Available &Online Help";
  forms::Twips left = 120;
  for (auto [b, w] : {std::pair{&com_close, 900}, {&com_workflow, 1500}, {&com_avhelp, 2000}}) {
    b->SetContainer(&frame_question);
    b->Move(left, buttons_top, w, 420);
    left += w + 60;
  }
  LoadEvent += [this] {
    topic_chosen_ = 0;
    frame_question.SetVisible(true);
    appservices::CentreOnScreen(*this);
    if (design_ && WebClientProject()) t_openvb.Caption = "Problems when test running Web Client";
  };
  com_workflow.Click += [this] { Choose("WORKFLOW_GENERAL"); };
  com_close.Click += [this] {
    topic_chosen_ = 0;
    Unload();
  };
  com_avhelp.Click += [] {
    appservices::AvailHelp help;
    help.Show(forms::vbModal);
  };
}

void GuideChooser::Choose(const std::string& topic) {
  guide_form().set_guide_id(topic);
  topic_chosen_ = -1;
  Unload();
}

bool ChooseGuideTopic(bool design) {
  GuideChooser chooser(design);
  chooser.Show(forms::vbModal);
  return chooser.TopicChosen() != 0;
}

void GuidePanel(bool design, const std::function<void()>& activate) {
  if (ChooseGuideTopic(design)) {
    // Showing it makes it the active window; when it already is, its
    // activation steps still run for the new id.
    GuideForm& g = guide_form();
    const bool active = g.Visible() && appservices::gVoMdiFrame && appservices::gVoMdiFrame->ActiveForm() == &g;
    g.Show();
    if (active) g.Activate.Invoke();
  } else if (activate)
    activate();
}

// ---- the hints windows -----------------------------------------------------------

namespace {

struct HintLine {
  const char* text;
  const char* variants;  // the project variants that have the line ("DVWS" all)
};

std::string HintText(const std::string& title, const std::string& description, const std::vector<std::string>& actions,
                     const std::string& note, bool blank_before_closing, const std::vector<std::string>& after) {
  std::string t = " " + title + "\r\n\r\n  " + description + "\r\n  Available actions:";
  for (const std::string& a : actions) t += "\r\n  " + a;
  if (!note.empty()) t += "\r\n  " + note;
  if (blank_before_closing) t += "\r\n";
  t += "\r\n  All operations can be activated from a popup menu available by clicking the right mouse button.";
  for (const std::string& a : after) t += a.empty() ? "\r\n" : "\r\n  " + a;
  return t;
}

// The lines of a variant: the first that the variant has is the description.
std::string VariantText(const std::string& title, const std::vector<HintLine>& lines, char variant,
                        const std::string& note, bool blank, const std::vector<std::string>& after) {
  std::string description;
  std::vector<std::string> actions;
  for (const HintLine& l : lines) {
    if (std::string(l.variants).find(variant) == std::string::npos) continue;
    if (description.empty())
      description = l.text;
    else
      actions.push_back(l.text);
  }
  return HintText(title, description, actions, note, blank, after);
}

std::string ProjectHint(const std::string& button, char v) {
  const bool menu_variant = v == 'D' || v == 'V';
  if (button == "com_availproj")
    return HintText("Available Projects.", "Shows projects created by PRAVIK in the current Dataset.",
                    {"- Define a new Project.", "- Open an existing Project.",
                     "- Delete a Project (drag to the trashcan and drop)."},
                    "", true, {});
  if (button == "com_codegen")
    return HintText(
        "Code Generation.", "Shows the Design Modules prepared for code generation in the current project.",
        {"- Select a single or several Design Modules. Use the SHIFT or CTRL key for multiple selection.",
         "- Remove the selected Design Module(s) from the code generation request (drag to the trashcan and drop).",
         "- Select generator input file option (templates or existing source code).",
         "- Start code generation for the selected Design Module(s) (press 'Start Generation').",
         "- Show generation status for the Design Modules being generated (press 'Show Status')."},
        "(Add a module for code generation by dragging from the Project Explorer).", true, {});
  if (button == "com_prjman")
    return VariantText(
        "Project Manager.",
        {{"Shows the Design Modules included in the current project.", "D"},
         {"Shows the Client Design Modules included in the current ClientOnly project.", "V"},
         {"Manages the current ClientOnly Web project.", "W"},
         {"Manages the current ServerOnly project.", "S"},
         {"- Enter Project Options to alter project specific settings.", "DVWS"},
         {"- Enter Visual Basic with current project for finetuning and test run.", "DVS"},
         {"- Enter ActiveX Control Pad or Visual InterDev for finetuning of generated source code.", "W"},
         {"- Define a new Design Module in the Design Database.", "D"},
         {"- Define a new Client Design Module in the Design Database.", "VW"},
         {"- Define a new Server Design Module in the Design Database.", "S"},
         {"- Add an existing Design Module to the project.", "D"},
         {"- Add an existing Client Design Module to the project.", "VW"},
         {"- Add an existing Server Design Module to the project.", "S"},
         {"- Remove a Design Module from the project (drag to the trashcan and drop).", "DVW"},
         {"- Make a Server DLL file, which will be referred to as a Server Package from ClientOnly projects.", "S"},
         {"- Add a Design Module as menu item in the Application Menu Structure (drag to Project Explorer and "
          "drop).",
          "DV"},
         {"- Define a Design Module connection in the Application Menu Structure (drag to Project Explorer and drop "
          "on a module).",
          "DV"},
         {"- Set up the Server Package to be used for referenced Server COM Objects.", "VW"},
         {"- Define the Datasource to be used in the Server Packages.", "V"},
         {"- Define the Datasource, Username and Password to be used in the Server Packages.", "W"}},
        v, "", v == 'D' || v == 'S', {});
  if (button == "com_prjexpl") {
    std::vector<std::string> after;
    if (menu_variant)
      after = {"", "Design Modules dropped in the Project Explorer will be included in the Default Application Menu.",
               "For finetuning of the menus, enter Visual Basic menu editor."};
    return VariantText(
        "Project Explorer.",
        {{"Shows the Design Modules included in the Application Menu Structure for the current project.", "D"},
         {"Shows the Client Design Modules included in the Application Menu Structure for the current ClientOnly "
          "project.",
          "V"},
         {"Shows the Client Design Modules included in the current ClientOnly Web project.", "W"},
         {"Shows the Server Design Modules included in the current ServerOnly project.", "S"},
         {"- Remove a Design Module as menu item (drag menu to the trashcan and drop).", "DV"},
         {"- Delete a Design Module connection (drag connection to the trashcan and drop).", "DV"},
         {"- Remove a Design Module from the project (drag to the trashcan and drop).", "SW"},
         {"- Prepare a Design Module for code generation (drag to Code Generation and drop).", "DVWS"}},
        v, menu_variant ? "(Define a menu item or module connection by dragging from the Project Manager)." : "", true,
        after);
  }
  return VariantText(
      "Design Module Details.",
      {{"Shows details for a Design Module selected either in Project Manager or Project Explorer.", "D"},
       {"Shows details for a Client Design Module selected either in Project Manager or Project Explorer.", "V"},
       {"Shows details for a Client Design Module selected in Project Explorer.", "W"},
       {"Shows details for a Server Design Module selected in Project Explorer.", "S"},
       {"- Edit Delivered and Returned Data for a Design Module connection.", "DV"},
       {"- Edit Design Module properties.", "DVWS"},
       {"- Show Client Design Modules referencing this Server Design Module (Server COM object).", "S"},
       {"- Define what columns are included in the Design Module.", "S"},
       {"- Show included columns and edit column attributes.", "S"},
       {"- Define the form layout for the Design Module.", "DVW"},
       {"- Show form fields and edit form field attributes.", "DVW"},
       {"- Show connected Design Modules.", "DV"},
       {"- Define SelectionCriteria to be used as input fields in the form.", "V"},
       {"- Define a new CommandButton/SelectionCriteria/Message/LocalField item.", "D"},
       {"- Define a new CommandButton/Message item.", "V"},
       {"- Define a new Message item.", "W"},
       {"- Define a new SelectionCriteria/LocalField item.", "S"},
       {"- Edit a CommandButton/SelectionCriteria/Message/LocalField item.", "D"},
       {"- Edit a CommandButton/Message item.", "V"},
       {"- Edit a Message item.", "W"},
       {"- Edit a SelectionCriteria/LocalField item.", "S"},
       {"- Delete a CommandButton/SelectionCriteria/Message/LocalField item (drag to the trashcan and drop).", "D"},
       {"- Delete a CommandButton/Message item (drag to the trashcan and drop).", "V"},
       {"- Delete a Message item (drag to the trashcan and drop).", "W"},
       {"- Delete a SelectionCriteria/LocalField item (drag to the trashcan and drop).", "S"}},
      v, "", v == 'D' || v == 'S', {});
}

std::string DictionaryHint(const std::string& button) {
  if (button == "com_prjman")
    return HintText("Dictionary Manager.", "Shows all defined Tables, Views, Domains, Formats and ComboBoxes.",
                    {"- Define a new Table/View/Domain/Format/ComboBox.", "- Edit a Table/View/Domain/Format/ComboBox.",
                     "- Delete a Table/ViewDomain/Format/ComboBox (drag to the trashcan and drop).",
                     "- Define a Table/View relationship (drag to Relationships Explorer and drop on a Table/View)."},
                    "", true,
                    {"", "If you intend to edit Table or View details, please use the Table/View Details (rightmost) "
                         "window."});
  if (button == "com_prjexpl")
    return HintText("Relationships Explorer.", "Shows the table relationships for all Tables/Views.",
                    {"- Delete a Table/View relationship (drag relationship to the trashcan and drop).",
                     "- Include a Table/View in the Dictionary OLE Server (drag to OLE Server and drop)."},
                    "(A new Table/View relationship is created by dragging from the Dictionary Manager).", true, {});
  if (button == "com_dmdet")
    return HintText("Table/View Details.",
                    "Shows details for a Table or View selected either in Dictionary Manager or Relationships Explorer.",
                    {"- Edit the Foreign Key definition for a Table/View relationship.", "- Edit Table or View properties.",
                     "- Edit the Primary Key for a table (Table only).", "- Edit the View columns (View only).",
                     "- Show/Edit related Tables/Views (Foreign Keys).", "- Define a new Column in a Table.",
                     "- Edit a Column in a Table.", "- Delete a Column in a Table (drag to the trashcan and drop)."},
                    "", true, {});
  return HintText(
      "Dictionary OLE Server.", "Shows the Tables, Views and Local Workspaces included in the Dictionary OLE Server.",
      {"- Add an existing Local Workspaces to the OLE Server.",
       "- Enter Visual Basic with the Dictionary project for finetuning and test run.",
       "- Make a Dictionary OLE Server DLL file.",
       "- Remove a Table, View or Local Workspace from the OLE Server (drag to the trashcan and drop).",
       "- Select generator input file option (template or existing source code).",
       "- Start code generation for the Dictionary OLE Server (press 'Start Generation').",
       "- Show generation status for the Dictionary OLE Server (press 'Show Status')."},
      "(Include a table in the OLE Server by dragging from the Relationships Explorer).", true, {});
}

}  // namespace

HintWindow::HintWindow(bool design, int selected_tab)
    : Form(design ? "prjexpl_hint" : "dictman_hint"), design_(design), tab_(selected_tab) {
  Caption = design ? "Project and Design Manager Hints" : "Dictionary Manager Hints";
  BorderStyle = 3;
  MaxButton = MinButton = false;
  KeyPreview = true;
  SetClientSize(9600, 5400);
  hint_text1.Move(120, 120, 9360, 4560);
  hint_text1.WordWrap = true;
  struct Button {
    forms::CommandButton* b;
    const char* caption;
    forms::Twips width;
  };
  std::vector<Button> buttons =
      design ? std::vector<Button>{{&com_close, "&Close", 900},
                                   {&com_availproj, "&Projects", 1100},
                                   {&com_prjman, "Project &Manager", 1600},
                                   {&com_codegen, "Code &Generation", 1600},
                                   {&com_prjexpl, "Project &Explorer", 1600},
                                   {&com_dmdet, "&Design Module Details", 2200}}
             : std::vector<Button>{{&com_close, "&Close", 900},
                                   {&com_prjman, "Dictionary &Manager", 1800},
                                   {&com_codegen, "OLE &Server", 1400},
                                   {&com_prjexpl, "&Relationships Explorer", 2100},
                                   {&com_dmdet, "Table/View &Details", 1900}};
  if (!design) com_availproj.SetVisible(false);
  forms::Twips left = 120;
  for (const Button& b : buttons) {
    b.b->Caption = b.caption;
    b.b->Move(left, 4800, b.width, 420);
    left += b.width + 60;
    if (b.b != &com_close) {
      const std::string name = b.b->name();
      b.b->Click += [this, name] { Area(name); };
    }
  }
  com_close.Click += [this] { Unload(); };
  KeyDown += [this](int& key, int) {
    if (key == forms::vbKeyF1) appservices::glo_showHelpTopic(design_ ? "design_hint" : "dict_hint");
  };
  LoadEvent += [this] {
    appservices::CentreOnScreen(*this);
    if (!design_) return forms::PressButton(*this, "com_prjman");
    Caption = "Project and Design Manager Hints (" + design::gVsProjectType +
              (WebClientProject() ? " Web" : "") + " Project)";
    start_button_ = tab_ == 1 ? "com_availproj" : tab_ == 2 ? "com_prjman" : "com_codegen";
    forms::PressButton(*this, start_button_);
  };
  Activate += [this] {
    if (!start_button_.empty()) Ctl(start_button_).SetFocus();
  };
}

void HintWindow::Area(const std::string& button) {
  hint_text1.Caption = design_ ? ProjectHint(button, ProjectVariant()) : DictionaryHint(button);
}

void ShowHints(bool design, int selected_tab) {
  HintWindow window(design, selected_tab);
  window.Show(forms::vbModal);
}

}  // namespace guide
