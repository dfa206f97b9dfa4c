CREATE TABLE company(
       comp_name_id  char(25),
       co_street  char(25),
       co_address  char(25),
       co_postal_code  char(10),
       co_phone_no  char(16),
       co_credit_limit  int,
       co_discount  smallint,
       co_total_amt  smallmoney,
       co_agree_date  datetime,
       co_agree_rev  smallint,
       co_agree_sign  char(3),
       co_agree_term1  char(60),
       co_agree_term2  char(60),
       co_agree_term3  char(60)
 )
GO
EXECUTE sp_primarykey company,
       comp_name_id
GO
CREATE UNIQUE INDEX company_IND_1 ON company (
       comp_name_id
 )
GO
CREATE TABLE customer(
       customer_id  char(10),
       cu_first_name  char(15),
       cu_last_name  char(20),
       comp_name_id  char(25),
       cu_street  char(25),
       cu_address  char(25),
       cu_postal_code  char(10),
       cu_country  char(3),
       cu_phone_no  char(16),
       cu_total_amount  smallmoney,
       cu_note  char(20)
 )
GO
EXECUTE sp_primarykey customer,
       customer_id
GO
EXECUTE sp_foreignkey customer,company,
       comp_name_id
GO
CREATE UNIQUE INDEX customer_IND_1 ON customer (
       customer_id
 )
GO
CREATE VIEW cust_list (
       co_phone_no
       ,customer_id
       ) AS SELECT 
       T002.co_phone_no
       ,T001.customer_id
        FROM 
       customer T001
       ,company T002
        WHERE 
       T001.comp_name_id = T002.comp_name_id
GO
CREATE TABLE site(
       site_id  char(2),
       si_name  char(25),
       si_street  char(25),
       si_address  char(25),
       si_postal_code  char(10),
       si_phone_no  char(16),
       si_note  char(20)
 )
GO
EXECUTE sp_primarykey site,
       site_id
GO
CREATE UNIQUE INDEX site_IND_1 ON site (
       site_id
 )
GO
CREATE TABLE veh_type(
       type_id  smallint,
       vt_descr  char(25),
       vt_day_amt  smallmoney,
       vt_week_amt  smallmoney,
       vt_month_amt  smallmoney,
       vt_long_amt  smallmoney
 )
GO
EXECUTE sp_primarykey veh_type,
       type_id
GO
CREATE UNIQUE INDEX veh_type_IND_1 ON veh_type (
       type_id
 )
GO
CREATE TABLE vehicle(
       vehicle_id  char(10),
       type_id  smallint,
       site_id  char(2),
       ve_manuf_make  char(15),
       ve_manuf_model  char(20),
       ve_manuf_year  char(4),
       ac  char(1),
       aut  char(1),
       ve_free_flag  char(1),
       ve_note  char(20)
 )
GO
EXECUTE sp_primarykey vehicle,
       vehicle_id
GO
EXECUTE sp_foreignkey vehicle,site,
       site_id
GO
EXECUTE sp_foreignkey vehicle,veh_type,
       type_id
GO
CREATE UNIQUE INDEX vehicle_IND_1 ON vehicle (
       vehicle_id
 )
GO
CREATE TABLE reservation(
       reservation_id  int,
       customer_id  char(10),
       type_id  smallint,
       vehicle_id  char(10),
       re_site_id  char(2),
       re_out_date  datetime,
       re_return_date  datetime,
       re_day_no  smallint,
       re_week_no  smallint,
       re_month_no  smallint,
       re_long_no  smallint,
       re_odometer  int,
       re_total_amt  smallmoney,
       re_status_flag  char(1),
       re_note  char(20)
 )
GO
EXECUTE sp_primarykey reservation,
       reservation_id
GO
EXECUTE sp_foreignkey reservation,customer,
       customer_id
GO
EXECUTE sp_foreignkey reservation,site,
       re_site_id
GO
EXECUTE sp_foreignkey reservation,vehicle,
       vehicle_id
GO
EXECUTE sp_foreignkey reservation,veh_type,
       type_id
GO
CREATE UNIQUE INDEX reservation_IND_1 ON reservation (
       reservation_id
 )
GO
