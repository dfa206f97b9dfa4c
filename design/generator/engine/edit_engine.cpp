#include "design/generator/engine/edit_engine.h"

#include <algorithm>
#include <filesystem>
#include <new>

#include "design/common/text_services.h"
#include "design/generator/engine/file_kinds.h"
#include "design/generator/engine/text_index.h"
#include "platform/base/files.h"
#include "platform/base/text.h"

namespace generator {

namespace {

using design::FindNoCase;
constexpr std::size_t npos = std::string::npos;
// The largest binary form file copied from the templates.
constexpr std::size_t kMaxBinaryFile = std::size_t{64} << 20;

bool Contains(const std::string& line, const std::string& text) { return FindNoCase(line, text) != npos; }

bool AllSpaces(std::string_view s) {
  for (char c : s)
    if (c != ' ') return false;
  return true;
}

// A line whose first occurrence of `word` has only spaces before it.
bool IsPropertyLine(const std::string& line, const char* word) {
  std::size_t p = FindNoCase(line, word);
  return p != npos && AllSpaces(std::string_view(line).substr(0, p));
}

// The line ends a block when `end_text` occurs and exactly `indent` stands
// before its first occurrence.
bool IsBlockEnd(const std::string& line, const std::string& end_text, const std::string& indent) {
  std::size_t p = FindNoCase(line, end_text);
  return p != npos && line.compare(0, p, indent) == 0 && p == indent.size();
}

void Mark(EditEvent& row) {
  if (row.scope == "ONE") row.state = "DONE";
}

// A number as text, with a leading blank when it is not negative.
std::string NumberText(long n) {
  std::string text = std::to_string(n);
  if (n >= 0) text.insert(text.begin(), ' ');
  return text;
}

// Unwinds the run with a message.
struct Stop {
  std::string message;
};

class EditRun {
 public:
  EditRun(GeneratorContext& ctx, std::string mode, std::string kind)
      : ctx_(ctx), mode_(std::move(mode)), kind_(std::move(kind)) {}

  std::string Run(int form_count, int proc_count, int ph_count, int old_count) {
    try {
      GetEditEventLists(ctx_.lists, kind_, lists_, form_count, proc_count, ph_count, old_count);
      GetEditFilePaths(ctx_.settings, ctx_.job, mode_, kind_, paths_);
      section_ = lists_.section;
      IndexEvents();
      const auto link = paths_.input_is_template ? platform::FinalLink::kFollow : platform::FinalLink::kRefuse;
      if (!in_.Open(paths_.input, link)) return "Can not open " + paths_.input;
      temp_native_ = NativePath(paths_.temporary);
      if (paths_.temporary.empty() || !out_.Create(temp_native_)) {
        in_.Close();
        return "Can not open " + paths_.temporary + " for output";
      }
      have_line_ = NextLine(line_);
      while (true) {
        ctx_.PumpEvents();
        if (!have_line_) break;
        write_flag_ = true;
        if (section_ == "START" || section_ == "FORM")
          FormStep();
        else if (section_ == "PROC")
          CodeStep();
        if (write_flag_) OrdinaryWrite();
        have_line_ = NextLine(line_);
      }
      return Finish();
    } catch (const Stop& s) {
      CloseAll();
      return s.message;
    } catch (const GenRuntimeError& e) {
      CloseAll();
      return UnexpectedErrorMessage(e.number(), e.what(), ctx_.EmitTrace);
    } catch (const std::bad_alloc&) {
      CloseAll();
      return UnexpectedErrorMessage(7, "Out of memory", ctx_.EmitTrace);
    } catch (const std::exception& e) {
      CloseAll();
      return UnexpectedErrorMessage(51, e.what(), ctx_.EmitTrace);
    }
  }

 private:
  // A run that stops leaves its temporary file with the lines written so far,
  // also when a write of it failed; the final file stays as it was.
  void CloseAll() {
    in_.Close();
    out_.CloseAsWritten();
  }

