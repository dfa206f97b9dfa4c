// The information classes of the transaction manager, read by SHOW
// TRANSACTION: "ftx" the frontend's transactions, "rtx" the router's with
// their backends, "btx" the backend's with their key-range transactions and
// the servers working for them.
#include <cstring>
#include <string>
#include <vector>

#include "router/lib/api/api_info.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/txn/crm.h"
#include "router/lib/txn/crm_engine.h"

namespace {

using api_info::Field;
using api_info::Visit;

template <typename T, typename F>
Field Make(const char* name, F f) {
  return Field{name, [f](const void* rec) -> std::string { return f(static_cast<const T*>(rec)); }};
}

std::string FacName(const ncf_fdb_t* f) {
  return f ? std::string(f->fdb_f_name, strnlen(f->fdb_f_name, sizeof f->fdb_f_name)) : "";
}
std::string NodeName(const ncf_ndb_t* n) { return n ? n->ndb_name : ""; }
std::string User(const crm_tx_dx_t& d) { return std::string(d.fe_user, strnlen(d.fe_user, sizeof d.fe_user)); }
std::string Start(const crm_tx_dx_t& d) {
  char buf[64] = "";
  tim_timblk_to_string(&d.tx_start_time, buf, sizeof buf);
  return buf;
}
std::string Num(uint32_t v) { return std::to_string(v); }
std::string Int(int32_t v) { return std::to_string(v); }

// The fields every role's transaction block has.
template <typename T>
std::vector<Field> TxFields() {
  return {
      Make<T>("tb_txdx.tx_id", [](const T* r) { return crm_tid_text(r->tb_txdx.tx_id); }),
      Make<T>("fac_id", [](const T* r) { return FacName(r->fac_id); }),
      Make<T>("tb_txdx.fe_user", [](const T* r) { return User(r->tb_txdx); }),
      Make<T>("state", [](const T* r) { return Num(r->state); }),
      Make<T>("tb_txdx.tx_start_time", [](const T* r) { return Start(r->tb_txdx); }),
  };
}

template <typename T>
void Add(std::vector<Field>* to, std::vector<Field> more) {
  to->insert(to->end(), more.begin(), more.end());
}

template <typename Block>
std::function<void(const Visit&)> Blocks(crm_table<Block>& (*table)()) {
  return [table](const Visit& visit) {
    bool go = true;
    table().for_each([&](Block* b) {
      if (go) go = visit(b);
    });
  };
}

crm_table<crm_fe_tx_block>& FeBlocks() { return crm_the_frontend().blocks(); }
crm_table<crm_tr_tx_block>& TrBlocks() { return crm_the_router().blocks(); }
crm_table<crm_be_tx_block>& BeBlocks() { return crm_the_backend().blocks(); }

void RegisterFrontend() {
  using T = crm_fe_tx_block;
  std::vector<Field> f = TxFields<T>();
  Add<T>(&f, {
                 Make<T>("tr_ndbptr", [](const T* r) { return NodeName(r->tr_ndbptr); }),
                 Make<T>("enqs_from_rq", [](const T* r) { return Num(r->enqs_from_rq); }),
                 Make<T>("replys_rcvd", [](const T* r) { return Num(r->replys_rcvd); }),
             });
  api_info::InfoClass c;
  c.name = "ftx";
  c.name_field = "tb_txdx.tx_id";
  c.objects = Blocks<crm_fe_tx_block>(FeBlocks);
  c.paths.push_back(api_info::TablePath("crm_fe_tx_block", std::move(f)));
  api_info::RegisterClass(std::move(c));
}

void RegisterRouter() {
  using T = crm_tr_tx_block;
  std::vector<Field> f = TxFields<T>();
  Add<T>(&f, {
                 Make<T>("fe_ndbptr", [](const T* r) { return NodeName(r->fe_ndbptr); }),
                 Make<T>("nr_tx_enqs", [](const T* r) { return Num(r->nr_tx_enqs); }),
             });
  using E = crm_be_list_entry;
  api_info::Path bles = api_info::TablePath(
      "crm_be_list_entry", {
                               Make<E>("be_ndbptr", [](const E* r) { return NodeName(r->be_ndbptr); }),
                               Make<E>("be_state", [](const E* r) { return Int(r->be_state); }),
                               Make<E>("kr_id", [](const E* r) { return Num(r->kr_id); }),
                               Make<E>("first_enq_nr", [](const E* r) { return Num(r->first_enq_nr); }),
                               Make<E>("nr_enqs", [](const E* r) { return Num(r->nr_enqs); }),
                               Make<E>("kr_state", [](const E* r) { return Num(r->kr_state); }),
                           });
  bles.related = [](const void* obj, const Visit& visit) {
    for (const crm_be_list_entry& e : static_cast<const T*>(obj)->bles)
      if (!visit(&e)) return;
  };
  api_info::InfoClass c;
  c.name = "rtx";
  c.name_field = "tb_txdx.tx_id";
  c.objects = Blocks<crm_tr_tx_block>(TrBlocks);
  c.paths.push_back(api_info::TablePath("crm_tr_tx_block", std::move(f)));
  c.paths.push_back(std::move(bles));
  api_info::RegisterClass(std::move(c));
}

void RegisterBackend() {
  using T = crm_be_tx_block;
  std::vector<Field> f = TxFields<T>();
  Add<T>(&f, {
                 Make<T>("tr_ndbptr", [](const T* r) { return NodeName(r->tr_ndbptr); }),
                 Make<T>("nr_tx_enqs", [](const T* r) { return Num(r->nr_tx_enqs); }),
             });
  using K = crm_tx_kr_block;
  api_info::Path tkbs = api_info::TablePath(
      "crm_tx_kr_block", {
                             Make<K>("kr_id", [](const K* r) { return Num(r->krb_ptr ? r->krb_ptr->kr_id : 0); }),
                             Make<K>("invocation", [](const K* r) { return Num(r->invocation); }),
                             Make<K>("sr_state", [](const K* r) { return Num(r->sr_state); }),
                             Make<K>("jnl_state", [](const K* r) { return Int(r->jnl_state); }),
                             // Only the node's own journal is kept: no other node holds one for it.
                             Make<K>("jnl_node_id", [](const K*) { return std::string(); }),
                             Make<K>("first_enq_nr", [](const K* r) { return Num(r->first_enq_nr); }),
                             Make<K>("nr_enqs", [](const K* r) { return Num(r->enqs_from_tr); }),
                             Make<K>("nr_replys", [](const K* r) { return Num(r->nr_replys); }),
                         });
  tkbs.related = [](const void* obj, const Visit& visit) {
    for (const auto& t : static_cast<const T*>(obj)->tkbs)
      if (!t->doomed && !visit(t.get())) return;
  };
  // Key ranges being recovered: this backend keeps none yet.
  api_info::Path recovering = api_info::TablePath("crm_tr_block", {});
  recovering.related = [](const void*, const Visit&) {};
  using S = crm_server_block;
  api_info::Path servers =
      api_info::TablePath("crm_server_block", {Make<S>("pid", [](const S* r) {
                                                 char buf[16];
                                                 std::snprintf(buf, sizeof buf, "%X", r->pid);
                                                 return std::string(buf);
                                               })});
  servers.related = [](const void* obj, const Visit& visit) {
    for (const auto& t : static_cast<const T*>(obj)->tkbs)
      if (!t->doomed && t->srb_ptr && !visit(t->srb_ptr)) return;
  };
  api_info::InfoClass c;
  c.name = "btx";
  c.name_field = "tb_txdx.tx_id";
  c.objects = Blocks<crm_be_tx_block>(BeBlocks);
  c.paths.push_back(api_info::TablePath("crm_be_tx_block", std::move(f)));
  c.paths.push_back(std::move(tkbs));
  c.paths.push_back(std::move(recovering));
  c.paths.push_back(std::move(servers));
  api_info::RegisterClass(std::move(c));
}

}  // namespace

void crm_info_first_call() {
  RegisterFrontend();
  RegisterRouter();
  RegisterBackend();
}
