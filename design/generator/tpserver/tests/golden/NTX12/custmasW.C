/* Write server of the master-table module custmas: inserts, updates and */
/* deletes the row of the table customer (customer) that the workspace holds, and    */
/* updates the rows of its related tables. A row is found by its key alone.    */
/* Code between the marker comments is generated again by every run; code     */
/* outside them is kept.                                                       */

#include <string.h>
#include <sql.h>
#include <sqlext.h>

#include "wolksrv.h"
#include "custmasW.h"

static custmasa *p_custmasa;
static custmasd p_custmasd;

/* Runs the prepared statement; a statement that changes no row is          */
/* WOLK_NOT_FOUND. Frees the handle.                                         */
static int run_statement(SQLHSTMT statement_handle)
{
    SQLRETURN status;
    SQLLEN rows = 0;
    int result = WOLK_OK;

    status = SQLExecute(statement_handle);
    if (status == SQL_NO_DATA)
        result = WOLK_NOT_FOUND;
    else if (status != SQL_SUCCESS && status != SQL_SUCCESS_WITH_INFO)
        result = WOLK_SQL_ERROR;
    else if (SQLRowCount(statement_handle, &rows) == SQL_SUCCESS && rows == 0)
        result = WOLK_NOT_FOUND;
    if (result == WOLK_SQL_ERROR)
        wolk_sql_state(statement_handle, p_custmasd.sql_state,
                       sizeof (p_custmasd.sql_state));
    SQLFreeHandle(SQL_HANDLE_STMT, statement_handle);
    return result;
}

static int sql_failed(SQLHSTMT statement_handle)
{
    if (statement_handle != SQL_NULL_HSTMT)
    {
        wolk_sql_state(statement_handle, p_custmasd.sql_state,
                       sizeof (p_custmasd.sql_state));
        SQLFreeHandle(SQL_HANDLE_STMT, statement_handle);
    }
    return WOLK_SQL_ERROR;
}

static int update_record(void)
{
    SQLHSTMT statement_handle = SQL_NULL_HSTMT;
    SQLRETURN status;

    status = SQLAllocHandle(SQL_HANDLE_STMT, wolk_connection(), &statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zsave_record_UPDATE0.._ *) */
    p_custmasd.customer.l_cu_first_name = sizeof(p_custmasa->customer.cu_first_name);
    status = SQLBindParameter (statement_handle,
             1, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.cu_first_name), 0,
             p_custmasa->customer.cu_first_name, 0,
             &p_custmasd.customer.l_cu_first_name);
    if (status != SQL_SUCCESS) goto sub_sql_error;

    p_custmasd.customer.l_cu_last_name = sizeof(p_custmasa->customer.cu_last_name);
    status = SQLBindParameter (statement_handle,
             2, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.cu_last_name), 0,
             p_custmasa->customer.cu_last_name, 0,
             &p_custmasd.customer.l_cu_last_name);
    if (status != SQL_SUCCESS) goto sub_sql_error;

    p_custmasd.customer.l_comp_name_id = sizeof(p_custmasa->customer.comp_name_id);
    status = SQLBindParameter (statement_handle,
             3, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.comp_name_id), 0,
             p_custmasa->customer.comp_name_id, 0,
             &p_custmasd.customer.l_comp_name_id);
    if (status != SQL_SUCCESS) goto sub_sql_error;

    p_custmasd.customer.l_cu_phone_no = sizeof(p_custmasa->customer.cu_phone_no);
    status = SQLBindParameter (statement_handle,
             4, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.cu_phone_no), 0,
             p_custmasa->customer.cu_phone_no, 0,
             &p_custmasd.customer.l_cu_phone_no);
    if (status != SQL_SUCCESS) goto sub_sql_error;

    p_custmasd.customer.l_cu_country = sizeof(p_custmasa->customer.cu_country);
    status = SQLBindParameter (statement_handle,
             5, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.cu_country), 0,
             p_custmasa->customer.cu_country, 0,
             &p_custmasd.customer.l_cu_country);
    if (status != SQL_SUCCESS) goto sub_sql_error;

    p_custmasd.customer.l_cu_street = sizeof(p_custmasa->customer.cu_street);
    status = SQLBindParameter (statement_handle,
             6, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.cu_street), 0,
             p_custmasa->customer.cu_street, 0,
             &p_custmasd.customer.l_cu_street);
    if (status != SQL_SUCCESS) goto sub_sql_error;

    p_custmasd.customer.l_cu_address = sizeof(p_custmasa->customer.cu_address);
    status = SQLBindParameter (statement_handle,
             7, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.cu_address), 0,
             p_custmasa->customer.cu_address, 0,
             &p_custmasd.customer.l_cu_address);
    if (status != SQL_SUCCESS) goto sub_sql_error;

    p_custmasd.customer.l_cu_postal_code = sizeof(p_custmasa->customer.cu_postal_code);
    status = SQLBindParameter (statement_handle,
             8, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.cu_postal_code), 0,
             p_custmasa->customer.cu_postal_code, 0,
             &p_custmasd.customer.l_cu_postal_code);
    if (status != SQL_SUCCESS) goto sub_sql_error;

    p_custmasd.customer.l_cu_note = sizeof(p_custmasa->customer.cu_note);
    status = SQLBindParameter (statement_handle,
             9, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.cu_note), 0,
             p_custmasa->customer.cu_note, 0,
             &p_custmasd.customer.l_cu_note);
    if (status != SQL_SUCCESS) goto sub_sql_error;

    strncpy(p_custmasd.customer.cu_total_amount, " ", sizeof(p_custmasd.customer.cu_total_amount));
    memcpy(p_custmasd.customer.cu_total_amount, p_custmasa->customer.cu_total_amount,
           sizeof(p_custmasa->customer.cu_total_amount));
    status = SQLBindParameter (statement_handle,
             10, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_INTEGER_SCALE, WOLK_PREC_INTEGER_SCALE, 0,
             p_custmasd.customer.cu_total_amount, 0,
             NULL);
    if (status != SQL_SUCCESS) goto sub_sql_error;

    p_custmasd.customer.l_customer_id = sizeof(p_custmasa->customer.customer_id);
    status = SQLBindParameter (statement_handle,
             11, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.customer_id), 0,
             p_custmasa->customer.customer_id, 0,
             &p_custmasd.customer.l_customer_id);
    if (status != SQL_SUCCESS) goto sub_sql_error;

