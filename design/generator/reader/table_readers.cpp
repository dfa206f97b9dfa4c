// Readers of the dictionary: table and column definitions, domains, formats
// and lists of values.
#include "design/generator/reader/reader_db.h"
#include "design/generator/reader/readers.h"

namespace generator::reader {

namespace {

bool NotBlank(std::string_view s) { return !TrimText(s).empty(); }

// What the column reader derives from one column row.
void DeriveFromColumn(DesignIndexes& d, const ColDefRow& c) {
  if (NotBlank(c[coldef::DOMAIN_NAME]) && d.GetDomainIndx(c[coldef::DOMAIN_NAME]) == 0)
    qvd_libdef_gl_fields_GetRec(d, c[coldef::DOMAIN_NAME]);
  if (NotBlank(c[coldef::LOV_TABLE_NAME]) && d.GetLovIndx(c[coldef::LOV_TABLE_NAME]) == 0)
    qvd_libdef_lov_value_GetRec(d, c[coldef::LOV_TABLE_NAME]);
  const std::string& key_part = c[coldef::KEY_PART_1];
  if (NotBlank(key_part) && key_part != "0") d.AddKeyColumn(c[coldef::TABLE_NAME], c[coldef::COLUMN_NAME], key_part);
  if (NotBlank(c[coldef::TARGET_TABLE]) && c[coldef::FOREIGN_KEY_REF] == "Y") d.AddRefTable(c[coldef::TARGET_TABLE]);
  if (NotBlank(c[coldef::VALIDATION])) d.ParseColumnRefs(c[coldef::TABLE_NAME], c[coldef::VALIDATION], "", 0);
  if (NotBlank(c[coldef::ACCESS_TEST])) d.ParseColumnRefs(c[coldef::TABLE_NAME], c[coldef::ACCESS_TEST], "", 0);

  if (Upper(c[coldef::TABLE_NAME]) != Upper(d.job.gVsMainTable)) return;
  const std::string main_table = Lower(d.job.gVsMainTable);
  const std::string column = Lower(c[coldef::COLUMN_NAME]);
  if (d.GetScreenFieldIndx(main_table, column) > 0) {
    d.MainColIndex.Append(MainColRow{Lower(c[coldef::TABLE_NAME]), column, 0, ""});
    if (NotBlank(c[coldef::DEF_VALUE])) {
      int n = d.DefvalIndex.Append(DefvalRow{Lower(c[coldef::TABLE_NAME]), column, 0, "", ""});
      d.ParseColumnRefs(c[coldef::TABLE_NAME], c[coldef::DEF_VALUE], "DEFVAL", n);
    }
  }
  if (NotBlank(c[coldef::DELETION_TEST])) d.DelTestIndex.Append(DelTestRow{Lower(c[coldef::TABLE_NAME]), column});
}

}  // namespace

int qvd_libdef_relations_GetRec(DesignIndexes& d, const std::string& table) {
  if (IsConstantTable(table)) return 0;
  design::StatementDescriptor& s = ReaderStmt(stmt::kRelations);
  design::ODBC_stmtSetMaxRows(s, 1);
  design::ResultArray r;
  int rc = RunReaderQuery(stmt::kRelations, "SELECT * FROM qvd_libdef_relations WHERE table_name = ?",
                          {CharParam(table, 20)}, r);
  if (IsDbFailure(rc)) return FailStatement(stmt::kRelations, stmt::kRelationsWork);
  if (rc == 100 || !HasRows(r)) return NothingFound();

  TabDefRow row{FirstRow(r, tabdef::kNames)};
  row.v[tabdef::TABLE_NAME] = Lower(row.v[tabdef::TABLE_NAME]);
  d.TabDefIndex.Append(row);
  if (Upper(row.v[tabdef::TABLE_NAME]) == Upper(d.job.gVsMainTable)) {
    d.job.gVsMainTableLong =
        NotBlank(row.v[tabdef::TABLE_NAME_LONG]) ? row.v[tabdef::TABLE_NAME_LONG] : row.v[tabdef::TABLE_NAME];
    for (int i = 0; i < 10; ++i) {
      if (row.v[tabdef::DELETE_CODE_01 + i] == "C")
        d.ChildTabIndex.Append(ChildTabRow{Lower(row.v[tabdef::CHILD_TABLE_01 + i]), 0, "", 0, ""});
    }
  }
  return CommitRead(stmt::kRelationsWork);
}

int qvd_libdef_fields_GetRec(DesignIndexes& d, const std::string& table) {
  if (IsConstantTable(table)) return 0;
  return ReadInPages(
      stmt::kFields, stmt::kFieldsWork,
      "SELECT * FROM qvd_libdef_fields WHERE table_name = ? ORDER BY table_name ASC, column_name ASC",
      {CharParam(table, 20)}, [&d](const design::ResultArray& r) {
        for (ColDefRow& row : AllRows(r, coldef::kNames)) {
          ColDefRow stored = row;
          stored[coldef::TABLE_NAME] = Lower(row[coldef::TABLE_NAME]);
          stored[coldef::COLUMN_NAME] = Lower(row[coldef::COLUMN_NAME]);
          d.ColDefIndex.Append(std::move(stored));
          // The adders get the names as delivered and lower-case them themselves.
          DeriveFromColumn(d, row);
        }
      });
}

int qvd_libdef_gl_fields_GetRec(DesignIndexes& d, const std::string& domain_name) {
  design::StatementDescriptor& s = ReaderStmt(stmt::kDomains);
  design::ODBC_stmtSetMaxRows(s, 1);
  design::ResultArray r;
  int rc = RunReaderQuery(stmt::kDomains, "SELECT * FROM qvd_libdef_gl_fields WHERE domain_name = ?",
                          {CharParam(domain_name, 15)}, r);
  if (IsDbFailure(rc)) return DescribeStatementFailure(stmt::kDomains, stmt::kDomainsWork);
  if (rc == 100 || !HasRows(r)) return -1;
  DomainRow row = FirstRow(r, domain::kNames);
  row[domain::DOMAIN_NAME] = Lower(row[domain::DOMAIN_NAME]);
  d.DomainIndex.Append(row);
  if (NotBlank(row[domain::FORMAT_CODE]) && d.GetFormatIndx(row[domain::FORMAT_CODE]) == 0)
    qvd_libdef_gl_format_GetRec(d, row[domain::FORMAT_CODE]);
  return 0;
}

int qvd_libdef_gl_format_GetRec(DesignIndexes& d, const std::string& format_code) {
  design::StatementDescriptor& s = ReaderStmt(stmt::kFormats);
  design::ODBC_stmtSetMaxRows(s, 1);
  design::ResultArray r;
  int rc = RunReaderQuery(stmt::kFormats, "SELECT * FROM qvd_libdef_gl_format WHERE format_code = ?",
                          {CharParam(format_code, 3)}, r);
  if (IsDbFailure(rc)) return DescribeStatementFailure(stmt::kFormats, stmt::kFormatsWork);
  if (rc == 100 || !HasRows(r)) return -1;
  d.FormatIndex.Append(FirstRow(r, format::kNames));
  return 0;
}

int qvd_libdef_lov_value_GetRec(DesignIndexes& d, const std::string& list_table) {
  design::ResultArray r;
  int rc = RunReaderQuery(
      stmt::kLovValues,
      "SELECT * FROM qvd_libdef_lov_value WHERE lov_table_name = ? ORDER BY lov_table_name ASC, lov_code ASC",
      {CharParam(list_table, 20)}, r);
  if (IsDbFailure(rc)) return DescribeStatementFailure(stmt::kLovValues, stmt::kLovValuesWork);
  if (rc == 100 || !HasRows(r)) return -1;
  static constexpr std::array<std::string_view, 4> kRead{"LOV_TABLE_NAME", "LOV_CODE", "LOV_DESCR", "LATEST_UPDATE"};
  std::vector<std::array<std::string, 4>> rows = AllRows(r, kRead);
  const std::string count = std::to_string(rows.size());
  for (const auto& v : rows) d.LovIndex.Append(LovRow{Lower(v[0]), v[1], v[2], v[3], count});
  return 0;
}

}  // namespace generator::reader
