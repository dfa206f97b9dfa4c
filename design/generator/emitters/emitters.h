// The emitters of a master-table client: each returns the Visual Basic text
// of one block of a generated file, the lines joined by CR LF without a line
// end after the last, and first appends its trace line to the trace. The
// insert handlers write the text (followed by a line end) before the block's
// end marker. Emitters whose text grows with an index of the design take the
// open output file: they write every 50 entries straight into it and return
// the rest; a failed write sets the error text to "Error during write to
// file " and returns an empty text.
#pragma once

#include <functional>
#include <string>

#include "design/generator/emitters/emit_support.h"
#include "design/generator/emitters/read_key_parts.h"

namespace generator::emitters {

// --- Key save and restore, record comparison and undo ----------------------

std::string EditSaveKey(const Emit& e);
std::string EditRestoreKey(const Emit& e);
std::string EditCompareRecord(const Emit& e);
std::string EditChkCurrRecord(const Emit& e, OutputFile& out, std::string& error);
// Form 0 the main form, 1 to 8 an extended form.
std::string EditUndoRecord(const Emit& e, int form);
std::string EditSaveOldRecord(const Emit& e, int form, OutputFile& out, std::string& error);

// --- Field clearing, defaults and save checks ------------------------------

std::string EditClearField(const Emit& e, OutputFile& out, std::string& error);
std::string EditSetDefval(const Emit& e, OutputFile& out, std::string& error);
// Modes "CHECK_1" and "CHECK_2".
std::string EditChkSaveOk(const Emit& e, const std::string& mode);
// The If line that tests the protected-when rule of the screen field at a
// position ("If (" condition ") Then"); the field emitters provide it.
using ProtWhenLine = std::function<std::string(int field)>;
std::string EditEnabledWhen(const Emit& e, const ProtWhenLine& prot_when);

// --- Form set-up -----------------------------------------------------------

std::string EditDeclareWindId(const Emit& e);
// Modes "INS", "UPD", "DEL".
std::string EditDeclareMTABMode(const Emit& e, const std::string& mode);
std::string EditShowCallingForm(const Emit& e);
std::string EditPrepareLOV(const Emit& e, int form);
std::string EditInsReadReltab(const Emit& e);

// --- Data passing between modules ------------------------------------------

std::string EditDataExit(const Emit& e);
// Modes "SEND", "INDX_EXT{n}", "SEND_EXT{n}", "DISABLE_EXT{n}".
std::string EditSendData(const Emit& e, const std::string& mode);
// Modes "CAP_EXT{n}", "MOVE_EXT{n}".
std::string EditCBASGetRecord(const Emit& e, const std::string& mode);

// --- Function keys and popup menus -----------------------------------------

// Mode "EXT{n}".
std::string EditFnkeyMode(const Emit& e, const std::string& mode);
// Modes "EXT{n}" and "FUNC_{n}".
std::string EditFnkeyCall(const Emit& e, const std::string& mode);
std::string EditDispPopupMenu(const Emit& e, const std::string& mode, int form);

// --- Tabs, extended-form navigation and focus ------------------------------
// The input order of a field that is no whole number of 16 bits raises the
// generator's run-time error (GenRuntimeError).

std::string EditGotoExtForm(const Emit& e, const std::string& mode);
// Modes "MAIN" and "EXT{n}".
std::string EditTabClick(const Emit& e, const std::string& mode);
std::string EditLoadNewForm(const Emit& e, int form);
// Modes "ENABLE", "SETFOCUS", "ENABLE_EXT{n}".
std::string EditKeyPos(const Emit& e, const std::string& mode);

// --- Control-module declarations -------------------------------------------

// Part "CBAS" or "BFRM" (it only reaches the trace).
std::string EditDeclareMess(const Emit& e, const std::string& part);
// Modes "CBAS" and "BFRM".
std::string EditInitTextBasic2(const Emit& e, const std::string& mode);
// Mode "EXT{n}".
std::string EditDeclareCombuf(const Emit& e, const std::string& mode);
std::string EditMTABDeclBuf(const Emit& e, OutputFile& out, std::string& error);
std::string EditCalculate(const Emit& e);

// --- Read statement conditions and parameters ------------------------------

// EditOBASGetRecordNP, EditOBASGetRecordPar and GetSQLType of the database
// module's statements (read_key_parts.h), over the scope of an Emit.
using emit::EditOBASGetRecordNP;
using emit::EditOBASGetRecordPar;
using emit::GetSQLType;

// --- Statement handles and delete checks -----------------------------------

std::string EditOBASChkChilds(const Emit& e);
// Modes "CHK_CHILD_INIT", "GET_RECORD_INIT", "SAVE_RECORD_INIT" and the
// three "..._TERM".
std::string EditCollStmtHandle(const Emit& e, const std::string& mode);
// Modes "CHECK" and "CHK_CHILD".
std::string EditChkDelOk(const Emit& e, const std::string& mode);

// --- Database-entity class properties --------------------------------------

// Modes "OLD_INFO", "DEFINE", "SET_PROP", "GET_PROP", "INIT_COLL",
// "GET_LATEST", "SET_DEFVAL", "SCAN_OUTPROP".
std::string EditMTABDBProp(const Emit& e, const std::string& mode);

}  // namespace generator::emitters
