#include <gtest/gtest.h>

#include <netdb.h>

#include <cerrno>
#include <string>

#include "tools/codelib/protocol/items.h"
#include "tools/codelib/protocol/neterror.h"
#include "tools/codelib/protocol/tests/fake_socket.h"
#include "tools/codelib/protocol/tests/krl_fake.h"

namespace codelib {
namespace {

using nettest::ItemBytes;
using nettest::Le16;
using nettest::TextItemBytes;

std::string Encode(const std::vector<ItemSpec>& items) {
  CItemList list(kListItems);
  EXPECT_EQ(BuildRequest(&list, items), 1);
  unsigned char data[kPacketDataMax];
  int n = EncodeItems(list, data);
  return n < 0 ? "<overflow>" : std::string(reinterpret_cast<char*>(data), static_cast<std::size_t>(n));
}

TEST(CodelibItems, EncodesTheDocumentedExamples) {
  EXPECT_EQ(Encode({TextItem(kTagElement, "*.*")}), std::string("\x05\x10\x04\x00*.*\0\0", 9));
  EXPECT_EQ(Encode({NumberItem(kTagNoLocalCopy, 1, 4)}), std::string("\x1F\x40\x04\x00\x01\x00\x00\x00\x00", 9));
  EXPECT_EQ(Encode({}), std::string(1, '\0'));
  // A text's length is its size + 1, whatever the request said.
  EXPECT_EQ(Encode({ItemSpec{kTagComment, "ab", 0, 99}}), std::string("\x07\x10\x03\x00" "ab\0\0", 8));
  EXPECT_EQ(Encode({NumberItem(kTagReservationId, 0x1234)}), std::string("\x3B\x40\x02\x00\x34\x12\0", 7));
}

TEST(CodelibItems, RefusesItemsThatDoNotFitAPacket) {
  std::string big(kPacketDataMax, 'x');
  EXPECT_EQ(Encode({TextItem(kTagComment, big)}), "<overflow>");
}

struct DecodeCase {
  const char* what;
  std::string data;
  int ok;
  std::string name, generation, command, date;
  int reservationId, format, messageClass;
};

TEST(CodelibItems, DecodesReplies) {
  const std::string end(1, '\0');
  const std::string date = ItemBytes(kTagDate, std::string("\x01\x05\x62\x0D\x2D\x07", 6));
  const DecodeCase cases[] = {
      {"class name first", TextItemBytes(kTagClass, "CL") + TextItemBytes(kTagGroup, "GR") + end, 1, "CL", "", "",
       "", 0, 0, 0},
      {"empty class falls back to group", TextItemBytes(kTagClass, "") + TextItemBytes(kTagGroup, "GR") + end, 1,
       "GR", "", "", "", 0, 0, 0},
      {"element with generation keeps id and format",
       TextItemBytes(kTagElement, "A.C") + TextItemBytes(kTagGeneration, "3") + ItemBytes(kTagReservationId, Le16(7)) +
           ItemBytes(kTagFormat, Le16(1)) + TextItemBytes(kTagCommand, "C14") + end,
       1, "A.C", "3", "C14", "", 7, 1, 0},
      {"element command without generation",
       TextItemBytes(kTagElement, "A.C") + TextItemBytes(kTagElementCommand, "C18") +
           ItemBytes(kTagReservationId, Le16(7)) + ItemBytes(kTagFormat, Le16(1)) + end,
       1, "A.C", "", "C18", "", 0, 0, 0},
      {"message wins over element items", TextItemBytes(kTagElement, "A.C") + TextItemBytes(0x1036, "%KRL-I-X, y") + end,
       1, "%KRL-I-X, y", "", "", "", 0, 0, 2},
      {"date item is six bytes whatever its length says",
       TextItemBytes(kTagElement, "A.C") + Le16(kTagDate) + Le16(40) + std::string("\x01\x05\x62\x0D\x2D\x07", 6) +
           TextItemBytes(kTagUser, "ME") + end,
       1, "A.C", "", "", "05-JAN-98 13:45:07", 0, 0, 0},
      {"item running past the end", TextItemBytes(kTagElement, "A.C").substr(0, 6), 0, "", "", "", "", 0, 0, 0},
      {"date item cut short", Le16(kTagDate) + Le16(6) + std::string("\x01\x05", 2), 0, "", "", "", "", 0, 0, 0},
      {"no closing byte", TextItemBytes(kTagElement, "A.C"), 0, "", "", "", "", 0, 0, 0},
      {"huge length field", Le16(kTagElement) + Le16(0xFFFF) + "x" + end, 0, "", "", "", "", 0, 0, 0},
  };
  (void)date;
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    CItemList records(0);
    int ok = DecodeReply(reinterpret_cast<const unsigned char*>(c.data.data()), static_cast<int>(c.data.size()),
                         &records);
    ASSERT_EQ(ok, c.ok);
    if (!ok) continue;
    auto* r = static_cast<ResultRecord*>(records.head());
    EXPECT_EQ(r->name, c.name);
    EXPECT_EQ(r->generation, c.generation);
    EXPECT_EQ(r->command, c.command);
    EXPECT_EQ(r->dateText, c.date);
    EXPECT_EQ(r->reservationId, c.reservationId);
    EXPECT_EQ(r->format, c.format);
    EXPECT_EQ(r->messageClass, c.messageClass);
  }
}

TEST(CodelibItems, TextHelpers) {
  EXPECT_EQ(FormatDateTime(1, 5, 98, 13, 45, 7), "05-JAN-98 13:45:07");
  EXPECT_EQ(FormatDateTime(12, 31, 99, 0, 0, 0), "31-DEC-99 00:00:00");
  EXPECT_EQ(FormatDateTime(13, 1, 1, 1, 1, 1), "");
  EXPECT_EQ(ExpandTabs("a\tb"), "a       b");
  EXPECT_EQ(ExpandTabs("abcdefgh\tb"), "abcdefgh        b");
  EXPECT_EQ(HasNoDot("GROUP"), 1);
  EXPECT_EQ(HasNoDot("A.C"), 0);
  EXPECT_EQ(HasNoDot(".X"), 0);
}

TEST(CodelibItems, ListsIterateRemoveAndFind) {
  CItemList list(0);
  for (const char* n : {"A", "B", "C"})
    ASSERT_EQ(list.AddRecord(0, n, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, 0, 0), 1);
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(static_cast<ResultRecord*>(list.Find("B"))->name, "B");
  EXPECT_EQ(list.Find("b"), nullptr);
  list.First();
  EXPECT_EQ(list.Next(), 1);
  EXPECT_EQ(list.Next(), 1);
  EXPECT_EQ(list.Next(), 0);
  EXPECT_EQ(list.Current(), nullptr);
  list.First();
  list.RemoveCurrent();  // the first: the next becomes current
  EXPECT_EQ(static_cast<ResultRecord*>(list.Current())->name, "B");
  list.Next();
  list.RemoveCurrent();  // the last: the previous becomes current
  EXPECT_EQ(static_cast<ResultRecord*>(list.Current())->name, "B");
  list.RemoveCurrent();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.head(), nullptr);

