// The statement emitters on the demo module CUSTMAS (main table customer,
// key customer_id shown as a visible key field), line by line where the two
// styles differ, and run: the generated lines of each statement are played
// by a small evaluator of the Basic they are made of, joined with the fixed
// text the code template puts around them, and the statement executes on
// the demo database's prototype table with its parameters bound, on SQLite
// and, when a server is given, on PostgreSQL.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/tests/db_fixture.h"
#include "design/generator/emitters/data_entry.h"
#include "design/generator/emitters/form_fields.h"
#include "design/generator/emitters/returned_data.h"
#include "design/generator/emitters/sql_statements.h"
#include "design/generator/emitters/tests/emitter_fixture.h"
#include "design/generator/reader/index_linking.h"
#include "design/generator/reader/readers.h"
#include "design/generator/reader/reader_db.h"
#include "design/utility/shell/design_db_load.h"

namespace generator::emit {
namespace {

using testing::L;
using testing::Lines;
using testing::Split;

// Plays the assignment lines of generated statements: string literals, the
// quote-character variable, working variables, entity properties and buffer
// reads joined by "&"; parameter arrays; the blank-for-empty test. Calls of
// conversion routines leave the values as they are.
class BasicLines {
 public:
  explicit BasicLines(std::map<std::string, std::string> record) : record_(std::move(record)) {}

  void Run(const std::string& text) {
    for (std::string line : Split(text)) {
      line.erase(0, line.find_first_not_of(' '));
      if (line.empty() || line.rfind("Call ", 0) == 0) continue;
      static const std::regex redim(R"(ReDim (Preserve )?\w+\(1 To (\d+)\))");
      static const std::regex blank(R"re(If (\S+) = "" Then (\S+) = " ")re");
      std::smatch m;
      if (std::regex_match(line, m, redim)) {
        if (!m[1].matched) params_.clear();
        params_.resize(std::stoul(m[2]) + 1);
      } else if (std::regex_match(line, m, blank)) {
        ASSERT_EQ(m[1], m[2]) << line;
        if (Value(m[1]).empty()) Assign(m[1], " ");
      } else {
        const size_t eq = line.find(" = ");
        ASSERT_NE(eq, std::string::npos) << line;
        Assign(line.substr(0, eq), Expression(line.substr(eq + 3)));
      }
    }
  }
  std::string& Var(const std::string& name) { return vars_[name]; }
  // Parameters 1 to n as bind texts, element 0 empty.
  const design::TextArray& Params() const { return params_; }

 private:
  static std::optional<size_t> ParamIndex(const std::string& name) {
    static const std::regex param(R"((?:pVsParam|par)\((\d+)\))");
    std::smatch m;
    if (std::regex_match(name, m, param)) return std::stoul(m[1]);
    return std::nullopt;
  }
  void Assign(const std::string& name, const std::string& value) {
    if (auto i = ParamIndex(name)) {
      ASSERT_LT(*i, params_.size()) << name << " outside the parameter array";
      params_[*i] = value;
    } else {
      vars_[name] = value;
    }
  }
  std::string Value(const std::string& term) {
    static const std::regex get_val(R"re(\w+c_GetVal\("DATA", "(\w+)", "(\w+)", p_curr_indx\))re");
    std::smatch m;
    if (term == "Trim$(pVsQuote)" || term == "Trim$(dbase_quotechar)") return "\"";
    if (std::regex_match(term, m, get_val)) return record_.at(std::string(m[1]) + "_" + std::string(m[2]));
    if (term.rfind("aVoDBEntity.", 0) == 0) return record_.at(term.substr(12));
    if (auto i = ParamIndex(term)) return params_.at(*i);
    auto v = vars_.find(term);
    EXPECT_NE(v, vars_.end()) << "unknown term " << term;
    return v == vars_.end() ? "" : v->second;
  }
  // Terms joined by " & ".
  std::string Expression(const std::string& e) {
    std::string out;
    size_t i = 0;
    while (i < e.size()) {
      if (e[i] == '"') {
        for (++i; i < e.size(); ++i) {
          if (e[i] == '"' && i + 1 < e.size() && e[i + 1] == '"') out += '"', ++i;
          else if (e[i] == '"') break;
          else out += e[i];
        }
        ++i;
      } else {
        size_t start = i;
        int depth = 0;
        bool quoted = false;
        for (; i < e.size(); ++i) {
          if (e[i] == '"') quoted = !quoted;
          if (quoted) continue;
          if (e[i] == '(') ++depth;
          if (e[i] == ')') --depth;
          if (e[i] == ' ' && depth == 0) break;
        }
        out += Value(e.substr(start, i - start));
      }
      if (e.compare(i, 3, " & ") == 0) i += 3;
      else EXPECT_EQ(i, e.size()) << "unexpected text in " << e;
    }
    return out;
  }

