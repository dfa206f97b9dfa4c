#include "design/templates/tests/kivrod_dictionary.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>

namespace templates_test {

namespace {

struct B {
  ExpectedColumn c;
  B(std::string table, std::string column, std::string title, std::vector<std::string> help,
    std::string error = "", std::string rule = "") {
    c.table = std::move(table);
    c.column = std::move(column);
    c.props.title = std::move(title);
    c.props.help = std::move(help);
    c.props.error = std::move(error);
    c.rule = std::move(rule);
    if (!c.rule.empty()) c.props.validation = true;
  }
  B& Key() { c.props.pkey = "1"; return *this; }
  B& Date() {
    c.props.data_type = "Date";
    c.props.format = c.props.named_format = "Short Date";
    return *this;
  }
  B& Num(const std::string& format) {
    c.props.data_type = "Numeric";
    c.props.format = format;
    return *this;
  }
  B& Upper() { c.props.uppercased = true; return *this; }
  B& Neg() { c.props.negative = true; return *this; }
  B& Right() { c.props.justification = "Right"; return *this; }
  B& Def(const std::string& v) { c.props.default_value = v; return *this; }
  B& Fixed() { c.props.changeable = false; return *this; }
  B& Lov(const std::string& list) {
    c.props.validation = true;
    c.props.lov_table = list;
    return *this;
  }
  B& Rel(const std::string& table) {
    c.props.validation = true;
    c.props.related_table = table;
    return *this;
  }
  operator ExpectedColumn() const { return c; }
};

const char* kNotBlank = "not blank";

}  // namespace

const std::vector<ExpectedColumn>& ExpectedDictionary() {
  static const std::vector<ExpectedColumn> kColumns = {
      // company
      B("company", "co_address", "Company Address",
        {"Company postal address, maximum 25 characters."}, "GIVE ADDRESS", kNotBlank),
      B("company", "co_agree_date", "Agreement Date",
        {"Date when agreement terms where added or changed."}, "WRONG DATE (YYMMDD)")
          .Date().Upper(),
      B("company", "co_agree_rev", "Versionnr Agreement", {"Versionnumber for agreement terms."})
          .Num("##0").Right(),
      B("company", "co_agree_sign", "Signature, Agreement term",
        {"Signature for the person that added or changed the agreement", "terms."},
        "GIVE SIGNATURE", kNotBlank)
          .Upper(),
      B("company", "co_agree_term1", "Agreement, Line 1", {"Agreement terms, line 1."}),
      B("company", "co_agree_term2", "Agreement, Line 2", {"Agreement terms, line 2."}),
      B("company", "co_agree_term3", "Agreement, Line 3", {"Agreement terms, line 3."}),
      B("company", "co_credit_limit", "Credit limit",
        {"Allowed credit limit for the company, in dollars."})
          .Num("#####0").Right(),
      B("company", "co_discount", "Discount", {"Possible discount, in percent without decimals."},
        "NO MORE THEN 45", "<46")
          .Num("#0").Right(),
      B("company", "co_phone_no", "Company Phone Number",
        {"The companys phone number, max 16 characters."})
          .Upper(),
      B("company", "co_postal_code", "Postal Code", {"The companys postal code."},
        "GIVE POSTAL CODE", kNotBlank)
          .Upper().Right(),
      B("company", "co_street", "Street Address",
        {"The companys street address, max 25 characters."}, "GIVE STREET ADDRESS", kNotBlank),
      B("company", "co_total_amt", "Total turnover",
        {"The companys total turnover.", "Is updated automaticly when car is checked in."})
          .Num("#######0.00").Neg().Right(),
      B("company", "comp_name_id", "Company Name",
        {"Company Name, 25 characters.",
         "The name is a key to the table, exact match between input",
         "value and table value is required regarding lower case,", "spaces and so on."},
        "GIVE COMPANY NAME", kNotBlank)
          .Key(),
      // customer
      B("customer", "comp_name_id", "Company Name",
        {"Name on Company where customer is employed."}, "NO SUCH COMPANY")
          .Rel("company"),
      B("customer", "cu_address", "Customer, City", {"The customers city, max 25 characters."},
        "GIVE POSTAL ADDRESS", kNotBlank),
      B("customer", "cu_country", "Country Code",
        {"The customers country. Must match a predefined list of", "country codes."},
        "NO SUCH COUNTRY", "list country")
          .Upper().Lov("country"),
      B("customer", "cu_first_name", "First Name",
        {"The customers first name, max 15 characters."}, "GIVE NAME", kNotBlank),
      B("customer", "cu_last_name", "Last Name", {"The customers last name, max 20 characters."},
        "GIVE NAME", kNotBlank),
      B("customer", "cu_note", "Comment", {"Note field, max 20 characters."}),
      B("customer", "cu_phone_no", "Phone Number", {"The customers phone number."},
        "MUST NOT BE BLANK", kNotBlank)
          .Upper(),
      B("customer", "cu_postal_code", "Postal Code", {"The customers postal code."},
        "GIVE POSTAL CODE", kNotBlank)
          .Upper().Right(),
      B("customer", "cu_street", "Street Address",
        {"The customers street address, max 25 characters."}, "GIVE STREET ADDRESS", kNotBlank),
      B("customer", "cu_total_amount", "Total turnover",
        {"The customers total turnover.", "Is updated automaticly at car checkin."})
          .Num("#######0.00").Neg().Right(),
      B("customer", "customer_id", "Customer ID", {"Identity of the customer."},
        "WRONG CUSTOMER ID", kNotBlank)
          .Key().Upper(),
      // reservation
      B("reservation", "customer_id", "Customer Identity", {"Identity of the customer."},
        "NO SUCH CUSTOMER")
          .Upper().Fixed().Rel("customer"),
      B("reservation", "re_day_no", "Number of Rental days", {"The number of rental days."})
          .Num("#0").Right().Def("0"),
      B("reservation", "re_long_no", "Rental Periods", {"The number of rental periods."})
          .Num("#0").Right().Def("0"),
      B("reservation", "re_month_no", "Rental Month", {"The number of rental months."})
          .Num("#0").Right().Def("0"),
      B("reservation", "re_note", "Note field", {}),
      B("reservation", "re_odometer", "Odometer rating in km",
        {"Odometer rating in km, is given at car checkin."})
          .Num("#####0").Right(),
      B("reservation", "re_out_date", "Car Checkout Date",
        {"Car checkout date.", "Is maintained in the registration routine."},
        "ILLEGAL DATE (YYNNDD)")
          .Date().Upper().Def("TODAY"),
      B("reservation", "re_return_date", "Car Checkin Date", {"Car checkin date."},
        "ILLEGAL DATE (YYNNDD)")
          .Date().Upper(),
      B("reservation", "re_site_id", "Checkout Site", {"Checkout site."}, "NO SUCH SITE")
          .Upper().Rel("site"),
      B("reservation", "re_status_flag", "Status, R/O/I",
        {"Status for reservation:", " - R = reserved", " - O = checked out", " - I = checked in"},
        "R=RESERVED, O=CHECKOUT, I=CHECKIN", "one of R,O,I")
          .Upper().Def("R"),
      B("reservation", "re_total_amt", "Total charge", {"Total charge."}, "NOT LESS THAN 50 $",
        ">49.99")
          .Num("#######0.00").Neg().Right().Def("0"),
      B("reservation", "re_week_no", "Rental Weeks", {"Number of rental weeks."})
          .Num("#0").Right().Def("0"),
      B("reservation", "reservation_id", "Reservation Id", {"Reservation identity."},
        "NULL NOT ALLOWED", ">0")
          .Key().Num("#####0"),
      B("reservation", "type_id", "Car Type",
        {"At reservation maintenance the car type that the customer", "wants to rent is given.",
         "At checkout the specific car with corresponding car type is", "is reserved.",
         "Is changeable as long as reservation status is equal to 'R'."},
        "NO SUCH TYPE")
          .Num("#0").Rel("veh_type"),
      B("reservation", "vehicle_id", "Car Number",
        {"Identification of car.", "At checkout the specific car with corresponding car type is",
         "reserved."},
        "NO SUCH VEHICLE")
          .Upper().Rel("vehicle"),
      // site
      B("site", "si_address", "Site Address", {"The sites address, max 25 characters."}),
      B("site", "si_name", "Site Name", {"Site Name, 25 characters."}, "GIVE SITE NAME",
        kNotBlank),
      B("site", "si_note", "Comments", {"Comment field, 20 characters."}),
      B("site", "si_phone_no", "Site Phone Number", {"Site phone number, 16 characters."},
        "GIVE PHONE NUMBER", kNotBlank)
          .Upper(),
      B("site", "si_postal_code", "Site Postal Code", {"Site postal code."}, "GIVE POSTAL CODE",
        kNotBlank)
          .Upper().Right(),
      B("site", "si_street", "Site Street Address", {"Site street address, 25 characters."},
        "GIVE STREET ADDRESS", kNotBlank),
      B("site", "site_id", "Site Id", {"Site identification, 2 characters."}, "GIVE SITE",
        kNotBlank)
          .Key().Upper(),
      // veh_type
      B("veh_type", "type_id", "Vehicle Type",
        {"Vehicle type, all the cars are classified with a certain", "type."}, "NULL NOT VALID",
        ">0")
          .Key().Num("#0"),
      B("veh_type", "vt_day_amt", "Daily Rate", {"Rental rate per day."}).Num("#####0.00"),
      B("veh_type", "vt_descr", "Description", {"Vehicle type description."}, "GIVE DESCRIPTION",
        kNotBlank),
      B("veh_type", "vt_long_amt", "Long-term Rate", {"Long term rental rate."}).Num("#####0.00"),
      B("veh_type", "vt_month_amt", "Monthly Rate", {"Rental rate per month."}).Num("#####0.00"),
      B("veh_type", "vt_week_amt", "Weekly Rate", {"Rental rate per week."}).Num("#####0.00"),
      // vehicle
      B("vehicle", "ac", "Toggle field", {"Air-conditioned"}).Def("N"),
      B("vehicle", "aut", "Toggle field", {"Automatic-gearbox"}).Def("N"),
      B("vehicle", "site_id", "Site Id", {"Site office to which this Vehicle belongs."},
        "NO SUCH SITE")
          .Upper().Rel("site"),
      B("vehicle", "type_id", "Vehicle Type",
        {"Vehicle Type. Only Types from Vehicle Type tabel are allowed",
         "This field is not changable."},
        "NO SUCH TYPE")
          .Num("#0").Rel("veh_type"),
      B("vehicle", "ve_free_flag", "Status Flag, Free",
        {"Flag for Vehicle.", "  - Y = free", "  - N = occupied"}, "Y (FREE) OR N (NOT FREE)",
        "one of Y,N")
          .Upper().Right().Def("Y"),
      B("vehicle", "ve_manuf_make", "Car Manufacturer", {"Car Manufacturer."},
        "GIVE MANUFACTURER", kNotBlank),
      B("vehicle", "ve_manuf_model", "Vehicle Model", {"Manufacture model description."},
        "GIVE MODEL", kNotBlank),
      B("vehicle", "ve_manuf_year", "Car Year", {"Manufactoring year."}, "ILLEGAL YEAR"),
      B("vehicle", "ve_note", "Comments", {"Comment field."}),
      B("vehicle", "vehicle_id", "Vehicle Number", {"Vehicle registration number (ID)."},
        "ILLEGAL COMBINATION", kNotBlank)
          .Key().Upper(),
  };
  return kColumns;
}

const std::vector<std::string>& ExpectedCountries() {
  static const std::vector<std::string> k = {"AND", "ARG", "AUS", "BEL", "BRA",
                                             "CAN", "DEN", "FRA", "GER", "ITA",
                                             "LUX", "NOR", "SPA", "SWE", "USA"};
  return k;
}

namespace {

std::string Get(const Row& r, const std::string& column) {
  auto it = r.find(column);
  return it == r.end() ? "" : RTrim(it->second);
}

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

const Row* FindRow(const std::vector<Row>& rows, const std::string& column,
                   const std::string& value) {
  for (const auto& r : rows)
    if (Upper(Trimmed(Get(r, column))) == Upper(Trimmed(value))) return &r;
  return nullptr;
}

std::string DomainFormatCode(const Row& field, const DictionaryRows& dict) {
  std::string domain = Trimmed(Get(field, "domain_name"));
  if (domain.empty()) return "";
  const Row* d = FindRow(dict.domains, "domain_name", domain);
  return d ? Upper(Trimmed(Get(*d, "format_code"))) : "";
}

std::string NamedFormat(const Row& field, const DictionaryRows& dict) {
  static const std::map<std::string, std::string> kNamed = {
      {"GND", "General Date"}, {"LND", "Long Date"},      {"MDD", "Medium Date"},
      {"SHD", "Short Date"},   {"LNT", "Long Time"},      {"MDT", "Medium Time"},
      {"SHT", "Short Time"},   {"GNN", "General Number"}, {"CRN", "Currency"},
      {"FXN", "Fixed"},        {"STN", "Standard"},       {"PCN", "Percent"},
      {"SCN", "Scientific"}};
  auto it = kNamed.find(DomainFormatCode(field, dict));
  return it == kNamed.end() ? "" : it->second;
}

// Reads the leading number of a text the way the generated code does: blanks,
// tabs and line feeds are ignored, and a text without a number reads as 0.
double ValueOf(const std::string& text) {
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') s += c;
  return std::strtod(s.c_str(), nullptr);
}

// One comparison of a rule: broken when the value does not meet it.
bool Broken(const std::string& comparison, const std::string& data_type,
            const std::string& value) {
  bool negate = false;
  size_t i = 0;
  if (i < comparison.size() && comparison[i] == '!') {
    negate = true;
    ++i;
  }
  char op = i < comparison.size() ? comparison[i] : '=';
  std::string literal;
  for (char c : comparison.substr(i + 1)) literal += (c == '$') ? ' ' : c;
  int cmp;
  if (data_type == "N") {
    double a = ValueOf(value), b = ValueOf(literal);
    cmp = a < b ? -1 : (a > b ? 1 : 0);
  } else {
    std::string a = Trimmed(value), b = Trimmed(literal);
    cmp = a < b ? -1 : (a > b ? 1 : 0);
  }
  bool broken = false;
  switch (op) {
    case '=': broken = negate ? cmp == 0 : cmp != 0; break;
    case '>': broken = negate ? cmp > 0 : cmp <= 0; break;
    case '<': broken = negate ? cmp < 0 : cmp >= 0; break;
  }
  return broken;
}

}  // namespace

std::string FieldFormat(const Row& field, const DictionaryRows& dict) {
  std::string type = Get(field, "data_type");
  std::string stored = Trimmed(Get(field, "char_stored"));
  std::string domain_format;
  std::string code = DomainFormatCode(field, dict);
  if (!code.empty()) {
    if (const Row* f = FindRow(dict.formats, "format_code", code))
      domain_format = Trimmed(Get(*f, "format_string"));
  }
  if (type == "D") {
    std::string s = domain_format;
    auto replace = [&s](const std::string& from, const std::string& to) {
      std::string up = Upper(s);
      for (size_t p = up.find(from); p != std::string::npos; p = up.find(from, p + to.size())) {
        s.replace(p, from.size(), to);
        up.replace(p, from.size(), to);
      }
    };
    if (Upper(s).find("NN") != std::string::npos) replace("NN", "MM");
    replace("GG", "HH");
    replace("II", "NN");
    return s;
  }
  if (type == "N") {
    if (stored == "1") return domain_format == "#" ? "#" : "0";
    std::string dec = Trimmed(Get(field, "decimals"));
    int n = std::atoi(Get(field, "char_input").c_str());
    if (dec != "0") {
      int d = std::atoi(dec.c_str());
      int lead = n - d - 1 >= 1 ? n - d - 1 : d;
      std::string out(static_cast<size_t>(lead), '#');
      if (d <= 0) {
        if (!out.empty()) out.back() = '0';
        return out;
      }
      return out + "0." + std::string(static_cast<size_t>(d), '0');
    }
    std::string out(static_cast<size_t>(n), '#');
    if (!out.empty()) out.back() = '0';
    return out;
  }
  if (type == "A" && stored == "1") return domain_format == "#" ? "#" : "";
  return "";
}

void ExpectSameProps(const ColumnProps& p, const ColumnProps& e) {
  EXPECT_EQ(p.pkey, e.pkey);
  EXPECT_EQ(p.data_type, e.data_type);
  EXPECT_EQ(p.format, e.format);
  EXPECT_EQ(p.named_format, e.named_format);
  EXPECT_EQ(p.uppercased, e.uppercased);
  EXPECT_EQ(p.negative, e.negative);
  EXPECT_EQ(p.justification, e.justification);
  EXPECT_EQ(p.default_value, e.default_value);
  EXPECT_EQ(p.changeable, e.changeable);
  EXPECT_EQ(p.validation, e.validation);
  EXPECT_EQ(p.lov_table, e.lov_table);
  EXPECT_EQ(p.related_table, e.related_table);
  EXPECT_EQ(p.error, e.error);
  EXPECT_EQ(p.help, e.help);
  EXPECT_EQ(p.title, e.title);
}

ColumnProps PropsOf(const Row& field, const DictionaryRows& dict) {
  ColumnProps p;
  std::string key = Trimmed(Get(field, "key_part_1"));
  if (!key.empty() && key != "0") p.pkey = key;
  std::string type = Upper(Trimmed(Get(field, "data_type")));
  if (type == "N") p.data_type = "Numeric";
  if (type == "D") p.data_type = "Date";
  if (type != "A") {
    std::string named = NamedFormat(field, dict);
    if (!named.empty()) {
      p.named_format = named;
      p.format = type == "D" ? named : FieldFormat(field, dict);
    } else {
      p.format = FieldFormat(field, dict);
    }
  }
  p.uppercased = Upper(Trimmed(Get(field, "upcase"))) == "Y";
  p.negative = Upper(Trimmed(Get(field, "neg_pos"))) == "N";
  if (Upper(Trimmed(Get(field, "justification"))) == "R") p.justification = "Right";
  std::string def = Get(field, "def_value");
  if (!Trimmed(def).empty() && Trimmed(def)[0] != '@') p.default_value = def;
  p.changeable = Upper(Trimmed(Get(field, "modify_code"))) != "N";
  p.validation = Upper(Trimmed(Get(field, "lov_code"))) != "N" ||
                 Upper(Trimmed(Get(field, "existing_record"))) == "Y" ||
                 !Trimmed(Get(field, "validation")).empty();
  if (p.validation && !Trimmed(Get(field, "lov_table_name")).empty())
    p.lov_table = Lower(Get(field, "lov_table_name"));
  if (p.validation && !Trimmed(Get(field, "target_table")).empty())
    p.related_table = Lower(Get(field, "target_table"));
  if (!Trimmed(Get(field, "error_message")).empty()) p.error = Get(field, "error_message");
  for (int i = 1; i <= 7; ++i) p.help.push_back(Get(field, "handbook_text_" + std::to_string(i)));
  while (!p.help.empty() && Trimmed(p.help.back()).empty()) p.help.pop_back();
  if (!Trimmed(Get(field, "comment_text")).empty()) p.title = Get(field, "comment_text");
  return p;
}

bool RulePasses(const Row& field, const DictionaryRows& dict, const std::string& value) {
  std::string rule = Get(field, "validation");
  std::string type = Upper(Trimmed(Get(field, "data_type")));
  if (!Trimmed(rule).empty()) {
    // Rule texts join comparisons with "&" (all must hold) and "/" (one must hold).
    bool broken = false;
    size_t start = 0;
    while (start <= rule.size()) {
      size_t amp = rule.find('&', start);
      std::string group = rule.substr(start, amp == std::string::npos ? std::string::npos
                                                                       : amp - start);
      bool all_broken = true;
      size_t s = 0;
      while (s <= group.size()) {
        size_t slash = group.find('/', s);
        std::string cmp = group.substr(s, slash == std::string::npos ? std::string::npos
                                                                     : slash - s);
        if (!Broken(cmp, type, value)) all_broken = false;
        if (slash == std::string::npos) break;
        s = slash + 1;
      }
      if (all_broken) broken = true;
      if (amp == std::string::npos) break;
      start = amp + 1;
    }
    if (broken) return false;
  }
  std::string list = Trimmed(Get(field, "lov_table_name"));
  if (!list.empty() && Upper(Trimmed(Get(field, "lov_code"))) != "N") {
    for (const auto& v : dict.lov_values)
      if (Upper(Get(v, "lov_table_name")) == Upper(list) && RTrim(Get(v, "lov_code")) == value)
        return true;
    return false;
  }
  return true;
}

}  // namespace templates_test
