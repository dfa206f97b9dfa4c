Option Explicit
'(* _ZDECLARATIONS_RELTAB.._ *)
'SR01|country|1|N|country|
'(* _..ZDECLARATIONS_RELTAB_ *)
'(* _ZDECLARATIONS_FIELDS.._ *)
'customer|cust_no|customer_cust_no|0|I|Y|TBOX|A|NONE|N|Y|6|NONE|NONE|NONE|
'customer|birth|bas__birth|1|I|Y|MASK|D|IF|Y|Y|10|"DD-MM-YYYY"|"##-##-####"|
'(* _..ZDECLARATIONS_FIELDS_ *)
'(* _ZDECLARATIONS_EXTFORMS.._ *)
'Y|N|N|N|N|N|N|N|
'(* _..ZDECLARATIONS_EXTFORMS_ *)
'(* _ZDECLARATIONS_CMDBUTTNS.._ *)
'Y|Y|N|N|N|N|N|N|
'(* _..ZDECLARATIONS_CMDBUTTNS_ *)
'(* _ZDECLARATIONS_SUBRELTAB.._ *)

'(* _..ZDECLARATIONS_SUBRELTAB_ *)