  std::map<std::string, std::string> record_;
  std::map<std::string, std::string> vars_;
  design::TextArray params_{""};
};

// The demo dataset's design database with its prototype tables, loaded by
// the system's loader.
class CustmasStatements : public design::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string login = IsPostgres() ? user : "admin";
    ASSERT_EQ(utility::LoadDesignDatabase(std::filesystem::path(PRAVIK_SOURCE_DIR) / "design/templates/DSETINFO/KIVROD",
                                          data_source, login, password),
              "");
    Connect();
  }
  void TearDown() override {
    reader::ResetReaderStmts();
    DbTest::TearDown();
    // unixODBC keeps the driver list of the first ODBC folder it read, so
    // every test's folder stays until the program ends.
    static std::vector<std::unique_ptr<platform::testing::OdbcTestEnv>> kept;
    if (env) kept.push_back(std::move(env));
  }
  void Read(const std::string& version, const std::string& module = "CUSTMAS") {
    reader::ResetDesignIndexes(d);
    d.settings.TemplateVersion = version;
    d.settings.UserLanguage = "ENG";
    d.job.CurrentModule = module;
    ASSERT_EQ(reader::ReadDesignModule(d), "");
    reader::SetDesignIndexes(d);
    version_ = version;
  }
  EmitScope Scope() { return EmitScope{d, version_, trace}; }
  std::string Get(const std::string& mode) {
    std::string error;
    return EditOBASGetRecord(Scope(), mode, nullptr, error);
  }
  std::string Save(const std::string& mode) {
    std::string error;
    return EditOBASSaveRecord(Scope(), state, mode, nullptr, error);
  }
  std::string Stmt() const { return version_ == "VB432" ? "pVsStmt" : "stmt"; }

  // The read of one mode for the record, as the template joins it:
  // SELECT <list> FROM customer WHERE <key condition> ORDER BY <order>.
  design::ResultArray ReadRecord(const std::map<std::string, std::string>& record, const std::string& mode) {
    BasicLines b(record);
    b.Var("pVsStmt") = "";
    b.Run(Get("SELECT"));
    const std::string pkey = version_ == "VB432" ? "pVsPkeyStmt" : "t_pkey_stmt";
    const std::string order = version_ == "VB432" ? "pVsOrderBy" : "t_order_by";
    b.Var(pkey) = "";
    b.Var(order) = "";
    b.Run(Get(mode));
    return Execute("SELECT " + b.Var("pVsStmt") + " FROM customer WHERE " + b.Var(pkey) + " ORDER BY " + b.Var(order),
                   b.Params());
  }
  // INSERT INTO customer (<columns>) VALUES (<parameters>), or
  // UPDATE customer SET <set list> WHERE <key condition>.
  void SaveRecord(const std::map<std::string, std::string>& record, bool insert) {
    BasicLines b(record);
    b.Run(Save("MOVE"));
    std::string& stmt = b.Var(Stmt());
    if (insert) {
      stmt = "INSERT INTO customer (";
      b.Run(Save("INSERT1"));
      b.Var(Stmt()) += ") VALUES (";
      b.Run(Save("INSERT2"));
      b.Var(Stmt()) += ")";
    } else {
      stmt = "UPDATE customer SET ";
      b.Run(Save("UPDATE1"));
      b.Var(Stmt()) += " WHERE ";
      b.Run(Save("UPDATE2"));
    }
    Execute(b.Var(Stmt()), b.Params());
  }
  void DeleteRecord(const std::map<std::string, std::string>& record) {
    BasicLines b(record);
    b.Run(EditOBASDeleteRecord(Scope(), "MOVE"));
    b.Var(Stmt()) = "DELETE FROM customer WHERE ";
    b.Run(EditOBASDeleteRecord(Scope(), "1"));
    Execute(b.Var(Stmt()), b.Params());
  }
  design::ResultArray Execute(const std::string& sql, const design::TextArray& params) {
    design::StatementDescriptor s;
    design::ResultArray r;
    int rc = design::ODBC_execSQLParams(s, sql, params, r);
    EXPECT_TRUE(rc == 0 || rc == 100) << sql << " (" << rc << ") " << design::ODBC_getErrorText();
    EXPECT_EQ(design::ODBC_commit(), 0);
    return r;
  }
  static std::string Id(const design::ResultArray& r) { return design::ResultColStr(r, "customer_id"); }

