#include "design/generator/tpserver/ntx12_binding.h"


namespace generator::tpserver {

namespace {

using namespace reader::coldef;




}  // namespace

void NTX12GetSqlType(const std::string& storage, const std::string& stored, const std::string& decimals,
                     std::string& sql_type, std::string& precision) {
  sql_type.clear();
  precision.clear();
  auto set = [&](const char* type, bool with_precision) {
    sql_type = type;
    if (with_precision) precision = std::string("WOLK_PREC_") + (type + 5);
  };
  if (storage == "A") {
    set(DesignNumber(stored) <= 255 ? "WOLK_CHAR" : "WOLK_LONGCHAR", false);
  } else if (storage == "V") {
    set(DesignNumber(stored) <= 255 ? "WOLK_VARYING" : "WOLK_LONGVARYING", false);
  } else if (storage == "T") {
    set("WOLK_DATE", true);
  } else if (storage == "I") {
    const int length = DesignNumber(stored);
    const bool scaled = DesignNumber(decimals) > 0;
    if (length == 2) set(scaled ? "WOLK_WORD_SCALE" : "WOLK_WORD_NOSCALE", true);
    if (length == 4) set(scaled ? "WOLK_INTEGER_SCALE" : "WOLK_INTEGER_NOSCALE", true);
    if (length == 8) set(scaled ? "WOLK_QUAD_SCALE" : "WOLK_QUAD_NOSCALE", true);
  } else if (storage == "F") {
    const int length = DesignNumber(stored);
    if (length == 4) set("WOLK_REAL", true);
    if (length == 8) set("WOLK_DOUBLE", true);
  }
}

std::string NTX12GetRecordPar(const ServerScope& s, const std::string& kind, int number, const std::string& table,
                              const std::string& column, int link) {
  s.Trace("NTX12GetRecordPar, Index '" + TraceNumber(link) + "', Parameter '" + TraceNumber(number) + "', TblName '" + table +
          "', ColName '" + column + "'");
  const std::string& type = s.Col(link, DATA_TYPE);
  std::string sql_type, precision;
  NTX12GetSqlType(s.Col(link, STORAGE_TYPE), s.Col(link, CHAR_STORED), s.Col(link, DECIMALS), sql_type, precision);
  const bool flat = kind == "STAB";
  const std::string f = flat ? table + "_" + column : table + "." + column;
  const std::string l = flat ? "l_" + table + "_" + column : table + ".l_" + column;
  const std::string a = "p_" + s.Prefix() + "a->" + f;
  const std::string w = "p_" + s.Prefix() + "d." + f;
  const std::string len = "p_" + s.Prefix() + "d." + l;
  const std::string n = std::to_string(number);
  if (type == "A")
    return Join({Ind(4, len + " = sizeof(" + a + ");"), Ind(4, "status = SQLBindParameter (statement_handle,"),
                 Ind(13, n + ", SQL_PARAM_INPUT, SQL_C_CHAR,"), Ind(13, sql_type + ", sizeof(" + a + "), 0,"),
                 Ind(13, a + ", 0,"), Ind(13, "&" + len + ");"),
                 Ind(4, "if (status != SQL_SUCCESS) goto sub_sql_error;")});
  if (type == "N")
    return Join({Ind(4, "strncpy(" + w + ", \" \", sizeof(" + w + "));"), Ind(4, "memcpy(" + w + ", " + a + ","),
                 Ind(11, "sizeof(" + a + "));"), Ind(4, "status = SQLBindParameter (statement_handle,"),
                 Ind(13, n + ", SQL_PARAM_INPUT, SQL_C_CHAR,"), Ind(13, sql_type + ", " + precision + ", 0,"),
                 Ind(13, w + ", 0,"), Ind(13, "NULL);"), Ind(4, "if (status != SQL_SUCCESS) goto sub_sql_error;")});
  if (type == "D")
    return Join({Ind(4, "move_str_const(" + w + ", \"{ts '1900-01-01 00:00:00.00'}\","),
                 Ind(19, "sizeof(" + w + "));"), Ind(4, "conv_date_to_odbc(" + w + ", " + a + ");"),
                 Ind(4, len + " = sizeof(" + w + ");"), Ind(4, "status = SQLBindParameter (statement_handle,"),
                 Ind(13, n + ", SQL_PARAM_INPUT, SQL_C_CHAR,"), Ind(13, sql_type + ", " + precision + ", 0,"),
                 Ind(13, w + ", 0,"), Ind(13, "&" + len + ");"),
                 Ind(4, "if (status != SQL_SUCCESS) goto sub_sql_error;")});
  return {};
}

std::string NTX12GetRecordInto(const ServerScope& s, const std::string& table, const std::string& column, int link) {
  s.Trace("NTX12GetRecordInto, Index '" + TraceNumber(link) + "', TblName '" + table + "', ColName '" + column + "'");
  const std::string& type = s.Col(link, DATA_TYPE);
  const std::string a = "p_" + s.Prefix() + "a->" + table + "." + column;
  const std::string w = "p_" + s.Prefix() + "d." + table + "." + column;
  const std::string null_test = "if (p_" + s.Prefix() + "d." + table + ".l_" + column + " == SQL_NULL_DATA)";
  const std::string blank = "memset(" + a + ", ' ', sizeof(" + a + "));";
  if (type == "A")
    return Join({Ind(7, null_test), Ind(7, "{"), Ind(10, blank), Ind(7, "}"), Ind(7, "else"), Ind(7, "{"),
                 Ind(10, "memcpy(" + a + ", " + w + ","), Ind(17, "sizeof(" + a + "));"), Ind(7, "}")});
  if (type == "N")
    // The fetched text is copied for its own length, never beyond the
    // communication field, which can be narrower than a fetched number.
    return Join({Ind(7, blank), Ind(7, null_test), Ind(7, "{"),
                 Ind(10, "memset(" + a + " + sizeof(" + a + ") - 1, '0', 1);"), Ind(7, "}"), Ind(7, "else"),
                 Ind(7, "{"), Ind(10, "strncpy(" + a + ", " + w + ","),
                 Ind(18, "(strlen(" + w + ") < sizeof(" + a + ") ? strlen(" + w + ") : sizeof(" + a + ")));"),
                 Ind(7, "}")});
  if (type == "D")
    return Join({Ind(7, null_test), Ind(7, "{"), Ind(10, blank), Ind(10, "memcpy(" + a + ", &empty_date,"),
                 Ind(17, "sizeof(" + a + "));"), Ind(7, "}"), Ind(7, "else"), Ind(7, "{"),
                 Ind(10, "memcpy(" + a + ", " + w + ","), Ind(17, "sizeof(" + a + "));"), Ind(7, "}")});
  return {};
}

}  // namespace generator::tpserver
