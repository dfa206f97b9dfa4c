// Threads and locks: the global interface lock and the thread registry.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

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
  std::free(t);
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

}  // namespace
