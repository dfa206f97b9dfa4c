#include "design/builder/guide/tour_window.h"

#include <iterator>
#include <stdexcept>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/guide/guide_windows.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/windir.h"
#include "platform/forms/runtime.h"

namespace guide {

namespace forms = platform::forms;

namespace {

constexpr int kArrowQuestion = 14;  // the arrow-with-question-mark pointer
constexpr char kCrLf[] = "\r\n";

// The diagram: shapes with their captions, then the click areas with their
// topics (Visual Basic client, web client).
struct BoxDef {
  const char* shape;
  const char* label;  // name of the caption label ("" for a generated one)
  const char* caption;
  forms::Twips left, top;
};
const BoxDef kBoxes[] = {
    {"w_builder", "", "Builder", 120, 600},          {"w_rep1", "", "Repository", 1320, 600},
    {"w_rep2", "", "", 1320, 660},                   {"w_rep3", "", "", 1320, 720},
    {"w_proj1", "", "Project Files", 120, 1320},     {"w_proj2", "", "", 180, 1380},
    {"w_generator", "", "Generator", 2520, 600},     {"w_templ1", "", "Templates", 2520, 1320},
    {"w_templ2", "", "", 2580, 1380},                {"w_vb", "lbl_vb", "Visual Basic", 1980, 2160},
    {"w_code1", "", "Source Code", 1320, 1320},      {"w_code2", "", "", 1380, 1380},
    {"w_dev_dictdll", "", "Dictionary DLL", 120, 2880}, {"w_dev_srvdll", "lbl_dev_srv", "Server DLL", 1320, 2880},
    {"w_dev_cliexe", "lbl_dev_cliexe", "Client EXE", 2520, 2880}, {"w_ext", "", "Ext DB", 3720, 600},
    {"w_depl_cliexe", "lbl_dep_cli", "Client EXE", 120, 4320},
    {"w_depl_clidictdll", "lbl_depl_clidictdll", "Dictionary      DLL", 120, 5040},
    {"w_depl_srvdll", "lbl_dep_srv", "Server DLL", 1920, 4320},
    {"w_depl_srvdictdll", "", "Dictionary      DLL", 1920, 5040},
    {"w_depl_mts", "", "M T S", 1920, 5760},        {"w_depl_mts2", "", "Resource Dispenser", 3120, 5760},
    {"w_depl_db1", "", "", 3720, 4320},              {"w_depl_db2", "", "", 3780, 4380},
    {"w_depl_db3", "", "", 3840, 4440},
};
struct HandDef {
  const char* hand;
  const char* over;  // the shape it lies over
  const char* vb_topic;
  const char* web_topic;  // "*" : the server rule
};
const HandDef kHands[] = {
    {"hand_ext", "w_ext", "EXT_DB", "EXT_DB"},
    {"hand_builder", "w_builder", "BUILDER", "BUILDER"},
    {"hand_rep", "w_rep1", "REPOSITORY", "REPOSITORY"},
    {"hand_gen", "w_generator", "GENERATOR", "GENERATOR"},
    {"hand_templ", "w_templ1", "TEMPL", "TEMPL"},
    {"hand_vb", "w_vb", "VB", "VB_WEB"},
    {"hand_proj", "w_proj1", "PROJ", "PROJ_WEB"},
    {"hand_code", "w_code1", "CODE", "CODE_WEB"},
    {"hand_dev_dictdll", "w_dev_dictdll", "DICTDLL", "DICTDLL_WEB"},
    {"hand_dep_dictdll1", "w_depl_clidictdll", "DICTDLL", "DICTDLL_WEB"},
    {"hand_dep_dictdll2", "w_depl_srvdictdll", "DICTDLL", "DICTDLL_WEB"},
    {"hand_dev_cliexe", "w_dev_cliexe", "CLIENTEXE", "CLIENTEXE_WEB"},
    {"hand_dep_cliexe", "w_depl_cliexe", "CLIENTEXE", "CLIENTEXE_WEB"},
    {"hand_dev_srvdll", "w_dev_srvdll", "SERVERDLL", "*"},
    {"hand_dep_srvdll", "w_depl_srvdll", "SERVERDLL", "*"},
    {"hand_dep_mts1", "w_depl_mts", "MTS1", "MTS1_WEB"},
    {"hand_dep_mts2", "w_depl_mts2", "MTS2", "MTS2_WEB"},
};
const std::vector<std::string> kDevelopment = {"w_proj1", "w_proj2", "w_builder", "w_rep1", "w_rep2",
                                               "w_rep3", "w_generator", "w_templ1", "w_templ2", "w_vb",
                                               "w_code1", "w_code2", "w_dev_dictdll", "w_dev_srvdll",
                                               "w_dev_cliexe"};

std::unique_ptr<GuidedTour>& Slot() {
  static std::unique_ptr<GuidedTour> window;
  return window;
}

template <class T>
T& Own(std::vector<std::unique_ptr<forms::Control>>& owned, GuidedTour* form, const std::string& name,
       forms::Control* container) {
  auto c = std::make_unique<T>(form, name);
  T& ref = *c;
  if (container) ref.SetContainer(container);
  owned.push_back(std::move(c));
  return ref;
}

void Place(forms::Control& c, forms::Control* container, forms::Twips l, forms::Twips t, forms::Twips w,
           forms::Twips h) {
  if (container) c.SetContainer(container);
  c.Move(l, t, w, h);
}

}  // namespace

GuidedTour::GuidedTour() : Form("guided_tour") {
  Caption = "PRAVIK, Guided Workflow Tour, Application Development -> Deployment";
  SetClientSize(13200, 7200);
  BorderStyle = 3;
  MinButton = MaxButton = false;

  // The pages lie on the left, the diagram on the right.
  for (forms::Frame* f : {&frame_welcome, &frame_first, &frame_server, &frame_client, &frame_exit})
    f->Move(120, 120, 7200, 6960);
  frame_first.Caption = " Available Activities ";
  frame_server.Caption = " Creation of Server COM/DCOM Objects ";
  frame_client.Caption = "Creation of a VB Client EXE";
  frame_workflow1.Move(7440, 120, 5640, 6960);

  // Welcome pages.
  Place(t_welcome, &frame_welcome, 120, 240, 6960, 1200);
  t_welcome.Caption = std::string("Welcome to PRAVIK 3.1") + kCrLf + "From design to deployment in one workflow." +
                      kCrLf +
                      "The generated code includes high performance database access and component based three "
                      "tier software architecture.";
  // Its last line is longer than the page is wide: it wraps, in the size of
  // the pages' texts.
  t_welcome.WordWrap = true;
  for (forms::Frame* p : {&part_vb_web0, &part_vb_web1, &part_vb_web2}) Place(*p, &frame_welcome, 120, 1560, 6960, 4440);
  auto description = [](const std::string& client, const std::string& create, const std::string& run) {
    return "You will be guided through the different steps involved in building " + client +
           " using a separate Business Server to retrieve data from a database." + kCrLf +
           "The Builder creates the needed components automatically; MTS (Microsoft Transaction Server) is "
           "optional." +
           kCrLf +
           "Pressing Guided Tour shows the development and deployment environment, whose objects can be clicked "
           "for help." +
           kCrLf + kCrLf + "Three activities are involved in building your application:" + kCrLf +
           "1. Create Server COM/DCOM Objects" + kCrLf + "2. " + create + kCrLf + "3. " + run + kCrLf + kCrLf +
           "For each activity, you perform a specific step by point and click on a yellow area denoting the "
           "step." +
           kCrLf + "You can, at any time, reset the Demo environment by pressing \"Initialize Created Demo "
           "Application\".";
  };
  Place(t_descr_vb, &part_vb_web0, 120, 240, 6720, 4080);
  t_descr_vb.Caption = description("a Visual Basic Client", "Create a VB Client EXE", "Test Run the VB Client EXE");
  Place(t_descr_web, &part_vb_web1, 120, 240, 6720, 4080);
  t_descr_web.Caption = description("a Web Client", "Create Web Client", "Test Run the Web Client");
  Place(frame_sel_clienttype, &part_vb_web2, 120, 240, 6720, 1200);
  frame_sel_clienttype.Caption = "Select Type of Application";
  Place(opt_vb_client, &frame_sel_clienttype, 240, 300, 6240, 300);
  opt_vb_client.Caption = "Visual Basic Client and VB Server COM/DCOM Objects";
  Place(opt_vb_web, &frame_sel_clienttype, 240, 720, 6240, 300);
  opt_vb_web.Caption = "Web Client and VB Server COM/DCOM Objects";
  Place(chk_use_mts, &part_vb_web2, 240, 1680, 6240, 300);
  chk_use_mts.Caption = "Use MTS (Microsoft Transaction Server)";
  Place(chk_use_adc, &part_vb_web2, 240, 2100, 6240, 300);
  chk_use_adc.Caption = "Use ADC (Advanced Data Connector) with HTTP Protocol";
  Place(t_http_path, &part_vb_web2, 240, 2580, 1800, 255);
  t_http_path.Caption = "Web (IIS) Server:";
  Place(http_path, &part_vb_web2, 2100, 2520, 4560, 315);
  struct Btn {
    forms::CommandButton* b;
    const char* caption;
    forms::Twips left;
  };
  for (Btn x : {Btn{&com_welcome_init, "&Initialize Created Demo Applications", 120},
                Btn{&com_welcome_exit, "Exit &Demo", 2880}, Btn{&com_back, "&Back", 4080},
                Btn{&com_next, "&Next", 5040}, Btn{&com_continue, "Guided &Tour", 6000}}) {
    Place(*x.b, &frame_welcome, x.left, 6240, x.b == &com_welcome_init ? 2640 : 900, 420);
    x.b->Caption = x.caption;
    // The row's captions are drawn in one size.
    x.b->FontGroup = "welcome_buttons";
  }

  // Activity panel.
  struct Act {
    forms::CommandButton* b;
    const char* caption;
    forms::Twips top;
  };
  for (Act x : {Act{&com_create_server, "Create &Server COM/DCOM Objects", 480},
                Act{&com_create_client, "Create a VB Client &Executable", 1080},
                Act{&com_test_run, "&Test Run the VB Client Executable", 1680},
                Act{&com_code_info, "How to &Access Generated Source Code", 2400},
                Act{&com_initialize, "&Initialize Created Demo Applications", 2880},
                Act{&com_welcome, "Back to &Welcome Screen", 3360},
                Act{&com_first_close, "Exit &Demo", 3840}}) {
    Place(*x.b, &frame_first, 840, x.top, 4200, 420);
    x.b->Caption = x.caption;
  }
  forms::Twips mark_top = 540;
  int number = 1;
  for (forms::Shape* s : {&status_cre_srv, &status_cre_cli, &status_run_exe}) {
    Place(*s, &frame_first, 5280, mark_top, 300, 300);
    s->FillStyle = 0;
    auto& l = Own<forms::Label>(owned_, this, "t_activity" + std::to_string(number), &frame_first);
    l.Move(360, mark_top, 400, 255);
    l.Caption = std::to_string(number) + ":";
    mark_top += 600;
    ++number;
  }
  Place(first_info, &frame_first, 360, 4560, 6480, 1800);
  find_file.SetContainer(&frame_first);

  // Step panels.
  const char* srv_steps[] = {"Create a new Server Project", "Create a Server Design Module",
                             "Generate code for the module", "Make a Server DLL file"};
  const char* cli_steps[] = {"Create a new Client Project", "Create a Client Design Module",
                             "Generate code for the module", "Set up Server Project References",
                             "Create a Client EXE file"};
  // One step row: its number, its caption and the mark of the current
  // step, and from the second step on the line that joins its mark to the
  // mark of the step before.
  auto step_row = [this](const std::string& side, forms::Frame* frame, int i, const char* caption,
                         forms::Label*& info, forms::Shape*& current) {
    const forms::Twips top = 480 + i * 720;
    auto& number = Own<forms::Label>(owned_, this, "t_" + side + "_step" + std::to_string(i + 1), frame);
    number.Move(360, top, 400, 255);
    number.Caption = std::to_string(i + 1) + ":";
    if (i > 0) {
      auto& line = Own<forms::LineControl>(owned_, this, "line_" + side + "_step" + std::to_string(i + 1), frame);
      line.X1 = line.X2 = 4710;
      line.Y1 = top - 720 + 300 + 15;
      line.Y2 = top - 15;
    }
    auto& label = Own<forms::Label>(owned_, this, side + "_info" + std::to_string(i + 1), frame);
    label.Move(840, top, 3600, 300);
    label.Caption = caption;
    info = &label;
    auto& mark = Own<forms::Shape>(owned_, this, "curr_" + side + std::to_string(i + 1), frame);
    mark.Move(4560, top, 300, 300);
    mark.FillStyle = 0;
    current = &mark;
  };
  for (int i = 0; i < 5; ++i) {
    if (i < 4) step_row("srv", &frame_server, i, srv_steps[i], srv_info_[i], curr_srv_[i]);
    step_row("cli", &frame_client, i, cli_steps[i], cli_info_[i], curr_cli_[i]);
  }
  for (auto [goto2, goto4, frame] : {std::tuple{&srv_goto2, &srv_goto4, &frame_server},
                                     std::tuple{&cli_goto2, &cli_goto4, &frame_client}}) {
    Place(*goto2, frame, 5040, 1200, 1800, 300);
    goto2->Caption = "Go To Step 2";
    Place(*goto4, frame, 5040, 2640, 1800, 300);
    goto4->Caption = "Go To Step 4";
  }
  for (auto [hand, frame] : {std::pair{&hand_cre_srv, &frame_server}, std::pair{&hand_srv_goto2, &frame_server},
                             std::pair{&hand_srv_goto4, &frame_server}, std::pair{&hand_cre_cli, &frame_client},
                             std::pair{&hand_cli_goto2, &frame_client}, std::pair{&hand_cli_goto4, &frame_client}})
    Place(*hand, frame, -500, -500, 1800, 300);
  for (auto* t : {&t_stepinfo_srv, &t_stepinfo_cli})
    t->Caption =
        "The current action step is marked with yellow. Point and Click on current step to start the action. "
        "Created components are marked with green.";
  Place(t_stepinfo_srv, &frame_server, 360, 4200, 6480, 1200);
  Place(t_stepinfo_cli, &frame_client, 360, 4200, 6480, 1200);
  Place(com_srv_perf, &frame_server, 3720, 6240, 2400, 420);
  Place(com_cli_perf, &frame_client, 3720, 6240, 2400, 420);
  com_srv_perf.Caption = com_cli_perf.Caption = "&Perform current Step...";
  Place(com_srv_back, &frame_server, 240, 6240, 1140, 420);
  Place(com_cli_back, &frame_client, 240, 6240, 1140, 420);
  com_srv_back.Caption = com_cli_back.Caption = "< &Back";

  // Closing page.
  Place(t_farewell, &frame_exit, 240, 2400, 6720, 600);
  t_farewell.Caption = "Thank you for taking the guided tour of PRAVIK 3.1.";
  Place(com_exit, &frame_exit, 3000, 6240, 1140, 420);
  com_exit.Caption = "&Exit";

  // Diagram.
  auto& dev = Own<forms::Label>(owned_, this, "t_development", &frame_workflow1);
  dev.Move(120, 120, 5400, 255);
  dev.Caption = "Development (Point and Click on any Object for Help)";
  auto& dep = Own<forms::Label>(owned_, this, "t_deployment", &frame_workflow1);
  dep.Move(120, 3840, 5400, 255);
  dep.Caption = "Deployment (Point and Click on any Object for Help)";
  for (std::size_t i = 0; i < std::size(kBoxes); ++i) {
    const BoxDef& b = kBoxes[i];
    auto& shape = Own<forms::Shape>(owned_, this, b.shape, &frame_workflow1);
    shape.Move(b.left, b.top, 1095, 555);
    shape.FillStyle = 0;
    shape.FillColor = kTourGrey;
    // A pile's caption is drawn on its front box, the last of the boxes
    // that follow it a step down (and to the right); centred, on two
    // lines where it is too long for one.
    const BoxDef* front = &b;
    for (std::size_t j = i + 1; j < std::size(kBoxes) && *b.caption && !*kBoxes[j].caption &&
                                kBoxes[j].top - front->top == 60 && kBoxes[j].left - front->left >= 0 &&
                                kBoxes[j].left - front->left <= 60;
         ++j)
      front = &kBoxes[j];
    const std::string label_name = *b.label ? b.label : std::string("t_") + b.shape;
    auto& label = Own<forms::Label>(owned_, this, label_name, &frame_workflow1);
    label.Move(front->left + 30, front->top + 45, 1035, 465);
    label.Alignment = 2;
    label.WordWrap = true;
    label.Caption = b.caption;
    label.ZOrder();
  }
  auto& iis = Own<forms::Label>(owned_, this, "lbl_iis", &frame_workflow1);
  iis.Move(1020, 4920, 600, 255);
  iis.Caption = " I I S";
  iis.SetVisible(false);
  // The client EXE made from Visual Basic, and the dictionary DLL that the
  // deployed client EXE loads.
  struct LineDef {
    const char* name;
    forms::Twips x1, y1, x2, y2;
  };
  for (const LineDef& l : {LineDef{"LineDevClient", 3067, 2715, 3067, 2880}, LineDef{"LineDepCliDict", 667, 4875, 667, 5040}}) {
    auto& line = Own<forms::LineControl>(owned_, this, l.name, &frame_workflow1);
    line.X1 = l.x1, line.Y1 = l.y1, line.X2 = l.x2, line.Y2 = l.y2;
  }
  for (const HandDef& h : kHands) {
    auto& hand = Own<forms::Label>(owned_, this, h.hand, &frame_workflow1);
    const auto& over = DiagramShape(h.over);
    hand.Move(over.Left, over.Top, over.Width, over.Height);
    hand.ZOrder();
    const std::string vb = h.vb_topic, web = h.web_topic;
    hand.Click += [this, vb, web] {
      if (web == "*")
        ShowTopic(vb, state.UseMTS ? "SERVERDLL" : "SERVERDLL_WEB");
      else
        ShowTopic(vb, web);
    };
  }

  LoadEvent += [this] { FormLoad(); };
  Activate += [this] { FirstActivation(); };
  UnloadEvent += [](bool&) { SetRunningTour(nullptr); };
  opt_vb_client.Click += [this] { ClientKindClick(false); };
  opt_vb_web.Click += [this] { ClientKindClick(true); };
  chk_use_mts.Click += [this] { MtsClick(); };
  chk_use_adc.Click += [this] { AdcClick(); };
  com_next.Click += [this] {
    ShowPage(state.ClientType == "VB" ? part_vb_web0 : part_vb_web1);
    com_continue.SetEnabled(true);
    com_back.SetEnabled(true);
    com_next.SetEnabled(false);
  };
  com_back.Click += [this] {
    ShowPage(part_vb_web2);
    com_continue.SetEnabled(false);
    com_back.SetEnabled(false);
    com_next.SetEnabled(true);
  };
  com_continue.Click += [this] { EnterTour(); };
  com_welcome.Click += [this] { ShowWelcome(); };
  com_welcome_init.Click += [this] { InitializeDemo(); };
  com_initialize.Click += [this] { InitializeDemo(); };
  com_welcome_exit.Click += [this] {
    frame_welcome.SetVisible(false);
    frame_exit.SetVisible(true);
    frame_exit.ZOrder();
  };
  com_first_close.Click += [this] {
    frame_first.SetVisible(false);
    frame_exit.SetVisible(true);
    frame_exit.ZOrder();
  };
  com_exit.Click += [this] { Unload(); };
  com_code_info.Click += [this] { ShowTopic("DEMO_CODE_INFO", "DEMO_CODE_INFO_WEB"); };
  WireSteps();
}

GuidedTour::~GuidedTour() {
  if (RunningTour() == &state) SetRunningTour(nullptr);
}

forms::Shape& GuidedTour::DiagramShape(const std::string& name) const {
  return dynamic_cast<forms::Shape&>(Ctl(name));
}
forms::Label& GuidedTour::DiagramLabel(const std::string& name) const {
  return dynamic_cast<forms::Label&>(Ctl(name));
}

void GuidedTour::FormLoad() {
  SetRunningTour(&state);
  first_info.Caption = std::string("Press button 1, 2 or 3 to start an activity.") + kCrLf +
                       "A disabled button indicates lack of required components." + kCrLf +
                       "Successfully built components are marked with green in the deployment figure." + kCrLf +
                       "You can reset the Demo environment by pressing the button Initialize Created Demo "
                       "Applications, which brings you back to the Welcome screen.";
  first_activation_ = true;
  // The builder's program directory, read again from the settings file.
  {
    const std::string settings = (platform::WindowsDirectory() / appservices::kSettingsFileName).string();
    std::string value, result;
    project_files::WOLK_EditTextFile("N", settings, settings, settings, "ONE", "GET_INFO_EOL", "WOLKexeDirectory=",
                                     "", value, result);
    if (result == "Y") appservices::gVsWolkExeDir = value;
  }
  for (const HandDef& h : kHands) Ctl(h.hand).MousePointer = kArrowQuestion;
  server_step_info_ = t_stepinfo_srv.Caption;
  client_step_info_ = t_stepinfo_cli.Caption;
  http_path.SetText(kDefaultWebServerUrl);
  frame_welcome.SetVisible(false);
  frame_exit.SetVisible(false);
  frame_first.SetVisible(true);
  frame_server.SetVisible(false);
  frame_client.SetVisible(false);
  SetActivity("Yellow", "Red", false);
  ResetDevelopment();
  ResetDeployment();
  appservices::CentreOnScreen(*this);
}

void GuidedTour::SetActivity(const std::string& server, const std::string& client, bool test_run) {
  auto colour = [](const std::string& word) {
    return word == "Green" ? kTourGreen : word == "Yellow" ? kTourYellow : kTourRed;
  };
  server_status_ = server;
  client_status_ = client;
  status_cre_srv.FillColor = colour(server);
  status_cre_cli.FillColor = colour(client);
  com_create_server.SetEnabled(server != "Red");
  com_create_client.SetEnabled(client != "Red");
  status_run_exe.FillColor = test_run ? kTourYellow : kTourRed;
  com_test_run.SetEnabled(test_run);
  com_code_info.SetEnabled(test_run);
}

void GuidedTour::ShowPage(forms::Frame& page) {
  for (forms::Frame* p : {&part_vb_web0, &part_vb_web1, &part_vb_web2}) p->SetVisible(p == &page);
  page.ZOrder();
  welcome_page_ = page.index();
}

void GuidedTour::ClientKindClick(bool web) {
  state.ClientType = web ? "WEB" : "VB";
  FollowOptions();
}

void GuidedTour::MtsClick() {
  state.UseMTS = chk_use_mts.Value() == forms::vbChecked;
  FollowOptions();
}

void GuidedTour::AdcClick() {
  const bool on = chk_use_adc.Value() == forms::vbChecked;
  http_path.SetEnabled(on);
  t_http_path.SetEnabled(on);
}

// The ADC box is open only for a web client with MTS, the address only
// while ADC is checked.
void GuidedTour::FollowOptions() {
  const bool adc_open = opt_vb_web.Value() && state.UseMTS;
  if (!adc_open && chk_use_adc.Value() == forms::vbChecked) chk_use_adc.SetValue(forms::vbUnchecked);
  chk_use_adc.SetEnabled(adc_open);
  const bool address = adc_open && chk_use_adc.Value() == forms::vbChecked;
  http_path.SetEnabled(address);
  t_http_path.SetEnabled(address);
}

void GuidedTour::SetOptionsEnabled(bool enabled) {
  opt_vb_client.SetEnabled(enabled);
  opt_vb_web.SetEnabled(enabled);
  chk_use_mts.SetEnabled(enabled);
  if (enabled) {
    FollowOptions();
  } else {
    chk_use_adc.SetEnabled(false);
    http_path.SetEnabled(false);
    t_http_path.SetEnabled(false);
  }
}

void GuidedTour::ShowWelcome() {
  com_continue.SetEnabled(false);
  com_back.SetEnabled(false);
  com_next.SetEnabled(true);
  frame_first.SetVisible(false);
  frame_exit.SetVisible(false);
  frame_welcome.SetVisible(true);
  frame_welcome.ZOrder();
  ShowPage(part_vb_web2);
}

bool GuidedTour::ServerIsExe() const { return state.ClientType != "VB" && !state.UseMTS; }

void GuidedTour::EnterTour() {
  frame_welcome.SetVisible(false);
  frame_first.SetVisible(true);
  frame_first.ZOrder();
  SetOptionsEnabled(false);
  const bool web = state.ClientType != "VB";
  frame_first.Caption = web ? " Available Activities (Web Client)" : " Available Activities (Visual Basic Client)";
  com_create_client.Caption = web ? "Cr&eate Web Client" : "Create a VB Client &Executable";
  com_test_run.Caption = web ? "&Test Run the Web Client" : "&Test Run the VB Client Executable";
  frame_client.Caption = web ? "Creation of a Web Client" : "Creation of a VB Client EXE";
  // A web client ends after step 4: step 5 is hidden whole.
  for (const char* n : {"t_cli_step5", "line_cli_step5", "cli_info5", "curr_cli5"}) Ctl(n).SetVisible(!web);
  srv_info(4).Caption = ServerIsExe() ? "Make a Server EXE file" : "Make a Server DLL file";
  ApplyDiagramForm();
}

void GuidedTour::ApplyDiagramForm() {
  const bool web = state.ClientType != "VB";
  auto& vb = DiagramLabel("lbl_vb");
  vb.Caption = web ? "Visual Basic / Visual InterDev" : "Visual Basic";
  if (web)
    vb.Move(1800, 2080, 1365, 375);
  else
    vb.Move(1980, 2160, 1095, 195);
  const std::string server = ServerIsExe() ? "Server EXE" : "Server DLL";
  DiagramLabel("lbl_dev_srv").Caption = server;
  DiagramLabel("lbl_dep_srv").Caption = server;
  for (const char* n : {"w_dev_cliexe", "lbl_dev_cliexe", "hand_dev_cliexe", "LineDevClient", "w_depl_clidictdll",
                        "lbl_depl_clidictdll", "hand_dep_dictdll1", "LineDepCliDict"})
    Ctl(n).SetVisible(!web);
  DiagramLabel("lbl_dep_cli").Caption = web ? "Web Client" : "Client EXE";
  Ctl("lbl_iis").SetVisible(web);
}

void GuidedTour::Paint(const std::vector<std::string>& shapes, forms::Color color) {
  for (const std::string& s : shapes) DiagramShape(s).FillColor = color;
}

void GuidedTour::ResetDevelopment() { Paint(kDevelopment, kTourGrey); }

void GuidedTour::ResetDeployment() {
  Paint({"w_depl_cliexe", "w_depl_srvdll", "w_depl_mts", "w_depl_mts2"}, kTourGrey);
  for (const char* s : {"w_depl_clidictdll", "w_depl_srvdictdll"})
    if (DiagramShape(s).FillColor != kTourGreen) DiagramShape(s).FillColor = kTourGrey;
  Paint({"w_depl_db1", "w_depl_db2", "w_depl_db3"}, kTourGreen);
}

void GuidedTour::HighlightProject() {
  Paint({"w_proj1", "w_proj2", "w_builder", "w_templ1", "w_templ2"}, kTourYellow);
}
void GuidedTour::HighlightModule() {
  Paint({"w_proj1", "w_proj2", "w_builder", "w_rep1", "w_rep2", "w_rep3"}, kTourYellow);
}
void GuidedTour::HighlightGeneration() {
  Paint({"w_generator", "w_templ1", "w_templ2", "w_code1", "w_code2"}, kTourYellow);
}
void GuidedTour::HighlightReferences() { Paint({"w_proj1", "w_proj2", "w_builder"}, kTourYellow); }
void GuidedTour::HighlightServerBuild() {
  Paint({"w_proj1", "w_proj2", "w_vb", "w_code1", "w_code2", "w_dev_srvdll"}, kTourYellow);
}
void GuidedTour::HighlightClientBuild() {
  Paint({"w_proj1", "w_proj2", "w_vb", "w_code1", "w_code2", "w_dev_cliexe"}, kTourYellow);
}

void GuidedTour::ShowTopic(const std::string& vb, const std::string& web) {
  gVsTourServerProject = state.ServerProject;
  gVsTourClientProject = state.ClientProject;
  gVsTourProjectDirectory = mainwindow::gVsProjectDirectory;
  gVsTourModulesDirectory = mainwindow::gVsModulesDirectory;
  ShowWorkflowTopic(state.ClientType == "VB" ? vb : web);
}

GuidedTour& guided_tour() {
  auto& w = Slot();
  if (!w) w = std::make_unique<GuidedTour>();
  return *w;
}

void ResetGuidedTour() { Slot().reset(); }

void InstallGuidedTour() {
  mainwindow::gStartWithGuidedTour = [] { guided_tour().Show(forms::vbModal); };
}

}  // namespace guide
