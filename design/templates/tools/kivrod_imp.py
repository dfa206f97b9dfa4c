#!/usr/bin/env python3
"""Writes DSETINFO/KIVROD.IMP, the TableStructure File of the demo dataset.

The demo design database is data of the system: the design tables (with the
column definitions of NEW_DSET.IMP when that file is present beside it, else
the definitions below), the car-rental dictionary, the system rows, two
design modules and the prototype tables with a few sample rows. Run it after
a change of this script or of NEW_DSET.IMP and commit the file it writes:

    python3 design/templates/tools/kivrod_imp.py

The rows are given column by column name; a column that a row does not name
gets its table's default below, or the empty value (which the loader stores
as one blank, 0 or the null date).
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DSETINFO = os.path.join(HERE, "..", "DSETINFO")
OUT = os.path.join(DSETINFO, "KIVROD.IMP")
NEW_DSET = os.path.join(DSETINFO, "NEW_DSET.IMP")

STAMP = "1997-06-02 10:00:00"  # latest_update of every design row
DAY = "970602"  # cre_date, mod_date, gen_date, programmer_date (YYMMDD)
SIGN = "ADM"

LU = ("latest_update", "CHAR(19)")


def C(n):
    return "CHAR(%d)" % n


# ---------------------------------------------------------------------------
# Design tables: (table, short name, description, [(column, type[, key])]).
# Used only when NEW_DSET.IMP is not there to give the definitions.

def cols(*defs):
    out = []
    for s in defs:
        if isinstance(s, tuple):
            out.append(s)
    return out


def keyed(names_types, keys):
    res = []
    for name, typ in names_types:
        res.append((name, typ, keys.get(name, 0)))
    return res


def series(fmt, lo, hi, typ):
    return [(fmt % i, typ) for i in range(lo, hi + 1)]


RELATIONS = ([("table_name", C(20)), ("comment_text", C(25)), ("description", C(60)),
              ("version", C(5)), ("cre_date", C(6)), ("cre_sign", C(3)), ("mod_date", C(6)),
              ("mod_sign", C(3)), ("delete_module", C(1))]
             + series("child_table_%02d", 1, 10, C(20))
             + series("delete_code_%02d", 1, 10, C(1))
             + [("table_name_long", C(31)), ("database_name", C(31)), ("table_type", C(1)), LU])

FIELDS = ([("table_name", C(20)), ("column_name", C(15)), ("comment_text", C(25)),
           ("mod_date", C(6)), ("domain_name", C(15)), ("data_type", C(1)),
           ("char_input", "INTEGER"), ("decimals", "INTEGER"), ("neg_pos", C(1)),
           ("storage_type", C(1)), ("char_stored", "INTEGER"), ("start_pos", "INTEGER")]
          + series("key_part_%d", 1, 9, C(1))
          + [("outside_casckey", C(1)), ("key_incr", C(1)), ("access_test", C(60)),
             ("cop_def_value", C(1)), ("echo_code", C(1)), ("upcase", C(1)),
             ("justification", C(1)), ("extra_test", C(1)), ("modify_code", C(1)),
             ("validation", C(60)), ("foreign_key_ref", C(1)), ("target_table", C(20)),
             ("existing_record", C(1)), ("error_message", C(40)), ("deletion_test", C(10))]
          + series("handbook_text_%d", 1, 7, C(60))
          + [("status_codes", C(10)), ("lov_code", C(1)), ("lov_table_name", C(20)),
             ("screen_label", C(25)), ("start_pos_asc", C(4)), ("col_name_long", C(31)),
             ("def_value", C(37)), ("view_dbkey_ind", "WORD"), LU])

GENERAL = ([("module_name", C(15)), ("table_name", C(20)), ("build_block", C(5)),
            ("description", C(60)), ("screen_heading", C(60)), ("program_name", C(30)),
            ("storage_code", C(1)), ("modify_code", C(1)), ("delete_code", C(1)),
            ("q_cop_def_val", C(1)), ("q_update_ok", C(1)), ("q_storing_ok", C(1)),
            ("select_column", C(15)), ("window_nr", "WORD"), ("start_row", "WORD"),
            ("start_col", "WORD"), ("nr_rows", "WORD"), ("nr_cols", "WORD"),
            ("video_type", "WORD"), ("border", C(1)), ("border_label", C(30)),
            ("input_dir", C(31)), ("output_dir", C(31)), ("gen_date", C(6)),
            ("gen_version", "INTEGER"), ("man_modified", C(1))]
           + series("handbook_text_%d", 1, 7, C(60))
           + [("page_rows", "WORD"), ("page_cols", "WORD"), ("row_adr_type", C(1)),
              ("new_page", C(1)), ("q_extra_page", C(1)), ("q_batch_mode", C(1)),
              ("q_clear_file", C(1)), ("end_row", "WORD"), ("end_col", "WORD"),
              ("start_row_page", "WORD"), ("start_col_page", "WORD"), ("print_form", C(15)),
              ("sub_rout_gen", C(1)), ("code_language", C(10)), ("data_base", C(10)),
              ("screen_man", C(10)), ("printer_version", C(10)), ("screenhead_attr", C(10)),
              ("programmer_sign", C(3)), ("programmer_date", C(6)), ("first_panel", C(2))]
           + series("keyfld_%d_input", 1, 9, C(15))
           + series("keyfld_%d_inpord", 1, 9, C(15))
           + series("keyfld_%d_record", 1, 9, C(15))
           + [("design_version", C(5)), ("max_page_sel", "WORD"), LU,
              ("pc_shortname", C(7)), ("pc_modal", C(1)), ("pc_buff_size", "WORD")])

GENERAL_2 = ([("module_name", C(15))]
             + series("keyfld_%d_colnam", 1, 9, C(15))
             + [(n, C(31)) for n in ("code_gen_link", "compile_link", "code_gen", "compile",
                                     "input_dir", "output_dir", "sub_rout_gen", "data_base",
                                     "enviroment", "code_lang", "code_s_tab", "update_zrn",
                                     "debug", "comp_zrn", "link_forms", "debug_link")]
             + [LU])

PANELS = ([("module_name", C(15)), ("panel_name", C(15)), ("panel_type", C(3)),
           ("description", C(30)), ("deact_panel", C(1)), ("start_row", "WORD"),
           ("start_col", "WORD"), ("nr_rows", "WORD"), ("nr_cols", "WORD"),
           ("video_type", "WORD"), ("border", C(1)), ("border_label", C(30))]
          + [(n, C(1)) for n in ("display_sel", "display_fld", "display_key", "quit_return_fld",
                                 "read_return_fld", "ready_leave_key", "read_choice_sel",
                                 "quit_choice_sel", "quit_query", "last_fld_action",
                                 "perform_valid", "select_eq_func", "q_update_ok",
                                 "q_storing_ok", "fun_always_act", "ext_act_if_fld",
                                 "keypart_i_o", "panel_nr_ext")]
          + [LU])

FLDPAN = ([("module_name", C(15)), ("panel_name", C(15)), ("table_name", C(20)),
           ("column_name", C(15)), ("vt_row", C(2)), ("column_position", C(3)),
           ("field_type", C(1)), ("screen_group", "WORD"), ("refresh_code", C(1))]
          + series("prog_func_%d", 1, 8, C(1))
          + [("input_order", "WORD"), ("module_to_call", C(15)), ("formula", C(60)),
             ("rounding", "WORD"), ("char_input", "WORD"), ("decimals", "WORD"),
             ("return_value", C(1)), ("handbook_head", C(15)), ("result_default", C(15)),
             ("module_def_val", C(1)), ("sum_pointer", C(2)), ("ext_before", C(1)),
             ("ext_after", C(1)), ("format_code_out", C(3)), ("select_type", C(2)),
             ("field_attribute", C(10)), ("function_text", C(18)), ("act_type", C(1)), LU,
             ("pc_row_pos", "INTEGER"), ("pc_col_pos", "WORD"), ("pc_visible", "WORD")])

DATA_PAIR = [("calling_module", C(15)), ("called_module", C(15)), ("sending_table", C(20)),
             ("sending_column", C(15)), ("receiving_table", C(20)), ("receiving_col", C(15)),
             ("const_value", C(40)), LU]
RETU_PAIR = [DATA_PAIR[i] for i in (0, 1, 4, 5, 2, 3, 6, 7)]

DESIGN_TABLES = [
    ("qvd_libdef_relations", "LIBREL", "Dictionary tables, views and work tables",
     keyed(RELATIONS, {"table_name": 1})),
    ("qvd_libdef_fields", "LIBFLD", "Dictionary columns",
     keyed(FIELDS, {"table_name": 1, "column_name": 2})),
    ("qvd_libdef_unitykeys", "LIBUKY", "Declared foreign keys",
     keyed([("source_table", C(20)), ("target_table", C(20))]
           + series("key_column_%d", 1, 9, C(15)) + [LU],
           {"source_table": 1, "target_table": 2})),
    ("qvd_libdef_unity", "LIBUNI", "Foreign-key paths",
     keyed([("table_name", C(20)), ("target_table", C(20)), ("interm_table", C(20))]
           + series("key%d_src_table", 1, 9, C(15)) + series("key%d_int_table", 1, 9, C(15))
           + [LU], {"table_name": 1, "target_table": 2})),
    ("qvd_libdef_views", "LIBVIE", "Dictionary views",
     keyed([("view_name", C(20)), ("table_name", C(20)), ("comment_text", C(25)),
            ("description", C(60)), ("cre_date", C(6)), ("mod_date", C(6)),
            ("cre_sign", C(3)), ("mod_sign", C(3)), ("single_table", C(1)), LU],
           {"view_name": 1})),
    ("qvd_libdef_view_cols", "LIBVCO", "Columns of dictionary views",
     keyed([("view_name", C(20)), ("table_name", C(20)), ("column_name", C(15)),
            ("view_col_name", C(15)), LU],
           {"view_name": 1, "table_name": 2, "column_name": 3})),
    ("qvd_libdef_gl_fields", "LIBDOM", "Domains",
     keyed([("domain_name", C(15)), ("description", C(25)), ("format_code", C(3)),
            ("data_type", C(1)), ("char_input", "INTEGER"), ("decimals", "INTEGER"),
            ("neg_pos", C(1)), ("storage_type", C(1)), ("upcase", C(1)),
            ("justification", C(1)), ("char_stored", "INTEGER"), ("format_code_out", C(3)),
            ("dom_name_long", C(31)), ("unit_stored", C(10)), ("char_set_info", C(10)),
            ("char_set_decf", C(10)), ("unit_stor_decf", C(10)), ("byte_char", "INTEGER"),
            ("byte_char_decf", "INTEGER"), LU], {"domain_name": 1})),
    ("qvd_libdef_gl_format", "LIBFMT", "Formats",
     keyed([("format_code", C(3)), ("description", C(25)), ("format_string", C(20)),
            ("def_value", C(18)), ("error_message", C(40)), ("char_format", "INTEGER"),
            ("format_dfm", C(20)), ("text_field", C(1)), ("line_wrap", C(1)),
            ("nr_rows", "INTEGER"), LU], {"format_code": 1})),
    ("qvd_libdef_lov_table", "LIBLOT", "Lists of values",
     keyed([("lov_table_name", C(20)), ("description", C(30)), ("code_length", "INTEGER"),
            ("text_length", "INTEGER"), ("error_message", C(40)), ("label_text", C(25)),
            ("code_heading", C(20)), ("text_heading", C(30)), ("nr_of_rows", "INTEGER"),
            ("heb_type", C(1)), LU], {"lov_table_name": 1})),
    ("qvd_libdef_lov_value", "LIBLOV", "Values of lists of values",
     keyed([("lov_table_name", C(20)), ("lov_code", C(20)), ("lov_descr", C(30)), LU],
           {"lov_table_name": 1, "lov_code": 2})),
    ("qvd_screen_general", "SCRGEN", "Design modules", keyed(GENERAL, {"module_name": 1})),
    ("qvd_screen_general_2", "SCRGE2", "Design modules, second row",
     keyed(GENERAL_2, {"module_name": 1})),
    ("qvd_screen_panels", "SCRPAN", "Dialog panels of design modules",
     keyed(PANELS, {"module_name": 1, "panel_name": 2})),
    ("qvd_screen_fldpan", "SCRFLP", "Form fields of design modules",
     keyed(FLDPAN, {"module_name": 1, "panel_name": 2, "table_name": 3, "column_name": 4})),
    ("qvd_screen_functions", "SCRFUN", "Command buttons of design modules",
     keyed([("module_name", C(15)), ("prog_func_nr", C(1)), ("function_text", C(18)),
            ("activate_code", C(1)), ("validation_code", C(1)), ("module_or_panel", C(15)),
            ("description", C(25)), ("function_type", C(1)), LU],
           {"module_name": 1, "prog_func_nr": 2})),
    ("qvd_screen_messages", "SCRMES", "Messages of design modules",
     keyed([("module_name", C(15)), ("mess_nr", C(2)), ("message_text", C(40)),
            ("mess_type", C(1)), LU], {"module_name": 1, "mess_nr": 2})),
    ("qvd_screen_extsub", "SCREXT", "Connections of design modules",
     keyed([("module_name", C(15)), ("module_to_call", C(15)), ("after_update", C(1)),
            ("comment_text", C(25)), ("act_type", C(1)), LU],
           {"module_name": 1, "module_to_call": 2})),
    ("qvd_screen_deli_data", "SCRDLI", "Data delivered on connections",
     keyed(DATA_PAIR, {"calling_module": 1, "called_module": 2, "sending_table": 3,
                       "sending_column": 4})),
    ("qvd_screen_retu_data", "SCRRTU", "Data returned on connections",
     keyed(RETU_PAIR, {"calling_module": 1, "called_module": 2, "receiving_table": 3,
                       "receiving_col": 4})),
    ("qvd_screen_subparam", "SCRSPA", "Parameters of design modules",
     keyed([("module_name", C(15)), ("param_nr", C(2)), ("param_type", C(1)),
            ("param_name", C(15)), ("description", C(30)), ("param_ret", C(1)),
            ("param_length", "INTEGER"), ("mod_field_name", C(15)), ("mod_field_mode", C(1)),
            ("table_name", C(20)), LU], {"module_name": 1, "param_nr": 2})),
    ("qvd_common_select", "COMSEL", "Selection criteria of select-table modules",
     keyed([("module_name", C(15)), ("select_nr", C(2)), ("table_name", C(20)),
            ("column_name", C(15)), ("heading_text", C(30)), ("select_value", C(40)),
            ("select_type", C(2)), ("range_selection", C(1)), LU],
           {"module_name": 1, "select_nr": 2})),
    ("qvd_screen_fields", "SCRFLD", "Screen fields",
     keyed([("module_name", C(15)), ("table_name", C(20)), ("column_name", C(15)),
            ("vt_row", C(2)), LU], {})),
    ("qvd_screen_formnames", "SCRFRM", "Formula references",
     keyed([("module_name", C(15)), ("table_name", C(20)), ("formula_table", C(20)),
            ("formula_column", C(15)), LU], {})),
    ("qvd_screen_fldtxtpan", "SCRFTP", "Field texts of panels",
     keyed([("module_name", C(15)), LU], {})),
    ("qvd_screen_extsubpar", "SCRESP", "Connection parameters",
     keyed([("module_name", C(15)), LU], {})),
    ("qvd_screen_menue", "SCRMNU", "Menus of design modules",
     keyed([("module_name", C(15)), ("vt_row", C(2)), LU], {})),
    ("qvd_report_sort", "REPSRT", "Sort parameters of reports",
     keyed([("module_name", C(15)), ("table_name", C(20)), LU], {})),
    ("qvd_module_protdata", "MODPRT", "Protected module data",
     keyed([("module_name", C(15)), ("packed_info_01", "VARYING(16000)"),
            ("packed_info_02", "VARYING(16000)"), LU], {})),
    ("qvd_lang_message", "LNGMES", "Standard and common messages",
     keyed([("build_block", C(5)), ("mess_nr", C(2)), ("user_language", C(3)),
            ("message_text", C(40)), ("mess_type", C(1)), LU],
           {"build_block": 1, "mess_nr": 2, "user_language": 3})),
    ("qvd_system_operator", "SYSOPR", "Operators",
     keyed([("op_username", C(15)), ("op_name", C(30)), ("op_code", C(15)),
            ("op_code_conv", "INTEGER"), ("op_batch_que", C(31)), ("op_print_que", C(31)),
            ("op_time_out", "INTEGER"), ("op_print_type", C(10)), LU], {"op_username": 1})),
    ("qvd_system_res_words", "SYSRSW", "Reserved words",
     keyed([("reserved_word", C(15)), ("description", C(40)), LU], {"reserved_word": 1})),
    ("qvd_system_lang", "SYSLNG", "Base language",
     keyed([("system_key", C(15)), ("base_language", C(3)), LU], {"system_key": 1})),
    ("qvd_system_def_opt", "SYSOPT", "System options",
     keyed([("system_key", C(15)), ("char_set_info", C(10)), LU], {"system_key": 1})),
]


def read_structure(path):
    """Table, column and foreign-key lines of a TableStructure File."""
    tables = []
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    for line in text.split("\r\n"):
        up = line.upper()
        if up.startswith("#|#TABLE="):
            name = line[9:up.index("#|#SHORTNAME=")]
            rest = line[up.index("#|#SHORTNAME=") + 13:]
            short, descr = rest.split("#|#DESCR=", 1) if "#|#DESCR=" in rest.upper() else (rest, "")
            tables.append({"name": name, "short": short, "descr": descr, "cols": [], "fks": [],
                           "rows": []})
        elif up.startswith("#|#COLUMN="):
            f = {}
            marks = ["#|#COLUMN=", "#|#SHORTNAME=", "#|#DESCR=", "#|#DATATYPE=", "#|#SCALE=",
                     "#|#PRIMKEY="]
            pos = [up.index(m) for m in marks]
            vals = []
            for i, m in enumerate(marks):
                start = pos[i] + len(m)
                end = pos[i + 1] if i + 1 < len(marks) else len(line)
                vals.append(line[start:end])
            tables[-1]["cols"].append(vals)
        elif up.startswith("#|#FKTABLE="):
            tables[-1]["fks"].append(line)
        elif line.startswith("*|*"):
            tables[-1]["rows"].append(line[3:].split("*|*"))
    return tables


# ---------------------------------------------------------------------------
# The car-rental dictionary.
#
# Per column: name, kind ("A" text of n characters; "N" number of the display
# format's input length and decimals; "D" date; "T" toggle), properties and
# the texts. Kinds and lengths follow the help lines of the columns.

def col(name, kind, length=0, decimals=0, key="0", title="", help=(), error="", rule="",
        upcase=False, neg=False, right=False, default="", changeable=True, lov="",
        related="", label="", delete_test="", stored=None):
    return dict(name=name, kind=kind, length=length, decimals=decimals, key=key, title=title,
                help=list(help), error=error, rule=rule, upcase=upcase, neg=neg, right=right,
                default=default, changeable=changeable, lov=lov, related=related,
                label=label or title, delete_test=delete_test, stored=stored)


NOT_BLANK = "!=$"

DICTIONARY = [
    ("COMPANY", "Companies", [
        col("comp_name_id", "A", 25, key="1", title="Company Name", rule=NOT_BLANK,
            error="GIVE COMPANY NAME",
            help=["Company Name, 25 characters.",
                  "The name is a key to the table, exact match between input",
                  "value and table value is required regarding lower case,",
                  "spaces and so on."]),
        col("co_street", "A", 25, title="Street Address", rule=NOT_BLANK,
            error="GIVE STREET ADDRESS",
            help=["The companys street address, max 25 characters."]),
        col("co_address", "A", 25, title="Company Address", rule=NOT_BLANK,
            error="GIVE ADDRESS", help=["Company postal address, maximum 25 characters."]),
        col("co_postal_code", "A", 10, title="Postal Code", rule=NOT_BLANK, upcase=True,
            right=True, error="GIVE POSTAL CODE", help=["The companys postal code."]),
        col("co_phone_no", "A", 16, title="Company Phone Number", upcase=True,
            label="Company Phone", help=["The companys phone number, max 16 characters."]),
        col("co_credit_limit", "N", 6, title="Credit limit", right=True,
            help=["Allowed credit limit for the company, in dollars."]),
        col("co_discount", "N", 2, title="Discount", right=True, rule="<46",
            error="NO MORE THEN 45",
            help=["Possible discount, in percent without decimals."]),
        col("co_total_amt", "N", 10, 2, title="Total turnover", neg=True, right=True,
            help=["The companys total turnover.",
                  "Is updated automaticly when car is checked in."]),
        col("co_agree_date", "D", title="Agreement Date", upcase=True,
            error="WRONG DATE (YYMMDD)",
            help=["Date when agreement terms where added or changed."]),
        col("co_agree_rev", "N", 3, title="Versionnr Agreement", right=True,
            label="Agreement Rev.", help=["Versionnumber for agreement terms."]),
        col("co_agree_sign", "A", 3, title="Signature, Agreement term", upcase=True,
            rule=NOT_BLANK, error="GIVE SIGNATURE", label="Signature",
            help=["Signature for the person that added or changed the agreement",
                  "terms."]),
        col("co_agree_term1", "A", 60, title="Agreement, Line 1", label="Agreement 1",
            help=["Agreement terms, line 1."]),
        col("co_agree_term2", "A", 60, title="Agreement, Line 2", label="Agreement 2",
            help=["Agreement terms, line 2."]),
        col("co_agree_term3", "A", 60, title="Agreement, Line 3", label="Agreement 3",
            help=["Agreement terms, line 3."]),
    ]),
    ("CUSTOMER", "Customers", [
        col("customer_id", "A", 10, key="1", title="Customer ID", upcase=True, rule=NOT_BLANK,
            error="WRONG CUSTOMER ID", help=["Identity of the customer."]),
        col("cu_first_name", "A", 15, title="First Name", rule=NOT_BLANK, error="GIVE NAME",
            help=["The customers first name, max 15 characters."]),
        col("cu_last_name", "A", 20, title="Last Name", rule=NOT_BLANK, error="GIVE NAME",
            help=["The customers last name, max 20 characters."]),
        col("comp_name_id", "A", 25, title="Company Name", related="COMPANY",
            error="NO SUCH COMPANY", help=["Name on Company where customer is employed."]),
        col("cu_street", "A", 25, title="Street Address", rule=NOT_BLANK,
            error="GIVE STREET ADDRESS",
            help=["The customers street address, max 25 characters."]),
        col("cu_address", "A", 25, title="Customer, City", rule=NOT_BLANK,
            error="GIVE POSTAL ADDRESS", label="City",
            help=["The customers city, max 25 characters."]),
        col("cu_postal_code", "A", 10, title="Postal Code", upcase=True, right=True,
            rule=NOT_BLANK, error="GIVE POSTAL CODE", help=["The customers postal code."]),
        col("cu_country", "A", 3, title="Country Code", upcase=True, lov="COUNTRY",
            error="NO SUCH COUNTRY",
            help=["The customers country. Must match a predefined list of",
                  "country codes."]),
        col("cu_phone_no", "A", 16, title="Phone Number", upcase=True, rule=NOT_BLANK,
            error="MUST NOT BE BLANK", help=["The customers phone number."]),
        col("cu_total_amount", "N", 10, 2, title="Total turnover", neg=True, right=True,
            help=["The customers total turnover.", "Is updated automaticly at car checkin."]),
        col("cu_note", "A", 20, title="Comment", help=["Note field, max 20 characters."]),
    ]),
    ("RESERVATION", "Reservations", [
        col("reservation_id", "N", 6, key="1", title="Reservation Id", rule=">0",
            error="NULL NOT ALLOWED", help=["Reservation identity."]),
        col("customer_id", "A", 10, title="Customer Identity", upcase=True, changeable=False,
            related="CUSTOMER", error="NO SUCH CUSTOMER", label="Customer ID",
            help=["Identity of the customer."]),
        col("type_id", "N", 2, title="Car Type", related="VEH_TYPE", error="NO SUCH TYPE",
            help=["At reservation maintenance the car type that the customer",
                  "wants to rent is given.",
                  "At checkout the specific car with corresponding car type is",
                  "is reserved.",
                  "Is changeable as long as reservation status is equal to 'R'."]),
        col("vehicle_id", "A", 10, title="Car Number", upcase=True, related="VEHICLE",
            error="NO SUCH VEHICLE",
            help=["Identification of car.",
                  "At checkout the specific car with corresponding car type is",
                  "reserved."]),
        col("re_site_id", "A", 2, title="Checkout Site", upcase=True, related="SITE",
            error="NO SUCH SITE", help=["Checkout site."]),
        col("re_out_date", "D", title="Car Checkout Date", upcase=True, default="TODAY",
            error="ILLEGAL DATE (YYNNDD)", label="Checkout Date",
            help=["Car checkout date.", "Is maintained in the registration routine."]),
        col("re_return_date", "D", title="Car Checkin Date", upcase=True,
            error="ILLEGAL DATE (YYNNDD)", label="Checkin Date", help=["Car checkin date."]),
        col("re_day_no", "N", 2, title="Number of Rental days", right=True, default="0",
            label="Rental Days", help=["The number of rental days."]),
        col("re_week_no", "N", 2, title="Rental Weeks", right=True, default="0",
            help=["Number of rental weeks."]),
        col("re_month_no", "N", 2, title="Rental Month", right=True, default="0",
            help=["The number of rental months."]),
        col("re_long_no", "N", 2, title="Rental Periods", right=True, default="0",
            help=["The number of rental periods."]),
        col("re_odometer", "N", 6, title="Odometer rating in km", right=True,
            label="Odometer",
            help=["Odometer rating in km, is given at car checkin."]),
        col("re_total_amt", "N", 10, 2, title="Total charge", neg=True, right=True,
            default="0", rule=">49.99", error="NOT LESS THAN 50 $", help=["Total charge."]),
        col("re_status_flag", "A", 1, title="Status, R/O/I", upcase=True, default="R",
            rule="=R/=O/=I", error="R=RESERVED, O=CHECKOUT, I=CHECKIN", delete_test="=I",
            help=["Status for reservation:", " - R = reserved", " - O = checked out",
                  " - I = checked in"]),
        col("re_note", "A", 20, title="Note field"),
    ]),
    ("SITE", "Rental Sites", [
        col("site_id", "A", 2, key="1", title="Site Id", upcase=True, rule=NOT_BLANK,
            error="GIVE SITE", help=["Site identification, 2 characters."]),
        col("si_name", "A", 25, title="Site Name", rule=NOT_BLANK, error="GIVE SITE NAME",
            help=["Site Name, 25 characters."]),
        col("si_street", "A", 25, title="Site Street Address", rule=NOT_BLANK,
            error="GIVE STREET ADDRESS", label="Street Address",
            help=["Site street address, 25 characters."]),
        col("si_address", "A", 25, title="Site Address",
            help=["The sites address, max 25 characters."]),
        col("si_postal_code", "A", 10, title="Site Postal Code", upcase=True, right=True,
            rule=NOT_BLANK, error="GIVE POSTAL CODE", label="Postal Code",
            help=["Site postal code."]),
        col("si_phone_no", "A", 16, title="Site Phone Number", upcase=True, rule=NOT_BLANK,
            error="GIVE PHONE NUMBER", label="Phone Number",
            help=["Site phone number, 16 characters."]),
        col("si_note", "A", 20, title="Comments", help=["Comment field, 20 characters."]),
    ]),
    ("VEH_TYPE", "Vehicle Types", [
        col("type_id", "N", 2, key="1", title="Vehicle Type", rule=">0",
            error="NULL NOT VALID",
            help=["Vehicle type, all the cars are classified with a certain", "type."]),
        col("vt_descr", "A", 25, title="Description", rule=NOT_BLANK, error="GIVE DESCRIPTION",
            help=["Vehicle type description."]),
        col("vt_day_amt", "N", 8, 2, title="Daily Rate", help=["Rental rate per day."]),
        col("vt_week_amt", "N", 8, 2, title="Weekly Rate", help=["Rental rate per week."]),
        col("vt_month_amt", "N", 8, 2, title="Monthly Rate", help=["Rental rate per month."]),
        col("vt_long_amt", "N", 8, 2, title="Long-term Rate", help=["Long term rental rate."]),
    ]),
    ("VEHICLE", "Vehicles", [
        col("vehicle_id", "A", 10, key="1", title="Vehicle Number", upcase=True,
            rule=NOT_BLANK, error="ILLEGAL COMBINATION",
            help=["Vehicle registration number (ID)."]),
        col("type_id", "N", 2, title="Vehicle Type", related="VEH_TYPE", error="NO SUCH TYPE",
            help=["Vehicle Type. Only Types from Vehicle Type tabel are allowed",
                  "This field is not changable."]),
        col("site_id", "A", 2, title="Site Id", upcase=True, related="SITE",
            error="NO SUCH SITE", help=["Site office to which this Vehicle belongs."]),
        col("ve_manuf_make", "A", 15, title="Car Manufacturer", rule=NOT_BLANK,
            error="GIVE MANUFACTURER", label="Manufacturer", help=["Car Manufacturer."]),
        col("ve_manuf_model", "A", 20, title="Vehicle Model", rule=NOT_BLANK,
            error="GIVE MODEL", help=["Manufacture model description."]),
        col("ve_manuf_year", "A", 4, title="Car Year", error="ILLEGAL YEAR",
            help=["Manufactoring year."]),
        col("ac", "T", title="Toggle field", default="N", label="Air-conditioned",
            help=["Air-conditioned"]),
        col("aut", "T", title="Toggle field", default="N", label="Automatic",
            help=["Automatic-gearbox"]),
        col("ve_free_flag", "A", 1, title="Status Flag, Free", upcase=True, right=True,
            default="Y", rule="=Y/=N", error="Y (FREE) OR N (NOT FREE)", label="Free",
            help=["Flag for Vehicle.", "  - Y = free", "  - N = occupied"]),
        col("ve_note", "A", 20, title="Comments", help=["Comment field."]),
    ]),
]

# Declared foreign keys, in the order in which they were added to the dictionary.
FOREIGN_KEYS = [
    ("CUSTOMER", "COMPANY", ["COMP_NAME_ID"]),
    ("VEHICLE", "SITE", ["SITE_ID"]),
    ("VEHICLE", "VEH_TYPE", ["TYPE_ID"]),
    ("RESERVATION", "CUSTOMER", ["CUSTOMER_ID"]),
    ("RESERVATION", "SITE", ["RE_SITE_ID"]),
    ("RESERVATION", "VEH_TYPE", ["TYPE_ID"]),
    ("RESERVATION", "VEHICLE", ["VEHICLE_ID"]),
]

CHILDREN = {
    "COMPANY": ["CUSTOMER"],
    "CUSTOMER": ["RESERVATION"],
    "SITE": ["VEHICLE", "RESERVATION"],
    "VEH_TYPE": ["VEHICLE", "RESERVATION"],
    "VEHICLE": ["RESERVATION"],
}

COUNTRIES = [("AND", "Andorra"), ("ARG", "Argentina"), ("AUS", "Australia"),
             ("BEL", "Belgium"), ("BRA", "Brazil"), ("CAN", "Canada"), ("DEN", "Denmark"),
             ("FRA", "France"), ("GER", "Germany"), ("ITA", "Italy"), ("LUX", "Luxembourg"),
             ("NOR", "Norway"), ("SPA", "Spain"), ("SWE", "Sweden"),
             ("USA", "United States of America")]


def storage(c):
    """(data type, input length, decimals, storage type, stored length, domain)."""
    if c["kind"] == "A":
        return "A", c["length"], 0, "A", c["length"], ""
    if c["kind"] == "T":
        return "A", 1, 0, "A", 1, "TOGGLE"
    if c["kind"] == "D":
        return "D", 6, 0, "T", 8, "SHORT_DATE"
    n, d = c["length"], c["decimals"]
    digits = n - (1 if d else 0)
    size = 2 if digits <= 4 else (4 if digits <= 9 else 8)
    return "N", n, d, "I", size, ""


def struct_type(storage_type, stored):
    if storage_type == "A":
        return "CHAR(%d)" % stored
    if storage_type == "V":
        return "VARYING(%d)" % stored
    if storage_type == "T":
        return "DATE"
    if storage_type == "F":
        return "REAL" if stored == 4 else "DOUBLE"
    return {2: "WORD", 4: "INTEGER", 8: "QUAD"}[stored]


def start_positions(columns):
    """start_pos and start_pos_asc of each column, in listing order."""
    lengths = {}
    for c in columns:
        if c["key_part_1"] not in ("0", ""):
            lengths[int(c["key_part_1"])] = c["char_stored"]
    starts, p = {}, 1
    for k in sorted(lengths):
        starts[k] = p
        p += lengths[k]
    s = 1
    for c in columns:
        if c["key_part_1"] not in ("0", ""):
            c["start_pos"] = starts[int(c["key_part_1"])]
        else:
            c["start_pos"] = p
            p += c["char_stored"]
        c["start_pos_asc"] = "%04d" % min(s, 9999)
        s += c["char_stored"]


def field_rows():
    rows = []
    for table, _, columns in DICTIONARY:
        out = []
        for c in columns:
            data_type, n, d, st, stored, domain = storage(c)
            help_lines = c["help"] + [""] * (7 - len(c["help"]))
            assert len(c["help"]) <= 7
            r = dict(table_name=table, column_name=c["name"].upper(), comment_text=c["title"],
                     mod_date=DAY, domain_name=domain, data_type=data_type, char_input=n,
                     decimals=d, neg_pos="N" if c["neg"] else "P", storage_type=st,
                     char_stored=stored, key_part_1=c["key"], outside_casckey="Y",
                     key_incr="N", access_test="", cop_def_value="N", echo_code="Y",
                     upcase="Y" if c["upcase"] else "N",
                     justification="R" if c["right"] else "L", extra_test="N",
                     modify_code="Y" if c["changeable"] else "N", validation=c["rule"],
                     foreign_key_ref="N", target_table=c["related"],
                     existing_record="Y" if c["related"] else "N", error_message=c["error"],
                     deletion_test=c["delete_test"], status_codes="",
                     lov_code="Y" if c["lov"] else "N", lov_table_name=c["lov"],
                     screen_label=c["label"], col_name_long="", def_value=c["default"],
                     view_dbkey_ind=1, latest_update=STAMP)
            for i in range(2, 10):
                r["key_part_%d" % i] = "0"
            for i, h in enumerate(help_lines, 1):
                r["handbook_text_%d" % i] = h
            out.append(r)
        start_positions(out)
        rows.extend(out)
    return rows


def relation_rows():
    rows = []
    for table, comment, _ in DICTIONARY:
        r = dict(table_name=table, comment_text=comment, description=comment, version="1.0",
                 cre_date=DAY, cre_sign=SIGN, mod_date=DAY, mod_sign=SIGN, delete_module="",
                 table_name_long="", database_name="DBASE_NAME", table_type="T",
                 latest_update=STAMP)
        for i, child in enumerate(CHILDREN.get(table, []), 1):
            r["child_table_%02d" % i] = child
            r["delete_code_%02d" % i] = "C"
        rows.append(r)
    return rows


def unitykey_rows():
    rows = []
    for src, tgt, keys in FOREIGN_KEYS:
        r = dict(source_table=src, target_table=tgt, latest_update=STAMP)
        for i, k in enumerate(keys, 1):
            r["key_column_%d" % i] = k
        rows.append(r)
    return rows


def unity_rows():
    """The paths that adding each table and then each foreign key gives."""
    paths = []  # dicts; looked up by (table_name, target_table)

    def find(t, g):
        return next((p for p in paths if p["table_name"] == t and p["target_table"] == g), None)

    def add(t, g, interm, src_keys, int_keys):
        if find(t, g) is not None:
            return
        p = dict(table_name=t, target_table=g, interm_table=interm, latest_update=STAMP)
        for i in range(1, 10):
            p["key%d_src_table" % i] = src_keys[i - 1] if i <= len(src_keys) else ""
            p["key%d_int_table" % i] = int_keys[i - 1] if i <= len(int_keys) else ""
        paths.append(p)

    for table, _, _ in DICTIONARY:
        add(table, table, "", [], [])
    declared = []
    for src, tgt, keys in FOREIGN_KEYS:
        declared.append((src, tgt, keys))
        add(src, tgt, "", keys, [])
        # Forward: from src through tgt to the tables tgt refers to.
        for s2, x, k2 in sorted(declared, key=lambda f: f[1]):
            if s2 == tgt:
                add(src, x, tgt, keys, k2)
        # Backward: every table that reaches src, through src to tgt.
        reaching = [p for p in paths
                    if p["interm_table"] == src
                    or (p["target_table"] == src and p["interm_table"] == ""
                        and p["table_name"] != src)]
        seen = set()
        for p in sorted(reaching, key=lambda p: p["table_name"]):
            s = p["table_name"]
            if s in seen:
                continue
            seen.add(s)
            src_keys = [p["key%d_src_table" % i] for i in range(1, 10)]
            add(s, tgt, src, [k for k in src_keys if k], keys)
    return paths


# ---------------------------------------------------------------------------
# Domains, formats, the list of values and the system rows.

def domain_rows():
    base = dict(neg_pos="P", format_code_out="", dom_name_long="", unit_stored="",
                char_set_info="", char_set_decf="", unit_stor_decf="", byte_char=0,
                byte_char_decf=0, latest_update=STAMP)
    return [
        dict(base, domain_name="DEFAULT_DATE", description="Date and time",
             format_code="GND", data_type="D", char_input=19, decimals=0, storage_type="T",
             upcase="N", justification="L", char_stored=8, format_code_out="GND"),
        dict(base, domain_name="SHORT_DATE", description="Date, short form",
             format_code="SHD", data_type="D", char_input=6, decimals=0, storage_type="T",
             upcase="Y", justification="L", char_stored=8, format_code_out="SHD"),
        dict(base, domain_name="TOGGLE", description="Toggle field, Y or N",
             format_code="###", data_type="A", char_input=1, decimals=0, storage_type="A",
             upcase="Y", justification="L", char_stored=1),
    ]


def format_rows():
    rows = [
        ("###", "Format for CheckBoxes", "#", "N", ""),
        ("GND", "General Date", "YYYY-NN-DD GG:II:SS", "", "ILLEGAL DATE"),
        ("LND", "Long Date", "DD MMM YYYY", "", "ILLEGAL DATE"),
        ("MDD", "Medium Date", "DD-MMM-YY", "", "ILLEGAL DATE"),
        ("SHD", "Short Date", "YYNNDD", "", "ILLEGAL DATE (YYNNDD)"),
        ("LNT", "Long Time", "GG:II:SS", "", "ILLEGAL TIME"),
        ("MDT", "Medium Time", "GG:II", "", "ILLEGAL TIME"),
        ("SHT", "Short Time", "GGII", "", "ILLEGAL TIME"),
        ("GNN", "General Number", "", "", "ILLEGAL NUMBER"),
        ("CRN", "Currency", "", "", "ILLEGAL AMOUNT"),
        ("FXN", "Fixed", "", "", "ILLEGAL NUMBER"),
        ("STN", "Standard", "", "", "ILLEGAL NUMBER"),
        ("PCN", "Percent", "", "", "ILLEGAL PERCENTAGE"),
        ("SCN", "Scientific", "", "", "ILLEGAL NUMBER"),
    ]
    return [dict(format_code=c, description=d, format_string=f, def_value=v, error_message=e,
                 char_format=0, format_dfm="", text_field="N", line_wrap="N", nr_rows=1,
                 latest_update=STAMP) for c, d, f, v, e in rows]


def lov_rows():
    table = [dict(lov_table_name="COUNTRY", description="Country codes", code_length=10,
                  text_length=30, error_message="NO SUCH COUNTRY", label_text="Country",
                  code_heading="Code", text_heading="Country", nr_of_rows=10, heb_type="N",
                  latest_update=STAMP)]
    values = [dict(lov_table_name="COUNTRY", lov_code=c, lov_descr=d, latest_update=STAMP)
              for c, d in COUNTRIES]
    return table, values


# The common texts of the generated applications, by message number.
COMMON_TEXTS = [
    "Do you really want to exit the application?",
    "Clipboard does not contain text",
    "Information about the application",
    "'sShortDate' incorrect in WIN.INI (Intl).",
    "'sShortDate' not found in WIN.INI (Intl).",
    "The '1000 Separator' in the Windows Control Panel (International) is required to "
    "contain a character (space is ok).",
    "The '1000 Separator' and the 'Decimal Separator' in the Control Panel (International) "
    "may not be set to the same char.",
    "'sThousand' not found in WIN.INI (Intl).",
    "'sDecimal' not found in WIN.INI (Intl).",
    "Error:",
    "Source:",
    "Event:",
    "Username Required - Please Enter Username",
    "Nodename Required - Please Enter Nodename",
    "Data Source Required - Please Enter Data Source",
    "Server Sign In",
    "Help is not available for this field",
    "Help on Field",
    "  Edit record attributes (Update mode)",
    "  Edit record attributes (Insert mode)",
    "  Enter an Identifier or browse with First/Prev/Next/Last, then press TAB or ENTER to "
    "edit the record",
    "  Enter selection criteria and click StartSearch to retrieve records from the database",
    "  Click EditAttributes to edit the selected record",
    "Row",
    "Found records based on requested selection",
    "",
    "Click a row to select a record",
    "",
    "Doubleclick or press 'EditAttributes' or ENTER to edit the attributes of the selected "
    "record",
    "Doubleclick or press 'OK' to return values from the selected record",
    "",
    "",
    "List of found records",
    " Enter the attributes part to edit the record",
    " Close this window and return to the calling form, no data is returned",
    " Delete the current record from the database",
    " Retrieve the first record from the database",
    " Start database search based on selections made and retrieve the first page of records",
    " Display context sensitive help for thecurrent field",
    " Retrieve the last record from the database",
    " Enter insert editing mode for a new record to the database",
    " Retrieve the next record from the database",
    " Close this window and return data to the calling form",
    " Retrieve the previous record from the database",
    " Save the current record to the database",
    " Undo the editing made in the current record in this form",
    "Invalid numeric data",
    "Negative value not allowed",
    "Invalid date",
    "Procedure:",
    "Method GetRecordMatch failed.",
    "Method GetFirstRecord failed.",
    "Method GetPreviousRecord failed.",
    "Method GetNextRecord failed.",
    "Method GetLastRecord failed.",
    "Method ReadRelatedTable failed.",
    "Method DeleteRecord failed.",
    "Method UpdateRecord failed.",
    "Method CheckChildTables failed.",
    "Method InsertRecord failed.",
    "Method GetFirstPage failed.",
    "Method GetNextPage failed.",
    "Invalid field value.",
    "Invalid reference to a Collection Item.",
    "Server Connection reference 'DBServerConn' already set.",
    "Server Connection reference 'DBServerConn' not set.",
    "Method ServerConnect failed.",
    "Method ServerDisconnect failed.",
    "Reference to the DB middleware DBMware already set.",
    "Reference to the DB middleware DBMware not set.",
    "Invalid row index.",
    "Invalid column name.",
    "Invalid table name.",
    "Invalid internal date format, must be '",
    "Invalid internal numeric format, must be '...####.##...'.",
    "Error in DescribeError when calling StmtGetHandle.",
    "Environment Handle:",
    "Driver Handle:",
    "Statement Handle:",
    "Invalid Environment Handle.",
    "Invalid Driver Handle.",
    "Invalid Statement Handle.",
    "Method GetRecordLatest failed.",
    "  Click a cell to change its value, or EditAttributes to edit the whole record",
    "Click a cell to change its value; doubleclick or press 'EditAttributes' to edit the "
    "attributes of the selected record",
    "This cell is display only and cannot be changed.",
    "The record could not be updated.",
    "The record could not be inserted.",
    "Do you want to go on entering new records?",
    "The key of a stored record cannot be changed.",
    "Do you want to leave the new record without saving it?",
    "Do you want to leave the record without saving your changes?",
]

# Standard messages of the master-table and select-table building blocks. The
# numbers 50 to 92 carry the texts of the common messages of the same number,
# shortened to one row where they are longer.
SHORT_TEXTS = {
    64: "Invalid reference to a Collection Item.",
    65: "Connection 'DBServerConn' already set.",
    66: "Connection 'DBServerConn' not set.",
    69: "Middleware DBMware already set.",
    70: "Middleware DBMware not set.",
    75: "Invalid internal numeric format.",
    76: "DescribeError failed in StmtGetHandle.",
    84: "  Click a cell or EditAttributes to edit",
    85: "Click a cell or doubleclick to edit.",
    86: "This cell is display only.",
    89: "Go on entering new records?",
    90: "A stored key cannot be changed.",
    91: "Leave the new record without saving it?",
    92: "Leave the record without saving changes?",
}
MTAB_OWN = [
    ("05", "Record not found.", "W"),
    ("06", "Record already exists.", "W"),
    ("09", "Do you want to delete the record?", "Q"),
    ("10", "The record has been deleted.", "T"),
    ("12", "Record changed by another user.", "W"),
    ("15", "Do you want to save your changes?", "Q"),
    ("16", "A value is required in this field.", "W"),
    ("19", "No more records.", "W"),
    ("20", "The record has been saved.", "T"),
    ("21", "Delete refused, dependent records exist", "W"),
    ("99", "Unexpected error.", "F"),
]
STAB_OWN = [
    ("01", "No records match the selection.", "W"),
    ("05", "Record not found.", "W"),
    ("15", "Do you want to save your changes?", "Q"),
    ("19", "No more records.", "W"),
    ("20", "The record has been saved.", "T"),
    ("99", "Unexpected error.", "F"),
]


def split_common(text):
    """The three rows of a common message: 40 characters each, so that no row
    ends in a blank (a blank at a row end would be lost on reading)."""
    parts, rest = [], text
    for _ in range(3):
        cut = min(40, len(rest))
        while cut < len(rest) and cut > 0 and rest[cut - 1] == " ":
            cut -= 1
        parts.append(rest[:cut])
        rest = rest[cut:]
    assert rest == "", text
    return parts


def message_rows():
    rows = []
    for nr, text in enumerate(COMMON_TEXTS, 1):
        parts = split_common(text)
        assert "".join(parts) == text
        for block, part in zip(("CMES1", "CMES2", "CMES3"), parts):
            rows.append(dict(build_block=block, mess_nr="%02d" % nr, user_language="ENG",
                             message_text=part, mess_type="T", latest_update=STAMP))
    for block, own, numbers in (
            ("M_TAB", MTAB_OWN, list(range(50, 93))),
            ("S_TAB", STAB_OWN, list(range(50, 87)) + [92])):
        msgs = {nr: (t, ty) for nr, t, ty in own}
        for n in numbers:
            text = SHORT_TEXTS.get(n, COMMON_TEXTS[n - 1])
            msgs["%02d" % n] = (text, "F" if n >= 51 and n <= 83 else "T")
        for nr in sorted(msgs):
            text, ty = msgs[nr]
            rows.append(dict(build_block=block, mess_nr=nr, user_language="ENG",
                             message_text=text, mess_type=ty, latest_update=STAMP))
    order = {"CMES1": 0, "CMES2": 1, "CMES3": 2, "M_TAB": 3, "S_TAB": 4}
    rows.sort(key=lambda r: (order[r["build_block"]], r["mess_nr"]))
    return rows


RESERVED = ["ALTER", "AND", "BY", "CHAR", "CREATE", "DATE", "DELETE", "DROP", "FROM",
            "GROUP", "INDEX", "INSERT", "INTO", "KEY", "NOT", "NULL", "OR", "ORDER",
            "SELECT", "TABLE", "UPDATE", "USER", "VALUES", "VIEW", "WHERE"]


def system_rows():
    return dict(
        qvd_system_def_opt=[dict(system_key="SYSTEM", char_set_info="", latest_update=STAMP)],
        # The key is "SYSTEM" padded to 15 characters: the readers look for that text.
        qvd_system_lang=[dict(system_key="SYSTEM         ", base_language="ENG",
                              latest_update=STAMP)],
        qvd_system_operator=[dict(op_username="ADMIN", op_name="Demo administrator",
                                  op_code="", op_code_conv=0, op_batch_que="SYS$BATCH",
                                  op_print_que="SYS$PRINT", op_time_out=0, op_print_type="",
                                  latest_update=STAMP)],
        qvd_system_res_words=[dict(reserved_word=w, description="SQL reserved word",
                                   latest_update=STAMP) for w in RESERVED],
        qvd_lang_message=message_rows(),
    )


# ---------------------------------------------------------------------------
# The two design modules.

MTAB = "CUSTMAS"
STAB = "CUSTLST"

# Layout options of the project template (twips), as a new project has them.
MAIN = dict(height=3195, width=7890, row_dist=390, non_key_row=350, key_row=270,
            fld_height=300, fld_dist=200, pos_row=136, text=160, label=100)
EXT = dict(height=3555, width=7215, row_dist=390, non_key_row=350, fld_height=300,
           fld_dist=200, pos_row=136, text=160, label=100)


def general_row(module, table, block, **values):
    r = dict(module_name=module, table_name=table, build_block=block, storage_code="Y",
             modify_code="Y", delete_code="Y", q_cop_def_val="N", q_update_ok="Y",
             q_storing_ok="Y", select_column="", window_nr=0, start_row=1, start_col=1,
             nr_rows=21, nr_cols=80, video_type=0, border="N", output_dir="SRC",
             gen_date=DAY, gen_version=0, page_rows=21, page_cols=80, row_adr_type="R",
             new_page="N", q_extra_page="Y", end_row=0, end_col=0, start_row_page=0,
             start_col_page=0, programmer_sign=SIGN, programmer_date=DAY, first_panel="KK",
             design_version="3.1", max_page_sel=0, latest_update=STAMP,
             pc_shortname=module.lower(), pc_modal="N", pc_buff_size=0)
    r.update(values)
    return r


def general2_row(module):
    return dict(module_name=module, latest_update=STAMP)


def panel_row(module, name, ptype, descr, nr, rows=20, border_label=""):
    return dict(module_name=module, panel_name=name, panel_type=ptype, description=descr,
                deact_panel="N", start_row=2, start_col=1, nr_rows=rows, nr_cols=80,
                video_type=0, border="N", border_label=border_label, display_sel="N",
                display_fld="N", display_key="N", quit_return_fld="N", read_return_fld="N",
                ready_leave_key="K", read_choice_sel="K", quit_choice_sel="L", quit_query="N",
                last_fld_action="R", perform_valid="N", select_eq_func="0", q_update_ok="N",
                q_storing_ok="N", fun_always_act="N", ext_act_if_fld="N", keypart_i_o="N",
                panel_nr_ext=str(nr), latest_update=STAMP)


def column_of(table, column):
    for t, _, columns in DICTIONARY:
        if t == table:
            for c in columns:
                if c["name"].upper() == column:
                    return c
    raise KeyError((table, column))


class Placement:
    """Field positions of the flow layout of a new project's forms."""

    def __init__(self):
        self.key_col = MAIN["pos_row"]
        self.key_order = 1
        self.panels = {}
        self.grid_col = 1

    def width(self, opts, c):
        _, n, _, _, _, _ = storage(c)
        return (max(1, len(c["label"].rstrip())) * opts["label"] + n * opts["text"]
                + 2 * opts["fld_dist"])

    def key(self, c):
        w = self.width(MAIN, c)
        assert self.key_col + w < MAIN["width"] or self.key_col == MAIN["pos_row"]
        pos = (MAIN["key_row"], self.key_col)
        self.key_col += w + MAIN["fld_dist"]
        order = self.key_order
        self.key_order += 1
        return pos, order

    def field(self, panel, c):
        opts = MAIN if panel == "WOLK_PC_DBOX_BP" else EXT
        st = self.panels.setdefault(panel, dict(y=opts["non_key_row"], x=opts["pos_row"],
                                                order=1))
        w = self.width(opts, c)
        if st["x"] + w >= opts["width"] and st["x"] != opts["pos_row"]:
            assert st["y"] + opts["row_dist"] + opts["fld_height"] < opts["height"], \
                "field %s overflows its panel" % c["name"]
            st["y"] += opts["row_dist"]
            st["x"] = opts["pos_row"]
        pos = (st["y"], st["x"])
        st["x"] += w + opts["fld_dist"]
        order = st["order"]
        st["order"] += 1
        return pos, order


