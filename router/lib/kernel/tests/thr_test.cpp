// Threads and locks: the global interface lock and the thread registry.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "router/lib/kernel/knl_thr.h"
#include "router/lib/kernel/tests/kernel_env.h"

namespace {

TEST(Threads, GlobalLockIsTakenInTurnAndRecursively) {
  router_test::StartKernel();
  std::atomic<int> inside{0}, most{0}, rounds{0};
  auto worker = [&] {
    for (int i = 0; i < 200; ++i) {
      knl_thr_qbx_lock();
      knl_thr_qbx_lock();  // the holder may take it again
      int now = ++inside;
      if (now > most) most = now;
      --inside;
      knl_thr_qbx_unlock();
      knl_thr_qbx_unlock();
      ++rounds;
    }
  };
  std::thread a(worker), b(worker);
  a.join();
  b.join();
  EXPECT_EQ(most.load(), 1);
  EXPECT_EQ(rounds.load(), 400);
  EXPECT_FALSE(knl_thr_lock_held(&glo_qbx_lock));
  EXPECT_EQ(knl_thr_qbx_unlock(), -1);  // not held: nothing to release
}

TEST(Threads, WaitTimesOutHoldingTheLockAgain) {
  router_test::StartKernel();
  knl_thr_qbx_lock();
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(knl_thr_io_wait(50), QBX_STS_TIMOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
  EXPECT_TRUE(knl_thr_lock_held(&glo_qbx_lock));
  EXPECT_EQ(knl_thr_registered(), 0u);
  knl_thr_qbx_unlock();
}

TEST(Threads, BroadcastWakesEveryWaiterButTheCaller) {
  router_test::StartKernel();
  std::atomic<int> woken{0};
  auto waiter = [&] {
    knl_thr_qbx_lock();
    if (knl_thr_io_wait(10000) == QBX_STS_OK) ++woken;
    knl_thr_qbx_unlock();
  };
  std::thread a(waiter), b(waiter);
  for (int i = 0; i < 1000; ++i) {
    knl_thr_qbx_lock();
    unsigned n = knl_thr_registered();
    knl_thr_qbx_unlock();
    if (n == 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  knl_thr_qbx_lock();
  ASSERT_EQ(knl_thr_registered(), 2u);
  knl_thr_bro_event();
  knl_thr_qbx_unlock();
  a.join();
  b.join();
  EXPECT_EQ(woken.load(), 2);
  EXPECT_EQ(knl_thr_registered(), 0u);
}

// A wait inside nested calls lets the lock go however often its thread took
// it, so that the thread that is to wake it can take the lock, and holds it
// as often again when it returns.
TEST(Threads, AWaitLetsTheLockGoHoweverOftenItWasTaken) {
  router_test::StartKernel();
  for (int depth : {1, 2, 3}) {
    std::atomic<bool> woken{false}, held_as_often{false};
    std::thread waiter([&] {
      for (int i = 0; i < depth; ++i) knl_thr_qbx_lock();
      woken = knl_thr_io_wait(3000) == QBX_STS_OK;
      bool held = true;
      for (int i = 0; i < depth; ++i) {
        held = held && knl_thr_lock_held(&glo_qbx_lock);
        knl_thr_qbx_unlock();
      }
      held_as_often = held && !knl_thr_lock_held(&glo_qbx_lock);
    });
    unsigned registered = 0;
    for (int i = 0; i < 1000 && registered == 0; ++i) {
      knl_thr_qbx_lock();  // only while the waiter lets the lock go
      registered = knl_thr_registered();
      if (registered) knl_thr_bro_event();
      knl_thr_qbx_unlock();
      if (!registered) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    waiter.join();
    EXPECT_EQ(registered, 1u) << depth;
    EXPECT_TRUE(woken.load()) << depth;
    EXPECT_TRUE(held_as_often.load()) << depth;
  }
}

// Taking the lock again after a wait tells whether it was taken: a lock
// that does not exist cannot be.
TEST(Threads, TakingTheLockAgainTellsWhetherItWasTaken) {
  router_test::StartKernel();
  knl_thr_qbx_lock();
  knl_thr_qbx_lock();
  const int depth = knl_thr_unlock_all(&glo_qbx_lock);
  EXPECT_EQ(depth, 2);
  EXPECT_FALSE(knl_thr_lock_held(&glo_qbx_lock));
  EXPECT_EQ(knl_thr_relock(&glo_qbx_lock, depth), 0);
  EXPECT_EQ(knl_thr_qbx_unlock(), 0);
  EXPECT_EQ(knl_thr_qbx_unlock(), 0);
  EXPECT_FALSE(knl_thr_lock_held(&glo_qbx_lock));
  EXPECT_EQ(knl_thr_relock(&glo_qbx_lock, 0), 0);  // nothing to take
  EXPECT_EQ(knl_thr_lock(nullptr), -1);
  EXPECT_EQ(knl_thr_relock(nullptr, 1), -1);
}

// A thread created by the layer can be waited for.
TEST(Threads, CreatedThreadRunsWithItsParameter) {
  router_test::StartKernel();
  static std::atomic<int> seen{0};
  static std::atomic<unsigned long> id{0};
  static int kAnswer = 42;
  knl_thr_thread_t* t = knl_thr_create_thread(
      [](void* p) -> void* {
        id = knl_thr_my_thrid();
        seen = *static_cast<int*>(p);
        return nullptr;
      },
      &kAnswer);
  ASSERT_NE(t, nullptr);
  for (int i = 0; i < 1000 && seen == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(seen.load(), 42);
  EXPECT_EQ(knl_thr_thrid(t), id.load());
  knl_thr_thread_t me = {};
  knl_thr_current_id(&me);
  EXPECT_FALSE(knl_thr_equal(t, &me));
  EXPECT_TRUE(knl_thr_equal(&me, &me));
  EXPECT_EQ(knl_thr_join(t), 0);
  std::free(t);
}

// The id a thread is known by is the system's, in every thread, and in the
// child of a fork the child's own: a lock the child takes is its own.
TEST(Threads, EachThreadAndAForkedChildAreKnownByTheirOwnIds) {
  router_test::StartKernel();
  const unsigned long mine = knl_thr_my_thrid();
  EXPECT_EQ(mine, static_cast<unsigned long>(syscall(SYS_gettid)));
  EXPECT_EQ(knl_thr_my_thrid(), mine);
  unsigned long other = 0, other_sys = 0;
  std::thread t([&] {
    other = knl_thr_my_thrid();
    other_sys = static_cast<unsigned long>(syscall(SYS_gettid));
  });
  t.join();
  EXPECT_EQ(other, other_sys);
  EXPECT_NE(other, mine);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool own = knl_thr_my_thrid() == static_cast<unsigned long>(syscall(SYS_gettid)) &&
                     knl_thr_my_thrid() != mine;
    // Taken and let go by the child itself.
    const bool locks = knl_thr_qbx_lock() == 0 && knl_thr_lock_held(&glo_qbx_lock) && knl_thr_qbx_unlock() == 0;
    _exit(own && locks ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(knl_thr_my_thrid(), mine);
}

TEST(Threads, ThreadSafeCopiesOfLibraryRoutines) {
  time_t t = 0;
  struct tm tmv;
  ASSERT_NE(knl_gmtime_r(&t, &tmv), nullptr);
  char buf[32];
  EXPECT_STREQ(knl_asctime_r(&tmv, buf), "Thu Jan  1 00:00:00 1970\n");
  char text[] = "a,b,,c";
  char* save = nullptr;
  std::vector<std::string> tokens;
  for (char* tok = knl_strtok_r(text, ",", &save); tok; tok = knl_strtok_r(text, ",", &save)) tokens.push_back(tok);
  EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "c"}));
}

// With QBX_THR_DBG the layer traces what it does, from its start, to the
// debug trace file (standard output with TST_DBG). The check runs this test
// program once more as a fresh process with the switches set; that run does
// the work and the first run reads its trace.
void* Nothing(void*) { return nullptr; }

TEST(ThreadDebug, TheLayerTracesWhatItDoesWithThreadDebugging) {
  if (std::getenv("THR_DBG_CHILD")) {
    knl_thr_qbx_lock();
    knl_thr_io_wait(1);
    knl_thr_bro_event();
    knl_thr_qbx_unlock();
    knl_thr_thread_t* t = knl_thr_create_thread(Nothing, nullptr);
    EXPECT_NE(t, nullptr);
    if (t) knl_thr_join(t);
    std::free(t);
    knl_thr_unregister();
    return;
  }
  for (bool on : {true, false}) {
    std::string text;
    std::vector<std::pair<std::string, std::string>> set = {{"THR_DBG_CHILD", "1"}, {"TST_DBG", "1"}};
    if (on) set.push_back({"QBX_THR_DBG", "1"});
    const int status = router_test::RunThisProgram("ThreadDebug.*", set, on ? std::vector<std::string>{}
                                                                               : std::vector<std::string>{"QBX_THR_DBG"},
                                                   &text);
    EXPECT_EQ(status, 0) << text;
    for (const char* line : {"knl_thr_first_call by thread ", "glo_qbx_lock ", "knl_thr_create_lock\n",
                             "knl_thr_lock ", "GOT the lock ", "\nknl_thr_io_wait tmo 1\n",
                             " before call to knl_thr_create_event(), ix=0\n", "knl_thr_create_event\n",
                             ", after call to knl_thr_create_event(), return QBX_FALSE\n",
                             "knl_thr_wait_for_event ", " / flag 0 / time ", " / timeout_ms 1 / by thread ",
                             "   TIMEOUT event ", "knl_thr_unlock ", "knl_thr_bro_event by thread ",
                             "knl_thr_create_thread\n", "New thread ", "knl_thr_unregister by thread "})
      EXPECT_EQ(text.find(line) != std::string::npos, on) << (on ? "missing: " : "without the switch: ") << line;
    // The waits tell the system clock's seconds.
    const long now = static_cast<long>(std::time(nullptr));
    for (const char* before : {" / time ", "   TIMEOUT event "}) {
      const size_t at = text.find(before);
      if (!on || at == std::string::npos) continue;
      const size_t time_at = text.find("time ", at + std::strlen(before) - 5);
      ASSERT_NE(time_at, std::string::npos) << text;
      const long seconds = std::strtol(text.c_str() + time_at + 5, nullptr, 10);
      EXPECT_LE(std::labs(seconds - now), 600) << "traced " << seconds << ", the system clock says " << now;
    }
  }
}

}  // namespace
