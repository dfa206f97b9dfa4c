// A demo folder laid out as `make demo` lays it out (scripts/demo.sh
// --layout, with this build tree's programs), and what the designer's walk
// (walk.script) leaves in it, whether a script or a person at the windows
// walked it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/testing.h"

namespace builder_app::testing {

std::filesystem::path SourceDir();
std::string ReadText(const std::filesystem::path& p);

// Lays out `tmp`/demo and points this process at it as the demo's own files
// do: its Windows directory and ODBC files; a runtime folder of its own and
// the launch record in `tmp`. Fails the test when the layout fails.
class DemoFolder {
 public:
  explicit DemoFolder(const std::filesystem::path& tmp);
  // False (the test failed) when the layout failed.
  bool ok() const { return ok_; }
  std::filesystem::path Dir(const char* d) const { return demo / "KIVROD" / d; }
  // The launch record's lines of programs started.
  std::vector<std::string> Started() const;
  std::string Launches() const { return ReadText(launches_); }

  std::filesystem::path demo;

 private:
  bool ok_ = false;
  std::filesystem::path launches_;
  std::vector<std::unique_ptr<platform::testing::ScopedEnv>> env_;
};

bool AnyHolds(const std::vector<std::string>& lines, const std::string& text);

// One text column of each row a query on a SQLite file gives.
std::vector<std::string> Query(const std::filesystem::path& database, const std::string& sql);

// What the walk made: the dictionary objects in the design database, the
// module WALKMOD an item of the project's application menu, the demo's
// generator started and the files it wrote whole, every date today's, and
// the popup menus of the generation and details trees shown (`journal`).
void ExpectTheWalksWork(const DemoFolder& folder, const std::string& journal);

}  // namespace builder_app::testing
