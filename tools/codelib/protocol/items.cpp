#include "tools/codelib/protocol/items.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace codelib {

namespace {

std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void Put16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>(v >> 8);
}

const char* OrEmpty(const char* s) { return s != nullptr ? s : ""; }

}  // namespace

ResultRecord::~ResultRecord() { delete subRecords; }

LineNode::~LineNode() { delete children; }

CItemList::CItemList(int kind) : kind_(kind) {}

CItemList::~CItemList() { Clear(); }

int CItemList::Append(ListNode* node) {
  if (node == nullptr) return 0;
  node->previous = tail_;
  node->next = nullptr;
  if (tail_ != nullptr) {
    tail_->next = node;
  } else {
    head_ = node;
  }
  tail_ = node;
  current_ = node;
  ++count_;
  return 1;
}

int CItemList::AddItem(const char* text, std::uint8_t v8, std::uint16_t v16, std::uint32_t v32, int length,
                       int tag) {
  if (kind_ != kListItems) return 0;
  auto* item = new (std::nothrow) ListItem;
  if (item == nullptr) return 0;
  if (text != nullptr) {
    item->has_text = true;
    item->text = text;
  }
  item->value8 = v8;
  item->value16 = v16;
  item->value32 = v32;
  item->length = length;
  item->tag = tag;
  return Append(item);
}

int CItemList::AddRecord(int, const char* name, const char* remark, const char* generation, const char* dateText,
                         const char* user, std::int32_t reserved, std::int16_t reservationId, const char* command,
                         std::int32_t messageClass, std::int16_t format) {
  if (!IsRecordKind()) return 0;
  auto* r = new (std::nothrow) ResultRecord;
  if (r == nullptr) return 0;
  r->name = OrEmpty(name);
  r->remark = OrEmpty(remark);
  r->generation = OrEmpty(generation);
  r->dateText = OrEmpty(dateText);
  r->user = OrEmpty(user);
  r->reserved = reserved;
  r->reservationId = reservationId;
  r->command = OrEmpty(command);
  r->messageClass = messageClass;
  r->format = format;
  return Append(r);
}

int CItemList::AddEntry(int, const char* alias, const char* node, const char* user, const char* library,
                        std::int32_t network) {
  if (kind_ != kListAliases) return 0;
  auto* e = new (std::nothrow) AliasEntry;
  if (e == nullptr) return 0;
  e->name = OrEmpty(alias);
  e->node = OrEmpty(node);
  e->user = OrEmpty(user);
  e->library = OrEmpty(library);
  e->network = network;
  return Append(e);
}

int CItemList::AddLine(int, std::int32_t iconX, std::int32_t iconY, std::int32_t iconWidth, std::int32_t iconHeight,
                       std::int32_t textX, std::int32_t textY, std::int32_t textHeight, const char* text,
                       ResultRecord* record, std::int32_t lineKind) {
  if (kind_ != kListLines) return 0;
  auto* l = new (std::nothrow) LineNode;
  if (l == nullptr) return 0;
  l->iconX = iconX;
  l->iconY = iconY;
  l->iconWidth = iconWidth;
  l->iconHeight = iconHeight;
  l->textX = textX;
  l->textY = textY;
  l->textHeight = textHeight;
  l->text = OrEmpty(text);
  l->record = record;
  l->kind = lineKind;
  l->collapsed = (lineKind == 0 || lineKind == 2 || lineKind == 3) ? 1 : 0;
  return Append(l);
}

int CItemList::AddValue(std::intptr_t v1, std::intptr_t v2, const char* text, std::intptr_t v3, std::intptr_t v4) {
  if (kind_ != kListBucket) return 0;
  auto* b = new (std::nothrow) BucketEntry;
  if (b == nullptr) return 0;
  b->value1 = v1;
  b->value2 = v2;
  if (text != nullptr) {
    b->has_text = true;
    b->text = text;
  }
  b->value3 = v3;
  b->value4 = v4;
  return Append(b);
}

int CItemList::Next() {
  if (current_ == nullptr || current_->next == nullptr) {
    current_ = nullptr;
    return 0;
  }
  current_ = current_->next;
  return 1;
}

ListNode* CItemList::Find(const std::string& key) const {
  for (ListNode* n = head_; n != nullptr; n = n->next) {
    if (kind_ == kListAliases) {
      if (static_cast<AliasEntry*>(n)->name == key) return n;
    } else if (IsRecordKind()) {
      if (static_cast<ResultRecord*>(n)->name == key) return n;
    } else {
      return nullptr;
    }
  }
  return nullptr;
}

