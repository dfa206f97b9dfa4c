#include "design/generator/tpserver/server_handlers.h"

#include <functional>

#include "design/common/text_services.h"
#include "design/generator/engine/text_utils.h"
#include "design/generator/tpserver/cobol_emitters.h"
#include "design/generator/tpserver/ntx12_read.h"
#include "design/generator/tpserver/ntx12_write.h"
#include "design/generator/tpserver/server_lists.h"
#include "design/generator/tpserver/stab_server.h"
#include "design/generator/tpserver/stab_tp_client.h"
#include "design/generator/tpserver/tp_client.h"
#include "design/generator/tpserver/workspace.h"

namespace generator::tpserver {

namespace {

using Text = std::string;

bool InsertCommand(const std::string& command) { return command == "INSERT_BEFORE" || command == "INSERT_AFTER"; }

std::string Key(const std::string& word) { return "(* _..Z" + word + "_ *)"; }

// Writes an emitted text and one line end; nothing at all when the row's
// environment has no emitter (an empty text still gives one empty line).
void WriteText(OutputFile& out, const std::string& text, const std::string& path, std::string& error) {
  if (!out.WriteLine(text)) error = "Error during write to file " + path;
}

// A repeated block of the read or write server for one table: the block
// template with the table's names put in, each sub-block end line preceded
// by its emitted text and a line end; without an emitter the pieces alone.
std::string FillBlock(const ServerScope& s, const std::string& block, const std::string& name_word,
                      const std::string& long_word, const std::string& table, const std::string& long_name,
                      const std::string& stem, const std::vector<std::string>& codes,
                      const std::function<std::string(const std::string&)>& emit) {
  std::string text = design::WOLK_ReplaceSymbol(block, "Z_MTAB_A80_Z", s.Prefix());
  text = design::WOLK_ReplaceSymbol(text, name_word, table);
  text = design::WOLK_ReplaceSymbol(text, long_word, long_name);
  MarkerPieceList pieces;
  for (const std::string& code : codes) pieces.push_back({"(* _..Z" + stem + table + "_" + code + "_ *)", ""});
  std::string rest;
  SplitTextAtMarkers(text, pieces, rest);
  std::string out;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    out += pieces[i].piece;
    if (emit) out += emit(codes[i]) + "\r\n";
  }
  return out + rest;
}

class Handlers {
 public:
  Handlers(GeneratorContext& ctx, const reader::DesignIndexes& d) : ctx_(ctx), d_(d) {}

  ServerScope Scope() const {
    const std::string& v = ctx_.settings.TemplateVersion;
    return ServerScope{d_, ctx_.EmitTrace, ctx_.settings.ServerEnv, v == "VB5" ? "VB432" : v};
  }
  const std::string& Env() const { return ctx_.settings.ServerEnv; }
  bool Cobol() const { return Env() == "QYP01" || Env() == "QYX01" || Env() == "TXX02"; }

  Text TBAS(const ServerScope& s, const std::string& key) const {
    if (key == Key("DECLARATIONS_NOIOWKSP") || key == Key("DECLARATIONS_ASCIIWKSP")) return MTQYP01TBASDeclNOIOWksp(s);
    if (key == Key("get_record_DEFVAL_REL")) return MTQYP01TBASDefvalRel(s);
    if (key == Key("movefrom_MOVE1")) return MTQYP01TBASMoveFrom(s, "MOVE1");
    if (key == Key("movefrom_MOVE2")) return MTQYP01TBASMoveFrom(s, "MOVE2");
    if (key == Key("moveto_MOVE")) return MTQYP01TBASMoveTo(s);
    return std::string();
  }