  std::string Finish() {
    std::filesystem::path earlier = in_.path();
    in_.Close();
    // The lines still buffered are the run's last writes: when they fail
    // here, the run stops as at any failed write, with the temporary file
    // holding what was written and the final file as it was.
    const bool placed = out_.CloseAsWritten();
    if (!placed || !out_.ok()) return "Error during write to file " + paths_.temporary;
    // The new file replaces the final file in one rename, so a failure keeps
    // the earlier file whole.
    std::filesystem::path final_native = NativePath(paths_.final_file);
    std::error_code ec;
    bool replaced = ctx_.replace_file ? ctx_.replace_file(temp_native_, final_native)
                                      : ReplaceFileByRename(temp_native_, final_native);
    if (!replaced) return "Can not rename '" + paths_.temporary + "' to '" + paths_.final_file + "'";
    if (mode_ != "NEW" && !earlier.empty() && earlier != final_native) {
      // The earlier file was found under another letter case: it is replaced.
      std::filesystem::remove(earlier, ec);
    }
    if (ctx_.settings.TemplateVersion == "VB432" && mode_ == "NEW") {
      std::string source;
      if (kind_ == "BFRM")
        source = "MTABVB_B.FRX";
      else if (kind_ == "SBFRM")
        source = "STABVB_B.FRX";
      else if (kind_ == "FBFRM")
        source = "STABFI_B.FRX";
      if (!source.empty()) {
        std::string from = ctx_.settings.TemplateFolder + source;
        std::string to = ctx_.settings.ClientSourceDir + ctx_.job.ModulePrefix + "B.FRX";
        // Copied through a file of its own beside the target: a file or
        // link under the target's name is replaced, never written through.
        std::filesystem::path from_native = ExistingFile(from);
        std::string bytes;
        platform::StagedFile copy;
        platform::StagedFile::RemoveLeftovers(NativePath(to).string());
        bool copied = !from_native.empty() &&
                      platform::ReadRegularFile(from_native, kMaxBinaryFile, &bytes) == platform::ReadFileStatus::kOk &&
                      copy.CreateBeside(NativePath(to).string()) && copy.Write(bytes) &&
                      copy.Commit(NativePath(to).string());
        if (!copied) return "Can not copy '" + from + "' to '" + to + "'";
      }
    }
    return {};
  }

  // --- output -------------------------------------------------------------

  void CheckWrite() {
    if (!out_.ok()) throw Stop{"Error during write to file " + paths_.temporary};
  }
  void WriteAsRead(const std::string& line) {
    out_.WriteLine(line);
    CheckWrite();
  }
  void OrdinaryWrite() {
    const PlaceholderRows& rows = mode_ == "NEW" ? lists_.placeholders : lists_.old_placeholders;
    std::string text = line_;
    for (const auto& row : rows) design::WOLK_ReplaceSymbol(text, text, row.word, row.value);
    WriteAsRead(text);
  }
  // The next input line; a file with bare line feeds stops the run.
  bool NextLine(std::string& line) {
    if (in_.Next(line)) return true;
    if (in_.BadLineEnd()) throw Stop{in_.BadLineEndMessage()};
    return false;
  }
  bool ReadBlockLine(std::string& line) { return NextLine(line); }

  // Calls the kind's handler when the engine sends it `command`; the new line
  // of a line edit comes back in `new_line`, which starts as `current`.
  void CallHandler(const std::string& command, const std::string& p1, const std::string& p2, const std::string& second,
                   const std::string& current, std::string* new_line = nullptr) {
    if (!KindAnswers(kind_, command)) return;
    const std::string name = HandlerNameFor(kind_);
    auto it = ctx_.handlers.find(name);
    // A handler that this generator does not have would leave its text out
    // of the file: the edit stops instead.
    if (it == ctx_.handlers.end() || !it->second) throw Stop{MissingHandlerMessage(name)};
    std::string result = current;
    std::string error;
    it->second(lists_.ext_form_number, command, p1, p2, second, out_, current, result, paths_.temporary, error);
    if (!error.empty()) throw Stop{error};
    if (new_line != nullptr) *new_line = result;
  }

  // --- code part ------------------------------------------------------------

