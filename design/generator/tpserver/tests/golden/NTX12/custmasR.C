/* Read server of the master-table module custmas: reads one row of the   */
/* table customer (customer) by read mode, the rows of its related tables and checks */
/* the rows of its child tables. The workspace custmasa comes from the TP  */
/* monitor; every value travels as text. Code between the marker comments is   */
/* generated again by every run; code outside them is kept.                    */

#include <string.h>
#include <sql.h>
#include <sqlext.h>

#include "wolksrv.h"
#include "custmasW.h"

static custmasa *p_custmasa;
static custmasd p_custmasd;

/* Ends a statement: the ODBC state goes to the work record, the handle is   */
/* freed.                                                                     */
static int end_statement(SQLHSTMT statement_handle, int result)
{
    if (result == WOLK_SQL_ERROR)
        wolk_sql_state(statement_handle, p_custmasd.sql_state,
                       sizeof (p_custmasd.sql_state));
    if (statement_handle != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, statement_handle);
    return result;
}

static int get_record_first(void)
{
    SQLHSTMT statement_handle = SQL_NULL_HSTMT;
    SQLRETURN status;

    status = SQLAllocHandle(SQL_HANDLE_STMT, wolk_connection(), &statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLPrepare(statement_handle, (SQLCHAR *)
        "SELECT "
/* (* _Zget_record_FIRST_SELECT.._ *) */
        "comp_name_id"
        ", customer_id"
        ", cu_address"
        ", cu_country"
        ", cu_first_name"
        ", cu_last_name"
        ", cu_note"
        ", cu_phone_no"
        ", cu_postal_code"
        ", cu_street"
        ", cu_total_amount"
/* (* _..Zget_record_FIRST_SELECT_ *) */
        " FROM customer WHERE "
/* (* _Zget_record_FIRST_WHERE.._ *) */
        "(customer_id >= ' ')"
/* (* _..Zget_record_FIRST_WHERE_ *) */
        " ORDER BY "
/* (* _Zget_record_FIRST_ORDER.._ *) */
        "customer_id ASC"
/* (* _..Zget_record_FIRST_ORDER_ *) */
        , SQL_NTS);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record_FIRST_BINDPARAM.._ *) */

/* (* _..Zget_record_FIRST_BINDPARAM_ *) */
    status = SQLExecute(statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record_FIRST_BINDCOL.._ *) */
    status = SQLBindCol (statement_handle,
             1, SQL_C_CHAR,
             p_custmasd.customer.comp_name_id,
             sizeof (p_custmasd.customer.comp_name_id),
             &p_custmasd.customer.l_comp_name_id);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             2, SQL_C_CHAR,
             p_custmasd.customer.customer_id,
             sizeof (p_custmasd.customer.customer_id),
             &p_custmasd.customer.l_customer_id);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             3, SQL_C_CHAR,
             p_custmasd.customer.cu_address,
             sizeof (p_custmasd.customer.cu_address),
             &p_custmasd.customer.l_cu_address);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             4, SQL_C_CHAR,
             p_custmasd.customer.cu_country,
             sizeof (p_custmasd.customer.cu_country),
             &p_custmasd.customer.l_cu_country);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             5, SQL_C_CHAR,
             p_custmasd.customer.cu_first_name,
             sizeof (p_custmasd.customer.cu_first_name),
             &p_custmasd.customer.l_cu_first_name);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             6, SQL_C_CHAR,
             p_custmasd.customer.cu_last_name,
             sizeof (p_custmasd.customer.cu_last_name),
             &p_custmasd.customer.l_cu_last_name);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             7, SQL_C_CHAR,
             p_custmasd.customer.cu_note,
             sizeof (p_custmasd.customer.cu_note),
             &p_custmasd.customer.l_cu_note);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             8, SQL_C_CHAR,
             p_custmasd.customer.cu_phone_no,
             sizeof (p_custmasd.customer.cu_phone_no),
             &p_custmasd.customer.l_cu_phone_no);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             9, SQL_C_CHAR,
             p_custmasd.customer.cu_postal_code,
             sizeof (p_custmasd.customer.cu_postal_code),
             &p_custmasd.customer.l_cu_postal_code);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             10, SQL_C_CHAR,
             p_custmasd.customer.cu_street,
             sizeof (p_custmasd.customer.cu_street),
             &p_custmasd.customer.l_cu_street);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             11, SQL_C_CHAR,
             p_custmasd.customer.cu_total_amount,
             sizeof (p_custmasd.customer.cu_total_amount),
             &p_custmasd.customer.l_cu_total_amount);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _..Zget_record_FIRST_BINDCOL_ *) */
    status = SQLFetch(statement_handle);
    if (status == SQL_NO_DATA)
        return end_statement(statement_handle, WOLK_NOT_FOUND);
    if (status != SQL_SUCCESS && status != SQL_SUCCESS_WITH_INFO) goto sub_sql_error;
