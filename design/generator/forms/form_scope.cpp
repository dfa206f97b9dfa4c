#include "design/generator/forms/form_scope.h"

#include "design/common/text_services.h"
#include "design/generator/engine/insert_dispatch.h"
#include "design/generator/engine/text_utils.h"

namespace generator::forms {

namespace {
const std::string kEmpty;
}

const std::string& FormScope::Col(int link, int column) const {
  if (link < 1 || link > d.ColDefIndex.Count()) return kEmpty;
  return d.ColDefIndex[link][static_cast<std::size_t>(column)];
}

const std::string& FormScope::Row(int field, int column) const {
  const int row = Field(field).screen_row_link;
  if (row < 1 || row > d.FldPanIndex.Count()) return kEmpty;
  return d.FldPanIndex[row][static_cast<std::size_t>(column)];
}

void FormScope::Trace(std::string_view line) const {
  trace += "\r\n";
  trace += line;
}

reader::ScreenField& FormScope::Field(int field) const {
  if (field < 1 || field > d.ScreenFieldIndex.Count()) throw GenRuntimeError(9, "Subscript out of range");
  return d.ScreenFieldIndex[field];
}

std::string Str(long long n) { return emit::StrNumber(n); }

std::string Replace(std::string_view text, std::string_view word, std::string_view by) {
  return design::WOLK_ReplaceSymbol(text, word, by);
}

std::string FillBlocks(const std::string& text, const std::vector<std::pair<std::string, std::string>>& end_and_text) {
  std::vector<BlockFill> blocks;
  for (const auto& [end, block] : end_and_text) blocks.push_back({end, block});
  return FillBlockList(text, blocks);
}

std::string FillBlockList(const std::string& text, const std::vector<BlockFill>& blocks) {
  MarkerPieceList pieces;
  for (const BlockFill& b : blocks) pieces.push_back({b.end, {}});
  std::string rest;
  SplitTextAtMarkers(text, pieces, rest);
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (blocks[i].kind == BlockFill::LeftOut) continue;
    out += pieces[i].piece;
    if (blocks[i].kind == BlockFill::Fill) out += blocks[i].text + "\r\n";
  }
  return out + rest;
}

std::string Quote(std::string_view text) { return emitters::Quoted(text); }

int Int16(std::string_view text) { return emit::InputOrder(text); }

long Int32(std::string_view text) {
  const std::string t = reader::TrimText(text);
  std::size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
  if (i == t.size()) throw GenRuntimeError(13, "Type mismatch");
  long long value = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') throw GenRuntimeError(13, "Type mismatch");
    value = value * 10 + (t[i] - '0');
    if (value > 2147483648LL) throw GenRuntimeError(6, "Overflow");
  }
  if (t[0] == '-') value = -value;
  if (value > 2147483647LL) throw GenRuntimeError(6, "Overflow");
  return static_cast<long>(value);
}

}  // namespace generator::forms
