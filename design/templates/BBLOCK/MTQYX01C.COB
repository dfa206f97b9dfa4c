* Conversion part of the TP server of the master-table module
* Z_MTAB_A80_Z (QYX01): moves every field between the workspace of the
* request (text) and the converted workspace of the server programs.
IDENTIFICATION DIVISION.
PROGRAM-ID. Z_MTAB_A80_ZC_FROM_REQ.
DATA DIVISION.
WORKING-STORAGE SECTION.
01  t_dec                     PIC S9(4) COMP.
LINKAGE SECTION.
    COPY "Z_MTAB_A80_ZW.COP".
PROCEDURE DIVISION USING Z_MTAB_A80_Za Z_MTAB_A80_Zd.
FROM-REQ.
*(* _ZFROM_REQ.._ *)
*(* _..ZFROM_REQ_ *)
    EXIT PROGRAM.
END PROGRAM Z_MTAB_A80_ZC_FROM_REQ.

IDENTIFICATION DIVISION.
PROGRAM-ID. Z_MTAB_A80_ZC_TO_REQ.
DATA DIVISION.
WORKING-STORAGE SECTION.
01  t_dec                     PIC S9(4) COMP.
LINKAGE SECTION.
    COPY "Z_MTAB_A80_ZW.COP".
PROCEDURE DIVISION USING Z_MTAB_A80_Za Z_MTAB_A80_Zd.
TO-REQ.
*(* _ZTO_REQ.._ *)
*(* _..ZTO_REQ_ *)
    EXIT PROGRAM.
END PROGRAM Z_MTAB_A80_ZC_TO_REQ.
