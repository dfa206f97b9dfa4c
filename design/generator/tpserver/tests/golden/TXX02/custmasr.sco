* Read server of the master-table module custmas (TXX02): reads one
* row of the table customer (customer) by read mode, the rows of its related
* tables, and checks the rows of its child tables. Lines between the
* marker comments are generated again by every run; lines outside them
* are kept.
IDENTIFICATION DIVISION.
PROGRAM-ID. custmasR.
ENVIRONMENT DIVISION.
DATA DIVISION.
WORKING-STORAGE SECTION.
    EXEC SQL INCLUDE SQLCA END-EXEC.
01  t_found                   PIC S9(9) COMP.
LINKAGE SECTION.
    COPY "custmasw.cop".
PROCEDURE DIVISION USING custmasa.
MAIN-PARAGRAPH.
    MOVE SPACES TO tp_status OF custmasa.
    EVALUATE tp_function OF custmasa
        WHEN "FIRST"
            PERFORM GET-RECORD-FIRST
        WHEN "PREV"
            PERFORM GET-RECORD-PREV
        WHEN "NEXT"
            PERFORM GET-RECORD-NEXT
        WHEN "LAST"
            PERFORM GET-RECORD-LAST
        WHEN "MATCH"
            PERFORM GET-RECORD-MATCH
        WHEN "CHILDS"
            PERFORM CHK-CHILDS
        WHEN OTHER
            PERFORM GET-RELATED
    END-EVALUATE.
    EXIT PROGRAM.

SET-STATUS.
    EVALUATE SQLCODE
        WHEN 0
            MOVE "OK" TO tp_status OF custmasa
        WHEN 100
            MOVE "NOT_FOUND" TO tp_status OF custmasa
        WHEN 1403
            MOVE "NOT_FOUND" TO tp_status OF custmasa
        WHEN OTHER
            MOVE "SQL_ERROR" TO tp_status OF custmasa
    END-EVALUATE.

GET-RECORD-FIRST.
    EXEC SQL
        DECLARE c_first CURSOR FOR
        SELECT
*(* _Zget_record_FIRST_SELECT.._ *)
		    comp_name_id
		    , customer_id
		    , cu_address
		    , cu_country
		    , cu_first_name
		    , cu_last_name
		    , cu_note
		    , cu_phone_no
		    , cu_postal_code
		    , cu_street
		    , TO_CHAR(cu_total_amount)
*(* _..Zget_record_FIRST_SELECT_ *)
        FROM customer
        WHERE
*(* _Zget_record_FIRST_WHERE.._ *)
		    (customer_id >= ' ')
*(* _..Zget_record_FIRST_WHERE_ *)
        ORDER BY
*(* _Zget_record_FIRST_ORDER.._ *)
		    customer_id ASC
*(* _..Zget_record_FIRST_ORDER_ *)
    END-EXEC.
    EXEC SQL OPEN c_first END-EXEC.
    EXEC SQL
        FETCH c_first INTO
*(* _Zget_record_FIRST_INTO.._ *)
		    :custmasa.customer.comp_name_id
		    , :custmasa.customer.customer_id
		    , :custmasa.customer.cu_address
		    , :custmasa.customer.cu_country
		    , :custmasa.customer.cu_first_name
		    , :custmasa.customer.cu_last_name
		    , :custmasa.customer.cu_note
		    , :custmasa.customer.cu_phone_no
		    , :custmasa.customer.cu_postal_code
		    , :custmasa.customer.cu_street
		    , :custmasa.customer.cu_total_amount
*(* _..Zget_record_FIRST_INTO_ *)
    END-EXEC.
    PERFORM SET-STATUS.
    EXEC SQL CLOSE c_first END-EXEC.

GET-RECORD-PREV.
    EXEC SQL
        DECLARE c_prev CURSOR FOR
        SELECT
*(* _Zget_record_PREV_SELECT.._ *)
		    comp_name_id
		    , customer_id
		    , cu_address
		    , cu_country
		    , cu_first_name
		    , cu_last_name
		    , cu_note
		    , cu_phone_no
		    , cu_postal_code
		    , cu_street
		    , TO_CHAR(cu_total_amount)
*(* _..Zget_record_PREV_SELECT_ *)
        FROM customer
        WHERE
*(* _Zget_record_PREV_WHERE.._ *)

		    (customer_id < :custmasa.customer.customer_id)
