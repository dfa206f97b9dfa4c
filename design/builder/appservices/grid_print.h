// Printing of a find form: its title, the selection fields with their labels
// and the list grid "grd_stab" as a ruled table, over as many pages as it
// needs (down the grid first, then across), on the default printer.
#pragma once

namespace platform::forms {
class Form;
}

namespace appservices {

void bldrPrintGrid(platform::forms::Form& form);

}  // namespace appservices
