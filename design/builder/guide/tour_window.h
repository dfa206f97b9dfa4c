// The guided tour window "guided_tour": builds the three-tier demo
// application on the demo dataset KIVROD by steering the builder's own
// windows. Its pages (welcome with the application options, the activity
// panel, the server and client step panels, the closing page), its state
// (TourState, shared with the windows it steers through RunningTour()),
// the development and deployment diagram, the scan for an existing demo
// application at the first activation and the reset of the demo
// environment.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "design/builder/guide/tour_state.h"
#include "design/dbaccess/odbc_lib.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"
#include "platform/shell/launcher.h"

namespace guide {

// The address of the default web server: the first text of the web server
// field and the value of gCsHttpPath in the web client layout template.
inline constexpr char kDefaultWebServerUrl[] = "http://localhost/pravik";

// The tour's colours.
inline constexpr platform::forms::Color kTourYellow = platform::forms::RGB(255, 255, 0);
inline constexpr platform::forms::Color kTourGreen = platform::forms::RGB(0, 192, 0);
inline constexpr platform::forms::Color kTourRed = platform::forms::RGB(255, 0, 0);
inline constexpr platform::forms::Color kTourGrey = platform::forms::RGB(192, 192, 192);

class GuidedTour : public platform::forms::Form {
 public:
  GuidedTour();
  ~GuidedTour() override;

  // ---- the welcome pages ---------------------------------------------------
  platform::forms::Frame frame_welcome{this, "frame_welcome"};
  platform::forms::Label t_welcome{this, "t_welcome"};
  platform::forms::Frame part_vb_web0{this, "part_vb_web", 0};
  platform::forms::Frame part_vb_web1{this, "part_vb_web", 1};
  platform::forms::Frame part_vb_web2{this, "part_vb_web", 2};
  platform::forms::Label t_descr_vb{this, "t_descr_vb"};
  platform::forms::Label t_descr_web{this, "t_descr_web"};
  platform::forms::Frame frame_sel_clienttype{this, "frame_sel_clienttype"};
  platform::forms::OptionButton opt_vb_client{this, "opt_vb_client"};
  platform::forms::OptionButton opt_vb_web{this, "opt_vb_web"};
  platform::forms::CheckBox chk_use_mts{this, "chk_use_mts"};
  platform::forms::CheckBox chk_use_adc{this, "chk_use_adc"};
  platform::forms::Label t_http_path{this, "t_http_path"};
  platform::forms::TextBox http_path{this, "http_path"};
  platform::forms::CommandButton com_welcome_init{this, "com_welcome_init"};
  platform::forms::CommandButton com_welcome_exit{this, "com_welcome_exit"};
  platform::forms::CommandButton com_next{this, "com_next"};
  platform::forms::CommandButton com_back{this, "com_back"};
  platform::forms::CommandButton com_continue{this, "com_continue"};

  // ---- the activity panel --------------------------------------------------
  platform::forms::Frame frame_first{this, "frame_first"};
  platform::forms::CommandButton com_create_server{this, "com_create_server"};
  platform::forms::CommandButton com_create_client{this, "com_create_client"};
  platform::forms::CommandButton com_test_run{this, "com_test_run"};
  platform::forms::CommandButton com_code_info{this, "com_code_info"};
  platform::forms::CommandButton com_initialize{this, "com_initialize"};
  platform::forms::CommandButton com_welcome{this, "com_welcome"};
  platform::forms::CommandButton com_first_close{this, "com_first_close"};
  platform::forms::Shape status_cre_srv{this, "status_cre_srv"};
  platform::forms::Shape status_cre_cli{this, "status_cre_cli"};
  platform::forms::Shape status_run_exe{this, "status_run_exe"};
  platform::forms::Label first_info{this, "first_info"};
  platform::forms::CommonDialog find_file{this, "find_file"};

  // ---- the step panels -----------------------------------------------------
  platform::forms::Frame frame_server{this, "frame_server"};
  platform::forms::Label hand_cre_srv{this, "hand_cre_srv"};
  platform::forms::Label srv_goto2{this, "srv_goto2"}, srv_goto4{this, "srv_goto4"};
  platform::forms::Label hand_srv_goto2{this, "hand_srv_goto2"}, hand_srv_goto4{this, "hand_srv_goto4"};
  platform::forms::Label t_stepinfo_srv{this, "t_stepinfo_srv"};
  platform::forms::CommandButton com_srv_perf{this, "com_srv_perf"};
  platform::forms::CommandButton com_srv_back{this, "com_srv_back"};
  platform::forms::Frame frame_client{this, "frame_client"};
  platform::forms::Label hand_cre_cli{this, "hand_cre_cli"};
  platform::forms::Label cli_goto2{this, "cli_goto2"}, cli_goto4{this, "cli_goto4"};
  platform::forms::Label hand_cli_goto2{this, "hand_cli_goto2"}, hand_cli_goto4{this, "hand_cli_goto4"};
  platform::forms::Label t_stepinfo_cli{this, "t_stepinfo_cli"};
  platform::forms::CommandButton com_cli_perf{this, "com_cli_perf"};
  platform::forms::CommandButton com_cli_back{this, "com_cli_back"};
  // srv_info1..4, curr_srv1..4, cli_info1..5, curr_cli1..5 (1-based).
  platform::forms::Label& srv_info(int n) const { return *srv_info_[n - 1]; }
  platform::forms::Shape& curr_srv(int n) const { return *curr_srv_[n - 1]; }
  platform::forms::Label& cli_info(int n) const { return *cli_info_[n - 1]; }
  platform::forms::Shape& curr_cli(int n) const { return *curr_cli_[n - 1]; }

