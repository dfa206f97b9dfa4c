#include "design/builder/guide/guide_windows.h"

#include <cstdio>
#include <streambuf>
#include <map>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/guide/guide_file.h"
#include "design/builder/project_files/current_project.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/files.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace guide {

namespace forms = platform::forms;

namespace {

// GUIDE_ME.TXT read sequentially, once per request, only as far as the
// record asked for: a read error ends the reading as the end of the file
// does, and so does the bound, past which nothing is held.
class GuideFileBuffer : public std::streambuf {
 public:
  explicit GuideFileBuffer(const std::string& windows_path)
      : f_(platform::OpenRegularForReading(platform::ResolvePathNoCase(platform::FromWindowsPath(windows_path)).c_str(),
                                           static_cast<std::size_t>(-1))) {}
  ~GuideFileBuffer() override {
    if (f_) std::fclose(f_);
  }
  GuideFileBuffer(const GuideFileBuffer&) = delete;
  GuideFileBuffer& operator=(const GuideFileBuffer&) = delete;
  bool is_open() const { return f_ != nullptr; }

 protected:
  int_type underflow() override {
    if (!f_ || read_ >= kBound) return traits_type::eof();
    const std::size_t got = std::fread(chunk_, 1, sizeof chunk_, f_);
    if (got == 0) return traits_type::eof();
    read_ += got;
    setg(chunk_, chunk_, chunk_ + got);
    return traits_type::to_int_type(chunk_[0]);
  }

