* Read server of the master-table module custmas (QYX01): reads one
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
01  t_nulind                  PIC S9(4) COMP.
01  t_found                   PIC S9(9) COMP.
LINKAGE SECTION.
    COPY "custmasW.COP".
PROCEDURE DIVISION USING custmasa custmasd.
MAIN-PARAGRAPH.
    MOVE SPACES TO tp_status OF custmasa.
    CALL "custmasC_FROM_REQ" USING custmasa custmasd.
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
    CALL "custmasC_TO_REQ" USING custmasa custmasd.
    EXIT PROGRAM.

SET-STATUS.
    EVALUATE SQLCODE
        WHEN 0
            MOVE "OK" TO tp_status OF custmasa
        WHEN 100
            MOVE "NOT_FOUND" TO tp_status OF custmasa
        WHEN OTHER
            MOVE "SQL_ERROR" TO tp_status OF custmasa
    END-EVALUATE.

GET-RECORD-FIRST.
    EXEC SQL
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
              , cu_total_amount
*(* _..Zget_record_FIRST_SELECT_ *)
        INTO
*(* _Zget_record_FIRST_INTO.._ *)
              :custmasd.customer.comp_name_id:t_nulind
              , :custmasd.customer.customer_id:t_nulind
              , :custmasd.customer.cu_address:t_nulind
              , :custmasd.customer.cu_country:t_nulind
              , :custmasd.customer.cu_first_name:t_nulind
              , :custmasd.customer.cu_last_name:t_nulind
              , :custmasd.customer.cu_note:t_nulind
              , :custmasd.customer.cu_phone_no:t_nulind
              , :custmasd.customer.cu_postal_code:t_nulind
              , :custmasd.customer.cu_street:t_nulind
              , :custmasd.customer.cu_total_amount:t_nulind
*(* _..Zget_record_FIRST_INTO_ *)
        FROM customer
        WHERE
*(* _Zget_record_FIRST_WHERE.._ *)
              (customer_id >= ' ')
*(* _..Zget_record_FIRST_WHERE_ *)
        ORDER BY
*(* _Zget_record_FIRST_ORDER.._ *)
              customer_id ASC
*(* _..Zget_record_FIRST_ORDER_ *)
        LIMIT TO 1 ROW
    END-EXEC.
    PERFORM SET-STATUS.

GET-RECORD-PREV.
    EXEC SQL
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
              , cu_total_amount
*(* _..Zget_record_PREV_SELECT_ *)
        INTO
*(* _Zget_record_PREV_INTO.._ *)
              :custmasd.customer.comp_name_id:t_nulind
              , :custmasd.customer.customer_id:t_nulind
              , :custmasd.customer.cu_address:t_nulind
              , :custmasd.customer.cu_country:t_nulind
              , :custmasd.customer.cu_first_name:t_nulind
              , :custmasd.customer.cu_last_name:t_nulind
              , :custmasd.customer.cu_note:t_nulind
              , :custmasd.customer.cu_phone_no:t_nulind
              , :custmasd.customer.cu_postal_code:t_nulind
              , :custmasd.customer.cu_street:t_nulind
              , :custmasd.customer.cu_total_amount:t_nulind
*(* _..Zget_record_PREV_INTO_ *)
        FROM customer
        WHERE
*(* _Zget_record_PREV_WHERE.._ *)

              (customer_id < :custmasd.customer.customer_id)
*(* _..Zget_record_PREV_WHERE_ *)
        ORDER BY
*(* _Zget_record_PREV_ORDER.._ *)
              customer_id DESC
*(* _..Zget_record_PREV_ORDER_ *)
        LIMIT TO 1 ROW
    END-EXEC.
    PERFORM SET-STATUS.

GET-RECORD-NEXT.
    EXEC SQL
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
              , cu_total_amount
*(* _..Zget_record_NEXT_SELECT_ *)
        INTO
*(* _Zget_record_NEXT_INTO.._ *)
              :custmasd.customer.comp_name_id:t_nulind
              , :custmasd.customer.customer_id:t_nulind
              , :custmasd.customer.cu_address:t_nulind
              , :custmasd.customer.cu_country:t_nulind
              , :custmasd.customer.cu_first_name:t_nulind
              , :custmasd.customer.cu_last_name:t_nulind
              , :custmasd.customer.cu_note:t_nulind
              , :custmasd.customer.cu_phone_no:t_nulind
              , :custmasd.customer.cu_postal_code:t_nulind
              , :custmasd.customer.cu_street:t_nulind
              , :custmasd.customer.cu_total_amount:t_nulind
