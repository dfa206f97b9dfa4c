// The trash can: a node of one of the window's trees dropped on it (or the
// Delete key, or a delete command) deletes what the node stands for. Each
// kind runs its form's where-used check on a DATA slot of its own before
// the data module deletes anything; a refused or failed delete changes
// neither the design database nor the window.
#include <string>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/session.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace dictionary_manager {

namespace forms = platform::forms;

std::string FindingLine(const std::string& kind, const std::string& word, const std::string& module,
                        const std::string& name, const std::string& type) {
  const bool table = kind == "TABLE", column = kind == "COLUMN", fkey = kind == "FKEY";
  std::string line;
  if (word == "QVD_SCREEN_GENERAL") {
    if (table) line = "Used as basetable in module " + module;
    if (column) line = "Used as select column in module " + module;
  } else if (word == "QVD_SCREEN_FIELDS" || word == "QVD_SCREEN_FLDPAN") {
    line = (table ? "Used in module " : "Used in screen, module ") + module;
  } else if (word == "QVD_SCREEN_FORMNAMES") {
    line = "Used in formula, module " + module;
  } else if (word == "QVD_SCREEN_SUBPARAM") {
    if (column) line = "Used in parameter, module " + module;
  } else if (word == "QVD_COMMON_SELECT") {
    line = "Used as selection, module " + module;
  } else if (word == "QVD_REPORT_SORT") {
    line = "Used as sortparameter, module " + module;
  } else if (word == "QVD_LIBDEF_FIELDS") {
    line = !table ? "Used in view " + name
                  : std::string("Target table for check record exist in ") + (type == "V" ? "view " : "table ") + name;
  } else if (word == "QVD_LIBDEF_UNITYKEYS") {
    if (table) line = std::string("Used as foreign key to ") + (type == "V" ? "view " : "table ") + name;
    if (column) line = "Used as foreign key to table " + name;
  } else if (word == "QVD_LIBDEF_VIEWS") {
    if (table) line = "Basetable in view " + name;
  } else if (word == "QVD_LIBDEF_VIEW_COLS") {
    line = (table ? "Table used in view " : "Used in view ") + name;
  } else if (word == "QVD_LIBDEF_RELATIONS") {
    if (table) line = "Chained table in table " + name;
  }
  (void)fkey;
  return line.empty() ? line : line + ".";
}

std::string ColumnUseReason(const ColumnUse& use) {
  return FindingLine("COLUMN", use.code, use.module, use.target, " ");
}

namespace {

void Exclaim(const std::string& text) {
  forms::MsgBox(text, forms::vbExclamation, design::gVsAppTitle);
}

// A Yes/No question; only the drop warning of a column carries the
// question icon.
bool Answered(const std::string& question, int icon = 0) {
  return forms::MsgBox(question, forms::vbYesNo | icon, design::gVsAppTitle) == forms::vbYes;
}

// A data delete has done its work when it returned 0 and left no failure
// word: a delete whose prototype change failed rolls back and says so in
// the status word.
bool Deleted(int rc) {
  return rc == 0 && design::gVsIoStatus != "UNEXP_ERROR" && design::gVsIoStatus != "ODBC_UNEXPERROR";
}

void DeleteFailed(const std::string& text) {
  design::SetStatusBarInfo("");
  forms::Screen().SetMousePointer(forms::vbDefault);
  Exclaim(text + "\r\n" + appservices::WOLK_SrvErrorText());
}

void ChkDelFailed() {
  forms::Screen().SetMousePointer(forms::vbDefault);
  Exclaim("Call to ChkDel failed\r\n" + appservices::WOLK_SrvErrorText());
}

void Refused(const std::string& header, const std::string& line) {
  design::ODBC_rollback();
  forms::Screen().SetMousePointer(forms::vbDefault);
  Exclaim(header + " is not allowed.\n\n" + line);
}

}  // namespace

