* Read server of the select-table module Z_STAB_A80_Z (QYX01): returns the
* page tp_page of the rows of _A04_ (_A04M_) that match the selection
* values of the request, in a total order, tp_rows rows at most. Lines
* between the marker comments are generated again by every run; lines
* outside them are kept.
IDENTIFICATION DIVISION.
PROGRAM-ID. Z_STAB_A80_ZR.
ENVIRONMENT DIVISION.
DATA DIVISION.
WORKING-STORAGE SECTION.
    EXEC SQL INCLUDE SQLCA END-EXEC.
01  t_nulind                  PIC S9(4) COMP.
01  t_column_data             PIC X(255).
01  t_counter                 PIC S9(4) COMP.
01  t_skip                    PIC S9(9) COMP.
01  t_rows                    PIC S9(4) COMP.
LINKAGE SECTION.
    COPY "Z_STAB_A80_ZW.COP".
PROCEDURE DIVISION USING Z_STAB_A80_Za Z_STAB_A80_Zd Z_STAB_A80_Z_tpage.
MAIN-PARAGRAPH.
    MOVE "OK" TO tp_status OF Z_STAB_A80_Za.
    MOVE 0 TO t_rows.
    IF tp_rows OF Z_STAB_A80_Za NUMERIC
        MOVE tp_rows OF Z_STAB_A80_Za TO t_rows
    END-IF.
    MOVE 0 TO tp_rows OF Z_STAB_A80_Za.
    IF tp_page OF Z_STAB_A80_Za NOT NUMERIC OR t_rows < 1
        MOVE "BAD_REQUEST" TO tp_status OF Z_STAB_A80_Za
    ELSE
* A page of more rows than the workspace holds is refused.
        SET Z_STAB_A80_Z_page_ind TO 1
        SEARCH Z_STAB_A80_Z_page OF Z_STAB_A80_Za
            AT END
                MOVE "BAD_REQUEST" TO tp_status OF Z_STAB_A80_Za
            WHEN Z_STAB_A80_Z_page_ind = t_rows
                CONTINUE
        END-SEARCH
    END-IF.
    IF tp_status OF Z_STAB_A80_Za = "OK"
        CALL "Z_STAB_A80_ZC_FROM_REQ" USING Z_STAB_A80_Za Z_STAB_A80_Zd
        IF tp_page OF Z_STAB_A80_Za = 0
            MOVE 1 TO tp_page OF Z_STAB_A80_Za
        END-IF
        COMPUTE t_skip = (tp_page OF Z_STAB_A80_Za - 1) * t_rows
        PERFORM GET-PAGE
        CALL "Z_STAB_A80_ZC_TO_REQ" USING Z_STAB_A80_Za Z_STAB_A80_Zd
    END-IF.
    EXIT PROGRAM.

GET-PAGE.
    EXEC SQL
        DECLARE c_page CURSOR FOR
        SELECT
*(* _Zget_page_SELECT.._ *)
*(* _..Zget_page_SELECT_ *)
        FROM DB1._A04_ _A04M_
*(* _Zget_page_FROM_REL.._ *)
*(* _..Zget_page_FROM_REL_ *)
        WHERE
*(* _Zget_page_WHERE.._ *)
*(* _..Zget_page_WHERE_ *)
        ORDER BY
*(* _Zget_page_ORDERBY.._ *)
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
        MOVE "SQL_ERROR" TO tp_status OF Z_STAB_A80_Za
    END-IF.
    IF SQLCODE NOT < 0 AND t_counter = 0
        MOVE "NOT_FOUND" TO tp_status OF Z_STAB_A80_Za
    END-IF.
    MOVE t_counter TO tp_rows OF Z_STAB_A80_Za.
    EXEC SQL CLOSE c_page END-EXEC.

SKIP-ROW.
    EXEC SQL
        FETCH c_page INTO
*(* _Zget_page_SKIPINTO.._ *)
*(* _..Zget_page_SKIPINTO_ *)
    END-EXEC.
    IF SQLCODE = 0
        ADD 1 TO t_counter
    END-IF.

READ-ROW.
    EXEC SQL
        FETCH c_page INTO
*(* _Zget_page_INTO.._ *)
*(* _..Zget_page_INTO_ *)
    END-EXEC.
    IF SQLCODE = 0
        ADD 1 TO t_counter
*(* _Zget_page_MOVE.._ *)
*(* _..Zget_page_MOVE_ *)
    END-IF.
