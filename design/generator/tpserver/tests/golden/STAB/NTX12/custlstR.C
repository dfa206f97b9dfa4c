/* Read server of the select-table module custlst (NTX12): returns the    */
/* page tp_page of the rows of customer (customer) that match the selection values   */
/* of the request, in a total order, tp_rows rows at most. The workspace        */
/* custlsta comes from the TP monitor; every value travels as text. Code   */
/* between the marker comments is generated again by every run; code outside   */
/* them is kept.                                                                */

#include <stdio.h>
#include <string.h>
#include <sql.h>
#include <sqlext.h>

#include "wolksrv.h"
#include "custlstW.h"

static custlsta *p_custlsta;
static custlstd p_custlstd;
static custlst_tpage p_custlst_tpage;

/* Ends a statement: the ODBC state goes to the parameter record, the handle */
/* is freed.                                                                  */
static int end_statement(SQLHSTMT statement_handle, int result)
{
    if (result == WOLK_SQL_ERROR)
        wolk_sql_state(statement_handle, p_custlstd.sql_state,
                       sizeof (p_custlstd.sql_state));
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
      "customer.customer_id"
      ",customer.cu_address"
      ",customer.cu_first_name"
      ",customer.cu_last_name"
      ",customer.cu_phone_no"
/* (* _..Zget_page_SELECT_ *) */
        " FROM customer customer"
/* (* _Zget_page_FROM_REL.._ *) */

/* (* _..Zget_page_FROM_REL_ *) */
        " WHERE "
/* (* _Zget_page_WHERE.._ *) */
      "customer.cu_last_name LIKE ?"
/* (* _..Zget_page_WHERE_ *) */
        " ORDER BY "
/* (* _Zget_page_ORDERBY.._ *) */
      "customer.cu_last_name"
      ", customer.customer_id"
/* (* _..Zget_page_ORDERBY_ *) */
        , SQL_NTS);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_page_BINDPARAM.._ *) */
    p_custlstd.l_tsel_cu_last_name = sizeof(p_custlsta->tsel_cu_last_name);
    status = SQLBindParameter (statement_handle,
             1, SQL_PARAM_INPUT, SQL_C_CHAR,
             WOLK_CHAR, sizeof(p_custlsta->tsel_cu_last_name), 0,
             p_custlsta->tsel_cu_last_name, 0,
             &p_custlstd.l_tsel_cu_last_name);
    if (status != SQL_SUCCESS) goto sub_sql_error;

/* (* _..Zget_page_BINDPARAM_ *) */
    status = SQLExecute(statement_handle);
    if (status != SQL_SUCCESS) goto sub_sql_error;