 private:
  static constexpr std::size_t kBound = std::size_t{64} << 20;
  std::FILE* f_;
  std::size_t read_ = 0;
  char chunk_[8192];
};

constexpr forms::Twips kPageWidth = 8790, kPageHeight = 4515;

void Message(const std::string& text) {
  forms::MsgBox(text, forms::vbExclamation | forms::vbOKOnly, design::gVsAppTitle);
}

// ---- the diagram -------------------------------------------------------
enum Obj { kUtility, kBuilder, kGen, kVb, kAppl, kRep, kExt, kScript, kIni, kProj, kImp, kTempl, kCode, kLibr, kObjs };
enum Kind { kBox, kDrum, kPage, kPages };

struct ObjectDef {
  const char* word;  // names: shp_<word>, t_<word>, hand_<word>
  const char* caption;
  Kind kind;
  forms::Twips left, top, width, height;
  const char* topic;
};

const ObjectDef kObjects[kObjs] = {
    {"utility", "Utility", kBox, 3555, 1080, 1545, 420, "UTILITY"},
    {"builder", "Builder", kBox, 3555, 1845, 1545, 420, "BUILDER"},
    {"gen", "Generator", kBox, 3555, 2610, 1545, 420, "GENERATOR"},
    {"vb", "Visual Basic / Visual InterDev", kBox, 3555, 3465, 1545, 420, "VB"},
    {"appl", "Application", kBox, 450, 3465, 1545, 420, "APPL"},
    {"rep", "Repository", kDrum, 6525, 1215, 825, 555, "REPOSITORY"},
    {"ext", "External     DB", kDrum, 900, 945, 600, 555, "EXT_DB"},
    {"script", "SQL Scripts", kPages, 2160, 495, 555, 555, "SCRIPT"},
    {"ini", "INI File", kPage, 2250, 1800, 465, 465, "INI"},
    {"proj", "Project Files", kPages, 2160, 2655, 555, 555, "PROJ"},
    {"imp", "TableStructure File", kPages, 6570, 495, 555, 555, "IMP"},
    {"templ", "Templates", kPages, 6570, 1980, 555, 555, "TEMPL"},
    {"code", "Source Code", kPages, 6570, 2655, 555, 555, "CODE"},
    {"libr", "Library Files", kPages, 6570, 3330, 555, 555, "LIBR"},
};

const std::pair<Obj, Obj> kLines[] = {
    {kUtility, kExt}, {kUtility, kScript}, {kUtility, kIni},  {kUtility, kImp},  {kUtility, kRep},
    {kExt, kScript},  {kExt, kAppl},       {kBuilder, kIni},  {kBuilder, kProj}, {kBuilder, kRep},
    {kBuilder, kTempl}, {kBuilder, kGen},  {kGen, kTempl},    {kGen, kCode},     {kVb, kProj},
    {kVb, kAppl},     {kVb, kCode},        {kVb, kLibr},
};

enum Scope { kBoth, kModalOnly, kModelessOnly };
struct Marking {
  unsigned objects;
  bool dictionary;
  Scope scope;
};

constexpr unsigned Bit(Obj o) { return 1u << o; }

const std::map<std::string, Marking>& MarkingTable() {
  static const std::map<std::string, Marking> table = [] {
    std::map<std::string, Marking> t;
    auto add = [&t](std::initializer_list<std::string> ids, unsigned objects, bool dict = false,
                    Scope scope = kBoth) {
      for (const std::string& id : ids) t[id] = {objects, dict, scope};
    };
    auto with = [](std::string base, std::initializer_list<const char*> suffixes) {
      std::vector<std::string> ids{base};
      for (const char* s : suffixes) ids.push_back(base + s);
      return ids;
    };
    auto add_all = [&t](const std::vector<std::string>& ids, unsigned objects, Scope scope = kBoth) {
      for (const std::string& id : ids) t[id] = {objects, false, scope};
    };
    const unsigned U = Bit(kUtility), B = Bit(kBuilder), G = Bit(kGen), V = Bit(kVb), A = Bit(kAppl),
                   R = Bit(kRep), E = Bit(kExt), S = Bit(kScript), I = Bit(kIni), P = Bit(kProj), M = Bit(kImp),
                   T = Bit(kTempl), C = Bit(kCode), L = Bit(kLibr);
    add({"UTILITY_TBAR"}, U);
    add({"IMPORT_REQUEST", "IMPORT_SELECT"}, U | E);
    add({"DATASET_OPTIONS", "DELETE_DATASET"}, U | I);
    add({"DEFAULT_MESS", "OPERATOR", "RES_WORDS"}, U | R);
    add({"NEW_DATASET"}, U | I | M);
    add({"CREATE_DB"}, U | R | E);
    add({"COPY_DESIGN_DB"}, U | R | M);
    add({"CREATE_SCRIPT"}, U | R | S);
    add({"IMPORT_CONFLICT", "IMPORT_STATUS"}, U | R | E | M);
    add({"OPEN_DATASET", "SELECT_DEMO_DATASET"}, B | R | I);  // the Utility instead in the utility
    add({"BEGINNERS", "BEGINNERS_SERVERONLY", "BEGINNERS_CLIENTONLY", "BEGINNERS_CLIENTWEB"}, B);
    add({"DICT_MAN", "RELSHIP_EXPL", "TW_DETAILS", "TABLE_PROP", "TABLE_COL", "VIEW_PROP", "VIEW_COL", "DOMAIN",
         "FORMAT", "CBOX_TABLE", "CBOX_ITEM", "PRIM_KEY", "FOREIGN_KEY"},
        B | R, true);
    for (const char* base : {"DM_DETAILS", "NEWDM_BASICS", "MTAB_FORM", "MTAB_FIELD"})
      add_all(with(base, {"_SERVERONLY", "_CLIENTONLY", "_CLIENTWEB"}), B | R);
    for (const char* base : {"MTAB_PROP", "STAB_PROP", "STAB_FORM", "STAB_FIELD", "NEWSTAB_SELCRIT"})
      add_all(with(base, {"_SERVERONLY", "_CLIENTONLY"}), B | R);
    for (const char* base : {"SEL_CRITERIA", "LOCAL_WKSP"}) add_all(with(base, {"_SERVERONLY"}), B | R);
    add({"NEW_CONN", "DELI_DATA", "RETU_DATA", "COM_BUTTON", "MESSAGE"}, B | R);
    add({"DICTMAN_OLE_SERVER"}, B | R | P, true, kModalOnly);
    for (const char* base : {"PROJ_MAN", "PROJ_EXPL"})
      add_all(with(base, {"_SERVERONLY", "_CLIENTONLY", "_CLIENTWEB"}), B | R | P);
    add({"OPEN_PROJECT", "DEL_PROJECT", "PROJ_OPTIONS", "PROJ_AVAIL"}, B | I | P);
    add({"NEW_PROJECT"}, B | I | P | T);
    add({"PROJ_SPLIT"}, B | V | P);
    add({"CODE_GEN"}, B | G | R | T | C);
    add_all(with("NEWDM_FINAL", {"_SERVERONLY", "_CLIENTONLY", "_CLIENTWEB"}), B | G | R | P | T | C);
    add({"OPEN_VB"}, B | V | A | P | C | L);
    add({"TESTRUN_WEB"}, B | V | A | P | C | L, false, kModelessOnly);
    add({"OLE_SERVER"}, B | G | V | A | R | P | T | C | L);
    add({"DICT_AND_DESIGN", "ALL_DESIGN"}, B | G | V | A | R | E | P | T | C | L, false, kModalOnly);
    add({"FINETUNE"}, V | A | C | L, false, kModalOnly);
    add({"RUN_VB"}, A | E, false, kModalOnly);
    add({"WORKFLOW_GENERAL"}, 0, false, kModelessOnly);
    return t;
  }();
  return table;
}

const std::pair<const char*, const char*> kWorkflowAidTopics[] = {
    {"WFLOW_AID_BEGINNERS", "BEGINNERS"},
    {"WFLOW_AID_PROJMAN", "PROJ_MAN"},
    {"WFLOW_AID_PROJEXPL", "PROJ_EXPL"},
    {"WFLOW_AID_DM_DETAILS", "DM_DETAILS"},
    {"WFLOW_AID_CODE_GEN", "CODE_GEN"},
    {"WFLOW_AID_OPEN_VB", "OPEN_VB"},
    {"WFLOW_AID_RUN_VB", "RUN_VB"},
    {"WFLOW_AID_DICT_AND_DESIGN", "DICT_AND_DESIGN"},
    {"WFLOW_AID_DESIGN", "ALL_DESIGN"},
    {"WFLOW_AID_RELSHIP_EXPL", "RELSHIP_EXPL"},
    {"WFLOW_AID_DICTMAN_OLE_SERVER", "DICTMAN_OLE_SERVER"},
    {"WFLOW_AID_TW_DETAILS", "TW_DETAILS"},
    {"WFLOW_AID_FINETUNE", "FINETUNE"},
};

}  // namespace

