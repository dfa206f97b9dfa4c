// The Referenced From window of a server COM object: the client design
// modules that use the object as base or MTAB server, and the ClientOnly
// projects that include the module chosen in that list.
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/project_manager/com_object_windows.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/project_manager/explorer_files.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"

namespace project_manager {

namespace forms = platform::forms;
using platform::ToUpperAscii;
using platform::Trim;

namespace {

constexpr const char* kNoModules = "<No Design Modules found>";

}  // namespace

SrvReferencedFrom::SrvReferencedFrom() : Form("srv_referenced_from") {
  // The layout (twips): the client modules and the projects that include
  // the chosen one side by side in the frame, each under its label; Close.
  SetClientSize(8760, 3960);
  frame_comobject.Move(120, 60, 8520, 3240);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&t_included_col, &included_col, &t_included_proj,
                                                                  &included_proj})
    c->SetContainer(&frame_comobject);
  t_included_col.Move(120, 240, 4080, 255);
  included_col.Move(120, 510, 4080, 2580);
  t_included_proj.Move(4320, 240, 4080, 255);
  included_proj.Move(4320, 510, 4080, 2580);
  com_cancel.Move(7440, 3420, 1200, 375);
  LoadEvent += [this] {
    t_included_col.Caption = "ClientOnly Design Modules:";
    t_included_proj.Caption = "Included in ClientOnly Projects:";
    com_cancel.Caption = "&Close";
    com_cancel.Cancel = true;
    appservices::CentreOnScreen(*this);
    Caption = "Server COM Object " + ComClassName(COMObject) + " Referenced From";
    forms::Screen().SetMousePointer(forms::vbHourglass);
    FillClientModules();
    forms::Screen().SetMousePointer(forms::vbDefault);
  };
  included_col.Click += [this] {
    if (included_col.ListIndex() < 0) return;
    const std::string entry = included_col.List(included_col.ListIndex());
    if (entry == kNoModules) return;
    m_module = entry.substr(0, entry.find(','));
    included_proj.Clear();
    forms::Screen().SetMousePointer(forms::vbHourglass);
    FillClientProjects();
    forms::Screen().SetMousePointer(forms::vbDefault);
  };
  com_cancel.Click += [this] { Unload(); };
}

void SrvReferencedFrom::FillClientModules() {
  const std::string object = SqlText(ToUpperAscii(Trim(COMObject)));
  const std::string sql =
      "SELECT pc_shortname,build_block,description,pc_modal,table_name FROM qvd_screen_general"
      " WHERE first_panel = 'CO' AND (print_form = '" +
      object + "' OR select_column = '" + object + "') ORDER BY pc_shortname ASC";
  included_col.Clear();
  const PagesEnd end = ReadPages(m_stmt, sql, [this](const design::ResultArray& r) {
    const design::TextArray name = design::ResultColArr(r, "PC_SHORTNAME"), block = design::ResultColArr(r, "BUILD_BLOCK"),
                            descr = design::ResultColArr(r, "DESCRIPTION"), modal = design::ResultColArr(r, "PC_MODAL");
    for (std::size_t i = 1; i < name.size(); ++i) {
      std::string entry = ToUpperAscii(Trim(name[i])) + ", ";
      if (!Trim(descr[i]).empty()) entry += Trim(descr[i]) + ", ";
      if (Trim(modal[i]) == "Y") entry += "modal ";
      entry += Trim(block[i]) == "M_TAB" ? "MTAB" : "STAB";
      included_col.AddItem(entry);
    }
  });
  if (end == PagesEnd::Failed) {
    forms::Screen().SetMousePointer(forms::vbDefault);
    return ShowDbError("Error while retrieving list of ClientOnly Design Modules");
  }
  if (end == PagesEnd::Stopped) return;
  if (included_col.ListCount() == 0) included_col.AddItem(kNoModules);
  included_col.SetListIndex(0);
}

void SrvReferencedFrom::FillClientProjects() {
  for (const std::string& project : ProjectsDeclaring("ClientOnly", m_module + "B.FRM")) {
    std::string descr;
    included_proj.AddItem(ProjectDescription(project, descr) ? project + ", " + descr : project);
  }
  if (included_proj.ListCount() == 0)
    included_proj.AddItem("<No projects found where Design Module " + m_module + " is included>");
}

void ShowReferencedFrom(const std::string& object) {
  SrvReferencedFrom window;
  window.COMObject = object;
  window.Show(forms::vbModal);
}

}  // namespace project_manager
