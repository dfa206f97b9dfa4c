// The Guide Me windows, the workflow diagram and topics, the start aids, the
// legends, the topic choosers and the hints windows, driven through the
// builder as it starts on the demo dataset KIVROD.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/mainwindow/toolbar_buttons.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/guide/aid_windows.h"
#include "design/builder/guide/choosers_hints.h"
#include "design/builder/guide/guide_windows.h"
#include "design/builder/guide/step_aid.h"
#include "design/builder/mainwindow/popup_menus.h"
#include "design/builder/mainwindow/tests/fixture.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/wizards/module_wizards.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/app.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace guide {
namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using mainwindow::testing::ClickOn;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

forms::Form* Shown(const std::string& name) {
  for (forms::Form* f : forms::Forms())
    if (f->name() == name && f->Visible()) return f;
  return nullptr;
}

template <class T>
T& ShownAs(const std::string& name) {
  auto* f = dynamic_cast<T*>(Shown(name));
  if (!f) throw forms::ScriptFailure("no shown window " + name);
  return *f;
}

struct Project {
  const char* type;
  const char* client;
  const char* suffix;     // four-way id suffix
  const char* aid;        // project start aid
  const char* legend;     // project legend
};
const Project kProjects[] = {
    {"", "", "", "design_aid", "legend"},
    {"ClientAndServer", "VB", "", "design_aid", "legend"},
    {"ServerOnly", "VB", "_SERVERONLY", "srv_des_aid", "srv_legend"},
    {"ClientOnly", "VB", "_CLIENTONLY", "cli_des_aid", "cli_legend"},
    {"ClientOnly", "VBS20", "_CLIENTWEB", "web_des_aid", "web_legend"},
};

// The project kind as the project code keeps it when it opens a project.
void SetProject(const Project& p) {
  design::gVsProjectType = p.type;
  project_files::gVsClientKind = *p.client ? p.client : "VB";
}

class GuideWindowsTest : public mainwindow::testing::MainWindowTest {
 protected:
  fs::path GuideFile() const { return root / "DSETINFO" / "GUIDE_ME.TXT"; }
  size_t HelpCalls() const { return forms::GetJournal().Texts(forms::JournalKind::Help).size(); }
};

// Guide Me from each explorer's popup menu shows the record of the open
// project's kind; a question opens its answer and Enter goes back.
TEST_F(GuideWindowsTest, ExplorerPopupsShowTheProjectTopic) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto& design_win = project_manager::design_tviews();
  auto& popups = mainwindow::popup_menu_form();
  // The explorers' right-button press hides Guide Me and pops their menu.
  const struct {
    int tab;
    forms::TreeView* tree;
    const char* item;
    const char* base;
    bool variants;
    const char* title;
  } popups_table[] = {
      {2, &design_win.tree_design, "projman_popup_guide", "PROJ_MAN", true, "Project Manager"},
      {2, &design_win.tree_project, "projexpl_popup_guide", "PROJ_EXPL", true, "Project Explorer"},
      {1, &design_win.tree_avail_proj, "projavail_popup_guide", "PROJ_AVAIL", false, "Available Projects"},
  };
  user.Do("manager", [&] { design_win.Show(); });
  for (const Project& p : kProjects)
    for (const auto& row : popups_table) {
      const std::string id = std::string(row.base) + (row.variants ? p.suffix : "");
      user.Do("project " + std::string(p.type) + p.client, [p] { SetProject(p); })
          .ChooseTab(design_win.tab_design_tviews, row.tab)
          .MouseDown(*row.tree, forms::vbRightButton, 10, 10)
          .ChoosePopup(popups.M(row.item))
          .Check([id, row] {
            GuideForm& g = guide_form();
            ASSERT_TRUE(g.Visible()) << id;
            EXPECT_EQ(g.loaded_guide_id(), id);
            EXPECT_EQ(g.guide_status, "Y") << id;
            EXPECT_TRUE(g.Caption.rfind(std::string("Guide Me (") + row.title, 0) == 0) << g.Caption;
            EXPECT_TRUE(g.frame_question.Visible());
            EXPECT_TRUE(g.com_q[0]->Visible());
            EXPECT_TRUE(g.IsMdiChild());
          });
    }
  // The first question's answer; Enter (Back is the default) returns.
  user.Do("question 1", [] { guide_form().question[0]->UserClick(); })
      .Check([] {
        GuideForm& g = guide_form();
        EXPECT_TRUE(g.frame_explain.Visible());
        EXPECT_FALSE(g.frame_question.Visible());
        EXPECT_EQ(g.t_title.Caption, g.question[0]->Caption);
        EXPECT_EQ(g.t_expl.Caption, g.answer_text[0]);
        EXPECT_FALSE(g.t_expl.Caption.empty());
      })
      .Enter()
      .Check([] { EXPECT_TRUE(guide_form().frame_question.Visible()); })
      // Shown again for the same id without a close: the page stays.
      .Do("question 2", [] { guide_form().com_q[1]->UserClick(); })
      .Do("hide by another window", [] { guide_form().Hide(); })
      .Do("show again", [] { guide_form().Show(); })
      .Check([] { EXPECT_TRUE(guide_form().frame_explain.Visible()); })
      // Close empties the loaded id: the next showing reads again.
      .Do("back", ClickOn("guide_form", "com_back"))
      .Do("close", ClickOn("guide_form", "com_close"))
      .Check([] {
        EXPECT_FALSE(guide_form().Visible());
        EXPECT_TRUE(guide_form().loaded_guide_id().empty());
      });
  Start(user);
}

// The Dictionary Manager's explorers give the same ids whatever the project
// (the details tree has a menu only for a shown table or view);
// the related diagram of a project variant marks the project's objects.
TEST_F(GuideWindowsTest, DictionaryPopupsAndTheDiagramOfAProjectVariant) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto& dict = dictionary_manager::dict_tviews();
  auto& popups = mainwindow::popup_menu_form();
  const struct {
    int tab;
    forms::TreeView* tree;
    const char* item;
    const char* id;
  } rows[] = {
      {1, &dict.tree_dictman, "dictman_popup_guide", "DICT_MAN"},
      {1, &dict.tree_relships, "rshipexpl_popup_guide", "RELSHIP_EXPL"},
      {2, &dict.tree_dictdll, "dictgen_popup_guide", "OLE_SERVER"},
  };
  user.Do("dictionary manager", [&] { dict.Show(); });
  for (const Project& p : {kProjects[0], kProjects[4]})
    for (const auto& row : rows)
      user.Do("project", [p] { SetProject(p); })
          .ChooseTab(dict.tab_dict_tviews, row.tab)
          .MouseDown(*row.tree, forms::vbRightButton, 10, 10)
          .ChoosePopup(popups.M(row.item))
          .Check([row] {
            EXPECT_TRUE(guide_form().Visible()) << row.id;
            EXPECT_EQ(guide_form().loaded_guide_id(), row.id);
            EXPECT_EQ(guide_form().guide_status, "Y") << row.id;
          });
  // A ServerOnly project's Project Manager topic and its diagram.
  auto& design_win = project_manager::design_tviews();
  user.Do("server project",
          [&] {
            SetProject(kProjects[2]);
            design_win.Show();
          })
      .ChooseTab(design_win.tab_design_tviews, 2)
      .MouseDown(design_win.tree_design, forms::vbRightButton, 10, 10)
      .ChoosePopup(popups.M("projman_popup_guide"))
      .Do("related topic", ClickOn("guide_form", "com_workflow"))
      .Check([] {
        GuideForm& g = guide_form();
        EXPECT_EQ(g.guide_id(), "PROJ_MAN_SERVERONLY");
        EXPECT_EQ(g.Caption, "Guide Me (Project Manager, ServerOnly Project)");
        EXPECT_EQ(g.workflow_label.Caption, "Related Workflow Topic  (Point and Click on any Object)");
        for (const char* topic : {"BUILDER", "REPOSITORY", "PROJ"}) EXPECT_EQ(g.ObjectColor(topic), kMarkRed) << topic;
        for (const char* topic : {"UTILITY", "GENERATOR", "VB", "TEMPL"}) EXPECT_EQ(g.ObjectColor(topic), kGrey) << topic;
      })
      .Do("project files", ClickOn("guide_form", "hand_proj"))
      .Check([] { EXPECT_EQ(ShownAs<WflowTopicInfo>("wflow_topic_info").Caption, "Workflow Topic (Project Files)"); })
      .Do("close topic", ClickOn("wflow_topic_info", "com_close"))
      .Do("back", ClickOn("guide_form", "com_back_workflow1"))
      .Check([] { EXPECT_TRUE(guide_form().frame_question.Visible()); })
      // The modeless window does not show the modal-only ids.
      .Do("finetune", [] {
        guide_form().set_guide_id("FINETUNE");
        guide_form().DrawWorkflowDiagram();
      })
      .Answer(forms::vbOK, "Current Workflow Topic not available.")
      // Its close box hides it and the next showing reads again.
      .Do("close box", [] { guide_form().Close(); })
      .Check([] {
        EXPECT_FALSE(guide_form().Visible());
        EXPECT_TRUE(guide_form().Loaded());
        EXPECT_TRUE(guide_form().loaded_guide_id().empty());
      });
  Start(user);
}