bool WebClientProject() {
  return project_files::gVsClientKind == "VBS20" || appservices::gVsProjectClient == "VBS20";
}

const std::vector<std::string>& GuideRecordIds() {
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> v;
    auto four = {"", "_SERVERONLY", "_CLIENTONLY", "_CLIENTWEB"};
    auto three = {"", "_SERVERONLY", "_CLIENTONLY"};
    auto two = {"", "_SERVERONLY"};
    for (const char* base : {"PROJ_MAN", "PROJ_EXPL", "DM_DETAILS", "BEGINNERS", "NEWDM_BASICS", "NEWDM_FINAL",
                             "MTAB_FORM", "MTAB_FIELD"})
      for (const char* s : four) v.push_back(std::string(base) + s);
    for (const char* base : {"NEWSTAB_SELCRIT", "STAB_FORM", "STAB_FIELD", "MTAB_PROP", "STAB_PROP"})
      for (const char* s : three) v.push_back(std::string(base) + s);
    for (const char* base : {"LOCAL_WKSP", "SEL_CRITERIA"})
      for (const char* s : two) v.push_back(std::string(base) + s);
    for (const char* id :
         {"PROJ_AVAIL", "OPEN_VB", "TESTRUN_WEB", "CODE_GEN", "DICT_MAN", "RELSHIP_EXPL", "TW_DETAILS", "OLE_SERVER",
          "OPEN_DATASET", "SELECT_DEMO_DATASET", "NEW_PROJECT", "OPEN_PROJECT", "DEL_PROJECT", "PROJ_OPTIONS",
          "PROJ_SPLIT", "TABLE_PROP", "TABLE_COL", "PRIM_KEY", "FOREIGN_KEY", "DOMAIN", "FORMAT", "CBOX_TABLE",
          "CBOX_ITEM", "VIEW_PROP", "VIEW_COL", "COM_BUTTON", "MESSAGE", "NEW_CONN", "DELI_DATA", "RETU_DATA",
          "UTILITY_TBAR", "NEW_DATASET", "DELETE_DATASET", "DATASET_OPTIONS", "CREATE_DB", "CREATE_SCRIPT",
          "COPY_DESIGN_DB", "IMPORT_REQUEST", "IMPORT_SELECT", "IMPORT_STATUS", "IMPORT_CONFLICT", "DEFAULT_MESS",
          "OPERATOR", "RES_WORDS"})
      v.push_back(id);
    return v;
  }();
  return ids;
}

