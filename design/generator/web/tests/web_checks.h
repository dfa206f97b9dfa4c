// Checks of the web client's generated files for the tests: the page is
// read by an HTML parser and every element it holds is closed by its own
// end tag, in order; the layout's objects, parameters, layout area and
// scripts are well formed and its event procedures name its objects.
#pragma once

#include <string>

namespace generator::web::testing {

// The first fault of an HTML page: a parser error, an element the parser
// had to open or close on its own (a missing or misplaced start or end
// tag), an element left open. Empty when the page is sound.
std::string HtmlNestingFault(const std::string& page);

// The first fault of a layout file: an object without its end line or with
// an ID used before, a PARAM line that is not <PARAM NAME="..." VALUE="...">,
// the layout area not closed, a script whose Basic blocks do not close or
// whose statements lack a part, an event procedure whose object the layout
// does not hold. Empty when the layout is sound.
std::string LayoutFault(const std::string& layout);

}  // namespace generator::web::testing