  Text ASRV(const ServerScope& s, const std::string& key) const {
    for (const char* mode : {"COMBUF_A1", "COMBUF_A2", "COMBUF_D1", "COMBUF_D2"}) {
      if (key != Key(std::string("DECLARATIONS_") + mode)) continue;
      if (Env() == "QYP01") return MTQYP01ASRVDeclareCombuf(s, mode);
      if (Env() == "QYX01" || Env() == "TXX02")
        return std::string(mode) == "COMBUF_A1" ? MTQYX01ASRVDeclareCombuf(s, mode) : std::string();
      if (Env() == "NTX12")
        return std::string(mode) == "COMBUF_A1" || std::string(mode) == "COMBUF_D1" ? MTNTX12ASRVDeclareCombuf(s, mode)
                                                                                     : std::string();
    }
    return std::string();
  }

  Text DSRV(const ServerScope& s, const std::string& key) const {
    if (key == Key("DECLARATIONS_COMBUF_A") && Cobol()) return MTQYP01DSRVDeclareCombuf(s, "COMBUF_A");
    if (key == Key("DECLARATIONS_COMBUF_D") && (Env() == "QYP01" || Env() == "QYX01"))
      return MTQYP01DSRVDeclareCombuf(s, "COMBUF_D");
    return std::string();
  }

  Text CSRV(const ServerScope& s, const std::string& key) const {
    if (Env() != "QYP01" && Env() != "QYX01") return std::string();
    if (key == Key("FROM_REQ")) return MTQYP01CSRVFromReq(s);
    if (key == Key("TO_REQ")) return MTQYP01CSRVToReq(s);
    return std::string();
  }

  Text RSRV(const ServerScope& s, const std::string& key, const std::string& index) const {
    const std::string head = "(* _..Zget_record_", tail = "_ *)";
    if (key.rfind(head, 0) == 0 && key.size() > head.size() + tail.size() &&
        key.compare(key.size() - tail.size(), tail.size(), tail) == 0) {
      const std::string mode = key.substr(head.size(), key.size() - head.size() - tail.size());
      for (const char* read : {"FIRST", "PREV", "NEXT", "LAST", "MATCH"})
        for (const char* section : {"SELECT", "WHERE", "ORDER", "INTO", "BINDPARAM", "BINDCOL"}) {
          if (mode != std::string(read) + "_" + section) continue;
          const bool binding = std::string(section).rfind("BIND", 0) == 0;
          if (Env() == "NTX12") return MTNTX12RSRVGetRecord(s, mode);
          if (Cobol() && !binding) return MTQYP01RSRVGetRecord(s, mode);
          return std::string();
        }
    }
    for (const char* code : {"B1", "1", "2"})
      if (key == Key(std::string("chk_childs_CT_CHILDTAB_") + code)) {
        if (Env() == "NTX12") return MTNTX12RSRVChkChild(s, Int16Param(index), code);
        if (Cobol() && std::string(code) != "B1") return MTQYP01RSRVChkChild(s, Int16Param(index), code);
        return std::string();
      }
    for (const char* code : {"0", "B1", "B2", "1", "2", "3"})
      if (key == Key(std::string("get_record_RELTAB_") + code)) {
        if (Env() == "NTX12") return MTNTX12RSRVReadRel(s, Int16Param(index), code);
        if (Cobol() && code[0] != 'B') return MTQYP01RSRVReadRel(s, Int16Param(index), code);
        return std::string();
      }
    return std::string();
  }

