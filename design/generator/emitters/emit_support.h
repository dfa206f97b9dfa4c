// What every client code emitter shares: the design it reads with the trace
// it appends to, the joining of generated lines, the chunked writing of long
// texts into the open output file, and the Basic string literal of a design
// text.
#pragma once

#include <string>
#include <string_view>

#include "design/generator/emitters/emit_scope.h"
#include "design/generator/engine/output_file.h"
#include "design/generator/reader/design_indexes.h"

namespace generator::emitters {

// The design of the running job and the emitters' trace (EmitTrace). The
// emitters read the generation state from the indexes' job values and run
// settings: the module prefix, the main table, the template version, the
// building block, the modal flag and the date direction.
struct Emit {
  const reader::DesignIndexes& d;
  std::string& trace;

  const std::string& prefix() const { return d.job.ModulePrefix; }
  const std::string& main_table() const { return d.job.gVsMainTable; }
  const std::string& version() const { return d.settings.TemplateVersion; }
  bool vb432() const { return version() == "VB432"; }
  const std::string& building_block() const { return d.job.JobKind; }

  // Appends CR LF and the text to the trace.
  void Trace(std::string_view text) const;
  // Appends CR LF, the name and ", <label> '<value>'".
  void Trace(std::string_view name, std::string_view label, std::string_view value) const;

  // A value of the column definition at `link`; empty for link 0 or a link
  // beyond the index.
  const std::string& ColDef(int link, int column) const;

  // The same design and trace as the scope of the statement emitters.
  operator emit::EmitScope() const { return emit::EmitScope{d, vb432() || version() == "VB5" ? "VB432" : version(), trace}; }
};

// A form or parameter number as the trace writes it: one blank before a
// number that is not negative.
std::string TraceNumber(long long n);

// Lines joined by CR LF, without a line end after the last.
class Lines {
 public:
  void Add(std::string_view line);
  // Adds a line with a line break before it, also when it is the first.
  void AddAfterBreak(std::string_view line);
  const std::string& text() const { return text_; }
  std::string Take();

 private:
  std::string text_;
  bool started_ = false;
};

// The chunked writing of the emitters whose text grows with an index: before
// entry 51, 101, 151 ... the text built so far goes to the output file as
// one line, and the entry's lines start the next text.
class ChunkedLines {
 public:
  ChunkedLines(OutputFile& out, std::string& error) : out_(out), error_(error) {}
  // Starts the next entry; false when a chunk could not be written (the
  // error text is then set to "Error during write to file ").
  bool NextEntry();
  Lines& lines() { return lines_; }

 private:
  OutputFile& out_;
  std::string& error_;
  Lines lines_;
  int entries_ = 0;
  int chunks_ = 0;
};

// The call that reads a value of the generated client's record buffers:
// prefix + "c_GetVal(" buffer, table, column, instance index ")".
std::string GetVal(const Emit& e, const std::string& buffer, const std::string& table, const std::string& column,
                   const std::string& index);

}  // namespace generator::emitters

namespace generator::emitters {

// n when `mode` is `word` followed by one digit 1 to 8 ("EXT3" for "EXT"),
// else 0.
int FormDigit(const std::string& mode, std::string_view word);

// A value of ModuleDefIndex row n; empty for a row that does not exist.
const std::string& ModDef(const reader::DesignIndexes& d, int n, int column);

}  // namespace generator::emitters