/* (* _Zget_record_FIRST_INTO.._ *) */
       if (p_custmasd.customer.l_comp_name_id == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.comp_name_id, ' ', sizeof(p_custmasa->customer.comp_name_id));
       }
       else
       {
          memcpy(p_custmasa->customer.comp_name_id, p_custmasd.customer.comp_name_id,
                 sizeof(p_custmasa->customer.comp_name_id));
       }
       if (p_custmasd.customer.l_customer_id == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.customer_id, ' ', sizeof(p_custmasa->customer.customer_id));
       }
       else
       {
          memcpy(p_custmasa->customer.customer_id, p_custmasd.customer.customer_id,
                 sizeof(p_custmasa->customer.customer_id));
       }
       if (p_custmasd.customer.l_cu_address == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_address, ' ', sizeof(p_custmasa->customer.cu_address));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_address, p_custmasd.customer.cu_address,
                 sizeof(p_custmasa->customer.cu_address));
       }
       if (p_custmasd.customer.l_cu_country == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_country, ' ', sizeof(p_custmasa->customer.cu_country));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_country, p_custmasd.customer.cu_country,
                 sizeof(p_custmasa->customer.cu_country));
       }
       if (p_custmasd.customer.l_cu_first_name == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_first_name, ' ', sizeof(p_custmasa->customer.cu_first_name));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_first_name, p_custmasd.customer.cu_first_name,
                 sizeof(p_custmasa->customer.cu_first_name));
       }
       if (p_custmasd.customer.l_cu_last_name == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_last_name, ' ', sizeof(p_custmasa->customer.cu_last_name));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_last_name, p_custmasd.customer.cu_last_name,
                 sizeof(p_custmasa->customer.cu_last_name));
       }
       if (p_custmasd.customer.l_cu_note == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_note, ' ', sizeof(p_custmasa->customer.cu_note));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_note, p_custmasd.customer.cu_note,
                 sizeof(p_custmasa->customer.cu_note));
       }
       if (p_custmasd.customer.l_cu_phone_no == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_phone_no, ' ', sizeof(p_custmasa->customer.cu_phone_no));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_phone_no, p_custmasd.customer.cu_phone_no,
                 sizeof(p_custmasa->customer.cu_phone_no));
       }
       if (p_custmasd.customer.l_cu_postal_code == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_postal_code, ' ', sizeof(p_custmasa->customer.cu_postal_code));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_postal_code, p_custmasd.customer.cu_postal_code,
                 sizeof(p_custmasa->customer.cu_postal_code));
       }
       if (p_custmasd.customer.l_cu_street == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_street, ' ', sizeof(p_custmasa->customer.cu_street));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_street, p_custmasd.customer.cu_street,
                 sizeof(p_custmasa->customer.cu_street));
       }
       memset(p_custmasa->customer.cu_total_amount, ' ', sizeof(p_custmasa->customer.cu_total_amount));
       if (p_custmasd.customer.l_cu_total_amount == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_total_amount + sizeof(p_custmasa->customer.cu_total_amount) - 1, '0', 1);
       }
       else
       {
          strncpy(p_custmasa->customer.cu_total_amount, p_custmasd.customer.cu_total_amount,
                  (strlen(p_custmasd.customer.cu_total_amount) < sizeof(p_custmasa->customer.cu_total_amount) ? strlen(p_custmasd.customer.cu_total_amount) : sizeof(p_custmasa->customer.cu_total_amount)));
       }
/* (* _..Zget_record_FIRST_INTO_ *) */
    return end_statement(statement_handle, WOLK_OK);

sub_sql_error:
    return end_statement(statement_handle, WOLK_SQL_ERROR);
}

static int get_record_prev(void)
{
    SQLHSTMT statement_handle = SQL_NULL_HSTMT;
    SQLRETURN status;

    status = SQLAllocHandle(SQL_HANDLE_STMT, wolk_connection(), &statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLPrepare(statement_handle, (SQLCHAR *)
        "SELECT "
/* (* _Zget_record_PREV_SELECT.._ *) */
        "comp_name_id"
        ", customer_id"
        ", cu_address"
        ", cu_country"
        ", cu_first_name"
        ", cu_last_name"
        ", cu_note"
        ", cu_phone_no"
        ", cu_postal_code"
        ", cu_street"
        ", cu_total_amount"
/* (* _..Zget_record_PREV_SELECT_ *) */
        " FROM customer WHERE "
/* (* _Zget_record_PREV_WHERE.._ *) */

      "(customer_id < ?)"
/* (* _..Zget_record_PREV_WHERE_ *) */
        " ORDER BY "
/* (* _Zget_record_PREV_ORDER.._ *) */
      "customer_id DESC"
/* (* _..Zget_record_PREV_ORDER_ *) */
        , SQL_NTS);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record_PREV_BINDPARAM.._ *) */

    p_custmasd.customer.l_customer_id = sizeof(p_custmasa->customer.customer_id);
    status = SQLBindParameter (statement_handle,
             1, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.customer_id), 0,
             p_custmasa->customer.customer_id, 0,
             &p_custmasd.customer.l_customer_id);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _..Zget_record_PREV_BINDPARAM_ *) */
    status = SQLExecute(statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record_PREV_BINDCOL.._ *) */
    status = SQLBindCol (statement_handle,
             1, SQL_C_CHAR,
             p_custmasd.customer.comp_name_id,
             sizeof (p_custmasd.customer.comp_name_id),
             &p_custmasd.customer.l_comp_name_id);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             2, SQL_C_CHAR,
             p_custmasd.customer.customer_id,
             sizeof (p_custmasd.customer.customer_id),
             &p_custmasd.customer.l_customer_id);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             3, SQL_C_CHAR,
             p_custmasd.customer.cu_address,
             sizeof (p_custmasd.customer.cu_address),
             &p_custmasd.customer.l_cu_address);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             4, SQL_C_CHAR,
             p_custmasd.customer.cu_country,
             sizeof (p_custmasd.customer.cu_country),
             &p_custmasd.customer.l_cu_country);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             5, SQL_C_CHAR,
             p_custmasd.customer.cu_first_name,
             sizeof (p_custmasd.customer.cu_first_name),
             &p_custmasd.customer.l_cu_first_name);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             6, SQL_C_CHAR,
             p_custmasd.customer.cu_last_name,
             sizeof (p_custmasd.customer.cu_last_name),
             &p_custmasd.customer.l_cu_last_name);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             7, SQL_C_CHAR,
             p_custmasd.customer.cu_note,
             sizeof (p_custmasd.customer.cu_note),
             &p_custmasd.customer.l_cu_note);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             8, SQL_C_CHAR,
             p_custmasd.customer.cu_phone_no,
             sizeof (p_custmasd.customer.cu_phone_no),
             &p_custmasd.customer.l_cu_phone_no);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             9, SQL_C_CHAR,
             p_custmasd.customer.cu_postal_code,
             sizeof (p_custmasd.customer.cu_postal_code),
             &p_custmasd.customer.l_cu_postal_code);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             10, SQL_C_CHAR,
             p_custmasd.customer.cu_street,
             sizeof (p_custmasd.customer.cu_street),
             &p_custmasd.customer.l_cu_street);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             11, SQL_C_CHAR,
             p_custmasd.customer.cu_total_amount,
             sizeof (p_custmasd.customer.cu_total_amount),
             &p_custmasd.customer.l_cu_total_amount);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _..Zget_record_PREV_BINDCOL_ *) */
    status = SQLFetch(statement_handle);
    if (status == SQL_NO_DATA)
        return end_statement(statement_handle, WOLK_NOT_FOUND);
    if (status != SQL_SUCCESS && status != SQL_SUCCESS_WITH_INFO) goto sub_sql_error;
