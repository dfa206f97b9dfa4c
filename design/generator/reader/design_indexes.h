// The design indexes: the in-memory tables that hold everything one
// generation job reads from the design database. The readers append rows, the
// linking step connects them, and the emitters read them by position or
// through the lookups below.
//
// Rows are numbered from 1; 0 means "none" everywhere (a lookup that finds
// nothing, a link that is not set). Rows read whole from one design table are
// text rows whose fields follow the table's column list (the namespaces below
// name the positions); derived rows are structs.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace generator::reader {

// ---------------------------------------------------------------------------
// Column lists of the rows read whole from one design table.

#define PRAVIK_ROW_ENUM(name) name,
#define PRAVIK_ROW_NAME(name) #name,
#define PRAVIK_DEFINE_ROW(ns, LIST)                                                   \
  namespace ns {                                                                      \
  enum Col : int { LIST(PRAVIK_ROW_ENUM) kCount };                                     \
  inline constexpr std::array<std::string_view, kCount> kNames{LIST(PRAVIK_ROW_NAME)}; \
  }

#define PRAVIK_NINE(X, pre, post) \
  X(pre##1##post) X(pre##2##post) X(pre##3##post) X(pre##4##post) X(pre##5##post) X(pre##6##post) X(pre##7##post) \
  X(pre##8##post) X(pre##9##post)
#define PRAVIK_HANDBOOK(X) \
  X(HANDBOOK_TEXT_1) X(HANDBOOK_TEXT_2) X(HANDBOOK_TEXT_3) X(HANDBOOK_TEXT_4) X(HANDBOOK_TEXT_5) X(HANDBOOK_TEXT_6) \
  X(HANDBOOK_TEXT_7)

// qvd_screen_general: ModuleDefIndex (87 texts).
#define PRAVIK_MODDEF_COLUMNS(X)                                                                                    \
  X(MODULE_NAME) X(TABLE_NAME) X(BUILD_BLOCK) X(DESCRIPTION) X(SCREEN_HEADING) X(PROGRAM_NAME) X(STORAGE_CODE)      \
  X(MODIFY_CODE) X(DELETE_CODE) X(Q_COP_DEF_VAL) X(Q_UPDATE_OK) X(Q_STORING_OK) X(SELECT_COLUMN) X(WINDOW_NR)       \
  X(START_ROW) X(START_COL) X(NR_ROWS) X(NR_COLS) X(VIDEO_TYPE) X(BORDER) X(BORDER_LABEL) X(INPUT_DIR)              \
  X(OUTPUT_DIR) X(GEN_DATE) X(GEN_VERSION) X(MAN_MODIFIED) PRAVIK_HANDBOOK(X) X(PAGE_ROWS) X(PAGE_COLS)             \
  X(ROW_ADR_TYPE) X(NEW_PAGE) X(Q_EXTRA_PAGE) X(Q_BATCH_MODE) X(Q_CLEAR_FILE) X(END_ROW) X(END_COL)                 \
  X(START_ROW_PAGE) X(START_COL_PAGE) X(PRINT_FORM) X(SUB_ROUT_GEN) X(CODE_LANGUAGE) X(DATA_BASE) X(SCREEN_MAN)     \
  X(PRINTER_VERSION) X(SCREENHEAD_ATTR) X(PROGRAMMER_SIGN) X(PROGRAMMER_DATE) X(FIRST_PANEL)                        \
  PRAVIK_NINE(X, KEYFLD_, _INPUT) PRAVIK_NINE(X, KEYFLD_, _INPORD) PRAVIK_NINE(X, KEYFLD_, _RECORD)                 \
  X(DESIGN_VERSION) X(MAX_PAGE_SEL) X(LATEST_UPDATE) X(PC_SHORTNAME) X(PC_MODAL) X(PC_BUFF_SIZE)
PRAVIK_DEFINE_ROW(moddef, PRAVIK_MODDEF_COLUMNS)

// qvd_screen_fldpan: FldPanIndex (39 texts).
#define PRAVIK_FLDPAN_COLUMNS(X)                                                                               \
  X(MODULE_NAME) X(PANEL_NAME) X(TABLE_NAME) X(COLUMN_NAME) X(ROW) X(COLUMN_POSITION) X(FIELD_TYPE)           \
  X(SCREEN_GROUP) X(REFRESH_CODE) X(PROG_FUNC_1) X(PROG_FUNC_2) X(PROG_FUNC_3) X(PROG_FUNC_4) X(PROG_FUNC_5)  \
  X(PROG_FUNC_6) X(PROG_FUNC_7) X(PROG_FUNC_8) X(INPUT_ORDER) X(MODULE_TO_CALL) X(FORMULA) X(ROUNDING)        \
  X(CHAR_INPUT) X(DECIMALS) X(RETURN_VALUE) X(HANDBOOK_HEAD) X(RESULT_DEFAULT) X(MODULE_DEF_VAL)              \
  X(SUM_POINTER) X(EXT_BEFORE) X(EXT_AFTER) X(FORMAT_CODE_OUT) X(SELECT_TYPE) X(FIELD_ATTRIBUTE)              \
  X(FUNCTION_TEXT) X(ACT_TYPE) X(PC_ROW_POS) X(PC_COL_POS) X(PC_VISIBLE) X(LATEST_UPDATE)
PRAVIK_DEFINE_ROW(fldpan, PRAVIK_FLDPAN_COLUMNS)

// qvd_libdef_fields: ColDefIndex (52 texts).
#define PRAVIK_COLDEF_COLUMNS(X)                                                                                  \
  X(TABLE_NAME) X(COLUMN_NAME) X(COMMENT_TEXT) X(MOD_DATE) X(DOMAIN_NAME) X(DATA_TYPE) X(CHAR_INPUT) X(DECIMALS)  \
  X(NEG_POS) X(STORAGE_TYPE) X(CHAR_STORED) X(START_POS) PRAVIK_NINE(X, KEY_PART_, ) X(OUTSIDE_CASCKEY)           \
  X(KEY_INCR) X(ACCESS_TEST) X(COP_DEF_VALUE) X(ECHO_CODE) X(UPCASE) X(JUSTIFICATION) X(EXTRA_TEST)               \
  X(MODIFY_CODE) X(VALIDATION) X(FOREIGN_KEY_REF) X(TARGET_TABLE) X(EXISTING_RECORD) X(ERROR_MESSAGE)             \
  X(DELETION_TEST) PRAVIK_HANDBOOK(X) X(STATUS_CODES) X(LOV_CODE) X(LOV_TABLE_NAME) X(SCREEN_LABEL)               \
  X(START_POS_ASC) X(COL_NAME_LONG) X(DEF_VALUE) X(VIEW_DBKEY_IND) X(LATEST_UPDATE)
PRAVIK_DEFINE_ROW(coldef, PRAVIK_COLDEF_COLUMNS)

// qvd_libdef_relations: TabDefIndex (33 texts).
#define PRAVIK_TABDEF_COLUMNS(X)                                                                                 \
  X(TABLE_NAME) X(COMMENT_TEXT) X(DESCRIPTION) X(VERSION) X(CRE_DATE) X(CRE_SIGN) X(MOD_DATE) X(MOD_SIGN)        \
  X(DELETE_MODULE) X(CHILD_TABLE_01) X(CHILD_TABLE_02) X(CHILD_TABLE_03) X(CHILD_TABLE_04) X(CHILD_TABLE_05)     \
  X(CHILD_TABLE_06) X(CHILD_TABLE_07) X(CHILD_TABLE_08) X(CHILD_TABLE_09) X(CHILD_TABLE_10) X(DELETE_CODE_01)    \
  X(DELETE_CODE_02) X(DELETE_CODE_03) X(DELETE_CODE_04) X(DELETE_CODE_05) X(DELETE_CODE_06) X(DELETE_CODE_07)    \
  X(DELETE_CODE_08) X(DELETE_CODE_09) X(DELETE_CODE_10) X(TABLE_NAME_LONG) X(DATABASE_NAME) X(TABLE_TYPE)        \
  X(LATEST_UPDATE)
PRAVIK_DEFINE_ROW(tabdef, PRAVIK_TABDEF_COLUMNS)

// qvd_libdef_gl_fields: DomainIndex (20 texts).
#define PRAVIK_DOMAIN_COLUMNS(X)                                                                                \
  X(DOMAIN_NAME) X(DESCRIPTION) X(FORMAT_CODE) X(DATA_TYPE) X(CHAR_INPUT) X(DECIMALS) X(NEG_POS) X(STORAGE_TYPE) \
  X(UPCASE) X(JUSTIFICATION) X(CHAR_STORED) X(FORMAT_CODE_OUT) X(DOM_NAME_LONG) X(UNIT_STORED)                  \
  X(CHAR_SET_INFO) X(CHAR_SET_DECF) X(UNIT_STOR_DECF) X(BYTE_CHAR) X(BYTE_CHAR_DECF) X(LATEST_UPDATE)
PRAVIK_DEFINE_ROW(domain, PRAVIK_DOMAIN_COLUMNS)

// qvd_libdef_gl_format: FormatIndex (11 texts).
#define PRAVIK_FORMAT_COLUMNS(X)                                                                           \
  X(FORMAT_CODE) X(DESCRIPTION) X(FORMAT_STRING) X(DEF_VALUE) X(ERROR_MESSAGE) X(CHAR_FORMAT) X(FORMAT_DFM) \
  X(TEXT_FIELD) X(LINE_WRAP) X(NR_ROWS) X(LATEST_UPDATE)
PRAVIK_DEFINE_ROW(format, PRAVIK_FORMAT_COLUMNS)

// qvd_libdef_lov_value: LovIndex (4 texts and the list's value count).
#define PRAVIK_LOV_COLUMNS(X) X(LOV_TABLE_NAME) X(LOV_CODE) X(LOV_DESCR) X(LATEST_UPDATE) X(VALUE_COUNT)
PRAVIK_DEFINE_ROW(lov, PRAVIK_LOV_COLUMNS)

// qvd_common_select: SelectIndex (9 texts).
#define PRAVIK_SELECT_COLUMNS(X)                                                                        \
  X(MODULE_NAME) X(SELECT_NR) X(TABLE_NAME) X(COLUMN_NAME) X(HEADING_TEXT) X(SELECT_VALUE) X(SELECT_TYPE) \
  X(RANGE_SELECTION) X(LATEST_UPDATE)
PRAVIK_DEFINE_ROW(selcrit, PRAVIK_SELECT_COLUMNS)

// qvd_screen_functions: CmdFuncIndex (9 texts).
#define PRAVIK_CMDFUNC_COLUMNS(X)                                                                                \
  X(MODULE_NAME) X(PROG_FUNC_NR) X(FUNCTION_TEXT) X(ACTIVATE_CODE) X(VALIDATION_CODE) X(MODULE_OR_PANEL)         \
  X(DESCRIPTION) X(FUNCTION_TYPE) X(LATEST_UPDATE)
PRAVIK_DEFINE_ROW(cmdfunc, PRAVIK_CMDFUNC_COLUMNS)

// qvd_screen_extsub: CalledModuleIndex (6 texts).
#define PRAVIK_EXTSUB_COLUMNS(X) \
  X(MODULE_NAME) X(MODULE_TO_CALL) X(AFTER_UPDATE) X(COMMENT_TEXT) X(ACT_TYPE) X(LATEST_UPDATE)
PRAVIK_DEFINE_ROW(extsub, PRAVIK_EXTSUB_COLUMNS)

// qvd_screen_deli_data: DeliDataIndex (8 texts).
#define PRAVIK_DELI_COLUMNS(X)                                                                          \
  X(CALLING_MODULE) X(CALLED_MODULE) X(SENDING_TABLE) X(SENDING_COLUMN) X(RECEIVING_TABLE) X(RECEIVING_COL) \
  X(CONST_VALUE) X(LATEST_UPDATE)
PRAVIK_DEFINE_ROW(deli, PRAVIK_DELI_COLUMNS)

// qvd_screen_retu_data: RetuDataIndex (8 texts; the receiving side first).
#define PRAVIK_RETU_COLUMNS(X)                                                                          \
  X(CALLING_MODULE) X(CALLED_MODULE) X(RECEIVING_TABLE) X(RECEIVING_COL) X(SENDING_TABLE) X(SENDING_COLUMN) \
  X(CONST_VALUE) X(LATEST_UPDATE)
PRAVIK_DEFINE_ROW(retu, PRAVIK_RETU_COLUMNS)

// CallerDeliDataIndex and CallerRetuDataIndex (6 texts each).
#define PRAVIK_CALLER_DELI_COLUMNS(X) \
  X(CALLING_MODULE) X(SENDING_TABLE) X(SENDING_COLUMN) X(RECEIVING_TABLE) X(RECEIVING_COL) X(CONST_VALUE)
PRAVIK_DEFINE_ROW(caller_deli, PRAVIK_CALLER_DELI_COLUMNS)
#define PRAVIK_CALLER_RETU_COLUMNS(X) \
  X(CALLING_MODULE) X(RECEIVING_TABLE) X(RECEIVING_COL) X(SENDING_TABLE) X(SENDING_COLUMN) X(CONST_VALUE)
PRAVIK_DEFINE_ROW(caller_retu, PRAVIK_CALLER_RETU_COLUMNS)

// qvd_libdef_unity: UnityPathIndex (22 texts).
#define PRAVIK_UNITY_COLUMNS(X)                                                                               \
  X(TABLE_NAME) X(TARGET_TABLE) PRAVIK_NINE(X, KEY, _SRC_TABLE) X(INTERM_TABLE) PRAVIK_NINE(X, KEY, _INT_TABLE) \
  X(LATEST_UPDATE)
PRAVIK_DEFINE_ROW(unity, PRAVIK_UNITY_COLUMNS)

// qvd_libdef_unitykeys: UnityKeyIndex (12 texts).
#define PRAVIK_UNITYKEY_COLUMNS(X) X(SOURCE_TABLE) X(TARGET_TABLE) PRAVIK_NINE(X, KEY_COLUMN_, ) X(LATEST_UPDATE)
PRAVIK_DEFINE_ROW(unitykey, PRAVIK_UNITYKEY_COLUMNS)

template <int N>
using TextRow = std::array<std::string, N>;

// ---------------------------------------------------------------------------
// A list of rows numbered from 1.
template <class Row>
class Index {
 public:
  int Count() const { return static_cast<int>(rows_.size()); }
  bool Empty() const { return rows_.empty(); }
  // Row n, 1 <= n <= Count().
  Row& operator[](int n) { return rows_.at(static_cast<size_t>(n - 1)); }
  const Row& operator[](int n) const { return rows_.at(static_cast<size_t>(n - 1)); }
  // Appends a row and returns its number.
  int Append(Row row) {
    rows_.push_back(std::move(row));
    return Count();
  }
  void Clear() { rows_.clear(); }
  void Replace(std::vector<Row> rows) { rows_ = std::move(rows); }
  auto begin() { return rows_.begin(); }
  auto end() { return rows_.end(); }
  auto begin() const { return rows_.begin(); }
  auto end() const { return rows_.end(); }

 private:
  std::vector<Row> rows_;
};

// ---------------------------------------------------------------------------
// Rows of the indexes.

using ModuleDefRow = TextRow<moddef::kCount>;
using FldPanRow = TextRow<fldpan::kCount>;
using ColDefRow = TextRow<coldef::kCount>;
using DomainRow = TextRow<domain::kCount>;
using FormatRow = TextRow<format::kCount>;
using LovRow = TextRow<lov::kCount>;
using UnityPathRow = TextRow<unity::kCount>;
using UnityKeyRow = TextRow<unitykey::kCount>;
using CallerDeliRow = TextRow<caller_deli::kCount>;
using CallerRetuRow = TextRow<caller_retu::kCount>;

struct TabDefRow {
  TextRow<tabdef::kCount> v;
  int old_table_link = 0;
  std::string new_flag = "N";
};

struct SelectRow {
  TextRow<selcrit::kCount> v;
  int coldef_link = 0;
};

struct CmdFuncRow {
  TextRow<cmdfunc::kCount> v;
  int moddef_link = 0;  // of MODULE_OR_PANEL
};

struct CalledModuleRow {
  TextRow<extsub::kCount> v;
  int moddef_link = 0;  // of MODULE_TO_CALL
};

struct CallingModuleRow {
  std::string module;
  int moddef_link = 0;
};

struct DeliDataRow {
  TextRow<deli::kCount> v;
  int moddef_link = 0;  // of CALLED_MODULE
  int coldef_link = 0;  // of (SENDING_TABLE, SENDING_COLUMN)
};

struct RetuDataRow {
  TextRow<retu::kCount> v;
  int moddef_link = 0;  // of CALLED_MODULE
  int coldef_link = 0;  // of (RECEIVING_TABLE, RECEIVING_COL)
};

struct ModMessRow {
  std::string mess_nr;
  std::string message_text;
  std::string mess_type;
};

// One field of the module's form (or one bound of a selection criterion).
struct ScreenField {
  std::string table;         // lower case; "tsel"/"tse2" for select modules once linked
  std::string column;        // lower case
  std::string control_name;
  std::string ext_form = "0";  // "0" main form, "1".."8" extended form
  std::string field_type;    // "I", "K", "V", ...
  std::string visible;       // "Y"/"N"
  std::string control_type;  // "TBOX", "COMB", "OPTB", "CBOX", "MASK"
  std::string data_type;
  std::string check_kind;  // "NONE", "LOV", "IF", "CHK"
  std::string protected_flag;
  std::string editable;
  std::string input_length;
  std::string format;
  std::string input_mask;
  int old_field_link = 0;
  std::string changed = "N";
  int coldef_link = 0;
  int screen_row_link = 0;
  int select_link = 0;
  std::string range_side;  // "FROM"/"TO" for select modules
  std::string named_format;
  int old_prop_link = 0;
  std::string prop_flag = "N";
  std::string list_size;
};

struct GridColRow {
  std::string table;
  std::string column;
  std::string col_pos;
  std::string heading_len;
  std::string heading_text;
  std::string format;
  std::string data_type;
  int coldef_link = 0;
  std::string field_type;
};

struct ChildTabRow {
  std::string table;
  int old_link = 0;
  std::string new_flag;
  int tabdef_link = 0;
  std::string kept_new_flag;
};

struct MainColRow {
  std::string table;
  std::string column;
  int coldef_link = 0;
  std::string format;
};

struct DefvalRow {
  std::string table;
  std::string column;
  int coldef_link = 0;
  std::string source_table;
  std::string source_column;
};

struct DelTestRow {
  std::string table;
  std::string column;
  int coldef_link = 0;
};

struct KeyTabRow {
  std::string table;
  std::array<std::string, 9> columns;  // key parts 1..9 at 0..8
  std::array<int, 9> coldef_links{};
};

struct RelTabRow {
  std::string table;
  std::string slot;
  std::string level;      // "1" or "2"
  std::string save_flag;  // "Y", "N" or empty
  int old_slot_link = 0;
  std::string state;
  int tabdef_link = 0;
  std::string interm_table;
  int unitykey_link = 0;
  std::string kept_state;
};

struct PropColRow {
  std::string table;
  std::string column;
  int coldef_link = 0;
  int tabdef_link = 0;
  std::string format;
  int old_prop_link = 0;
  std::string new_flag = "N";
};

struct TableColumn {
  std::string table;
  std::string column;
};

struct CommonText {
  std::string key;
  std::string text;
};

struct OldRelTabSlot {
  std::string table;
  std::string slot_name = "FREESLOT";
  std::string level;
  std::string flag;
};

// Eight one-character flags numbered 1..8: "N" not in use, "Y" in use, "I"
// in use and new since the previous generation.
class FormFlags {
 public:
  FormFlags() { flags_.fill("N"); }
  std::string& operator()(int n) { return flags_.at(static_cast<size_t>(n - 1)); }
  const std::string& operator()(int n) const { return flags_.at(static_cast<size_t>(n - 1)); }
  void Reset() { flags_.fill("N"); }

 private:
  std::array<std::string, 8> flags_;
};

struct ExtFormCaption {
  std::string border_label;
  std::string description;
};

// ---------------------------------------------------------------------------
// Run settings the reader consults (from the generation request) and the job
// values that the read sets.

struct ReaderSettings {
  std::string TemplateVersion;  // "VB4", "VB432" (also for VB5), "VBS20"
  std::string ProjectType;      // "ClientOnly", "ServerOnly", ... or empty
  std::string UserLanguage;     // language code, blanks trimmed
};

struct DesignJobValues {
  std::string CurrentModule;
  std::string ModulePrefix;
  std::string JobKind;
  std::string gVsMainTable;
  std::string gVsMainTableLong;
  std::string gVsModalFlag;
  std::string gVsDateDirection;
  int gViMainKeyParts = 0;
  std::string gVsShortNameX;
  std::string gVsPrintFormX;
  std::string gVsModuleName;
};

// ---------------------------------------------------------------------------
// Everything one job reads.

struct DesignIndexes {
  ReaderSettings settings;
  DesignJobValues job;

  Index<ModuleDefRow> ModuleDefIndex;
  Index<FldPanRow> FldPanIndex;
  Index<ScreenField> ScreenFieldIndex;
  Index<SelectRow> SelectIndex;
  Index<GridColRow> GridColIndex;
  Index<CmdFuncRow> CmdFuncIndex;
  Index<ModMessRow> ModMessIndex;
  Index<CalledModuleRow> CalledModuleIndex;
  Index<CallingModuleRow> CallingModuleIndex;
  Index<DeliDataRow> DeliDataIndex;
  Index<RetuDataRow> RetuDataIndex;
  Index<CallerDeliRow> CallerDeliDataIndex;
  Index<CallerRetuRow> CallerRetuDataIndex;
  Index<UnityPathRow> UnityPathIndex;
  Index<UnityKeyRow> UnityKeyIndex;
  Index<TabDefRow> TabDefIndex;
  Index<ChildTabRow> ChildTabIndex;
  Index<ColDefRow> ColDefIndex;
  Index<MainColRow> MainColIndex;
  Index<DefvalRow> DefvalIndex;
  Index<DelTestRow> DelTestIndex;
  Index<KeyTabRow> KeyTabIndex;
  Index<DomainRow> DomainIndex;
  Index<FormatRow> FormatIndex;
  Index<LovRow> LovIndex;
  Index<CommonText> CommonTextList;
  Index<RelTabRow> RelTabIndex;
  Index<PropColRow> PropColIndex;
  Index<std::string> ScreenTableList;
  Index<std::string> RefTableList;
  Index<TableColumn> RefColIndex;

  FormFlags ExtFormFlags;
  FormFlags CmdButtonFlags;
  FormFlags OldExtFormFlags;
  FormFlags OldCmdButtonFlags;
  std::array<ExtFormCaption, 8> ExtFormCaptions;  // forms 1..8 at 0..7
  std::array<OldRelTabSlot, 99> OldRelTabSlots;   // slots 1..99 at 0..98

  // Lookups: the number of the first matching row, or 0.
  int GetScreenFieldIndx(std::string_view table, std::string_view column) const;
  int GetRelTabIndx(std::string_view table) const;
  int GetKeyTabIndx(std::string_view table) const;
  int GetChildTabIndx(std::string_view table) const;
  int GetDefvalIndx(std::string_view table, std::string_view column) const;
  int GetPropColIndx(std::string_view table, std::string_view column) const;
  int GetLovIndx(std::string_view list_table) const;
  int GetFormatIndx(std::string_view format_code) const;
  int GetModuleDefIndx(std::string_view module) const;
  int GetCmdFuncIndx(std::string_view function_number) const;
  int GetModMessIndx(std::string_view message_number) const;
  int GetTabDefIndx(std::string_view table) const;
  int GetDomainIndx(std::string_view domain) const;
  int GetColDefIndx(std::string_view table, std::string_view column) const;
  int GetUnityKeyIndx(std::string_view source_table, std::string_view target_table) const;

  // Adders of the derived lists.
  void AddScreenTable(std::string_view table);
  void AddRefTable(std::string_view table);
  void AddRefColumn(std::string_view table, std::string_view column);
  void AddRelTab(std::string_view table, std::string_view intermediate_table);
  void AddPropColumn(std::string_view table, std::string_view column);
  void AddKeyColumn(std::string_view table, std::string_view column, std::string_view key_part);
  void PurgeRefTables();
  // Registers the column references ("@", an optional table and ".", a
  // column) of a rule text; mode "DEFVAL" also stores the reference as the
  // source of default-value row `defval_entry`.
  void ParseColumnRefs(std::string_view default_table, std::string_view rule, std::string_view mode,
                       int defval_entry);

  // Names the first free slot of OldRelTabSlots "SR" + two digits and
  // returns that name; "??" when all 99 are used.
  std::string GetFreeRelTabSlot();

  // GetColDefIndx's look-up of the rows by upper-case table and column
  // (the first row of each pair), brought up to date with the rows appended
  // since the last look-up.
  mutable std::unordered_map<std::string, int> col_def_rows_;
  mutable int col_def_rows_seen_ = 0;
};

// Empties everything a job sets: the edit lists and old-information tables
// of the generation steps (through the registered resets), the flags and
// captions, the related-table slots, every index and list, and the job values
// (module prefix and main table included). The run settings stay.
void ResetDesignIndexes(DesignIndexes& d);

// The generation steps that keep job state of their own (edit-event lists,
// old-information tables) register how to empty it; ResetDesignIndexes runs
// these first, in the order registered.
void RegisterJobReset(std::function<void()> reset);
void ClearJobResets();

// The indexes of the running job.
DesignIndexes& Design();

// Text helpers shared by the reader.
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);
std::string TrimText(std::string_view s);
// Leading blanks, then an optional sign and digits; 0 when there are none.
// Clamped to the range of a 16-bit integer, as the designs store them.
int TextToInt(std::string_view s);
// A number as the design tools write it: one blank before a number that is
// not negative.
std::string NumberText(long long n);

}  // namespace generator::reader
