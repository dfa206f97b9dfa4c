// The comparisons on a copy of the demo module CUSTMAS, through the master-
// table step sequence as the generator runs it: a first run makes the
// earlier control module (and entity class) with its old-information blocks,
// the design is changed, and a second run in mode OLD compares. Each scenario
// checks the rows that the comparisons add to the lists and the marks they
// leave in the design. The files themselves are not edited here.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "design/generator/engine/step_sequences.h"
#include "design/generator/mtab/comparisons.h"
#include "design/generator/mtab/steps.h"
#include "design/generator/mtab/tests/list_rows.h"
#include "design/generator/mtab/tests/sequence_testing.h"
#include "design/generator/reader/job_steps.h"
#include "design/generator/reader/readers.h"
#include "design/generator/reader/tests/reader_fixture.h"
#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace generator::mtab {
namespace {

using testing::Row;

class CustmasComparison;

struct Scenario {
  std::string name;
  std::string version;
  // Statements that make the design of the earlier run, and those that turn
  // it into the changed design.
  std::vector<std::string> before, after;
  // Edits of the earlier control module's text before the second run.
  std::function<void(std::string&)> edit_earlier;
  std::function<void(CustmasComparison&)> check;
};

std::ostream& operator<<(std::ostream& os, const Scenario& s) { return os << s.name; }

class CustmasComparison : public reader::testing::ReaderDbTest, public ::testing::WithParamInterface<Scenario> {
 public:
  using reader::testing::ReaderDbTest::d;
  std::string StructureFile() const override { return "KIVROD"; }

  platform::testing::TempDir dir;
  platform::testing::ScopedEnv drive{"PRAVIK_DRIVE_C", dir.path().string()};
  platform::testing::ScopedEnv templates{"PRAVIK_DRIVE_T", std::string(PRAVIK_SOURCE_DIR) + "/design/templates/BBLOCK"};
  GeneratorContext ctx;
  MasterTableState state;
  std::unique_ptr<reader::DesignIndexAccess> access;
  // Rows of each list before the comparisons ran: "BFRM code", "1FRM form".
  std::map<std::string, std::size_t> built;

  std::string Run(const std::string& version, const std::string& mode) {
    reader::ResetDesignIndexes(d);
    d.settings.TemplateVersion = version;
    d.job.CurrentModule = "CUSTMAS";
    if (std::string m = reader::ReadDesignModule(d); !m.empty()) return m;
    ctx.lists.Clear();
    ctx.settings.TemplateVersion = version;
    ctx.settings.ClientSourceDir = "C:\\PRJ\\";
    ctx.settings.TemplateFolder = "T:\\" + version + "\\";
    SequenceSteps s = testing::ListSequenceSteps(ctx, d, state, access, mode,
                                                 [](const std::string&, const std::string&) { return std::string(); });
    // The lists as the event-list steps left them, just before the
    // comparisons.
    s.SetDesignIndexes = [this, link = s.SetDesignIndexes] {
      if (link) link();
      built.clear();
      for (const char* kind : {"BFRM", "1FRM", "2FRM", "CBAS", "OBAS", "DCLS"})
        if (KindEditLists* l = ctx.lists.Find(kind)) {
          built[std::string(kind) + " code"] = l->ProcEventList.size();
          built[std::string(kind) + " form"] = l->FormEventList.size();
        }
    };
    return RunStepSequence(ctx, s, "M_TAB");
  }

  // The rows the comparisons appended to a list.
  EventRows Added(const std::string& kind, const std::string& part) {
    KindEditLists* l = ctx.lists.Find(kind);
    if (l == nullptr) return {};
    const EventRows& rows = part == "form" ? l->FormEventList : l->ProcEventList;
    const std::size_t from = built.count(kind + " " + part) ? built[kind + " " + part] : 0;
    return EventRows(rows.begin() + static_cast<std::ptrdiff_t>(from), rows.end());
  }
  std::vector<EditEvent> RowsWith(const std::string& command) {
    std::vector<EditEvent> found;
    for (const char* kind : {"BFRM", "1FRM", "2FRM", "CBAS", "OBAS", "DCLS"})
      for (const char* part : {"code", "form"})
        for (const EditEvent& e : Added(kind, part))
          if (e.command == command) found.push_back(e);
    return found;
  }
  const reader::ScreenField& FieldOf(const std::string& column) {
    const int i = d.GetScreenFieldIndx(column == "co_phone_no" ? "company" : "customer", column);
    EXPECT_GT(i, 0) << column;
    static const reader::ScreenField none;
    return i > 0 ? d.ScreenFieldIndex[i] : none;
  }
  std::string Position(const std::string& column) {
    return std::to_string(d.GetScreenFieldIndx(column == "co_phone_no" ? "company" : "customer", column));
  }

