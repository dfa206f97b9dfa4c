#include "design/generator/engine/step_sequences.h"

#include <vector>

#include "design/generator/engine/edit_engine.h"
#include "design/generator/engine/template_scan.h"
#include "platform/base/text.h"

namespace generator {

namespace {

struct StepFailed {
  std::string message;
};

class Sequence {
 public:
  Sequence(GeneratorContext& ctx, const SequenceSteps& steps) : ctx_(ctx), s_(steps) {
    const GenerationSettings& g = ctx.settings;
    vb432_ = g.TemplateVersion == "VB432";
    client_only_ = g.ProjectType == "ClientOnly";
    server_only_ = g.ProjectType == "ServerOnly";
    server_ = !platform::Trim(g.ServerEnv).empty();
    ntx12_ = g.ServerEnv == "NTX12";
    txx02_ = g.ServerEnv == "TXX02";
  }

  void MasterTable();
  void MasterTableWeb();
  void SelectTable();
  void DictionaryObject();

 private:
  void Log(const std::string& status) { ctx_.job.LogStatusLines += "\r\n" + status; }
  void Done(const std::string& status) {
    if (!status.empty()) Log(status);
    ctx_.PumpEvents();
  }
  // A step that this generator does not have ends the job: nothing of what
  // it should have made would be in the files.
  template <typename Step>
  static const Step& Registered(const Step& step, const char* name) {
    if (!step) throw StepFailed{MissingStepMessage(name)};
    return step;
  }
  void Build(const SequenceSteps::ListStep& step, const char* name, const std::string& status) {
    Registered(step, name)();
    Done(status);
  }
  void Must(const SequenceSteps::MessageStep& step, const char* name, const std::string& mode,
            const std::string& status) {
    std::string message = Registered(step, name)(mode);
    if (!message.empty()) throw StepFailed{message};
    Done(status);
  }
  // A template scanned at most once per run. A scan is repeated when a job
  // needs the working copy and the earlier scan ran without writing it
  // (unless `rescan` is kNever: then a later job in mode NEW edits from the working
  // copy that is there), and a failed scan leaves no mark, so a later job
  // tries it again.
  enum class Rescan { kForWorkingCopy, kNever };
  void ScanOnce(const char* name, const SequenceSteps::MessageStep& step, const char* step_name,
                const std::string& mode, const std::string& status, Rescan rescan = Rescan::kForWorkingCopy) {
    auto mark = ctx_.scan_marks.find(name);
    if (mark != ctx_.scan_marks.end() &&
        (rescan == Rescan::kNever || mark->second == "NEW" || mode != "NEW"))
      return;
    std::string message = Registered(step, step_name)(mode);
    if (!message.empty()) {
      ctx_.scan_marks.erase(name);
      throw StepFailed{message};
    }
    ctx_.scan_marks[name] = mode == "NEW" ? "NEW" : "OLD";
    Done(status);
  }
  std::string EditFile(const std::string& kind, const std::string& mode) {
    std::string message = Registered(s_.Edit, "Edit")(mode, kind);
    ctx_.PumpEvents();
    return message;
  }
  void MustEdit(const std::string& kind, const std::string& mode, const std::string& status) {
    std::string message = EditFile(kind, mode);
    if (!message.empty()) throw StepFailed{message};
    Log(status);
  }
  // The edit of a file that is new in a job of mode OLD gets the procedures
  // of every related and child table; the states and flags are restored
  // afterwards (not when the edit fails: the next job starts from emptied
  // indexes).
  void FramedEdit(const std::string& kind, const std::string& mode, const std::string& status) {
    bool framed = ctx_.job.JobMode == "OLD" && mode == "NEW" && ctx_.design != nullptr;
    std::vector<std::string> child_flags;
    if (framed) {
      MarkRelTabsNew();
      MarkChildTabsNew(child_flags);
    }
    MustEdit(kind, mode, status);
    if (framed) {
      RestoreRelTabStates();
      RestoreChildTabFlags(child_flags);
    }
  }
  // Every related table gets the state of one new to the module: "A" when
  // the module saves to it, else "R"; the old state is kept.
  void MarkRelTabsNew() {
    DesignAccess& d = *ctx_.design;
    for (int r = 1; r <= d.RelTabCount(); ++r) {
      d.SetRelTabSaveModeBackup(r, d.RelTabSaveMode(r));
      d.SetRelTabSaveMode(r, d.RelTabSavedFlag(r) == "Y" ? "A" : "R");
    }
  }
  void MarkChildTabsNew(std::vector<std::string>& child_flags) {
    DesignAccess& d = *ctx_.design;
    for (int r = 1; r <= d.ChildTabCount(); ++r) {
      child_flags.push_back(d.ChildTabNewFlag(r));
      d.SetChildTabNewFlag(r, "Y");
    }
  }
  void RestoreRelTabStates() {
    DesignAccess& d = *ctx_.design;
    for (int r = 1; r <= d.RelTabCount(); ++r) d.SetRelTabSaveMode(r, d.RelTabSaveModeBackup(r));
  }
  void RestoreChildTabFlags(const std::vector<std::string>& child_flags) {
    DesignAccess& d = *ctx_.design;
    for (int r = 1; r <= d.ChildTabCount() && r <= static_cast<int>(child_flags.size()); ++r)
      d.SetChildTabNewFlag(r, child_flags[static_cast<std::size_t>(r) - 1]);
  }
  // The captions of extended form n; the result is not looked at.
  void ReadPanel(int n) {
    Registered(s_.qvd_screen_panels_GetRec, "qvd_screen_panels_GetRec")(ctx_.job.CurrentModule,
                                                                        "WOLK_PC_DBOX_E" + std::to_string(n));
    if (ctx_.design == nullptr) return;
    for (const std::string& fault : {ctx_.design->ReadFault(), ctx_.design->FormTextFault()})
      if (!fault.empty()) throw StepFailed{fault};
  }
  const std::string& Mode(JobFile f) const { return ctx_.job.FileMode(f); }
  std::string ExtFlag(int n) const { return ctx_.design != nullptr ? ctx_.design->ExtFormFlag(n) : "N"; }

