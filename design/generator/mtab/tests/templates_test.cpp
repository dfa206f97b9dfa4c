// The client templates of the master-table module in every template folder:
// scanned and edited by the engine with the lists of this directory, every
// block and marker that the lists name must be found, and every placeholder
// word replaced.
#include <gtest/gtest.h>

#include "design/common/text_services.h"
#include "design/generator/engine/template_scan.h"
#include "design/generator/engine/tests/basic_blocks.h"
#include "design/generator/engine/tests/engine_fixture.h"
#include "design/generator/mtab/event_lists.h"
#include "platform/base/text.h"

namespace generator::mtab {
namespace {

using generator::testing::BlockFault;

struct Folder {
  std::string folder;   // BBLOCK\<folder>
  std::string version;  // as the generator holds it
};

void PrintTo(const Folder& f, std::ostream* os) { *os << f.folder << " as " << f.version; }

class TemplateFolderTest : public testing::EngineTest, public ::testing::WithParamInterface<Folder> {
 protected:
  void SetUp() override {
    UseRepositoryTemplates(GetParam().folder);
    ctx.settings.TemplateVersion = GetParam().version;
    ModuleValues m;
    m.TemplateVersion = GetParam().version;
    m.prefix = "cust";
    m.name = "customers";
    m.identifier = "CUST";
    m.print_form_identifier = "CUSTxPRINT";
    m.main_table = "custtab";
    m.main_table_db = "CUSTOMERS";
    InitEventsBFRM(ctx.lists, m);
    InitEventsExtFRM(ctx.lists, m, 1);
    InitEventsCBAS(ctx.lists, m);
    InitEventsOBAS(ctx.lists, m);
    InitEventsDCLS(ctx.lists, m);
    InitEventsTBAS(ctx.lists, m);
  }
  bool Vb432() const { return GetParam().version == "VB432"; }

  std::size_t Calls(const std::string& handler, const std::string& command, const std::string& second = "") const {
    std::size_t n = 0;
    for (const std::string& c : calls) {
      if (c.rfind(handler + " ", 0) != 0) continue;
      std::string rest = c.substr(c.find(' ', handler.size() + 1) + 1);
      if (rest.rfind(command + "|", 0) != 0) continue;
      if (second.empty() || rest.substr(rest.rfind('|') + 1) == second) ++n;
    }
    return n;
  }