std::string WorkflowAidTopic(const std::string& id) {
  for (const auto& [aid, topic] : kWorkflowAidTopics)
    if (id == aid) return topic;
  return "";
}

struct GuidePages::DiagramPart {
  unsigned object_bit;  // Bit() of the object it draws
  forms::Control* control;
  bool fill;  // a shape filled with the object's colour
};

GuidePages::GuidePages(const std::string& name, forms::MdiForm* parent, bool modal)
    : Form(name, parent), modal_(modal) {
  Caption = "Guide Me (Define MTAB Form)";
  BorderStyle = 1;
  MaxButton = MinButton = false;
  SetClientSize(kPageWidth, kPageHeight);
  BackColor = kLightYellow;
  for (forms::Frame* page : {&frame_question, &frame_explain, &frame_workflow1}) {
    page->Move(0, 0, kPageWidth, kPageHeight);
    page->BackColor = kLightYellow;
  }
  // Question page: rows 360 twips apart; the buttons along the bottom edge.
  for (int n = 1; n <= 10; ++n) {
    auto& b = com_q[n - 1] = std::make_unique<forms::CommandButton>(this, "com_q" + std::to_string(n));
    auto& l = question[n - 1] = std::make_unique<forms::Label>(this, "question_" + std::to_string(n));
    b->SetContainer(&frame_question);
    l->SetContainer(&frame_question);
    b->Caption = ">>";
    b->Move(120, 120 + (n - 1) * 360, 420, 300);
    l->Move(660, 150 + (n - 1) * 360, 7950, 285);
    l->BackColor = kLightYellow;
    b->MousePointer = l->MousePointer = kHandPointer;
    b->TabIndex = 2 + n;
    b->Click += [this, n] { OpenAnswer(n); };
    l->MouseDown += [this, n](int, int, forms::Twips, forms::Twips) { OpenAnswer(n); };
  }
  com_close.SetContainer(&frame_question);
  com_close.Caption = "&Close";
  com_close.Move(120, 3960, 1215, 420);
  com_close.TabIndex = 0;
  com_workflow.SetContainer(&frame_question);
  com_workflow.Caption = "Related Workflow &Topic";
  com_workflow.Move(1455, 3960, 2295, 420);
  com_workflow.TabIndex = 1;
  com_workflow.Click += [this] { DrawWorkflowDiagram(); };
  // Answer page.
  t_title.SetContainer(&frame_explain);
  t_title.Move(120, 120, 8550, 285);
  t_title.Font.bold = true;
  t_title.BackColor = kLightYellow;
  t_expl.SetContainer(&frame_explain);
  t_expl.Move(120, 480, 8550, 3360);
  t_expl.WordWrap = true;
  t_expl.BackColor = kLightYellow;
  com_back.SetContainer(&frame_explain);
  com_back.Caption = "&Back";
  com_back.Move(120, 3960, 1215, 420);
  com_back.Click += [this] {
    frame_workflow1.SetVisible(false);
    frame_explain.SetVisible(false);
    frame_question.SetVisible(true);
    com_back.Default = false;
  };
  // Diagram page.
  workflow_label.SetContainer(&frame_workflow1);
  workflow_label.Move(120, 120, 8550, 285);
  workflow_label.Font.bold = true;
  workflow_label.BackColor = kLightYellow;
  if (modal_) workflow_label.Caption = "Related Workflow Topic   (Point and Click on any Object)";
  frame_border.SetContainer(&frame_workflow1);
  frame_border.Move(45, 405, 8655, 3570);
  frame_border.FillStyle = 1;
  com_back_workflow1.SetContainer(&frame_workflow1);
  com_back_workflow1.Caption = "&Back";
  com_back_workflow1.Move(120, 4020, 1215, 420);
  auto add = [this](std::unique_ptr<forms::Control> c, Obj o, bool fill) {
    c->SetContainer(&frame_workflow1);
    parts_.push_back({Bit(o), c.get(), fill});
    diagram_.push_back(std::move(c));
  };
  for (const auto& [a, b] : kLines) {
    auto line = std::make_unique<forms::LineControl>(this, std::string("line_") + kObjects[a].word + "_" +
                                                               kObjects[b].word);
    const ObjectDef &p = kObjects[a], &q = kObjects[b];
    line->X1 = p.left + p.width / 2;
    line->Y1 = p.top + p.height / 2;
    line->X2 = q.left + q.width / 2;
    line->Y2 = q.top + q.height / 2;
    line->SetContainer(&frame_workflow1);
    diagram_.push_back(std::move(line));
  }
  for (int o = 0; o < kObjs; ++o) {
    const ObjectDef& d = kObjects[o];
    const std::string word = d.word;
    auto shape = [&](const std::string& name, int kind, forms::Twips l, forms::Twips t, forms::Twips w,
                     forms::Twips h) {
      auto s = std::make_unique<forms::Shape>(this, name);
      s->ShapeKind = kind;
      s->FillStyle = 0;
      s->Move(l, t, w, h);
      add(std::move(s), static_cast<Obj>(o), true);
    };
    switch (d.kind) {
      case kBox:
        shape("shp_" + word, 0, d.left, d.top, d.width, d.height);
        break;
      case kDrum:
        shape("shp_" + word, 0, d.left, d.top + 90, d.width, d.height - 180);
        shape("shp_" + word + "_top", 2, d.left, d.top, d.width, 180);
        shape("shp_" + word + "_bottom", 2, d.left, d.top + d.height - 180, d.width, 180);
        break;
      case kPage:
        shape("shp_" + word, 0, d.left, d.top, 465, 465);
        break;
      case kPages:
        shape("shp_" + word, 0, d.left, d.top + 90, 465, 465);
        shape("shp_" + word + "_2", 0, d.left + 90, d.top, 465, 465);
        break;
    }
    auto caption = std::make_unique<forms::Label>(this, "t_" + word);
    caption->Caption = d.caption;
    caption->WordWrap = true;
    // A box's caption fills the box, centred; a caption beside an object
    // stays inside the page, and one on its left ends before the object.
    if (d.kind == kBox) {
      caption->Move(d.left + 15, d.top + 15, d.width - 30, d.height - 30);
      caption->Alignment = 2;
    } else if (o == kExt || o == kIni || o == kProj) {
      const forms::Twips left = std::max<forms::Twips>(90, d.left - 1000);
      caption->Move(left, d.top + 90, d.left - 50 - left, 450);
    } else
      caption->Move(d.left + d.width + 60, d.top + 120, 1300, 450);
    caption->BackColor = d.kind == kBox ? kGrey : kLightYellow;
    forms::Label* cap = caption.get();
    add(std::move(caption), static_cast<Obj>(o), d.kind == kBox);
    auto hand = std::make_unique<forms::Label>(this, "hand_" + word);
    hand->MousePointer = kHandPointer;
    hand->Move(std::min(d.left, cap->Left), d.top, std::max(d.left + d.width, cap->Left + cap->Width) -
                                                        std::min(d.left, cap->Left),
               d.height);
    const std::string topic = d.topic;
    hand->Click += [topic] { ShowWorkflowTopic(topic); };
    add(std::move(hand), static_cast<Obj>(o), false);
  }
  t_dictionary.SetContainer(&frame_workflow1);
  t_dictionary.Caption = "Dictionary";
  t_dictionary.Move(6525, 1395, 825, 240);
  t_dictionary.SetVisible(false);
  t_dictionary.ZOrder();
  for (auto& part : parts_)
    if (part.control->name().rfind("hand_", 0) == 0) part.control->ZOrder();
}