*(* _..Zget_record_PREV_WHERE_ *)
        ORDER BY
*(* _Zget_record_PREV_ORDER.._ *)
		    customer_id DESC
*(* _..Zget_record_PREV_ORDER_ *)
    END-EXEC.
    EXEC SQL OPEN c_prev END-EXEC.
    EXEC SQL
        FETCH c_prev INTO
*(* _Zget_record_PREV_INTO.._ *)
		    :custmasa.customer.comp_name_id
		    , :custmasa.customer.customer_id
		    , :custmasa.customer.cu_address
		    , :custmasa.customer.cu_country
		    , :custmasa.customer.cu_first_name
		    , :custmasa.customer.cu_last_name
		    , :custmasa.customer.cu_note
		    , :custmasa.customer.cu_phone_no
		    , :custmasa.customer.cu_postal_code
		    , :custmasa.customer.cu_street
		    , :custmasa.customer.cu_total_amount
*(* _..Zget_record_PREV_INTO_ *)
    END-EXEC.
    PERFORM SET-STATUS.
    EXEC SQL CLOSE c_prev END-EXEC.

GET-RECORD-NEXT.
    EXEC SQL
        DECLARE c_next CURSOR FOR
        SELECT
*(* _Zget_record_NEXT_SELECT.._ *)
		    comp_name_id
		    , customer_id
		    , cu_address
		    , cu_country
		    , cu_first_name
		    , cu_last_name
		    , cu_note
		    , cu_phone_no
		    , cu_postal_code
		    , cu_street
		    , TO_CHAR(cu_total_amount)
*(* _..Zget_record_NEXT_SELECT_ *)
        FROM customer
        WHERE
*(* _Zget_record_NEXT_WHERE.._ *)

		    (customer_id > :custmasa.customer.customer_id)
*(* _..Zget_record_NEXT_WHERE_ *)
        ORDER BY
*(* _Zget_record_NEXT_ORDER.._ *)
		    customer_id ASC
*(* _..Zget_record_NEXT_ORDER_ *)
    END-EXEC.
    EXEC SQL OPEN c_next END-EXEC.
    EXEC SQL
        FETCH c_next INTO
*(* _Zget_record_NEXT_INTO.._ *)
		    :custmasa.customer.comp_name_id
		    , :custmasa.customer.customer_id
		    , :custmasa.customer.cu_address
		    , :custmasa.customer.cu_country
		    , :custmasa.customer.cu_first_name
		    , :custmasa.customer.cu_last_name
		    , :custmasa.customer.cu_note
		    , :custmasa.customer.cu_phone_no
		    , :custmasa.customer.cu_postal_code
		    , :custmasa.customer.cu_street
		    , :custmasa.customer.cu_total_amount
*(* _..Zget_record_NEXT_INTO_ *)
    END-EXEC.
    PERFORM SET-STATUS.
    EXEC SQL CLOSE c_next END-EXEC.

GET-RECORD-LAST.
    EXEC SQL
        DECLARE c_last CURSOR FOR
        SELECT
*(* _Zget_record_LAST_SELECT.._ *)
		    comp_name_id
		    , customer_id
		    , cu_address
		    , cu_country
		    , cu_first_name
		    , cu_last_name
		    , cu_note
		    , cu_phone_no
		    , cu_postal_code
		    , cu_street
		    , TO_CHAR(cu_total_amount)
*(* _..Zget_record_LAST_SELECT_ *)
        FROM customer
        WHERE
*(* _Zget_record_LAST_WHERE.._ *)
		    (customer_id <= 'zzzzzzzzzz')
*(* _..Zget_record_LAST_WHERE_ *)
        ORDER BY
*(* _Zget_record_LAST_ORDER.._ *)
		    customer_id DESC
*(* _..Zget_record_LAST_ORDER_ *)
    END-EXEC.
    EXEC SQL OPEN c_last END-EXEC.
    EXEC SQL
        FETCH c_last INTO
*(* _Zget_record_LAST_INTO.._ *)
		    :custmasa.customer.comp_name_id
		    , :custmasa.customer.customer_id
		    , :custmasa.customer.cu_address
		    , :custmasa.customer.cu_country
		    , :custmasa.customer.cu_first_name
		    , :custmasa.customer.cu_last_name
		    , :custmasa.customer.cu_note
		    , :custmasa.customer.cu_phone_no
		    , :custmasa.customer.cu_postal_code
		    , :custmasa.customer.cu_street
		    , :custmasa.customer.cu_total_amount
