// The program dresko: its application object with the options of the
// environment, and the start-up that its headless run (--script) and its
// run in windows (--gui) share.
//
// PRAVIK_KRL_REXEC_PORT names the port of the remote-execution service
// (512 when unset).
#pragma once

#include <memory>

#include "platform/appframe/headless.h"
#include "tools/codelib/app.h"

namespace codelib {

class DreskoProgram {
 public:
  DreskoProgram();
  DreskoProgram(const DreskoProgram&) = delete;
  DreskoProgram& operator=(const DreskoProgram&) = delete;
  appframe::HeadlessProgram& program() { return program_; }
  CLibraryClientApp& app() { return *app_; }

 private:
  std::unique_ptr<CLibraryClientApp> app_;
  appframe::HeadlessProgram program_;
};

}  // namespace codelib