  void CodeStep() {
    std::size_t pos = npos;
    bool object_list_end = false;
    if (ctx_.settings.TemplateVersion != "VBS20") {
      static const char* const heads[] = {"Private Sub ",     "Private Function ", "Public Sub ",
                                          "Public Function ", "Public Property ",  "Sub ",
                                          "Function "};
      for (const char* h : heads) {
        pos = FindNoCase(line_, h);
        if (pos != npos) break;
      }
    } else {
      pos = FindNoCase(line_, "<!-- End PRAVIK Control Event Procedures -->");
      if (pos == npos) {
        pos = FindNoCase(line_, "</DIV>");
        if (pos != npos) object_list_end = true;
      }
    }
    if (pos == 0) {
      if (!procs_inserted_ && !object_list_end) {
        procs_inserted_ = true;
        CallHandler("INSERT_PROC", "", "", "", line_);
      }
      if (object_list_end && kind_ == "LALX") CallHandler("INSERT_OBJECTS", "", "", "", line_);
      TryProcEvents();
      return;
    }
    if (pos != npos) return;  // a head after other text: written untested
    static const char* const markers[] = {"(* _Z",   "<OBJECT ID=", "<!-- SubBegin",
                                          "(* _..Z", "</OBJECT>",   "<!-- SubEnd"};
    bool tried = FindNoCase(line_, "Function ") == 0;
    for (const char* m : markers) tried = tried || Contains(line_, m);
    if (tried) TryProcEvents();
  }

  void DropUntil(const EditEvent& row, std::string& end_line) {
    while (true) {
      if (!ReadBlockLine(end_line)) throw Stop{"Can not find end marker '" + row.second + "' in file " + paths_.input};
      if (Contains(end_line, row.second)) return;
    }
  }

  // The rows of the code part and of the form description that a line can
  // match are found through their texts, so that a line is not compared with
  // every row: a code row needs its first text in the line, a form row its
  // control name (or, for a caption row, its first text). The rows found are
  // then tried in their order as before.
  void IndexEvents() {
    for (std::size_t i = 0; i < lists_.proc_events.size(); ++i) {
      const std::string& first = lists_.proc_events[i].first;
      if (first.empty())
        proc_always_.push_back(i);
      else
        proc_index_.Add(first, i);
    }
    proc_index_.Build();
    for (std::size_t i = 0; i < lists_.form_events.size(); ++i) {
      const EditEvent& row = lists_.form_events[i];
      const std::string& key = platform::ToLowerAscii(row.first) == "caption" ? row.first : row.param1;
      if (key.empty() && row.first.empty())
        form_always_.push_back(i);
      else if (!key.empty())
        form_index_.Add(key, i);
    }
    form_index_.Build();
  }
  // The rows after `after` (all for npos) whose texts occur in `line`.
  static std::vector<std::size_t> Candidates(const TextIndex& index, const std::vector<std::size_t>& always,
                                             const std::string& line, std::size_t after = npos) {
    std::vector<std::size_t> rows = index.Find(line);
    if (!always.empty()) {
      rows.insert(rows.end(), always.begin(), always.end());
      std::sort(rows.begin(), rows.end());
    }
    if (after != npos) rows.erase(rows.begin(), std::upper_bound(rows.begin(), rows.end(), after));
    return rows;
  }

  void TryProcEvents() {
    auto& rows = lists_.proc_events;
    std::vector<std::size_t> candidates = Candidates(proc_index_, proc_always_, line_);
    for (std::size_t c = 0; c < candidates.size(); ++c) {
      const std::size_t i = candidates[c];
      EditEvent& row = rows[i];
      if (row.state != "OPEN" || !Contains(line_, row.first)) continue;
      const std::string& cmd = row.command;
      if (cmd == "INSERT_BEFORE") {
        Mark(row);
        CallHandler(cmd, row.param1, row.param2, row.second, line_);
        return;
      }
      if (cmd == "INSERT_AFTER") {
        Mark(row);
        write_flag_ = false;
        WriteAsRead(line_);
        CallHandler(cmd, row.param1, row.param2, row.second, line_);
        return;
      }
      if (cmd == "REPLACE_LINE") {
        write_flag_ = false;
        Mark(row);
        CallHandler(cmd, row.param1, "", "", line_);
        return;
      }
      if (cmd == "DELETE_BETWEEN") {
        WriteAsRead(line_);
        std::string end_line;
        DropUntil(row, end_line);
        Mark(row);
        line_ = end_line;
        // The end line is tried against the rows after this one.
        candidates = Candidates(proc_index_, proc_always_, line_, i);
        c = npos;  // the loop's increment makes it 0
        continue;
      }
      if (cmd == "DELETE_INCLUDE") {
        write_flag_ = false;
        std::string end_line;
        DropUntil(row, end_line);
        Mark(row);
        return;
      }
      if (cmd == "NEW_CHK_CHILD" || cmd == "NEW_GETREL_LEVEL1" || cmd == "NEW_SAVEREL") {
        Mark(row);
        write_flag_ = false;
        WriteAsRead(line_);
        CallHandler(cmd, "", "", "", line_);
        return;
      }
      if (cmd == "NEW_GETREL_LEVEL2") {
        Mark(row);
        CallHandler(cmd, "", "", "", line_);
        return;
      }
      // Unknown command: the next rows are tried.
    }
  }