def fldpan_row(module, panel, table, column, field_type, group, order, pos, buttons=""):
    c = column_of(table, column)
    _, n, d, _, _, _ = storage(c)
    r = dict(module_name=module, panel_name=panel, table_name=table, column_name=column,
             vt_row="01", column_position="001", field_type=field_type, screen_group=group,
             refresh_code="N", input_order=order, module_to_call="", formula="", rounding=0,
             char_input=n, decimals=d, return_value="N", handbook_head=c["label"][:15],
             result_default="0", module_def_val="N", sum_pointer="00", ext_before="N",
             ext_after="=", format_code_out="", select_type="=", field_attribute="",
             function_text="", act_type="S", latest_update=STAMP, pc_row_pos=pos[0],
             pc_col_pos=pos[1], pc_visible=1)
    for i in range(1, 9):
        r["prog_func_%d" % i] = "Y" if str(i) in buttons else "N"
    return r


def module_rows():
    t = {}
    t["qvd_screen_general"] = [
        general_row(MTAB, "CUSTOMER", "M_TAB", description="Customer maintenance",
                    screen_heading="Customers", program_name="Customers",
                    handbook_text_1="Maintains the customers of the car rental.",
                    handbook_text_2="Button 1 finds a customer in the customer list."),
        general_row(STAB, "CUSTOMER", "S_TAB", description="Customer list",
                    screen_heading="Find Customer", program_name="Customer List",
                    handbook_text_1="Lists the customers, selected by last name.",
                    pc_modal="Y", pc_buff_size=50),
    ]
    t["qvd_screen_general_2"] = [general2_row(MTAB), general2_row(STAB)]

    panels = [panel_row(MTAB, "WOLK_PC_DBOX_BP", "FLD", "Main PC Form", 0)]
    for i in range(1, 9):
        if i == 1:
            panels.append(panel_row(MTAB, "WOLK_PC_DBOX_E1", "EXT", "Address", 1,
                                    border_label="Customer Address"))
        else:
            panels.append(panel_row(MTAB, "WOLK_PC_DBOX_E%d" % i, "EXT", "", i))
    panels.append(panel_row(STAB, "WOLK_PC_DBOX_BP", "FLD", "Main PC Form", 0, rows=51))
    t["qvd_screen_panels"] = panels

    # The master-table form: the key, the customer's attributes (the country
    # with its list of values), the company's phone number shown through the
    # customer's foreign key, and the address on the first extended form. The
    # command button was added after the fields, so every field carries it.
    place = Placement()
    fp = []
    pos, order = place.key(column_of("CUSTOMER", "CUSTOMER_ID"))
    fp.append(fldpan_row(MTAB, "WOLK_PC_DBOX_BP", "CUSTOMER", "CUSTOMER_ID", "K", 1, order,
                         pos, buttons="1"))
    layout = [
        ("WOLK_PC_DBOX_BP", "CUSTOMER", "CU_FIRST_NAME", "I"),
        ("WOLK_PC_DBOX_BP", "CUSTOMER", "CU_LAST_NAME", "I"),
        ("WOLK_PC_DBOX_BP", "CUSTOMER", "COMP_NAME_ID", "I"),
        ("WOLK_PC_DBOX_BP", "COMPANY", "CO_PHONE_NO", "V"),
        ("WOLK_PC_DBOX_BP", "CUSTOMER", "CU_PHONE_NO", "I"),
        ("WOLK_PC_DBOX_BP", "CUSTOMER", "CU_COUNTRY", "I"),
        ("WOLK_PC_DBOX_E1", "CUSTOMER", "CU_STREET", "I"),
        ("WOLK_PC_DBOX_E1", "CUSTOMER", "CU_ADDRESS", "I"),
        ("WOLK_PC_DBOX_E1", "CUSTOMER", "CU_POSTAL_CODE", "I"),
        ("WOLK_PC_DBOX_E1", "CUSTOMER", "CU_NOTE", "I"),
        ("WOLK_PC_DBOX_E1", "CUSTOMER", "CU_TOTAL_AMOUNT", "I"),
    ]
    for panel, table, column, ftype in layout:
        pos, order = place.field(panel, column_of(table, column))
        fp.append(fldpan_row(MTAB, panel, table, column, ftype, 2, order, pos, buttons="1"))
    # The select-table grid: its columns in grid order.
    for i, column in enumerate(["CUSTOMER_ID", "CU_LAST_NAME", "CU_FIRST_NAME", "CU_ADDRESS",
                                "CU_PHONE_NO"], 1):
        ftype = "K" if column == "CUSTOMER_ID" else "I"
        fp.append(fldpan_row(STAB, "WOLK_PC_DBOX_BP", "CUSTOMER", column, ftype, 2, 0,
                             (0, i)))
    t["qvd_screen_fldpan"] = fp

    t["qvd_screen_extsub"] = [dict(module_name=MTAB, module_to_call=STAB, after_update="0",
                                   comment_text="Find a customer", act_type="",
                                   latest_update=STAMP)]
    t["qvd_screen_retu_data"] = [dict(calling_module=MTAB, called_module=STAB,
                                      receiving_table="CUSTOMER", receiving_col="CUSTOMER_ID",
                                      sending_table="CUSTOMER", sending_column="CUSTOMER_ID",
                                      const_value="", latest_update=STAMP)]
    t["qvd_screen_functions"] = [dict(module_name=MTAB, prog_func_nr="1",
                                      function_text="Find Customer", activate_code="",
                                      validation_code="N", module_or_panel=STAB,
                                      description="Find a customer", function_type="",
                                      latest_update=STAMP)]
    t["qvd_screen_messages"] = [dict(module_name=MTAB, mess_nr="05",
                                     message_text="No customer with this identity.",
                                     mess_type="W", latest_update=STAMP)]

    # The select-table module: its parameters, with the selection value of
    # criterion 1 in parameter 06, and its one selection criterion.
    params = [("01", "A", "P_FIRST_PANEL", "S-PAR, panel to enter first", 15),
              ("02", "N", "P_START_ROW", "S-PAR, not used", 0),
              ("03", "N", "P_START_COL", "S-PAR, not used", 0),
              ("04", "N", "P_NR_ROWS", "S-PAR, not used", 0),
              ("05", "A", "P_RETURN_DATA", "S-PAR, return value (Y/K/N)", 1),
              ("06", "A", "P_KEY_VALUE", "S-PAR, fixed keyvalue/select 1", 0),
              ("07", "A", "P_SELECT_2", "S-PAR, selection 2", 0),
              ("08", "A", "P_SELECT_3", "S-PAR, selection 3", 0),
              ("09", "A", "P_SELECT_4", "S-PAR, selection 4", 0),
              ("10", "A", "P_SELECT_5", "S-PAR, selection 5", 0)]
    heading = "Last Name"
    crit = column_of("CUSTOMER", "CU_LAST_NAME")
    rows = []
    for nr, ptype, name, descr, length in params:
        if nr == "06":
            ptype = storage(crit)[0]
            length = storage(crit)[4]
            descr = "S_PAR, " + heading[:23]
        rows.append(dict(module_name=STAB, param_nr=nr, param_type=ptype, param_name=name,
                         description=descr, param_ret="N", param_length=length,
                         mod_field_name="", mod_field_mode="", table_name="",
                         latest_update=STAMP))
    t["qvd_screen_subparam"] = rows
    t["qvd_common_select"] = [dict(module_name=STAB, select_nr="01", table_name="CUSTOMER",
                                   column_name="CU_LAST_NAME", heading_text=heading,
                                   select_value="", select_type="=", range_selection="N",
                                   latest_update=STAMP)]
    return t


