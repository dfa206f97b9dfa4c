#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>

#include "platform/base/text.h"
#include "platform/testing/testing.h"
#include "tools/build/net/server.h"
#include "tools/build/net/tests/bvt_fake.h"

namespace buildnet {
namespace {

namespace fs = std::filesystem;
using nettest::BvtBytes;
using nettest::BvtMessage;
using nettest::FakeBvtServer;
using nettest::Hex;
using nettest::StatusRecord;

ServerOptions TestOptions(std::uint16_t rexecPort, std::uint32_t limitMs = 5000) {
  ServerOptions o;
  o.session.rexec_port = rexecPort;
  o.session.time_limit_ms = limitMs;
  o.session.terminate_pause_ms = 0;
  return o;
}

class BuildNetServer : public ::testing::Test {
 protected:
  void SetUp() override { Make(5000); }
  void Make(std::uint32_t limitMs) { server = std::make_unique<CBuildServer>(TestOptions(fake.rexec_port(), limitMs)); }
  void TearDown() override {
    server.reset();
    fake.Join();
  }
  void Open(FakeBvtServer::Script more) {
    fake.Run([more](FakeBvtServer& s) {
      ASSERT_TRUE(s.StartStandard());
      if (more) more(s);
    });
    CClientStatus st = server->OpenSession(&credentials, kKindTcpip, "127.0.0.1");
    ASSERT_FALSE(st.IsError()) << st.GetText();
    ASSERT_TRUE(server->IsConnected());
  }

