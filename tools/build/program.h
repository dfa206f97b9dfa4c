// The program voltane: its application object with the options of the
// environment, and the start-up that its headless run (--script) and its
// run in windows (--gui) share.
//
// PRAVIK_BVT_REXEC_PORT names the port of the remote-execution service
// (512 when unset); PRAVIK_BVT_TIME_LIMIT_MS shortens the wait for the
// server (1,200,000 ms when unset).
#pragma once

#include <memory>

#include "platform/appframe/headless.h"
#include "tools/build/app.h"

namespace voltane {

class VoltaneProgram {
 public:
  VoltaneProgram();
  ~VoltaneProgram();
  VoltaneProgram(const VoltaneProgram&) = delete;
  VoltaneProgram& operator=(const VoltaneProgram&) = delete;
  appframe::HeadlessProgram& program() { return program_; }
  CBuildClientApp& app() { return *app_; }

 private:
  std::unique_ptr<CBuildClientApp> app_;
  std::unique_ptr<CBuildClientApp> names_app_;
  appframe::HeadlessProgram program_;
};

}  // namespace voltane
