// The one object through which the code library client acts on a KRL
// library: connecting (Set Library), disconnecting, every library command,
// the listings of the view windows, and the file transfers of fetch,
// reserve, replace and create.
#pragma once

#include <string>

#include "tools/codelib/protocol/connection.h"

namespace codelib {

// Confirmation bits of the application's mask.
enum ConfirmBit : unsigned {
  kConfirmFetch = 1u << 0,
  kConfirmReserve = 1u << 1,
  kConfirmReplace = 1u << 2,
  kConfirmUnreserve = 1u << 3,
  kConfirmCreate = 1u << 4,
  kConfirmInsert = 1u << 5,
  kConfirmRemove = 1u << 6,
  kConfirmDelete = 1u << 7,
  kConfirmSetLibrary = 1u << 8,
};

// Whether an element name the server returned is one the user's element
// expression asked for: the expression is one pattern or several joined by
// commas; "*" stands for any run of characters and "%" or "?" for one, and
// neither stands for the dot a name may begin with. Letter case does not
// count.
bool ElementMatches(const std::string& expression, const std::string& name);

class CLibrarySession : public CConnection {
 public:
  explicit CLibrarySession(ClientHost* app, ConnectionOptions options = {});
  ~CLibrarySession() override;

  // Connection state.
  int SetLibrary(const char* node, const char* user, const char* password, const char* library, int transport);
  void Disconnect();
  int IsConnected() const { return connected_; }
  void SetOwner(void* window) { owner_ = window; }
  const char* GetNode() const { return node_ ? node_->c_str() : nullptr; }
  const char* GetUser() const { return user_ ? user_->c_str() : nullptr; }
  const char* GetLibrary() const { return library_ ? library_->c_str() : nullptr; }
  int GetTransport() const { return transport_; }
  void SetNode(const char* text);
  void SetUser(const char* text);
  void SetPassword(const char* text);
  void SetLibraryName(const char* text);
  std::string GetWindowTitle() const;

  // Commands.
  int Fetch(std::string element, std::string generation, const std::string& comment, std::string renameTo);
  int Reserve(std::string element, std::string generation, const std::string& comment, std::string renameTo,
              int noLocalCopy);
  int Replace(const std::string& element, std::string generation, const std::string& comment, int reservationId,
              std::string replaceWith, int keepReserved);
  int CreateElement(std::string fileList, const std::string& comment, int binary);
  int Unreserve(std::string element, std::string generation, const std::string& comment, int reservationId);
  int CreateGroup(const std::string& group, const std::string& comment);
  int CreateClass(const std::string& cls, const std::string& comment);
  int InsertElement(const std::string& element, const std::string& group, const std::string& comment);
  int InsertGroup(const std::string& group, const std::string& intoGroup, const std::string& comment);
  int InsertGeneration(const std::string& element, const std::string& generation, const std::string& cls,
                       const std::string& comment, int force);
  int RemoveElement(const std::string& element, const std::string& group, const std::string& comment);
  int RemoveGroup(const std::string& group, const std::string& fromGroup, const std::string& comment);
  int RemoveGeneration(const std::string& element, const std::string& cls, const std::string& comment);
  int DeleteElement(const std::string& element, const std::string& comment);
  int DeleteGeneration(const std::string& element, const std::string& generation, const std::string& first,
                       const std::string& last, const std::string& comment);
  int DeleteGroup(const std::string& group, const std::string& comment);
  int DeleteClass(const std::string& cls, const std::string& comment);

  // Listings.
  int ViewElement(const std::string& element, CItemList* records, CItemList* request);
  int ViewGeneration(const std::string& element, const std::string& generation, CItemList* records,
                     CItemList* request);
  int ListGenerations(const std::string& element, CItemList* records, CItemList* request);
  int ViewGroup(const std::string& group, int contents, CItemList* records, CItemList* request);
  int ViewClass(const std::string& cls, CItemList* records, CItemList* request);
  int ViewReservations(const std::string& element, int reservationId, CItemList* records, CItemList* request);
  int ViewHistory(const std::string& object, const std::string& since, const std::string& before,
                  const std::string& user, CItemList* records, CItemList* request);
  int RequestListing(int code, CItemList* request, CItemList* records);

  // File transfer.
  int ResolveElements(const std::string& element, const std::string& generation, CItemList* records);
  int GetFile(int code, CItemList* records, const std::string& comment, const char* renameTo, int noLocalCopy);
  int SendFile(int code, CItemList* records, const std::string& comment, const char* localFile, int keepReserved,
               int reservationId, int wildcard);
  int sendbinfile(const std::string& path);
  int sendtextfile(const std::string& path);
  int GetFilesList(const std::string& patterns, int binary, CItemList* records);
  static int FitsPcFileSystem(const std::string& name);
  static std::string MakeShortName(const std::string& name);

 private:
  // The frame shared by the simple commands.
  int RunCommand(unsigned confirmBit, const char* question, int code, const std::vector<ItemSpec>& items);
  bool Confirm(unsigned bit, const char* question);
  // The start and end of a command: busy, confirmation, link test; busy
  // cleared and the error box on failure.
  int Begin(unsigned confirmBit, const char* question);
  int Finish(int ok);
  int BrokenLink();
  void ErrorBox();
  int Listing(int code, CItemList* request, CItemList* records, bool built);
  int SendBlock(int count);
  void DisconnectTelling(bool tellEvenIfBusy);
};

}  // namespace codelib
