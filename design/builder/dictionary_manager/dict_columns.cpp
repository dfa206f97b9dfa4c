// What the column, key, view and list forms share with the window: the
// procedures they install, and the mark of the Dictionary OLE Server's
// tables as changed.
#include <string>

#include "design/builder/dictionary_manager/dict_tviews.h"
#include "platform/base/text.h"

namespace dictionary_manager {

namespace forms = platform::forms;

ColumnProcedures gColumnProcedures;
ForeignKeyProcedures gForeignKeyProcedures;
OpenFormProcedure gOpenPrimaryKeyForm;
OpenFormProcedure gOpenViewColumnsForm;

void DictTviews::MarkOLEServerChanged(const std::string& table) {
  try {
    forms::Node* root = tree_dictdll.Find("OLETables#");
    if (root == nullptr || root->Tag == "TABLE_ALTERED") return;
    if (table != "#COMBOBOX#" && !tree_dictdll.Exists("OLETables#" + platform::ToUpperAscii(table))) return;
    root->Tag = "TABLE_ALTERED";
    root->Image = "TABLE_ALTERED";
    WriteDictGen("DictionaryObjectChanged");
  } catch (...) {
  }
}

}  // namespace dictionary_manager
