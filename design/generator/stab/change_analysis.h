// The selection fields of a select-table module compared with the earlier
// run: which fields were dropped, re-created, kept or are new, and the rows
// that bring the form and the entity class up to date.
#pragma once

#include "design/generator/mtab/comparisons.h"

namespace generator::stab {

// Sets the old-field link, control name and new-field flag (`changed`) of
// every selection field and appends the rows of the select-table form.
void AnalyzeOldFieldsSTAB(const mtab::ComparisonScope& s, const mtab::OldInfoTables& old);

// Sets the old-property link and new-property flag (`prop_flag`) of every
// selection field and appends the rows that remove the property procedures
// of dropped fields from the entity class.
void AnalyzeOldPropsSTAB(const mtab::ComparisonScope& s, const mtab::OldInfoTables& old);

}  // namespace generator::stab
