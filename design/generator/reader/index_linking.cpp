#include "design/generator/reader/index_linking.h"

#include "design/common/text_services.h"
#include "design/generator/reader/field_format.h"
#include "design/generator/web/named_format.h"

namespace generator::reader {

namespace {

bool IsVbTarget(const std::string& version) { return version == "VB432" || version == "VBS20"; }

// Stores `found` in `link` when the lookup found a row.
void SetLink(int& link, int found) {
  if (found > 0) link = found;
}

std::string InputMask(const std::string& format) {
  static constexpr std::pair<std::string_view, std::string_view> kSteps[] = {
      {"YYYY", "####"}, {"YY", "##"}, {"MMM", "???"}, {"MM", "##"},
      {"DD", "##"},     {"HH", "##"}, {"NN", "##"},   {"SS", "##"},
  };
  std::string mask = format;
  for (const auto& [find, replacement] : kSteps) mask = design::WOLK_ReplaceSymbol(mask, find, replacement);
  return mask;
}

void LinkScreenField(DesignIndexes& d, ScreenField& f) {
  const DesignJobValues& job = d.job;
  const std::string& version = d.settings.TemplateVersion;
  // 1. Save flag of the field's related table, whether its column is known
  //    or not.
  if (f.table != job.gVsMainTable) {
    if (int r = d.GetRelTabIndx(f.table); r > 0) {
      std::string& save = d.RelTabIndex[r].save_flag;
      if (f.field_type == "I")
        save = "Y";
      else if (save != "Y")
        save = "N";
    }
  }
  // 2. The column definition.
  const int link = d.GetColDefIndx(f.table, f.column);
  if (link == 0) return;
  const ColDefRow& c = d.ColDefIndex[link];
  const std::string& storage = c[coldef::STORAGE_TYPE];
  const std::string stored = TrimText(c[coldef::CHAR_STORED]);
  // 3. Link and data type.
  f.coldef_link = link;
  f.data_type = c[coldef::DATA_TYPE];
  // 4. List size.
  f.list_size = "0";
  if (!TrimText(c[coldef::LOV_TABLE_NAME]).empty()) {
    if (int l = d.GetLovIndx(c[coldef::LOV_TABLE_NAME]); l > 0) f.list_size = d.LovIndex[l][lov::VALUE_COUNT];
  }
  // 5. Format and named format.
  std::string format = GetFieldFormat(d, link);
  std::string named;
  if (IsVbTarget(version) && f.data_type != "A") {
    named = web::GetNamedFormat(d, link);
    if (!named.empty() && f.data_type == "D") format = named;
  }
  // 6. Input length.
  if (storage == "F") {
    if (stored == "4") f.input_length = "13";
    if (stored == "8") f.input_length = "22";
  }
  if (const std::string len = TrimText(f.input_length); len == "0" || len.empty()) f.input_length = c[coldef::CHAR_INPUT];
  // 7. Check kind, and the list controls.
  f.check_kind = "NONE";
  const std::string& lov_code = c[coldef::LOV_CODE];
  if (lov_code != "N") {
    if (lov_code != "O" || !IsVbTarget(version)) {
      f.control_type = "COMB";
      f.check_kind = "LOV";
    } else {
      f.control_type = "OPTB";
    }
  } else if (!TrimText(c[coldef::VALIDATION]).empty()) {
    f.check_kind = "IF";
  } else if (c[coldef::EXISTING_RECORD] == "Y") {
    f.check_kind = "CHK";
  }
  // 8. The other controls: text box, check box or masked edit.
  if (f.control_type != "COMB" && f.control_type != "OPTB") {
    f.control_type = "TBOX";
    if (storage != "T" || format.empty()) {
      if ((storage == "A" || storage == "V" || storage == "I") && stored == "1" && format == "#") f.control_type = "CBOX";
    }
    if (storage == "T" && !format.empty() && version != "VBS20") f.control_type = "MASK";
  }
  // 9. A character text box takes the stored length.
  if (f.control_type == "TBOX" && f.data_type == "A") f.input_length = c[coldef::CHAR_STORED];
  // 10. Protection rule.
  f.protected_flag = !TrimText(c[coldef::ACCESS_TEST]).empty() && job.JobKind != "S_TAB" ? "Y" : "N";
  // 11. Format, named format and input mask.
  f.named_format = named;
  if (!named.empty()) {
    f.format = format;
  } else {
    f.format = Upper(format);
    f.input_mask = InputMask(f.format);
  }
  // 12. The range tables of a select module.
  if (job.JobKind == "S_TAB") f.table = f.range_side == "FROM" ? "tsel" : "tse2";
}

}  // namespace

void LinkScreenFields(DesignIndexes& d) {
  for (ScreenField& f : d.ScreenFieldIndex) LinkScreenField(d, f);
}

void LinkMainCols(DesignIndexes& d) {
  for (MainColRow& r : d.MainColIndex) {
    if (int link = d.GetColDefIndx(r.table, r.column); link > 0) {
      r.coldef_link = link;
      r.format = GetFieldFormat(d, link);
    }
  }
}

void LinkCallingModules(DesignIndexes& d) {
  for (CallingModuleRow& r : d.CallingModuleIndex) SetLink(r.moddef_link, d.GetModuleDefIndx(r.module));
}

void LinkCmdFuncs(DesignIndexes& d) {
  for (CmdFuncRow& r : d.CmdFuncIndex) SetLink(r.moddef_link, d.GetModuleDefIndx(r.v[cmdfunc::MODULE_OR_PANEL]));
}

void LinkPropCols(DesignIndexes& d) {
  for (PropColRow& r : d.PropColIndex) {
    if (int link = d.GetColDefIndx(r.table, r.column); link > 0) {
      r.coldef_link = link;
      r.format = GetFieldFormat(d, link);
    }
    SetLink(r.tabdef_link, d.GetTabDefIndx(r.table));
  }
}

void LinkDefvals(DesignIndexes& d) {
  for (DefvalRow& r : d.DefvalIndex) SetLink(r.coldef_link, d.GetColDefIndx(r.table, r.column));
}

void LinkDelTests(DesignIndexes& d) {
  for (DelTestRow& r : d.DelTestIndex) SetLink(r.coldef_link, d.GetColDefIndx(r.table, r.column));
}

void LinkDeliData(DesignIndexes& d) {
  for (DeliDataRow& r : d.DeliDataIndex) {
    SetLink(r.moddef_link, d.GetModuleDefIndx(r.v[deli::CALLED_MODULE]));
    SetLink(r.coldef_link, d.GetColDefIndx(r.v[deli::SENDING_TABLE], r.v[deli::SENDING_COLUMN]));
  }
}

void LinkChildTabs(DesignIndexes& d) {
  for (ChildTabRow& r : d.ChildTabIndex) SetLink(r.tabdef_link, d.GetTabDefIndx(r.table));
}

void LinkRelTabs(DesignIndexes& d) {
  for (RelTabRow& r : d.RelTabIndex) {
    SetLink(r.tabdef_link, d.GetTabDefIndx(r.table));
    const std::string& source = TrimText(r.interm_table).empty() ? d.job.gVsMainTable : r.interm_table;
    SetLink(r.unitykey_link, d.GetUnityKeyIndx(source, r.table));
  }
}

void LinkKeyTabs(DesignIndexes& d) {
  for (KeyTabRow& r : d.KeyTabIndex) {
    int highest = 0;
    for (int part = 1; part <= 9; ++part) {
      const std::string& column = r.columns[static_cast<size_t>(part - 1)];
      if (TrimText(column).empty()) continue;
      if (int link = d.GetColDefIndx(r.table, column); link > 0) {
        r.coldef_links[static_cast<size_t>(part - 1)] = link;
        highest = part;
      }
    }
    if (r.table == d.job.gVsMainTable) d.job.gViMainKeyParts = highest;
  }
}

void LinkRetuData(DesignIndexes& d) {
  for (RetuDataRow& r : d.RetuDataIndex) {
    SetLink(r.moddef_link, d.GetModuleDefIndx(r.v[retu::CALLED_MODULE]));
    SetLink(r.coldef_link, d.GetColDefIndx(r.v[retu::RECEIVING_TABLE], r.v[retu::RECEIVING_COL]));
  }
}

void LinkSelects(DesignIndexes& d) {
  for (SelectRow& r : d.SelectIndex)
    SetLink(r.coldef_link, d.GetColDefIndx(r.v[selcrit::TABLE_NAME], r.v[selcrit::COLUMN_NAME]));
}

void LinkGridCols(DesignIndexes& d) {
  for (GridColRow& r : d.GridColIndex) {
    const int link = d.GetColDefIndx(r.table, r.column);
    if (link == 0) continue;
    const ColDefRow& c = d.ColDefIndex[link];
    r.coldef_link = link;
    r.format = GetFieldFormat(d, link);
    r.data_type = c[coldef::DATA_TYPE];
    if (TextToInt(r.heading_len) < TextToInt(c[coldef::CHAR_INPUT])) r.heading_len = c[coldef::CHAR_INPUT];
  }
}

void LinkCalledModules(DesignIndexes& d) {
  for (CalledModuleRow& r : d.CalledModuleIndex) SetLink(r.moddef_link, d.GetModuleDefIndx(r.v[extsub::MODULE_TO_CALL]));
}

void SetDesignIndexes(DesignIndexes& d) {
  LinkScreenFields(d);
  LinkMainCols(d);
  LinkCallingModules(d);
  LinkCmdFuncs(d);
  LinkPropCols(d);
  LinkDefvals(d);
  LinkDelTests(d);
  LinkDeliData(d);
  LinkChildTabs(d);
  LinkRelTabs(d);
  LinkKeyTabs(d);
  LinkRetuData(d);
  LinkSelects(d);
  LinkGridCols(d);
  LinkCalledModules(d);
}

}  // namespace generator::reader