// The Guide Me buttons of the New Design Module wizard in a web project: the
// select-table pages take their ClientOnly record, the others the web one.
TEST_F(GuideWindowsTest, NewModuleWizardPagesOfAWebProject) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  const struct {
    const char* frame;
    const char* button;
    const char* id;
  } pages[] = {{"frame_prop", "com_guide_prop", "NEWDM_BASICS_CLIENTWEB"},
               {"frame_sel_crit", "com_guide_selcrit", "NEWSTAB_SELCRIT_CLIENTONLY"},
               {"frame_finish", "com_guide_finish", "NEWDM_FINAL_CLIENTWEB"}};
  user.Do("web project", [] { SetProject(kProjects[4]); });
  for (const auto& page : pages)
    user.Do("wizard", [] {
          wizards::NewModWizard wizard;
          wizard.Show(forms::vbModal);
        })
        // The small design database of the test has no design-module tables.
        .AnswerStartingWith(forms::vbOK, "Error while retrieving list of Server COM Objects")
        .AnswerStartingWith(forms::vbOK, "Error while retrieving list of columns")
        .AnswerStartingWith(forms::vbOK, "Error while retrieving related tables")
        .Do(std::string("page ") + page.frame,
            [page] {
              auto& w = ShownAs<wizards::NewModWizard>("newmod_wizard");
              for (forms::Frame* f : {&w.frame_prop, &w.frame_define_form, &w.frame_sel_crit, &w.frame_finish})
                f->SetVisible(f->name() == page.frame);
            })
        .Do(std::string("guide ") + page.button, ClickOn("newmod_wizard", page.button))
        .Check([page] {
          auto& g = ShownAs<GuideFormModal>("guide_form_modal");
          EXPECT_EQ(g.guide_id, page.id);
          EXPECT_EQ(g.guide_status, "Y") << page.id;
        })
        .Do("close Guide Me", ClickOn("guide_form_modal", "com_close"))
        .Do("close the wizard", [] { ShownAs<wizards::NewModWizard>("newmod_wizard").Unload(); });
  Start(user);
}

// Every id that a builder or utility window asks for has its record: the
// modal window shows it with its title and first question.
TEST_F(GuideWindowsTest, EveryGuideIdHasItsRecord) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  EXPECT_EQ(GuideRecordIds().size(), 95u);
  for (const std::string& id : GuideRecordIds())
    user.Do("guide " + id, [id] { ShowGuideModal(id); })
        .Check([id] {
          auto& g = ShownAs<GuideFormModal>("guide_form_modal");
          EXPECT_EQ(g.guide_status, "Y") << id;
          EXPECT_NE(g.Caption, "Guide Me ()") << id;
          EXPECT_TRUE(g.question[0]->Visible()) << id;
          EXPECT_EQ(g.com_deploy.Visible(), id == "PROJ_SPLIT") << id;
        })
        .Do("close " + id, ClickOn("guide_form_modal", "com_close"));
  Start(user);
  EXPECT_TRUE(forms::GetJournal().boxes().empty());
}

// A record with questions 1, 2 and 5 and a blank one; the answer without
// lines; the three read failures leave no window on screen.
TEST_F(GuideWindowsTest, RecordRowsAndReadFailures) {
  std::ofstream(GuideFile(), std::ios::binary)
      << "#|#GUIDE_ID=TABLE_COL\r\n#|#TITLE=Columns\r\n#|#QUESTION1=One\r\n#|#QUESTION2=Two\r\n"
         "#|#QUESTION3=   \r\n#|#QUESTION5=Five\r\n#|#ANSWER1=first\r\n#|#ANSWER1=VBCRLF\r\n#|#ANSWER1=second\r\n"
         "#|#ANSWER5=VBCRLF\r\n";
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  const std::string dir = WinPath(root) + "\\DSETINFO";
  user.Do("table column", [] { ShowGuideModal("TABLE_COL"); })
      .Check([] {
        auto& g = ShownAs<GuideFormModal>("guide_form_modal");
        EXPECT_EQ(g.Caption, "Guide Me (Columns)");
        for (int n = 1; n <= 10; ++n) {
          const bool shown = n == 1 || n == 2 || n == 5;
          EXPECT_EQ(g.question[n - 1]->Visible(), shown) << n;
          EXPECT_EQ(g.com_q[n - 1]->Visible(), shown) << n;
        }
        EXPECT_EQ(g.question_text[2], "   ");
        EXPECT_EQ(g.question[4]->Top - g.question[1]->Top, 3 * 360);
      })
      .Do("answer 2", ClickOn("guide_form_modal", "com_q2"))
      .Check([] { EXPECT_EQ(ShownAs<GuideFormModal>("guide_form_modal").t_expl.Caption, "Answer under construction."); })
      .Do("back", ClickOn("guide_form_modal", "com_back"))
      .Do("answer 1", [] { ShownAs<GuideFormModal>("guide_form_modal").question[0]->UserClick(forms::vbRightButton); })
      .Check([] { EXPECT_EQ(ShownAs<GuideFormModal>("guide_form_modal").t_expl.Caption, "first\r\n\r\nsecond"); })
      .Do("back", ClickOn("guide_form_modal", "com_back"))
      .Do("answer 5", ClickOn("guide_form_modal", "com_q5"))
      .Check([] { EXPECT_EQ(ShownAs<GuideFormModal>("guide_form_modal").t_expl.Caption, "\r\n"); })
      .Do("back", ClickOn("guide_form_modal", "com_back"))
      .Do("close", ClickOn("guide_form_modal", "com_close"))
      // No record for the id.
      .Do("unknown id", [] { ShowGuideModal("TABLE_PROP"); })
      .Answer(forms::vbOK, "Guide information for topic 'TABLE_PROP' not yet implemented.")
      .Check([] { EXPECT_EQ(Shown("guide_form_modal"), nullptr); })
      .Do("unknown id modeless",
          [] {
            guide_form().set_guide_id("PROJ_MAN");
            guide_form().Show();
          })
      .Answer(forms::vbOK, "Guide information for topic 'PROJ_MAN' not yet implemented.")
      .Check([] {
        EXPECT_FALSE(guide_form().Visible());
        EXPECT_TRUE(guide_form().loaded_guide_id().empty());
      })
      // No file.
      .Do("remove the file", [this] { fs::remove(GuideFile()); })
      .Do("no file", [] { ShowGuideModal("TABLE_COL"); })
      .Answer(forms::vbOK, "Can not open guide information file '" + dir + "\\GUIDE_ME.TXT'")
      .Check([] { EXPECT_EQ(Shown("guide_form_modal"), nullptr); })
      // A folder under the name is not read.
      .Do("a folder at the name", [this] { fs::create_directory(GuideFile()); })
      .Do("folder", [] { ShowGuideModal("TABLE_COL"); })
      .Answer(forms::vbOK, "Can not open guide information file '" + dir + "\\GUIDE_ME.TXT'")
      // The file is read line by line up to the end of the record asked
      // for, however long the file is.
      .Do("a long file with the record first",
          [this] {
            fs::remove(GuideFile());
            std::ofstream(GuideFile(), std::ios::binary)
                << "#|#GUIDE_ID=TABLE_COL\r\n#|#TITLE=Long file\r\n#|#QUESTION1=Q\r\n#|#GUIDE_ID=NEXT\r\n";
            fs::resize_file(GuideFile(), (64u << 20) + 1);
          })
      .Do("long file", [] { ShowGuideModal("TABLE_COL"); })
      .Check([] { EXPECT_EQ(ShownAs<GuideFormModal>("guide_form_modal").Caption, "Guide Me (Long file)"); })
      .Do("close", ClickOn("guide_form_modal", "com_close"))
      .Do("remove it", [this] { fs::remove(GuideFile()); })
      .Check([] { EXPECT_EQ(Shown("guide_form_modal"), nullptr); })
      // The workflow-aid ids and the general diagram need no file.
      .Do("workflow aid id", [] { ShowGuideModal("WFLOW_AID_CODE_GEN"); })
      .Check([] {
        auto& g = ShownAs<GuideFormModal>("guide_form_modal");
        EXPECT_EQ(g.Caption, "Workflow Topics");
        EXPECT_EQ(g.guide_id, "CODE_GEN");
        EXPECT_TRUE(g.frame_workflow1.Visible());
        EXPECT_EQ(g.ObjectColor("GENERATOR"), kMarkRed);
        EXPECT_EQ(g.ObjectColor("UTILITY"), kGrey);
      })
      .Do("back unloads", ClickOn("guide_form_modal", "com_back_workflow1"))
      .Check([] { EXPECT_EQ(Shown("guide_form_modal"), nullptr); })
      // No key in the settings.
      .Do("drop the key", [this] { RemoveSetting("DefaultDatasetInfo="); })
      .Do("no key", [] { ShowGuideModal("TABLE_COL"); })
      .Answer(forms::vbOK, "Can not find DefaultDatasetInfo in the INI file '" + appservices::SettingsFile() + "'.")
      .Check([] { EXPECT_EQ(Shown("guide_form_modal"), nullptr); });
  Start(user);
  EXPECT_EQ(forms::GetJournal().Texts(forms::JournalKind::Beep).size(), 3u);  // not for the missing file
}