/* (* _Zget_record_PREV_INTO.._ *) */
       if (p_custmasd.customer.l_comp_name_id == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.comp_name_id, ' ', sizeof(p_custmasa->customer.comp_name_id));
       }
       else
       {
          memcpy(p_custmasa->customer.comp_name_id, p_custmasd.customer.comp_name_id,
                 sizeof(p_custmasa->customer.comp_name_id));
       }
       if (p_custmasd.customer.l_customer_id == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.customer_id, ' ', sizeof(p_custmasa->customer.customer_id));
       }
       else
       {
          memcpy(p_custmasa->customer.customer_id, p_custmasd.customer.customer_id,
                 sizeof(p_custmasa->customer.customer_id));
       }
       if (p_custmasd.customer.l_cu_address == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_address, ' ', sizeof(p_custmasa->customer.cu_address));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_address, p_custmasd.customer.cu_address,
                 sizeof(p_custmasa->customer.cu_address));
       }
       if (p_custmasd.customer.l_cu_country == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_country, ' ', sizeof(p_custmasa->customer.cu_country));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_country, p_custmasd.customer.cu_country,
                 sizeof(p_custmasa->customer.cu_country));
       }
       if (p_custmasd.customer.l_cu_first_name == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_first_name, ' ', sizeof(p_custmasa->customer.cu_first_name));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_first_name, p_custmasd.customer.cu_first_name,
                 sizeof(p_custmasa->customer.cu_first_name));
       }
       if (p_custmasd.customer.l_cu_last_name == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_last_name, ' ', sizeof(p_custmasa->customer.cu_last_name));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_last_name, p_custmasd.customer.cu_last_name,
                 sizeof(p_custmasa->customer.cu_last_name));
       }
       if (p_custmasd.customer.l_cu_note == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_note, ' ', sizeof(p_custmasa->customer.cu_note));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_note, p_custmasd.customer.cu_note,
                 sizeof(p_custmasa->customer.cu_note));
       }
       if (p_custmasd.customer.l_cu_phone_no == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_phone_no, ' ', sizeof(p_custmasa->customer.cu_phone_no));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_phone_no, p_custmasd.customer.cu_phone_no,
                 sizeof(p_custmasa->customer.cu_phone_no));
       }
       if (p_custmasd.customer.l_cu_postal_code == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_postal_code, ' ', sizeof(p_custmasa->customer.cu_postal_code));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_postal_code, p_custmasd.customer.cu_postal_code,
                 sizeof(p_custmasa->customer.cu_postal_code));
       }
       if (p_custmasd.customer.l_cu_street == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_street, ' ', sizeof(p_custmasa->customer.cu_street));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_street, p_custmasd.customer.cu_street,
                 sizeof(p_custmasa->customer.cu_street));
       }
       memset(p_custmasa->customer.cu_total_amount, ' ', sizeof(p_custmasa->customer.cu_total_amount));
       if (p_custmasd.customer.l_cu_total_amount == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_total_amount + sizeof(p_custmasa->customer.cu_total_amount) - 1, '0', 1);
       }
       else
       {
          strncpy(p_custmasa->customer.cu_total_amount, p_custmasd.customer.cu_total_amount,
                  (strlen(p_custmasd.customer.cu_total_amount) < sizeof(p_custmasa->customer.cu_total_amount) ? strlen(p_custmasd.customer.cu_total_amount) : sizeof(p_custmasa->customer.cu_total_amount)));
       }
/* (* _..Zget_record_PREV_INTO_ *) */
    return end_statement(statement_handle, WOLK_OK);

sub_sql_error:
    return end_statement(statement_handle, WOLK_SQL_ERROR);
}