  reader::DesignIndexes d;
  std::string version_, trace;
  SaveRecordState state;
};

// The emitted lines do not depend on the database: these run on SQLite only.
class CustmasLines : public CustmasStatements {};

TEST_P(CustmasLines, LinesOfBothStyles) {
  Read("VB4");
  const std::string q4 = "\" & Trim$(dbase_quotechar) & \"customer_id\" & Trim$(dbase_quotechar) & \"";
  EXPECT_EQ(Split(Get("MATCH")),
            (Lines{L(9, "ReDim par(1 To 1)"), L(9, "par(1) = custmasc_GetVal(\"DATA\", \"customer\", \"customer_id\", p_curr_indx)"),
                   L(9, "par(1) = par(1) & \"*|*SQL_CHAR%|%10\""), L(9, "t_pkey_stmt = t_pkey_stmt & \" " + q4 + " = ?\""),
                   L(9, "t_order_by = t_order_by & \" " + q4 + " ASC\"")}));
  EXPECT_EQ(Split(EditOBASDeleteRecord(Scope(), "MOVE")),
            (Lines{L(4, "t_customer_customer_id = custmasc_GetVal(\"DATA\", \"customer\", \"customer_id\", p_curr_indx)")}));
  // The company shown beside the customer is never saved.
  EXPECT_EQ(Get("STMTHANDLE"), L(4, "Static stmtInfocompany1 As typStmtInfo"));
  EXPECT_EQ(Save("STMTHANDLE"), "");
  Lines conv = Split(Get("CONV2"));
  ASSERT_GE(conv.size(), 2u);
  EXPECT_EQ(conv[0], L(13, "Call ODBC_resultCol2str(result(),\"COMP_NAME_ID\",t_tmp_data)"));
  EXPECT_EQ(conv[1], L(13, "t_ok = custmasc_PutVal(\"DATA\", \"customer\", \"comp_name_id\", p_curr_indx, t_tmp_data)"));

  Read("VB432");
  const std::string q = "\" & Trim$(pVsQuote) & \"customer_id\" & Trim$(pVsQuote) & \"";
  EXPECT_EQ(Split(Get("NEXT")),
            (Lines{L(9, "ReDim pVsParam(1 To 1)"), L(9, "pVsParam(1) = aVoDBEntity.customer_customer_id"),
                   L(9, "If pVsParam(1) = \"\" Then pVsParam(1) = \" \""),
                   L(9, "pVsParam(1) = pVsParam(1) & \"*|*SQL_CHAR%|%10\""),
                   L(9, "pVsPkeyStmt = pVsPkeyStmt & \"(" + q + " > ?)\""),
                   L(9, "pVsOrderBy = pVsOrderBy & \"" + q + " ASC\"")}));
  // Ten input fields of the customer are set; the key is parameter 11.
  Lines set = Split(Save("UPDATE1"));
  ASSERT_EQ(set.size(), 31u);
  EXPECT_EQ(set[0], L(9, "ReDim pVsParam(1 To 10)"));
  EXPECT_EQ(set[1], L(9, "pVsParam(1) = pVscustomer_cu_first_name"));
  EXPECT_EQ(set[2], L(9, "pVsParam(1) = pVsParam(1) & \"*|*SQL_CHAR%|%15\""));
  EXPECT_EQ(set[3], L(9, "pVsStmt = pVsStmt & Trim$(pVsQuote) & \"cu_first_name\" & Trim$(pVsQuote) & \" = ?\""));
  EXPECT_EQ(Split(Save("UPDATE2")),
            (Lines{L(9, "ReDim Preserve pVsParam(1 To 11)"), L(9, "pVsParam(11) = pVscustomer_customer_id"),
                   L(9, "pVsParam(11) = pVsParam(11) & \"*|*SQL_CHAR%|%10\""),
                   L(9, "pVsStmt = pVsStmt & Trim$(pVsQuote) & \"customer_id\" & Trim$(pVsQuote) & \" = ?\"")}));
}

