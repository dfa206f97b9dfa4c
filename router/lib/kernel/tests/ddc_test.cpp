// Data descriptions: registry, field walk, values as text, marshalling.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/kernel/tests/kernel_env.h"

namespace {

// Types of subsystem ZYQ (28) that the tests register once.
void RegisterTestTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  static const char* const a[] = {"%UWa%ULb", ""};
  static const char* const b[] = {"%UBa", "%SQb", ""};  // two pieces: joined
  static const char* const mode[] = {"%E(idle,busy,gone)mode", ""};
  static const char* const align[] = {"%ULa%SQb", ""};
  ddc_define_ds("zyq_pair", 2801, 8, a);
  ddc_define_ds("zyq_wide", 2802, 16, b);
  ddc_define_ds("zyq_mode", 2803, 4, mode);
  ddc_define_ds("zyq_align", 2804, 16, align);
  ddc_define_ds("zyq_gap", 2806, 4, mode);  // 2805 stays free
  static const char* const tail[] = {"%ULa%UBb", ""};
  static const char* const five[] = {"%5Cs", ""};
  static const char* const word[] = {"%ULv", ""};
  // Names outside the wildcard "zyq_*" that the lookup tests use.
  ddc_define_ds("tst_tail", 2807, 8, tail);  // 5 bytes of fields, 3 of padding
  ddc_define_ds("tst_five", 2808, 5, five);
  ddc_define_ds("tst_word", 2809, 4, word);
}

struct Walked {
  std::vector<std::string> names;
  std::vector<uintptr_t> offsets;
};

void Collect(const char* name, int, const char*, uint32_t, uintptr_t* pos, void* ctx) {
  auto* w = static_cast<Walked*>(ctx);
  w->names.push_back(name);
  w->offsets.push_back(*pos);
}

TEST(TypeRegistry, LookupStopsAtTheFirstFreeNumber) {
  router_test::StartKernel();
  RegisterTestTypes();
  EXPECT_EQ(ddc_find_dtype("zyq_pair"), 2801);
  EXPECT_EQ(ddc_find_dtype("zyq_wide"), 2802);
  EXPECT_EQ(ddc_find_dtype("zyq_mode"), 2803);
  EXPECT_EQ(ddc_find_dtype("zyq_gap"), -1);  // 2805 is not registered
  EXPECT_EQ(ddc_find_dtype("nosuch"), -1);
  EXPECT_EQ(ddc_find_dtype("evt_qhdr"), 303);
  EXPECT_EQ(ddc_find_dtype("tim_event"), 2304);
  EXPECT_STREQ(ddc_dtype_to_dsdef(2802), "%UBa%SQb");
  EXPECT_STREQ(ddc_typename_from_dtype(3000), "unknown dtype");
  EXPECT_EQ(ddc_typename_from_dtype(2805), nullptr);
  EXPECT_EQ(ddc_dtype_to_size(-1), 0u);
  char name[DDC_NAME_LEN];
  int ctx = 2800;
  EXPECT_EQ(ddc_find_dtype_wild("zyq_*", name, &ctx), 2801);
  EXPECT_STREQ(name, "zyq_pair");
  EXPECT_EQ(ddc_find_dtype_wild("zyq_*", name, &ctx), 2802);
  EXPECT_EQ(ddc_find_dtype_wild("zyq_*", name, &ctx), 2803);
  ctx = 2805;
  EXPECT_EQ(ddc_find_dtype_wild("zyq_*", name, &ctx), 2806);
  EXPECT_EQ(ddc_find_dtype_wild("zyq_*", name, &ctx), -1);
  EXPECT_STREQ(name, "");
}