  Text WSRV(const ServerScope& s, const std::string& key, const std::string& index) const {
    const bool ntx12 = Env() == "NTX12";
    if (key == Key("update_record_SET_TRANS") || key == Key("insert_record_SET_TRANS")) {
      if (Env() == "QYP01") return MTQYP01WSRVSetTrans(s, key == Key("update_record_SET_TRANS") ? "UPDATE" : "INSERT");
      return std::string();
    }
    for (const char* mode : {"UPDATE0", "UPDATE1", "UPDATE2", "INSERT0", "INSERT1", "INSERT2"})
      if (key == Key(std::string("save_record_") + mode)) {
        if (ntx12) return MTNTX12WSRVSaveRecord(s, mode);
        if (Cobol() && mode[6] != '0') return MTQYP01WSRVSaveRecord(s, mode);
        return std::string();
      }
    for (const char* mode : {"0", "1"})
      if (key == Key(std::string("delete_record_") + mode)) {
        if (ntx12) return MTNTX12WSRVDeleteRecord(s, mode);
        if (Cobol() && mode[0] == '1') return MTQYP01WSRVDeleteRecord(s, mode);
        return std::string();
      }
    for (const char* code : {"B1", "B2", "1", "2", "3", "4"})
      if (key == Key(std::string("save_record_RELTAB_") + code)) {
        if (ntx12) return MTNTX12WSRVSaveRel(s, Int16Param(index), code);
        if (Cobol() && code[0] != 'B') return MTQYP01WSRVSaveRel(s, Int16Param(index), code);
        return std::string();
      }
    return std::string();
  }

  // The select-table workspace file: the QZV definitions of QYP01, the STDL
  // records of QYX01 and TXX02 (text form only) and of NTX12.
  Text SASRV(const ServerScope& s, const std::string& key) const {
    for (const char* mode : {"COMBUF_A1", "SEL_VALUES_A", "PSIZE_A", "COMBUF_A2", "COMBUF_D1", "SEL_VALUES_D",
                             "PSIZE_D", "COMBUF_D2", "COMBUF_P"}) {
      if (key != Key(std::string("DECLARATIONS_") + mode)) continue;
      const std::string m = mode;
      const bool text_form = m == "COMBUF_A1" || m == "SEL_VALUES_A" || m == "PSIZE_A";
      if (Env() == "QYP01") return STQYP01ASRVDeclareCombuf(s, m);
      if ((Env() == "QYX01" || Env() == "TXX02") && text_form) return STQYX01ASRVDeclareCombuf(s, m);
      if (Env() == "NTX12" && (text_form || m == "SEL_VALUES_D" || m == "COMBUF_P"))
        return STNTX12ASRVDeclareCombuf(s, m);
      return std::string();
    }
    return std::string();
  }

  // The select-table copy book; TXX02 has no converted form.
  Text SDSRV(const ServerScope& s, const std::string& key) const {
    for (const char* mode :
         {"SEL_VALUES_A", "PSIZE_A", "COMBUF_A", "SEL_VALUES_D", "PSIZE_D", "COMBUF_D", "COMBUF_P"}) {
      if (key != Key(std::string("DECLARATIONS_") + mode)) continue;
      const std::string m = mode;
      const bool converted = m == "SEL_VALUES_D" || m == "PSIZE_D" || m == "COMBUF_D";
      if (Env() == "QYP01" || Env() == "QYX01" || (Env() == "TXX02" && !converted))
        return STQYP01DSRVDeclareCombuf(s, m);
      return std::string();
    }
    return std::string();
  }

  Text SCSRV(const ServerScope& s, const std::string& key) const {
    if (Env() != "QYP01" && Env() != "QYX01") return std::string();
    if (key == Key("FROM_REQ")) return STQYP01CSRVFromReq(s);
    if (key == Key("TO_REQ")) return STQYP01CSRVToReq(s);
    return std::string();
  }

  Text SRSRV(const ServerScope& s, const std::string& key) const {
    for (const char* mode : {"SELECT", "FROM_REL", "WHERE", "ORDERBY", "SKIPINTO", "INTO", "MOVE", "BINDPARAM",
                             "BINDCOL"}) {
      if (key != Key(std::string("get_page_") + mode)) continue;
      const std::string m = mode;
      const bool binding = m == "BINDPARAM" || m == "BINDCOL";
      if (Env() == "NTX12") return m == "SKIPINTO" || m == "INTO" ? std::string() : STNTX12RSRVGetPage(s, m);
      if (Cobol() && !binding) return STQYP01RSRVGetPage(s, m);
      return std::string();
    }
    return std::string();
  }

