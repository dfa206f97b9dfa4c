* Conversion part of the TP server of the master-table module
* custmas (QYP01): moves every field between the workspace of the
* request (text) and the converted workspace of the server programs.
IDENTIFICATION DIVISION.
PROGRAM-ID. custmasC_FROM_REQ.
DATA DIVISION.
WORKING-STORAGE SECTION.
01  t_dec                     PIC S9(4) COMP.
LINKAGE SECTION.
    COPY "custmasW.COP".
PROCEDURE DIVISION USING custmasa custmasd.
FROM-REQ.
*(* _ZFROM_REQ.._ *)
          MOVE comp_name_id OF customer OF custmasa TO comp_name_id OF customer OF custmasd
          MOVE customer_id OF customer OF custmasa TO customer_id OF customer OF custmasd
          MOVE cu_address OF customer OF custmasa TO cu_address OF customer OF custmasd
          MOVE cu_country OF customer OF custmasa TO cu_country OF customer OF custmasd
          MOVE cu_first_name OF customer OF custmasa TO cu_first_name OF customer OF custmasd
          MOVE cu_last_name OF customer OF custmasa TO cu_last_name OF customer OF custmasd
          MOVE cu_note OF customer OF custmasa TO cu_note OF customer OF custmasd
          MOVE cu_phone_no OF customer OF custmasa TO cu_phone_no OF customer OF custmasd
          MOVE cu_postal_code OF customer OF custmasa TO cu_postal_code OF customer OF custmasd
          MOVE cu_street OF customer OF custmasa TO cu_street OF customer OF custmasd
          MOVE 2 TO t_dec
          CALL "MLC_A_LONG" USING
               BY REFERENCE cu_total_amount OF customer OF custmasd
               BY REFERENCE t_dec
               BY DESCRIPTOR cu_total_amount OF customer OF custmasa
          MOVE co_phone_no OF company OF custmasa TO co_phone_no OF company OF custmasd
          MOVE comp_name_id OF company OF custmasa TO comp_name_id OF company OF custmasd
          MOVE 0 TO t_dec
          CALL "MLC_A_LONG" USING
               BY REFERENCE reservation_id OF reservation OF custmasd
               BY REFERENCE t_dec
               BY DESCRIPTOR reservation_id OF reservation OF custmasa
*(* _..ZFROM_REQ_ *)
    EXIT PROGRAM.
END PROGRAM custmasC_FROM_REQ.

IDENTIFICATION DIVISION.
PROGRAM-ID. custmasC_TO_REQ.
DATA DIVISION.
WORKING-STORAGE SECTION.
01  t_dec                     PIC S9(4) COMP.
LINKAGE SECTION.
    COPY "custmasW.COP".
PROCEDURE DIVISION USING custmasa custmasd.
TO-REQ.
*(* _ZTO_REQ.._ *)
          MOVE comp_name_id OF customer OF custmasd TO comp_name_id OF customer OF custmasa
          MOVE customer_id OF customer OF custmasd TO customer_id OF customer OF custmasa
          MOVE cu_address OF customer OF custmasd TO cu_address OF customer OF custmasa
          MOVE cu_country OF customer OF custmasd TO cu_country OF customer OF custmasa
          MOVE cu_first_name OF customer OF custmasd TO cu_first_name OF customer OF custmasa
          MOVE cu_last_name OF customer OF custmasd TO cu_last_name OF customer OF custmasa
          MOVE cu_note OF customer OF custmasd TO cu_note OF customer OF custmasa
          MOVE cu_phone_no OF customer OF custmasd TO cu_phone_no OF customer OF custmasa
          MOVE cu_postal_code OF customer OF custmasd TO cu_postal_code OF customer OF custmasa
          MOVE cu_street OF customer OF custmasd TO cu_street OF customer OF custmasa
          MOVE 2 TO t_dec
          CALL "MLC_LONG_A" USING
               BY REFERENCE cu_total_amount OF customer OF custmasd
               BY REFERENCE t_dec
               BY DESCRIPTOR cu_total_amount OF customer OF custmasa
          MOVE co_phone_no OF company OF custmasd TO co_phone_no OF company OF custmasa
          MOVE comp_name_id OF company OF custmasd TO comp_name_id OF company OF custmasa
          MOVE 0 TO t_dec
          CALL "MLC_LONG_A" USING
               BY REFERENCE reservation_id OF reservation OF custmasd
               BY REFERENCE t_dec
               BY DESCRIPTOR reservation_id OF reservation OF custmasa
*(* _..ZTO_REQ_ *)
    EXIT PROGRAM.
END PROGRAM custmasC_TO_REQ.