forms::Label& GuidePages::Hand(const std::string& name) const { return dynamic_cast<forms::Label&>(Ctl(name)); }

forms::Color GuidePages::ObjectColor(const std::string& topic) const {
  for (int o = 0; o < kObjs; ++o)
    if (topic == kObjects[o].topic) return dynamic_cast<forms::Shape&>(Ctl(std::string("shp_") + kObjects[o].word)).FillColor;
  return 0;
}

void GuidePages::ShowPage(forms::Frame& page) {
  for (forms::Frame* f : {&frame_question, &frame_explain, &frame_workflow1})
    if (f != &page) f->SetVisible(false);
  if (auto* deploy = Find("frame_deploy"); deploy && deploy != &page) deploy->SetVisible(false);
  page.SetVisible(true);
  page.ZOrder();
  com_back.Default = &page == &frame_explain;
}

void GuidePages::OpenAnswer(int row) {
  ShowPage(frame_explain);
  t_title.Caption = question[row - 1]->Caption;
  t_expl.Caption = answer_text[row - 1].empty() ? "Answer under construction." : answer_text[row - 1];
  // The focus leaves the hidden page: Enter then presses Back.
  if (com_back.Reachable()) com_back.SetFocus();
}

void GuidePages::ReadGuideRecord() {
  guide_status = "N";
  Caption = "Guide Me";
  t_title.Caption.clear();
  for (auto& q : question) q->Caption.clear();
  guide_title.clear();
  question_text = {};
  answer_text = {};
  const std::optional<std::string> info = appservices::GetSetting("DefaultDatasetInfo=");
  if (!info) {
    forms::Beep();
    Message("Can not find DefaultDatasetInfo in the INI file '" + appservices::SettingsFile() + "'.");
    return;
  }
  const std::string directory = *info + "\\DSETINFO";
  const std::string file = directory + "\\GUIDE_ME.TXT";
  const std::string id = CurrentId();
  GuideRecord record;
  {
    GuideFileBuffer buffer(file);
    if (!buffer.is_open()) {
      Message("Can not open guide information file '" + file + "'");
      return;
    }
    std::istream in(&buffer);
    record = ReadGuideRecordFrom(in, id);
  }
  if (!record.found) {
    forms::Beep();
    Message("Guide information for topic '" + id + "' not yet implemented.");
    return;
  }
  guide_title = record.title;
  question_text = record.questions;
  answer_text = record.answers;
  Caption = "Guide Me (" + guide_title + ")";
  for (int n = 0; n < 10; ++n) {
    question[n]->Caption = question_text[n];
    const bool shown = !platform::Trim(question_text[n]).empty();
    question[n]->SetVisible(shown);
    com_q[n]->SetVisible(shown);
  }
  guide_status = "Y";
}