void DictTviews::TrashCanDragOver(forms::Control& source) {
  auto accept = [&](const char* icon, const std::string& text) {
    source.DragIcon = imgl_dict_tviews.Get(icon);
    SetStatus(text);
  };
  if (mVbDictObjectDrag) {
    forms::Node* n = tree_dictman.SelectedItem();
    const DictManIdentity id = n ? TreeDictManIdentity(*n) : DictManIdentity{};
    if (id.type != "OBJECT") RefuseDrag(source);
    else accept("LEAF_DRAG", "Drop to delete " + id.object_type + " '" + id.object + "' from the Design Database");
  }
  if (mVbColumnDrag) {
    forms::Node* n = tree_twdetails.SelectedItem();
    if (n != nullptr && (n->Key().rfind("Table#", 0) == 0 || n->Key().rfind("View#", 0) == 0)) {
      const TwDetailsIdentity id = TWDetailsIdentity(*n);
      if (id.type != "COLUMN") RefuseDrag(source);
      else accept("LEAF_DRAG", "Drop to delete Column '" + id.identity + "' in " + id.object_type + " '" + id.table + "'");
    }
  }
  if (mVbRelTableDrag) {
    forms::Node* n = tree_relships.SelectedItem();
    if (n == nullptr || TreeRelShipsIdentity(*n).type != "CONN_TABLE") RefuseDrag(source);
    else
      accept("CONN_TABLE_DRAG", "Drop to delete Relationship from Table/View '" +
                                    (n->Parent() ? n->Parent()->Tag : std::string()) + "' to Table/View '" + n->Tag +
                                    "'");
  }
  if (mVbOleTableDrag) {
    forms::Node* n = tree_dictdll.SelectedItem();
    if (n == nullptr || n->Key() == "OLE Server") {
      RefuseDrag(source);
    } else {
      const std::string kind = n->Image == "TABLE" ? "Table" : n->Image == "VIEW" ? "View" : "Local Workspace";
      accept("TABLE_DRAG", "Drop to remove the " + kind + " " + n->Tag + " from the Dictionary OLE Server");
    }
  }
}

