#include "design/utility/dbobjects/copy_db.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/session.h"
#include "design/builder/appservices/settings.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/structure_file.h"
#include "design/utility/dbobjects/sql_script.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace dbobjects {

namespace forms = platform::forms;

namespace {

void Exclaim(const std::string& text) { forms::MsgBox(text, forms::vbExclamation, design::gVsAppTitle); }

// Whether the TableStructure File at `path` holds a table line; a file that
// cannot be read holds none.
bool HoldsATable(const std::string& path) {
  std::vector<std::string> lines;
  if (!design::ReadStructFileLines(NativeFilePath(path), lines)) return false;
  return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return design::ClassifyStructLine(line) == design::StructLineKind::kTable;
  });
}

}  // namespace

CopyDesDb::CopyDesDb() : Form("copy_des_db") {
  SetUpDialog(*this, "Copy Design DB", 1, 7800, 4080, {com_cancel, com_helpF1, com_guide}, "copy_db",
              "COPY_DESIGN_DB");
  // The explanation on top, the two connections and the file under it, the
  // two steps' buttons and the others along the bottom.
  t_descr.Move(120, 120, 7560, 1560);
  Label1.Move(120, 1830, 1620, 255);
  pan_from_db.Move(1800, 1800, 5880, 315);
  Label2.Move(120, 2250, 1620, 255);
  pan_to_database.Move(1800, 2220, 5880, 315);
  Label3.Move(120, 2700, 1620, 255);
  pan_filename.Move(1800, 2640, 5880, 375);
  filename.Move(45, 45, 5790, 285);
  PlaceButtonRow({&com_from_db, &com_to_db}, 3180, 120, 2400);
  PlaceButtonRow({&com_cancel, &com_helpF1}, 3600);
  com_guide.Move(6600, 3600, 1080, 375);
  DrawGuideLine(com_guide, guide_line);
  t_descr.MultiLine = true;
  t_descr.BorderStyle = 0;  // the form's colour, without a border
  t_descr.BackColor = platform::forms::vbButtonFace;
  Label1.Caption = "From Datasource:";
  Label2.Caption = "To Datasource:";
  Label3.Caption = "TableStructure File:";
  filename.SetContainer(&pan_filename);
  com_from_db.Caption = "&Read Data From Database";
  com_to_db.Caption = "&Store Data into Database";
  LoadEvent += [this] {
    appservices::CentreOnScreen(*this);
    dialog_ = std::make_unique<DialogFormScope>(*this);
    std::string dir = platform::Trim(EnvValue("TEMP"));
    if (dir.empty()) dir = WindowsDir();
    filename.SetText(JoinDir(dir, "COPDESDB"));
    ShowDescription();
  };
  UnloadEvent += [this](bool&) { dialog_.reset(); };
  filename.LostFocus += [this] { ShowDescription(); };
  com_from_db.Click += [this] { Read(); };
  com_to_db.Click += [this] { Store(); };
  com_cancel.Click += [this] {
    design::SetStatusBarInfo("");
    Unload();
  };
}

void CopyDesDb::ShowDescription() {
  t_descr.SetText(
      "Press 'Read Data From Database' to extract data from a database.\r\nThe retrieved information is written to "
      "the TableStructure File.\r\n\r\nPress 'Store Data into Database' to insert data into a database.\r\n"
      "Information in the TableStructure File is used as data input.");
}