void GuidePages::DrawWorkflowDiagram() {
  ShowPage(frame_workflow1);
  for (auto& part : parts_)
    if (part.fill) {
      if (auto* s = dynamic_cast<forms::Shape*>(part.control))
        s->FillColor = kGrey;
      else
        part.control->BackColor = kGrey;
    }
  t_dictionary.SetVisible(false);
  if (!modal_) {
    workflow_label.Caption = "Related Workflow Topic  (Point and Click on any Object)";
    com_back_workflow1.Caption = "&Back";
  }
  const std::string id = CurrentId();
  const auto& table = MarkingTable();
  auto it = table.find(id);
  if (it == table.end() || it->second.scope == (modal_ ? kModelessOnly : kModalOnly)) {
    ShowPage(frame_question);
    Message("Current Workflow Topic not available.");
    return;
  }
  unsigned marked = it->second.objects;
  if ((id == "OPEN_DATASET" || id == "SELECT_DEMO_DATASET") && design::gVsAppTitle == "PRAVIK, Utility")
    marked = (marked & ~Bit(kBuilder)) | Bit(kUtility);
  for (auto& part : parts_)
    if (part.fill && (marked & part.object_bit)) {
      if (auto* s = dynamic_cast<forms::Shape*>(part.control))
        s->FillColor = kMarkRed;
      else
        part.control->BackColor = kMarkRed;
    }
  t_dictionary.SetVisible(it->second.dictionary);
  if (id == "WORKFLOW_GENERAL") {
    Caption = "Guide Me";
    workflow_label.Caption = "Workflow Topic  (Point and Click on any Object)";
    com_back_workflow1.Caption = "&Close";
  }
}

// ---- guide_form ------------------------------------------------------------

namespace {
std::unique_ptr<GuideForm>& GuideSlot() {
  static std::unique_ptr<GuideForm> form;
  return form;
}
std::unique_ptr<WflowTopicInfo>& TopicSlot() {
  static std::unique_ptr<WflowTopicInfo> form;
  return form;
}
}  // namespace