void CItemList::RemoveCurrent() {
  ListNode* n = current_;
  if (n == nullptr) return;
  if (n->previous != nullptr) {
    n->previous->next = n->next;
  } else {
    head_ = n->next;
  }
  if (n->next != nullptr) {
    n->next->previous = n->previous;
  } else {
    tail_ = n->previous;
  }
  current_ = n->previous != nullptr ? n->previous : n->next;
  --count_;
  delete n;
}

int CItemList::RemoveByKey(const std::string& key) {
  if (kind_ != kListAliases) return 0;
  ListNode* n = Find(key);
  int removed = 0;
  if (n != nullptr) {
    current_ = n;
    RemoveCurrent();
    removed = 1;
  }
  current_ = head_;
  return removed;
}

void CItemList::Clear() {
  ListNode* n = head_;
  while (n != nullptr) {
    ListNode* next = n->next;
    delete n;
    n = next;
  }
  head_ = tail_ = current_ = nullptr;
  count_ = 0;
}

int BuildRequest(CItemList* list, const std::vector<ItemSpec>& items) {
  list->Clear();
  for (const ItemSpec& s : items) {
    std::uint16_t kind = static_cast<std::uint16_t>(s.tag & 0xF000);
    int ok;
    if (kind == kKindText || kind == kKindBytes) {
      ok = list->AddItem(s.text != nullptr ? s.text : "", 0, 0, 0, s.length, s.tag);
    } else {
      ok = list->AddItem(nullptr, static_cast<std::uint8_t>(s.number), static_cast<std::uint16_t>(s.number),
                         s.number, s.length, s.tag);
    }
    if (!ok) {
      list->Clear();
      return 0;
    }
  }
  if (!list->AddItem(nullptr, 0, 0, 0, 0, 0)) {
    list->Clear();
    return 0;
  }
  return 1;
}

int EncodeItems(const CItemList& list, unsigned char* data, int capacity) {
  int pos = 0;
  for (ListNode* n = list.head(); n != nullptr; n = n->next) {
    const auto* item = static_cast<const ListItem*>(n);
    if (item->tag == 0) {
      if (pos >= capacity) return -1;
      data[pos] = 0;
      continue;
    }
    std::uint16_t kind = static_cast<std::uint16_t>(item->tag & 0xF000);
    int len = item->length;
    if (kind == kKindText) len = static_cast<int>(std::strlen(item->text.c_str())) + 1;
    if (len < 0 || len > 0xFFFF || pos + 4 + len > capacity) return -1;
    unsigned char* p = data + pos;
    Put16(p, static_cast<std::uint16_t>(item->tag));
    Put16(p + 2, static_cast<std::uint16_t>(len));
    unsigned char* payload = p + 4;
    std::memset(payload, 0, static_cast<size_t>(len));
    if (kind == kKindText || kind == kKindBytes) {
      size_t have = item->text.size() + 1;
      std::memcpy(payload, item->text.c_str(), std::min(have, static_cast<size_t>(len)));
    } else {
      unsigned char v[4] = {0, 0, 0, 0};
      int width = 1;
      if (kind == kKind8) {
        v[0] = item->value8;
      } else if (kind == kKind16) {
        Put16(v, item->value16);
        width = 2;
      } else {
        Put16(v, static_cast<std::uint16_t>(item->value32 & 0xFFFF));
        Put16(v + 2, static_cast<std::uint16_t>(item->value32 >> 16));
        width = 4;
      }
      std::memcpy(payload, v, static_cast<size_t>(std::min(width, len)));
    }
    pos += 4 + len;
  }
  if (pos >= capacity) return -1;
  data[pos] = 0;
  return pos + 1;
}

