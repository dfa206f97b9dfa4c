// Everything the template engine works with during a run: the settings and
// job values that the driver fills, the prepared lists, the template pieces,
// the insert handlers and the design values it reads.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "design/generator/driver/job.h"
#include "design/generator/driver/settings.h"
#include "design/generator/engine/edit_lists.h"
#include "design/generator/engine/insert_dispatch.h"
#include "design/generator/engine/template_sections.h"

namespace generator {

// The design values of the running job that the engine reads or marks. The
// design reader's indexes stand behind it; rows are numbered from 1.
class DesignAccess {
 public:
  virtual ~DesignAccess() = default;
  // A screen field's control name, and the rows of the list-of-values index
  // that belong to the field's list, in index order.
  virtual std::string FieldControlName(int field_row) const = 0;
  virtual std::vector<int> FieldLovRows(int field_row) const = 0;
  // The module's modal flag: "Y" for a modal select module (find form).
  virtual std::string ModalFlag() const = 0;
  // Extended-form flag 1 to 8: "N", "Y" or "I".
  virtual std::string ExtFormFlag(int n) const = 0;
  // Related tables and child tables of the module.
  virtual int RelTabCount() const = 0;
  virtual std::string RelTabSavedFlag(int row) const = 0;
  virtual std::string RelTabSaveMode(int row) const = 0;
  virtual void SetRelTabSaveMode(int row, const std::string& mode) = 0;
  virtual std::string RelTabSaveModeBackup(int row) const = 0;
  virtual void SetRelTabSaveModeBackup(int row, const std::string& mode) = 0;
  virtual int ChildTabCount() const = 0;
  virtual std::string ChildTabNewFlag(int row) const = 0;
  virtual void SetChildTabNewFlag(int row, const std::string& flag) = 0;
  // The message for a design text that a form description cannot hold (read
  // again once the extended forms' panels are read); empty when all can.
  virtual std::string FormTextFault() const { return ""; }
  // The message for a design table that a read of the design database could
  // not run since the module's design was read; empty when all ran.
  virtual std::string ReadFault() const { return ""; }
};

// Puts a finished temporary file in place of the final file in one step;
// false when it cannot.
using ReplaceFileFn = std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to)>;

// The rename of the file system.
bool ReplaceFileByRename(const std::filesystem::path& from, const std::filesystem::path& to);

// The option-button line editors of the form emitters.
struct OptionLineEditors {
  std::function<std::string(const std::string& line, int lov_row)> EditOptCaption;
  std::function<std::string(const std::string& line, int lov_row)> EditOptTag;
  std::function<std::string(const std::string& line, int index)> EditOptIndex;
};

struct GeneratorContext {
  // The run's settings and the running job, as the driver keeps them.
  GenerationSettings settings;
  JobContext job;
  EditListStore lists;
  TemplateSections pieces;
  InsertHandlerTable handlers;
  OptionLineEditors option_editors;
  DesignAccess* design = nullptr;
  // Trace of the emitters of the running handler call.
  std::string EmitTrace;
  // Templates scanned once per run: scan name -> the mode it ran in ("NEW"
  // also wrote the working copy). Kept for the whole run.
  std::map<std::string, std::string> scan_marks;
  // How the edit engine puts a new file in place of the final file.
  ReplaceFileFn replace_file = ReplaceFileByRename;
  // Lets pending window events run (once per line or step); may be empty.
  std::function<void()> pump_events;

  bool ModalJob() const { return design != nullptr && design->ModalFlag() == "Y"; }
  void PumpEvents() const {
    if (pump_events) pump_events();
  }
};

}  // namespace generator