// The related workflow diagram: the marking of an id, the Dictionary label,
// the deployment page, ids a window does not show, and the topic window of
// a clicked object.
TEST_F(GuideWindowsTest, WorkflowDiagramMarksAndOpensTopics) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("split", [] { ShowGuideModal("PROJ_SPLIT"); })
      .Do("deployment", ClickOn("guide_form_modal", "com_deploy"))
      .Check([] { EXPECT_TRUE(ShownAs<GuideFormModal>("guide_form_modal").frame_deploy.Visible()); })
      .Do("back", ClickOn("guide_form_modal", "com_back_deploy"))
      .Do("diagram", ClickOn("guide_form_modal", "com_workflow"))
      .Check([] {
        auto& g = ShownAs<GuideFormModal>("guide_form_modal");
        for (const char* topic : {"BUILDER", "VB", "PROJ"}) EXPECT_EQ(g.ObjectColor(topic), kMarkRed) << topic;
        for (const char* topic : {"UTILITY", "GENERATOR", "APPL", "REPOSITORY", "EXT_DB", "SCRIPT", "INI", "IMP",
                                  "TEMPL", "CODE", "LIBR"})
          EXPECT_EQ(g.ObjectColor(topic), kGrey) << topic;
        EXPECT_EQ(g.workflow_label.Caption, "Related Workflow Topic   (Point and Click on any Object)");
      })
      .Do("grey generator", ClickOn("guide_form_modal", "hand_gen"))
      .Check([] {
        auto& t = ShownAs<WflowTopicInfo>("wflow_topic_info");
        EXPECT_EQ(t.Caption, "Workflow Topic (Generator)");
        EXPECT_TRUE(t.t_info.Caption.ends_with("generated, which normally takes an estimated 15-60 seconds per Design Module."));
      })
      .Enter()
      .Check([] {
        EXPECT_EQ(Shown("wflow_topic_info"), nullptr);
        EXPECT_TRUE(ShownAs<GuideFormModal>("guide_form_modal").frame_workflow1.Visible());
      })
      .Do("back", ClickOn("guide_form_modal", "com_back_workflow1"))
      .Do("close", ClickOn("guide_form_modal", "com_close"))
      // The web test run is shown only by the modeless window.
      .Do("test run web", [] { ShowGuideModal("TESTRUN_WEB"); })
      .Do("its diagram", ClickOn("guide_form_modal", "com_workflow"))
      .Answer(forms::vbOK, "Current Workflow Topic not available.")
      .Check([] { EXPECT_TRUE(ShownAs<GuideFormModal>("guide_form_modal").frame_question.Visible()); })
      .Do("close", ClickOn("guide_form_modal", "com_close"))
      // The dictionary ids show the Dictionary label; the next id hides it.
      .Do("dictionary", [] { ShowGuideModal("TABLE_COL"); })
      .Do("its diagram", ClickOn("guide_form_modal", "com_workflow"))
      .Check([] {
        auto& g = ShownAs<GuideFormModal>("guide_form_modal");
        EXPECT_TRUE(g.t_dictionary.Visible());
        EXPECT_EQ(g.ObjectColor("REPOSITORY"), kMarkRed);
        // The builder marks the Builder for the dataset ids.
        g.guide_id = "OPEN_DATASET";
        g.DrawWorkflowDiagram();
        EXPECT_FALSE(g.t_dictionary.Visible());
        EXPECT_EQ(g.ObjectColor("BUILDER"), kMarkRed);
        EXPECT_EQ(g.ObjectColor("UTILITY"), kGrey);
        EXPECT_EQ(g.ObjectColor("INI"), kMarkRed);
      })
      .Do("back", ClickOn("guide_form_modal", "com_back_workflow1"))
      .Do("close", ClickOn("guide_form_modal", "com_close"));
  Start(user);
}

