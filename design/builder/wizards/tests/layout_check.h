// What of a window's model a person could not see whole: a shown control
// (visible up to the form) that has no size, reaches beyond its container
// or overlaps a shown control of the same container.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace wizards::testing {

inline bool ShownUpToForm(const platform::forms::Control& c) {
  for (const platform::forms::Control* p = &c; p; p = p->container())
    if (!p->Visible()) return false;
  return true;
}

inline std::vector<std::string> Misplaced(const platform::forms::Form& form) {
  std::vector<std::string> bad;
  std::vector<const platform::forms::Control*> shown;
  for (const platform::forms::Control* c : form.Controls())
    if (ShownUpToForm(*c) && c->Kind() != "Timer" && c->Kind() != "Menu" && c->Kind() != "ImageList" &&
        c->Kind() != "CommonDialog")
      shown.push_back(c);
  for (const platform::forms::Control* c : shown) {
    const std::string name = c->DisplayName();
    if (c->Width <= 0 || c->Height <= 0) {
      bad.push_back(name + ": no size");
      continue;
    }
    const platform::forms::Control* box = c->container();
    const platform::forms::Twips width = box ? box->Width : form.ScaleWidth();
    const platform::forms::Twips height = box ? box->Height : form.ScaleHeight();
    if (c->Left < 0 || c->Top < 0 || c->Left + c->Width > width || c->Top + c->Height > height)
      bad.push_back(name + ": beyond " + (box ? box->DisplayName() : "the window"));
    for (const platform::forms::Control* o : shown)
      if (o < c && o->container() == box && o->Width > 0 && o->Height > 0 && c->Left < o->Left + o->Width &&
          o->Left < c->Left + c->Width && c->Top < o->Top + o->Height && o->Top < c->Top + c->Height)
        bad.push_back(name + ": overlaps " + o->DisplayName());
  }
  return bad;
}

inline void ExpectPlaced(const platform::forms::Form& form) {
  EXPECT_EQ(Misplaced(form), std::vector<std::string>{}) << form.name();
}

}  // namespace wizards::testing
