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

// A window opened alone: its client area `width` x `height` at `left`,
// `top` of the screen, moved down and right by the height of its title bar
// over its border (the window's outer edge stands there).
inline void ExpectOpenedAt(platform::forms::Form& f, platform::forms::Twips left, platform::forms::Twips top,
                           platform::forms::Twips width, platform::forms::Twips height) {
  const platform::forms::Twips step = f.Height - f.ScaleHeight() - (f.Width - f.ScaleWidth()) / 2;
  EXPECT_GT(step, 0);
  EXPECT_EQ(std::tuple(f.Left, f.Top, f.ScaleWidth(), f.ScaleHeight()),
            std::tuple(left + step, top + step, width, height));
}

}  // namespace appservices::testing
