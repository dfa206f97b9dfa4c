#include "design/generator/engine/insert_dispatch.h"

#include <set>
#include <vector>

#include "design/generator/engine/file_kinds.h"

namespace generator {

namespace {

struct Route {
  const char* handler;
  std::vector<const char*> commands;
};

const std::vector<const char*> kEditField = {"EDIT_FIELD_Enabled", "EDIT_FIELD_MaxLength", "EDIT_FIELD_Format",
                                             "EDIT_FIELD_Mask", "EDIT_FIELD_EnabledNew"};

std::vector<const char*> With(std::vector<const char*> base, const std::vector<const char*>& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

const std::map<std::string, Route>& Routes() {
  static const std::map<std::string, Route> routes = [] {
    std::map<std::string, Route> r;
    const std::vector<const char*> code = {"INSERT_PROC", "INSERT_BEFORE", "INSERT_AFTER"};
    const std::vector<const char*> regions = {"INSERT_BEFORE", "INSERT_AFTER"};
    r["BFRM"] = {"InsertBFRM",
                 With(With(code, {"INSERT_KFIELD", "INSERT_AFIELD", "INSERT_E1FIELD", "INSERT_E2FIELD",
                                  "INSERT_E3FIELD", "INSERT_E4FIELD", "INSERT_E5FIELD", "INSERT_E6FIELD",
                                  "INSERT_E7FIELD", "INSERT_E8FIELD", "FORM_CAPTION", "CMD_CAPTION", "EXT_CAPTION"}),
                      kEditField)};
    Route ext{"InsertExtFRM", With(With(code, {"INSERT_AFIELD", "FORM_CAPTION", "CMD_CAPTION"}), kEditField)};
    for (char n = '1'; n <= '8'; ++n) r[std::string(1, n) + "FRM"] = ext;
    r["CBAS"] = {"InsertCBAS", code};
    r["OBAS"] = {"InsertOBAS", With(code, {"NEW_CHK_CHILD", "NEW_GETREL_LEVEL1", "NEW_GETREL_LEVEL2", "NEW_SAVEREL"})};
    r["TBAS"] = {"InsertTBAS", code};
    r["DCLS"] = {"InsertDCLS", code};
    r["ASRV"] = {"InsertASRV", regions};
    r["DSRV"] = {"InsertDSRV", regions};
    r["CSRV"] = {"InsertCSRV", regions};
    r["RSRV"] = {"InsertRSRV", With(regions, {"NEW_CHK_CHILD", "NEW_GETREL_LEVEL1", "NEW_GETREL_LEVEL2"})};
    r["WSRV"] = {"InsertWSRV", With(regions, {"NEW_SAVEREL"})};
    Route sbfrm{"InsertSBFRM", With(With(code, {"INSERT_SFIELD", "FORM_CAPTION", "GRID_COLS"}), kEditField)};
    r["SBFRM"] = sbfrm;
    r["FBFRM"] = sbfrm;
    r["SCBAS"] = r["FCBAS"] = {"InsertSCBAS", code};
    r["SOBAS"] = r["FOBAS"] = {"InsertSOBAS", With(code, {"REPLACE_LINE"})};
    r["STBAS"] = r["FTBAS"] = {"InsertSTBAS", With(code, {"REPLACE_LINE"})};
    r["SDCLS"] = r["FDCLS"] = {"InsertSDCLS", code};
    r["SASRV"] = {"InsertSASRV", regions};
    r["SDSRV"] = {"InsertSDSRV", regions};
    r["SCSRV"] = {"InsertSCSRV", regions};
    r["SRSRV"] = {"InsertSRSRV", regions};
    r["DictObj"] = {"InsertDictObj", code};
    r["LALX"] = {"InsertLALX", With(code, {"INSERT_OBJECTS"})};
    return r;
  }();
  return routes;
}

}  // namespace

std::string HandlerNameFor(const std::string& kind) {
  auto it = Routes().find(kind);
  return it == Routes().end() ? std::string() : it->second.handler;
}

bool KindAnswers(const std::string& kind, const std::string& command) {
  auto it = Routes().find(kind);
  if (it == Routes().end()) return false;
  for (const char* c : it->second.commands)
    if (command == c) return true;
  return false;
}

}  // namespace generator