void DictTviews::TrashCanDrop(forms::Control& source) {
  (void)source;
  std::string result;
  if (mVbDictObjectDrag) {
    forms::Node* n = tree_dictman.SelectedItem();
    const DictManIdentity id = n ? TreeDictManIdentity(*n) : DictManIdentity{};
    const bool table_or_view = id.object_type == "Table" || id.object_type == "View";
    bool go = id.type == "OBJECT";
    if (go && table_or_view) {
      for (const RelPair& pair : mVtRelPairs) {
        if (pair.target != n->Text) continue;
        forms::MsgBox("The " + id.object_type + " '" + id.object + " is related from Table/View " + pair.source +
                          ". Can not be deleted.",
                      forms::vbOKOnly, design::gVsAppTitle);
        go = false;
        break;
      }
    }
    if (go && Answered("Delete the " + id.object_type + " '" + id.object + "' from the Design Database ?")) {
      // The window is drawn again before the delete, without the box.
      Refresh();
      DictObjectAction("DELETE_" + platform::ToUpperAscii(id.object_type), id.object, "", result);
      if (result == "Y") {
        const std::string key = n->Key();
        if (table_or_view) {
          SetArrayDictInfo(platform::ToUpperAscii(id.object), "REMOVE");
          RebuildRelPairs();
        }
        if (tree_dictman.Exists(key)) tree_dictman.Remove(key);
        if (table_or_view) {
          InitTWDetails("", "", false, "");
          RemoveRelNodesNaming(id.object);
        }
      }
    }
    try {
      tree_dictman.SetFocus();
    } catch (...) {
    }
  }
  if (mVbColumnDrag) {
    forms::Node* n = tree_twdetails.SelectedItem();
    if (n != nullptr && (n->Key().rfind("Table#", 0) == 0 || n->Key().rfind("View#", 0) == 0)) {
      const TwDetailsIdentity id = TWDetailsIdentity(*n);
      if (id.type == "COLUMN" &&
          Answered("Delete the Column '" + id.identity + "' in " + id.object_type + " '" + id.table + "' ?")) {
        Refresh();
        const std::string key = n->Key();
        DictObjectAction("DELETE_COLUMN", id.table, id.identity, result);
        if (result == "Y" && tree_twdetails.Exists(key)) tree_twdetails.Remove(key);
      }
    }
    try {
      tree_twdetails.SetFocus();
    } catch (...) {
    }
  }
  if (mVbRelTableDrag) {
    forms::Node* n = tree_relships.SelectedItem();
    if (n != nullptr && TreeRelShipsIdentity(*n).type == "CONN_TABLE" && n->Parent() != nullptr) {
      const std::string from = n->Parent()->Tag, to = n->Tag, key = n->Key();
      if (Answered("Delete the relationship from Table/View '" + from + "' to Table/View '" + to + "' ?")) {
        Refresh();
        DictObjectAction("DELETE_CONN", from, to, result);
        if (result == "Y") {
          if (tree_relships.Exists(key)) tree_relships.Remove(key);
          InitTWDetails("", "", false, "");
          RemoveRelNodesNaming(from + "#" + to);
          RebuildRelPairs();
        }
      }
    }
    try {
      tree_relships.SetFocus();
    } catch (...) {
    }
  }
  if (mVbOleTableDrag) {
    forms::Node* n = tree_dictdll.SelectedItem();
    bool fixed = n == nullptr;
    for (const char* key : {"OLE Server", "OLETables#", "OLE Server#MakeDLL", "OLE Server#OpenVB", "OLE Server#Add"})
      fixed = fixed || n->Key() == key;
    if (!fixed) {
      const std::string kind = n->Image == "TABLE" ? "Table" : n->Image == "VIEW" ? "View" : "Local Workspace";
      if (Answered("Remove the " + kind + " " + n->Tag + " from the Dictionary OLE Server ?")) {
        tree_dictdll.Remove(n->Key());
        if (forms::Node* root = tree_dictdll.Find("OLETables#")) root->Image = "TABLE_ALTERED";
        WriteDictGen("DictionaryObjectChanged");
      }
    }
    try {
      tree_dictdll.SetFocus();
    } catch (...) {
    }
  }
  EndDrop();
}

namespace {

// A value of a read, right-trimmed; a missing value is one blank.
std::string ReadValue(const design::ResultArray& r, const char* column) {
  std::string value = design::ResultColStr(r, column);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value.empty() ? " " : value;
}

}  // namespace

void DictTviews::GetTableLongName(const std::string& table, std::string& long_name, std::string& found) {
  design::ResultArray r;
  found = "N";
  if (ReadRows("TABLE_LONG_NAME", "SELECT table_name_long FROM qvd_libdef_relations WHERE table_name = ?", {table},
               "Error while reading table information.", r, 1) <= 0)
    return;
  long_name = ReadValue(r, "TABLE_NAME_LONG");
  found = "Y";
}

void DictTviews::GetDomainLongName(const std::string& domain, std::string& long_name, std::string& found) {
  design::ResultArray r;
  found = "N";
  if (ReadRows("DOMAIN_LONG_NAME", "SELECT dom_name_long FROM qvd_libdef_gl_fields WHERE domain_name = ?", {domain},
               "Error while reading domain information.", r, 1) <= 0)
    return;
  long_name = ReadValue(r, "DOM_NAME_LONG");
  found = "Y";
}