  // --- form description -----------------------------------------------------

  EditEvent* FormRow(int n) {
    if (n < 1 || static_cast<std::size_t>(n) > lists_.form_events.size()) return nullptr;
    return &lists_.form_events[static_cast<std::size_t>(n) - 1];
  }

  void FormStep() {
    if (section_ == "START") {
      std::size_t p = FindNoCase(line_, "Begin");
      if (p != npos) {
        section_ = "FORM";
        form_indent_ = line_.substr(0, p);
      }
      return;
    }
    if (IsBlockEnd(line_, "End", form_indent_)) {
      section_ = "PROC";
      return;
    }
    if (!frame_.empty() && FrameEnd()) return;
    auto& rows = lists_.form_events;
    for (const std::size_t i : Candidates(form_index_, form_always_, line_)) {
      EditEvent& row = rows[i];
      if (row.state != "OPEN") continue;
      std::size_t p = FindNoCase(line_, row.first);
      if (p == npos || !AllSpaces(std::string_view(line_).substr(0, p))) continue;
      std::size_t tested = p, length = row.first.size();
      std::string control_indent;
      if (platform::ToLowerAscii(row.first) != "caption") {
        control_indent = line_.substr(0, p);
        std::size_t q = row.param1.empty() ? npos : FindNoCase(line_, row.param1);
        if (q == npos) continue;
        tested = q;
        length = row.param1.size();
      }
      if (tested == 0 || line_[tested - 1] != ' ') continue;
      if (tested + length < line_.size() && line_[tested + length] != ' ') continue;
      if (FormCommand(row, control_indent)) return;
    }
  }

  // Closes the open frame at its end line and inserts the frame's fields.
  bool FrameEnd() {
    int row_no = 1;
    if (ctx_.job.JobKind != "S_TAB") {
      if (frame_ == "ATTR")
        row_no = 2;
      else if (frame_.rfind("EXT", 0) == 0)
        row_no = frame_[3] - '0' + 3;
    }
    EditEvent* end_row = FormRow(row_no);
    if (end_row == nullptr || !IsBlockEnd(line_, end_row->second, frame_indent_)) return false;
    // The row marked is the frame's own, also where a select-table job took
    // the end text from row 1.
    auto mark = [this](int n) {
      if (EditEvent* row = FormRow(n)) row->state = "DONE";
    };
    if (frame_ == "KEY") {
      mark(1);
      if (kind_ == "BFRM") CallHandler("INSERT_KFIELD", "", "", "", line_);
    } else if (frame_ == "ATTR") {
      mark(2);
      CallHandler("INSERT_AFIELD", "", "", "", line_);
    } else if (frame_ == "SELECT") {
      mark(1);
      CallHandler("INSERT_SFIELD", "", "", "", line_);
    } else if (ctx_.settings.TemplateVersion == "VB432") {
      mark(frame_[3] - '0' + 3);
      if (kind_ == "BFRM") CallHandler("INSERT_E" + frame_.substr(3) + "FIELD", "", "", "", line_);
    }
    frame_.clear();
    return true;
  }

