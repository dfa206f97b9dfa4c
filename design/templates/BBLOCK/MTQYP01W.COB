* Write server of the master-table module Z_MTAB_A80_Z (QYP01): inserts,
* updates and deletes the row of the table _A04_ (_A04M_) that the
* workspace holds and updates the rows of its related tables. A row is
* found by its key alone. Lines between the marker comments are
* generated again by every run; lines outside them are kept.
IDENTIFICATION DIVISION.
PROGRAM-ID. Z_MTAB_A80_ZW.
ENVIRONMENT DIVISION.
DATA DIVISION.
WORKING-STORAGE SECTION.
    EXEC SQL INCLUDE SQLCA END-EXEC.
01  t_found                   PIC S9(9) COMP.
LINKAGE SECTION.
    COPY "Z_MTAB_A80_ZW.COP".
PROCEDURE DIVISION USING Z_MTAB_A80_Za Z_MTAB_A80_Zd.
MAIN-PARAGRAPH.
    MOVE SPACES TO tp_status OF Z_MTAB_A80_Za.
    CALL "Z_MTAB_A80_ZC_FROM_REQ" USING Z_MTAB_A80_Za Z_MTAB_A80_Zd.
    EVALUATE tp_function OF Z_MTAB_A80_Za
        WHEN "INSERT"
            PERFORM INSERT-RECORD
        WHEN "UPDATE"
            PERFORM UPDATE-RECORD
        WHEN "DELETE"
            PERFORM DELETE-RECORD
        WHEN OTHER
            MOVE "BAD_FUNCTION" TO tp_status OF Z_MTAB_A80_Za
    END-EVALUATE.
    EXIT PROGRAM.

SET-STATUS.
    EVALUATE SQLCODE
        WHEN 0
            MOVE "OK" TO tp_status OF Z_MTAB_A80_Za
        WHEN 100
            MOVE "NOT_FOUND" TO tp_status OF Z_MTAB_A80_Za
        WHEN OTHER
            MOVE "SQL_ERROR" TO tp_status OF Z_MTAB_A80_Za
    END-EVALUATE.

END-TRANSACTION.
    IF tp_status OF Z_MTAB_A80_Za = "OK"
        EXEC SQL COMMIT END-EXEC
    ELSE
        EXEC SQL ROLLBACK END-EXEC
    END-IF.

UPDATE-RECORD.
    EXEC SQL
        SET TRANSACTION READ WRITE
        RESERVING DB1._A04_ FOR SHARED WRITE
*(* _Zupdate_record_SET_TRANS.._ *)
*(* _..Zupdate_record_SET_TRANS_ *)
    END-EXEC.
    EXEC SQL
        UPDATE _A04_ SET
*(* _Zsave_record_UPDATE1.._ *)
*(* _..Zsave_record_UPDATE1_ *)
        WHERE
*(* _Zsave_record_UPDATE2.._ *)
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
        RESERVING DB1._A04_ FOR SHARED WRITE
*(* _Zinsert_record_SET_TRANS.._ *)
*(* _..Zinsert_record_SET_TRANS_ *)
    END-EXEC.
    EXEC SQL
        INSERT INTO _A04_ (
*(* _Zsave_record_INSERT1.._ *)
*(* _..Zsave_record_INSERT1_ *)
        ) VALUES (
*(* _Zsave_record_INSERT2.._ *)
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
        DELETE FROM _A04_
        WHERE
*(* _Zdelete_record_1.._ *)
*(* _..Zdelete_record_1_ *)
    END-EXEC.
    PERFORM SET-STATUS.
    PERFORM END-TRANSACTION.

* The saves of the related tables whose fields the form lets the user
* change: the related row is found by the foreign key in the
* workspace and updated.
SAVE-RELATED.
*(* _Zsave_record_SR_ *)
*(* _Zsave_record__ZSIDM_*_ *)
    IF SQLCODE = 0
        EXEC SQL
            SELECT COUNT(
*(* _Zsave_record__ZSIDM__1.._ *)
*(* _..Zsave_record__ZSIDM__1_ *)
            ) INTO :t_found
            FROM _ZSID_
            WHERE
*(* _Zsave_record__ZSIDM__2.._ *)
*(* _..Zsave_record__ZSIDM__2_ *)
        END-EXEC
        IF SQLCODE = 0 AND t_found > 0
            EXEC SQL
                UPDATE _ZSID_ SET
*(* _Zsave_record__ZSIDM__3.._ *)
*(* _..Zsave_record__ZSIDM__3_ *)
                WHERE
*(* _Zsave_record__ZSIDM__4.._ *)
*(* _..Zsave_record__ZSIDM__4_ *)
            END-EXEC
        END-IF
    END-IF.
*(* _..Zsave_record__ZSIDM_%_ *)
    PERFORM SET-STATUS.
