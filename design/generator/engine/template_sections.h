// The pieces that the template scans cut out of the client code templates.
// They live for the whole run and are read by the emitters by name.
#pragma once

#include <string>
#include <vector>

namespace generator {

using LineList = std::vector<std::string>;

struct TemplateSections {
  // Main form "MTABVB_B.FRM".
  LineList BFRMOptionFrameHead, BFRMOptionButtonBlock;
  std::string BFRMOptionFrameEnd;
  LineList BFRMKeyLabelBlock, BFRMFieldLabelBlock, BFRMKeyTextBlock, BFRMFieldTextBlock, BFRMLovBlock, BFRMDateBlock,
      BFRMCheckBlock;
  std::string BFRMKeyMouseDownProc, BFRMKeyDragOverProc, BFRMKeyDragDropProc;
  std::string BFRMFieldMouseDownProc, BFRMFieldDragOverProc, BFRMFieldDragDropProc;
  std::string BFRMOptionGotFocusProc, BFRMOptionLostFocusProc;
  std::string BFRMFuncClickProc, BFRMFuncMouseDownProc, BFRMExtClickProc;
  std::string BFRMKeyChangeProc, BFRMFieldChangeProc, BFRMKeyGotFocusProc, BFRMFieldGotFocusProc;
  std::string BFRMKeyLostFocusProc, BFRMFieldLostFocusProc;
  std::string BFRMDateCheckText, BFRMNumCheckText, BFRMIoCheckText, BFRMLovCheckText, BFRMValidCheckText,
      BFRMProtectedWhenText;

  // Select-table form "STABVB_B.FRM" or "STABFI_B.FRM".
  LineList SBFRMOptionFrameHead, SBFRMOptionButtonBlock;
  std::string SBFRMOptionFrameEnd;
  LineList SBFRMFieldLabelBlock, SBFRMFieldTextBlock, SBFRMLovBlock, SBFRMDateBlock, SBFRMCheckBlock;
  std::string SBFRMFieldMouseDownProc, SBFRMFieldDragOverProc, SBFRMFieldDragDropProc;
  std::string SBFRMOptionGotFocusProc, SBFRMOptionLostFocusProc;
  std::string SBFRMFieldChangeProc, SBFRMFieldGotFocusProc, SBFRMFieldLostFocusProc;
  std::string SBFRMDateCheckText, SBFRMNumCheckText, SBFRMIoCheckText, SBFRMLovCheckText, SBFRMValidCheckText;

  // Extended form "MTABVB_1.FRM".
  std::string ExtFRMFieldChangeProc, ExtFRMFieldGotFocusProc, ExtFRMFieldLostFocusProc;

  // Control module "MTABVB_C.BAS".
  std::string CBASActProc, CBASCalculateProc, CBASFromFormProc, CBASGetValFunc, CBASLoadNewProc, CBASPutValFunc,
      CBASToFormProc;

  // Database module "MTABVB_O.BAS".
  std::string OBASChkChildBlock, OBASGetRecordBlock, OBASSaveRecordBlock;

  // Entity classes "MTABVB_D.CLS" and "STABVB_D.CLS" / "STABFI_D.CLS".
  std::string DCLSGetProperty, DCLSLetProperty;
  std::string SDCLSGetProperty, SDCLSLetProperty;

  // Read and write servers "MT<code>R.<ext>" and "MT<code>W.<ext>".
  std::string RSRVChkChildBlock, RSRVReadRelBlock, WSRVSaveRelBlock;
};

}  // namespace generator
