// The printer: every page operation is recorded in order, and the pages can
// be written to a text file (each Print placed on a character grid by its
// position; pages separated by form feeds).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/types.h"

namespace platform::forms {

struct PrinterOp {
  enum Kind { Print, Line, NewPage, EndDoc } kind;
  int page = 1;
  Twips x = 0, y = 0, x2 = 0, y2 = 0;
  std::string text;
};

class PrinterObject {
 public:
  // A letter page with its margins, in twips.
  Twips Width = 12240, Height = 15840;
  int ScaleMode = 1;  // twips
  Twips CurrentX = 0, CurrentY = 0;
  int DrawWidth = 1;
  class Font Font{"Courier New", 10};
  std::string DeviceName = "Text Printer";

  Twips ScaleWidth() const { return Width; }
  Twips ScaleHeight() const { return Height; }
  Twips TextWidth(std::string_view text) const { return FixedTextWidth(Font, text); }
  Twips TextHeight(std::string_view text) const { return FixedTextHeight(Font, text); }
  // Prints at (CurrentX, CurrentY); with `newline` CurrentX goes back to 0
  // and CurrentY one line down, else CurrentX moves past the text.
  void Print(std::string_view text, bool newline = true);
  void Line(Twips x1, Twips y1, Twips x2, Twips y2);
  void NewPage();
  // Ends the document: the recorded document is complete.
  void EndDoc();
  int Page() const { return page_; }

  const std::vector<PrinterOp>& ops() const { return ops_; }
  // The finished documents' operations and the current one, as text pages.
  std::string PagesAsText() const;
  void WriteText(const std::filesystem::path& file) const;

 private:
  std::vector<PrinterOp> ops_;
  int page_ = 1;
};
PrinterObject& Printer();

}  // namespace platform::forms
