// Tagged items of the code library protocol, the records made from replies,
// and the one doubly linked list class that holds items, records, aliases,
// view lines and hash buckets.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace codelib {

// Maximum data bytes of one packet.
inline constexpr int kPacketDataMax = 8192;

// Item tags; the top four bits give the value kind.
enum ItemTag : std::uint16_t {
  kTagMessage = 0x1003,
  kTagElement = 0x1005,
  kTagLibrary = 0x1006,
  kTagComment = 0x1007,
  kTagClass = 0x1009,
  kTagGeneration = 0x100A,
  kTagGroup = 0x100C,
  kTagUser = 0x100D,
  kTagCommand = 0x1014,
  kTagElementCommand = 0x1018,
  kTagSince = 0x101A,
  kTagBefore = 0x101B,
  kTagMessage2 = 0x1036,
  kTagMessage1 = 0x1037,
  kTagSubGroup = 0x1038,
  kTagFirstGeneration = 0x1039,
  kTagLastGeneration = 0x103A,
  kTagDate = 0x2010,
  kTagForce = 0x400B,
  kTagReserved = 0x400F,
  kTagKeepReserved = 0x401D,
  kTagNoLocalCopy = 0x401F,
  kTagFormat = 0x4020,
  kTagZero = 0x4021,
  kTagReservationId = 0x403B,
  kTagContents = 0x403C,
};

inline constexpr std::uint16_t kKindText = 0x1000;
inline constexpr std::uint16_t kKindBytes = 0x2000;
inline constexpr std::uint16_t kKind8 = 0x3000;
inline constexpr std::uint16_t kKind16 = 0x4000;
inline constexpr std::uint16_t kKind32 = 0x5000;

// List kinds.
inline constexpr int kListAliases = 6;
inline constexpr int kListItems = 7;
inline constexpr int kListLines = 8;
inline constexpr int kListBucket = 9;

class CItemList;

// Base of every list element.
struct ListNode {
  virtual ~ListNode() = default;
  ListNode* next = nullptr;
  ListNode* previous = nullptr;
};

// A request item (kind 7).
struct ListItem : ListNode {
  bool has_text = false;
  std::string text;
  std::uint8_t value8 = 0;
  std::uint16_t value16 = 0;
  std::uint32_t value32 = 0;
  int length = 0;
  int tag = 0;
};

// A reply, listing or message record (kinds 0 to 5).
struct ResultRecord : ListNode {
  ~ResultRecord() override;
  std::string name;
  std::string generation;
  std::string remark;
  std::string dateText;
  std::string user;
  std::int32_t reserved = 0;
  std::int16_t reservationId = 0;
  std::string command;
  std::int16_t format = 0;
  std::int32_t messageClass = 0;
  CItemList* subRecords = nullptr;
  ResultRecord* Next() const { return static_cast<ResultRecord*>(next); }
};

// A known library (kind 6).
struct AliasEntry : ListNode {
  std::string name;
  std::string node;
  std::string user;
  std::string library;
  std::int32_t network = 0;
};

// A line of a view window (kind 8).
struct LineNode : ListNode {
  ~LineNode() override;
  std::int32_t iconX = 0, iconY = 0, iconWidth = 0, iconHeight = 0;
  std::int32_t textX = 0, textY = 0, textHeight = 0;
  std::string text;
  ResultRecord* record = nullptr;  // not owned
  std::int32_t collapsed = 0;
  CItemList* children = nullptr;   // owned
  std::int32_t kind = 0;
};

// An entry of a hash bucket (kind 9).
struct BucketEntry : ListNode {
  std::intptr_t value1 = 0;
  std::intptr_t value2 = 0;
  bool has_text = false;
  std::string text;
  std::intptr_t value3 = 0;
  std::intptr_t value4 = 0;
};

class CItemList {
 public:
  explicit CItemList(int kind);
  ~CItemList();
  CItemList(const CItemList&) = delete;
  CItemList& operator=(const CItemList&) = delete;

