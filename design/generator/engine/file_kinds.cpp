#include "design/generator/engine/file_kinds.h"

#include <map>

#include "platform/base/text.h"

namespace generator {

namespace {

const char* const kKinds[] = {"BFRM",  "1FRM",  "2FRM",  "3FRM",  "4FRM",  "5FRM",  "6FRM",   "7FRM",  "8FRM",  "CBAS",
                              "OBAS",  "DCLS",  "TBAS",  "TSRV",  "ASRV",  "DSRV",  "CSRV",   "RSRV",  "WSRV",  "SBFRM",
                              "FBFRM", "SCBAS", "FCBAS", "SOBAS", "FOBAS", "SDCLS", "FDCLS",  "STBAS", "FTBAS", "STSRV",
                              "SASRV", "SDSRV", "SCSRV", "SRSRV", "LALX",  "HHTM",  "DictObj"};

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

std::string TaskTemplateLetter(const GenerationSettings& settings) {
  return settings.PlainServerEnv == "Y" ? "T" : "N";
}

void GetEditFilePaths(const GenerationSettings& s, const JobContext& job, const std::string& mode,
                      const std::string& kind, EditFilePaths& paths) {
  if (!IsKnownKind(kind)) return;
  const ServerFileExtensions x = ServerExtensionsFor(s.ServerEnv);
  const std::string& client = s.ClientSourceDir;
  const std::string& templates = s.TemplateFolder;
  const std::string& root = s.TemplateRoot;
  const std::string& server = s.ServerSourceDir;
  const std::string& prefix = job.ModulePrefix;
  const std::string& env = s.ServerEnv;
  const std::string t = TaskTemplateLetter(s);

  std::string template_input, final_file, temporary;
  bool from_templates = false;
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

  // Client kinds: final name after the prefix, temporary letter, and the
  // input of mode NEW in the client folder ('C') or the template folder ('T');
  // '*' stands for the TP client template letter.
  struct ClientKind {
    const char* kind;
    const char* final_name;
    const char* temp_letter;
    char folder;
    const char* input;
  };
  static const ClientKind client_kinds[] = {
      {"BFRM", "B.FRM", "B", 'C', "MTABMAIN.FRM"},  {"CBAS", "C.BAS", "C", 'C', "MTABCBAS.BAS"},
      {"OBAS", "O.BAS", "O", 'C', "MTABOBAS.BAS"},  {"DCLS", "D.CLS", "D", 'C', "MTABDCLS.CLS"},
      {"TBAS", "T.BAS", "T", 'T', "MTABVB_*.BAS"},  {"SBFRM", "B.FRM", "B", 'C', "STABMAIN.FRM"},
      {"FBFRM", "B.FRM", "B", 'C', "STABFIND.FRM"}, {"SCBAS", "C.BAS", "C", 'T', "STABVB_C.BAS"},
      {"FCBAS", "C.BAS", "C", 'T', "STABFI_C.BAS"}, {"SOBAS", "O.BAS", "O", 'T', "STABVB_O.BAS"},
      {"FOBAS", "O.BAS", "O", 'T', "STABFI_O.BAS"}, {"SDCLS", "D.CLS", "D", 'C', "STABDCLS.CLS"},
      {"FDCLS", "D.CLS", "D", 'C', "STFIDCLS.CLS"}, {"STBAS", "T.BAS", "T", 'T', "STABVB_*.BAS"},
      {"FTBAS", "T.BAS", "T", 'T', "STABFI_*.BAS"}, {"LALX", "L.ALX", "L", 'C', "MTABMAIN.ALX"},
      {"HHTM", "H.HTM", "H", 'T', "MTABWEB.HTM"},
  };
  int n = ExtFormNumberOf(kind);
  if (n > 0) client_file(std::to_string(n) + ".FRM", std::to_string(n), client + "MTABEXT1.FRM");
  for (const ClientKind& k : client_kinds) {
    if (kind != k.kind) continue;
    std::string input = k.input;
    std::size_t star = input.find('*');
    if (star != std::string::npos) input.replace(star, 1, x.TpClientTemplateLetter);
    client_file(k.final_name, k.temp_letter, (k.folder == 'C' ? client : templates) + input);
    from_templates = k.folder == 'T';
  }
  if (kind == "DictObj") {
    template_input = client + "DICTTEMP.CLS";
    final_file = client + s.Dataset + "Y.CLS";
    temporary = client + s.Dataset + "Y.TMP";
  }

  // Server kinds: the template in the template root ("MT" or "ST", the
  // environment, a letter and an extension; '*' stands for the task template
  // letter), or a working copy in the server folder; the final letter and
  // extension.
  using Ext = std::string ServerFileExtensions::*;
  struct ServerKind {
    const char* kind;
    const char* family;
    const char* template_letter;
    Ext template_ext;
    const char* working_copy;
    const char* letter;
    Ext file_ext;
  };
  using X = ServerFileExtensions;
  static const ServerKind server_kinds[] = {
      {"TSRV", "MT", "*", &X::task_template, nullptr, "T", &X::task_file},
      {"ASRV", "MT", "W", &X::ascii_template, nullptr, "W", &X::ascii_file},
      {"DSRV", "MT", "W", &X::conv_template, nullptr, "W", &X::conv_file},
      {"CSRV", "MT", "C", &X::program_template, nullptr, "C", &X::program_file},
      {"RSRV", nullptr, nullptr, nullptr, "MTABRSRV.SRV", "R", &X::program_file},
      {"WSRV", nullptr, nullptr, nullptr, "MTABWSRV.SRV", "W", &X::program_file},
      {"STSRV", "ST", "*", &X::task_template, nullptr, "T", &X::task_file},
      {"SASRV", "ST", "W", &X::ascii_template, nullptr, "W", &X::ascii_file},
      {"SDSRV", "ST", "W", &X::conv_template, nullptr, "W", &X::conv_file},
      {"SCSRV", "ST", "C", &X::program_template, nullptr, "C", &X::program_file},
      {"SRSRV", "ST", "R", &X::program_template, nullptr, "R", &X::program_file},
  };
  for (const ServerKind& k : server_kinds) {
    if (kind != k.kind) continue;
    std::string input;
    if (k.working_copy != nullptr) {
      input = server + k.working_copy;
    } else {
      std::string letter = std::string(k.template_letter) == "*" ? t : k.template_letter;
      input = root + k.family + env + letter + "." + x.*k.template_ext;
      from_templates = true;
    }
    server_file(input, k.letter, x.*k.file_ext);
  }

  static const char* const lowered[] = {"TSRV", "ASRV", "DSRV", "RSRV", "WSRV", "STSRV", "SASRV", "SDSRV", "SRSRV"};
  bool lower = false;
  if (env == "TXX02")
    for (const char* k : lowered)
      if (kind == k) lower = true;
  if (lower) final_file = platform::ToLowerAscii(final_file);

  paths.final_file = final_file;
  paths.temporary = temporary;
  paths.input = mode == "NEW" ? template_input : final_file;
  paths.input_is_template = mode == "NEW" && from_templates;
}

}  // namespace generator