  // One block per table of `rows` that `wanted` picks, written after one
  // another; without `emit` (an environment without emitters) the pieces
  // alone.
  struct BlockKind {
    const std::string* block;
    const char *name_word, *long_word, *stem;
    std::vector<std::string> codes;
    std::function<std::string(int row, const std::string& code)> emit;
  };
  void InsertBlocks(const ServerScope& s, const BlockKind& kind, int count,
                    const std::function<bool(int)>& wanted, const std::function<std::string(int)>& table,
                    const std::function<int(int)>& tabdef, OutputFile& out, const std::string& path,
                    std::string& error) const {
    for (int n = 1; n <= count; ++n) {
      if (!wanted(n)) continue;
      ctx_.PumpEvents();
      const std::string t = table(n);
      const std::string text =
          FillBlock(s, *kind.block, kind.name_word, kind.long_word, t, SqlNameInEnv(Env(), SqlTableName(s, tabdef(n), t)), kind.stem,
                    kind.codes,
                    kind.emit ? std::function<std::string(const std::string&)>(
                                    [&](const std::string& code) { return kind.emit(n, code); })
                              : nullptr);
      if (!out.WriteLine(text)) {
        error = "Error during write to file " + path;
        return;
      }
    }
  }

  // The child-check blocks of the new child tables.
  void InsertChkChild(const ServerScope& s, OutputFile& out, const std::string& path, std::string& error) const {
    s.Trace("EditMTABRSRVInsertChkChild, File '" + path + "'");
    const bool ntx12 = Env() == "NTX12";
    BlockKind kind{&ctx_.pieces.RSRVChkChildBlock, "_ZCHILDM_", "_ZCHILD_", "chk_childs_CT_",
                   ntx12 ? std::vector<std::string>{"B1", "1", "2"} : std::vector<std::string>{"1", "2"}, nullptr};
    if (ntx12 || Cobol())
      kind.emit = [&](int n, const std::string& code) {
        return ntx12 ? MTNTX12RSRVChkChild(s, n, code) : MTQYP01RSRVChkChild(s, n, code);
      };
    InsertBlocks(
        s, kind, d_.ChildTabIndex.Count(), [&](int n) { return d_.ChildTabIndex[n].new_flag == "Y"; },
        [&](int n) { return d_.ChildTabIndex[n].table; }, [&](int n) { return d_.ChildTabIndex[n].tabdef_link; }, out,
        path, error);
  }

  // The read blocks of the new related tables of one level.
  void InsertReadRel(const ServerScope& s, int level, OutputFile& out, const std::string& path,
                     std::string& error) const {
    s.Trace("EditMTABRSRVInsertReadRel, Level ' " + std::to_string(level) + "', File '" + path + "'");
    const bool ntx12 = Env() == "NTX12";
    BlockKind kind{&ctx_.pieces.RSRVReadRelBlock, "_ZSIDM_", "_ZSID_", "get_record_",
                   ntx12 ? std::vector<std::string>{"0", "B1", "1", "3", "B2", "2"}
                         : std::vector<std::string>{"0", "1", "2", "3"},
                   nullptr};
    if (ntx12 || Cobol())
      kind.emit = [&](int n, const std::string& code) {
        return ntx12 ? MTNTX12RSRVReadRel(s, n, code) : MTQYP01RSRVReadRel(s, n, code);
      };
    InsertBlocks(
        s, kind, d_.RelTabIndex.Count(),
        [&](int n) {
          const reader::RelTabRow& r = d_.RelTabIndex[n];
          return (r.state == "R" || r.state == "A") && reader::TrimText(r.level) == std::to_string(level);
        },
        [&](int n) { return d_.RelTabIndex[n].table; }, [&](int n) { return d_.RelTabIndex[n].tabdef_link; }, out,
        path, error);
  }