  int AddItem(const char* text, std::uint8_t v8, std::uint16_t v16, std::uint32_t v32, int length, int tag);
  int AddRecord(int position, const char* name, const char* remark, const char* generation,
                const char* dateText, const char* user, std::int32_t reserved, std::int16_t reservationId,
                const char* command, std::int32_t messageClass, std::int16_t format);
  int AddEntry(int position, const char* alias, const char* node, const char* user, const char* library,
               std::int32_t network);
  int AddLine(int position, std::int32_t iconX, std::int32_t iconY, std::int32_t iconWidth,
              std::int32_t iconHeight, std::int32_t textX, std::int32_t textY, std::int32_t textHeight,
              const char* text, ResultRecord* record, std::int32_t lineKind);
  int AddValue(std::intptr_t v1, std::intptr_t v2, const char* text, std::intptr_t v3, std::intptr_t v4);

  void First() { current_ = head_; }
  ListNode* Current() const { return current_; }
  int Next();
  ListNode* Find(const std::string& key) const;
  void RemoveCurrent();
  int RemoveByKey(const std::string& key);
  void Clear();

  ListNode* head() const { return head_; }
  ListNode* tail() const { return tail_; }
  int kind() const { return kind_; }
  int count() const { return count_; }
  std::intptr_t owner1 = 0;
  std::intptr_t owner2 = 0;

 private:
  int Append(ListNode* node);
  bool IsRecordKind() const { return kind_ < 6 || kind_ > 9; }

  ListNode* head_ = nullptr;
  ListNode* tail_ = nullptr;
  ListNode* current_ = nullptr;
  int kind_;
  int count_ = 0;
};

// One request item given to BuildRequest: a tag and its value. Text and
// byte tags take `text`; number tags take `number`. `length` is the payload
// length written (a text's length is always its size + 1).
struct ItemSpec {
  int tag;
  const char* text = nullptr;
  std::uint32_t number = 0;
  int length = 0;
};

// Clears `list` and appends one item per description and a closing item (tag 0).
int BuildRequest(CItemList* list, const std::vector<ItemSpec>& items);

// Shorthands for request items.
inline ItemSpec TextItem(int tag, const std::string& text) { return ItemSpec{tag, text.c_str(), 0, 0}; }
inline ItemSpec NumberItem(int tag, std::uint32_t value, int length = 2) { return ItemSpec{tag, nullptr, value, length}; }

// Encodes the items into `data` (kPacketDataMax bytes); returns the byte
// count including the closing 0 byte, or -1 when the items do not fit.
int EncodeItems(const CItemList& list, unsigned char* data, int capacity = kPacketDataMax);

// Appends one record made from the items of a reply's data.
int DecodeReply(const unsigned char* data, int length, CItemList* records);

// "05-JAN-98 13:45:07"; empty for a month outside 1 to 12.
std::string FormatDateTime(int month, int day, int year, int hour, int minute, int second);

// Tabs expanded to the next multiple of 8 columns.
std::string ExpandTabs(const std::string& source);

// 1 when the name holds no ".".
int HasNoDot(const std::string& name);

// The 250-bucket table of lines, texts or windows.
class CHashTable {
 public:
  static constexpr int kBuckets = 250;
  CHashTable(int mode, int divisor);
  ~CHashTable();
  CHashTable(const CHashTable&) = delete;
  CHashTable& operator=(const CHashTable&) = delete;

  int BucketOf(std::int32_t key) const;
  CItemList* GetBucket(int index) const;
  int AddLineEntry(int bucket, CItemList* lineList, LineNode* line);
  int AddTextEntry(int bucket, const char* text, std::int32_t value);
  int AddWindowEntry(int bucket, void* window);
  void Clear();
  int count() const { return count_; }
  int mode() const { return mode_; }

 private:
  CItemList* Bucket(int index);
  int count_ = 0;
  int mode_;
  int divisor_;
  CItemList* buckets_[kBuckets] = {};
};

}  // namespace codelib