void DictTviews::GetColumnKeyInfo(const std::string& table, const std::string& column, std::string& key_position,
                                  std::string& long_name, std::string& found) {
  design::ResultArray r;
  found = "N";
  if (ReadRows("COLUMN_KEY_INFO",
               "SELECT key_part_1, col_name_long FROM qvd_libdef_fields WHERE table_name = ? AND column_name = ?",
               {table, column}, "Error while reading column information.", r, 1) <= 0)
    return;
  key_position = ReadValue(r, "KEY_PART_1");
  long_name = ReadValue(r, "COL_NAME_LONG");
  found = "Y";
}

void DictTviews::DeleteDictTable(const std::string& table, std::string& result) {
  std::string long_name, found;
  GetTableLongName(platform::ToUpperAscii(table), long_name, found);
  result = found == "Y" ? DeleteDictObject("TABLE", table, long_name) : "N";
}

void DictTviews::DeleteDictView(const std::string& view, std::string& result) {
  result = DeleteDictObject("VIEW", view, "");
}

void DictTviews::DeleteDictDomain(const std::string& domain, std::string& result) {
  std::string long_name, found;
  GetDomainLongName(platform::ToUpperAscii(domain), long_name, found);
  result = found == "Y" ? DeleteDictObject("DOMAIN", domain, long_name) : "N";
}

void DictTviews::DeleteDictFormat(const std::string& format, std::string& result) {
  result = DeleteDictObject("FORMAT", format, "");
}

void DictTviews::DeleteDictComboBox(const std::string& name, std::string& result) {
  result = DeleteDictObject("COMBOBOX", name, "");
}

std::string DictTviews::DeleteDictObject(const std::string& kind, const std::string& object,
                                         const std::string& long_name) {
  const std::string name = platform::ToUpperAscii(object);
  struct Kind {
    const char* word;
    DictObjectProcedures* procedures;
    const char *failure, *header;
  };
  static const Kind kKinds[] = {
      {"TABLE", &gTableProcedures, "Delete of Table failed", "Deletion of table "},
      {"VIEW", &gViewProcedures, "Delete of View failed", "Deletion of view "},
      {"DOMAIN", &gDomainProcedures, "Delete of Domain failed", "Deletion of domain "},
      {"FORMAT", &gFormatProcedures, "Delete of Format failed", "Deletion of format "},
      {"COMBOBOX", &gComboBoxProcedures, "Delete of ComboBox Table failed", "Deletion of combobox table "}};
  const Kind* k = nullptr;
  for (const Kind& each : kKinds)
    if (kind == each.word) k = &each;
  if (k == nullptr) return "N";
  const DictObjectProcedures& p = *k->procedures;
  if (!p.add_buffer_slot || !p.set_buffer_value || !p.chk_del || !p.delete_record) return "N";
  const int slot = p.add_buffer_slot();
  auto store = [&](const char* table, const char* column, const std::string& value) {
    p.set_buffer_value("DATA", table, column, slot, value);
  };
  if (kind == "TABLE") {
    store("qvd_libdef_relations", "table_name", name);
    store("qvd_libdef_relations", "table_name_long", long_name);
  } else if (kind == "VIEW") {
    store("qvd_libdef_views", "view_name", name);
  } else if (kind == "DOMAIN") {
    store("qvd_libdef_gl_fields", "domain_name", name);
    store("qvd_libdef_gl_fields", "dom_name_long", long_name);
  } else if (kind == "FORMAT") {
    store("qvd_libdef_gl_format", "format_code", name);
  } else {
    store("qvd_libdef_lov_table", "lov_table_name", name);
  }
  DictObjectUse use;
  if (p.chk_del(slot, use) != 0) {
    ChkDelFailed();
    return "N";
  }
  if (use.allowed != "N") {
    if (Deleted(p.delete_record(slot))) return "Y";
    DeleteFailed(k->failure);
    return "N";
  }
  std::string line;
  if (kind == "TABLE" || kind == "VIEW") line = FindingLine("TABLE", use.word, use.module, use.name, use.type);
  else if (kind == "DOMAIN") line = "Domain found in table " + use.table + ", column " + use.column + ".";
  else if (kind == "FORMAT") line = "The Format is used by domain " + platform::Trim(use.name) + ".\n\n";
  else line = "Used in table " + use.table + ", column " + use.column + ".";
  Refused(k->header + name, line);
  return "N";
}

