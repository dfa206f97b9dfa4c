#include "tools/codelib/protocol/session.h"

#include <cstdio>

#include "platform/base/text.h"

namespace codelib {

namespace {

constexpr const char* kErrorText = "An error occured. Please check the KRL Messages window.";

std::optional<std::string> Copy(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

}  // namespace

CLibrarySession::CLibrarySession(ClientHost* app, ConnectionOptions options) : CConnection(app, options) {}

CLibrarySession::~CLibrarySession() {
  if (connected_) Disconnect();
}

void CLibrarySession::SetNode(const char* text) { node_ = Copy(text); }
void CLibrarySession::SetUser(const char* text) { user_ = Copy(text); }
void CLibrarySession::SetLibraryName(const char* text) { library_ = Copy(text); }
void CLibrarySession::SetPassword(const char* text) {
  if (password_) password_->Clear();
  password_.reset();
  if (text != nullptr) password_.emplace(text);
}

std::string CLibrarySession::GetWindowTitle() const {
  char title[600];
  if (!connected_) {
    std::snprintf(title, sizeof title, "KRL Client %s - (not connected)", "32");
  } else if (transport_ == kTransportTcpip) {
    std::snprintf(title, sizeof title, "KRL Client %s - \\\\%s\\%s", "32", GetNode() ? GetNode() : "",
                  GetLibrary() ? GetLibrary() : "");
  } else {
    std::snprintf(title, sizeof title, "KRL Client %s - %s::%s", "32", GetNode() ? GetNode() : "",
                  GetLibrary() ? GetLibrary() : "");
  }
  return title;
}

bool CLibrarySession::Confirm(unsigned bit, const char* question) {
  if ((app_->Confirmations() & bit) == 0) return true;
  return app_->MessageBox(question, "Confirm Action", kMbYesNo | kMbIconQuestion) == kIdYes;
}

int CLibrarySession::BrokenLink() {
  app_->MessageBox("Link to KRL is broken. Please connect again.", "KRL Client Communication Problem",
                   kMbOk | kMbIconStop | kMbSystemModal);
  return 0;
}

void CLibrarySession::ErrorBox() { app_->MessageBox(kErrorText, "KRL Error", kMbOk | kMbIconExclamation); }

int CLibrarySession::Begin(unsigned confirmBit, const char* question) {
  if (app_->IsBusy()) return 0;
  if (!Confirm(confirmBit, question)) return 0;
  if (TestConn() == -1) return BrokenLink();
  app_->SetBusy(true);
  return 1;
}

int CLibrarySession::Finish(int ok) {
  app_->SetBusy(false);
  if (ok) return 1;
  ErrorBox();
  return 0;
}

int CLibrarySession::RunCommand(unsigned confirmBit, const char* question, int code,
                                const std::vector<ItemSpec>& items) {
  if (!Begin(confirmBit, question)) return 0;
  CItemList request(kListItems);
  CItemList replies(0);
  int ok = BuildRequest(&request, items);
  if (ok) ok = Transact(code, &request, &replies, 3);
  request.Clear();
  replies.Clear();
  return Finish(ok);
}

// ---- connection state -----------------------------------------------------

int CLibrarySession::SetLibrary(const char* node, const char* user, const char* password, const char* library,
                                int transport) {
  if (app_->IsBusy()) return 0;
  if (!Confirm(kConfirmSetLibrary, "Are you sure you want to set the library?")) return 0;
  if (connected_) app_->SetConnected(false);
  app_->SetBusy(true);
  app_->CloseAllViewWindows();
  if (connected_) {
    Message(std::string("%KRL-I-DISCONN, Disconnecting from KRL Library ") + (GetLibrary() ? GetLibrary() : ""));
    // The old server is told even though this command holds the busy flag.
    DisconnectTelling(true);
  }
  transport_ = transport;
  SetNode(node);
  SetUser(user);
  SetPassword(password);
  SetLibraryName(library);
  if (!StartConn()) {
    app_->SetBusy(false);
    return 0;
  }
  CItemList request(kListItems);
  CItemList replies(0);
  std::string lib = library != nullptr ? library : "";
  if (!BuildRequest(&request, {TextItem(kTagLibrary, lib)})) {
    CloseConn();
    app_->SetBusy(false);
    return 0;
  }
  int closing = -1;
  int result = Transact(11, &request, &replies, 3, &closing);
  if (!result || closing == 1) {
    app_->SetBusy(false);
    app_->MessageBox(
        "Error setting the KRL Library. Please examine the KRL Messages window for a complete description of the "
        "error.",
        "Set Library", kMbOk | kMbIconExclamation);
    CloseConn();
    result = 0;
  }
  app_->SetBusy(false);
  if (result) app_->SetConnected(true);
  return result;
}

void CLibrarySession::Disconnect() { DisconnectTelling(false); }

void CLibrarySession::DisconnectTelling(bool tellEvenIfBusy) {
  if (!connected_) return;
  if (tellEvenIfBusy || !app_->IsBusy()) {
    CItemList request(kListItems);
    BuildRequest(&request, {});
    Transact(4, &request, nullptr, 0);
  }
  CloseConn();
}

// ---- simple commands ------------------------------------------------------

int CLibrarySession::Unreserve(std::string element, std::string generation, const std::string& comment,
                               int reservationId) {
  element = platform::ToUpperAscii(element);
  generation = platform::ToUpperAscii(generation);
  std::vector<ItemSpec> items{TextItem(kTagElement, element)};
  if (!generation.empty()) items.push_back(TextItem(kTagGeneration, generation));
  items.push_back(TextItem(kTagComment, comment));
  items.push_back(NumberItem(kTagReservationId, static_cast<std::uint32_t>(reservationId)));
  return RunCommand(kConfirmUnreserve, "Are you sure you want to unreserve?", 18, items);
}

int CLibrarySession::CreateGroup(const std::string& group, const std::string& comment) {
  return RunCommand(kConfirmCreate, "Are you sure you want to create the group(s)?", 27,
                    {TextItem(kTagGroup, group), TextItem(kTagComment, comment)});
}

int CLibrarySession::CreateClass(const std::string& cls, const std::string& comment) {
  return RunCommand(kConfirmCreate, "Are you sure you want to create the class(es)?", 26,
                    {TextItem(kTagClass, cls), TextItem(kTagComment, comment)});
}

int CLibrarySession::InsertElement(const std::string& element, const std::string& group, const std::string& comment) {
  return RunCommand(kConfirmInsert, "Are you sure you want to insert the element(s)?", 23,
                    {TextItem(kTagElement, element), TextItem(kTagGroup, group), TextItem(kTagComment, comment)});
}

int CLibrarySession::InsertGroup(const std::string& group, const std::string& intoGroup, const std::string& comment) {
  return RunCommand(kConfirmInsert, "Are you sure you want to insert the group(s)?", 46,
                    {TextItem(kTagSubGroup, group), TextItem(kTagGroup, intoGroup), TextItem(kTagComment, comment)});
}

int CLibrarySession::InsertGeneration(const std::string& element, const std::string& generation,
                                      const std::string& cls, const std::string& comment, int force) {
  return RunCommand(kConfirmInsert, "Are you sure you want to insert the generation(s)?", 22,
                    {TextItem(kTagElement, element), TextItem(kTagGeneration, generation), TextItem(kTagClass, cls),
                     TextItem(kTagComment, comment), NumberItem(kTagForce, static_cast<std::uint32_t>(force))});
}

int CLibrarySession::RemoveElement(const std::string& element, const std::string& group, const std::string& comment) {
  return RunCommand(kConfirmRemove, "Are you sure you want to remove the element(s)?", 25,
                    {TextItem(kTagElement, element), TextItem(kTagGroup, group), TextItem(kTagComment, comment)});
}

int CLibrarySession::RemoveGroup(const std::string& group, const std::string& fromGroup, const std::string& comment) {
  return RunCommand(kConfirmRemove, "Are you sure you want to remove the group(s)?", 47,
                    {TextItem(kTagSubGroup, group), TextItem(kTagGroup, fromGroup), TextItem(kTagComment, comment)});
}

int CLibrarySession::RemoveGeneration(const std::string& element, const std::string& cls, const std::string& comment) {
  return RunCommand(kConfirmRemove, "Are you sure you want to remove the generation(s)?", 24,
                    {TextItem(kTagElement, element), TextItem(kTagClass, cls), TextItem(kTagComment, comment)});
}

int CLibrarySession::DeleteElement(const std::string& element, const std::string& comment) {
  return RunCommand(kConfirmDelete, "Are you sure you want to delete the element(s)?", 45,
                    {TextItem(kTagElement, element), TextItem(kTagComment, comment)});
}

int CLibrarySession::DeleteGeneration(const std::string& element, const std::string& generation,
                                      const std::string& first, const std::string& last, const std::string& comment) {
  return RunCommand(kConfirmDelete, "Are you sure you want to delete the generation(s)?", 48,
                    {TextItem(kTagElement, element), TextItem(kTagGeneration, generation),
                     TextItem(kTagFirstGeneration, first), TextItem(kTagLastGeneration, last),
                     TextItem(kTagComment, comment)});
}

int CLibrarySession::DeleteGroup(const std::string& group, const std::string& comment) {
  return RunCommand(kConfirmDelete, "Are you sure you want to delete the group(s)?", 29,
                    {TextItem(kTagGroup, group), TextItem(kTagComment, comment)});
}

int CLibrarySession::DeleteClass(const std::string& cls, const std::string& comment) {
  return RunCommand(kConfirmDelete, "Are you sure you want to delete the class(es)?", 28,
                    {TextItem(kTagClass, cls), TextItem(kTagComment, comment)});
}

// ---- listings -------------------------------------------------------------

int CLibrarySession::Listing(int code, CItemList* request, CItemList* records, bool built) {
  if (!built) {
    ErrorBox();
    return 0;
  }
  app_->SetBusy(true);
  int ok = Transact(code, request, records, 3);
  app_->SetBusy(false);
  if (!ok) ErrorBox();
  return ok;
}

int CLibrarySession::ViewElement(const std::string& element, CItemList* records, CItemList* request) {
  if (app_->IsBusy()) return 0;
  return Listing(12, request, records, BuildRequest(request, {TextItem(kTagElement, element)}));
}

int CLibrarySession::ViewGeneration(const std::string& element, const std::string& generation, CItemList* records,
                                    CItemList* request) {
  if (app_->IsBusy()) return 0;
  return Listing(44, request, records,
                 BuildRequest(request, {TextItem(kTagElement, element), TextItem(kTagGeneration, generation)}));
}

int CLibrarySession::ListGenerations(const std::string& element, CItemList* records, CItemList* request) {
  if (app_->IsBusy()) return 0;
  return Listing(49, request, records, BuildRequest(request, {TextItem(kTagElement, element)}));
}

int CLibrarySession::ViewGroup(const std::string& group, int contents, CItemList* records, CItemList* request) {
  if (app_->IsBusy()) return 0;
  return Listing(20, request, records,
                 BuildRequest(request, {TextItem(kTagGroup, group),
                                        NumberItem(kTagContents, static_cast<std::uint32_t>(contents))}));
}

int CLibrarySession::ViewClass(const std::string& cls, CItemList* records, CItemList* request) {
  if (app_->IsBusy()) return 0;
  return Listing(19, request, records, BuildRequest(request, {TextItem(kTagClass, cls)}));
}

int CLibrarySession::ViewReservations(const std::string& element, int reservationId, CItemList* records,
                                      CItemList* request) {
  if (app_->IsBusy()) return 0;
  std::vector<ItemSpec> items{TextItem(kTagElement, element)};
  if (reservationId != 0) items.push_back(NumberItem(kTagReservationId, static_cast<std::uint32_t>(reservationId)));
  return Listing(30, request, records, BuildRequest(request, items));
}

int CLibrarySession::ViewHistory(const std::string& object, const std::string& since, const std::string& before,
                                 const std::string& user, CItemList* records, CItemList* request) {
  if (app_->IsBusy()) return 0;
  return Listing(16, request, records,
                 BuildRequest(request, {TextItem(kTagElement, object), TextItem(kTagSince, since),
                                        TextItem(kTagBefore, before), TextItem(kTagUser, user)}));
}

int CLibrarySession::RequestListing(int code, CItemList* request, CItemList* records) {
  return Listing(code, request, records, request != nullptr);
}

// ---- fetch, reserve, replace, create ---------------------------------------

int CLibrarySession::Fetch(std::string element, std::string generation, const std::string& comment,
                           std::string renameTo) {
  if (!Begin(kConfirmFetch, "Are you sure you want to fetch?")) return 0;
  element = platform::ToUpperAscii(element);
  generation = platform::ToUpperAscii(generation);
  renameTo = platform::ToUpperAscii(renameTo);
  CItemList records(0);
  int resolved = ResolveElements(element, generation, &records);
  int outcome = 1;
  if (records.count() == 0) {
    Message("%KRL-E-NOFETCH, 0 elements fetched");
  } else {
    outcome = GetFile(13, &records, comment, renameTo.empty() ? nullptr : renameTo.c_str(), 0);
    if (!resolved) Message("%KRL-E-NOFETCH, Some elements not fetched");
  }
  return Finish(outcome && resolved);
}

int CLibrarySession::Reserve(std::string element, std::string generation, const std::string& comment,
                             std::string renameTo, int noLocalCopy) {
  if (!Begin(kConfirmReserve, "Are you sure you want to reserve?")) return 0;
  element = platform::ToUpperAscii(element);
  generation = platform::ToUpperAscii(generation);
  renameTo = platform::ToUpperAscii(renameTo);
  CItemList records(0);
  int resolved = ResolveElements(element, generation, &records);
  records.First();
  while (records.Current() != nullptr) {
    auto* r = static_cast<ResultRecord*>(records.Current());
    if (r->reserved != 0) {
      char question[1024];
      std::snprintf(question, sizeof question, "Element %s currently reserved by:\n%s (%s)\nProceed?", r->name.c_str(),
                    r->user.c_str(), r->generation.c_str());
      if (app_->MessageBox(question, "Confirm Action", kMbYesNo | kMbIconQuestion) != kIdYes) {
        ResultRecord* next = r->Next();
        records.RemoveCurrent();
        // Go on with the record after the one dropped.
        records.First();
        while (records.Current() != nullptr && records.Current() != next) records.Next();
        continue;
      }
    }
    records.Next();
  }
  int outcome = 1;
  if (records.count() == 0) {
    Message("%KRL-E-NORESERVATION, 0 elements reserved");
  } else {
    outcome = GetFile(14, &records, comment, renameTo.empty() ? nullptr : renameTo.c_str(), noLocalCopy);
    if (!resolved) Message("%KRL-E-NORESERVATION, Some elements not reserved");
  }
  return Finish(outcome && resolved);
}

int CLibrarySession::Replace(const std::string& element, std::string generation, const std::string& comment,
                             int reservationId, std::string replaceWith, int keepReserved) {
  if (!Begin(kConfirmReplace, "Are you sure you want to replace?")) return 0;
  generation = platform::ToUpperAscii(generation);
  replaceWith = platform::ToUpperAscii(replaceWith);
  CItemList records(0);
  int resolved = ResolveElements(element, generation, &records);
  int outcome = 1;
  if (records.count() == 0) {
    Message("%KRL-E-NOREPLACE, 0 elements replaced");
  } else {
    outcome = SendFile(15, &records, comment, replaceWith.empty() ? nullptr : replaceWith.c_str(), keepReserved,
                       reservationId, element.find('*') != std::string::npos ? 1 : 0);
    if (!resolved) Message("%KRL-E-NOREPLACE, Some elements not replaced");
  }
  return Finish(outcome && resolved);
}

int CLibrarySession::CreateElement(std::string fileList, const std::string& comment, int binary) {
  if (!Begin(kConfirmCreate, "Are you sure you want to create the element(s)?")) return 0;
  fileList = platform::ToUpperAscii(fileList);
  CItemList records(0);
  // The files found are created even when some pattern found nothing; the
  // command then still fails.
  int ok = GetFilesList(fileList, binary, &records);
  if (records.count() > 0 && !SendFile(17, &records, comment, nullptr, 0, 0, 1)) ok = 0;
  return Finish(ok);
}

}  // namespace codelib