*(* _..Zget_record_LAST_INTO_ *)
    END-EXEC.
    PERFORM SET-STATUS.
    EXEC SQL CLOSE c_last END-EXEC.

GET-RECORD-MATCH.
    EXEC SQL
        DECLARE c_match CURSOR FOR
        SELECT
*(* _Zget_record_MATCH_SELECT.._ *)
		    comp_name_id
		    , customer_id
		    , cu_address
		    , cu_country
		    , cu_first_name
		    , cu_last_name
		    , cu_note
		    , cu_phone_no
		    , cu_postal_code
		    , cu_street
		    , TO_CHAR(cu_total_amount)
*(* _..Zget_record_MATCH_SELECT_ *)
        FROM customer
        WHERE
*(* _Zget_record_MATCH_WHERE.._ *)
		    (customer_id = :custmasa.customer.customer_id)
*(* _..Zget_record_MATCH_WHERE_ *)
        ORDER BY
*(* _Zget_record_MATCH_ORDER.._ *)
		    customer_id ASC
*(* _..Zget_record_MATCH_ORDER_ *)
    END-EXEC.
    EXEC SQL OPEN c_match END-EXEC.
    EXEC SQL
        FETCH c_match INTO
*(* _Zget_record_MATCH_INTO.._ *)
		    :custmasa.customer.comp_name_id
		    , :custmasa.customer.customer_id
		    , :custmasa.customer.cu_address
		    , :custmasa.customer.cu_country
		    , :custmasa.customer.cu_first_name
		    , :custmasa.customer.cu_last_name
		    , :custmasa.customer.cu_note
		    , :custmasa.customer.cu_phone_no
		    , :custmasa.customer.cu_postal_code
		    , :custmasa.customer.cu_street
		    , :custmasa.customer.cu_total_amount
*(* _..Zget_record_MATCH_INTO_ *)
    END-EXEC.
    PERFORM SET-STATUS.
    EXEC SQL CLOSE c_match END-EXEC.

* The child checks: a row of a child table that refers to the current
* record forbids its delete.
CHK-CHILDS.
    MOVE 0 TO t_found.
*(* _Zchk_childs_CT_ *)
*(* _Zchk_childs_CT_reservation*_ *)
    IF t_found = 0
        EXEC SQL
            SELECT COUNT(
*(* _Zchk_childs_CT_reservation_1.._ *)
		      reservation_id
*(* _..Zchk_childs_CT_reservation_1_ *)
            ) INTO :t_found
            FROM reservation
            WHERE
*(* _Zchk_childs_CT_reservation_2.._ *)
		      (reservation_id = TO_NUMBER(:custmasa.customer.customer_id))
*(* _..Zchk_childs_CT_reservation_2_ *)
        END-EXEC
    END-IF.
*(* _..Zchk_childs_CT_reservation%_ *)
    IF t_found > 0
        MOVE "CHILD_FOUND" TO tp_status OF custmasa
    ELSE
        MOVE "OK" TO tp_status OF custmasa
    END-IF.

* The reads of the related tables: the key of the related row comes
* from the foreign key in the workspace; the tables of level 2 are read
* after those of level 1.
GET-RELATED.
*(* _Zget_record_SR_*_ *)
*(* _Zget_record_company*_ *)
*(* _Zget_record_company_0.._ *)
		    MOVE comp_name_id OF customer OF custmasa TO comp_name_id OF company OF custmasa
*(* _..Zget_record_company_0_ *)
    EXEC SQL
        SELECT
*(* _Zget_record_company_1.._ *)
		      co_phone_no
		      , comp_name_id
*(* _..Zget_record_company_1_ *)
        INTO
*(* _Zget_record_company_2.._ *)
		    :custmasa.company.co_phone_no
		    , :custmasa.company.comp_name_id
*(* _..Zget_record_company_2_ *)
        FROM company
        WHERE
*(* _Zget_record_company_3.._ *)
		      (comp_name_id = :custmasa.company.comp_name_id)
*(* _..Zget_record_company_3_ *)
    END-EXEC.
    PERFORM SET-STATUS.
*(* _..Zget_record_company%_ *)
*(* _..Zget_record_SR_%_ *)
    CONTINUE.
