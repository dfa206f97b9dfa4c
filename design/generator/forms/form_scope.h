// What the form and field emitters of a master-table client share: the
// design of the running job (whose control names they may fill in), the
// trace, the template pieces of the scans, the run-wide layout switches, and
// small helpers for lines and placeholders.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "design/generator/emitters/emit_scope.h"
#include "design/generator/emitters/emit_support.h"
#include "design/generator/engine/template_sections.h"
#include "design/generator/reader/design_indexes.h"

namespace generator::forms {

// State that lives for the whole run of the generator: the alternation
// switches of the position editors (flipped at every Left or Top of a
// position above 99999) and the parameter count of the last save block 5.
struct FormRunState {
  bool TopAlternationSwitch = true;
  bool LeftAlternationSwitch = true;
  int SaveBlock5Count = 0;
};

struct FormScope {
  reader::DesignIndexes& d;
  std::string& trace;
  const TemplateSections& pieces;
  FormRunState& run;
  // Lets pending window events run; may be empty.
  std::function<void()> pump;

  bool Vb432() const { return d.settings.TemplateVersion == "VB432" || d.settings.TemplateVersion == "VB5"; }
  bool SelectModule() const { return d.job.JobKind == "S_TAB"; }
  const std::string& Short() const { return d.job.ModulePrefix; }
  // The placeholder of the short name in the pieces of the module's form
  // template: the master-table form's, the select list window's or the
  // modal find window's.
  const char* ShortWord() const {
    if (!SelectModule()) return "Z_MTAB_A80_Z";
    return d.job.gVsModalFlag == "Y" ? "Z_STABFI_A80_Z" : "Z_STAB_A80_Z";
  }
  const std::string& BaseTable() const { return d.job.gVsMainTable; }
  // Column definition `link`; a link outside the index reads empty texts.
  const std::string& Col(int link, int column) const;
  // The field's screen row value; empty when the field has none.
  const std::string& Row(int field, int column) const;
  // Appends CR LF and `line` to the trace; Restart makes `line` the whole
  // trace.
  void Trace(std::string_view line) const;
  void Restart(std::string_view line) const { trace = std::string(line); }
  void Pump() const {
    if (pump) pump();
  }
  emitters::Emit Emit() const { return emitters::Emit{d, trace}; }
  emit::EmitScope Scope() const { return emit::EmitScope{d, Vb432() ? "VB432" : d.settings.TemplateVersion, trace}; }
  // Row `field` of ScreenFieldIndex; the generator's run-time error 9 for a
  // row that does not exist.
  reader::ScreenField& Field(int field) const;
};

// A number as the trace and Str$ write it (one blank before a number that
// is not negative).
std::string Str(long long n);
// Every occurrence of `word`, without regard to case, replaced.
std::string Replace(std::string_view text, std::string_view word, std::string_view by);
// The lines strictly between the marker lines removed, then the text cut in
// front of the end markers in order and each block's text with CR LF put
// there: piece 1, text 1, CR LF, piece 2, ..., rest.
std::string FillBlocks(const std::string& text, const std::vector<std::pair<std::string, std::string>>& end_and_text);
// One block of the cut: filled (its piece, its text, CR LF), kept bare (its
// piece alone) or left out (neither its piece nor a text).
struct BlockFill {
  enum Kind { Fill, Bare, LeftOut };
  std::string end;
  std::string text;
  Kind kind = Fill;
};
std::string FillBlockList(const std::string& text, const std::vector<BlockFill>& blocks);
// The quoted Basic string literal of a design text (a double quote inside is
// doubled, so the text cannot end the literal early).
std::string Quote(std::string_view text);

// A whole number of 16 bits from a design text, as the generator reads one;
// anything else raises its run-time error (13 "Type mismatch", 6 "Overflow").
int Int16(std::string_view text);
// The same for 32 bits.
long Int32(std::string_view text);

}  // namespace generator::forms