  // Acts by the row's command; false for a command word the form step does
  // not know.
  bool FormCommand(EditEvent& row, const std::string& control_indent) {
    const std::string& cmd = row.command;
    if (cmd == "FORM_CAPTION") {
      row.state = "DONE";
      CallHandler(cmd, "", "", "", line_, &line_);
      return true;
    }
    static const std::map<std::string, std::string> frames = {
        {"INSERT_KFIELD", "KEY"},   {"INSERT_AFIELD", "ATTR"},  {"INSERT_SFIELD", "SELECT"}, {"INSERT_E1FIELD", "EXT1"},
        {"INSERT_E2FIELD", "EXT2"}, {"INSERT_E3FIELD", "EXT3"}, {"INSERT_E4FIELD", "EXT4"},  {"INSERT_E5FIELD", "EXT5"},
        {"INSERT_E6FIELD", "EXT6"}, {"INSERT_E7FIELD", "EXT7"}, {"INSERT_E8FIELD", "EXT8"}};
    auto f = frames.find(cmd);
    if (f != frames.end()) {
      frame_ = f->second;
      frame_indent_ = control_indent;
      EditEvent* caption = FormRow(cmd == "INSERT_SFIELD" ? 2 : 3);
      if (caption != nullptr && caption->command == "FORM_CAPTION" && caption->state == "OPEN") caption->state = "DONE";
      return true;
    }
    if (cmd == "CMD_CAPTION" || cmd == "EXT_CAPTION" || cmd == "GRID_COLS" || cmd == "EDIT_FIELD") {
      EditBlock(row, control_indent);
      return true;
    }
    if (cmd == "DELETE_FIELD") {
      write_flag_ = false;
      std::string l;
      do {
        if (!ReadBlockLine(l)) throw MissingFormEnd(row);
      } while (!IsBlockEnd(l, row.second, control_indent));
      Mark(row);
      return true;
    }
    if (cmd == "EDIT_OPTBUTTON") {
      EditOptionGroup(row, control_indent);
      return true;
    }
    return false;
  }

  Stop MissingFormEnd(const EditEvent& row) const {
    return Stop{"Can not find end marker for '" + row.param1 + "' in file " + paths_.input};
  }

  void EditBlock(EditEvent& row, const std::string& indent) {
    WriteAsRead(line_);
    bool has_enabled = false;
    std::string l;
    while (true) {
      if (!ReadBlockLine(l)) throw MissingFormEnd(row);
      if (IsBlockEnd(l, row.second, indent)) break;
      if (row.command == "CMD_CAPTION" || row.command == "EXT_CAPTION") {
        if (IsPropertyLine(l, "Caption")) CallHandler(row.command, row.param1, "", "", l, &l);
      } else if (row.command == "GRID_COLS") {
        if (IsPropertyLine(l, "Cols")) CallHandler(row.command, "", "", "", l, &l);
      } else {
        if (IsPropertyLine(l, "Enabled")) {
          CallHandler("EDIT_FIELD_Enabled", row.param1, row.param2, "", l, &l);
          has_enabled = true;
        }
        if (IsPropertyLine(l, "MaxLength")) CallHandler("EDIT_FIELD_MaxLength", row.param1, row.param2, "", l, &l);
        if (IsPropertyLine(l, "Format")) CallHandler("EDIT_FIELD_Format", row.param1, row.param2, "", l, &l);
        if (IsPropertyLine(l, "Mask")) CallHandler("EDIT_FIELD_Mask", row.param1, row.param2, "", l, &l);
      }
      WriteAsRead(l);
    }
    Mark(row);
    if (row.command == "EDIT_FIELD" && !has_enabled) {
      std::string added = indent + "   ";
      CallHandler("EDIT_FIELD_EnabledNew", row.param1, row.param2, "", added, &added);
      l = added + "\r\n" + l;
    }
    line_ = l;
  }

  void EditOptionGroup(EditEvent& row, const std::string& indent) {
    int field = std::atoi(row.param2.c_str());
    std::vector<int> values;
    if (ctx_.design != nullptr) values = ctx_.design->FieldLovRows(field);
    const std::size_t n = values.size();
    std::string name = row.param1;
    std::size_t f = FindNoCase(row.param1, "frame_");
    if (f != npos && row.param1.size() > 6) name = row.param1.substr(f + 6);

    WriteAsRead(line_);
    std::size_t count = 0;
    bool enabled_seen = false;
    std::string l;
    while (true) {
      if (!ReadBlockLine(l)) throw MissingFormEnd(row);
      if (IsBlockEnd(l, row.second, indent)) break;
      bool counts_first = false;
      if (Contains(l, name)) {
        ++count;
        counts_first = count == 1;
      }
      bool dropped = count > n;
      if (count == 0 && IsPropertyLine(l, "Enabled")) {
        CallHandler("EDIT_FIELD_Enabled", row.param1, row.param2, "", l, &l);
        enabled_seen = true;
      }
      if (counts_first && !enabled_seen) {
        std::string added = indent + "   ";
        CallHandler("EDIT_FIELD_EnabledNew", row.param1, row.param2, "", added, &added);
        l = added + "\r\n" + l;
        enabled_seen = true;
      }
      if (count >= 1 && !dropped) EditButtonLine(l, values, count, /*added=*/false);
      if (!dropped) WriteAsRead(l);
    }
    Mark(row);
    if (count < n) {
      const LineList& block =
          ctx_.job.JobKind == "S_TAB" ? ctx_.pieces.SBFRMOptionButtonBlock : ctx_.pieces.BFRMOptionButtonBlock;
      if (block.empty()) throw GenRuntimeError(9, "Subscript out of range");
      std::string control = ctx_.design != nullptr ? ctx_.design->FieldControlName(field) : std::string();
      std::string text;
      for (std::size_t k = count + 1; k <= n; ++k) {
        for (std::string b : block) {
          design::WOLK_ReplaceSymbol(b, b, "Z_FNAME_OPT_FORM_Z", control);
          EditButtonLine(b, values, k, /*added=*/true);
          text += b + "\r\n";
        }
      }
      l = text + l;
    }
    line_ = l;
  }

