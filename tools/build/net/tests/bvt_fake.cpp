#include "tools/build/net/tests/bvt_fake.h"

#include <arpa/inet.h>

namespace nettest {

std::string BvtBytes(int kind, int code, int flag, const std::string& data, int version) {
  return Le32(0xAAAAAAAA) + Le16(static_cast<std::uint16_t>(version)) + Le16(static_cast<std::uint16_t>(kind)) +
         Le16(static_cast<std::uint16_t>(code)) + std::string(1, static_cast<char>(flag)) + std::string(1, '\0') +
         Le32(static_cast<std::uint32_t>(data.size())) + data;
}

std::string StatusRecord(std::uint32_t facility, std::uint32_t code, const std::string& text) {
  return Le32(facility) + Le32(code) + text;
}

bool FakeBvtServer::StartStandard(int helloVersion) {
  if (!AcceptRexec()) return false;
  std::uint16_t port = htons(data_listener.port());
  std::string portBytes(reinterpret_cast<const char*>(&port), 2);
  if (!rexec.Write(std::string(1, '\0') + BvtBytes(8, 0, 0, "", helloVersion) + BvtBytes(9, 0, 0, portBytes)))
    return false;
  if (helloVersion != 262) return true;
  data = data_listener.Accept();
  return data.ok();
}

bool FakeBvtServer::Read(BvtMessage* m) {
  std::string header, body;
  if (!data.ReadExact(16, &header)) return false;
  std::uint32_t len = static_cast<unsigned char>(header[12]) | (static_cast<unsigned char>(header[13]) << 8) |
                      (static_cast<unsigned char>(header[14]) << 16) |
                      (static_cast<std::uint32_t>(static_cast<unsigned char>(header[15])) << 24);
  if (!data.ReadExact(len, &body)) return false;
  BvtMessage msg;
  auto u16 = [&](int o) { return static_cast<unsigned char>(header[o]) | (static_cast<unsigned char>(header[o + 1]) << 8); };
  msg.version = u16(4);
  msg.kind = u16(6);
  msg.code = u16(8);
  msg.flag = static_cast<unsigned char>(header[10]);
  msg.data = body;
  msg.raw = header + body;
  received.push_back(msg);
  if (m != nullptr) *m = msg;
  return true;
}

bool FakeBvtServer::Answer(const std::string& data, BvtMessage* m) {
  BvtMessage req;
  if (!Read(&req)) return false;
  if (m != nullptr) *m = req;
  return Send(0, req.code, 0, data);
}

bool FakeBvtServer::EndOfSession(std::uint32_t* reason) {
  BvtMessage m;
  if (!Read(&m) || m.kind != 4 || m.data.size() != 4) return false;
  if (reason != nullptr) *reason = static_cast<unsigned char>(m.data[0]);
  return Send(0, 0xFFFF);
}

}  // namespace nettest
