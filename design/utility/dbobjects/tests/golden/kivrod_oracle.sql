CREATE TABLE "company"(
       "comp_name_id"  CHAR(25),
       "co_street"  CHAR(25),
       "co_address"  CHAR(25),
       "co_postal_code"  CHAR(10),
       "co_phone_no"  CHAR(16),
       "co_credit_limit"  NUMBER(9,0),
       "co_discount"  NUMBER(4,0),
       "co_total_amt"  NUMBER(9,2),
       "co_agree_date"  DATE,
       "co_agree_rev"  NUMBER(4,0),
       "co_agree_sign"  CHAR(3),
       "co_agree_term1"  CHAR(60),
       "co_agree_term2"  CHAR(60),
       "co_agree_term3"  CHAR(60)
 , PRIMARY KEY (
       "comp_name_id")
 )
/
CREATE TABLE "customer"(
       "customer_id"  CHAR(10),
       "cu_first_name"  CHAR(15),
       "cu_last_name"  CHAR(20),
       "comp_name_id"  CHAR(25),
       "cu_street"  CHAR(25),
       "cu_address"  CHAR(25),
       "cu_postal_code"  CHAR(10),
       "cu_country"  CHAR(3),
       "cu_phone_no"  CHAR(16),
       "cu_total_amount"  NUMBER(9,2),
       "cu_note"  CHAR(20)
 , PRIMARY KEY (
       "customer_id")
 , FOREIGN KEY (
       "comp_name_id") 
   REFERENCES 
       "company" (
       "comp_name_id") 
 )
/
CREATE VIEW "cust_list" (
       "co_phone_no"
       ,"customer_id"
       ) AS SELECT 
       T002."co_phone_no"
       ,T001."customer_id"
        FROM 
       "customer" T001
       ,"company" T002
        WHERE 
       T001."comp_name_id" = T002."comp_name_id"
/
CREATE TABLE "site"(
       "site_id"  CHAR(2),
       "si_name"  CHAR(25),
       "si_street"  CHAR(25),
       "si_address"  CHAR(25),
       "si_postal_code"  CHAR(10),
       "si_phone_no"  CHAR(16),
       "si_note"  CHAR(20)
 , PRIMARY KEY (
       "site_id")
 )
/
CREATE TABLE "veh_type"(
       "type_id"  NUMBER(4,0),
       "vt_descr"  CHAR(25),
       "vt_day_amt"  NUMBER(9,2),
       "vt_week_amt"  NUMBER(9,2),
       "vt_month_amt"  NUMBER(9,2),
       "vt_long_amt"  NUMBER(9,2)
 , PRIMARY KEY (
       "type_id")
 )
/
CREATE TABLE "vehicle"(
       "vehicle_id"  CHAR(10),
       "type_id"  NUMBER(4,0),
       "site_id"  CHAR(2),
       "ve_manuf_make"  CHAR(15),
       "ve_manuf_model"  CHAR(20),
       "ve_manuf_year"  CHAR(4),
       "ac"  CHAR(1),
       "aut"  CHAR(1),
       "ve_free_flag"  CHAR(1),
       "ve_note"  CHAR(20)
 , PRIMARY KEY (
       "vehicle_id")
 , FOREIGN KEY (
       "site_id") 
   REFERENCES 
       "site" (
       "site_id") 
 , FOREIGN KEY (
       "type_id") 
   REFERENCES 
       "veh_type" (
       "type_id") 
 )
/
CREATE TABLE "reservation"(
       "reservation_id"  NUMBER(9,0),
       "customer_id"  CHAR(10),
       "type_id"  NUMBER(4,0),
       "vehicle_id"  CHAR(10),
       "re_site_id"  CHAR(2),
       "re_out_date"  DATE,
       "re_return_date"  DATE,
       "re_day_no"  NUMBER(4,0),
       "re_week_no"  NUMBER(4,0),
       "re_month_no"  NUMBER(4,0),
       "re_long_no"  NUMBER(4,0),
       "re_odometer"  NUMBER(9,0),
       "re_total_amt"  NUMBER(9,2),
       "re_status_flag"  CHAR(1),
       "re_note"  CHAR(20)
 , PRIMARY KEY (
       "reservation_id")
 , FOREIGN KEY (
       "customer_id") 
   REFERENCES 
       "customer" (
       "customer_id") 
 , FOREIGN KEY (
       "re_site_id") 
   REFERENCES 
       "site" (
       "site_id") 
 , FOREIGN KEY (
       "vehicle_id") 
   REFERENCES 
       "vehicle" (
       "vehicle_id") 
 , FOREIGN KEY (
       "type_id") 
   REFERENCES 
       "veh_type" (
       "type_id") 
 )
/
