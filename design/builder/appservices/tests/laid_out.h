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

// The area round a window's buttons: placed within the window's client
// area (so that it adds no strip of its own), and what the pointer finds
// just above each of the shown `buttons` that lies on the window itself
// (a button or a row of buttons) and, away from the window's left edge,
// just left of it; on the middle of any of them it finds the control or
// what the control holds, never the area.
inline void ExpectRoundButtons(platform::forms::Form& f, const platform::forms::Control& area,
                               const std::vector<const platform::forms::Control*>& buttons) {
  EXPECT_GT(area.Width, 0);
  EXPECT_GT(area.Height, 0);
  EXPECT_GE(area.Left, 0);
  EXPECT_GE(area.Top, 0);
  EXPECT_LE(area.Left + area.Width, f.ScaleWidth());
  EXPECT_LE(area.Top + area.Height, f.ScaleHeight());
  int checked = 0;
  for (const platform::forms::Control* b : buttons) {
    bool shown = true;
    for (const platform::forms::Control* c = b; c; c = c->container()) shown = shown && c->Visible();
    const platform::forms::Twips l = b->FormLeft(), t = b->FormTop();
    if (!shown || t >= f.ScaleHeight()) continue;
    ++checked;
    const platform::forms::Twips x = l + b->Width / 2, y = t + b->Height / 2;
    const platform::forms::Control* middle = f.ControlAt(x, y);
    bool on_button = false;
    for (const platform::forms::Control* c = middle; c; c = c->container()) on_button = on_button || c == b;
    EXPECT_TRUE(on_button) << b->name() << ": " << (middle ? middle->name() : "nothing");
    if (b->container()) continue;
    EXPECT_EQ(f.ControlAt(x, t - 30), &area) << b->name() << ", above";
    if (l >= 30) EXPECT_EQ(f.ControlAt(l - 10, y), &area) << b->name() << ", left";
  }
  EXPECT_GT(checked, 0);
}

}  // namespace appservices::testing