/* (* _..Zsave_record_UPDATE0_ *) */
    status = SQLPrepare(statement_handle, (SQLCHAR *)
        "UPDATE customer SET "
/* (* _Zsave_record_UPDATE1.._ *) */
        "cu_first_name = ?"
        ", cu_last_name = ?"
        ", comp_name_id = ?"
        ", cu_phone_no = ?"
        ", cu_country = ?"
        ", cu_street = ?"
        ", cu_address = ?"
        ", cu_postal_code = ?"
        ", cu_note = ?"
        ", cu_total_amount = ?"
/* (* _..Zsave_record_UPDATE1_ *) */
        " WHERE "
/* (* _Zsave_record_UPDATE2.._ *) */
        "(customer_id = ?)"
/* (* _..Zsave_record_UPDATE2_ *) */
        , SQL_NTS);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    return run_statement(statement_handle);

sub_sql_error:
    return sql_failed(statement_handle);
}

static int insert_record(void)
{
    SQLHSTMT statement_handle = SQL_NULL_HSTMT;
    SQLRETURN status;

    status = SQLAllocHandle(SQL_HANDLE_STMT, wolk_connection(), &statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zsave_record_INSERT0.._ *) */
    p_custmasd.customer.l_comp_name_id = sizeof(p_custmasa->customer.comp_name_id);
    status = SQLBindParameter (statement_handle,
             1, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.comp_name_id), 0,
             p_custmasa->customer.comp_name_id, 0,
             &p_custmasd.customer.l_comp_name_id);
    if (status != SQL_SUCCESS) goto sub_sql_error;

    p_custmasd.customer.l_customer_id = sizeof(p_custmasa->customer.customer_id);
    status = SQLBindParameter (statement_handle,
             2, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.customer_id), 0,
             p_custmasa->customer.customer_id, 0,
             &p_custmasd.customer.l_customer_id);
    if (status != SQL_SUCCESS) goto sub_sql_error;

    p_custmasd.customer.l_cu_address = sizeof(p_custmasa->customer.cu_address);
    status = SQLBindParameter (statement_handle,
             3, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.cu_address), 0,
             p_custmasa->customer.cu_address, 0,
             &p_custmasd.customer.l_cu_address);
    if (status != SQL_SUCCESS) goto sub_sql_error;

    p_custmasd.customer.l_cu_country = sizeof(p_custmasa->customer.cu_country);
    status = SQLBindParameter (statement_handle,
             4, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.cu_country), 0,
             p_custmasa->customer.cu_country, 0,
             &p_custmasd.customer.l_cu_country);
    if (status != SQL_SUCCESS) goto sub_sql_error;

    p_custmasd.customer.l_cu_first_name = sizeof(p_custmasa->customer.cu_first_name);
    status = SQLBindParameter (statement_handle,
             5, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.cu_first_name), 0,
             p_custmasa->customer.cu_first_name, 0,
             &p_custmasd.customer.l_cu_first_name);
    if (status != SQL_SUCCESS) goto sub_sql_error;

    p_custmasd.customer.l_cu_last_name = sizeof(p_custmasa->customer.cu_last_name);
    status = SQLBindParameter (statement_handle,
             6, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.cu_last_name), 0,
             p_custmasa->customer.cu_last_name, 0,
             &p_custmasd.customer.l_cu_last_name);
    if (status != SQL_SUCCESS) goto sub_sql_error;

    p_custmasd.customer.l_cu_note = sizeof(p_custmasa->customer.cu_note);
    status = SQLBindParameter (statement_handle,
             7, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.cu_note), 0,
             p_custmasa->customer.cu_note, 0,
             &p_custmasd.customer.l_cu_note);
    if (status != SQL_SUCCESS) goto sub_sql_error;

    p_custmasd.customer.l_cu_phone_no = sizeof(p_custmasa->customer.cu_phone_no);
    status = SQLBindParameter (statement_handle,
             8, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.cu_phone_no), 0,
             p_custmasa->customer.cu_phone_no, 0,
             &p_custmasd.customer.l_cu_phone_no);
    if (status != SQL_SUCCESS) goto sub_sql_error;

    p_custmasd.customer.l_cu_postal_code = sizeof(p_custmasa->customer.cu_postal_code);
    status = SQLBindParameter (statement_handle,
             9, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.cu_postal_code), 0,
             p_custmasa->customer.cu_postal_code, 0,
             &p_custmasd.customer.l_cu_postal_code);
    if (status != SQL_SUCCESS) goto sub_sql_error;

    p_custmasd.customer.l_cu_street = sizeof(p_custmasa->customer.cu_street);
    status = SQLBindParameter (statement_handle,
             10, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.cu_street), 0,
             p_custmasa->customer.cu_street, 0,
             &p_custmasd.customer.l_cu_street);
    if (status != SQL_SUCCESS) goto sub_sql_error;

    strncpy(p_custmasd.customer.cu_total_amount, " ", sizeof(p_custmasd.customer.cu_total_amount));
    memcpy(p_custmasd.customer.cu_total_amount, p_custmasa->customer.cu_total_amount,
           sizeof(p_custmasa->customer.cu_total_amount));
    status = SQLBindParameter (statement_handle,
             11, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_INTEGER_SCALE, WOLK_PREC_INTEGER_SCALE, 0,
             p_custmasd.customer.cu_total_amount, 0,
             NULL);
    if (status != SQL_SUCCESS) goto sub_sql_error;