void CopyDesDb::Read() {
  // The name keeps the case it was typed in: the file system tells letters
  // of different case apart. The file itself is left as it is until a read
  // has written its successor whole; here it is only seen that one can
  // take its name.
  const std::string name = filename.Text();
  const std::string target = NativeFilePath(name + ".IMP");
  platform::StagedFile probe;
  if (!platform::ReplaceableByFile(target, true) || !probe.CreateBeside(target)) {
    Exclaim("Failed to open file '" + name + ".IMP' as a TableStructure File.");
    return;
  }
  probe.Discard();
  design::gVsConnectResult = "FROM";
  design::gVsStructFilePath = NativeFilePath(name);
  RunCopyStep();
  ShowDescription();
  pan_from_db.Caption = "";
  const std::string outcome = design::gVsConnectResult;
  if (outcome == "ERROR") {
    Exclaim("Error when extracting info from the 'From' DB.");
  } else if (outcome == "CONNERROR") {
    Exclaim(design::ODBC_getErrorText());
  } else if (outcome == "QUIT") {
    design::SetStatusBarInfo("");
  } else if (outcome == "FROM") {
    design::SetStatusBarInfo("Completed");
    if (forms::MsgBox("Proceed with 'Store Data into Database'?", forms::vbYesNo | forms::vbQuestion,
                      design::gVsAppTitle) == forms::vbYes)
      Store();
  }
}

void CopyDesDb::Store() {
  const std::string info = appservices::GetSetting("DefaultDatasetInfo=").value_or("");
  const std::string reference = JoinDir(JoinDir(platform::Trim(info), "DSETINFO"), "NEW_DSET");
  if (!CanReadFile(reference + ".IMP")) {
    Exclaim("Failed to open file TableStructure File '" + platform::ToUpperAscii(reference) + ".IMP'.");
    return;
  }
  design::gVsStructFilePath = NativeFilePath(reference + ".IMP");
  design::gVsStructFilePath.resize(design::gVsStructFilePath.size() - 4);
  forms::Screen().SetMousePointer(forms::vbHourglass);
  const int rc = design::ODBC_loadTableStructureFile("QVD_ORIG_INFO");
  forms::Screen().SetMousePointer(forms::vbDefault);
  if (rc != 0) {
    Exclaim("Error when extracting data from file TableStructure File '" + platform::ToUpperAscii(reference) +
            ".IMP'.");
    return;
  }
  const std::string name = filename.Text();
  if (!CanReadFile(name + ".IMP")) {
    Exclaim("Failed to open file TableStructure File '" + name + ".IMP'.");
    return;
  }
  // A file without tables would store nothing and still be reported done.
  if (!HoldsATable(name + ".IMP")) {
    Exclaim("TableStructure File '" + name + ".IMP' holds no tables: there is nothing to store.");
    return;
  }
  design::gVsConnectResult = "TO";
  design::gVsStructFilePath = NativeFilePath(name);
  RunCopyStep();
  const std::string outcome = design::gVsConnectResult;
  if (outcome == "ERROR") {
    Exclaim("Error when storing info into the 'To' DB.");
  } else if (outcome == "CONNERROR") {
    Exclaim(design::ODBC_getErrorText());
  } else if (outcome == "QUIT") {
    design::SetStatusBarInfo("");
  } else if (outcome == "TO") {
    design::SetStatusBarInfo("Completed");
  }
  ShowDescription();
  pan_to_database.Caption = "";
}