static int get_record_next(void)
{
    SQLHSTMT statement_handle = SQL_NULL_HSTMT;
    SQLRETURN status;

    status = SQLAllocHandle(SQL_HANDLE_STMT, wolk_connection(), &statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLPrepare(statement_handle, (SQLCHAR *)
        "SELECT "
/* (* _Zget_record_NEXT_SELECT.._ *) */
        "comp_name_id"
        ", customer_id"
        ", cu_address"
        ", cu_country"
        ", cu_first_name"
        ", cu_last_name"
        ", cu_note"
        ", cu_phone_no"
        ", cu_postal_code"
        ", cu_street"
        ", cu_total_amount"
/* (* _..Zget_record_NEXT_SELECT_ *) */
        " FROM customer WHERE "
/* (* _Zget_record_NEXT_WHERE.._ *) */

      "(customer_id > ?)"
/* (* _..Zget_record_NEXT_WHERE_ *) */
        " ORDER BY "
/* (* _Zget_record_NEXT_ORDER.._ *) */
      "customer_id ASC"
/* (* _..Zget_record_NEXT_ORDER_ *) */
        , SQL_NTS);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record_NEXT_BINDPARAM.._ *) */

    p_custmasd.customer.l_customer_id = sizeof(p_custmasa->customer.customer_id);
    status = SQLBindParameter (statement_handle,
             1, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.customer_id), 0,
             p_custmasa->customer.customer_id, 0,
             &p_custmasd.customer.l_customer_id);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _..Zget_record_NEXT_BINDPARAM_ *) */
    status = SQLExecute(statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record_NEXT_BINDCOL.._ *) */
    status = SQLBindCol (statement_handle,
             1, SQL_C_CHAR,
             p_custmasd.customer.comp_name_id,
             sizeof (p_custmasd.customer.comp_name_id),
             &p_custmasd.customer.l_comp_name_id);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             2, SQL_C_CHAR,
             p_custmasd.customer.customer_id,
             sizeof (p_custmasd.customer.customer_id),
             &p_custmasd.customer.l_customer_id);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             3, SQL_C_CHAR,
             p_custmasd.customer.cu_address,
             sizeof (p_custmasd.customer.cu_address),
             &p_custmasd.customer.l_cu_address);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             4, SQL_C_CHAR,
             p_custmasd.customer.cu_country,
             sizeof (p_custmasd.customer.cu_country),
             &p_custmasd.customer.l_cu_country);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             5, SQL_C_CHAR,
             p_custmasd.customer.cu_first_name,
             sizeof (p_custmasd.customer.cu_first_name),
             &p_custmasd.customer.l_cu_first_name);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             6, SQL_C_CHAR,
             p_custmasd.customer.cu_last_name,
             sizeof (p_custmasd.customer.cu_last_name),
             &p_custmasd.customer.l_cu_last_name);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             7, SQL_C_CHAR,
             p_custmasd.customer.cu_note,
             sizeof (p_custmasd.customer.cu_note),
             &p_custmasd.customer.l_cu_note);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             8, SQL_C_CHAR,
             p_custmasd.customer.cu_phone_no,
             sizeof (p_custmasd.customer.cu_phone_no),
             &p_custmasd.customer.l_cu_phone_no);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             9, SQL_C_CHAR,
             p_custmasd.customer.cu_postal_code,
             sizeof (p_custmasd.customer.cu_postal_code),
             &p_custmasd.customer.l_cu_postal_code);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             10, SQL_C_CHAR,
             p_custmasd.customer.cu_street,
             sizeof (p_custmasd.customer.cu_street),
             &p_custmasd.customer.l_cu_street);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             11, SQL_C_CHAR,
             p_custmasd.customer.cu_total_amount,
             sizeof (p_custmasd.customer.cu_total_amount),
             &p_custmasd.customer.l_cu_total_amount);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _..Zget_record_NEXT_BINDCOL_ *) */
    status = SQLFetch(statement_handle);
    if (status == SQL_NO_DATA)
        return end_statement(statement_handle, WOLK_NOT_FOUND);
    if (status != SQL_SUCCESS && status != SQL_SUCCESS_WITH_INFO) goto sub_sql_error;
/* (* _Zget_record_NEXT_INTO.._ *) */
       if (p_custmasd.customer.l_comp_name_id == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.comp_name_id, ' ', sizeof(p_custmasa->customer.comp_name_id));
       }
       else
       {
          memcpy(p_custmasa->customer.comp_name_id, p_custmasd.customer.comp_name_id,
                 sizeof(p_custmasa->customer.comp_name_id));
       }
       if (p_custmasd.customer.l_customer_id == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.customer_id, ' ', sizeof(p_custmasa->customer.customer_id));
       }
       else
       {
          memcpy(p_custmasa->customer.customer_id, p_custmasd.customer.customer_id,
                 sizeof(p_custmasa->customer.customer_id));
       }
       if (p_custmasd.customer.l_cu_address == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_address, ' ', sizeof(p_custmasa->customer.cu_address));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_address, p_custmasd.customer.cu_address,
                 sizeof(p_custmasa->customer.cu_address));
       }
       if (p_custmasd.customer.l_cu_country == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_country, ' ', sizeof(p_custmasa->customer.cu_country));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_country, p_custmasd.customer.cu_country,
                 sizeof(p_custmasa->customer.cu_country));
       }
       if (p_custmasd.customer.l_cu_first_name == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_first_name, ' ', sizeof(p_custmasa->customer.cu_first_name));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_first_name, p_custmasd.customer.cu_first_name,
                 sizeof(p_custmasa->customer.cu_first_name));
       }
       if (p_custmasd.customer.l_cu_last_name == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_last_name, ' ', sizeof(p_custmasa->customer.cu_last_name));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_last_name, p_custmasd.customer.cu_last_name,
                 sizeof(p_custmasa->customer.cu_last_name));
       }
       if (p_custmasd.customer.l_cu_note == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_note, ' ', sizeof(p_custmasa->customer.cu_note));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_note, p_custmasd.customer.cu_note,
                 sizeof(p_custmasa->customer.cu_note));
       }
       if (p_custmasd.customer.l_cu_phone_no == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_phone_no, ' ', sizeof(p_custmasa->customer.cu_phone_no));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_phone_no, p_custmasd.customer.cu_phone_no,
                 sizeof(p_custmasa->customer.cu_phone_no));
       }
       if (p_custmasd.customer.l_cu_postal_code == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_postal_code, ' ', sizeof(p_custmasa->customer.cu_postal_code));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_postal_code, p_custmasd.customer.cu_postal_code,
                 sizeof(p_custmasa->customer.cu_postal_code));
       }
       if (p_custmasd.customer.l_cu_street == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_street, ' ', sizeof(p_custmasa->customer.cu_street));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_street, p_custmasd.customer.cu_street,
                 sizeof(p_custmasa->customer.cu_street));
       }
       memset(p_custmasa->customer.cu_total_amount, ' ', sizeof(p_custmasa->customer.cu_total_amount));
       if (p_custmasd.customer.l_cu_total_amount == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_total_amount + sizeof(p_custmasa->customer.cu_total_amount) - 1, '0', 1);
       }
       else
       {
          strncpy(p_custmasa->customer.cu_total_amount, p_custmasd.customer.cu_total_amount,
                  (strlen(p_custmasd.customer.cu_total_amount) < sizeof(p_custmasa->customer.cu_total_amount) ? strlen(p_custmasd.customer.cu_total_amount) : sizeof(p_custmasa->customer.cu_total_amount)));
       }
