#include "platform/forms/printer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "platform/base/text.h"
#include "platform/forms/internal.h"
#include "platform/forms/runtime.h"

namespace platform::forms {

namespace {
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t nl = text.find_first_of("\r\n", start);
    if (nl == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, nl - start));
    start = nl + (text.compare(nl, 2, "\r\n") == 0 ? 2 : 1);
  }
}
Twips CharWidth(const Font& f) { return std::round(f.size * 12); }
Twips LineHeight(const Font& f) { return std::round(f.size * 20); }
}  // namespace

Twips FixedTextWidth(const Font& font, std::string_view text) {
  std::size_t widest = 0;
  for (auto line : Lines(text)) widest = std::max(widest, line.size());
  return CharWidth(font) * static_cast<Twips>(widest);
}

Twips FixedTextHeight(const Font& font, std::string_view text) {
  return LineHeight(font) * static_cast<Twips>(Lines(text).size());
}

PrinterObject& Printer() {
  static PrinterObject printer;
  return printer;
}

void PrinterObject::Check() const {
  if (FailWith) RaiseError(FailWith, DeviceName);
}

void PrinterObject::Print(std::string_view text, bool newline) {
  Check();
  ops_.push_back({PrinterOp::Print, page_, CurrentX, CurrentY, 0, 0, std::string(text), Font.size, DrawWidth,
                  ScaleLeft, ScaleTop});
  GetJournal().Add(JournalKind::Print, "Print " + std::string(text));
  if (newline) {
    CurrentX = ScaleLeft;
    CurrentY += TextHeight(text);
  } else {
    CurrentX += TextWidth(text);
  }
}

void PrinterObject::Line(Twips x1, Twips y1, Twips x2, Twips y2) {
  Check();
  ops_.push_back({PrinterOp::Line, page_, x1, y1, x2, y2, {}, Font.size, DrawWidth, ScaleLeft, ScaleTop});
  CurrentX = x2;
  CurrentY = y2;
}

void PrinterObject::NewPage() {
  Check();
  ops_.push_back({PrinterOp::NewPage, page_, 0, 0, 0, 0, {}, Font.size, DrawWidth, ScaleLeft, ScaleTop});
  GetJournal().Add(JournalKind::Print, "NewPage");
  ++page_;
  CurrentX = ScaleLeft;
  CurrentY = ScaleTop;
}

void PrinterObject::EndDoc() {
  Check();
  ops_.push_back({PrinterOp::EndDoc, page_, 0, 0, 0, 0, {}, Font.size, DrawWidth, ScaleLeft, ScaleTop});
  GetJournal().Add(JournalKind::Print, "EndDoc");
  page_ = 1;
  CurrentX = ScaleLeft;
  CurrentY = ScaleTop;
}

std::string PrinterObject::PagesAsText() const {
  // Page by page: row -> column -> text; lines drawn are left out.
  std::string out;
  std::map<long, std::string> rows;
  bool any = false;
  auto flush = [&](bool form_feed) {
    long last = -1;
    for (auto& [row, text] : rows) {
      for (long r = last + 1; r < row; ++r) out += "\r\n";
      std::string line = text;
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\r\n";
      last = row;
    }
    if (form_feed) out += "\f";
    rows.clear();
  };
  for (const PrinterOp& op : ops_) {
    if (op.kind == PrinterOp::Print) {
      any = true;
      const class Font grid_font{"Courier New", 10};
      long row = std::max(0L, std::lround((op.y - op.origin_y) / LineHeight(grid_font)));
      long col = std::max(0L, std::lround((op.x - op.origin_x) / CharWidth(grid_font)));
      const long col0 = col;
      int n = 0;
      for (auto line : Lines(op.text)) {
        std::string& r = rows[row + n++];
        if (static_cast<long>(r.size()) < col) r.resize(static_cast<std::size_t>(col), ' ');
        r.replace(static_cast<std::size_t>(col), std::min(line.size(), r.size() - static_cast<std::size_t>(col)), line);
        col = col0;
      }
    } else if (op.kind == PrinterOp::NewPage || op.kind == PrinterOp::EndDoc) {
      flush(true);
      any = false;
    }
  }
  if (any) flush(false);
  return out;
}

void PrinterObject::WriteText(const std::filesystem::path& file) const {
  // A new file renamed into place: a link at the name is replaced, never
  // written through.
  if (!platform::WriteFileAtomically(file, PagesAsText())) RaiseError(kErrNoDefaultPrinter, file.string());
}

void ResetPrinterObject() { Printer() = PrinterObject(); }

namespace internal {
void ResetPrinter() { ResetPrinterObject(); }
}  // namespace internal

}  // namespace platform::forms
