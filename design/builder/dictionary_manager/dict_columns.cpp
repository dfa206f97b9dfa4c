// The procedures that the column, key and view forms install for the
// window.
#include <string>

#include "design/builder/dictionary_manager/dict_tviews.h"

namespace dictionary_manager {

ColumnProcedures gColumnProcedures;
ForeignKeyProcedures gForeignKeyProcedures;
OpenFormProcedure gOpenPrimaryKeyForm;
OpenFormProcedure gOpenViewColumnsForm;

}  // namespace dictionary_manager
