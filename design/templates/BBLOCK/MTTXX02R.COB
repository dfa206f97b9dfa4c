* Read server of the master-table module Z_MTAB_A80_Z (TXX02): reads one
* row of the table _A04_ (_A04M_) by read mode, the rows of its related
* tables, and checks the rows of its child tables. Lines between the
* marker comments are generated again by every run; lines outside them
* are kept.
IDENTIFICATION DIVISION.
PROGRAM-ID. Z_MTAB_A80_ZR.
ENVIRONMENT DIVISION.
DATA DIVISION.
WORKING-STORAGE SECTION.
    EXEC SQL INCLUDE SQLCA END-EXEC.
01  t_found                   PIC S9(9) COMP.
LINKAGE SECTION.
    COPY "Z_MTAB_A80_Zw.cop".
PROCEDURE DIVISION USING Z_MTAB_A80_Za.
MAIN-PARAGRAPH.
    MOVE SPACES TO tp_status OF Z_MTAB_A80_Za.
    EVALUATE tp_function OF Z_MTAB_A80_Za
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
            MOVE "OK" TO tp_status OF Z_MTAB_A80_Za
        WHEN 100
            MOVE "NOT_FOUND" TO tp_status OF Z_MTAB_A80_Za
        WHEN 1403
            MOVE "NOT_FOUND" TO tp_status OF Z_MTAB_A80_Za
        WHEN OTHER
            MOVE "SQL_ERROR" TO tp_status OF Z_MTAB_A80_Za
    END-EVALUATE.

GET-RECORD-FIRST.
    EXEC SQL
        DECLARE c_first CURSOR FOR
        SELECT
*(* _Zget_record_FIRST_SELECT.._ *)
*(* _..Zget_record_FIRST_SELECT_ *)
        FROM _A04_
        WHERE
*(* _Zget_record_FIRST_WHERE.._ *)
*(* _..Zget_record_FIRST_WHERE_ *)
        ORDER BY
*(* _Zget_record_FIRST_ORDER.._ *)
*(* _..Zget_record_FIRST_ORDER_ *)
    END-EXEC.
    EXEC SQL OPEN c_first END-EXEC.
    EXEC SQL
        FETCH c_first INTO
*(* _Zget_record_FIRST_INTO.._ *)
*(* _..Zget_record_FIRST_INTO_ *)
    END-EXEC.
    PERFORM SET-STATUS.
    EXEC SQL CLOSE c_first END-EXEC.

GET-RECORD-PREV.
    EXEC SQL
        DECLARE c_prev CURSOR FOR
        SELECT
*(* _Zget_record_PREV_SELECT.._ *)
*(* _..Zget_record_PREV_SELECT_ *)
        FROM _A04_
        WHERE
*(* _Zget_record_PREV_WHERE.._ *)
*(* _..Zget_record_PREV_WHERE_ *)
        ORDER BY
*(* _Zget_record_PREV_ORDER.._ *)
*(* _..Zget_record_PREV_ORDER_ *)
    END-EXEC.
    EXEC SQL OPEN c_prev END-EXEC.
    EXEC SQL
        FETCH c_prev INTO
*(* _Zget_record_PREV_INTO.._ *)
*(* _..Zget_record_PREV_INTO_ *)
    END-EXEC.
    PERFORM SET-STATUS.
    EXEC SQL CLOSE c_prev END-EXEC.

GET-RECORD-NEXT.
    EXEC SQL
        DECLARE c_next CURSOR FOR
        SELECT
*(* _Zget_record_NEXT_SELECT.._ *)
*(* _..Zget_record_NEXT_SELECT_ *)
        FROM _A04_
        WHERE
*(* _Zget_record_NEXT_WHERE.._ *)
*(* _..Zget_record_NEXT_WHERE_ *)
        ORDER BY
*(* _Zget_record_NEXT_ORDER.._ *)
*(* _..Zget_record_NEXT_ORDER_ *)
    END-EXEC.
    EXEC SQL OPEN c_next END-EXEC.
    EXEC SQL
        FETCH c_next INTO
