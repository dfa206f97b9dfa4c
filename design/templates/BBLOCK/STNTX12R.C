/* Read server of the select-table module Z_STAB_A80_Z (NTX12): returns the    */
/* page tp_page of the rows of _A04_ (_A04M_) that match the selection values   */
/* of the request, in a total order, tp_rows rows at most. The workspace        */
/* Z_STAB_A80_Za comes from the TP monitor; every value travels as text. Code   */
/* between the marker comments is generated again by every run; code outside   */
/* them is kept.                                                                */

#include <stdio.h>
#include <string.h>
#include <sql.h>
#include <sqlext.h>

#include "wolksrv.h"
#include "Z_STAB_A80_ZW.h"

static Z_STAB_A80_Za *p_Z_STAB_A80_Za;
static Z_STAB_A80_Zd p_Z_STAB_A80_Zd;
static Z_STAB_A80_Z_tpage p_Z_STAB_A80_Z_tpage;

/* Ends a statement: the ODBC state goes to the parameter record, the handle */
/* is freed.                                                                  */
static int end_statement(SQLHSTMT statement_handle, int result)
{
    if (result == WOLK_SQL_ERROR)
        wolk_sql_state(statement_handle, p_Z_STAB_A80_Zd.sql_state,
                       sizeof (p_Z_STAB_A80_Zd.sql_state));
    if (statement_handle != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, statement_handle);
    return result;
}

/* The whole number in a text field of the workspace (blanks around it); -1  */
/* when the field holds anything else.                                       */
static long text_number(const char *field, size_t size)
{
    long value = 0;
    size_t i = 0;
    while (i < size && field[i] == ' ')
        i++;
    if (i == size)
        return -1;
    for (; i < size && field[i] != ' '; i++)
    {
        if (field[i] < '0' || field[i] > '9' || value > 99999)
            return -1;
        value = value * 10 + (field[i] - '0');
    }
    for (; i < size; i++)
        if (field[i] != ' ')
            return -1;
    return value;
}

/* A whole number into a text field, left-aligned and blank-filled.          */
static void set_number(char *field, size_t size, long value)
{
    char text[24];
    size_t length = (size_t) snprintf(text, sizeof (text), "%ld", value);
    memset(field, ' ', size);
    memcpy(field, text, length < size ? length : size);
}

/* Skips the rows of the pages before page `page`, then moves at most `rows` */
/* rows into the page of the workspace; their number goes to `fetched`.      */
static int get_page(long page, long rows, long *fetched)
{
    SQLHSTMT statement_handle = SQL_NULL_HSTMT;
    SQLRETURN status;
    long t_skip = (page - 1) * rows;
    long t_counter;

    status = SQLAllocHandle(SQL_HANDLE_STMT, wolk_connection(), &statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLPrepare(statement_handle, (SQLCHAR *)
        "SELECT "
/* (* _Zget_page_SELECT.._ *) */
/* (* _..Zget_page_SELECT_ *) */
        " FROM _A04_ _A04M_"
/* (* _Zget_page_FROM_REL.._ *) */
/* (* _..Zget_page_FROM_REL_ *) */
        " WHERE "
/* (* _Zget_page_WHERE.._ *) */
/* (* _..Zget_page_WHERE_ *) */
        " ORDER BY "
/* (* _Zget_page_ORDERBY.._ *) */
/* (* _..Zget_page_ORDERBY_ *) */
        , SQL_NTS);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_page_BINDPARAM.._ *) */
/* (* _..Zget_page_BINDPARAM_ *) */
    status = SQLExecute(statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_page_BINDCOL.._ *) */
/* (* _..Zget_page_BINDCOL_ *) */
    for (; t_skip > 0; t_skip--)
    {
        status = SQLFetch(statement_handle);
        if (status == SQL_NO_DATA)
            return end_statement(statement_handle, WOLK_NOT_FOUND);
        if (status != SQL_SUCCESS && status != SQL_SUCCESS_WITH_INFO) goto sub_sql_error;
    }
    for (t_counter = 0; t_counter < rows; t_counter++)
    {
        status = SQLFetch(statement_handle);
        if (status == SQL_NO_DATA)
            break;
        if (status != SQL_SUCCESS && status != SQL_SUCCESS_WITH_INFO) goto sub_sql_error;
/* (* _Zget_page_MOVE.._ *) */
/* (* _..Zget_page_MOVE_ *) */
        *fetched = t_counter + 1;
    }
    return end_statement(statement_handle, *fetched == 0 ? WOLK_NOT_FOUND : WOLK_OK);

sub_sql_error:
    return end_statement(statement_handle, WOLK_SQL_ERROR);
}

/* The read procedure of the task: the page number and the rows a page holds */
/* come in tp_page and tp_rows; tp_rows returns the rows found. A request    */
/* for more rows than the workspace's page holds is refused.                 */
void Z_STAB_A80_Zr(Z_STAB_A80_Za *p_workspace)
{
    const long capacity = (long) (sizeof (p_workspace->Z_STAB_A80_Z_page)
                                  / sizeof (p_workspace->Z_STAB_A80_Z_page[0]));
    int result = WOLK_BAD_FUNCTION;
    long page, rows, fetched = 0;

    p_Z_STAB_A80_Za = p_workspace;
    memset(&p_Z_STAB_A80_Zd, 0, sizeof (p_Z_STAB_A80_Zd));
    memset(&p_Z_STAB_A80_Z_tpage, 0, sizeof (p_Z_STAB_A80_Z_tpage));
    page = text_number(p_workspace->tp_page, sizeof (p_workspace->tp_page));
    rows = text_number(p_workspace->tp_rows, sizeof (p_workspace->tp_rows));
    if (page >= 1 && rows >= 1 && rows <= capacity)
        result = get_page(page, rows, &fetched);
    set_number(p_workspace->tp_rows, sizeof (p_workspace->tp_rows), fetched);
    wolk_set_status(p_workspace->tp_status, sizeof (p_workspace->tp_status), result);
}