TEST(TypeRegistry, FieldWalkPadsAndRounds) {
  router_test::StartKernel();
  struct Case {
    const char* def;
    std::vector<uintptr_t> offsets;
    uintptr_t end;
  } cases[] = {
      {"%UWa%ULb", {0, 4}, 8},
      {"%UBa%SQb", {0, 8}, 16},
      {"%3UBa%SWb%Cc", {0, 4, 6}, 8},
      {"%40FL(a)bits%UBx", {0, 8}, 12},
  };
  for (const Case& c : cases) {
    Walked w;
    uintptr_t pos = 0;
    EXPECT_EQ(ddc_find_fields(c.def, &pos, "*", Collect, &w), QBX_STS_OK);
    EXPECT_EQ(w.offsets, c.offsets) << c.def;
    EXPECT_EQ(pos, c.end) << c.def;
  }
}

TEST(TypeRegistry, MessageLengthOfInterfaceFormats) {
  router_test::StartKernel();
  uint32_t len = 0;
  EXPECT_EQ(ddc_examine_dsdef("%ULa%3UBb%SWc", &len), QBX_STS_OK);
  EXPECT_EQ(len, 9u);
  EXPECT_EQ(ddc_examine_dsdef("%ULa%O(x)b", &len), QBX_STS_INVMSGFMT);
  EXPECT_EQ(len, 4u);
  EXPECT_EQ(ddc_examine_dsdef("%C*p", &len), QBX_STS_INVMSGFMT);
  // A format from outside that is no format is refused, and nothing dies.
  for (const char* bad : {"%zz", "%ULa%", "%Ea", "%E(x", "%FLa", "%O(x%ULb)c", "%1234567UBa"}) {
    EXPECT_EQ(ddc_examine_dsdef(bad, &len), QBX_STS_INVMSGFMT) << bad;
  }
  EXPECT_EQ(ddc_examine_dsdef("%E(kind)a%123456UBb", &len), QBX_STS_OK);
  EXPECT_EQ(len, 4u + 123456u);
}

TEST(TypeRegistry, RequiredAlignmentStopsAtFour) {
  router_test::StartKernel();
  RegisterTestTypes();
  EXPECT_EQ(ddc__find_required_alignment("zyq_align"), 4u);
  EXPECT_EQ(ddc__find_required_alignment("ncf_adr_t"), 2u);   // table of types without description
  EXPECT_EQ(ddc__find_required_alignment("never_heard"), 4u);  // the end row
}

std::string Text(const char* texts, int kind, uint32_t n, const void* v, size_t size = 256) {
  std::vector<char> buf(size);
  ddc_convert_2_text(texts, kind, n, v, buf.data(), size);
  return buf.data();
}

TEST(TypeRegistry, ValuesAsText) {
  router_test::StartKernel();
  RegisterTestTypes();
  uint32_t five = 5, zero = 0, four = 4, minus = static_cast<uint32_t>(-7), one = 1;
  uint16_t w = 65535;
  int64_t q = -1234567890123LL;
  unsigned char bytes[3] = {1, 2, 255};
  const char* str = "hello";
  const char* null_str = nullptr;
  EXPECT_EQ(Text("closed,isolated,bendian", DDC_FL, 3, &five), "[closed,bendian]");
  EXPECT_EQ(Text("closed,isolated,bendian", DDC_FL, 3, &zero), "[]");
  EXPECT_EQ(Text("a,b", DDC_E, 1, &four), "4 out of range[0..1]");
  EXPECT_EQ(Text("(a,b)", DDC_E, 1, &one), "b");
  EXPECT_EQ(Text("", DDC_SL, 1, &minus), "-7");
  EXPECT_EQ(Text("", DDC_UW, 1, &w), "65535");
  EXPECT_EQ(Text("", DDC_B, 1, &one), "yes");
  EXPECT_EQ(Text("", DDC_B, 1, &zero), "no");
  EXPECT_EQ(Text("", DDC_SQ, 1, &q), "-1234567890123");
  EXPECT_EQ(Text("", DDC_UC, 3, bytes), "1,2,255");
  EXPECT_EQ(Text("", DDC_C, 3, "abcdef"), "abc");
  EXPECT_EQ(Text("", DDC_STR, 1, &str), "hello");
  EXPECT_EQ(Text("", DDC_STR, 1, &null_str), "(null)");
  EXPECT_EQ(Text("", DDC_FN, 1, &one), "function not supported");
  // An object of a registered enumeration type prints its name.
  EXPECT_EQ(Text("zyq_mode", DDC_O, 1, &one), "busy");
  EXPECT_EQ(Text("qbx_channel_t", DDC_O, 1, &five), "5");
  // A text too long for the buffer.
  EXPECT_EQ(Text("", DDC_C, 20, "abcdefghijklmnopqrst", 16), "a...[truncated]");
  EXPECT_EQ(Text("", DDC_C, 20, "abcdefghijklmnopqrst", 5), "?");
  EXPECT_EQ(ddc_bit_nr_from_name("closed,isolated,bendian", "bendian", 3), 2);
  EXPECT_EQ(ddc_bit_nr_from_name("closed,isolated,bendian", "open", 3), -1);
  EXPECT_TRUE(ddc_boolean_from_bit_nr(2, &five));
  EXPECT_FALSE(ddc_boolean_from_bit_nr(1, &five));
}

