// Output file kinds and the names of the input, final and temporary file of
// one edit.
#pragma once

#include <string>

#include "design/generator/driver/job.h"
#include "design/generator/driver/settings.h"

namespace generator {

bool IsKnownKind(const std::string& kind);
// BFRM, 1FRM to 8FRM, SBFRM, FBFRM.
bool IsFormKind(const std::string& kind);
// 1 to 8 for the kinds 1FRM to 8FRM, else 0.
int ExtFormNumberOf(const std::string& kind);

// Extensions and letters of the server files by server environment.
struct ServerFileExtensions {
  std::string task_template, ascii_template, conv_template, program_template;
  std::string task_file, ascii_file, conv_file, program_file;
  std::string TpClientTemplateLetter;
};
ServerFileExtensions ServerExtensionsFor(const std::string& server_env);

// The letter that picks one of the two task templates of an environment:
// "T" for the plain environment, "N" for its B variant.
std::string TaskTemplateLetter(const GenerationSettings& settings);

struct EditFilePaths {
  std::string input;
  std::string final_file;
  std::string temporary;
  // The input is a template of the template folders (mode NEW), not a file
  // that the generator wrote (a working copy or the earlier file).
  bool input_is_template = false;
};

// Composes the three names of an edit of `kind` in `mode` (only "NEW" is mode
// NEW). An unknown kind leaves `paths` as passed. Opens no file.
void GetEditFilePaths(const GenerationSettings& settings, const JobContext& job, const std::string& mode,
                      const std::string& kind, EditFilePaths& paths);

}  // namespace generator
