// The engine's answer to information requests: classes by exact name, the
// selection with its wildcards, items of the objects and of related records,
// counts, unknown items, fields read through registered descriptions, and
// the bound of one answer.
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

#include "router/lib/api/api.h"
#include "router/lib/api/api_chan.h"
#include "router/lib/api/api_info.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/tests/kernel_env.h"

namespace {

struct Request {
  std::string name;
  std::vector<std::string> waiting;  // related records
};

std::vector<Request> g_nodes = {{"NODEA", {"r1", "r2"}}, {"nodeb", {}}, {"OTHER", {"r3"}}};
std::string g_big;

// A class over g_nodes, in the way the network configuration registers its own.
void RegisterNodes(const std::string& cls_name, bool fold_case) {
  api_info::InfoClass c;
  c.name = cls_name;
  c.name_field = "ndb_name";
  c.fold_case = fold_case;
  c.objects = [](const api_info::Visit& visit) {
    for (const Request& r : g_nodes)
      if (!visit(&r)) return;
  };
  c.paths.push_back(api_info::TablePath(
      "ncf_ndb_t", {{"ndb_name", [](const void* p) { return static_cast<const Request*>(p)->name; }},
                    {"ndb_big", [](const void*) { return g_big; }},
                    {"ndb_nul", [](const void*) { return std::string("a\0b", 3); }}}));
  api_info::Path rel = api_info::TablePath(
      "ncf_rcb_t", {{"rcb_text", [](const void* p) { return *static_cast<const std::string*>(p); }}});
  rel.related = [](const void* obj, const api_info::Visit& visit) {
    for (const std::string& w : static_cast<const Request*>(obj)->waiting)
      if (!visit(&w)) return;
  };
  c.paths.push_back(rel);
  api_info::RegisterClass(c);
}

// The data of one answer: each value ended by a NUL.
std::string V(std::initializer_list<const char*> values) {
  std::string out;
  for (const char* v : values) out += std::string(v) + '\0';
  return out;
}

struct Answered {
  qbx_status_t status;
  std::vector<std::string> records;
};

Answered Ask(const std::string& cls, const std::string& selitm, const std::string& selval, const std::string& items) {
  Answered a;
  a.status = api_info::Answer(cls, selitm, selval, items, [&](const std::string& data) {
    EXPECT_LE(data.size(), API_INFO_DATA_LEN);
    a.records.push_back(data);
    return QBX_STS_OK;
  });
  return a;
}

class InfoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    router_test::StartKernel();
    RegisterNodes("lnk", true);
    RegisterNodes("cli", false);
  }
};

TEST_F(InfoTest, NodeCountersGiveOneAnswer) {
  env_node_counters.acp_wakeups = 4711;
  Answered a = Ask("qbx", "", "", "acp_wakeups,#");
  EXPECT_EQ(a.status, QBX_STS_OK);
  ASSERT_EQ(a.records.size(), 1u);
  EXPECT_EQ(a.records[0], V({"4711", "1"}));
  // Class names are exact.
  a = Ask("QBX", "", "", "acp_wakeups");
  EXPECT_EQ(a.status, QBX_STS_CLASSREQ);
  EXPECT_TRUE(a.records.empty());
  EXPECT_EQ(api_name_to_info_class("qbx"), 0);
  EXPECT_EQ(api_name_to_info_class("cli"), 11);
  EXPECT_EQ(api_name_to_info_class("Qbx"), API_INFCLA_END);
  EXPECT_STREQ(api_info_class_to_name(2), "fac");
  EXPECT_TRUE(api_valid_item_name("qbx", "ncf_isol_ebld"));
  EXPECT_FALSE(api_valid_item_name("qbx", "no_such_counter"));
  EXPECT_FALSE(api_valid_item_name("nonesuch", "acp_wakeups"));
}