GuideForm::GuideForm() : GuidePages("guide_form", appservices::gVoMdiFrame, false) {
  LoadEvent += [this] {
    if (forms::MdiForm* frame = appservices::gVoMdiFrame) {
      Left = (frame->ClientWidth() - Width) / 2;
      Top = (frame->ClientHeight() - Height) / 2;
    }
  };
  Activate += [this] {
    if (guide_id_ == "WORKFLOW_GENERAL") {
      frame_explain.SetVisible(false);
      frame_question.SetVisible(false);
      DrawWorkflowDiagram();
      return;
    }
    if (guide_id_ == loaded_guide_id_) return;
    loaded_guide_id_ = guide_id_;
    ShowPage(frame_question);
    forms::Screen().SetMousePointer(forms::vbHourglass);
    ReadGuideRecord();
    forms::Screen().SetMousePointer(forms::vbDefault);
    if (guide_status == "N") {
      loaded_guide_id_.clear();
      Hide();
    }
  };
  // Close already acts on the press of a mouse button.
  com_close.MouseDown += [this](int, int, forms::Twips, forms::Twips) { Closed(); };
  com_close.Click += [this] { Closed(); };
  com_back_workflow1.Click += [this] {
    if (guide_id_ == "WORKFLOW_GENERAL")
      Closed();
    else
      ShowPage(frame_question);
  };
  QueryUnload += [this](bool& cancel, int mode) {
    if (mode != forms::vbFormControlMenu) return;
    cancel = true;
    Closed();
  };
}

GuideForm::~GuideForm() = default;

void GuideForm::Closed() {
  Hide();
  loaded_guide_id_.clear();
}

GuideForm& guide_form() {
  auto& slot = GuideSlot();
  if (!slot) slot = std::make_unique<GuideForm>();
  return *slot;
}

// ---- guide_form_modal ------------------------------------------------------

GuideFormModal::GuideFormModal() : GuidePages("guide_form_modal", nullptr, true) {
  frame_deploy.Move(0, 0, kPageWidth, kPageHeight);
  frame_deploy.BackColor = kLightYellow;
  com_deploy.SetContainer(&frame_question);
  com_deploy.Caption = "&Deployment Option";
  com_deploy.Move(3870, 3960, 1935, 420);
  com_deploy.TabIndex = 2;
  com_back_deploy.SetContainer(&frame_deploy);
  com_back_deploy.Caption = "&Back";
  com_back_deploy.Move(120, 3960, 1215, 420);
  // The deployment picture: without and with MTS.
  auto label = [this](const std::string& name, const std::string& text, forms::Twips l, forms::Twips t,
                      forms::Twips w, forms::Twips h) {
    auto c = std::make_unique<forms::Label>(this, name);
    c->Caption = text;
    c->Move(l, t, w, h);
    c->SetContainer(&frame_deploy);
    deploy_.push_back(std::move(c));
  };
  label("t_deploy_head", "Deployment Option", 120, 120, 3000, 285);
  label("t_deploy_client", "Client", 1800, 480, 1200, 285);
  label("t_deploy_server", "Server", 5400, 480, 1200, 285);
  label("t_deploy_without", "Without MTS:", 120, 900, 1500, 285);
  label("t_deploy_with", "With MTS:", 120, 2400, 1500, 285);
  label("box_dict_1", "Dictionary DLL", 1800, 900, 1500, 330);
  label("box_client_1", "Client EXE", 1800, 1350, 1500, 330);
  label("box_dict_2", "Dictionary DLL", 5400, 900, 1500, 330);
  label("box_server_exe", "Server EXE", 5400, 1350, 1500, 330);
  label("box_dict_3", "Dictionary DLL", 1800, 2400, 1500, 330);
  label("box_client_2", "Client EXE", 1800, 2850, 1500, 330);
  label("box_mts", "Microsoft Transaction Server", 4200, 2400, 1500, 1000);
  label("box_dict_4", "Dictionary DLL", 6000, 2400, 1500, 330);
  label("box_server_dll", "Server DLL", 6000, 2850, 1500, 330);
  auto line = [this](const std::string& name, forms::Twips x1, forms::Twips y1, forms::Twips x2, forms::Twips y2) {
    auto c = std::make_unique<forms::LineControl>(this, name);
    c->X1 = x1, c->Y1 = y1, c->X2 = x2, c->Y2 = y2;
    c->SetContainer(&frame_deploy);
    deploy_.push_back(std::move(c));
  };
  line("line_divider", 4000, 480, 4000, 3800);
  line("line_client_server", 3300, 1515, 5400, 1515);
  line("line_server_db", 6900, 1515, 8100, 1515);
  line("line_client_mts", 3300, 3015, 4200, 3015);
  line("line_mts_dll", 5700, 3015, 6000, 3015);
  line("line_dll_db", 7500, 3015, 8100, 3015);
  for (const char* name : {"shp_db_1", "shp_db_2"}) {
    auto drum = std::make_unique<forms::Shape>(this, name);
    drum->Move(8100, name[7] == '1' ? 1300 : 2800, 500, 450);
    drum->SetContainer(&frame_deploy);
    deploy_.push_back(std::move(drum));
  }

  LoadEvent += [this] {
    frame_deploy.SetVisible(false);
    com_deploy.SetVisible(guide_id == "PROJ_SPLIT");
    frame_explain.SetVisible(false);
    ShowPage(frame_question);
    appservices::CentreOnScreen(*this);
    if (!WorkflowAidTopic(guide_id).empty()) {
      guide_status = "X";
      return;
    }
    forms::Screen().SetMousePointer(forms::vbHourglass);
    ReadGuideRecord();
    forms::Screen().SetMousePointer(forms::vbDefault);
  };
  Activate += [this] {
    if (guide_status == "N") {
      Unload();
      return;
    }
    if (guide_status != "X") return;
    if (std::string topic = WorkflowAidTopic(guide_id); !topic.empty()) guide_id = topic;
    Caption = "Workflow Topics";
    DrawWorkflowDiagram();
  };
  com_close.Click += [this] { Unload(); };
  com_back_workflow1.Click += [this] {
    ShowPage(frame_question);
    if (guide_status == "X") Unload();
  };
  com_deploy.Click += [this] { ShowPage(frame_deploy); };
  com_back_deploy.Click += [this] { ShowPage(frame_question); };
}