  // ---- the closing page and the diagram ------------------------------------
  platform::forms::Frame frame_exit{this, "frame_exit"};
  platform::forms::Label t_farewell{this, "t_farewell"};
  platform::forms::CommandButton com_exit{this, "com_exit"};
  platform::forms::Frame frame_workflow1{this, "frame_workflow1"};
  // A shape, label or click area of the diagram by name ("w_builder",
  // "lbl_vb", "hand_gen").
  platform::forms::Shape& DiagramShape(const std::string& name) const;
  platform::forms::Label& DiagramLabel(const std::string& name) const;

  // ---- public properties ---------------------------------------------------
  TourState state;
  // The first child's tag of the manager's branch of available projects of
  // `kind` ("ClientOnly"; anything else: the server branch), or empty.
  static std::string FindDemoProject(const std::string& kind);
  // The design modules of a project kind in the design database (at most
  // 35); keeps `count` on a database error, after a warning.
  void CountDesignModules(const std::string& kind, int& count);

  // ---- the diagram's operations --------------------------------------------
  void ResetDevelopment();
  void ResetDeployment();
  void HighlightProject();
  void HighlightModule();
  void HighlightGeneration();
  void HighlightReferences();
  void HighlightServerBuild();
  void HighlightClientBuild();

  // ---- read by tests -------------------------------------------------------
  const std::string& ServerStatus() const { return server_status_; }
  const std::string& ClientStatus() const { return client_status_; }
  int ServerStep() const { return server_step_; }
  int ClientStep() const { return client_step_; }
  // The welcome page in front (0, 1 or 2).
  int WelcomePage() const { return welcome_page_; }

  // The reset of the demo environment (the two Initialize buttons).
  void InitializeDemo();

 private:
  // One step panel's controls and state.
  struct Panel {
    bool server;
    platform::forms::Frame& frame;
    platform::forms::Label &hand, &goto2, &goto4, &hand_goto2, &hand_goto4, &stepinfo;
    platform::forms::CommandButton &perf, &back;
    int steps;
    int& step;
    bool& built;
    std::string& saved_info;
  };
  Panel PanelOf(bool server);
  platform::forms::Label& Info(bool server, int n) const;
  platform::forms::Shape& Mark(bool server, int n) const;
  void WireSteps();
  void BackForm(bool server, bool long_form);
  void MakeCurrent(bool server, int n, bool reset);
  void OpenPanel(bool server);
  void PerformStep(bool server);
  void GoToStep(bool server, int n);
  void PanelBack(bool server);
  void ReferenceStep();
  void BuildStep(bool server);
  void CompleteClient();
  void EditWebLayout(const std::string& module);
  void DeleteLatestModule(const std::string& module);
  void CreateProject();
  void CreateModule();
  void SetUpServerReferences(std::string& result);
  void ShowGenerationStatus();
  // The generation request for `module`: result "N" when the generator
  // was not started.
  void RequestGeneration(const std::string& module, std::string& result);
  // Starts Visual Basic on the open project to make its "DLL" or "EXE",
  // an earlier output removed first; result "N" when it was not started.
  platform::shell::LaunchResult MakeWithVB(const std::string& kind, std::string& result);
  // Waits at most 50 rounds of a second for `output`, appending a dot to
  // `info` and blinking the diagram shape after each round.
  bool WaitForOutput(platform::forms::Label& info, const std::string& blinking, const std::string& output,
                     const platform::shell::LaunchResult& vb);
  void TestRun();
  std::string ClientArguments() const;
  void StartClientExe(std::string& result);
  void TestRunWebClient(std::string& result);

  void FormLoad();
  void FirstActivation();
  void ClientKindClick(bool web);
  void MtsClick();
  void AdcClick();
  void FollowOptions();
  void ShowWelcome();
  void EnterTour();
  void ShowPage(platform::forms::Frame& page);
  void SetActivity(const std::string& server, const std::string& client, bool test_run);
  void ApplyDiagramForm();
  void Paint(const std::vector<std::string>& shapes, platform::forms::Color color);
  void ShowTopic(const std::string& vb, const std::string& web);
  void SetOptionsEnabled(bool enabled);
  bool ServerIsExe() const;

  std::vector<std::unique_ptr<platform::forms::Control>> owned_;
  std::array<platform::forms::Label*, 4> srv_info_{};
  std::array<platform::forms::Shape*, 4> curr_srv_{};
  std::array<platform::forms::Label*, 5> cli_info_{};
  std::array<platform::forms::Shape*, 5> curr_cli_{};
  bool first_activation_ = true;
  int server_step_ = 1, client_step_ = 1;
  bool server_built_ = false, client_built_ = false;
  std::string server_status_ = "Yellow", client_status_ = "Red";
  std::string server_step_info_, client_step_info_;
  int welcome_page_ = 2;
  design::StatementDescriptor count_stmt_, language_stmt_;
};

// Makes the builder start with the guided tour (the main window's first
// activation shows it modally and ends the builder after it).
void InstallGuidedTour();

// The one tour window of the builder (made on first use).
GuidedTour& guided_tour();
void ResetGuidedTour();

}  // namespace guide
