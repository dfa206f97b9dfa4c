#include "design/utility/dbobjects/type_tables.h"

#include <initializer_list>

namespace dbobjects {

namespace {

using design::gViTypeKind;
using design::gVsTypeInfo;

// One filled row: slot, then the 12 columns TYPE_NAME ... AUTO_INCREMENT;
// LOCAL_TYPE_NAME repeats TYPE_NAME.
struct Row {
  int slot;
  const char* cells[12];
};

template <std::size_t N>
void Fill(TypeTable& t, const Row (&rows)[N], const int (&index)[13]) {
  for (const Row& r : rows) {
    design::TypeSlot& s = t.rows[r.slot];
    for (int c = 0; c < 12; ++c) s[design::kTiTypeName + c] = r.cells[c];
    s[design::kTiLocalTypeName] = r.cells[0];
  }
  int k = 1;
  for (int slot : index) t.index[static_cast<std::size_t>(k++)] = slot;
}

}  // namespace

TypeTable EmptyTypeTable() {
  TypeTable t;
  for (int s = 1; s <= 25; ++s) t.rows[s][design::kTiPrecision] = "0";
  return t;
}

void sqlgen_saveTypeTable(TypeTable& table) {
  for (int s = 1; s <= 25; ++s)
    for (int c = design::kTiTypeName; c < design::kTiColumnCount; ++c) table.rows[s][c] = gVsTypeInfo[s][c];
  for (int k = 1; k <= 13; ++k) table.index[k] = gViTypeKind[k];
}

void sqlgen_installTypeTable(const TypeTable& table) {
  for (int s = 1; s <= 25; ++s)
    for (int c = design::kTiTypeName; c < design::kTiColumnCount; ++c) gVsTypeInfo[s][c] = table.rows[s][c];
  for (int k = 1; k <= 13; ++k) gViTypeKind[k] = table.index[k];
}

void cre_sql_script_FillSqlServerTypes(TypeTable& t) {
  static const Row rows[] = {{1, {"char", "1", "255", "'", "'", "length", "1", "1", "3", "", "0", ""}},
        {4, {"int", "4", "10", "", "", "", "1", "0", "2", "0", "0", "0"}},
        {5, {"smallint", "5", "5", "", "", "", "1", "0", "2", "0", "0", "0"}},
        {6, {"float", "6", "15", "", "", "", "1", "0", "2", "0", "0", "0"}},
        {7, {"real", "7", "7", "", "", "", "1", "0", "2", "0", "0", "0"}},
        {11, {"datetime", "11", "23", "'", "'", "", "1", "0", "3", "", "0", ""}},
        {12, {"varchar", "12", "255", "'", "'", "max length", "1", "1", "3", "", "0", ""}},
        {13, {"text", "-1", "2147483647", "'", "'", "", "1", "1", "1", "", "0", ""}},
        {14, {"binary", "-2", "255", "0x", "", "length", "1", "0", "2", "", "0", ""}},
        {15, {"timestamp", "-3", "8", "0x", "", "", "1", "0", "2", "", "0", ""}},
        {16, {"image", "-4", "2147483647", "0x", "", "", "1", "0", "1", "", "0", ""}},
        {18, {"tinyint", "-6", "3", "", "", "", "1", "0", "2", "1", "0", "0"}},
        {19, {"bit", "-7", "1", "", "", "", "0", "0", "2", "", "0", ""}},
        {23, {"smallmoney", "3", "10", "$", "", "", "1", "0", "2", "0", "1", "0"}},
        {24, {"money", "3", "19", "$", "", "", "1", "0", "2", "0", "1", "0"}}};
  static const int index[13] = {1, 12, 7, 6, 11, 5, 23, 4, 23, 24, 24, 13, 13};
  Fill(t, rows, index);
}

void cre_sql_script_FillOracleTypes(TypeTable& t) {
  static const Row rows[] = {{1, {"CHAR", "1", "255", "'", "'", "MAX LENGTH", "1", "1", "3", "", "0", ""}},
        {6, {"FLOAT", "6", "15", "", "", "", "1", "0", "3", "0", "0", "0"}},
        {11, {"DATE", "11", "19", "'", "'", "", "1", "0", "3", "", "0", ""}},
        {12, {"VARCHAR2", "12", "2000", "'", "'", "MAX LENGTH", "1", "1", "3", "", "0", ""}},
        {13, {"LONG", "-1", "2147483647", "'", "'", "", "1", "1", "0", "", "0", ""}},
        {15, {"RAW", "-3", "255", "'", "'", "MAX LENGTH", "1", "0", "3", "", "0", ""}},
        {16, {"LONG RAW", "-4", "2147483647", "'", "'", "", "1", "0", "0", "", "0", ""}},
        {22, {"NUMBER", "2", "38", "", "", "PRECISION,SCALE", "1", "0", "3", "0", "0", "0"}}};
  static const int index[13] = {1, 12, 6, 6, 11, 22, 22, 22, 22, 22, 22, 13, 13};
  Fill(t, rows, index);
}

void cre_sql_script_FillRdbTypes(TypeTable& t) {
  static const Row rows[] = {{1, {"CHAR", "1", "16383", "'", "'", "max length", "1", "1", "3", "", "0", ""}},
        {4, {"INTEGER", "4", "10", "", "", "", "1", "0", "3", "0", "0", "0"}},
        {5, {"SMALLINT", "5", "5", "", "", "", "1", "0", "3", "0", "0", "0"}},
        {6, {"DOUBLE PRECISION", "6", "15", "", "", "", "1", "0", "3", "0", "0", "0"}},
        {7, {"REAL", "7", "7", "", "", "", "1", "0", "3", "0", "0", "0"}},
        {8, {"DOUBLE PRECISION", "8", "15", "", "", "", "1", "0", "3", "0", "0", "0"}},
        {11, {"DATE", "11", "22", "'", "'", "", "1", "0", "3", "", "0", ""}},
        {12, {"VARCHAR", "12", "16383", "'", "'", "max length", "1", "1", "3", "", "0", ""}},
        {13, {"LONG VARCHAR", "-1", "16383", "'", "'", "", "1", "1", "3", "", "0", ""}},
        {14, {"LIST OF VARBYTE", "-2", "65513", "", "", "max length", "1", "0", "0", "", "0", ""}},
        {15, {"LIST OF VARBYTE", "-3", "65513", "", "", "max length", "1", "0", "0", "", "0", ""}},
        {16, {"LIST OF VARBYTE(65513)", "-4", "65513", "", "", "", "1", "0", "0", "", "0", ""}},
        {17, {"BIGINT", "-5", "19", "", "", "", "1", "0", "3", "0", "0", "0"}},
        {18, {"TINYINT", "-6", "3", "", "", "", "1", "0", "3", "0", "0", "0"}},
        {21, {"DECIMAL", "2", "18", "", "", "precision,scale", "1", "0", "3", "0", "0", "0"}},
        {24, {"DECIMAL", "3", "18", "", "", "precision,scale", "1", "0", "3", "0", "0", "0"}}};
  static const int index[13] = {1, 12, 7, 8, 11, 5, 24, 4, 24, 17, 24, 13, 13};
  Fill(t, rows, index);
}

TargetTypesInstalled::TargetTypesInstalled(const TypeTable& target, const std::string& quote)
    : saved_quote_(design::gVsIdentQuote) {
  sqlgen_saveTypeTable(saved_);
  sqlgen_installTypeTable(target);
  design::gVsIdentQuote = quote;
}

TargetTypesInstalled::~TargetTypesInstalled() {
  sqlgen_installTypeTable(saved_);
  design::gVsIdentQuote = saved_quote_;
}

}  // namespace dbobjects