/* (* _Zget_page_BINDCOL.._ *) */
    status = SQLBindCol (statement_handle,
             1, SQL_C_CHAR,
             p_custlst_tpage.customer.customer_id,
             sizeof (p_custlst_tpage.customer.customer_id),
             &p_custlst_tpage.customer.l_customer_id);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             2, SQL_C_CHAR,
             p_custlst_tpage.customer.cu_address,
             sizeof (p_custlst_tpage.customer.cu_address),
             &p_custlst_tpage.customer.l_cu_address);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             3, SQL_C_CHAR,
             p_custlst_tpage.customer.cu_first_name,
             sizeof (p_custlst_tpage.customer.cu_first_name),
             &p_custlst_tpage.customer.l_cu_first_name);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             4, SQL_C_CHAR,
             p_custlst_tpage.customer.cu_last_name,
             sizeof (p_custlst_tpage.customer.cu_last_name),
             &p_custlst_tpage.customer.l_cu_last_name);
    if (status != SQL_SUCCESS) goto sub_sql_error;
    status = SQLBindCol (statement_handle,
             5, SQL_C_CHAR,
             p_custlst_tpage.customer.cu_phone_no,
             sizeof (p_custlst_tpage.customer.cu_phone_no),
             &p_custlst_tpage.customer.l_cu_phone_no);
    if (status != SQL_SUCCESS) goto sub_sql_error;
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
             memset(p_custlsta->custlst_page[t_counter].customer.customer_id, ' ',
                    sizeof(p_custlsta->custlst_page[t_counter].customer.customer_id));
             if (p_custlst_tpage.customer.l_customer_id == SQL_NULL_DATA)
             {
                memset(p_custlsta->custlst_page[t_counter].customer.customer_id, ' ',
                       sizeof(p_custlsta->custlst_page[t_counter].customer.customer_id));
             }
             else
             {
                memcpy(p_custlsta->custlst_page[t_counter].customer.customer_id,
                       p_custlst_tpage.customer.customer_id,
                       (strlen(p_custlst_tpage.customer.customer_id) < sizeof(p_custlsta->custlst_page[t_counter].customer.customer_id) ? strlen(p_custlst_tpage.customer.customer_id) : sizeof(p_custlsta->custlst_page[t_counter].customer.customer_id)));
             }
             memset(p_custlsta->custlst_page[t_counter].customer.cu_address, ' ',
                    sizeof(p_custlsta->custlst_page[t_counter].customer.cu_address));
             if (p_custlst_tpage.customer.l_cu_address == SQL_NULL_DATA)
             {
                memset(p_custlsta->custlst_page[t_counter].customer.cu_address, ' ',
                       sizeof(p_custlsta->custlst_page[t_counter].customer.cu_address));
             }
             else
             {
                memcpy(p_custlsta->custlst_page[t_counter].customer.cu_address,
                       p_custlst_tpage.customer.cu_address,
                       (strlen(p_custlst_tpage.customer.cu_address) < sizeof(p_custlsta->custlst_page[t_counter].customer.cu_address) ? strlen(p_custlst_tpage.customer.cu_address) : sizeof(p_custlsta->custlst_page[t_counter].customer.cu_address)));
             }
             memset(p_custlsta->custlst_page[t_counter].customer.cu_first_name, ' ',
                    sizeof(p_custlsta->custlst_page[t_counter].customer.cu_first_name));
             if (p_custlst_tpage.customer.l_cu_first_name == SQL_NULL_DATA)
             {
                memset(p_custlsta->custlst_page[t_counter].customer.cu_first_name, ' ',
                       sizeof(p_custlsta->custlst_page[t_counter].customer.cu_first_name));
             }
             else
             {
                memcpy(p_custlsta->custlst_page[t_counter].customer.cu_first_name,
                       p_custlst_tpage.customer.cu_first_name,
                       (strlen(p_custlst_tpage.customer.cu_first_name) < sizeof(p_custlsta->custlst_page[t_counter].customer.cu_first_name) ? strlen(p_custlst_tpage.customer.cu_first_name) : sizeof(p_custlsta->custlst_page[t_counter].customer.cu_first_name)));
             }
             memset(p_custlsta->custlst_page[t_counter].customer.cu_last_name, ' ',
                    sizeof(p_custlsta->custlst_page[t_counter].customer.cu_last_name));
             if (p_custlst_tpage.customer.l_cu_last_name == SQL_NULL_DATA)
             {
                memset(p_custlsta->custlst_page[t_counter].customer.cu_last_name, ' ',
                       sizeof(p_custlsta->custlst_page[t_counter].customer.cu_last_name));
             }
             else
             {
                memcpy(p_custlsta->custlst_page[t_counter].customer.cu_last_name,
                       p_custlst_tpage.customer.cu_last_name,
                       (strlen(p_custlst_tpage.customer.cu_last_name) < sizeof(p_custlsta->custlst_page[t_counter].customer.cu_last_name) ? strlen(p_custlst_tpage.customer.cu_last_name) : sizeof(p_custlsta->custlst_page[t_counter].customer.cu_last_name)));
             }
             memset(p_custlsta->custlst_page[t_counter].customer.cu_phone_no, ' ',
                    sizeof(p_custlsta->custlst_page[t_counter].customer.cu_phone_no));
             if (p_custlst_tpage.customer.l_cu_phone_no == SQL_NULL_DATA)
             {
                memset(p_custlsta->custlst_page[t_counter].customer.cu_phone_no, ' ',
                       sizeof(p_custlsta->custlst_page[t_counter].customer.cu_phone_no));
             }
             else
             {
                memcpy(p_custlsta->custlst_page[t_counter].customer.cu_phone_no,
                       p_custlst_tpage.customer.cu_phone_no,
                       (strlen(p_custlst_tpage.customer.cu_phone_no) < sizeof(p_custlsta->custlst_page[t_counter].customer.cu_phone_no) ? strlen(p_custlst_tpage.customer.cu_phone_no) : sizeof(p_custlsta->custlst_page[t_counter].customer.cu_phone_no)));
             }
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
void custlstr(custlsta *p_workspace)
{
    const long capacity = (long) (sizeof (p_workspace->custlst_page)
                                  / sizeof (p_workspace->custlst_page[0]));
    int result = WOLK_BAD_FUNCTION;
    long page, rows, fetched = 0;

    p_custlsta = p_workspace;
    memset(&p_custlstd, 0, sizeof (p_custlstd));
    memset(&p_custlst_tpage, 0, sizeof (p_custlst_tpage));
    page = text_number(p_workspace->tp_page, sizeof (p_workspace->tp_page));
    rows = text_number(p_workspace->tp_rows, sizeof (p_workspace->tp_rows));
    if (page >= 1 && rows >= 1 && rows <= capacity)
        result = get_page(page, rows, &fetched);
    set_number(p_workspace->tp_rows, sizeof (p_workspace->tp_rows), fetched);
    wolk_set_status(p_workspace->tp_status, sizeof (p_workspace->tp_status), result);
}
