#include "tools/codelib/protocol/tests/krl_fake.h"

#include <arpa/inet.h>

#include <cstdio>

namespace nettest {

std::string KrlPacketBytes(int type, int format, const std::string& data, int major, int minor) {
  std::string h = Le16(0x4350);
  h.push_back(static_cast<char>(major));
  h.push_back(static_cast<char>(minor));
  h += Le16(static_cast<std::uint16_t>(type));
  h += Le16(static_cast<std::uint16_t>(format));
  h += Le16(static_cast<std::uint16_t>(data.size()));
  h += std::string(6, '\0');
  return h + data;
}

std::string ItemBytes(std::uint16_t tag, const std::string& payload) {
  return Le16(tag) + Le16(static_cast<std::uint16_t>(payload.size())) + payload;
}

std::string TextItemBytes(std::uint16_t tag, const std::string& text) {
  return ItemBytes(tag, text + std::string(1, '\0'));
}

std::string MessageData(const std::string& text, std::uint16_t tag) {
  return TextItemBytes(tag, text) + std::string(1, '\0');
}

std::string ElementRecord(const std::string& name, int format, int reserved) {
  return TextItemBytes(0x1005, name) + TextItemBytes(0x100A, "1") + ItemBytes(0x4020, Le16(static_cast<std::uint16_t>(format))) +
         ItemBytes(0x400F, Le16(static_cast<std::uint16_t>(reserved))) + TextItemBytes(0x100D, "JONES") +
         std::string(1, '\0');
}

bool FakeKrlServer::StartStandard(int major, int minor) {
  if (!AcceptRexec()) return false;
  // The port number goes into the client's port field unconverted, so the
  // server announces it with its two bytes exchanged.
  std::uint16_t announced = htons(data_listener.port());
  if (!rexec.Write(std::string(1, '\0')) || !rexec.Write("SERVER READY: TCP/IP\r\n") ||
      !rexec.Write("PORT NUMBER: " + std::to_string(announced) + "\r\n"))
    return false;
  data = data_listener.Accept();
  if (!data.ok()) return false;
  if (!data.Write("SERVER CONNECT: TCP/IP\r\n")) return false;
  std::string answer, id;
  if (!data.ReadExact(25, &answer) || !data.ReadUntil('\0', &id)) return false;
  handshake = answer + id;
  return SendPacket(0, 1, std::string(1, '\0'), major, minor);
}

bool FakeKrlServer::StartVnxnet() {
  data = data_listener.Accept();
  if (!data.ok() || !data.Write("SERVER CONNECT: VNXnet\r\n")) return false;
  if (!data.ReadExact(25, &handshake)) return false;
  return SendPacket(0, 1, std::string(1, '\0'));
}

bool FakeKrlServer::ReadRequest(KrlPacket* p) {
  if (!data.Write("SEND DATA\r\n")) return false;
  std::string header, body;
  if (!data.ReadExact(16, &header)) return false;
  int len = static_cast<unsigned char>(header[8]) | (static_cast<unsigned char>(header[9]) << 8);
  if (!data.ReadExact(static_cast<std::size_t>(len), &body)) return false;
  if (!data.Write("I GOT IT\r\n")) return false;
  KrlPacket k;
  k.major = static_cast<unsigned char>(header[2]);
  k.minor = static_cast<unsigned char>(header[3]);
  k.type = static_cast<unsigned char>(header[4]) | (static_cast<unsigned char>(header[5]) << 8);
  k.format = static_cast<unsigned char>(header[6]) | (static_cast<unsigned char>(header[7]) << 8);
  k.data = body;
  k.raw = header + body;
  requests.push_back(k);
  if (p != nullptr) *p = k;
  return true;
}

bool FakeKrlServer::SendPacket(int type, int format, const std::string& bytes, int major, int minor) {
  if (!data.Write("DATA COMING\r\n")) return false;
  std::string ready;
  if (!data.ReadExact(10, &ready) || ready != "I AM READY") return false;
  return data.Write(KrlPacketBytes(type, format, bytes, major, minor));
}

bool FakeKrlServer::Serve(int closing, KrlPacket* p) {
  return ReadRequest(p) && SendPacket(closing, 1, std::string(1, '\0'));
}

bool FakeKrlServer::ServeCreatedElement(SentFile* sent) {
  const std::string end(1, '\0');
  // The format item (0x4020) of a request; -1 when it has none.
  auto format = [](const std::string& data) {
    const std::size_t at = data.find(Le16(0x4020) + Le16(2));
    if (at == std::string::npos || at + 6 > data.size()) return -1;
    return static_cast<unsigned char>(data[at + 4]) | (static_cast<unsigned char>(data[at + 5]) << 8);
  };
  KrlPacket p;
  if (!ReadRequest(&p) || p.type != 33 || !SendPacket(0, 1, end)) return false;
  const int announced = format(p.data);
  while (ReadRequest(&p) && p.type == 34) {
    sent->data += p.data;
    if (!SendPacket(0, 1, end)) return false;
  }
  if (p.type != 17) return false;
  sent->format = format(p.data) == announced ? announced : -1;
  if (p.data.size() >= 4) {
    const std::size_t length = static_cast<unsigned char>(p.data[2]) | (static_cast<unsigned char>(p.data[3]) << 8);
    const std::string text = p.data.substr(4, length);
    sent->element = text.substr(0, text.find('\0'));
  }
  return SendPacket(101, 1, MessageData("%KRL-S-CREATED, " + sent->element + " created")) && SendPacket(0, 1, end);
}

}  // namespace nettest