// Each row of the marking table: the objects filled red for its ids, in
// either window where the id is theirs, every other object grey; the
// dataset ids mark the Utility in place of the Builder in the utility.
TEST_F(GuideWindowsTest, EveryRowOfTheMarkingTable) {
  struct Row {
    const char* id;
    std::vector<const char*> red;
    bool dictionary;
  };
  const Row rows[] = {
      {"UTILITY_TBAR", {"UTILITY"}, false},
      {"IMPORT_SELECT", {"UTILITY", "EXT_DB"}, false},
      {"DELETE_DATASET", {"UTILITY", "INI"}, false},
      {"RES_WORDS", {"UTILITY", "REPOSITORY"}, false},
      {"NEW_DATASET", {"UTILITY", "INI", "IMP"}, false},
      {"CREATE_DB", {"UTILITY", "REPOSITORY", "EXT_DB"}, false},
      {"COPY_DESIGN_DB", {"UTILITY", "REPOSITORY", "IMP"}, false},
      {"CREATE_SCRIPT", {"UTILITY", "REPOSITORY", "SCRIPT"}, false},
      {"IMPORT_STATUS", {"UTILITY", "REPOSITORY", "EXT_DB", "IMP"}, false},
      {"SELECT_DEMO_DATASET", {"BUILDER", "REPOSITORY", "INI"}, false},
      {"BEGINNERS_CLIENTWEB", {"BUILDER"}, false},
      {"FOREIGN_KEY", {"BUILDER", "REPOSITORY"}, true},
      {"MTAB_FIELD_CLIENTWEB", {"BUILDER", "REPOSITORY"}, false},
      {"NEWSTAB_SELCRIT_CLIENTONLY", {"BUILDER", "REPOSITORY"}, false},
      {"LOCAL_WKSP_SERVERONLY", {"BUILDER", "REPOSITORY"}, false},
      {"RETU_DATA", {"BUILDER", "REPOSITORY"}, false},
      {"DICTMAN_OLE_SERVER", {"BUILDER", "REPOSITORY", "PROJ"}, true},
      {"PROJ_EXPL_CLIENTWEB", {"BUILDER", "REPOSITORY", "PROJ"}, false},
      {"PROJ_AVAIL", {"BUILDER", "INI", "PROJ"}, false},
      {"NEW_PROJECT", {"BUILDER", "INI", "PROJ", "TEMPL"}, false},
      {"PROJ_SPLIT", {"BUILDER", "VB", "PROJ"}, false},
      {"CODE_GEN", {"BUILDER", "GENERATOR", "REPOSITORY", "TEMPL", "CODE"}, false},
      {"NEWDM_FINAL_SERVERONLY", {"BUILDER", "GENERATOR", "REPOSITORY", "PROJ", "TEMPL", "CODE"}, false},
      {"OPEN_VB", {"BUILDER", "VB", "APPL", "PROJ", "CODE", "LIBR"}, false},
      {"OLE_SERVER", {"BUILDER", "GENERATOR", "VB", "APPL", "REPOSITORY", "PROJ", "TEMPL", "CODE", "LIBR"}, false},
      {"ALL_DESIGN",
       {"BUILDER", "GENERATOR", "VB", "APPL", "REPOSITORY", "EXT_DB", "PROJ", "TEMPL", "CODE", "LIBR"},
       false},
      {"FINETUNE", {"VB", "APPL", "CODE", "LIBR"}, false},
      {"RUN_VB", {"APPL", "EXT_DB"}, false},
  };
  const char* const all[] = {"UTILITY", "BUILDER", "GENERATOR", "VB",  "APPL", "REPOSITORY", "EXT_DB",
                             "SCRIPT",  "INI",     "PROJ",      "IMP", "TEMPL", "CODE",      "LIBR"};
  auto expect = [&all](GuidePages& g, const std::string& id, const std::vector<const char*>& red, bool dictionary) {
    for (const char* topic : all) {
      const bool marked = std::find_if(red.begin(), red.end(), [topic](const char* r) {
                            return std::string(r) == topic;
                          }) != red.end();
      EXPECT_EQ(g.ObjectColor(topic), marked ? kMarkRed : kGrey) << id << " " << topic;
    }
    EXPECT_EQ(g.t_dictionary.Visible(), dictionary) << id;
    EXPECT_TRUE(g.frame_workflow1.Visible()) << id;
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("guide", [] { ShowGuideModal("BEGINNERS"); })
      .Check([&] {
        auto& g = ShownAs<GuideFormModal>("guide_form_modal");
        for (const Row& r : rows) {
          g.guide_id = r.id;
          g.DrawWorkflowDiagram();
          expect(g, r.id, r.red, r.dictionary);
        }
        // In the utility the dataset ids mark the Utility.
        const std::string title = design::gVsAppTitle;
        design::gVsAppTitle = "PRAVIK, Utility";
        for (const char* id : {"OPEN_DATASET", "SELECT_DEMO_DATASET"}) {
          g.guide_id = id;
          g.DrawWorkflowDiagram();
          expect(g, id, {"UTILITY", "REPOSITORY", "INI"}, false);
        }
        design::gVsAppTitle = title;
      });
  // Ids outside the table (lower case, a form the row does not give), and
  // one of the other window.
  for (const char* id : {"code_gen", "SEL_CRITERIA_CLIENTONLY", "WORKFLOW_GENERAL"})
    user.Do(std::string("not here: ") + id,
            [id] {
              auto& g = ShownAs<GuideFormModal>("guide_form_modal");
              g.guide_id = id;
              g.DrawWorkflowDiagram();
            })
        .Answer(forms::vbOK, "Current Workflow Topic not available.")
        .Check([] { EXPECT_TRUE(ShownAs<GuideFormModal>("guide_form_modal").frame_question.Visible()); });
  user.Do("close", ClickOn("guide_form_modal", "com_close"));
  for (const char* id : {"RUN_VB", "DICT_AND_DESIGN", "ALL_DESIGN", "DICTMAN_OLE_SERVER"})
    user.Do(std::string("modal only ") + id,
            [id] {
              guide_form().set_guide_id(id);
              guide_form().DrawWorkflowDiagram();
            })
        .Answer(forms::vbOK, "Current Workflow Topic not available.");
  user.Do("web test run", [] {
        guide_form().set_guide_id("TESTRUN_WEB");
        guide_form().DrawWorkflowDiagram();
      })
      .Check([&] { expect(guide_form(), "TESTRUN_WEB", {"BUILDER", "VB", "APPL", "PROJ", "CODE", "LIBR"}, false); });
  Start(user);
}

TEST_F(GuideWindowsTest, WorkflowTopicTexts) {
  const std::pair<const char*, const char*> same[] = {{"BUILDER", "BUILDER_WEB"}, {"GENERATOR", "GENERATOR_WEB"},
                                                      {"VB", "VB_WEB"},           {"APPL", "APPL_WEB"},
                                                      {"PROJ", "PROJ_WEB"},       {"CODE", "CODE_WEB"},
                                                      {"MTS1", "MTS2"}};
  for (const auto& [a, b] : same) {
    EXPECT_EQ(WorkflowTopicText(a).caption, WorkflowTopicText(b).caption) << a;
    EXPECT_EQ(WorkflowTopicText(a).text, WorkflowTopicText(b).text) << a;
    EXPECT_FALSE(WorkflowTopicText(a).text.empty()) << a;
  }
  EXPECT_EQ(WorkflowTopicText("VB").caption, "Workflow Topic (Visual Basic / Visual InterDev)");
  EXPECT_EQ(WorkflowTopicText("SERVERDLL_WEB").caption, "Workflow Topic (Server EXE)");
  EXPECT_EQ(WorkflowTopicText("SERVERDLL_WEB").text, WorkflowTopicText("SERVERDLL").text);
  EXPECT_EQ(WorkflowTopicText("MTS1_WEB").text,
            WorkflowTopicText("MTS1").text + "\r\n\r\nFor Web clients, IIS (Internet Information Server) is used on the Server.");
  EXPECT_TRUE(WorkflowTopicText("DICTDLL").text.ends_with("is maintained."));
  EXPECT_TRUE(WorkflowTopicText("DICTDLL_WEB").text.starts_with(WorkflowTopicText("DICTDLL").text + "\r\n\r\n"));
  for (const char* none : {"builder", "BUILDER ", "", "WORKFLOW_GENERAL"}) {
    EXPECT_EQ(WorkflowTopicText(none).caption, "Workflow Topic") << none;
    EXPECT_EQ(WorkflowTopicText(none).text, "") << none;
  }
  gVsTourServerProject.clear();
  gVsTourClientProject.clear();
  const std::string code = WorkflowTopicText("DEMO_CODE_INFO").text;
  EXPECT_TRUE(Contains(code, "\r\n\r\n1. The Server Project M.VBP\r\n2. The Client Project M.VBP\r\n3. The Dictionary Project "));
  const std::string web = WorkflowTopicText("DEMO_CODE_INFO_WEB").text;
  EXPECT_FALSE(Contains(web, "Client Project"));
  EXPECT_TRUE(Contains(web, "\r\n2. The Dictionary Project "));
  EXPECT_TRUE(web.ends_with("\r\nWeb client source code is maintained with ActiveX Control Pad, Visual InterDev or FrontPage."));
  EXPECT_EQ(WorkflowTopicText("DEMO_CODE_INFO").caption, "Guided Tour (Accessing Projects and Code)");
}

// The topic window lays itself out on resizing; a size that would go below
// nothing is skipped while the others still follow.
TEST_F(GuideWindowsTest, WorkflowTopicWindowResizes) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("topic", [] { ShowWorkflowTopic("INI"); })
      .Check([] {
        auto& t = ShownAs<WflowTopicInfo>("wflow_topic_info");
        EXPECT_EQ(t.Caption, "Workflow Topic (INI File)");
        EXPECT_EQ(t.Left, forms::Screen().Width - t.Width);
        const forms::Twips label_w = t.t_info.Width, label_h = t.t_info.Height;
        t.SetClientSize(100, 300);
        t.Resize.Invoke();
        EXPECT_EQ(t.frame_explain.Width, 55);
        EXPECT_EQ(t.t_info.Width, label_w);
        EXPECT_EQ(t.t_info.Height, label_h);
        t.SetClientSize(6000, 7000);
        t.Resize.Invoke();
        EXPECT_EQ(t.t_info.Width, 5850);
        EXPECT_EQ(t.com_close.Top, -45 + 7000 - 330 - 45);
      })
      .Do("close", ClickOn("wflow_topic_info", "com_close"));
  Start(user);
}

// The Guide panels of the two managers: the chooser, its project-dependent
// ids, the general diagram, and a close from the title bar.
TEST_F(GuideWindowsTest, TopicChoosersOfTheManagers) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto& design_win = project_manager::design_tviews();
  auto& dict = dictionary_manager::dict_tviews();
  user.Do("managers", [&] {
    design_win.Show();
    dict.Show();
  });
  for (const Project& p : kProjects) {
    const bool web = std::string(p.client) == "VBS20";
    user.Do("project", [p] { SetProject(p); })
        .Do("guide panel", ClickOn("design_tviews", "com_guide"))
        .Check([web] {
          EXPECT_EQ(ShownAs<GuideChooser>("guide_projman").t_openvb.Caption,
                    web ? "Problems when test running Web Client" : "Problems when opening Visual Basic");
        })
        .Do("beginners", ClickOn("guide_projman", "com_beginner"))
        .Check([p] {
          EXPECT_EQ(guide_form().guide_id(), std::string("BEGINNERS") + p.suffix);
          EXPECT_TRUE(guide_form().Visible());
          EXPECT_EQ(guide_form().guide_status, "Y");
        })
        .Do("guide panel", ClickOn("design_tviews", "com_guide"))
        .Do("open vb, right button on the title",
            [] { ShownAs<GuideChooser>("guide_projman").t_openvb.UserClick(forms::vbRightButton); })
        .Check([web] { EXPECT_EQ(guide_form().guide_id(), web ? "TESTRUN_WEB" : "OPEN_VB"); })
        .Do("dictionary panel", ClickOn("dict_tviews", "com_guide"))
        .Do("dict beginners", ClickOn("guide_dictman", "com_beginner"))
        .Check([] { EXPECT_EQ(guide_form().guide_id(), "BEGINNERS"); });
  }
  // The panel opens the chooser already when the mouse button goes down.
  user.MouseDown(design_win.com_guide, forms::vbLeftButton, 10, 10)
      .Do("close box", [] { ShownAs<GuideChooser>("guide_projman").Close(); })
      .Do("guide panel", ClickOn("design_tviews", "com_guide"))
      .Do("workflow topic", ClickOn("guide_projman", "com_workflow"))
      .Check([] {
        GuideForm& g = guide_form();
        EXPECT_TRUE(g.frame_workflow1.Visible());
        EXPECT_EQ(g.Caption, "Guide Me");
        EXPECT_EQ(g.com_back_workflow1.Caption, "&Close");
        EXPECT_EQ(g.workflow_label.Caption, "Workflow Topic  (Point and Click on any Object)");
      })
      .Do("close the general diagram", ClickOn("guide_form", "com_back_workflow1"))
      .Check([] { EXPECT_FALSE(guide_form().Visible()); })
      // The title bar's close chooses nothing.
      .Do("guide panel", ClickOn("dict_tviews", "com_guide"))
      .Do("online help", ClickOn("guide_dictman", "com_avhelp"))
      .Do("close help", ClickOn("avail_help", "com_close"))
      .Do("close box", [] { ShownAs<GuideChooser>("guide_dictman").Close(); })
      .Check([] {
        EXPECT_FALSE(guide_form().Visible());
        EXPECT_EQ(guide_form().guide_id(), "WORKFLOW_GENERAL");
      });
  Start(user);
}