  Credentials credentials{"u", codelib::SecretText("p")};
  FakeBvtServer fake;
  std::unique_ptr<CBuildServer> server;
};

TEST_F(BuildNetServer, StartsByRexecAndConnectsToTheAnnouncedPort) {
  Open([](FakeBvtServer& s) {
    std::uint32_t reason = 0;
    ASSERT_TRUE(s.EndOfSession(&reason));
    EXPECT_EQ(reason, 1u);
  });
  // One-letter user and password: 50 bytes, user not upper-cased.
  std::string expected = std::string(1, '\0') + "u" + std::string(1, '\0') + "p" + std::string(1, '\0') +
                         "@SYS$COMMON:[SYSEXE]BVT$SERVER.COM TCPIP BVT" + std::string(1, '\0');
  EXPECT_EQ(expected.size(), 50u);
  EXPECT_EQ(Hex(fake.rexec_raw), Hex(expected));
  CClientStatus ended = server->EndSession(1);
  EXPECT_FALSE(ended.IsError()) << ended.GetText();
  EXPECT_FALSE(server->IsConnected());
  fake.Join();
  ASSERT_EQ(fake.received.size(), 1u);
  EXPECT_EQ(Hex(fake.received[0].raw), "AA AA AA AA 06 01 04 00 FF FF 00 00 04 00 00 00 01 00 00 00");
}

TEST_F(BuildNetServer, StartFailures) {
  struct Case {
    const char* what;
    std::function<void(FakeBvtServer&)> script;
    std::uint32_t facility;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"rexec refusal text", [](FakeBvtServer& s) {
         s.AcceptRexec();
         s.rexec.Write("\x01" "Login incorrect\n");
       }, kFacTcpip, "Login incorrect\n"},
      {"refusal text of 300 bytes keeps 256", [](FakeBvtServer& s) {
         s.AcceptRexec();
         s.rexec.Write("\x01" + std::string(300, 'r'));
       }, kFacTcpip, std::string(256, 'r')},
      {"wrong hello version", [](FakeBvtServer& s) { s.StartStandard(263); }, kFacServer, "Invalid protocol version"},
      {"no port message", [](FakeBvtServer& s) {
         s.AcceptRexec();
         s.rexec.Write(std::string(1, '\0') + BvtBytes(8, 0, 0, "") + BvtBytes(2, 0, 0, "x"));
       }, kFacTcpip, "Port number not received, connection closed."},
      {"closed before the hello", [](FakeBvtServer& s) {
         s.AcceptRexec();
         s.rexec.Write(std::string(1, '\0'));
       }, kFacTcpip, "Connection closed by network peer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeBvtServer f;
    CBuildServer b(TestOptions(f.rexec_port()));
    f.Run(c.script);
    CClientStatus st = b.OpenSession(&credentials, kKindTcpip, "127.0.0.1");
    EXPECT_EQ(st.GetCode(), kWrapped);
    EXPECT_EQ(st.GetFacility(), c.facility);
    EXPECT_EQ(st.GetText(), c.text);
    EXPECT_FALSE(b.IsConnected());
  }
}

TEST_F(BuildNetServer, OpenSessionArguments) {
  CClientStatus st = server->OpenSession(&credentials, kKindTcpip, "no-such-host.invalid");
  EXPECT_EQ(st.GetCode(), kWrapped);
  EXPECT_EQ(st.GetText(), "Host not found");
  EXPECT_EQ(server->OpenSession(&credentials, 2, "x").GetCode(), kBadTransport);
  EXPECT_EQ(server->OpenSession(nullptr, kKindTcpip, "x").GetCode(), kInvalidParameter);
  Credentials huge{std::string(2000, 'u'), codelib::SecretText("p")};
  EXPECT_EQ(server->OpenSession(&huge, kKindTcpip, "127.0.0.1").GetText(), "Invalid parameter");
}

TEST_F(BuildNetServer, RequestsSendTheirBytesAndReadTheirAnswers) {
  Open([](FakeBvtServer& s) {
    s.Answer("[USER.DIR]");              // 401
    BvtMessage m;
    s.Read(&m);                          // 403
    s.Send(2, 403, 0, "A.C;1");
    s.Send(2, 403, 0, "B.C;1");
    s.Send(0, 403);
    s.Read(&m);                          // 417
    s.Send(0, 417);
    s.Read(&m);                          // 410: kind 1 with mapped code
    s.Send(1, 410, 0, StatusRecord(1, 0x08008021));
    s.Read(&m);                          // 409: bad facility
    s.Send(1, 409, 0, StatusRecord(3, 1, "x"));
    s.Read(&m);                          // 400: server text kept
    s.Send(1, 400, 0, StatusRecord(16, 0x20000010, "no such directory"));
    s.Answer();                          // 418
    s.Answer();                          // 407
    s.Answer();                          // 408
    s.Answer();                          // 402
  });
  std::string dir;
  CClientStatus st = server->GetDefaultDirectory(&dir);
  EXPECT_FALSE(st.IsError());
  EXPECT_EQ(dir, "[USER.DIR]");
  std::vector<std::string> files;
  EXPECT_FALSE(server->ListFiles("*.C", 1, &files).IsError());
  EXPECT_EQ(files, (std::vector<std::string>{"A.C;1", "B.C;1"}));
  std::vector<std::string> none;
  EXPECT_FALSE(server->ListLibraryElements("", &none, "").IsError());
  std::string lib;
  st = server->GetCurrentLibrary(0, &lib);
  EXPECT_EQ(st.GetFacility(), kFacServer);
  EXPECT_EQ(st.GetCode(), kKrlLibraryNotDefined);
  EXPECT_EQ(st.GetText(), "KRL library not defined");
  st = server->SetLibrary(0, "LIB");
  EXPECT_EQ(st.GetCode(), kInvalidServerStatus);
  st = server->SetDefaultDirectory("[NOPE]");
  EXPECT_EQ(st.GetFacility(), kFacLocal);
  EXPECT_EQ(st.GetText(), "no such directory");
  EXPECT_FALSE(server->SetDefaultDirectory("").IsError());  // nothing sent
  EXPECT_EQ(server->SetDefaultDirectory(nullptr).GetCode(), kDirectoryNull);
  EXPECT_EQ(server->ListFiles("", 0, &none).GetCode(), kFilterNull);
  EXPECT_EQ(server->ListLibraries(2, "*", &none).GetCode(), kBadLibraryType);
  EXPECT_FALSE(server->ListLibraries(0, "*", &none).IsError());
  EXPECT_FALSE(server->ListLogicalNames("SYS$LOGIN", &none).IsError());
  EXPECT_FALSE(server->ListSymbols("X", &none).IsError());
  EXPECT_FALSE(server->ListDirectories("*.DIR", &none).IsError());
  EXPECT_EQ(server->OpenSession(&credentials, kKindTcpip, "127.0.0.1").GetCode(), kAlreadyConnected);
  server.reset();
  fake.Join();
  const auto& r = fake.received;
  ASSERT_EQ(r.size(), 10u);
  EXPECT_EQ(Hex(r[0].raw), "AA AA AA AA 06 01 07 00 91 01 00 00 00 00 00 00");
  EXPECT_EQ(r[1].code, 403);
  EXPECT_EQ(r[1].flag, 1);
  EXPECT_EQ(r[1].data, "+*.C");
  EXPECT_EQ(r[2].code, 417);
  EXPECT_EQ(r[2].data, "NL:#*.*");
  EXPECT_EQ(r[3].code, 410);
  EXPECT_EQ(r[4].code, 409);
  EXPECT_EQ(r[4].flag, 2);
  EXPECT_EQ(r[4].data, "LIB");
  EXPECT_EQ(r[5].code, 400);
  EXPECT_EQ(r[5].data, "[NOPE]");
  EXPECT_EQ(r[6].code, 418);
  EXPECT_EQ(r[7].code, 407);
  EXPECT_EQ(r[8].code, 408);
  EXPECT_EQ(r[9].code, 402);
  EXPECT_EQ(r[9].data, "*.DIR");
}

TEST_F(BuildNetServer, UnexpectedReplyResynchronisesAndKeepsTheSession) {
  Open([](FakeBvtServer& s) {
    BvtMessage m;
    s.Read(&m);
    s.Send(2, 401, 0, "surprise");
    s.Read(&m);  // the synchronisation marker
    s.Send(0, 401);
    s.Send(1, 401, 0, StatusRecord(1, 1));
    s.Send(12, 0);
    s.Send(13, 0xFFFF);
    s.Answer("[A]");
  });
  std::string dir;
  CClientStatus st = server->GetDefaultDirectory(&dir);
  EXPECT_EQ(st.GetFacility(), kFacServer);
  EXPECT_EQ(st.GetCode(), kInvalidResponse);
  EXPECT_TRUE(server->IsConnected());
  EXPECT_FALSE(server->GetDefaultDirectory(&dir).IsError());
  EXPECT_EQ(dir, "[A]");
  server.reset();
  fake.Join();
  EXPECT_EQ(Hex(fake.received[1].raw), "AA AA AA AA 06 01 0D 00 FF FF 00 00 00 00 00 00");
}

TEST_F(BuildNetServer, JunkBeforeTheMarkerAndDataBuffers) {
  Open([](FakeBvtServer& s) {
    BvtMessage m;
    s.Read(&m);
    std::string junk = std::string(1, '\0') + "\xAA\xAA\x41";
    s.data.Write(junk + BvtBytes(0, 401, 0, "12345"));
    s.Read(&m);
    s.data.WriteSplit(BvtBytes(0, 401, 0, ""), 3);
  });
  std::string dir;
  EXPECT_FALSE(server->GetDefaultDirectory(&dir).IsError());
  EXPECT_EQ(dir, "12345");
  EXPECT_FALSE(server->GetDefaultDirectory(&dir).IsError());
  EXPECT_EQ(dir, "");
}

TEST_F(BuildNetServer, ServerEndedMessageEndsTheSession) {
  Open([](FakeBvtServer& s) {
    BvtMessage m;
    s.Read(&m);
    s.Send(12, 0);
    s.EndOfSession();
  });
  std::string dir;
  CClientStatus st = server->GetDefaultDirectory(&dir);
  EXPECT_EQ(st.GetFacility(), kFacServer);
  EXPECT_EQ(st.GetCode(), kServerTerminated);
  EXPECT_EQ(st.GetText(), "Server terminated abnormally, no return status");
  EXPECT_FALSE(server->IsConnected());
  EXPECT_EQ(server->GetDefaultDirectory(&dir).GetCode(), kNotConnected);
}

TEST_F(BuildNetServer, BrokenConversations) {
  struct Case {
    const char* what;
    std::function<void(FakeBvtServer&)> script;
    // What the end of the session can meet: a closed link refuses the end
    // message or gives no answer to it.
    std::vector<std::string> outcomes;
  };
  const std::vector<std::string> closed = {"Shutdown message not sent to the Server",
                                           "Invalid response while terminating the Server"};
  const std::vector<Case> cases = {
      {"closed mid-message", [](FakeBvtServer& s) {
         BvtMessage m;
         s.Read(&m);
         s.data.Write(BvtBytes(0, 401, 0, std::string(100, 'x')).substr(0, 40));
         s.data.Close();
       }, closed},
      {"oversized length", [](FakeBvtServer& s) {
         BvtMessage m;
         s.Read(&m);
         s.data.Write(nettest::Le32(0xAAAAAAAA) + nettest::Le16(262) + nettest::Le16(0) + nettest::Le16(401) +
                           std::string(2, '\0') + nettest::Le32(0x7FFFFFF0));
         s.EndOfSession();
       }, {"Success"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeBvtServer f;
    CBuildServer b(TestOptions(f.rexec_port()));
    f.Run([&c](FakeBvtServer& s) {
      ASSERT_TRUE(s.StartStandard());
      c.script(s);
    });
    ASSERT_FALSE(b.OpenSession(&credentials, kKindTcpip, "127.0.0.1").IsError());
    std::string dir;
    CClientStatus st = b.GetDefaultDirectory(&dir);
    EXPECT_EQ(st.GetCode(), kWrapped);
    // The text is the end-of-session outcome and the line "Session
    // terminated", nothing else.
    EXPECT_TRUE(std::any_of(c.outcomes.begin(), c.outcomes.end(),
                            [&](const std::string& o) { return st.GetText() == o + "\nSession terminated"; }))
        << st.GetText();
    EXPECT_FALSE(b.IsConnected());
    f.Join();
  }
}

TEST_F(BuildNetServer, ReadTimeOutEndsTheSession) {
  Make(200);
  Open([](FakeBvtServer& s) {
    BvtMessage m;
    s.Read(&m);
    s.data.AtEnd();  // never answers
  });
  std::string dir;
  CClientStatus st = server->GetDefaultDirectory(&dir);
  EXPECT_EQ(st.GetCode(), kShutdownNotSent);
  EXPECT_EQ(st.GetText(), "Shutdown message not sent to the Server\nSession terminated");
  EXPECT_FALSE(server->IsConnected());
}

// A server that keeps the client waiting by sending something other than
// what is awaited, a little at a time: each wait still ends at one deadline,
// long before the server gives up, and the session is ended.
TEST_F(BuildNetServer, DribblingServersMeetOneDeadline) {
  struct Case {
    const char* what;
    bool start;  // the hello loop of the start, else after a request
    std::function<void(FakeBvtServer&)> script;
  };
  const std::vector<Case> cases = {
      {"other messages instead of the hello", true, [](FakeBvtServer& s) {
         s.AcceptRexec();
         s.rexec.Write(std::string(1, '\0'));
         s.Dribble(s.rexec, BvtBytes(2, 0, 0, "x"), 50, 8000);
       }},
      {"junk bytes instead of a marker", false, [](FakeBvtServer& s) {
         ASSERT_TRUE(s.StartStandard());
         BvtMessage m;
         s.Read(&m);
         s.Dribble(s.data, "\xAA\xAA\x41", 50, 8000);
       }},
      {"other messages instead of the synchronisation echo", false, [](FakeBvtServer& s) {
         ASSERT_TRUE(s.StartStandard());
         BvtMessage m;
         s.Read(&m);
         s.Send(2, 401, 0, "surprise");
         s.Read(&m);  // the synchronisation marker
         s.Dribble(s.data, BvtBytes(2, 401, 0, "more"), 50, 8000);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeBvtServer f;
    CBuildServer b(TestOptions(f.rexec_port(), 400));
    f.Run(c.script);
    CClientStatus st = b.OpenSession(&credentials, kKindTcpip, "127.0.0.1");
    if (c.start) {
      EXPECT_EQ(st.GetCode(), kWrapped);
      EXPECT_EQ(st.GetText(), "Client timed-out during network read\nSession terminated");
    } else {
      ASSERT_FALSE(st.IsError()) << st.GetText();
      std::string dir;
      st = b.GetDefaultDirectory(&dir);
      EXPECT_TRUE(st.IsError());
      EXPECT_NE(st.GetText().find("\nSession terminated"), std::string::npos) << st.GetText();
    }
    EXPECT_FALSE(b.IsConnected());
    EXPECT_FALSE(b.IsBuildActive());
    f.StopDribble();
    f.Join();
    EXPECT_FALSE(f.dribble_outlasted);
  }
}

// ---- file transfer --------------------------------------------------------

class BuildNetFiles : public BuildNetServer {
 protected:
  platform::testing::TempDir dir;
  std::string Local(const std::string& name) { return (dir / name).string(); }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
};

// A pipe, a folder or a device given as the local file is not opened: the
// store neither waits on it nor sends anything of it.
TEST_F(BuildNetFiles, StoreRefusesALocalFileThatIsNoRegularFile) {
  const auto names = platform::testing::MakeNotReadableInputs(dir.path(), "local", ".txt", 10);
  Open([](FakeBvtServer&) {});
  for (const std::string& local : {names.fifo.string(), names.folder.string(), std::string("/dev/zero")}) {
    std::string text;
    const bool returned = platform::testing::ReturnsWhileFifoHeld(names.fifo, std::chrono::seconds(20), [&] {
      text = server->StoreFile(local.c_str(), "X.TXT").GetText();
    });
    EXPECT_TRUE(returned) << local;
    EXPECT_EQ(text, "File not found") << local;
  }
  server.reset();
  fake.Join();
  EXPECT_TRUE(fake.received.empty());
}

// A regular file is sent whatever its size: one past 1 GiB (sparse here) is
// asked for on the server, not told "File not found".
TEST_F(BuildNetFiles, StoreSendsALargeRegularFile) {
  {
    std::ofstream(dir / "big.txt", std::ios::binary) << "";
  }
  std::filesystem::resize_file(dir / "big.txt", (std::uintmax_t{1} << 30) + 1);
  Open([](FakeBvtServer& s) {
    BvtMessage m;
    ASSERT_TRUE(s.Read(&m));
    s.data.Close();  // refuses the rest
  });
  const CClientStatus st = server->StoreFile(Local("big.txt").c_str(), "BIG.TXT");
  EXPECT_TRUE(st.IsError());
  EXPECT_NE(st.GetText(), "File not found");
  server.reset();
  fake.Join();
  ASSERT_FALSE(fake.received.empty());
  EXPECT_EQ(fake.received[0].code, 405);
  EXPECT_EQ(fake.received[0].data, "BIG.TXT");
}

TEST_F(BuildNetFiles, StoreSendsWholeLinesInChunks) {
  Write("five.txt", "1\r\n2\r\n3\n4\r\nlast");
  Write("long.txt", std::string(40000, 'L'));
  Write("empty.txt", "");
  Open([](FakeBvtServer& s) {
    for (int file = 0; file < 3; ++file) {
      BvtMessage m;
      do {
        ASSERT_TRUE(s.Read(&m));
      } while (!(m.kind == 0 && m.code == 0));
      s.Send(0, 405);
    }
  });
  EXPECT_FALSE(server->StoreFile(Local("five.txt").c_str(), "FIVE.TXT").IsError());
  EXPECT_FALSE(server->StoreFile(Local("long.txt").c_str(), "LONG.TXT").IsError());
  EXPECT_FALSE(server->StoreFile(Local("empty.txt").c_str(), "EMPTY.TXT").IsError());
  EXPECT_EQ(server->StoreFile(Local("missing.txt").c_str(), "X").GetText(), "File not found");
  server.reset();
  fake.Join();
  const auto& r = fake.received;
  ASSERT_EQ(r.size(), 10u);
  EXPECT_EQ(r[0].kind, 7);
  EXPECT_EQ(r[0].code, 405);
  EXPECT_EQ(r[0].flag, 2);
  EXPECT_EQ(r[0].data, "FIVE.TXT");
  EXPECT_EQ(r[1].kind, 2);
  EXPECT_EQ(r[1].flag, 3);
  EXPECT_EQ(r[1].data, "1\n2\n3\n4\n");
  EXPECT_EQ(r[2].data, "last");
  EXPECT_EQ(Hex(r[3].raw), "AA AA AA AA 06 01 00 00 00 00 00 00 00 00 00 00");
  EXPECT_EQ(r[5].data.size(), 32768u);
  EXPECT_EQ(r[6].data.size(), 40000u - 32768u);
  EXPECT_EQ(r[7].kind, 0);
  EXPECT_EQ(r[8].data, "EMPTY.TXT");
  EXPECT_EQ(r[9].kind, 0);
  EXPECT_EQ(r[9].code, 0);
}

TEST_F(BuildNetFiles, FetchWritesTextLinesLocally) {
  Open([](FakeBvtServer& s) {
    BvtMessage m;
    s.Read(&m);
    s.Send(2, 404, 0, "one\ntwo\n");
    s.Send(2, 404, 0, "three\n");
    s.Send(0, 404);
    s.Read(&m);
    s.Send(2, 404, 0, "\x01\n\x02");
    s.Send(0, 404);
    s.Read(&m);
    s.Send(2, 404, 0, "partial");
    s.Send(1, 404, 0, StatusRecord(1, 0x08008002 & 0x0FFFFFFF, "no such element"));
  });
  EXPECT_FALSE(server->FetchFile("A.TXT", Local("a.txt").c_str()).IsError());
  EXPECT_EQ(platform::ReadFileBytes(dir / "a.txt").value_or(""), "one\r\ntwo\r\nthree\r\n");
  server->transfer_mode = 1;
  EXPECT_FALSE(server->FetchFile("B.BIN", Local("b.bin").c_str()).IsError());
  EXPECT_EQ(platform::ReadFileBytes(dir / "b.bin").value_or(""), "\x01\n\x02");
  server->transfer_mode = 0;
  CClientStatus st = server->FetchElement("X.C", Local("x.c").c_str(), "");
  EXPECT_EQ(st.GetText(), "no such element");
  EXPECT_EQ(server->FetchFile("", Local("y").c_str()).GetCode(), kFileNameNull);
  EXPECT_FALSE(fs::exists(dir / "y"));
  st = server->FetchFile("A", (dir / "no" / "such" / "dir").c_str());
  EXPECT_EQ(st.GetFacility(), kFacLocal);
  EXPECT_EQ(st.GetCode(), static_cast<std::uint32_t>(ENOENT));
  EXPECT_EQ(st.GetText(), "Output File not opened");
  server->transfer_mode = 5;
  EXPECT_EQ(server->FetchFile("A", Local("z").c_str()).GetCode(), kBadTransferMode);
  server.reset();
  fake.Join();
  ASSERT_EQ(fake.received.size(), 3u);
  EXPECT_EQ(fake.received[0].data, "A.TXT");
  EXPECT_EQ(fake.received[2].code, 416);
  EXPECT_EQ(fake.received[2].data, "NL:#X.C");
}

TEST_F(BuildNetFiles, FetchReplacesAPlantedLinkInsteadOfFollowingIt) {
  Write("victim", "precious");
  fs::create_symlink(dir / "victim", dir / "copy.txt");
  Write("keep.txt", "old");
  Open([](FakeBvtServer& s) {
    BvtMessage m;
    s.Read(&m);
    s.Send(2, 404, 0, "new\n");
    s.Send(0, 404);
    s.Read(&m);
    s.Send(2, 404, 0, "partial\n");
    s.Send(1, 404, 0, StatusRecord(1, 0x20000002, "gone"));
  });
  CClientStatus st = server->FetchFile("A.TXT", Local("copy.txt").c_str());
  EXPECT_FALSE(st.IsError()) << st.GetText();
  EXPECT_EQ(platform::ReadFileBytes(dir / "victim").value_or(""), "precious");
  EXPECT_FALSE(fs::is_symlink(dir / "copy.txt"));
  EXPECT_EQ(platform::ReadFileBytes(dir / "copy.txt").value_or(""), "new\r\n");
  // A failed fetch leaves the local file as it was, and no partial file.
  EXPECT_EQ(server->FetchFile("B.TXT", Local("keep.txt").c_str()).GetText(), "gone");
  EXPECT_EQ(platform::ReadFileBytes(dir / "keep.txt").value_or(""), "old");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"copy.txt", "keep.txt", "victim"}));
}

// ---- builds ---------------------------------------------------------------

struct BuildLog {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> lines;
  std::vector<int> completions;
  OutputCallback Output() {
    return [this](const char* text, std::uint32_t) {
      std::lock_guard<std::mutex> lock(m);
      lines.emplace_back(text);
    };
  }
  CompletionCallback Completion() {
    return [this](int v) {
      std::lock_guard<std::mutex> lock(m);
      completions.push_back(v);
      cv.notify_all();
    };
  }
  bool WaitDone() {
    std::unique_lock<std::mutex> lock(m);
    return cv.wait_for(lock, std::chrono::seconds(10), [this] { return !completions.empty(); });
  }
};

TEST_F(BuildNetServer, BuildOutputArrivesInOrderAndEndsOnce) {
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  Open([opened](FakeBvtServer& s) {
    BvtMessage m;
    s.Read(&m);
    s.Send(0, 413);
    s.Send(2, 413, 0, "compiling A");
    s.Send(2, 413, 0, "");
    s.Send(2, 413, 0, "linking");
    opened.wait_for(std::chrono::seconds(5));
    s.Send(1, 413, 0, StatusRecord(1, 0x20000002));
    s.Answer();  // the next request is served
  });
  BuildLog log;
  CClientStatus st = server->StartBuild("X", "", nullptr, "", "", log.Output(), log.Completion());
  ASSERT_FALSE(st.IsError()) << st.GetText();
  EXPECT_EQ(server->StartBuild("Y", "", "", "", "", log.Output(), log.Completion()).GetCode(), kBuildActive);
  EXPECT_EQ(server->ListFiles("*", 0, nullptr).GetCode(), kBuildActive);
  gate.set_value();
  ASSERT_TRUE(log.WaitDone());
  EXPECT_EQ(log.lines, (std::vector<std::string>{"compiling A", "", "linking"}));
  EXPECT_EQ(log.completions, (std::vector<int>{-1}));
  std::vector<std::string> files;
  EXPECT_FALSE(server->ListDirectories("*", &files).IsError());
  server.reset();
  fake.Join();
  EXPECT_EQ(fake.received[0].code, 413);
  EXPECT_EQ(fake.received[0].flag, 1);
  EXPECT_EQ(fake.received[0].data, "X#NL:#[]#NL:#NL:");
  EXPECT_EQ(fake.received.size(), 2u);  // the refused StartBuild sent nothing
}

TEST_F(BuildNetServer, StopBuildAndLeaveBuild) {
  Open([](FakeBvtServer& s) {
    BvtMessage m;
    s.Read(&m);
    s.Send(0, 413);
    s.Send(2, 413, 0, "working");
    s.Read(&m);  // stop: kind 6
    EXPECT_EQ(m.kind, 6);
    EXPECT_EQ(m.code, 413);
    s.Send(6, 413);  // the build was terminated
    s.Send(0, 413);  // the stop's answer
    s.Read(&m);
    s.Send(0, 413);
    s.Read(&m);      // leave: kind 11
    EXPECT_EQ(m.kind, 11);
    s.Send(0, 413);  // the reader's stream ends
    s.Send(0, 413);  // the answer
    std::uint32_t reason = 0;
    s.EndOfSession(&reason);
    EXPECT_EQ(reason, 2u);
  });
  BuildLog first;
  ASSERT_FALSE(server->StartBuild("B", "D", "[X]", "I", "L", first.Output(), first.Completion()).IsError());
  CClientStatus st = server->StopBuild();
  EXPECT_FALSE(st.IsError()) << st.GetText();
  EXPECT_EQ(first.completions, (std::vector<int>{-1}));
  EXPECT_FALSE(server->IsBuildActive());
  EXPECT_EQ(server->StopBuild().GetCode(), kNoActiveBuild);
  BuildLog second;
  ASSERT_FALSE(server->StartBuild("B", "", "", "", "", second.Output(), second.Completion()).IsError());
  EXPECT_FALSE(server->EndSession(0).IsError());
  EXPECT_EQ(second.completions, (std::vector<int>{1}));
  EXPECT_FALSE(server->IsConnected());
  server.reset();
  fake.Join();
  EXPECT_EQ(fake.received[0].data, "B#D#[X]#I#L");
}

TEST_F(BuildNetServer, ConnectionLostDuringABuild) {
  Open([](FakeBvtServer& s) {
    BvtMessage m;
    s.Read(&m);
    s.Send(0, 413);
    s.Send(2, 413, 0, "line");
    s.data.Close();
  });
  BuildLog log;
  ASSERT_FALSE(server->StartBuild("B", "", "", "", "", log.Output(), log.Completion()).IsError());
  ASSERT_TRUE(log.WaitDone());
  EXPECT_EQ(log.completions, (std::vector<int>{-1}));
  fake.Join();
  std::string dir;
  EXPECT_EQ(server->GetDefaultDirectory(&dir).GetCode(), kNotConnected);
  EXPECT_FALSE(server->IsConnected());
}

TEST_F(BuildNetServer, GenerationDeliversLinesOnTheCallersThread) {
  Open([](FakeBvtServer& s) {
    BvtMessage m;
    s.Read(&m);
    s.Send(2, 414, 0, "first");
    s.Send(2, 414, 0, "");
    s.Send(2, 414, 0, "second");
    s.Send(0, 414);
  });
  std::vector<std::string> lines;
  CClientStatus st = server->GenerateDescriptionFile("GEN", "", [&](const char* t, std::uint32_t) { lines.emplace_back(t); });
  EXPECT_FALSE(st.IsError());
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(server->GenerateDescriptionFile("", "", nullptr).GetCode(), kCommandNull);
  EXPECT_FALSE(server->IsBuildActive());
  server.reset();
  fake.Join();
  EXPECT_EQ(fake.received[0].code, 414);
  EXPECT_EQ(fake.received[0].data, "GEN#[]");
}

}  // namespace
}  // namespace buildnet

namespace buildnet {
namespace {

TEST_F(BuildNetServer, DestroyedWhileABuildRuns) {
  Open([](nettest::FakeBvtServer& s) {
    nettest::BvtMessage m;
    s.Read(&m);
    s.Send(0, 413);
    s.data.AtEnd();  // the build runs on and on
  });
  BuildLog log;
  ASSERT_FALSE(server->StartBuild("B", "", "", "", "", log.Output(), log.Completion()).IsError());
  server.reset();  // wakes the reader, which ends the session
  EXPECT_EQ(log.completions, (std::vector<int>{-1}));
}

}  // namespace
}  // namespace buildnet
