// Start-up and shut-down of the generator: single instance, command line,
// password, request, connect, the job loop, disconnect.
#pragma once

#include <functional>
#include <string>

#include "design/generator/driver/job_loop.h"
#include "design/generator/driver/settings.h"
#include "design/generator/driver/ui.h"

namespace generator {

// The design-database connection as the start-up uses it.
class DesignDatabase {
 public:
  virtual ~DesignDatabase() = default;
  // Connects to settings.DataSource (and settings.DatabaseName) as `user`
  // with `password`; 0 when connected, else the failing call's code. May
  // empty `user` and `password` (prompted login).
  virtual int Connect(const GenerationSettings& settings, std::string& user, std::string& password) = 0;
  // Frees the statements, disconnects and frees the handles; 0 or a code.
  virtual int Disconnect() = 0;
  // Builds the error text of the environment and the connection and returns
  // it.
  virtual std::string ConnectionErrorText() = 0;
};

struct GenSession {
  std::string SessionState = "INACTIVE";
  std::string ErrorText;
};

// 0 when connected, -1 on failure (session.ErrorText then holds the reason).
// The hourglass shows through `ui` meanwhile.
int GenLogin(DesignDatabase& db, GenSession& session, const GenerationSettings& settings, std::string user,
             std::string& password, GeneratorUi& ui);

// 0 when disconnected or no session is active, -1 on failure.
int GenLogout(DesignDatabase& db, GenSession& session, GeneratorUi& ui);

// Process exit statuses of a run.
inline constexpr int kExitDone = 0;            // every job succeeded (each has its log)
inline constexpr int kExitWithMessage = 1;     // a message was shown, or a job failed
inline constexpr int kExitAlreadyRunning = 2;  // another generator runs

struct StartInput {
  std::string CommandLine;  // without the program name
  int PasswordFd = 0;       // standard input
  // Takes the generator's single-instance lock for the rest of the process;
  // false when another generator holds it.
  std::function<bool()> AcquireSingleInstance;
};

// The whole run, from the start to the shut-down; returns the exit status.
int RunGenerator(const StartInput& input, GeneratorUi& ui, DesignDatabase& db, const GenerationSteps& steps);

}  // namespace generator
