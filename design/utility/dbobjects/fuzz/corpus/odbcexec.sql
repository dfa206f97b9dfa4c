CREATE TABLE "t"(
       "a"  CHAR(2)
 )
GO
CREATE VIEW "v" (
       "a"
GO