/* (* _..Zget_record_NEXT_INTO_ *) */
    return end_statement(statement_handle, WOLK_OK);

sub_sql_error:
    return end_statement(statement_handle, WOLK_SQL_ERROR);
}

static int get_record_last(void)
{
    SQLHSTMT statement_handle = SQL_NULL_HSTMT;
    SQLRETURN status;

    status = SQLAllocHandle(SQL_HANDLE_STMT, wolk_connection(), &statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLPrepare(statement_handle, (SQLCHAR *)
        "SELECT "
/* (* _Zget_record_LAST_SELECT.._ *) */
        "comp_name_id"
        ", customer_id"
        ", cu_address"
        ", cu_country"
        ", cu_first_name"
        ", cu_last_name"
        ", cu_note"
        ", cu_phone_no"
        ", cu_postal_code"
        ", cu_street"
        ", cu_total_amount"
/* (* _..Zget_record_LAST_SELECT_ *) */
        " FROM customer WHERE "
/* (* _Zget_record_LAST_WHERE.._ *) */
        "(customer_id <= 'zzzzzzzzzz')"
/* (* _..Zget_record_LAST_WHERE_ *) */
        " ORDER BY "
/* (* _Zget_record_LAST_ORDER.._ *) */
        "customer_id DESC"
/* (* _..Zget_record_LAST_ORDER_ *) */
        , SQL_NTS);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record_LAST_BINDPARAM.._ *) */

/* (* _..Zget_record_LAST_BINDPARAM_ *) */
    status = SQLExecute(statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record_LAST_BINDCOL.._ *) */
    status = SQLBindCol (statement_handle,
             1, SQL_C_CHAR,
             p_custmasd.customer.comp_name_id,
             sizeof (p_custmasd.customer.comp_name_id),
             &p_custmasd.customer.l_comp_name_id);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             2, SQL_C_CHAR,
             p_custmasd.customer.customer_id,
             sizeof (p_custmasd.customer.customer_id),
             &p_custmasd.customer.l_customer_id);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             3, SQL_C_CHAR,
             p_custmasd.customer.cu_address,
             sizeof (p_custmasd.customer.cu_address),
             &p_custmasd.customer.l_cu_address);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             4, SQL_C_CHAR,
             p_custmasd.customer.cu_country,
             sizeof (p_custmasd.customer.cu_country),
             &p_custmasd.customer.l_cu_country);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             5, SQL_C_CHAR,
             p_custmasd.customer.cu_first_name,
             sizeof (p_custmasd.customer.cu_first_name),
             &p_custmasd.customer.l_cu_first_name);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             6, SQL_C_CHAR,
             p_custmasd.customer.cu_last_name,
             sizeof (p_custmasd.customer.cu_last_name),
             &p_custmasd.customer.l_cu_last_name);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             7, SQL_C_CHAR,
             p_custmasd.customer.cu_note,
             sizeof (p_custmasd.customer.cu_note),
             &p_custmasd.customer.l_cu_note);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             8, SQL_C_CHAR,
             p_custmasd.customer.cu_phone_no,
             sizeof (p_custmasd.customer.cu_phone_no),
             &p_custmasd.customer.l_cu_phone_no);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             9, SQL_C_CHAR,
             p_custmasd.customer.cu_postal_code,
             sizeof (p_custmasd.customer.cu_postal_code),
             &p_custmasd.customer.l_cu_postal_code);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             10, SQL_C_CHAR,
             p_custmasd.customer.cu_street,
             sizeof (p_custmasd.customer.cu_street),
             &p_custmasd.customer.l_cu_street);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             11, SQL_C_CHAR,
             p_custmasd.customer.cu_total_amount,
             sizeof (p_custmasd.customer.cu_total_amount),
             &p_custmasd.customer.l_cu_total_amount);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _..Zget_record_LAST_BINDCOL_ *) */
    status = SQLFetch(statement_handle);
    if (status == SQL_NO_DATA)
        return end_statement(statement_handle, WOLK_NOT_FOUND);
    if (status != SQL_SUCCESS && status != SQL_SUCCESS_WITH_INFO) goto sub_sql_error;