int DecodeReply(const unsigned char* data, int length, CItemList* records) {
  struct TextValue {
    bool seen = false;
    std::string text;
  };
  TextValue message, element, cls, generation, group, user, remark, command, elementCommand;
  int messageClass = 0;
  std::uint16_t reserved = 0, resId = 0, format = 0;
  std::string date;

  int pos = 0;
  for (;;) {
    if (pos >= length) return 0;  // no closing byte: the item list runs past the data
    if (pos + 1 == length) {
      if (data[pos] != 0) return 0;
      break;
    }
    std::uint16_t tag = Get16(data + pos);
    if (tag == 0) break;
    if (pos + 4 > length) return 0;
    int len = Get16(data + pos + 2);
    const unsigned char* payload = data + pos + 4;
    if (tag == kTagDate) {
      // Always six bytes, whatever the length field says.
      if (pos + 4 + 6 > length) return 0;
      date = FormatDateTime(payload[0], payload[1], payload[2], payload[3], payload[4], payload[5]);
      pos += 4 + 6;
      continue;
    }
    if (pos + 4 + len > length) return 0;
    auto text = [&](TextValue* v) {
      v->seen = true;
      v->text.assign(reinterpret_cast<const char*>(payload), strnlen(reinterpret_cast<const char*>(payload), len));
    };
    auto num16 = [&]() -> std::uint16_t {
      if (len >= 2) return Get16(payload);
      return len == 1 ? payload[0] : 0;
    };
    switch (tag) {
      case kTagMessage: text(&message); messageClass = 1; break;
      case kTagMessage1: text(&message); messageClass = 1; break;
      case kTagMessage2: text(&message); messageClass = 2; break;
      case kTagElement: text(&element); break;
      case kTagClass: text(&cls); break;
      case kTagGeneration: text(&generation); break;
      case kTagGroup: text(&group); break;
      case kTagUser: text(&user); break;
      case kTagComment: text(&remark); break;
      case kTagCommand: text(&command); break;
      case kTagElementCommand: text(&elementCommand); break;
      case kTagReserved: reserved = num16(); break;
      case kTagReservationId: resId = num16(); break;
      case kTagFormat: format = num16(); break;
      default: break;
    }
    pos += 4 + len;
  }

  if (message.seen) {
    return records->AddRecord(0, message.text.c_str(), nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr,
                              messageClass, 0);
  }
  const std::string* name;
  bool fromElement = false;
  if (cls.seen && !cls.text.empty()) {
    name = &cls.text;
  } else if (group.seen) {
    name = &group.text;
  } else {
    name = &element.text;
    fromElement = true;
  }
  const std::string* cmd = &command.text;
  std::int16_t rid = 0, fmt = 0;
  if (fromElement) {
    if (elementCommand.seen && !generation.seen) {
      cmd = &elementCommand.text;
    } else {
      rid = static_cast<std::int16_t>(resId);
      fmt = static_cast<std::int16_t>(format);
    }
  }
  return records->AddRecord(0, name->c_str(), remark.text.c_str(), generation.text.c_str(), date.c_str(),
                            user.text.c_str(), reserved, rid, cmd->c_str(), 0, fmt);
}

std::string FormatDateTime(int month, int day, int year, int hour, int minute, int second) {
  static const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  if (month < 1 || month > 12) return "";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d-%s-%02d %02d:%02d:%02d", day, kMonths[month - 1], year, hour, minute, second);
  return buf;
}

std::string ExpandTabs(const std::string& source) {
  std::string out;
  for (char c : source) {
    if (c == '\t') {
      out.append(8 - out.size() % 8, ' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

int HasNoDot(const std::string& name) { return name.find('.') == std::string::npos ? 1 : 0; }

CHashTable::CHashTable(int mode, int divisor) : mode_(mode), divisor_(divisor == 0 ? 1 : divisor) {}

CHashTable::~CHashTable() { Clear(); }

int CHashTable::BucketOf(std::int32_t key) const { return (key / divisor_) % kBuckets; }

CItemList* CHashTable::GetBucket(int index) const {
  if (index < 0 || index >= kBuckets) return nullptr;
  return buckets_[index];
}

CItemList* CHashTable::Bucket(int index) {
  if (index < 0 || index >= kBuckets) return nullptr;
  if (buckets_[index] == nullptr) buckets_[index] = new (std::nothrow) CItemList(kListBucket);
  return buckets_[index];
}

int CHashTable::AddLineEntry(int bucket, CItemList* lineList, LineNode* line) {
  if (mode_ != 0) return 0;
  CItemList* b = Bucket(bucket);
  if (b == nullptr || !b->AddValue(reinterpret_cast<std::intptr_t>(line), reinterpret_cast<std::intptr_t>(lineList),
                                   nullptr, 0, 0))
    return 0;
  ++count_;
  return 1;
}

int CHashTable::AddTextEntry(int bucket, const char* text, std::int32_t value) {
  if (mode_ != 1) return 0;
  CItemList* b = Bucket(bucket);
  if (b == nullptr || !b->AddValue(0, 0, text, value, 0)) return 0;
  ++count_;
  return 1;
}

int CHashTable::AddWindowEntry(int bucket, void* window) {
  if (mode_ != 2) return 0;
  CItemList* b = Bucket(bucket);
  if (b == nullptr || !b->AddValue(reinterpret_cast<std::intptr_t>(window), 0, nullptr, 0, 0)) return 0;
  ++count_;
  return 1;
}

void CHashTable::Clear() {
  for (auto& b : buckets_) {
    delete b;
    b = nullptr;
  }
  count_ = 0;
}

}  // namespace codelib
