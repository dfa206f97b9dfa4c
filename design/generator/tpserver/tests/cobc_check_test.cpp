// The generated COBOL of every server environment through the compiler's
// syntax check: each program file of the golden master-table and
// select-table servers (which the process tests hold equal to what the
// generator writes) with its copy book, and copies with one fault that the
// check must refuse.
#include "design/generator/tpserver/tests/cobc_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace generator::tpserver {
namespace {

std::string Golden(const std::string& name) {
  return platform::ReadFileBytes(std::string(PRAVIK_SOURCE_DIR) + "/design/generator/tpserver/tests/golden/" + name)
      .value_or("<missing golden " + name + ">");
}

struct CobolServer {
  const char* folder;  // under the golden folder
  const char* book;    // the copy book the programs copy
  std::vector<const char*> programs;
};

const CobolServer kServers[] = {
    {"QYP01", "custmasW.COP", {"custmasC.SCO", "custmasR.SCO", "custmasW.SCO"}},
    {"QYX01", "custmasW.COP", {"custmasC.SCO", "custmasR.SCO", "custmasW.SCO"}},
    {"TXX02", "custmasw.cop", {"custmasr.sco", "custmasw.sco"}},
    {"STAB/QYP01", "custlstW.COP", {"custlstC.SCO", "custlstR.SCO"}},
    {"STAB/QYX01", "custlstW.COP", {"custlstC.SCO", "custlstR.SCO"}},
    {"STAB/TXX02", "custlstw.cop", {"custlstr.sco"}},
};

TEST(CobcCheck, EveryGeneratedProgramCompilesWithItsCopyBook) {
  platform::testing::TempDir dir;
  int n = 0;
  for (const CobolServer& s : kServers) {
    const std::map<std::string, std::string> books = {{s.book, Golden(std::string(s.folder) + "/" + s.book)}};
    for (const char* program : s.programs) {
      SCOPED_TRACE(std::string(s.folder) + "/" + program);
      EXPECT_EQ(
          testing::CobcFault(Golden(std::string(s.folder) + "/" + program), books, dir.path() / std::to_string(n++)),
          "");
    }
  }
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.rfind(from);
  if (at == std::string::npos) return "<" + from + " not found>";
  return text.replace(at, from.size(), to);
}

// The check is the compiler's: a name the copy book does not declare, an
// index name that two records of one copy book share, a paragraph performed that
// the program does not have.
TEST(CobcCheck, RefusesCopiesWithOneFault) {
  platform::testing::TempDir dir;
  const std::string book = Golden("STAB/QYP01/custlstW.COP"), read = Golden("STAB/QYP01/custlstR.SCO");
  struct Case {
    const char* what;
    std::string program, book;
    const char* message;  // what cobc says
  } cases[] = {
      {"the converted page's index named as the text page's", read,
       Replaced(book, "INDEXED BY custlstd_page_ind.", "INDEXED BY custlst_page_ind."),
       "error: 'custlst_page_ind' is ambiguous"},
      {"a page column the copy book does not declare",
       Replaced(read, "cu_phone_no OF customer OF custlst_tpage", "cu_fax_no OF customer OF custlst_tpage"), book,
       "error: 'cu_fax_no IN customer IN custlst_tpage' is not defined"},
      {"a paragraph that is not there", Replaced(read, "PERFORM GET-PAGE\r\n", "PERFORM GET-PAGES\r\n"), book,
       "error: 'GET-PAGES' is not defined"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string fault =
        testing::CobcFault(c.program, {{"custlstW.COP", c.book}}, dir.path() / std::to_string(n++));
    EXPECT_NE(fault.find(c.message), std::string::npos) << fault;
  }
  // BY DESCRIPTOR stands as BY REFERENCE, the embedded SQL as CONTINUE.
  EXPECT_EQ(testing::CobolForCobc("*(* x *)\r\n    CALL \"R\" USING BY DESCRIPTOR a\r\n"
                                  "    EXEC SQL\r\n        OPEN c\r\n    END-EXEC.\r\n"),
            "*>(* x *)\n    CALL \"R\" USING BY REFERENCE a\n    CONTINUE\n\n.\n");
}

}  // namespace
}  // namespace generator::tpserver
