/* Read server of the master-table module Z_MTAB_A80_Z: reads one row of the   */
/* table _A04_ (_A04M_) by read mode, the rows of its related tables and checks */
/* the rows of its child tables. The workspace Z_MTAB_A80_Za comes from the TP  */
/* monitor; every value travels as text. Code between the marker comments is   */
/* generated again by every run; code outside them is kept.                    */

#include <string.h>
#include <sql.h>
#include <sqlext.h>

#include "wolksrv.h"
#include "Z_MTAB_A80_ZW.h"

static Z_MTAB_A80_Za *p_Z_MTAB_A80_Za;
static Z_MTAB_A80_Zd p_Z_MTAB_A80_Zd;

/* Ends a statement: the ODBC state goes to the work record, the handle is   */
/* freed.                                                                     */
static int end_statement(SQLHSTMT statement_handle, int result)
{
    if (result == WOLK_SQL_ERROR)
        wolk_sql_state(statement_handle, p_Z_MTAB_A80_Zd.sql_state,
                       sizeof (p_Z_MTAB_A80_Zd.sql_state));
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
/* (* _..Zget_record_FIRST_SELECT_ *) */
        " FROM _A04_ WHERE "
/* (* _Zget_record_FIRST_WHERE.._ *) */
/* (* _..Zget_record_FIRST_WHERE_ *) */
        " ORDER BY "
/* (* _Zget_record_FIRST_ORDER.._ *) */
/* (* _..Zget_record_FIRST_ORDER_ *) */
        , SQL_NTS);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record_FIRST_BINDPARAM.._ *) */
/* (* _..Zget_record_FIRST_BINDPARAM_ *) */
    status = SQLExecute(statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record_FIRST_BINDCOL.._ *) */
/* (* _..Zget_record_FIRST_BINDCOL_ *) */
    status = SQLFetch(statement_handle);
    if (status == SQL_NO_DATA)
        return end_statement(statement_handle, WOLK_NOT_FOUND);
    if (status != SQL_SUCCESS && status != SQL_SUCCESS_WITH_INFO) goto sub_sql_error;
/* (* _Zget_record_FIRST_INTO.._ *) */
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
/* (* _..Zget_record_PREV_SELECT_ *) */
        " FROM _A04_ WHERE "
/* (* _Zget_record_PREV_WHERE.._ *) */
/* (* _..Zget_record_PREV_WHERE_ *) */
        " ORDER BY "
/* (* _Zget_record_PREV_ORDER.._ *) */
/* (* _..Zget_record_PREV_ORDER_ *) */
        , SQL_NTS);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record_PREV_BINDPARAM.._ *) */
/* (* _..Zget_record_PREV_BINDPARAM_ *) */
    status = SQLExecute(statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record_PREV_BINDCOL.._ *) */
/* (* _..Zget_record_PREV_BINDCOL_ *) */
    status = SQLFetch(statement_handle);
    if (status == SQL_NO_DATA)
        return end_statement(statement_handle, WOLK_NOT_FOUND);
    if (status != SQL_SUCCESS && status != SQL_SUCCESS_WITH_INFO) goto sub_sql_error;
/* (* _Zget_record_PREV_INTO.._ *) */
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
/* (* _..Zget_record_NEXT_SELECT_ *) */
        " FROM _A04_ WHERE "
/* (* _Zget_record_NEXT_WHERE.._ *) */
/* (* _..Zget_record_NEXT_WHERE_ *) */
        " ORDER BY "
/* (* _Zget_record_NEXT_ORDER.._ *) */
/* (* _..Zget_record_NEXT_ORDER_ *) */
        , SQL_NTS);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record_NEXT_BINDPARAM.._ *) */
/* (* _..Zget_record_NEXT_BINDPARAM_ *) */
    status = SQLExecute(statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record_NEXT_BINDCOL.._ *) */
/* (* _..Zget_record_NEXT_BINDCOL_ *) */
    status = SQLFetch(statement_handle);
    if (status == SQL_NO_DATA)
        return end_statement(statement_handle, WOLK_NOT_FOUND);
    if (status != SQL_SUCCESS && status != SQL_SUCCESS_WITH_INFO) goto sub_sql_error;
/* (* _Zget_record_NEXT_INTO.._ *) */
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
/* (* _..Zget_record_LAST_SELECT_ *) */
        " FROM _A04_ WHERE "
/* (* _Zget_record_LAST_WHERE.._ *) */
/* (* _..Zget_record_LAST_WHERE_ *) */
        " ORDER BY "
/* (* _Zget_record_LAST_ORDER.._ *) */
/* (* _..Zget_record_LAST_ORDER_ *) */
        , SQL_NTS);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record_LAST_BINDPARAM.._ *) */
/* (* _..Zget_record_LAST_BINDPARAM_ *) */
    status = SQLExecute(statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record_LAST_BINDCOL.._ *) */
/* (* _..Zget_record_LAST_BINDCOL_ *) */
    status = SQLFetch(statement_handle);
    if (status == SQL_NO_DATA)
        return end_statement(statement_handle, WOLK_NOT_FOUND);
    if (status != SQL_SUCCESS && status != SQL_SUCCESS_WITH_INFO) goto sub_sql_error;