  // The save blocks of the related tables saved from now on.
  void InsertSaveRel(const ServerScope& s, OutputFile& out, const std::string& path, std::string& error) const {
    s.Trace("EditMTABWSRVInsertSaveRel, File '" + path + "'");
    const bool ntx12 = Env() == "NTX12";
    BlockKind kind{&ctx_.pieces.WSRVSaveRelBlock, "_ZSIDM_", "_ZSID_", "save_record_",
                   ntx12 ? std::vector<std::string>{"B1", "1", "2", "B2", "3", "4"}
                         : std::vector<std::string>{"1", "2", "3", "4"},
                   [&](int n, const std::string& code) {
                     return ntx12 ? MTNTX12WSRVSaveRel(s, n, code) : MTQYP01WSRVSaveRel(s, n, code);
                   }};
    InsertBlocks(
        s, kind, d_.RelTabIndex.Count(),
        [&](int n) { return d_.RelTabIndex[n].state == "S" || d_.RelTabIndex[n].state == "A"; },
        [&](int n) { return d_.RelTabIndex[n].table; }, [&](int n) { return d_.RelTabIndex[n].tabdef_link; }, out,
        path, error);
  }

 private:
  GeneratorContext& ctx_;
  const reader::DesignIndexes& d_;
};

}  // namespace

void AddServerSteps(SequenceSteps& steps, GeneratorContext& ctx, const reader::DesignIndexes& d) {
  GeneratorContext* c = &ctx;
  const reader::DesignIndexes* design = &d;
  auto values = [c, design] {
    ServerListValues v;
    v.env = c->settings.ServerEnv;
    v.prefix = design->job.ModulePrefix;
    v.project = c->settings.ProjectName;
    v.task_suffix = c->settings.TaskGroupSuffix;
    v.proc_suffix = c->settings.ProcGroupSuffix;
    v.main_table = design->job.gVsMainTable;
    v.main_long = SqlNameInEnv(v.env, design->job.gVsMainTableLong);
    return v;
  };
  steps.InitEventsTSRV = [c, values] { InitEventsTSRV(c->lists, values()); };
  steps.InitEventsASRV = [c, values] { InitEventsASRV(c->lists, values()); };
  steps.InitEventsDSRV = [c, values] { InitEventsDSRV(c->lists, values()); };
  steps.InitEventsCSRV = [c, values] { InitEventsCSRV(c->lists, values()); };
  steps.InitEventsRSRV = [c, values] { InitEventsRSRV(c->lists, values()); };
  steps.InitEventsWSRV = [c, values] { InitEventsWSRV(c->lists, values()); };
  steps.InitEventsSTSRV = [c, values] { InitEventsSTSRV(c->lists, values()); };
  steps.InitEventsSASRV = [c, values] { InitEventsSASRV(c->lists, values()); };
  steps.InitEventsSDSRV = [c, values] { InitEventsSDSRV(c->lists, values()); };
  steps.InitEventsSCSRV = [c, values] { InitEventsSCSRV(c->lists, values()); };
  steps.InitEventsSRSRV = [c, values] { InitEventsSRSRV(c->lists, values()); };
}

stab::TpClientEmitters SelectTableTpClient(GeneratorContext& ctx, const reader::DesignIndexes& d) {
  auto h = std::make_shared<Handlers>(ctx, d);
  auto row = std::make_shared<TpPageRow>();
  stab::TpClientEmitters tp;
  tp.STQYP01TBASDeclare = [h, row](const std::string& mode) { return STQYP01TBASDeclare(h->Scope(), *row, mode); };
  tp.STQYP01TBASGetPage = [h](const std::string& mode) { return STQYP01TBASGetPage(h->Scope(), mode); };
  tp.STQYP01TBASd_GetPage = [h] { return STQYP01TBASd_GetPage(h->Scope()); };
  return tp;
}