// The hints windows: caption and starting area of the project window, its
// variant texts, the dictionary window, and F1.
TEST_F(GuideWindowsTest, HintsWindows) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto& design_win = project_manager::design_tviews();
  user.Do("manager", [&] { design_win.Show(); })
      .ChooseTab(design_win.tab_design_tviews, 1)
      .Do("hints", ClickOn("design_tviews", "com_hint"))
      .Check([] {
        auto& h = ShownAs<HintWindow>("prjexpl_hint");
        EXPECT_EQ(h.Caption, "Project and Design Manager Hints ( Project)");
        EXPECT_TRUE(h.hint_text1.Caption.starts_with(" Available Projects.\r\n\r\n  Shows projects created"));
        EXPECT_EQ(forms::ActiveControl(), &h.com_availproj);
      })
      .Do("project manager", ClickOn("prjexpl_hint", "com_prjman"))
      .Do("again", ClickOn("prjexpl_hint", "com_prjman"))
      .Check([] {
        const std::string& t = ShownAs<HintWindow>("prjexpl_hint").hint_text1.Caption;
        EXPECT_TRUE(t.starts_with(" Project Manager.\r\n\r\n  Shows the Design Modules included in the current project.\r\n  Available actions:\r\n  - Enter Project Options"));
        EXPECT_EQ(t.find(" Project Manager."), t.rfind(" Project Manager."));  // rebuilt, not appended
        EXPECT_TRUE(t.ends_with("(drag to Project Explorer and drop on a module).\r\n\r\n  All operations can be activated from a popup menu available by clicking the right mouse button."));
      })
      .Key(forms::vbKeyF1)
      .Do("close", ClickOn("prjexpl_hint", "com_close"))
      // The button acts already when the mouse button goes down on it.
      .MouseDown(design_win.com_hint, forms::vbLeftButton, 10, 10)
      .Check([] { EXPECT_TRUE(ShownAs<HintWindow>("prjexpl_hint").Visible()); })
      .Do("close", ClickOn("prjexpl_hint", "com_close"))
      // A web project, on the Code Generation tab.
      .Do("web project",
          [&] {
            SetProject(kProjects[4]);
          })
      .ChooseTab(design_win.tab_design_tviews, 3)
      .Do("hints", ClickOn("design_tviews", "com_hint"))
      .Check([] {
        auto& h = ShownAs<HintWindow>("prjexpl_hint");
        EXPECT_EQ(h.Caption, "Project and Design Manager Hints (ClientOnly Web Project)");
        EXPECT_TRUE(h.hint_text1.Caption.starts_with(" Code Generation."));
        EXPECT_EQ(forms::ActiveControl(), &h.com_codegen);
      })
      .Do("project manager", ClickOn("prjexpl_hint", "com_prjman"))
      .Check([] {
        const std::string& t = ShownAs<HintWindow>("prjexpl_hint").hint_text1.Caption;
        EXPECT_TRUE(Contains(t, "  Manages the current ClientOnly Web project."));
        EXPECT_TRUE(t.ends_with("Username and Password to be used in the Server Packages.\r\n  All operations can be activated from a popup menu available by clicking the right mouse button."));
      })
      .Do("close", ClickOn("prjexpl_hint", "com_close"))
      .Do("dictionary manager", [] { dictionary_manager::dict_tviews().Show(); })
      .Do("dictionary hints", ClickOn("dict_tviews", "com_hint"))
      .Check([] {
        auto& h = ShownAs<HintWindow>("dictman_hint");
        EXPECT_EQ(h.Caption, "Dictionary Manager Hints");
        EXPECT_TRUE(h.hint_text1.Caption.starts_with(" Dictionary Manager.\r\n\r\n"));
        EXPECT_TRUE(h.hint_text1.Caption.ends_with("\r\n\r\n  If you intend to edit Table or View details, please use the Table/View Details (rightmost) window."));
      })
      .Key(forms::vbKeyF1)
      .Check([] { EXPECT_TRUE(ShownAs<HintWindow>("dictman_hint").Visible()); })
      .Do("close", ClickOn("dictman_hint", "com_close"));
  Start(user);
  EXPECT_FALSE(forms::GetJournal().Events("prjexpl_hint.KeyDown 112").empty());
  EXPECT_FALSE(forms::GetJournal().Events("dictman_hint.KeyDown 112").empty());
  // F1 in either window opens the builder's help file at its keyword index.
  int index = 0;
  for (const std::string& h : forms::GetJournal().Texts(forms::JournalKind::Help))
    if (h.ends_with("WOLKHELP.HLP keyword ")) ++index;
  EXPECT_EQ(index, 2);
}

// Each project kind opens its start aid from the View menu; steps, the
// overview, Workflow Topics, Close and the same step on reopening.
TEST_F(GuideWindowsTest, ProjectStartAidsByProjectKind) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const Project& p : kProjects) {
    const std::string aid = p.aid;
    user.Do("project", [p] { SetProject(p); })
        .Menu(frame->M("desaid_item"))
        .Check([this, aid] {
          auto& a = ShownAs<StepAid>(aid);
          EXPECT_TRUE(frame->M("desaid_item").Checked);
          EXPECT_TRUE(a.IsMdiChild()) << aid << " " << (appservices::gVoMdiFrame != nullptr);
          EXPECT_TRUE(a.Caption.ends_with(aid == "srv_des_aid" || aid == "web_des_aid" ? "(Step 1 of 6)" : "(Step 1 of 8)"))
              << a.Caption;
          EXPECT_FALSE(a.Button("back", 1).Enabled());
          EXPECT_EQ(a.OverviewLabel(1).BackColor, 0x00FFFFu);
        })
        .Do("hide", [this] { frame->M("desaid_item").Click.Invoke(); })
        .Check([aid] { EXPECT_EQ(Shown(aid), nullptr); });
  }
  // The ServerOnly aid skips page 3.
  user.Do("server", [] { SetProject(kProjects[2]); })
      .Menu(frame->M("desaid_item"))
      .Do("next", ClickOn("srv_des_aid", "com_next1"))
      .Do("next", ClickOn("srv_des_aid", "com_next2"))
      .Check([] {
        auto& a = ShownAs<StepAid>("srv_des_aid");
        EXPECT_EQ(a.Caption, "Start Aid for Project/Design Manager, ServerOnly Project (Step 3 of 6)");
        EXPECT_TRUE(a.Page(4).Visible());
        EXPECT_FALSE(a.Page(2).Visible());
        EXPECT_EQ(a.OverviewLabel(4).BackColor, 0x00FFFFu);
        EXPECT_EQ(a.OverviewLabel(2).BackColor, forms::vbButtonFace);
        EXPECT_EQ(a.Find("frame_step3"), nullptr);
      })
      .Do("topics of step 3", ClickOn("srv_des_aid", "com_workflow3"))
      .Check([] {
        auto& g = ShownAs<GuideFormModal>("guide_form_modal");
        EXPECT_EQ(g.guide_id, "DM_DETAILS");
        EXPECT_TRUE(g.frame_workflow1.Visible());
      })
      .Do("back", ClickOn("guide_form_modal", "com_back_workflow1"))
      // The overview: shown, uncovered, kept across steps.
      .Do("overview", ClickOn("srv_des_aid", "com_oview"))
      .Do("uncover", ClickOn("srv_des_aid", "com_move_oview"))
      .Check([] {
        auto& a = ShownAs<StepAid>("srv_des_aid");
        EXPECT_EQ(a.com_oview.Caption, "Hide &Step Overview");
        EXPECT_EQ(a.com_move_oview.Caption, "Cover Start Aid &Information");
        EXPECT_EQ(a.frame_oview.Left, 5625 + 3210);
        EXPECT_EQ(a.ScaleWidth(), 8895 + 3210);
      })
      .Do("back", ClickOn("srv_des_aid", "com_back4"))
      .Check([] {
        auto& a = ShownAs<StepAid>("srv_des_aid");
        EXPECT_EQ(a.Caption, "Start Aid for Project/Design Manager, ServerOnly Project (Step 2 of 6)");
        EXPECT_TRUE(a.frame_oview.Visible());
      })
      .Key(forms::vbKeyF1)
      .Do("close", ClickOn("srv_des_aid", "com_close2"))
      .Check([this] {
        EXPECT_FALSE(frame->M("desaid_item").Checked);
        EXPECT_EQ(frame->ToolbarImage("toolbar_img_attributes", 1).Picture, frame->Bitmaps().PictureOf("attr", "up"));
      })
      .Menu(frame->M("desaid_item"))
      .Check([] { EXPECT_TRUE(ShownAs<StepAid>("srv_des_aid").Page(2).Visible()); })
      // The close box hides it the same way.
      .Do("close box", [] { AidWindowNamed("srv_des_aid").Close(); })
      .Check([this] {
        EXPECT_FALSE(frame->M("desaid_item").Checked);
        EXPECT_TRUE(AidWindowNamed("srv_des_aid").Loaded());
      });
  Start(user);
  EXPECT_EQ(HelpCalls(), 1u);
}

