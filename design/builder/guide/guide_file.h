// The Guide Me text file GUIDE_ME.TXT of the dataset information directory:
// one record per guide id, each line classified by the key it begins with
// (compared without regard to case):
//   #|#GUIDE_ID=<id>        starts a record (and ends the one being read)
//   #|#TITLE=<text>         the title (a later line replaces an earlier one)
//   #|#QUESTION<n>=<text>   question n, 1..10 (a later line replaces)
//   #|#ANSWER<n>=<text>     adds a line to answer n, 1..10; the value
//                           "VBCRLF" adds an empty line break
// A key line with nothing after the "=" is ignored; every other line too.
#pragma once

#include <array>
#include <istream>
#include <string>

namespace guide {

inline constexpr int kGuideQuestions = 10;

struct GuideRecord {
  bool found = false;
  std::string title;
  std::array<std::string, kGuideQuestions> questions;
  std::array<std::string, kGuideQuestions> answers;
};

// Reads `in` up to the first record whose id line begins with "#|#GUIDE_ID="
// followed by `guide_id` (both without regard to case; anything after the id
// is not checked) and takes that record's lines until the next id line or
// the end. Line ends CR LF or LF. Nothing from the file is trusted as a
// length: a line is taken as it is read.
GuideRecord ReadGuideRecordFrom(std::istream& in, const std::string& guide_id);

}  // namespace guide