// Objects of the router's own types print as their names and numbers.
TEST(TypeRegistry, ObjectsOfTheRoutersTypesAsText) {
  router_test::StartKernel();
  ncf_ndb_t node;
  node.ndb_name = "NODE7";
  ncf_fdb_t fac;
  std::strcpy(fac.fdb_f_name, "FAC9");
  uint32_t pid = 4242;
  knl_net_idcac_clear();
  knl_net_full_id_t id;
  knl_net_vnet4_to_id(2049, &id);
  knl_net_idcac_add_id(&id, "fe1.example.org fe1");
  struct Case {
    const char* type;
    const void* object;
    std::string text;
  } cases[] = {
      {"ncf_ndb_t", &node, "NODE7"},
      {"ncf_fdb_t", &fac, "FAC9"},
      {"knl_pid_t", &pid, "4242"},
      {"knl_net_full_id_t", &id, "fe1.example.org"},  // the first of the names
      {"ncf_adr_t", &id, "fe1.example.org"},
      {"ncf_ndb_t", nullptr, "(nil)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.type, DDC_O, 1, c.object), c.text) << c.type;
  knl_net_idcac_clear();
}

// Prints a record field by field, as the command interface shows records.
struct Printer {
  const unsigned char* base;
  std::string out;
};

void PrintField(const char* name, int kind, const char* type_text, uint32_t count, uintptr_t* pos, void* ctx) {
  auto* p = static_cast<Printer*>(ctx);
  char buf[128];
  ddc_convert_2_text(type_text, kind, count, p->base + *pos, buf, sizeof buf);
  p->out += std::string(name) + "=" + buf + ";";
  if (kind == DDC_O) *pos += ddc_dtype_to_size(ddc_find_dtype(type_text));
}

TEST(TypeRegistry, RecordPrintedFieldByField) {
  router_test::StartKernel();
  RegisterTestTypes();
  struct Rec {
    uint16_t id;
    uint32_t mode;
    char tag[4];
    uint32_t flags;
  } r = {7, 2, {'a', 'b', 'c', 'd'}, 3};
  const char* def = "%UWid%O(zyq_mode)mode%4Ctag%3FL(x,y,z)flags";
  Printer p{reinterpret_cast<const unsigned char*>(&r), ""};
  uintptr_t pos = 0;
  ddc_find_fields(def, &pos, "*", PrintField, &p);
  EXPECT_EQ(p.out, "id=7;mode=gone;tag=abcd;flags=[x,y];");
  EXPECT_EQ(pos, sizeof r);
}

TEST(TypeRegistry, DumpOfTypesIsATestProgram) {
  router_test::StartKernel();
  RegisterTestTypes();
  static std::string out;
  out.clear();
  ddc_dump_ddc_types("zyq_pa*", [](const char* t) { out += t; });
  EXPECT_EQ(out.rfind("#include <stdio.h>\n", 0), 0u);
  EXPECT_NE(out.find("Alignment of zyq_pair is %d (diff: %d)\\n"), std::string::npos);
  // The structure is declared under the tag that the offsets name.
  const size_t tag = out.find("BYTE_ALIGNMENT(struct s_");
  ASSERT_NE(tag, std::string::npos) << out;
  const std::string name = out.substr(tag + 22, out.find(',', tag) - tag - 22);
  EXPECT_NE(out.find("struct " + name + " { qbx_uns_8_t c; zyq_pair m; };"), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.size() - 2), "}\n");
  out.clear();
  ddc_dump_ddc_types("nothing*", [](const char* t) { out += t; });
  EXPECT_EQ(out, "");
}

// --- Marshalling ---------------------------------------------------------

ddc_marshal_operation_t Op(int from, int dir, int to) {
  ddc_marshal_operation_t op;
  ddc_marshal_action(from, dir, to, &op);
  return op;
}

TEST(Marshalling, ActionsFromTheCharacteristicsTable) {
  struct Case {
    int send, dir, rcv, result;
    uint32_t flags;
  } cases[] = {
      {DDC_ARCH_I386, 0, DDC_ARCH_SPARC, 1, 0x21},      {DDC_ARCH_SPARC, 0, DDC_ARCH_I386, 1, 0x21},
      {DDC_ARCH_I386, 1, DDC_ARCH_SPARC, 0, 0},         {DDC_ARCH_I386, 0, DDC_ARCH_V3_YLZ, 1, 0x02},
      {DDC_ARCH_V2_YLZ, 1, DDC_ARCH_POWERPC, 1, 0x27},  {DDC_ARCH_I386, 0, DDC_ARCH_MIPS, 0, 0},
      {DDC_ARCH_SPARC, 0, DDC_ARCH_68000, 0, 0},        {DDC_ARCH_I386, 0, DDC_ARCH_I386, 0, 0},
  };
  for (const Case& c : cases) {
    ddc_marshal_operation_t op;
    EXPECT_EQ(ddc_marshal_action(c.send, c.dir, c.rcv, &op), c.result) << c.send << " " << c.rcv;
    EXPECT_EQ(op.mop_flags, c.flags) << c.send << " " << c.rcv;
  }
}

TEST(Marshalling, LittleToBigEndianRoundTrips) {
  router_test::StartKernel();
  struct Case {
    const char* def;
    std::vector<unsigned char> host;
    std::vector<unsigned char> net;  // the big-endian form
  } cases[] = {
      {"%UWa%ULb", {0x02, 0x01, 0, 0, 0x06, 0x05, 0x04, 0x03}, {0x01, 0x02, 0, 0, 0x03, 0x04, 0x05, 0x06}},
      {"%SWa%SWb", {0xFE, 0xFF, 0x01, 0x00}, {0xFF, 0xFE, 0x00, 0x01}},
      {"%UBa%SQb", {9, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8},
       {9, 0, 0, 0, 0, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1}},
      {"%3Ct%SLn", {'a', 'b', 'c', 0, 0xFF, 0xFF, 0xFF, 0xFF}, {'a', 'b', 'c', 0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"%2ULv", {1, 0, 0, 0, 2, 0, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 2}},
      {"%O(zyq_pair)p%UBz", {0x02, 0x01, 0, 0, 0x06, 0x05, 0x04, 0x03, 7, 0, 0, 0},
       {0x01, 0x02, 0, 0, 0x03, 0x04, 0x05, 0x06, 7, 0, 0, 0}},
      {"%3FL(a,b,c)bits", {0x05, 0, 0, 0}, {0xA0, 0, 0, 0}},
  };
  RegisterTestTypes();
  for (const Case& c : cases) {
    ddc_marshal_operation_t out = Op(DDC_ARCH_I386, 0, DDC_ARCH_SPARC);
    std::vector<unsigned char> host = c.host, net(c.net.size(), 0);
    uint32_t len = 0;
    ASSERT_EQ(ddc_marshal_msg(host.data(), 0, net.data(), &out, &len, c.def), QBX_STS_OK) << c.def;
    EXPECT_EQ(len, c.net.size()) << c.def;
    EXPECT_EQ(net, c.net) << c.def;
    // The receiving little-endian end converts the same way back.
    ddc_marshal_operation_t in = out;
    in.mop_flags |= DDC_MOP_NET_TO_HOST;
    std::vector<unsigned char> back(c.host.size(), 0);
    len = static_cast<uint32_t>(net.size());
    ASSERT_EQ(ddc_marshal_msg(back.data(), 0, net.data(), &in, &len, c.def), QBX_STS_OK) << c.def;
    EXPECT_EQ(back, c.host) << c.def;
  }
}

TEST(Marshalling, PackedFormHasNoPadding) {
  router_test::StartKernel();
  RegisterTestTypes();
  unsigned char host[8] = {0x02, 0x01, 0xEE, 0xEE, 0x06, 0x05, 0x04, 0x03};
  unsigned char net[8] = {};
  ddc_marshal_operation_t op = Op(DDC_ARCH_I386, 0, DDC_ARCH_V3_YLZ);
  uint32_t len = 0;
  ASSERT_EQ(ddc_marshal_msg(host, 2801, net, &op, &len, nullptr), QBX_STS_OK);
  EXPECT_EQ(len, 6u);
  const unsigned char want[6] = {0x02, 0x01, 0x06, 0x05, 0x04, 0x03};
  EXPECT_EQ(std::memcmp(net, want, 6), 0);
  EXPECT_EQ(op.mop_item_next, net + 6);
  EXPECT_EQ(op.mop_last, net + 2);
  EXPECT_EQ(op.mop_last_len, 4u);
  // A three-bit set takes one byte, bits mirrored.
  ddc_marshal_operation_t v2 = Op(DDC_ARCH_I386, 0, DDC_ARCH_V2_YLZ);
  v2.mop_flags |= DDC_MOP_MIRROR_BITS;
  uint32_t bits = 1;
  len = 0;
  ASSERT_EQ(ddc_marshal_msg(&bits, 0, net, &v2, &len, "%3FL(a,b,c)f"), QBX_STS_OK);
  EXPECT_EQ(len, 1u);
  EXPECT_EQ(net[0], 0x80);
}

TEST(Marshalling, NoConversionCopiesTheRegisteredSize) {
  router_test::StartKernel();
  RegisterTestTypes();
  ddc_marshal_operation_t op = Op(DDC_ARCH_I386, 0, DDC_ARCH_MIPS);
  EXPECT_EQ(op.mop_flags, 0u);
  unsigned char host[8] = {1, 2, 3, 4, 5, 6, 7, 8}, net[8] = {};
  uint32_t len = 0;
  ASSERT_EQ(ddc_marshal_msg(host, 2801, net, &op, &len, nullptr), QBX_STS_OK);
  EXPECT_EQ(len, 8u);
  EXPECT_EQ(std::memcmp(host, net, 8), 0);
}

TEST(Marshalling, InvertBitCopiesWithoutSwapAndIsSpent) {
  router_test::StartKernel();
  ddc_marshal_operation_t op = Op(DDC_ARCH_I386, 0, DDC_ARCH_SPARC);
  op.mop_flags |= DDC_MOP_INVERT_SWAP;
  uint32_t host = 0x01020304, net = 0;
  uint32_t len = 0;
  ASSERT_EQ(ddc_marshal_msg(&host, 0, &net, &op, &len, "%ULv"), QBX_STS_OK);
  EXPECT_EQ(net, host);
  EXPECT_EQ(op.mop_flags & (DDC_MOP_SWAP | DDC_MOP_INVERT_SWAP), 0u);
}

TEST(Marshalling, MessageFromAnotherNodeShorterThanItsFormatIsRefused) {
  router_test::StartKernel();
  RegisterTestTypes();
  ddc_marshal_operation_t op = Op(DDC_ARCH_I386, 0, DDC_ARCH_SPARC);
  op.mop_flags |= DDC_MOP_NET_TO_HOST;
  for (uint32_t have = 0; have < 8; ++have) {
    // Exactly `have` bytes on the heap: any read past them is caught.
    std::unique_ptr<unsigned char[]> net(new unsigned char[have ? have : 1]);
    std::memset(net.get(), 0x11, have ? have : 1);
    unsigned char host[8] = {};
    uint32_t len = have;
    EXPECT_EQ(ddc_marshal_msg(host, 2801, net.get(), &op, &len, nullptr), QBX_STS_INVMSGFMT) << have;
    len = have;
    ddc_marshal_operation_t plain = {};
    plain.mop_flags = DDC_MOP_NET_TO_HOST;
    EXPECT_EQ(ddc_marshal_msg(host, 2801, net.get(), &plain, &len, nullptr), QBX_STS_INVMSGFMT) << have;
  }
  // Arrays and lists count what is left of the message.
  unsigned char net[12] = {};
  unsigned char host[16] = {};
  uint32_t size = 12;
  EXPECT_EQ(ddc_MoveTranslatedArrays(host, net, &op, 2, 2801, &size), QBX_STS_INVMSGFMT);
  size = 16;
  unsigned char net16[16] = {0, 1, 0, 0, 0, 0, 0, 2, 0, 3, 0, 0, 0, 0, 0, 4};
  EXPECT_EQ(ddc_MoveTranslatedArrays(host, net16, &op, 2, 2801, &size), QBX_STS_OK);
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(host[0], 1);
  EXPECT_EQ(host[12], 4);
  const int list[] = {2801, 2801, 0};
  uint32_t rlen = 15;
  EXPECT_EQ(ddc_marshal_message_list(host, list, net16, &op, &rlen), QBX_STS_INVMSGFMT);
  rlen = 16;
  EXPECT_EQ(ddc_marshal_message_list(host, list, net16, &op, &rlen), QBX_STS_OK);
  EXPECT_EQ(rlen, 16u);
}

// Received messages of records with padding after their last field: the
// padded length is counted only when it was received, so what is left of a
// message never goes below zero.
TEST(Marshalling, PaddingAfterTheLastFieldIsCheckedAgainstWhatWasReceived) {
  router_test::StartKernel();
  RegisterTestTypes();
  ddc_marshal_operation_t op = Op(DDC_ARCH_I386, 0, DDC_ARCH_SPARC);
  op.mop_flags |= DDC_MOP_NET_TO_HOST;
  const unsigned char record[8] = {0, 0, 0, 7, 9, 0, 0, 0};  // a = 7, b = 9, then padding
  for (uint32_t have : {5u, 7u, 13u, 15u}) {
    // Exactly `have` bytes: the first record's fields, and less than a second.
    std::unique_ptr<unsigned char[]> net(new unsigned char[have]);
    for (uint32_t i = 0; i < have; ++i) net[i] = record[i % 8];
    std::unique_ptr<unsigned char[]> host(new unsigned char[16]);
    uint32_t size = have;
    EXPECT_EQ(ddc_MoveTranslatedArrays(host.get(), net.get(), &op, 2, 2807, &size), QBX_STS_INVMSGFMT) << have;
    const int list[] = {2807, 2807, 0};
    uint32_t rlen = have;
    EXPECT_EQ(ddc_marshal_message_list(host.get(), list, net.get(), &op, &rlen), QBX_STS_INVMSGFMT) << have;
    uint32_t len = have;
    EXPECT_EQ(ddc_marshal_msg(host.get(), 2807, net.get(), &op, &len, nullptr),
              have >= 8 ? QBX_STS_OK : QBX_STS_INVMSGFMT)
        << have;
  }
  // Whole records convert, padding included.
  unsigned char net[16];
  for (int i = 0; i < 16; ++i) net[i] = record[i % 8];
  uint32_t host[4] = {};
  uint32_t size = 16;
  ASSERT_EQ(ddc_MoveTranslatedArrays(host, net, &op, 2, 2807, &size), QBX_STS_OK);
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(host[0], 7u);
  EXPECT_EQ(host[2], 7u);
  EXPECT_EQ(reinterpret_cast<unsigned char*>(host)[12], 9);
}

// Records of a list lie one after the other at their registered sizes; a
// record's fields are padded from its own start, so none is written or read
// outside the host area.
TEST(Marshalling, RecordsOfAListStayWithinTheHostArea) {
  router_test::StartKernel();
  RegisterTestTypes();
  const int list[] = {2808, 2809, 0};  // 5 bytes of text, then a 32-bit word: 9 host bytes
  std::unique_ptr<unsigned char[]> host(new unsigned char[9]);
  std::memcpy(host.get(), "abcde", 5);
  const unsigned char v[4] = {0x04, 0x03, 0x02, 0x01};
  std::memcpy(host.get() + 5, v, 4);
  ddc_marshal_operation_t out = Op(DDC_ARCH_I386, 0, DDC_ARCH_SPARC);
  unsigned char net[16] = {};
  uint32_t rlen = 0;
  ASSERT_EQ(ddc_marshal_message_list(host.get(), list, net, &out, &rlen), QBX_STS_OK);
  EXPECT_EQ(rlen, 9u);
  const unsigned char want[9] = {'a', 'b', 'c', 'd', 'e', 0x01, 0x02, 0x03, 0x04};
  EXPECT_EQ(std::memcmp(net, want, 9), 0);
  // And back into a host area of exactly 9 bytes.
  std::unique_ptr<unsigned char[]> back(new unsigned char[9]);
  std::memset(back.get(), 0, 9);
  ddc_marshal_operation_t in = Op(DDC_ARCH_I386, 0, DDC_ARCH_SPARC);
  in.mop_flags |= DDC_MOP_NET_TO_HOST;
  rlen = 9;
  ASSERT_EQ(ddc_marshal_message_list(back.get(), list, net, &in, &rlen), QBX_STS_OK);
  EXPECT_EQ(std::memcmp(back.get(), host.get(), 9), 0);
  // A record at an address that is not aligned keeps its layout.
  unsigned char odd[17] = {};
  uint32_t len = 0;
  ddc_marshal_operation_t op = Op(DDC_ARCH_I386, 0, DDC_ARCH_SPARC);
  ASSERT_EQ(ddc_marshal_msg(odd + 1, 2801, net, &op, &len, nullptr), QBX_STS_OK);
  EXPECT_EQ(len, 8u);
  // A description that runs past its type's registered size is refused.
  static const char* const longer[] = {"%ULa%ULb", ""};
  ddc_define_ds("tst_short", 2810, 4, longer);
  uint32_t small = 0;
  EXPECT_THROW(ddc_marshal_msg(&small, 2810, net, &op, &len, nullptr), router_test::KnlFatal);
}

TEST(Marshalling, SwapHelpers) {
  EXPECT_EQ(ddc_swabs(0x1234), 0x3412);
  EXPECT_EQ(ddc_swabl(0x12345678u), 0x78563412u);
  EXPECT_EQ(ddc_swabq(0x0102030405060708ull), 0x0807060504030201ull);
  uint8_t b[2] = {0x01, 0x0F};
  ddc_swab_bit(b, 2);
  EXPECT_EQ(b[0], 0x80);
  EXPECT_EQ(b[1], 0xF0);
}

}  // namespace
