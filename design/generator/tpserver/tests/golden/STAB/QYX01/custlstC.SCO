* Conversion part of the TP server of the select-table module
* custlst (QYX01): the selection values of the request from text into
* the server's own types, and the rows of the page back into text.
IDENTIFICATION DIVISION.
PROGRAM-ID. custlstC_FROM_REQ.
DATA DIVISION.
WORKING-STORAGE SECTION.
01  t_dec                     PIC S9(4) COMP.
LINKAGE SECTION.
    COPY "custlstW.COP".
PROCEDURE DIVISION USING custlsta custlstd.
FROM-REQ.
*(* _ZFROM_REQ.._ *)
          MOVE tsel_cu_last_name OF custlsta TO tsel_cu_last_name OF custlstd
*(* _..ZFROM_REQ_ *)
    EXIT PROGRAM.
END PROGRAM custlstC_FROM_REQ.

IDENTIFICATION DIVISION.
PROGRAM-ID. custlstC_TO_REQ.
DATA DIVISION.
WORKING-STORAGE SECTION.
01  t_dec                     PIC S9(4) COMP.
01  t_counter                 PIC S9(4) COMP.
LINKAGE SECTION.
    COPY "custlstW.COP".
PROCEDURE DIVISION USING custlsta custlstd.
TO-REQ.
    PERFORM TO-REQ-ROW
        VARYING t_counter FROM 1 BY 1
        UNTIL t_counter > tp_rows OF custlsta.
    EXIT PROGRAM.

TO-REQ-ROW.
*(* _ZTO_REQ.._ *)
            MOVE customer_id OF customer OF custlst_page OF custlstd(t_counter) TO customer_id OF customer OF custlst_page OF custlsta(t_counter)
            MOVE cu_address OF customer OF custlst_page OF custlstd(t_counter) TO cu_address OF customer OF custlst_page OF custlsta(t_counter)
            MOVE cu_first_name OF customer OF custlst_page OF custlstd(t_counter) TO cu_first_name OF customer OF custlst_page OF custlsta(t_counter)
            MOVE cu_last_name OF customer OF custlst_page OF custlstd(t_counter) TO cu_last_name OF customer OF custlst_page OF custlsta(t_counter)
            MOVE cu_phone_no OF customer OF custlst_page OF custlstd(t_counter) TO cu_phone_no OF customer OF custlst_page OF custlsta(t_counter)
*(* _..ZTO_REQ_ *)
    CONTINUE.
END PROGRAM custlstC_TO_REQ.