// The texts of the aids are built at load; every page's Workflow Topics
// passes its own id; the last page of an eight-step aid is "7+8".
TEST_F(GuideWindowsTest, StartAidPagesAndTopicIds) {
  const struct {
    const char* aid;
    std::vector<std::string> ids;
  } aids[] = {
      {"design_aid", {"BEGINNERS", "PROJ_MAN", "PROJ_EXPL", "DM_DETAILS", "CODE_GEN", "OPEN_VB", "RUN_VB"}},
      {"cli_des_aid", {"BEGINNERS", "PROJ_MAN", "PROJ_EXPL", "DM_DETAILS", "CODE_GEN", "OPEN_VB", "RUN_VB"}},
      {"srv_des_aid", {"BEGINNERS", "PROJ_MAN", "DM_DETAILS", "CODE_GEN", "OPEN_VB", "RUN_VB"}},
      {"web_des_aid", {"BEGINNERS", "PROJ_MAN", "DM_DETAILS", "CODE_GEN", "FINETUNE", "RUN_VB"}},
      {"dict_aid", {"BEGINNERS", "RELSHIP_EXPL", "DICTMAN_OLE_SERVER", "TW_DETAILS", "CODE_GEN", "OPEN_VB", "OPEN_VB"}},
      {"wflow_aid", {"BEGINNERS", "DICT_AND_DESIGN", "ALL_DESIGN"}},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const auto& a : aids) {
    const std::string name = a.aid;
    user.Do("show " + name, [name] { AidWindowNamed(name).Show(); });
    for (size_t i = 0; i < a.ids.size(); ++i) {
      const std::string topic = a.ids[i];
      user.Do("topics " + name + " " + topic,
              [name] {
                auto& aid = dynamic_cast<StepAid&>(AidWindowNamed(name));
                for (forms::Control* c : aid.Controls())
                  if (c->name().rfind("com_workflow", 0) == 0 && c->Reachable()) return c->UserClick();
              })
          .Check([topic, name] { EXPECT_EQ(ShownAs<GuideFormModal>("guide_form_modal").guide_id, topic) << name; })
          .Do("back", ClickOn("guide_form_modal", "com_back_workflow1"));
      if (i + 1 < a.ids.size())
        user.Do("next " + name, [name] {
          auto& aid = dynamic_cast<StepAid&>(AidWindowNamed(name));
          for (forms::Control* c : aid.Controls())
            if (c->name().rfind("com_next", 0) == 0 && c->Reachable()) return c->UserClick();
        });
    }
    user.Check([name, n = a.ids.size()] {
      auto& aid = dynamic_cast<StepAid&>(AidWindowNamed(name));
      EXPECT_EQ(aid.step(), static_cast<int>(n));
      if (n == 7) EXPECT_TRUE(aid.Caption.ends_with("(Step 7+8 of 8)")) << aid.Caption;
      for (forms::Control* c : aid.Controls())
        if (c->name().rfind("com_next", 0) == 0 && c->Reachable()) EXPECT_FALSE(c->Enabled()) << name;
    });
    user.Do("hide " + name, [name] { AidWindowNamed(name).Hide(); });
  }
  user.Check([] {
    auto& d = dynamic_cast<StepAid&>(AidWindowNamed("design_aid"));
    EXPECT_TRUE(d.TextLabel("proj_info").Caption.starts_with(
        "The PRAVIK Builder is working directly with a Visual Basic project VBP file and MDIForm file.\r\n"));
    auto& s = dynamic_cast<StepAid&>(AidWindowNamed("srv_des_aid"));
    EXPECT_EQ(s.TextLabel("t_mts_info").Caption,
              "The generated code supports the use of MTS (Microsoft Transaction Server).\r\nEnter 'Project Options' "
              "from the PRAVIK Project menu, and check the 'Use MTS, Microsoft Transaction Server' option.\r\nThen, "
              "recompile the project in Visual Basic.");
    // The web aid's two texts are the form's own, under their names.
    auto& w = dynamic_cast<StepAid&>(AidWindowNamed("web_des_aid"));
    EXPECT_EQ(w.TextLabel("edit_details").Caption,
              "Messages (unique for the DM). Doubleclick New/DetailComponent in the Messages tree.");
    EXPECT_TRUE(w.TextLabel("t_mts_info").Caption.starts_with(
        "The generated code supports the use of MTS (Microsoft Transaction Server). Enter 'Project Options' "))
        << w.TextLabel("t_mts_info").Caption;
    auto& k = dynamic_cast<StepAid&>(AidWindowNamed("dict_aid"));
    EXPECT_EQ(k.TextLabel("ole_man_info").Caption,
              "\r\nDrag a Table/View from the Relationships Explorer and drop it in the OLE Server Manager.");
  });
  Start(user);
}