void CopyDesDb::RunCopyStep() {
  const bool from = design::gVsConnectResult == "FROM";
  forms::Screen().SetMousePointer(forms::vbDefault);
  design::SetStatusBarInfo("");
  t_descr.SetText(from ? "Opening the 'from' database..." : "Opening the 'to' database...");
  std::string user = "AUTO", password = "AUTO";
  // The database stored into may be a new one; the one read from must be
  // there.
  const design::PromptForScope prompt(from ? design::PromptFor::kOtherDatabase : design::PromptFor::kNewOrOtherDatabase);
  if (appservices::WOLK_SrvLogin("", user, password) != 0) {
    if (design::gVsConnectResult != "QUIT" && design::gVsConnectResult != "CONNERROR")
      design::gVsConnectResult = "CONNERROR";
    return;
  }
  if (from) {
    t_descr.SetText("Extracting data from a database...");
    pan_from_db.Caption = ConnectionDescription();
    forms::Screen().SetMousePointer(forms::vbHourglass);
    Refresh();
    if (ReadIntoFile() == "N") design::gVsConnectResult = "ERROR";
    forms::Screen().SetMousePointer(forms::vbDefault);
  } else {
    t_descr.SetText("");
    pan_to_database.Caption = ConnectionDescription();
    design::gViRowsPerPage = 15;
    design::SetStatusBarInfo("Getting table info from the database...");
    design::TextArray tables;
    design::ODBC_listTables(tables);
    design::SetStatusBarInfo("");
    bool declined = false;
    if (tables.size() > 1) {
      declined = forms::MsgBox("The chosen database is not empty. Continue anyway ?",
                               forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle) != forms::vbYes;
      for (std::size_t i = 1; !declined && i < tables.size(); ++i) {
        if (platform::ToUpperAscii(tables[i].substr(0, 4)) != "QVD_") continue;
        declined = forms::MsgBox("The chosen database contains Design Tables. Continue anyway ?",
                                 forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle) != forms::vbYes;
        break;
      }
    }
    if (declined) {
      design::gVsConnectResult = "QUIT";
    } else {
      t_descr.SetText("Inserting data into a database...");
      pan_to_database.Caption = ConnectionDescription();
      forms::Screen().SetMousePointer(forms::vbHourglass);
      Refresh();
      if (StoreFromFile() == "N") design::gVsConnectResult = "ERROR";
      forms::Screen().SetMousePointer(forms::vbDefault);
    }
  }
  if (appservices::WOLK_SrvLogout() != 0)
    Exclaim("Call to WOLK_SrvLogout Failed\r\n" + appservices::WOLK_SrvErrorText());
}

std::string CopyDesDb::ReadIntoFile() {
  // The read is written to a TableStructure File of this run's own beside
  // the chosen one ("<name>.<random>.IMP"), which takes the chosen name only
  // once the whole read succeeded: a failed or empty read leaves the
  // earlier file as it was, and of two reads into one name at once the
  // last to finish wins, each with a whole file.
  const std::string base = design::gVsStructFilePath;
  const std::string target = base + ".IMP";
  platform::StagedFile own;
  if (!own.CreateBeside(base, 0666, ".IMP")) {
    Exclaim("Failed to open file '" + target + "' as a TableStructure File.");
    return "N";
  }
  const std::string staged = own.temp_path();
  design::gVsStructFilePath = staged.substr(0, staged.size() - 4);
  const std::string result = [&] {
    design::gViRowsPerPage = 15;
    design::SetStatusBarInfo("Getting table and column info from the database...");
    design::TextArray tables;
    if (design::ODBC_listTables(tables) != 0) return "N";
    design::SetStatusBarInfo("Creating TableStructure File...");
    if (design::ODBC_createTableStructureFile(tables, "") != 0) return "N";
    design::SetStatusBarInfo("Storing data into TableStructure File...");
    if (design::ODBC_loadTableStructureFile("DATA_TO_FILE") != 0) return "N";
    // A database whose tables are none of the listed owner's writes no
    // table: that is no copy.
    if (!HoldsATable(staged)) {
      Exclaim("No tables were found in the chosen database: nothing was written to the TableStructure File.");
      return "N";
    }
    return "Y";
  }();
  design::gVsStructFilePath = base;
  if (result != "Y") {
    // `own` goes, with what the read wrote under its name, and so does the
    // work file a failed store of the rows keeps beside it.
    std::error_code ignored;
    std::filesystem::remove(staged.substr(0, staged.size() - 4) + ".TMP", ignored);
    return result;
  }
  // The writers above put their finished files in place of the empty one
  // made here; the name now holds the whole read.
  if (!own.Commit(target)) {
    const int e = errno;
    Exclaim("Error during rename of file " + staged + " to file " + target + ". Error  " + std::to_string(e) + ", " +
            std::strerror(e) + ".");
    return "N";
  }
  return "Y";
}

std::string CopyDesDb::StoreFromFile() {
  return design::ODBC_loadTableStructureFile("DATA_TO_DBASE") == 0 ? "Y" : "N";
}

}  // namespace dbobjects