  // Edits `kind` from its template and checks the result against the kind's
  // lists; returns the generated text.
  std::string EditAndCheck(const std::string& kind, const std::string& handler, const std::string& output) {
    calls.clear();
    EXPECT_EQ(Edit("NEW", kind), "") << kind;
    const std::string text = Read(Client(output));
    const std::vector<std::string> lines = platform::SplitLines(text);
    auto line_of = [&](const std::string& marker) {
      for (std::size_t i = 0; i < lines.size(); ++i)
        if (design::FindNoCase(lines[i], marker) != std::string::npos) return static_cast<int>(i);
      return -1;
    };
    const KindEditLists& l = Lists(kind);
    for (const EditEvent& e : l.ProcEventList) {
      if (e.command == "INSERT_BEFORE") {
        EXPECT_EQ(Calls(handler, "INSERT_BEFORE", e.second), 1u) << kind << " block " << e.second;
      } else if (e.command.rfind("NEW_", 0) == 0) {
        EXPECT_EQ(Calls(handler, e.command), 1u) << kind << " " << e.command;
        EXPECT_GE(line_of(e.first), 0) << kind << " " << e.first;
      } else if (e.command == "DELETE_INCLUDE") {
        EXPECT_EQ(line_of(e.first), -1) << kind << " " << e.first;
        EXPECT_EQ(line_of(e.second), -1) << kind << " " << e.second;
      } else if (e.command == "DELETE_BETWEEN") {
        const int begin = line_of(e.first), end = line_of(e.second);
        EXPECT_GE(begin, 0) << kind << " " << e.first;
        EXPECT_GT(end, begin) << kind << " " << e.second;
      }
    }
    // A block that is only emptied ends up empty.
    for (std::size_t r = 0; r < l.ProcEventList.size(); ++r) {
      const EditEvent& e = l.ProcEventList[r];
      bool emptied_only = e.command == "DELETE_BETWEEN" &&
                          (r + 1 == l.ProcEventList.size() || l.ProcEventList[r + 1].command != "INSERT_BEFORE" ||
                           l.ProcEventList[r + 1].first != e.second);
      if (emptied_only) EXPECT_EQ(line_of(e.second), line_of(e.first) + 1) << kind << " " << e.first;
    }
    for (const EditEvent& e : l.FormEventList) {
      if (e.command == "INSERT_KFIELD" && handler == "InsertExtFRM") continue;  // not inserted on extended forms
      EXPECT_EQ(Calls(handler, e.command), 1u) << kind << " " << e.command;
    }
    for (const Placeholder& p : l.PlaceholderList)
      if (p.value.find(p.word) == std::string::npos)
        EXPECT_EQ(design::FindNoCase(text, p.word), std::string::npos) << kind << " left " << p.word;
    for (const char* word : {"Z_MTAB_A80_Z", "MTABVB_", "ZxMTABxA90xZ"})
      EXPECT_EQ(text.find(word), std::string::npos) << kind << " left " << word;
    // The key test of the main form (VB4) opens an If that the template
    // closes after the block; the stub writes a marker line in its place.
    std::string blocks = text;
    const std::string key_test = "<INSERT_BEFORE _..Zdata_entry_CHK_PKEY_>";
    if (std::size_t at = blocks.find(key_test); at != std::string::npos) blocks.replace(at, key_test.size(), "If x Then");
    // The blocks whose emitters write Case arms (one per calling or called
    // module, or per delivered field) must stand inside a Select Case.
    for (const char* marker : {"_..Zshow_calling_form_ZORDER_", "_..Zdata_entry_DELIVERED_", "_..Zdata_exit_RETURN_",
                               "_..Zreceive_data_RECEIVE_", "_..Zsend_data_SEND_"}) {
      const std::string stub = std::string("<INSERT_BEFORE ") + marker + ">";
      for (std::size_t at = blocks.find(stub); at != std::string::npos; at = blocks.find(stub, at))
        blocks.replace(at, stub.size(), "Case \"custB\"");
    }
    EXPECT_EQ(BlockFault(blocks), "") << kind;
    return text;
  }
};

TEST_P(TemplateFolderTest, TemplatesAreCrLfText) {
  const std::filesystem::path folder =
      std::filesystem::path(PRAVIK_SOURCE_DIR) / "design/templates/BBLOCK" / GetParam().folder;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".FRX") continue;
    const std::string bytes = Read(entry.path());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << entry.path() << " byte " << i;
      if (bytes[i] == '\r') ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << entry.path() << " byte " << i;
    }
    ASSERT_TRUE(bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n") << entry.path();
  }
}

TEST_P(TemplateFolderTest, MainFormControlModuleAndDatabaseModule) {
  ASSERT_EQ(ScanTemplateBFRM(ctx, "NEW"), "");
  ASSERT_EQ(ScanTemplateCBAS(ctx, "NEW"), "");
  ASSERT_EQ(ScanTemplateOBAS(ctx, "NEW"), "");
  EditAndCheck("BFRM", "InsertBFRM", "custB.FRM");
  EditAndCheck("CBAS", "InsertCBAS", "custC.BAS");
  EditAndCheck("OBAS", "InsertOBAS", "custO.BAS");
  // The model pieces that the insert procedures copy were found.
  const TemplateSections& p = ctx.pieces;
  for (const std::string* piece :
       {&p.BFRMFuncClickProc, &p.BFRMFuncMouseDownProc, &p.BFRMFieldLostFocusProc, &p.BFRMKeyLostFocusProc,
        &p.OBASChkChildBlock, &p.OBASGetRecordBlock, &p.OBASSaveRecordBlock})
    EXPECT_FALSE(piece->empty());
  EXPECT_FALSE(p.BFRMKeyTextBlock.empty());
  EXPECT_FALSE(p.BFRMFieldTextBlock.empty());
  if (Vb432()) {
    EXPECT_FALSE(p.BFRMOptionButtonBlock.empty());
    EXPECT_FALSE(p.BFRMFieldMouseDownProc.empty());
    EXPECT_TRUE(std::filesystem::exists(Client("custB.FRX")));
  } else {
    EXPECT_FALSE(p.BFRMExtClickProc.empty());
    for (const std::string* piece : {&p.CBASActProc, &p.CBASCalculateProc, &p.CBASFromFormProc, &p.CBASGetValFunc,
                                     &p.CBASLoadNewProc, &p.CBASPutValFunc, &p.CBASToFormProc})
      EXPECT_FALSE(piece->empty());
  }
}

