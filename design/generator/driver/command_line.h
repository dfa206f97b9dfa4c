// The generator's command line and the password hand-over.
//
// The builder starts the generator with one text of three comma-separated
// fields, "project,,client source folder", and writes the design-database
// password followed by CR LF into the generator's standard input, which it
// then closes. The password never travels on the command line.
#pragma once

#include <string>
#include <string_view>

namespace generator {

struct GenCommandLineFields {
  std::string SecondField;
  std::string ProjectName;
  std::string Directory;
};

// Splits the command line (without the program name): the first two fields
// end at the first and the second comma, the third runs to the end and may
// hold commas; a text without a comma is the project name alone.
GenCommandLineFields ReadGenCommandLine(std::string_view command_line);

// The password: the first line of the input behind `fd`, up to CR LF, LF or
// the end. Empty when the descriptor is closed, is a terminal (nobody handed
// a password over; reading would wait for the user), or gives nothing.
std::string ReadPasswordLine(int fd);

// Overwrites the text's characters before it is emptied, so that a secret does
// not stay in freed memory.
void WipeSecret(std::string& secret);

}  // namespace generator