/* (* _Zget_record_LAST_INTO.._ *) */
       if (p_custmasd.customer.l_comp_name_id == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.comp_name_id, ' ', sizeof(p_custmasa->customer.comp_name_id));
       }
       else
       {
          memcpy(p_custmasa->customer.comp_name_id, p_custmasd.customer.comp_name_id,
                 sizeof(p_custmasa->customer.comp_name_id));
       }
       if (p_custmasd.customer.l_customer_id == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.customer_id, ' ', sizeof(p_custmasa->customer.customer_id));
       }
       else
       {
          memcpy(p_custmasa->customer.customer_id, p_custmasd.customer.customer_id,
                 sizeof(p_custmasa->customer.customer_id));
       }
       if (p_custmasd.customer.l_cu_address == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_address, ' ', sizeof(p_custmasa->customer.cu_address));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_address, p_custmasd.customer.cu_address,
                 sizeof(p_custmasa->customer.cu_address));
       }
       if (p_custmasd.customer.l_cu_country == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_country, ' ', sizeof(p_custmasa->customer.cu_country));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_country, p_custmasd.customer.cu_country,
                 sizeof(p_custmasa->customer.cu_country));
       }
       if (p_custmasd.customer.l_cu_first_name == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_first_name, ' ', sizeof(p_custmasa->customer.cu_first_name));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_first_name, p_custmasd.customer.cu_first_name,
                 sizeof(p_custmasa->customer.cu_first_name));
       }
       if (p_custmasd.customer.l_cu_last_name == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_last_name, ' ', sizeof(p_custmasa->customer.cu_last_name));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_last_name, p_custmasd.customer.cu_last_name,
                 sizeof(p_custmasa->customer.cu_last_name));
       }
       if (p_custmasd.customer.l_cu_note == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_note, ' ', sizeof(p_custmasa->customer.cu_note));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_note, p_custmasd.customer.cu_note,
                 sizeof(p_custmasa->customer.cu_note));
       }
       if (p_custmasd.customer.l_cu_phone_no == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_phone_no, ' ', sizeof(p_custmasa->customer.cu_phone_no));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_phone_no, p_custmasd.customer.cu_phone_no,
                 sizeof(p_custmasa->customer.cu_phone_no));
       }
       if (p_custmasd.customer.l_cu_postal_code == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_postal_code, ' ', sizeof(p_custmasa->customer.cu_postal_code));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_postal_code, p_custmasd.customer.cu_postal_code,
                 sizeof(p_custmasa->customer.cu_postal_code));
       }
       if (p_custmasd.customer.l_cu_street == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_street, ' ', sizeof(p_custmasa->customer.cu_street));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_street, p_custmasd.customer.cu_street,
                 sizeof(p_custmasa->customer.cu_street));
       }
       memset(p_custmasa->customer.cu_total_amount, ' ', sizeof(p_custmasa->customer.cu_total_amount));
       if (p_custmasd.customer.l_cu_total_amount == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_total_amount + sizeof(p_custmasa->customer.cu_total_amount) - 1, '0', 1);
       }
       else
       {
          strncpy(p_custmasa->customer.cu_total_amount, p_custmasd.customer.cu_total_amount,
                  (strlen(p_custmasd.customer.cu_total_amount) < sizeof(p_custmasa->customer.cu_total_amount) ? strlen(p_custmasd.customer.cu_total_amount) : sizeof(p_custmasa->customer.cu_total_amount)));
       }
/* (* _..Zget_record_LAST_INTO_ *) */
    return end_statement(statement_handle, WOLK_OK);

sub_sql_error:
    return end_statement(statement_handle, WOLK_SQL_ERROR);
}

static int get_record_match(void)
{
    SQLHSTMT statement_handle = SQL_NULL_HSTMT;
    SQLRETURN status;

    status = SQLAllocHandle(SQL_HANDLE_STMT, wolk_connection(), &statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLPrepare(statement_handle, (SQLCHAR *)
        "SELECT "
/* (* _Zget_record_MATCH_SELECT.._ *) */
        "comp_name_id"
        ", customer_id"
        ", cu_address"
        ", cu_country"
        ", cu_first_name"
        ", cu_last_name"
        ", cu_note"
        ", cu_phone_no"
        ", cu_postal_code"
        ", cu_street"
        ", cu_total_amount"
/* (* _..Zget_record_MATCH_SELECT_ *) */
        " FROM customer WHERE "
/* (* _Zget_record_MATCH_WHERE.._ *) */
        "(customer_id = ?)"
/* (* _..Zget_record_MATCH_WHERE_ *) */
        " ORDER BY "
/* (* _Zget_record_MATCH_ORDER.._ *) */
        "customer_id ASC"
/* (* _..Zget_record_MATCH_ORDER_ *) */
        , SQL_NTS);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record_MATCH_BINDPARAM.._ *) */
    p_custmasd.customer.l_customer_id = sizeof(p_custmasa->customer.customer_id);
    status = SQLBindParameter (statement_handle,
             1, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.customer_id), 0,
             p_custmasa->customer.customer_id, 0,
             &p_custmasd.customer.l_customer_id);
    if (status != SQL_SUCCESS) goto sub_sql_error;

/* (* _..Zget_record_MATCH_BINDPARAM_ *) */
    status = SQLExecute(statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record_MATCH_BINDCOL.._ *) */
    status = SQLBindCol (statement_handle,
             1, SQL_C_CHAR,
             p_custmasd.customer.comp_name_id,
             sizeof (p_custmasd.customer.comp_name_id),
             &p_custmasd.customer.l_comp_name_id);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             2, SQL_C_CHAR,
             p_custmasd.customer.customer_id,
             sizeof (p_custmasd.customer.customer_id),
             &p_custmasd.customer.l_customer_id);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             3, SQL_C_CHAR,
             p_custmasd.customer.cu_address,
             sizeof (p_custmasd.customer.cu_address),
             &p_custmasd.customer.l_cu_address);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             4, SQL_C_CHAR,
             p_custmasd.customer.cu_country,
             sizeof (p_custmasd.customer.cu_country),
             &p_custmasd.customer.l_cu_country);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             5, SQL_C_CHAR,
             p_custmasd.customer.cu_first_name,
             sizeof (p_custmasd.customer.cu_first_name),
             &p_custmasd.customer.l_cu_first_name);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             6, SQL_C_CHAR,
             p_custmasd.customer.cu_last_name,
             sizeof (p_custmasd.customer.cu_last_name),
             &p_custmasd.customer.l_cu_last_name);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             7, SQL_C_CHAR,
             p_custmasd.customer.cu_note,
             sizeof (p_custmasd.customer.cu_note),
             &p_custmasd.customer.l_cu_note);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             8, SQL_C_CHAR,
             p_custmasd.customer.cu_phone_no,
             sizeof (p_custmasd.customer.cu_phone_no),
             &p_custmasd.customer.l_cu_phone_no);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             9, SQL_C_CHAR,
             p_custmasd.customer.cu_postal_code,
             sizeof (p_custmasd.customer.cu_postal_code),
             &p_custmasd.customer.l_cu_postal_code);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             10, SQL_C_CHAR,
             p_custmasd.customer.cu_street,
             sizeof (p_custmasd.customer.cu_street),
             &p_custmasd.customer.l_cu_street);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             11, SQL_C_CHAR,
             p_custmasd.customer.cu_total_amount,
             sizeof (p_custmasd.customer.cu_total_amount),
             &p_custmasd.customer.l_cu_total_amount);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _..Zget_record_MATCH_BINDCOL_ *) */
    status = SQLFetch(statement_handle);
    if (status == SQL_NO_DATA)
        return end_statement(statement_handle, WOLK_NOT_FOUND);
    if (status != SQL_SUCCESS && status != SQL_SUCCESS_WITH_INFO) goto sub_sql_error;