# ---------------------------------------------------------------------------
# Prototype tables with their sample rows.

SAMPLES = {
    "COMPANY": [
        dict(comp_name_id="Baltic Shipping", co_street="Harbour Road 12",
             co_address="Gothenburg", co_postal_code="41104", co_phone_no="+46 31 700 1200",
             co_credit_limit=50000, co_discount=10, co_total_amt="12450.00",
             co_agree_date="1997-03-01 00:00:00", co_agree_rev=2, co_agree_sign="ADM",
             co_agree_term1="Monthly invoice, 30 days net.",
             co_agree_term2="Discount on all vehicle types.", co_agree_term3=""),
        dict(comp_name_id="Nordic Software", co_street="Main Street 5", co_address="Oslo",
             co_postal_code="0150", co_phone_no="+47 22 10 20 30", co_credit_limit=20000,
             co_discount=5, co_total_amt="3980.50", co_agree_date="1996-11-15 00:00:00",
             co_agree_rev=1, co_agree_sign="ADM", co_agree_term1="Invoice per rental.",
             co_agree_term2="", co_agree_term3=""),
        dict(comp_name_id="Alpine Tours", co_street="Bahnhofstrasse 3",
             co_address="Luxembourg", co_postal_code="1616", co_phone_no="+352 40 50 60",
             co_credit_limit=10000, co_discount=0, co_total_amt="0.00",
             co_agree_date="1997-05-20 00:00:00", co_agree_rev=1, co_agree_sign="ADM",
             co_agree_term1="Payment on checkout.", co_agree_term2="", co_agree_term3=""),
    ],
    "CUSTOMER": [
        dict(customer_id="C1001", cu_first_name="Anna", cu_last_name="Lindqvist",
             comp_name_id="Baltic Shipping", cu_street="Storgatan 7",
             cu_address="Gothenburg", cu_postal_code="41301", cu_country="SWE",
             cu_phone_no="+46 31 123 456", cu_total_amount="2450.00", cu_note="Regular"),
        dict(customer_id="C1002", cu_first_name="Ola", cu_last_name="Nordmann",
             comp_name_id="Nordic Software", cu_street="Karl Johans gate 1",
             cu_address="Oslo", cu_postal_code="0154", cu_country="NOR",
             cu_phone_no="+47 22 33 44 55", cu_total_amount="980.50", cu_note=""),
        dict(customer_id="C1003", cu_first_name="Marie", cu_last_name="Dubois",
             comp_name_id="Alpine Tours", cu_street="Rue Haute 22", cu_address="Luxembourg",
             cu_postal_code="2013", cu_country="LUX", cu_phone_no="+352 22 11 00",
             cu_total_amount="0.00", cu_note="New customer"),
        dict(customer_id="C1004", cu_first_name="John", cu_last_name="Miller",
             comp_name_id="Baltic Shipping", cu_street="Elm Street 40",
             cu_address="Toronto", cu_postal_code="M5V2T6", cu_country="CAN",
             cu_phone_no="+1 416 555 0100", cu_total_amount="-120.00", cu_note="Credit"),
    ],
    "SITE": [
        dict(site_id="GO", si_name="Gothenburg Central", si_street="Station Square 1",
             si_address="Gothenburg", si_postal_code="41103", si_phone_no="+46 31 800 900",
             si_note="Open all week"),
        dict(site_id="OS", si_name="Oslo Airport", si_street="Terminal Road 2",
             si_address="Gardermoen", si_postal_code="2061", si_phone_no="+47 64 81 20 00",
             si_note=""),
    ],
    "VEH_TYPE": [
        dict(type_id=1, vt_descr="Compact car", vt_day_amt="49.00", vt_week_amt="290.00",
             vt_month_amt="990.00", vt_long_amt="2700.00"),
        dict(type_id=2, vt_descr="Family car", vt_day_amt="69.00", vt_week_amt="390.00",
             vt_month_amt="1390.00", vt_long_amt="3800.00"),
        dict(type_id=3, vt_descr="Minibus", vt_day_amt="99.00", vt_week_amt="590.00",
             vt_month_amt="1990.00", vt_long_amt="5400.00"),
    ],
    "VEHICLE": [
        dict(vehicle_id="ABC123", type_id=1, site_id="GO", ve_manuf_make="Volvo",
             ve_manuf_model="440 GL", ve_manuf_year="1996", ac="N", aut="N",
             ve_free_flag="N", ve_note=""),
        dict(vehicle_id="DEF456", type_id=2, site_id="GO", ve_manuf_make="Saab",
             ve_manuf_model="900 SE", ve_manuf_year="1997", ac="Y", aut="Y",
             ve_free_flag="Y", ve_note="Roof rack"),
        dict(vehicle_id="GH78901", type_id=2, site_id="OS", ve_manuf_make="Volvo",
             ve_manuf_model="850 Estate", ve_manuf_year="1996", ac="Y", aut="N",
             ve_free_flag="Y", ve_note=""),
        dict(vehicle_id="JK23456", type_id=3, site_id="OS", ve_manuf_make="Volkswagen",
             ve_manuf_model="Caravelle", ve_manuf_year="1995", ac="N", aut="N",
             ve_free_flag="Y", ve_note="Nine seats"),
    ],
    "RESERVATION": [
        dict(reservation_id=1, customer_id="C1001", type_id=1, vehicle_id="ABC123",
             re_site_id="GO", re_out_date="1997-05-26 00:00:00",
             re_return_date="1997-05-30 00:00:00", re_day_no=4, re_week_no=0, re_month_no=0,
             re_long_no=0, re_odometer=41250, re_total_amt="196.00", re_status_flag="I",
             re_note=""),
        dict(reservation_id=2, customer_id="C1001", type_id=1, vehicle_id="ABC123",
             re_site_id="GO", re_out_date="1997-06-01 00:00:00", re_return_date="",
             re_day_no=0, re_week_no=1, re_month_no=0, re_long_no=0, re_odometer=0,
             re_total_amt="290.00", re_status_flag="O", re_note="Weekend trip"),
        dict(reservation_id=3, customer_id="C1002", type_id=3, vehicle_id="JK23456",
             re_site_id="OS", re_out_date="1997-06-14 00:00:00", re_return_date="",
             re_day_no=3, re_week_no=0, re_month_no=0, re_long_no=0, re_odometer=0,
             re_total_amt="297.00", re_status_flag="R", re_note="Airport pick-up"),
    ],
}


