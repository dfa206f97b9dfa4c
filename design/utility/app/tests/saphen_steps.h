// What the saphen process tests share: the source tree and the steps that
// sign in to the demo dataset KIVROD.
#pragma once

#include <cstdlib>
#include <filesystem>

namespace saphen_testing {

inline std::filesystem::path SourceDir() {
  const char* source = std::getenv("PRAVIK_SOURCE_DIR");
  return std::filesystem::path(source && *source ? source : PRAVIK_SOURCE_DIR);
}

// Opens KIVROD through the sign-in window and answers its warnings.
inline constexpr const char* kSignIn =
    "menu open_item\n"
    "click Signin datasource\n"
    "type KIVROD\n"
    "click Signin Username\n"
    "type admin\n"
    "click Signin icon_ok\n"
    "answer ok\n"  // no help file in the demo folder
    "answer yes Do you want to proceed\n";

}  // namespace saphen_testing