TEST_P(TemplateFolderTest, ExtendedFormOrEntityClass) {
  if (Vb432()) {
    ASSERT_EQ(ScanTemplateDCLS(ctx, "NEW"), "");
    EXPECT_FALSE(ctx.pieces.DCLSGetProperty.empty());
    EXPECT_FALSE(ctx.pieces.DCLSLetProperty.empty());
    EditAndCheck("DCLS", "InsertDCLS", "custD.CLS");
  } else {
    ASSERT_EQ(ScanTemplateExtFRM(ctx, "NEW"), "");
    EXPECT_FALSE(ctx.pieces.ExtFRMFieldLostFocusProc.empty());
    const std::string text = EditAndCheck("1FRM", "InsertExtFRM", "cust1.FRM");
    // The form is named by the prefix and its number; its instances are the
    // control module's array cust1_form.
    EXPECT_NE(text.find("Begin VB.Form cust1 \r\n"), std::string::npos);
    EXPECT_NE(text.find("b_comm(t_calling_indx).iochk_table, 1"), std::string::npos);
  }
}

TEST_P(TemplateFolderTest, TpClientModuleOfEachServerEnvironment) {
  // QYP01 reads MTABVB_T.BAS, the other environments MTABVB_S.BAS.
  for (auto [env, call] : {std::pair{"QYP01", "TP_CallTask("}, std::pair{"QYX01", "SRV_Transact("},
                           std::pair{"NTX12", "SRV_Transact("}, std::pair{"TXX02", "SRV_Transact("}}) {
    SCOPED_TRACE(env);
    ctx.settings.ServerEnv = env;
    const std::string text = EditAndCheck("TBAS", "InsertTBAS", "custT.BAS");
    EXPECT_NE(text.find(call), std::string::npos);
    EXPECT_NE(text.find("\"customers\""), std::string::npos);  // the module name
    for (const char* sample : {"Z_TNAME_Z", "_FORM_Z", "Z_MTAB_A80_LONG_Z"})
      EXPECT_EQ(text.find(sample), std::string::npos) << sample;
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, TemplateFolderTest,
                         ::testing::Values(Folder{"VB4", "VB4"}, Folder{"VB432", "VB432"}, Folder{"VB5", "VB432"}),
                         [](const auto& info) { return info.param.folder; });

// A request for VB5 reads the VB5 folder, which holds the VB432 templates.
TEST(TemplateFolders, Vb5HoldsTheVb432Templates) {
  const std::filesystem::path root = std::filesystem::path(PRAVIK_SOURCE_DIR) / "design/templates/BBLOCK";
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root / "VB432")) {
    ++files;
    EXPECT_EQ(platform::ReadFileBytes(root / "VB5" / entry.path().filename()).value_or("<missing>"),
              platform::ReadFileBytes(entry.path()).value_or(""))
        << entry.path().filename();
  }
  EXPECT_EQ(files, static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(root / "VB5"),
                                                          std::filesystem::directory_iterator())));
}

}  // namespace
}  // namespace generator::mtab