  GeneratorContext& ctx_;
  const SequenceSteps& s_;
  bool vb432_, client_only_, server_only_, server_, ntx12_, txx02_;
};

void Sequence::MasterTable() {
  const std::string& job_mode = ctx_.job.JobMode;
  Must(s_.GetOldInfoMTAB, "GetOldInfoMTAB", job_mode, "Log status: MTAB old info retrieved.");
  if (vb432_ && !client_only_)
    Must(s_.GetOldInfoProps, "GetOldInfoProps", Mode(JobFile::EntityClass),
         "Log status: MTAB DB entity old info retrieved.");
  Build(s_.InitEventsBFRM, "InitEventsBFRM", "Log status: MTAB main form events initialized.");
  for (int n = 1; n <= 8; ++n) {
    if (ExtFlag(n) == "N") continue;
    ReadPanel(n);
    if (vb432_) {
      Done("");
      continue;
    }
    Registered(s_.InitEventsExtFRM, "InitEventsExtFRM")(n);
    Done("Log status: MTAB extended form " + std::to_string(n) + " events initialized.");
  }
  Build(s_.InitEventsCBAS, "InitEventsCBAS", "Log status: MTAB C.BAS events initialized.");
  Build(s_.InitEventsOBAS, "InitEventsOBAS", "Log status: MTAB O.BAS events initialized.");
  if (vb432_) Build(s_.InitEventsDCLS, "InitEventsDCLS", "Log status: MTAB D.CLS events initialized.");
  Build(s_.InitEventsTBAS, "InitEventsTBAS", "Log status: MTAB TP part client events initialized.");
  if (server_) {
    Build(s_.InitEventsTSRV, "InitEventsTSRV", "Log status: MTAB TP part server events initialized.");
    Build(s_.InitEventsASRV, "InitEventsASRV", "Log status: MTAB Workspace (ASCII) part server events initialized.");
    if (!ntx12_)
      Build(s_.InitEventsDSRV, "InitEventsDSRV",
            "Log status: MTAB Workspace (converted) part server events initialized.");
    if (!ntx12_ && !txx02_)
      Build(s_.InitEventsCSRV, "InitEventsCSRV", "Log status: MTAB Conversion part server events initialized.");
    Build(s_.InitEventsRSRV, "InitEventsRSRV", "Log status: MTAB Read part server events initialized.");
    Build(s_.InitEventsWSRV, "InitEventsWSRV", "Log status: MTAB Write part server events initialized.");
  }
  Build(s_.SetDesignIndexes, "SetDesignIndexes", "Log status: MTAB internal DB indexes set.");
  Build(s_.AnalyzeOldRelTabs, "AnalyzeOldRelTabs", "Log status: MTAB old info regarding related tables analyzed.");
  Build(s_.AnalyzeOldChildTabs, "AnalyzeOldChildTabs", "Log status: MTAB old info regarding child tables analyzed.");
  Build(s_.AnalyzeOldFieldsMTAB, "AnalyzeOldFieldsMTAB", "Log status: MTAB old info regarding fields analyzed.");
  if (!vb432_ && !server_only_)
    Build(s_.AnalyzeOldExtForms, "AnalyzeOldExtForms", "Log status: MTAB old info regarding extended forms analyzed.");
  if (!server_only_)
    Build(s_.AnalyzeOldCmdButtons, "AnalyzeOldCmdButtons",
          "Log status: MTAB old info regarding command buttons analyzed.");
  if (vb432_ && !client_only_)
    Build(s_.AnalyzeOldProps, "AnalyzeOldProps", "Log status: MTAB DB entity old info regarding properties analyzed.");

  if (!server_only_)
    ScanOnce("BFRM", s_.ScanTemplateBFRM, "ScanTemplateBFRM", Mode(JobFile::Form),
             "Log status: MTAB main form template scanned.");
  std::string ext_mode;
  for (int n = 1; n <= 8; ++n)
    if (ExtFlag(n) == "I") ext_mode = "NEW";
  if (ext_mode.empty())
    for (int n = 1; n <= 8; ++n)
      if (ExtFlag(n) == "Y") ext_mode = "OLD";
  if (!server_only_ && !vb432_ && !ext_mode.empty())
    ScanOnce("ExtFRM", s_.ScanTemplateExtFRM, "ScanTemplateExtFRM", ext_mode,
             "Log status: MTAB extended form template scanned.");
  ScanOnce("CBAS", s_.ScanTemplateCBAS, "ScanTemplateCBAS", Mode(JobFile::ControlModule),
           "Log status: MTAB C.BAS template scanned.");
  if (!client_only_)
    ScanOnce("OBAS", s_.ScanTemplateOBAS, "ScanTemplateOBAS", Mode(JobFile::DatabaseModule),
             "Log status: MTAB O.BAS template scanned.");
  if (!client_only_ && vb432_)
    ScanOnce("DCLS", s_.ScanTemplateDCLS, "ScanTemplateDCLS", Mode(JobFile::EntityClass),
             "Log status: MTAB D.CLS template scanned.");
  if (server_) {
    ScanOnce("RSRV", s_.ScanTemplateRSRV, "ScanTemplateRSRV", Mode(JobFile::ReadServer),
             "Log status: MTAB Read part (server) template scanned.");
    ScanOnce("WSRV", s_.ScanTemplateWSRV, "ScanTemplateWSRV", Mode(JobFile::WriteServer),
             "Log status: MTAB Write part (server) template scanned.");
  }

  if (!server_only_) MustEdit("BFRM", Mode(JobFile::Form), "Log status: MTAB main form source code edited.");
  std::string ext_message;
  if (!vb432_ && !server_only_) {
    for (int n = 1; n <= 8; ++n) {
      std::string flag = ExtFlag(n);
      if (flag != "Y" && flag != "I") continue;
      std::string message = EditFile(std::to_string(n) + "FRM", flag == "Y" ? "OLD" : "NEW");
      // A later failure replaces an earlier one; a later success does not
      // hide it.
      if (!message.empty()) ext_message = message;
      Log("Log status: MTAB extended form " + std::to_string(n) + " source code edited (" +
          (flag == "Y" ? "old" : "new") + ").");
    }
  }
  if (!ext_message.empty()) throw StepFailed{ext_message};
  MustEdit("CBAS", Mode(JobFile::ControlModule), "Log status: MTAB C.BAS source code edited.");
  if (!client_only_) FramedEdit("OBAS", Mode(JobFile::DatabaseModule), "Log status: MTAB O.BAS source code edited.");
  if (vb432_ && !client_only_)
    MustEdit("DCLS", Mode(JobFile::EntityClass), "Log status: MTAB D.CLS source code edited.");
  if (!server_) return;
  MustEdit("TBAS", Mode(JobFile::TpClientModule), "Log status: MTAB TP part client source code edited.");
  MustEdit("TSRV", Mode(JobFile::TaskFile), "Log status: MTAB TP part server source code edited.");
  MustEdit("ASRV", Mode(JobFile::AsciiWorkspace), "Log status: MTAB Workspace (ASCII) part server source code edited.");
  if (!ntx12_)
    MustEdit("DSRV", Mode(JobFile::ConvertedWorkspace),
             "Log status: MTAB Workspace (converted) part server source code edited.");
  if (!ntx12_ && !txx02_)
    MustEdit("CSRV", Mode(JobFile::ConversionFile), "Log status: MTAB Conversion part server source code edited.");
  FramedEdit("RSRV", Mode(JobFile::ReadServer), "Log status: MTAB Read part server source code edited.");
  FramedEdit("WSRV", Mode(JobFile::WriteServer), "Log status: MTAB Write part server source code edited.");
}

void Sequence::MasterTableWeb() {
  Must(s_.GetOldInfoWEB, "GetOldInfoWEB", ctx_.job.JobMode, "Log status: MTAB old info retrieved.");
  Build(s_.InitEventsLALX, "InitEventsLALX", "Log status: MTAB form events initialized.");
  for (int n = 1; n <= 8; ++n) {
    if (ExtFlag(n) == "N") continue;
    ReadPanel(n);
    Done("");
  }
  Build(s_.InitEventsHHTM, "InitEventsHHTM", "Log status: MTAB html events initialized.");
  Build(s_.SetDesignIndexes, "SetDesignIndexes", "Log status: MTAB internal DB indexes set.");
  Build(s_.AnalyzeOldFieldsWEB, "AnalyzeOldFieldsWEB", "Log status: MTAB old info regarding fields analyzed.");
  // The layout templates are cut out by the first web job of the run alone.
  ScanOnce("LALX", s_.ScanTemplateLALX, "ScanTemplateLALX", Mode(JobFile::WebLayout),
           "Log status: MTAB form template scanned.", Rescan::kNever);
  MustEdit("LALX", Mode(JobFile::WebLayout), "Log status: MTAB form source code edited.");
  MustEdit("HHTM", Mode(JobFile::WebPage), "Log status: MTAB html source code edited.");
}

void Sequence::SelectTable() {
  const bool modal = ctx_.ModalJob();
  const std::string suffix = modal ? "(modal)." : "(non modal).";
  auto pair = [&](const char* plain, const char* find) { return std::string(modal ? find : plain); };
  // The status line of these edits comes before the check of the message.
  auto edit = [&](const std::string& kind, const std::string& mode, const std::string& status) {
    std::string message = EditFile(kind, mode);
    Log(status);
    if (!message.empty()) throw StepFailed{message};
  };
  Must(s_.GetOldInfoSTAB, "GetOldInfoSTAB", ctx_.job.JobMode, "Log status: STAB old info retrieved.");
  if (vb432_ && !client_only_)
    Must(s_.GetOldInfoProps, "GetOldInfoProps", Mode(JobFile::EntityClass),
         "Log status: STAB DB entity old info retrieved.");
  Build(s_.InitEventsSBFRM, "InitEventsSBFRM", "Log status: STAB form events initialized.");
  Build(s_.InitEventsSCBAS, "InitEventsSCBAS", "Log status: STAB C.BAS events initialized.");
  Build(s_.InitEventsSOBAS, "InitEventsSOBAS", "Log status: STAB O.BAS events initialized.");
  if (vb432_) Build(s_.InitEventsSDCLS, "InitEventsSDCLS", "Log status: STAB D.CLS events initialized.");
  Build(s_.InitEventsSTBAS, "InitEventsSTBAS", "Log status: STAB TP part client events initialized.");
  if (server_) {
    Build(s_.InitEventsSTSRV, "InitEventsSTSRV", "Log status: STAB TP part server events initialized.");
    Build(s_.InitEventsSASRV, "InitEventsSASRV", "Log status: STAB Workspace (ASCII) part server events initialized.");
    if (!ntx12_)
      Build(s_.InitEventsSDSRV, "InitEventsSDSRV",
            "Log status: STAB Workspace (converted) part server events initialized.");
    if (!ntx12_ && !txx02_)
      Build(s_.InitEventsSCSRV, "InitEventsSCSRV", "Log status: STAB Conversion part server events initialized.");
    Build(s_.InitEventsSRSRV, "InitEventsSRSRV", "Log status: STAB Read part server events initialized.");
  }
  Build(s_.SetDesignIndexes, "SetDesignIndexes", "Log status: STAB internal DB indexes set.");
  Build(s_.AnalyzeOldFieldsSTAB, "AnalyzeOldFieldsSTAB", "Log status: STAB old info regarding fields analyzed.");
  if (vb432_ && !client_only_)
    Build(s_.AnalyzeOldPropsSTAB, "AnalyzeOldPropsSTAB",
          "Log status: STAB DB entity old info regarding properties analyzed.");
  // The select-table templates depend on the module's modal flag: scanned
  // in every job.
  if (!server_only_)
    Must(s_.ScanTemplateSBFRM, "ScanTemplateSBFRM", Mode(JobFile::Form), "Log status: STAB form template scanned.");
  if (vb432_ && !client_only_)
    Must(s_.ScanTemplateSDCLS, "ScanTemplateSDCLS", Mode(JobFile::EntityClass),
         "Log status: STAB D.CLS template scanned.");
  if (!server_only_)
    edit(pair("SBFRM", "FBFRM"), Mode(JobFile::Form), "Log status: STAB form source code edited " + suffix);
  edit(pair("SCBAS", "FCBAS"), Mode(JobFile::ControlModule), "Log status: STAB C.BAS source code edited " + suffix);
  if (!client_only_)
    edit(pair("SOBAS", "FOBAS"), Mode(JobFile::DatabaseModule), "Log status: STAB O.BAS source code edited " + suffix);
  if (vb432_ && !client_only_)
    edit(pair("SDCLS", "FDCLS"), Mode(JobFile::EntityClass), "Log status: STAB D.CLS source code edited " + suffix);
  if (!server_) return;
  edit(pair("STBAS", "FTBAS"), Mode(JobFile::TpClientModule),
       "Log status: STAB TP part client source code edited " + suffix);
  MustEdit("STSRV", Mode(JobFile::TaskFile), "Log status: STAB TP part server source code edited.");
  MustEdit("SASRV", Mode(JobFile::AsciiWorkspace),
           "Log status: STAB Workspace (ASCII) part server source code edited.");
  if (!ntx12_)
    MustEdit("SDSRV", Mode(JobFile::ConvertedWorkspace),
             "Log status: STAB Workspace (converted) part server source code edited.");
  if (!ntx12_ && !txx02_)
    MustEdit("SCSRV", Mode(JobFile::ConversionFile), "Log status: STAB Conversion part server source code edited.");
  MustEdit("SRSRV", Mode(JobFile::ReadServer), "Log status: STAB Read part server source code edited.");
}

void Sequence::DictionaryObject() {
  const std::string& mode = ctx_.job.JobMode;
  Must(s_.GetOldInfoDictObj, "GetOldInfoDictObj", mode, "Log status: DictionaryField Object old info retrieved.");
  Build(s_.InitEventsDictObj, "InitEventsDictObj", "Log status: DictionaryField Object .CLS events initialized.");
  Build(s_.LinkDelTestIndex, "LinkDelTestIndex", "Log status: DictionaryField Object internal DB indexes set.");
  Build(s_.AnalyzeOldTables, "AnalyzeOldTables",
        "Log status: DictionaryField Object old info regarding tables analyzed.");
  Must(s_.ScanTemplateDictObj, "ScanTemplateDictObj", mode,
       "Log status: DictionaryField Object DICT_FLD.CLS template scanned.");
  MustEdit("DictObj", mode, "Log status: DictionaryField Object .CLS source code edited.");
}

}  // namespace

std::string MissingStepMessage(const std::string& step) {
  return "The generation step " + step + " is not part of this generator.";
}

SequenceSteps EngineSteps(GeneratorContext& ctx) {
  SequenceSteps s;
  GeneratorContext* c = &ctx;
  auto bind = [c](std::string (*scan)(GeneratorContext&, const std::string&)) {
    return [c, scan](const std::string& mode) { return scan(*c, mode); };
  };
  s.ScanTemplateBFRM = bind(&ScanTemplateBFRM);
  s.ScanTemplateExtFRM = bind(&ScanTemplateExtFRM);
  s.ScanTemplateCBAS = bind(&ScanTemplateCBAS);
  s.ScanTemplateOBAS = bind(&ScanTemplateOBAS);
  s.ScanTemplateDCLS = bind(&ScanTemplateDCLS);
  s.ScanTemplateSBFRM = bind(&ScanTemplateSBFRM);
  s.ScanTemplateSDCLS = bind(&ScanTemplateSDCLS);
  s.ScanTemplateRSRV = bind(&ScanTemplateRSRV);
  s.ScanTemplateWSRV = bind(&ScanTemplateWSRV);
  s.Edit = [c](const std::string& mode, const std::string& kind) { return ApplyEditEventsForKind(*c, mode, kind); };
  return s;
}

std::string RunStepSequence(GeneratorContext& ctx, const SequenceSteps& steps, const std::string& dispatch_kind) {
  Sequence sequence(ctx, steps);
  try {
    if (dispatch_kind == "M_TAB")
      sequence.MasterTable();
    else if (dispatch_kind == "M_TABWEB")
      sequence.MasterTableWeb();
    else if (dispatch_kind == "S_TAB")
      sequence.SelectTable();
    else if (dispatch_kind == "DICTIONARY_OBJECT")
      sequence.DictionaryObject();
  } catch (const StepFailed& f) {
    return f.message;
  }
  return {};
}

std::string RunSequenceForJob(GeneratorContext& ctx, const SequenceSteps& steps, std::string_view dispatch_kind,
                              const GenerationSettings& settings, JobContext& job) {
  ctx.settings = settings;
  ctx.job = job;
  ctx.pump_events = job.pump_events;
  std::string message = RunStepSequence(ctx, steps, std::string(dispatch_kind));
  // The job's user interface may be gone once the job is done.
  ctx.pump_events = nullptr;
  job.LogStatusLines = ctx.job.LogStatusLines;
  return message;
}

}  // namespace generator
