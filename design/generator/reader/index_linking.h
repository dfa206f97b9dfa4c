// Linking of the design indexes: after the design read, every row is joined
// with the dictionary rows it names (stored as row numbers), and every screen
// field gets its data type, control type, check kind, lengths, display format,
// input mask and list size.
#pragma once

#include "design/generator/reader/design_indexes.h"

namespace generator::reader {

// Runs every link step, in the fixed order, over the indexes of the job.
void SetDesignIndexes(DesignIndexes& d);

// The steps, each over its whole index.
void LinkScreenFields(DesignIndexes& d);
void LinkMainCols(DesignIndexes& d);
void LinkCallingModules(DesignIndexes& d);
void LinkCmdFuncs(DesignIndexes& d);
void LinkPropCols(DesignIndexes& d);
void LinkDefvals(DesignIndexes& d);
void LinkDelTests(DesignIndexes& d);
void LinkDeliData(DesignIndexes& d);
void LinkChildTabs(DesignIndexes& d);
void LinkRelTabs(DesignIndexes& d);
void LinkKeyTabs(DesignIndexes& d);
void LinkRetuData(DesignIndexes& d);
void LinkSelects(DesignIndexes& d);
void LinkGridCols(DesignIndexes& d);
void LinkCalledModules(DesignIndexes& d);

}  // namespace generator::reader