GuideFormModal::~GuideFormModal() = default;

void ShowGuideModal(const std::string& guide_id) {
  GuideFormModal guide;
  guide.guide_id = guide_id;
  guide.Show(forms::vbModal);
}

// ---- wflow_topic_info -----------------------------------------------------------

std::string gVsTourServerProject, gVsTourClientProject;
std::string gVsTourProjectDirectory, gVsTourModulesDirectory;

WflowTopicInfo::WflowTopicInfo() : Form("wflow_topic_info") {
  Caption = "Workflow Topic";
  BorderStyle = 2;
  MaxButton = MinButton = false;
  SetClientSize(4665, 5520);
  frame_explain.Move(45, -45, 4605, 5550);
  frame_explain.BackColor = kLightYellow;
  t_info.SetContainer(&frame_explain);
  t_info.Move(45, 135, 4470, 4920);
  t_info.WordWrap = true;
  t_info.BackColor = kLightYellow;
  com_close.SetContainer(&frame_explain);
  com_close.Caption = "&Close";
  com_close.Move(90, 5130, 1140, 330);
  com_close.Default = true;
  LoadEvent += [this] {
    Left = forms::Screen().Width - Width;
    Top = (forms::Screen().Height - Height) / 2;
    const TopicText topic = WorkflowTopicText(TopicId);
    Caption = topic.caption;
    t_info.Caption = topic.text;
  };
  Resize += [this] {
    const forms::Twips w = ScaleWidth(), h = ScaleHeight();
    // Each size is set on its own; one that would be negative is skipped.
    if (w - 45 >= 0) frame_explain.Width = w - 45;
    if (h >= 0) frame_explain.Height = h;
    if (w - 150 >= 0) t_info.Width = w - 150;
    if (h - com_close.Height - 290 >= 0) t_info.Height = h - com_close.Height - 290;
    com_close.Top = frame_explain.Top + h - com_close.Height - 45;
  };
  com_close.Click += [this] { Unload(); };
}

WflowTopicInfo& wflow_topic_info() {
  auto& slot = TopicSlot();
  if (!slot) slot = std::make_unique<WflowTopicInfo>();
  return *slot;
}

void ShowWorkflowTopic(const std::string& topic_id) {
  WflowTopicInfo& window = wflow_topic_info();
  window.TopicId = topic_id;
  window.Show(forms::vbModal);
}

void ResetGuideWindows() {
  GuideSlot().reset();
  TopicSlot().reset();
}

}  // namespace guide