/* (* _Zget_record_MATCH_INTO.._ *) */
       if (p_custmasd.customer.l_comp_name_id == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.comp_name_id, ' ', sizeof(p_custmasa->customer.comp_name_id));
       }
       else
       {
          memcpy(p_custmasa->customer.comp_name_id, p_custmasd.customer.comp_name_id,
                 sizeof(p_custmasa->customer.comp_name_id));
       }
       if (p_custmasd.customer.l_customer_id == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.customer_id, ' ', sizeof(p_custmasa->customer.customer_id));
       }
       else
       {
          memcpy(p_custmasa->customer.customer_id, p_custmasd.customer.customer_id,
                 sizeof(p_custmasa->customer.customer_id));
       }
       if (p_custmasd.customer.l_cu_address == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_address, ' ', sizeof(p_custmasa->customer.cu_address));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_address, p_custmasd.customer.cu_address,
                 sizeof(p_custmasa->customer.cu_address));
       }
       if (p_custmasd.customer.l_cu_country == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_country, ' ', sizeof(p_custmasa->customer.cu_country));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_country, p_custmasd.customer.cu_country,
                 sizeof(p_custmasa->customer.cu_country));
       }
       if (p_custmasd.customer.l_cu_first_name == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_first_name, ' ', sizeof(p_custmasa->customer.cu_first_name));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_first_name, p_custmasd.customer.cu_first_name,
                 sizeof(p_custmasa->customer.cu_first_name));
       }
       if (p_custmasd.customer.l_cu_last_name == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_last_name, ' ', sizeof(p_custmasa->customer.cu_last_name));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_last_name, p_custmasd.customer.cu_last_name,
                 sizeof(p_custmasa->customer.cu_last_name));
       }
       if (p_custmasd.customer.l_cu_note == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_note, ' ', sizeof(p_custmasa->customer.cu_note));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_note, p_custmasd.customer.cu_note,
                 sizeof(p_custmasa->customer.cu_note));
       }
       if (p_custmasd.customer.l_cu_phone_no == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_phone_no, ' ', sizeof(p_custmasa->customer.cu_phone_no));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_phone_no, p_custmasd.customer.cu_phone_no,
                 sizeof(p_custmasa->customer.cu_phone_no));
       }
       if (p_custmasd.customer.l_cu_postal_code == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_postal_code, ' ', sizeof(p_custmasa->customer.cu_postal_code));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_postal_code, p_custmasd.customer.cu_postal_code,
                 sizeof(p_custmasa->customer.cu_postal_code));
       }
       if (p_custmasd.customer.l_cu_street == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_street, ' ', sizeof(p_custmasa->customer.cu_street));
       }
       else
       {
          memcpy(p_custmasa->customer.cu_street, p_custmasd.customer.cu_street,
                 sizeof(p_custmasa->customer.cu_street));
       }
       memset(p_custmasa->customer.cu_total_amount, ' ', sizeof(p_custmasa->customer.cu_total_amount));
       if (p_custmasd.customer.l_cu_total_amount == SQL_NULL_DATA)
       {
          memset(p_custmasa->customer.cu_total_amount + sizeof(p_custmasa->customer.cu_total_amount) - 1, '0', 1);
       }
       else
       {
          strncpy(p_custmasa->customer.cu_total_amount, p_custmasd.customer.cu_total_amount,
                  (strlen(p_custmasd.customer.cu_total_amount) < sizeof(p_custmasa->customer.cu_total_amount) ? strlen(p_custmasd.customer.cu_total_amount) : sizeof(p_custmasa->customer.cu_total_amount)));
       }
/* (* _..Zget_record_MATCH_INTO_ *) */
    return end_statement(statement_handle, WOLK_OK);

sub_sql_error:
    return end_statement(statement_handle, WOLK_SQL_ERROR);
}

/* The child checks: a row of a child table that refers to the current      */
/* record forbids its delete (WOLK_CHILD_FOUND). One function per child table */
/* follows the next line.                                                     */
/* (* _Zchk_childs_CT_ *) */
/* (* _Zchk_childs_CT_reservation*_ *) */
int custmasr_chk_reservation(custmasa *p_workspace)
{
    SQLHSTMT statement_handle = SQL_NULL_HSTMT;
    SQLRETURN status;

    p_custmasa = p_workspace;
    status = SQLAllocHandle(SQL_HANDLE_STMT, wolk_connection(), &statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zchk_childs_CT_reservation_B1.._ *) */
    strncpy(p_custmasd.customer.customer_id, " ", sizeof(p_custmasd.customer.customer_id));
    memcpy(p_custmasd.customer.customer_id, p_custmasa->customer.customer_id,
           sizeof(p_custmasa->customer.customer_id));
    status = SQLBindParameter (statement_handle,
             1, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_INTEGER_NOSCALE, WOLK_PREC_INTEGER_NOSCALE, 0,
             p_custmasd.customer.customer_id, 0,
             NULL);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _..Zchk_childs_CT_reservation_B1_ *) */
    status = SQLPrepare(statement_handle, (SQLCHAR *)
        "SELECT "
/* (* _Zchk_childs_CT_reservation_1.._ *) */
          "reservation_id"
/* (* _..Zchk_childs_CT_reservation_1_ *) */
        " FROM reservation WHERE "
/* (* _Zchk_childs_CT_reservation_2.._ *) */
           "(reservation_id = ?)"
/* (* _..Zchk_childs_CT_reservation_2_ *) */
        , SQL_NTS);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLExecute(statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLFetch(statement_handle);
    if (status == SQL_NO_DATA)
        return end_statement(statement_handle, WOLK_OK);
    if (status != SQL_SUCCESS && status != SQL_SUCCESS_WITH_INFO) goto sub_sql_error;
    return end_statement(statement_handle, WOLK_CHILD_FOUND);

sub_sql_error:
    return end_statement(statement_handle, WOLK_SQL_ERROR);
}
/* (* _..Zchk_childs_CT_reservation%_ *) */