// What the pages of the dictionary and workflow aids hold besides their
// rows: the line above the buttons (every dictionary page, the first
// workflow page), the workflow lists each on one box with the lettered
// lines bold at the outer indent and the numbered ones plain below them,
// and the texts filled at load kept in the lines they are made of.
TEST_F(GuideWindowsTest, StartAidLinesListsAndFilledTexts) {
  const struct {
    const char* aid;
    std::vector<int> ruled, unruled;  // pages with and without the line
  } rules[] = {
      {"dict_aid", {1, 2, 3, 4, 5, 6, 7}, {}},
      {"wflow_aid", {1}, {2, 3}},
      {"wflow2_aid", {1}, {2, 3}},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Check([&] {
    for (const auto& r : rules) {
      // The modal twin is made here only to be looked at.
      std::unique_ptr<StepAid> own;
      StepAid* aid = nullptr;
      if (std::string(r.aid) == "wflow2_aid") {
        own = std::make_unique<StepAid>(*StartAidContent(r.aid));
        aid = own.get();
      } else {
        aid = &dynamic_cast<StepAid&>(AidWindowNamed(r.aid));
      }
      for (int page : r.ruled) {
        auto* line = dynamic_cast<forms::LineControl*>(aid->Find("line_step" + std::to_string(page)));
        ASSERT_NE(line, nullptr) << r.aid << " page " << page;
        EXPECT_EQ(line->container(), &aid->Page(page));
        EXPECT_EQ(line->Y1, line->Y2);
        EXPECT_LT(line->X1, 200);
        EXPECT_GT(line->X2, 8600);
        EXPECT_LT(line->Y1, aid->Button("next", page).Top);
        // Below everything else on the page but the buttons.
        for (forms::Control* c : aid->Controls())
          if (c->container() == &aid->Page(page) && c != line && c->name().rfind("com_", 0) != 0)
            EXPECT_LE(c->Top + c->Height, line->Y1) << r.aid << " " << c->name();
      }
      for (int page : r.unruled) EXPECT_EQ(aid->Find("line_step" + std::to_string(page)), nullptr);
    }
    auto& w = dynamic_cast<StepAid&>(AidWindowNamed("wflow_aid"));
    for (int page : {2, 3}) {
      auto* box = dynamic_cast<forms::PictureBox*>(w.Find("t_step" + std::to_string(page) + "_list"));
      ASSERT_NE(box, nullptr) << page;
      EXPECT_EQ(box->BackColor, kLightYellow);
      EXPECT_EQ(box->BorderStyle, 0);
      EXPECT_LT(box->Top + box->Height, w.Button("next", page).Top);
      int lettered = 0, numbered = 0;
      forms::Twips below = 0;
      for (forms::Control* c : w.Controls()) {
        auto* l = dynamic_cast<forms::Label*>(c);
        if (!l || l->container() != box) continue;
        const bool letter = l->Caption.size() > 1 && l->Caption[1] == '.';
        (letter ? lettered : numbered)++;
        EXPECT_EQ(l->Font.bold, letter) << l->Caption;
        EXPECT_EQ(l->Left, letter ? 120 : 480) << l->Caption;
        EXPECT_GE(l->Top, below) << l->Caption;  // in the order of the list
        below = l->Top + l->Height;
        EXPECT_LE(l->Left + l->Width, box->Width) << l->Caption;
        EXPECT_LE(below, box->Height) << l->Caption;
      }
      EXPECT_EQ(lettered, page == 2 ? 3 : 2);
      EXPECT_EQ(numbered, page == 2 ? 10 : 11);
    }
    // A text filled at load is shown in its own lines, not wrapped anew.
    EXPECT_FALSE(w.TextLabel("rep_info").WordWrap);
    EXPECT_FALSE(dynamic_cast<StepAid&>(AidWindowNamed("dict_aid")).TextLabel("ole_tloc_info").WordWrap);
    // Each of its lines fits one line of its box, and the box is as high
    // as its lines: none is broken again nor leaves an empty line below.
    for (const char* name : {"dict_aid", "wflow_aid"}) {
      auto& aid = dynamic_cast<StepAid&>(AidWindowNamed(name));
      for (const auto& [label, lines] : StartAidContent(name)->labels)
        EXPECT_EQ(aid.TextLabel(label).Height, 195 * static_cast<int>(lines.size()) + 30) << name << " " << label;
    }
    // The texts of all pages (boxes, lines across a page, list lines) are
    // drawn in one size where this machine's font is wider, and so are the
    // bold ones: the titles, the headings and the overview's labels.
    for (const char* name : {"dict_aid", "wflow_aid", "srv_des_aid"}) {
      auto& aid = dynamic_cast<StepAid&>(AidWindowNamed(name));
      int grouped = 0;
      for (forms::Control* c : aid.Controls()) {
        auto* l = dynamic_cast<forms::Label*>(c);
        if (!l) continue;
        const forms::Control* page = l->container();
        while (page && page->name().rfind("frame_step", 0) != 0 && page->name() != "frame_oview")
          page = page->container();
        ASSERT_NE(page, nullptr) << name << " " << l->name();
        const bool bold_role = page->name() == "frame_oview" || l->name().ends_with("_title") ||
                               l->name().find("_head") != std::string::npos;
        const std::string group = std::string(name) + (bold_role ? ".bold" : ".texts");
        EXPECT_EQ(l->FontGroup, group) << name << " " << l->name();
        grouped += !group.empty();
      }
      EXPECT_GT(grouped, 20) << name;
    }
    // A created Project can be run at once (not: each is run at once).
    const auto& proj = StartAidContent("wflow_aid")->labels.back();
    ASSERT_EQ(proj.first, "proj_info");
    EXPECT_NE(proj.second.at(1).find("can be run at once"), std::string::npos) << proj.second.at(1);
  });
  Start(user);
}

// Every symbol of a legend shows a picture of the manager's own image list,
// and no label reaches into the symbols of the column to its right.
void ExpectSymbolsOfTheManager(const Legend& legend, const forms::ImageList& images) {
  std::vector<const forms::CommandButton*> symbols;
  for (const forms::Control* c : legend.Controls())
    if (auto* b = dynamic_cast<const forms::CommandButton*>(c); b && b->name().rfind("sym_legend", 0) == 0) {
      symbols.push_back(b);
      ASSERT_TRUE(b->Picture) << b->name();
      const std::string& name = b->Picture->name;
      ASSERT_EQ(name.rfind("img_", 0), 0u) << legend.name() << ": " << name;
      EXPECT_TRUE(images.Find(name.substr(4))) << legend.name() << ": " << name;
    }
  EXPECT_FALSE(symbols.empty());
  for (const forms::Control* c : legend.Controls())
    if (auto* l = dynamic_cast<const forms::Label*>(c))
      for (const forms::CommandButton* b : symbols)
        if (b->Left > l->Left && std::abs(b->Top - l->Top) < 270)
          EXPECT_LE(l->Left + l->Width, b->Left) << legend.name() << ": " << l->Caption << " reaches " << b->name();
}

// The image-list key that the symbol beside a label shows.
std::string SymbolBeside(const Legend& legend, const std::string& caption) {
  const forms::Label* l = legend.LabelOf(caption);
  if (l == nullptr) return "no label " + caption;
  for (const forms::Control* c : legend.Controls())
    if (auto* b = dynamic_cast<const forms::CommandButton*>(c);
        b && b->Left == l->Left - 315 && b->Top == l->Top && b->Picture && b->Picture->name.rfind("img_", 0) == 0)
      return b->Picture->name.substr(4);
  return "no symbol beside " + caption;
}

// The dictionary aid and legend from the Dictionary Manager's buttons, the
// activation that raises them, and the workflow aid of the start-up.
TEST_F(GuideWindowsTest, DictionaryAidLegendAndWorkflowAid) {
  forms::ScriptedUser user{forms::kManualClock};
  user.Wait(8000)
      .Do("Select Dataset OK", ClickOn("start_mini", "comOK"))
      .Do("Start Aid of Select Project", ClickOn("sel_project", "com_aid"))
      .Check([] {
        auto& a = ShownAs<StepAid>("wflow2_aid");
        EXPECT_FALSE(a.IsMdiChild());
        EXPECT_EQ(a.Caption, "Workflow Start Aid (Step 1 of 3)");
      })
      .Do("next", ClickOn("wflow2_aid", "com_next1"))
      .Do("close", ClickOn("wflow2_aid", "com_close2"))
      .Check([] { EXPECT_EQ(Shown("wflow2_aid"), nullptr); })
      .Do("again", ClickOn("sel_project", "com_aid"))
      .Check([] { EXPECT_EQ(ShownAs<StepAid>("wflow2_aid").step(), 1); })
      .Do("close box", [] { ShownAs<StepAid>("wflow2_aid").Close(); })
      .Do("Select Project Cancel", ClickOn("sel_project", "com_cancel"))
      .Do("Workflow Information OK", ClickOn("enter_builder", "comOK"))
      .Do("dictionary manager", [] { dictionary_manager::dict_tviews().Show(); })
      .Do("start aid", ClickOn("dict_tviews", "com_aid"))
      .Do("legend", ClickOn("dict_tviews", "com_legend"))
      .Check([this] {
        EXPECT_TRUE(frame->M("dictaid_item").Checked);
        EXPECT_TRUE(frame->M("dictlegend_item").Checked);
        EXPECT_EQ(ShownAs<StepAid>("dict_aid").Caption, "Start Aid for Dictionary Manager (Step 1 of 8)");
        auto& l = ShownAs<Legend>("dict_legend");
        EXPECT_EQ(l.Caption, "Dictionary Manager Legend");
        ASSERT_NE(l.LabelOf("Recursive Rel.ship"), nullptr);
        EXPECT_EQ(l.LabelOf("Recursive Rel.ship")->Left, 2655);
        EXPECT_EQ(l.LabelOf("Recursive Rel.ship")->Top, 540 + 3 * 315);
        // Headings are bold, but "Included Tables:" is a plain label.
        ASSERT_NE(l.LabelOf("Dictionary OLE Server"), nullptr);
        EXPECT_TRUE(l.LabelOf("Dictionary OLE Server")->Font.bold);
        ASSERT_NE(l.LabelOf("Included Tables:"), nullptr);
        EXPECT_FALSE(l.LabelOf("Included Tables:")->Font.bold);
        ExpectSymbolsOfTheManager(l, dictionary_manager::dict_tviews().imgl_dict_tviews);
        // As the trees show them: the relationship explorer's tables and
        // views by their type, their relationships as related tables, and
        // the OLE server's root as a dictionary.
        const std::pair<const char*, const char*> shown_as[] = {{"Table", "TABLE"},
                                                                {"View", "VIEW"},
                                                                {"Relationship", "CONN_TABLE"},
                                                                {"Recursive Rel.ship", "CONN_TABLE_RED"},
                                                                {"Dictionary OLE Server", "DICTIONARY"},
                                                                // Headings: the roots of the trees they name.
                                                                {"Dictionary Manager", "DICTIONARY"},
                                                                {"Rel.ship Explorer", "DICTIONARY"},
                                                                {"Table/View Details", "DICTIONARY"}};
        for (const auto& [caption, key] : shown_as) EXPECT_EQ(SymbolBeside(l, caption), key) << caption;
      })
      .Do("activate the manager", [] { dictionary_manager::dict_tviews().ZOrder(); })
      .Check([this] {
        const auto children = frame->Children();
        ASSERT_GE(children.size(), 3u);
        EXPECT_EQ(children[0]->name(), "dict_aid");
        EXPECT_EQ(children[1]->name(), "dict_legend");
      })
      // F1 on the legend wherever the focus is; its close box hides it.
      .Do("focus a symbol", [] { ShownAs<Legend>("dict_legend").SetFocus(); })
      .Key(forms::vbKeyF1)
      .Do("close box", [] { AidWindowNamed("dict_legend").Close(); })
      .Check([this] {
        EXPECT_FALSE(frame->M("dictlegend_item").Checked);
        EXPECT_FALSE(AidWindowNamed("dict_legend").Visible());
      })
      .Do("aid off", ClickOn("dict_tviews", "com_aid"))
      .Check([this] {
        EXPECT_FALSE(frame->M("dictaid_item").Checked);
        EXPECT_EQ(Shown("dict_aid"), nullptr);
      });
  Start(user);
  EXPECT_EQ(HelpCalls(), 1u);
}

// The dictionary and workflow aids of the View menu: centred in the main
// window's client area, F1 from any of their buttons, and their closing
// from the title bar or from inside, which leaves them loaded on their page
// with the menu item unchecked and the toolbar button up on both rows.
TEST_F(GuideWindowsTest, ViewMenuAidsPlacementHelpAndClosing) {
  const struct {
    const char* aid;
    const char* item;
    const char* button;
    const char* picture;
    const char* second_caption;
  } aids[] = {
      {"dict_aid", "dictaid_item", "toolbar_img_new_record", "insrec", "Start Aid for Dictionary Manager (Step 2 of 8)"},
      {"wflow_aid", "workaid_item", "toolbar_img_undo", "undo", "Workflow Start Aid (Step 2 of 3)"},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  size_t help = 0;
  for (const auto& r : aids) {
    const std::string aid = r.aid, item = r.item, button = r.button, picture = r.picture;
    auto rows_are = [this, button, picture, aid](const char* state) {
      for (int row = 0; row < 2; ++row)
        EXPECT_EQ(frame->ToolbarImage(button, row).Picture, frame->Bitmaps().PictureOf(picture, state))
            << aid << " row " << row << " " << state;
    };
    user.Do("help before " + aid, [this, &help] { help = HelpCalls(); })
        .Menu(frame->M(item))
        .Check([this, aid, item, rows_are] {
          auto& a = ShownAs<StepAid>(aid);
          EXPECT_TRUE(a.IsMdiChild()) << aid;
          EXPECT_TRUE(frame->M(item).Checked) << aid;
          EXPECT_EQ(a.Left, (frame->ClientWidth() - a.Width) / 2) << aid;
          EXPECT_EQ(a.Top, (frame->ClientHeight() - a.Height) / 2) << aid;
          rows_are("down");
        })
        .Do("next", ClickOn(aid, "com_next1"))
        .Do("focus a button", [aid] { ShownAs<StepAid>(aid).Button("back", 2).SetFocus(); })
        .Key(forms::vbKeyF1)
        .Check([this, aid, &help] {
          EXPECT_EQ(HelpCalls(), help + 1) << aid;
          const auto texts = forms::GetJournal().Texts(forms::JournalKind::Help);
          ASSERT_FALSE(texts.empty());
          EXPECT_TRUE(texts.back().ends_with("WOLKHELP.HLP keyword ")) << aid << ": " << texts.back();
        })
        .Do("close box", [aid] { AidWindowNamed(aid).Close(); })
        .Check([this, aid, item, rows_are] {
          EXPECT_FALSE(frame->M(item).Checked) << aid;
          EXPECT_TRUE(AidWindowNamed(aid).Loaded()) << aid;
          EXPECT_FALSE(AidWindowNamed(aid).Visible()) << aid;
          rows_are("up");
        })
        .Menu(frame->M(item))
        .Check([aid, caption = std::string(r.second_caption)] {
          auto& a = ShownAs<StepAid>(aid);
          EXPECT_EQ(a.Caption, caption);
          EXPECT_TRUE(a.Page(2).Visible()) << aid;
          EXPECT_FALSE(a.Page(1).Visible()) << aid;
        })
        .Do("close", ClickOn(aid, "com_close2"))
        .Check([this, aid, item, rows_are] {
          EXPECT_FALSE(frame->M(item).Checked) << aid;
          EXPECT_EQ(Shown(aid), nullptr) << aid;
          EXPECT_TRUE(AidWindowNamed(aid).Loaded()) << aid;
          rows_are("up");
        });
  }
  Start(user);
}

// The project legends by project kind; another project's opening hides
// them; without a project the View items are disabled.
TEST_F(GuideWindowsTest, ProjectLegendsByProjectKind) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  const struct {
    int project;
    const char* caption;
    const char* entry;
    // Entries with the image-list key under which the manager's trees show them.
    std::vector<std::pair<const char*, const char*>> shown_as;
  } legends[] = {
      {1, "Project and Design Manager Legend (ClientAndServer Project)", "Unreachable Module",
       {{"Unreachable Module", "MOD_STANDALONE"}, {"Form Layout", "FORM"}, {"Form Fields, Attributes", "FORM_FIELDS"}}},
      {2, "Project and Design Manager Legend (ServerOnly Project)", "Server DLL not made",
       {{"Server DLL not made", "MAKE_DLL_ALERT"},
        {"Referenced From Clients", "CLIENT_PROJECT"},
        {"Included Columns", "FORM"},
        {"Column Attributes", "FORM_FIELDS"}}},
      {3, "Project and Design Manager Legend (ClientOnly Project)", "PrimaryKey in MTAB Server",
       {{"PrimaryKey in MTAB Server", "LEAF_PKEY"}}},
      {4, "Project and Design Manager Legend (ClientOnly Web Project)", "Open Visual InterDev",
       {{"Open Visual InterDev", "OPEN_IDEV"}}},
  };
  auto& design_win = project_manager::design_tviews();
  user.Do("manager", [&] { design_win.Show(); });
  for (const auto& l : legends) {
    const Project& p = kProjects[l.project];
    // A web project's client is taken for VB5 (the project code's rule),
    // the others for VB4, as the legends' entries first name them.
    user.Do("project", [&design_win, p] {
          SetProject(p);
          project_files::CurrVBversion = std::string(p.client) == "VBS20" ? "VB5" : "VB4";
          design_win.RefreshNavigator();
        })
        .Do("legend", ClickOn("design_tviews", "com_legend"))
        .Check([this, l, p, &design_win] {
          auto& legend = ShownAs<Legend>(p.legend);
          EXPECT_EQ(legend.Caption, l.caption);
          EXPECT_NE(legend.LabelOf(l.entry), nullptr) << l.entry;
          EXPECT_TRUE(frame->M("deslegend_item").Checked);
          ExpectSymbolsOfTheManager(legend, project_manager::design_tviews().imgl_design_tviews);
          for (const auto& [caption, key] : l.shown_as) EXPECT_EQ(SymbolBeside(legend, caption), key) << caption;
          // A heading shows the picture of the root of the tree it names.
          ASSERT_GT(design_win.tree_design.Count(), 0);
          ASSERT_GT(design_win.tree_project.Count(), 0);
          EXPECT_EQ(SymbolBeside(legend, "Project Manager"), design_win.tree_design.Item(1).Root()->Image);
          EXPECT_EQ(SymbolBeside(legend, "Project Explorer"), design_win.tree_project.Item(1).Root()->Image);
          EXPECT_EQ(SymbolBeside(legend, "Available Projects"), design_win.tree_avail_proj.Item(1).Root()->Image);
          EXPECT_EQ(SymbolBeside(legend, "Code Generation"), design_win.tree_generate.Item(1).Root()->Image);
          EXPECT_EQ(SymbolBeside(legend, "Design Module Details"), "DESIGN");
        })
        .Do("maximise", [p] { AidWindowNamed(p.legend).SetWindowState(forms::vbMaximized); })
        .Check([p] { EXPECT_EQ(AidWindowNamed(p.legend).WindowState(), forms::vbNormal); })
        .Do("legend off", ClickOn("design_tviews", "com_legend"))
        .Check([p] { EXPECT_EQ(Shown(p.legend), nullptr); });
  }
  // Alt+G in the manager opens its Guide Me chooser; Close chooses nothing.
  user.Do("activate the manager", [&] { design_win.SetFocus(); })
      .Key('G', forms::vbAltMask)
      .Check([] { EXPECT_EQ(ShownAs<GuideChooser>("guide_projman").Caption, "Guide Me (Design Manager)"); })
      .Do("close", ClickOn("guide_projman", "com_close"))
      .Check([] { EXPECT_FALSE(guide_form().Visible()); });
  // A refresh for another reason than the Refresh button hides the legend.
  user.Do("legend", ClickOn("design_tviews", "com_legend"))
      .Do("refresh after opening a project", [&] { design_win.RefreshNavigator(); })
      .Check([this] {
        EXPECT_FALSE(frame->M("deslegend_item").Checked);
        EXPECT_EQ(Shown("web_legend"), nullptr);
      });
  Start(user);
}

}  // namespace
}  // namespace guide