// The blocks of a text whose blocks are separated by an empty line.
std::vector<std::string> Blocks(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n\r\n", start)) != std::string::npos; start = end + 4)
    out.push_back(text.substr(start, end - start));
  out.push_back(text.substr(start));
  return out;
}

TEST_P(CustmasLines, FormEmittersOnTheCustomerModule) {
  Read("VB432");
  // No check boxes on the customer form.
  EXPECT_EQ(EditReadToggle(Scope()), "");
  EXPECT_EQ(EditUpdateToggle(Scope()), "");
  // Button 1 (find a customer) works in every mode; extended form 1 holds
  // the address.
  Lines func = Split(EditDataEntry(Scope(), "FUNC"));
  ASSERT_EQ(func.size(), 16u);
  EXPECT_EQ(func[0], L(4, "mViModeComButton1 = gCiCB_ALWAYS"));
  EXPECT_EQ(func[1], L(4, "Me!com_func_1.Visible = True"));
  EXPECT_EQ(func[2], L(4, "mViModeComButton2 = gCiCB_UNDEF"));
  Lines tabs = Split(EditDataEntry(Scope(), "TABS"));
  ASSERT_EQ(tabs.size(), 9u);
  EXPECT_EQ(tabs[0], L(7, "Me!tab_attributes.Tabs(\"ext1_frame\").Caption = mVsExt1Caption"));
  EXPECT_EQ(tabs[2], L(7, "Me!tab_attributes.Tabs.Remove \"ext2_frame\""));
  // The customer list returns the customer's identity.
  EXPECT_EQ(Split(EditReceiveData(Scope(), "RECEIVE")),
            (Lines{L(16, "Case \"customer_customer_id\""),
                   L(18, "pVoDMFields.Item(\"customer_customer_id\").FormData = .FieldValue")}));
  // Input fields with a rule or a list start as not validated; the company
  // (checked for existence) does not.
  Lines valid = Split(EditFldPos(Scope(), "VALID"));
  ASSERT_EQ(valid.size(), 7u);
  EXPECT_EQ(valid[0], L(7, "t_ok = custmasc_PutVal(\"VALID\", \"customer\", \"cu_first_name\", p_curr_indx, \"N\")"));
  EXPECT_EQ(valid[3], L(7, "t_ok = custmasc_PutVal(\"VALID\", \"customer\", \"cu_country\", p_curr_indx, \"N\")"));
  // Moves: every visible field on both panels; the turnover is a number.
  Lines to = Split(EditMoveToForm(Scope()));
  EXPECT_EQ(to[0], L(9, "Me!customer_customer_id = CStr(.Item(\"customer_customer_id\").FormData)"));
  EXPECT_EQ(to[4], L(9, "Me!company_co_phone_no = CStr(.Item(\"company_co_phone_no\").FormData)"));
  ASSERT_EQ(to.size(), 11u + 4);
  EXPECT_EQ(to[11], L(9, "pVsUseFormat = .Item(\"customer_cu_total_amount\").Format"));
  EXPECT_EQ(to[14], L(9, "Me!customer_cu_total_amount = pVsTmpData"));
  // The field collection: the key of the main table, and the related
  // company's phone shown for display; button 1 is active on every field.
  std::vector<std::string> blocks = Blocks(EditFieldColAdd(Scope(), "FIELD"));
  auto block = [&](const std::string& table, const std::string& column) {
    for (const std::string& b : blocks)
      if (b.find("GetDictionaryProp \"" + table + "\", \"" + column + "\",") != std::string::npos) return Split(b);
    return Lines{};
  };
  const auto prop = [](const std::string& p, const std::string& v) {
    return L(9, "pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item(\"" + p + "\")) = " + v);
  };
  EXPECT_EQ(block("customer", "customer_id"),
            (Lines{L(9, "gVoDictField.GetDictionaryProp \"customer\", \"customer_id\", pVvDictFieldPropArray()"),
                   prop("FieldType", "\"Pkey\""), prop("ActComButton1", "True"),
                   L(9, ".Add \"customer\", \"customer_id\", pVvDictFieldPropArray(), pVvDMFieldPropArray()"),
                   L(9, "Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, \"SetDef\")")}));
  EXPECT_EQ(block("company", "co_phone_no"),
            (Lines{L(9, "gVoDictField.GetDictionaryProp \"company\", \"co_phone_no\", pVvDictFieldPropArray()"),
                   prop("BtableColumn", "False"), prop("FieldType", "\"Display\""), prop("ActComButton1", "True"),
                   prop("TabKey", "\"attr_frame\""),
                   L(9, ".Add \"company\", \"co_phone_no\", pVvDictFieldPropArray(), pVvDMFieldPropArray()"),
                   L(9, "Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, \"SetDef\")")}));

  Read("VB4");
  EXPECT_EQ(Split(EditDataEntry(Scope(), "FUNC"))[0], L(7, "custmasb_comm(glob_curr_indx).func_1_mode = \"\""));
  EXPECT_EQ(Split(EditReceiveData(Scope(), "RECEIVE")),
            (Lines{L(7, "Case \"custlstB\" ' S_TAB, Customer list"),
                   L(9, "t_ok = custmasc_PutVal(\"DATA\", \"customer\", \"customer_id\", t_calling_indx, "
                        "WOLK_GetVal(\"customer\", \"customer_id\"))")}));
  // The older targets move only the main form's fields.
  EXPECT_EQ(Split(EditMoveFromForm(Scope())).size(), 7u);

  // The customer list, called by the customer module: the caller's Case arm
  // with its form labels, and the selection field and grid columns of the
  // field collection.
  Read("VB4", "CUSTLST");
  EXPECT_EQ(EditDataEntry(Scope(), "DELIVERED"),
            L(7, "Case \"custmasB\", \"custmas1\", \"custmas2\", \"custmas3\", \"custmas4\", \"custmas5\", "
                 "\"custmas6\", \"custmas7\", \"custmas8\"  ' M_TAB, Customer maintenance"));
  Read("VB432", "CUSTLST");
  EXPECT_EQ(EditMoveToForm(Scope()), L(9, "Me!F_customer_cu_last_name = CStr(.Item(\"F_customer_cu_last_name\").FormData)"));
  EXPECT_EQ(Split(EditFieldColAdd(Scope(), "SEL_FIELD")),
            (Lines{L(9, "gVoDictField.GetDictionaryProp \"customer\", \"cu_last_name\", pVvDictFieldPropArray()"),
                   L(9, ".Add \"F_customer\", \"cu_last_name\", pVvDictFieldPropArray(), pVvDMFieldPropArray()"),
                   L(9, ".Add \"T_customer\", \"cu_last_name\", pVvDictFieldPropArray(), pVvDMFieldPropArray()"),
                   L(9, "Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, \"SetDef\")")}));
  std::vector<std::string> grid = Blocks(EditFieldColAdd(Scope(), "GRID_FIELD"));
  ASSERT_EQ(grid.size(), 5u);
  EXPECT_EQ(Split(grid[0])[0], L(9, "gVoDictField.GetDictionaryProp \"customer\", \"customer_id\", pVvDictFieldPropArray()"));
}