  // The earlier control module (and entity class) of the first run, with the
  // controls named as the insert procedures name them.
  void WriteEarlierFiles(const std::string& version, const std::function<void(std::string&)>& edit) {
    for (reader::ScreenField& f : d.ScreenFieldIndex) {
      if (!f.control_name.empty()) continue;
      if (f.table == d.job.gVsMainTable) {
        f.control_name = "bas__" + f.column;
      } else {
        const int r = d.GetRelTabIndx(f.table);
        f.control_name = (r > 0 ? d.RelTabIndex[r].slot : std::string("????")) + "_" + f.column;
      }
    }
    std::vector<std::string> lines = {"Attribute VB_Name = \"custmasC\"", "Option Explicit"};
    for (const char* mode : {"RELTAB", "FIELDS", "EXTFORMS", "CMDBUTTNS", "SUBRELTAB"}) {
      lines.push_back("'(* _ZDECLARATIONS_" + std::string(mode) + ".._ *)");
      lines.push_back(EditDeclareOldInfo(d, version, mode, ctx.EmitTrace));
      lines.push_back("'(* _..ZDECLARATIONS_" + std::string(mode) + "_ *)");
      lines.push_back("' written by hand");
    }
    std::string text = platform::JoinCrlf(lines);
    if (edit) edit(text);
    std::filesystem::create_directories(dir.path() / "PRJ");
    ASSERT_TRUE(platform::WriteFileAtomically(dir.path() / "PRJ" / "custmasC.BAS", text));
    if (version != "VB432") return;
    std::vector<std::string> cls = {"VERSION 1.0 CLASS", "'(* _ZDECLARATIONS_PROPS.._ *)"};
    for (const reader::PropColRow& p : d.PropColIndex)
      cls.push_back("'" + p.table + "|" + p.column + "|" + p.table + "|");
    cls.push_back("'(* _..ZDECLARATIONS_PROPS_ *)");
    ASSERT_TRUE(platform::WriteFileAtomically(dir.path() / "PRJ" / "custmasD.CLS", platform::JoinCrlf(cls)));
  }
};

TEST_P(CustmasComparison, Scenario) {
  const Scenario& sc = GetParam();
  for (const std::string& sql : sc.before) Exec(sql);
  ASSERT_EQ(Run(sc.version, "NEW"), "");
  WriteEarlierFiles(sc.version, sc.edit_earlier);
  for (const std::string& sql : sc.after) Exec(sql);
  ASSERT_EQ(Run(sc.version, "OLD"), "");
  ASSERT_TRUE(sc.check);
  sc.check(*this);
}

// Statements on the copy of the demo dataset.
std::string Fld(const std::string& set, const std::string& column) {
  return "UPDATE qvd_screen_fldpan SET " + set + " WHERE module_name = 'CUSTMAS' AND column_name = '" + column + "'";
}
const std::string kHideNote = Fld("module_name = 'CUSTOLD'", "CU_NOTE");
const std::string kShowNote =
    "UPDATE qvd_screen_fldpan SET module_name = 'CUSTMAS' WHERE module_name = 'CUSTOLD' AND column_name = 'CU_NOTE'";
const std::string kHidePhone = Fld("module_name = 'CUSTOLD'", "CO_PHONE_NO");
const std::string kShowPhone =
    "UPDATE qvd_screen_fldpan SET module_name = 'CUSTMAS' WHERE module_name = 'CUSTOLD' AND column_name = "
    "'CO_PHONE_NO'";
const std::string kAllOnMainPanel =
    "UPDATE qvd_screen_fldpan SET panel_name = 'WOLK_PC_DBOX_BP' WHERE module_name = 'CUSTMAS' AND panel_name = "
    "'WOLK_PC_DBOX_E1'";
const std::string kAddressOnForm1 =
    "UPDATE qvd_screen_fldpan SET panel_name = 'WOLK_PC_DBOX_E1' WHERE module_name = 'CUSTMAS' AND column_name IN "
    "('CU_STREET', 'CU_ADDRESS', 'CU_POSTAL_CODE', 'CU_NOTE', 'CU_TOTAL_AMOUNT')";
const std::string kChildRestricted =
    "UPDATE qvd_libdef_relations SET delete_code_01 = 'R' WHERE table_name = 'CUSTOMER'";
const std::string kChildCascaded = "UPDATE qvd_libdef_relations SET delete_code_01 = 'C' WHERE table_name = 'CUSTOMER'";
const std::string kHideButton = "UPDATE qvd_screen_functions SET module_name = 'CUSTOLD' WHERE module_name = 'CUSTMAS'";
const std::string kShowButton = "UPDATE qvd_screen_functions SET module_name = 'CUSTMAS' WHERE module_name = 'CUSTOLD'";

EventRows ControlRemoval(const std::string& name) {
  return {Row("DELETE_FIELD", "Begin", "End", "Pan_" + name), Row("DELETE_FIELD", "Begin", "End", name),
          Row("DELETE_FIELD", "Begin", "End", "t_" + name)};
}
EventRows ProcedureRemoval(const std::string& name) {
  return {Row("DELETE_INCLUDE", "Sub " + name + "_Change(", "End Sub"),
          Row("DELETE_INCLUDE", "Sub " + name + "_GotFocus(", "End Sub"),
          Row("DELETE_INCLUDE", "Sub " + name + "_LostFocus(", "End Sub")};
}
EventRows First(const EventRows& rows, std::size_t n) {
  return EventRows(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(std::min(n, rows.size())));
}
// The rows stand in `rows` one after the other.
bool HoldsInOrder(const EventRows& rows, const EventRows& run) {
  return std::search(rows.begin(), rows.end(), run.begin(), run.end()) != rows.end();
}
EventRows Join(const EventRows& a, const EventRows& b) {
  EventRows all = a;
  all.insert(all.end(), b.begin(), b.end());
  return all;
}
bool Holds(const EventRows& rows, const EditEvent& row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}
std::size_t Mentioning(const EventRows& rows, const std::string& text) {
  std::size_t n = 0;
  for (const EditEvent& e : rows)
    if ((e.first + e.second + e.param1).find(text) != std::string::npos) ++n;
  return n;
}

const std::vector<std::string> kMainFormTags1 = {"display_popup_menu_ENABLE_EXT1", "fld_pos_ENABLE_EXT1",
                                                 "goto_ext_form_EXT1", "key_pos_ENABLE_EXT1"};

const Scenario kScenarios[] = {
    {"Unchanged",
     "VB4",
     {},
     {},
     nullptr,
     [](CustmasComparison& t) {
       // Nothing is removed; everything is kept under its earlier name.
       EXPECT_TRUE(t.RowsWith("DELETE_FIELD").empty());
       EXPECT_TRUE(t.RowsWith("DELETE_INCLUDE").empty());
       for (const reader::ScreenField& f : t.d.ScreenFieldIndex) {
         EXPECT_EQ(f.changed, "N") << f.column;
         EXPECT_NE(f.old_field_link, 0) << f.column;
       }
       EXPECT_EQ(t.FieldOf("cu_note").control_name, "bas__cu_note");
       EXPECT_EQ(t.FieldOf("co_phone_no").control_name, "SR01_co_phone_no");
       ASSERT_EQ(t.d.RelTabIndex.Count(), 1);
       EXPECT_EQ(t.d.RelTabIndex[1].slot, "SR01");
       EXPECT_EQ(t.d.RelTabIndex[1].state, "");  // display only in both runs
       EXPECT_EQ(t.d.ExtFormFlags(1), "Y");
       EXPECT_EQ(t.d.CmdButtonFlags(1), "Y");
       EXPECT_EQ(t.d.ChildTabIndex[1].new_flag, "");
       // Company's read group and the child check of reservation are
       // refilled in place.
       const EventRows obas = t.Added("OBAS", "code");
       ASSERT_EQ(obas.size(), 8u + 4u);
       EXPECT_EQ(obas[0], Row("DELETE_BETWEEN", "(* _Zget_record_company_1.._ *)", "(* _..Zget_record_company_1_ *)"));
       EXPECT_EQ(obas[7], Row("INSERT_BEFORE", "(* _..Zget_record_company_4_ *)", "(* _..Zget_record_RELTAB_4_ *)",
                              "company", "1"));
       EXPECT_EQ(obas[11], Row("INSERT_BEFORE", "(* _..Zchk_childs_CT_reservation_2_ *)",
                               "(* _..Zchk_childs_CT_CHILDTAB_2_ *)", "reservation", "1"));
       // The main form: the captions of the extended form's and the
       // command button's buttons.
       testing::ExpectRows(
           t.Added("BFRM", "form"),
           {Row("EXT_CAPTION", "Begin", "End", "com_ext_1"), Row("CMD_CAPTION", "Begin", "End", "com_func_1")},
           "BFRM form");
       testing::ExpectRows(t.Added("1FRM", "form"), {Row("CMD_CAPTION", "Begin", "End", "com_func_1")}, "1FRM form");
     }},
    {"DropField",
     "VB4",
     {},
     {"DELETE FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND column_name = 'CU_NOTE'"},
     nullptr,
     [](CustmasComparison& t) {
       testing::ExpectRows(First(t.Added("1FRM", "form"), 3), ControlRemoval("bas__cu_note"), "1FRM form");
       testing::ExpectRows(First(t.Added("1FRM", "code"), 3), ProcedureRemoval("bas__cu_note"), "1FRM code");
       EXPECT_EQ(t.RowsWith("DELETE_FIELD").size(), 3u);
       EXPECT_EQ(t.RowsWith("DELETE_INCLUDE").size(), 3u);
       EXPECT_EQ(t.d.ExtFormFlags(1), "Y");
     }},
    {"AddField",
     "VB4",
     {kHideNote},
     {kShowNote},
     nullptr,
     [](CustmasComparison& t) {
       EXPECT_EQ(t.FieldOf("cu_note").changed, "Y");
       EXPECT_EQ(t.FieldOf("cu_note").control_name, "");  // named when inserted
       EXPECT_EQ(t.FieldOf("cu_street").changed, "N");
       EXPECT_TRUE(t.RowsWith("DELETE_FIELD").empty());
       EXPECT_TRUE(t.RowsWith("DELETE_INCLUDE").empty());
       EXPECT_EQ(Mentioning(t.Added("1FRM", "code"), "cu_note"), 0u);
     }},
    {"MoveFieldToExtendedForm",
     "VB4",
     {},
     {Fld("panel_name = 'WOLK_PC_DBOX_E1'", "CU_PHONE_NO")},
     nullptr,
     [](CustmasComparison& t) {
       // Removed from the main form under its earlier name, inserted on
       // form 1 under the same name.
       testing::ExpectRows(First(t.Added("BFRM", "form"), 3), ControlRemoval("bas__cu_phone_no"), "BFRM form");
       // The code rows of a re-created field stand among those of the other
       // fields, in the current order.
       const EventRows code = t.Added("BFRM", "code");
       EXPECT_TRUE(HoldsInOrder(code, ProcedureRemoval("bas__cu_phone_no")));
       EXPECT_EQ(code[0],
                 Row("DELETE_BETWEEN", "(* _Zupcase_bas__customer_id_.._ *)", "(* _..Zupcase_bas__customer_id__ *)"));
       EXPECT_EQ(t.FieldOf("cu_phone_no").changed, "Y");
       EXPECT_EQ(t.FieldOf("cu_phone_no").control_name, "bas__cu_phone_no");
       EXPECT_EQ(Mentioning(t.Added("1FRM", "code"), "cu_phone_no"), 0u);
       EXPECT_EQ(t.RowsWith("DELETE_INCLUDE").size(), 3u);
     }},
    {"RetypeField",
     "VB4",
     {},
     {"UPDATE qvd_libdef_fields SET lov_code = 'L' WHERE table_name = 'CUSTOMER' AND column_name = 'CU_NOTE'"},
     nullptr,
     [](CustmasComparison& t) {
       EXPECT_EQ(t.FieldOf("cu_note").control_type, "COMB");
       EXPECT_EQ(t.FieldOf("cu_note").changed, "Y");
       testing::ExpectRows(First(t.Added("1FRM", "form"), 3), ControlRemoval("bas__cu_note"), "1FRM form");
       EXPECT_TRUE(HoldsInOrder(t.Added("1FRM", "code"), ProcedureRemoval("bas__cu_note")));
       EXPECT_EQ(t.RowsWith("DELETE_INCLUDE").size(), 3u);
     }},
    {"ChangeKeptFieldRule",
     "VB4",
     {},
     {"UPDATE qvd_libdef_fields SET validation = 'X > 0' WHERE table_name = 'CUSTOMER' AND column_name = 'CU_NOTE'"},
     nullptr,
     [](CustmasComparison& t) {
       // cu_note had no rule (NONE) and has one now (IF): its VALIDATION
       // block is replaced, and MESSAGE and VALID are written anew.
       const std::string n = "bas__cu_note", p = t.Position("cu_note");
       EXPECT_EQ(t.FieldOf("cu_note").check_kind, "IF");
       EXPECT_EQ(t.FieldOf("cu_note").changed, "N");
       const EventRows code = t.Added("1FRM", "code");
       EXPECT_TRUE(HoldsInOrder(
           code,
           {Row("DELETE_BETWEEN", "(* _Zpost_" + n + "_VALIDATION*_ *)", "(* _..Zpost_" + n + "_VALIDATION%_ *)", n),
            Row("INSERT_BEFORE", "(* _..Zpost_" + n + "_VALIDATION%_ *)", "(* _..Zpost_VALIDATION_FIELD_ *)", n, p),
            Row("DELETE_BETWEEN", "(* _Zupcase_" + n + "_.._ *)", "(* _..Zupcase_" + n + "__ *)")}));
       EXPECT_TRUE(
           Holds(code, Row("INSERT_BEFORE", "(* _..Zpost_" + n + "_VALID_ *)", "(* _..Zpost_VALID_FIELD_ *)", n, p)));
       EXPECT_TRUE(Holds(
           code, Row("INSERT_BEFORE", "(* _..Zpost_" + n + "_MESSAGE_ *)", "(* _..Zpost_MESSAGE_FIELD_ *)", n, p)));
       // A neighbour without a rule only has its VALIDATION block emptied;
       // those that keep their rule get no VALIDATION row.
       EXPECT_EQ(Mentioning(code, "_..Zpost_bas__cu_total_amount_VALIDATION%_"), 1u);
       EXPECT_EQ(Mentioning(code, "_..Zpost_bas__cu_street_VALIDATION%_"), 0u);
       EXPECT_EQ(Mentioning(t.Added("BFRM", "code"), "_..Zpost_bas__cu_last_name_VALIDATION%_"), 0u);
       EXPECT_TRUE(t.RowsWith("DELETE_FIELD").empty());
       EXPECT_TRUE(t.RowsWith("EDIT_FIELD").empty());
     }},
    {"DropRelatedTable",
     "VB4",
     {},
     {"DELETE FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND column_name = 'CO_PHONE_NO'"},
     nullptr,
     [](CustmasComparison& t) {
       EXPECT_EQ(t.d.RelTabIndex.Count(), 0);
       testing::ExpectRows(First(t.Added("OBAS", "code"), 2),
                           {Row("DELETE_INCLUDE", "(* _Zget_record_company*_ *)", "(* _..Zget_record_company%_ *)"),
                            Row("DELETE_INCLUDE", "(* _Zsave_record_company*_ *)", "(* _..Zsave_record_company%_ *)")},
                           "OBAS");
       testing::ExpectRows(First(t.Added("BFRM", "form"), 3), ControlRemoval("SR01_co_phone_no"), "BFRM form");
       EXPECT_EQ(t.ctx.lists.Find("RSRV"), nullptr);
     }},
    {"AddRelatedTable",
     "VB4",
     {kHidePhone},
     {kShowPhone},
     nullptr,
     [](CustmasComparison& t) {
       ASSERT_EQ(t.d.RelTabIndex.Count(), 1);
       EXPECT_EQ(t.d.RelTabIndex[1].slot, "SR01");
       EXPECT_EQ(t.d.RelTabIndex[1].state, "R");  // read, not saved: a display field
       EXPECT_EQ(Mentioning(t.Added("OBAS", "code"), "company"), 0u);
       EXPECT_EQ(t.FieldOf("co_phone_no").changed, "Y");
     }},
    {"SlotsKeptNewTableInFirstFreeSlot",
     "VB4",
     {},
     {"INSERT INTO qvd_libdef_unity (table_name, target_table) VALUES ('CUSTOMER', 'RESERVATION')",
      "INSERT INTO qvd_libdef_unitykeys (source_table, target_table, key_column_1) VALUES ('CUSTOMER', 'RESERVATION', "
      "'CUSTOMER_ID')",
      "INSERT INTO qvd_screen_fldpan (module_name, panel_name, table_name, column_name, field_type, pc_visible) "
      "VALUES ('CUSTMAS', 'WOLK_PC_DBOX_BP', 'RESERVATION', 'CUSTOMER_ID', 'V', '1')"},
     [](std::string& text) {
       // The earlier run held company in slot 3, slots 1 and 2 free.
       const std::size_t at = text.find("'SR01|company|");
       if (at != std::string::npos) text.replace(at, 5, "'SR03");
     },
     [](CustmasComparison& t) {
       ASSERT_EQ(t.d.RelTabIndex.Count(), 2);
       const int company = t.d.GetRelTabIndx("company"), reservation = t.d.GetRelTabIndx("reservation");
       ASSERT_GT(company, 0);
       ASSERT_GT(reservation, 0);
       EXPECT_EQ(t.d.RelTabIndex[company].slot, "SR03");
       EXPECT_EQ(t.d.RelTabIndex[company].old_slot_link, 3);
       EXPECT_EQ(t.d.RelTabIndex[reservation].slot, "SR01");
       EXPECT_EQ(t.d.RelTabIndex[reservation].state, "R");
       EXPECT_TRUE(
           Holds(t.Added("OBAS", "code"), Row("INSERT_BEFORE", "(* _..Zget_record_company_1_ *)",
                                              "(* _..Zget_record_RELTAB_1_ *)", "company", std::to_string(company))));
       EXPECT_EQ(Mentioning(t.Added("OBAS", "code"), "_record_reservation"), 0u);
     }},
    {"DropChildTable",
     "VB4",
     {},
     {kChildRestricted},
     nullptr,
     [](CustmasComparison& t) {
       EXPECT_EQ(t.d.ChildTabIndex.Count(), 0);
       testing::ExpectRows(
           t.Added("OBAS", "code"),
           {Row("DELETE_BETWEEN", "(* _Zget_record_company_1.._ *)", "(* _..Zget_record_company_1_ *)"),
            Row("INSERT_BEFORE", "(* _..Zget_record_company_1_ *)", "(* _..Zget_record_RELTAB_1_ *)", "company", "1"),
            Row("DELETE_BETWEEN", "(* _Zget_record_company_2.._ *)", "(* _..Zget_record_company_2_ *)"),
            Row("INSERT_BEFORE", "(* _..Zget_record_company_2_ *)", "(* _..Zget_record_RELTAB_2_ *)", "company", "1"),
            Row("DELETE_BETWEEN", "(* _Zget_record_company_3.._ *)", "(* _..Zget_record_company_3_ *)"),
            Row("INSERT_BEFORE", "(* _..Zget_record_company_3_ *)", "(* _..Zget_record_RELTAB_3_ *)", "company", "1"),
            Row("DELETE_BETWEEN", "(* _Zget_record_company_4.._ *)", "(* _..Zget_record_company_4_ *)"),
            Row("INSERT_BEFORE", "(* _..Zget_record_company_4_ *)", "(* _..Zget_record_RELTAB_4_ *)", "company", "1"),
            Row("DELETE_INCLUDE", "(* _Zchk_childs_CT_reservation*_ *)", "(* _..Zchk_childs_CT_reservation%_ *)")},
           "OBAS");
     }},
    {"AddChildTable",
     "VB4",
     {kChildRestricted},
     {kChildCascaded},
     nullptr,
     [](CustmasComparison& t) {
       ASSERT_EQ(t.d.ChildTabIndex.Count(), 1);
       EXPECT_EQ(t.d.ChildTabIndex[1].new_flag, "Y");
       // The empty child-table line of the earlier run is an entry of its
       // own with an empty name; its removal names no block of the file.
       EXPECT_EQ(Mentioning(t.Added("OBAS", "code"), "chk_childs"), 1u);
       EXPECT_EQ(t.Added("OBAS", "code").back(),
                 Row("DELETE_INCLUDE", "(* _Zchk_childs_CT_*_ *)", "(* _..Zchk_childs_CT_%_ *)"));
     }},
    {"DropExtendedForm",
     "VB4",
     {},
     {kAllOnMainPanel},
     nullptr,
     [](CustmasComparison& t) {
       EXPECT_EQ(t.d.ExtFormFlags(1), "N");
       // Its fields are new on the main form; form 1's own file gets no rows.
       EXPECT_EQ(t.FieldOf("cu_street").changed, "Y");
       EXPECT_EQ(t.ctx.lists.Find("1FRM"), nullptr);
       const EventRows bfrm = t.Added("BFRM", "code");
       for (const std::string& tag : kMainFormTags1)
         EXPECT_TRUE(Holds(bfrm, Row("DELETE_BETWEEN", "(* _Z" + tag + ".._ *)", "(* _..Z" + tag + "_ *)"))) << tag;
       EXPECT_EQ(Mentioning(bfrm, "ENABLE_EXT1_ *)"), 3u);  // three of the four blocks; emptied only
       EXPECT_TRUE(Holds(bfrm, Row("DELETE_INCLUDE", "Sub com_ext_1_Click(", "End Sub")));
       const EventRows cbas = t.Added("CBAS", "code");
       for (const char* proc : {"Sub custmasc_ActE1(", "Sub custmasc_CalculateE1(", "Sub custmasc_FromFormE1(",
                                "Sub custmasc_LoadNewE1(", "Sub custmasc_ToFormE1("})
         EXPECT_TRUE(Holds(cbas, Row("DELETE_INCLUDE", proc, "End Sub"))) << proc;
       for (const char* proc : {"Function custmasc_GetValE1(", "Function custmasc_PutValE1("})
         EXPECT_TRUE(Holds(cbas, Row("DELETE_INCLUDE", proc, "End Function"))) << proc;
       EXPECT_EQ(t.RowsWith("DELETE_INCLUDE").size(), 8u);
       EXPECT_TRUE(t.RowsWith("INSERT_BEFORE").size() > 0u);
       EXPECT_EQ(Mentioning(cbas, "EXT1"), 12u);  // 12 of the 15 blocks name "EXT1"
       for (const EditEvent& e : Join(bfrm, cbas))
         EXPECT_FALSE(e.command == "INSERT_BEFORE" &&
                      (e.first.find("EXT1") != std::string::npos || e.first.find("_e1_") != std::string::npos))
             << e;  // emptied, never refilled
     }},
    {"AddExtendedForm",
     "VB4",
     {kAllOnMainPanel},
     {kAddressOnForm1},
     nullptr,
     [](CustmasComparison& t) {
       EXPECT_EQ(t.d.ExtFormFlags(1), "I");
       // The address fields leave the main form under their earlier names.
       const EventRows form = t.Added("BFRM", "form");
       testing::ExpectRows(First(form, 3), ControlRemoval("bas__cu_street"), "BFRM form");
       EXPECT_EQ(t.FieldOf("cu_street").changed, "Y");
       EXPECT_TRUE(Holds(form, Row("EXT_CAPTION", "Begin", "End", "com_ext_1")));
       const EventRows bfrm = t.Added("BFRM", "code");
       for (const std::string& tag : kMainFormTags1)
         EXPECT_TRUE(Holds(bfrm, Row("INSERT_BEFORE", "(* _..Z" + tag + "_ *)", "(* _..Z" + tag + "_ *)"))) << tag;
       // The new form's file is made from the template: its button rows go
       // to its lists all the same.
       EXPECT_TRUE(Holds(t.Added("1FRM", "form"), Row("CMD_CAPTION", "Begin", "End", "com_func_1")));
     }},
    {"DropCommandButton",
     "VB4",
     {},
     {"DELETE FROM qvd_screen_functions WHERE module_name = 'CUSTMAS'"},
     nullptr,
     [](CustmasComparison& t) {
       EXPECT_EQ(t.d.CmdButtonFlags(1), "N");
       const EventRows bfrm = t.Added("BFRM", "code");
       EXPECT_TRUE(Holds(bfrm, Row("DELETE_INCLUDE", "Sub com_func_1_Click(", "End Sub")));
       EXPECT_TRUE(Holds(bfrm, Row("DELETE_INCLUDE", "Sub com_func_1_MouseDown(", "End Sub")));
       EXPECT_FALSE(Holds(
           bfrm, Row("INSERT_BEFORE", "(* _..Zdisplay_popup_menu_FUNC_1_ *)", "(* _..Zdisplay_popup_menu_FUNC_1_ *)")));
       EXPECT_TRUE(HoldsInOrder(
           t.Added("1FRM", "code"),
           {Row("DELETE_BETWEEN", "(* _Zdisplay_popup_menu_e1_FUNC_1.._ *)", "(* _..Zdisplay_popup_menu_e1_FUNC_1_ *)"),
            Row("DELETE_INCLUDE", "Sub com_func_1_Click(", "End Sub"),
            Row("DELETE_INCLUDE", "Sub com_func_1_MouseDown(", "End Sub")}));
       EXPECT_EQ(Mentioning(t.Added("BFRM", "form"), "com_func"), 0u);  // the control stays as it was
     }},
    {"AddCommandButton",
     "VB4",
     {kHideButton},
     {kShowButton},
     nullptr,
     [](CustmasComparison& t) {
       EXPECT_EQ(t.d.CmdButtonFlags(1), "I");
       EXPECT_TRUE(Holds(t.Added("BFRM", "form"), Row("CMD_CAPTION", "Begin", "End", "com_func_1")));
       EXPECT_TRUE(Holds(t.Added("CBAS", "code"),
                         Row("INSERT_BEFORE", "(* _..Zfnkey_call_FUNC_1_ *)", "(* _..Zfnkey_call_FUNC_1_ *)")));
       EXPECT_TRUE(t.RowsWith("DELETE_INCLUDE").empty());
     }},
    {"DropEntityClassProperty",
     "VB432",
     {},
     {"DELETE FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND column_name = 'CU_NOTE'"},
     nullptr,
     [](CustmasComparison& t) {
       EXPECT_EQ(t.d.GetPropColIndx("customer", "cu_note"), 0);
       testing::ExpectRows(t.Added("DCLS", "code"),
                           {Row("DELETE_INCLUDE", "Public Property Get customer_cu_note(", "End Property"),
                            Row("DELETE_INCLUDE", "Public Property Let customer_cu_note(", "End Property")},
                           "DCLS");
       for (const reader::PropColRow& p : t.d.PropColIndex) EXPECT_EQ(p.new_flag, "N") << p.column;
       // With VB432 the field of panel 1 lies on the main form.
       const EventRows form = t.Added("BFRM", "form");
       testing::ExpectRows(First(form, 4),
                           {Row("DELETE_FIELD", "Begin", "End", "Pan_customer_cu_note"),
                            Row("DELETE_FIELD", "Begin", "End", "customer_cu_note"),
                            Row("DELETE_FIELD", "Begin", "End", "t_customer_cu_note"),
                            Row("DELETE_FIELD", "Begin", "End", "frame_customer_cu_note")},
                           "BFRM form");
       EXPECT_EQ(t.ctx.lists.Find("1FRM"), nullptr);
     }},
    {"AddEntityClassProperty",
     "VB432",
     {kHideNote},
     {kShowNote},
     nullptr,
     [](CustmasComparison& t) {
       const int p = t.d.GetPropColIndx("customer", "cu_note");
       ASSERT_GT(p, 0);
       EXPECT_EQ(t.d.PropColIndex[p].new_flag, "Y");
       EXPECT_EQ(t.d.PropColIndex[1].new_flag, "N");
       EXPECT_TRUE(t.Added("DCLS", "code").empty());
     }},
};

INSTANTIATE_TEST_SUITE_P(Changes, CustmasComparison, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; });

}  // namespace
}  // namespace generator::mtab