# ---------------------------------------------------------------------------
# Writing the file.

def value_text(v):
    if v is None:
        return ""
    if isinstance(v, int):
        return str(v)
    return str(v)


def check_value(table, column, typ, v):
    text = value_text(v)
    assert "\r" not in text and "\n" not in text and "*|*" not in text, (table, column)
    t = typ.upper()
    if t.startswith("CHAR(") or t.startswith("VARYING("):
        n = int(t[t.index("(") + 1:t.index(")")])
        assert len(text) <= n, "%s.%s: %r longer than %d" % (table, column, text, n)
    elif t in ("WORD", "INTEGER", "QUAD", "REAL", "DOUBLE"):
        if text:
            float(text)
    return text


def design_structure():
    """Design tables as (name, short, descr, [[col, short, descr, type, scale, key]], rows).

    The rows are those of NEW_DSET.IMP (the rows every new design database
    has), by lower-case column name."""
    if os.path.exists(NEW_DSET):
        out = []
        for t in read_structure(NEW_DSET):
            if t["name"].upper().startswith("QVD_"):
                names = [c[0].lower() for c in t["cols"]]
                rows = [dict(zip(names, values + [""] * (len(names) - len(values))))
                        for values in t["rows"]]
                out.append((t["name"], t["short"], t["descr"], t["cols"], rows))
        return out
    return [(name, short, descr, [[c, "", "", typ, "0", str(k)] for c, typ, k in columns], [])
            for name, short, descr, columns in DESIGN_TABLES]


