/* Write server of the master-table module Z_MTAB_A80_Z: inserts, updates and */
/* deletes the row of the table _A04_ (_A04M_) that the workspace holds, and    */
/* updates the rows of its related tables. A row is found by its key alone.    */
/* Code between the marker comments is generated again by every run; code     */
/* outside them is kept.                                                       */

#include <string.h>
#include <sql.h>
#include <sqlext.h>

#include "wolksrv.h"
#include "Z_MTAB_A80_ZW.h"

static Z_MTAB_A80_Za *p_Z_MTAB_A80_Za;
static Z_MTAB_A80_Zd p_Z_MTAB_A80_Zd;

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
        wolk_sql_state(statement_handle, p_Z_MTAB_A80_Zd.sql_state,
                       sizeof (p_Z_MTAB_A80_Zd.sql_state));
    SQLFreeHandle(SQL_HANDLE_STMT, statement_handle);
    return result;
}

static int sql_failed(SQLHSTMT statement_handle)
{
    if (statement_handle != SQL_NULL_HSTMT)
    {
        wolk_sql_state(statement_handle, p_Z_MTAB_A80_Zd.sql_state,
                       sizeof (p_Z_MTAB_A80_Zd.sql_state));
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
/* (* _..Zsave_record_UPDATE0_ *) */
    status = SQLPrepare(statement_handle, (SQLCHAR *)
        "UPDATE _A04_ SET "
/* (* _Zsave_record_UPDATE1.._ *) */
/* (* _..Zsave_record_UPDATE1_ *) */
        " WHERE "
/* (* _Zsave_record_UPDATE2.._ *) */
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
/* (* _..Zsave_record_INSERT0_ *) */
    status = SQLPrepare(statement_handle, (SQLCHAR *)
        "INSERT INTO _A04_ ("
/* (* _Zsave_record_INSERT1.._ *) */
/* (* _..Zsave_record_INSERT1_ *) */
        ") VALUES ("
/* (* _Zsave_record_INSERT2.._ *) */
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
/* (* _..Zdelete_record_0_ *) */
    status = SQLPrepare(statement_handle, (SQLCHAR *)
        "DELETE FROM _A04_ WHERE "
/* (* _Zdelete_record_1.._ *) */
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
/* (* _Zsave_record__ZSIDM_*_ *) */
int Z_MTAB_A80_Zw_save__ZSIDM_(Z_MTAB_A80_Za *p_workspace)
{
    SQLHSTMT statement_handle = SQL_NULL_HSTMT;
    SQLRETURN status;

    p_Z_MTAB_A80_Za = p_workspace;
    status = SQLAllocHandle(SQL_HANDLE_STMT, wolk_connection(), &statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zsave_record__ZSIDM__B1.._ *) */
/* (* _..Zsave_record__ZSIDM__B1_ *) */
    status = SQLPrepare(statement_handle, (SQLCHAR *)
        "SELECT "
/* (* _Zsave_record__ZSIDM__1.._ *) */
/* (* _..Zsave_record__ZSIDM__1_ *) */
        " FROM _ZSID_ WHERE "
/* (* _Zsave_record__ZSIDM__2.._ *) */
/* (* _..Zsave_record__ZSIDM__2_ *) */
        , SQL_NTS);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLExecute(statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLFetch(statement_handle);
    if (status == SQL_NO_DATA)
    {
        SQLFreeHandle(SQL_HANDLE_STMT, statement_handle);
        return WOLK_NOT_FOUND;
    }
    if (status != SQL_SUCCESS && status != SQL_SUCCESS_WITH_INFO) goto sub_sql_error;
    SQLFreeHandle(SQL_HANDLE_STMT, statement_handle);
    statement_handle = SQL_NULL_HSTMT;

    status = SQLAllocHandle(SQL_HANDLE_STMT, wolk_connection(), &statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zsave_record__ZSIDM__B2.._ *) */
/* (* _..Zsave_record__ZSIDM__B2_ *) */
    status = SQLPrepare(statement_handle, (SQLCHAR *)
        "UPDATE _ZSID_ SET "
/* (* _Zsave_record__ZSIDM__3.._ *) */
/* (* _..Zsave_record__ZSIDM__3_ *) */
        " WHERE "
/* (* _Zsave_record__ZSIDM__4.._ *) */
/* (* _..Zsave_record__ZSIDM__4_ *) */
        , SQL_NTS);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    return run_statement(statement_handle);

sub_sql_error:
    return sql_failed(statement_handle);
}
/* (* _..Zsave_record__ZSIDM_%_ *) */

/* The write procedure of the task: the request comes in tp_function. */
void Z_MTAB_A80_Zw(Z_MTAB_A80_Za *p_workspace)
{
    int result = WOLK_BAD_FUNCTION;

    p_Z_MTAB_A80_Za = p_workspace;
    memset(&p_Z_MTAB_A80_Zd, 0, sizeof (p_Z_MTAB_A80_Zd));
    if (wolk_function_is(p_workspace->tp_function, "INSERT"))
        result = insert_record();
    else if (wolk_function_is(p_workspace->tp_function, "UPDATE"))
        result = update_record();
    else if (wolk_function_is(p_workspace->tp_function, "DELETE"))
        result = delete_record();
    wolk_set_status(p_workspace->tp_status, sizeof (p_workspace->tp_status), result);
}
