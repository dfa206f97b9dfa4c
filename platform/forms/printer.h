// The printer: every page operation is recorded in order, and the pages can
// be written to a text file (each Print placed on a character grid by its
// position; pages separated by form feeds). Where the program prints for a
// person (its windows), EndDoc hands the document, as PostScript, to the
// system's default printer: the print system's `lp` (CUPS), started without
// a shell, with the document on its standard input and a bounded wait.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/types.h"

namespace platform::forms {

// One page operation, in the coordinates the program used; `origin_x`,
// `origin_y` are ScaleLeft and ScaleTop at the time.
struct PrinterOp {
  enum Kind { Print, Line, NewPage, EndDoc } kind;
  int page = 1;
  Twips x = 0, y = 0, x2 = 0, y2 = 0;
  std::string text;
  double font_size = 0;
  int draw_width = 1;
  Twips origin_x = 0, origin_y = 0;
};

class PrinterObject {
 public:
  // A letter page in twips, 300 dots an inch.
  Twips Width = 12240, Height = 15840;
  int ScaleMode = 1;  // twips
  // The coordinates of the page's top left corner: -600 gives a margin of
  // 600 twips on the left.
  Twips ScaleLeft = 0, ScaleTop = 0;
  Twips TwipsPerPixelX = 5, TwipsPerPixelY = 5;
  Twips CurrentX = 0, CurrentY = 0;
  int DrawWidth = 1;
  class Font Font{"Courier New", 10};
  std::string DeviceName = "Text Printer";
  // When not 0, every operation fails with this error (a missing printer
  // is 482), for the error paths of printing code.
  int FailWith = 0;
  // Whether EndDoc hands the document to the system's default printer; a
  // headless run keeps it in ops() only. Without a printer (no `lp`, no
  // default destination, no answer within SpoolLimit) EndDoc fails with
  // error 482, its text saying why.
  bool SystemPrinter = false;
  std::chrono::milliseconds SpoolLimit{30000};

  Twips ScaleWidth() const { return Width; }
  Twips ScaleHeight() const { return Height; }
  Twips TextWidth(std::string_view text) const { return FixedTextWidth(Font, text); }
  Twips TextHeight(std::string_view text) const { return FixedTextHeight(Font, text); }
  // Prints at (CurrentX, CurrentY); with `newline` CurrentX goes back to
  // ScaleLeft and CurrentY one line down, else CurrentX moves past the text.
  void Print(std::string_view text, bool newline = true);
  void Line(Twips x1, Twips y1, Twips x2, Twips y2);
  void NewPage();
  // Ends the document: the recorded document is complete; with
  // SystemPrinter it is printed.
  void EndDoc();
  int Page() const { return page_; }

  const std::vector<PrinterOp>& ops() const { return ops_; }
  // The recorded pages as text: each Print on a grid of 120 by 200 twips
  // (10-point characters) at its place on the page, lines CR LF, pages
  // separated by form feeds; drawn lines are left out.
  std::string PagesAsText() const;
  void WriteText(const std::filesystem::path& file) const;
  // The operations from `first` on (up to the next EndDoc) as a PostScript
  // document: a page of Width by Height, each Print at its place in the
  // font's size (Arial as Helvetica, Courier New as Courier, text in
  // Latin-1), each Line in its DrawWidth of printer pixels.
  std::string AsPostScript(std::size_t first = 0) const;

 private:
  void Check() const;
  std::vector<PrinterOp> ops_;
  int page_ = 1;
  std::size_t document_start_ = 0;
};

// Hands `document` to the system's default printer: `lp` (found in PATH)
// with the document on its standard input, waited for at most `limit`.
// Empty when the print system took it, else why not.
std::string SendToDefaultPrinter(const std::string& document, std::chrono::milliseconds limit);
PrinterObject& Printer();

}  // namespace platform::forms