# Where the demo and a new design database both have a row with the same key,
# the demo's row stands in these tables (the formats with their date pictures,
# the common messages with texts that read back whole); elsewhere the new
# database's row stands.
DEMO_ROWS_WIN = {"qvd_libdef_gl_format", "qvd_lang_message"}


def merge_rows(table, columns, base, mine):
    keys = [c[0].lower() for c in sorted((c for c in columns if c[5] != "0"),
                                         key=lambda c: int(c[5]))]
    if not keys:
        return base + mine

    def key(r):
        return tuple(value_text(r.get(k, "")).rstrip() for k in keys)

    mine_keys = {key(r) for r in mine}
    base_keys = {key(r) for r in base}
    if table.lower() in DEMO_ROWS_WIN:
        return [r for r in base if key(r) not in mine_keys] + mine
    return base + [r for r in mine if key(r) not in base_keys]


def build():
    rows = {}
    rows["qvd_libdef_relations"] = relation_rows()
    rows["qvd_libdef_fields"] = field_rows()
    rows["qvd_libdef_unitykeys"] = unitykey_rows()
    rows["qvd_libdef_unity"] = unity_rows()
    rows["qvd_libdef_gl_fields"] = domain_rows()
    rows["qvd_libdef_gl_format"] = format_rows()
    rows["qvd_libdef_lov_table"], rows["qvd_libdef_lov_value"] = lov_rows()
    rows.update(module_rows())
    rows.update(system_rows())

    lines = ["#|#PRAVIK V3.1#|#DATASET=KIVROD#|#FROM DB=SQLite, 3.40.1"]
    known = set()
    for name, short, descr, columns, base in design_structure():
        known.add(name.lower())
        rows[name.lower()] = merge_rows(name, columns, base, rows.get(name.lower(), []))
        lines.append("#|#TABLE=%s#|#SHORTNAME=%s#|#DESCR=%s" % (name, short, descr))
        for c in columns:
            lines.append("#|#COLUMN=%s#|#SHORTNAME=%s#|#DESCR=%s#|#DATATYPE=%s#|#SCALE=%s"
                         "#|#PRIMKEY=%s" % tuple(c))
        names = [c[0].lower() for c in columns]
        for r in rows.get(name.lower(), []):
            # The row column of the form fields is "row" on one DBMS, "vt_row" elsewhere.
            if "vt_row" in r and "vt_row" not in names and "row" in names:
                r = dict(r)
                r["row"] = r.pop("vt_row")
            extra = set(r) - set(names)
            assert not extra, (name, extra)
            vals = [check_value(name, c[0], c[3], r.get(c[0].lower(), "")) for c in columns]
            lines.append("".join("*|*" + v for v in vals))
    missing = set(rows) - known
    assert not missing, missing

    # Prototype tables of the dictionary: columns in listing order.
    fields = rows["qvd_libdef_fields"]
    for table, comment, _ in DICTIONARY:
        tcols = [f for f in fields if f["table_name"] == table]
        tcols.sort(key=lambda f: f["start_pos_asc"])
        lines.append("#|#TABLE=%s#|#SHORTNAME=#|#DESCR=%s" % (table.lower(), comment))
        for f in tcols:
            lines.append("#|#COLUMN=%s#|#SHORTNAME=#|#DESCR=%s#|#DATATYPE=%s#|#SCALE=%d"
                         "#|#PRIMKEY=%s" % (f["column_name"].lower(), f["comment_text"],
                                            struct_type(f["storage_type"], f["char_stored"]),
                                            f["decimals"], f["key_part_1"]))
        for src, tgt, keys in FOREIGN_KEYS:
            if src == table:
                lines.append("#|#FKTABLE=%s" % tgt.lower() + "".join(
                    "#|#SRCCOL%d=%s" % (i, k.lower()) for i, k in enumerate(keys, 1)))
        for sample in SAMPLES[table]:
            vals = []
            for f in tcols:
                typ = struct_type(f["storage_type"], f["char_stored"])
                vals.append(check_value(table, f["column_name"], typ,
                                        sample.get(f["column_name"].lower(), "")))
            assert set(sample) <= {f["column_name"].lower() for f in tcols}, table
            lines.append("".join("*|*" + v for v in vals))

    for line in lines:
        assert len(line) <= 32767
    data = ("\r\n".join(lines) + "\r\n").encode("latin-1")
    with open(OUT, "wb") as f:
        f.write(data)
    print("wrote %s: %d lines" % (OUT, len(lines)))


if __name__ == "__main__":
    sys.exit(build())