TEST_F(InfoTest, SelectionsAndItems) {
  struct Case {
    const char* cls;
    const char* selitm;
    const char* selval;
    const char* items;
    qbx_status_t status;
    std::vector<std::string> records;
  };
  const Case cases[] = {
      {"lnk", "", "", "ndb_name", QBX_STS_OK, {V({"NODEA"}), V({"nodeb"}), V({"OTHER"})}},
      {"lnk", "$name", "*", "ndb_name", QBX_STS_OK, {V({"NODEA"}), V({"nodeb"}), V({"OTHER"})}},
      // "lnk" compares without regard to case; other classes as they are.
      {"lnk", "$name", "node*", "ndb_name", QBX_STS_OK, {V({"NODEA"}), V({"nodeb"})}},
      {"cli", "$name", "node*", "ndb_name", QBX_STS_OK, {V({"nodeb"})}},
      {"lnk", "ndb_name", "N%DE?", "ndb_name", QBX_STS_OK, {V({"NODEA"}), V({"nodeb"})}},
      // Related records: values joined by commas, none gives an empty text,
      // "#" counts the object, "#<type>" its related records.
      {"lnk", "$name", "*", "rcb_text,#,#ncf_rcb_t", QBX_STS_OK,
       {V({"r1,r2", "1", "2"}), V({"", "1", "0"}), V({"r3", "1", "1"})}},
      // An item that is no field shows its name between question marks.
      {"lnk", "$name", "OTHER", "ndb_name,bogus", QBX_STS_OK, {V({"OTHER", "?bogus?"})}},
      {"lnk", "$name", "OTHER", "", QBX_STS_OK, {V({})}},
      // A NUL inside a value cannot end it early.
      {"lnk", "$name", "OTHER", "ndb_nul", QBX_STS_OK, {V({"a b"})}},
      // A selection item that is no field is compared as its name between
      // question marks.
      {"lnk", "bogus", "*", "ndb_name", QBX_STS_OK, {V({"NODEA"}), V({"nodeb"}), V({"OTHER"})}},
      {"lnk", "bogus", "?BOGUS?", "ndb_name", QBX_STS_OK, {V({"NODEA"}), V({"nodeb"}), V({"OTHER"})}},
      {"lnk", "ndb_*", "NODE*", "ndb_name", QBX_STS_OK, {}},
      {"nope", "", "", "ndb_name", QBX_STS_CLASSREQ, {}},
  };
  for (const Case& c : cases) {
    Answered a = Ask(c.cls, c.selitm, c.selval, c.items);
    EXPECT_EQ(a.status, c.status) << c.cls << " " << c.selitm << "=" << c.selval << " " << c.items;
    EXPECT_EQ(a.records, c.records) << c.cls << " " << c.selitm << "=" << c.selval << " " << c.items;
  }
}

TEST_F(InfoTest, AnAnswerNeverGrowsBeyondItsArea) {
  g_big.assign(API_INFO_DATA_LEN - 1, 'x');
  Answered a = Ask("lnk", "$name", "OTHER", "ndb_big");
  EXPECT_EQ(a.status, QBX_STS_OK);
  ASSERT_EQ(a.records.size(), 1u);
  EXPECT_EQ(a.records[0].size(), API_INFO_DATA_LEN);
  a = Ask("lnk", "$name", "OTHER", "ndb_name,ndb_big");
  EXPECT_EQ(a.status, QBX_STS_TOOMUCDAT);
  EXPECT_TRUE(a.records.empty());
  // The answers sent before stay; a failed send ends the walk with its status.
  int sent = 0;
  qbx_status_t sts = api_info::Answer("lnk", "", "", "ndb_name", [&](const std::string&) {
    return ++sent == 2 ? QBX_STS_INSVIRMEM : QBX_STS_OK;
  });
  EXPECT_EQ(sts, QBX_STS_INSVIRMEM);
  EXPECT_EQ(sent, 2);
  g_big.clear();
}

struct TestRecord {
  uint32_t count;
  uint16_t inner_a;
  uint16_t inner_b;
  uint32_t bits;
  char name[8];
};

TEST_F(InfoTest, FieldsOfARegisteredDescription) {
  static const char* const inner[] = {"%UWa%UWb", ""};
  static const char* const rec[] = {"%ULcount%O(brm_test_inner_t)inner%3FL(alpha,beta,gamma)bits%8Cname", ""};
  ddc_define_ds("brm_test_inner_t", 2101, 4, inner);
  ddc_define_ds("brm_test_rec_t", 2102, sizeof(TestRecord), rec);
  static TestRecord r = {7, 300, 9, 0x4, "abc"};
  api_info::InfoClass c;
  c.name = "srv";
  c.name_field = "name";
  c.objects = [](const api_info::Visit& visit) { visit(&r); };
  c.paths.push_back(api_info::DescribedPath("brm_test_rec_t"));
  api_info::RegisterClass(c);
  Answered a = Ask("srv", "$name", "ab*", "count,inner.b,bits.gamma,bits.alpha,name,inner,bits.delta,inner.c");
  EXPECT_EQ(a.status, QBX_STS_OK);
  ASSERT_EQ(a.records.size(), 1u);
  EXPECT_EQ(a.records[0], V({"7", "9", "yes", "no", "abc", "?inner?", "?bits.delta?", "?inner.c?"}));
  EXPECT_EQ(api_info::CounterNames("srv"), (std::vector<std::string>{"count", "bits", "name"}));
}