/* (* _Zget_record_LAST_INTO.._ *) */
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
/* (* _..Zget_record_MATCH_SELECT_ *) */
        " FROM _A04_ WHERE "
/* (* _Zget_record_MATCH_WHERE.._ *) */
/* (* _..Zget_record_MATCH_WHERE_ *) */
        " ORDER BY "
/* (* _Zget_record_MATCH_ORDER.._ *) */
/* (* _..Zget_record_MATCH_ORDER_ *) */
        , SQL_NTS);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record_MATCH_BINDPARAM.._ *) */
/* (* _..Zget_record_MATCH_BINDPARAM_ *) */
    status = SQLExecute(statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record_MATCH_BINDCOL.._ *) */
/* (* _..Zget_record_MATCH_BINDCOL_ *) */
    status = SQLFetch(statement_handle);
    if (status == SQL_NO_DATA)
        return end_statement(statement_handle, WOLK_NOT_FOUND);
    if (status != SQL_SUCCESS && status != SQL_SUCCESS_WITH_INFO) goto sub_sql_error;
/* (* _Zget_record_MATCH_INTO.._ *) */
/* (* _..Zget_record_MATCH_INTO_ *) */
    return end_statement(statement_handle, WOLK_OK);

sub_sql_error:
    return end_statement(statement_handle, WOLK_SQL_ERROR);
}

/* The child checks: a row of a child table that refers to the current      */
/* record forbids its delete (WOLK_CHILD_FOUND). One function per child table */
/* follows the next line.                                                     */
/* (* _Zchk_childs_CT_ *) */
/* (* _Zchk_childs_CT__ZCHILDM_*_ *) */
int Z_MTAB_A80_Zr_chk__ZCHILDM_(Z_MTAB_A80_Za *p_workspace)
{
    SQLHSTMT statement_handle = SQL_NULL_HSTMT;
    SQLRETURN status;

    p_Z_MTAB_A80_Za = p_workspace;
    status = SQLAllocHandle(SQL_HANDLE_STMT, wolk_connection(), &statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zchk_childs_CT__ZCHILDM__B1.._ *) */
/* (* _..Zchk_childs_CT__ZCHILDM__B1_ *) */
    status = SQLPrepare(statement_handle, (SQLCHAR *)
        "SELECT "
/* (* _Zchk_childs_CT__ZCHILDM__1.._ *) */
/* (* _..Zchk_childs_CT__ZCHILDM__1_ *) */
        " FROM _ZCHILD_ WHERE "
/* (* _Zchk_childs_CT__ZCHILDM__2.._ *) */
/* (* _..Zchk_childs_CT__ZCHILDM__2_ *) */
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
/* (* _..Zchk_childs_CT__ZCHILDM_%_ *) */

/* The reads of the related tables: the key of the related row comes from  */
/* the foreign key in the workspace. The functions of level 1 follow the    */
/* next line, those of level 2 (read through an intermediate table) stand   */
/* before the line after them.                                              */
/* (* _Zget_record_SR_*_ *) */
/* (* _Zget_record__ZSIDM_*_ *) */
int Z_MTAB_A80_Zr_get__ZSIDM_(Z_MTAB_A80_Za *p_workspace)
{
    SQLHSTMT statement_handle = SQL_NULL_HSTMT;
    SQLRETURN status;

    p_Z_MTAB_A80_Za = p_workspace;
/* (* _Zget_record__ZSIDM__0.._ *) */
/* (* _..Zget_record__ZSIDM__0_ *) */
    status = SQLAllocHandle(SQL_HANDLE_STMT, wolk_connection(), &statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record__ZSIDM__B1.._ *) */
/* (* _..Zget_record__ZSIDM__B1_ *) */
    status = SQLPrepare(statement_handle, (SQLCHAR *)
        "SELECT "
/* (* _Zget_record__ZSIDM__1.._ *) */
/* (* _..Zget_record__ZSIDM__1_ *) */
        " FROM _ZSID_ WHERE "
/* (* _Zget_record__ZSIDM__3.._ *) */
/* (* _..Zget_record__ZSIDM__3_ *) */
        , SQL_NTS);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_record__ZSIDM__B2.._ *) */
/* (* _..Zget_record__ZSIDM__B2_ *) */
    status = SQLExecute(statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLFetch(statement_handle);
    if (status == SQL_NO_DATA)
        return end_statement(statement_handle, WOLK_NOT_FOUND);
    if (status != SQL_SUCCESS && status != SQL_SUCCESS_WITH_INFO) goto sub_sql_error;
    {
/* (* _Zget_record__ZSIDM__2.._ *) */
/* (* _..Zget_record__ZSIDM__2_ *) */
    }
    return end_statement(statement_handle, WOLK_OK);

sub_sql_error:
    return end_statement(statement_handle, WOLK_SQL_ERROR);
}
/* (* _..Zget_record__ZSIDM_%_ *) */
/* (* _..Zget_record_SR_%_ *) */

/* The read procedure of the task: the read mode comes in tp_function. */
void Z_MTAB_A80_Zr(Z_MTAB_A80_Za *p_workspace)
{
    int result = WOLK_BAD_FUNCTION;

    p_Z_MTAB_A80_Za = p_workspace;
    memset(&p_Z_MTAB_A80_Zd, 0, sizeof (p_Z_MTAB_A80_Zd));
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