/* (* _..Zsave_record_INSERT0_ *) */
    status = SQLPrepare(statement_handle, (SQLCHAR *)
        "INSERT INTO customer ("
/* (* _Zsave_record_INSERT1.._ *) */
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
/* (* _..Zsave_record_INSERT1_ *) */
        ") VALUES ("
/* (* _Zsave_record_INSERT2.._ *) */
        "?"
        ", ?"
        ", ?"
        ", ?"
        ", ?"
        ", ?"
        ", ?"
        ", ?"
        ", ?"
        ", ?"
        ", ?"
/* (* _..Zsave_record_INSERT2_ *) */
        ")", SQL_NTS);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    return run_statement(statement_handle);

sub_sql_error:
    return sql_failed(statement_handle);
}

static int delete_record(void)
{
    SQLHSTMT statement_handle = SQL_NULL_HSTMT;
    SQLRETURN status;

    status = SQLAllocHandle(SQL_HANDLE_STMT, wolk_connection(), &statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zdelete_record_0.._ *) */
    p_custmasd.customer.l_customer_id = sizeof(p_custmasa->customer.customer_id);
    status = SQLBindParameter (statement_handle,
             1, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custmasa->customer.customer_id), 0,
             p_custmasa->customer.customer_id, 0,
             &p_custmasd.customer.l_customer_id);
    if (status != SQL_SUCCESS) goto sub_sql_error;

/* (* _..Zdelete_record_0_ *) */
    status = SQLPrepare(statement_handle, (SQLCHAR *)
        "DELETE FROM customer WHERE "
/* (* _Zdelete_record_1.._ *) */
        "(customer_id = ?)"
/* (* _..Zdelete_record_1_ *) */
        , SQL_NTS);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    return run_statement(statement_handle);

sub_sql_error:
    return sql_failed(statement_handle);
}

/* The saves of the related tables whose fields the form lets the user      */
/* change: the related row is looked up by the foreign key in the workspace  */
/* and updated. One function per related table follows the next line.        */
/* (* _Zsave_record_SR_ *) */

/* The write procedure of the task: the request comes in tp_function. */
void custmasw(custmasa *p_workspace)
{
    int result = WOLK_BAD_FUNCTION;

    p_custmasa = p_workspace;
    memset(&p_custmasd, 0, sizeof (p_custmasd));
    if (wolk_function_is(p_workspace->tp_function, "INSERT"))
        result = insert_record();
    else if (wolk_function_is(p_workspace->tp_function, "UPDATE"))
        result = update_record();
    else if (wolk_function_is(p_workspace->tp_function, "DELETE"))
        result = delete_record();
    wolk_set_status(p_workspace->tp_status, sizeof (p_workspace->tp_status), result);
}
