// The dictionary job's design read on a design database: the user interface
// runs between the reads, through the pump that the job loop gives the job.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "design/generator/reader/tests/reader_fixture.h"
#include "design/generator/web/dict_object.h"

namespace generator::web {
namespace {

class DictRead : public reader::testing::ReaderDbTest {
 protected:
  void SetUp() override {
    ReaderDbTest::SetUp();
    AddTable("ORDERS");
    AddTable("CUSTOMER");
    AddTable("NOCOLS");
    AddColumn("ORDERS", "ORD_ID", {{"data_type", "N"}, {"key_part_1", "1"}});
    AddColumn("ORDERS", "TOTAL", {{"data_type", "N"}, {"deletion_test", "@TOTAL=0"}});
    AddColumn("CUSTOMER", "CUST_ID", {{"data_type", "N"}, {"key_part_1", "1"}});
    AddDictObjectSteps(job_steps_, steps_, ctx_, d, st_);
  }

  // Runs the job's read step over `tables`; each run of the pump records
  // how many tables and columns were read by then.
  std::string Read(const std::vector<std::string>& tables) {
    GenerationSettings settings;
    settings.TemplateVersion = "VB432";
    settings.UserLanguage = "ENG";
    JobContext job;
    job.JobKind = std::string(kDictionaryJob);
    job.DictTables = tables;
    job.pump_events = [this] { pumped_.emplace_back(d.TabDefIndex.Count(), d.ColDefIndex.Count()); };
    return job_steps_.ReadDictTables(settings, job);
  }

  GenerationSteps job_steps_;
  SequenceSteps steps_;
  GeneratorContext ctx_;
  DictObjectState st_;
  std::vector<std::pair<int, int>> pumped_;  // (tables, columns) read
};

TEST_F(DictRead, TheUserInterfaceRunsAfterEachRead) {
  ASSERT_EQ(Read({"ORDERS", "CUSTOMER"}), "");
  // The common texts, each table's definition, each table's columns.
  EXPECT_EQ(pumped_, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {2, 3}}));
}

TEST_F(DictRead, AFailedReadEndsTheReadsAndTheirPumps) {
  const struct {
    const char* name;
    std::vector<std::string> tables;
    std::vector<std::pair<int, int>> pumped;
    const char* message;
  } cases[] = {
      {"NoDefinition", {"ORDERS", "NOSUCH"}, {{0, 0}, {1, 0}},
       "Error in procedure qvd_libdef_relations_GetRec, table 'NOSUCH'"},
      {"NoColumns", {"ORDERS", "NOCOLS"}, {{0, 0}, {1, 0}, {2, 0}, {2, 2}},
       "Error in procedure qvd_libdef_fields_GetRec, table 'nocols'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pumped_.clear();
    reader::ResetDesignIndexes(d);
    d.settings.TemplateVersion = "VB432";
    d.settings.UserLanguage = "ENG";
    const std::string message = Read(c.tables);
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    EXPECT_EQ(pumped_, c.pumped);
  }
}

}  // namespace
}  // namespace generator::web