*(* _Zget_record_NEXT_INTO.._ *)
*(* _..Zget_record_NEXT_INTO_ *)
    END-EXEC.
    PERFORM SET-STATUS.
    EXEC SQL CLOSE c_next END-EXEC.

GET-RECORD-LAST.
    EXEC SQL
        DECLARE c_last CURSOR FOR
        SELECT
*(* _Zget_record_LAST_SELECT.._ *)
*(* _..Zget_record_LAST_SELECT_ *)
        FROM _A04_
        WHERE
*(* _Zget_record_LAST_WHERE.._ *)
*(* _..Zget_record_LAST_WHERE_ *)
        ORDER BY
*(* _Zget_record_LAST_ORDER.._ *)
*(* _..Zget_record_LAST_ORDER_ *)
    END-EXEC.
    EXEC SQL OPEN c_last END-EXEC.
    EXEC SQL
        FETCH c_last INTO
*(* _Zget_record_LAST_INTO.._ *)
*(* _..Zget_record_LAST_INTO_ *)
    END-EXEC.
    PERFORM SET-STATUS.
    EXEC SQL CLOSE c_last END-EXEC.

GET-RECORD-MATCH.
    EXEC SQL
        DECLARE c_match CURSOR FOR
        SELECT
*(* _Zget_record_MATCH_SELECT.._ *)
*(* _..Zget_record_MATCH_SELECT_ *)
        FROM _A04_
        WHERE
*(* _Zget_record_MATCH_WHERE.._ *)
*(* _..Zget_record_MATCH_WHERE_ *)
        ORDER BY
*(* _Zget_record_MATCH_ORDER.._ *)
*(* _..Zget_record_MATCH_ORDER_ *)
    END-EXEC.
    EXEC SQL OPEN c_match END-EXEC.
    EXEC SQL
        FETCH c_match INTO
*(* _Zget_record_MATCH_INTO.._ *)
*(* _..Zget_record_MATCH_INTO_ *)
    END-EXEC.
    PERFORM SET-STATUS.
    EXEC SQL CLOSE c_match END-EXEC.

* The child checks: a row of a child table that refers to the current
* record forbids its delete.
CHK-CHILDS.
    MOVE 0 TO t_found.
*(* _Zchk_childs_CT_ *)
*(* _Zchk_childs_CT__ZCHILDM_*_ *)
    IF t_found = 0
        EXEC SQL
            SELECT COUNT(
*(* _Zchk_childs_CT__ZCHILDM__1.._ *)
*(* _..Zchk_childs_CT__ZCHILDM__1_ *)
            ) INTO :t_found
            FROM _ZCHILD_
            WHERE
*(* _Zchk_childs_CT__ZCHILDM__2.._ *)
*(* _..Zchk_childs_CT__ZCHILDM__2_ *)
        END-EXEC
    END-IF.
*(* _..Zchk_childs_CT__ZCHILDM_%_ *)
    IF t_found > 0
        MOVE "CHILD_FOUND" TO tp_status OF Z_MTAB_A80_Za
    ELSE
        MOVE "OK" TO tp_status OF Z_MTAB_A80_Za
    END-IF.

* The reads of the related tables: the key of the related row comes
* from the foreign key in the workspace; the tables of level 2 are read
* after those of level 1.
GET-RELATED.
*(* _Zget_record_SR_*_ *)
*(* _Zget_record__ZSIDM_*_ *)
*(* _Zget_record__ZSIDM__0.._ *)
*(* _..Zget_record__ZSIDM__0_ *)
    EXEC SQL
        SELECT
*(* _Zget_record__ZSIDM__1.._ *)
*(* _..Zget_record__ZSIDM__1_ *)
        INTO
*(* _Zget_record__ZSIDM__2.._ *)
*(* _..Zget_record__ZSIDM__2_ *)
        FROM _ZSID_
        WHERE
*(* _Zget_record__ZSIDM__3.._ *)
*(* _..Zget_record__ZSIDM__3_ *)
    END-EXEC.
    PERFORM SET-STATUS.
*(* _..Zget_record__ZSIDM_%_ *)
*(* _..Zget_record_SR_%_ *)
    CONTINUE.