/* The reads of the related tables: the key of the related row comes from  */
/* the foreign key in the workspace. The functions of level 1 follow the    */
/* next line, those of level 2 (read through an intermediate table) stand   */
/* before the line after them.                                              */
/* (* _Zget_record_SR_*_ *) */
/* (* _Zget_record_company*_ *) */
int custmasr_get_company(custmasa *p_workspace)
{
    SQLHSTMT statement_handle = SQL_NULL_HSTMT;
    SQLRETURN status;

    p_custmasa = p_workspace;
/* (* _Zget_record_company_0.._ *) */
          memcpy(p_custmasa->company.comp_name_id, p_custmasa->customer.comp_name_id,
                 sizeof(p_custmasa->company.comp_name_id));
/* (* _..Zget_record_company_0_ *) */
    status = SQLAllocHandle(SQL_HANDLE_STMT, wolk_connection(), &statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record_company_B1.._ *) */
    p_custmasd.company.l_comp_name_id = sizeof(p_custmasa->company.comp_name_id);
    status = SQLBindParameter (statement_handle,
             1, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->company.comp_name_id), 0,
             p_custmasa->company.comp_name_id, 0,
             &p_custmasd.company.l_comp_name_id);
    if (status != SQL_SUCCESS) goto sub_sql_error;

/* (* _..Zget_record_company_B1_ *) */
    status = SQLPrepare(statement_handle, (SQLCHAR *)
        "SELECT "
/* (* _Zget_record_company_1.._ *) */
           "co_phone_no"
           ", comp_name_id"
/* (* _..Zget_record_company_1_ *) */
        " FROM company WHERE "
/* (* _Zget_record_company_3.._ *) */
           "(comp_name_id = ?)"
/* (* _..Zget_record_company_3_ *) */
        , SQL_NTS);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record_company_B2.._ *) */
       status = SQLBindCol (statement_handle,
                1, SQL_C_CHAR,
                p_custmasd.company.co_phone_no,
                sizeof (p_custmasd.company.co_phone_no),
                &p_custmasd.company.l_co_phone_no);
       if (status != SQL_SUCCESS) goto sub_sql_error;
       status = SQLBindCol (statement_handle,
                2, SQL_C_CHAR,
                p_custmasd.company.comp_name_id,
                sizeof (p_custmasd.company.comp_name_id),
                &p_custmasd.company.l_comp_name_id);
       if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _..Zget_record_company_B2_ *) */
    status = SQLExecute(statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLFetch(statement_handle);
    if (status == SQL_NO_DATA)
        return end_statement(statement_handle, WOLK_NOT_FOUND);
    if (status != SQL_SUCCESS && status != SQL_SUCCESS_WITH_INFO) goto sub_sql_error;
    {
/* (* _Zget_record_company_2.._ *) */
       if (p_custmasd.company.l_co_phone_no == SQL_NULL_DATA)
       {
          memset(p_custmasa->company.co_phone_no, ' ', sizeof(p_custmasa->company.co_phone_no));
       }
       else
       {
          memcpy(p_custmasa->company.co_phone_no, p_custmasd.company.co_phone_no,
                 sizeof(p_custmasa->company.co_phone_no));
       }
       if (p_custmasd.company.l_comp_name_id == SQL_NULL_DATA)
       {
          memset(p_custmasa->company.comp_name_id, ' ', sizeof(p_custmasa->company.comp_name_id));
       }
       else
       {
          memcpy(p_custmasa->company.comp_name_id, p_custmasd.company.comp_name_id,
                 sizeof(p_custmasa->company.comp_name_id));
       }
/* (* _..Zget_record_company_2_ *) */
    }
    return end_statement(statement_handle, WOLK_OK);

sub_sql_error:
    return end_statement(statement_handle, WOLK_SQL_ERROR);
}
/* (* _..Zget_record_company%_ *) */
/* (* _..Zget_record_SR_%_ *) */

/* The read procedure of the task: the read mode comes in tp_function. */
void custmasr(custmasa *p_workspace)
{
    int result = WOLK_BAD_FUNCTION;

    p_custmasa = p_workspace;
    memset(&p_custmasd, 0, sizeof (p_custmasd));
    if (wolk_function_is(p_workspace->tp_function, "FIRST"))
        result = get_record_first();
    else if (wolk_function_is(p_workspace->tp_function, "PREV"))
        result = get_record_prev();
    else if (wolk_function_is(p_workspace->tp_function, "NEXT"))
        result = get_record_next();
    else if (wolk_function_is(p_workspace->tp_function, "LAST"))
        result = get_record_last();
    else if (wolk_function_is(p_workspace->tp_function, "MATCH"))
        result = get_record_match();
    wolk_set_status(p_workspace->tp_status, sizeof (p_workspace->tp_status), result);
}