// A record in its owner's order, not in its description's: the owner tells
// where it holds each described field.
struct PlacedRecord {
  std::string label;  // no field of the description
  bool ready = false;
  uint32_t count = 0;
  PlacedRecord* next = nullptr;
  uint32_t bits = 0;
  char name[8] = {};
  std::string wide;  // held in another size than the description's
};

TEST_F(InfoTest, FieldsAtPlacesOfTheirOwn) {
  static const char* const rec[] = {"%ULcount%Bready%O(brm_test_placed_t)*next%3FL(alpha,beta,gamma)bits%8Cname%4Cwide",
                                    ""};
  ddc_define_ds("brm_test_placed_t", 2101, 64, rec);
  api_info::LivePlaces("brm_test_placed_t",
                       {API_INFO_PLACE(PlacedRecord, count), API_INFO_PLACE(PlacedRecord, ready),
                        API_INFO_PLACE(PlacedRecord, next), API_INFO_PLACE(PlacedRecord, bits),
                        API_INFO_PLACE(PlacedRecord, name), API_INFO_PLACE(PlacedRecord, wide)});
  static PlacedRecord r[4];
  for (int i = 0; i < 4; ++i) {
    r[i].label = "L";
    r[i].ready = i == 0;
    r[i].count = 7 + i;
    r[i].next = i < 3 ? &r[i + 1] : nullptr;
    r[i].bits = 0x2;
    std::snprintf(r[i].name, sizeof r[i].name, "n%d", i);
    r[i].wide = "wide";
  }
  api_info::InfoClass c;
  c.name = "ksg";
  c.name_field = "name";
  c.objects = [](const api_info::Visit& visit) { visit(&r[0]) && visit(&r[2]); };
  c.paths.push_back(api_info::DescribedTablePath("brm_test_placed_t", {}));
  // Related records that point to records of the class, one of them to none.
  struct Link {
    PlacedRecord* to;
  };
  static const char* const link[] = {"%O(brm_test_placed_t)*to", ""};
  ddc_define_ds("brm_test_link_t", 2102, sizeof(Link), link);
  static Link links[3] = {{&r[1]}, {nullptr}, {&r[3]}};
  api_info::Path related = api_info::DescribedPath("brm_test_link_t");
  related.related = [](const void*, const api_info::Visit& visit) {
    for (const Link& l : links)
      if (!visit(&l)) return;
  };
  c.paths.push_back(related);
  api_info::RegisterClass(c);
  // A narrower boolean is widened, bits read by name, pointers followed up
  // to three levels (a null one gives no value); a member of another size,
  // or a member that is no field, is no field.
  Answered a = Ask("ksg", "", "", "count,ready,bits.beta,bits.alpha,name,next.count,next.ready,next.next.count,"
                                  "next.next.next.count,next.next.next.next.count,wide,label,next.name.x");
  EXPECT_EQ(a.status, QBX_STS_OK);
  ASSERT_EQ(a.records.size(), 2u);
  EXPECT_EQ(a.records[0], V({"7", "yes", "yes", "no", "n0", "8", "no", "9", "10", "?next.next.next.next.count?", "?wide?",
                             "?label?", "?next.name.x?"}));
  EXPECT_EQ(a.records[1], V({"9", "no", "yes", "no", "n2", "10", "no", "", "", "?next.next.next.next.count?", "?wide?",
                             "?label?", "?next.name.x?"}));
  // A record whose pointer is null gives no value: neither a text nor a
  // comma; it is still counted as a record reached.
  a = Ask("ksg", "$name", "n0", "to.count,to.next.count,to.next.next.count,#brm_test_link_t");
  ASSERT_EQ(a.records.size(), 1u);
  EXPECT_EQ(a.records[0], V({"8,10", "9", "10", "3"}));
  // The selection reads a placed field as the answer does.
  a = Ask("ksg", "next.count", "10", "name");
  ASSERT_EQ(a.records.size(), 1u);
  EXPECT_EQ(a.records[0], V({"n2"}));
  EXPECT_TRUE(api_valid_item_name("ksg", "next.next.bits.gamma"));
  EXPECT_FALSE(api_valid_item_name("ksg", "wide"));
  EXPECT_EQ(api_info::UnreadPlaces("brm_test_placed_t"), std::vector<std::string>{"wide"});
}

}  // namespace

