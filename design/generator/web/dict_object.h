// The dictionary-object job: the class DictionaryField of a dataset
// ("<Dataset>Y.CLS") written from the template DICT_FLD.CLS, with one
// property, validation and language-text procedure per dictionary table,
// and refreshed in place from its earlier version.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "design/generator/driver/job_loop.h"
#include "design/generator/engine/context.h"
#include "design/generator/engine/output_file.h"
#include "design/generator/engine/step_sequences.h"
#include "design/generator/reader/design_indexes.h"

namespace generator::web {

// What the job keeps besides the design indexes.
struct DictObjectState {
  // The tables of the earlier class, positions 1..n at 0..n-1; an entry is
  // empty when its old-info line held no table name.
  std::vector<std::string> OldTableList;
  // The three per-table procedures cut out of the template (lines joined by
  // CR LF, no line end after the End Sub line), with Z_TNAME_Z unreplaced.
  std::string LangTextsTemplate, PropTemplate, ValidTemplate;
};

// --- the job (steps 1 to 7) ----------------------------------------------

// Reads the common texts and the definitions and columns of `tables` into
// `d`. A table named twice is read once. `pump` lets the user interface run
// after each read. Empty text on success.
std::string ReadDictTables(reader::DesignIndexes& d, const std::vector<std::string>& tables,
                           const std::function<void()>& pump = {});

// Fills OldTableList from the TABLES block of the class `class_path` in mode
// "OLD"; any other mode leaves it empty.
std::string GetOldInfoDictObj(const std::string& mode, const std::string& class_path, DictObjectState& st);
// Stores the table name of one old-info line as entry `n` (1 starts a fresh
// list).
void ReadOldTable(const std::string& line, int n, DictObjectState& st);

// The fifteen class-level events of kind DictObj.
void InitEventsDictObj(EditListStore& lists);
// Compares the earlier tables with the listed ones: events that remove the
// procedures of dropped tables and refresh those of kept tables, and the new
// flag of every table the earlier class did not list.
void AnalyzeOldTables(EditListStore& lists, reader::DesignIndexes& d, const DictObjectState& st);
void AddDropTableEvents(EventRows& rows, const std::string& table);
void AddKeptTableEvents(EventRows& rows, const std::string& table, int position);

// Cuts the per-table procedures out of `template_path`; in mode "NEW" writes
// the rest of the template to `working_copy`.
std::string ScanTemplateDictObj(const std::string& mode, const std::string& template_path,
                                const std::string& working_copy, DictObjectState& st);

// --- the emitters ----------------------------------------------------------

// The emitters' view of the job: the indexes, the procedure templates, the
// trace of the running handler call.
struct DictEmitScope {
  const reader::DesignIndexes& d;
  const DictObjectState& st;
  std::string& trace;
};

// "OLD_INFO", "PROP_TABLES", "VALID_TABLES" or "LANG_TABLES".
std::string EditDictObjTables(const DictEmitScope& s, const std::string& mode);
std::string EditDictObjLOV(const DictEmitScope& s);
std::string EditDictComTexts(const DictEmitScope& s);
// The per-table blocks of table position `table`; each may write earlier
// parts of a long block to `out` first. `message` is set when such a write
// fails, and the returned text is then empty.
std::string EditDictObjPropTab(const DictEmitScope& s, int table, OutputFile& out, std::string& message);
std::string EditDictObjLangTab(const DictEmitScope& s, int table, OutputFile& out, std::string& message);
std::string EditDictObjValidTab(const DictEmitScope& s, int table, OutputFile& out, std::string& message);
std::string EditDictObjChkDel(const DictEmitScope& s);
// Writes the three procedures of every new table.
void EditDictObjInsertProc(const DictEmitScope& s, OutputFile& out, const std::string& file_name, std::string& message);

// The condition that is true when a rule is broken: a column's validation
// rule (validated column `table`.`column` of data type `data_type`), or a
// table's deletion test (references typed by the columns of `d`).
std::string TranslateValidation(const std::string& rule, const std::string& table, const std::string& data_type);
std::string TranslateDeletionTest(const reader::DesignIndexes& d, const std::string& rule);

// The insert handler InsertDictObj over `d` and `st`, and the job's steps.
void AddDictObjectHandler(GeneratorContext& ctx, const reader::DesignIndexes& d, const DictObjectState& st);
void AddDictObjectSteps(GenerationSteps& job_steps, SequenceSteps& steps, GeneratorContext& ctx,
                        reader::DesignIndexes& d, DictObjectState& st);

}  // namespace generator::web
