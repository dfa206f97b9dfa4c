// The design reader in a generation run: its steps in the driver's job loop
// (reset and module read), its steps in the step sequences (captions of the
// extended forms, linking), and the engine's view of the design indexes.
#pragma once

#include <string>
#include <vector>

#include "design/generator/driver/job_loop.h"
#include "design/generator/engine/context.h"
#include "design/generator/engine/step_sequences.h"
#include "design/generator/reader/design_indexes.h"

namespace generator::reader {

// Sets ResetDesignIndexes and ReadDesignModule of the job loop to work on `d`.
// The module read takes the run's template version, project type and user
// language, and gives the job its module prefix and building block.
void AddDesignReaderSteps(GenerationSteps& steps, DesignIndexes& d);

// Sets the reader's steps of the step sequences to work on `d`.
void AddDesignReaderSequenceSteps(SequenceSteps& steps, DesignIndexes& d);

// The message for the first text of the module that generated code cannot
// hold: a text of a property line of a form description (captions, labels,
// option values) that holds a line break or is longer than such a line can
// hold, a module description too long for its comment line, a text of code
// (messages, help, comment and error texts, program names, constant values)
// too long for its statement; empty when there is none. Everything else is
// written with the target's escape (driver/code_text.h).
std::string FormTextFault(const DesignIndexes& d);

// The design values the template engine reads and marks, over `d`.
class DesignIndexAccess : public DesignAccess {
 public:
  explicit DesignIndexAccess(DesignIndexes& d) : d_(d) {}

  std::string FieldControlName(int field_row) const override;
  std::vector<int> FieldLovRows(int field_row) const override;
  std::string ModalFlag() const override { return d_.job.gVsModalFlag; }
  std::string ExtFormFlag(int n) const override;
  int RelTabCount() const override { return d_.RelTabIndex.Count(); }
  std::string RelTabSavedFlag(int row) const override;
  std::string RelTabSaveMode(int row) const override;
  void SetRelTabSaveMode(int row, const std::string& mode) override;
  std::string RelTabSaveModeBackup(int row) const override;
  void SetRelTabSaveModeBackup(int row, const std::string& mode) override;
  int ChildTabCount() const override { return d_.ChildTabIndex.Count(); }
  std::string ChildTabNewFlag(int row) const override;
  void SetChildTabNewFlag(int row, const std::string& flag) override;
  std::string FormTextFault() const override;
  std::string ReadFault() const override;

 private:
  DesignIndexes& d_;
};

}  // namespace generator::reader
