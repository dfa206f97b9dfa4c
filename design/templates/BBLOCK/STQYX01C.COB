* Conversion part of the TP server of the select-table module
* Z_STAB_A80_Z (QYX01): the selection values of the request from text into
* the server's own types, and the rows of the page back into text.
IDENTIFICATION DIVISION.
PROGRAM-ID. Z_STAB_A80_ZC_FROM_REQ.
DATA DIVISION.
WORKING-STORAGE SECTION.
01  t_dec                     PIC S9(4) COMP.
LINKAGE SECTION.
    COPY "Z_STAB_A80_ZW.COP".
PROCEDURE DIVISION USING Z_STAB_A80_Za Z_STAB_A80_Zd.
FROM-REQ.
*(* _ZFROM_REQ.._ *)
*(* _..ZFROM_REQ_ *)
    EXIT PROGRAM.
END PROGRAM Z_STAB_A80_ZC_FROM_REQ.

IDENTIFICATION DIVISION.
PROGRAM-ID. Z_STAB_A80_ZC_TO_REQ.
DATA DIVISION.
WORKING-STORAGE SECTION.
01  t_dec                     PIC S9(4) COMP.
01  t_counter                 PIC S9(4) COMP.
LINKAGE SECTION.
    COPY "Z_STAB_A80_ZW.COP".
PROCEDURE DIVISION USING Z_STAB_A80_Za Z_STAB_A80_Zd.
TO-REQ.
    PERFORM TO-REQ-ROW
        VARYING t_counter FROM 1 BY 1
        UNTIL t_counter > tp_rows OF Z_STAB_A80_Za.
    EXIT PROGRAM.

TO-REQ-ROW.
*(* _ZTO_REQ.._ *)
*(* _..ZTO_REQ_ *)
    CONTINUE.
END PROGRAM Z_STAB_A80_ZC_TO_REQ.