TEST_P(CustmasStatements, StatementsRunOnThePrototypeTable) {
  for (const char* version : {"VB432", "VB4"}) {
    SCOPED_TRACE(version);
    Read(version);
    std::map<std::string, std::string> rec{{"customer_customer_id", "C1002"}};
    EXPECT_EQ(design::ResultColStr(ReadRecord(rec, "MATCH"), "cu_last_name"), "Nordmann");
    EXPECT_EQ(Id(ReadRecord(rec, "NEXT")), "C1003");
    EXPECT_EQ(Id(ReadRecord(rec, "PREV")), "C1001");
    rec["customer_customer_id"] = "C9";
    EXPECT_EQ(Id(ReadRecord(rec, "LAST")), "C1004");
    rec["customer_customer_id"] = "";
    EXPECT_EQ(Id(ReadRecord(rec, "FIRST")), "C1001");
    EXPECT_EQ(Id(ReadRecord(rec, "NEXT")), "C1001");  // an empty key reads as one blank

    // A new customer whose values hold quotes and SQL: bound, they are data.
    std::map<std::string, std::string> row{
        {"customer_customer_id", "C2001"},     {"customer_cu_first_name", "Sean"},
        {"customer_cu_last_name", "O'Brien"},  {"customer_comp_name_id", "Alpine Tours"},
        {"customer_cu_street", "x'); DROP TABLE customer"}, {"customer_cu_address", "Cork"},
        {"customer_cu_postal_code", "T12"},    {"customer_cu_country", "IRL"},
        {"customer_cu_phone_no", "+353 21 000"}, {"customer_cu_total_amount", "1234"},
        {"customer_cu_note", ""}};
    SaveRecord(row, true);
    design::ResultArray r = ReadRecord(row, "MATCH");
    EXPECT_EQ(design::ResultColStr(r, "cu_last_name"), "O'Brien");
    EXPECT_EQ(design::ResultColStr(r, "cu_street"), "x'); DROP TABLE customer");
    EXPECT_EQ(std::stod(design::ResultColStr(r, "cu_total_amount")), 1234);  // numeric(.., 2) on a server

    row["customer_cu_last_name"] = "O\"Neill";
    row["customer_cu_total_amount"] = "99";
    SaveRecord(row, false);
    r = ReadRecord(row, "MATCH");
    EXPECT_EQ(design::ResultColStr(r, "cu_last_name"), "O\"Neill");
    EXPECT_EQ(std::stod(design::ResultColStr(r, "cu_total_amount")), 99);
    // The other customers are untouched.
    EXPECT_EQ(design::ResultColStr(ReadRecord({{"customer_customer_id", "C1001"}}, "MATCH"), "cu_last_name"),
              "Lindqvist");

    DeleteRecord(row);
    EXPECT_EQ(ReadRecord(row, "MATCH").UpperRow(), 0);
    EXPECT_EQ(Id(ReadRecord({{"customer_customer_id", "C1004"}}, "PREV")), "C1003");
  }
}

INSTANTIATE_TEST_SUITE_P(Dbms, CustmasStatements,
                         ::testing::Values(design::testing::Dbms::kSqlite, design::testing::Dbms::kPostgres),
                         design::testing::DbmsName);
INSTANTIATE_TEST_SUITE_P(Dbms, CustmasLines, ::testing::Values(design::testing::Dbms::kSqlite),
                         design::testing::DbmsName);

}  // namespace
}  // namespace generator::emit
