* Read server of the select-table module custlst (TXX02): returns the
* page tp_page of the rows of customer (customer) that match the selection
* values of the request, in a total order, tp_rows rows at most. Lines
* between the marker comments are generated again by every run; lines
* outside them are kept.
IDENTIFICATION DIVISION.
PROGRAM-ID. custlstR.
ENVIRONMENT DIVISION.
DATA DIVISION.
WORKING-STORAGE SECTION.
    EXEC SQL INCLUDE SQLCA END-EXEC.
01  t_column_data             PIC X(255).
01  t_counter                 PIC S9(4) COMP.
01  t_skip                    PIC S9(9) COMP.
01  t_rows                    PIC S9(4) COMP.
LINKAGE SECTION.
    COPY "custlstw.cop".
PROCEDURE DIVISION USING custlsta custlst_tpage.
MAIN-PARAGRAPH.
    MOVE "OK" TO tp_status OF custlsta.
    MOVE 0 TO t_rows.
    IF tp_rows OF custlsta NUMERIC
        MOVE tp_rows OF custlsta TO t_rows
    END-IF.
    MOVE 0 TO tp_rows OF custlsta.
    IF tp_page OF custlsta NOT NUMERIC OR t_rows < 1
        MOVE "BAD_REQUEST" TO tp_status OF custlsta
    ELSE
* A page of more rows than the workspace holds is refused.
        SET custlst_page_ind TO 1
        SEARCH custlst_page OF custlsta
            AT END
                MOVE "BAD_REQUEST" TO tp_status OF custlsta
            WHEN custlst_page_ind = t_rows
                CONTINUE
        END-SEARCH
    END-IF.
    IF tp_status OF custlsta = "OK"
        IF tp_page OF custlsta = 0
            MOVE 1 TO tp_page OF custlsta
        END-IF
        COMPUTE t_skip = (tp_page OF custlsta - 1) * t_rows
        PERFORM GET-PAGE
    END-IF.
    EXIT PROGRAM.

GET-PAGE.
    EXEC SQL
        DECLARE c_page CURSOR FOR
        SELECT
*(* _Zget_page_SELECT.._ *)
		   customer.customer_id
		   , customer.cu_address
		   , customer.cu_first_name
		   , customer.cu_last_name
		   , customer.cu_phone_no
*(* _..Zget_page_SELECT_ *)
        FROM customer customer
*(* _Zget_page_FROM_REL.._ *)

*(* _..Zget_page_FROM_REL_ *)
        WHERE
*(* _Zget_page_WHERE.._ *)
		    customer.cu_last_name LIKE :custlsta.tsel_cu_last_name
*(* _..Zget_page_WHERE_ *)
        ORDER BY
*(* _Zget_page_ORDERBY.._ *)
		    customer.cu_last_name
		    , customer.customer_id
*(* _..Zget_page_ORDERBY_ *)
    END-EXEC.
    EXEC SQL OPEN c_page END-EXEC.
    MOVE 0 TO t_counter.
    PERFORM SKIP-ROW
        UNTIL SQLCODE NOT = 0 OR t_counter NOT < t_skip.
    MOVE 0 TO t_counter.
    PERFORM READ-ROW
        UNTIL SQLCODE NOT = 0 OR t_counter NOT < t_rows.
    IF SQLCODE < 0
        MOVE "SQL_ERROR" TO tp_status OF custlsta
    END-IF.
    IF SQLCODE NOT < 0 AND t_counter = 0
        MOVE "NOT_FOUND" TO tp_status OF custlsta
    END-IF.
    MOVE t_counter TO tp_rows OF custlsta.
    EXEC SQL CLOSE c_page END-EXEC.

SKIP-ROW.
    EXEC SQL
        FETCH c_page INTO
*(* _Zget_page_SKIPINTO.._ *)
		      :t_column_data
		      ,:t_column_data
		      ,:t_column_data
		      ,:t_column_data
		      ,:t_column_data
*(* _..Zget_page_SKIPINTO_ *)
    END-EXEC.
    IF SQLCODE = 0
        ADD 1 TO t_counter
    END-IF.

READ-ROW.
    EXEC SQL
        FETCH c_page INTO
*(* _Zget_page_INTO.._ *)
		      :custlst_tpage.customer.customer_id
		      ,:custlst_tpage.customer.cu_address
		      ,:custlst_tpage.customer.cu_first_name
		      ,:custlst_tpage.customer.cu_last_name
		      ,:custlst_tpage.customer.cu_phone_no
*(* _..Zget_page_INTO_ *)
    END-EXEC.
    IF SQLCODE = 0
        ADD 1 TO t_counter
*(* _Zget_page_MOVE.._ *)
		      MOVE customer_id OF customer OF custlst_tpage TO customer_id OF customer OF custlst_page OF custlsta(t_counter)
		      MOVE cu_address OF customer OF custlst_tpage TO cu_address OF customer OF custlst_page OF custlsta(t_counter)
		      MOVE cu_first_name OF customer OF custlst_tpage TO cu_first_name OF customer OF custlst_page OF custlsta(t_counter)
		      MOVE cu_last_name OF customer OF custlst_tpage TO cu_last_name OF customer OF custlst_page OF custlsta(t_counter)
		      MOVE cu_phone_no OF customer OF custlst_tpage TO cu_phone_no OF customer OF custlst_page OF custlsta(t_counter)
*(* _..Zget_page_MOVE_ *)
    END-IF.
