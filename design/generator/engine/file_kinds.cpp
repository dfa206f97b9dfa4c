#include "design/generator/engine/file_kinds.h"

#include <map>

#include "platform/base/text.h"

namespace generator {

namespace {

const char* const kKinds[] = {"BFRM",  "1FRM",  "2FRM",  "3FRM",  "4FRM",  "5FRM",  "6FRM",  "7FRM",
                              "8FRM",  "CBAS",  "OBAS",  "DCLS",  "TBAS",  "TSRV",  "ASRV",  "DSRV",
                              "CSRV",  "RSRV",  "WSRV",  "SBFRM", "FBFRM", "SCBAS", "FCBAS", "SOBAS",
                              "FOBAS", "SDCLS", "FDCLS", "STBAS", "FTBAS", "STSRV", "SASRV", "SDSRV",
                              "SCSRV", "SRSRV", "LALX",  "HHTM",  "DictObj"};

}  // namespace

bool IsKnownKind(const std::string& kind) {
  for (const char* k : kKinds)
    if (kind == k) return true;
  return false;
}

int ExtFormNumberOf(const std::string& kind) {
  if (kind.size() == 4 && kind[0] >= '1' && kind[0] <= '8' && kind.compare(1, 3, "FRM") == 0) return kind[0] - '0';
  return 0;
}

bool IsFormKind(const std::string& kind) {
  return kind == "BFRM" || kind == "SBFRM" || kind == "FBFRM" || ExtFormNumberOf(kind) > 0;
}

ServerFileExtensions ServerExtensionsFor(const std::string& env) {
  if (env == "QYP01") return {"TDF", "QZV", "COP", "COB", "TDF", "QZV", "COP", "SCO", "T"};
  if (env == "QYX01") return {"STD", "STD", "COP", "COB", "STD", "STD", "COP", "SCO", "S"};
  if (env == "NTX12") return {"STD", "STD", "H", "C", "STD", "STD", "H", "C", "S"};
  if (env == "TXX02") return {"STD", "STD", "COP", "COB", "std", "std", "cop", "sco", "S"};
  return {};
}

void GetEditFilePaths(const GenerationSettings& s, const JobValues& job, const std::string& mode,
                      const std::string& kind, EditFilePaths& paths) {
  if (!IsKnownKind(kind)) return;
  const ServerFileExtensions x = ServerExtensionsFor(s.ServerEnv);
  const std::string& client = s.ClientSourceDir;
  const std::string& templates = s.TemplateFolder;
  const std::string& root = s.TemplateRoot;
  const std::string& server = s.ServerSourceDir;
  const std::string& prefix = job.ModulePrefix;
  const std::string& env = s.ServerEnv;
  const std::string t = s.PlainServerEnv == "Y" ? "T" : "N";

  std::string template_input, final_file, temporary;
  auto client_file = [&](const std::string& letter_ext, const std::string& tmp_letter, const std::string& input) {
    template_input = input;
    final_file = client + prefix + letter_ext;
    temporary = client + prefix + tmp_letter + ".TMP";
  };
  auto server_file = [&](const std::string& input, const std::string& letter, const std::string& ext) {
    template_input = input;
    final_file = server + prefix + letter + "." + ext;
    temporary = server + prefix + letter + ".TMP";
  };

  int n = ExtFormNumberOf(kind);
  if (kind == "BFRM") client_file("B.FRM", "B", client + "MTABMAIN.FRM");
  else if (n > 0) client_file(std::to_string(n) + ".FRM", std::to_string(n), client + "MTABEXT1.FRM");
  else if (kind == "CBAS") client_file("C.BAS", "C", client + "MTABCBAS.BAS");
  else if (kind == "OBAS") client_file("O.BAS", "O", client + "MTABOBAS.BAS");
  else if (kind == "DCLS") client_file("D.CLS", "D", client + "MTABDCLS.CLS");
  else if (kind == "TBAS") client_file("T.BAS", "T", templates + "MTABVB_" + x.tp_client_letter + ".BAS");
  else if (kind == "SBFRM") client_file("B.FRM", "B", client + "STABMAIN.FRM");
  else if (kind == "FBFRM") client_file("B.FRM", "B", client + "STABFIND.FRM");
  else if (kind == "SCBAS") client_file("C.BAS", "C", templates + "STABVB_C.BAS");
  else if (kind == "FCBAS") client_file("C.BAS", "C", templates + "STABFI_C.BAS");
  else if (kind == "SOBAS") client_file("O.BAS", "O", templates + "STABVB_O.BAS");
  else if (kind == "FOBAS") client_file("O.BAS", "O", templates + "STABFI_O.BAS");
  else if (kind == "SDCLS") client_file("D.CLS", "D", client + "STABDCLS.CLS");
  else if (kind == "FDCLS") client_file("D.CLS", "D", client + "STFIDCLS.CLS");
  else if (kind == "STBAS") client_file("T.BAS", "T", templates + "STABVB_" + x.tp_client_letter + ".BAS");
  else if (kind == "FTBAS") client_file("T.BAS", "T", templates + "STABFI_" + x.tp_client_letter + ".BAS");
  else if (kind == "LALX") client_file("L.ALX", "L", client + "MTABMAIN.ALX");
  else if (kind == "HHTM") client_file("H.HTM", "H", templates + "MTABWEB.HTM");
  else if (kind == "DictObj") {
    template_input = client + "DICTTEMP.CLS";
    final_file = client + s.Dataset + "Y.CLS";
    temporary = client + s.Dataset + "Y.TMP";
  } else if (kind == "TSRV") server_file(root + "MT" + env + t + "." + x.task_template, "T", x.task_file);
  else if (kind == "ASRV") server_file(root + "MT" + env + "W." + x.ascii_template, "W", x.ascii_file);
  else if (kind == "DSRV") server_file(root + "MT" + env + "W." + x.conv_template, "W", x.conv_file);
  else if (kind == "CSRV") server_file(root + "MT" + env + "C." + x.program_template, "C", x.program_file);
  else if (kind == "RSRV") server_file(server + "MTABRSRV.SRV", "R", x.program_file);
  else if (kind == "WSRV") server_file(server + "MTABWSRV.SRV", "W", x.program_file);
  else if (kind == "STSRV") server_file(root + "ST" + env + t + "." + x.task_template, "T", x.task_file);
  else if (kind == "SASRV") server_file(root + "ST" + env + "W." + x.ascii_template, "W", x.ascii_file);
  else if (kind == "SDSRV") server_file(root + "ST" + env + "W." + x.conv_template, "W", x.conv_file);
  else if (kind == "SCSRV") server_file(root + "ST" + env + "C." + x.program_template, "C", x.program_file);
  else if (kind == "SRSRV") server_file(root + "ST" + env + "R." + x.program_template, "R", x.program_file);

  static const char* const lowered[] = {"TSRV", "ASRV", "DSRV", "RSRV", "WSRV", "STSRV", "SASRV", "SDSRV", "SRSRV"};
  bool lower = false;
  if (env == "TXX02")
    for (const char* k : lowered)
      if (kind == k) lower = true;
  if (lower) final_file = platform::ToLowerAscii(final_file);

  paths.final_file = final_file;
  paths.temporary = temporary;
  paths.input = mode == "NEW" ? template_input : final_file;
}

}  // namespace generator
