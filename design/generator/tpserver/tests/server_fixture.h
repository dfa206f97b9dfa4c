// A small master-table design straight in the design indexes, for the TP
// server emitters: module "ord" on the main table "orders".
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "design/generator/reader/tests/index_builders.h"
#include "design/generator/tpserver/server_scope.h"

namespace generator::tpserver::testing {

class ServerTest : public ::testing::Test {
 protected:
  reader::DesignIndexes d;
  std::string trace;
  std::string env = "NTX12";
  std::string version = "VB4";

  ServerScope S() { return ServerScope{d, trace, env, version}; }

  void SetUp() override {
    d.job.ModulePrefix = "ord";
    d.job.gVsMainTable = "orders";
    d.job.gVsDateDirection = "FORWARD";
    d.job.JobKind = "M_TAB";
    d.DomainIndex.Append(reader::testing::Domain("DATE", "DF"));
    d.FormatIndex.Append(reader::testing::Format("DF", "DD-MMM-YYYY"));
    d.DomainIndex.Append(reader::testing::Domain("CHECK", "CB"));
    d.FormatIndex.Append(reader::testing::Format("CB", "#"));
  }
  // A column: data type, storage type, stored length, input length,
  // decimals, domain and long name.
  int Column(const std::string& table, const std::string& column, const std::string& type,
             const std::string& storage, const std::string& stored, const std::string& input = "0",
             const std::string& decimals = "0", const std::string& domain = "", const std::string& long_name = "") {
    using namespace reader::coldef;
    return d.ColDefIndex.Append(reader::testing::ColDef(table, column,
                                                        {{DATA_TYPE, type},
                                                         {STORAGE_TYPE, storage},
                                                         {CHAR_STORED, stored},
                                                         {CHAR_INPUT, input},
                                                         {DECIMALS, decimals},
                                                         {DOMAIN_NAME, domain},
                                                         {COL_NAME_LONG, long_name}}));
  }
  int Prop(const std::string& table, const std::string& column) {
    reader::PropColRow p;
    p.table = table;
    p.column = column;
    p.coldef_link = d.GetColDefIndx(table, column);
    return d.PropColIndex.Append(p);
  }
  void Key(const std::string& table, std::initializer_list<std::string> columns) {
    reader::KeyTabRow k;
    k.table = table;
    int n = 0;
    for (const std::string& c : columns) {
      k.columns[static_cast<size_t>(n)] = c;
      k.coldef_links[static_cast<size_t>(n)] = d.GetColDefIndx(table, c);
      ++n;
    }
    d.KeyTabIndex.Append(k);
  }
  // A related table reached from `source` through the foreign-key columns
  // `columns` (key parts 1, 2, ...); its row in RelTabIndex.
  reader::RelTabRow& Related(const std::string& table, const std::string& source,
                             std::initializer_list<std::string> columns) {
    reader::UnityKeyRow u;
    u[reader::unitykey::SOURCE_TABLE] = source;
    int n = 0;
    for (const std::string& c : columns) u[static_cast<size_t>(reader::unitykey::KEY_COLUMN_1 + n++)] = c;
    reader::RelTabRow r;
    r.table = table;
    r.unitykey_link = d.UnityKeyIndex.Append(u);
    return d.RelTabIndex[d.RelTabIndex.Append(r)];
  }
  int Field(const std::string& table, const std::string& column, const std::string& type) {
    reader::ScreenField f = reader::testing::Field(table, column, type);
    f.coldef_link = d.GetColDefIndx(table, column);
    return d.ScreenFieldIndex.Append(f);
  }
};

}  // namespace generator::tpserver::testing