void AddServerHandlers(GeneratorContext& ctx, const reader::DesignIndexes& d) {
  auto h = std::make_shared<Handlers>(ctx, d);
  using Pick = Text (*)(const Handlers&, const ServerScope&, const std::string& key, const std::string& index);
  // The frame of every handler: error and trace emptied, the emitter of the
  // row's second marker written with one line end.
  auto handler = [h](Pick pick) {
    return [h, pick](int, const std::string& cmd, const std::string&, const std::string& p2,
                           const std::string& key, OutputFile& out, const std::string&, std::string&,
                           const std::string& path, std::string& error) {
      error.clear();
      h->Scope().trace.clear();
      if (!InsertCommand(cmd)) return;
      const ServerScope s = h->Scope();
      WriteText(out, pick(*h, s, key, p2), path, error);
    };
  };
  ctx.handlers["InsertTBAS"] = handler([](const Handlers& x, const ServerScope& s, const std::string& k,
                                                       const std::string&) { return x.TBAS(s, k); });
  ctx.handlers["InsertASRV"] = handler([](const Handlers& x, const ServerScope& s,
                                                               const std::string& k, const std::string&) {
    return x.ASRV(s, k);
  });
  ctx.handlers["InsertDSRV"] = handler([](const Handlers& x, const ServerScope& s,
                                                                   const std::string& k, const std::string&) {
    return x.DSRV(s, k);
  });
  ctx.handlers["InsertCSRV"] = handler([](const Handlers& x, const ServerScope& s, const std::string& k,
                                                        const std::string&) { return x.CSRV(s, k); });
  auto read = handler([](const Handlers& x, const ServerScope& s, const std::string& k, const std::string& i) {
    return x.RSRV(s, k, i);
  });
  ctx.handlers["InsertRSRV"] = [h, read](int form, const std::string& cmd, const std::string& p1,
                                         const std::string& p2, const std::string& key, OutputFile& out,
                                         const std::string& line, std::string& new_line, const std::string& path,
                                         std::string& error) {
    if (cmd == "NEW_CHK_CHILD" || cmd == "NEW_GETREL_LEVEL1" || cmd == "NEW_GETREL_LEVEL2") {
      error.clear();
      h->Scope().trace.clear();
      const ServerScope s = h->Scope();
      if (cmd == "NEW_CHK_CHILD")
        h->InsertChkChild(s, out, path, error);
      else
        h->InsertReadRel(s, cmd == "NEW_GETREL_LEVEL1" ? 1 : 2, out, path, error);
      return;
    }
    read(form, cmd, p1, p2, key, out, line, new_line, path, error);
  };
  ctx.handlers["InsertSASRV"] = handler([](const Handlers& x, const ServerScope& s, const std::string& k,
                                           const std::string&) { return x.SASRV(s, k); });
  ctx.handlers["InsertSDSRV"] = handler([](const Handlers& x, const ServerScope& s, const std::string& k,
                                           const std::string&) { return x.SDSRV(s, k); });
  ctx.handlers["InsertSCSRV"] = handler([](const Handlers& x, const ServerScope& s, const std::string& k,
                                           const std::string&) { return x.SCSRV(s, k); });
  ctx.handlers["InsertSRSRV"] = handler([](const Handlers& x, const ServerScope& s, const std::string& k,
                                           const std::string&) { return x.SRSRV(s, k); });
  auto write = handler([](const Handlers& x, const ServerScope& s, const std::string& k,
                                   const std::string& i) { return x.WSRV(s, k, i); });
  ctx.handlers["InsertWSRV"] = [h, write](int form, const std::string& cmd, const std::string& p1,
                                          const std::string& p2, const std::string& key, OutputFile& out,
                                          const std::string& line, std::string& new_line, const std::string& path,
                                          std::string& error) {
    if (cmd == "NEW_SAVEREL") {
      error.clear();
      h->Scope().trace.clear();
      h->InsertSaveRel(h->Scope(), out, path, error);
      return;
    }
    write(form, cmd, p1, p2, key, out, line, new_line, path, error);
  };
}

}  // namespace generator::tpserver