*(* _..Zget_record_NEXT_INTO_ *)
        FROM customer
        WHERE
*(* _Zget_record_NEXT_WHERE.._ *)

              (customer_id > :custmasd.customer.customer_id)
*(* _..Zget_record_NEXT_WHERE_ *)
        ORDER BY
*(* _Zget_record_NEXT_ORDER.._ *)
              customer_id ASC
*(* _..Zget_record_NEXT_ORDER_ *)
        LIMIT TO 1 ROW
    END-EXEC.
    PERFORM SET-STATUS.

GET-RECORD-LAST.
    EXEC SQL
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
              , cu_total_amount
*(* _..Zget_record_LAST_SELECT_ *)
        INTO
*(* _Zget_record_LAST_INTO.._ *)
              :custmasd.customer.comp_name_id:t_nulind
              , :custmasd.customer.customer_id:t_nulind
              , :custmasd.customer.cu_address:t_nulind
              , :custmasd.customer.cu_country:t_nulind
              , :custmasd.customer.cu_first_name:t_nulind
              , :custmasd.customer.cu_last_name:t_nulind
              , :custmasd.customer.cu_note:t_nulind
              , :custmasd.customer.cu_phone_no:t_nulind
              , :custmasd.customer.cu_postal_code:t_nulind
              , :custmasd.customer.cu_street:t_nulind
              , :custmasd.customer.cu_total_amount:t_nulind
*(* _..Zget_record_LAST_INTO_ *)
        FROM customer
        WHERE
*(* _Zget_record_LAST_WHERE.._ *)
              (customer_id <= 'zzzzzzzzzz')
*(* _..Zget_record_LAST_WHERE_ *)
        ORDER BY
*(* _Zget_record_LAST_ORDER.._ *)
              customer_id DESC
*(* _..Zget_record_LAST_ORDER_ *)
        LIMIT TO 1 ROW
    END-EXEC.
    PERFORM SET-STATUS.

GET-RECORD-MATCH.
    EXEC SQL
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
              , cu_total_amount
*(* _..Zget_record_MATCH_SELECT_ *)
        INTO
*(* _Zget_record_MATCH_INTO.._ *)
              :custmasd.customer.comp_name_id:t_nulind
              , :custmasd.customer.customer_id:t_nulind
              , :custmasd.customer.cu_address:t_nulind
              , :custmasd.customer.cu_country:t_nulind
              , :custmasd.customer.cu_first_name:t_nulind
              , :custmasd.customer.cu_last_name:t_nulind
              , :custmasd.customer.cu_note:t_nulind
              , :custmasd.customer.cu_phone_no:t_nulind
              , :custmasd.customer.cu_postal_code:t_nulind
              , :custmasd.customer.cu_street:t_nulind
              , :custmasd.customer.cu_total_amount:t_nulind
*(* _..Zget_record_MATCH_INTO_ *)
        FROM customer
        WHERE
*(* _Zget_record_MATCH_WHERE.._ *)
              (customer_id = :custmasd.customer.customer_id)
*(* _..Zget_record_MATCH_WHERE_ *)
        ORDER BY
*(* _Zget_record_MATCH_ORDER.._ *)
              customer_id ASC
*(* _..Zget_record_MATCH_ORDER_ *)
        LIMIT TO 1 ROW
    END-EXEC.
    PERFORM SET-STATUS.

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
              (reservation_id = :custmasd.customer.customer_id)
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
            MOVE comp_name_id OF customer OF custmasd TO comp_name_id OF company OF custmasd
*(* _..Zget_record_company_0_ *)
    EXEC SQL
        SELECT
*(* _Zget_record_company_1.._ *)
              co_phone_no
              , comp_name_id
*(* _..Zget_record_company_1_ *)
        INTO
*(* _Zget_record_company_2.._ *)
              :custmasd.company.co_phone_no:t_nulind
              , :custmasd.company.comp_name_id:t_nulind
*(* _..Zget_record_company_2_ *)
        FROM company
        WHERE
*(* _Zget_record_company_3.._ *)
              (comp_name_id = :custmasd.company.comp_name_id)
*(* _..Zget_record_company_3_ *)
    END-EXEC.
    PERFORM SET-STATUS.
*(* _..Zget_record_company%_ *)
*(* _..Zget_record_SR_%_ *)
    CONTINUE.