void DictTviews::DeleteDictColumn(const std::string& column, std::string& result) {
  result = "N";
  const ColumnProcedures& p = gColumnProcedures;
  if (!p.add_buffer_slot || !p.set_buffer_value || !p.chk_del || !p.delete_record) return;
  const std::string table = platform::ToUpperAscii(appservices::gVsCurrTable);
  const std::string name = platform::ToUpperAscii(column);
  std::string key_position, long_name, found;
  GetColumnKeyInfo(table, name, key_position, long_name, found);
  if (found != "Y") return;
  if (platform::Trim(key_position) > "0") {
    forms::Screen().SetMousePointer(forms::vbDefault);
    Exclaim("The column " + column + " is part of the primary key.\nYou must remove the column from the primary key "
            "before deleting it.");
    return;
  }
  const int slot = p.add_buffer_slot();
  p.set_buffer_value("DATA", "qvd_libdef_fields", "table_name", slot, table);
  p.set_buffer_value("DATA", "tmp", "CurrTable", slot, table);
  p.set_buffer_value("DATA", "qvd_libdef_fields", "column_name", slot, name);
  p.set_buffer_value("DATA", "qvd_libdef_fields", "col_name_long", slot, long_name);
  ColumnUse use;
  if (p.chk_del(slot, use) != 0) {
    ChkDelFailed();
    return;
  }
  if (use.allowed == "N") {
    Refused("Deletion of column " + name, FindingLine("COLUMN", use.code, use.module, use.target, " "));
    return;
  }
  if (design::gVsDdlAlter == "A" || design::gVsDdlAlter == "AM") {
    const std::string database = design::ODBC_getInfo("SQL_DATABASE_NAME");
    const std::string text =
        "The Design Database currently in use is:\r\n\r\n" + design::ODBC_getInfo("SQL_DATA_SOURCE_NAME") + ", " +
        design::ODBC_getInfo("SQL_DBMS_NAME") + (platform::Trim(database).empty() ? "" : ", " + database) +
        "\r\n\r\nNote that this database does not support DROP of a column.\r\nIf you proceed, you will loose "
        "prototyping data for the entire table (DROP TABLE and CREATE TABLE will be performed).\r\n\r\nContinue?";
    if (!Answered(text, forms::vbQuestion)) {
      design::ODBC_rollback();
      return;
    }
  }
  if (Deleted(p.delete_record(slot))) {
    result = "Y";
    return;
  }
  DeleteFailed("Delete of Column failed");
}

void DictTviews::DeleteDictForeignKey(const std::string& source, const std::string& target, std::string& result) {
  result = "N";
  const ForeignKeyProcedures& p = gForeignKeyProcedures;
  if (!p.add_buffer_slot || !p.set_buffer_value || !p.chk_del || !p.delete_record) return;
  const std::string src = platform::ToUpperAscii(source), tgt = platform::ToUpperAscii(target);
  const int slot = p.add_buffer_slot();
  p.set_buffer_value("DATA", "qvd_libdef_unitykeys", "source_table", slot, src);
  p.set_buffer_value("DATA", "qvd_libdef_unitykeys", "target_table", slot, tgt);
  std::string used, module, third, view, allowed;
  if (p.chk_del(slot, used, module, third, view, allowed) != 0) {
    ChkDelFailed();
    return;
  }
  if (allowed != "N") {
    if (Deleted(p.delete_record(slot))) {
      result = "Y";
      return;
    }
    DeleteFailed("Delete of Foreign Key failed");
    return;
  }
  Refused("Deletion of Foreign Key to table " + tgt, FindingLine("FKEY", used, module, view, " "));
}

}  // namespace dictionary_manager
