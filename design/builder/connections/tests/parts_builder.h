// The running builder on the demo dataset KIVROD for the tests of the
// forms of a design module's parts (selection criteria, messages,
// connections and their data): every window of them closed before and
// after each test, and the windows of instance 0 at hand.
#pragma once

#include "design/builder/connections/connection.h"
#include "design/builder/connections/data_forms.h"
#include "design/builder/find/finders.h"
#include "design/builder/module_parts/message.h"
#include "design/builder/module_parts/selection_criteria.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/project_manager/design_tviews.h"

namespace connections::testing {

class PartsBuilderTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  void SetUp() override {
    KivrodBuilderTest::SetUp();
    if (HasFatalFailure()) return;
    Reset();
  }
  void TearDown() override {
    Reset();
    MainWindowTest::TearDown();
  }
  static void Reset() {
    module_parts::selma_ms().Reset();
    module_parts::msgms_ms().Reset();
    conma_ms().Reset();
    dtdma_bs().Reset();
    dtrma_bs().Reset();
    find::ResetFinders();
    project_manager::ResetDesignTviews();
  }
  static module_parts::SelectionCriteriaForm& Sel() {
    return static_cast<module_parts::SelectionCriteriaForm&>(*module_parts::selma_ms().mVoForms.at(0));
  }
  static module_parts::MessageForm& Msg() {
    return static_cast<module_parts::MessageForm&>(*module_parts::msgms_ms().mVoForms.at(0));
  }
  static ConnectionForm& Conn() { return static_cast<ConnectionForm&>(*conma_ms().mVoForms.at(0)); }
  static DataForm& Deli() { return *dtdma_bs().Window(0); }
  static DataForm& Retu() { return *dtrma_bs().Window(0); }
};

}  // namespace connections::testing