  CItemList aliases(kListAliases);
  aliases.AddEntry(0, "DEV", "host", "me", "LIB", 1);
  aliases.AddEntry(0, "PROD", "host", "me", "LIB2", 0);
  EXPECT_EQ(aliases.AddRecord(0, "x", nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, 0, 0), 0);
  EXPECT_EQ(aliases.RemoveByKey("DEV"), 1);
  EXPECT_EQ(aliases.count(), 1);
  EXPECT_EQ(static_cast<AliasEntry*>(aliases.Current())->name, "PROD");

  CItemList lines(kListLines);
  ASSERT_EQ(lines.AddLine(0, 0, 0, 10, 10, 20, 0, 12, "x", nullptr, 0), 1);
  ASSERT_EQ(lines.AddLine(0, 0, 0, 10, 10, 20, 0, 12, "y", nullptr, 1), 1);
  EXPECT_EQ(static_cast<LineNode*>(lines.head())->collapsed, 1);
  EXPECT_EQ(static_cast<LineNode*>(lines.tail())->collapsed, 0);
  EXPECT_EQ(lines.Find("x"), nullptr);
}

TEST(CodelibItems, HashTableKeepsEntriesByMode) {
  CHashTable lines(0, 10);
  EXPECT_EQ(lines.BucketOf(2515), 1);
  EXPECT_EQ(lines.AddTextEntry(1, "t", 1), 0);
  EXPECT_EQ(lines.AddLineEntry(lines.BucketOf(2515), nullptr, nullptr), 1);
  EXPECT_EQ(lines.count(), 1);
  ASSERT_NE(lines.GetBucket(1), nullptr);
  EXPECT_EQ(lines.GetBucket(2), nullptr);
  EXPECT_EQ(lines.GetBucket(250), nullptr);
  CHashTable texts(1, 1);
  EXPECT_EQ(texts.AddTextEntry(3, "abc", 5), 1);
  auto* e = static_cast<BucketEntry*>(texts.GetBucket(3)->head());
  EXPECT_EQ(e->text, "abc");
  texts.Clear();
  EXPECT_EQ(texts.count(), 0);
  EXPECT_EQ(texts.GetBucket(3), nullptr);
}

TEST(CodelibNetErrors, FormatsEveryKindOfCode) {
  EXPECT_EQ(FormatNetError(10061), "WINSOCK Error: Connection refused\nCheck that REXEC is enabled on server system");
  EXPECT_EQ(FormatNetError(10035), "WINSOCK Error: Operation would block");
  EXPECT_EQ(FormatNetError(34), "VNXnet Error: Access control rejected");
  EXPECT_EQ(FormatNetError(7), "VNXnet Error: ");
  EXPECT_EQ(FormatNetError(10080), "WINSOCK Error: Unknown status code 10080 returned");
  EXPECT_EQ(FormatNetError(-1), "WINSOCK Error: Unknown status code -1 returned");
  EXPECT_EQ(FormatNetError(11001), "WINSOCK Error: Host not found");
  EXPECT_EQ(FormatNetError(10093), "WINSOCK Error: WINSOCK not initialised");
}

TEST(CodelibNetErrors, MapsErrnoAndResolverErrorsToSocketNumbers) {
  EXPECT_EQ(NetErrorFromErrno(ECONNREFUSED), 10061);
  EXPECT_EQ(NetErrorFromErrno(EAGAIN), 10035);
  EXPECT_EQ(NetErrorFromErrno(ECONNRESET), 10054);
  EXPECT_EQ(NetErrorFromErrno(EPIPE), 10054);
  EXPECT_EQ(NetErrorFromErrno(ETIMEDOUT), 10060);
  EXPECT_EQ(NetErrorFromErrno(ENOENT), -ENOENT);
  EXPECT_EQ(NetErrorFromResolver(EAI_NONAME, 0), 11001);
  EXPECT_EQ(NetErrorFromResolver(EAI_AGAIN, 0), 11002);
  EXPECT_EQ(NetErrorFromResolver(EAI_SYSTEM, ECONNREFUSED), 10061);
}

}  // namespace
}  // namespace codelib
