#include "design/builder/appservices/help_topics.h"

#include <map>

#include "design/builder/appservices/app_state.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/msgbox.h"
#include "platform/shell/help.h"

namespace appservices {

namespace {

const std::map<std::string, int>& Topics() {
  static const std::map<std::string, int> topics = {
      {"help_wolk_hlp", 501},  {"help_cont_hlp", 502},   {"getstart_hlp", 1501},  {"mnt_opr", 1536},
      {"fnd_opr", 1539},       {"mnt_def_mes", 1541},    {"fnd_mes", 1544},       {"mnt_rsw", 1545},
      {"login", 1557},         {"new_proj", 1562},       {"proj_frm_opts", 1568}, {"proj_opts", 1574},
      {"open_proj", 1575},     {"del_proj", 1576},       {"dct_nav", 1587},       {"rel_nav", 1588},
      {"dsn_nav", 1589},       {"cur_tab", 1592},        {"tbars", 1594},         {"cust_tbars", 1595},
      {"view_opts", 1596},     {"colr_opts", 1605},      {"mod", 2016},           {"mnt_mtab", 2019},
      {"mnt_stab", 2020},      {"stab_doc", 2034},       {"mtab_doc", 2035},      {"wkspf_hlp", 2040},
      {"mnt_wkspf_hlp", 2043}, {"wksp_input_hlp", 2044}, {"wksp_val_hlp", 2045},  {"wksp_doc_hlp", 2046},
      {"conn", 2050},          {"mnt_conn", 2053},       {"conn_send", 2054},     {"con_const", 2055},
      {"conn_rtn", 2057},      {"fnd_send_col", 2058},   {"fnd_rcv_col", 2059},   {"fnd_conn", 2060},
      {"fnd_mod", 2061},       {"def_frm", 2063},        {"frm_attr_mt", 2066},   {"frm_attr_st", 2076},
      {"frm_code_cre", 2077},  {"cmd_btn", 2082},        {"mnt_cmd_btn", 2085},   {"fnd_btn", 2093},
      {"crit", 2099},          {"mnt_crit", 2102},       {"find_col_hlp", 2108},  {"mnu_items", 2150},
      {"proj_ovr", 2151},      {"add_mod", 2152},        {"rmv_mod", 2153},       {"cre_status", 2154},
      {"msg_hlp", 2157},       {"mnt_msg_hlp", 2160},    {"run_vbexe", 2523},     {"fmt_hlp", 3045},
      {"mnt_fmt_hlp", 3048},   {"find_fmt_hlp", 3054},   {"dom_hlp", 3058},       {"mnt_dom_hlp", 3061},
      {"dom_form_hlp", 3072},  {"mnt_tab_hlp", 3078},    {"del_tab_hlp", 3085},   {"col_hlp", 3093},
      {"mnt_col_hlp", 3096},   {"find_dom_hlp", 3100},   {"col_input_hlp", 3101}, {"col_val_hlp", 3106},
      {"col_doc_hlp", 3111},   {"pkey_hlp", 3114},       {"fkey_hlp", 3118},      {"mnt_fkey_hlp", 3123},
      {"fkey_attr_hlp", 3124}, {"lov_hlp", 3129},        {"mnt_lov_hlp", 3132},   {"lovc_hlp", 3133},
      {"mnt_lovc_hlp", 3145},  {"find_lov_hlp", 3147},   {"view_hlp", 3151},      {"mnt_view_hlp", 3154},
      {"find_tab_hlp", 3158},  {"vwcol_hlp", 3160},      {"vwcol_rel_hlp", 3164}, {"vwcol_attr_hlp", 3165},
      {"find_res_hlp", 3167},  {"help_job_hlp", 3501},   {"entry_tutorial", 11001},
      // the utility's
      {"fnd_rsw", 1546},       {"imp_seltab", 1547},     {"imp_status", 1547},    {"imp_modtab", 1547},
      {"imp_table", 1547},     {"create_db", 1549},      {"cre_script", 1550},    {"copy_db", 1552},
  };
  return topics;
}

}  // namespace

std::optional<int> HelpContextOf(const std::string& keyword) {
  auto it = Topics().find(keyword);
  if (it == Topics().end()) return std::nullopt;
  return it->second;
}

void glo_showHelpTopic(const std::string& keyword) {
  namespace forms = platform::forms;
  platform::forms::Form* active = forms::ActiveForm();
  if (!active) {
    forms::Beep();
    forms::MsgBox("Unable to access the online help files.", forms::vbExclamation, design::gVsAppTitle);
    return;
  }
  auto context = HelpContextOf(keyword);
  if (!context) {
    platform::shell::HelpRequest request;
    request.file = gVsWolkExeDir + "\\WOLKHELP.HLP";
    request.command = platform::shell::HelpCommand::kPartialKey;
    platform::shell::ShowHelp(request);
    forms::ShowHelpKeyword(request.file, "");
    return;
  }
  forms::App().HelpFile = gVsWolkExeDir + (keyword == "entry_tutorial" ? "\\FENOLT.HLP" : "\\WOLKHELP.HLP");
  active->HelpContextID = *context;
}

namespace {
void WireHelpKey(platform::forms::Form& form, platform::forms::CommandButton& help, const std::string& topic) {
  namespace forms = platform::forms;
  form.KeyPreview = true;
  form.KeyDown += [&help, topic](int& key, int) {
    if (key == forms::vbKeyF1) {
      glo_showHelpTopic(forms::ActiveControl() == &help ? topic : topic + "xxx");
      return;
    }
    forms::App().HelpFile.clear();
  };
}
}  // namespace

void WireHelpKeys(platform::forms::Form& form, platform::forms::CommandButton& help,
                  platform::forms::Control& after, const std::string& topic) {
  WireHelpKey(form, help, topic);
  help.Click += [&after] { SendHelpKey(&after); };
}

void WireHelpKeys(platform::forms::Form& form, platform::forms::CommandButton& help, const std::string& topic) {
  WireHelpKey(form, help, topic);
  help.Click += [] { SendHelpKey(gVoFocusField); };
}

void SendHelpKey(platform::forms::Control* after) {
  namespace forms = platform::forms;
  forms::SendKeys("{F1}");
  if (after) {
    try {
      after->SetFocus();
    } catch (const forms::RuntimeError&) {
    }
  }
  forms::SendKeys("^");
}

}  // namespace appservices
