* Write server of the master-table module custmas (QYX01): inserts,
* updates and deletes the row of the table customer (customer) that the
* workspace holds and updates the rows of its related tables. A row is
* found by its key alone. Lines between the marker comments are
* generated again by every run; lines outside them are kept.
IDENTIFICATION DIVISION.
PROGRAM-ID. custmasW.
ENVIRONMENT DIVISION.
DATA DIVISION.
WORKING-STORAGE SECTION.
    EXEC SQL INCLUDE SQLCA END-EXEC.
01  t_found                   PIC S9(9) COMP.
LINKAGE SECTION.
    COPY "custmasW.COP".
PROCEDURE DIVISION USING custmasa custmasd.
MAIN-PARAGRAPH.
    MOVE SPACES TO tp_status OF custmasa.
    CALL "custmasC_FROM_REQ" USING custmasa custmasd.
    EVALUATE tp_function OF custmasa
        WHEN "INSERT"
            PERFORM INSERT-RECORD
        WHEN "UPDATE"
            PERFORM UPDATE-RECORD
        WHEN "DELETE"
            PERFORM DELETE-RECORD
        WHEN OTHER
            MOVE "BAD_FUNCTION" TO tp_status OF custmasa
    END-EVALUATE.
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

END-TRANSACTION.
    IF tp_status OF custmasa = "OK"
        EXEC SQL COMMIT END-EXEC
    ELSE
        EXEC SQL ROLLBACK END-EXEC
    END-IF.

UPDATE-RECORD.
    EXEC SQL
        SET TRANSACTION READ WRITE
        RESERVING DB1.customer FOR SHARED WRITE
*(* _Zupdate_record_SET_TRANS.._ *)

*(* _..Zupdate_record_SET_TRANS_ *)
    END-EXEC.
    EXEC SQL
        UPDATE customer SET
*(* _Zsave_record_UPDATE1.._ *)
              cu_first_name = :custmasd.customer.cu_first_name
              , cu_last_name = :custmasd.customer.cu_last_name
              , comp_name_id = :custmasd.customer.comp_name_id
              , cu_phone_no = :custmasd.customer.cu_phone_no
              , cu_country = :custmasd.customer.cu_country
              , cu_street = :custmasd.customer.cu_street
              , cu_address = :custmasd.customer.cu_address
              , cu_postal_code = :custmasd.customer.cu_postal_code
              , cu_note = :custmasd.customer.cu_note
              , cu_total_amount = :custmasd.customer.cu_total_amount
*(* _..Zsave_record_UPDATE1_ *)
        WHERE
*(* _Zsave_record_UPDATE2.._ *)
              (customer_id = :custmasd.customer.customer_id)
*(* _..Zsave_record_UPDATE2_ *)
    END-EXEC.
    PERFORM SET-STATUS.
    IF SQLCODE = 0
        PERFORM SAVE-RELATED
    END-IF.
    PERFORM END-TRANSACTION.

INSERT-RECORD.
    EXEC SQL
        SET TRANSACTION READ WRITE
        RESERVING DB1.customer FOR SHARED WRITE
*(* _Zinsert_record_SET_TRANS.._ *)

*(* _..Zinsert_record_SET_TRANS_ *)
    END-EXEC.
    EXEC SQL
        INSERT INTO customer (
*(* _Zsave_record_INSERT1.._ *)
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
*(* _..Zsave_record_INSERT1_ *)
        ) VALUES (
*(* _Zsave_record_INSERT2.._ *)
              :custmasd.customer.comp_name_id
              , :custmasd.customer.customer_id
              , :custmasd.customer.cu_address
              , :custmasd.customer.cu_country
              , :custmasd.customer.cu_first_name
              , :custmasd.customer.cu_last_name
              , :custmasd.customer.cu_note
              , :custmasd.customer.cu_phone_no
              , :custmasd.customer.cu_postal_code
              , :custmasd.customer.cu_street
              , :custmasd.customer.cu_total_amount
*(* _..Zsave_record_INSERT2_ *)
        )
    END-EXEC.
    PERFORM SET-STATUS.
    IF SQLCODE = 0
        PERFORM SAVE-RELATED
    END-IF.
    PERFORM END-TRANSACTION.

DELETE-RECORD.
    EXEC SQL
        DELETE FROM customer
        WHERE
*(* _Zdelete_record_1.._ *)
              (customer_id = :custmasd.customer.customer_id)
*(* _..Zdelete_record_1_ *)
    END-EXEC.
    PERFORM SET-STATUS.
    PERFORM END-TRANSACTION.

* The saves of the related tables whose fields the form lets the user
* change: the related row is found by the foreign key in the
* workspace and updated.
SAVE-RELATED.
*(* _Zsave_record_SR_ *)
    PERFORM SET-STATUS.