extern "C" {
qbx_status_t qbx_open_channel(uint32_t* pchannel, uint32_t flags, const char* facnam, const char* chanam,
                              const uint8_t* pevtnum, const char* access, uint32_t numseg, const api_keyseg_t* pkeyseg);
qbx_status_t qbx_close_channel(uint32_t channel, uint32_t flags);
qbx_status_t qbx_set_info(uint32_t* pchannel, uint32_t flags, const char* infcla, const char* selitm,
                          const char* selval, const char* setitm, const char* setval);
}

namespace {

// Each exported call counts its outcome in the process's counter block.
TEST_F(InfoTest, CallsCountTheirOutcomes) {
  rsc_prc_cntr_t& c = *own_process_counters_ptr;
  EXPECT_EQ(c.block_in_use, 1u);
  EXPECT_EQ(c.process_id, static_cast<uint32_t>(getpid()));
  const rsc_prc_cntr_t before = c;
  uint32_t channel = 0;
  EXPECT_EQ(qbx_open_channel(&channel, 0x100, "F", nullptr, nullptr, nullptr, 0, nullptr), QBX_STS_INVFLAGS);
  EXPECT_EQ(qbx_close_channel(7, 0), QBX_STS_CHANOTOPE);
  EXPECT_EQ(qbx_set_info(&channel, 0, "qbx", "", "", "x", "y"), QBX_STS_FUNCNOTSUP);
  api_msgsb_t sb;
  // No engine runs here.
  EXPECT_EQ(qbx_receive_message(&channel, 0, reinterpret_cast<const uint32_t*>(static_cast<intptr_t>(-1)), nullptr, 0,
                                0, &sb),
            QBX_STS_NOACP);
  EXPECT_EQ(qbx_request_info(&channel, 0, "qbx", "", "", "acp_wakeups"), QBX_STS_NOACP);
  qbx_error_text(QBX_STS_OK);
  EXPECT_EQ(c.qbx_open_channel_fail, before.qbx_open_channel_fail + 1);
  EXPECT_EQ(c.qbx_open_channel_cli_succ + c.qbx_open_channel_srv_succ,
            before.qbx_open_channel_cli_succ + before.qbx_open_channel_srv_succ);
  EXPECT_EQ(c.qbx_close_channel_fail, before.qbx_close_channel_fail + 1);
  EXPECT_EQ(c.qbx_set_info_fail, before.qbx_set_info_fail + 1);
  EXPECT_EQ(c.qbx_receive_message_started, before.qbx_receive_message_started + 1);
  EXPECT_EQ(c.qbx_receive_message_fail, before.qbx_receive_message_fail + 1);
  EXPECT_EQ(c.qbx_request_info_fail, before.qbx_request_info_fail + 1);
  EXPECT_EQ(c.qbx_request_info_bytes, before.qbx_request_info_bytes);
  EXPECT_EQ(c.qbx_error_text_succ, before.qbx_error_text_succ + 1);
}

}  // namespace

namespace {

struct RecordType {
  const char* name;
  int number;
  uint32_t size;
  const char* field;  // the last field, at its offset in the record
  uintptr_t offset;
};

void Offset(const char*, int, const char*, uint32_t, uintptr_t* adr, void* context) {
  *static_cast<uintptr_t*>(context) = *adr;
}

// The interface's records are known to the type registry under their
// numbers, and each description walks to the same offsets as the record.
TEST_F(InfoTest, TheInterfacesRecordTypesAreRegistered) {
  const std::vector<RecordType> types = {
      {"api_deleted_tx_t", 1401, sizeof(api_deleted_tx_t), "tid", offsetof(api_deleted_tx_t, tid)},
      {"api_app_rcvq_entry_t", 1402, sizeof(api_app_rcvq_entry_t), "msglen", offsetof(api_app_rcvq_entry_t, msglen)},
      {"api_channelq_hdr_t", 1403, sizeof(api_channelq_hdr_t), "unused", 0},
      {"api_channelq_t", 1404, sizeof(api_channelq_t), "full_count", offsetof(api_channelq_t, full_count)},
      {"api_save_msg_t", 1405, sizeof(api_save_msg_t), "msglen", offsetof(api_save_msg_t, msglen)},
  };
  for (const RecordType& t : types) {
    EXPECT_EQ(ddc_find_dtype(t.name), t.number) << t.name;
    EXPECT_EQ(ddc_dtype_to_size(t.number), t.size) << t.name;
    uintptr_t at = 0, found = 1u << 20;
    ASSERT_EQ(ddc_find_fields(ddc_dtype_to_dsdef(t.number), &at, t.field, Offset, &found), QBX_STS_OK) << t.name;
    EXPECT_EQ(found, t.offset) << t.name;
  }
  EXPECT_EQ(sizeof(api_deleted_tx_t), 32u);
}

}  // namespace
