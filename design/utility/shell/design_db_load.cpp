#include "design/utility/shell/design_db_load.h"

#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/structure_file.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace utility {

namespace {

// Answers the loader's questions while a batch load runs, and remembers the
// first one: a question means something failed. Yes to "interrupt the
// update?" stops at a table that cannot be created; Yes to "ignore all
// failure messages?" goes on with the next table. The user agent that was
// there before is put back afterwards.
class BatchAnswers : public platform::forms::UserAgent {
 public:
  BatchAnswers() : previous_(platform::forms::CurrentUserAgent()) { platform::forms::SetUserAgent(this); }
  ~BatchAnswers() override { platform::forms::SetUserAgent(previous_); }
  BatchAnswers(const BatchAnswers&) = delete;
  BatchAnswers& operator=(const BatchAnswers&) = delete;

  int AnswerBox(const platform::forms::BoxRecord& box) override {
    if (first_.empty()) first_ = box.prompt;
    return (box.buttons & 7) == platform::forms::vbYesNo ? platform::forms::vbYes : platform::forms::vbOK;
  }
  std::optional<std::string> AnswerInput(std::string_view prompt, std::string_view, std::string_view) override {
    if (first_.empty()) first_ = std::string(prompt);
    return std::nullopt;
  }
  bool AnswerFileDialog(platform::forms::FileDialogRequest&) override { return false; }
  bool AnswerColorDialog(platform::forms::ColorDialogRequest&) override { return false; }
  platform::forms::MenuItem* AnswerPopup(platform::forms::MenuItem&) override { return nullptr; }
  void Idle(std::string_view what) override {
    throw platform::forms::ScriptFailure("a batch load waits for nothing: " + std::string(what));
  }
  const std::string& first() const { return first_; }

 private:
  platform::forms::UserAgent* previous_;
  std::string first_;
};

// Signs in to `data_source` and loads the file "DATA_TO_DBASE": the
// loader's result, or 1 with `why` set when the sign-in failed.
int LoadInto(const std::filesystem::path& structure_without_ext, const std::string& data_source,
             const std::string& user, const std::string& password, std::string& why) {
  design::ConnectionRecord record;
  std::string login_user = user, login_password = password;
  if (design::ODBC_connect(record, data_source, login_user, login_password) != 0) {
    design::ODBC_describeError(design::StatementDescriptor{});
    why = "Can not connect to " + data_source + ": " + design::ODBC_getErrorText();
    return 1;
  }
  design::gVsStructFilePath = structure_without_ext.string();
  const int rc = design::ODBC_loadTableStructureFile("DATA_TO_DBASE");
  design::ODBC_disconnect(record);
  return rc;
}

std::string LoadFailed(const std::filesystem::path& structure_without_ext, const std::string& first_question) {
  return "Loading " + structure_without_ext.string() + ".IMP failed" +
         (first_question.empty() ? std::string() : ": " + first_question);
}

}  // namespace

std::string LoadDesignDatabase(const std::filesystem::path& structure_without_ext,
                               const std::string& data_source, const std::string& user,
                               const std::string& password) {
  BatchAnswers answers;
  std::string why;
  const int rc = LoadInto(structure_without_ext, data_source, user, password, why);
  if (!why.empty()) return why;
  if (rc != 0 || !answers.first().empty()) return LoadFailed(structure_without_ext, answers.first());
  return "";
}

std::string LoadNewDatasetDatabase(const std::filesystem::path& structure_without_ext,
                                   const std::string& data_source, const std::string& user,
                                   const std::string& password) {
  std::string why;
  const int rc = LoadInto(structure_without_ext, data_source, user, password, why);
  if (!why.empty()) return why;
  if (rc == -1) return "Error during insert of data into the chosen database.";
  if (rc != 0) return LoadFailed(structure_without_ext, "");
  return "";
}

}  // namespace utility
