#include "design/dbaccess/text_services.h"

#include "design/dbaccess/msgbox.h"
#include "design/dbaccess/session_state.h"

namespace design {

void glo_internalError(std::string_view procedure, long error_number, std::string_view error_text) {
  std::string text = "Internal Error detected" + gVsNewLine + "Error In:   " + std::string(procedure) + gVsNewLine +
                     "Error Code: " + std::to_string(error_number) + gVsNewLine + "Error Msg:  " +
                     std::string(error_text);
  glo_MsgBox(text, vbExclamation, gVsAppTitle);
}

}  // namespace design