  // The Caption, Index, Tag and TabIndex lines of button k.
  void EditButtonLine(std::string& l, const std::vector<int>& values, std::size_t k, bool added) {
    const auto& ed = ctx_.option_editors;
    int lov_row = values[k - 1];
    if (IsPropertyLine(l, "Caption") && ed.EditOptCaption) l = ed.EditOptCaption(l, lov_row);
    if (IsPropertyLine(l, "Index") && ed.EditOptIndex) l = ed.EditOptIndex(l, static_cast<int>(k) - 1);
    if (IsPropertyLine(l, "Tag") && ed.EditOptTag) l = ed.EditOptTag(l, lov_row);
    if (IsPropertyLine(l, "TabIndex")) {
      std::size_t eq = l.find('=');
      if (added) {
        // Without a TabIndex read in this file the button keeps the
        // template's value rather than an empty one.
        if (eq != npos && tabindex_read_) l = l.substr(0, eq + 1) + " " + last_tabindex_;
      } else {
        last_tabindex_ = eq == npos ? std::string() : platform::Trim(l.substr(eq + 1));
        tabindex_read_ = true;
      }
    }
  }

  GeneratorContext& ctx_;
  std::string mode_, kind_;
  EngineLists lists_;
  EditFilePaths paths_;
  LineReader in_;
  OutputFile out_;
  std::filesystem::path temp_native_;
  std::string line_;
  bool have_line_ = false;
  bool write_flag_ = true;
  bool procs_inserted_ = false;
  std::string section_;
  std::string form_indent_;
  std::string frame_;  // "", "KEY", "ATTR", "EXT1".."EXT8", "SELECT"
  std::string frame_indent_;
  std::string last_tabindex_;
  bool tabindex_read_ = false;
  TextIndex proc_index_, form_index_;
  std::vector<std::size_t> proc_always_, form_always_;
};

}  // namespace

std::string MissingHandlerMessage(const std::string& handler) {
  return "The insert handler " + handler + " is not part of this generator.";
}

bool ReplaceFileByRename(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::rename(from, to, ec);
  return !ec;
}

std::string UnexpectedErrorMessage(int number, const std::string& text, const std::string& trace) {
  return "Error " + NumberText(number) + ", " + text + "\r\n" + trace;
}

std::string ApplyEditEvents(GeneratorContext& ctx, const std::string& file_mode, const std::string& kind,
                            int form_event_count, int proc_event_count, int placeholder_count,
                            int old_placeholder_count) {
  EditRun run(ctx, file_mode, kind);
  return run.Run(form_event_count, proc_event_count, placeholder_count, old_placeholder_count);
}

std::string ApplyEditEventsForKind(GeneratorContext& ctx, const std::string& file_mode, const std::string& kind) {
  const KindEditLists* l = ctx.lists.Find(kind);
  if (l == nullptr) return ApplyEditEvents(ctx, file_mode, kind, 0, 0, 0, 0);
  int form = IsFormKind(kind) ? static_cast<int>(l->FormEventList.size()) : 0;
  return ApplyEditEvents(ctx, file_mode, kind, form, static_cast<int>(l->ProcEventList.size()),
                         static_cast<int>(l->PlaceholderList.size()), static_cast<int>(l->OldPlaceholderList.size()));
}

}  // namespace generator
