// Readers of the module definition and of the common message texts.
#include "design/common/text_services.h"
#include "design/generator/reader/reader_db.h"
#include "design/generator/reader/readers.h"

namespace generator::reader {

namespace {

// Key names of the common texts, by message number 1..92.
constexpr std::array<std::string_view, 92> kCommonTextKeys{
    "MessExitAppl",        "MessClipWarning",     "MessHelpAbout",        "ShortDate1Mess",     "ShortDate2Mess",
    "1000Sep1Mess",        "1000Sep2Mess",        "1000Sep3Mess",         "DecSepMess",         "TextIsError",
    "TextIsSource",        "EventText",           "LoginUserMess",        "LoginNodeMess",      "LoginDsrcMess",
    "DefSigninTitle",      "NohelpMess",          "HelpTitle",            "TextUpdateMode",     "TextInsertMode",
    "TextShowMode",        "TextSelStatus",       "TextListStatus",       "TextRowTitle",       "TextListHelp1",
    "TextListHelp2",       "TextListHelp3",       "TextListHelp4",        "TextListHelp5",      "TextListModalHelp5",
    "TextListHelp6",       "TextListHelp7",       "TextListHelpTitle",    "TextCBAttr",         "TextCBClose",
    "TextCBDelete",        "TextCBFirst",         "TextCBSearch",         "TextCBHelp",         "TextCBLast",
    "TextCBInsert",        "TextCBNext",          "TextCBOk",             "TextCBPrev",         "TextCBSave",
    "TextCBUndo",          "InvNumericData",      "InvNegativeData",      "InvDateData",        "ProcedureText",
    "DBGetMatchFailed",    "DBGetFirstFailed",    "DBGetPrevFailed",      "DBGetNextFailed",    "DBGetLastFailed",
    "DBGetRelatedFailed",  "DBDeleteRecFailed",   "DBUpdateRecFailed",    "DBChkChildFailed",   "DBInsertRecFailed",
    "DBGetFirstPageFailed", "DBGetNextPageFailed", "InvalidProperty",     "InvalidItem",        "SrvConnSet",
    "SrvConnNotSet",       "SrvConnFailed",       "SrvDiscFailed",        "DBMwareSet",         "DBMwareNotSet",
    "InvalidRowIndx",      "InvalidColName",      "InvalidTblName",       "InvalidInternalDate", "InvalidInternalNum",
    "DescribeErrorFailed", "EnvHandle",           "DrvHandle",            "StmtHandle",         "InvEnvHandle",
    "InvDrvHandle",        "InvStmtHandle",       "DBGetLatestFailed",    "TextUpdListStatus",  "TextListUpdateHelp5",
    "DiplayOnlyCell",      "GridUpdateFailure",   "GridInsertFailure",    "GridStayInInsert",   "GridPkeyFieldEdit",
    "GridLeaveInsert",     "GridLeaveUpdate",
};

std::string UnderscoresToX(const std::string& s) { return design::WOLK_ReplaceSymbol(Upper(s), "_", "x"); }

}  // namespace

std::string_view CommonTextKey(int number) {
  return number >= 1 && number <= 92 ? kCommonTextKeys[static_cast<size_t>(number - 1)] : std::string_view();
}

int qvd_screen_general_GetRec(DesignIndexes& d, const std::string& module) {
  design::StatementDescriptor& s = ReaderStmt(stmt::kGeneral);
  design::ODBC_stmtSetMaxRows(s, 1);
  design::ResultArray r;
  int rc = RunReaderQuery(stmt::kGeneral, "SELECT * FROM qvd_screen_general WHERE module_name = ?",
                          {CharParam(module, 15)}, r);
  if (IsDbFailure(rc)) return FailStatement(stmt::kGeneral, stmt::kGeneralWork);
  if (rc == 100 || !HasRows(r)) return NothingFound();

  ModuleDefRow row = FirstRow(r, moddef::kNames);
  for (int c : {moddef::MODULE_NAME, moddef::TABLE_NAME, moddef::PC_SHORTNAME}) row[c] = Lower(row[c]);
  d.ModuleDefIndex.Append(row);
  if (Upper(row[moddef::MODULE_NAME]) == Upper(d.job.CurrentModule)) {
    d.job.ModulePrefix = Lower(row[moddef::PC_SHORTNAME]);
    d.job.gVsShortNameX = UnderscoresToX(row[moddef::PC_SHORTNAME]);
    d.job.gVsPrintFormX = UnderscoresToX(row[moddef::PRINT_FORM]);
    d.job.gVsModuleName = Lower(row[moddef::MODULE_NAME]);
    d.job.gVsMainTable = Lower(row[moddef::TABLE_NAME]);
  }
  return CommitRead(stmt::kGeneralWork);
}

int qvd_lang_mess_GetRec(DesignIndexes& d) {
  static constexpr std::array<std::string_view, 3> kBlocks{"CMES1", "CMES2", "CMES3"};
  static constexpr std::array<std::string_view, 2> kRead{"MESS_NR", "MESSAGE_TEXT"};
  std::array<std::vector<std::array<std::string, 2>>, 3> blocks;
  for (int b = 0; b < 3; ++b) {
    const int n = stmt::kLangMess1 + b;
    design::ResultArray r;
    int rc = RunReaderQuery(n,
                            "SELECT * FROM qvd_lang_message WHERE build_block = ? AND user_language = ? "
                            "ORDER BY build_block ASC, mess_nr ASC, user_language ASC",
                            {CharParam(kBlocks[static_cast<size_t>(b)], 5), CharParam(d.settings.UserLanguage, 3)}, r);
    if (IsDbFailure(rc)) return FailStatement(n, stmt::kLangMessWork);
    if (rc == 100 || !HasRows(r)) return NothingFound();
    blocks[static_cast<size_t>(b)] = AllRows(r, kRead);
  }
  // The three parts of one message stand at the same place in each block.
  if (blocks[0].size() == blocks[1].size() && blocks[1].size() == blocks[2].size()) {
    for (size_t j = 0; j < blocks[0].size(); ++j) {
      const std::string& nr = blocks[0][j][0];
      if (blocks[1][j][0] != nr || blocks[2][j][0] != nr) continue;
      d.CommonTextList.Append(
          {std::string(CommonTextKey(TextToInt(nr))), blocks[0][j][1] + blocks[1][j][1] + blocks[2][j][1]});
    }
  }
  return CommitRead(stmt::kLangMessWork);
}

}  // namespace generator::reader
