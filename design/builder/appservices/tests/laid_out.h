// The place of each control of a window as its design puts it: a table of
// boxes (in twips, in their containers) that a window's test compares.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/forms/form.h"

namespace appservices::testing {

struct LaidOut {
  const char* name;
  const char* container;  // empty: the window
  platform::forms::Twips left, top, width, height;
};

inline void ExpectLaidOut(platform::forms::Form& f, const std::vector<LaidOut>& boxes) {
  for (const LaidOut& b : boxes) {
    platform::forms::Control* c = f.Find(b.name);
    ASSERT_NE(c, nullptr) << b.name;
    EXPECT_EQ(c->container() ? c->container()->name() : "", b.container) << b.name;
    EXPECT_EQ(std::tuple(c->Left, c->Top, c->Width, c->Height), std::tuple(b.left, b.top, b.width, b.height))
        << b.name;
  }
}

}  // namespace appservices::testing
