#include "design/generator/web/tests/web_checks.h"

#include <libxml/HTMLparser.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <string_view>
#include <vector>

#include "design/generator/engine/tests/basic_blocks.h"
#include "platform/base/text.h"

namespace generator::web::testing {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsVoid(const std::string& name) {
  static const std::set<std::string> kVoid = {"area", "base", "basefont", "br", "col", "embed", "frame", "hr",
                                              "img", "input", "isindex", "link", "meta", "param", "source", "wbr"};
  return kVoid.count(name) != 0;
}

// The events of the parser checked against the text it has read: a start
// event must stand at a start tag of that name, an end event at an end tag
// of that name (void elements excepted), and they must nest.
struct Nesting {
  htmlParserCtxtPtr ctxt = nullptr;
  std::vector<std::string> open;
  std::string fault;

  std::string_view Read() const {
    const xmlParserInputPtr in = ctxt->input;
    return {reinterpret_cast<const char*>(in->base), static_cast<std::size_t>(in->cur - in->base)};
  }
  void Fail(const std::string& what) {
    if (fault.empty()) fault = what + " (line " + std::to_string(ctxt->input->line) + ")";
  }
  void Start(const std::string& name) {
    const std::string_view read = Read();
    const std::size_t lt = read.rfind('<');
    if (lt == std::string_view::npos || Lower(read.substr(lt + 1, name.size())) != name ||
        (lt + 1 + name.size() < read.size() && std::isalnum(static_cast<unsigned char>(read[lt + 1 + name.size()]))))
      Fail("element <" + name + "> opened by the parser without its start tag");
    open.push_back(name);
  }
  void End(const std::string& name) {
    if (open.empty() || open.back() != name) {
      Fail("end of <" + name + "> out of order");
    } else if (!IsVoid(name)) {
      std::string_view read = Read();
      while (!read.empty() && std::isspace(static_cast<unsigned char>(read.back()))) read.remove_suffix(1);
      const std::size_t lt = read.rfind("</");
      const bool at_end_tag = !read.empty() && read.back() == '>' && lt != std::string_view::npos &&
                              Lower(platform::Trim(std::string(read.substr(lt + 2, read.size() - lt - 3)))) == name;
      if (!at_end_tag) Fail("element <" + name + "> closed by the parser without its end tag");
    }
    if (!open.empty()) open.pop_back();
  }
};

void OnStart(void* ctx, const xmlChar* name, const xmlChar**) {
  auto* c = static_cast<htmlParserCtxtPtr>(ctx);
  static_cast<Nesting*>(c->_private)->Start(Lower(reinterpret_cast<const char*>(name)));
}

void OnEnd(void* ctx, const xmlChar* name) {
  auto* c = static_cast<htmlParserCtxtPtr>(ctx);
  static_cast<Nesting*>(c->_private)->End(Lower(reinterpret_cast<const char*>(name)));
}

bool StartsWithNoCase(const std::string& line, const std::string& head) {
  return Lower(line.substr(0, head.size())) == Lower(head);
}

}  // namespace

std::string HtmlNestingFault(const std::string& page) {
  htmlParserCtxtPtr ctxt = htmlCreateMemoryParserCtxt(page.data(), static_cast<int>(page.size()));
  if (ctxt == nullptr) return "the parser could not start";
  htmlCtxtUseOptions(ctxt, HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_NOIMPLIED);
  Nesting nesting;
  nesting.ctxt = ctxt;
  ctxt->_private = &nesting;
  ctxt->sax->startElement = OnStart;
  ctxt->sax->endElement = OnEnd;
  ctxt->sax->startElementNs = nullptr;
  ctxt->sax->endElementNs = nullptr;
  ctxt->userData = ctxt;
  htmlParseDocument(ctxt);
  std::string fault = nesting.fault;
  if (fault.empty() && ctxt->errNo != 0) fault = "parser error " + std::to_string(ctxt->errNo);
  if (fault.empty() && !nesting.open.empty()) fault = "element <" + nesting.open.back() + "> not closed";
  if (ctxt->myDoc != nullptr) xmlFreeDoc(ctxt->myDoc);
  htmlFreeParserCtxt(ctxt);
  return fault;
}

std::string LayoutFault(const std::string& layout) {
  const std::vector<std::string> lines = platform::SplitLines(layout);
  static const std::regex kObject(R"re(^\s*<OBJECT ID="([A-Za-z][A-Za-z0-9_]*)" CLASSID="CLSID:[0-9A-F-]{36}"( STYLE="[^"]*")?>$)re");
  static const std::regex kParam(R"re(^\s*<PARAM NAME="[A-Za-z][A-Za-z0-9]*" VALUE="[^"<>]*">$)re");
  static const std::regex kDiv(R"re(^<DIV ID="([A-Za-z][A-Za-z0-9_]*)" STYLE="[^"]*">$)re");
  static const std::regex kSub(R"re(^(?:Sub|Function) ([A-Za-z][A-Za-z0-9_]*)\b)re");
  std::set<std::string> ids;
  std::vector<std::string> scripts, procedures;
  bool in_object = false, in_div = false, div_seen = false;
  std::string script;
  bool in_script = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::string where = " at line " + std::to_string(i + 1);
    std::smatch m;
    if (in_script) {
      if (StartsWithNoCase(line, "</SCRIPT>")) {
        scripts.push_back(script);
        in_script = false;
      } else if (line != "<!--" && line != "-->") {
        script += line + "\r\n";
      }
      continue;
    }
    if (line == "<SCRIPT LANGUAGE=\"VBScript\">") {
      if (in_div) return "script inside the layout area" + where;
      in_script = true;
      script.clear();
    } else if (std::regex_match(line, m, kDiv)) {
      if (div_seen) return "second layout area" + where;
      div_seen = in_div = true;
      ids.insert(m[1]);
    } else if (line == "</DIV>") {
      if (!in_div || in_object) return "layout area closed out of order" + where;
      in_div = false;
    } else if (line.find("<OBJECT") != std::string::npos) {
      if (!std::regex_match(line, m, kObject)) return "malformed object line" + where + ": " + line;
      if (!in_div || in_object) return "object outside the layout area or inside another object" + where;
      if (!ids.insert(m[1]).second) return "object ID " + std::string(m[1]) + " used twice" + where;
      in_object = true;
    } else if (line.find("</OBJECT>") != std::string::npos) {
      if (!in_object || platform::Trim(line) != "</OBJECT>") return "object end out of order" + where;
      in_object = false;
    } else if (line.find("<PARAM") != std::string::npos) {
      if (!in_object || !std::regex_match(line, kParam)) return "malformed parameter line" + where + ": " + line;
    } else if (in_object) {
      return "unexpected line in an object" + where + ": " + line;
    }
  }
  if (in_script) return "script not closed";
  if (in_object) return "object not closed";
  if (!div_seen || in_div) return "layout area missing or not closed";
  for (const std::string& s : scripts) {
    if (std::string fault = generator::testing::BlockFault(s); !fault.empty()) return "script: " + fault;
    if (std::string fault = generator::testing::IncompleteStatement(s); !fault.empty()) return "script: " + fault;
    for (const std::string& line : platform::SplitLines(s)) {
      std::smatch m;
      if (!std::regex_search(line, m, kSub)) continue;
      const std::string name = m[1];
      const std::size_t bar = name.rfind('_');
      if (bar == std::string::npos) continue;
      if (ids.count(name.substr(0, bar)) == 0) return "event procedure " + name + " names no object of the layout";
    }
  }
  return {};
}

}  // namespace generator::web::testing
